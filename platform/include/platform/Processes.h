// The running processes, and ending one.
#pragma once

#include <QList>
#include <QString>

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

// Asks the process to end, then forces it; true when it is gone.
bool EndProcess(qint64 pid);

} // namespace platform
