// File and folder helpers of the global object, on real files in a temporary folder.
#include "ScopedGlobal.h"
#include "TestEnv.h"
#include "UnreadableFolders.h"

#include "platform/Error.h"
#include "platform/LocaleFormats.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <sys/stat.h>

using testing_support::ReadBytes;
using testing_support::ScopedGlobal;

namespace {

QString Q(const char* str)
{
    return QString::fromUtf8(str);
}

// The text of the box that an error report shows.
QString ReportText(const QString& strPhrase, const QString& strError)
{
    // Builds the fixed opening, then the phrase, a colon, CRLF, the error text and a final period,
    // matching the box that a failure report shows.
    return Q("Following error has occured ") + strPhrase + Q(":\r\n") + strError + u'.';
}

// Works in another current folder and goes back after.
class CurrentFolder {
public:
    // The previous folder is read in the initializer, before the change, so the destructor can
    // return to it. Copies are deleted so the change is undone exactly once.
    explicit CurrentFolder(const QString& strFolder) : m_strBefore(QDir::currentPath())
    {
        QDir::setCurrent(strFolder);
    }
    ~CurrentFolder() { QDir::setCurrent(m_strBefore); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_strBefore;
};

// Each test gets a fresh global and an empty temporary folder. After each test, TearDown checks
// that no box appeared, unless the test expected one, and that no override cursor is left.
class FileOps : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (fNoBoxes) {
            EXPECT_TRUE(g.presenter.boxes.isEmpty()) << g.presenter.boxes.value(0).strText;
        }
        // Every walk puts the cursor back.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    // Test paths are relative to the temporary folder; the const char* overloads let tests pass
    // plain literals.
    QString P(const QString& strRel) const { return tmp.path() + u'/' + strRel; }
    QString P(const char* pszRel) const { return P(Q(pszRel)); }

    // Parent folders are made first, so a deep path needs no Mkdir. Opening write-only truncates
    // an existing file.
    void Write(const QString& strRel, const QByteArray& bytes)
    {
        const QString strFile = P(strRel);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(strFile).path()));
        QFile file(strFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void Write(const char* pszRel, const QByteArray& bytes) { Write(Q(pszRel), bytes); }
    void Mkdir(const QString& strRel) { ASSERT_TRUE(QDir().mkpath(P(strRel))); }
    void Mkdir(const char* pszRel) { Mkdir(Q(pszRel)); }
    // Creates a symbolic link at the relative path, pointing to the given target, which does not
    // have to exist.
    void Link(const QString& strTarget, const char* pszRel) { ASSERT_TRUE(QFile::link(strTarget, P(pszRel))); }

    // setFileTime works only on an open file, so the file is opened for reading and writing, which
    // leaves its content unchanged.
    static void SetModified(const QString& strFile, const QDateTime& dt)
    {
        QFile file(strFile);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(dt, QFileDevice::FileModificationTime));
    }

    // Entries below a folder, relative and sorted; folders end in "/", links in "@".
    static QStringList Tree(const QString& strRoot)
    {
        QStringList entries;
        // Without the FollowSymlinks flag the iterator does not enter linked folders, so a link
        // loop is listed once, marked with "@".
        QDirIterator it(strRoot, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi = it.nextFileInfo();
            // Cuts off the root and its separator: under the root /t/dst, the entry /t/dst/sub/b
            // becomes sub/b.
            const QString strRel = fi.filePath().mid(strRoot.size() + 1);
            // The link test comes first because isDir follows a link to a folder.
            entries.append(fi.isSymLink() ? strRel + u'@' : fi.isDir() ? strRel + u'/' : strRel);
        }
        entries.sort();
        return entries;
    }

    // Turns off TearDown's no-box check, then requires exactly one box, with the critical-error
    // title and style 16.
    void ExpectOnlyReport(const QString& strText)
    {
        fNoBoxes = false;
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strText, strText);
        EXPECT_EQ(g.presenter.boxes[0].strTitle, Q("Hourvane- Critical error"));
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, 16u);
    }

    ScopedGlobal g;
    QTemporaryDir tmp;
    // Normal use shows no box; the tests of failures turn this off.
    bool fNoBoxes = true;
};

// --- existence and listing ---

