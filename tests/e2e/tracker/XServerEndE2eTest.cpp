// Hourvane itself in a real X session whose server ends, as at logout, while
// the picture of a program's icon is being drawn: Hourvane ends the way Qt
// ends it when the X connection breaks, not by a crash, and leaves no icon
// reader behind.
#include "DesktopFixture.h"
#include "HourvaneE2e.h"
#include "QtPrinters.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <optional>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace hv_e2e;

namespace {

// A process or thread as its /proc/.../stat gives it.
struct TaskStat {
    qint64 pid = 0;
    QString strName;
    QChar state;
    qint64 parent = 0;
    double dblSeconds = 0; // processor time, user and system
};

std::optional<TaskStat> ReadStat(const QString& strStatFile)
{
    // "pid (name) state parent ...": the name may hold blanks and parentheses.
    const QString strText = ReadText(strStatFile);
    const qsizetype open = strText.indexOf(u'(');
    const qsizetype close = strText.lastIndexOf(u')');
    const QStringList fields = strText.mid(close + 2).split(u' ');
    if (open < 0 || close < open || fields.size() < 13 || fields[0].isEmpty())
        return std::nullopt;
    return TaskStat{strText.left(open).trimmed().toLongLong(), strText.mid(open + 1, close - open - 1),
                    fields[0].at(0), fields[1].toLongLong(),
                    (fields[11].toDouble() + fields[12].toDouble()) / double(::sysconf(_SC_CLK_TCK))};
}

// The icon readers whose parent is that process, ended ones too.
QList<TaskStat> ReadersOf(qint64 parent)
{
    QList<TaskStat> readers;
    for (const QString& strPid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::optional<TaskStat> stat = ReadStat(QStringLiteral("/proc/%1/stat").arg(strPid));
        if (stat && stat->parent == parent && stat->strName == QLatin1String("hv_icon_reader"))
            readers << *stat;
    }
    return readers;
}

// Whether a picture is being drawn for Hourvane: by a thread of its own other
// than the main one, or by an icon reader it started.
bool PictureBeingDrawn(qint64 pid)
{
    constexpr double kBusySeconds = 0.5;
    const QString strTasks = QStringLiteral("/proc/%1/task").arg(pid);
    QList<TaskStat> busy = ReadersOf(pid);
    for (const QString& strTid : QDir(strTasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (const std::optional<TaskStat> thread = ReadStat(strTasks + u'/' + strTid + QStringLiteral("/stat"));
            thread && thread->pid != pid)
            busy << *thread;
    }
    return std::any_of(busy.cbegin(), busy.cend(),
                       [](const TaskStat& task) { return task.dblSeconds >= kBusySeconds; });
}

// For one test, the processes that Hourvane leaves behind become this
// process's children, where they can still be found; a reader among them is
// ended and reaped when the test ends.
class AdoptedReaders {
public:
    AdoptedReaders() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~AdoptedReaders()
    {
        for (const TaskStat& reader : ReadersOf(::getpid())) {
            ::kill(pid_t(reader.pid), SIGKILL);
            ::waitpid(pid_t(reader.pid), nullptr, 0);
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    AdoptedReaders(const AdoptedReaders&) = delete;
    AdoptedReaders& operator=(const AdoptedReaders&) = delete;

    // Whether an adopted reader still runs: one that ended waits to be reaped.
    bool AnyRunning() const
    {
        const QList<TaskStat> readers = ReadersOf(::getpid());
        return std::any_of(readers.cbegin(), readers.cend(),
                           [](const TaskStat& reader) { return reader.state != u'Z' && reader.state != u'X'; });
    }
};

// A drawing that takes some 20 s: each of its 100,000 groups is matched
// against each of its 4,000 style rules. Many small groups rather than as many
// groups as rules: each group makes the toolkit's style objects anew, so a
// thread that draws it meets the toolkit's teardown within a fraction of a
// millisecond.
QByteArray SlowDrawing()
{
    constexpr int kRules = 4000;
    constexpr int kGroups = 100000;
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\"><style>";
    for (int i = 0; i < kRules; ++i)
        svg += ".c" + QByteArray::number(i) + "{fill:red}";
    svg += "</style>";
    for (int i = 0; i < kGroups; ++i)
        svg += "<g class=\"c" + QByteArray::number(i % kRules) + "\"/>";
    return svg + "</svg>\n";
}

} // namespace

TEST(XServerEndE2e, HourvaneEndsWithoutACrashAndLeavesNoReaderWhenTheServerEndsDuringADrawing)
{
    // Made first, so it ends last, after the session has ended every program.
    AdoptedReaders readers;

    // The window helper's desktop entry names the slow drawing.
    testing_support::DesktopFixture desktop;
    const QString strHelper = QFileInfo(QStringLiteral(HV_XWINDOW_HELPER_PATH)).canonicalFilePath();
    desktop.File(QStringLiteral("home/slow.svg"), SlowDrawing());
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
    ASSERT_TRUE(WaitFor([&] { return PictureBeingDrawn(pHourvane->processId()); }, 60s))
        << "the picture is not being drawn";

    ASSERT_TRUE(session.EndServer()) << "the X server did not end";
    ASSERT_TRUE(WaitForExit(*pHourvane, 20s)) << "Hourvane did not end with its X server";
    EXPECT_EQ(pHourvane->exitStatus(), QProcess::NormalExit) << HowItEnded(*pHourvane);
    EXPECT_TRUE(WaitFor([&] { return !readers.AnyRunning(); }, 20s))
        << "an icon reader outlived Hourvane";
}
