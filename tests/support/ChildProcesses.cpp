/*
 * Reads /proc/<pid>/stat to tell whether a process still runs and which children of a parent run,
 * with their processor time. ReadStat splits one stat line into the name and the fields after it.
 * Runs judges the state field. Children walks every entry of /proc and keeps those whose parent
 * field matches, and whose name matches when one is given.
 */
#include "ChildProcesses.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace testing_support {
namespace {

struct Stat {
    QByteArray name;
    QList<QByteArray> fields; // after the name: state, parent, ...
};

bool ReadStat(qint64 pid, Stat& stat)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readAll();
    // The name sits in parentheses and may itself hold spaces or ')', so the last ')' is taken as
    // its end; the fields begin two bytes later, past the space.
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    stat.name = line.mid(open + 1, close - open - 1);
    stat.fields = line.mid(close + 2).split(' ');
    // Fewer than 13 fields would leave out utime and stime at indices 11 and 12, so such a line
    // counts as unreadable.
    return stat.fields.size() > 12;
}

// Neither ended and waiting to be reaped (Z) nor dead (X).
bool Runs(const Stat& stat)
{
    return stat.fields[0] != "Z" && stat.fields[0] != "X";
}

QList<ChildProcess> Children(qint64 parent, const QByteArray* pName)
{
    QList<ChildProcess> children;
    for (const QString& strPid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        Stat stat;
        const qint64 pid = strPid.toLongLong();
        // Folder names that are not numbers give 0 and are skipped. fields[1] is the parent's pid.
        // The time is clock ticks over ticks per second: 150 ticks at 100 per second give 1.5
        // seconds.
        if (pid <= 0 || !ReadStat(pid, stat) || (pName && stat.name != *pName) || !Runs(stat) ||
            stat.fields[1].toLongLong() != parent)
            continue;
        // utime and stime are the 12th and 13th fields after the name.
        children.append({pid, (stat.fields[11].toDouble() + stat.fields[12].toDouble()) / double(::sysconf(_SC_CLK_TCK))});
    }
    return children;
}

} // namespace

QList<ChildProcess> RunningChildren(qint64 parent, const QByteArray& name)
{
    return Children(parent, &name);
}

QList<ChildProcess> RunningChildren(qint64 parent)
{
    return Children(parent, nullptr);
}

bool IsRunning(qint64 pid)
{
    Stat stat;
    return ReadStat(pid, stat) && Runs(stat);
}

} // namespace testing_support
