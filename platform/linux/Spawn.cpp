/*
 * Runs the child and parent halves of starting a program. In the forked child, each Exec*OrReport
 * first runs PrepareChild. That unblocks all signals, restores SIGPIPE's default action and closes
 * inherited descriptors except errFd and keepFd, then execs. If exec returns, errno goes to errFd
 * as a raw int and the child exits with 127. The parent reads that int with ReadChildError, reaps
 * the child with WaitFor and turns its status into a code with ExitCode.
 */
#include "Spawn.h"

#include "CheckedExec.h"

#include <QFile>

#include <algorithm>
#include <csignal>

#include <sys/wait.h>

namespace platform::spawn {
namespace {

// Closes the descriptors from first to last, both included, when there are any.
void CloseRange(int first, int last)
{
    if (first > last)
        return;
    // When close_range succeeds it does the whole range in one system call; when it fails, the
    // loop below closes each descriptor in turn.
    if (close_range(unsigned(first), unsigned(last), 0) == 0)
        return;
    const long max = sysconf(_SC_OPEN_MAX);
    // The loop stops at the open-file limit minus one, or at 1023 when sysconf gives no limit, so
    // kLast never drives a loop up to INT_MAX.
    const int end = std::min<long>(last, (max > 0 ? max : 1024) - 1);
    for (int fd = first; fd <= end; ++fd)
        close(fd);
}

// Closes every descriptor above the standard ones but keepA and keepB (-1: none).
void CloseInherited(int keepA, int keepB)
{
    int low = std::min(keepA, keepB);
    const int high = std::max(keepA, keepB);
    // With one kept descriptor the other is -1, so low takes high's value. For example, keepA=5,
    // keepB=-1 closes 3..4 and 6 upward, while keepA=4, keepB=9 closes 3, 5..8 and 10 upward.
    if (low < 3)
        low = high;
    constexpr int kLast = 0x7fffffff;
    if (high < 3) {
        CloseRange(3, kLast);
        return;
    }
    CloseRange(3, low - 1);
    if (high != low)
        CloseRange(low + 1, high - 1);
    CloseRange(high + 1, kLast);
}

// Signals as a fresh program expects them; only the standard descriptors,
// errFd and keepFd stay open.
void PrepareChild(int errFd, int keepFd)
{
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    signal(SIGPIPE, SIG_DFL);
    CloseInherited(errFd, keepFd);
}

[[noreturn]] void ReportAndExit(int errFd)
{
    const int err = errno;
    [[maybe_unused]] ssize_t n = write(errFd, &err, sizeof err);
    _exit(127);
}

} // namespace

Argv::Argv(const QStringList& args)
{
    for (const QString& arg : args)
        storage.push_back(arg.toLocal8Bit());
    for (QByteArray& arg : storage)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
}

void ExecOrReport(const Argv& argv, int errFd, int keepFd, const Argv* pEnv)
{
    PrepareChild(errFd, keepFd);
    if (pEnv)
        execvpe(argv.Program(), argv.pointers.data(), pEnv->pointers.data());
    else
        execvp(argv.Program(), argv.pointers.data());
    ReportAndExit(errFd);
}

void ExecFileOrReport(const Argv& argv, int errFd, int keepFd)
{
    PrepareChild(errFd, keepFd);
    execv(argv.Program(), argv.pointers.data());
    ReportAndExit(errFd);
}

void ExecCheckedOrReport(const Argv& argv, int errFd)
{
    PrepareChild(errFd, -1);
    errno = exec::ExecProgram(argv.Program(), argv.pointers.data(), environ);
    ReportAndExit(errFd);
}

int CheckProgramFile(const QString& strPath)
{
    const int fd = exec::OpenProgram(QFile::encodeName(strPath).constData());
    if (fd < 0)
        return -fd;
    close(fd);
    return 0;
}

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

int ExitCode(int status)
{
    // A death by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace platform::spawn
