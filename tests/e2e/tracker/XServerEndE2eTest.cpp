// Hourvane itself in a real X session whose server ends, as at logout, while
// the picture of a program's icon is being drawn: Hourvane ends the way Qt
// ends it when the X connection breaks, not by a crash, and leaves no icon
// reader behind.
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

// Whether Hourvane's icon reader is drawing: it has taken processor time.
bool ReaderDrawing(qint64 pid)
{
    const auto readers = testing_support::RunningChildren(pid, kReader);
    return std::any_of(readers.cbegin(), readers.cend(),
                       [](const testing_support::ChildProcess& reader) { return reader.dblCpuSeconds >= 0.3; });
}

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

} // namespace

TEST(XServerEndE2e, HourvaneEndsWithoutACrashAndLeavesNoReaderWhenTheServerEndsDuringADrawing)
{
    // Made first, so it ends last, after the session has ended every program.
    AdoptedReaders readers;

    // The window helper's desktop entry names the slow drawing.
    testing_support::DesktopFixture desktop;
    const QString strHelper = QFileInfo(QStringLiteral(HV_XWINDOW_HELPER_PATH)).canonicalFilePath();
    desktop.File(QStringLiteral("home/slow.svg"), testing_support::SlowSvg(20000));
    desktop.Entry(QStringLiteral("home/applications/helper.desktop"), strHelper.toUtf8(), "@ROOT@/home/slow.svg");

    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    UsePrivateSessionBus(session, bus);
    // Qt's exit(1) tears nothing of the program down, so what a leak check finds
    // then is no fault; a sanitizer's report of a crash still ends it by a signal.
    const QString strAsan = qEnvironmentVariable("ASAN_OPTIONS");
    session.SetEnvironmentVariable(QStringLiteral("ASAN_OPTIONS"),
                                   (strAsan.isEmpty() ? QString() : strAsan + u':') + QStringLiteral("detect_leaks=0"));

    const QString strHome = QDir::homePath();
    const QString strMessages = strHome + QStringLiteral("/.config/Hourvane/HVN_AppMessage.log");
    WriteQuietSettings(strHome);

    const ShownHourvane hourvane = StartAndShowMainWindow(session, strMessages);
    ASSERT_TRUE(hourvane.strError.isEmpty()) << hourvane.strError.toStdString();
    QProcess* pHourvane = hourvane.pProcess;

    // Once the helper's window is in front, the main window's log lists it and
    // asks for its icon. The server ends as soon as the drawing is under way:
    // a picture that takes too long is given up after a few seconds.
    session.Start(strHelper, {QStringLiteral("Alpha")});
    const auto alpha = session.WaitForWindow(QStringLiteral("^Alpha$"));
    ASSERT_TRUE(alpha);
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), *alpha});
    ASSERT_TRUE(WaitFor([&] { return ReaderDrawing(pHourvane->processId()); }, 60s))
        << "the picture is not being drawn";

    ASSERT_TRUE(session.EndServer()) << "the X server did not end";
    ASSERT_TRUE(WaitForExit(*pHourvane, 20s)) << "Hourvane did not end with its X server";
    EXPECT_EQ(pHourvane->exitStatus(), QProcess::NormalExit) << HowItEnded(*pHourvane);
    EXPECT_TRUE(WaitFor([&] { return !readers.AnyRunning(); }, 20s))
        << "an icon reader outlived Hourvane";
}
