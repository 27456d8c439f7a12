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
    bool fFound = false;      // false: no window is in front
    QString strCaption;       // empty when it has none
    QString strProcessPath;   // "[not found]" when the process cannot be identified
};

class IForegroundProbe {
public:
    virtual ~IForegroundProbe() = default;
    virtual ForegroundWindow Probe() = 0;
};

// Session changes, in the Windows session codes (1 console connect ... 9 remote control).
class ISessionEventSource {
public:
    virtual ~ISessionEventSource() = default;
    // Starts delivering events to fnHandler; false when no source is available.
    virtual bool Start(std::function<void(int intSessionCode)> fnHandler) = 0;
    virtual void Stop() = 0;
};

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
