// One monitoring tick against a real X server (Xvfb with jwm): the probe
// alone, a tick when nothing changes, a tick whose window changes every
// time (each one writes an entry to the log), the first tick of a run with
// the real program icons over many desktop entries, and a bare X round trip.
#include "BenchSupport.h"
#include "DesktopFixture.h"

#include "ScopedGlobal.h"
#include "XSession.h"

#include "untDBApps.h"
#include "untLogModel.h"
#include "untMonitor.h"

#include "platform/ProgramIcons.h"
#include "platform/Services.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const QString kTitleA = QStringLiteral("hvbench-A Übersicht — Quarterly report.ods - Kalvo Office");
const QString kTitleB = QStringLiteral("hvbench-B Inbox (3) - Ärger mit dem Zürich-Projekt - Mail");

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The X session, two windows of the helper and a connection of our own to
// switch between them; built before the benchmarks run, ended before the
// application object.
class TickWorld {
public:
    TickWorld()
    {
        if (!m_session.Error().isEmpty()) {
            m_strError = m_session.Error();
            return;
        }
        m_helperA = m_session.Start(QStringLiteral(HV_XWINDOW_HELPER_PATH), {kTitleA});
        m_helperB = m_session.Start(QStringLiteral(HV_XWINDOW_HELPER_PATH), {kTitleB});
        const auto idA = m_session.WaitForWindow(QStringLiteral("^hvbench-A"));
        const auto idB = m_session.WaitForWindow(QStringLiteral("^hvbench-B"));
        if (!idA || !idB) {
            m_strError = QStringLiteral("the helper's windows did not appear");
            return;
        }
        m_windowA = idA->toUInt();
        m_windowB = idB->toUInt();
        m_session.Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), *idA});

        const QByteArray display = m_session.Display().toLocal8Bit();
        m_pConn = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_pConn)) {
            m_strError = QStringLiteral("no connection to the X server");
            return;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_pConn)).data->root;
        const char* pszName = "_NET_ACTIVE_WINDOW";
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(m_pConn, xcb_intern_atom(m_pConn, 0, uint16_t(std::strlen(pszName)), pszName),
                                  nullptr),
            &std::free);
        if (!atom) {
            m_strError = QStringLiteral("no _NET_ACTIVE_WINDOW atom");
            return;
        }
        m_netActiveWindow = atom->atom;

        // The probe connects where DISPLAY points.
        qputenv("DISPLAY", display);
        m_pProbe = platform::CreateForegroundProbe();
        if (!Activate(m_windowA)) {
            m_strError = QStringLiteral("the window manager did not activate the first window");
            return;
        }
        const platform::ForegroundWindow window = m_pProbe->Probe();
        const QString strHelper = QFileInfo(QStringLiteral(HV_XWINDOW_HELPER_PATH)).canonicalFilePath();
        if (!window.fFound || window.caption != kTitleA || window.processPath != strHelper)
            m_strError = QStringLiteral("the probe did not see the helper's window: ") +
                         window.caption.value_or(QStringLiteral("(no caption)")) + QStringLiteral(" / ") +
                         window.processPath.value_or(QStringLiteral("(no path)"));
    }
    ~TickWorld()
    {
        m_pProbe.reset();
        if (m_pConn)
            xcb_disconnect(m_pConn);
    }

    QString Error() const { return m_strError; }
    platform::IForegroundProbe& Probe() { return *m_pProbe; }
    xcb_connection_t* Connection() const { return m_pConn; }
    xcb_window_t WindowA() const { return m_windowA; }
    xcb_window_t WindowB() const { return m_windowB; }

    // Asks the window manager to put the window in front, as xdotool does,
    // and waits until it is; a process per switch would cost far more than a tick.
    bool Activate(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = m_netActiveWindow;
        event.data.data32[0] = 2; // from a pager: honoured at once
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_pConn, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(m_pConn);
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (ActiveWindow() == window)
                return true;
        }
        return false;
    }

