/*
 * Runs a throwaway X desktop for end-to-end tests: an Xvfb server on a free display, the jwm
 * window manager with or without a tray, and the programs under test, each child given the
 * session's display through Environment. The constructor starts the server, then the window
 * manager, and leaves the first failure's reason in m_strError for the caller to check. Queries go
 * two ways: xprop and xdotool run as short child processes by Run, or short-lived xcb connections
 * for stacking order and icon sizes. PrivateSessionBus starts its own dbus-daemon and keeps the
 * address it prints.
 */
#include "XSession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cstdlib>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

namespace {

// jwm with its tray at the bottom, whose dock is the notification area;
// Alt+F4 closes the active window as the frame's close button does.
const QByteArray kConfigWithTray = R"(<?xml version="1.0"?>
<JWM>
  <FocusModel>click</FocusModel>
  <Desktops width="1" height="1"/>
  <Key mask="A" key="F4">close</Key>
  <Tray x="0" y="-1" height="32" autohide="off">
    <TaskList maxwidth="256"/>
    <Dock/>
  </Tray>
</JWM>
)";

// The same without a tray: no notification area on this desktop.
const QByteArray kConfigWithoutTray = R"(<?xml version="1.0"?>
<JWM>
  <FocusModel>click</FocusModel>
  <Desktops width="1" height="1"/>
  <Key mask="A" key="F4">close</Key>
</JWM>
)";

