// Starts programs as root: directly when we are root already, else through
// the system's pkexec and our starter. Waits run a local event loop woken by
// the child's pidfd, so they cost no processor time and the windows stay
// alive. Only programs are started, from the very file that was checked: a
// file that is neither an ELF image nor a "#!" script (a server's error page
// saved under the installer's name), or one the kernel refuses, is never
// handed to a root shell, which execvp, and env through pkexec, would do.
#include "platform/Services.h"

#include "ChildReaper.h"
#include "Spawn.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using spawn::Argv;
using spawn::CheckProgramFile;
using spawn::ExecCheckedOrReport;
using spawn::ExecFileOrReport;
using spawn::ForkWithErrorPipe;
using spawn::WaitFor;

// pkexec keeps neither DISPLAY nor XAUTHORITY; the starter hands them to the
// program, which may show windows (a package, or an installer's progress).
QStringList StarterCommand(const QString& strStarter, const QStringList& slCommand)
{
    QStringList sl{strStarter};
    const QString strDisplay = qEnvironmentVariable("DISPLAY");
    if (!strDisplay.isEmpty()) {
        sl << QStringLiteral("DISPLAY=") + strDisplay;
        QString strAuthority = qEnvironmentVariable("XAUTHORITY");
        // Unset, X clients read ~/.Xauthority, which would be root's.
        const QString strDefault = QDir::homePath() + QStringLiteral("/.Xauthority");
        if (strAuthority.isEmpty() && QFileInfo::exists(strDefault))
            strAuthority = strDefault;
        if (!strAuthority.isEmpty())
            sl << QStringLiteral("XAUTHORITY=") + strAuthority;
    }
    return sl << QStringLiteral("--") << slCommand;
}

// The kernel's short name of a process (comm): the file name it was last
// started as, cut at 15 bytes; "" once it cannot be read.
QByteArray ShortName(pid_t pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    const QByteArray name = comm.readAll();
    return name.endsWith('\n') ? name.chopped(1) : name;
}

QByteArray ShortNameOf(const QString& strProgram)
{
    return QFile::encodeName(QFileInfo(strProgram).fileName()).left(15);
}

// Calls the hook with true now and with false as the scope ends.
class PromptScope {
public:
    explicit PromptScope(const ElevationPromptHook& fnPrompt) : m_fnPrompt(fnPrompt)
    {
        if (m_fnPrompt)
            m_fnPrompt(true);
    }
    ~PromptScope()
    {
        if (m_fnPrompt)
            m_fnPrompt(false);
    }
    PromptScope(const PromptScope&) = delete;
    PromptScope& operator=(const PromptScope&) = delete;

private:
    const ElevationPromptHook& m_fnPrompt;
};

class LinuxElevator final : public IElevator {
public:
    explicit LinuxElevator(ElevatorSetup setup) : m_setup(std::move(setup))
    {
        if (!m_setup.fnIsAdmin)
            m_setup.fnIsAdmin = [] { return ::geteuid() == 0; };
        if (m_setup.strPkexec.isEmpty())
            m_setup.strPkexec = kSystemPkexec;
        if (QCoreApplication* pApp = QCoreApplication::instance())
            QObject::connect(pApp, &QCoreApplication::aboutToQuit, &m_context, [this] { EndWaits(); });
    }

    using IElevator::StartElevated;
    ElevatedStart StartElevated(const QString& strProgram, const QString& strParams, bool fWait,
                                const ElevationPromptHook& fnPrompt) override
    {
        if (strProgram.trimmed().isEmpty())
            return {.intErrorCode = ENOENT};
        const QString strPath = QFileInfo(strProgram).absoluteFilePath();
        // A downloaded file comes without execute rights. A link is refused below.
        if (QFileInfo(strPath).isFile() && !QFileInfo(strPath).isSymLink())
            QFile::setPermissions(strPath, QFile::permissions(strPath) | QFileDevice::ExeOwner);
        if (const int err = CheckProgramFile(strPath); err != 0)
            return {.intErrorCode = err};
        const QStringList slCommand = QStringList{strPath} + QProcess::splitCommand(strParams);
        if (m_setup.fnIsAdmin())
            return StartDirectly(slCommand, fWait);
        if (!QFileInfo(m_setup.strStarter).isFile())
            return {.intErrorCode = ENOENT};
        return StartThroughPkexec(slCommand, fWait, fnPrompt);
    }

