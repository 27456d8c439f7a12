// The shared operations as the updater has them: Italian texts, its own forms
// (also where the shared base calls them), and the updater's own helpers.
#include "UpdaterGlobal.h"

#include "PeWriter.h"
#include "untSpecialPaths.h"
#include "verblock/VersionBlockWriter.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

#include <cmath>

using testing_support::FakeFolders;
using testing_support::FakeRegistry;
using vu_testing::ProgramFileAt;
using vu_testing::QuietGlobalTest;
using vu_testing::ScopedGlobal;

namespace {

const QString kMain = QStringLiteral("Si è verificato il seguente errore ");

// With no argument, the home folder itself.
QString Home(const QString& strRel = QString())
{
    return strRel.isEmpty() ? QDir::homePath() : QDir::homePath() + u'/' + strRel;
}

void WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strPath.toStdString();
    // A short write fails here instead of leaving a truncated file for the test.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a PE image whose version block holds only a FileVersion string under the given language
// and code page. Returns the path so a call can be nested.
QString WritePe(const QString& strPath, const QString& strFileVersion)
{
    verblock::VersionBlockSpec spec;
    spec.wLanguage = 0x0410;
    spec.wCodePage = 0x04E4;
    spec.slStrings = {{QStringLiteral("FileVersion"), strFileVersion}};
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testing_support::WritePeWithVersion(verblock::WriteVersionBlock(spec)).bytes);
    return strPath;
}

