// Hourvane itself in a real X session while its icon reader draws the
// picture of a program's icon, a picture that takes minutes: the Exit command
// ends the program at once, and so does the end of the X server (as at
// logout) the way Qt ends it, not by a crash; no reader outlives it.
#include "ChildProcesses.h"
#include "DesktopFixture.h"
#include "HourvaneE2e.h"
#include "Pictures.h"
#include "QtPrinters.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace hv_e2e;

namespace {

constexpr char kReader[] = "hv_icon_reader";

// For one test, the processes that Hourvane leaves behind become this
// process's children, where they can still be found; a reader among them is
// ended and reaped when the test ends.
class AdoptedReaders {
public:
    AdoptedReaders() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~AdoptedReaders()
    {
        for (const auto& reader : testing_support::RunningChildren(::getpid(), kReader)) {
            ::kill(pid_t(reader.pid), SIGKILL);
            ::waitpid(pid_t(reader.pid), nullptr, 0);
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    AdoptedReaders(const AdoptedReaders&) = delete;
    AdoptedReaders& operator=(const AdoptedReaders&) = delete;

    // One that ended and waits to be reaped does not count.
    bool AnyRunning() const { return !testing_support::RunningChildren(::getpid(), kReader).isEmpty(); }
};

class SlowIconE2e : public ::testing::Test {
protected:
    // Hourvane shown, and the window helper in front, whose desktop entry
    // names the slow drawing; true once Hourvane's icon reader is at it.
    ::testing::AssertionResult StartDrawing()
    {
        const QString strHelper = QFileInfo(QStringLiteral(HV_XWINDOW_HELPER_PATH)).canonicalFilePath();
        desktop.File(QStringLiteral("home/slow.svg"), testing_support::SlowSvg(20000));
        desktop.Entry(QStringLiteral("home/applications/helper.desktop"), strHelper.toUtf8(), "@ROOT@/home/slow.svg");
        if (!session.Error().isEmpty())
            return ::testing::AssertionFailure() << session.Error().toStdString();
        if (bus.Address().isEmpty())
            return ::testing::AssertionFailure() << "no private session bus";
        UsePrivateSessionBus(session, bus);
        WriteQuietSettings(QDir::homePath());

        const ShownHourvane hourvane = StartAndShowMainWindow(session, strMessages);
        if (!hourvane.strError.isEmpty())
            return ::testing::AssertionFailure() << hourvane.strError.toStdString();
        pHourvane = hourvane.pProcess;
        strTray = hourvane.strTray;

        // Once the helper's window is in front, the main window's log lists it
        // and asks for its icon. The reader gives up a picture after a few
        // seconds: the test goes on as soon as it is at work.
        session.Start(strHelper, {QStringLiteral("Alpha")});
        const auto alpha = session.WaitForWindow(QStringLiteral("^Alpha$"));
        if (!alpha)
            return ::testing::AssertionFailure() << "the helper shows no window";
        session.Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), *alpha});
        const bool fDrawing = WaitFor(
            [&] {
                const auto running = testing_support::RunningChildren(pHourvane->processId(), kReader);
                return std::any_of(running.cbegin(), running.cend(),
                    [](const testing_support::ChildProcess& reader) { return reader.dblCpuSeconds >= 0.3; });
            },
            60s);
        return fDrawing ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure() << "the picture is not being drawn";
    }

    // Made first, so it ends last, after the session has ended every program.
    AdoptedReaders readers;
    testing_support::DesktopFixture desktop;
    XSession session;
    PrivateSessionBus bus;
    const QString strMessages = QDir::homePath() + QStringLiteral("/.config/Hourvane/HVN_AppMessage.log");
    QProcess* pHourvane = nullptr;
    QString strTray;
};

} // namespace

TEST_F(SlowIconE2e, ExitEndsTheProgramWhileTheIconReaderStillDraws)
{
    ASSERT_TRUE(StartDrawing());
    ASSERT_TRUE(ExitThroughTrayMenu(session, pHourvane->processId(), strTray)) << "the tray menu does not show";
    ASSERT_TRUE(WaitForExit(*pHourvane, 10s)) << "Hourvane did not end while the picture was drawn";
    EXPECT_TRUE(EndedNormally(*pHourvane, strMessages));
    EXPECT_TRUE(WaitFor([&] { return !readers.AnyRunning(); }, 10s)) << "the reader outlived Hourvane";
}

TEST_F(SlowIconE2e, TheEndOfTheXServerEndsTheProgramWithoutACrash)
{
    // Qt's exit(1) tears nothing of the program down, so what a leak check finds
    // then is no fault; a sanitizer's report of a crash still ends it by a
    // signal.
    const QString strAsan = qEnvironmentVariable("ASAN_OPTIONS");
    session.SetEnvironmentVariable(QStringLiteral("ASAN_OPTIONS"),
        (strAsan.isEmpty() ? QString() : strAsan + u':') + QStringLiteral("detect_leaks=0"));
    ASSERT_TRUE(StartDrawing());

    ASSERT_TRUE(session.EndServer()) << "the X server did not end";
    ASSERT_TRUE(WaitForExit(*pHourvane, 20s)) << "Hourvane did not end with its X server";
    EXPECT_EQ(pHourvane->exitStatus(), QProcess::NormalExit) << HowItEnded(*pHourvane);
    // Qt's xcb code ends the program with exit(1) when its connection breaks.
    EXPECT_EQ(pHourvane->exitCode(), 1) << HowItEnded(*pHourvane);
    EXPECT_TRUE(WaitFor([&] { return !readers.AnyRunning(); }, 20s)) << "an icon reader outlived Hourvane";
}