    void EndWaits() override
    {
        m_fEnding = true;
        for (QEventLoop* pLoop : m_waits)
            pLoop->quit();
    }

private:
    ElevatedStart StartDirectly(const QStringList& slCommand, bool fWait)
    {
        const Argv argv(slCommand);
        Child child;
        const int err = ForkWithErrorPipe([&](int errFd) { ExecCheckedOrReport(argv, errFd); }, &child.pid);
        if (err != 0) {
            if (child.pid > 0)
                WaitFor(child.pid, nullptr);
            return {.intErrorCode = err};
        }
        child.pidFd = PidFdOpen(child.pid);
        ElevatedStart result{.fStarted = true};
        if (fWait)
            WaitForEnd(child, result);
        else
            m_reaper.Adopt(child);
        return result;
    }

    ElevatedStart StartThroughPkexec(const QStringList& slCommand, bool fWait, const ElevationPromptHook& fnPrompt)
    {
        Child child;
        ElevatedStart result;
        {
            const PromptScope prompt(fnPrompt);
            if (!HandOver(slCommand, child, result))
                return result;
        }
        // Without a wait, how the program ends is none of the caller's business.
        if (result.fEnded)
            return fWait ? result : ElevatedStart{.fStarted = true};
        if (fWait)
            WaitForEnd(child, result);
        else
            m_reaper.Adopt(child);
        return result;
    }

    // Runs pkexec with the starter and waits until the program itself has
    // been started, or was not. True when it was, and child is left running
    // (or ended, with result.fEnded); otherwise result says why.
    bool HandOver(const QStringList& slCommand, Child& child, ElevatedStart& result)
    {
        const Argv argv(QStringList{m_setup.strPkexec} + StarterCommand(m_setup.strStarter, slCommand));
        // pkexec inherits the write end and, once authorised, marks it
        // close-on-exec with every other descriptor before it starts the
        // starter: the pipe closes when it hands over, or when it ends.
        int handOver[2];
        if (::pipe2(handOver, O_CLOEXEC) != 0) {
            result.intErrorCode = errno;
            return false;
        }
        const int err = ForkWithErrorPipe(
            [&](int errFd) {
                ::fcntl(handOver[1], F_SETFD, 0);
                ExecFileOrReport(argv, errFd, handOver[1]);
            },
            &child.pid);
        ::close(handOver[1]);
        if (err != 0) {
            ::close(handOver[0]);
            if (child.pid > 0)
                WaitFor(child.pid, nullptr);
            result.intErrorCode = err;
            result.strAsker = m_setup.strPkexec;
            return false;
        }
        child.pidFd = PidFdOpen(child.pid);
        // Nothing is ever written: readable means closed. pkexec refuses a
        // program whose caller has ended ("dead parents"), so this wait goes
        // on, the application's end or not, until the user has answered.
        Wait(handOver[0], {}, Cut::Never);
        ::close(handOver[0]);
        if (child.pidFd < 0) {
            m_reaper.Adopt(child);
            return false;
        }
        // The pipe closes inside the starter's exec; the program's start then
        // shows as a new short name, neither pkexec's nor the starter's. The
        // name stays readable until the process is reaped, so it also tells
        // which of them ended.
        const QByteArray pkexecName = ShortNameOf(m_setup.strPkexec);
        const QByteArray starterName = ShortNameOf(m_setup.strStarter);
        const auto fnHandedOver = [&] {
            const QByteArray name = ShortName(child.pid);
            return !name.isEmpty() && name != pkexecName && name != starterName;
        };
        const Woken woken = Wait(child.pidFd, fnHandedOver, Cut::Never);
        const bool fHandedOver = woken == Woken::Polled || fnHandedOver();
        const bool fStarter = !fHandedOver && ShortName(child.pid) == starterName;
        if (woken == Woken::Ready)
            Reap(child, result);
        if (fHandedOver) {
            result.fStarted = true;
            return true;
        }
        result.fEnded = false;
        if (fStarter) {
            // The starter ends only when the program could not be started; its code is the error number.
            result.intErrorCode = result.intExitCode > 0 && result.intExitCode < 128 ? result.intExitCode : EIO;
            result.intExitCode = 0;
        } else {
            // pkexec itself ended: 126 and 127 are its refusals.
            result.fRefused = result.intExitCode == 126 || result.intExitCode == 127;
        }
        return false;
    }

