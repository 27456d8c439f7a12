// Elevated starts of the updater's global object: what it asks of the
// elevator, what it answers, and real programs started directly.
#include "QtPrinters.h"
#include "UpdaterGlobal.h"
#include "Waits.h"

#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <cerrno>

#include <sys/stat.h>

using platform::ElevatedStart;
using vu_testing::RecordingElevator;
using vu_testing::ScopedGlobal;

using testing_support::WaitUntil;

namespace {

const QString kMain = QStringLiteral("Si è verificato il seguente errore ");

QString Home(const QString& strRel)
{
    return QDir::homePath() + u'/' + strRel;
}

// A global object whose elevator is a recorder.
class RunAsAdministrator : public ::testing::Test {
protected:
    // Keeps a raw pointer to the recorder before its ownership moves into the options, so each
    // test can set the recorder's answer and read what it recorded after the global owns it.
    RunAsAdministrator()
    {
        ScopedGlobal::Options options;
        auto pElevator = std::make_unique<RecordingElevator>();
        elevator = pElevator.get();
        options.elevator = std::move(pElevator);
        g = std::make_unique<ScopedGlobal>(std::move(options));
    }
    // Owns the global and, through it, the recorder; the elevator pointer is only usable while g
    // lives.
    std::unique_ptr<ScopedGlobal> g;
    RecordingElevator* elevator = nullptr;
};

} // namespace

