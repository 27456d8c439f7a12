// The updater's file, folder and version helpers and its forms of the shared
// file operations, on real folders below the private HOME.
#include "UpdaterGlobal.h"

#include "PeWriter.h"
#include "TestEnv.h"
#include "UnreadableFolders.h"
#include "verblock/VersionBlockWriter.h"

#include "platform/CommandLine.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <utility>

#include <sys/stat.h>

using vu_testing::ProgramFileAt;
using vu_testing::QuietGlobalTest;
using vu_testing::RecordingElevator;
using vu_testing::ScopedGlobal;

namespace {

// Unlike the error report file, this heading ends with the space that comes before the place.
const QString kMain = QStringLiteral("Si è verificato il seguente errore ");
const QString kCrLf = QStringLiteral("\r\n");
// Seven spaces begin every line CopyAll writes to the memo.
const QString kBlanks = QStringLiteral("       ");

QString Home(const QString& strRel = QString())
{
    // An empty relative name gives HOME itself; otherwise the name is joined with one '/'.
    return strRel.isEmpty() ? QDir::homePath() : QDir::homePath() + u'/' + strRel;
}

void WriteFile(const QString& strPath, const QByteArray& bytes)
{
    // Parent folders are made first, so callers can name files in folders that do not exist yet.
    QDir().mkpath(QFileInfo(strPath).path());
    QFile file(strPath);
    // An ASSERT inside a void helper ends only the helper; the calling test goes on after
    // recording the failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strPath.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    // A file that cannot be opened reads as an empty array, so a missing file and an empty file
    // compare equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Sorted(QStringList sl)
{
    sl.sort();
    return sl;
}

// Entries below a folder, relative and sorted; folders end in "/", links in "@".
QStringList Tree(const QString& strRoot)
{
    // Lists every entry below strRoot, hidden and system ones included, with the root's own
    // entries and dot entries left out.
    QStringList sl;
    QDirIterator it(strRoot, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi = it.nextFileInfo();
        // mid(strRoot.size() + 1) drops the root and its slash, so "/h/Src/a/b.txt" under "/h/Src"
        // becomes "a/b.txt".
        const QString strRel = fi.filePath().mid(strRoot.size() + 1);
        // The link check comes first because a link to a folder also counts as a folder, so links
        // get "@" rather than "/".
        sl.append(fi.isSymLink() ? strRel + u'@' : fi.isDir() ? strRel + u'/' : strRel);
    }
    return Sorted(sl);
}

// The search's shared start folder, which the global object keeps to itself.
struct AuxPath : vu::TGlobal {
    // &AuxPath::strAuxOriginalPath names the protected member through the derived class, which C++
    // permits, and the member pointer is then applied to a plain TGlobal object.
    static QString Of(vu::TGlobal& g) { return g.*(&AuxPath::strAuxOriginalPath); }
};

QString WritePe(const QString& strPath, const QString& strFileVersion)
{
    // A version block with one FileVersion string. The test support writer wraps it into a minimal
    // executable image whose bytes are written to strPath.
    verblock::VersionBlockSpec spec;
    spec.wLanguage = 0x0410;
    spec.wCodePage = 0x04E4;
    spec.slStrings = {{QStringLiteral("FileVersion"), strFileVersion}};
    WriteFile(strPath, testing_support::WritePeWithVersion(verblock::WriteVersionBlock(spec)).bytes);
    return strPath;
}

} // namespace

// QuietGlobalTest supplies the global object g and the fNoBoxes switch. Tests that set fNoBoxes to
// false expect reports to appear in g.presenter.
class UpdaterFiles : public QuietGlobalTest {
protected:
    // value(i) gives a default task when there is no report i, so a missing report compares as an
    // empty string instead of failing at the index.
    QString Report(int i = 0) const { return g.presenter.tasks.value(i).strContent; }
};

// --- FindFiles ---

TEST_F(UpdaterFiles, FindFilesWritesTheStartFolderAsTheAppPathPattern)
{
    const QString strRoot = Home(QStringLiteral("Src"));
    WriteFile(strRoot + QStringLiteral("/a.txt"), "a");
    WriteFile(strRoot + QStringLiteral("/sub/b.txt"), "b");
    WriteFile(strRoot + QStringLiteral("/c.txt"), "c");
    // With both fShowPath and fUseAppPath set, the start folder in every found path becomes
    // "|$AppPath$|/". Subfolder names stay, as in "sub/b.txt".
    const QStringList expected = {QStringLiteral("|$AppPath$|/a.txt"), QStringLiteral("|$AppPath$|/c.txt"),
                                  QStringLiteral("|$AppPath$|/sub/b.txt")};
    // Start folders with and without a trailing slash must give the same list.
    for (const QString& strStart : {strRoot, strRoot + u'/'}) {
        QStringList slFound;
        // Arguments after the list are recurse, show path, use app path pattern and find folders.
        g->FindFiles(strStart, QStringLiteral("*.*"), slFound, true, true, true, false);
        EXPECT_EQ(Sorted(slFound), expected) << strStart.toStdString();
        // After the search the shared start folder is empty again.
        EXPECT_EQ(AuxPath::Of(*g), QString());
    }
    // No override cursor may remain after the search.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(UpdaterFiles, FindFilesForms)
{
    const QString strRoot = Home(QStringLiteral("Src"));
    WriteFile(strRoot + QStringLiteral("/a.log"), "");
    WriteFile(strRoot + QStringLiteral("/B.Log"), "");
    WriteFile(strRoot + QStringLiteral("/c.log.txt"), "");
    WriteFile(strRoot + QStringLiteral("/sub/d.LOG"), "");
    WriteFile(strRoot + QStringLiteral("/sub/deep/e.log"), "");
    QDir().mkpath(strRoot + QStringLiteral("/empty"));
    struct Case {
        const char* szExt;
        bool fRecurse, fShowPath, fUseAppPath, fFindFolders;
        QStringList expected;
    };
    const QString r = strRoot + u'/';
    const QString p = QStringLiteral("|$AppPath$|/");
    // Extensions match case-insensitively ("*.LOG" finds a.log and B.Log), and "*.log" does not
    // match c.log.txt. Found folders always carry the full start path r, even when the pattern is
    // in use or paths are hidden.
    const Case cases[] = {
        {"*.LOG", false, false, false, false, {"B.Log", "a.log"}},
        // Without the path the pattern does not apply.
        {"*.LOG", false, false, true, false, {"B.Log", "a.log"}},
        {"*.log", false, true, false, false, {r + "B.Log", r + "a.log"}},
        {"*.log", true, true, true, false, {p + "B.Log", p + "a.log", p + "sub/d.LOG", p + "sub/deep/e.log"}},
        {"*.txt", true, true, true, false, {p + "c.log.txt"}},
        // Folders come only from the start folder; their files from every level.
        {"*.log", true, true, true, true,
         {p + "B.Log", p + "a.log", p + "sub/d.LOG", p + "sub/deep/e.log", r + "empty", r + "sub"}},
        {"*.*", false, false, false, true, {"B.Log", "a.log", "c.log.txt", r + "empty", r + "sub"}},
    };
    for (const Case& c : cases) {
        QStringList slFound;
        g->FindFiles(strRoot, QString::fromLatin1(c.szExt), slFound, c.fRecurse, c.fShowPath, c.fUseAppPath,
                     c.fFindFolders);
        // Both sides are sorted because the order of the directory search is not fixed.
        EXPECT_EQ(Sorted(slFound), Sorted(c.expected)) << c.szExt << c.fRecurse << c.fShowPath << c.fUseAppPath
                                                       << c.fFindFolders;
    }
}

TEST_F(UpdaterFiles, FindFilesAppendsToTheList)
{
    WriteFile(Home(QStringLiteral("Src/a.txt")), "");
    QStringList slFound = {QStringLiteral("gia")};
    g->FindFiles(Home(QStringLiteral("Src")), QStringLiteral("*.*"), slFound, true, false, false, false);
    // Earlier entries stay and new ones are appended; with fShowPath off the file is a bare name.
    EXPECT_EQ(slFound, (QStringList{QStringLiteral("gia"), QStringLiteral("a.txt")}));
}

TEST_F(UpdaterFiles, ASearchStartedDuringAnotherListsAgainstItsOwnStartFolder)
{
    const QString strOuter = Home(QStringLiteral("Outer"));
    const QString strInner = Home(QStringLiteral("Inner"));
    WriteFile(strOuter + QStringLiteral("/o.txt"), "");
    WriteFile(strInner + QStringLiteral("/i.txt"), "");
    WriteFile(strInner + QStringLiteral("/d/j.txt"), "");
    QStringList slInner;
    QString strAuxDuring;
    QString strAuxAfterInner;
    bool fStarted = false;
    // fnOnPump runs whenever the search pumps events. fStarted limits the nested search to the
    // first pump, so the inner search's own pumps do not start yet another search.
    g.fnOnPump = [&] {
        if (fStarted)
            return;
        fStarted = true;
        strAuxDuring = AuxPath::Of(*g);
        // A window event that starts a search of its own.
        g->FindFiles(strInner, QStringLiteral("*.*"), slInner, true, true, true, false);
        strAuxAfterInner = AuxPath::Of(*g);
    };
    QStringList slOuter;
    g->FindFiles(strOuter, QStringLiteral("*.*"), slOuter, true, true, true, false);
    EXPECT_EQ(slOuter, QStringList{QStringLiteral("|$AppPath$|/o.txt")});
    EXPECT_EQ(Sorted(slInner),
              (QStringList{QStringLiteral("|$AppPath$|/d/j.txt"), QStringLiteral("|$AppPath$|/i.txt")}));
    // The shared field belongs to the search that set it, and only that one empties it.
    EXPECT_EQ(strAuxDuring, strOuter + u'/');
    EXPECT_EQ(strAuxAfterInner, strOuter + u'/');
    EXPECT_EQ(AuxPath::Of(*g), QString());
}

TEST_F(UpdaterFiles, FindFilesReportsAnErrorAndEmptiesTheField)
{
    fNoBoxes = false;
    const QString strRoot = Home(QStringLiteral("Src"));
    WriteFile(strRoot + QStringLiteral("/a.txt"), "");
    // Every pump throws, so the search fails at its first pump.
    g.fnOnPump = [] { throw platform::Error(QStringLiteral("Lettura interrotta")); };
    QStringList slFound;
    g->FindFiles(strRoot, QStringLiteral("*.txt"), slFound, true, true, true, false);
    // A failed search leaves the list empty, and the report names the start folder with its slash
    // and the extension.
    EXPECT_TRUE(slFound.isEmpty());
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(Report(), kMain + QStringLiteral("durante la ricerca in \"") + strRoot +
                            QStringLiteral("/\" dei file con estensione \"*.txt\":\r\nLettura interrotta."));
    // The shared field is emptied and the cursor restored on the error path too.
    EXPECT_EQ(AuxPath::Of(*g), QString());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// --- IsEmptyFld ---

TEST_F(UpdaterFiles, IsEmptyFldCountsSubFoldersAsContent)
{
    const QString strRoot = Home(QStringLiteral("Fld"));
    QDir().mkpath(strRoot);
    EXPECT_TRUE(g->IsEmptyFld(strRoot));
    // A folder that does not exist counts as empty.
    EXPECT_TRUE(g->IsEmptyFld(Home(QStringLiteral("missing"))));
    QDir().mkpath(strRoot + QStringLiteral("/sub"));
    // A subfolder alone makes the folder non-empty; a trailing slash does not change that.
    EXPECT_FALSE(g->IsEmptyFld(strRoot));
    EXPECT_FALSE(g->IsEmptyFld(strRoot + u'/'));
    const QString strOther = Home(QStringLiteral("Other"));
    WriteFile(strOther + QStringLiteral("/x/y/z.txt"), "z");
    EXPECT_FALSE(g->IsEmptyFld(strOther));
}

TEST_F(UpdaterFiles, DelTreeGivesWhetherTheFolderIsGone)
{
    const QString strRoot = Home(QStringLiteral("Tree"));
    WriteFile(strRoot + QStringLiteral("/a/b.txt"), "b");
    // DelTree returns true once the folder and all its content are gone.
    EXPECT_TRUE(g->DelTree(strRoot));
    EXPECT_FALSE(QFileInfo::exists(strRoot));
}

// --- CopyAll ---

class UpdaterCopyAll : public UpdaterFiles {
protected:
    void SetUp() override
    {
        WriteFile(strSrc + QStringLiteral("/a.txt"), "alpha");
        WriteFile(strSrc + QStringLiteral("/sub/b.txt"), "bravo!");
        // Sizes are 5, 6 and 3 bytes, 14 in all; the binary file holds a zero byte.
        WriteFile(strSrc + QStringLiteral("/sub/deeper/c.bin"), QByteArray("\0\1\2", 3));
    }
    QStringList MemoLines() const
    {
        // The memo's last line ends in a newline, so the split leaves an empty last item that is
        // dropped. Lines are sorted because the copy follows the search order.
        QStringList sl = memo.toPlainText().split(u'\n');
        if (!sl.isEmpty() && sl.last().isEmpty())
            sl.removeLast();
        return Sorted(sl);
    }

    const QString strSrc = Home(QStringLiteral("Src"));
    // The parent Dst does not exist, so CopyAll must make the whole target path.
    const QString strDst = Home(QStringLiteral("Dst/new"));
    QPlainTextEdit memo;
    // The counter starts at 5 so the tests can see CopyAll adds to it: 5 + 5 + 6 + 3 = 19 after a
    // full copy.
    qint64 i64Copied = 5;
};

TEST_F(UpdaterCopyAll, CopiesTheTreeMakesFoldersAndLogs)
{
    // Arguments are source, target, byte counter, full paths in the log, log on, memo, progress
    // on, bar, percent label and total bytes.
    EXPECT_TRUE(g->CopyAll(strSrc, strDst, i64Copied, false, true, &memo, false, nullptr, nullptr, 0));
    EXPECT_EQ(ReadFile(strDst + QStringLiteral("/a.txt")), "alpha");
    EXPECT_EQ(ReadFile(strDst + QStringLiteral("/sub/b.txt")), "bravo!");
    EXPECT_EQ(ReadFile(strDst + QStringLiteral("/sub/deeper/c.bin")), QByteArray("\0\1\2", 3));
    EXPECT_EQ(i64Copied, 5 + 5 + 6 + 3);
    EXPECT_EQ(MemoLines(), Sorted({kBlanks + QStringLiteral("a.txt..... OK"),
                                   kBlanks + QStringLiteral("sub/b.txt..... OK"),
                                   kBlanks + QStringLiteral("sub/deeper/c.bin..... OK")}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(UpdaterCopyAll, FullPathsInTheLogAndTheProgress)
{
    QProgressBar bar;
    QLabel percent;
    // The total 19 equals the counter's end value, 5 already counted plus 14 copied, so bar and
    // label end at 100. The trailing slash on the source does not appear doubled in the logged
    // paths.
    EXPECT_TRUE(g->CopyAll(strSrc + u'/', strDst, i64Copied, true, true, &memo, true, &bar, &percent, 19));
    EXPECT_EQ(MemoLines(), Sorted({kBlanks + strSrc + QStringLiteral("/a.txt..... OK"),
                                   kBlanks + strSrc + QStringLiteral("/sub/b.txt..... OK"),
                                   kBlanks + strSrc + QStringLiteral("/sub/deeper/c.bin..... OK")}));
    EXPECT_EQ(bar.value(), 100);
    EXPECT_EQ(percent.text(), QStringLiteral("100%"));
}

TEST_F(UpdaterCopyAll, WithoutLogOrMemoNothingIsLogged)
{
    // With logging off the memo stays empty even though one is given; with a null memo the copy
    // still works.
    EXPECT_TRUE(g->CopyAll(strSrc, strDst, i64Copied, false, false, &memo, false, nullptr, nullptr, 0));
    EXPECT_TRUE(memo.toPlainText().isEmpty());
    const QString strOther = Home(QStringLiteral("Other"));
    EXPECT_TRUE(g->CopyAll(strSrc, strOther, i64Copied, false, true, nullptr, false, nullptr, nullptr, 0));
    EXPECT_EQ(ReadFile(strOther + QStringLiteral("/sub/deeper/c.bin")), QByteArray("\0\1\2", 3));
}

TEST_F(UpdaterCopyAll, AnExistingTargetStaysAndCountsAsDone)
{
    // A target that already exists is not overwritten. Its size still counts, and its line reads
    // "[già esistente]".
    WriteFile(strDst + QStringLiteral("/a.txt"), "old");
    EXPECT_TRUE(g->CopyAll(strSrc, strDst, i64Copied, false, true, &memo, false, nullptr, nullptr, 0));
    EXPECT_EQ(ReadFile(strDst + QStringLiteral("/a.txt")), "old");
    EXPECT_EQ(i64Copied, 5 + 5 + 6 + 3);
    EXPECT_EQ(MemoLines(), Sorted({kBlanks + QStringLiteral("a.txt..... [già esistente]"),
                                   kBlanks + QStringLiteral("sub/b.txt..... OK"),
                                   kBlanks + QStringLiteral("sub/deeper/c.bin..... OK")}));
}

TEST_F(UpdaterCopyAll, OneFileThatFailsMakesTheCopyFailEvenWhenItIsNotTheLast)
{
    // The list comes in the order of the directory search; the first file fails.
    QStringList slRel;
    // Full paths without the pattern, in the same order the copy itself will use.
    g->FindFiles(strSrc, QStringLiteral("*.*"), slRel, true, true, false, false);
    ASSERT_EQ(slRel.size(), 3);
    // Relative name of the first file, the one made to fail.
    const QString strFailing = slRel.first().mid(strSrc.size() + 1);
    // A folder where the target file should go.
    ASSERT_TRUE(QDir().mkpath(strDst + u'/' + strFailing));
    // The copy goes on after the failing file, copies the rest and still returns false.
    EXPECT_FALSE(g->CopyAll(strSrc, strDst, i64Copied, false, true, &memo, false, nullptr, nullptr, 0));
    QStringList expected;
    for (const QString& strFile : slRel) {
        const QString strRel = strFile.mid(strSrc.size() + 1);
        const QString strOutcome = strRel == strFailing ? QStringLiteral("ERRORE!!!") : QStringLiteral("OK");
        expected.append(kBlanks + strRel + QStringLiteral("..... ") + strOutcome);
        if (strRel != strFailing) {
            EXPECT_EQ(ReadFile(strDst + u'/' + strRel), ReadFile(strFile));
        }
    }
    EXPECT_EQ(MemoLines(), Sorted(expected));
}

TEST_F(UpdaterCopyAll, OnlyTheLeadingSourceFolderIsReplaced)
{
    // The source's own path occurs again inside it.
    const QString strNested = strSrc + strSrc + QStringLiteral("/f.txt");
    WriteFile(strNested, "nested");
    const QString strTarget = Home(QStringLiteral("Copy"));
    EXPECT_TRUE(g->CopyAll(strSrc, strTarget, i64Copied, false, true, &memo, false, nullptr, nullptr, 0));
    // Only the leading source folder is replaced by the target; the inner repeat stays as a plain
    // subfolder.
    EXPECT_EQ(ReadFile(strTarget + strSrc + QStringLiteral("/f.txt")), "nested");
    EXPECT_EQ(ReadFile(strTarget + QStringLiteral("/a.txt")), "alpha");
    // strSrc starts with '/', so mid(1) is the repeated path as it appears after the source
    // folder.
    EXPECT_TRUE(memo.toPlainText().contains(kBlanks + strSrc.mid(1) + QStringLiteral("/f.txt..... OK")))
        << memo.toPlainText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(strTarget + strTarget));
}

TEST_F(UpdaterCopyAll, LinkedFoldersAreCopiedOnceAndADanglingLinkFails)
{
    // Besides the fixture's files: a link to a folder outside the source with a
    // loop back to that folder inside it, a loop back to the source, and a
    // second name for a folder of the source.
    const QString strOutside = Home(QStringLiteral("Outside"));
    WriteFile(strOutside + QStringLiteral("/o.txt"), "oscar");
    WriteFile(strOutside + QStringLiteral("/inner/i.txt"), "india!!");
    ASSERT_TRUE(QFile::link(strOutside, strSrc + QStringLiteral("/linked")));
    ASSERT_TRUE(QFile::link(strOutside, strOutside + QStringLiteral("/inner/loop")));
    ASSERT_TRUE(QFile::link(strSrc, strSrc + QStringLiteral("/sub/loop")));
    ASSERT_TRUE(QFile::link(strSrc + QStringLiteral("/sub"), strSrc + QStringLiteral("/sub-again")));
    // The link to Outside becomes a real folder copied once. Both loops are left out, and
    // "sub-again", a second name for sub, is not copied again. No entry ends in "@", so no link is
    // copied as a link.
    const QStringList expectedTree = {
        QStringLiteral("a.txt"),
        QStringLiteral("linked/"),
        QStringLiteral("linked/inner/"),
        QStringLiteral("linked/inner/i.txt"),
        QStringLiteral("linked/o.txt"),
        QStringLiteral("sub/"),
        QStringLiteral("sub/b.txt"),
        QStringLiteral("sub/deeper/"),
        QStringLiteral("sub/deeper/c.bin"),
    };
    QStringList expectedMemo = {
        kBlanks + QStringLiteral("a.txt..... OK"),
        kBlanks + QStringLiteral("linked/inner/i.txt..... OK"),
        kBlanks + QStringLiteral("linked/o.txt..... OK"),
        kBlanks + QStringLiteral("sub/b.txt..... OK"),
        kBlanks + QStringLiteral("sub/deeper/c.bin..... OK"),
    };
    EXPECT_TRUE(g->CopyAll(strSrc, strDst, i64Copied, false, true, &memo, false, nullptr, nullptr, 0));
    EXPECT_EQ(Tree(strDst), expectedTree);
    EXPECT_EQ(ReadFile(strDst + QStringLiteral("/linked/inner/i.txt")), "india!!");
    // The two files behind the link add 5 and 7 bytes, so 5 + 14 + 12 = 31.
    EXPECT_EQ(i64Copied, 5 + 5 + 6 + 3 + 5 + 7);
    EXPECT_EQ(MemoLines(), expectedMemo);

    // A link whose folder is gone is a file that cannot be copied.
    ASSERT_TRUE(QFile::link(Home(QStringLiteral("gone")), strSrc + QStringLiteral("/dangling")));
    memo.clear();
    const QString strOther = Home(QStringLiteral("Other"));
    // The counter is not reset, so only the tree and memo are checked in this second copy.
    EXPECT_FALSE(g->CopyAll(strSrc, strOther, i64Copied, false, true, &memo, false, nullptr, nullptr, 0));
    EXPECT_EQ(Tree(strOther), expectedTree);
    // The dangling link is the only failing entry; everything else is copied and logged as before.
    expectedMemo.prepend(kBlanks + QStringLiteral("dangling..... ERRORE!!!"));
    EXPECT_EQ(MemoLines(), Sorted(expectedMemo));
}

// A folder the copy cannot read, as a folder of the source, behind a link or as
// the source itself: its content is missing, so the copy fails; the rest is
// still copied and logged as before, and nothing is reported.
TEST_F(UpdaterFiles, BothCopiesFailOnAFolderTheyCannotRead)
{
    if (testing_support::RanCurrentTestWithoutRootRights())
        return;
    // UnreadableFolders builds the unreadable cases below Tree. Each case gives a source folder
    // and the list of files expected to be copied from it.
    const testing_support::UnreadableFolders folders(Home(QStringLiteral("Tree")));
    ASSERT_TRUE(folders.Ok());
    // Both copy functions share one signature. For CopyAll the memo must hold exactly the copied
    // files, each as one line ending in "\n", in the order of the case's list; CopyAllByAPI
    // ignores the list.
    const std::pair<const char*, std::function<bool(const QString&, const QString&, const QStringList&)>> copies[] = {
        {"CopyAll",
         [&](const QString& strSrc, const QString& strDst, const QStringList& copied) {
             QPlainTextEdit memo;
             qint64 i64Copied = 0;
             const bool fDone = g->CopyAll(strSrc, strDst, i64Copied, false, true, &memo, false, nullptr, nullptr, 0);
             QStringList expectedMemo;
             for (const QString& strFile : copied)
                 expectedMemo.append(kBlanks + strFile + QStringLiteral("..... OK\n"));
             EXPECT_EQ(memo.toPlainText(), expectedMemo.join(QString()));
             return fDone;
         }},
        {"CopyAllByAPI",
         [&](const QString& strSrc, const QString& strDst, const QStringList&) { return g->CopyAllByAPI(strSrc, strDst); }},
    };
    int intDst = 0;
    for (const auto& c : folders.Cases()) {
        for (const auto& [name, copy] : copies) {
            SCOPED_TRACE(std::string(c.pszName) + ", " + name);
            // Numbered targets give each case and each copy a fresh folder.
            const QString strDst = Home(QStringLiteral("Dst") + QString::number(++intDst));
            EXPECT_FALSE(copy(c.strSource, strDst, c.copied));
            // Only the readable files arrive, each with the source's content.
            EXPECT_EQ(testing_support::FilesBelow(strDst), c.copied);
            for (const QString& strFile : c.copied)
                EXPECT_EQ(ReadFile(strDst + u'/' + strFile), ReadFile(c.strSource + u'/' + strFile));
        }
    }
}

TEST_F(UpdaterCopyAll, EmptyOrMissingSourceGivesTrueBlankNamesFalse)
{
    const QString strEmpty = Home(QStringLiteral("Empty"));
    QDir().mkpath(strEmpty);
    // An empty source and a missing source both succeed, log nothing and leave the counter at 5.
    EXPECT_TRUE(g->CopyAll(strEmpty, strDst, i64Copied, false, true, &memo, false, nullptr, nullptr, 0));
    EXPECT_TRUE(g->CopyAll(Home(QStringLiteral("missing")), strDst, i64Copied, false, true, &memo, false, nullptr,
                           nullptr, 0));
    EXPECT_TRUE(memo.toPlainText().isEmpty());
    EXPECT_EQ(i64Copied, 5);
    // Blank names would mean the root folder.
    EXPECT_FALSE(g->CopyAll(QStringLiteral("  "), strDst, i64Copied, false, true, &memo, false, nullptr, nullptr, 0));
    // An empty target name fails as well, and no target folder is made.
    EXPECT_FALSE(g->CopyAll(strSrc, QString(), i64Copied, false, true, &memo, false, nullptr, nullptr, 0));
    EXPECT_FALSE(QFileInfo::exists(strDst));
}

TEST_F(UpdaterCopyAll, AnErrorIsReportedWithTheFolders)
{
    fNoBoxes = false;
    const QString strOne = Home(QStringLiteral("One"));
    WriteFile(strOne + QStringLiteral("/a.txt"), "a");
    // The search pumps once for its one entry; the copy's own pump fails.
    g.fnOnPump = [&] {
        if (g.intPumped > 1)
            throw platform::Error(QStringLiteral("Copia interrotta"));
    };
    EXPECT_FALSE(g->CopyAll(strOne, strDst, i64Copied, false, true, &memo, false, nullptr, nullptr, 0));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    // The report names source and target as given, without added slashes.
    EXPECT_EQ(Report(), kMain + QStringLiteral("durante la copia del contenuto della cartella \"") + strOne +
                            QStringLiteral("\" nella cartella \"") + strDst +
                            QStringLiteral("\":\r\nCopia interrotta."));
    // The error comes before the file's log line is written, so the memo stays empty.
    EXPECT_TRUE(memo.toPlainText().isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// --- dates, names, paths ---

TEST_F(UpdaterFiles, GetStrFileDateTime)
{
    const QString strFile = Home(QStringLiteral("dated.txt"));
    WriteFile(strFile, "d");
    QFile file(strFile);
    // The file is opened read-write only so that setFileTime can change its modification time.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    struct Case {
        QDateTime dt;
        bool fOnlyDate;
        QString strText;
    };
    // Dates read day/month/year. A time of exactly midnight leaves the time part out even when
    // fOnlyDate is false.
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)), false, QStringLiteral("07/03/2024 14:05:09")},
        {QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)), true, QStringLiteral("07/03/2024")},
        {QDateTime(QDate(2023, 12, 31), QTime(0, 0)), false, QStringLiteral("31/12/2023")},
        {QDateTime(QDate(2023, 12, 31), QTime(0, 0)), true, QStringLiteral("31/12/2023")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(file.setFileTime(c.dt, QFileDevice::FileModificationTime));
        EXPECT_EQ(g->GetStrFileDateTime(strFile, c.fOnlyDate), c.strText);
    }
    for (bool fOnlyDate : {false, true}) {
        // A missing file, a folder and an empty name all give an empty string.
        EXPECT_EQ(g->GetStrFileDateTime(Home(QStringLiteral("missing.txt")), fOnlyDate), QString());
        EXPECT_EQ(g->GetStrFileDateTime(Home(), fOnlyDate), QString());
        EXPECT_EQ(g->GetStrFileDateTime(QString(), fOnlyDate), QString());
    }
}

TEST_F(UpdaterFiles, IsLegalFilePathAllowsOnlyADriveColon)
{
    // Examples: "C:/dir/file.txt" and "C:" are legal, while "ab:c", "C::" and "C:/dir/a:b" are
    // not. Any of * ? " < > | makes a path illegal, so the "|$AppPath$|" pattern is rejected,
    // while a backslash is allowed.
    const QPair<const char*, bool> cases[] = {
        {"C:/dir/file.txt", true}, {"C:/dir/a:b", false}, {"ab:c", false},    {"C::", false},
        {"C:", true},              {":", true},           {"", true},         {"/home/u/x.txt", true},
        {"a\\b", true},            {"a*b", false},        {"a?b", false},     {"a\"b", false},
        {"a<b", false},            {"a>b", false},        {"a|b", false},     {"|$AppPath$|/sub/f", false},
    };
    for (const auto& [szName, fLegal] : cases)
        EXPECT_EQ(g->IsLegalFilePath(QString::fromLatin1(szName)), fLegal) << szName;
}

TEST_F(UpdaterFiles, IsLegalDriveNameAndIsAbsPath)
{
    // A drive name is exactly one letter of either case followed by a colon, with nothing after
    // it.
    const QPair<const char*, bool> drives[] = {{"C:", true},  {"c:", true},   {"C:/", false}, {"::", false},
                                               {"C", false},  {":C", false},  {"", false},    {"ab", false}};
    for (const auto& [szName, fLegal] : drives)
        EXPECT_EQ(g->IsLegalDriveName(QString::fromLatin1(szName)), fLegal) << szName;
    // Only a leading drive makes a path absolute here: "C:x:y" counts, while a server path and a
    // POSIX path such as "/home/u" do not.
    const QPair<const char*, bool> paths[] = {{"C:/x", true},  {"C:", true},   {"//server/share", false},
                                              {"ab:c", false}, {":", false},   {"", false},
                                              {"C:x:y", true}, {"/home/u", false}};
    for (const auto& [szPath, fAbs] : paths)
        EXPECT_EQ(g->IsAbsPath(QString::fromLatin1(szPath)), fAbs) << szPath;
}

TEST_F(UpdaterFiles, ExtractFileExtOnly)
{
    struct Case {
        const char* szName;
        bool fUpper;
        const char* szExt;
    };
    // The extension follows the last dot of the file name. "(nessuno)" is returned when there is
    // none, when the name ends in a dot or a dot and a blank, and when only a folder name has a
    // dot. ".bashrc" gives "BASHRC"; without fUpper the case stays, as in "Txt".
    const Case cases[] = {
        {"readme", true, "(nessuno)"},  {"readme", false, "(nessuno)"}, {"a.tar.gz", true, "GZ"},
        {"a.tar.gz", false, "gz"},      {"/dir.x/readme", true, "(nessuno)"}, {"file.", true, "(nessuno)"},
        {"file. ", false, "(nessuno)"}, {"a.Txt", false, "Txt"},        {".bashrc", true, "BASHRC"},
        {"", false, "(nessuno)"},       {"/d/Setup.Exe", true, "EXE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->ExtractFileExtOnly(QString::fromLatin1(c.szName), c.fUpper), QString::fromLatin1(c.szExt))
            << c.szName;
}

TEST_F(UpdaterFiles, GetRelativePath)
{
    struct Case {
        const char* szFull;
        const char* szBase;
        const char* szRelative;
    };
    // Trailing slashes are ignored, and an identical path gives "". Comparison is case-sensitive:
    // "C:/A/x" against "C:/a/y" share only "C:", so two steps up give "../../A/x".
    const Case cases[] = {
        {"C:/a/c/d.txt", "C:/a/b", "../c/d.txt"},
        {"C:/a/x", "C:/a/", "x"},
        {"C:/a", "C:/a/b", ".."},
        {"C:/a/b", "C:/a/b", ""},
        {"/home/u/docs/f.txt", "/home/u", "docs/f.txt"},
        {"/home/u/f.txt", "/home/v/w", "../../u/f.txt"},
        // Case counts.
        {"C:/A/x", "C:/a/y", "../../A/x"},
        {"C:/a/b/", "C:/a", "b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->GetRelativePath(QString::fromLatin1(c.szFull), QString::fromLatin1(c.szBase)),
                  QString::fromLatin1(c.szRelative))
            << c.szFull << " / " << c.szBase;
}

TEST_F(UpdaterFiles, GetRelativePathWithoutACommonBase)
{
    fNoBoxes = false;
    // No common base: different drives, an empty side, or two POSIX paths sharing only the leading
    // '/'.
    const QPair<const char*, const char*> cases[] = {
        {"D:/a", "C:/a"}, {"C:/a", ""}, {"", "C:/a"}, {"/home/u", "/tmp/u"}};
    for (const auto& [szFull, szBase] : cases) {
        g.presenter.tasks.clear();
        // The full path comes back unchanged, and one report per call is made under the critical
        // title.
        EXPECT_EQ(g->GetRelativePath(QString::fromLatin1(szFull), QString::fromLatin1(szBase)),
                  QString::fromLatin1(szFull));
        ASSERT_EQ(g.presenter.tasks.size(), 1) << szFull;
        EXPECT_EQ(Report(), kMain + QStringLiteral("durante la conversione del percorso da assoluto a relativo:\r\n"
                                                   "I percorsi non hanno una base comune."));
        EXPECT_EQ(g.presenter.tasks[0].strTitle, QStringLiteral("VantaUpdater - Errore critico"));
    }
}

// --- versions and sizes ---

TEST_F(UpdaterFiles, FileVersions)
{
    const QString strExe = WritePe(Home(QStringLiteral("bin/tool.exe")), QStringLiteral("1.2.3.45"));
    const QString strDots = WritePe(Home(QStringLiteral("bin/dots.exe")), QStringLiteral(".."));
    const QString strText = Home(QStringLiteral("bin/plain.dll"));
    WriteFile(strText, "no version here");
    // An empty or blank extension filter accepts any file, and ".EXE" matches tool.exe regardless
    // of case.
    EXPECT_EQ(g->GetFileVersion(strExe, QString()), QStringLiteral("1.2.3.45"));
    EXPECT_EQ(g->GetFileVersion(strExe, QStringLiteral(" ")), QStringLiteral("1.2.3.45"));
    EXPECT_EQ(g->GetFileVersion(strExe, QStringLiteral(".EXE")), QStringLiteral("1.2.3.45"));
    EXPECT_EQ(g->GetFileVersion(strExe, QStringLiteral(".dll")), QString());
    // A version of only dots counts as no version.
    EXPECT_EQ(g->GetFileVersion(strDots, QString()), QString());
    EXPECT_EQ(g->GetFileVersion(strText, QStringLiteral(".dll")), QString());
    EXPECT_EQ(g->GetFileVersion(Home(QStringLiteral("bin/missing.exe")), QString()), QString());
    // A bare file name gives no version.
    EXPECT_EQ(g->GetFileVersion(QStringLiteral("tool.exe"), QString()), QString());

    EXPECT_EQ(g->GetFileVersionForUpdater(strExe), QStringLiteral("1.2.3.45"));
    EXPECT_EQ(g->GetFileVersionForUpdater(strText), QStringLiteral("..."));
    EXPECT_EQ(g->GetFileVersionForUpdater(Home(QStringLiteral("bin/missing.exe"))), QStringLiteral("???"));
    EXPECT_EQ(g->GetFileVersionForUpdater(Home(QStringLiteral("bin"))), QStringLiteral("???"));
}

TEST_F(UpdaterFiles, VersionsOfAFifoAreNotRead)
{
    const QString strFifo = Home(QStringLiteral("pipe.exe"));
    // Mode 0600 lets only the owner read and write the pipe. Its ".exe" name makes it pass the
    // extension checks.
    ASSERT_EQ(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);
    // Opening it would wait for a writer that never comes.
    EXPECT_EQ(g->GetFileVersion(strFifo, QString()), QString());
    // The pipe is treated as a file without a version and is never opened.
    EXPECT_EQ(g->GetFileVersionForUpdater(strFifo), QStringLiteral("..."));
    EXPECT_FALSE(g->CheckReg(strFifo));
}

TEST_F(UpdaterFiles, GetFileSizeByFind)
{
    const QString strDir = Home(QStringLiteral("sizes"));
    WriteFile(strDir + QStringLiteral("/data.bin"), QByteArray(1234, 'x'));
    WriteFile(strDir + QStringLiteral("/a[1].txt"), "12345");
    struct Case {
        QString strName;
        qint64 i64Size;
    };
    // * and ? match case-insensitively, and square brackets are taken literally: "a[1]*" finds
    // "a[1].txt" at 5 bytes. No match, a trailing slash or an empty name gives -1, while a
    // folder's own name gives its own size.
    const Case cases[] = {
        {strDir + QStringLiteral("/data.bin"), 1234},
        {strDir + QStringLiteral("/*.BIN"), 1234},
        {strDir + QStringLiteral("/d?ta.*"), 1234},
        {strDir + QStringLiteral("/a[1]*"), 5},
        {strDir + QStringLiteral("/*.zip"), -1},
        {strDir + QStringLiteral("/missing.bin"), -1},
        {strDir + u'/', -1},
        {strDir, QFileInfo(strDir).size()},
        {QString(), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->GetFileSizeByFind(c.strName), c.i64Size) << c.strName.toStdString();
}

TEST_F(UpdaterFiles, GetLongFileNameFromParamStrJoinsTheArguments)
{
    const QStringList slArgs = QCoreApplication::arguments();
    // Every argument after the program name, joined with single spaces.
    const QString strJoined = slArgs.mid(1).join(u' ');
    // The test's own arguments name no file, so their long form is the text itself.
    ASSERT_FALSE(QFileInfo::exists(strJoined) && !strJoined.isEmpty());
    EXPECT_EQ(g->GetLongFileNameFromParamStr(), strJoined);
}

// --- CheckReg ---

TEST_F(UpdaterFiles, CheckRegReadsTheExportTable)
{
    const QString strDir = Home(QStringLiteral("reg"));
    const auto writePe = [&](const char* szName, const QList<QByteArray>& names) {
        const QString strPath = strDir + u'/' + QString::fromLatin1(szName);
        WriteFile(strPath, testing_support::WritePeWithExports(names).bytes);
        return strPath;
    };
    // A library exporting these four names needs registration.
    const QList<QByteArray> com = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"};
    const QString strCom = writePe("server.dll", com);
    const QString strUpper = writePe("SERVER2.DLL", com);
    // With only DllGetClassObject and a lower-case dllregisterserver the library does not qualify,
    // so the names are compared case-sensitively.
    const QString strPlain = writePe("plain.dll", {"DllGetClassObject", "dllregisterserver"});
    // Both runtime library names are excluded whatever their exports and the case of their names.
    const QString strVb = writePe("msvbvm60.dll", com);
    const QString strVb5 = writePe("MSVBVM50.dll", com);
    // An OCX needs registration whatever its content, but a name with a trailing blank does not.
    const QString strOcx = strDir + QStringLiteral("/grid.OCX");
    WriteFile(strOcx, "any content");
    const QString strText = strDir + QStringLiteral("/text.dll");
    WriteFile(strText, "not a library");
    // Exports alone are not enough: an executable with the same four names does not qualify.
    const QString strExe = writePe("server.exe", com);
    const QPair<QString, bool> cases[] = {
        {strCom, true},
        {strUpper, true},
        {QStringLiteral("  ") + strCom + QStringLiteral("  "), false}, // found trimmed, but loaded as written
        {strPlain, false},
        {strVb, false},
        {strVb5, false},
        {strOcx, true},
        {strOcx + u' ', false},
        {strText, false},
        {strExe, false},
        {strDir + QStringLiteral("/missing.ocx"), false},
        {strDir, false},
        {QString(), false},
    };
    for (const auto& [strName, fNeeds] : cases)
        EXPECT_EQ(g->CheckReg(strName), fNeeds) << strName.toStdString();
}

// --- ExistsPL ---

class UpdaterExistsPL : public UpdaterFiles {
protected:
    void SetUp() override
    {
        // Writes every core file of the list into the folder, so each test starts with a complete
        // install and then removes files.
        for (const QString& strName : vu::TGlobal::PLCoreFiles())
            WriteFile(strFolder + u'/' + strName, "x");
    }
    const QString strFolder = Home(QStringLiteral("Pellatra"));
};

TEST_F(UpdaterExistsPL, AllFilesPresent)
{
    ASSERT_EQ(vu::TGlobal::PLCoreFiles().size(), 5);
    const QStringList slFiles = vu::TGlobal::PLCoreFiles();
    // The five names are distinct, so removing one file always leaves four present.
    EXPECT_EQ(QSet<QString>(slFiles.begin(), slFiles.end()).size(), 5);
    for (bool fScript : {false, true}) {
        EXPECT_TRUE(g->ExistsPL(strFolder, fScript, true));
        // Extra trailing slashes on the folder are accepted.
        EXPECT_TRUE(g->ExistsPL(strFolder + QStringLiteral("//"), fScript, true));
    }
}

TEST_F(UpdaterExistsPL, TheScriptCountsOnlyWhenAsked)
{
    // The test treats the last name in the list as the script.
    const QString strScript = vu::TGlobal::PLCoreFiles().last();
    ASSERT_TRUE(QFile::remove(strFolder + u'/' + strScript));
    // A missing script matters only when the second argument asks for it; the third argument here
    // only chooses whether a warning is shown.
    EXPECT_TRUE(g->ExistsPL(strFolder, false, true));
    EXPECT_FALSE(g->ExistsPL(strFolder, true, false));
}

TEST_F(UpdaterExistsPL, AMissingFileIsFalseSilentlyOrWithTheWarning)
{
    fNoBoxes = false;
    const QStringList slFiles = vu::TGlobal::PLCoreFiles();
    // The uninstaller and a library are missing: the first one in order is named.
    ASSERT_TRUE(QFile::remove(strFolder + u'/' + slFiles[1]));
    ASSERT_TRUE(QFile::remove(strFolder + u'/' + slFiles[3]));
    // With the third argument false a missing file gives false and no dialog.
    EXPECT_FALSE(g->ExistsPL(strFolder, false, false));
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
    EXPECT_FALSE(g->ExistsPL(strFolder + u'/', true, true));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    const auto& task = g.presenter.tasks[0];
    // The warning names the folder without the trailing slash it was called with, and only the
    // first missing file in list order.
    EXPECT_EQ(task.strTitle, QStringLiteral("Pellatra non trovato"));
    EXPECT_EQ(task.strContent,
              QStringLiteral("Uno o più file fondamentali di Pellatra non sono stati trovati nella cartella \"") +
                  strFolder +
                  QStringLiteral("\".\r\n\r\nSelezionare la cartella corretta da\r\n"
                                 "Strumenti -> Opzioni -> Percorsi -> Cartella Pellatra\r\n"
                                 "o reinstallare Pellatra Suite.\r\n\r\nFile non trovato: ") +
                  slFiles[1]);
    // The warning uses the error icon and one OK button.
    EXPECT_EQ(task.intIcon, 98);
    EXPECT_EQ(task.intButtons, 1);
}

// --- WriteBytesToFile ---

TEST_F(UpdaterFiles, WriteBytesToFileWritesOneBytePerCharacter)
{
    const QString strFile = Home(QStringLiteral("out.bin"));
    struct Case {
        QString strBuffer;
        QByteArray bytes;
    };
    // Each character from 0 to 255 becomes the byte of the same value, so "é" becomes 0xE9. Line
    // breaks are written as they stand.
    const Case cases[] = {
        {QString(), QByteArray()},
        {QStringLiteral("abc"), "abc"},
        {QString(QChar(0)) + QChar(0x7F) + QChar(0x80) + QChar(0xFF), QByteArray("\x00\x7f\x80\xff", 4)},
        {QStringLiteral("perché"), "perch\xe9"},
        {QStringLiteral("a\r\nb"), "a\r\nb"},
    };
    for (const Case& c : cases) {
        // A longer file before is replaced whole.
        WriteFile(strFile, QByteArray(64, 'z'));
        EXPECT_TRUE(g->WriteBytesToFile(strFile, c.strBuffer, false));
        EXPECT_EQ(ReadFile(strFile), c.bytes);
    }
}

TEST_F(UpdaterFiles, WriteBytesToFileTellsTheSizeWritten)
{
    fNoBoxes = false;
    const QString strFile = Home(QStringLiteral("out.bin"));
    // "\xff" is one character, so the five characters give five bytes.
    EXPECT_TRUE(g->WriteBytesToFile(strFile, QStringLiteral("1234\xff"), true));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    const auto& task = g.presenter.tasks[0];
    // With the last argument true a successful write is confirmed with the byte count and the
    // path, under the information icon 81.
    EXPECT_EQ(task.strContent, QStringLiteral("Scritti 5 bytes sul file ") + strFile);
    EXPECT_EQ(task.strTitle, QStringLiteral("VantaUpdater"));
    EXPECT_EQ(task.intIcon, 81);
    EXPECT_EQ(task.intButtons, 1);
}

TEST_F(UpdaterFiles, WriteBytesToFileRefusesACharacterThatIsNoByte)
{
    fNoBoxes = false;
    const QString strFile = Home(QStringLiteral("out.bin"));
    WriteFile(strFile, "before");
    // "€" is U+20AC, above 255. The report gives it at 1-based position 2, and the existing file
    // keeps its old content.
    EXPECT_FALSE(g->WriteBytesToFile(strFile, QStringLiteral("a€b"), true));
    EXPECT_EQ(ReadFile(strFile), "before");
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(Report(), kMain + QStringLiteral("durante la scrittura del buffer sul file :\r\n"
                                               "Il carattere U+20AC in posizione 2 non è un byte."));
    // Even with the confirmation off the refusal is reported, and no new file is created.
    EXPECT_FALSE(g->WriteBytesToFile(Home(QStringLiteral("new.bin")), QString(QChar(0x100)), false));
    EXPECT_FALSE(QFileInfo::exists(Home(QStringLiteral("new.bin"))));
    EXPECT_EQ(Report(1), kMain + QStringLiteral("durante la scrittura del buffer sul file :\r\n"
                                                "Il carattere U+0100 in posizione 1 non è un byte."));
}

TEST_F(UpdaterFiles, WriteBytesToFileInAMissingFolderFails)
{
    fNoBoxes = false;
    EXPECT_FALSE(g->WriteBytesToFile(Home(QStringLiteral("no/such/out.bin")), QStringLiteral("x"), true));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    const QString strPrefix = kMain + QStringLiteral("durante la scrittura del buffer sul file :\r\n");
    // The system's error text is not fixed, so only the prefix and some text after it are checked.
    EXPECT_TRUE(Report().startsWith(strPrefix)) << Report().toStdString();
    EXPECT_GT(Report().size(), strPrefix.size() + 1);
}

TEST_F(UpdaterFiles, UpdateFrmCaptionChangesOnlyItsOwnCopy)
{
    QString strCaption = QStringLiteral("Titolo");
    // The caller's string stays "Titolo" after the call.
    g->UpdateFrmCaption(strCaption, QStringLiteral("Nuovo"));
    EXPECT_EQ(strCaption, QStringLiteral("Titolo"));
}

// --- file dialogs ---

TEST_F(UpdaterFiles, FileDialogsStartFolder)
{
    const QString strDir = Home(QStringLiteral("docs"));
    const QString strFile = strDir + QStringLiteral("/list.txt");
    WriteFile(strFile, "x");
    struct Case {
        QString strInitPath;
        QString strInitialDir;
    };
    // The start folder is the existing file's folder with a slash, the folder of a wildcard
    // pattern with a slash, or an existing folder as given without one. A missing path or an empty
    // name gives no start folder.
    const Case cases[] = {
        {strFile, strDir + u'/'},
        {strDir + QStringLiteral("/*.txt"), strDir + u'/'},
        {strDir, strDir},
        {Home(QStringLiteral("missing/x.txt")), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        g.fileDialogs.fileRequests.clear();
        // The filter text is split at '|' into its two parts, as the expected slFilters shows.
        g->OpenFileDialog(QStringLiteral("Apri"), QStringLiteral("Testo (*.txt)|*.txt"), QStringLiteral("txt"),
                          c.strInitPath, QStringLiteral("primo.txt"));
        g->SaveFileDialog(QStringLiteral("Salva"), QStringLiteral("Testo (*.txt)|*.txt"), QStringLiteral("txt"),
                          c.strInitPath, QStringLiteral("primo.txt"));
        ASSERT_EQ(g.fileDialogs.fileRequests.size(), 2);
        for (const auto& request : g.fileDialogs.fileRequests) {
            EXPECT_EQ(request.strInitialDir, c.strInitialDir) << c.strInitPath.toStdString();
            EXPECT_EQ(request.strFileName, QStringLiteral("primo.txt"));
            // The default file name and the filters go unchanged to both the open and the save
            // dialog.
            EXPECT_EQ(request.slFilters, (QStringList{QStringLiteral("Testo (*.txt)"), QStringLiteral("*.txt")}));
        }
        EXPECT_TRUE(g.fileDialogs.fileRequests[0].fOpen);
        EXPECT_EQ(g.fileDialogs.fileRequests[0].strTitle, QStringLiteral("Apri"));
        EXPECT_FALSE(g.fileDialogs.fileRequests[1].fOpen);
        EXPECT_EQ(g.fileDialogs.fileRequests[1].strTitle, QStringLiteral("Salva"));
    }
}

TEST_F(UpdaterFiles, FileDialogsResults)
{
    const QString strFile = Home(QStringLiteral("docs/list.txt"));
    WriteFile(strFile, "x");
    const QString strMissing = Home(QStringLiteral("docs/new.txt"));
    auto& dialogs = g.fileDialogs;
    // fileChoices is a queue answering one dialog each; nullopt stands for a cancelled dialog.
    dialogs.fileChoices = {strFile, strMissing, std::nullopt};
    EXPECT_EQ(g->OpenFileDialog(QString(), QString(), QString(), QString(), QString()), strFile);
    // Open returns only a file that exists, so the missing choice gives an empty string.
    EXPECT_EQ(g->OpenFileDialog(QString(), QString(), QString(), QString(), QString()), QString());
    EXPECT_EQ(g->OpenFileDialog(QString(), QString(), QString(), QString(), QString()), QString());
    dialogs.fileChoices = {strFile, strMissing, std::nullopt};
    EXPECT_EQ(g->SaveFileDialog(QString(), QString(), QString(), QString(), QString()), strFile);
    // Save also returns a file that does not exist yet.
    EXPECT_EQ(g->SaveFileDialog(QString(), QString(), QString(), QString(), QString()), strMissing);
    EXPECT_EQ(g->SaveFileDialog(QString(), QString(), QString(), QString(), QString()), QString());
}

// --- ExecuteProcess ---

class UpdaterExecute : public ::testing::Test {
protected:
    UpdaterExecute()
    {
        // The program file's location sets the configured paths; the registry editor lands at
        // HOME/win/regedit.
        auto options = ProgramFileAt(Home(QStringLiteral("prog/VantaUpdater")));
        auto pElevator = std::make_unique<RecordingElevator>();
        // The raw pointer is taken before the elevator moves into the options. Its owner is then
        // the global object, so the pointer stays usable as long as g lives.
        elevator = pElevator.get();
        options.elevator = std::move(pElevator);
        g = std::make_unique<ScopedGlobal>(std::move(options));
    }
    std::unique_ptr<ScopedGlobal> g;
    RecordingElevator* elevator = nullptr;
};

TEST_F(UpdaterExecute, TheRegistryEditorStartsElevatedWithoutWaiting)
{
    ScopedGlobal& global = *g;
    const QString strRegEdit = global->objAppConfig->strFileRegEdit;
    ASSERT_EQ(strRegEdit, Home(QStringLiteral("win/regedit")));
    // The exact registry editor path goes to the elevator with its parameters unchanged and fWait
    // false, even though the show value is 1, and the launcher is not used.
    global->ExecuteProcess(strRegEdit, QStringLiteral("/s \"a b.reg\""), 0);
    ASSERT_EQ(elevator->starts.size(), 1);
    EXPECT_EQ(elevator->starts[0].strProgram, strRegEdit);
    EXPECT_EQ(elevator->starts[0].strParams, QStringLiteral("/s \"a b.reg\""));
    EXPECT_FALSE(elevator->starts[0].fWait);
    EXPECT_TRUE(global.launcher.commandLines.isEmpty());
    // A refused elevation, or a program that does not start, is silent.
    elevator->result = {.fRefused = true, .intExitCode = 126};
    global->ExecuteProcess(strRegEdit, QString(), 1);
    elevator->result = {.intErrorCode = ENOENT};
    global->ExecuteProcess(strRegEdit, QStringLiteral("/s x.reg"), 1);
    ASSERT_EQ(elevator->starts.size(), 3);
    EXPECT_EQ(elevator->starts[2].strParams, QStringLiteral("/s x.reg"));
    EXPECT_FALSE(elevator->starts[2].fWait);
    EXPECT_TRUE(global.presenter.tasks.isEmpty());
    EXPECT_TRUE(global.presenter.boxes.isEmpty());
}

TEST_F(UpdaterExecute, OtherProgramsStartAsUsual)
{
    ScopedGlobal& global = *g;
    const QString strRegEdit = global->objAppConfig->strFileRegEdit;
    // Only the exact path is the registry editor.
    global->ExecuteProcess(strRegEdit + u' ', QStringLiteral("/nochkmods"), 1);
    global->ExecuteProcess(QStringLiteral("/usr/bin/editor"), QString(), 3);
    EXPECT_TRUE(elevator->starts.isEmpty());
    EXPECT_EQ(global.launcher.commandLines,
              (QStringList{u'"' + strRegEdit + QStringLiteral(" \" /nochkmods"), QStringLiteral("/usr/bin/editor")}));
    // Each launch's show value is passed to the launcher unchanged.
    EXPECT_EQ(global.launcher.shows, (QList<int>{1, 3}));
    // A failed launch with code 2 is reported as "System Error.  Code: 2." on one line, with the
    // system's text for that code after it.
    global.launcher.result = {false, 2, 0};
    global->ExecuteProcess(QStringLiteral("/usr/bin/editor"), QString(), 1);
    ASSERT_EQ(global.presenter.tasks.size(), 1);
    EXPECT_EQ(global.presenter.tasks[0].strContent,
              kMain + QStringLiteral("durante l'esecuzione dell'applicazione esterna /usr/bin/editor:\r\n"
                                     "System Error.  Code: 2.\r\n") +
                  platform::SystemErrorText(2) + u'.');
}

TEST_F(UpdaterExecute, AnElevationErrorIsReported)
{
    ScopedGlobal& global = *g;
    // fRaise makes the elevator fail with an error. The report uses the place for an elevated run
    // and the error's text.
    elevator->fRaise = true;
    const QString strRegEdit = global->objAppConfig->strFileRegEdit;
    global->ExecuteProcess(strRegEdit, QString(), 1);
    ASSERT_EQ(global.presenter.tasks.size(), 1);
    EXPECT_EQ(global.presenter.tasks[0].strContent,
              kMain + QStringLiteral("durante l'esecuzione con privilegi amministrativi dell'applicazione esterna ") +
                  strRegEdit + QStringLiteral(":\r\nElevazione non disponibile."));
}

TEST(UpdaterExecuteNoElevator, TheRegistryEditorIsNotStartedWithoutAnElevator)
{
    ScopedGlobal g(ProgramFileAt(Home(QStringLiteral("prog/VantaUpdater"))));
    // Without an elevator the registry editor is not started through the launcher either, and
    // nothing is reported.
    g->ExecuteProcess(g->objAppConfig->strFileRegEdit, QString(), 1);
    EXPECT_TRUE(g.launcher.commandLines.isEmpty());
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}