TEST_F(FileOps, FileExistsWithWildcards)
{
    Write("logs/a.log", "a");
    Write("logs/B.Log", "b");
    Write("logs/readme", "r");
    Mkdir("logs/sub");
    Mkdir("only/dirA");
    Mkdir("empty");
    // Relative names in the last cases resolve against this folder.
    const CurrentFolder cwd(P("logs"));

    struct Case {
        QString text;
        bool fullPath;
        bool expected;
    };
    // Wildcards match names regardless of case and also match folders. A plain name must exist as
    // a file with exactly that case. With fullPath false, a bare name is looked up in the current
    // folder.
    const Case cases[] = {
        {P("logs/*.log"), true, true},
        {P("logs/*.LOG"), true, true},
        {P("logs/?.log"), true, true},
        {P("logs/??.log"), true, false},
        {P("logs/*.txt"), true, false},
        {P("logs/*.*"), true, true},
        {P("logs/readme.*"), true, true}, // a final ".*" also takes a name without a dot
        {P("logs/rea*e"), true, true},
        {P("only/*.*"), true, true},      // only a folder matches
        {P("only/DIR?"), true, true},
        {P("empty/*"), true, false},      // "." and ".." are no matches
        {P("nofolder/*.log"), true, false},
        {P("logs/a.log"), true, true},
        {P("logs/A.LOG"), true, false},   // a plain name is the file's own, case and all
        {P("logs/missing.log"), true, false},
        {P("logs"), true, false},
        {P("logs/"), true, false},
        {P("logs/sub"), false, false},
        {Q(""), true, false},
        {Q("   "), false, false},
        {Q("a.log"), true, false},         // no folder part
        {Q("a.log"), false, true},
        {Q("sub"), false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->FileExists(c.text, c.fullPath), c.expected) << c.text << " full path " << c.fullPath;
}

TEST_F(FileOps, FindFilesFiltersAndRecurses)
{
    Write("root/a.log", "");
    Write("root/B.Log", "");
    Write("root/c.log.txt", "");
    Write("root/noext", "");
    Write("root/.hidden.log", "");
    Write("root/sub/d.log", "");
    Write("root/sub/deeper/e.LOG", "");
    Write("root/sub/deeper/f.txt", "");
    Link(P("root"), "root/loop"); // a link loop: listed as a folder, never entered
    const QString r = P("root/");

    struct Case {
        QString ext;
        bool recurse, showPath, findFolders;
        QStringList expected;
    };
    // Folders are always listed with full paths, even when file names are bare. Hidden files are
    // included, and * alone matches only names without a dot. The link loop is listed as a
    // first-level folder and never entered.
    const Case cases[] = {
        {Q("*.LOG"), false, true, false, {r + Q(".hidden.log"), r + Q("B.Log"), r + Q("a.log")}},
        {Q("*.log"), true, false, false, {Q(".hidden.log"), Q("B.Log"), Q("a.log"), Q("d.log"), Q("e.LOG")}},
        {Q("*"), true, false, false, {Q("noext")}},
        {Q("*.l?g"), true, false, false, {}},
        {Q("*.*"),
         false,
         false,
         true,
         {Q(".hidden.log"), Q("B.Log"), Q("a.log"), Q("c.log.txt"), Q("noext"), r + Q("loop"), r + Q("sub")}},
        {Q("*.txt"),
         true,
         true,
         true,
         {r + Q("c.log.txt"), r + Q("loop"), r + Q("sub"), r + Q("sub/deeper/f.txt")}},
    };
    for (const Case& c : cases) {
        // FindFiles appends to the list rather than replacing it, so the entry placed first must
        // still lead.
        QStringList list{Q("kept")};
        g->FindFiles(P("root"), c.ext, list, c.recurse, c.showPath, c.findFolders);
        ASSERT_EQ(list.value(0), Q("kept")) << c.ext;
        list.removeFirst();
        // Order is not checked here, so both sides are sorted.
        list.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(list, expected) << c.ext.toStdString() << " recurse " << c.recurse << " folders "
                                    << c.findFolders;
    }
    // Every entry lets the window breathe.
    EXPECT_GE(g.intPumped, 9);
}

TEST_F(FileOps, FindFilesListsASubFoldersEntriesRightAfterIt)
{
    Write("root/x.txt", "");
    Write("root/one/a.txt", "");
    Write("root/one/inner/b.txt", "");
    Write("root/two/c.txt", "");
    Write("root/z.txt", "");
    // With recursion, full paths and folders all on, each first-level folder is followed directly
    // by everything found below it. Deeper folders are entered but not listed, which leaves seven
    // entries: x, z, one, a, b, two and c.
    QStringList list;
    g->FindFiles(P("root/"), Q("*.*"), list, true, true, true);

    // Finds a folder and checks, in any order, the entries that directly follow it.
    const auto expectBlock = [&](const QString& strFolder, QStringList expected) {
        const qsizetype at = list.indexOf(strFolder);
        ASSERT_GE(at, 0) << strFolder;
        QStringList block = list.mid(at + 1, expected.size());
        block.sort();
        expected.sort();
        EXPECT_EQ(block, expected) << strFolder;
    };
    expectBlock(P("root/one"), {P("root/one/a.txt"), P("root/one/inner/b.txt")});
    expectBlock(P("root/two"), {P("root/two/c.txt")});
    // Folders below the first level are not listed, their files are.
    EXPECT_EQ(list.size(), 7) << list.join(u' ');
    EXPECT_FALSE(list.contains(P("root/one/inner")));
}

TEST_F(FileOps, IsEmptyFldLooksForFilesAtAnyDepth)
{
    // A tree of nothing but empty folders counts as empty; one file at any depth makes it
    // non-empty.
    Mkdir("empty/a/b");
    Write("full/a/b/deep.txt", "");
    EXPECT_TRUE(g->IsEmptyFld(P("empty")));
    EXPECT_FALSE(g->IsEmptyFld(P("full")));
}

// --- text files ---

TEST_F(FileOps, SaveTxtFileWritesLinesWithCrLf)
{
    struct Case {
        QString text;
        QByteArray bytes;
    };
    // Every break form becomes CRLF. A CRLF, a lone LF and a lone CR each count as one break, so
    // CR CR LF gives two. The last line gets a closing CRLF, and an empty text writes no bytes.
    const Case cases[] = {
        {Q("a\r\nb\r\n"), "a\r\nb\r\n"},
        {Q("a\r\nb"), "a\r\nb\r\n"},
        {Q("a\nb\n"), "a\r\nb\r\n"},
        {Q("a\rb"), "a\r\nb\r\n"},
        {Q("a\n\nb"), "a\r\n\r\nb\r\n"},
        {Q("a\r\r\nb"), "a\r\n\r\nb\r\n"},
        {Q("\r\n"), "\r\n"},
        {Q(""), ""},
        {QString::fromUtf16(u"ab\0cd\r\nef", 9), "ab\r\n"}, // a NUL ends the text
        {Q("\xC3\xA9 \xC2\xA4\n"), "\xC3\xA9 \xC2\xA4\r\n"}, // narrow, no byte-order mark
    };
    for (const Case& c : cases) {
        // Over a longer file, which must be cut.
        Write("out.txt", QByteArray(40, 'X'));
        EXPECT_TRUE(g->SaveTxtFile(P("out.txt"), c.text, false, true));
        EXPECT_EQ(ReadBytes(P("out.txt")), c.bytes) << c.text;
    }
}

TEST_F(FileOps, SaveTxtFileAsksBeforeOverwriting)
{
    struct Case {
        bool exists;
        bool confirm;
        quint32 answer;
        bool asked;
        bool result;
        QByteArray bytes;
    };
    // Only an existing file with confirmation on raises the question. Answering no keeps the old
    // bytes and returns false; answering yes writes the new text.
    const Case cases[] = {
        {true, true, mb::IdYes, true, true, "new\r\n"},
        {true, true, mb::IdNo, true, false, "old"},
        {true, false, mb::IdNo, false, true, "new\r\n"},
        {false, true, mb::IdNo, false, true, "new\r\n"},
    };
    for (const Case& c : cases) {
        QFile::remove(P("f.txt"));
        if (c.exists)
            Write("f.txt", "old");
        // The box list and the answer queue are reset for each case, so each case's question is
        // counted on its own.
        g.presenter.boxes.clear();
        g.presenter.boxAnswers = {c.answer};
        EXPECT_EQ(g->SaveTxtFile(P("f.txt"), Q("new"), c.confirm, true), c.result);
        EXPECT_EQ(ReadBytes(P("f.txt")), c.bytes);
        ASSERT_EQ(g.presenter.boxes.size(), c.asked ? 1 : 0) << "exists " << c.exists << " confirm " << c.confirm;
        if (c.asked) {
            EXPECT_EQ(g.presenter.boxes[0].strText,
                      Q("File ") + P("f.txt") + Q("\" already exsists.Do you want to overwrite it?"));
            EXPECT_EQ(g.presenter.boxes[0].strTitle, Q("Confirm overwriting"));
            EXPECT_EQ(g.presenter.boxes[0].crdStyle, 52u);
        }
    }
    // These questions were expected, so the list is cleared before TearDown checks it.
    g.presenter.boxes.clear();
}

TEST_F(FileOps, SaveTxtFileFailureIsReportedOnlyWhenAsked)
{
    Write("plain.txt", "x");
    const QString strTarget = P("plain.txt/inside.txt"); // its folder is a file
    // With the last argument false the failure just returns false. With true it is also reported,
    // using the system's error text.
    EXPECT_FALSE(g->SaveTxtFile(strTarget, Q("a"), false, false));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    EXPECT_FALSE(g->SaveTxtFile(strTarget, Q("a"), false, true));
    ExpectOnlyReport(ReportText(Q("saving text file ") + strTarget, Q("Not a directory")));
    // The file sitting where the folder should be is left untouched.
    EXPECT_EQ(ReadBytes(P("plain.txt")), "x");
}

TEST_F(FileOps, LoadTxtFileHonoursTheByteOrderMark)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // A UTF-8 or UTF-16LE byte-order mark decides the decoding and is dropped. Without a mark, the
    // bytes are read in the single-byte code page of the case named cp1252. Every break form comes
    // back as CRLF, and the last line gains one.
    const Case cases[] = {
        {"utf8-bom", "\xEF\xBB\xBF\xC3\xA9\nb", Q("\xC3\xA9\r\nb\r\n")},
        {"utf16le-bom", QByteArray("\xFF\xFE\xE9\x00\r\x00\n\x00x\x00", 10), Q("\xC3\xA9\r\nx\r\n")},
        {"cp1252", "caf\xE9 \x80\r\n", Q("caf\xC3\xA9 \xE2\x82\xAC\r\n")},
        {"breaks", "a\rb\r\n\nc", Q("a\r\nb\r\n\r\nc\r\n")},
        {"empty", "", Q("")},
    };
    for (const Case& c : cases) {
        Write(c.name, c.bytes);
        EXPECT_EQ(g->LoadTxtFile(P(c.name)), c.text) << c.name;
    }
    // A missing file gives an empty text and no box.
    EXPECT_EQ(g->LoadTxtFile(P("missing.txt")), Q(""));
}

