// The process list from /proc, and ending a process with signals.
#include "platform/Processes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

namespace {

QString ExePath(qint64 pid)
{
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char buf[PATH_MAX];
    const ssize_t len = ::readlink(link.constData(), buf, sizeof buf);
    if (len <= 0)
        return QString();
    QString strPath = QFile::decodeName(QByteArray(buf, len));
    // The kernel marks a replaced or removed program file so.
    const QLatin1String deleted(" (deleted)");
    if (strPath.endsWith(deleted))
        strPath.chop(deleted.size());
    return strPath;
}

// A process that has ended but is not yet reaped by its parent counts as gone.
bool IsGone(qint64 pid)
{
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The state follows the command name in brackets, which may itself hold ")".
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return false;
    const char state = line[close + 2];
    return state == 'Z' || state == 'X';
}

bool WaitGone(qint64 pid, int intTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!IsGone(pid)) {
        if (timer.elapsed() >= intTimeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

QList<ProcessInfo> RunningProcesses()
{
    QList<ProcessInfo> processes;
    DIR* pDir = ::opendir("/proc");
    if (!pDir)
        return processes;
    const uid_t uid = ::getuid();
    while (const dirent* pEntry = ::readdir(pDir)) {
        char* pEnd = nullptr;
        const long long pid = std::strtoll(pEntry->d_name, &pEnd, 10);
        if (pid <= 0 || *pEnd != '\0')
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(pDir), pEntry->d_name, &info, 0) != 0 || info.st_uid != uid)
            continue;
        processes.append(ProcessInfo{pid, ExePath(pid)});
    }
    ::closedir(pDir);
    std::sort(processes.begin(), processes.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    return processes;
}

bool EndProcess(qint64 pid)
{
    if (pid <= 0)
        return false;
    const auto sysPid = static_cast<pid_t>(pid);
    if (::kill(sysPid, SIGTERM) != 0)
        return errno == ESRCH;
    // A process that ignores the request is forced after a short grace.
    if (WaitGone(pid, 2000))
        return true;
    if (::kill(sysPid, SIGKILL) != 0)
        return errno == ESRCH;
    return WaitGone(pid, 1000);
}

} // namespace platform
