// The main window's commands: go-to, page change, statistics and charts,
// cancel, export, row removal, log commands, search bar, always on top.
#include "DesktopFixture.h"
#include "ScopedGlobal.h"

#include "frmAuthor.h"
#include "frmBug.h"
#include "frmMain.h"
#include "frmOptions.h"
#include "untConfig.h"
#include "untDBApps.h"
#include "untLogModel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QDir>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QPieSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QValueAxis>

using testing_support::MessageLogEntries;
using testing_support::ReadBytes;
using testing_support::ScopedGlobal;

namespace {

// Builds one log line: program, the folder "/bin", caption, date as dd/mm/yyyy, start time
// 10:00:00, seconds and a last field "x", joined by the two-byte separator and ended by CR LF.
// Line("p", "07/03/2024") makes a one-second line of today for the fixture's clock.
QByteArray Line(const QByteArray& exe, const QByteArray& date, int intSecs = 1, const QByteArray& caption = "c")
{
    const QByteArray sep = "\xC2\xA4";
    return exe + sep + "/bin" + sep + caption + sep + date + sep + "10:00:00" + sep + QByteArray::number(intSecs) +
           sep + "x\r\n";
}

class MainCommands : public ::testing::Test {
protected:
    // Settings are written and the clock fixed before the form is built, so the form starts from
    // them; with the clock at noon on 7 March 2024, "07/03/2024" is today and "06/03/2024"
    // yesterday.
    MainCommands()
    {
        testing_support::WriteQuietSettings();
        g.clock.now = QDateTime(QDate(2024, 3, 7), QTime(12, 0));
        frm = std::make_unique<TFormMain>();
        frm->TimingControl(false, true);
    }
    // Replaces the log file's bytes and reloads the list from them; the form's own DBFileName
    // names the file.
    void Load(const QByteArray& content)
    {
        testing_support::WriteBytes(frm->DBApps()->DBFileName(), content);
        frm->LoadAppsFromDB(-1);
    }
    // The user's own switch of pages.
    void UserShowsPage(QWidget* pPage) { frm->pgMain->setCurrentWidget(pPage); }
    // Sorted so the comparison does not depend on the order in which rows were selected.
    QList<int> SelectedLogRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : frm->lvLog->selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The three columns of a statistics row: name, seconds and the readable time.
    QStringList StatsRow(int r) const
    {
        QStringList cells;
        for (int c = 0; c < 3; ++c)
            cells << frm->lvStatsModel->item(r, c)->text();
        return cells;
    }

    ScopedGlobal g;
    std::unique_ptr<TFormMain> frm;
};

} // namespace

