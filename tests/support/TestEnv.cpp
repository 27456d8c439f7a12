/*
 * Lets a test change process-wide state and undo it, and rerun itself in a child process. EnvGuard
 * and UmaskGuard save the old value on each change and restore it in their destructors. The rerun
 * functions start this same binary filtered to the current test, either directly or under unshare
 * in a user or mount namespace. They judge the child by its exit and its output.
 */
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

EnvGuard::~EnvGuard()
{
    // Restoring newest first means a variable changed twice ends with the value saved before its
    // first change.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

void EnvGuard::Set(const char* pszName, const QByteArray& value)
{
    Save(pszName);
    qputenv(pszName, value);
}

void EnvGuard::Unset(const char* pszName)
{
    Save(pszName);
    qunsetenv(pszName);
}

void EnvGuard::Save(const char* pszName)
{
    // An unset variable is stored as nullopt, distinct from one set to empty, so the destructor
    // unsets it rather than leaving it empty.
    m_saved.append({pszName, qEnvironmentVariableIsSet(pszName) ? std::optional(qgetenv(pszName)) : std::nullopt});
}

// umask returns the mask it replaces, and the destructor puts that mask back.
UmaskGuard::UmaskGuard(unsigned crdMask) : m_crdBefore(::umask(mode_t(crdMask))) {}

UmaskGuard::~UmaskGuard()
{
    ::umask(mode_t(m_crdBefore));
}

std::string ModeOf(const QString& strPath)
{
    struct stat st {};
    // lstat reports a symbolic link itself rather than its target.
    if (::lstat(QFile::encodeName(strPath).constData(), &st) != 0)
        return "missing";
    char szMode[8];
    // The mask keeps the set-id and sticky bits as well as the permissions, giving four octal
    // digits such as 0755 or 1777.
    std::snprintf(szMode, sizeof szMode, "%04o", unsigned(st.st_mode & 07777));
    return szMode;
}

namespace {

// The current test's full name, Suite.Name.
QString CurrentTestName()
{
    // Valid only while a test runs; current_test_info is null outside one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromLatin1(info->test_suite_name()) + u'.' + QString::fromLatin1(info->name());
}

} // namespace

void StartCurrentTestAgain(QProcess& child, const QProcessEnvironment& env, const QString& strProgram)
{
    child.setProcessEnvironment(env);
    // Starts the child without waiting; the caller waits for it and reads its output.
    child.start(strProgram.isEmpty() ? QCoreApplication::applicationFilePath() : strProgram,
                {QStringLiteral("--gtest_filter=") + CurrentTestName()});
}

namespace {

// Runs the current test again in a child started through unshare with these
// options (the program and the test's filter follow them); true once it ran.
bool RanCurrentTestThrough(QStringList slArgs, const QProcessEnvironment& env, int intTimeoutMs, const char* pszHow)
{
    const QString strTest = CurrentTestName();
    slArgs << QCoreApplication::applicationFilePath() << QStringLiteral("--gtest_filter=") + strTest;
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("unshare"), slArgs);
    const bool fEnded = child.waitForFinished(intTimeoutMs);
    const QByteArray out = child.readAllStandardOutput();
    // A run that matched no test would end well too.
    EXPECT_TRUE(fEnded && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                out.contains("[       OK ] " + strTest.toLatin1()))
        << pszHow << ": " << (fEnded ? "exit code " + std::to_string(child.exitCode()) : child.errorString().toStdString())
        << '\n'
        << out.toStdString() << child.readAllStandardError().toStdString();
    // Returns true even when the run failed, because EXPECT has already recorded the failure.
    return true;
}

} // namespace

bool RanCurrentTestWithoutRootRights()
{
    if (::geteuid() != 0)
        return false;
    return RanCurrentTestThrough({QStringLiteral("--user"), QStringLiteral("--map-user=1000"),
                                  QStringLiteral("--map-group=1000")},
                                 QProcessEnvironment::systemEnvironment(), 60000,
                                 "run as uid 1000 in a user namespace");
}

bool RanCurrentTestOnSmallDisk(const char* szSize, QString* pstrFolder)
{
    static const char* const kVariable = "HV_TEST_SMALL_DISK";
    // Inside the rerun the variable is set, so the test does its work here on the mounted folder.
    if (qEnvironmentVariableIsSet(kVariable)) {
        *pstrFolder = qEnvironmentVariable(kVariable);
        return false;
    }
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    // Root needs no user namespace to mount; any other user needs one.
    QStringList slArgs;
    if (::geteuid() != 0)
        slArgs << QStringLiteral("--user") << QStringLiteral("--map-root-user");
    // sh takes the folder as $0, mounts the tmpfs on it, then execs the arguments that
    // RanCurrentTestThrough appends: this binary with the test's filter.
    slArgs << QStringLiteral("--mount") << QStringLiteral("sh") << QStringLiteral("-c")
           << QStringLiteral("mount -t tmpfs -o size=%1 hv-small-disk \"$0\" && exec \"$@\"").arg(QLatin1String(szSize))
           << dir.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kVariable), dir.path());
    return RanCurrentTestThrough(slArgs, env, 120000, "run on a small disk");
}

} // namespace testing_support
