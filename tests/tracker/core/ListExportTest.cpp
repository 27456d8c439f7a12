// Lists written to files, the question for the file's name, and the removal
// of selected rows.
#include "ScopedGlobal.h"

#include "untDBApps.h"
#include "untListExport.h"
#include "untLogLines.h"
#include "untLogModel.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <optional>
#include <utility>
#include <vector>

using testing_support::ReadBytes;
using testing_support::ScopedGlobal;
using testing_support::WriteBytes;

namespace {

const QByteArray kSep = "\xC2\xA4";

// Builds a three-column statistics row: name, seconds and duration text. The seconds go in as an
// int under DisplayRole, so the export must turn the number into its text form, such as 3725.
QList<QStandardItem*> StatsRow(const QString& strName, int intSeconds, const QString& strDuration)
{
    auto* pSeconds = new QStandardItem();
    pSeconds->setData(intSeconds, Qt::DisplayRole);
    return {new QStandardItem(strName), pSeconds, new QStandardItem(strDuration)};
}

// The removals a model announces, as (first, last) rows.
class Removals {
public:
    // Records each block at rowsAboutToBeRemoved, so the list keeps both the order of the removals
    // and their bounds before any rows shift.
    explicit Removals(QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, &m_context,
                         [this](const QModelIndex&, int first, int last) { list.emplace_back(first, last); });
    }
    std::vector<std::pair<int, int>> list;

private:
    // Context object of the connection; it dies with the Removals object, so the lambda that
    // captures this can never run after the object is gone.
    QObject m_context;
};

} // namespace