TEST_F(MainCommands, GoToTheFirstEntryOfTodayAndOfYesterday)
{
    struct Case {
        const char* szName;
        QList<QByteArray> dates;
        int intToday;
        int intYesterday;
    };
    // Traced: for 05, 06, 06, 07, 07 the first row of today is row 3 and of yesterday row 1. The
    // cases also show nothing picked when the last row is not of today, even with rows of 6 or 7
    // March above it.
    const Case cases[] = {
        {"empty list", {}, -1, -1},
        {"last row of an earlier day", {"06/03/2024", "07/03/2024", "05/03/2024"}, -1, -1},
        {"yesterday and today", {"05/03/2024", "06/03/2024", "06/03/2024", "07/03/2024", "07/03/2024"}, 3, 1},
        {"just after midnight: no row of today yet", {"06/03/2024", "06/03/2024"}, -1, -1},
        {"the day before today is not yesterday", {"05/03/2024", "07/03/2024"}, 1, -1},
        {"only today", {"07/03/2024", "07/03/2024"}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        QByteArray content;
        for (const QByteArray& date : c.dates)
            content += Line("p", date);
        Load(content);
        // Clearing first means an empty result shows the command selected nothing, not an old
        // selection.
        frm->lvLog->clearSelection();
        frm->mnuViewStartTodayClick();
        EXPECT_EQ(SelectedLogRows(), c.intToday < 0 ? QList<int>{} : QList<int>{c.intToday});
        frm->lvLog->clearSelection();
        frm->mnuViewStartYesterdayClick();
        EXPECT_EQ(SelectedLogRows(), c.intYesterday < 0 ? QList<int>{} : QList<int>{c.intYesterday});
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(MainCommands, OnlyTheUsersPageChangeComputesAndRenamesTheSearch)
{
    // A page shown by the program computes nothing: the filter stays unchecked and the info label
    // empty.
    frm->ShowPage(frm->tbshtStats);
    EXPECT_FALSE(frm->optFilterToday->isChecked());
    EXPECT_TRUE(frm->labStatsInfo->text().isEmpty());
    frm->ShowPage(frm->tbshtLog);

    UserShowsPage(frm->tbshtStats);
    EXPECT_TRUE(frm->optFilterToday->isChecked());
    EXPECT_EQ(frm->labStatsInfo->text(), QStringLiteral("Today -  total time: 0 s"));
    // Only the fixed start is checked; the rest of the label depends on the run.
    EXPECT_EQ(frm->labCalcTime->text().left(22), QStringLiteral("Analyzed windows: 0 - "));
    EXPECT_EQ(frm->mnuViewFind->text(), QStringLiteral("Find in statistics..."));
    EXPECT_EQ(frm->tbbtnFind->toolTip(), QStringLiteral("Find in statistics"));
    EXPECT_EQ(frm->labedtSearchLabel->text(), QStringLiteral("Find in statistics:"));
    // With no lines loaded, neither chart is shown.
    EXPECT_FALSE(frm->chartStatsPie->isVisibleTo(frm->tbshtStats));
    EXPECT_FALSE(frm->chartStatsBars->isVisibleTo(frm->tbshtStats));

    // Going to the log unchecks "today", so coming back computes again.
    UserShowsPage(frm->tbshtLog);
    EXPECT_FALSE(frm->optFilterToday->isChecked());
    EXPECT_EQ(frm->mnuViewFind->text(), QStringLiteral("Find in application log..."));
    EXPECT_EQ(frm->labedtSearchLabel->text(), QStringLiteral("Find in application log:"));
    // Cleared so the next switch is seen to fill it again.
    frm->labStatsInfo->clear();
    UserShowsPage(frm->tbshtStats);
    EXPECT_EQ(frm->labStatsInfo->text(), QStringLiteral("Today -  total time: 0 s"));

    // The go-to commands show the log page as the program, keeping the statistics wording.
    frm->mnuViewStartTodayClick();
    EXPECT_EQ(frm->pgMain->currentWidget(), frm->tbshtLog);
    EXPECT_EQ(frm->mnuViewFind->text(), QStringLiteral("Find in statistics..."));
}

TEST_F(MainCommands, StatisticsFillTheListTheLabelsTheLogAndTheCharts)
{
    // The old line, six days back, counts only for the week.
    QByteArray content = Line("old", "01/03/2024", 500);
    // Twelve programs of today; "Elevenchars" has 1,200 s in two lines.
    for (int i = 1; i <= 10; ++i)
        content += Line("prog" + QByteArray::number(i), "07/03/2024", i * 100);
    content += Line("Elevenchars", "07/03/2024", 700) + Line("Elevenchars", "07/03/2024", 500);
    Load(content);
    UserShowsPage(frm->tbshtStats);

    // Eleven rows: ten programs plus Elevenchars, whose two lines make one row; the old line is
    // not of today.
    ASSERT_EQ(frm->lvStatsModel->rowCount(), 11);
    EXPECT_EQ(StatsRow(0), (QStringList{"Elevenchars", "1200", "20 m 0 s"}));
    EXPECT_EQ(StatsRow(1), (QStringList{"prog10", "1000", "16 m 40 s"}));
    EXPECT_EQ(StatsRow(10), (QStringList{"prog1", "100", "1 m 40 s"}));
    // Today's total is 100 + 200 + ... + 1000 = 5,500 s plus 1,200 s, so 6,700 s or 1 h 51 m 40 s;
    // the twelve analyzed windows are today's lines.
    EXPECT_EQ(frm->labStatsInfo->text(), QStringLiteral("Today -  total time: 1 h 51 m 40 s"));
    EXPECT_EQ(frm->labCalcTime->text().left(23), QStringLiteral("Analyzed windows: 12 - "));
    EXPECT_TRUE(frm->lvStats->isVisibleTo(frm->tbshtStats));
    EXPECT_FALSE(frm->pbCalcStats->isVisibleTo(frm->tbshtStats));
    EXPECT_TRUE(frm->mnuFileSaveStats->isEnabled());
    EXPECT_TRUE(frm->tbMain->isEnabled());
    EXPECT_TRUE(frm->pgMain->isEnabled());
    const QStringList entries = MessageLogEntries();
    ASSERT_GE(entries.size(), 5);
    // The report entry sits fourth from the end of the message log.
    EXPECT_EQ(entries[entries.size() - 4],
              QStringLiteral("Statistics report created: 0 actual days of filtered period of time, 12 analyzed windows"));

    // The bars: the ten largest, in hours, names cut at ten characters.
    ASSERT_TRUE(frm->chartStatsBars->isVisibleTo(frm->tbshtStats));
    EXPECT_FALSE(frm->chartStatsPie->isVisibleTo(frm->tbshtStats));
    auto* pBars = qobject_cast<QBarSeries*>(frm->chartStatsBars->chart()->series().value(0));
    ASSERT_TRUE(pBars);
    ASSERT_EQ(pBars->count(), 10);
    // Percentages are of the ten shown rows, 6,600 s: 1,200 / 6,600 gives 18.2% and prog2's 200 /
    // 6,600 gives 3%; "Elevenchars" has eleven characters, so ten show and "..." follows.
    EXPECT_EQ(pBars->barSets()[0]->label(), QStringLiteral("Elevenchar... (18.2%)"));
    // Bar heights are in hours: 1,200 s is a third of an hour.
    EXPECT_DOUBLE_EQ(pBars->barSets()[0]->at(0), 1200.0 / 3600);
    EXPECT_EQ(pBars->barSets()[9]->label(), QStringLiteral("prog2 (3%)"));
    auto* pAxis = qobject_cast<QValueAxis*>(frm->chartStatsBars->chart()->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(pAxis);
    EXPECT_EQ(pAxis->titleText(), QStringLiteral("h"));

    // The pie of the same rows; the small slices become "Other" without a legend entry.
    frm->pmnuChartPie->trigger();
    EXPECT_TRUE(frm->chartStatsPie->isVisibleTo(frm->tbshtStats));
    EXPECT_FALSE(frm->chartStatsBars->isVisibleTo(frm->tbshtStats));
    auto* pPie = qobject_cast<QPieSeries*>(frm->chartStatsPie->chart()->series().value(0));
    ASSERT_TRUE(pPie);
    ASSERT_EQ(pPie->count(), 10); // every one of these ten is 3 % or more
    EXPECT_EQ(pPie->slices()[0]->label(), QStringLiteral("Elevenchar... (18.2%)"));

    // The other periods: week reaches the old line, six days back.
    frm->optFilterWeek->setChecked(true);
    // The week adds the old line's program: twelve rows and 6,700 + 500 = 7,200 s, two hours even.
    EXPECT_EQ(frm->lvStatsModel->rowCount(), 12);
    EXPECT_EQ(frm->labStatsInfo->text(), QStringLiteral("Last 6 days - total time: 2 h 0 m 0 s"));

    // An empty list leaves no chart.
    Load(QByteArray());
    // The statistics are computed again from the emptied list.
    frm->pmnuUpdateStats->trigger();
    EXPECT_EQ(frm->lvStatsModel->rowCount(), 0);
    frm->pmnuChartPie->trigger();
    EXPECT_FALSE(frm->chartStatsPie->isVisibleTo(frm->tbshtStats));
    EXPECT_FALSE(frm->chartStatsBars->isVisibleTo(frm->tbshtStats));
}

TEST_F(MainCommands, EscCancelsAStatisticsRunAndHidesTheWindowAfterIt)
{
    // Three hundred lines give the run enough work to yield to events before it ends.
    QByteArray content;
    for (int i = 0; i < 300; ++i)
        content += Line("p" + QByteArray::number(i % 7), "07/03/2024", 10);
    Load(content);
    frm->show();
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    int intEscapes = 0;
    // fnOnPump is called each time the run lets pending events through; the counter sends Esc on
    // the first call only.
    g.fnOnPump = [&] {
        // The first chance the run gives to the user's keys.
        if (intEscapes++ == 0) {
            QTest::keyClick(frm.get(), Qt::Key_Escape);
        }
    };
    UserShowsPage(frm->tbshtStats);
    // Reset so later pumping sends no more keys.
    g.fnOnPump = nullptr;
    ASSERT_EQ(frm->lvStatsModel->rowCount(), 1);
    // A cancelled run leaves one row marking the interruption with zero seconds and time, and one
    // bar of height 0.
    EXPECT_EQ(StatsRow(0), (QStringList{"[process interrupted]", "0", "0"}));
    // That first Esc only stops the run: the window stays up and the controls are enabled again.
    EXPECT_TRUE(frm->isVisible());
    EXPECT_TRUE(frm->mnuFileHideInTray->isEnabled());
    EXPECT_TRUE(frm->optFilterWeek->isEnabled());
    auto* pBars = qobject_cast<QBarSeries*>(frm->chartStatsBars->chart()->series().value(0));
    ASSERT_TRUE(pBars);
    ASSERT_EQ(pBars->count(), 1);
    EXPECT_EQ(pBars->barSets()[0]->at(0), 0.0);

    // Exported, the cancelled run is the interrupted row.
    const QString strFile = QDir::home().filePath(QStringLiteral("stats.log"));
    // The file dialog answers the save request with this path.
    g.fileDialogs.fileChoices = {strFile};
    frm->mnuFileSaveStats->trigger();
    // The exported file holds the interrupted row as name, 0 and 0 joined by the separator and
    // ended by CR LF.
    EXPECT_EQ(ReadBytes(strFile), QByteArray("[process interrupted]\xC2\xA4" "0\xC2\xA4" "0\r\n"));
    ASSERT_EQ(g.fileDialogs.fileRequests.size(), 1);
    EXPECT_EQ(g.fileDialogs.fileRequests[0].strTitle, QStringLiteral("SaveStatistics (today)"));
    // The proposed file name ends with the fixed clock's date, 20240307.
    EXPECT_EQ(g.fileDialogs.fileRequests[0].strFileName, QStringLiteral("Statistics (today) - 20240307"));
    EXPECT_EQ(MessageLogEntries().last(), QStringLiteral("[>] Statistics log saved [<]"));

    // With no run going, Esc in the statistics list hides the window.
    QTest::keyClick(frm->lvStats, Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(MainCommands, ExportOfTheLogListAndDelRemovesRowsFromTheListOnly)
{
    const QByteArray content =
        Line("a", "06/03/2024") + Line("b", "06/03/2024") + Line("c", "07/03/2024") + Line("d", "07/03/2024");
    Load(content);
    const QString strFile = QDir::home().filePath(QStringLiteral("log.log"));
    g.fileDialogs.fileChoices = {strFile};
    frm->mnuFileSaveLog->trigger();
    // Saving the log writes exactly the bytes that were loaded.
    EXPECT_EQ(ReadBytes(strFile), content);
    EXPECT_EQ(MessageLogEntries().last(), QStringLiteral("[>] Application log saved [<]"));

    QItemSelectionModel* pSelection = frm->lvLog->selectionModel();
    pSelection->clearSelection();
    // Rows 0, 2 and 3 are selected as whole rows, leaving "b".
    for (int r : {0, 2, 3})
        pSelection->select(frm->LogModel()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Del takes the rows off the list without a confirmation box and leaves the file as it was.
    QTest::keyClick(frm->lvLog, Qt::Key_Delete);
    ASSERT_EQ(frm->LogModel()->rowCount(), 1);
    EXPECT_EQ(frm->LogModel()->RowCells(0).value(0), QStringLiteral("b"));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    EXPECT_EQ(ReadBytes(frm->DBApps()->DBFileName()), content);
    // The status bar counts the shown rows apart from the lines in the file.
    EXPECT_EQ(frm->sbMain[1]->text(), QStringLiteral("Displayed windows: 1"));
    EXPECT_EQ(frm->sbMain[2]->text(), QStringLiteral("Total windows in application log: 4"));
    // Showing everything again reloads all four lines from the untouched file.
    frm->mnuViewAll->trigger();
    EXPECT_EQ(frm->LogModel()->rowCount(), 4);
}

TEST_F(MainCommands, ResetAndDeleteAnnounceOnlySuccess)
{
    Load(Line("a", "07/03/2024"));
    // Answer 7 to the question: only the question is shown and the file stays.
    g.presenter.boxAnswers = {7};
    frm->mnuViewResetDB->trigger();
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_TRUE(QFile::exists(frm->DBApps()->DBFileName()));

    g.presenter.boxes.clear();
    // Answer 6: the question, then the success box, and the list and counts go to zero.
    g.presenter.boxAnswers = {6};
    frm->mnuViewResetDB->trigger();
    ASSERT_EQ(g.presenter.boxes.size(), 2);
    EXPECT_EQ(g.presenter.boxes[1].strText, QStringLiteral("Application log reset completed succesfully."));
    EXPECT_EQ(g.presenter.boxes[1].strTitle, QStringLiteral("Hourvane"));
    EXPECT_EQ(g.presenter.boxes[1].crdStyle, 64u);
    EXPECT_EQ(frm->LogModel()->rowCount(), 0);
    EXPECT_EQ(frm->sbMain[2]->text(), QStringLiteral("Total windows in application log: 0"));

    Load(Line("a", "07/03/2024"));
    g.presenter.boxes.clear();
    g.presenter.boxAnswers = {6};
    frm->mnuViewDeleteDB->trigger();
    ASSERT_EQ(g.presenter.boxes.size(), 2);
    EXPECT_EQ(g.presenter.boxes[1].strText, QStringLiteral("Application log has been deleted succesfully."));
    EXPECT_EQ(frm->sbMain[1]->text(), QStringLiteral("Displayed windows: 0"));

    // Nothing left to delete: the failure box only.
    g.presenter.boxes.clear();
    frm->mnuViewDeleteDB->trigger();
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    // The single box carries a style other than the success box's 64.
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 48u);
}

TEST_F(MainCommands, SearchBar)
{
    Load(Line("alpha", "07/03/2024") + Line("beta", "07/03/2024", 1, "Needle here"));
    frm->mnuViewFind->trigger();
    EXPECT_TRUE(frm->pnlSearch->isVisibleTo(frm.get()));
    EXPECT_TRUE(frm->mnuViewFind->isChecked());
    EXPECT_TRUE(frm->tbbtnFind->isChecked());
    EXPECT_EQ(frm->labedtSearchLabel->text(), QStringLiteral("Find in application log:"));

    // Text of only spaces disables Find; any visible character enables it, spaces around it
    // included.
    const std::pair<const char*, bool> texts[] = {{"", false}, {"   ", false}, {" a ", true}, {"a", true}};
    for (const auto& text : texts) {
        frm->labedtSearch->setText(QString::fromUtf8(text.first));
        EXPECT_EQ(frm->btnFind->isEnabled(), text.second) << '"' << text.first << '"';
    }

    // The search ignores case: "NEEDLE" matches the caption "Needle here" of row 1.
    frm->labedtSearch->setText(QStringLiteral("NEEDLE"));
    EXPECT_TRUE(frm->FindInCurrentList());
    EXPECT_EQ(SelectedLogRows(), QList<int>{1});
    EXPECT_TRUE(frm->btnFind->isEnabled());
    EXPECT_TRUE(g.presenter.boxes.isEmpty());

    // A text found nowhere returns false and shows one box naming the text and the list searched.
    frm->labedtSearch->setText(QStringLiteral("zzz"));
    EXPECT_FALSE(frm->FindInCurrentList());
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText, QStringLiteral("Text \"zzz\" not found in application log."));
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("Hourvane"));
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 64u);

    // On the statistics page the same search runs over the statistics, and the message names them.
    UserShowsPage(frm->tbshtStats);
    EXPECT_FALSE(frm->FindInCurrentList());
    EXPECT_EQ(g.presenter.boxes.last().strText, QStringLiteral("Text \"zzz\" not found in statistics."));

    // The tool button toggles the bar off and unchecks the menu item with it.
    frm->tbbtnFind->trigger();
    EXPECT_FALSE(frm->pnlSearch->isVisibleTo(frm.get()));
    EXPECT_FALSE(frm->mnuViewFind->isChecked());
}

TEST_F(MainCommands, FindNextMovesTheSelectionSoDelRemovesOnlyTheRowFound)
{
    const QByteArray content = Line("a", "07/03/2024", 1, "needle one") + Line("b", "07/03/2024") +
                               Line("c", "07/03/2024", 1, "needle two") + Line("d", "07/03/2024");
    Load(content);
    frm->mnuViewFind->trigger();
    frm->labedtSearch->setText(QStringLiteral("needle"));
    // Each click moves selection and current row to the next match, rows 0 then 2, instead of
    // adding to the selection.
    for (int intRow : {0, 2}) {
        frm->btnFind->click();
        EXPECT_EQ(SelectedLogRows(), QList<int>{intRow});
        EXPECT_EQ(frm->lvLog->currentIndex().row(), intRow);
    }
    // Only row 2, "c", is selected, so only it goes.
    QTest::keyClick(frm->lvLog, Qt::Key_Delete);
    ASSERT_EQ(frm->LogModel()->rowCount(), 3);
    QStringList names;
    for (int r = 0; r < 3; ++r)
        names << frm->LogModel()->RowCells(r).value(0);
    EXPECT_EQ(names, (QStringList{"a", "b", "d"}));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(MainCommands, StatisticsSortByColumn)
{
    // Rows go straight into the model, so sorting is tested alone.
    for (const auto& row : {QStringList{"b", "5", "5 s"}, QStringList{"a", "70", "1 m 10 s"}, QStringList{"c", "9", "9 s"}}) {
        QList<QStandardItem*> items;
        for (const QString& cell : row)
            items << new QStandardItem(cell);
        frm->lvStatsModel->appendRow(items);
    }
    // After sorting by the time column, "a" is first and "c" last.
    frm->lvStatsColumnClick(2);
    EXPECT_EQ(StatsRow(0)[0], QStringLiteral("a"));
    EXPECT_EQ(StatsRow(2)[0], QStringLiteral("c"));
    // The seconds column sorts as numbers: 5, 9, 70 gives b, c, a, where text order would put "70"
    // before "9".
    frm->lvStatsColumnClick(1);
    EXPECT_EQ((QStringList{StatsRow(0)[0], StatsRow(1)[0], StatsRow(2)[0]}), (QStringList{"b", "c", "a"}));

    // A seconds cell that is no number: reported, and the list keeps its order.
    frm->lvStatsModel->item(1, 1)->setText(QStringLiteral("x"));
    frm->lvStatsColumnClick(1);
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_TRUE(g.presenter.boxes[0].strText.contains(QStringLiteral("sorting list")));
    EXPECT_EQ((QStringList{StatsRow(0)[0], StatsRow(1)[0], StatsRow(2)[0]}), (QStringList{"b", "c", "a"}));
}

TEST_F(MainCommands, AlwaysOnTopIsSavedAtOnce)
{
    // Whatever the setting was, one trigger flips it.
    const bool fBefore = g->objAppConfig->fAlwaysOnTop;
    frm->mnuToolsAlwaysOnTop->trigger();
    EXPECT_EQ(frm->mnuToolsAlwaysOnTop->isChecked(), !fBefore);
    // The config file already holds the new value as "AlwaysOnTop = True" or "False" ended by CR
    // LF, with no further save step.
    const QByteArray config = ReadBytes(g->objAppConfig->AbsConfigFile());
    EXPECT_TRUE(config.contains(QByteArray("AlwaysOnTop = ") + (fBefore ? "False" : "True") + "\r\n")) << config.constData();
}

TEST(MainStartup, BacksUpAndRepairsTheLogBeforeLoadingIt)
{
    testing_support::WriteQuietSettings();
    ScopedGlobal g;
    QString strLog;
    {
        // A first form, dropped at once, gives the log's file name.
        TFormMain first;
        strLog = first.DBApps()->DBFileName();
    }
    // The second line holds a NUL byte between b and c.
    testing_support::WriteBytes(strLog, Line("a", "07/03/2024") + QByteArray("b\0c", 3) + "\r\n");
    TFormMain frm;
    const QStringList entries = MessageLogEntries();
    EXPECT_TRUE(entries.contains(QStringLiteral("Application log backup completed succesfully")));
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const QString& e) {
        return e.startsWith(QStringLiteral("[***FIXED***] Found DB integrity corruption"));
    }));
    // The repair removes the NUL and keeps both lines, so the list loads two rows.
    EXPECT_EQ(ReadBytes(strLog), Line("a", "07/03/2024") + "bc\r\n");
    EXPECT_EQ(frm.LogModel()->rowCount(), 2);
    EXPECT_EQ(QDir(QFileInfo(strLog).path() + QStringLiteral("/BACKUP")).entryList(QDir::Files).size(), 1); // the same bytes twice in one minute
}

TEST_F(MainCommands, MenusToolBarAndTrayShowTheirWindows)
{
    TFormAuthor about;
    TFormOptions options;
    TFormBug bug;
    // These are the dialogs the commands show, so the test can tell which one came up.
    frm->SetDialogs(&about, &options, &bug);
    const QPair<QAction*, QDialog*> commands[] = {
        {frm->tbbtnInfo, &about},       {frm->mnuHelpAbout, &about},   {frm->pmnuTrayAbout, &about},
        {frm->mnuHelpBugReport, &bug},  {frm->tbbtnOptions, &options}, {frm->mnuToolsOptions, &options},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.first->objectName().toStdString());
        QWidget* pShown = nullptr;
        // The zero timer runs inside the dialog's modal loop, records which widget is modal and
        // rejects it, so trigger returns.
        QTimer::singleShot(0, [&] {
            pShown = QApplication::activeModalWidget();
            if (auto* pDialog = qobject_cast<QDialog*>(pShown))
                pDialog->reject();
        });
        command.first->trigger();
        EXPECT_EQ(pShown, command.second);
        EXPECT_FALSE(command.second->isVisible());
    }
    // Closing any of them changes nothing.
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    EXPECT_TRUE(g.urlOpener.urls.isEmpty());
}

