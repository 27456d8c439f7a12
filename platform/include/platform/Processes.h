// The running processes of this user, and ending one.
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

// Asks the process to end, then forces it; true when it is gone.
bool EndProcess(qint64 pid);

} // namespace platform
