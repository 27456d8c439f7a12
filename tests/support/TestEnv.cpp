#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include <sys/stat.h>

namespace testing_support {

EnvGuard::~EnvGuard()
{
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
    m_saved.append({pszName, qEnvironmentVariableIsSet(pszName) ? std::optional(qgetenv(pszName)) : std::nullopt});
}

UmaskGuard::UmaskGuard(unsigned crdMask) : m_crdBefore(::umask(mode_t(crdMask))) {}

UmaskGuard::~UmaskGuard()
{
    ::umask(mode_t(m_crdBefore));
}

std::string ModeOf(const QString& strPath)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(strPath).constData(), &st) != 0)
        return "missing";
    char szMode[8];
    std::snprintf(szMode, sizeof szMode, "%04o", unsigned(st.st_mode & 07777));
    return szMode;
}

void StartCurrentTestAgain(QProcess& child, const QProcessEnvironment& env, const QString& strProgram)
{
    child.setProcessEnvironment(env);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(strProgram.isEmpty() ? QCoreApplication::applicationFilePath() : strProgram,
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))});
}

} // namespace testing_support
