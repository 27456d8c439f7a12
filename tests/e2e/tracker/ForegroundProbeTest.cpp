// The X11 foreground probe against real X servers: Xvfb with jwm for the
// usual desktop, bare Xvfb servers for the paths without a window manager,
// with windows made by this test and by a helper program of its own file.
#include "QtPrinters.h"
#include "TestEnv.h"
#include "Waits.h"
#include "XSession.h"

#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace std::chrono_literals;
using platform::ForegroundWindow;

using testing_support::WaitUntil;

namespace {

const char kUtf8[] = "UTF8_STRING";
const char kString[] = "STRING";
const char kCompoundText[] = "COMPOUND_TEXT";

// The path expected for windows this test process makes itself. canonicalFilePath resolves
// symbolic links, so the expected value is a plain file path, and it is empty if the file cannot
// be found.
QString OwnProgram()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

// The helper's path comes from a build-time macro and is resolved the same way. Tests compare it
// with what the probe reports for the helper's windows.
QString HelperProgram()
{
    return QFileInfo(QStringLiteral(HV_XWINDOW_HELPER_PATH)).canonicalFilePath();
}

// DISPLAY is set before the probe is made and stays set for the rest of the process. A probe made
// earlier in the same run can therefore also see the new value.
std::unique_ptr<platform::IForegroundProbe> ProbeOn(const QString& strDisplay)
{
    qputenv("DISPLAY", strDisplay.toLocal8Bit());
    return platform::CreateForegroundProbe();
}

// The test's own X client: makes windows and sets their properties.
class XClient {
public:
    // On a failed connection m_root stays XCB_NONE, so Ok() is false. The root is that of the
    // first screen listed in the setup, which is the only screen these servers have.
    explicit XClient(const QString& strDisplay)
    {
        m_pConn = xcb_connect(strDisplay.toLocal8Bit().constData(), nullptr);
        if (!xcb_connection_has_error(m_pConn))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_pConn)).data->root;
    }
    ~XClient() { xcb_disconnect(m_pConn); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // Both halves are checked, so a connection that breaks after a good start also makes this
    // false.
    bool Ok() const { return m_root != XCB_NONE && !xcb_connection_has_error(m_pConn); }
    xcb_window_t Root() const { return m_root; }

    // Each call is a round trip, with no cache. only_if_exists is 0, so an unknown name is created
    // rather than answered with None. XCB_ATOM_NONE comes back only when the reply fails.
    xcb_atom_t Atom(const char* pszName)
    {
        auto* pReply = xcb_intern_atom_reply(
            m_pConn, xcb_intern_atom(m_pConn, 0, uint16_t(std::strlen(pszName)), pszName), nullptr);
        const xcb_atom_t atom = pReply ? pReply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(pReply);
        return atom;
    }

    // A parent of XCB_NONE (0) means the root. The window is 160x90 at (10,10) with no border and
    // takes depth and visual from its parent. It is not mapped, and the request is only queued
    // until the next Sync.
    xcb_window_t CreateWindow(xcb_window_t parent = XCB_NONE)
    {
        const xcb_window_t window = xcb_generate_id(m_pConn);
        xcb_create_window(m_pConn, XCB_COPY_FROM_PARENT, window, parent ? parent : m_root, 10, 10, 160, 90, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }
    // Sync makes the server finish the map before any probe runs. A probe on its own connection
    // could otherwise still see the window unmapped.
    void Map(xcb_window_t window)
    {
        xcb_map_window(m_pConn, window);
        Sync();
    }
    void Destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_pConn, window);
        Sync();
    }
    // A window id that no longer names a window.
    xcb_window_t DeadWindow()
    {
        // Destroy syncs, so the server has already dropped the id when it is returned.
        const xcb_window_t window = CreateWindow();
        Destroy(window);
        return window;
    }

    // Format 8 with REPLACE, and the length counts every byte of the array. For
    // QByteArray("Terminated\0", 11) the stored value is 11 bytes, the last one a NUL.
    void SetBytes(xcb_window_t window, const char* pszProperty, const char* pszType, const QByteArray& bytes)
    {
        xcb_change_property(m_pConn, XCB_PROP_MODE_REPLACE, window, Atom(pszProperty), Atom(pszType), 8,
                            uint32_t(bytes.size()), bytes.constData());
        Sync();
    }
    // Format 32: the length counts 32-bit items, not bytes, and the type is passed as an atom
    // rather than a name.
    void SetWords(xcb_window_t window, const char* pszProperty, xcb_atom_t type, const std::vector<uint32_t>& words)
    {
        xcb_change_property(m_pConn, XCB_PROP_MODE_REPLACE, window, Atom(pszProperty), type, 32,
                            uint32_t(words.size()), words.data());
        Sync();
    }
    void SetWindowProperty(xcb_window_t window, const char* pszProperty, xcb_window_t value)
    {
        SetWords(window, pszProperty, XCB_ATOM_WINDOW, {value});
    }
    // Deleting a property that is not there is no error in X, so callers can remove it without
    // checking first.
    void Remove(xcb_window_t window, const char* pszProperty)
    {
        xcb_delete_property(m_pConn, window, Atom(pszProperty));
        Sync();
    }
    // What a window manager sets on the windows it manages.
    void MarkManaged(xcb_window_t window)
    {
        // Two words, as ICCCM lays out WM_STATE: state 1 (NormalState) and no icon window. The
        // probe looks for this property to tell client windows from frames.
        SetWords(window, "WM_STATE", Atom("WM_STATE"), {1, XCB_NONE});
    }
    // True only for the map state VIEWABLE, which needs the window and all its ancestors mapped. A
    // failed reply, as for a dead id, gives false.
    bool Viewable(xcb_window_t window)
    {
        auto* pReply =
            xcb_get_window_attributes_reply(m_pConn, xcb_get_window_attributes(m_pConn, window), nullptr);
        const bool fViewable = pReply && pReply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(pReply);
        return fViewable;
    }
    // Zero length is asked for, so only the type comes back. A property that is not set has type
    // None.
    bool Has(xcb_window_t window, const char* pszProperty)
    {
        auto* pReply = xcb_get_property_reply(
            m_pConn, xcb_get_property(m_pConn, 0, window, Atom(pszProperty), XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
        const bool fHas = pReply && pReply->type != XCB_ATOM_NONE;
        std::free(pReply);
        return fHas;
    }
    // nullopt when the property is unset or not a single WINDOW item (4 bytes). A set value of
    // None comes back as an engaged 0, so callers can tell "no active window" from "not set".
    std::optional<xcb_window_t> ActiveWindow()
    {
        auto* pReply = xcb_get_property_reply(
            m_pConn, xcb_get_property(m_pConn, 0, m_root, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr);
        std::optional<xcb_window_t> active;
        if (pReply && xcb_get_property_value_length(pReply) == 4)
            active = *static_cast<const xcb_window_t*>(xcb_get_property_value(pReply));
        std::free(pReply);
        return active;
    }

    // The argument may also be one of the special values PointerRoot or None, which the
    // bare-server cases use to give the focus to no window at all.
    void Focus(xcb_window_t window)
    {
        xcb_set_input_focus(m_pConn, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        Sync();
    }
    // A round trip: the server has done everything asked before it.
    void Sync()
    {
        // GetInputFocus needs a reply, so every request queued before it has been flushed and
        // handled when this returns. The reply itself is not read.
        std::free(xcb_get_input_focus_reply(m_pConn, xcb_get_input_focus(m_pConn), nullptr));
    }

private:
    xcb_connection_t* m_pConn = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

// Xvfb without a window manager.
class BareServer {
public:
    // -displayfd 1 lets Xvfb choose a free display number and print it on stdout. -noreset keeps
    // its state when the last client leaves. -ac lets clients in without authorisation.
    // slExtraArgs come last, for example to turn off an extension.
    explicit BareServer(const QStringList& slExtraArgs = {})
    {
        m_server.start(QStringLiteral("Xvfb"),
                       QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                   QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24"),
                                   QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-ac")} +
                           slExtraArgs);
        QByteArray out;
        QDeadlineTimer deadline(15000);
        // The loop stops at the first newline, when the server ends or fails to start, or after 15
        // s. waitForStarted returns false at once when the start failed.
        while (m_server.waitForStarted(100) && !out.contains('\n') && !deadline.hasExpired() &&
               m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(200);
            out += m_server.readAllStandardOutput();
        }
        // Example: output "42\n" gives ":42". Without a newline the display stays empty, which
        // every test asserts against.
        if (out.contains('\n'))
            m_strDisplay = u':' + QString::fromLatin1(out).trimmed();
    }
    ~BareServer() { Stop(); }
    BareServer(const BareServer&) = delete;
    BareServer& operator=(const BareServer&) = delete;

    QString Display() const { return m_strDisplay; }
    // Stop can be called more than once; the destructor calls it again after a test has stopped
    // the server. Xvfb gets SIGTERM first and SIGKILL after 5 s.
    void Stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

private:
    QProcess m_server;
    QString m_strDisplay;
};

// The helper program with its window; ended with the test.
class Helper {
public:
    // slBefore: arguments before the title, for a program that starts the helper.
    Helper(const QString& strProgram, const QString& strDisplay, const QString& strTitle,
           const QStringList& slBefore = {})
    {
        // The environment is this process's own, read at this call, with DISPLAY replaced.
        // Variables a test has set with qputenv, such as HV_XWINDOW_UNDUMPABLE or PATH, therefore
        // reach the helper.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), strDisplay);
        m_process.setProcessEnvironment(env);
        // With slBefore {"-c", script, argv0} and bash as the program, the arguments become bash
        // -c script argv0 title. Inside the script, $0 is argv0 and $1 is the title.
        m_process.start(strProgram, slBefore + QStringList{strTitle});
        QDeadlineTimer deadline(15000);
        // Waits up to 15 s for the helper's first line, the decimal window id it prints once its
        // window is mapped.
        while (m_process.waitForStarted(100) && !m_process.canReadLine() && !deadline.hasExpired() &&
               m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(200);
        // toUInt yields 0, which is XCB_NONE, when the line is not a number. Callers assert
        // against that.
        if (m_process.canReadLine())
            m_window = m_process.readLine().trimmed().toUInt();
    }
    ~Helper()
    {
        // The helper loops until its connection ends, so it is killed rather than asked to stop.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    xcb_window_t Window() const { return m_window; }
    // processId is 0 once the process is no longer running.
    qint64 Pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    xcb_window_t m_window = XCB_NONE;
};

// Makes a window under jwm and waits until jwm manages it.
xcb_window_t ManagedWindow(XClient& client, const std::function<void(xcb_window_t)>& fnName)
{
    const xcb_window_t window = client.CreateWindow();
    // Names are set before mapping, so jwm already sees them when it takes the window.
    fnName(window);
    client.Map(window);
    // jwm sets WM_STATE on a window it manages. A time-out is only recorded as a failure, and the
    // window is returned anyway.
    if (!WaitUntil([&] { return client.Has(window, "WM_STATE"); }))
        ADD_FAILURE() << "jwm did not take window " << window;
    return window;
}

void Activate(const XSession& session, xcb_window_t window)
{
    int intExit = -1;
    // --sync makes xdotool wait until the window is active.
    session.Run(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}, &intExit);
    // ASSERT_EQ here leaves only Activate, so the calling test goes on to its next check.
    ASSERT_EQ(intExit, 0) << "xdotool could not activate window " << window;
}

void ExpectWindow(const ForegroundWindow& found, const QString& strCaption, const QString& strProgram)
{
    EXPECT_TRUE(found.fFound);
    EXPECT_EQ(found.caption, std::optional<QString>(strCaption));
    EXPECT_EQ(found.processPath, std::optional<QString>(strProgram));
    EXPECT_FALSE(found.fIsDesktop);
}

// ---------------------------------------------------------------------------
// Under a window manager: the window it reports as active.

TEST(ForegroundProbe, CaptionsOfAllKindsUnderWindowManager)
{
    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    XClient client(session.Display());
    ASSERT_TRUE(client.Ok());
    auto probe = ProbeOn(session.Display());

    // These are the UTF-8 bytes of the source text. The CR LF is kept, so the caption is expected
    // unchanged, not trimmed or split into lines.
    const QByteArray rawUtf8 = "Grüße ¤ 😀\r\nsecond line";
    struct Case {
        const char* pszWhat;
        const char* pszNetWmNameType; // nullptr: no _NET_WM_NAME
        QByteArray netWmName;
        const char* pszWmNameType;    // nullptr: no WM_NAME
        QByteArray wmName;
        QString strExpected;
    };
    // Each row gives the type and bytes for _NET_WM_NAME and WM_NAME, or nullptr for none, and the
    // caption expected. The first row has both properties and expects the _NET_WM_NAME one. The
    // "Terminated" row stores 11 bytes and expects 10 characters. An empty name and no name both
    // give an empty caption with fFound still true.
    const Case cases[] = {
        {"UTF-8 with CR LF, preferred to WM_NAME", kUtf8, rawUtf8, kString, "old name",
         QStringLiteral("Grüße ¤ 😀\r\nsecond line")},
        {"_NET_WM_NAME typed STRING is still UTF-8", kString, "Grüße", nullptr, {}, QStringLiteral("Grüße")},
        {"WM_NAME as STRING is Latin-1", nullptr, {}, kString, "Gr\xfc\xdf" "e \xa4", QStringLiteral("Grüße ¤")},
        {"WM_NAME as UTF8_STRING", nullptr, {}, kUtf8, "Grüße ¤", QStringLiteral("Grüße ¤")},
        {"WM_NAME as COMPOUND_TEXT, Latin-1 part", nullptr, {}, kCompoundText, "Caf\xe9", QStringLiteral("Café")},
        {"a stored C-string terminator is not part of the caption", nullptr, {}, kString,
         QByteArray("Terminated\0", 11), QStringLiteral("Terminated")},
        {"an empty _NET_WM_NAME", kUtf8, "", nullptr, {}, QStringLiteral("")},
        {"no name at all", nullptr, {}, nullptr, {}, QStringLiteral("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const xcb_window_t window = ManagedWindow(client, [&](xcb_window_t w) {
            if (c.pszNetWmNameType)
                client.SetBytes(w, "_NET_WM_NAME", c.pszNetWmNameType, c.netWmName);
            if (c.pszWmNameType)
                client.SetBytes(w, "WM_NAME", c.pszWmNameType, c.wmName);
        });
        Activate(session, window);
        // No _NET_WM_PID is set: the pid comes from the X server.
        ExpectWindow(probe->Probe(), c.strExpected, OwnProgram());
        // Each case's window is destroyed, so windows from earlier cases do not pile up.
        client.Destroy(window);
    }
}

TEST(ForegroundProbe, SwitchesBetweenProgramsAndSeesCaptionChanges)
{
    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    XClient client(session.Display());
    ASSERT_TRUE(client.Ok());
    // The helper is a separate process, so its window must be reported with the helper's path, not
    // this test's.
    Helper helper(HelperProgram(), session.Display(), QStringLiteral("Helper ¤ window"));
    ASSERT_NE(helper.Window(), XCB_NONE);
    // The test waits until jwm manages the helper's window before it is activated.
    ASSERT_TRUE(WaitUntil([&] { return client.Has(helper.Window(), "WM_STATE"); }));
    const xcb_window_t own =
        ManagedWindow(client, [&](xcb_window_t w) { client.SetBytes(w, "_NET_WM_NAME", kUtf8, "Own before"); });
    auto probe = ProbeOn(session.Display());

    Activate(session, helper.Window());
    ExpectWindow(probe->Probe(), QStringLiteral("Helper ¤ window"), HelperProgram());

    Activate(session, own);
    ExpectWindow(probe->Probe(), QStringLiteral("Own before"), OwnProgram());
    // No reactivation comes between the change and the next Probe, so the caption is read afresh
    // on each Probe.
    client.SetBytes(own, "_NET_WM_NAME", kUtf8, "Own after");
    ExpectWindow(probe->Probe(), QStringLiteral("Own after"), OwnProgram());

    Activate(session, helper.Window());
    ExpectWindow(probe->Probe(), QStringLiteral("Helper ¤ window"), HelperProgram());
}

TEST(ForegroundProbe, NoWindowBeforeTheFirstAndAfterTheLastCloses)
{
    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    XClient client(session.Display());
    ASSERT_TRUE(client.Ok());
    auto probe = ProbeOn(session.Display());

    // A fresh session has no active window yet, and the probe reports none.
    EXPECT_FALSE(probe->Probe().fFound);

    const xcb_window_t window =
        ManagedWindow(client, [&](xcb_window_t w) { client.SetBytes(w, "_NET_WM_NAME", kUtf8, "Only one"); });
    Activate(session, window);
    ExpectWindow(probe->Probe(), QStringLiteral("Only one"), OwnProgram());

    client.Destroy(window);
    // Waits for _NET_ACTIVE_WINDOW set to None, not unset, so jwm has caught up before the probe
    // is asked.
    ASSERT_TRUE(WaitUntil([&] { return client.ActiveWindow() == std::optional<xcb_window_t>(XCB_NONE); }))
        << "jwm kept an active window";
    const ForegroundWindow found = probe->Probe();
    EXPECT_FALSE(found.fFound);
    EXPECT_FALSE(found.caption);
    EXPECT_FALSE(found.processPath);
}

TEST(ForegroundProbe, WindowDestroyedRightAfterActivation)
{
    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    XClient client(session.Display());
    ASSERT_TRUE(client.Ok());
    auto probe = ProbeOn(session.Display());
    // This window stays, so jwm has another window to activate once each victim is gone.
    ManagedWindow(client, [&](xcb_window_t w) { client.SetBytes(w, "_NET_WM_NAME", kUtf8, "Stays"); });

    // Five rounds give the race between the probe and jwm's update more than one chance to show.
    for (int i = 0; i < 5; ++i) {
        const xcb_window_t victim =
            ManagedWindow(client, [&](xcb_window_t w) { client.SetBytes(w, "_NET_WM_NAME", kUtf8, "Victim"); });
        Activate(session, victim);
        client.Destroy(victim);
        // Races the window manager's own update: any answer but a crash will do here.
        const ForegroundWindow racing = probe->Probe();
        // An absent caption needs no check here; a present one must belong to one of the two
        // windows.
        if (racing.caption) {
            EXPECT_TRUE(*racing.caption == QStringLiteral("Victim") || *racing.caption == QStringLiteral("Stays"))
                << racing.caption->toStdString();
        }
        // Once the window manager has caught up, the dead window is not reported.
        EXPECT_TRUE(WaitUntil([&] { return probe->Probe().caption != std::optional<QString>(QStringLiteral("Victim")); }));
    }
}

TEST(ForegroundProbe, UnreachableDisplay)
{
    // nullptr stands for an unset DISPLAY. The other entries are an empty one, a display with no
    // server and a string that is no display name.
    const char* displays[] = {nullptr, "", ":65000", "no display here"};
    for (const char* pszDisplay : displays) {
        SCOPED_TRACE(pszDisplay ? pszDisplay : "(unset)");
        if (pszDisplay)
            qputenv("DISPLAY", pszDisplay);
        else
            qunsetenv("DISPLAY");
        auto probe = platform::CreateForegroundProbe();
        // A probe is made even without a reachable display. Only Probe() reports the failure.
        ASSERT_TRUE(probe);
        // It is probed twice, so a second call after a failed connection must also report nothing.
        for (int i = 0; i < 2; ++i) {
            const ForegroundWindow found = probe->Probe();
            EXPECT_FALSE(found.fFound);
            EXPECT_FALSE(found.caption);
            EXPECT_FALSE(found.processPath);
        }
    }
}

// ---------------------------------------------------------------------------
// Without a window manager: the input focus, and check windows left behind.

TEST(ForegroundProbeBare, InputFocusIsWalkedToTheClientWindow)
{
    BareServer server;
    ASSERT_FALSE(server.Display().isEmpty());
    XClient client(server.Display());
    ASSERT_TRUE(client.Ok());
    auto probe = ProbeOn(server.Display());

    // Makes, names and maps a window under parent, where XCB_NONE means the root. It sets no
    // WM_STATE.
    const auto named = [&](xcb_window_t parent, const char* pszName) {
        const xcb_window_t window = client.CreateWindow(parent);
        client.SetBytes(window, "_NET_WM_NAME", kUtf8, pszName);
        client.Map(window);
        return window;
    };
    struct Case {
        const char* pszWhat;
        std::function<xcb_window_t()> fnFocus;   // builds the windows, gives the focus
        std::optional<QString> strExpected;      // nothing: no window in front
        bool fDesktop = false;
    };
    // Focus on PointerRoot, None or the root gives no window. Focus inside a client is walked up
    // to the nearest window with WM_STATE. Focus on a frame is walked down to the client with
    // WM_STATE inside it. Without WM_STATE the top-level below the root is taken. DESKTOP anywhere
    // in _NET_WM_WINDOW_TYPE, here the second entry, sets fIsDesktop.
    const Case cases[] = {
        {"PointerRoot", [] { return xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT); }, std::nullopt},
        {"None", [] { return xcb_window_t(XCB_NONE); }, std::nullopt},
        {"the root window", [&] { return client.Root(); }, std::nullopt},
        {"a client window",
         [&] {
             const xcb_window_t w = named(XCB_NONE, "Client");
             client.MarkManaged(w);
             return w;
         },
         QStringLiteral("Client")},
        {"a window inside a client",
         [&] {
             const xcb_window_t top = named(XCB_NONE, "Outer client");
             client.MarkManaged(top);
             return named(named(top, "Inner"), "Innermost");
         },
         QStringLiteral("Outer client")},
        {"a frame around the client",
         [&] {
             const xcb_window_t frame = named(XCB_NONE, "Frame");
             named(frame, "Title bar");
             client.MarkManaged(named(named(frame, "Container"), "Framed client"));
             return frame;
         },
         QStringLiteral("Framed client")},
        {"a top-level without WM_STATE",
         [&] { return named(named(named(XCB_NONE, "Plain top-level"), "Child"), "Grandchild"); },
         QStringLiteral("Plain top-level")},
        {"the desktop",
         [&] {
             const xcb_window_t w = named(XCB_NONE, "Desktop");
             client.MarkManaged(w);
             client.SetWords(w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM,
                             {client.Atom("_NET_WM_WINDOW_TYPE_NORMAL"), client.Atom("_NET_WM_WINDOW_TYPE_DESKTOP")});
             return w;
         },
         QStringLiteral("Desktop"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Windows from earlier cases stay mapped; each case only moves the focus.
        client.Focus(c.fnFocus());
        const ForegroundWindow found = probe->Probe();
        EXPECT_EQ(found.fFound, c.strExpected.has_value());
        EXPECT_EQ(found.caption, c.strExpected);
        // Every window here was made on this test's connection, so the X server gives this
        // process's pid.
        EXPECT_EQ(found.processPath, c.strExpected ? std::optional<QString>(OwnProgram()) : std::nullopt);
        EXPECT_EQ(found.fIsDesktop, c.fDesktop);
    }
}

TEST(ForegroundProbeBare, WindowManagerCheckDecidesBetweenActiveWindowAndFocus)
{
    BareServer server;
    ASSERT_FALSE(server.Display().isEmpty());
    XClient client(server.Display());
    ASSERT_TRUE(client.Ok());
    auto probe = ProbeOn(server.Display());

    // "Focused" is marked as managed and holds the input focus. "Active" is only mapped and
    // carries no WM_STATE.
    const xcb_window_t focused = client.CreateWindow();
    client.SetBytes(focused, "_NET_WM_NAME", kUtf8, "Focused");
    client.MarkManaged(focused);
    client.Map(focused);
    client.Focus(focused);
    const xcb_window_t active = client.CreateWindow();
    client.SetBytes(active, "_NET_WM_NAME", kUtf8, "Active");
    client.Map(active);

    enum class Check { Dead, NoSelfPointer, PointsElsewhere, Valid };
    struct Case {
        const char* pszWhat;
        Check check;
        std::optional<xcb_window_t> activeValue; // nothing: property not set
        std::optional<QString> strExpected;      // nothing: no window in front
        bool fReadable = true;
    };
    const xcb_window_t dead = client.DeadWindow();
    // _NET_ACTIVE_WINDOW is used only when the root's check window is alive and names itself.
    // Otherwise the input focus decides. Under a live check, None gives no window, and an unset
    // property falls back to the focus. A dead active id is still found, but its caption and path
    // cannot be read.
    const Case cases[] = {
        {"check window left behind by a window manager that ended", Check::Dead, active, QStringLiteral("Focused")},
        {"check window without its own pointer", Check::NoSelfPointer, active, QStringLiteral("Focused")},
        {"check window pointing elsewhere", Check::PointsElsewhere, active, QStringLiteral("Focused")},
        {"live window manager", Check::Valid, active, QStringLiteral("Active")},
        {"live window manager, no active window", Check::Valid, xcb_window_t(XCB_NONE), std::nullopt},
        {"live window manager without _NET_ACTIVE_WINDOW", Check::Valid, std::nullopt, QStringLiteral("Focused")},
        {"live window manager, active window already gone", Check::Valid, dead, QStringLiteral(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // The Dead case puts the destroyed id on the root. NoSelfPointer makes a live window
        // without the property. PointsElsewhere has the check window name "Focused" instead of
        // itself.
        xcb_window_t checkWindow = dead;
        if (c.check != Check::Dead) {
            checkWindow = client.CreateWindow();
            if (c.check == Check::Valid)
                client.SetWindowProperty(checkWindow, "_NET_SUPPORTING_WM_CHECK", checkWindow);
            else if (c.check == Check::PointsElsewhere)
                client.SetWindowProperty(checkWindow, "_NET_SUPPORTING_WM_CHECK", focused);
        }
        // The root's properties are replaced in each case, so no case depends on the one before
        // it.
        client.SetWindowProperty(client.Root(), "_NET_SUPPORTING_WM_CHECK", checkWindow);
        if (c.activeValue)
            client.SetWindowProperty(client.Root(), "_NET_ACTIVE_WINDOW", *c.activeValue);
        else
            client.Remove(client.Root(), "_NET_ACTIVE_WINDOW");

        const ForegroundWindow found = probe->Probe();
        EXPECT_EQ(found.fFound, c.strExpected.has_value());
        if (c.fReadable) {
            EXPECT_EQ(found.caption, c.strExpected);
            EXPECT_EQ(found.processPath, c.strExpected ? std::optional<QString>(OwnProgram()) : std::nullopt);
        } else {
            EXPECT_FALSE(found.caption);
            EXPECT_FALSE(found.processPath);
        }
    }
}

TEST(ForegroundProbeBare, PidFromTheWindowWhenTheServerCannotTell)
{
    BareServer withRes;
    // "-extension X-Resource" turns the extension off. On that server the probe cannot ask for a
    // client's pid and has to rely on the window's properties.
    BareServer withoutRes({QStringLiteral("-extension"), QStringLiteral("X-Resource")});
    ASSERT_FALSE(withRes.Display().isEmpty());
    ASSERT_FALSE(withoutRes.Display().isEmpty());

    QProcess other;
    // A running process of another program. Its /proc link gives the path expected when the
    // window's word wins.
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    const auto otherPid = uint32_t(other.processId());
    const QString strOtherProgram =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(otherPid))).canonicalFilePath();
    ASSERT_FALSE(strOtherProgram.isEmpty());
    QProcess ended;
    // waitForFinished has reaped "true", so endedPid names no running process.
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const auto endedPid = uint32_t(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());

    // The buffer is zeroed and one byte shorter is passed, so the name always ends in a NUL even
    // when gethostname truncates it.
    std::array<char, HOST_NAME_MAX + 1> host{};
    ASSERT_EQ(gethostname(host.data(), host.size() - 1), 0);
    const QByteArray hostName(host.data());
    const auto ownPid = uint32_t(getpid());

    struct Case {
        const char* pszWhat;
        std::optional<uint32_t> netWmPid;
        std::optional<QByteArray> clientMachine;
        std::optional<QString> strWithRes;
        std::optional<QString> strWithoutRes;
    };
    // With X-Resource the server's pid always wins, and every row expects this program. Without
    // it, _NET_WM_PID counts only when WM_CLIENT_MACHINE is missing or matches the host name in
    // any case, and the process still runs. Otherwise no path is given.
    const Case cases[] = {
        {"own pid on this host", ownPid, hostName, OwnProgram(), OwnProgram()},
        {"own pid, host not named", ownPid, std::nullopt, OwnProgram(), OwnProgram()},
        {"own pid, upper-case host", ownPid, hostName.toUpper(), OwnProgram(), OwnProgram()},
        {"pid of another machine", ownPid, QByteArray("elsewhere.invalid"), OwnProgram(), std::nullopt},
        {"the server's pid beats the window's word", otherPid, hostName, OwnProgram(), strOtherProgram},
        {"pid of an ended process", endedPid, hostName, OwnProgram(), std::nullopt},
        {"no _NET_WM_PID", std::nullopt, hostName, OwnProgram(), std::nullopt},
    };
    for (BareServer* pServer : {&withRes, &withoutRes}) {
        const bool fRes = pServer == &withRes;
        SCOPED_TRACE(fRes ? "with X-Resource" : "without X-Resource");
        XClient client(pServer->Display());
        ASSERT_TRUE(client.Ok());
        auto probe = ProbeOn(pServer->Display());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.pszWhat);
            // Each case makes a new window and moves the focus to it. Older windows stay.
            const xcb_window_t window = client.CreateWindow();
            client.SetBytes(window, "_NET_WM_NAME", kUtf8, c.pszWhat);
            client.MarkManaged(window);
            if (c.netWmPid)
                client.SetWords(window, "_NET_WM_PID", XCB_ATOM_CARDINAL, {*c.netWmPid});
            if (c.clientMachine)
                client.SetBytes(window, "WM_CLIENT_MACHINE", kString, *c.clientMachine);
            client.Map(window);
            client.Focus(window);

            const ForegroundWindow found = probe->Probe();
            EXPECT_TRUE(found.fFound);
            EXPECT_EQ(found.caption, std::optional<QString>(QString::fromUtf8(c.pszWhat)));
            EXPECT_EQ(found.processPath, fRes ? c.strWithRes : c.strWithoutRes);
        }
    }
    // The sleep process is ended here, since QProcess would otherwise end it only when it is
    // destroyed.
    other.kill();
    other.waitForFinished();
}

TEST(ForegroundProbeBare, DeletedProgramFileKeepsItsPath)
{
    BareServer server;
    ASSERT_FALSE(server.Display().isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The copy sits in a folder of its own, so removing it leaves the helper's real file in place.
    const QString strCopy = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/helper copy");
    ASSERT_TRUE(QFile::copy(HelperProgram(), strCopy));
    Helper helper(strCopy, server.Display(), QStringLiteral("From a deleted file"));
    ASSERT_NE(helper.Window(), XCB_NONE);
    // The file is removed only after the helper has printed its window id, so the running process
    // started from it.
    ASSERT_TRUE(QFile::remove(strCopy));
    XClient client(server.Display());
    ASSERT_TRUE(client.Ok());
    ASSERT_TRUE(WaitUntil([&] { return client.Viewable(helper.Window()); }));
    client.Focus(helper.Window());

    ExpectWindow(ProbeOn(server.Display())->Probe(), QStringLiteral("From a deleted file"), strCopy);
}

// Debian's urxvt is setgid: the kernel makes such a process not dumpable, and
// its own user cannot read its /proc/PID/exe, while its command line and short
// name stay readable. Root reads the link anyway, so the test runs as uid 1000;
// a setgid copy would need a second group of that user, which CI's has not, so
// the helper makes itself not dumpable as the kernel makes a setgid program.
TEST(ForegroundProbeBare, ProgramWhoseFileItsOwnUserCannotRead)
{
    if (testing_support::RanCurrentTestWithoutRootRights())
        return;
    BareServer server;
    ASSERT_FALSE(server.Display().isEmpty());
    XClient client(server.Display());
    ASSERT_TRUE(client.Ok());
    const QString strHelper = HelperProgram();
    const QString strFolder = QFileInfo(strHelper).path();
    const QString strName = QFileInfo(strHelper).fileName();
    // Both variables are set in this process. Helper copies this process's environment, so the
    // child sees them. The helper's folder goes first in PATH so that its bare name can be found.
    qputenv("HV_XWINDOW_UNDUMPABLE", "1");
    qputenv("PATH", QFile::encodeName(strFolder) + ':' + qgetenv("PATH"));
    auto probe = ProbeOn(server.Display());

    struct Case {
        const char* pszWhat;
        QString strArgv0; // the first word of its command line
        QString strExpected;
    };
    // A full path is reported as it is, and a bare name is looked up in PATH. "./name" yields only
    // the name, because a relative path is not resolved.
    const Case cases[] = {
        {"started by its path", strHelper, strHelper},
        {"started by its name from the search path", strName, strHelper},
        {"started by a relative path: the name alone", QStringLiteral("./") + strName, strName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // exec replaces bash with the helper under the same pid, so helper.Pid() is the helper's.
        // -a sets its argv[0] to $0, which is c.strArgv0, and $1 is the title.
        Helper helper(QStringLiteral("bash"), server.Display(), QString::fromUtf8(c.pszWhat),
                      {QStringLiteral("-c"), QStringLiteral("exec -a \"$0\" '%1' \"$1\"").arg(strHelper), c.strArgv0});
        ASSERT_NE(helper.Window(), XCB_NONE);
        // An empty link target shows that the helper really made itself undumpable before the
        // probe is asked.
        ASSERT_TRUE(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(helper.Pid())).isEmpty())
            << "the helper's program file can still be read";
        ASSERT_TRUE(WaitUntil([&] { return client.Viewable(helper.Window()); }));
        client.Focus(helper.Window());
        ExpectWindow(probe->Probe(), QString::fromUtf8(c.pszWhat), c.strExpected);
    }
}

TEST(ForegroundProbeBare, ReconnectsWhenTheServerGoesAndComes)
{
    // No server runs on :65000, so the probe is made while the display is unreachable.
    qputenv("DISPLAY", ":65000");
    auto probe = platform::CreateForegroundProbe();
    ASSERT_TRUE(probe);
    EXPECT_FALSE(probe->Probe().fFound);

    const auto showWindow = [](XClient& client, const char* pszName) {
        const xcb_window_t window = client.CreateWindow();
        client.SetBytes(window, "_NET_WM_NAME", kUtf8, pszName);
        client.Map(window);
        client.Focus(window);
    };

    auto first = std::make_unique<BareServer>();
    ASSERT_FALSE(first->Display().isEmpty());
    {
        XClient client(first->Display());
        ASSERT_TRUE(client.Ok());
        showWindow(client, "On the first server");
        // DISPLAY changes only after the probe was made. The probe's next try must use the new
        // value, since its first attempt on :65000 failed.
        qputenv("DISPLAY", first->Display().toLocal8Bit());
        ExpectWindow(probe->Probe(), QStringLiteral("On the first server"), OwnProgram());
    }

    // The probe is sent to the second server before the first goes: the
    // first's number, once free, may be taken at once by a server of a test
    // running beside this one, and the probe would stay with that server.
    BareServer second;
    ASSERT_FALSE(second.Display().isEmpty());
    qputenv("DISPLAY", second.Display().toLocal8Bit());
    first->Stop();
    // Each of the three probes must come back empty. The old connection is gone, and the second
    // server has no focused window yet.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(probe->Probe().fFound);

    XClient client(second.Display());
    ASSERT_TRUE(client.Ok());
    showWindow(client, "On the second server");
    // The probe has connected to the second server and reports its window.
    ExpectWindow(probe->Probe(), QStringLiteral("On the second server"), OwnProgram());
}

} // namespace
