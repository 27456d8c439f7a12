#include "XSession.h"

#include <QDeadlineTimer>
#include <QThread>

#include <vector>

namespace {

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

bool WaitForExit(QProcess& process, std::chrono::milliseconds timeout)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(int(timeout.count()));
}

XSession::XSession()
{
    if (StartServer())
        StartWindowManager();
}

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
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-ac")});
    if (!m_server->waitForStarted(10000)) {
        m_strError = QStringLiteral("Xvfb did not start: ") + m_server->errorString();
        return false;
    }
    QByteArray out;
    QDeadlineTimer deadline(15000);
    while (!out.contains('\n') && !deadline.hasExpired() && m_server->state() == QProcess::Running) {
        m_server->waitForReadyRead(200);
        out += m_server->readAllStandardOutput();
    }
    const QString strNumber = QString::fromLatin1(out).trimmed();
    if (strNumber.isEmpty()) {
        m_strError = QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(m_server->readAllStandardError());
        return false;
    }
    m_strDisplay = u':' + strNumber;
    return true;
}

bool XSession::StartWindowManager()
{
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessEnvironment(Environment());
    m_windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager->start(QStringLiteral("jwm"), {});
    if (!m_windowManager->waitForStarted(10000)) {
        m_strError = QStringLiteral("jwm did not start: ") + m_windowManager->errorString();
        return false;
    }
    // Clients start only once the window manager has taken the screen.
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id #")))
            return true;
        QThread::msleep(100);
    }
    m_strError = QStringLiteral("jwm did not take the screen");
    return false;
}

QProcessEnvironment XSession::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_strDisplay);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("XAUTHORITY"));
    env.insert(m_extraEnv);
    return env;
}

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
    Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), strWindow});
    Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + slKeys);
}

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