    // Fills fEnded and the exit code when the child ends before the wait is cut short.
    void WaitForEnd(const Child& child, ElevatedStart& result)
    {
        if (child.pidFd >= 0 && Wait(child.pidFd, {}, Cut::ByEnding) == Woken::Ready)
            Reap(child, result);
        else
            m_reaper.Adopt(child);
    }

    static void Reap(const Child& child, ElevatedStart& result)
    {
        int status = 0;
        WaitFor(child.pid, &status);
        ::close(child.pidFd);
        result.fEnded = true;
        result.intExitCode = spawn::ExitCode(status);
    }

    enum class Woken { Ready, Polled, Cut };
    // ByEnding: the application's ending, or a quit, cuts the wait short.
    // Never: the wait goes on without events once the loops have been ended.
    enum class Cut { ByEnding, Never };

    // Processes events until fd is readable, or fnPoll (asked now and every
    // few milliseconds) is true; Cut when the application's ending ended a
    // wait that it may cut (also a quit, which ends every nested loop).
    Woken Wait(int fd, const std::function<bool()>& fnPoll, Cut cut)
    {
        if (cut == Cut::ByEnding && m_fEnding)
            return Woken::Cut;
        if (fnPoll && fnPoll())
            return Woken::Polled;
        QEventLoop loop;
        Woken woken = Woken::Cut;
        QSocketNotifier notifier(fd, QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
            woken = Woken::Ready;
            notifier.setEnabled(false);
            loop.quit();
        });
        QTimer poll;
        if (fnPoll) {
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (woken == Woken::Cut && fnPoll()) {
                    woken = Woken::Polled;
                    loop.quit();
                }
            });
            poll.start(5);
        }
        if (cut == Cut::ByEnding)
            m_waits.push_back(&loop);
        loop.exec();
        if (cut == Cut::ByEnding)
            m_waits.erase(std::find(m_waits.begin(), m_waits.end(), &loop));
        // After a quit no event loop runs any more: the rest of the wait blocks.
        if (woken == Woken::Cut && cut == Cut::Never)
            woken = Block(fd, fnPoll);
        return woken;
    }

    static Woken Block(int fd, const std::function<bool()>& fnPoll)
    {
        pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
        for (;;) {
            const int n = ::poll(&ready, 1, fnPoll ? 5 : -1);
            if (n > 0 || (n < 0 && errno != EINTR))
                return Woken::Ready;
            if (fnPoll && fnPoll())
                return Woken::Polled;
        }
    }

    ElevatorSetup m_setup;
    bool m_fEnding = false;
    std::vector<QEventLoop*> m_waits;
    Reaper m_reaper;
    QObject m_context;
};

} // namespace

std::unique_ptr<IElevator> CreateElevator(ElevatorSetup setup)
{
    return std::make_unique<LinuxElevator>(std::move(setup));
}

} // namespace platform
