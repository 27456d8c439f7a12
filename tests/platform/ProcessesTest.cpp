// The process list of this user and ending a process, with real child processes.
#include "ScopedGlobal.h"

#include "platform/Processes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::ScopedGlobal;

namespace {

QString Q(const char* str)
{
    return QString::fromUtf8(str);
}

// Scans a fresh process list on each call and returns the first entry whose number is pid, or
// nullopt when no process of that number is listed.
std::optional<platform::ProcessInfo> Listed(qint64 pid)
{
    for (const platform::ProcessInfo& p : platform::RunningProcesses()) {
        if (p.pid == pid)
            return p;
    }
    return std::nullopt;
}

// The program file that a process shows once it has started it; a wrapper
// that has not yet replaced itself shows its own.
bool WaitForExe(qint64 pid, const QString& strExe)
{
    // Polls every 10 ms for at most 5 s and returns true as soon as the listed program path equals
    // strExe exactly.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        const auto p = Listed(pid);
        if (p && p->strExePath == strExe)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// A copy of sleep under a name of its own, in a folder every user can enter.
class Processes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // The canonical form lets program paths built from this folder equal, character for
        // character, the paths that the process list reports.
        m_strDir = QFileInfo(m_tmp.path()).canonicalFilePath();
        // Group and others may read and enter the folder, so a copy started under another user, as
        // in the root case below, can still be run.
        QFile::setPermissions(m_strDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                            QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    }

    // Tests run side by side: every name carries this process's number.
    static QString Unique(const char* szName)
    {
        // With process number 1234, "HvSleeper" becomes "HvSleeper1234".
        return Q(szName) + QString::number(QCoreApplication::applicationPid());
    }

    QString Program(const QString& strName)
    {
        const QString strPath = m_strDir + u'/' + strName;
        // The file is copied only once; a second call with the same name reuses it, so two
        // processes can run one program file.
        if (!QFileInfo::exists(strPath)) {
            EXPECT_TRUE(QFile::copy(Q("/bin/sleep"), strPath));
        }
        return strPath;
    }

    static void Start(QProcess& process, const QString& strProgram, const QStringList& slArgs = {Q("60")})
    {
        process.start(strProgram, slArgs);
        // An assertion failing here leaves only this helper; the calling test goes on running.
        ASSERT_TRUE(process.waitForStarted(5000)) << process.errorString().toStdString();
    }

    QTemporaryDir m_tmp;
    QString m_strDir;
};

} // namespace

TEST_F(Processes, ProcessesListedWithTheirProgramFile)
{
    QProcess sleeper;
    const QString strExe = Program(Unique("HvSleeper"));
    Start(sleeper, strExe);

    const auto p = Listed(sleeper.processId());
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->strExePath, strExe);
    const auto self = Listed(QCoreApplication::applicationPid());
    ASSERT_TRUE(self.has_value());
    // The test program itself must be listed under the canonical path of its own executable.
    EXPECT_EQ(self->strExePath, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());

    // A program file replaced on disk still reads as its path.
    ASSERT_TRUE(QFile::remove(strExe));
    // The listed path must stay exactly the original even though the file has been removed while
    // the process still runs it.
    EXPECT_EQ(Listed(sleeper.processId())->strExePath, strExe);
}