TEST_F(RunAsAdministrator, AsksTheElevatorAndReadsItsAnswer)
{
    // One start: the arguments given to RunAsAdministrator, the answer the recorder returns, and
    // the result expected.
    struct Case {
        const char* pszName;
        QString strParams;
        bool fWait;
        ElevatedStart answer;
        bool fResult;
    };
    // True only when the program started and, if waited for, also ended. For example, "wait cut
    // short" is started but not ended with fWait true, so false, while "package not awaited" is
    // started with fWait false, so true. A refusal, an error code or a bare exit code is false
    // whatever else is set.
    const Case cases[] = {
        {"installer awaited", QStringLiteral("/silent"), true, {.fStarted = true, .fEnded = true}, true},
        {"its exit code is not examined", QStringLiteral("/silent"), true,
         {.fStarted = true, .fEnded = true, .intExitCode = 5}, true},
        {"wait cut short by the end", QStringLiteral("/silent"), true, {.fStarted = true}, false},
        {"package not awaited", QStringLiteral(" "), false, {.fStarted = true}, true},
        {"prompt dismissed", QStringLiteral("/silent"), true, {.fRefused = true, .intExitCode = 126}, false},
        {"not authorised", QStringLiteral(" "), false, {.fRefused = true, .intExitCode = 127}, false},
        {"program missing", QStringLiteral("/silent"), true, {.intErrorCode = ENOENT}, false},
        {"pkexec ended otherwise", QStringLiteral("/silent"), false, {.intExitCode = 1}, false},
    };
    // The path holds a space, to show the program reaches the elevator unchanged.
    const QString strFile = Home(QStringLiteral(".config/VantaUpdater/Hourvane setup"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Cleared per case so that each case checks exactly one start request.
        elevator->starts.clear();
        elevator->result = c.answer;
        EXPECT_EQ((*g)->RunAsAdministrator(nullptr, strFile, c.strParams, c.fWait), c.fResult);
        // ASSERT ends the case before starts[0] is read when nothing was recorded.
        ASSERT_EQ(elevator->starts.size(), 1);
        EXPECT_EQ(elevator->starts[0].strProgram, strFile);
        EXPECT_EQ(elevator->starts[0].strParams, c.strParams);
        EXPECT_EQ(elevator->starts[0].fWait, c.fWait);
    }
    // Failures are silent.
    EXPECT_TRUE(g->presenter.boxes.isEmpty());
    // None of the answers above produces a task dialog or a box.
    EXPECT_TRUE(g->presenter.tasks.isEmpty());
}

TEST_F(RunAsAdministrator, AnErrorIsReportedWithTheProgram)
{
    // The recorder raises an error instead of answering; unlike a refusing answer, this is
    // reported.
    elevator->fRaise = true;
    EXPECT_FALSE((*g)->RunAsAdministrator(nullptr, QStringLiteral("/tmp/a b/setup"), QStringLiteral("/silent"), true));
    ASSERT_EQ(g->presenter.tasks.size(), 1);
    // The lead text, the context naming the program path unquoted even with a space, then CRLF and
    // the raised error's message.
    EXPECT_EQ(g->presenter.tasks[0].strContent,
              kMain + QStringLiteral("durante l'esecuzione con privilegi amministrativi dell'applicazione esterna "
                                     "/tmp/a b/setup:\r\nElevazione non disponibile."));
    EXPECT_TRUE(g->presenter.boxes.isEmpty());
}

// While the desktop asks for the password, the windows kept on top give way
// to its prompt, and take the hint again once it is answered; the others are
// left alone.
TEST_F(RunAsAdministrator, WindowsKeptOnTopGiveWayWhileThePasswordIsAsked)
{
    const auto onTop = [](const QWidget& window) { return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    QWidget main;
    // A dialog child of main, so a second top-level window that also carries the hint.
    QWidget box(&main, Qt::Dialog);
    // plain never gets the hint; hidden gets it but is never shown.
    QWidget plain;
    QWidget hidden;
    for (QWidget* pWindow : {&main, &box, &hidden})
        pWindow->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    main.show();
    box.show();
    plain.show();
    QList<bool> whileAsked; // main, box, plain, hidden
    // The recorder calls this while it asks, so the flags are read at that moment.
    elevator->fnWhileAsking = [&] { whileAsked = {onTop(main), onTop(box), onTop(plain), onTop(hidden)}; };
    EXPECT_TRUE((*g)->RunAsAdministrator(nullptr, QStringLiteral("/tmp/setup"), QStringLiteral("/silent"), false));
    // Every window loses the hint while asking, the hidden one included. Afterwards each window
    // that had it has it again, and plain never gains it.
    EXPECT_EQ(whileAsked, (QList<bool>{false, false, false, false}));
    EXPECT_EQ((QList<bool>{onTop(main), onTop(box), onTop(plain), onTop(hidden)}),
              (QList<bool>{true, true, false, true}));
    // Changing window flags in Qt hides a shown window, so these check that the shown ones are
    // visible again and that hidden was not shown by the restoring.
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(box.isVisible());
    EXPECT_FALSE(hidden.isVisible());
}

TEST_F(RunAsAdministrator, TheApplicationsEndEndsTheElevatorsWaits)
{
    EXPECT_FALSE(elevator->fEnding);
    (*g)->EndingApplication();
    EXPECT_TRUE(elevator->fEnding);
}

// Without an elevator in the options, nothing is started, the call is false, ending the
// application has no visible effect, and no dialog appears.
TEST(RunAsAdministratorNoElevator, StartsNothingAndSaysNothing)
{
    ScopedGlobal g;
    EXPECT_FALSE(g->RunAsAdministrator(nullptr, QStringLiteral("/bin/true"), QStringLiteral("/silent"), false));
    g->EndingApplication();
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

// --- with the real elevator, as the administrator (a direct start) ---

namespace {

// ASSERT inside a void helper returns only from this helper; the calling test goes on, marked
// failed.
void WriteFile(const QString& strFile, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << strFile.toStdString();
    file.write(bytes);
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

// The marker tells a missing file apart from an empty one, as when an installer was given no
// argument and its args file is expected to be "".
QByteArray ReadAll(const QString& strFile)
{
    QFile file(strFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Permission and special bits only; 0xFFFF marks a failed stat, which no value masked with 07777
// can equal.
unsigned ModeBits(const QString& strFile)
{
    struct stat info {};
    return ::stat(QFile::encodeName(strFile).constData(), &info) == 0 ? info.st_mode & 07777 : 0xFFFF;
}

// Read and write for the owner, read for the group: mode 0640, with no execute bit anywhere.
const QFileDevice::Permissions kDownloaded = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;

class RunAsAdministratorReally : public ::testing::Test {
protected:
    RunAsAdministratorReally()
    {
        ScopedGlobal::Options options;
        // The real platform elevator replaces the recorder, so the installers below are actually
        // run as processes.
        options.elevator = platform::CreateElevator({QString(), [] { return true; }, QString()});
        g = std::make_unique<ScopedGlobal>(std::move(options));
        EXPECT_TRUE(QDir().mkpath(m_strDir));
    }

    ~RunAsAdministratorReally() override
    {
        // Installers still waiting end now, and are reaped before the elevator goes.
        for (const QString& strFolder : std::as_const(m_slInstallers))
            WriteFile(strFolder + QStringLiteral("/release"), {}, kDownloaded);
        // Every release file is written first, so all waiting loops can end together before any is
        // awaited. Only installers that wrote a pid are awaited; one that never started is
        // skipped.
        for (const QString& strFolder : std::as_const(m_slInstallers)) {
            const QString strPid = QString::fromLatin1(ReadAll(strFolder + QStringLiteral("/pid")).trimmed());
            if (QFileInfo::exists(strFolder + QStringLiteral("/pid"))) {
                // The /proc entry of the pid goes once the process has ended and been reaped.
                EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/") + strPid); }));
            }
        }
    }

    // A downloaded installer: a script without execute rights in a folder of
    // its own, which records its arguments (one per line, in brackets) and
    // its pid, then runs body.
    QString Installer(const QString& strName, const QByteArray& body)
    {
        // A folder per installer keeps its args, pid, done and release files apart from the
        // others'.
        const QString strFolder = m_strDir + u'/' + strName;
        EXPECT_TRUE(QDir().mkpath(strFolder));
        m_slInstallers.append(strFolder);
        const QString strPath = strFolder + QStringLiteral("/setup");
        // The folder path sits in single quotes, so it must hold none. Arguments go to args.tmp
        // and are moved to args only after the pid is written, so a poll that sees args never
        // reads a partial file and always finds pid. With no arguments the redirect still creates
        // an empty file.
        WriteFile(strPath,
                  "#!/bin/sh\n"
                  "dir='" + strFolder.toUtf8() + "'\n"
                  "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$dir/args.tmp\"\n"
                  "echo $$ > \"$dir/pid\"\n"
                  "mv \"$dir/args.tmp\" \"$dir/args\"\n" +
                      body + "\n",
                  kDownloaded);
        return strPath;
    }

    // One that runs until the test releases it (at most a minute), then leaves "done".
    QString WaitingInstaller(const QString& strName)
    {
        // 3000 rounds of 0.02 s cap the wait near 60 s; done is touched whether released or timed
        // out.
        return Installer(strName, "i=0\n"
                                  "while [ ! -e \"$dir/release\" ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done\n"
                                  "touch \"$dir/done\"");
    }

    static QString Folder(const QString& strInstaller) { return QFileInfo(strInstaller).path(); }

    std::unique_ptr<ScopedGlobal> g;
    const QString m_strDir = Home(QStringLiteral(".config/VantaUpdater"));
    QStringList m_slInstallers;
};

} // namespace

TEST_F(RunAsAdministratorReally, AnInstallerRunsSilentlyAndIsAwaited)
{
    // The sleep makes done appear only if the call really waited, and exit 3 shows that a nonzero
    // exit still counts as success.
    const QString strSetup = Installer(QStringLiteral("module"), "sleep 0.2; touch \"$dir/done\"; exit 3");
    // Precondition: not executable before the call.
    ASSERT_EQ(ModeBits(strSetup), 0640u);
    EXPECT_TRUE((*g)->RunAsAdministrator(nullptr, strSetup, QStringLiteral("/silent"), true));
    // Awaited: it has ended, and its exit code does not matter.
    EXPECT_TRUE(QFileInfo::exists(Folder(strSetup) + QStringLiteral("/done")));
    EXPECT_EQ(ReadAll(Folder(strSetup) + QStringLiteral("/args")), "[/silent]\n");
    // Made executable for its owner, nothing else.
    EXPECT_EQ(ModeBits(strSetup), 0740u);
    EXPECT_TRUE(g->presenter.tasks.isEmpty());
}

TEST_F(RunAsAdministratorReally, APackageGetsNoArgumentAndIsLeftRunning)
{
    const QString strPackage = WaitingInstaller(QStringLiteral("package"));
    // A single space as parameters yields no argument at all; not waiting, the call returns while
    // the script still runs, and the destructor releases it.
    EXPECT_TRUE((*g)->RunAsAdministrator(nullptr, strPackage, QStringLiteral(" "), false));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(Folder(strPackage) + QStringLiteral("/args")); }));
    // An empty file, not the missing marker: started, with no argument.
    EXPECT_EQ(ReadAll(Folder(strPackage) + QStringLiteral("/args")), "");
    EXPECT_FALSE(QFileInfo::exists(Folder(strPackage) + QStringLiteral("/done")));
}

TEST_F(RunAsAdministratorReally, AMissingProgramIsASilentFailure)
{
    EXPECT_FALSE((*g)->RunAsAdministrator(nullptr, m_strDir + QStringLiteral("/absent"), QStringLiteral("/silent"),
                                          true));
    EXPECT_TRUE(g->presenter.tasks.isEmpty());
    EXPECT_TRUE(g->presenter.boxes.isEmpty());
}

TEST_F(RunAsAdministratorReally, TheApplicationsEndStopsTheWait)
{
    const QString strFirst = WaitingInstaller(QStringLiteral("first"));
    // The application ends while the installer runs.
    QTimer ending;
    QObject::connect(&ending, &QTimer::timeout, [&] {
        if (QFileInfo::exists(Folder(strFirst) + QStringLiteral("/args"))) {
            ending.stop();
            (*g)->EndingApplication();
        }
    });
    ending.start(10);
    // False because the wait was cut short. The absence of done shows the call returned before the
    // installer finished, and the stopped timer shows it ran during the wait.
    EXPECT_FALSE((*g)->RunAsAdministrator(nullptr, strFirst, QStringLiteral("/silent"), true));
    EXPECT_FALSE(ending.isActive());
    EXPECT_FALSE(QFileInfo::exists(Folder(strFirst) + QStringLiteral("/done")));

    // Later installers are still started, but not awaited.
    const QString strSecond = WaitingInstaller(QStringLiteral("second"));
    // After the end, a requested wait is not honoured. The call is false at once, yet the
    // installer is started, as the WaitUntil below confirms.
    EXPECT_FALSE((*g)->RunAsAdministrator(nullptr, strSecond, QStringLiteral("/silent"), true));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(Folder(strSecond) + QStringLiteral("/args")); }));
    EXPECT_EQ(ReadAll(Folder(strSecond) + QStringLiteral("/args")), "[/silent]\n");
    EXPECT_FALSE(QFileInfo::exists(Folder(strSecond) + QStringLiteral("/done")));
    EXPECT_TRUE(g->presenter.tasks.isEmpty());
}
