// Starts with administrator rights, against a fake pkexec on an injected path
// and the updater's real starter: refusals, the hand-over, the exact argument
// lists, the waits, and what is started as root.
#include "ChildProcesses.h"
#include "QtPrinters.h"
#include "TestEnv.h"
#include "Waits.h"

#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using platform::ElevatedStart;

namespace {

QString Q(const char* psz)
{
    return QString::fromUtf8(psz);
}

void WriteFile(const QString& strFile, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << strFile;
    file.write(bytes);
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

QByteArray ReadAll(const QString& strFile)
{
    QFile file(strFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Lets events in until the file exists; false after ten seconds.
bool WaitForFile(const QString& strFile)
{
    const QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(strFile)) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets events in (the elevator reaps what it did not wait for) until the process is gone.
bool WaitGone(const QByteArray& pid)
{
    if (pid.trimmed().isEmpty())
        return false;
    const QDeadlineTimer deadline(10000);
    while (QFileInfo::exists(QString::fromLatin1("/proc/" + pid.trimmed()))) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

double ThreadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

const QString kStarter = QStringLiteral(HV_RUNAS_PATH);

// Each line one argument in brackets, so no argument and one empty argument differ.
constexpr char kRecordArgs[] = "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done";

class Elevator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_strDir = QFileInfo(m_tmp.path()).canonicalFilePath();
        ASSERT_TRUE(QDir(m_strDir).mkpath(Q("bin")));
        m_env.Unset("DISPLAY");
        m_env.Unset("XAUTHORITY");
        for (const testing_support::ChildProcess& child : testing_support::RunningChildren(::getpid()))
            m_childrenBefore.append(child.pid);
    }

    void TearDown() override
    {
        // Installers still waiting end now, and whatever this test started
        // (one may not even have written its pid yet) ends before its folder goes.
        for (const QString& strFolder : std::as_const(m_slInstallers))
            WriteFile(strFolder + Q("/release"), {}, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_TRUE(testing_support::WaitUntil([this] {
            for (const testing_support::ChildProcess& child : testing_support::RunningChildren(::getpid())) {
                if (!m_childrenBefore.contains(child.pid))
                    return false;
            }
            return true;
        })) << "a program this test started still runs";
    }

    // A fake pkexec: records its arguments, then runs strAnswer (bash).
    QString FakePkexec(const QByteArray& answer)
    {
        const QString strPath = m_strDir + Q("/bin/pkexec");
        WriteFile(strPath,
                  "#!/bin/bash\n"
                  "dir=\"$(dirname \"$0\")\"\n" +
                      QByteArray(kRecordArgs) + " > \"$dir/pkexec.args\"\n" + answer + "\n",
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return strPath;
    }

    // What pkexec does once authorised: every descriptor above 2 closes, and it becomes the program.
    static QByteArray HandOver()
    {
        return "for fd in $(ls /proc/$$/fd); do\n"
               "  case $fd in 0|1|2|255) ;; *) eval \"exec $fd>&-\" ;; esac\n"
               "done\n"
               "exec \"$@\"";
    }

    // An installer script in a folder of its own, without execute rights; it
    // records its arguments, display and pid, each file whole (written aside,
    // then renamed), then runs body. beforePid runs while the pid is written.
    QString Installer(const QString& strName, const QByteArray& body, const QByteArray& beforePid = ":")
    {
        const QString strFolder = m_strDir + u'/' + strName + Q(" dir");
        EXPECT_TRUE(QDir().mkpath(strFolder));
        m_slInstallers.append(strFolder);
        const QString strPath = strFolder + u'/' + strName + Q(".sh");
        // A script started from its descriptor sees itself as /dev/fd/N.
        WriteFile(strPath,
                  "#!/bin/sh\n"
                  "dir='" + strFolder.toUtf8() + "'\n" +
                      QByteArray(kRecordArgs) +
                      " > \"$dir/args.tmp\"\n"
                      "printf 'DISPLAY=%s\\nXAUTHORITY=%s\\n' \"${DISPLAY-unset}\" \"${XAUTHORITY-unset}\" > \"$dir/env.tmp\"\n"
                      "mv \"$dir/env.tmp\" \"$dir/env\"\n"
                      "{ " + beforePid + "; echo $$; } > \"$dir/pid.tmp\"\n"
                      "mv \"$dir/pid.tmp\" \"$dir/pid\"\n"
                      "mv \"$dir/args.tmp\" \"$dir/args\"\n" +
                      body + "\n",
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        return strPath;
    }

    // Runs until the test releases the installer (at most a minute).
    static constexpr char kUntilReleased[] =
        "i=0; while [ ! -e \"$dir/release\" ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done";

    // An installer that runs until the test releases it.
    QString WaitingInstaller(const QString& strName)
    {
        return Installer(strName, QByteArray(kUntilReleased) + "\ntouch \"$dir/done\"");
    }

    static QString Folder(const QString& strInstaller) { return QFileInfo(strInstaller).path(); }

    // Kept to the end of the test, so it reaps what it did not wait for.
    platform::IElevator* Create(bool fAdmin, const QString& strPkexec)
    {
        m_elevators.push_back(platform::CreateElevator({strPkexec, [fAdmin] { return fAdmin; }, kStarter}));
        return m_elevators.back().get();
    }

    // What pkexec is given: the starter, the display settings, and the program with its arguments.
    static QByteArray PkexecArgs(const QString& strProgram, const QByteArray& settings, const QByteArray& args)
    {
        return "[" + kStarter.toUtf8() + "]\n" + settings + "[--]\n[" + strProgram.toUtf8() + "]\n" + args;
    }

    testing_support::EnvGuard m_env;
    QTemporaryDir m_tmp;
    QString m_strDir;
    QStringList m_slInstallers;
    QList<qint64> m_childrenBefore;
    std::vector<std::unique_ptr<platform::IElevator>> m_elevators;
};

void ExpectResult(const ElevatedStart& result, bool fStarted, bool fRefused, bool fEnded, int intExitCode,
                  int intErrorCode = 0)
{
    EXPECT_EQ(result.fStarted, fStarted);
    EXPECT_EQ(result.fRefused, fRefused);
    EXPECT_EQ(result.fEnded, fEnded);
    EXPECT_EQ(result.intExitCode, intExitCode);
    EXPECT_EQ(result.intErrorCode, intErrorCode);
}

} // namespace

TEST_F(Elevator, RefusalsStartNothing)
{
    struct Case {
        QByteArray answer;
        bool fWait;
        bool fRefused;
        int intExitCode;
    };
    const Case cases[] = {
        {"exit 126", false, true, 126}, {"exit 127", false, true, 127}, {"exit 126", true, true, 126},
        {"exit 127", true, true, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString() + (c.fWait ? " waited" : ""));
        const QString strInstaller = Installer(Q("setup"), "exit 0");
        platform::IElevator* elevator = Create(false, FakePkexec(c.answer));
        ExpectResult(elevator->StartElevated(strInstaller, Q("/silent"), c.fWait), false, c.fRefused, false,
                     c.intExitCode);
        EXPECT_EQ(ReadAll(m_strDir + Q("/bin/pkexec.args")), PkexecArgs(strInstaller, "", "[/silent]\n"));
        EXPECT_FALSE(QFileInfo::exists(Folder(strInstaller) + Q("/args")));
    }
}

TEST_F(Elevator, HandOverWithExactArguments)
{
    const QByteArray home = qgetenv("HOME");
    struct Case {
        const char* pszName;
        QByteArray display;     // "" unset
        QByteArray xauthority;  // "" unset
        bool fHomeAuthority;    // ~/.Xauthority exists
        QString strParams;
        QByteArray settings;     // the starter's, before "--"
        QByteArray args;         // the installer's
        QByteArray env;          // what the installer sees
    };
    const Case cases[] = {
        {"silent, no display", "", "", false, Q("/silent"), "", "[/silent]\n", "DISPLAY=unset\nXAUTHORITY=unset\n"},
        {"package, no display", "", "", true, Q(" "), "", "", "DISPLAY=unset\nXAUTHORITY=unset\n"},
        {"package with display", ":77", "/run/user/5/xauth", true, Q(" "),
         "[DISPLAY=:77]\n[XAUTHORITY=/run/user/5/xauth]\n", "",
         "DISPLAY=:77\nXAUTHORITY=/run/user/5/xauth\n"},
        {"silent with display", ":0.0", "/tmp/x auth", false, Q("/silent"),
         "[DISPLAY=:0.0]\n[XAUTHORITY=/tmp/x auth]\n", "[/silent]\n",
         "DISPLAY=:0.0\nXAUTHORITY=/tmp/x auth\n"},
        {"display, authority in home", ":1", "", true, Q(" "),
         "[DISPLAY=:1]\n[XAUTHORITY=" + home + "/.Xauthority]\n", "",
         "DISPLAY=:1\nXAUTHORITY=" + home + "/.Xauthority\n"},
        {"display only", ":1", "", false, Q(" "), "[DISPLAY=:1]\n", "", "DISPLAY=:1\nXAUTHORITY=unset\n"},
        {"two parameters", "", "", false, Q("/silent /dir=\"a b\""), "", "[/silent]\n[/dir=a b]\n",
         "DISPLAY=unset\nXAUTHORITY=unset\n"},
    };
    const QString strHomeAuthority = QString::fromLocal8Bit(home) + Q("/.Xauthority");
    int intRun = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        testing_support::EnvGuard env;
        if (!c.display.isEmpty())
            env.Set("DISPLAY", c.display);
        if (!c.xauthority.isEmpty())
            env.Set("XAUTHORITY", c.xauthority);
        QFile::remove(strHomeAuthority);
        if (c.fHomeAuthority)
            WriteFile(strHomeAuthority, "cookie", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString strInstaller = Installer(Q("setup %1").arg(++intRun), "exit 3");
        platform::IElevator* elevator = Create(false, FakePkexec(HandOver()));
        ExpectResult(elevator->StartElevated(strInstaller, c.strParams, true), true, false, true, 3);
        EXPECT_EQ(ReadAll(m_strDir + Q("/bin/pkexec.args")), PkexecArgs(strInstaller, c.settings, c.args));
        EXPECT_EQ(ReadAll(Folder(strInstaller) + Q("/args")), c.args);
        EXPECT_EQ(ReadAll(Folder(strInstaller) + Q("/env")), c.env);
    }
    QFile::remove(strHomeAuthority);
}

// pkexec ending otherwise (its errors end it with 127 too) is no refusal,
// and no start either.
TEST_F(Elevator, OtherEndsOfPkexecStartNothing)
{
    const QString strInstaller = Installer(Q("setup"), "exit 0");
    for (const bool fWait : {false, true}) {
        ExpectResult(Create(false, FakePkexec("exit 1"))->StartElevated(strInstaller, Q("/silent"), fWait), false,
                     false, false, 1);
    }
    EXPECT_FALSE(QFileInfo::exists(Folder(strInstaller) + Q("/args")));
}

// A program that ends at once, with pkexec's codes even, was started.
TEST_F(Elevator, ProgramEndingAtOnceWasStarted)
{
    for (const bool fWait : {false, true}) {
        for (const int intCode : {0, 126, 127}) {
            const QString strInstaller = Installer(Q("setup"), "exit " + QByteArray::number(intCode));
            ExpectResult(Create(false, FakePkexec(HandOver()))->StartElevated(strInstaller, Q("/silent"), fWait),
                         true, false, fWait, fWait ? intCode : 0);
        }
    }
}

// The installer's own exit code 126 after the hand-over is no refusal.
TEST_F(Elevator, ExitCodeOfTheProgramAfterTheHandOverIsNotARefusal)
{
    const QString strInstaller = Installer(Q("setup"), "i=0\n"
                                                       "while [ ! -e \"$dir/release\" ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done\n"
                                                       "exit 126");
    // Released only once it runs: the hand-over is seen while it still does.
    QTimer release;
    QObject::connect(&release, &QTimer::timeout, [&] {
        if (QFileInfo::exists(Folder(strInstaller) + Q("/args"))) {
            release.stop();
            WriteFile(Folder(strInstaller) + Q("/release"), {}, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    });
    release.start(10);
    ExpectResult(Create(false, FakePkexec(HandOver()))->StartElevated(strInstaller, Q("/silent"), true), true, false,
                 true, 126);
}

// Without waiting for the program, the start still waits for the user's
// answer, and lets events in meanwhile.
TEST_F(Elevator, StartNotWaitedReturnsOnceHandedOver)
{
    const QString strPkexec = FakePkexec("while [ ! -e \"$dir/answer\" ]; do sleep 0.02; done\n" + HandOver());
    const QString strInstaller = WaitingInstaller(Q("setup"));
    // The user answers the prompt while the start waits.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QFileInfo::exists(m_strDir + Q("/bin/pkexec.args"))) {
            answer.stop();
            WriteFile(m_strDir + Q("/bin/answer"), "yes", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    });
    answer.start(10);
    platform::IElevator* elevator = Create(false, strPkexec);
    ExpectResult(elevator->StartElevated(strInstaller, Q(" "), false), true, false, false, 0);
    EXPECT_FALSE(answer.isActive());
    ASSERT_TRUE(WaitForFile(Folder(strInstaller) + Q("/args")));
    EXPECT_FALSE(QFileInfo::exists(Folder(strInstaller) + Q("/done")));

    // Once released it ends, and is reaped without a wait.
    WriteFile(Folder(strInstaller) + Q("/release"), {}, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(WaitForFile(Folder(strInstaller) + Q("/done")));
    EXPECT_TRUE(WaitGone(ReadAll(Folder(strInstaller) + Q("/pid"))));
}

// Without a path of its own, pkexec is the system's, whatever the search
// path holds: the probe runs where a stand-in is mounted over /usr/bin/pkexec,
// with a decoy first on the search path.
TEST_F(Elevator, PkexecIsTheSystemsWhateverTheSearchPath)
{
    ASSERT_TRUE(QFileInfo(platform::kSystemPkexec).isFile())
        << "pkexec is not installed (scripts/install-deps.sh installs it): there is nothing to mount the stand-in over";
    const QString strStandIn = m_strDir + Q("/stand-in");
    WriteFile(strStandIn,
              "#!/bin/bash\n" + QByteArray(kRecordArgs) + " > '" + m_strDir.toUtf8() + "/stand-in.args'\n" +
                  HandOver() + "\n",
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    WriteFile(m_strDir + Q("/bin/pkexec"), "#!/bin/sh\ntouch '" + m_strDir.toUtf8() + "/decoy'\nexit 127\n",
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString strInstaller = Installer(Q("setup"), "exit 5");

    // Root has its own mount namespace; another user one inside a user namespace of its own.
    QStringList slArgs;
    if (::geteuid() != 0)
        slArgs << Q("--user") << Q("--map-root-user");
    slArgs << Q("--mount") << Q("sh") << Q("-c") << Q("mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"") << Q("sh")
           << strStandIn << platform::kSystemPkexec << Q(HV_ELEVATOR_PROBE_PATH) << kStarter << strInstaller;
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(Q("PATH"), m_strDir + Q("/bin:") + env.value(Q("PATH")));
    probe.setProcessEnvironment(env);
    probe.start(Q("unshare"), slArgs);
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.readAllStandardOutput(), "started 1 refused 0 ended 1 exit 5 error 0\n");
    EXPECT_EQ(ReadAll(m_strDir + Q("/stand-in.args")), PkexecArgs(strInstaller, "", "[/silent]\n"));
    EXPECT_EQ(ReadAll(Folder(strInstaller) + Q("/args")), "[/silent]\n");
    EXPECT_FALSE(QFileInfo::exists(m_strDir + Q("/decoy")));
}

TEST_F(Elevator, MissingPkexecStartsNothing)
{
    const QString strInstaller = Installer(Q("setup"), "exit 0");
    ExpectResult(Create(false, m_strDir + Q("/bin/no-pkexec"))->StartElevated(strInstaller, Q("/silent"), true), false,
                 false, false, 0, ENOENT);
    // Without its starter pkexec is not even asked.
    const QString strPkexec = FakePkexec(HandOver());
    m_elevators.push_back(platform::CreateElevator({strPkexec, [] { return false; }, m_strDir + Q("/no-starter")}));
    ExpectResult(m_elevators.back()->StartElevated(strInstaller, Q("/silent"), true), false, false, false, 0, ENOENT);
    EXPECT_FALSE(QFileInfo::exists(m_strDir + Q("/bin/pkexec.args")));
    ExpectResult(Create(true, QString())->StartElevated(QString(), Q("/silent"), true), false, false, false, 0, ENOENT);
    ExpectResult(Create(true, QString())->StartElevated(m_strDir + Q("/none.sh"), Q("/silent"), true), false, false,
                 false, 0, ENOENT);
    EXPECT_FALSE(QFileInfo::exists(Folder(strInstaller) + Q("/args")));
}

TEST_F(Elevator, AsAdministratorStartsDirectly)
{
    const QString strPkexec = FakePkexec(HandOver());
    m_env.Set("DISPLAY", ":5");
    const QString strWaited = Installer(Q("waited"), "exit 4");
    platform::IElevator* elevator = Create(true, strPkexec);
    ExpectResult(elevator->StartElevated(strWaited, Q("/silent"), true), true, false, true, 4);
    EXPECT_EQ(ReadAll(Folder(strWaited) + Q("/args")), "[/silent]\n");
    EXPECT_EQ(ReadAll(Folder(strWaited) + Q("/env")), "DISPLAY=:5\nXAUTHORITY=unset\n");

    const QString strLeft = WaitingInstaller(Q("left"));
    ExpectResult(elevator->StartElevated(strLeft, Q(" "), false), true, false, false, 0);
    ASSERT_TRUE(WaitForFile(Folder(strLeft) + Q("/args")));
    EXPECT_EQ(ReadAll(Folder(strLeft) + Q("/args")), "");
    EXPECT_FALSE(QFileInfo::exists(m_strDir + Q("/bin/pkexec.args")));
}

// Downloaded files come without execute rights; the owner's is added, nothing else.
TEST_F(Elevator, ProgramMadeExecutableForItsOwner)
{
    const QString strInstaller = Installer(Q("setup"), "exit 0");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(strInstaller).constData(), &info), 0);
    ASSERT_EQ(info.st_mode & 07777, 0640u);
    ExpectResult(Create(true, QString())->StartElevated(strInstaller, Q("/silent"), true), true, false, true, 0);
    ASSERT_EQ(::stat(QFile::encodeName(strInstaller).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0740u);
}

TEST_F(Elevator, EndingStopsTheWaitAndLaterOnes)
{
    const QString strFirst = WaitingInstaller(Q("first"));
    platform::IElevator* elevator = Create(true, QString());
    QTimer ending;
    QObject::connect(&ending, &QTimer::timeout, [&] {
        if (QFileInfo::exists(Folder(strFirst) + Q("/args"))) {
            ending.stop();
            elevator->EndWaits();
        }
    });
    ending.start(10);
    ExpectResult(elevator->StartElevated(strFirst, Q("/silent"), true), true, false, false, 0);
    EXPECT_FALSE(QFileInfo::exists(Folder(strFirst) + Q("/done")));

    // Later programs still start; their waits end at once.
    const QString strSecond = WaitingInstaller(Q("second"));
    ExpectResult(elevator->StartElevated(strSecond, Q("/silent"), true), true, false, false, 0);
    EXPECT_TRUE(WaitForFile(Folder(strSecond) + Q("/args")));
}

// Ending while pkexec still asks: pkexec refuses a caller that has ended, so
// the start still waits for the answer; only the wait for the program's end
// is cut short.
TEST_F(Elevator, EndingWhilePkexecAsksStillWaitsForTheAnswer)
{
    for (const bool fWait : {false, true}) {
        SCOPED_TRACE(fWait ? "waited" : "not waited");
        const QString strPkexec = FakePkexec("while [ ! -e \"$dir/answer\" ]; do sleep 0.02; done\n" + HandOver());
        QFile::remove(m_strDir + Q("/bin/pkexec.args"));
        QFile::remove(m_strDir + Q("/bin/answer"));
        const QString strInstaller = WaitingInstaller(fWait ? Q("waited") : Q("left"));
        platform::IElevator* elevator = Create(false, strPkexec);
        // The application ends while the prompt is up; the user answers after.
        QTimer ending;
        QObject::connect(&ending, &QTimer::timeout, [&] {
            if (QFileInfo::exists(m_strDir + Q("/bin/pkexec.args"))) {
                ending.stop();
                elevator->EndWaits();
                WriteFile(m_strDir + Q("/bin/answer"), "yes", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            }
        });
        ending.start(10);
        ExpectResult(elevator->StartElevated(strInstaller, Q("/silent"), fWait), true, false, false, 0);
        EXPECT_FALSE(ending.isActive());
        EXPECT_TRUE(WaitForFile(Folder(strInstaller) + Q("/args")));
    }
}

// After a quit no event loop runs; the start blocks until pkexec has answered.
TEST_F(Elevator, QuitWhilePkexecAsksStillWaitsForTheAnswer)
{
    const QString strPkexec = FakePkexec("while [ ! -e \"$dir/answer\" ]; do sleep 0.02; done\n" + HandOver());
    const QString strInstaller = WaitingInstaller(Q("setup"));
    platform::IElevator* elevator = Create(false, strPkexec);
    ElevatedStart result;
    bool fReturned = false;
    QTimer quit;
    QObject::connect(&quit, &QTimer::timeout, [&] {
        if (QFileInfo::exists(m_strDir + Q("/bin/pkexec.args"))) {
            quit.stop();
            QCoreApplication::quit();
            WriteFile(m_strDir + Q("/bin/answer"), "yes", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    });
    QTimer::singleShot(0, [&] {
        quit.start(10);
        result = elevator->StartElevated(strInstaller, Q("/silent"), true);
        fReturned = true;
    });
    QCoreApplication::exec();
    ASSERT_TRUE(fReturned);
    ExpectResult(result, true, false, false, 0);
    EXPECT_TRUE(WaitForFile(Folder(strInstaller) + Q("/args")));
}

namespace {

// A 64-byte ELF header of an executable for the machine given (x86-64 is 62),
// with a program-header entry size the kernel takes or refuses.
QByteArray ElfHeader(quint16 machine, quint16 phentsize = 56)
{
    QByteArray header(64, '\0');
    header.replace(0, 7, QByteArray("\x7f" "ELF\x02\x01\x01", 7));
    const auto put16 = [&](int at, quint16 value) {
        header[at] = char(value & 0xff);
        header[at + 1] = char(value >> 8);
    };
    put16(16, 2); // ET_EXEC
    put16(18, machine);
    header[20] = 1; // EV_CURRENT
    put16(52, 64);
    put16(54, phentsize);
    put16(56, 1);
    return header;
}

} // namespace

// Only programs are started: a file with neither an ELF header nor "#!" (a
// server's page saved under the installer's name) reaches neither a shell nor
// pkexec, on either road; one that begins as a program but that the kernel
// refuses is not started either, and no shell ever reads it.
TEST_F(Elevator, FileThatIsNoProgramIsNotStarted)
{
    const QString strMark = m_strDir + Q("/mark");
    const QByteArray shell = "\nid -u >'" + strMark.toUtf8() + "'\n";
    struct Content {
        const char* pszName;
        QByteArray bytes;
        bool fAsked; // pkexec asks: the file begins as a program
    };
    const Content contents[] = {
        {"a text page", shell, false},
        {"an HTML page", "<html><body>" + shell + "</body></html>\n", false},
        {"an empty file", "", false},
        {"a cut ELF header", QByteArray("\x7f" "EL"), false},
        {"another machine's program", ElfHeader(75) + shell, true},
        {"ELF magic, then shell lines", "\x7f" "ELF" + shell, true},
        {"a damaged ELF", ElfHeader(62, 7) + shell, true},
    };
    m_env.Set("DISPLAY", ":5");
    const QString strPkexec = FakePkexec(HandOver());
    int intRun = 0;
    for (const bool fAdmin : {true, false}) {
        for (const Content& c : contents) {
            SCOPED_TRACE(std::string(c.pszName) + (fAdmin ? " as administrator" : " through pkexec"));
            QFile::remove(strMark);
            const QString strFile = m_strDir + Q("/page %1").arg(++intRun);
            WriteFile(strFile, c.bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::remove(m_strDir + Q("/bin/pkexec.args"));
            ExpectResult(Create(fAdmin, strPkexec)->StartElevated(strFile, Q("/silent"), true), false, false, false, 0,
                         ENOEXEC);
            EXPECT_FALSE(QFileInfo::exists(strMark));
            EXPECT_EQ(QFileInfo::exists(m_strDir + Q("/bin/pkexec.args")), c.fAsked && !fAdmin);
        }
        // A program of the machine's own kind still starts.
        const QString strProgram = m_strDir + Q("/true %1").arg(++intRun);
        ASSERT_TRUE(QFile::copy(Q("/bin/true"), strProgram));
        ExpectResult(Create(fAdmin, strPkexec)->StartElevated(strProgram, Q("/silent"), true), true, false, true, 0);
    }
}

// A quit ends every nested loop, the wait's too; after it no wait is begun.
TEST_F(Elevator, QuitEndsTheWait)
{
    const QString strFirst = WaitingInstaller(Q("first"));
    platform::IElevator* elevator = Create(true, QString());
    ElevatedStart result;
    bool fReturned = false;
    QTimer quit;
    QObject::connect(&quit, &QTimer::timeout, [&] {
        if (QFileInfo::exists(Folder(strFirst) + Q("/args"))) {
            quit.stop();
            QCoreApplication::quit();
        }
    });
    QTimer::singleShot(0, [&] {
        quit.start(10);
        result = elevator->StartElevated(strFirst, Q("/silent"), true);
        fReturned = true;
    });
    QCoreApplication::exec();
    ASSERT_TRUE(fReturned);
    ExpectResult(result, true, false, false, 0);

    // After the quit the start does not wait: the tear-down waits for this
    // installer, which is still writing its pid when the test ends.
    const QString strSecond = Installer(Q("second"), "exit 0", kUntilReleased);
    ExpectResult(elevator->StartElevated(strSecond, Q("/silent"), true), true, false, false, 0);
    ASSERT_TRUE(WaitForFile(Folder(strSecond) + Q("/pid.tmp")));
    EXPECT_FALSE(QFileInfo::exists(Folder(strSecond) + Q("/pid")));
}

// The wait sleeps on the process and the event queue together.
TEST_F(Elevator, TwoSecondWaitCostsNextToNoProcessorTime)
{
    const QString strInstaller = Installer(Q("setup"), "sleep 2");
    platform::IElevator* elevator = Create(true, QString());
    const double before = ThreadSeconds();
    ExpectResult(elevator->StartElevated(strInstaller, Q("/silent"), true), true, false, true, 0);
    EXPECT_LT(ThreadSeconds() - before, 0.2);
}


// The file is looked at as it starts, without following a link: one
// replaced while the password is asked is checked again.
TEST_F(Elevator, FileReplacedDuringThePromptIsCheckedAgain)
{
    const QString strMark = m_strDir + Q("/mark");
    const QByteArray mark = "id -u >'" + strMark.toUtf8() + "'\n";
    const QString strOther = m_strDir + Q("/other.sh");
    WriteFile(strOther, "#!/bin/sh\n" + mark, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    struct Case {
        const char* pszName;
        std::function<bool(const QString&)> fnReplace; // puts something else at the path
        int intError;
    };
    const Case cases[] = {
        {"by a text", [&](const QString& strPath) {
             const QString strNew = strPath + Q(".new");
             WriteFile(strNew, mark, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
             return ::rename(QFile::encodeName(strNew).constData(), QFile::encodeName(strPath).constData()) == 0;
         }, ENOEXEC},
        {"by a link to a program", [&](const QString& strPath) {
             return QFile::remove(strPath) && QFile::link(strOther, strPath);
         }, ELOOP},
        {"by a FIFO", [&](const QString& strPath) {
             return QFile::remove(strPath) && ::mkfifo(QFile::encodeName(strPath).constData(), 0700) == 0;
         }, EACCES},
    };
    const QString strPkexec = FakePkexec("while [ ! -e \"$dir/answer\" ]; do sleep 0.02; done\n" + HandOver());
    int intRun = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        QFile::remove(m_strDir + Q("/bin/pkexec.args"));
        QFile::remove(m_strDir + Q("/bin/answer"));
        const QString strInstaller = Installer(Q("setup %1").arg(++intRun), "exit 0");
        bool fReplaced = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (QFileInfo::exists(m_strDir + Q("/bin/pkexec.args"))) {
                answer.stop();
                fReplaced = c.fnReplace(strInstaller);
                WriteFile(m_strDir + Q("/bin/answer"), "yes", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            }
        });
        answer.start(10);
        ExpectResult(Create(false, strPkexec)->StartElevated(strInstaller, Q("/silent"), true), false, false, false, 0,
                     c.intError);
        EXPECT_TRUE(fReplaced);
        EXPECT_FALSE(QFileInfo::exists(strMark));
        QFile::remove(strMark);
    }
}

// The hook frames the wait for the user's answer: told before pkexec starts,
// and once it has handed over or refused, before the program's end; nobody
// is asked on the administrator's road.
TEST_F(Elevator, PromptHookFramesTheWaitForTheAnswer)
{
    struct Case {
        const char* pszName;
        bool fAdmin;
        QByteArray answer; // pkexec's
        QStringList slCalls;
    };
    const Case cases[] = {
        {"handed over", false, HandOver(), {Q("asking, pkexec not run"), Q("answered, program not ended")}},
        {"refused", false, "exit 126", {Q("asking, pkexec not run"), Q("answered, program not ended")}},
        {"as administrator", true, HandOver(), {}},
    };
    int intRun = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        QFile::remove(m_strDir + Q("/bin/pkexec.args"));
        const QString strInstaller = WaitingInstaller(Q("setup %1").arg(++intRun));
        const QString strFolder = Folder(strInstaller);
        QStringList slCalls;
        const platform::ElevationPromptHook fnPrompt = [&](bool fAsking) {
            if (fAsking) {
                slCalls << (QFileInfo::exists(m_strDir + Q("/bin/pkexec.args")) ? Q("asking, pkexec run")
                                                                                : Q("asking, pkexec not run"));
                return;
            }
            slCalls << (QFileInfo::exists(strFolder + Q("/done")) ? Q("answered, program ended")
                                                                  : Q("answered, program not ended"));
            // The installer ends only once released.
            WriteFile(strFolder + Q("/release"), {}, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        };
        if (c.fAdmin)
            WriteFile(strFolder + Q("/release"), {}, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const bool fHandedOver = c.answer != "exit 126";
        ExpectResult(Create(c.fAdmin, FakePkexec(c.answer))->StartElevated(strInstaller, Q("/silent"), true, fnPrompt),
                     fHandedOver, !fHandedOver, fHandedOver, fHandedOver ? 0 : 126);
        EXPECT_EQ(QFileInfo::exists(strFolder + Q("/done")), fHandedOver);
        EXPECT_EQ(slCalls, c.slCalls);
    }
}
