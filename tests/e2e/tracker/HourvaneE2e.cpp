/*
 * Drives Hourvane from outside in an X session: programs are started through the session, its
 * windows are found by running xdotool and xwininfo there, and its files are polled until they
 * show the expected text. WaitFor is the polling loop that the other helpers rely on. ReadText
 * returns empty text when a file cannot be opened, so a log that does not exist yet only reads as
 * "not yet". The bus and the settings must be set up before Hourvane starts. Then
 * StartAndShowMainWindow starts it, finds the tray icon and clicks it to show the window.
 * WriteEntryOf produces log entries, and ExitThroughTrayMenu followed by EndedNormally ends the
 * run.
 */
#include "HourvaneE2e.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

using namespace std::chrono_literals;

namespace hv_e2e {

QString ReadText(const QString& strFile)
{
    QFile file(strFile);
    // A missing file and an unreadable file both give empty text, never an error.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void UsePrivateSessionBus(XSession& session, const PrivateSessionBus& bus)
{
    session.SetEnvironmentVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
    // Only programs started after this call get the variable, so it has to come before
    // StartHourvane.
    session.WithoutSystemBus();
}

QProcess* StartHourvane(XSession& session, const QString& strMessages)
{
    QProcess* pHourvane = session.Start(QStringLiteral(HV_HOURVANE_PATH));
    // Polls the message log for up to 30 s. On timeout the caller gets null instead of the process
    // pointer.
    return WaitFor([&] { return ReadText(strMessages).contains(QStringLiteral("Log activated")); }, 30s) ? pHourvane
                                                                                                         : nullptr;
}

::testing::AssertionResult EndedNormally(const QProcess& hourvane, const QString& strMessages)
{
    // The state is checked first because the exit status and exit code only mean something once
    // the process has finished.
    if (hourvane.state() != QProcess::NotRunning)
        return ::testing::AssertionFailure() << "still running";
    if (hourvane.exitStatus() != QProcess::NormalExit || hourvane.exitCode() != 0)
        return ::testing::AssertionFailure() << "ended with status " << hourvane.exitStatus() << ", code "
                                             << hourvane.exitCode();
    const QString strText = ReadText(strMessages);
    // The text must end exactly with this entry and its CRLF, so anything written after it fails.
    // The failure message shows the last 200 characters.
    if (!strText.endsWith(QStringLiteral("* Application terminated *\r\n")))
        return ::testing::AssertionFailure() << "the message log ends otherwise: " << strText.right(200).toStdString();
    return ::testing::AssertionSuccess();
}

bool WaitFor(const std::function<bool()>& fnCondition, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    // The condition is checked before the deadline, so a condition that already holds returns true
    // even with a zero timeout, and an expired deadline still gets one last check.
    while (!fnCondition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

void WriteQuietSettings(const QString& strHome)
{
    QDir().mkpath(strHome + QStringLiteral("/Documents"));
    QDir().mkpath(strHome + QStringLiteral("/.config/Hourvane"));
    QFile config(strHome + QStringLiteral("/.config/Hourvane/config.dat"));
    // If the file cannot be opened, nothing is written and no error is reported.
    if (config.open(QIODevice::WriteOnly))
        config.write(">General\r\nCheckUpdatesOnStartup = False\r\nAlwaysOnTop = False\r\n<\r\n"
                     ">Confirmations\r\nConfirmExit = False\r\n<\r\n");
}

QStringList WindowsOf(const XSession& session, qint64 pid)
{
    QStringList viewable;
    const QString strIds = session.Run(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid)});
    // xdotool prints one id per line, and SkipEmptyParts drops the empty piece after the final
    // newline. Only windows whose xwininfo output says IsViewable are kept.
    for (const QString& id : strIds.split(u'\n', Qt::SkipEmptyParts)) {
        if (session.Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QStringLiteral("IsViewable")))
            viewable << id;
    }
    return viewable;
}

std::optional<QString> WaitForTrayIcon(const XSession& session, qint64 pid)
{
    std::optional<QString> tray;
    WaitFor(
        [&] {
            const QStringList ids = WindowsOf(session, pid);
            // This requires exactly one viewable window with that name. While a second window is
            // viewable, the loop keeps polling until the 20 s run out.
            if (ids.size() == 1 && session.WindowName(ids[0]) == QLatin1String("Hourvane"))
                tray = ids[0];
            return tray.has_value();
        },
        20s);
    return tray;
}

QString ShowMainWindow(const XSession& session, qint64 pid, const QString& strTray)
{
    // Left-clicks (button 1) 8 pixels inside the icon's window.
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), strTray,
                                            QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("click"),
                                            QStringLiteral("1")});
    QString strMain;
    WaitFor(
        [&] {
            // The tray id is skipped because it carries the same name. If several windows match,
            // the last one listed wins.
            for (const QString& id : WindowsOf(session, pid)) {
                if (id != strTray && session.WindowName(id) == QLatin1String("Hourvane"))
                    strMain = id;
            }
            return !strMain.isEmpty();
        },
        20s);
    return strMain;
}

ShownHourvane StartAndShowMainWindow(XSession& session, const QString& strMessages)
{
    ShownHourvane shown;
    shown.pProcess = StartHourvane(session, strMessages);
    if (!shown.pProcess) {
        shown.strError = QStringLiteral("Hourvane did not start: ") + ReadText(strMessages);
        return shown;
    }
    // The window starts hidden: the program's one window is its tray icon, which shows the window.
    const std::optional<QString> tray = WaitForTrayIcon(session, shown.pProcess->processId());
    if (!tray) {
        shown.strError = QStringLiteral("no tray icon");
        return shown;
    }
    shown.strTray = *tray;
    shown.strMain = ShowMainWindow(session, shown.pProcess->processId(), shown.strTray);
    if (shown.strMain.isEmpty())
        shown.strError = QStringLiteral("the main window does not show");
    return shown;
}

QString LastCaption(const QString& strAppLog)
{
    const QStringList lines = ReadText(strAppLog).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Field index 2 is the caption: in "a¤b¤Cap¤…" it gives "Cap". An empty log gives empty text.
    return lines.isEmpty() ? QString() : lines.last().section(u'\u00a4', 2, 2);
}

bool WriteEntryOf(const XSession& session, const QString& strOther, const QString& strCaption,
                  const QString& strMain, const QString& strAppLog)
{
    const auto activate = [&](const QString& strWindow) {
        session.Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), strWindow});
    };
    return WaitFor(
        [&] {
            // Once the entry before it is written, the other window's is the open one.
            const QString strBefore = ReadText(strAppLog);
            // Each round takes a snapshot of the log and brings the other window to the front,
            // waiting up to 3 s for the log to change. It then brings the main window back and
            // waits up to 3 s for the caption. A failed round is simply retried until the 60 s run
            // out.
            activate(strOther);
            WaitFor([&] { return ReadText(strAppLog) != strBefore; }, 3s);
            activate(strMain);
            return WaitFor([&] { return LastCaption(strAppLog) == strCaption; }, 3s);
        },
        60s);
}

bool ExitThroughTrayMenu(const XSession& session, qint64 pid, const QString& strTray)
{
    // The window count is taken before the right click (button 3), because the menu shows up as
    // one more viewable window of the process.
    const qsizetype intWindows = WindowsOf(session, pid).size();
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), strTray,
                                            QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("click"),
                                            QStringLiteral("3")});
    if (!WaitFor([&] { return WindowsOf(session, pid).size() > intWindows; }, 10s))
        return false;
    // One Up key and then Return choose the item. True means only that the keys were sent, not
    // that the program has ended.
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up")});
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    return true;
}

} // namespace hv_e2e
