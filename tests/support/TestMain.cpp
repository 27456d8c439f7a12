// Runs the tests of one binary with the offscreen platform and gives every
// test a private HOME and XDG folders of its own, so no test touches the
// user's folders or screen, and no test sees what an earlier one left behind.
#include "GuardedApplication.h"
#include "PrivateHome.h"

#include "StyleManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QProcessEnvironment>
#include <QStyle>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

namespace {

// What a test can change for the whole process: the environment, the current
// folder, the file-creation mask and the application's look, icon theme and properties.
// Taken once, put back after each test.
class ProcessState {
public:
    ProcessState()
        : m_env(QProcessEnvironment::systemEnvironment()), m_strCurrentDir(QDir::currentPath()),
          m_crdUmask(::umask(0)), m_strStyle(QApplication::style()->name()),
          m_palette(QApplication::palette()), m_font(QApplication::font()),
          m_strAppName(QCoreApplication::applicationName()), m_windowIcon(QApplication::windowIcon()),
          m_fQuitOnLastWindowClosed(QGuiApplication::quitOnLastWindowClosed()),
          m_strIconTheme(QIcon::themeName()), m_iconThemePaths(QIcon::themeSearchPaths()),
          m_iconFallbackPaths(QIcon::fallbackSearchPaths())
    {
        ::umask(m_crdUmask);
    }

    void Restore() const
    {
        RestoreEnvironment();
        QDir::setCurrent(m_strCurrentDir);
        ::umask(m_crdUmask);
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        // The style manager keeps which style it applied; back to the plain look first.
        if (TStyleManager::ActiveStyleName() != TStyleManager::kPlainStyle)
            TStyleManager::TrySetStyle(TStyleManager::kPlainStyle);
        if (QApplication::style()->name() != m_strStyle)
            QApplication::setStyle(m_strStyle);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
        QCoreApplication::setApplicationName(m_strAppName);
        QApplication::setWindowIcon(m_windowIcon);
        QGuiApplication::setQuitOnLastWindowClosed(m_fQuitOnLastWindowClosed);
        // The program icons' look-up adds the test's data folders to the icon theme's.
        if (QIcon::themeName() != m_strIconTheme)
            QIcon::setThemeName(m_strIconTheme);
        if (QIcon::themeSearchPaths() != m_iconThemePaths)
            QIcon::setThemeSearchPaths(m_iconThemePaths);
        if (QIcon::fallbackSearchPaths() != m_iconFallbackPaths)
            QIcon::setFallbackSearchPaths(m_iconFallbackPaths);
        // Objects the test let go of with deleteLater go now, not inside the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    void RestoreEnvironment() const
    {
        const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
        for (const QString& strName : now.keys()) {
            if (!m_env.contains(strName))
                qunsetenv(strName.toLocal8Bit().constData());
        }
        for (const QString& strName : m_env.keys()) {
            const QString strValue = m_env.value(strName);
            if (!now.contains(strName) || now.value(strName) != strValue)
                qputenv(strName.toLocal8Bit().constData(), strValue.toLocal8Bit());
        }
    }

    QProcessEnvironment m_env;
    QString m_strCurrentDir;
    mode_t m_crdUmask;
    QString m_strStyle;
    QPalette m_palette;
    QFont m_font;
    QString m_strAppName;
    QIcon m_windowIcon;
    bool m_fQuitOnLastWindowClosed;
    QString m_strIconTheme;
    QStringList m_iconThemePaths;
    QStringList m_iconFallbackPaths;
};

// A fresh private HOME for every test, below the binary's own; the process
// state is put back when the test ends.
class FreshHomePerTest final : public ::testing::EmptyTestEventListener {
public:
    explicit FreshHomePerTest(QString strRoot) : m_strRoot(std::move(strRoot)) {}

    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (!m_state)
            m_state = std::make_unique<ProcessState>();
        m_home = std::make_unique<QTemporaryDir>(m_strRoot + QStringLiteral("/test-XXXXXX"));
        if (m_home->isValid())
            testing_support::UsePrivateHome(m_home->path());
        else
            ADD_FAILURE() << "no private HOME could be made below " << m_strRoot.toStdString();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        m_state->Restore();
        m_home.reset();
    }

private:
    QString m_strRoot;
    std::unique_ptr<ProcessState> m_state;
    std::unique_ptr<QTemporaryDir> m_home;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/hv-test-home-XXXXXX"));
    if (!home.isValid())
        return 2;
    testing_support::UsePrivateHome(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ::testing::InitGoogleTest(&argc, argv);
    TGuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hourvane"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHomePerTest(home.path()));
    return RUN_ALL_TESTS();
}