// Gives an empty string for a file that cannot be opened, so the error texts built from logs still
// come out whole.
QString FileText(const QString& strFile)
{
    QFile file(strFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// The window an xprop line of a WINDOW property names ("... window id # 0x200001").
std::optional<QString> WindowOf(const QString& strXprop)
{
    // The capture keeps the "0x" prefix, so the id can go to xprop -id or xdotool as it stands.
    static const QRegularExpression reWindow(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
    const QRegularExpressionMatch match = reWindow.match(strXprop);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// Asks the process to end, waits up to 5 s, then kills it and waits up to 5 s more; a process that
// is not running is left as it is.
void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

// A process that has already ended counts as ended at once, without waiting.
bool WaitForExit(QProcess& process, std::chrono::milliseconds timeout)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(int(timeout.count()));
}

QString HowItEnded(const QProcess& process)
{
    if (process.state() != QProcess::NotRunning)
        return QStringLiteral("running");
    // Of a process that a signal ended, Qt gives the signal's number as its exit code.
    return (process.exitStatus() == QProcess::CrashExit ? QStringLiteral("signal ") : QStringLiteral("exit code ")) +
           QString::number(process.exitCode());
}

// The window manager is started only once the server has given a display; Error() holds the reason
// when either step fails.
XSession::XSession(Tray tray)
{
    if (!m_files.isValid())
        m_strError = QStringLiteral("no folder for the session's files: ") + m_files.errorString();
    else if (StartServer())
        StartWindowManager(tray);
}

// Clients are stopped first, then jwm, then Xvfb, so each client ends while its display still
// exists.
XSession::~XSession()
{
    for (auto& program : m_programs)
        Stop(*program);
    if (m_windowManager)
        Stop(*m_windowManager);
    if (m_server)
        Stop(*m_server);
}

bool XSession::StartServer()
{
    m_server = std::make_unique<QProcess>();
    // Xvfb's error output goes to a log in the session folder, read back below when no display
    // number comes.
    m_server->setStandardErrorFile(m_files.filePath(QStringLiteral("Xvfb.log")));
    // -displayfd: the server takes the first free display number itself and
    // writes it once it accepts clients. -noreset: a client that connects and
    // leaves while the server has no other one (a tool asking whether the
    // window manager is up, a test's stray client on a reused number) would
    // otherwise reset the server and drop the window manager's connection
    // while it is being made ("could not open display").
    m_server->start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                     QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-ac")});
    if (!m_server->waitForStarted(10000)) {
        m_strError = QStringLiteral("Xvfb did not start: ") + m_server->errorString();
        return false;
    }
    // Reads the server's output until a full line, the 15 s deadline or the server's end. Example:
    // Xvfb writes "1\n", strNumber is "1" and the display becomes ":1".
    QByteArray out;
    QDeadlineTimer deadline(15000);
    while (!out.contains('\n') && !deadline.hasExpired() && m_server->state() == QProcess::Running) {
        m_server->waitForReadyRead(200);
        out += m_server->readAllStandardOutput();
    }
    const QString strNumber = QString::fromLatin1(out).trimmed();
    // Without the newline the number may be only partly written, so both the newline and a
    // non-empty number are required.
    if (!out.contains('\n') || strNumber.isEmpty()) {
        m_strError = QStringLiteral("Xvfb gave no display: ") + FileText(m_files.filePath(QStringLiteral("Xvfb.log")));
        return false;
    }
    m_strDisplay = u':' + strNumber;
    return true;
}

bool XSession::StartWindowManager(Tray tray)
{
    // A configuration of our own, so the session does not depend on the
    // machine's: focus by click, and the tray with its dock only when asked.
    const QString strConfig = m_files.filePath(tray == Tray::With ? QStringLiteral("jwmrc-tray")
                                                                  : QStringLiteral("jwmrc-no-tray"));
    {
        // The block closes and flushes the file before jwm is started and reads it.
        QFile config(strConfig);
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            config.write(tray == Tray::With ? kConfigWithTray : kConfigWithoutTray) < 0) {
            m_strError = QStringLiteral("cannot write jwm's configuration: ") + config.errorString();
            return false;
        }
    }
    m_windowManager = std::make_unique<QProcess>();
    // The session environment points jwm at this server's display.
    m_windowManager->setProcessEnvironment(Environment());
    // jwm's output and errors go together into jwm.log, which WindowManagerFailure quotes.
    m_windowManager->setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager->setStandardOutputFile(m_files.filePath(QStringLiteral("jwm.log")), QIODevice::Truncate);
    m_windowManager->start(QStringLiteral("jwm"), {QStringLiteral("-f"), strConfig});
    if (!m_windowManager->waitForStarted(10000)) {
        m_strError = QStringLiteral("jwm did not start: ") + m_windowManager->errorString();
        return false;
    }
    // Clients start only once the window manager has taken the screen; a
    // window manager that ends before is reported at once, with its output.
    QDeadlineTimer deadline(15000);
    // Each pass runs xprop twice, each run allowed up to 15 s, then waits 50 ms for jwm to end;
    // the deadline is checked only after that, so the whole wait can run past 15 s.
    while (!WindowManagerReady()) {
        if (m_windowManager->waitForFinished(50) || m_windowManager->state() == QProcess::NotRunning) {
            m_strError = WindowManagerFailure(QStringLiteral("jwm ended before it took the screen"));
            return false;
        }
        if (deadline.hasExpired()) {
            m_strError = WindowManagerFailure(QStringLiteral("jwm did not take the screen"));
            return false;
        }
    }
    return true;
}

// Needs a running server; the earlier error is cleared so Error() reports only this attempt.
bool XSession::RestartWindowManager(Tray tray)
{
    if (!m_server || m_server->state() != QProcess::Running) {
        m_strError = QStringLiteral("no X server to restart the window manager on");
        return false;
    }
    m_strError.clear();
    if (m_windowManager)
        Stop(*m_windowManager);
    return StartWindowManager(tray);
}

// Stops only the server; the window manager and programs are left to the destructor. True when no
// server exists or it has stopped.
bool XSession::EndServer()
{
    if (m_server)
        Stop(*m_server);
    return !m_server || m_server->state() == QProcess::NotRunning;
}

// Example: the root names 0x200001, window 0x200001 names 0x200001 too and its _NET_WM_PID equals
// jwm's pid. The trailing newline keeps pid 12 from matching a line reading 123.
bool XSession::WindowManagerReady() const
{
    // The root names the check window, the check window names itself and
    // carries our jwm's pid: a check left behind by an earlier window manager
    // names a window that is gone.
    const std::optional<QString> check =
        WindowOf(Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}));
    if (!check)
        return false;
    const QString strCheck = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), *check,
                                                           QStringLiteral("_NET_SUPPORTING_WM_CHECK"),
                                                           QStringLiteral("_NET_WM_PID")});
    return WindowOf(strCheck) == check &&
           strCheck.contains(QStringLiteral("_NET_WM_PID(CARDINAL) = ") +
                             QString::number(m_windowManager->processId()) + u'\n');
}

