// The children of a process that run a program, from /proc.
#pragma once

#include <QByteArray>
#include <QList>

namespace testing_support {

struct ChildProcess {
    qint64 pid = 0;
    double dblCpuSeconds = 0; // processor time it has taken
};

// The children of parent whose short name is that, which still run: one
// that has ended and waits to be reaped does not count.
QList<ChildProcess> RunningChildren(qint64 parent, const QByteArray& name);
// The same, whatever their name.
QList<ChildProcess> RunningChildren(qint64 parent);

// Whether the process runs: it exists, and has not ended (an ended child
// stays listed until it is reaped).
bool IsRunning(qint64 pid);

} // namespace testing_support