// Each program shows its own icon, from its desktop entry, in the log and in
// the statistics; a program without one shows the delivered icon.
TEST(MainListsIcons, EachProgramShowsItsOwnIconInBothLists)
{
    testing_support::DesktopFixture f;
    // A red theme icon and a blue picture file, which the two desktop entries name, one by theme
    // name and one by path.
    f.ThemeIcon(QStringLiteral("hv-demo"), Qt::red);
    f.Picture(QStringLiteral("pics/hv-tool.png"), Qt::blue);
    f.Entry(QStringLiteral("a/applications/demo.desktop"), "hvdemo %U", "hv-demo");
    f.Entry(QStringLiteral("b/applications/tool.desktop"), "@ROOT@/bin/hvtool", "@ROOT@/pics/hv-tool.png");
    f.Program(QStringLiteral("bin/hvdemo"));
    f.Program(QStringLiteral("bin/hvtool"));

    testing_support::WriteQuietSettings();
    ScopedGlobal::Options options = testing_support::ProgramFileAt(QStringLiteral(HV_HOURVANE_PATH), true);
    const QString strDocuments = QDir::homePath() + QStringLiteral("/Documents");
    QDir().mkpath(strDocuments);
    static_cast<testing_support::FakeFolders&>(*options.folders).shell[platform::csidl::Personal] = strDocuments;
    // Program icons are built for the sizes the lists use.
    options.programIcons = testing_support::ProgramIcons(TGlobalBase::ListIconSizes());
    // Kept before options is moved into ScopedGlobal, for the wait below.
    const platform::IProgramIcons& icons = *options.programIcons;
    ScopedGlobal g(std::move(options));
    g.clock.now = QDateTime(QDate(2024, 3, 7), QTime(12, 0));
    TFormMain frm;
    frm.TimingControl(false, true);
    const QByteArray sep = "\xC2\xA4";
    const auto line = [&](const QByteArray& exe, const QByteArray& folder, int intSecs) {
        return exe + sep + folder + sep + "c" + sep + "07/03/2024" + sep + "10:00:00" + sep +
               QByteArray::number(intSecs) + sep + "x\r\n";
    };
    // The two programs' lines name the fixture's bin folder, where their programs lie; "other"
    // lies in /usr/bin and has no entry.
    const QByteArray bin = f.Root().toUtf8() + "/bin";
    testing_support::WriteBytes(frm.DBApps()->DBFileName(), line("hvdemo", bin, 300) + line("hvtool", bin, 200) +
                                                                line("other", "/usr/bin", 100) +
                                                                line("hvdemo", bin, 50));
    frm.LoadAppsFromDB(-1);
    // The delivered icon, against which rows without their own icon are compared.
    const QIcon generic = g->SystemIcon(g->GetAppIcon(QStringLiteral("/usr/bin/other")));
    ASSERT_FALSE(generic.isNull());
    // The centre pixel of a 16x16 rendering tells red from blue.
    const auto centre = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage().pixelColor(8, 8); };

    TLogListModel& log = *frm.LogModel();
    ASSERT_EQ(log.rowCount(), 4);
    const auto logIcon = [&](int r) { return log.index(r, 0).data(Qt::DecorationRole).value<QIcon>(); };
    // Switching as the user computes the statistics: three rows, by total time hvdemo 350 s,
    // hvtool 200 s, other 100 s.
    frm.pgMain->setCurrentWidget(frm.tbshtStats);
    ASSERT_EQ(frm.lvStatsModel->rowCount(), 3);
    const auto statsRow = [&](int r) {
        return std::pair(frm.lvStatsModel->item(r, 0)->text(), frm.lvStatsModel->item(r, 0)->icon());
    };
    // The rows show the delivered icon until the entries are read, then their own.
    EXPECT_EQ(logIcon(0).cacheKey(), generic.cacheKey());
    EXPECT_EQ(statsRow(0).second.cacheKey(), generic.cacheKey());
    // Records the rows the model reports as changed when the icons arrive.
    QSignalSpy changed(&log, &QAbstractItemModel::dataChanged);
    // As the view does when it paints.
    ASSERT_TRUE(testing_support::WaitForProgramIcons(icons, [&] {
        for (int r = 0; r < log.rowCount(); ++r)
            logIcon(r);
    }));
    // The last change covers rows 0 to 3 of the first column, so a view repaints every row's icon.
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>(), log.index(0, 0));
    EXPECT_EQ(changed.last().at(1).value<QModelIndex>(), log.index(3, 0));
    EXPECT_EQ(centre(logIcon(0)), QColor(Qt::red));
    EXPECT_EQ(centre(logIcon(1)), QColor(Qt::blue));
    EXPECT_EQ(logIcon(2).cacheKey(), generic.cacheKey());
    // Both hvdemo rows take the same red icon.
    EXPECT_EQ(centre(logIcon(3)), QColor(Qt::red));

    EXPECT_EQ(statsRow(0).first, QStringLiteral("hvdemo"));
    EXPECT_EQ(centre(statsRow(0).second), QColor(Qt::red));
    EXPECT_EQ(statsRow(1).first, QStringLiteral("hvtool"));
    EXPECT_EQ(centre(statsRow(1).second), QColor(Qt::blue));
    EXPECT_EQ(statsRow(2).first, QStringLiteral("other"));
    EXPECT_EQ(statsRow(2).second.cacheKey(), generic.cacheKey());
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}
