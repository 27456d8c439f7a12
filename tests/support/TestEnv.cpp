#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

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

void StartCurrentTestAgain(QProcess& child, const QProcessEnvironment& env)
{
    child.setProcessEnvironment(env);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))});
}

} // namespace testing_support
