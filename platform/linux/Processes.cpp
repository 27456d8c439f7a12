// The process list from /proc, and ending a process with signals.
#include "platform/Processes.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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
    if (len <= 0 || size_t(len) >= sizeof buf)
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

// Any process can make its command line long (up to the kernel's limit on
// arguments); only its first word and the short name are ever needed.
constexpr qint64 kMaxProcFileBytes = PATH_MAX + 1;

QByteArray ReadProcFile(qint64 pid, const char* pszName)
{
    QFile file(QStringLiteral("/proc/%1/").arg(pid) + QLatin1String(pszName));
    return file.open(QIODevice::ReadOnly) ? file.read(kMaxProcFileBytes) : QByteArray();
}

// The numbered entries of /proc, each with its owner.
template <typename Fn>
void ForEachProcess(Fn&& fnVisit)
{
    DIR* pDir = ::opendir("/proc");
    if (!pDir)
        return;
    while (const dirent* pEntry = ::readdir(pDir)) {
        char* pEnd = nullptr;
        const long long pid = std::strtoll(pEntry->d_name, &pEnd, 10);
        if (pid <= 0 || *pEnd != '\0')
            continue;
        struct stat info {};
        // A process that ended meanwhile is left out.
        if (::fstatat(::dirfd(pDir), pEntry->d_name, &info, 0) == 0)
            fnVisit(qint64(pid), info.st_uid);
    }
    ::closedir(pDir);
}

template <typename T>
void SortByPid(QList<T>& processes)
{
    std::sort(processes.begin(), processes.end(), [](const T& a, const T& b) { return a.pid < b.pid; });
}

} // namespace

QString ProgramName(const QString& strExePath, const QByteArray& cmdline, const QByteArray& comm)
{
    if (!strExePath.isEmpty())
        return strExePath.mid(strExePath.lastIndexOf(u'/') + 1);
    const QByteArray shortName = comm.endsWith('\n') ? comm.chopped(1) : comm;
    // The kernel keeps at most 15 bytes of the name it started.
    constexpr qsizetype kCommLength = 15;
    QByteArray first = cmdline.left(cmdline.indexOf('\0'));
    first = first.mid(first.lastIndexOf('/') + 1);
    if (!shortName.isEmpty() &&
        (first == shortName || (shortName.size() == kCommLength && first.startsWith(shortName))))
        return QFile::decodeName(first);
    return QFile::decodeName(shortName);
}

std::optional<QString> ProgramFromCommandLine(const QByteArray& cmdline, const QByteArray& comm,
                                              const QString& strSearchPath)
{
    const QString strName = ProgramName(QString(), cmdline, comm);
    if (strName.isEmpty())
        return std::nullopt;
    const QString strFirst = QFile::decodeName(cmdline.left(cmdline.indexOf('\0')));
    if (strFirst == strName) {
        for (const QString& strFolder : strSearchPath.split(u':', Qt::SkipEmptyParts)) {
            // A relative entry depends on a current folder we do not know.
            if (!strFolder.startsWith(u'/'))
                continue;
            const QFileInfo candidate(strFolder + u'/' + strName);
            if (candidate.isFile() && candidate.isExecutable())
                return QDir::cleanPath(candidate.filePath());
        }
    } else if (strFirst.startsWith(u'/') && strFirst.mid(strFirst.lastIndexOf(u'/') + 1) == strName) {
        return QDir::cleanPath(strFirst);
    }
    return strName;
}

std::optional<QString> ProgramOfProcess(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QString strExe = ExePath(pid);
    if (!strExe.isEmpty())
        return strExe;
    return ProgramFromCommandLine(ReadProcFile(pid, "cmdline"), ReadProcFile(pid, "comm"),
                                  QString::fromLocal8Bit(qgetenv("PATH")));
}

QList<SystemProcess> EveryUsersProcesses()
{
    QList<SystemProcess> processes;
    ForEachProcess([&](qint64 pid, uid_t) {
        const QString strExe = ExePath(pid);
        processes.append(
            SystemProcess{pid, strExe, ProgramName(strExe, ReadProcFile(pid, "cmdline"), ReadProcFile(pid, "comm"))});
    });
    SortByPid(processes);
    return processes;
}

QList<ProcessInfo> RunningProcesses()
{
    QList<ProcessInfo> processes;
    const uid_t uid = ::getuid();
    ForEachProcess([&](qint64 pid, uid_t owner) {
        if (owner == uid)
            processes.append(ProcessInfo{pid, ExePath(pid)});
    });
    SortByPid(processes);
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