// --- copies ---

TEST_F(FileOps, VantaCopyFile)
{
    const QDateTime stamp(QDate(2021, 5, 4), QTime(3, 2, 1));
    Write("src/data.bin", QByteArray("\x00\x01source", 8));
    SetModified(P("src/data.bin"), stamp);
    Mkdir("dst");

    struct Case {
        const char* existing; // target bytes before, nullptr for none
        bool overwrite;
        QString destName;
        const char* target;
        bool result;
        QByteArray after;
    };
    // Only the file-name part of the destination name counts, so any/where/backup.dat lands as
    // dst/backup.dat. An existing target without overwrite is kept, and the call returns false.
    const Case cases[] = {
        {nullptr, false, Q(""), "dst/data.bin", true, QByteArray("\x00\x01source", 8)},
        {nullptr, false, Q("any/where/backup.dat"), "dst/backup.dat", true, QByteArray("\x00\x01source", 8)},
        {"old", false, Q(""), "dst/data.bin", false, "old"},
        {"old", true, Q(""), "dst/data.bin", true, QByteArray("\x00\x01source", 8)},
    };
    for (const Case& c : cases) {
        // The destination is recreated for each case, so an earlier copy never counts as an
        // existing target.
        QDir(P("dst")).removeRecursively();
        Mkdir("dst");
        if (c.existing)
            Write(c.target, c.existing);
        EXPECT_EQ(g->VantaCopyFile(P("src/data.bin"), P("dst"), c.overwrite, c.destName), c.result) << c.target;
        EXPECT_EQ(ReadBytes(P(c.target)), c.after) << c.target;
        // No temporary file is left behind.
        EXPECT_EQ(Tree(P("dst")), QStringList{QFileInfo(P(c.target)).fileName()});
        if (c.result) {
            // A successful copy carries over the source's modification time.
            EXPECT_EQ(QFileInfo(P(c.target)).lastModified(), stamp);
        }
    }
    // A missing source or a missing destination folder fails, and the folder is not created.
    EXPECT_FALSE(g->VantaCopyFile(P("src/missing.bin"), P("dst"), true, Q("")));
    EXPECT_FALSE(g->VantaCopyFile(P("src/data.bin"), P("no-such-folder"), true, Q("")));
    EXPECT_FALSE(QFileInfo::exists(P("no-such-folder")));
}

