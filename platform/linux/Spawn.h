// fork/exec helpers shared by the program starts and the elevated starts.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform::spawn {

// The program and its arguments as byte strings, made before fork: nothing
// may allocate between fork and exec.
struct Argv {
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;

    explicit Argv(const QStringList& args);
    bool IsEmpty() const { return storage.empty(); }
    const char* Program() const { return storage.front().constData(); }
};

// In the child: signals as a fresh program expects them, every descriptor but
// the standard ones, errFd and keepFd closed, then exec, with the environment
// pEnv ("NAME=value" entries) where one is given; on failure the error number
// goes through errFd. A bare name is looked for on PATH, and a file the kernel
// cannot run is handed to /bin/sh, as a shell would.
[[noreturn]] void ExecOrReport(const Argv& argv, int errFd, int keepFd = -1, const Argv* pEnv = nullptr);

// The same for a program given by its path: no search, and a file the kernel
// cannot run is not started (ENOEXEC), never handed to a shell.
[[noreturn]] void ExecFileOrReport(const Argv& argv, int errFd, int keepFd = -1);

// The same for a program that runs as root: the file is opened once, checked
// and started from that descriptor (exec::ExecProgram).
[[noreturn]] void ExecCheckedOrReport(const Argv& argv, int errFd);

// 0 when the file is one that ExecCheckedOrReport starts (a regular file, not
// a link, beginning with an ELF header or "#!"); else the error number it gives.
int CheckProgramFile(const QString& strPath);

// Reads the error number a child sent; 0 when exec succeeded (the pipe closed on exec).
int ReadChildError(int readFd);

pid_t WaitFor(pid_t pid, int* pStatus);

// The exit code of a wait status; a death by signal counts as 128 + its number.
int ExitCode(int status);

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

} // namespace platform::spawn
