// The build scripts: how many jobs they ask of cmake, what the CI runs, how
// it switches to uid 1000, and what the package installer says it lacks.
// They run from a copy beside stand-ins for cmake, ctest, nproc, unshare, the
// package tools and the program, which only record how they were called.
#include "ScopedGlobal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <optional>

using testing_support::ReadBytes;
using testing_support::WriteBytes;

namespace {

const QByteArray kRecorder = "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"$HV_CALLS\"\n";

class BuildScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString strRoot = m_dir.path();
        ASSERT_TRUE(QDir().mkpath(strRoot + QStringLiteral("/scripts")));
        ASSERT_TRUE(QDir().mkpath(strRoot + QStringLiteral("/bin")));
        ASSERT_TRUE(QDir().mkpath(strRoot + QStringLiteral("/build/tracker")));
        for (const char* pszScript : {"run.sh", "test.sh"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(HV_SOURCE_DIR "/scripts/") + QLatin1String(pszScript),
                                    strRoot + QStringLiteral("/scripts/") + QLatin1String(pszScript)));
        }
        Executable(QStringLiteral("/scripts/install-deps.sh"), "#!/bin/sh\nexit 0\n");
        Executable(QStringLiteral("/build/tracker/Hourvane"), kRecorder);
        Executable(QStringLiteral("/bin/cmake"), kRecorder);
        Executable(QStringLiteral("/bin/ctest"), kRecorder);
        Executable(QStringLiteral("/bin/nproc"), "#!/bin/sh\necho 8\n");
    }

    void Executable(const QString& strName, const QByteArray& content)
    {
        const QString strFile = m_dir.path() + strName;
        WriteBytes(strFile, content);
        QFile::setPermissions(strFile, QFile::permissions(strFile) | QFile::ExeOwner);
    }

    // Runs a script with CMAKE_BUILD_PARALLEL_LEVEL as given (unset for none); the calls it made.
    QStringList Run(const QString& strScript, const std::optional<QString>& level)
    {
        const Ran ran = RunScript(QStringLiteral("scripts/") + strScript, level);
        EXPECT_EQ(ran.intExit, 0) << ran.err.toStdString();
        return ran.calls;
    }

    struct Ran {
        int intExit = -1;
        QStringList calls;
        QByteArray err; // the script's error output
    };
    // Runs a script of the copy, by its path below the copy's root, with
    // its arguments; fnEnv may change its environment last, and bash's
    // options come before the script.
    Ran RunScript(const QString& strPath, const std::optional<QString>& level = {}, const QStringList& slArgs = {},
                  const std::function<void(QProcessEnvironment&)>& fnEnv = {}, const QStringList& slBash = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), m_dir.path() + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("HV_CALLS"), m_dir.path() + QStringLiteral("/calls"));
        env.remove(QStringLiteral("CMAKE_BUILD_PARALLEL_LEVEL"));
        if (level)
            env.insert(QStringLiteral("CMAKE_BUILD_PARALLEL_LEVEL"), *level);
        if (fnEnv)
            fnEnv(env);
        QFile::remove(m_dir.path() + QStringLiteral("/calls"));
        QProcess script;
        script.setProcessEnvironment(env);
        script.start(QStandardPaths::findExecutable(QStringLiteral("bash")),
                     slBash + QStringList{m_dir.path() + u'/' + strPath} + slArgs);
        EXPECT_TRUE(script.waitForFinished(60000)) << script.errorString().toStdString();
        return {script.exitCode(),
                QString::fromUtf8(ReadBytes(m_dir.path() + QStringLiteral("/calls"))).split(u'\n', Qt::SkipEmptyParts),
                script.readAllStandardError()};
    }

    // The project's own copy of a script in the copy, in place of any stand-in.
    void Copy(const QString& strName)
    {
        const QString strCopy = m_dir.path() + u'/' + strName;
        QFile::remove(strCopy);
        ASSERT_TRUE(QFile::copy(QStringLiteral(HV_SOURCE_DIR "/") + strName, strCopy)) << strName.toStdString();
        QFile::setPermissions(strCopy, QFile::permissions(strCopy) | QFile::ExeOwner);
    }

    QTemporaryDir m_dir;
};

} // namespace