TEST_F(FileOps, OwnerOnlyCopyIsPrivateWhenNewAndAnOldTargetKeepsItsMode)
{
    // With umask 022, a plain creation with mode 0666 gives 0644. A 0600 result therefore shows
    // that the copy set the mode itself.
    const testing_support::UmaskGuard umask(022);
    const QFileDevice::Permissions rw_r__r__ =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFileDevice::Permissions rw_r_____ = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    const QFileDevice::Permissions rw_______ = QFile::ReadOwner | QFile::WriteOwner;
    const QDateTime stamp(QDate(2021, 5, 4), QTime(3, 2, 1));
    Write("src/log.dat", "a person's day");
    ASSERT_TRUE(QFile::setPermissions(P("src/log.dat"), rw_r__r__));
    SetModified(P("src/log.dat"), stamp);

    struct Case {
        const char* name;
        std::optional<QFileDevice::Permissions> existing; // the target's mode before, none for no target
        bool fOwnerOnly;
        const char* mode;
    };
    // With owner only, a new target gets 0600 and a replaced target keeps its own mode. Without
    // owner only, the target takes the source's 0644, even over an older 0600 file.
    const Case cases[] = {
        {"new, owner only", std::nullopt, true, "0600"},
        {"replaced 0644, owner only", rw_r__r__, true, "0644"},
        {"replaced 0640, owner only", rw_r_____, true, "0640"},
        {"new, as the source", std::nullopt, false, "0644"},
        {"replaced 0600, as the source", rw_______, false, "0644"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(P("dst")).removeRecursively();
        Mkdir("dst");
        if (c.existing) {
            Write("dst/copy.bak", "older");
            ASSERT_TRUE(QFile::setPermissions(P("dst/copy.bak"), *c.existing));
        }
        EXPECT_TRUE(g->VantaCopyFile(P("src/log.dat"), P("dst"), true, Q("copy.bak"), c.fOwnerOnly));
        EXPECT_EQ(ReadBytes(P("dst/copy.bak")), "a person's day");
        EXPECT_EQ(testing_support::ModeOf(P("dst/copy.bak")), c.mode);
        EXPECT_EQ(QFileInfo(P("dst/copy.bak")).lastModified(), stamp);
        EXPECT_EQ(Tree(P("dst")), QStringList{Q("copy.bak")});
    }
    // The source's mode stays as it was set.
    EXPECT_EQ(testing_support::ModeOf(P("src/log.dat")), "0644");
}

TEST_F(FileOps, CopyAllCopiesEveryFileAndCreatesFolders)
{
    Write("src/a.txt", "aaaa");
    Write("src/.hidden", "h");
    Write("src/sub/deep/b.txt", "bb");
    Write("outside.txt", "linked");
    Link(P("src"), "src/sub/loop");            // must end, and is not copied through
    Link(P("outside.txt"), "src/file-link");   // a link to a file gives its content
    // Hidden files are copied and the destination's missing parents are created. A link to a file
    // becomes a file with the target's content, and the folder loop leaves no entry. copied starts
    // at 5 and grows by each copied file's size: 5 + 4 + 1 + 2 + 6 = 18.
    qint64 copied = 5;
    EXPECT_TRUE(g->CopyAll(P("src"), P("new/dst"), copied, false, false, nullptr, false, nullptr, nullptr, 0));
    EXPECT_EQ(Tree(P("new/dst")),
              (QStringList{Q(".hidden"), Q("a.txt"), Q("file-link"), Q("sub/"), Q("sub/deep/"), Q("sub/deep/b.txt")}));
    EXPECT_EQ(ReadBytes(P("new/dst/sub/deep/b.txt")), "bb");
    EXPECT_EQ(ReadBytes(P("new/dst/file-link")), "linked");
    EXPECT_EQ(copied, 5 + 4 + 1 + 2 + 6);
}

TEST_F(FileOps, CopyAllReplacesOnlyTheLeadingSourceFolder)
{
    // The source path comes back deeper down: as a folder named like the source,
    // and as the whole source path again.
    const QString strAgain = tmp.path().mid(1) + Q("/a/z.txt");
    Write("a/a/x.txt", "x");
    Write(Q("a/") + strAgain, "z");
    qint64 copied = 0;
    EXPECT_TRUE(g->CopyAll(P("a"), P("b"), copied, false, false, nullptr, false, nullptr, nullptr, 0));
    EXPECT_EQ(ReadBytes(P("b/a/x.txt")), "x");
    EXPECT_EQ(ReadBytes(P("b/") + strAgain), "z");
    // Two one-byte files.
    EXPECT_EQ(copied, 2);
}

TEST_F(FileOps, CopyAllKeepsExistingTargetsAndFailsWhenAnyFileFails)
{
    Write("src/keep.txt", "new");
    Write("dst/keep.txt", "old!");
    qint64 copied = 0;
    // An existing target is kept, the call still returns true, and the source's 3 bytes are
    // counted.
    EXPECT_TRUE(g->CopyAll(P("src"), P("dst"), copied, false, false, nullptr, false, nullptr, nullptr, 0));
    EXPECT_EQ(ReadBytes(P("dst/keep.txt")), "old!");
    EXPECT_EQ(copied, 3); // the source's size counts

    // A folder in the place of one target; each of the two files fails once, so
    // the failure is seen whether it comes first or last.
    for (const char* bad : {"x.txt", "y.txt"}) {
        QDir(P("src")).removeRecursively();
        QDir(P("dst")).removeRecursively();
        Write("src/x.txt", "xx");
        Write("src/y.txt", "yyy");
        Mkdir(Q("dst/") + Q(bad));
        copied = 0;
        EXPECT_FALSE(g->CopyAll(P("src"), P("dst"), copied, false, false, nullptr, false, nullptr, nullptr, 0)) << bad;
        // A blocked file adds nothing while the other file is still counted: with x.txt blocked
        // only the 3 bytes of y.txt count, and with y.txt blocked only the 2 bytes of x.txt.
        EXPECT_EQ(copied, bad == QByteArray("x.txt") ? 3 : 2);
    }

    Mkdir("empty");
    // An empty source folder succeeds as well.
    EXPECT_TRUE(g->CopyAll(P("empty"), P("dst2"), copied, false, false, nullptr, false, nullptr, nullptr, 0));
}

TEST_F(FileOps, BothCopiesEnterLinkedFoldersOnceAndFailOnADanglingLink)
{
    // A link to a folder outside the source with a loop back to that folder
    // inside it, a loop back to the source, and a second name for a folder of
    // the source.
    Write("src/a.txt", "a");
    Write("src/sub/b.txt", "bb");
    Write("outside/o.txt", "ooo");
    Write("outside/inner/i.txt", "iiii");
    Link(P("outside"), "src/linked");
    Link(P("outside"), "outside/inner/loop");
    Link(P("src"), "src/sub/loop");
    Link(P("src/sub"), "src/sub-again");
    // A linked folder is copied as a real folder and entered once. The loops back and the second
    // name for src/sub leave nothing in the copy. CopyAll counts 1 + 2 + 3 + 4 = 10 bytes for the
    // four files.
    const QStringList expected = {Q("a.txt"),        Q("linked/"), Q("linked/inner/"), Q("linked/inner/i.txt"),
                                  Q("linked/o.txt"), Q("sub/"),    Q("sub/b.txt")};

    const std::pair<const char*, std::function<bool(const QString&, const QString&)>> copies[] = {
        {"CopyAll",
         [&](const QString& strSrc, const QString& strDst) {
             qint64 copied = 0;
             const bool fDone = g->CopyAll(strSrc, strDst, copied, false, false, nullptr, false, nullptr, nullptr, 0);
             EXPECT_EQ(copied, 1 + 2 + 3 + 4) << strDst;
             return fDone;
         }},
        {"CopyAllByAPI", [&](const QString& strSrc, const QString& strDst) { return g->CopyAllByAPI(strSrc, strDst); }},
    };
    for (const auto& [name, copy] : copies) {
        SCOPED_TRACE(name);
        QDir(P("dst")).removeRecursively();
        // Removes the dangling link left by the previous round, so that this round's first copy
        // can succeed.
        QFile::remove(P("src/dangling"));
        EXPECT_TRUE(copy(P("src"), P("dst")));
        EXPECT_EQ(Tree(P("dst")), expected);
        EXPECT_EQ(ReadBytes(P("dst/linked/inner/i.txt")), "iiii");

        // A link whose target is gone is a file that cannot be copied.
        Link(P("gone"), "src/dangling");
        QDir(P("dst")).removeRecursively();
        // The dangling link makes both copies fail, yet everything else is still copied as before.
        EXPECT_FALSE(copy(P("src"), P("dst")));
        EXPECT_EQ(Tree(P("dst")), expected);
    }
}

// A folder the copy cannot read, as a folder of the source, behind a link or as
// the source itself: its content is missing, so the copy fails; the rest is
// still copied, and nothing is reported.
TEST_F(FileOps, BothCopiesFailOnAFolderTheyCannotRead)
{
    if (testing_support::RanCurrentTestWithoutRootRights())
        return;
    const testing_support::UnreadableFolders folders(tmp.path());
    ASSERT_TRUE(folders.Ok());
    const std::pair<const char*, std::function<bool(const QString&, const QString&)>> copies[] = {
        {"CopyAll",
         [&](const QString& strSrc, const QString& strDst) {
             qint64 copied = 0;
             return g->CopyAll(strSrc, strDst, copied, false, false, nullptr, false, nullptr, nullptr, 0);
         }},
        {"CopyAllByAPI", [&](const QString& strSrc, const QString& strDst) { return g->CopyAllByAPI(strSrc, strDst); }},
    };
    // Each case and copy writes into a new folder, dst1, dst2 and so on, so results never mix.
    int intDst = 0;
    for (const auto& c : folders.Cases()) {
        for (const auto& [name, copy] : copies) {
            SCOPED_TRACE(std::string(c.pszName) + ", " + name);
            const QString strDst = P(Q("dst") + QString::number(++intDst));
            EXPECT_FALSE(copy(c.strSource, strDst));
            // Exactly the files the case lists must be found below the destination, each identical
            // to its source byte for byte.
            EXPECT_EQ(testing_support::FilesBelow(strDst), c.copied);
            for (const QString& strFile : c.copied)
                EXPECT_EQ(ReadBytes(strDst + u'/' + strFile), ReadBytes(c.strSource + u'/' + strFile));
        }
    }
}

TEST_F(FileOps, CopyAllByAPICopiesTheFolderContent)
{
    Write("src/a.txt", "a");
    Write("src/sub/b.txt", "b");
    Mkdir("src/sub/empty");
    Link(P("src"), "src/sub/loop");
    Write("dst/a.txt", "old content");
    // Unlike CopyAll, this copy replaces an existing target and also copies empty folders. The
    // loop link leaves nothing behind.
    EXPECT_TRUE(g->CopyAllByAPI(P("src"), P("dst")));
    EXPECT_EQ(Tree(P("dst")), (QStringList{Q("a.txt"), Q("sub/"), Q("sub/b.txt"), Q("sub/empty/")}));
    EXPECT_EQ(ReadBytes(P("dst/a.txt")), "a");

    // One file that cannot be copied makes it fail; the rest is still copied.
    Mkdir("dst2/a.txt");
    // A folder in the place of a.txt blocks that one file, so the call returns false.
    EXPECT_FALSE(g->CopyAllByAPI(P("src"), P("dst2")));
    EXPECT_EQ(ReadBytes(P("dst2/sub/b.txt")), "b");

    // A missing source fails and creates nothing.
    EXPECT_FALSE(g->CopyAllByAPI(P("missing"), P("dst3")));
    EXPECT_FALSE(QFileInfo::exists(P("dst3")));
}

// --- sizes ---

TEST_F(FileOps, GetFileSize)
{
    Write("f.bin", QByteArray(1234, 'f'));
    // The names pagefile.sys and hiberfil.sys give 0 in any case and in any folder. A longer name
    // that merely starts with one of them is an ordinary file.
    Write("PAGEFILE.SYS", "0123456789");
    Write("sub/hiberfil.sys", "0123456789");
    Write("pagefile.sys.bak", "0123456789");
    Mkdir("folder");
    // A named pipe, mode 0600, for the case that must not be opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(P("fifo")).constData(), 0600), 0);
    // The bare name in the last case resolves here, yet still gives 0.
    const CurrentFolder cwd(tmp.path());

    struct Case {
        QString name;
        qint64 size;
    };
    const Case cases[] = {
        {P("f.bin"), 1234},
        {P("pagefile.sys.bak"), 10},
        {P("missing.bin"), 0},
        {P("*.bin"), 0},    // matches, but holds "*."
        {P("?.bin"), 0},
        {P("PAGEFILE.SYS"), 0},
        {P("sub/hiberfil.sys"), 0},
        {P("folder"), 0},
        {P("fifo"), 0},      // never opened: it would block
        {Q("f.bin"), 0},     // no folder part
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->GetFileSize(c.name), c.size) << c.name;

    // A file that cannot be opened is the caller's to report.
    Link(P("gone"), "dangling");
    // The dangling link fails to open. The error is thrown rather than reported, and it carries
    // the system's message.
    try {
        g->GetFileSize(P("dangling"));
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.Message(), Q("No such file or directory"));
    }
}