TEST(ListExport, ListsAreWrittenAsNarrowLinesEndedByCrLf)
{
    ScopedGlobal g;
    QTemporaryDir dir;
    TLogLines lines;
    // The leading blanks of "  editor" are absent from the expected output, so the export writes
    // the name without them.
    lines.Append(QStringLiteral("  editor\u00a4/usr/bin\u00a4Notes\u00a406/03/2024\u00a410:00:00\u00a465\u00a41 min 5 s"));
    lines.Append(QStringLiteral("\u00a4\u00a4") + TDBApps::kLockText +
                 QStringLiteral("\u00a406/03/2024\u00a411:00:00\u00a40\u00a40"));
    // A line with only two fields; the expected output pads it with empty fields to seven, which
    // takes six separators.
    lines.Append(QStringLiteral("short\u00a4x"));
    TLogListModel logModel;
    logModel.ReplaceAll(&lines, {2, TLogListModel::kOwnRow | 0, 0, 1},
                        {{"fixed", "/opt", "Repaired", "05/03/2024", "08:00:00", "3", "3 s"}});
    // The caption holds a separator and CR LF. The expected "Caf\xC3\xA9  menu" keeps only the
    // blanks around the separator, so characters that would break a line's fields or end it early
    // are dropped.
    logModel.AppendOwnRow({QStringLiteral("tool"), QStringLiteral("/opt/x y"), QStringLiteral("Caf\u00e9 \u00a4 menu\r\n"),
                           QStringLiteral("07/03/2024"), QStringLiteral("09:05:30"), QStringLiteral(" "),
                           QStringLiteral(" ")});
    TDBApps db(dir.filePath(QStringLiteral("DBAppReg.dat")), &logModel);

    QStandardItemModel statsModel(0, 3);
    statsModel.appendRow(StatsRow(QStringLiteral("firefox"), 3725, QStringLiteral("1 h 2 min 5 s")));
    statsModel.appendRow(StatsRow(QStringLiteral("[process interrupted]"), 0, QStringLiteral("0")));
    // A model with no rows must leave an empty file, not the older text written before it.
    QStandardItemModel emptyModel(0, 3);

    struct Case {
        const char* szName;
        const QAbstractItemModel* pModel;
        QByteArray expected;
    };
    const Case cases[] = {
        {"log list: store lines, repaired and open rows", &logModel,
         "short" + kSep + "x" + kSep + kSep + kSep + kSep + kSep + "\r\n" +
             "fixed" + kSep + "/opt" + kSep + "Repaired" + kSep + "05/03/2024" + kSep + "08:00:00" + kSep + "3" +
             kSep + "3 s\r\n" +
             "editor" + kSep + "/usr/bin" + kSep + "Notes" + kSep + "06/03/2024" + kSep + "10:00:00" + kSep + "65" +
             kSep + "1 min 5 s\r\n" +
             kSep + kSep + TDBApps::kLockText.toUtf8() + kSep + "06/03/2024" + kSep + "11:00:00" + kSep + "0" + kSep +
             "0\r\n" +
             "tool" + kSep + "/opt/x y" + kSep + "Caf\xC3\xA9  menu" + kSep + "07/03/2024" + kSep + "09:05:30" +
             kSep + " " + kSep + " \r\n"},
        {"statistics list, hidden seconds included", &statsModel,
         "firefox" + kSep + "3725" + kSep + "1 h 2 min 5 s\r\n[process interrupted]" + kSep + "0" + kSep + "0\r\n"},
        {"empty list", &emptyModel, ""},
    };
    for (const Case& c : cases) {
        const QString strFile = dir.filePath(QStringLiteral("list.log"));
        // Longer old content is written before every case, so a writer that overwrote without
        // truncating would leave the old tail behind and fail the comparison.
        WriteBytes(strFile, "an older and longer export\r\nthat must go\r\n");
        listexport::WriteListRows(strFile, *c.pModel, db);
        EXPECT_EQ(ReadBytes(strFile), c.expected) << c.szName;
    }
    // Writing a list must not open any message box.
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(ListExport, ChunksJoinWithoutLossOrRepeat)
{
    QTemporaryDir dir;
    const QString strFile = dir.filePath(QStringLiteral("big.log"));
    constexpr qsizetype kLines = 300'000; // several chunks of the writer
    QByteArray expected;
    for (qsizetype i = 0; i < kLines; ++i)
        expected += "Zeile \xC3\xBC #" + QByteArray::number(i) + "\r\n";
    listexport::WriteLines(strFile, kLines,
                           [](qsizetype i) { return QStringLiteral("Zeile \u00fc #") + QString::number(i); });
    EXPECT_EQ(ReadBytes(strFile), expected);
}

TEST(ListExport, FailedWritesLeaveTheFolderAsItWas)
{
    QTemporaryDir dir;
    const QString strOld = dir.filePath(QStringLiteral("list.log"));
    WriteBytes(strOld, "old\r\n");
    // A folder with a .log name makes one case's target impossible to open as a file.
    QDir().mkdir(dir.filePath(QStringLiteral("folder.log")));
    // Hidden entries are listed too, so a temporary file left behind by a failed write would make
    // the later comparison fail.
    const QStringList slBefore = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    // Long lines, so the first chunks are written before the failure.
    const listexport::LineFn fnLong = [](qsizetype i) {
        // Lines are 102 bytes with CR LF, so about 5.1 MB (50,000 × 102) has already been produced
        // when the row function throws.
        if (i == 50'000)
            throw platform::Error(QStringLiteral("no row"));
        return QString(100, u'x');
    };
    struct Case {
        const char* szName;
        QString strFile;
        listexport::LineFn fnLine;
    };
    const Case cases[] = {
        {"parent folder missing", dir.filePath(QStringLiteral("missing/list.log")), fnLong},
        {"target is a folder", dir.filePath(QStringLiteral("folder.log")), fnLong},
        {"a row fails after chunks were written", strOld, fnLong},
    };
    for (const Case& c : cases) {
        try {
            listexport::WriteLines(c.strFile, 60'000, c.fnLine);
            // Reaching this line means WriteLines returned without throwing.
            ADD_FAILURE() << c.szName << ": no error";
        } catch (const platform::Error& e) {
            EXPECT_FALSE(e.Message().isEmpty()) << c.szName;
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), slBefore)
            << c.szName;
        // The existing list.log must keep its old content even when the failing write was aimed at
        // it.
        EXPECT_EQ(ReadBytes(strOld), "old\r\n") << c.szName;
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder.log"))).isDir()) << c.szName;
    }
}

TEST(ListExport, DefaultNameEndsWithTodayYearFirst)
{
    struct Case {
        const char* szDateFormat;
        QDate today;
        const char* szTitle;
        const char* szExpected;
    };
    const Case cases[] = {
        {"dd/MM/yyyy", QDate(2024, 3, 7), "Application log", "Application log - 20240307"},
        {"MM/dd/yyyy", QDate(2024, 3, 7), "Statistics (week)", "Statistics (week) - 20240307"},
        {"yyyy-MM-dd", QDate(2023, 12, 31), "Statistics (today)", "Statistics (today) - 20231231"},
    };
    for (const Case& c : cases) {
        ScopedGlobal g;
        g->SetFormats(platform::LocaleFormats::Fixed(QString::fromLatin1(c.szDateFormat), QStringLiteral("HH:mm:ss")));
        // The clock is set one second before midnight, so the stamp still uses that same day.
        g.clock.now = QDateTime(c.today, QTime(23, 59, 59));
        // The stamp is always yyyyMMdd after " - ", whatever date format the locale uses.
        EXPECT_EQ(listexport::DefaultLogFileName(QString::fromUtf8(c.szTitle)), QString::fromUtf8(c.szExpected))
            << c.szDateFormat;
    }
}

TEST(ListExport, FileNameQuestion)
{
    QTemporaryDir dir;
    // Existing files: a.log and old.log trigger the overwrite question, while "plain" has no
    // extension and never matches a chosen name.
    for (const char* szExisting : {"a.log", "old.log", "plain"})
        WriteBytes(dir.filePath(QString::fromLatin1(szExisting)), "x");
    struct Case {
        const char* szName;
        std::optional<QString> choice; // below dir; nothing: cancelled
        QList<quint32> answers;
        QString strExpected;           // below dir; empty: no name
        QString strAskedAbout;         // below dir; empty: no question
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, {}, {}, {}},
        {"no extension gets .log", "report", {}, "report.log", {}},
        {"upper-case extension keeps its case", "x.LOG", {}, "x.LOG", {}},
        {"mixed-case extension keeps its case", "x.lOg", {}, "x.lOg", {}},
        {"another extension gets .log after it", "report.txt", {}, "report.txt.log", {}},
        {"existing file, No", "a.log", {mb::IdNo}, {}, "a.log"},
        {"existing file, Yes", "a.log", {mb::IdYes}, "a.log", "a.log"},
        {"existing file, any answer but No", "a.log", {2}, "a.log", "a.log"},
        {"the file asked about is the one written", "old", {mb::IdNo}, {}, "old.log"},
        {"a file without the extension is not replaced", "plain", {}, "plain.log", {}},
    };
    for (const Case& c : cases) {
        ScopedGlobal g;
        // A nullopt choice makes the file dialog act as if the user cancelled.
        if (c.choice)
            g.fileDialogs.fileChoices.append(dir.filePath(*c.choice));
        else
            g.fileDialogs.fileChoices.append(std::nullopt);
        // Queued answers for the message boxes; a case with none must not show a box at all.
        g.presenter.boxAnswers = c.answers;

        const QString strResult = listexport::AskLogFileName(QStringLiteral("Application log"), dir.path());

        EXPECT_EQ(strResult, c.strExpected.isEmpty() ? QString() : dir.filePath(c.strExpected)) << c.szName;
        ASSERT_EQ(g.fileDialogs.fileRequests.size(), 1) << c.szName;
        const IFileDialogs::FileRequest& request = g.fileDialogs.fileRequests[0];
        EXPECT_FALSE(request.fOpen);
        // The dialog title is "Save" followed directly by the list title, with no blank between
        // them.
        EXPECT_EQ(request.strTitle, QStringLiteral("SaveApplication log"));
        EXPECT_EQ(request.slFilters, QStringList({QStringLiteral("Log file (*.log)"), QStringLiteral("*.log")}));
        EXPECT_EQ(request.strDefExt, QStringLiteral("*.log"));
        EXPECT_EQ(request.strInitialDir, dir.path());
        // No clock is set here, so this expectation relies on ScopedGlobal's own clock giving
        // 20240307.
        EXPECT_EQ(request.strFileName, QStringLiteral("Application log - 20240307"));
        if (c.strAskedAbout.isEmpty()) {
            EXPECT_TRUE(g.presenter.boxes.isEmpty()) << c.szName;
        } else {
            ASSERT_EQ(g.presenter.boxes.size(), 1) << c.szName;
            EXPECT_EQ(g.presenter.boxes[0].strText,
                      QStringLiteral("File ") + dir.filePath(c.strAskedAbout) +
                          QStringLiteral("\" already exsists.Do you want to overwrite it?"))
                << c.szName;
            EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("Confirm overwriting"));
            EXPECT_EQ(g.presenter.boxes[0].crdStyle, mb::YesNoWarning);
        }
    }
}

