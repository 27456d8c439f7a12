// The process list of every user: real processes of this user and of another,
// and the program name where the program file cannot be read.
#include "QtPrinters.h"

#include "platform/Processes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "TestEnv.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Q(const char* psz)
{
    return QString::fromUtf8(psz);
}

// Takes a fresh full listing on each call, so a process started just before is seen. A pid missing
// from the list, for example one that already ended, gives nullopt.
std::optional<platform::SystemProcess> Listed(qint64 pid)
{
    for (const platform::SystemProcess& p : platform::EveryUsersProcesses()) {
        if (p.pid == pid)
            return p;
    }
    return std::nullopt;
}

QByteArray ReadProc(qint64 pid, const char* pszName)
{
    QFile file(QStringLiteral("/proc/%1/").arg(pid) + QLatin1String(pszName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

constexpr uid_t kNobody = 65534;

// Runs in the child between fork and exec. Groups and gid must change before setuid, since after
// giving up root the process can no longer change them. Any failed step exits with 127, so the
// program is never executed with the identity only partly dropped.
void BecomeNobody()
{
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        ::_exit(127);
}

// Copies of sleep under names of their own, in a folder every user can enter:
// below /tmp, whatever TMPDIR says.
class EveryUsersProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid()) << m_tmp.errorString().toStdString();
        // Resolved through links so that paths built from m_strDir compare equal to the resolved
        // program paths the listing reports.
        m_strDir = QFileInfo(m_tmp.path()).canonicalFilePath();
        // Opens the folder to group and others for reading and entering, so a process running as
        // nobody can reach the copies and the probe binary here.
        QFile::setPermissions(m_strDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                            QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    }

    // Tests run side by side: every name carries this process's number, which
    // also makes it longer than the kernel's 15-byte short name.
    static QString Unique(const char* pszName) { return Q(pszName) + QString::number(QCoreApplication::applicationPid()); }

    // Copies sleep under the given name once per test folder; a second call with the same name
    // reuses the file.
    QString Program(const QString& strName)
    {
        const QString strPath = m_strDir + u'/' + strName;
        if (!QFileInfo::exists(strPath)) {
            EXPECT_TRUE(QFile::copy(Q("/bin/sleep"), strPath));
        }
        return strPath;
    }

    // Ends the sleepers at the end of each test.
    void TearDown() override
    {
        // Waiting after the kill lets QProcess collect each child before the QProcess objects go
        // with the fixture.
        for (const auto& pProcess : m_started) {
            pProcess->kill();
            pProcess->waitForFinished(3000);
        }
    }

    // A sleeper of strProgram, kept to the end of the test.
    QProcess& Start(const QString& strProgram, bool fAsNobody = false)
    {
        // Held by pointer so the returned reference stays valid when later calls grow the vector.
        m_started.push_back(std::make_unique<QProcess>());
        QProcess& process = *m_started.back();
        // The modifier runs only in the forked child, so this test keeps its own uid while the
        // sleeper runs as nobody.
        if (fAsNobody)
            process.setChildProcessModifier(BecomeNobody);
        process.start(strProgram, {Q("60")});
        EXPECT_TRUE(process.waitForStarted(5000)) << process.errorString().toStdString();
        return process;
    }

    QTemporaryDir m_tmp{Q("/tmp/hv-every-user-XXXXXX")};
    QString m_strDir;
    std::vector<std::unique_ptr<QProcess>> m_started;
};

constexpr char kProbeVar[] = "HV_EVERY_USER_PROBE";

} // namespace

