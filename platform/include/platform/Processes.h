// The running processes, and ending one.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace platform {

struct ProcessInfo {
    qint64 pid = 0;
    QString strExePath; // the program file, "" when it cannot be read
};

// The processes that run under this user, in the system's order.
QList<ProcessInfo> RunningProcesses();

// A process of any user.
struct SystemProcess {
    qint64 pid = 0;
    QString strExePath; // the program file, "" when it cannot be read (another user's process)
    QString strName;    // the program's file name; see ProgramName
};

// The processes of every user, in the system's order: a program started with
// administrator rights runs as another user.
QList<SystemProcess> EveryUsersProcesses();

// The file name of a process's program: from its program file when that can
// be read, else the first word of its command line when the kernel's short
// name (comm, cut at 15 bytes) agrees with it, else the short name.
QString ProgramName(const QString& strExePath, const QByteArray& cmdline, const QByteArray& comm);

// The program of a process whose file link cannot be read: the kernel hides it
// from its own user when the process is not dumpable (a setgid program), while
// its command line and short name stay readable. The name is ProgramName's;
// the folder that of an absolute first word naming the program, else of the
// program found on strSearchPath (a bare first word); else the name alone.
// Nothing when no name can be read (the process has gone).
std::optional<QString> ProgramFromCommandLine(const QByteArray& cmdline, const QByteArray& comm,
                                              const QString& strSearchPath);

// The program file of a process (its file link, without " (deleted)"), else
// ProgramFromCommandLine with this program's search path; nothing when the
// process cannot be found.
std::optional<QString> ProgramOfProcess(qint64 pid);

// Asks the process to end, then forces it; true when it is gone.
bool EndProcess(qint64 pid);

} // namespace platform
