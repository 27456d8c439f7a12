// Real starts through the Linux launcher: arguments, errors, no zombie, no
// descriptor of ours in the started program.
#include "QtPrinters.h"

#include "platform/CommandLine.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A script at strScript that writes its arguments, one per line, and the open
// descriptors that a program it starts inherits, into files beside it.
void WriteRecorderAt(const QString& strScript)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(strScript).path()));
    QFile file(strScript);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n"
               "out=\"$(dirname \"$0\")\"\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out/args.tmp\"\n"
               "exec > \"$out/fds.tmp\"\n"
               "ls -1 /proc/self/fd\n"
               "exec > /dev/null\n"
               "mv \"$out/fds.tmp\" \"$out/fds\"; mv \"$out/args.tmp\" \"$out/args\"\n"
               "exit 7\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString WriteRecorder(const QTemporaryDir& dir)
{
    const QString strScript = dir.filePath(QStringLiteral("rec order.sh"));
    WriteRecorderAt(strScript);
    return strScript;
}

QByteArray WaitForFile(const QString& strFile)
{
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(strFile) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile file(strFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ProcessLauncher, StartsWithArgumentsAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString strScript = WriteRecorder(dir);
    // A descriptor of ours without close-on-exec: the program must not get it.
    const int leak = open("/dev/null", O_RDONLY);
    ASSERT_GE(leak, 0);

    auto launcher = platform::CreateProcessLauncher();
    const auto result = launcher->Start(u'"' + strScript + QStringLiteral("\" /silentchk \"a b\" /nochkmods"), 1);
    close(leak);
    ASSERT_TRUE(result.fStarted);
    EXPECT_EQ(WaitForFile(dir.filePath(QStringLiteral("args"))), QByteArray("/silentchk\na b\n/nochkmods\n"));
    // Standard descriptors and the one ls reads its list with; nothing of ours.
    const QByteArray fds = WaitForFile(dir.filePath(QStringLiteral("fds")));
    for (const QByteArray& fd : fds.split('\n')) {
        if (!fd.isEmpty()) {
            EXPECT_LE(fd.toInt(), 3) << fds.toStdString();
        }
    }
    // No child of ours is left to reap.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(ProcessLauncher, EnvironmentAdditionsReachOnlyTheStartedProgram)
{
    QTemporaryDir dir;
    const QString strScript = dir.filePath(QStringLiteral("env.sh"));
    QFile file(strScript);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n"
               "out=\"$(dirname \"$0\")\"\n"
               "printf '%s|%s|%s\\n' \"${HV_TEST_ADDED-unset}\" \"$HV_TEST_REPLACED\" \"$HOME\" > \"$out/env.tmp\"\n"
               "mv \"$out/env.tmp\" \"$out/env-$1\"\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HV_TEST_REPLACED", "ours");
    const QByteArray home = qgetenv("HOME");

    auto launcher = platform::CreateProcessLauncher();
    ASSERT_TRUE(launcher
                    ->Start(u'"' + strScript + QStringLiteral("\" with"), 1,
                            {{QStringLiteral("HV_TEST_ADDED"), QStringLiteral("1")},
                             {QStringLiteral("HV_TEST_REPLACED"), QStringLiteral("theirs")}})
                    .fStarted);
    EXPECT_EQ(WaitForFile(dir.filePath(QStringLiteral("env-with"))), "1|theirs|" + home + "\n");
    // Our own environment is as it was.
    EXPECT_FALSE(qEnvironmentVariableIsSet("HV_TEST_ADDED"));
    EXPECT_EQ(qgetenv("HV_TEST_REPLACED"), QByteArray("ours"));

    // Without additions the program inherits ours as it is.
    ASSERT_TRUE(launcher->Start(u'"' + strScript + QStringLiteral("\" without"), 1).fStarted);
    EXPECT_EQ(WaitForFile(dir.filePath(QStringLiteral("env-without"))), "unset|ours|" + home + "\n");
}

TEST(ProcessLauncher, FailuresCarryTheSystemErrorNumber)
{
    QTemporaryDir dir;
    auto launcher = platform::CreateProcessLauncher();
    auto missing = launcher->Start(u'"' + dir.filePath(QStringLiteral("nothing here")) + u'"', 1);
    EXPECT_FALSE(missing.fStarted);
    EXPECT_EQ(missing.intErrorCode, ENOENT);

    const QString strPlain = dir.filePath(QStringLiteral("not-executable"));
    QFile file(strPlain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
    file.close();
    auto denied = launcher->Start(strPlain, 1);
    EXPECT_FALSE(denied.fStarted);
    EXPECT_EQ(denied.intErrorCode, EACCES);

    EXPECT_FALSE(launcher->Start(QStringLiteral("   "), 1).fStarted);
    EXPECT_FALSE(launcher->StartAndWait(strPlain).fStarted);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(ProcessLauncher, WaitingStartGivesTheExitCode)
{
    QTemporaryDir dir;
    const QString strScript = WriteRecorder(dir);
    auto launcher = platform::CreateProcessLauncher();
    const auto result = launcher->StartAndWait(u'"' + strScript + QStringLiteral("\" x"));
    ASSERT_TRUE(result.fStarted);
    EXPECT_EQ(result.intExitCode, 7);
    // It has ended: its files are there at once.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("args"))));
}

TEST(ProcessLauncher, UnquotedProgramWithBlanksRunsAsOnWindows)
{
    QTemporaryDir dir;
    // "my" is a folder, not a program: the next blank is tried.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("my")));
    const QString strScript = dir.filePath(QStringLiteral("my tools/rec order.sh"));
    WriteRecorderAt(strScript);
    auto launcher = platform::CreateProcessLauncher();
    const auto result = launcher->Start(strScript, 1);
    ASSERT_TRUE(result.fStarted) << result.intErrorCode;
    EXPECT_EQ(WaitForFile(dir.filePath(QStringLiteral("my tools/args"))), QByteArray());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("my tools/args"))));

    // Arguments after the program, split by the Windows rules.
    const auto waited = launcher->StartAndWait(strScript + QStringLiteral(R"( /x "a b" c\"d)"));
    ASSERT_TRUE(waited.fStarted) << waited.intErrorCode;
    EXPECT_EQ(waited.intExitCode, 7);
    QFile args(dir.filePath(QStringLiteral("my tools/args")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), QByteArray("/x\na b\nc\"d\n"));
}

