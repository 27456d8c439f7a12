// Interfaces of the platform services that the monitoring, the session
// handling, the program starts and the updater use. Their Linux backends
// come with the features that need them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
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
// The sources listen on connections of their own to the two buses, by these
// names (QDBusConnection(name)), never on Qt's default ones.
inline constexpr char kSessionEventsSystemBus[] = "hv-session-events-system";
inline constexpr char kSessionEventsSessionBus[] = "hv-session-events-session";

// Variables for a started program's environment: name and value.
using EnvironmentAdditions = QList<QPair<QString, QString>>;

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
    LaunchResult Start(const QString& strCommandLine, int intShow) { return Start(strCommandLine, intShow, {}); }
    // The same, with variables set in the started program's environment only.
    virtual LaunchResult Start(const QString& strCommandLine, int intShow, const EnvironmentAdditions& env) = 0;
    // Starts the program and waits until it has ended.
    virtual LaunchResult StartAndWait(const QString& strCommandLine) = 0;
};

std::unique_ptr<IProcessLauncher> CreateProcessLauncher();

// What became of a start with administrator rights.
struct ElevatedStart {
    bool fStarted = false; // the program runs, or ran, with administrator rights
    bool fRefused = false; // the rights were refused: the prompt dismissed (126) or not authorised (127)
    bool fEnded = false;   // a waited start: the program has ended; false when the wait was cut short
    int intExitCode = 0;   // once it has ended; pkexec's own when it did not start the program
    int intErrorCode = 0;  // the system's error number when nothing could be started
    // The program that asks for the rights (pkexec), when it could not be run
    // itself (intErrorCode says why): no installer was tried.
    QString strAsker = QString();
};

// Told when the user is asked for administrator rights (true), and when the
// request has been answered (false): granted and handed over, refused, or
// failed. Windows kept on top would hide the desktop's prompt meanwhile.
using ElevationPromptHook = std::function<void(bool fAsking)>;

// Starts programs with administrator rights: directly when this process has
// them already, else through pkexec, which replaces itself with the program
// once the user is authorised.
class IElevator {
public:
    virtual ~IElevator() = default;
    // Starts strProgram, made executable for its owner first, with the
    // parameter text of a Windows start (" " gives no argument, "/silent"
    // one). Only a program is started: a regular file, not a link, that
    // begins with an ELF header or "#!" (any other beginning gives ENOEXEC),
    // looked up once as it starts, and started from that very file, never
    // through a shell (a file the kernel refuses gives ENOEXEC). Every start
    // waits until the rights are granted or refused, also once the
    // application is ending: pkexec refuses a caller that has ended. With
    // fWait it then waits for the program's end; that wait ends early once
    // the application is ending. The waits process events while the
    // application's loops run. fnPrompt, when given, frames the wait for the
    // user's answer; it is not called when nobody is asked.
    virtual ElevatedStart StartElevated(const QString& strProgram, const QString& strParams, bool fWait,
                                        const ElevationPromptHook& fnPrompt) = 0;
    ElevatedStart StartElevated(const QString& strProgram, const QString& strParams, bool fWait)
    {
        return StartElevated(strProgram, strParams, fWait, {});
    }
    // The application is ending: the running waits for a program's end end
    // now, later ones at once.
    virtual void EndWaits() = 0;
};

inline const QString kSystemPkexec = QStringLiteral("/usr/bin/pkexec");

struct ElevatorSetup {
    // Empty: the system's, kSystemPkexec, never one found on the search path,
    // where any program of the session could put its own.
    QString strPkexec;
    // Whether this process has administrator rights already; unset: the effective user is root.
    std::function<bool()> fnIsAdmin;
    // The starter that pkexec runs (the updater's vanta_runas): it sets
    // DISPLAY and XAUTHORITY, which pkexec drops, and starts the program as a
    // direct start does. Without one nothing is started through pkexec.
    QString strStarter;
};

std::unique_ptr<IElevator> CreateElevator(ElevatorSetup setup = {});

// Hands an address (mailto:, http:) to the desktop.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // False when the desktop could not open it (no program for the address).
    virtual bool Open(const QString& strUrl) = 0;
};