TEST_F(FileOps, GetFolderSizeSumsEveryFileOnce)
{
    Write("root/a", QByteArray(1, 'a'));
    Write("root/sub/b", QByteArray(10, 'b'));
    Write("root/.hidden/c", QByteArray(100, 'c'));
    Write("big", QByteArray(5000, 'x'));
    Link(P("root"), "root/sub/loop");
    Link(P("big"), "root/big-link");
    // Only the three real files count, 1 + 10 + 100 = 111. The link to the 5000-byte file and the
    // loop are not followed, and hidden folders are included. Trailing separators do not change
    // the result, and the pump runs during the walk.
    EXPECT_EQ(g->GetFolderSize(P("root")), 111);
    EXPECT_EQ(g->GetFolderSize(P("root//")), 111);
    EXPECT_GE(g.intPumped, 7);
}

TEST_F(FileOps, GetFolderSizeAfterAnError)
{
    // A folder that cannot be read is the error of the walk; running as root, the
    // one such folder a test can count on is a root that is not there.
    EXPECT_EQ(g->GetFolderSize(P("missing")), -1);
    // The path in the report is the given folder with one separator added.
    ExpectOnlyReport(ReportText(Q("getting size of folder \"") + P("missing/") + u'"', Q("No such file or directory")));
}

