// The statistics core: grouping by program, the day count, the page's texts,
// the chart points and the list's order, and bad lines in a real log.
#include "ScopedGlobal.h"

#include "untDBApps.h"
#include "untLogModel.h"
#include "untStatistics.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using testing_support::QuietGlobalTest;
using testing_support::ScopedGlobal;

namespace {

const QDate kToday(2024, 3, 7);

TRecAppData Rec(const char* szExe, qint32 intSecs, qint64 intDaysAgo = 0, const char* szFolder = "/usr/bin",
                bool fChecked = false)
{
    TRecAppData rec;
    rec.ExeFile = QString::fromUtf8(szExe);
    rec.FullPath = QString::fromUtf8(szFolder) + u'/' + rec.ExeFile;
    rec.Date = kToday.addDays(-intDaysAgo);
    rec.DateText = rec.Date.toString(QStringLiteral("dd/MM/yyyy"));
    rec.Seconds = intSecs;
    rec.Checked = fChecked;
    return rec;
}

struct RowExpect {
    const char* szName;
    const char* szPath;
    qint64 intSecs;
};

void ExpectRows(const stats::TStatsResult& result, const std::vector<RowExpect>& expected)
{
    ASSERT_EQ(result.Rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.Rows[i].Name, QString::fromUtf8(expected[i].szName)) << i;
        EXPECT_EQ(result.Rows[i].FullPath, QString::fromUtf8(expected[i].szPath)) << i;
        EXPECT_EQ(result.Rows[i].Seconds, expected[i].intSecs) << i;
    }
}

class StatsCore : public QuietGlobalTest {};

} // namespace

TEST_F(StatsCore, GroupsByTheWholeFileNameWithItsCase)
{
    // Program paths, the highest index met first, and the row each joins: a
    // row is named and iconed after the first record met.
    struct Case {
        const char* szFolder;
        const char* szExe;
        qint32 intSecs;
    };
    const Case cases[] = {
        {"/usr/bin", "python3.12", 1},     {"/usr/bin", "python3.11", 2}, {"/opt/bin", "xcalc", 2},
        {"/usr/bin", "display-im6.q16", 4}, {"/usr/bin", "xcalc", 3},      {"/home/u/x", "XCALC", 5},
        {"/home/u/x", "calc.two", 7},      {"/home/u/x", "calc.one", 7},
    };
    TDynArrStrAppData recs;
    for (const Case& c : cases)
        recs.push_back(Rec(c.szExe, c.intSecs, 0, c.szFolder));
    const stats::TStatsResult result = stats::GroupRecords(recs, kToday);
    ExpectRows(result, {{"calc.one", "/home/u/x/calc.one", 7},
                        {"calc.two", "/home/u/x/calc.two", 7},
                        {"XCALC", "/home/u/x/XCALC", 5},
                        {"xcalc", "/usr/bin/xcalc", 5},
                        {"display-im6.q16", "/usr/bin/display-im6.q16", 4},
                        {"python3.11", "/usr/bin/python3.11", 2},
                        {"python3.12", "/usr/bin/python3.12", 1}});
    EXPECT_EQ(result.Total, 31);
    EXPECT_EQ(result.Count, 8);
    EXPECT_EQ(result.Days, 0);
    EXPECT_FALSE(result.Cancelled);
    for (const TRecAppData& rec : recs)
        EXPECT_TRUE(rec.Checked);
}

TEST_F(StatsCore, WindowsRuleGroupsByNameWithoutFolderExtensionOrCase)
{
    TDynArrStrAppData recs = {Rec("NOTEPAD.EXE", 10, 0, "/b"), Rec("tool.com", 5), Rec("notepad.exe", 20, 0, "/a"),
                              Rec("Tool.exe", 7, 0, "/t"), Rec("notepad.exe", 30, 0, "/a")};
    const stats::TStatsResult result =
        stats::GroupRecords(recs, kToday, {}, platform::ProgramNameRule::StemWithoutCase);
    ExpectRows(result, {{"notepad", "/a/notepad.exe", 60}, {"Tool", "/t/Tool.exe", 12}});
    EXPECT_EQ(result.Total, 72);
}

