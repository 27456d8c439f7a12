// Interfaces of the platform services that the monitoring, the session
// handling, the program starts and the updater use. Their Linux backends
// come with the features that need them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The window in front, its caption and the program file of its process.
struct ForegroundWindow {
    bool fFound = false;                // false: no window is in front
    std::optional<QString> caption;     // as the window has it; nothing when it cannot be read
    std::optional<QString> processPath; // the owner's program file; nothing when it cannot be found
    bool fIsDesktop = false;            // the desktop itself (window type _NET_WM_WINDOW_TYPE_DESKTOP)
};

// Asks the window system which window is in front. Never raises: a window
// that vanishes while it is asked about gives what could be read.
class IForegroundProbe {
public:
    virtual ~IForegroundProbe() = default;
    virtual ForegroundWindow Probe() = 0;
};

// The probe of this platform's window system; it finds no window while none can be reached.
std::unique_ptr<IForegroundProbe> CreateForegroundProbe();

// Session changes, in the Windows session codes: 1 console connect,
// 2 console disconnect, 3 remote connect, 4 remote disconnect, 5 log-on,
// 6 log-off, 7 lock, 8 unlock, 9 remote control.
namespace wts {
inline constexpr int ConsoleConnect = 1;
inline constexpr int ConsoleDisconnect = 2;
inline constexpr int RemoteConnect = 3;
inline constexpr int RemoteDisconnect = 4;
inline constexpr int SessionLogon = 5;
inline constexpr int SessionLogoff = 6;
inline constexpr int SessionLock = 7;
inline constexpr int SessionUnlock = 8;
inline constexpr int SessionRemoteControl = 9;
// The window message that carries them on Windows.
inline constexpr int SessionChangeMessage = 0x2B1;
} // namespace wts

class ISessionEventSource {
public:
    virtual ~ISessionEventSource() = default;
    // Starts delivering events to fnHandler on the GUI thread; false when no
    // source of session events is available (then none arrive).
    virtual bool Start(std::function<void(int intSessionCode)> fnHandler) = 0;
    virtual void Stop() = 0;
};

// logind on the system bus for this session, else the screensaver on the session bus.
std::unique_ptr<ISessionEventSource> CreateSessionEventSource();

struct LaunchResult {
    bool fStarted = false;
    int intErrorCode = 0;     // the system's error number when not started
    int intExitCode = 0;      // for a start that waited
};

// Starts programs from a command line of the Windows form: the program
// (quoted when it holds blanks) and its arguments, split as Windows splits them.
class IProcessLauncher {
public:
    virtual ~IProcessLauncher() = default;
    // Starts the program without waiting; intShow is the window-state hint.
    virtual LaunchResult Start(const QString& strCommandLine, int intShow) = 0;
    // Starts the program and waits until it has ended.
    virtual LaunchResult StartAndWait(const QString& strCommandLine) = 0;
};

std::unique_ptr<IProcessLauncher> CreateProcessLauncher();

// Starts a program with administrator rights.
class IElevator {
public:
    virtual ~IElevator() = default;
    virtual LaunchResult StartElevated(const QString& strProgram, const QStringList& slArgs, bool fWait) = 0;
};

// Hands an address (mailto:, http:) to the desktop.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual bool Open(const QString& strUrl) = 0;
};

std::unique_ptr<IUrlOpener> CreateUrlOpener();

// The address the desktop is given for a text: a local path becomes a file
// address; percent-encoding already in the text is kept.
QUrl UrlToOpen(const QString& strAddress);

struct DownloadResult {
    bool fOk = false;
    QString strError;
};

class IDownloader {
public:
    virtual ~IDownloader() = default;
    // Downloads strUrl into strFile; fnProgress receives bytes done and total.
    virtual DownloadResult Download(const QString& strUrl, const QString& strFile,
                                    std::function<void(qint64, qint64)> fnProgress) = 0;
};

class IConnectivity {
public:
    virtual ~IConnectivity() = default;
    virtual bool IsConnected() = 0;
};

} // namespace platform