private:
    xcb_window_t ActiveWindow() const
    {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_pConn,
                                   xcb_get_property(m_pConn, 0, m_root, m_netActiveWindow, XCB_ATOM_WINDOW, 0, 1),
                                   nullptr),
            &std::free);
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    }

    XSession m_session;
    QProcess* m_helperA = nullptr;
    QProcess* m_helperB = nullptr;
    xcb_window_t m_windowA = XCB_NONE;
    xcb_window_t m_windowB = XCB_NONE;
    xcb_connection_t* m_pConn = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_netActiveWindow = XCB_ATOM_NONE;
    std::unique_ptr<platform::IForegroundProbe> m_pProbe;
    QString m_strError;
};

TickWorld* g_pWorld = nullptr;

bool Ready(benchmark::State& state)
{
    if (!g_pWorld || !g_pWorld->Error().isEmpty()) {
        state.SkipWithError(g_pWorld ? g_pWorld->Error().toStdString().c_str() : "no X session");
        return false;
    }
    return true;
}

class NullView final : public IMonitorView {
public:
    void ShowMonitoringState(bool) override {}
    void SelectLastLogItem() override { ++intSelects; }
    void UpdateStatusCounts() override {}
    int intSelects = 0;
};

// Hands the real probe's answers on and adds up the time spent in it, so a
// tick's figure splits into the probe and the rest.
class TimedProbe final : public platform::IForegroundProbe {
public:
    platform::ForegroundWindow Probe() override
    {
        const auto start = std::chrono::steady_clock::now();
        platform::ForegroundWindow window = g_pWorld->Probe().Probe();
        spent += std::chrono::steady_clock::now() - start;
        return window;
    }
    std::chrono::steady_clock::duration spent{};
};

// The monitoring core over an empty log in a temporary folder.
struct MonitorSetup {
    QTemporaryDir dir;
    QString strLog = dir.filePath(QStringLiteral("DBAppReg.dat"));
    TLogListModel model;
    TDBApps db{strLog, &model};
    NullView view;
    TimedProbe probe;
    TMonitor mon{db, &probe, view};

    // The probe's share of the ticks since the last reset, per tick.
    void ReportProbe(benchmark::State& state) const
    {
        state.counters["probe_us"] = std::chrono::duration<double, std::micro>(probe.spent).count() /
                                     double(std::max<benchmark::IterationCount>(1, state.iterations()));
    }
};