TEST(ProcessLauncher, QuotesInsidePathsDoNotBreakTheSplit)
{
    QTemporaryDir dir;
    const QString strFolder = dir.filePath(QStringLiteral(R"(say "hi" it's)"));
    const QString strScript = strFolder + QStringLiteral("/rec.sh");
    WriteRecorderAt(strScript);
    const QString strArgs = strFolder + QStringLiteral("/args");
    auto launcher = platform::CreateProcessLauncher();

    // Unquoted, as a program without arguments is passed.
    const auto bare = launcher->StartAndWait(strScript);
    ASSERT_TRUE(bare.fStarted) << bare.intErrorCode;
    EXPECT_EQ(WaitForFile(strArgs), QByteArray());
    ASSERT_TRUE(QFile::remove(strArgs));

    // Quoted, with an argument that is a path holding quotes too.
    const QString strData = strFolder + QStringLiteral(R"(/my "data"\)");
    const auto quoted =
        launcher->StartAndWait(u'"' + strScript + QStringLiteral("\" ") + platform::QuoteWindowsArgument(strData) +
                               QStringLiteral(" /nochkmods"));
    ASSERT_TRUE(quoted.fStarted) << quoted.intErrorCode;
    EXPECT_EQ(WaitForFile(strArgs), strData.toUtf8() + "\n/nochkmods\n");
}
