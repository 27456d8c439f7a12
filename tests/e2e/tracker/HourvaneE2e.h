// What the end-to-end tests of Hourvane do in their X session: read its
// files, wait for them, find its windows, and use its tray icon.
#pragma once

#include "XSession.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace hv_e2e {

QString ReadText(const QString& strFile);

// Programs started in the session from now on use the private session bus,
// and find no system bus: the screen saver is their source of session changes.
void UsePrivateSessionBus(XSession& session, const PrivateSessionBus& bus);

// Starts Hourvane and waits until its message log says it monitors; null
// when that does not happen in time.
QProcess* StartHourvane(XSession& session, const QString& strMessages);

// Whether Hourvane ended by itself, with code 0, its message log ending with
// the entry of its end.
::testing::AssertionResult EndedNormally(const QProcess& hourvane, const QString& strMessages);

// Looks again every 50 ms until the condition holds; false once the time is up.
bool WaitFor(const std::function<bool()>& fnCondition, std::chrono::milliseconds timeout);

// A settings file for a test run: no update check at start-up, no window kept
// on top, Exit without asking.
void WriteQuietSettings(const QString& strHome);

// The viewable windows of a process (a tray icon is one, inside the tray).
QStringList WindowsOf(const XSession& session, qint64 pid);

// The tray icon of a Hourvane whose window is hidden: its one viewable window.
std::optional<QString> WaitForTrayIcon(const XSession& session, qint64 pid);

// Clicks the tray icon and waits for the main window; empty when it does not show.
QString ShowMainWindow(const XSession& session, qint64 pid, const QString& strTray);

// Hourvane started, its tray icon found and its main window shown through it.
struct ShownHourvane {
    QProcess* pProcess = nullptr;
    QString strTray;
    QString strMain;
    QString strError; // empty when all of it happened
};
ShownHourvane StartAndShowMainWindow(XSession& session, const QString& strMessages);

// The caption of the application log's last line.
QString LastCaption(const QString& strAppLog);

// The other window and the main window in front in turn, until the other
// window's entry, of that caption, is the last line written, with the main
// window in front: the main window's entry is then the open one. False when
// that does not happen within a minute.
bool WriteEntryOf(const XSession& session, const QString& strOther, const QString& strCaption,
                  const QString& strMain, const QString& strAppLog);

// Opens the tray icon's menu and chooses its last item, Exit; false when the menu does not show.
bool ExitThroughTrayMenu(const XSession& session, qint64 pid, const QString& strTray);

} // namespace hv_e2e
