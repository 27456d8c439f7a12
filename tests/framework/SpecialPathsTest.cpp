// The special folders, the global object's folder methods and MakeFolder.
#include "ScopedGlobal.h"
#include "TestEnv.h"

#include "untConfig.h"
#include "untSpecialPaths.h"

#include "platform/Registry.h"
#include "platform/SystemFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

using testing_support::FakeFolders;
using testing_support::FakeRegistry;
using testing_support::ScopedGlobal;

namespace {

// Converts a UTF-8 literal to QString, so expectations holding "¤" or other non-ASCII text compare
// as characters rather than as raw bytes.
QString Q(const char* str)
{
    return QString::fromUtf8(str);
}

// Lists every entry, hidden ones included but "." and ".." left out, sorted by name, so a test can
// compare it with the exact expected set and prove nothing extra was created.
QStringList Entries(const QString& strFolder)
{
    return QDir(strFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The shell-folder properties and the number each one asks for.
struct ShellProperty {
    const char* name;
    // Pointer to the const getter on TSpecialPaths; the loops call it as (paths().*p.get)(), so
    // one loop body covers every property.
    QString (TSpecialPaths::*get)() const;
    // Key under which a test fills FakeFolders::shell for this property, and the number each error
    // report for this property names.
    int csidl;
};
// Several tests loop over this table, so a property added here is checked by all of them at once.
const ShellProperty kShellProperties[] = {
    {"PathCookies", &TSpecialPaths::PathCookies, 33},
    {"PathDesktop", &TSpecialPaths::PathDesktop, 16},
    {"PathAllUsersDekstop", &TSpecialPaths::PathAllUsersDekstop, 25},
    {"PathDocuments", &TSpecialPaths::PathDocuments, 5},
    {"PathFavorites", &TSpecialPaths::PathFavorites, 6},
    {"PathAllUsersFavorites", &TSpecialPaths::PathAllUsersFavorites, 31},
    {"PathStartup", &TSpecialPaths::PathStartup, 7},
    {"PathAllUsersStartup", &TSpecialPaths::PathAllUsersStartup, 24},
    {"PathSendTo", &TSpecialPaths::PathSendTo, 9},
    {"PathStartMenu", &TSpecialPaths::PathStartMenu, 11},
    {"PathAllUsersStartMenu", &TSpecialPaths::PathAllUsersStartMenu, 22},
    {"PathFonts", &TSpecialPaths::PathFonts, 20},
    {"PathApplicationData", &TSpecialPaths::PathApplicationData, 26},
    {"PathProgramsMenu", &TSpecialPaths::PathProgramsMenu, 2},
    {"PathAllUsersProgsMenu", &TSpecialPaths::PathAllUsersProgsMenu, 23},
    {"PathPrinters", &TSpecialPaths::PathPrinters, 27},
    {"PathWebCache", &TSpecialPaths::PathWebCache, 32},
    {"PathTemplates", &TSpecialPaths::PathTemplates, 21},
};

// Fills the fake options and hands back raw pointers to the fakes through the reference
// parameters, so the test can still reach them after ownership moves into the options. The
// settings paths are not initialised, so a test that needs them calls InitVarsAfterConstruction
// itself.
ScopedGlobal::Options FakeOptions(FakeFolders*& pFolders, FakeRegistry*& pRegistry)
{
    auto folders = std::make_unique<FakeFolders>();
    auto registry = std::make_unique<FakeRegistry>();
    // The pointers must be taken before the std::move calls below, which leave folders and
    // registry empty.
    pFolders = folders.get();
    pRegistry = registry.get();
    ScopedGlobal::Options options;
    options.folders = std::move(folders);
    options.registry = std::move(registry);
    // The settings paths would be built on the fake folders; those tests set them up themselves.
    options.fInitConfigPaths = false;
    return options;
}

// Folders and registry given by the test; every read asks them again, so a
// test may change them after the global object exists.
class SpecialPaths : public ::testing::Test {
protected:
    // g's initialiser writes folders and registry through FakeOptions. This depends on both
    // pointers being declared before g: their "= nullptr" initialisers run first. If g came first,
    // those initialisers would run afterwards and overwrite the pointers with null.
    SpecialPaths() : g(FakeOptions(folders, registry)) {}

    // Looked up on every call, so each read goes through the global object the fixture owns.
    TSpecialPaths& paths() { return *g->objSysPaths; }

    // Builds the map key from key, a backslash and name, all upper-cased. For example, key
    // "Software\X" and name "Desktop" give "SOFTWARE\X\DESKTOP".
    void SetValue(const QString& strKey, const QString& strName, const QString& strValue)
    {
        registry->values[(strKey + u'\\' + strName).toUpper()] = strValue;
    }

    // The ASSERT on the count returns only from this helper, not from the test. Clearing the boxes
    // at the end lets a loop check one report per step, each starting from none.
    void ExpectOneReport(const QString& strText)
    {
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strText, strText);
        EXPECT_EQ(g.presenter.boxes[0].strTitle, Q("Hourvane- Critical error"));
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, 16u);
        g.presenter.boxes.clear();
    }

    FakeFolders* folders = nullptr;
    FakeRegistry* registry = nullptr;
    ScopedGlobal g;
};

// Each shell folder gets two trailing separators. For example, entry 16 is "/f/16//" and
// PathDesktop must give "/f/16".
TEST_F(SpecialPaths, ShellPropertiesAskTheirNumberAndDropFinalSeparators)
{
    for (const ShellProperty& p : kShellProperties)
        folders->shell[p.csidl] = Q("/f/") + QString::number(p.csidl) + Q("//");
    for (const ShellProperty& p : kShellProperties)
        EXPECT_EQ((paths().*p.get)(), Q("/f/") + QString::number(p.csidl)) << p.name;

    // The root, like a drive root, loses its only separator.
    for (const ShellProperty& p : kShellProperties)
        folders->shell[p.csidl] = Q("/");
    // With every entry set to "/", every property gives "". GetUserDocsPath does too, while
    // GetSpecialFolder(5) returns the raw "/". Only GetSpecialFolder keeps separators.
    for (const ShellProperty& p : kShellProperties)
        EXPECT_EQ((paths().*p.get)(), Q("")) << p.name;
    EXPECT_EQ(g->GetUserDocsPath(), Q(""));
    EXPECT_EQ(g->GetSpecialFolder(5), Q("/"));
    // Stripping separators is not an error, so no box may appear.
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(SpecialPaths, ShellFolderKeepsItsFinalSeparatorOnlyInGetSpecialFolder)
{
    folders->shell[5] = Q("/data/docs/");
    // GetSpecialFolder returns the shell text untouched. The two readers that are built on entry 5
    // drop the final '/'.
    EXPECT_EQ(g->GetSpecialFolder(5), Q("/data/docs/"));
    EXPECT_EQ(g->GetUserDocsPath(), Q("/data/docs"));
    EXPECT_EQ(paths().PathDocuments(), Q("/data/docs"));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(SpecialPaths, UnknownShellFolderIsEmptyWithoutABox)
{
    // Nothing is put in shell here, so 99 and every number in the table are unknown. Each gives ""
    // and no report.
    EXPECT_EQ(g->GetSpecialFolder(99), Q(""));
    for (const ShellProperty& p : kShellProperties)
        EXPECT_EQ((paths().*p.get)(), Q("")) << p.name;
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(SpecialPaths, RaisingShellIsReportedWithTheFolderNumber)
{
    // With fShellRaises set, every lookup fails. Each failure must return "" and raise exactly one
    // box naming that property's own number. The loop clears the boxes after each property, so one
    // report counts once.
    folders->fShellRaises = true;
    EXPECT_EQ(g->GetSpecialFolder(5), Q(""));
    // The message text is compared exactly, spelling and "\r\n" included, so any change to the
    // wording breaks this check.
    ExpectOneReport(Q("Following error has occured searching spacial system folder of ID 5:\r\n"
                      "The shell is not answering."));
    for (const ShellProperty& p : kShellProperties) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ((paths().*p.get)(), Q(""));
        ExpectOneReport(Q("Following error has occured searching spacial system folder of ID ") +
                        QString::number(p.csidl) + Q(":\r\nThe shell is not answering."));
    }
}

TEST_F(SpecialPaths, SystemFoldersAsReturned)
{
    // Unlike shell folders, the Windows and System folders come back as stored, with the trailing
    // '/' of "/usr/bin/" kept.
    folders->strWindows = Q("/usr/bin/");
    folders->strSystem = Q("/usr/lib");
    EXPECT_EQ(paths().PathWindows(), Q("/usr/bin/"));
    EXPECT_EQ(g->GetWindowsPath(), Q("/usr/bin/"));
    EXPECT_EQ(paths().PathSystem(), Q("/usr/lib"));
    EXPECT_EQ(g->GetSystemPath(), Q("/usr/lib"));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(SpecialPaths, UnknownSystemFolderIsEmptyAndReported)
{
    // An empty text counts as an unknown folder. Unlike an unknown shell number, it is reported.
    folders->strWindows.clear();
    folders->strSystem.clear();
    // The lambdas capture by reference, so each call goes through this fixture's global object
    // when the loop runs it.
    const std::pair<std::function<QString()>, QString> cases[] = {
        {[&] { return paths().PathWindows(); }, Q("searching Windows folder")},
        {[&] { return g->GetWindowsPath(); }, Q("searching Windows folder")},
        {[&] { return paths().PathSystem(); }, Q("searching System folder")},
        {[&] { return g->GetSystemPath(); }, Q("searching System folder")},
    };
    for (const auto& [get, phrase] : cases) {
        SCOPED_TRACE(phrase.toStdString());
        EXPECT_EQ(get(), Q(""));
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        // Only the head up to "\r\n" is fixed; the error text after it is not compared.
        EXPECT_TRUE(g.presenter.boxes[0].strText.startsWith(Q("Following error has occured ") + phrase + Q(":\r\n")))
            << g.presenter.boxes[0].strText.toStdString();
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, 16u);
        g.presenter.boxes.clear();
    }
}

TEST_F(SpecialPaths, TempFolder)
{
    // Any run of final '/' is dropped, and "/" becomes "". Spaces are not trimmed, and "" stays
    // "". None of these cases raises a box.
    const std::pair<QString, QString> cases[] = {
        {Q("/tmp/"), Q("/tmp")}, {Q("/tmp//"), Q("/tmp")}, {Q("/tmp"), Q("/tmp")},
        {Q("/"), Q("")},         {Q("  "), Q("  ")},       {Q(""), Q("")},
    };
    for (const auto& [temp, expected] : cases) {
        folders->strTemp = temp;
        EXPECT_EQ(paths().PathTemp(), expected) << temp.toStdString();
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(SpecialPaths, PathThisAppIsTheProgramFolder)
{
    // The result is the program file's folder, with the separators before the name dropped. For
    // "/opt/hv//Hourvane" that is "/opt/hv". The root and a bare name both give "".
    const std::pair<QString, QString> cases[] = {
        {Q("/opt/hv/Hourvane"), Q("/opt/hv")},
        {Q("/opt/hv//Hourvane"), Q("/opt/hv")},
        {Q("/Hourvane"), Q("")},
        {Q("Hourvane"), Q("")},
    };
    for (const auto& [program, folder] : cases) {
        folders->strProgramFile = program;
        EXPECT_EQ(paths().PathThisApp(), folder) << program.toStdString();
    }
}

TEST_F(SpecialPaths, RegistryKeyMissingGivesFallbacks)
{
    // With no key able to open, each reader uses its own fallback. TSpecialPaths and the global
    // object return different program folders. The common folder is the program fallback joined
    // with "/". The desktop falls back to "".
    registry->fKeysOpen = false;
    EXPECT_EQ(paths().PathPrograms(), Q("C:\\Program Files"));
    EXPECT_EQ(paths().PathCommon(), Q("C:\\Program Files/Common Files"));
    EXPECT_EQ(g->GetProgramsPath(), Q("C:\\Programmi"));
    EXPECT_EQ(g->GetCommFilesPath(), Q("C:\\Programmi/File comuni"));
    EXPECT_EQ(g->GetDesktopPath(), Q(""));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(SpecialPaths, RegistryKeyWithoutValuesGivesEmptyTexts)
{
    // The keys open but hold no values, so every reader gives "". The exception is GetDesktopPath,
    // which still appends its '/' and gives "/".
    EXPECT_EQ(paths().PathPrograms(), Q(""));
    EXPECT_EQ(paths().PathCommon(), Q(""));
    EXPECT_EQ(g->GetProgramsPath(), Q(""));
    EXPECT_EQ(g->GetCommFilesPath(), Q(""));
    EXPECT_EQ(g->GetDesktopPath(), Q("/"));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(SpecialPaths, RegistryValuesAsStored)
{
    SetValue(platform::kRegKeyCurrentVersion, Q("ProgramFilesDir"), Q("/opt/"));
    SetValue(platform::kRegKeyCurrentVersion, Q("CommonFilesDir"), Q("/opt/common"));
    SetValue(platform::kRegKeyShellFolders, Q("Desktop"), Q("/home/u/Desktop"));
    EXPECT_EQ(paths().PathPrograms(), Q("/opt/"));
    EXPECT_EQ(g->GetProgramsPath(), Q("/opt/"));
    EXPECT_EQ(paths().PathCommon(), Q("/opt/common"));
    EXPECT_EQ(g->GetCommFilesPath(), Q("/opt/common"));
    // Only the desktop reader appends '/'. The others return the stored text unchanged, even with
    // the trailing '/' of "/opt/".
    EXPECT_EQ(g->GetDesktopPath(), Q("/home/u/Desktop/"));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(SpecialPaths, RegistryValueNotTextIsReportedByItsReader)
{
    // Every value exists but is not text. Each reader must return "" and raise one box naming the
    // value it read.
    registry->fValuesAreNotText = true;
    struct Case {
        std::function<QString()> get;
        QString phrase;
        QString value;
    };
    const Case cases[] = {
        {[&] { return paths().PathPrograms(); }, Q("searching Program files folder"), Q("ProgramFilesDir")},
        {[&] { return g->GetProgramsPath(); }, Q("searching Program files folder"), Q("ProgramFilesDir")},
        {[&] { return paths().PathCommon(); }, Q("searching Common File folder"), Q("CommonFilesDir")},
        {[&] { return g->GetCommFilesPath(); }, Q("searching Common File folder"), Q("CommonFilesDir")},
        {[&] { return g->GetDesktopPath(); }, Q("searching Desktop folder"), Q("Desktop")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phrase.toStdString());
        EXPECT_EQ(c.get(), Q(""));
        ExpectOneReport(Q("Following error has occured ") + c.phrase + Q(":\r\nInvalid data type for '") + c.value +
                        Q("'."));
    }
}

// --- the real folders below the test's own HOME ---

TEST(SpecialPathsReal, MissingUserDocsAreMadeNotReplaced)
{
    // The default ScopedGlobal uses the real folders below this test's HOME. Creating Desktop
    // first shows that a missing Documents is made, not replaced by the Desktop.
    ScopedGlobal g;
    const QString strHome = QDir::homePath();
    ASSERT_TRUE(QDir(strHome).mkdir(Q("Desktop")));
    EXPECT_EQ(g->GetUserDocsPath(), strHome + Q("/Documents"));
    EXPECT_TRUE(QFileInfo(strHome + Q("/Documents")).isDir());
    EXPECT_EQ(g->objSysPaths->PathDocuments(), strHome + Q("/Documents"));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(SpecialPathsReal, UserDocsThatCannotBeMadeFallBackToDesktopThenHome)
{
    ScopedGlobal g;
    const QString strHome = QDir::homePath();
    // A plain file named Documents blocks the folder from being made. The reader then falls back
    // to HOME, and to Desktop once Desktop exists. The file itself is left untouched.
    testing_support::WriteBytes(strHome + Q("/Documents"), "not a folder");
    EXPECT_EQ(g->GetUserDocsPath(), strHome);
    ASSERT_TRUE(QDir(strHome).mkdir(Q("Desktop")));
    EXPECT_EQ(g->GetUserDocsPath(), strHome + Q("/Desktop"));
    EXPECT_EQ(testing_support::ReadBytes(strHome + Q("/Documents")), "not a folder");
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(SpecialPathsReal, ApplicationDataIsTheConfigHome)
{
    ScopedGlobal g;
    // The application data folder must equal XDG_CONFIG_HOME exactly, character for character.
    EXPECT_EQ(g->objSysPaths->PathApplicationData(), qEnvironmentVariable("XDG_CONFIG_HOME"));
}

// --- the settings paths built at start ---

TEST(SpecialPathsConfig, SettingsFolderIsCreatedBelowTheConfigHome)
{
    // These options leave the settings paths on, so the folder and file names exist as soon as the
    // global object is built.
    ScopedGlobal g;
    const TConfig& config = *g->objAppConfig;
    const QString strFolder = qEnvironmentVariable("XDG_CONFIG_HOME") + Q("/Hourvane");
    EXPECT_EQ(config.ConfigFolder(), strFolder);
    EXPECT_TRUE(QFileInfo(strFolder).isDir());
    EXPECT_EQ(config.ConfigFile(), strFolder + Q("/config.dat"));
    EXPECT_EQ(config.LogFile(), strFolder + Q("/HVN_AppMessage.log"));
    // The notepad path is the Windows folder with "/xdg-open" appended.
    EXPECT_EQ(config.strPathNotepad, g->objSysPaths->PathWindows() + Q("/xdg-open"));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(SpecialPathsConfig, SettingsFolderIsItsOwnersAloneUnlessItExists)
{
    // A mask of 022 alone would give 0755. The expected 0700 proves the mode is set on creation.
    // The later 0755 check proves an existing folder's mode is left alone.
    testing_support::UmaskGuard umask(022);
    const QString strConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    {
        ScopedGlobal g;
        EXPECT_EQ(testing_support::ModeOf(strConfigHome + Q("/Hourvane")), "0700");
        // Also the folder above it, which the XDG rules want private when made.
        EXPECT_EQ(testing_support::ModeOf(strConfigHome), "0700");
    }
    // The folder is removed and made again as 0755 before the second global object starts, so that
    // object finds it already there.
    ASSERT_TRUE(QDir(strConfigHome + Q("/Hourvane")).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(strConfigHome + Q("/Hourvane"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                  QFile::ReadGroup | QFile::ExeGroup |
                                                                  QFile::ReadOther | QFile::ExeOther));
    ScopedGlobal g;
    EXPECT_EQ(testing_support::ModeOf(strConfigHome + Q("/Hourvane")), "0755");
}

TEST(SpecialPathsConfig, SettingsFolderIsCreatedWithMissingParents)
{
    // The variable is saved and restored around the test. Only EXPECT checks sit in between, so
    // the restore below is always reached.
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    const QString strConfigHome = QDir::homePath() + Q("/not/yet/there");
    qputenv("XDG_CONFIG_HOME", strConfigHome.toLocal8Bit());
    {
        ScopedGlobal g;
        EXPECT_EQ(g->objAppConfig->ConfigFolder(), strConfigHome + Q("/Hourvane"));
        EXPECT_TRUE(QFileInfo(strConfigHome + Q("/Hourvane")).isDir());
        EXPECT_TRUE(g.presenter.boxes.isEmpty());
    }
    qputenv("XDG_CONFIG_HOME", before);
}

TEST(SpecialPathsConfig, SettingsPathsFollowTheFolders)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    FakeFolders* folders = nullptr;
    FakeRegistry* registry = nullptr;
    // The fake options skip the settings paths. They are built only after the fakes are filled:
    // "/deep/cfg/" from entry 26 loses its final '/', "/Hourvane" is appended, and the missing
    // folders are created.
    ScopedGlobal g(FakeOptions(folders, registry));
    folders->strWindows = Q("/opt/win");
    folders->shell[26] = tmp.path() + Q("/deep/cfg/");
    g->objAppConfig->InitVarsAfterConstruction();
    const QString strFolder = tmp.path() + Q("/deep/cfg/Hourvane");
    EXPECT_EQ(g->objAppConfig->ConfigFolder(), strFolder);
    EXPECT_TRUE(QFileInfo(strFolder).isDir());
    EXPECT_EQ(g->objAppConfig->strPathNotepad, Q("/opt/win/xdg-open"));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

// --- MakeFolder ---

class SpecialPathsMakeFolder : public ::testing::Test {
protected:
    // tmp is declared before g, so the temporary folder exists before the global object is built.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    // Joins a path relative to the temporary folder. For example, "a/b" becomes "<tmp>/a/b".
    QString In(const char* strRelative) const { return tmp.path() + u'/' + Q(strRelative); }

    QTemporaryDir tmp;
    ScopedGlobal g;
};

TEST_F(SpecialPathsMakeFolder, MissingParentWarnsAndCreatesNothing)
{
    // An empty file named "plain" gives the "plain/x" case a parent that exists but is not a
    // folder.
    QFile file(In("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The message names only the last path part, for example "b" for "a/b".
    const std::pair<const char*, QString> cases[] = {{"a/b", Q("b")}, {"plain/x", Q("x")}};
    for (const auto& [relative, name] : cases) {
        SCOPED_TRACE(relative);
        g->MakeFolder(In(relative), false);
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strText, Q("Impossible to create folder ") + name + Q("."));
        EXPECT_EQ(g.presenter.boxes[0].strTitle, Q("Creating folder"));
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, 48u);
        g.presenter.boxes.clear();
    }
    // Only the file made above may remain, which shows that neither case created anything.
    EXPECT_EQ(Entries(tmp.path()), QStringList{Q("plain")});
}

TEST_F(SpecialPathsMakeFolder, BareNameWarnsAndCreatesNothing)
{
    // The working folder is switched so that a bare name, if it were created, would land in tmp.
    // It is switched back before any ASSERT can return early.
    const QString strBefore = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    g->MakeFolder(Q("abc"), true);
    QDir::setCurrent(strBefore);
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText, Q("Impossible to create folder abc."));
    EXPECT_EQ(g.presenter.boxes[0].strTitle, Q("Creating folder"));
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 48u);
    EXPECT_TRUE(Entries(tmp.path()).isEmpty());
}

TEST_F(SpecialPathsMakeFolder, ConfirmationDecides)
{
    const QString strTarget = In("new");
    // boxAnswers feeds the answer to the confirmation box. With 7 nothing is created; with 6,
    // below, the folder is made.
    g.presenter.boxAnswers = {7};
    g->MakeFolder(strTarget, true);
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    // The text is compared exactly, including the missing space before the opening quote.
    EXPECT_EQ(g.presenter.boxes[0].strText, Q("Make new folder\"") + strTarget + Q("\"?"));
    EXPECT_EQ(g.presenter.boxes[0].strTitle, Q("Hourvane"));
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 36u);
    EXPECT_TRUE(Entries(tmp.path()).isEmpty());

    g.presenter.boxes.clear();
    g.presenter.boxAnswers = {6};
    g->MakeFolder(strTarget, true);
    // Only the question shows a box; a successful creation adds no report.
    EXPECT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(Entries(tmp.path()), QStringList{Q("new")});
    EXPECT_TRUE(QFileInfo(strTarget).isDir());
    EXPECT_TRUE(Entries(strTarget).isEmpty());
}

TEST_F(SpecialPathsMakeFolder, NewFolderIsItsOwnersAloneAndAnOldOneKeepsItsMode)
{
    // With the mask at 022, new folders are still 0700, both with and without a question. A folder
    // that already exists keeps its 0755.
    testing_support::UmaskGuard umask(022);
    g->MakeFolder(In("new"), false);
    EXPECT_EQ(testing_support::ModeOf(In("new")), "0700");
    g.presenter.boxAnswers = {6};
    g->MakeFolder(In("asked"), true);
    EXPECT_EQ(testing_support::ModeOf(In("asked")), "0700");

    ASSERT_TRUE(QDir().mkdir(In("old"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    g->MakeFolder(In("old"), false);
    EXPECT_EQ(testing_support::ModeOf(In("old")), "0755");
}

TEST_F(SpecialPathsMakeFolder, WithoutConfirmationCreatesOneFolderQuietly)
{
    // The parent already exists, so one level is created. The new folder must be empty.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(Q("parent")));
    g->MakeFolder(In("parent/child"), false);
    EXPECT_TRUE(QFileInfo(In("parent/child")).isDir());
    EXPECT_TRUE(Entries(In("parent/child")).isEmpty());

    // An existing folder is a refusal of the system, which is not reported.
    g->MakeFolder(In("parent/child"), false);
    EXPECT_TRUE(QFileInfo(In("parent/child")).isDir());

    // A parent reached through a link counts as existing.
    ASSERT_TRUE(QFile::link(In("parent"), In("link")));
    g->MakeFolder(In("link/other"), false);
    EXPECT_TRUE(QFileInfo(In("parent/other")).isDir());
    // None of the three calls above may show a box.
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

} // namespace