// --- names ---

TEST_F(FileOps, GetUniqueFileNameStaysInItsFolder)
{
    Mkdir("my_docs");
    const QString d = P("my_docs/");
    struct Step {
        QString base;
        const char* create; // file made after the step, nullptr for none
        QString expected;
    };
    // Each step's expected name is computed before its file is made. A free base name is used as
    // it is. Otherwise _1, _2 and so on go before the extension, and a base that contains an
    // underscore has the text after it replaced: my_report.txt gives my_1.txt, then my_2.txt.
    const Step steps[] = {
        {Q("report.txt"), "my_docs/report.txt", d + Q("report.txt")},
        {Q("report.txt"), "my_docs/report_1.txt", d + Q("report_1.txt")},
        {Q("report.txt"), nullptr, d + Q("report_2.txt")},
        {Q("my_report.txt"), "my_docs/my_report.txt", d + Q("my_report.txt")},
        {Q("my_report.txt"), "my_docs/my_1.txt", d + Q("my_1.txt")},
        {Q("my_report.txt"), nullptr, d + Q("my_2.txt")},
        {Q("noext"), "my_docs/noext", d + Q("noext")},
        {Q("noext"), nullptr, d + Q("noext_1")},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(g->GetUniqueFileName(s.base, P("my_docs")), s.expected) << s.base;
        if (s.create)
            Write(s.create, "");
    }
    // Final separators of the folder are dropped.
    EXPECT_EQ(g->GetUniqueFileName(Q("report.txt"), P("my_docs//")), d + Q("report_2.txt"));
}