TEST_F(StatsCore, ProgramKeysAndRowNamesUnderBothRules)
{
    using platform::ProgramNameRule;
    struct Case {
        const char* szExe;
        ProgramNameRule rule;
        const char* szKey;
        const char* szName;
    };
    const Case cases[] = {
        {"display-im6.q16", ProgramNameRule::WholeNameWithCase, "display-im6.q16", "display-im6.q16"},
        {"XCALC", ProgramNameRule::WholeNameWithCase, "XCALC", "XCALC"},
        {"/usr/bin/python3.11", ProgramNameRule::WholeNameWithCase, "python3.11", "python3.11"},
        {".hidden", ProgramNameRule::WholeNameWithCase, ".hidden", ".hidden"},
        {"Notepad.exe", ProgramNameRule::StemWithoutCase, "NOTEPAD", "Notepad"},
        {"/usr/bin/python3.11", ProgramNameRule::StemWithoutCase, "PYTHON3", "python3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stats::ProgramKey(QString::fromUtf8(c.szExe), c.rule), QString::fromUtf8(c.szKey)) << c.szExe;
        EXPECT_EQ(stats::ProgramRowName(QString::fromUtf8(c.szExe), c.rule), QString::fromUtf8(c.szName)) << c.szExe;
    }
}

TEST_F(StatsCore, SortKeepsTiesInTheOrderFirstMet)
{
    TDynArrStrAppData recs = {Rec("c", 5), Rec("b", 9), Rec("a", 5), Rec("d", 1), Rec("e", 5)};
    ExpectRows(stats::GroupRecords(recs, kToday), {{"b", "/usr/bin/b", 9},
                                                   {"e", "/usr/bin/e", 5},
                                                   {"a", "/usr/bin/a", 5},
                                                   {"c", "/usr/bin/c", 5},
                                                   {"d", "/usr/bin/d", 1}});
}

TEST_F(StatsCore, DayCountsAndRecordsThatTakeNoPart)
{
    struct Case {
        const char* szName;
        TDynArrStrAppData recs;
        qint64 intRows, intTotal, intCount, intDays;
    };
    const Case cases[] = {
        {"nothing", {}, 0, 0, 0, 1},
        {"only records that take no part", {Rec("a", 5, 3, "/x", true), Rec("b", 5, 9, "/x", true)}, 0, 0, 2, 1},
        {"oldest counted today", {Rec("a", 5, 0), Rec("old", 5, 40, "/x", true)}, 1, 5, 2, 0},
        {"a counted record of seven days ago", {Rec("a", 5, 7), Rec("b", 6, 2)}, 2, 11, 2, 7},
        // The oldest counted record may be one merged into a program met before.
        {"oldest in a merged record", {Rec("a", 5, 5), Rec("a", 6, 0)}, 1, 11, 2, 5},
        {"a date after tomorrow leaves tomorrow", {Rec("a", 5, -3)}, 1, 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        TDynArrStrAppData recs = c.recs;
        const stats::TStatsResult result = stats::GroupRecords(recs, kToday);
        EXPECT_EQ(qint64(result.Rows.size()), c.intRows);
        EXPECT_EQ(result.Total, c.intTotal);
        EXPECT_EQ(result.Count, c.intCount);
        EXPECT_EQ(result.Days, c.intDays);
    }
}

TEST_F(StatsCore, SumsBeyondThirtyTwoBits)
{
    TDynArrStrAppData recs(3, Rec("a", 2'000'000'000));
    const stats::TStatsResult result = stats::GroupRecords(recs, kToday);
    ASSERT_EQ(result.Rows.size(), 1u);
    EXPECT_EQ(result.Rows[0].Seconds, 6'000'000'000LL);
    EXPECT_EQ(result.Total, 6'000'000'000LL);
}

TEST_F(StatsCore, StepsEveryHundredRecordsAndStopsWhenAsked)
{
    TDynArrStrAppData recs(250, Rec("a", 1));
    std::vector<qsizetype> steps;
    stats::TStatsResult result = stats::GroupRecords(recs, kToday, [&](qsizetype intPassed) {
        steps.push_back(intPassed);
        return true;
    });
    EXPECT_EQ(steps, (std::vector<qsizetype>{0, 100, 200}));
    EXPECT_EQ(result.Total, 250);

    TDynArrStrAppData again(250, Rec("a", 1));
    result = stats::GroupRecords(again, kToday, [](qsizetype intPassed) { return intPassed < 100; });
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.Total, 100);
    EXPECT_EQ(result.Count, 250);
}

TEST_F(StatsCore, PageTexts)
{
    using stats::TPeriod;
    EXPECT_EQ(stats::StatsInfoText(TPeriod::Today, 0, 0), QStringLiteral("Today -  total time: 0 s"));
    EXPECT_EQ(stats::StatsInfoText(TPeriod::Yesterday, 1, 61), QStringLiteral("Yesterday - total time: 1 m 1 s"));
    EXPECT_EQ(stats::StatsInfoText(TPeriod::Week, 7, 3600), QStringLiteral("Last 7 days - total time: 1 h 0 m 0 s"));
    EXPECT_EQ(stats::StatsInfoText(TPeriod::All, 1, 6'000'000'000LL),
              QStringLiteral("Last 1 days - total time: 1666666 h 40 m 0 s"));
    EXPECT_EQ(stats::CalcTimeText(1234567, 61500),
              QStringLiteral("Analyzed windows: 1,234,567 - Computing time: 1 m 1 s (61,500 milliseconds)"));
    EXPECT_EQ(stats::ReportLogEntries(7, 1234, 56, 7),
              (QStringList{QStringLiteral("$writeln$"),
                           QStringLiteral("Statistics report created: 7 actual days of filtered period of time, 1234 "
                                          "analyzed windows"),
                           QStringLiteral("Computing time main process = 56 milliseconds"),
                           QStringLiteral("Computing time creation of filtered data = 7 milliseconds"),
                           QStringLiteral("$writeln$")}));
}

TEST_F(StatsCore, ChartPointsAndPie)
{
    struct Case {
        const char* szCaption;
        const char* szSecs;
        const char* szLabel;
        double dblHours;
    };
    const Case cases[] = {
        {"abcdefghij", "3600", "abcdefghij", 1.0},
        {"abcdefghijk", "5400", "abcdefghij...", 1.5},
        {"", "0", "", 0.0},
        {"x", "not a number", "x", 0.0},
    };
    for (const Case& c : cases) {
        const stats::TChartPoint point = stats::MakeChartPoint(QString::fromUtf8(c.szCaption), QString::fromUtf8(c.szSecs));
        EXPECT_EQ(point.Label, QString::fromUtf8(c.szLabel)) << c.szCaption;
        EXPECT_DOUBLE_EQ(point.Hours, c.dblHours) << c.szCaption;
    }

    // Slices under 2 % of the total go into "Other".
    const stats::TPieSlices pie = stats::GroupPieSlices({{"a", 60}, {"b", 38.5}, {"c", 1}, {"d", 0.5}});
    ASSERT_EQ(pie.Slices.size(), 2u);
    EXPECT_EQ(pie.Slices[0].Label, QStringLiteral("a"));
    EXPECT_EQ(pie.Slices[1].Label, QStringLiteral("b"));
    EXPECT_DOUBLE_EQ(pie.OtherHours, 1.5);
    const stats::TPieSlices zero = stats::GroupPieSlices({{"a", 0}});
    EXPECT_EQ(zero.Slices.size(), 1u);
    EXPECT_EQ(zero.OtherHours, 0.0);

    const std::pair<double, const char*> shares[] = {
        {0.125, "(12.5%)"}, {0.4, "(40%)"}, {1.0, "(100%)"}, {0.0, "(0%)"}, {0.33333, "(33.3%)"}, {0.0996, "(10%)"}};
    for (const auto& share : shares)
        EXPECT_EQ(stats::PercentText(share.first), QString::fromUtf8(share.second)) << share.first;
}

TEST_F(StatsCore, ListOrder)
{
    struct Case {
        int intColumn;
        const char *sz1, *sz2;
        bool fAsc;
        int intSign;
    };
    const Case cases[] = {
        {1, "10", "9", true, 1},   {1, "10", "9", false, -1}, {1, "7", "7", false, 0},
        {1, "-1", "0", true, -1},  {2, "b", "A", true, 1},    {2, "b", "A", false, 1},
        {2, "abc", "ABC", true, 0}, {0, "a", "B", false, -1},
    };
    for (const Case& c : cases) {
        const int intCompare = stats::CompareStatsCells(c.intColumn, QString::fromUtf8(c.sz1), QString::fromUtf8(c.sz2), c.fAsc);
        EXPECT_EQ((intCompare > 0) - (intCompare < 0), c.intSign) << c.intColumn << ' ' << c.sz1 << ' ' << c.sz2;
    }
    EXPECT_THROW(stats::CompareStatsCells(1, QStringLiteral("12"), QStringLiteral("1 h"), true), std::exception);
}

// Lines that cannot be counted are analyzed but never spoil the good ones.
TEST_F(StatsCore, BadLinesOfARealLogAreAnalyzedNotCounted)
{
    g.clock.now = QDateTime(kToday, QTime(12, 0));
    QTemporaryDir dir;
    const QString strLog = dir.filePath(QStringLiteral("DBAppReg.dat"));
    const QByteArray sep = "\xC2\xA4";
    const auto line = [&](const QByteArray& exe, const QByteArray& date, const QByteArray& secs,
                          const QByteArray& folder = "/usr/bin") {
        return exe + sep + folder + sep + "Cap" + sep + date + sep + "10:00:00" + sep + secs + sep + "x\r\n";
    };
    testing_support::WriteBytes(strLog, line("old", "20/02/2024", "100") + line("edit", "06/03/2024", "10") +
                                            line("bad", "32/13/2024", "50") + line("bad", "06/03/2024", "ten") +
                                            "short" + sep + "line\r\n" + line("bad", "06/03/2024", "99999999999") +
                                            line("bad", "06/03/2024", "-5") + line("[not found]", "07/03/2024", "9") +
                                            line("edit", "07/03/2024", " 20 ", "/opt/bin") + line("open", "07/03/2024", " "));
    TLogListModel model;
    TDBApps db(strLog, &model);
    db.LoadDBToLogList(nullptr, -1);
    fNoBoxes = true;

    TDynArrStrAppData recs;
    ASSERT_EQ(db.LoadArrFromDB(recs, false, false, false, false, false, true), 9);
    stats::TStatsResult result = stats::GroupRecords(recs, kToday);
    ExpectRows(result, {{"old", "/usr/bin/old", 100}, {"edit", "/opt/bin/edit", 30}, {"open", "/usr/bin/open", 0}});
    EXPECT_EQ(result.Total, 130);
    EXPECT_EQ(result.Count, 10);
    EXPECT_EQ(result.Days, 16);

    // The week reads back from the newest line and stops at the first line before it;
    // its rows are named after their oldest record.
    ASSERT_EQ(db.LoadArrFromDB(recs, false, false, true, false, false, false), 8);
    result = stats::GroupRecords(recs, kToday);
    ExpectRows(result, {{"edit", "/usr/bin/edit", 30}, {"open", "/usr/bin/open", 0}});
    EXPECT_EQ(result.Days, 1);
}