// Collects what there is to know when jwm failed: how it ended if it did, its log, the root's
// check property and whether Xvfb still runs.
QString XSession::WindowManagerFailure(const QString& strWhat) const
{
    QString strText = strWhat + QStringLiteral(" on ") + m_strDisplay;
    if (m_windowManager->state() == QProcess::NotRunning)
        strText += QStringLiteral("; ") + HowItEnded(*m_windowManager);
    strText += QStringLiteral("; its output: [") + FileText(m_files.filePath(QStringLiteral("jwm.log"))).trimmed() +
               QStringLiteral("]; root's check: [") +
               Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                   .trimmed() +
               QStringLiteral("]; Xvfb ") +
               (m_server->state() == QProcess::Running ? QStringLiteral("running") : QStringLiteral("ended"));
    return strText;
}

QProcessEnvironment XSession::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_strDisplay);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The server is started with -ac, so clients connect without an authority file.
    env.remove(QStringLiteral("XAUTHORITY"));
    // Inserted last, so a test's extra variables override the ones set above.
    env.insert(m_extraEnv);
    return env;
}

// The returned process is owned by the session and stopped by its destructor. Whether it started
// is not checked here: callers read state(). Its output goes straight to the test's own.
QProcess* XSession::Start(const QString& strProgram, const QStringList& slArgs)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(Environment());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(strProgram, slArgs);
    process->waitForStarted(10000);
    m_programs.push_back(std::move(process));
    return m_programs.back().get();
}

// Waits up to 15 s and returns only standard output; the exit code given back is -1 for a tool
// that crashed.
QString XSession::Run(const QString& strTool, const QStringList& slArgs, int* pExitCode) const
{
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.start(strTool, slArgs);
    tool.waitForFinished(15000);
    if (pExitCode)
        *pExitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// A do-while, so even a zero timeout makes one search. Polls every 100 ms and returns the first
// visible window whose name matches the pattern.
std::optional<QString> XSession::WaitForWindow(const QString& strNameRegex, std::chrono::milliseconds timeout) const
{
    QDeadlineTimer deadline(timeout);
    do {
        const QStringList ids =
            Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--name"), strNameRegex})
                .split(u'\n', Qt::SkipEmptyParts);
        if (!ids.isEmpty())
            return ids.first().trimmed();
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

QString XSession::WindowName(const QString& strWindow) const
{
    return Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), strWindow}).trimmed();
}

void XSession::PressKeys(const QString& strWindow, const QStringList& slKeys) const
{
    // --sync waits until the window is active, so the keys that follow reach it rather than the
    // window before.
    Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), strWindow});
    // --clearmodifiers keeps held modifier keys from changing the keys sent.
    Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + slKeys);
}

namespace {

// The windows an xprop line of a WINDOW property names, in its order.
QList<quint32> WindowsIn(const QString& strXprop)
{
    // Only the text after '#' is searched, so hex in the property's name part is skipped. Example:
    // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x400005" gives [0x400005]; mid(2) drops "0x"
    // before parsing as hex.
    static const QRegularExpression reId(QStringLiteral("0x[0-9a-fA-F]+"));
    QList<quint32> ids;
    for (auto it = reId.globalMatch(strXprop.section(u'#', 1)); it.hasNext();)
        ids << it.next().captured().mid(2).toUInt(nullptr, 16);
    return ids;
}

} // namespace