// The baseline: the cheapest request that waits for the server's answer.
void BM_XcbRoundTrip(benchmark::State& state)
{
    if (!Ready(state))
        return;
    xcb_connection_t* pConn = g_pWorld->Connection();
    for (auto _ : state) {
        Reply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(pConn, xcb_get_input_focus(pConn), nullptr), &std::free);
        benchmark::DoNotOptimize(reply.get());
    }
}
BENCHMARK(BM_XcbRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Probe(benchmark::State& state)
{
    if (!Ready(state) || !g_pWorld->Activate(g_pWorld->WindowA())) {
        state.SkipWithError("no window in front");
        return;
    }
    for (auto _ : state) {
        platform::ForegroundWindow window = g_pWorld->Probe().Probe();
        benchmark::DoNotOptimize(window);
    }
}
BENCHMARK(BM_Probe)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The steady state: the same window in front, nothing is written.
void BM_TickSteady(benchmark::State& state)
{
    if (!Ready(state) || !g_pWorld->Activate(g_pWorld->WindowA())) {
        state.SkipWithError("no window in front");
        return;
    }
    MonitorSetup s;
    s.mon.tmrCheckerTimer(); // opens the entry
    if (s.model.rowCount() != 1) {
        state.SkipWithError("the first tick opened no entry");
        return;
    }
    // With a pause before each tick, as the timer gives it, caches and the
    // processor's clock are cold; back to back they are warm.
    const auto intPauseMs = unsigned(state.range(0));
    s.probe.spent = {};
    for (auto _ : state) {
        if (intPauseMs > 0)
            QThread::msleep(intPauseMs);
        const auto start = std::chrono::steady_clock::now();
        s.mon.tmrCheckerTimer();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    s.ReportProbe(state);
    if (s.model.rowCount() != 1 || QFile::exists(s.strLog))
        state.SkipWithError("a steady tick changed the log");
}
BENCHMARK(BM_TickSteady)->Arg(0)->Arg(5)->ArgName("pause_ms")->Unit(benchmark::kMicrosecond)->UseManualTime();

// A change at every tick: the open entry is finished and appended to the
// log, and a new one opens. Only the tick is timed, not the switch.
void BM_TickChanging(benchmark::State& state)
{
    if (!Ready(state) || !g_pWorld->Activate(g_pWorld->WindowA())) {
        state.SkipWithError("no window in front");
        return;
    }
    const auto intSettleMs = unsigned(state.range(0));
    MonitorSetup s;
    s.mon.tmrCheckerTimer();
    s.probe.spent = {};
    bool fOnA = true;
    for (auto _ : state) {
        fOnA = !fOnA;
        if (!g_pWorld->Activate(fOnA ? g_pWorld->WindowA() : g_pWorld->WindowB())) {
            state.SkipWithError("the window manager did not switch windows");
            return;
        }
        // A real tick comes up to a second after the switch, when the
        // server and the window manager have done their part of it.
        QThread::msleep(intSettleMs);
        const auto start = std::chrono::steady_clock::now();
        s.mon.tmrCheckerTimer();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    s.ReportProbe(state);
    // Every tick but the first closed an entry.
    if (s.db.TotApps() != qint64(state.iterations()) || s.model.rowCount() != int(state.iterations()) + 1)
        state.SkipWithError("not every tick wrote an entry");
}
BENCHMARK(BM_TickChanging)->Arg(0)->Arg(5)->ArgName("settle_ms")->Unit(benchmark::kMicrosecond)->UseManualTime();

// The first tick of a run: it opens the entry of the window in front, and its
// row asks for the program's icon, as the log list does when it paints, with
// the real program icons over this many desktop entries of other programs.
// The entries are read in the background: index_ms is how long until they
// were, a time the tick no longer waits for.
void BM_FirstTick(benchmark::State& state)
{
    if (!Ready(state) || !g_pWorld->Activate(g_pWorld->WindowA())) {
        state.SkipWithError("no window in front");
        return;
    }
    benchsupport::PrivateDataFolders data;
    for (int i = 0; i < state.range(0); ++i) {
        const QByteArray name = "hvbench-prog" + QByteArray::number(i);
        data.Entry(QString::fromLatin1(name), "/opt/hvbench/" + name + " %U", name);
    }
    double dblIndexMs = 0;
    for (auto _ : state) {
        testing_support::ScopedGlobal::Options options;
        options.programIcons = testing_support::ProgramIcons(TGlobalBase::ListIconSizes());
        const platform::IProgramIcons& icons = *options.programIcons;
        testing_support::ScopedGlobal global(std::move(options));
        MonitorSetup s;
        QElapsedTimer timer;
        timer.start();
        s.mon.tmrCheckerTimer();
        benchmark::DoNotOptimize(s.model.index(0, 0).data(Qt::DecorationRole));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (s.model.rowCount() != 1) {
            state.SkipWithError("the first tick opened no entry");
            return;
        }
        while (icons.Reading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        dblIndexMs += double(timer.nsecsElapsed()) / 1e6;
    }
    state.counters["index_ms"] = dblIndexMs / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_FirstTick)
    ->Arg(0)
    ->Arg(5000)
    ->ArgName("entries")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchProgram(argc, argv, [] {
        testing_support::ScopedGlobal global;
        TickWorld world;
        if (!world.Error().isEmpty())
            fprintf(stderr, "X session: %s\n", qPrintable(world.Error()));
        g_pWorld = &world;
        benchmark::RunSpecifiedBenchmarks();
        g_pWorld = nullptr;
        return world.Error().isEmpty() ? 0 : 1;
    });
}
