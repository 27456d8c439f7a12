// A private X session for end-to-end tests: Xvfb with the jwm window manager,
// and helpers that start programs in it and find and drive their windows.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>

class XSession {
public:
    // Whether the window manager offers a notification area (its tray with a dock).
    enum class Tray { With, Without };

    explicit XSession(Tray tray = Tray::With);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Empty when the session runs; otherwise why it could not start.
    QString Error() const { return m_strError; }
    QString Display() const { return m_strDisplay; }
    // The environment for programs in this session (the test's HOME and XDG folders).
    QProcessEnvironment Environment() const;

    // A variable for the programs started from now on.
    void SetEnvironmentVariable(const QString& strName, const QString& strValue)
    {
        m_extraEnv.insert(strName, strValue);
    }
    // Programs started from now on find no system bus (no logind, no network service).
    void WithoutSystemBus()
    {
        SetEnvironmentVariable(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                               QStringLiteral("unix:path=/nonexistent/hv-no-system-bus"));
    }

    // Starts a program in the session; the session ends it when it ends.
    QProcess* Start(const QString& strProgram, const QStringList& slArgs = {});

    // Runs a tool (xdotool, xprop) in the session and returns its output.
    QString Run(const QString& strTool, const QStringList& slArgs, int* pExitCode = nullptr) const;

    // The first visible window whose name matches the regular expression, waiting up to the timeout.
    std::optional<QString> WaitForWindow(const QString& strNameRegex,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    QString WindowName(const QString& strWindow) const;
    // Brings the window in front and types the keys into it.
    void PressKeys(const QString& strWindow, const QStringList& slKeys) const;
    // Where the window's frame stands among the top-level windows, counted
    // from the bottom as the X server stacks them; -1 when it is not there.
    int StackingIndex(quint32 window) const;
    // Where the top-most mapped window stands among them (override-redirect
    // ones, menus and tips, left out); -1 when none is mapped.
    int TopMappedIndex() const;
    // The window the window manager made active (_NET_ACTIVE_WINDOW); 0 when none.
    quint32 ActiveWindow() const;
    // The sizes of the icons in the window's _NET_WM_ICON, in their order; empty without one.
    QList<QSize> IconSizes(quint32 window) const;

    // Ends the window manager and starts a new one, with or without a tray; false
    // (and Error() says why) when the new one did not take the screen.
    bool RestartWindowManager(Tray tray);

    // Ends the X server, as at logout, and waits until it is gone; false when it is not.
    bool EndServer();

private:
    bool StartServer();
    bool StartWindowManager(Tray tray);
    // True once a running window manager names its own check window.
    bool WindowManagerReady() const;
    QString WindowManagerFailure(const QString& strWhat) const;

    QTemporaryDir m_files; // jwm's configuration and the servers' output
    QProcessEnvironment m_extraEnv;
    QString m_strError;
    QString m_strDisplay;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

// A private D-Bus session bus for one test.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    // Empty when the bus did not start.
    QString Address() const { return m_strAddress; }

private:
    QProcess m_daemon;
    QString m_strAddress;
};

// Waits until the process ends; false on time-out.
bool WaitForExit(QProcess& process, std::chrono::milliseconds timeout);

// How the process ended: "exit code 1", "signal 11", or "running".
QString HowItEnded(const QProcess& process);