// A list view over a standard model, with helpers to place rows in view.
struct List {
    // One column and uniform row heights, so row 0's height holds for every row in ShowRows.
    // Extended row selection allows the multi-row deletes, and with no horizontal scroll bar none
    // takes viewport height.
    explicit List(const QStringList& captions)
    {
        model.setColumnCount(1);
        for (const QString& caption : captions)
            model.appendRow(new QStandardItem(caption));
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setModel(&model);
    }
    QStringList Captions() const
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.append(model.index(row, 0).data().toString());
        return out;
    }
    // Adds to the selection without clearing it, so Select({1}) then Select({0, 2, 3}) leaves four
    // rows selected.
    void Select(const QList<int>& rows)
    {
        for (int row : rows)
            view.selectionModel()->select(model.index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Shows the view so that fRowsVisible rows fit in it.
    void ShowRows(double fRowsVisible)
    {
        // Shown first, so that row 0 has a real laid-out height.
        view.resize(300, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const int rowHeight = view.visualRect(model.index(0, 0)).height();
        ASSERT_GT(rowHeight, 0);
        // Changes the view's height by the gap between the wanted and the current viewport height.
        // For example, rows of 20 px and 5.5 rows want 110 px; with a 180 px viewport in a 200 px
        // view, the new height is 200 + 110 - 180 = 130.
        view.resize(300, view.height() + int(rowHeight * fRowsVisible) - view.viewport()->height());
    }
    bool FullyVisible(int row) const
    {
        const QRect rect = view.visualRect(model.index(row, 0));
        return rect.isValid() && rect.top() >= 0 && rect.bottom() < view.viewport()->height();
    }
    bool PartlyVisible(int row) const
    {
        // The row straddles the viewport's bottom edge; with 5.5 rows in view, row 5 is cut in
        // half.
        const QRect rect = view.visualRect(model.index(row, 0));
        return rect.top() < view.viewport()->height() && rect.bottom() >= view.viewport()->height();
    }

    QStandardItemModel model;
    QTreeView view;
};

// The updater's object with its phrase hook in reach: nothing a test can do
// makes giving a font fail, so the phrase is read directly.
class FontPhraseGlobal final : public vu::TGlobal {
public:
    explicit FontPhraseGlobal(TServices services) : vu::TGlobal(std::move(services)) {}
    using vu::TGlobal::SettingFontPhrase;
};

} // namespace

// Tests that expect dialogs to be recorded set fNoBoxes to false first.
class UpdaterShared : public QuietGlobalTest {};

// --- text and number helpers ---

TEST_F(UpdaterShared, StrPosInStrSearchesFromTheStartWithCase)
{
    struct Case {
        const char* szFind;
        const char* szFull;
        qint32 intStart;
        qint32 intPos;
    };
    // Positions are 1-based, with 0 for not found, and the search is case-sensitive. A start of 0,
    // a negative start or one past the end finds nothing. Start 3 skips the b at 2 and finds the
    // one at 4. An empty needle or one longer than the text gives 0.
    const Case cases[] = {
        {"b", "abcb", 2, 2}, {"b", "abcb", 3, 4}, {"B", "abcb", 1, 0}, {"b", "abcb", 0, 0}, {"b", "abcb", -1, 0},
        {"b", "abcb", 4, 4}, {"b", "abcb", 5, 0}, {"cb", "abcb", 1, 3}, {"", "abcb", 1, 0}, {"b", "", 1, 0},
        {"abcbx", "abcb", 1, 0},
    };
    // Calling through a base reference shows the base reaches the same behaviour.
    TGlobalBase& base = *g;
    for (const Case& c : cases) {
        const QString strFind = QString::fromLatin1(c.szFind);
        const QString strFull = QString::fromLatin1(c.szFull);
        EXPECT_EQ(g->StrPosInStr(strFind, strFull, c.intStart), c.intPos) << c.szFind << " " << c.intStart;
        // The same where the shared base calls it.
        EXPECT_EQ(base.StrPosInStr(strFind, strFull, c.intStart), c.intPos);
    }
}

TEST_F(UpdaterShared, YesAndNoAreItalian)
{
    // The second flag capitalises the first letter; the third turns the whole word upper case.
    EXPECT_EQ(g->BoolToYesNo(true, false, false), QStringLiteral("sì"));
    EXPECT_EQ(g->BoolToYesNo(false, false, false), QStringLiteral("no"));
    EXPECT_EQ(g->BoolToYesNo(true, true, false), QStringLiteral("Sì"));
    EXPECT_EQ(g->BoolToYesNo(true, false, true), QStringLiteral("SÌ"));
    EXPECT_EQ(g->BoolToYesNo(false, true, false), QStringLiteral("No"));
    // Only "sì" and "Sì" read as true; the all-caps form and the unaccented "si" do not.
    const QPair<QString, bool> answers[] = {
        {QStringLiteral("sì"), true},  {QStringLiteral("Sì"), true},  {QStringLiteral("SÌ"), false},
        {QStringLiteral("si"), false}, {QStringLiteral("yes"), false}, {QStringLiteral("no"), false},
    };
    for (const auto& [strAnswer, fResult] : answers)
        EXPECT_EQ(g->YesNoToBool(strAnswer), fResult) << strAnswer.toStdString();
}

TEST_F(UpdaterShared, BestSizeUnitInAnItalianLocale)
{
    struct Case {
        double reaBytes;
        bool fKBOnly;
        QString strText;
    };
    const double TB = std::pow(1024.0, 4);
    // Up to 1024 the value stays in bytes, rounded, with a dot grouping thousands; 512.5 → 512 and
    // 513.5 → 514 show halves going to the even neighbour. Above 1024 it moves a unit up, with two
    // decimals after a comma: 5000000 / 1048576 ≈ 4.768 gives 4,77 MB. TB is the last unit. With
    // fKBOnly, 100 / 1024 ≈ 0.098 gives 0,10 KB.
    const Case cases[] = {
        {0, false, QStringLiteral("0 byte")},
        {512, false, QStringLiteral("512 byte")},
        {512.5, false, QStringLiteral("512 byte")},
        {513.5, false, QStringLiteral("514 byte")},
        {1000, false, QStringLiteral("1.000 byte")},
        {1024, false, QStringLiteral("1.024 byte")},
        {1025, false, QStringLiteral("1,00 KB")},
        {1536, false, QStringLiteral("1,50 KB")},
        {1048576, false, QStringLiteral("1.024,00 KB")},
        {1048577, false, QStringLiteral("1,00 MB")},
        {5000000, false, QStringLiteral("4,77 MB")},
        {TB, false, QStringLiteral("1.024,00 GB")},
        {5 * TB, false, QStringLiteral("5,00 TB")},
        {3 * TB * 1024, false, QStringLiteral("3.072,00 TB")},
        {100, true, QStringLiteral("0,10 KB")},
        {10 * 1048576.0, true, QStringLiteral("10.240,00 KB")},
        {-5000, false, QStringLiteral("-5.000 byte")},
        // Too large to be a whole number of bytes: the plain number.
        {-1e12, false, QStringLiteral("-1000000000000")},
    };
    TGlobalBase& base = *g;
    for (const Case& c : cases) {
        EXPECT_EQ(g->GetBestSizeUnit(c.reaBytes, c.fKBOnly), c.strText) << c.reaBytes;
        EXPECT_EQ(base.GetBestSizeUnit(c.reaBytes, c.fKBOnly), c.strText) << c.reaBytes;
    }
}

TEST_F(UpdaterShared, FormatNoQuotesRemovesOneQuoteAtEachEnd)
{
    // At most one quote goes from each end, each end on its own. A space outside the quotes leaves
    // them in place.
    const QPair<QString, QString> cases[] = {
        {QStringLiteral("\"a b\""), QStringLiteral("a b")},
        {QStringLiteral("\"\"a\"\""), QStringLiteral("\"a\"")},
        {QStringLiteral("\"a"), QStringLiteral("a")},
        {QStringLiteral("a\""), QStringLiteral("a")},
        {QStringLiteral("a\"b"), QStringLiteral("a\"b")},
        {QStringLiteral("\""), QString()},
        {QStringLiteral("\"\""), QString()},
        {QString(), QString()},
        {QStringLiteral(" \"a\" "), QStringLiteral(" \"a\" ")},
    };
    for (const auto& [strIn, strOut] : cases)
        EXPECT_EQ(g->FormatNoQuotes(strIn), strOut) << strIn.toStdString();
}

TEST_F(UpdaterShared, SplitPathTokensFlag)
{
    // The old content is replaced, not added to. With the flag true the root is an empty first
    // token; with it false the root is "/". A trailing separator adds no token, and a relative
    // path has no root token.
    TDynArrStr tokens = {QStringLiteral("old")};
    g->SplitPathTokens(QStringLiteral("/a/b"), tokens, true);
    EXPECT_EQ(tokens, (TDynArrStr{QString(), QStringLiteral("/a"), QStringLiteral("/a/b")}));
    // As the shared form gives them.
    TDynArrStr shared;
    // The two-argument form gives what the flag set to true gives.
    g->SplitPathTokens(QStringLiteral("/a/b"), shared);
    EXPECT_EQ(shared, tokens);
    g->SplitPathTokens(QStringLiteral("/a/b/"), tokens, false);
    EXPECT_EQ(tokens, (TDynArrStr{QStringLiteral("/"), QStringLiteral("/a"), QStringLiteral("/a/b")}));
    g->SplitPathTokens(QStringLiteral("a/b"), tokens, false);
    EXPECT_EQ(tokens, (TDynArrStr{QStringLiteral("a"), QStringLiteral("a/b")}));
}

// --- files and folders ---

TEST_F(UpdaterShared, OverwriteQuestionIsATaskDialog)
{
    fNoBoxes = false;
    const QString strFile = Home(QStringLiteral("v.txt"));
    WriteFile(strFile, "old");
    // Answers are handed out in order: the first (7) leaves the file alone, and the second (6)
    // lets it be overwritten.
    g.presenter.taskAnswers = {7, 6};
    EXPECT_FALSE(g->SaveTxtFile(strFile, QStringLiteral("new"), true, true));
    EXPECT_EQ(ReadFile(strFile), QByteArray("old"));
    // The second save goes through the base, and its question is still the updater's task dialog,
    // as the count of two shows. The saved text ends with CRLF.
    EXPECT_TRUE(GlobalBase().SaveTxtFile(strFile, QStringLiteral("new"), true, true));
    EXPECT_EQ(ReadFile(strFile), QByteArray("new\r\n"));
    ASSERT_EQ(g.presenter.tasks.size(), 2);
    // Both questions are alike: the same title, text, icon and buttons.
    for (const auto& task : g.presenter.tasks) {
        EXPECT_EQ(task.strTitle, QStringLiteral("Conferma sovrascrittura"));
        EXPECT_EQ(task.strContent,
                  QStringLiteral("Il file \"") + strFile + QStringLiteral("\" esiste già. Sovrascriverlo?"));
        EXPECT_EQ(task.strInstruction, QStringLiteral("Attenzione!"));
        EXPECT_EQ(task.intIcon, 84);
        EXPECT_EQ(task.intButtons, 6);
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    // No question for a new file.
    EXPECT_TRUE(g->SaveTxtFile(Home(QStringLiteral("w.txt")), QStringLiteral("x"), true, true));
    EXPECT_EQ(g.presenter.tasks.size(), 2);
}

TEST_F(UpdaterShared, SaveFailureIsReportedInItalian)
{
    fNoBoxes = false;
    // The parent folder does not exist, so the save fails. Only the start of the text is checked,
    // because the system's message follows the CRLF.
    const QString strFile = Home(QStringLiteral("missing/v.txt"));
    EXPECT_FALSE(g->SaveTxtFile(strFile, QStringLiteral("x"), false, true));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_TRUE(g.presenter.tasks[0].strContent.startsWith(
        kMain + QStringLiteral("durante il salvataggio del file di testo ") + strFile + QStringLiteral(":\r\n")))
        << g.presenter.tasks[0].strContent.toStdString();
}

TEST_F(UpdaterShared, FileSizeOfAQuotedName)
{
    const QString strFile = Home(QStringLiteral("a b.txt"));
    WriteFile(strFile, "12345");
    ASSERT_TRUE(QDir().mkpath(Home(QStringLiteral("fld"))));
    // Quotes come off as in FormatNoQuotes. Doubled quotes leave a quoted name that is not found,
    // so 0, and a folder also gives 0.
    const QPair<QString, qint64> cases[] = {
        {strFile, 5},
        {u'"' + strFile + u'"', 5},
        {u'"' + strFile, 5},
        {strFile + u'"', 5},
        // Only one quote at each end goes.
        {QStringLiteral("\"\"") + strFile + QStringLiteral("\"\""), 0},
        {Home(QStringLiteral("fld")), 0},
        {u'"' + Home(QStringLiteral("fld")) + u'"', 0},
    };
    TGlobalBase& base = *g;
    for (const auto& [strName, i64Size] : cases) {
        EXPECT_EQ(g->GetFileSize(strName), i64Size) << strName.toStdString();
        EXPECT_EQ(base.GetFileSize(strName), i64Size);
    }
}

TEST_F(UpdaterShared, LongFileNameHasNoFinalSeparator)
{
    ASSERT_TRUE(QDir().mkpath(Home(QStringLiteral("fld"))));
    // A trailing separator, "." and doubled separators go, even for a path that does not exist.
    EXPECT_EQ(g->GetLongFileName(Home(QStringLiteral("fld/"))), Home(QStringLiteral("fld")));
    EXPECT_EQ(g->GetLongFileName(Home(QStringLiteral("fld/./"))), Home(QStringLiteral("fld")));
    EXPECT_EQ(g->GetLongFileName(QStringLiteral("/no/such//")), QStringLiteral("/no/such"));
    // The root alone, like a drive.
    EXPECT_EQ(g->GetLongFileName(QStringLiteral("/")), QString());
}

TEST_F(UpdaterShared, DelTreeTellsWhetherTheFolderIsEmpty)
{
    const QString strTree = Home(QStringLiteral("tree"));
    ASSERT_TRUE(QDir().mkpath(strTree + QStringLiteral("/sub")));
    WriteFile(strTree + QStringLiteral("/sub/f.txt"), "x");
    // The whole tree, files included, is removed and the call is true; for the home folder it is
    // false and the folder stays.
    EXPECT_TRUE(g->DelTree(strTree));
    EXPECT_FALSE(QFileInfo::exists(strTree));
    // Never the home folder.
    EXPECT_FALSE(g->DelTree(QDir::homePath()));
    EXPECT_TRUE(QFileInfo(QDir::homePath()).isDir());
}

TEST_F(UpdaterShared, MakeFolderAsksThroughTheTaskDialog)
{
    fNoBoxes = false;
    // With the flag false, nothing is made for a/b, not even a. The single task names only the
    // last part, b, and has a different button value from the questions below.
    g->MakeFolder(Home(QStringLiteral("a/b")), false);
    EXPECT_FALSE(QFileInfo::exists(Home(QStringLiteral("a"))));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strContent, QStringLiteral("Impossibile creare la cartella b."));
    EXPECT_EQ(g.presenter.tasks[0].strTitle, QStringLiteral("Creazione cartella"));
    EXPECT_EQ(g.presenter.tasks[0].intIcon, 84);
    EXPECT_EQ(g.presenter.tasks[0].intButtons, 1);

    g.presenter.tasks.clear();
    // With the flag true it asks first: the first answer leaves the folder unmade, and the second
    // creates it.
    g.presenter.taskAnswers = {7, 6};
    const QString strNew = Home(QStringLiteral("nuova"));
    g->MakeFolder(strNew, true);
    EXPECT_FALSE(QFileInfo::exists(strNew));
    g->MakeFolder(strNew, true);
    EXPECT_TRUE(QFileInfo(strNew).isDir());
    ASSERT_EQ(g.presenter.tasks.size(), 2);
    for (const auto& task : g.presenter.tasks) {
        EXPECT_EQ(task.strContent, QStringLiteral("Creare la nuova cartella \"") + strNew + QStringLiteral("\"?"));
        EXPECT_EQ(task.strTitle, QStringLiteral("VantaUpdater"));
        EXPECT_EQ(task.intIcon, 99);
        EXPECT_EQ(task.intButtons, 6);
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(UpdaterShared, ExecuteProcessReportsAFailedStartInItalian)
{
    fNoBoxes = false;
    // The recorded launcher fails the start; its 2 shows up as the system error code in the
    // message, followed by the platform's text for that code.
    g.launcher.result = {false, 2, 0};
    g->ExecuteProcess(QStringLiteral("/no/such"), QString(), 1);
    // With empty parameters, the command line is the program alone.
    EXPECT_EQ(g.launcher.commandLines, QStringList{QStringLiteral("/no/such")});
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strContent,
              kMain + QStringLiteral("durante l'esecuzione dell'applicazione esterna /no/such:\r\n") +
                  QStringLiteral("System Error.  Code: 2.\r\n") + platform::SystemErrorText(2) + u'.');
}

// --- folders ---

TEST(UpdaterSpecialPaths, ItalianFallbacksWithoutTheRegistryKey)
{
    // With the registry keys unopened, the Italian fallback paths are used without any report. The
    // common path is the programs path with "/" and the folder name appended.
    auto registry = std::make_unique<FakeRegistry>();
    registry->fKeysOpen = false;
    auto options = ProgramFileAt(Home(QStringLiteral("Updater/VantaUpdater_ENG")));
    options.registry = std::move(registry);
    ScopedGlobal g(std::move(options));
    EXPECT_EQ(g->objSysPaths->PathPrograms(), QStringLiteral("C:\\Programmi"));
    EXPECT_EQ(g->objSysPaths->PathCommon(), QStringLiteral("C:\\Programmi/File Comuni"));
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

TEST(UpdaterSpecialPaths, PhrasesOfTheFolderFinderAreItalian)
{
    auto folders = vu_testing::PrivateFolders(Home(QStringLiteral("Updater/VantaUpdater_ENG")));
    // Every source fails: the shell raises, the Windows and System folders are blank, and the
    // registry values are not text.
    folders->fShellRaises = true;
    folders->strWindows.clear();
    folders->strSystem.clear();
    FakeFolders* pFolders = folders.get();
    auto registry = std::make_unique<FakeRegistry>();
    registry->fValuesAreNotText = true;
    ScopedGlobal::Options options;
    options.folders = std::move(folders);
    options.registry = std::move(registry);
    options.fInitVars = false;
    ScopedGlobal g(std::move(options));
    ASSERT_TRUE(pFolders->fShellRaises);
    // Reports made while the global was built are dropped, so only the five lookups below count.
    g.presenter.tasks.clear();

    TSpecialPaths& paths = *g->objSysPaths;
    EXPECT_EQ(paths.PathDocuments(), QString());
    EXPECT_EQ(paths.PathWindows(), QString());
    EXPECT_EQ(paths.PathSystem(), QString());
    EXPECT_EQ(paths.PathPrograms(), QString());
    EXPECT_EQ(paths.PathCommon(), QString());
    // One report for each lookup, in call order; the documents lookup names its numeric folder id.
    const QStringList expected = {
        kMain + QStringLiteral("durante la ricerca della cartella speciale di sistema di ID 5:\r\n"
                               "The shell is not answering."),
        kMain + QStringLiteral("durante la ricerca della cartella Windows:\r\nThe system folder is not known."),
        kMain + QStringLiteral("durante la ricerca della cartella System:\r\nThe system folder is not known."),
        kMain + QStringLiteral("durante la ricerca della cartella Programmi:\r\n"
                               "Invalid data type for 'ProgramFilesDir'."),
        kMain + QStringLiteral("durante la ricerca della cartella \"File comuni\":\r\n"
                               "Invalid data type for 'CommonFilesDir'."),
    };
    QStringList shown;
    for (const auto& task : g.presenter.tasks)
        shown.append(task.strContent);
    EXPECT_EQ(shown, expected);
}

// --- lists and trees ---

TEST_F(UpdaterShared, RemoveItemAsksThroughTheTaskDialog)
{
    fNoBoxes = false;
    List list({QStringLiteral("uno"), QStringLiteral("due")});
    g.presenter.taskAnswers = {7, 6};
    // Row 1's caption appears quoted in the question; the first answer keeps the row and the
    // second removes it.
    g->RemoveItem(&list.view, list.model.index(1, 0), true);
    EXPECT_EQ(list.Captions(), (QStringList{QStringLiteral("uno"), QStringLiteral("due")}));
    g->RemoveItem(&list.view, list.model.index(1, 0), true);
    EXPECT_EQ(list.Captions(), QStringList{QStringLiteral("uno")});
    ASSERT_EQ(g.presenter.tasks.size(), 2);
    for (const auto& task : g.presenter.tasks) {
        EXPECT_EQ(task.strContent, QStringLiteral("Eliminare l'elemento \"due\"?"));
        EXPECT_EQ(task.strTitle, QStringLiteral("Conferma eliminazione"));
        EXPECT_EQ(task.strInstruction, QStringLiteral("Domanda"));
        EXPECT_EQ(task.intIcon, 99);
        EXPECT_EQ(task.intButtons, 6);
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(UpdaterShared, DeleteSelectedRowsAsksWithAHeading)
{
    fNoBoxes = false;
    List list({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    g.presenter.taskAnswers = {7, 6};
    list.Select({1});
    g->DelSelectedLVItems(&list.view, true);
    EXPECT_EQ(list.Captions().size(), 4);
    list.Select({0, 2, 3});
    g->DelSelectedLVItems(&list.view, true);
    EXPECT_EQ(list.Captions(), QStringList());
    ASSERT_EQ(g.presenter.tasks.size(), 2);
    EXPECT_EQ(g.presenter.tasks[0].strContent, QStringLiteral("Eliminare l'elemento selezionato?"));
    EXPECT_EQ(g.presenter.tasks[0].strInstruction, QStringLiteral("Elimina elemento selezionato"));
    // Four, because row 1, kept by the first refusal, is still selected beside the three added.
    EXPECT_EQ(g.presenter.tasks[1].strContent, QStringLiteral("Eliminare 4 elementi?"));
    EXPECT_EQ(g.presenter.tasks[1].strInstruction, QStringLiteral("Elimina elementi selezionati"));
    for (const auto& task : g.presenter.tasks) {
        EXPECT_EQ(task.strTitle, QStringLiteral("Conferma eliminazione"));
        EXPECT_EQ(task.intIcon, 99);
        EXPECT_EQ(task.intButtons, 6);
    }
}

TEST_F(UpdaterShared, FoundRowAlreadyPartlyInViewIsNotScrolled)
{
    QStringList captions;
    for (int i = 0; i < 30; ++i)
        captions.append(QStringLiteral("riga %1").arg(i));
    captions[5] = QStringLiteral("trovata");
    captions[25] = QStringLiteral("trovata lontano");
    List list(captions);
    list.ShowRows(5.5);
    ASSERT_TRUE(list.PartlyVisible(5));
    const int intScroll = list.view.verticalScrollBar()->value();
    // The first match is row 5, which stays half in view without any scrolling.
    ASSERT_TRUE(g->FindInList(&list.view, QStringLiteral("trovata")));
    EXPECT_EQ(list.view.currentIndex().row(), 5);
    EXPECT_TRUE(list.PartlyVisible(5));
    EXPECT_EQ(list.view.verticalScrollBar()->value(), intScroll);
    // A row out of view is still brought into it.
    ASSERT_TRUE(g->FindInList(&list.view, QStringLiteral("trovata")));
    EXPECT_EQ(list.view.currentIndex().row(), 25);
    EXPECT_TRUE(list.FullyVisible(25));
}

TEST_F(UpdaterShared, TreeNodePathsAndNamesIgnoringCase)
{
    QTreeWidget tree;
    auto* pRoot = new QTreeWidgetItem(&tree, {QStringLiteral("Radice")});
    auto* pChild = new QTreeWidgetItem(pRoot, {QStringLiteral("Figlio")});
    auto* pOther = new QTreeWidgetItem(&tree, {QStringLiteral("Altro")});
    auto* pBelow = new QTreeWidgetItem(pOther, {QStringLiteral("Sotto")});
    const QString sep = QStringLiteral("/");
    // A blank path becomes the node's own text.
    EXPECT_EQ(g->GetFullPathTreeViewNode(pRoot, false, sep), QStringLiteral("Radice"));
    EXPECT_EQ(g->GetFullPathTreeViewNode(pChild, false, sep), QStringLiteral("Figlio"));
    EXPECT_EQ(g->GetFullPathTreeViewNode(pChild, true, sep), QStringLiteral("Radice/Figlio"));
    EXPECT_EQ(g->GetFullPathTreeViewNode(pBelow, false, sep), QStringLiteral("Altro/Sotto"));

    TGlobalBase& base = *g;
    // The same object through both static types. Names match ignoring case, and with the flag true
    // the text is a path of node names.
    for (TGlobalBase* p : {static_cast<TGlobalBase*>(&*g), &base}) {
        EXPECT_EQ(p->GetNodeFromText(&tree, QStringLiteral("FIGLIO"), false), pChild);
        EXPECT_EQ(p->GetNodeFromText(&tree, QStringLiteral("altro/SOTTO"), true), pBelow);
        EXPECT_EQ(p->GetNodeFromText(&tree, QStringLiteral("radice"), true), pRoot);
        EXPECT_EQ(p->GetNodeFromText(&tree, QStringLiteral("nessuno"), false), nullptr);
    }
}

// --- windows ---

TEST_F(UpdaterShared, EndProgAsksThroughTheTaskDialog)
{
    fNoBoxes = false;
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    g.presenter.taskAnswers = {7, 6};
    // Refused, nothing closes and the call is false; accepted, every shown window is hidden and it
    // is true.
    EXPECT_FALSE(g->EndProg(true, true));
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
    EXPECT_TRUE(g->EndProg(true, true));
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    ASSERT_EQ(g.presenter.tasks.size(), 2);
    for (const auto& task : g.presenter.tasks) {
        EXPECT_EQ(task.strContent, QStringLiteral("Sei sicuro di volere uscire?"));
        EXPECT_EQ(task.strTitle, QStringLiteral("Esci da VantaUpdater"));
        EXPECT_EQ(task.strInstruction, QStringLiteral("Domanda"));
        EXPECT_EQ(task.intIcon, 99);
        EXPECT_EQ(task.intButtons, 6);
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(UpdaterWindows, SetFontPhraseNamesNoFont)
{
    ScopedGlobal g;
    TServices services;
    services.presenter = std::make_unique<testing_support::RecordingPresenter>();
    services.clock = std::make_unique<testing_support::FixedClock>();
    services.folders = vu_testing::PrivateFolders(Home(QStringLiteral("Updater/VantaUpdater_ENG")));
    services.registry = std::make_unique<FakeRegistry>();
    services.formats = vu_testing::ItalianFormats();
    services.fileDialogs = std::make_unique<testing_support::RecordingFileDialogs>();
    services.urlOpener = std::make_unique<testing_support::RecordingUrlOpener>();
    services.launcher = std::make_unique<testing_support::RecordingLauncher>();
    FontPhraseGlobal global(std::move(services));
    // The phrase has no font name in it, whatever font is given.
    EXPECT_EQ(global.SettingFontPhrase(QStringLiteral("Arial")), QStringLiteral("durante l'assegnazione del font "));
}

TEST_F(UpdaterShared, MakeTransparentSetsTheOpacity)
{
    QWidget form;
    // A factor of 0 to 255 sets an opacity of factor / 255; for example, 150 gives about 0.588,
    // which rounds back to 150.
    const QPair<quint8, int> cases[] = {{150, 150}, {0, 0}, {255, 255}, {1, 1}};
    for (const auto& [bytFactor, intAlpha] : cases) {
        g->MakeTransparent(&form, bytFactor);
        EXPECT_EQ(qRound(form.windowOpacity() * 255), intAlpha) << int(bytFactor);
    }
    // The call with a null form only has to return.
    g->MakeTransparent(nullptr, 100);
}

TEST_F(UpdaterShared, MoveFrmByCapReleasesTheMouse)
{
    QWidget form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Precondition: the form holds the mouse grab before the call.
    form.grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), &form);
    g->MoveFrmByCap(&form);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    g->MoveFrmByCap(nullptr);
}

// --- version ---

TEST(UpdaterVersion, AppVersionText)
{
    const QTemporaryDir dir;
    struct Case {
        QString strFileVersion;
        QString strText;
    };
    const Case cases[] = {
        {QStringLiteral("1.2.3.45"), QStringLiteral("1.23 (build 45)")},
        {QStringLiteral("2.1.0.976"), QStringLiteral("2.10 (build 976)")},
    };
    for (const Case& c : cases) {
        // A fresh global for each case, over a version image written at the same path.
        ScopedGlobal g(ProgramFileAt(WritePe(dir.filePath(QStringLiteral("u.exe")), c.strFileVersion)));
        EXPECT_EQ(g->GetAppVersion(), c.strText);
        EXPECT_TRUE(g.presenter.tasks.isEmpty());
    }
    ScopedGlobal g(ProgramFileAt(dir.filePath(QStringLiteral("none.exe"))));
    // Without a file, every part is empty and only the punctuation remains.
    EXPECT_EQ(g->GetAppVersion(), QStringLiteral(". (build )"));
}