TEST(ListExport, SelectedRowsLeaveInBlocksFromTheLast)
{
    using Blocks = std::vector<std::pair<int, int>>;
    struct Case {
        const char* szName;
        Blocks selections; // selected one after another
        bool fConfirm;
        QList<quint32> answers;
        QString strQuestion; // empty: no question
        Blocks removals;
        QStringList slLeft;
    };
    const QStringList slAll = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"};
    const Case cases[] = {
        {"nothing selected", {}, true, {}, {}, {}, slAll},
        {"separate blocks, last first", {{1, 2}, {5, 5}, {7, 9}}, false, {}, {}, {{7, 9}, {5, 5}, {1, 2}},
         {"r0", "r3", "r4", "r6"}},
        {"neighbouring and overlapping selections are one block", {{2, 3}, {4, 5}, {5, 6}}, false, {}, {}, {{2, 6}},
         {"r0", "r1", "r7", "r8", "r9"}},
        {"one row, asked", {{4, 4}}, true, {mb::IdYes}, "Remove item selected?", {{4, 4}},
         {"r0", "r1", "r2", "r3", "r5", "r6", "r7", "r8", "r9"}},
        {"several rows, No keeps them", {{1, 2}, {8, 8}}, true, {mb::IdNo}, "Delete3elements?", {}, slAll},
        {"several rows, Yes", {{1, 2}, {8, 8}}, true, {mb::IdYes}, "Delete3elements?", {{8, 8}, {1, 2}},
         {"r0", "r3", "r4", "r5", "r6", "r7", "r9"}},
    };
    for (const Case& c : cases) {
        ScopedGlobal g;
        g.presenter.boxAnswers = c.answers;
        QStandardItemModel model;
        for (const QString& strRow : slAll)
            model.appendRow({new QStandardItem(strRow), new QStandardItem(strRow + u'b')});
        QTreeView view;
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The Rows flag selects whole rows. Overlapping and adjacent ranges may both be selected,
        // and the removal code has to merge them.
        for (const auto& [first, last] : c.selections)
            view.selectionModel()->select(QItemSelection(model.index(first, 0), model.index(last, 0)),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Created after selecting, so only removals are recorded.
        Removals removals(model);

        // With fConfirm false no question is asked. When nothing is selected, no box appears even
        // with fConfirm true.
        const int intRemoved = listexport::RemoveSelectedRows(&view, c.fConfirm);

        EXPECT_EQ(removals.list, c.removals) << c.szName;
        // The expected count is the sum of the block sizes; for {7,9}, {5,5} and {1,2} that is 3 +
        // 1 + 2 = 6.
        int intExpected = 0;
        for (const auto& [first, last] : c.removals)
            intExpected += last - first + 1;
        EXPECT_EQ(intRemoved, intExpected) << c.szName;
        QStringList slLeft;
        for (int r = 0; r < model.rowCount(); ++r)
            slLeft << model.index(r, 0).data().toString();
        EXPECT_EQ(slLeft, c.slLeft) << c.szName;
        if (c.strQuestion.isEmpty()) {
            EXPECT_TRUE(g.presenter.boxes.isEmpty()) << c.szName;
        } else {
            ASSERT_EQ(g.presenter.boxes.size(), 1) << c.szName;
            EXPECT_EQ(g.presenter.boxes[0].strText, c.strQuestion) << c.szName;
            EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("Confirm removing"));
            EXPECT_EQ(g.presenter.boxes[0].crdStyle, mb::YesNoQuestion);
        }
    }
}