// How long the desktop's opener is waited for before it counts as opened.
inline constexpr std::chrono::milliseconds kUrlOpenerAnswerWait{3000};

// Through xdg-open, which says whether it opened the address by its exit code;
// one still running after answerWait has started a program in its place. The
// wait lets events in, the user's input aside.
std::unique_ptr<IUrlOpener> CreateUrlOpener(std::chrono::milliseconds answerWait = kUrlOpenerAnswerWait);

// The address the desktop is given for a text: a local path becomes a file
// address; percent-encoding already in the text is kept.
QUrl UrlToOpen(const QString& strAddress);

// Where a download failed, so that the user hears the right cause.
enum class DownloadFailure {
    None,
    Request,    // nothing could be asked or kept: the address, the file name or the disk
    Connection, // the server was not reached, or its file did not come whole: cut off, silent or too slow
    Answer,     // the server answered otherwise than with one whole file
    Cancelled,  // the caller ended it (IDownloader::Cancel)
};

struct DownloadResult {
    bool fOk = false;
    QString strError; // why it failed, in the words of the layer that failed
    DownloadFailure failure = DownloadFailure::None;
};

// Downloads one http or https address into a file.
class IDownloader {
public:
    virtual ~IDownloader() = default;
    // The body goes to strFile + ".part", which replaces strFile only when one
    // 200 answer (after redirects) has brought exactly the bytes of its one
    // Content-Length, and is removed otherwise. Refused on their headers: any
    // other status, no length or two different ones, a length that is not
    // digits, a transfer coding other than chunked, a content coding other
    // than identity; and a body as soon as it goes past its length. No request
    // is sent for another scheme or for a file name that is empty, ".", ".."
    // or holds a control character.
    // fnProgress receives the bytes so far and the length announced, never
    // more bytes than that; it may process events and is never re-entered.
    // Memory stays the same whatever the size. With i64MaxBytes, an answer
    // that announces or brings more bytes fails as soon as it does; with
    // deadline, a download not done by then fails, whatever the server sends.
    // A length larger than the free space of the file's folder is refused on
    // the headers; so is any answer but 200 and a redirect, whose bodies are
    // never read. The reasons are in VantaUpdater's language, its only user.
    virtual DownloadResult Download(const QString& strUrl, const QString& strFile,
                                    const std::function<void(qint64 i64Done, qint64 i64Total)>& fnProgress,
                                    std::optional<qint64> i64MaxBytes = std::nullopt,
                                    std::optional<std::chrono::milliseconds> deadline = std::nullopt) = 0;
    // Ends the running download at once, from inside its event loop (a
    // window's close): it fails as Cancelled and its .part goes. Nothing
    // when none runs.
    virtual void Cancel() = 0;
};

// The least a download must bring in each period, from its start: a server
// that drips a byte now and then never holds it.
struct SpeedFloor {
    qint64 i64Bytes = 1024;
    std::chrono::milliseconds period = std::chrono::seconds(60);
};

// Through the system's proxy settings; a download that receives nothing for
// the inactivity time-out, or less than the floor in one of its periods, fails.
std::unique_ptr<IDownloader> CreateDownloader(std::chrono::milliseconds inactivityTimeout = std::chrono::seconds(60),
                                              SpeedFloor floor = {});

class IConnectivity {
public:
    virtual ~IConnectivity() = default;
    virtual bool IsConnected() = 0;
};

// Asks the system's network information (QNetworkInformation).
std::unique_ptr<IConnectivity> CreateConnectivity();

// What the connection test asks of a network-information source.
enum class Reachability { Unknown, Disconnected, Local, Site, Online };
struct NetworkInformation {
    std::function<bool()> fnLoaded;                 // a backend is loaded already
    std::function<bool(const QString&)> fnLoad;     // loads the backend of that name
    std::function<Reachability()> fnReachability;  // of the loaded backend
};

// The backends tried by name, in this order, when none is loaded yet.
QStringList NetworkBackends();

// Only a backend that says "disconnected" makes the machine offline; with no
// backend at all it counts as connected.
bool IsConnectedThrough(const NetworkInformation& info);

} // namespace platform