// The cases set the order of sources. A program file path wins over both others. Otherwise the
// command line's name is taken only where comm agrees with it or is its 15-byte cut: comm "sleep"
// is 5 bytes, so it is no cut of "/opt/sleeper" and "sleep" wins. With nothing readable the name
// is empty.
TEST(ProgramName, FromTheFileElseTheCommandLineElseTheShortName)
{
    struct Case {
        const char* pszName;
        QString strExe;
        QByteArray cmdline;
        QByteArray comm;
        QString strExpected;
    };
    // 21 characters that take more than 15 bytes in UTF-8, so comm holds only their start. The
    // expected name is the full one from the command line.
    const QByteArray unicode = QStringLiteral(u"Ünïcødé-Setup-Program").toUtf8();
    const Case cases[] = {
        {"program file", Q("/opt/z/ZEMPASetup"), QByteArrayLiteral("other\0"), "x\n", Q("ZEMPASetup")},
        {"program file at the root", Q("/init"), {}, {}, Q("init")},
        {"command line as started", {}, QByteArrayLiteral("/opt/z/ZEMPASetup\0/silent\0"), "ZEMPASetup\n",
         Q("ZEMPASetup")},
        {"short name cut at 15 bytes", {}, QByteArrayLiteral("/opt/ZEMPASetup.exe.long\0"), "ZEMPASetup.exe.\n",
         Q("ZEMPASetup.exe.long")},
        {"cut inside a character", {}, "/opt/" + unicode + '\0', unicode.left(15) + '\n',
         QStringLiteral(u"Ünïcødé-Setup-Program")},
        {"login shell", {}, QByteArrayLiteral("-bash\0"), "bash\n", Q("bash")},
        {"script", {}, QByteArrayLiteral("/bin/sh\0/opt/ZEMPASetup\0"), "ZEMPASetup\n", Q("ZEMPASetup")},
        {"kernel thread", {}, {}, "kthreadd\n", Q("kthreadd")},
        {"rewritten title", {}, "nginx: master process /usr/sbin/nginx", "nginx\n", Q("nginx")},
        {"title without separators", {}, "/opt/z/ZEMPASetup", "ZEMPASetup\n", Q("ZEMPASetup")},
        {"shorter short name is no cut", {}, QByteArrayLiteral("/opt/sleeper\0"), "sleep\n", Q("sleep")},
        {"nothing readable", {}, {}, {}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ProgramName(c.strExe, c.cmdline, c.comm), c.strExpected) << c.pszName;
}

TEST(ProgramFromCommandLine, TheNameWithTheFolderWhereItCanBeKnown)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QTemporaryDir later;
    ASSERT_TRUE(later.isValid());
    // Empty files, because only the permission bits matter to the lookup: owner read plus execute,
    // or owner read alone.
    const auto makeFile = [](const QString& strPath, bool fExecutable) {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(QFile::setPermissions(strPath, fExecutable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner));
    };
    makeFile(bin.filePath(Q("urxvt")), true);
    makeFile(bin.filePath(Q("notes")), false);
    ASSERT_TRUE(QDir(bin.path()).mkdir(Q("term")));
    makeFile(later.filePath(Q("urxvt")), true);
    makeFile(later.filePath(Q("term")), true);
    // bin comes before later. "urxvt" therefore resolves in bin, while "term", which is a folder
    // in bin, resolves to the executable file in later.
    const QString strPath = Q("relative:") + bin.path() + u':' + later.path();
    struct Case {
        const char* pszName;
        QByteArray cmdline;
        QByteArray comm;
        std::optional<QString> expected;
    };
    // An absolute first word is kept, cleaned of "//" and "..", only when its file name matches
    // comm ("sh" against urxvt gives just "sh"). A bare word is looked up on the search path, and
    // anything else gives the bare name. A 15-byte comm counts as the cut of a longer file name,
    // and empty input gives nullopt.
    const Case cases[] = {
        {"absolute first word", QByteArrayLiteral("/usr/bin/urxvt\0-e\0sh\0"), "urxvt\n", Q("/usr/bin/urxvt")},
        {"absolute, cleaned", QByteArrayLiteral("/usr//bin/../bin/urxvt\0"), "urxvt\n", Q("/usr/bin/urxvt")},
        {"first on the search path", QByteArrayLiteral("urxvt\0"), "urxvt\n", bin.filePath(Q("urxvt"))},
        {"a folder or a file that cannot run is passed over", QByteArrayLiteral("term\0"), "term\n",
         later.filePath(Q("term"))},
        {"not executable", QByteArrayLiteral("notes\0"), "notes\n", Q("notes")},
        {"not on the search path", QByteArrayLiteral("xcalc\0"), "xcalc\n", Q("xcalc")},
        {"relative first word", QByteArrayLiteral("./urxvt\0"), "urxvt\n", Q("urxvt")},
        {"absolute first word of another program", QByteArrayLiteral("/usr/bin/urxvt\0"), "sh\n", Q("sh")},
        {"login shell", QByteArrayLiteral("-bash\0"), "bash\n", Q("bash")},
        {"short name cut at 15 bytes", QByteArrayLiteral("/opt/x/gnome-terminal-server\0"), "gnome-terminal-\n",
         Q("/opt/x/gnome-terminal-server")},
        {"gone", {}, {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ProgramFromCommandLine(c.cmdline, c.comm, strPath), c.expected) << c.pszName;
}

TEST_F(EveryUsersProcesses, ListedWithProgramFileAndName)
{
    const QString strUpper = Program(Unique("ZEMPASetup"));
    const QString strLower = Program(Unique("zempasetup"));
    QProcess& upper = Start(strUpper);
    QProcess& lower = Start(strLower);

    const auto processes = platform::EveryUsersProcesses();
    // Strictly ascending pids, which also rules out a process listed twice.
    for (qsizetype i = 1; i < processes.size(); ++i)
        EXPECT_LT(processes[i - 1].pid, processes[i].pid);
    // The two names differ only in case; each must keep its own path and name.
    for (const auto& [pProcess, strExe] : {std::pair{&upper, strUpper}, std::pair{&lower, strLower}}) {
        const auto p = Listed(pProcess->processId());
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->strExePath, strExe);
        EXPECT_EQ(p->strName, QFileInfo(strExe).fileName());
    }
    // The test binary is listed too, named after its own file.
    const auto self = Listed(QCoreApplication::applicationPid());
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self->strName, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

TEST_F(EveryUsersProcesses, OtherUsersProcessesAreListed)
{
    if (::getuid() != 0) {
        // Not root: init is another user's, and its program file cannot be read.
        struct stat info {};
        // Without a readable /proc/1 owned by another uid, there is no foreign process to check.
        if (::stat("/proc/1", &info) != 0 || info.st_uid == ::getuid())
            GTEST_SKIP() << "no process of another user is known";
        const auto init = Listed(1);
        ASSERT_TRUE(init.has_value());
        // An empty link target means this user may not read the program link, and the listing must
        // then leave the path empty.
        if (QFileInfo(Q("/proc/1/exe")).symLinkTarget().isEmpty()) {
            EXPECT_EQ(init->strExePath, QString());
        }
        // The name must be what ProgramName makes of the same /proc files this user can open.
        EXPECT_EQ(init->strName, platform::ProgramName(init->strExePath, ReadProc(1, "cmdline"), ReadProc(1, "comm")));
        EXPECT_FALSE(init->strName.isEmpty());
        EXPECT_FALSE(platform::EndProcess(1)); // skipped: not ours to end
        return;
    }
    const QString strExe = Program(Unique("ZEMPASetup"));
    // As root, a sleeper running as nobody is another user's process whose program file root can
    // still read. Both the path and the full name are therefore expected, and EndProcess must end
    // it.
    QProcess& foreign = Start(strExe, true);
    struct stat info {};
    ASSERT_EQ(::stat(QByteArray("/proc/" + QByteArray::number(foreign.processId())).constData(), &info), 0);
    ASSERT_EQ(info.st_uid, kNobody);
    const auto p = Listed(foreign.processId());
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->strExePath, strExe);
    EXPECT_EQ(p->strName, Unique("ZEMPASetup"));
    EXPECT_TRUE(platform::EndProcess(foreign.processId()));
    EXPECT_TRUE(foreign.waitForFinished(3000));
}

// What a probe run told when it did not end well: why it did not start, or how it ended.
std::string ProbeFailure(QProcess& child)
{
    QString strWhy;
    // UnknownError is QProcess's value for no error recorded.
    if (child.error() != QProcess::UnknownError)
        strWhy += Q("error ") + QString::number(int(child.error())) + Q(": ") + child.errorString() + u'\n';
    // An exit status means something only if the process ran and stopped, not after FailedToStart.
    if (child.state() == QProcess::NotRunning && child.error() != QProcess::FailedToStart)
        strWhy += (child.exitStatus() == QProcess::NormalExit ? Q("exit code ") : Q("crashed, signal or code ")) +
                  QString::number(child.exitCode()) + u'\n';
    strWhy += Q("stdout: ") + QString::fromUtf8(child.readAllStandardOutput()) + u'\n';
    strWhy += Q("stderr: ") + QString::fromUtf8(child.readAllStandardError());
    return strWhy.toStdString();
}

// Seen by a user who cannot read root's program files, root's process still
// has its full name. The test runs itself again as nobody to look, from a
// copy that nobody can reach wherever this binary lies (a home of mode 0700).
TEST_F(EveryUsersProcesses, NameWithoutTheProgramFile)
{
    // The re-run child prints "probe|<found>|<exe path>|<name>" and flushes at once, so the line
    // is in the pipe before gtest's own later output.
    if (qEnvironmentVariableIsSet(kProbeVar)) {
        const auto p = Listed(qEnvironmentVariableIntValue(kProbeVar));
        std::printf("probe|%d|%s|%s\n", p.has_value(), qPrintable(p ? p->strExePath : QString()),
                    qPrintable(p ? p->strName : QString()));
        std::fflush(stdout);
        return;
    }
    // The probed process must belong to root for nobody to be shut out of its program file.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a process that nobody cannot read";
    const QString strExe = Program(Unique("ZEMPASetup"));
    const QProcess& rootOwned = Start(strExe);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kProbeVar), QString::number(rootOwned.processId()));
    env.insert(Q("TMPDIR"), Q("/tmp"));
    const QString strProbe = m_strDir + Q("/probe");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), strProbe));
    ASSERT_TRUE(QFile::setPermissions(strProbe, QFile::permissions(strProbe) | QFile::ReadOther | QFile::ExeOther));
    QProcess child;
    child.setWorkingDirectory(m_strDir);
    child.setChildProcessModifier(BecomeNobody);
    testing_support::StartCurrentTestAgain(child, env, strProbe);
    ASSERT_TRUE(child.waitForStarted(60000)) << ProbeFailure(child);
    ASSERT_TRUE(child.waitForFinished(60000)) << ProbeFailure(child);
    // The child's test run must end normally with code 0; the message shows why it did not.
    ASSERT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << ProbeFailure(child);
    const QString strOut = QString::fromUtf8(child.readAllStandardOutput());
    // MultilineOption lets ^ and $ match at each line, since the probe line sits among gtest's own
    // lines.
    const auto match = QRegularExpression(Q("^probe\\|(.*)$"), QRegularExpression::MultilineOption).match(strOut);
    ASSERT_TRUE(match.hasMatch()) << strOut << QString::fromUtf8(child.readAllStandardError());
    // "1||name": found, with an empty path because nobody cannot read root's program link, and
    // still the full name, which is longer than the 15-byte short name.
    EXPECT_EQ(match.captured(1), Q("1||") + Unique("ZEMPASetup"));
}