TEST_F(Processes, FoundByFileNameInAnyCase)
{
    QProcess sleeper;
    const QString strExe = Program(Unique("HvSleeper"));
    Start(sleeper, strExe);

    ScopedGlobal g;
    struct Case {
        QString name;
        bool fFound;
    };
    // Matching is on the bare file name without regard to case; a folder part, a shorter name or
    // an extra trailing blank gives no match.
    const Case cases[] = {
        {Unique("hvsLEEPER"), true},
        {Unique("HvSleeper"), true},
        {strExe, false}, // a name with a folder part never matches
        {u'/' + Unique("HvSleeper"), false},
        {Q("HvSleep") + QString::number(QCoreApplication::applicationPid()), false},
        {Unique("HvSleeper") + u' ', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->GetRunningProcess(c.name, false), c.fFound) << c.name;
    // A lookup without the kill flag leaves the process running.
    EXPECT_EQ(sleeper.state(), QProcess::Running);
}

TEST_F(Processes, KillEndsTheFirstFound)
{
    QProcess sleeper;
    Start(sleeper, Program(Unique("HvSleeper")));

    ScopedGlobal g;
    EXPECT_TRUE(g->GetRunningProcess(Unique("HVSLEEPER"), true));
    ASSERT_TRUE(sleeper.waitForFinished(3000));
    EXPECT_EQ(sleeper.exitStatus(), QProcess::CrashExit);
    // For a crash exit QProcess reports the ending signal as the exit code, so SIGTERM shows that
    // the polite request alone ended it.
    EXPECT_EQ(sleeper.exitCode(), SIGTERM); // asked first
    EXPECT_FALSE(g->GetRunningProcess(Unique("HvSleeper"), false));
}

TEST_F(Processes, KillStopsAtTheFirstMatch)
{
    QProcess first;
    QProcess second;
    Start(first, Program(Unique("HvTwin")));
    Start(second, Program(Unique("HvTwin")));

    ScopedGlobal g;
    EXPECT_TRUE(g->GetRunningProcess(Unique("hvtwin"), true));
    // One of them ends; the other keeps running.
    QDeadlineTimer deadline(3000);
    // Events are processed so QProcess notices an exit; the loop stops once either process has
    // ended or after 3 s.
    while (first.state() == QProcess::Running && second.state() == QProcess::Running && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Comparing the two running states as booleans requires that exactly one of the pair is still
    // running.
    EXPECT_NE(first.state() == QProcess::Running, second.state() == QProcess::Running);
    EXPECT_TRUE(g->GetRunningProcess(Unique("hvtwin"), false));
}

TEST_F(Processes, ProcessIgnoringTheRequestIsForced)
{
    QProcess stubborn;
    const QString strExe = Program(Unique("HvStubborn"));
    // An ignored signal stays ignored across exec.
    Start(stubborn, Q("/bin/sh"), {Q("-c"), Q("trap '' TERM; exec \"$0\" 60"), strExe});
    // Waiting until the shell has replaced itself with the copy makes sure the signals reach that
    // program, which keeps TERM ignored.
    ASSERT_TRUE(WaitForExe(stubborn.processId(), strExe));

    EXPECT_TRUE(platform::EndProcess(stubborn.processId()));
    ASSERT_TRUE(stubborn.waitForFinished(1000));
    EXPECT_EQ(stubborn.exitStatus(), QProcess::CrashExit);
    // SIGKILL shows that the forced step, not the request, ended it.
    EXPECT_EQ(stubborn.exitCode(), SIGKILL);
}

TEST_F(Processes, EndingAProcessThatIsGone)
{
    QProcess sleeper;
    Start(sleeper, Program(Unique("HvSleeper")), {Q("0")});
    const qint64 pid = sleeper.processId();
    ASSERT_TRUE(sleeper.waitForFinished(3000));
    // A process number whose process has already ended still counts as successfully ended.
    EXPECT_TRUE(platform::EndProcess(pid));
    // Zero and negative numbers name process groups, never one process.
    EXPECT_FALSE(platform::EndProcess(0));
    EXPECT_FALSE(platform::EndProcess(-1));
}

TEST_F(Processes, OtherUsersProcessesAreNotListed)
{
    QProcess foreign;
    const QString strExe = Program(Unique("HvForeign"));
    if (::getuid() == 0) {
        // As root, the same program runs as "nobody".
        foreign.setChildProcessModifier([] {
            // Supplementary groups and the group are dropped before the user, because once the
            // user is changed the process may no longer change its group; on failure the child
            // exits and the owner check below fails.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(127);
        });
        Start(foreign, strExe);
        const QByteArray proc = "/proc/" + QByteArray::number(foreign.processId());
        struct stat info {};
        ASSERT_EQ(::stat(proc.constData(), &info), 0);
        // Before testing absence, the child is checked to be owned by the other user and to run
        // this copy.
        ASSERT_EQ(info.st_uid, 65534u);
        ASSERT_EQ(QFileInfo(QString::fromLatin1(proc + "/exe")).symLinkTarget(), strExe);
        EXPECT_FALSE(Listed(foreign.processId()).has_value());
        ScopedGlobal g;
        // Even with the kill flag the foreign process is not found, and it must still be running
        // afterwards.
        EXPECT_FALSE(g->GetRunningProcess(Unique("HvForeign"), true));
        EXPECT_EQ(foreign.state(), QProcess::Running);
    } else {
        struct stat info {};
        // Without root, process 1 serves as the foreign process, but only when another user owns
        // it.
        if (::stat("/proc/1", &info) != 0 || info.st_uid == ::getuid())
            GTEST_SKIP() << "no process of another user is known";
        EXPECT_FALSE(Listed(1).has_value());
    }
}
