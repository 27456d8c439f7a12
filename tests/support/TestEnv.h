// Environment helpers for tests.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>

#include <optional>
#include <string>

namespace testing_support {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    EnvGuard() = default;
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard();
    void Set(const char* pszName, const QByteArray& value);
    void Unset(const char* pszName);

private:
    void Save(const char* pszName);
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_saved;
};

// Sets the process's file-creation mask for one test and puts the old one back.
class UmaskGuard {
public:
    explicit UmaskGuard(unsigned crdMask);
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;
    ~UmaskGuard();

private:
    unsigned m_crdBefore;
};

// The permission bits of a file or folder in octal, as "0644"; "missing" when there is none.
std::string ModeOf(const QString& strPath);

// Starts this test binary again, running only the current test, with the
// environment; strProgram names a copy of the binary to start instead.
void StartCurrentTestAgain(QProcess& child, const QProcessEnvironment& env, const QString& strProgram = QString());

// Root reads and enters every folder whatever its mode. Run as root, this runs
// the current test again as uid 1000 in a user namespace of its own, where
// root's rights over files do not reach, fails the test when that run does, and
// returns true: the run did the test's work. Any other user does it itself: false.
bool RanCurrentTestWithoutRootRights();

// A folder on a filesystem of szSize bytes (a tmpfs, "1M"): run outside, this
// runs the current test again in a mount namespace of its own where such a
// filesystem covers a new folder, fails the test when that run does, and
// returns true; in that run it returns false with *pstrFolder set.
bool RanCurrentTestOnSmallDisk(const char* szSize, QString* pstrFolder);

} // namespace testing_support
