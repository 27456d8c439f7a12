#include "platform/InstanceLock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <unistd.h>

namespace platform {

InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

QString InstanceLock::LockFilePath(const QString& strName)
{
    // Per user: the runtime folder is the user's own; in the shared temporary
    // folder the user id keeps users apart.
    QString strFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir())
        strFolder = QDir::tempPath();
    const QByteArray hash = QCryptographicHash::hash(strName.toUtf8(), QCryptographicHash::Sha1).toHex();
    return strFolder + QStringLiteral("/Hourvane-%1-%2.lock").arg(getuid()).arg(QString::fromLatin1(hash.left(16)));
}

InstanceLock::Outcome InstanceLock::Acquire(const QString& strName)
{
    m_strReason.clear();
    const QString strPath = LockFilePath(strName);
    m_lock = std::make_unique<QLockFile>(strPath);
    // A lock file that names no owner was left by a copy that died while
    // making it; a live copy writes its owner at once.
    qint64 pid = 0;
    QString strHost, strApp;
    const QFileInfo info(strPath);
    if (info.exists() && !m_lock->getLockInfo(&pid, &strHost, &strApp) &&
        info.lastModified().secsTo(QDateTime::currentDateTime()) > 5)
        QFile::remove(strPath);
    // Never stale by age: only a lock whose owner process is gone is stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Outcome::Acquired;
    const QLockFile::LockError err = m_lock->error();
    m_lock.reset();
    if (err == QLockFile::LockFailedError)
        return Outcome::AlreadyRunning;
    m_strReason = err == QLockFile::PermissionError
                      ? QStringLiteral("no permission to create the lock file %1").arg(strPath)
                      : QStringLiteral("the lock file %1 could not be created").arg(strPath);
    return Outcome::Failed;
}

void InstanceLock::Release()
{
    m_lock.reset();
}

} // namespace platform
