// Real starts through the Linux launcher: arguments, errors, no zombie, no
// descriptor of ours in the started program.
#include "QtPrinters.h"

#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A script that writes its arguments, one per line, and the open descriptors
// that a program it starts inherits.
QString WriteRecorder(const QTemporaryDir& dir)
{
    const QString strScript = dir.filePath(QStringLiteral("rec order.sh"));
    QFile file(strScript);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n"
               "out=\"$(dirname \"$0\")\"\n"
               "for a in \"$@\"; do echo \"$a\"; done > \"$out/args.tmp\"\n"
               "exec > \"$out/fds.tmp\"\n"
               "ls -1 /proc/self/fd\n"
               "exec > /dev/null\n"
               "mv \"$out/fds.tmp\" \"$out/fds\"; mv \"$out/args.tmp\" \"$out/args\"\n"
               "exit 7\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