// Index of the window's top-level ancestor among the root's children, bottom first; -1 on any
// failure or when that ancestor is not a child of the root.
int XSession::StackingIndex(quint32 window) const
{
    // Each call opens its own connection, closed on return by the unique_ptr.
    xcb_connection_t* pConnection = xcb_connect(m_strDisplay.toLocal8Bit().constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(pConnection, &xcb_disconnect);
    if (xcb_connection_has_error(pConnection))
        return -1;
    const auto tree = [&](xcb_window_t w) {
        return std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)>(
            xcb_query_tree_reply(pConnection, xcb_query_tree(pConnection, w), nullptr), &free);
    };
    // The window manager's frame: the ancestor whose parent is the root.
    xcb_window_t topLevel = window;
    xcb_window_t root = XCB_WINDOW_NONE;
    for (;;) {
        const auto reply = tree(topLevel);
        if (!reply)
            return -1;
        root = reply->root;
        // A parent of NONE means the window is itself a root, and the walk stops there.
        if (reply->parent == root || reply->parent == XCB_WINDOW_NONE)
            break;
        topLevel = reply->parent;
    }
    // The root's children come bottom first.
    const auto rootTree = tree(root);
    if (!rootTree)
        return -1;
    const xcb_window_t* pChildren = xcb_query_tree_children(rootTree.get());
    const int count = xcb_query_tree_children_length(rootTree.get());
    for (int i = 0; i < count; ++i) {
        if (pChildren[i] == topLevel)
            return i;
    }
    return -1;
}

// Scans the root's children from the top down and returns the first one that is viewable and not
// override-redirect, so menus and tooltips are passed over; -1 when none.
int XSession::TopMappedIndex() const
{
    xcb_connection_t* pConnection = xcb_connect(m_strDisplay.toLocal8Bit().constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(pConnection, &xcb_disconnect);
    if (xcb_connection_has_error(pConnection))
        return -1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(pConnection)).data->root;
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> rootTree(
        xcb_query_tree_reply(pConnection, xcb_query_tree(pConnection, root), nullptr), &free);
    if (!rootTree)
        return -1;
    const xcb_window_t* pChildren = xcb_query_tree_children(rootTree.get());
    for (int i = xcb_query_tree_children_length(rootTree.get()) - 1; i >= 0; --i) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
            xcb_get_window_attributes_reply(pConnection, xcb_get_window_attributes(pConnection, pChildren[i]),
                                            nullptr),
            &free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
            return i;
    }
    return -1;
}

quint32 XSession::ActiveWindow() const
{
    // value(0) gives 0 when the property names no window.
    return WindowsIn(Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}))
        .value(0);
}

// Empty list on any failure. The atom is looked up with only-if-exists set, so it is NONE when no
// client has defined it.
QList<QSize> XSession::IconSizes(quint32 window) const
{
    QList<QSize> sizes;
    xcb_connection_t* pConnection = xcb_connect(m_strDisplay.toLocal8Bit().constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(pConnection, &xcb_disconnect);
    if (xcb_connection_has_error(pConnection))
        return sizes;
    static const char szName[] = "_NET_WM_ICON";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(pConnection, xcb_intern_atom(pConnection, 1, sizeof szName - 1, szName), nullptr),
        &free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return sizes;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> property(
        xcb_get_property_reply(pConnection,
                               xcb_get_property(pConnection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1u << 24),
                               nullptr),
        &free);
    if (!property || property->format != 32)
        return sizes;
    // Width, height, then width x height pixels, for each icon.
    const auto* pData = static_cast<const quint32*>(xcb_get_property_value(property.get()));
    const qsizetype count = xcb_get_property_value_length(property.get()) / 4;
    // Example: data 16,16, 256 pixels, 32,32, 1024 pixels make count 1284; i=0 gives 16x16 and
    // moves to 258, which gives 32x32 and moves to 1284, ending the loop.
    for (qsizetype i = 0; i + 2 <= count;) {
        const QSize size(int(pData[i]), int(pData[i + 1]));
        sizes << size;
        i += 2 + qsizetype(size.width()) * size.height();
    }
    return sizes;
}

// m_strAddress stays empty when the daemon does not start or prints no full line within 10 s.
PrivateSessionBus::PrivateSessionBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted(10000))
        return;
    QByteArray out;
    QDeadlineTimer deadline(10000);
    while (!out.contains('\n') && !deadline.hasExpired() && m_daemon.state() == QProcess::Running) {
        m_daemon.waitForReadyRead(200);
        out += m_daemon.readAllStandardOutput();
    }
    m_strAddress = QString::fromLatin1(out).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    Stop(m_daemon);
}