// A user on a shared machine limits the build with CMAKE_BUILD_PARALLEL_LEVEL,
// which cmake reads itself; without it the scripts use every processor.
TEST_F(BuildScripts, BuildJobsFollowTheParallelLevel)
{
    const QString kConfigure = QStringLiteral("cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo");
    const QString kConfigureAsan =
        QStringLiteral("cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHV_SANITIZE=ON -DHV_BUILD_TESTS=ON");
    const QString kCtest = QStringLiteral(" --output-on-failure --no-tests=error --parallel 8 --timeout 300");
    struct Case {
        const char* pszName;
        QString strScript;
        std::optional<QString> level;
        QStringList calls;
    };
    const Case cases[] = {
        {"run, no level", QStringLiteral("run.sh"), std::nullopt,
         {kConfigure + QStringLiteral(" -DHV_BUILD_TESTS=OFF"),
          QStringLiteral("cmake --build build --parallel 8 --target Hourvane hv_icon_reader VantaUpdater_ENG vanta_cmdfile"),
          QStringLiteral("Hourvane ")}},
        {"run, level 2", QStringLiteral("run.sh"), QStringLiteral("2"),
         {kConfigure + QStringLiteral(" -DHV_BUILD_TESTS=OFF"),
          QStringLiteral("cmake --build build --target Hourvane hv_icon_reader VantaUpdater_ENG vanta_cmdfile"),
          QStringLiteral("Hourvane ")}},
        {"run, empty level", QStringLiteral("run.sh"), QString(),
         {kConfigure + QStringLiteral(" -DHV_BUILD_TESTS=OFF"),
          QStringLiteral("cmake --build build --parallel 8 --target Hourvane hv_icon_reader VantaUpdater_ENG vanta_cmdfile"),
          QStringLiteral("Hourvane ")}},
        {"test, no level", QStringLiteral("test.sh"), std::nullopt,
         {kConfigure + QStringLiteral(" -DHV_BUILD_TESTS=ON"), kConfigureAsan,
          QStringLiteral("cmake --build build --parallel 8"), QStringLiteral("cmake --build build-asan --parallel 8"),
          QStringLiteral("ctest --test-dir build") + kCtest, QStringLiteral("ctest --test-dir build-asan") + kCtest}},
        {"test, level 3", QStringLiteral("test.sh"), QStringLiteral("3"),
         {kConfigure + QStringLiteral(" -DHV_BUILD_TESTS=ON"), kConfigureAsan, QStringLiteral("cmake --build build"),
          QStringLiteral("cmake --build build-asan"), QStringLiteral("ctest --test-dir build") + kCtest,
          QStringLiteral("ctest --test-dir build-asan") + kCtest}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.strScript, c.level), c.calls) << c.pszName;
}

