/*
 * Reads this process's memory figures from its /proc status file and measures peaks of resident
 * memory. Start hands freed heap back, resets the peak and records the resident size, and Growth
 * subtracts that size from the later peak. Without a call to Start, Growth gives -1.
 */
#include "BenchMemory.h"

#include <QFile>

#include <malloc.h>

namespace benchsupport {

qint64 StatusBytes(const char* pszField, qint64 pid)
{
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(pszField) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(key))
            continue;
        bool fOk = false;
        // A status line reads like "VmHWM:   1234 kB". The first word after the key is taken as
        // kilobytes, so 1234 gives 1263616 bytes.
        const qint64 kb = line.mid(key.size()).trimmed().split(' ').value(0).toLongLong(&fOk);
        return fOk ? kb * 1024 : -1;
    }
    return -1;
}

void PeakMeter::Start()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // "5" resets the peak (VmHWM) to the present resident size.
    m_fReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    m_start = StatusBytes("VmRSS");
}

qint64 PeakMeter::Growth() const
{
    const qint64 peak = StatusBytes("VmHWM");
    if (!m_fReset || m_start < 0 || peak < 0)
        return -1;
    return peak - m_start;
}

} // namespace benchsupport
