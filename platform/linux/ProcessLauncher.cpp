#include "platform/CommandLine.h"
#include "platform/Services.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

// The program and its arguments as byte strings, made before fork: nothing
// may allocate between fork and exec.
struct Argv {
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;

    explicit Argv(const SplitCommand& cmd)
    {
        if (cmd.strProgram.isEmpty())
            return;
        storage.push_back(cmd.strProgram.toLocal8Bit());
        for (const QString& arg : cmd.slArgs)
            storage.push_back(arg.toLocal8Bit());
        for (QByteArray& arg : storage)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
    }
    bool IsEmpty() const { return storage.empty(); }
    const char* Program() const { return storage.front().constData(); }
};

// What CreateProcess looks for at each blank of an unquoted program: a file
// for a path, a program on the search path for a bare name.
bool IsProgram(const QString& strCandidate)
{
    if (strCandidate.isEmpty())
        return false;
    if (strCandidate.contains(u'/'))
        return QFileInfo(strCandidate).isFile();
    return !QStandardPaths::findExecutable(strCandidate).isEmpty();
}

Argv ArgvOf(const QString& strCommandLine)
{
    return Argv(SplitWindowsCommandLine(strCommandLine, IsProgram));
}

// In the child: closes every descriptor but the standard ones and keep, so
// that the started program inherits nothing of ours.
void CloseInherited(int keep)
{
    if (close_range(3, unsigned(keep) - 1, 0) == 0 && close_range(unsigned(keep) + 1, ~0u, 0) == 0)
        return;
    const long max = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (max > 0 ? max : 1024); ++fd) {
        if (fd != keep)
            close(fd);
    }
}

// In the child: signals as a fresh program expects them, then exec; on
// failure the error number goes through the pipe.
[[noreturn]] void ExecOrReport(const Argv& argv, int errFd)
{
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    signal(SIGPIPE, SIG_DFL);
    CloseInherited(errFd);
    execvp(argv.Program(), argv.pointers.data());
    const int err = errno;
    [[maybe_unused]] ssize_t n = write(errFd, &err, sizeof err);
    _exit(127);
}

// Reads the error number a child sent; 0 when exec succeeded (the pipe closed on exec).
int ReadChildError(int readFd)
{
    int err = 0;
    ssize_t n;
    do {
        n = read(readFd, &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    return n == ssize_t(sizeof err) ? err : 0;
}

pid_t WaitFor(pid_t pid, int* pStatus)
{
    pid_t r;
    do {
        r = waitpid(pid, pStatus, 0);
    } while (r < 0 && errno == EINTR);
    return r;
}

// Forks a child that runs fnChild with the write end of a close-on-exec pipe;
// returns the error number the child sent (0: its exec succeeded) and the
// child's pid in *pChild, or the error of the fork itself.
template <typename Fn>
int ForkWithErrorPipe(Fn&& fnChild, pid_t* pChild)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    *pChild = fork();
    if (*pChild < 0) {
        const int err = errno;
        close(fds[0]);
        close(fds[1]);
        return err;
    }
    if (*pChild == 0) {
        close(fds[0]);
        fnChild(fds[1]);
    }
    close(fds[1]);
    // EOF comes when the program's exec closed the pipe, or when every child ended.
    const int err = ReadChildError(fds[0]);
    close(fds[0]);
    return err;
}

class LinuxProcessLauncher final : public IProcessLauncher {
public:
    LaunchResult Start(const QString& strCommandLine, int intShow) override
    {
        // Windows' show hint has no meaning for a Linux program.
        Q_UNUSED(intShow);
        const Argv argv = ArgvOf(strCommandLine);
        if (argv.IsEmpty())
            return {false, ENOENT, 0};
        // Two forks: the program is adopted by init and never stays a zombie of ours.
        pid_t child = -1;
        const int err = ForkWithErrorPipe(
            [&](int errFd) {
                setsid();
                const pid_t grandChild = fork();
                if (grandChild == 0)
                    ExecOrReport(argv, errFd);
                if (grandChild < 0) {
                    const int forkErr = errno;
                    [[maybe_unused]] ssize_t n = write(errFd, &forkErr, sizeof forkErr);
                }
                _exit(0);
            },
            &child);
        if (child > 0)
            WaitFor(child, nullptr);
        return {err == 0, err, 0};
    }

    LaunchResult StartAndWait(const QString& strCommandLine) override
    {
        const Argv argv = ArgvOf(strCommandLine);
        if (argv.IsEmpty())
            return {false, ENOENT, 0};
        pid_t child = -1;
        const int err = ForkWithErrorPipe([&](int errFd) { ExecOrReport(argv, errFd); }, &child);
        int status = 0;
        if (child > 0)
            WaitFor(child, &status);
        if (err != 0)
            return {false, err, 0};
        return {true, 0, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
    }
};

} // namespace

std::unique_ptr<IProcessLauncher> CreateProcessLauncher()
{
    return std::make_unique<LinuxProcessLauncher>();
}

} // namespace platform
