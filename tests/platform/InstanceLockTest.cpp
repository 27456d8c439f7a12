/*
 * Tests a per-user, per-program single-instance lock. Acquire answers Acquired, AlreadyRunning or
 * Failed, and LockFilePath names the file that marks a held lock. Release or the destructor
 * removes that file. The tests write lock files by hand in the same three-line layout QLockFile
 * uses, to check how a lock is judged. A file whose pid is dead is taken over. A file whose owner
 * is alive still blocks, however old. An ownerless file blocks only while young. Another process
 * holding the lock is simulated by starting this same test binary again. The remaining tests cover
 * the temp-folder fallback and the failure reason.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestEnv.h"

#include "platform/InstanceLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

using platform::InstanceLock;
using Outcome = InstanceLock::Outcome;

using testing_support::EnvGuard;

namespace {


// A program path of its own for every test, so tests never share a lock.
QString ProgramName()
{
    // The running test's name becomes a folder in the path, so each test computes a program path
    // no other test uses, and so a lock file of its own.
    return QStringLiteral("/opt/Hourvane/%1/Hourvane")
        .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
}

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    // A file that cannot be opened reads as empty bytes, the same as an empty file, so a caller
    // checking a prefix fails on either.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A lock file as QLockFile writes it: pid, program name, host name.
void WriteLockFile(const QString& strPath, qint64 pid)
{
    QFile file(strPath);
    // ASSERT_TRUE in a void helper returns only from the helper; the calling test then goes on
    // with whatever file exists.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray appName = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    // Three newline-ended lines: the given pid, the running binary's file name and this host's
    // name, so only the pid differs from what this process would write itself.
    file.write(QByteArray::number(pid) + '\n' + appName + '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
}

TEST(InstanceLock, SecondCopyFindsItRunningUntilReleased)
{
    const QString strName = ProgramName();
    InstanceLock first;
    // ASSERT stops the test here, because every later check assumes first holds the lock.
    ASSERT_EQ(first.Acquire(strName), Outcome::Acquired);
    EXPECT_TRUE(QFileInfo::exists(InstanceLock::LockFilePath(strName)));
    {
        InstanceLock second;
        // A second object in the same process is refused just like a second program;
        // AlreadyRunning is not a failure, so no reason text is set.
        EXPECT_EQ(second.Acquire(strName), Outcome::AlreadyRunning);
        EXPECT_EQ(second.FailureReason(), QString());
    }
    // The refused copy left the lock alone.
    EXPECT_TRUE(QFileInfo::exists(InstanceLock::LockFilePath(strName)));
    // Release deletes the file, which the refused object's destructor at the closing brace above
    // did not do.
    first.Release();
    EXPECT_FALSE(QFileInfo::exists(InstanceLock::LockFilePath(strName)));
    InstanceLock third;
    EXPECT_EQ(third.Acquire(strName), Outcome::Acquired);
}

TEST(InstanceLock, DestructorReleases)
{
    const QString strName = ProgramName();
    {
        InstanceLock first;
        ASSERT_EQ(first.Acquire(strName), Outcome::Acquired);
    }
    InstanceLock second;
    // Leaving the scope ran first's destructor, which freed the name just as Release does.
    EXPECT_EQ(second.Acquire(strName), Outcome::Acquired);
}

TEST(InstanceLock, DifferentNamesAreIndependent)
{
    const QString strName = ProgramName();
    const QString strOther = QStringLiteral("/opt/Hourvane/Updater/VantaUpdater_ENG");
    // Two program paths map to two different files, so holding one lock never blocks the other.
    EXPECT_NE(InstanceLock::LockFilePath(strName), InstanceLock::LockFilePath(strOther));
    InstanceLock a;
    InstanceLock b;
    EXPECT_EQ(a.Acquire(strName), Outcome::Acquired);
    EXPECT_EQ(b.Acquire(strOther), Outcome::Acquired);
}

TEST(InstanceLock, LivesInRuntimeFolderPerUser)
{
    const QString strName = ProgramName();
    const QString strPath = InstanceLock::LockFilePath(strName);
    // The file sits directly in XDG_RUNTIME_DIR as this test process sees it.
    EXPECT_EQ(QFileInfo(strPath).path(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    // The name is a fixed prefix, the numeric user id and sixteen lower-case hex digits; for user
    // 1000 the prefix is followed by -1000-.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Hourvane-%1-[0-9a-f]{16}\\.lock$").arg(getuid()))
                    .match(QFileInfo(strPath).fileName())
                    .hasMatch())
        << strPath;
    // Asked again for the same program path, LockFilePath gives the same path, so a copy computing
    // it later finds the same file.
    EXPECT_EQ(InstanceLock::LockFilePath(strName), strPath);
}

TEST(InstanceLock, LockOfDeadProcessDoesNotBlock)
{
    const QString strName = ProgramName();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // _exit ends the child at once, skipping atexit handlers and stdio flushing, so the forked
    // copy of the test runner does no teardown and writes no duplicate output.
    if (pid == 0)
        _exit(0);
    int status = 0;
    // Reaping the child leaves its pid naming no living process (barring reuse), rather than a
    // zombie that would still count as existing.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    const QString strPath = InstanceLock::LockFilePath(strName);
    WriteLockFile(strPath, pid);
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(strName), Outcome::Acquired);
    // Acquire took over the lock of the dead pid and rewrote it: the file now starts with this
    // process's pid and a newline.
    EXPECT_TRUE(ReadAll(strPath).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
}

TEST(InstanceLock, OldLockOfLivingOwnerStillBlocks)
{
    const QString strName = ProgramName();
    // Our own pid: the owner is alive, only the file is old. Qt would call it
    // stale after 30 s by default; a copy running for days must still count.
    const QString strPath = InstanceLock::LockFilePath(strName);
    // Our own pid keeps the recorded owner alive for the whole test.
    WriteLockFile(strPath, QCoreApplication::applicationPid());
    {
        QFile file(strPath);
        // setFileTime needs an open file; ReadWrite opens it without truncating the three lines.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    InstanceLock lock;
    // Although the lock is an hour old, its owner is alive, so it still blocks, and the refused
    // Acquire leaves the file in place.
    EXPECT_EQ(lock.Acquire(strName), Outcome::AlreadyRunning);
    EXPECT_TRUE(QFileInfo::exists(strPath));
}

TEST(InstanceLock, LockFileWithoutOwnerBlocksOnlyWhileFresh)
{
    // A copy that died between creating the file and writing its owner.
    const QString strName = ProgramName();
    const QString strPath = InstanceLock::LockFilePath(strName);
    {
        QFile file(strPath);
        // An empty file has no pid to test, so only its age can decide.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    InstanceLock fresh;
    // Just created, it counts as a copy that is still starting up.
    EXPECT_EQ(fresh.Acquire(strName), Outcome::AlreadyRunning);
    {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Back-dated by 60 s, the same ownerless file is taken over; whatever age still counts as
        // fresh lies below that.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime));
    }
    InstanceLock later;
    EXPECT_EQ(later.Acquire(strName), Outcome::Acquired);
}

// The same test binary, started again, acts as a second copy of the program.
constexpr char kProbeVar[] = "HV_LOCK_PROBE_RUNTIME";

TEST(InstanceLock, OtherProcessHoldsItUntilItCrashes)
{
    const QString strName = ProgramName();
    // In the child run, the probe variable carries the parent's runtime folder, which the child
    // puts into XDG_RUNTIME_DIR so that both processes compute the same lock path.
    if (qEnvironmentVariableIsSet(kProbeVar)) {
        qputenv("XDG_RUNTIME_DIR", qgetenv(kProbeVar));
        InstanceLock lock;
        const Outcome o = lock.Acquire(strName);
        // The outcome is printed as its integer value; the flush pushes it through the pipe now,
        // since the child never exits on its own.
        std::printf("probe:%d\n", int(o));
        std::fflush(stdout);
        for (int i = 0; i < 600; ++i) // killed by the parent long before
            QThread::msleep(100);
        return;
    }
    // The killed child cannot clean up its temporary home; ours takes it along.
    QTemporaryDir childTmp;
    ASSERT_TRUE(childTmp.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kProbeVar), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    // TMPDIR points at a folder this process owns, so whatever the killed child leaves in its temp
    // folder is removed with childTmp.
    env.insert(QStringLiteral("TMPDIR"), childTmp.path());
    QProcess child;
    testing_support::StartCurrentTestAgain(child, env);
    ASSERT_TRUE(child.waitForStarted());
    // The guard kills and reaps the child on every way out of the test, including a failed ASSERT
    // below, so no probe outlives it.
    const auto stopChild = qScopeGuard([&] {
        child.kill();
        child.waitForFinished();
    });
    QByteArray out;
    // Output may hold test-runner lines before the probe, so reading continues until a complete
    // probe line has arrived; 30 s of silence ends the loop and lets the assertion below show what
    // came.
    while (!out.contains("probe:") || !out.endsWith('\n')) {
        if (!child.waitForReadyRead(30000))
            break;
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains(QByteArray("probe:") + QByteArray::number(int(Outcome::Acquired)) + '\n')) << out.constData();

    InstanceLock lock;
    // While the child holds the lock, this process is refused.
    EXPECT_EQ(lock.Acquire(strName), Outcome::AlreadyRunning);

    // kill sends SIGKILL, so the child's InstanceLock destructor never runs and its file stays
    // behind; Acquire must still find the owner dead and take over.
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_TRUE(QFileInfo::exists(InstanceLock::LockFilePath(strName)));
    EXPECT_EQ(lock.Acquire(strName), Outcome::Acquired);
}

TEST(InstanceLock, WithoutRuntimeFolderUsesTempWithUserId)
{
    const QString strName = ProgramName();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    EnvGuard env;
    // QDir::tempPath reads TMPDIR on Unix, so the fallback lands inside this temporary folder.
    env.Set("TMPDIR", tmp.path().toLocal8Bit());
    const QString strRuntimeFile = tmp.filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(strRuntimeFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString strUser = QStringLiteral("/Hourvane-%1-").arg(getuid());
    // Three runtime values, each of which must force the fallback: unset, a path to a regular
    // file, and a path that does not exist.
    for (const QByteArray& runtime : {QByteArray(), strRuntimeFile.toLocal8Bit(), QByteArray("/no/such/folder")}) {
        SCOPED_TRACE(runtime.constData());
        if (runtime.isEmpty())
            env.Unset("XDG_RUNTIME_DIR");
        else
            env.Set("XDG_RUNTIME_DIR", runtime);
        const QString strPath = InstanceLock::LockFilePath(strName);
        // The fallback file sits directly in the temp folder, named with the fixed prefix and the
        // user id.
        EXPECT_TRUE(strPath.startsWith(QDir::tempPath() + strUser)) << strPath;
        InstanceLock lock;
        EXPECT_EQ(lock.Acquire(strName), Outcome::Acquired);
        EXPECT_TRUE(QFileInfo::exists(strPath));
    }
}

TEST(InstanceLock, UnwritableFolderFailsWithReason)
{
    const QString strName = ProgramName();
    EnvGuard env;
    // Regular files cannot be created in /proc, so Acquire fails and its reason names the path it
    // tried.
    env.Set("XDG_RUNTIME_DIR", "/proc");
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(strName), Outcome::Failed);
    EXPECT_TRUE(lock.FailureReason().contains(InstanceLock::LockFilePath(strName))) << lock.FailureReason();
    // A later attempt clears the reason.
    env.Set("XDG_RUNTIME_DIR", qgetenv("HOME"));
    EXPECT_EQ(lock.Acquire(strName), Outcome::Acquired);
    EXPECT_EQ(lock.FailureReason(), QString());
}

} // namespace
