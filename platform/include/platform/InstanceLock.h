// One running copy per program path and user session.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace platform {

class InstanceLock {
public:
    enum class Outcome { Acquired, AlreadyRunning, Failed };

    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock named strName; a lock left by a copy that crashed does not block.
    Outcome Acquire(const QString& strName);
    // Why Acquire failed, when it returned Failed.
    QString FailureReason() const { return m_strReason; }
    // The lock file that Acquire uses for strName.
    static QString LockFilePath(const QString& strName);
    void Release();

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_strReason;
};

} // namespace platform
