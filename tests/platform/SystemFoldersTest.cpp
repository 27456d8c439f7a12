/*
 * Checks the platform's folder lookup, its registry shim and the current user name against a
 * temporary home. Each test points HOME and the XDG config, data and cache variables into a fresh
 * temporary folder and builds the expected paths from those same variables. The documents cases
 * first place folders, plain files, dead links and a user-dirs.dirs file under that home. They
 * then check which folder CreateSystemFolders picks, that a second start finds the same one, and
 * that nothing in the way was removed. The registry cases compare fixed string reads.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestEnv.h"

#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/UserInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace platform;
using testing_support::EnvGuard;

namespace {


// A home of its own for every test, with the XDG folders inside it.
class SystemFoldersHome : public ::testing::Test {
protected:
    // Points every folder the code consults into the temporary home, so results never depend on
    // the real user's folders.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        const QByteArray root = m_home.path().toLocal8Bit();
        m_env.Set("HOME", root);
        m_env.Set("XDG_CONFIG_HOME", root + "/.config");
        m_env.Set("XDG_DATA_HOME", root + "/.local/share");
        m_env.Set("XDG_CACHE_HOME", root + "/.cache");
    }

    QTemporaryDir m_home;
    EnvGuard m_env;
};

QString Home()
{
    return qEnvironmentVariable("HOME");
}

QString ConfigHome()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}

// Creates the config folder if needed and replaces any earlier user-dirs.dirs content.
void WriteUserDirs(const QByteArray& content)
{
    ASSERT_TRUE(QDir().mkpath(ConfigHome()));
    QFile file(ConfigHome() + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

struct DocumentsCase {
    const char* pszName;
    QStringList slFolders;   // created below HOME
    QStringList slFiles;     // plain files below HOME
    QStringList slDeadLinks; // links to nothing below HOME
    QByteArray userDirs;     // content of user-dirs.dirs, none when empty
    const char* pszExpected; // below HOME; "" is HOME itself
    friend void PrintTo(const DocumentsCase& c, std::ostream* os) { *os << c.pszName; }
};

class SystemFoldersDocuments : public SystemFoldersHome, public ::testing::WithParamInterface<DocumentsCase> {};

// Setup runs in a fixed order: folders, files, dead links, then user-dirs.dirs. For example, in
// "documents is a file: the desktop", Documents is a plain file and Desktop exists, so Desktop is
// expected.
TEST_P(SystemFoldersDocuments, AreMadeWhenMissingElseDesktopThenHome)
{
    const DocumentsCase& c = GetParam();
    for (const QString& strFolder : c.slFolders)
        ASSERT_TRUE(QDir(Home()).mkpath(strFolder));
    for (const QString& strFile : c.slFiles) {
        QFile file(Home() + u'/' + strFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const QString& strLink : c.slDeadLinks)
        ASSERT_TRUE(QFile::link(Home() + QStringLiteral("/gone"), Home() + u'/' + strLink));
    if (!c.userDirs.isEmpty())
        WriteUserDirs(c.userDirs);
    // An empty expected path stands for HOME itself; otherwise the path is relative to HOME.
    const QString strExpected = *c.pszExpected ? Home() + u'/' + QString::fromUtf8(c.pszExpected) : Home();
    EXPECT_EQ(CreateSystemFolders()->ShellFolder(csidl::Personal), strExpected);
    EXPECT_TRUE(QFileInfo(strExpected).isDir());
    // The next start finds the same folder.
    EXPECT_EQ(CreateSystemFolders()->ShellFolder(csidl::Personal), strExpected);
    // What stood in the documents folder's place is left as it was.
    for (const QString& strFile : c.slFiles)
        EXPECT_TRUE(QFileInfo(Home() + u'/' + strFile).isFile()) << strFile;
    for (const QString& strLink : c.slDeadLinks)
        EXPECT_TRUE(QFileInfo(Home() + u'/' + strLink).isSymLink()) << strLink;
    EXPECT_FALSE(QFileInfo::exists(Home() + QStringLiteral("/gone")));
}

// In "user-dirs documents below a file: the desktop", $HOME/plain/Docs cannot be made because
// plain is a file, so Desktop is used. In "user-dirs desktop stands in", Documents is a file, and
// the user-dirs desktop Schreibtisch wins over Desktop. The comment line in that file does not
// stop the entry below it being read.
INSTANTIATE_TEST_SUITE_P(
    Table, SystemFoldersDocuments,
    ::testing::Values(
        DocumentsCase{"documents", {"Documents", "Desktop"}, {}, {}, {}, "Documents"},
        DocumentsCase{"missing documents are made", {}, {}, {}, {}, "Documents"},
        DocumentsCase{"missing documents are made, not replaced by the desktop", {"Desktop"}, {}, {}, {},
                      "Documents"},
        DocumentsCase{"documents is a file: the desktop", {"Desktop"}, {"Documents"}, {}, {}, "Desktop"},
        DocumentsCase{"documents is a file: home", {}, {"Documents"}, {}, {}, ""},
        DocumentsCase{"documents is a dead link: home", {}, {}, {"Documents"}, {}, ""},
        DocumentsCase{"user-dirs documents", {"Docs", "Documents"}, {}, {}, "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n",
                      "Docs"},
        DocumentsCase{"user-dirs documents missing are made", {"Documents", "Desktop"}, {}, {},
                      "XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n", "Missing"},
        DocumentsCase{"user-dirs documents made with their parents", {}, {}, {},
                      "XDG_DOCUMENTS_DIR=\"$HOME/my/own/Docs\"\n", "my/own/Docs"},
        DocumentsCase{"user-dirs documents below a file: the desktop", {"Desktop"}, {"plain"}, {},
                      "XDG_DOCUMENTS_DIR=\"$HOME/plain/Docs\"\n", "Desktop"},
        DocumentsCase{"user-dirs desktop stands in", {"Schreibtisch", "Desktop"}, {"Documents"}, {},
                      "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
                      "Schreibtisch"}));

// A path without $HOME in user-dirs.dirs is expected back exactly as written, outside HOME.
TEST_F(SystemFoldersHome, UserDirsDocumentsWithAbsolutePath)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    WriteUserDirs("XDG_DOCUMENTS_DIR=\"" + elsewhere.path().toUtf8() + "\"\n");
    EXPECT_EQ(CreateSystemFolders()->ShellFolder(csidl::Personal), elsewhere.path());
}

// AppData is the config home itself and InternetCache the cache home. Startup, Programs and Fonts
// sit below the config or data home.
TEST_F(SystemFoldersHome, FoldersFollowXdg)
{
    const auto folders = CreateSystemFolders();
    const QString strData = qEnvironmentVariable("XDG_DATA_HOME");
    EXPECT_EQ(folders->ShellFolder(csidl::AppData), ConfigHome());
    EXPECT_EQ(folders->ShellFolder(csidl::DesktopDirectory), Home() + QStringLiteral("/Desktop"));
    EXPECT_EQ(folders->ShellFolder(csidl::Startup), ConfigHome() + QStringLiteral("/autostart"));
    EXPECT_EQ(folders->ShellFolder(csidl::Programs), strData + QStringLiteral("/applications"));
    EXPECT_EQ(folders->ShellFolder(csidl::Fonts), strData + QStringLiteral("/fonts"));
    EXPECT_EQ(folders->ShellFolder(csidl::InternetCache), qEnvironmentVariable("XDG_CACHE_HOME"));
    EXPECT_EQ(folders->HomeFolder(), Home());
}

// Without XDG_CONFIG_HOME, AppData falls back to HOME/.config.
TEST_F(SystemFoldersHome, AppDataWithoutXdgConfigHomeIsDotConfig)
{
    m_env.Unset("XDG_CONFIG_HOME");
    EXPECT_EQ(CreateSystemFolders()->ShellFolder(csidl::AppData), Home() + QStringLiteral("/.config"));
}

// Known folders with no mapping and out-of-range numbers such as 999 and -1 all give std::nullopt.
TEST_F(SystemFoldersHome, UnknownFoldersGiveNothing)
{
    const auto folders = CreateSystemFolders();
    for (int intCsidl : {csidl::Cookies, csidl::Favorites, csidl::SendTo, csidl::PrintHood,
                         csidl::CommonDesktopDirectory, 999, -1})
        EXPECT_EQ(folders->ShellFolder(intCsidl), std::nullopt) << "csidl " << intCsidl;
}

TEST_F(SystemFoldersHome, TempFolderFollowsTmpdir)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // TMPDIR is expected back as the temporary folder unchanged.
    m_env.Set("TMPDIR", tmp.path().toLocal8Bit());
    EXPECT_EQ(CreateSystemFolders()->TempFolder(), tmp.path());
}

TEST_F(SystemFoldersHome, ProgramFileIsTheRunningBinary)
{
    const QString strProgram = CreateSystemFolders()->ProgramFile();
    EXPECT_TRUE(QFileInfo(strProgram).isAbsolute());
    // Compared with the canonical path, so links in the binary's path are resolved.
    EXPECT_EQ(strProgram, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

struct RegistryCase {
    const char* pszName;
    RegRoot root;
    QString strKey;
    const char* pszValueName;
    bool fKeyOpened;
    QString strValue; // "~" stands for HOME
    friend void PrintTo(const RegistryCase& c, std::ostream* os) { *os << c.pszName; }
};

class SystemFoldersRegistry : public SystemFoldersHome, public ::testing::WithParamInterface<RegistryCase> {};

// A leading "~" in the expected value is replaced by HOME, so "~/Desktop" becomes HOME/Desktop.
TEST_P(SystemFoldersRegistry, ShimAnswers)
{
    const RegistryCase& c = GetParam();
    const RegRead read = CreateRegistry()->ReadString(c.root, c.strKey, QString::fromUtf8(c.pszValueName));
    EXPECT_EQ(read.fKeyOpened, c.fKeyOpened);
    QString strExpected = c.strValue;
    if (strExpected.startsWith(u'~'))
        strExpected.replace(0, 1, Home());
    EXPECT_EQ(read.strValue, strExpected);
}

// Key and value names match regardless of case. A known key with an unknown value is opened but
// gives an empty string. A known key under the wrong root, an unknown key or an empty one is not
// opened at all.
INSTANTIATE_TEST_SUITE_P(
    Table, SystemFoldersRegistry,
    ::testing::Values(
        RegistryCase{"program files", RegRoot::LocalMachine, kRegKeyCurrentVersion, "ProgramFilesDir", true,
                     QStringLiteral("/usr/bin")},
        RegistryCase{"common files", RegRoot::LocalMachine, kRegKeyCurrentVersion, "CommonFilesDir", true,
                     QStringLiteral("/usr/share")},
        RegistryCase{"key and name ignore case", RegRoot::LocalMachine, kRegKeyCurrentVersion.toUpper(),
                     "programfilesdir", true, QStringLiteral("/usr/bin")},
        RegistryCase{"missing value", RegRoot::LocalMachine, kRegKeyCurrentVersion, "ProgramW6432Dir", true, {}},
        RegistryCase{"desktop", RegRoot::CurrentUser, kRegKeyShellFolders, "Desktop", true,
                     QStringLiteral("~/Desktop")},
        RegistryCase{"shell folders under HKLM", RegRoot::LocalMachine, kRegKeyShellFolders, "Desktop", false, {}},
        RegistryCase{"current version under HKCU", RegRoot::CurrentUser, kRegKeyCurrentVersion, "ProgramFilesDir",
                     false, {}},
        RegistryCase{"unknown key", RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Hourvane"), "Path", false, {}},
        RegistryCase{"empty key", RegRoot::CurrentUser, QString(), "Desktop", false, {}}));

// The registry's Desktop value follows user-dirs.dirs, so it gives the Bureau folder rather than
// HOME/Desktop.
TEST_F(SystemFoldersHome, RegistryDesktopFollowsUserDirs)
{
    ASSERT_TRUE(QDir(Home()).mkpath(QStringLiteral("Bureau")));
    WriteUserDirs("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(CreateRegistry()->ReadString(RegRoot::CurrentUser, kRegKeyShellFolders, QStringLiteral("Desktop")).strValue,
              Home() + QStringLiteral("/Bureau"));
}

// The name must be present, non-empty and free of a trailing newline.
TEST(SystemFoldersUser, CurrentUserNameIsKnown)
{
    const auto name = CurrentUserName();
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->isEmpty());
    EXPECT_FALSE(name->contains(u'\n'));
}

} // namespace
