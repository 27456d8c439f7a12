// The build scripts: how many jobs they ask of cmake, and what the CI runs.
// They run from a copy beside stand-ins for cmake, ctest, nproc, unshare, the
// package installer and the program, which only record how they were called.
#include "ScopedGlobal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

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
    // Runs a script of the copy, by its path below the copy's root.
    Ran RunScript(const QString& strPath, const std::optional<QString>& level = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), m_dir.path() + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("HV_CALLS"), m_dir.path() + QStringLiteral("/calls"));
        env.remove(QStringLiteral("CMAKE_BUILD_PARALLEL_LEVEL"));
        if (level)
            env.insert(QStringLiteral("CMAKE_BUILD_PARALLEL_LEVEL"), *level);
        QFile::remove(m_dir.path() + QStringLiteral("/calls"));
        QProcess script;
        script.setProcessEnvironment(env);
        script.start(QStringLiteral("bash"), {m_dir.path() + u'/' + strPath});
        EXPECT_TRUE(script.waitForFinished(60000)) << script.errorString().toStdString();
        return {script.exitCode(),
                QString::fromUtf8(ReadBytes(m_dir.path() + QStringLiteral("/calls"))).split(u'\n', Qt::SkipEmptyParts),
                script.readAllStandardError()};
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
    ASSERT_TRUE(QFile::copy(QStringLiteral(HV_SOURCE_DIR "/.ci/run"), m_dir.path() + QStringLiteral("/.ci/run")));
    const QStringList calls{
        QStringLiteral("test.sh "),
        QStringLiteral("unshare --mount .ci/as-uid-1000 ctest --test-dir build --output-on-failure "
                       "--no-tests=error --tests-regex ^(hv|vu)_e2e_tests\\.AllInOneProcess$")};
    struct Case {
        const char* pszName;
        QByteArray testSh;  // how the stand-ins end
        QByteArray unshare;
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
        Executable(QStringLiteral("/bin/unshare"), kRecorder + c.unshare);
        const Ran ran = RunScript(QStringLiteral(".ci/run"));
        EXPECT_EQ(ran.intExit, c.intExit) << ran.err.toStdString();
        EXPECT_EQ(ran.calls, calls);
    }
}
