// Runs the tests of one binary with a private HOME and XDG folders and the
// offscreen platform, so no test touches the user's folders or screen.
#include "GuardedApplication.h"
#include "PrivateHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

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
    return RUN_ALL_TESTS();
}
