// Folder patterns and real folders both ways, and the installer's language file.
// The folders are Windows folders written with the platform's separator, so
// C:\Windows\x reads C:/Windows/x here.
#include "UpdaterGlobal.h"

#include "platform/Paths.h"
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using vu_testing::ScopedGlobal;
using vu_testing::WindowsStyleFolders;
using vu_testing::WinPath;

namespace {

// This is the name of the setting file that SetPLLanguage writes.
const QString kLanguageFile = QStringLiteral("LangSetting.ini");

class UpdaterPatterns : public ::testing::Test {
protected:
    // Any message box that the presenter queued fails the test, unless the test cleared fNoBoxes
    // first. The first box's text is printed to show which one it was.
    void TearDown() override
    {
        if (fNoBoxes) {
            EXPECT_TRUE(g.presenter.tasks.isEmpty()) << g.presenter.tasks.value(0).strContent.toStdString();
        }
    }
    // Every test in this fixture runs against the Windows-like folder set, so the paths in the
    // case tables have known expansions.
    ScopedGlobal g{WindowsStyleFolders()};
    // Tests that expect boxes set this to false, and then check the boxes themselves.
    bool fNoBoxes = true;
};

// Both texts are written with backslashes, and each goes through W before use.
struct Case {
    const char16_t* pszIn;
    const char16_t* pszOut;
};

// Runs the backslash-written text through WinPath, so one case table serves on every platform.
QString W(const char16_t* psz)
{
    return WinPath(QString::fromUtf16(psz));
}

// A file that cannot be opened reads as empty. Every expected content is non-empty, so a missing
// file still fails the comparison.
QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The result has two meanings. In exact mode it is the 1-based number of the table entry: AppPath
// is 1 and WinPath is 7. Otherwise it is the found pattern's length, as "|$WinPath$|" gives 11.
// Either way, 0 means no match. Matching is case-sensitive, and exact mode needs the whole text to
// be the pattern.
TEST_F(UpdaterPatterns, FindPathPatternEnd)
{
    struct EndCase {
        const char16_t* pszPath;
        bool fExact;
        qint32 intWant;
    };
    const EndCase cases[] = {
        {u"|$WinPath$|\\x", false, 11},
        {u"|$WinPath$|", true, 7},
        {u"|$AppPath$|", true, 1},
        {u"|$All_UserMenuFolder$|", true, 37},
        {u"|$WinPath$|\\x", true, 0},
        {u"|$winpath$|\\x", false, 0},
        {u"|$winpath$|", true, 0},
        {u"", false, 0},
        {u"", true, 0},
        // Anywhere in the path; the result is the pattern's length.
        {u"C:\\|$FontsPath$|\\a.ttf", false, 13},
        // The first pattern of the table, not the first in the path.
        {u"|$WinPath$|\\|$AppPath$|", false, 11},
        {u"|$CU_DesktopPath$|\\x", false, 18},
    };
    for (const EndCase& c : cases) {
        const QString strPath = W(c.pszPath);
        EXPECT_EQ(g->FindPathPatternEnd(strPath, c.fExact), c.intWant) << strPath.toStdString() << " " << c.fExact;
    }
}

// Folders match without regard to case, as the "c:\windows\FONTS" case shows. Table order decides
// between nested folders, and only the first occurrence is replaced. A path with no known folder,
// including an empty one, comes back unchanged.
TEST_F(UpdaterPatterns, ConvPathToPattern)
{
    const Case cases[] = {
        // A folder inside another of the table takes the pattern that comes first.
        {u"C:\\Program Files\\Common Files\\x", u"|$CommonPath$|\\x"},
        {u"C:\\Windows\\System32\\x", u"|$SystemPath$|\\x"},
        {u"C:\\Windows\\notepad.exe", u"|$WinPath$|\\notepad.exe"},
        {u"c:\\windows\\FONTS\\a.ttf", u"|$FontsPath$|\\a.ttf"},
        // The current user's folder before its copies for the current and for all users.
        {u"C:\\Users\\u\\AppData\\Roaming\\Pellatra\\x", u"|$AppDataPath$|\\Pellatra\\x"},
        {u"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\a.lnk",
         u"|$AppDataPath$|\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\a.lnk"},
        {u"C:\\Users\\u\\Documents\\Proj", u"|$DocumentsPath$|\\Proj"},
        {u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\x",
         u"|$All_StartMenuPath$|\\Programs\\x"},
        {u"C:\\Users\\Public\\Desktop", u"|$All_DesktopPath$|"},
        // Anywhere in the path, once.
        {u"x C:\\Windows C:\\Windows", u"x |$WinPath$| C:\\Windows"},
        // The empty-value mark only where it is written.
        {u"<|!|>\\x", u"|$AppPath$|\\x"},
        {u"D:\\Data\\x", u"D:\\Data\\x"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->ConvPathToPattern(W(c.pszIn), false), W(c.pszOut)) << W(c.pszIn).toStdString();
}

// With the second argument true, the result is the bare AppPath pattern whatever the input, even
// an empty one.
TEST_F(UpdaterPatterns, ConvPathToPatternForTheHomePath)
{
    EXPECT_EQ(g->ConvPathToPattern(W(u"D:\\Data\\x"), true), QStringLiteral("|$AppPath$|"));
    EXPECT_EQ(g->ConvPathToPattern(W(u"C:\\Windows\\x"), true), QStringLiteral("|$AppPath$|"));
    EXPECT_EQ(g->ConvPathToPattern(QString(), true), QStringLiteral("|$AppPath$|"));
}

TEST_F(UpdaterPatterns, ConvPathToPatternPassesEmptyFoldersOver)
{
    // A folder the system does not have never matches.
    ScopedGlobal::Options options = WindowsStyleFolders();
    // The folder is taken out of the fake shell folders before the options are moved into the new
    // ScopedGlobal, which is built from them. The cast holds only because WindowsStyleFolders
    // fills options.folders with a FakeFolders.
    static_cast<testing_support::FakeFolders*>(options.folders.get())->shell.remove(platform::csidl::AppData);
    ScopedGlobal other(std::move(options));
    // The test expects the removed folder's entry at index 7 to hold the mark. Unrelated folders
    // such as the desktop must still convert, and a foreign drive must not be caught by the mark.
    EXPECT_EQ(other->vetPathsPatterns[7].LocalPath, QStringLiteral("<|!|>"));
    EXPECT_EQ(other->ConvPathToPattern(W(u"C:\\Users\\u\\Desktop\\x"), false), W(u"|$DesktopPath$|\\x"));
    EXPECT_EQ(other->ConvPathToPattern(W(u"D:\\x"), false), W(u"D:\\x"));
    // Its pattern gives the mark, never a path from the root.
    EXPECT_EQ(other->ConvPatternToPath(W(u"|$AppDataPath$|\\x")), W(u"<|!|>\\x"));
}

// This test uses the real folders of the system the tests run on, not the Windows-like set. The
// folders Linux lacks must come out as the mark.
TEST(UpdaterPatternsHere, FoldersThisSystemLacksAreMarked)
{
    ScopedGlobal::Options options; // this system's own folders, below the private HOME
    options.fInitVars = false;
    ScopedGlobal g(std::move(options));
    const QString strMark = QStringLiteral("<|!|>");
    const QString strX = platform::kPathSep + QStringLiteral("x");
    // Linux has no folder for cookies, favourites, printers, send-to or the
    // all-users desktop.
    for (const char* pszPattern : {"|$CU_CookiesPath$|", "|$CU_FavoritesPath$|", "|$CU_PrintersPath$|",
                                   "|$CU_SendToPath$|", "|$All_DesktopPath$|"}) {
        const QString strPattern = QString::fromLatin1(pszPattern);
        SCOPED_TRACE(pszPattern);
        // The exact lookup gives the 1-based entry number, hence the minus one below. The ASSERT
        // stops the test before a 0 result could index entry -1.
        const qint32 intEntry = g->FindPathPatternEnd(strPattern, true);
        ASSERT_GT(intEntry, 0);
        EXPECT_EQ(g->vetPathsPatterns[intEntry - 1].LocalPath, strMark);
        EXPECT_EQ(g->ConvPatternToPath(strPattern + strX), strMark + strX);
        // The mark goes back to the first pattern that has it, the installation destination's.
        EXPECT_EQ(g->ConvPathToPattern(strMark + strX, false), QStringLiteral("|$AppPath$|") + strX);
    }
    // A path from the root that starts with no known folder is left as it is.
    EXPECT_EQ(g->ConvPathToPattern(strX, false), strX);
    // No entry may have an empty folder, and no pattern may expand to a bare path from the root. A
    // folder the system lacks must show up as the mark instead.
    for (const auto& entry : g->vetPathsPatterns) {
        EXPECT_FALSE(entry.LocalPath.isEmpty()) << entry.Pattern.toStdString();
        EXPECT_NE(g->ConvPatternToPath(entry.Pattern + strX), strX) << entry.Pattern.toStdString();
    }
    // None of the lookups above may raise a message box.
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

// Trailing separators, one or two, are dropped only when a pattern was expanded. An unexpanded
// AppPath, a lower-case pattern that does not match, or a plain path keeps its trailing separator.
// UserMenuFolder has no folder in this set, so it gives the mark.
TEST_F(UpdaterPatterns, ConvPatternToPath)
{
    const Case cases[] = {
        // The installation destination is the installer's to know.
        {u"|$AppPath$|\\x", u"|$AppPath$|\\x"},
        {u"|$AppPath$|\\x\\", u"|$AppPath$|\\x\\"},
        {u"|$SystemPath$|\\drivers\\", u"C:\\Windows\\System32\\drivers"},
        {u"|$SystemPath$|\\drivers\\\\", u"C:\\Windows\\System32\\drivers"},
        {u"|$CU_DesktopPath$|\\a.txt", u"C:\\Users\\u\\Desktop\\a.txt"},
        {u"|$All_DocumentsPath$|", u"C:\\Users\\u\\Documents"},
        {u"|$AppPath$|\\|$FontsPath$|\\a.ttf", u"|$AppPath$|\\C:\\Windows\\Fonts\\a.ttf"},
        // Only the first pattern of the table that the text holds.
        {u"|$WinPath$|\\|$SystemPath$|", u"|$WinPath$|\\C:\\Windows\\System32"},
        {u"|$UserMenuFolder$|\\x", u"<|!|>\\x"},
        {u"|$systempath$|\\x\\", u"|$systempath$|\\x\\"},
        {u"C:\\x\\", u"C:\\x\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->ConvPatternToPath(W(c.pszIn)), W(c.pszOut)) << W(c.pszIn).toStdString();
}

TEST_F(UpdaterPatterns, PatternsAndFoldersRoundTrip)
{
    for (const auto& entry : g->vetPathsPatterns) {
        // Marked entries are skipped, because the mark converts back to AppPath rather than to
        // their own pattern.
        if (entry.LocalPath == QLatin1String("<|!|>"))
            continue;
        const QString strPath = entry.LocalPath + platform::kPathSep + QStringLiteral("f.txt");
        const QString strPattern = g->ConvPathToPattern(strPath, false);
        EXPECT_EQ(g->ConvPatternToPath(strPattern), strPath) << entry.Pattern.toStdString();
    }
}

// A relative path gets the pattern and a separator in front, so an empty path gives the pattern
// followed by the separator. A drive path, or one that starts with a pattern, is left alone. A
// pattern further inside the path does not count.
TEST_F(UpdaterPatterns, TryConvLocalPath)
{
    struct TryCase {
        const char16_t* pszPath;
        const char16_t* pszPattern;
        const char16_t* pszWant;
    };
    const TryCase cases[] = {
        {u"sub\\x", u"|$AppPath$|", u"|$AppPath$|\\sub\\x"},
        {u"", u"|$AppPath$|", u"|$AppPath$|\\"},
        {u"x", u"|$AppPath$|", u"|$AppPath$|\\x"},
        {u"C:\\x", u"|$AppPath$|", u"C:\\x"},
        {u"|$WinPath$|\\x", u"|$AppPath$|", u"|$WinPath$|\\x"},
        {u"sub\\|$WinPath$|", u"|$AppPath$|", u"sub\\|$WinPath$|"},
        {u"sub\\x", u"|$FontsPath$|", u"|$FontsPath$|\\sub\\x"},
        // Without a pattern the path's own pattern form leads.
        {u"a", u"", u"a\\a"},
        {u"C:\\Windows\\x", u"", u"C:\\Windows\\x"},
    };
    for (const TryCase& c : cases) {
        EXPECT_EQ(g->TryConvLocalPath(W(c.pszPath), QString::fromUtf16(c.pszPattern)), W(c.pszWant))
            << W(c.pszPath).toStdString();
    }
}

TEST_F(UpdaterPatterns, TryConvLocalPathLeavesPathsFromTheRootAlone)
{
    // Linux paths start at the root where Windows paths start at a drive.
    if (platform::kPathSep != u'/')
        GTEST_SKIP() << "paths here start at drives";
    EXPECT_EQ(g->TryConvLocalPath(QStringLiteral("/opt/x"), QStringLiteral("|$AppPath$|")), QStringLiteral("/opt/x"));
    EXPECT_EQ(g->TryConvLocalPath(QStringLiteral("opt/x"), QStringLiteral("|$AppPath$|")),
              QStringLiteral("|$AppPath$|/opt/x"));
}

TEST_F(UpdaterPatterns, FindPatternFromDependencyType)
{
    // Built with W because the expected text holds separators after the pattern; the other
    // expectations are bare patterns.
    const QString kDao = W(u"|$CommonPath$|\\Microsoft Shared\\DAO");
    struct DepCase {
        const char16_t* pszFile;
        bool fToReg;
        QString strWant;
    };
    // Only the file name counts, never its folders. Names starting with upper-case "DAO" go to the
    // DAO folder whatever the second argument; lower case falls through to the extension rules.
    // TTF files go to Fonts and EXE and manifest files to AppPath, in either mode. DLL files go to
    // SystemPath. OCX files and names without an extension go to SystemPath when the second
    // argument is true and to AppPath otherwise.
    const DepCase cases[] = {
        {u"C:\\Windows\\System\\DAO350.DLL", false, kDao},
        {u"DAO350.DLL", true, kDao},
        {u"DAOsomething", false, kDao},
        {u"dao350.dll", false, QStringLiteral("|$SystemPath$|")},
        {u"C:\\DAO\\x.ocx", false, QStringLiteral("|$AppPath$|")},
        {u"arial.ttf", false, QStringLiteral("|$FontsPath$|")},
        {u"ARIAL.TTF", true, QStringLiteral("|$FontsPath$|")},
        {u"setup.exe", true, QStringLiteral("|$AppPath$|")},
        {u"setup.exe", false, QStringLiteral("|$AppPath$|")},
        {u"app.exe.manifest", true, QStringLiteral("|$AppPath$|")},
        {u"x.dll", false, QStringLiteral("|$SystemPath$|")},
        {u"ctl.ocx", true, QStringLiteral("|$SystemPath$|")},
        {u"ctl.ocx", false, QStringLiteral("|$AppPath$|")},
        {u"readme", true, QStringLiteral("|$SystemPath$|")},
        {u"readme", false, QStringLiteral("|$AppPath$|")},
        {u"C:\\a.dll\\readme", false, QStringLiteral("|$AppPath$|")},
    };
    for (const DepCase& c : cases)
        EXPECT_EQ(g->FindPatternFromDependencyType(W(c.pszFile), c.fToReg), c.strWant) << W(c.pszFile).toStdString();
}

TEST_F(UpdaterPatterns, GetMostSuitablePattern)
{
    struct SuitCase {
        const char16_t* pszOriginal;
        bool fContainsFile;
        const char16_t* pszWant;
    };
    // System, common and font folders keep their pattern and the rest of the path. Any other
    // folder, even Documents, and any unknown drive collapse to AppPath plus the file name alone.
    // With the flag false, the path is taken as a folder: its trailing separator is dropped and
    // the bare pattern is given. A path that already holds WinPath is kept whatever the flag.
    const SuitCase cases[] = {
        {u"C:\\Windows\\System32\\x.dll", true, u"|$SystemPath$|\\x.dll"},
        {u"C:\\Program Files\\Common Files\\Shared\\a.dll", true, u"|$CommonPath$|\\Shared\\a.dll"},
        {u"C:\\Windows\\Fonts\\a.ttf", true, u"|$FontsPath$|\\a.ttf"},
        {u"C:\\Users\\u\\Documents\\Proj\\report.txt", true, u"|$AppPath$|\\report.txt"},
        {u"D:\\a\\b.txt", true, u"|$AppPath$|\\b.txt"},
        {u"C:\\Windows\\System32\\drivers\\", false, u"|$SystemPath$|"},
        {u"C:\\Users\\u\\Documents\\Proj\\", false, u"|$AppPath$|"},
        {u"", true, u"|$AppPath$|\\"},
        // A path that holds a pattern keeps its file name once.
        {u"|$WinPath$|\\x.dll", true, u"|$WinPath$|\\x.dll"},
        {u"|$WinPath$|\\x.dll", false, u"|$WinPath$|\\x.dll"},
        {u"|$DocumentsPath$|\\Proj\\r.txt", true, u"|$AppPath$|\\r.txt"},
        {u"|$DocumentsPath$|\\Proj\\r.txt", false, u"|$AppPath$|\\r.txt"},
    };
    for (const SuitCase& c : cases) {
        EXPECT_EQ(g->GetMostSuitablePattern(W(c.pszOriginal), c.fContainsFile), W(c.pszWant))
            << W(c.pszOriginal).toStdString() << " " << c.fContainsFile;
    }
}

TEST_F(UpdaterPatterns, IsLegalFilePathWithPattern)
{
    // Colon, asterisk and question mark are rejected after the pattern or drive, while the drive's
    // own colon passes. An empty path is legal.
    const QPair<const char16_t*, bool> cases[] = {
        {u"|$AppPath$|\\sub\\file.txt", true},
        {u"|$AppPath$|\\a:b", false},
        {u"|$AppPath$|\\a*b", false},
        {u"|$AppPath$|\\a?b", false},
        {u"C:\\dir\\file.txt", true},
        {u"C:\\dir\\a:b", false},
        {u"|$SystemPath$|\\drivers\\etc", true},
        {u"", true},
    };
    for (const auto& [pszName, fWant] : cases)
        EXPECT_EQ(g->IsLegalFilePathWithPattern(W(pszName)), fWant) << W(pszName).toStdString();
}

// --- the installer's language file ---

class UpdaterLanguageFile : public UpdaterPatterns {
protected:
    // QTemporaryDir removes itself and its contents when the fixture is destroyed, so every test
    // starts in an empty folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& strName) const { return dir.filePath(strName); }
    QTemporaryDir dir;
};

TEST_F(UpdaterLanguageFile, WritesTheSettingBesideTheLanguageFile)
{
    g->SetPLLanguage(Path(QStringLiteral("italian.lng")), false);
    // The setting is written beside the language file, with the name stripped of its extension, in
    // a Language section with CRLF line ends.
    EXPECT_EQ(ReadFile(Path(kLanguageFile)), QByteArray("[Language]\r\nCurrentLanguage=italian\r\n"));
}

TEST_F(UpdaterLanguageFile, ReplacesAnExistingSettingWithoutAsking)
{
    QFile old(Path(kLanguageFile));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[Language]\r\nCurrentLanguage=english\r\nOther=1\r\n");
    old.close();
    // Only the last extension is removed, and the old file is replaced whole: its Other key is
    // gone, and no box appears.
    g->SetPLLanguage(Path(QStringLiteral("German.Deutsch.lng")), false);
    EXPECT_EQ(ReadFile(Path(kLanguageFile)), QByteArray("[Language]\r\nCurrentLanguage=German.Deutsch\r\n"));
}

TEST_F(UpdaterLanguageFile, NameInTheNarrowEncoding)
{
    g->SetPLLanguage(Path(QStringLiteral("Indù.lng")), false);
    // The name is written in the platform's narrow encoding, via platform::EncodeNarrow.
    EXPECT_EQ(ReadFile(Path(kLanguageFile)),
              QByteArray("[Language]\r\nCurrentLanguage=") + platform::EncodeNarrow(QStringLiteral("Indù")) +
                  QByteArray("\r\n"));
}

TEST_F(UpdaterLanguageFile, TestPackWritesIntoTheWorkFolder)
{
    QDir().mkpath(Path(QStringLiteral("work")));
    // The work folder is given a trailing separator, and with the test flag set the file is
    // expected directly inside it.
    g->objAppConfig->strWorkFld = Path(QStringLiteral("work")) + platform::kPathSep;
    g->SetPLLanguage(Path(QStringLiteral("lang/french.lng")), true);
    EXPECT_EQ(ReadFile(Path(QStringLiteral("work/LangSetting.ini"))),
              QByteArray("[Language]\r\nCurrentLanguage=french\r\n"));
    // In test mode nothing is written beside the language file.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("lang/LangSetting.ini"))));
}

TEST_F(UpdaterLanguageFile, FileWithoutANameDoesNothing)
{
    // A file with only an extension, or no file at all, has no language name. Nothing is written,
    // and since fNoBoxes stays true, no box may appear either.
    g->SetPLLanguage(Path(QStringLiteral(".lng")), false);
    g->SetPLLanguage(QString(), false);
    EXPECT_FALSE(QFileInfo::exists(Path(kLanguageFile)));
}

TEST_F(UpdaterLanguageFile, FailedSaveIsReportedAndWarned)
{
    fNoBoxes = false;
    const QString strTarget = Path(QStringLiteral("missing")) + platform::kPathSep + kLanguageFile;
    g->SetPLLanguage(Path(QStringLiteral("missing/italian.lng")), false);
    // A missing folder gives two boxes, in order: the failed save naming the target path, then the
    // warning about the language.
    ASSERT_EQ(g.presenter.tasks.size(), 2);
    EXPECT_TRUE(g.presenter.tasks[0].strContent.startsWith(
        QStringLiteral("Si è verificato il seguente errore durante il salvataggio del file di testo ") + strTarget +
        QStringLiteral(":\r\n")))
        << g.presenter.tasks[0].strContent.toStdString();
    const auto& warning = g.presenter.tasks[1];
    EXPECT_EQ(warning.strContent, QStringLiteral("Impossibile impostare come linguaggio di installazione \"italian\""));
    EXPECT_EQ(warning.strTitle, QStringLiteral("Selezione lingua"));
    EXPECT_EQ(warning.strInstruction, QStringLiteral("Attenzione!"));
    EXPECT_EQ(warning.intIcon, 84);
    EXPECT_EQ(warning.intButtons, 1);
}

// The updater never sets the work folder, and a language file may come
// without a folder: neither makes the setting land at the root.
TEST_F(UpdaterLanguageFile, NoFolderMeansNoFileAnywhere)
{
    fNoBoxes = false;
    const QString strCurrent = QDir::currentPath();
    // Switching into the temporary folder makes a write to a relative path land there, where the
    // last check below would find it.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString strRootFile = QString(platform::kPathSep) + kLanguageFile;
    // A setting file may already sit at the root from before, so the check compares against that
    // state rather than demanding absence.
    const bool fRootHadOne = QFileInfo::exists(strRootFile);
    // The test flag is set here while the work folder was never given a value.
    g->SetPLLanguage(Path(QStringLiteral("italian.lng")), true);
    // A bare file name, with no folder part.
    g->SetPLLanguage(QStringLiteral("english.lng"), false);
    // The current folder is restored before the ASSERT below, so a failing test cannot return
    // early and leave it changed.
    QDir::setCurrent(strCurrent);
    EXPECT_EQ(QFileInfo::exists(strRootFile), fRootHadOne);
    EXPECT_FALSE(QFileInfo::exists(Path(kLanguageFile)));
    // Only the warnings, no failed save.
    ASSERT_EQ(g.presenter.tasks.size(), 2);
    EXPECT_EQ(g.presenter.tasks[0].strContent,
              QStringLiteral("Impossibile impostare come linguaggio di installazione \"italian\""));
    EXPECT_EQ(g.presenter.tasks[1].strContent,
              QStringLiteral("Impossibile impostare come linguaggio di installazione \"english\""));
}