TEST(ListExport, LastRowsOfALongLogListLeaveAtOnce)
{
    ScopedGlobal g;
    TLogLines lines;
    for (const char* szName : {"p0", "p1", "p2"})
        lines.Append(QString::fromLatin1(szName) +
                     QStringLiteral("\u00a4/bin\u00a4Cap\u00a406/03/2024\u00a410:00:00\u00a45\u00a45 s"));
    constexpr int kRows = 1'000'000;
    // Each row points to store line i % 3, so a row's name tells which original row sits at a
    // position after the removal.
    std::vector<quint32> rows(kRows);
    for (int i = 0; i < kRows; ++i)
        rows[size_t(i)] = quint32(i % 3);
    TLogListModel model;
    // The row list is moved into the model, and there are no own rows.
    model.ReplaceAll(&lines, std::move(rows), {});
    QTreeView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.selectionModel()->select(QItemSelection(model.index(900'000, 0), model.index(kRows - 1, 0)),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Row 10 is selected after the large block, yet the removals still begin with the last block.
    view.selectionModel()->select(QItemSelection(model.index(10, 0), model.index(10, 0)),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Removals removals(model);

    // Removed count: 100,000 rows from 900,000 to 999,999, plus row 10, gives 100,001.
    EXPECT_EQ(listexport::RemoveSelectedRows(&view, false), 100'001);

    // The tail leaves as a single removal of 100,000 rows rather than row by row.
    EXPECT_EQ(removals.list, (std::vector<std::pair<int, int>>{{900'000, kRows - 1}, {10, 10}}));
    ASSERT_EQ(model.rowCount(), 899'999);
    // Row 10 is now the row that was 11; the last is the one that was 899,999.
    EXPECT_EQ(model.RowCells(9).value(0), QStringLiteral("p0"));
    EXPECT_EQ(model.RowCells(10).value(0), QStringLiteral("p2"));
    EXPECT_EQ(model.RowCells(899'998).value(0), QStringLiteral("p2"));
    // Removing rows drops only the references; the three store lines stay.
    EXPECT_EQ(lines.Count(), 3);
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}