// CI runs every test as test.sh does, then the end-to-end tests once more as
// the real uid 1000, whatever became of the first run, so a test that needs
// root's rights or the system's pkexec fails there; it fails when either run
// does.
TEST_F(BuildScripts, CiRunsTheEndToEndTestsAgainAsUid1000)
{
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/.ci")));
    Copy(QStringLiteral(".ci/run"));
    const QStringList calls{
        QStringLiteral("test.sh "),
        QStringLiteral("as-uid-1000 ctest --test-dir build --output-on-failure "
                       "--no-tests=error --tests-regex ^(hv|vu)_e2e_tests\\.AllInOneProcess$")};
    struct Case {
        const char* pszName;
        QByteArray testSh;  // how the stand-ins end
        QByteArray asUid1000;
        int intExit;
    };
    const Case cases[] = {
        {"both pass", "exit 0\n", "exit 0\n", 0},
        {"test.sh fails", "exit 1\n", "exit 0\n", 1},
        {"the run as uid 1000 fails", "exit 0\n", "exit 1\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Executable(QStringLiteral("/scripts/test.sh"), kRecorder + c.testSh);
        Executable(QStringLiteral("/.ci/as-uid-1000"), kRecorder + c.asUid1000);
        const Ran ran = RunScript(QStringLiteral(".ci/run"));
        EXPECT_EQ(ran.intExit, c.intExit) << ran.err.toStdString();
        EXPECT_EQ(ran.calls, calls);
    }
}

// Root's descriptors stay root's, and the mounts that open the clone to
// uid 1000 are made in a mount namespace that the script makes itself, so
// that started without one it hides nothing from anyone else. Root brings
// the GoogleTest lists up to date first: uid 1000 may not rewrite them.
TEST_F(BuildScripts, AsUid1000RunsInANamespaceOfItsOwnWithNoneOfItsCallersDescriptors)
{
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/.ci")));
    Copy(QStringLiteral(".ci/as-uid-1000"));
    WriteBytes(m_dir.path() + QStringLiteral("/build/CTestTestfile.cmake"), "# the build\n");
    const QByteArray calls = QFile::encodeName(m_dir.path() + QStringLiteral("/calls"));
    // unshare becomes the command after its options, in the same process.
    Executable(QStringLiteral("/bin/unshare"), kRecorder + "while [ \"$1\" != -- ]; do shift; done\nshift\nexec \"$@\"\n");
    Executable(QStringLiteral("/bin/mount"), kRecorder);
    Executable(QStringLiteral("/bin/chown"), "#!/bin/sh\n[ -d \"$2\" ] && echo \"chown $1 a folder\" >> '" + calls + "'\n");
    // setpriv runs the checks of what uid 1000 may enter as this user, and
    // records the command with the descriptors of the caller's it still has.
    Executable(QStringLiteral("/bin/setpriv"), "#!/bin/sh\n"
                                               "opts=\n"
                                               "while [ \"${1#--}\" != \"$1\" ]; do opts=\"$opts $1\"; shift; done\n"
                                               "[ \"$1\" = test ] && exec \"$@\"\n"
                                               "open=\n"
                                               "for fd in 7 251; do [ -e /proc/$$/fd/$fd ] && open=\"$open $fd\"; done\n"
                                               "echo \"setpriv$opts $* (HOME ${HOME:+set}, caller's descriptors:$open)\" >> '" +
                                                   calls + "'\n");
    const QString strScript = m_dir.path() + QStringLiteral("/.ci/as-uid-1000");
    const QStringList slCommand{QStringLiteral("ctest"), QStringLiteral("--test-dir"), QStringLiteral("build")};
    const QStringList expected{
        QStringLiteral("unshare --mount --propagation private -- ") + strScript + QStringLiteral(" ctest --test-dir build"),
        QStringLiteral("ctest --test-dir build --show-only"),
        QStringLiteral("mount -t tmpfs -o mode=0755,uid=1000,gid=1000 tmpfs build/Testing"),
        QStringLiteral("chown 1000:1000 a folder"),
        QStringLiteral("setpriv --reuid=1000 --regid=1000 --clear-groups ctest --test-dir build (HOME set, caller's "
                       "descriptors:)"),
    };
    struct Case {
        const char* pszName;
        QStringList slBash;
        std::function<void(QProcessEnvironment&)> fnEnv;
    };
    const Case cases[] = {
        {"plainly", {}, {}},
        // A pipe of root's at 251 once reached the tests of uid 1000.
        {"with descriptors 7 and 251 open",
         {QStringLiteral("-c"), QStringLiteral("exec 7</dev/null 251</dev/null; exec \"$0\" \"$@\"")},
         {}},
        // A stray mark from the caller's environment does not stand for a namespace.
        {"with a mark of its own in the environment", {},
         [](QProcessEnvironment& env) { env.insert(QStringLiteral("HV_AS_UID_1000_NS"), QStringLiteral("1")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const Ran ran = RunScript(QStringLiteral(".ci/as-uid-1000"), {}, slCommand, c.fnEnv, c.slBash);
        EXPECT_EQ(ran.intExit, 0) << ran.err.toStdString();
        EXPECT_EQ(ran.calls, expected);
    }
}

// Without sudo a user cannot install what is missing: the script names it
// and says who can, instead of failing on a missing sudo.
TEST_F(BuildScripts, InstallDepsNamesWhatIsMissingAndWhoCanInstallIt)
{
    Copy(QStringLiteral("scripts/install-deps.sh"));
    // Only the stand-ins and the few tools the script uses are on its path.
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/tools")));
    for (const char* pszTool : {"grep", "basename"}) {
        const QString strTool = QStandardPaths::findExecutable(QLatin1String(pszTool));
        ASSERT_FALSE(strTool.isEmpty()) << pszTool;
        ASSERT_TRUE(QFile::link(strTool, m_dir.path() + QStringLiteral("/tools/") + QLatin1String(pszTool)));
    }
    // Installed but for the packages in HV_MISSING.
    Executable(QStringLiteral("/bin/dpkg-query"), "#!/bin/sh\n"
                                                  "for p in $HV_MISSING; do [ \"$p\" = \"$3\" ] && exit 1; done\n"
                                                  "printf 'install ok installed'\n");
    Executable(QStringLiteral("/bin/apt-get"), kRecorder);
    const QString strInstall = QStringLiteral("apt-get install -y -qq --no-install-recommends xvfb jwm");
    struct Case {
        const char* pszName;
        int intUid;
        bool fSudo;
        QByteArray missing;
        int intExit;
        QStringList calls;
        QByteArray out, err;
    };
    const Case cases[] = {
        {"a user without sudo", 1000, false, "jwm xvfb", 1, {}, "",
         "install-deps.sh: missing packages: xvfb jwm\n"
         "install-deps.sh: there is no sudo here: run this script as root to install them\n"},
        {"a user with sudo", 1000, true, "jwm xvfb", 0,
         {QStringLiteral("sudo apt-get update -qq"), QStringLiteral("sudo ") + strInstall},
         "install-deps.sh: installing xvfb jwm\n", ""},
        {"root without sudo", 0, false, "jwm xvfb", 0, {QStringLiteral("apt-get update -qq"), strInstall},
         "install-deps.sh: installing xvfb jwm\n", ""},
        {"a user without sudo, nothing missing", 1000, false, "", 0, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Executable(QStringLiteral("/bin/id"), "#!/bin/sh\necho " + QByteArray::number(c.intUid) + "\n");
        QFile::remove(m_dir.path() + QStringLiteral("/bin/sudo"));
        if (c.fSudo)
            Executable(QStringLiteral("/bin/sudo"), kRecorder);
        QProcess script;
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), m_dir.path() + QStringLiteral("/bin:") + m_dir.path() + QStringLiteral("/tools"));
        env.insert(QStringLiteral("HV_CALLS"), m_dir.path() + QStringLiteral("/calls"));
        env.insert(QStringLiteral("HV_MISSING"), QString::fromLatin1(c.missing));
        QFile::remove(m_dir.path() + QStringLiteral("/calls"));
        script.setProcessEnvironment(env);
        script.start(QStandardPaths::findExecutable(QStringLiteral("bash")),
                     {m_dir.path() + QStringLiteral("/scripts/install-deps.sh")});
        ASSERT_TRUE(script.waitForFinished(60000));
        EXPECT_EQ(script.exitCode(), c.intExit);
        EXPECT_EQ(script.readAllStandardOutput(), c.out);
        EXPECT_EQ(script.readAllStandardError(), c.err);
        EXPECT_EQ(QString::fromUtf8(ReadBytes(m_dir.path() + QStringLiteral("/calls"))).split(u'\n', Qt::SkipEmptyParts),
                  c.calls);
    }
}