TEST_F(FileOps, LegalNamesAndPaths)
{
    struct Case {
        QString text;
        bool name, path;
    };
    const Case cases[] = {
        {Q(""), true, true},
        {Q("report 1.txt"), true, true},
        {Q(" trailing. "), true, true},
        {Q("/home/user/a.txt"), false, true},
        {Q("C:\\dir\\a.txt"), false, true},
        {Q("a:b"), false, true},
        {Q("a*"), false, false},
        {Q("a?"), false, false},
        {Q("a\"b"), false, false},
        {Q("a<b"), false, false},
        {Q("a>b"), false, false},
        {Q("a|b"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g->IsLegalFileName(c.text), c.name) << c.text;
        EXPECT_EQ(g->IsLegalFilePath(c.text), c.path) << c.text;
    }
}

TEST_F(FileOps, CleanFromNulChars)
{
    struct Case {
        QString text;
        bool hadNul;
        QString clean;
    };
    // The call returns whether any NUL was found. The output is written in every case, so
    // "previous" never survives.
    const Case cases[] = {
        {Q("abc"), false, Q("abc")},
        {Q(""), false, Q("")},
        {QString::fromUtf16(u"a\0b\0", 4), true, Q("ab")},
        {QString::fromUtf16(u"\0", 1), true, Q("")},
    };
    for (const Case& c : cases) {
        QString strResult = Q("previous");
        EXPECT_EQ(g->CleanFromNulChars(c.text, strResult), c.hadNul);
        EXPECT_EQ(strResult, c.clean);
    }
}

TEST_F(FileOps, GetLongFileNameGivesAbsolutePaths)
{
    Write("dir/a.txt", "");
    const CurrentFolder cwd(tmp.path());
    // An existing path comes back absolute, with dot-dot parts and closing separators removed. A
    // path that does not exist, or an empty one, comes back unchanged.
    EXPECT_EQ(g->GetLongFileName(Q("dir/../dir/a.txt")), P("dir/a.txt"));
    EXPECT_EQ(g->GetLongFileName(P("dir//")), P("dir"));
    EXPECT_EQ(g->GetLongFileName(Q("dir/../missing")), Q("dir/../missing"));
    EXPECT_EQ(g->GetLongFileName(Q("")), Q(""));
}

// --- deletion ---

TEST_F(FileOps, DelTreeRefusesDangerousPaths)
{
    // A home folder of the test's own, so a fault here costs nothing real.
    testing_support::EnvGuard env;
    // HOME points into the temporary folder.
    env.Set("HOME", QFile::encodeName(P("outer/home")));
    Write("outer/home/marker", "m");
    Write("rel/path/marker", "m");
    const CurrentFolder cwd(tmp.path());

    // Each of these is refused: empty or blank text, a relative path, the home folder in any
    // spelling, and the folder above it.
    for (const QString& strPath : {Q(""), Q("  "), Q("rel/path"), P("outer/home"), P("outer/home/"),
                                   P("outer/home/../home"), P("outer")}) {
        EXPECT_FALSE(g->DelTree(strPath)) << strPath;
    }
    ASSERT_TRUE(QFileInfo::exists(P("outer/home/marker")));
    ASSERT_TRUE(QFileInfo::exists(P("rel/path/marker")));
    // The home folder reached through a link.
    Link(P("outer/home"), "home-link");
    // A link to the home folder is resolved before the check, so it is refused too.
    EXPECT_FALSE(g->DelTree(P("home-link/")));
    ASSERT_TRUE(QFileInfo::exists(P("outer/home/marker")));
    // The root is refused in every spelling.
    for (const QString& strRoot : {Q("/"), Q("//"), Q("/.")})
        EXPECT_FALSE(g->DelTree(strRoot)) << strRoot;
}

TEST_F(FileOps, DelTreeDeletesTheTreeButNotWhatLinksPointTo)
{
    Write("victim/a.txt", "a");
    Write("victim/.hidden/b", "b");
    Write("victim/sub/deeper/c", "c");
    Write("keep/kept.txt", "k");
    Link(P("keep"), "victim/sub/to-keep");
    Link(P("victim"), "victim/loop");
    Write("single.txt", "s");
    // Hidden entries and deep folders are deleted. A link inside is removed without touching its
    // target, and the loop link does not keep the walk going. A single file is deleted as well,
    // and a missing path returns false.
    EXPECT_TRUE(g->DelTree(P("victim")));
    EXPECT_FALSE(QFileInfo::exists(P("victim")));
    EXPECT_EQ(ReadBytes(P("keep/kept.txt")), "k");
    EXPECT_TRUE(g->DelTree(P("single.txt")));
    EXPECT_FALSE(QFileInfo::exists(P("single.txt")));
    EXPECT_FALSE(g->DelTree(P("missing")));
}

TEST_F(FileOps, VantaDeleteFile)
{
    Write("a.txt", "a");
    Mkdir("folder");
    // Only files are deleted: a second delete of the same file fails, and a folder is refused and
    // left in place.
    EXPECT_TRUE(g->VantaDeleteFile(P("a.txt")));
    EXPECT_FALSE(QFileInfo::exists(P("a.txt")));
    EXPECT_FALSE(g->VantaDeleteFile(P("a.txt")));
    EXPECT_FALSE(g->VantaDeleteFile(P("folder")));
    EXPECT_TRUE(QFileInfo(P("folder")).isDir());
}

// --- dates and volumes ---

TEST_F(FileOps, FileTimes)
{
    struct Case {
        QDateTime modified;
        qint32 stamp;
        QString lastAccess;
        QString dateTime;
    };
    // The stamp packs the year counted from 1980 from bit 25, the month from bit 21, the day from
    // bit 16, the hour from bit 11, the minute from bit 5, and halved seconds in the low bits, so
    // 31 seconds store 15. GetLastAccessFile shows minutes only, and GetStrFileDateTime drops the
    // time part at exactly midnight.
    const Case cases[] = {
        // Seconds are kept in two-second steps.
        {QDateTime(QDate(2024, 3, 7), QTime(9, 5, 31)), (44 << 25) | (3 << 21) | (7 << 16) | (9 << 11) | (5 << 5) | 15,
         Q("07/03/2024 09:05"), Q("07/03/2024 09:05:31")},
        {QDateTime(QDate(2024, 3, 7), QTime(0, 0)), (44 << 25) | (3 << 21) | (7 << 16), Q("07/03/2024 00:00"),
         Q("07/03/2024")},
        // Past 2043 the packed value uses the sign bit.
        {QDateTime(QDate(2050, 1, 1), QTime(23, 59, 58)),
         qint32(quint32(70) << 25 | 1 << 21 | 1 << 16 | 23 << 11 | 59 << 5 | 29), Q("01/01/2050 23:59"),
         Q("01/01/2050 23:59:58")},
        // Before 1980 a DOS time cannot hold it.
        {QDateTime(QDate(1975, 6, 1), QTime(12, 0)), -1, Q("01/06/1975 12:00"), Q("01/06/1975 12:00:00")},
    };
    Write("f.txt", "f");
    for (const Case& c : cases) {
        SetModified(P("f.txt"), c.modified);
        EXPECT_EQ(g->GetFileTimeStamp(P("f.txt")), c.stamp) << c.modified.toString(Qt::ISODate);
        EXPECT_EQ(g->GetLastAccessFile(P("f.txt")), c.lastAccess);
        EXPECT_EQ(g->GetStrFileDateTime(P("f.txt")), c.dateTime);
    }
    Mkdir("folder");
    // A missing file or a folder gives -1, a fixed date text and an empty text.
    for (const QString& strMissing : {P("missing.txt"), P("folder")}) {
        EXPECT_EQ(g->GetFileTimeStamp(strMissing), -1);
        EXPECT_EQ(g->GetLastAccessFile(strMissing), Q("30/12/1899 00:00"));
        EXPECT_EQ(g->GetStrFileDateTime(strMissing), Q(""));
    }

    // The user's own separators.
    g->SetFormats(platform::LocaleFormats::Fixed(Q("dd.MM.yyyy"), Q("HH-mm-ss")));
    SetModified(P("f.txt"), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 31)));
    EXPECT_EQ(g->GetLastAccessFile(P("f.txt")), Q("07.03.2024 09-05"));
    EXPECT_EQ(g->GetLastAccessFile(P("missing.txt")), Q("30.12.1899 00-00"));
}

TEST_F(FileOps, DiscSpace)
{
    // Both sizes come from the volume holding the temporary folder; a path that does not exist
    // gives -1 for each.
    const qint64 free = g->GetFreeDiscSpace(tmp.path());
    const qint64 total = g->GetTotDiscSpace(tmp.path());
    EXPECT_GT(total, 0);
    EXPECT_GE(free, 0);
    EXPECT_LE(free, total);
    EXPECT_EQ(g->GetFreeDiscSpace(P("missing/folder")), -1);
    EXPECT_EQ(g->GetTotDiscSpace(P("missing/folder")), -1);
}

TEST(FileOpsTemp, GetTempFldEndsInOneSeparator)
{
    struct Case {
        QString system, expected;
    };
    // Closing separators of the system's temp folder collapse into one, and a bare root stays a
    // single "/".
    const Case cases[] = {{Q("/var/tmp"), Q("/var/tmp/")}, {Q("/var/tmp//"), Q("/var/tmp/")}, {Q("/"), Q("/")}};
    for (const Case& c : cases) {
        // The fake folders service supplies the temp path through the options of ScopedGlobal.
        auto folders = std::make_unique<testing_support::FakeFolders>();
        folders->strTemp = c.system;
        ScopedGlobal::Options options;
        options.folders = std::move(folders);
        ScopedGlobal g(std::move(options));
        EXPECT_EQ(g->GetTempFld(), c.expected) << c.system;
        EXPECT_TRUE(g.presenter.boxes.isEmpty());
    }
}

} // namespace
