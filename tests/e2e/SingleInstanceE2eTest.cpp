// A second start of the built program under a real X session with a window
// manager: the information box, answered by a key press, then exit code 0,
// while the first copy keeps running.
#include "QtPrinters.h"
#include "ScopedGlobal.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

using namespace std::chrono_literals;

namespace {

// Whether the message log holds the text, waiting up to the timeout.
bool WaitForLogText(const QString& strText, std::chrono::milliseconds timeout)
{
    const QString strLog = QDir::homePath() + QStringLiteral("/.config/Hourvane/HVN_AppMessage.log");
    QDeadlineTimer deadline(timeout);
    do {
        QFile file(strLog);
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(strText))
            return true;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

} // namespace

TEST(SingleInstanceE2e, SecondStartShowsTheBoxAndEnds)
{
    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();

    // No update check: the updater beside the program would show windows of its own.
    testing_support::WriteQuietSettings();
    QProcess* pFirst = session.Start(QStringLiteral(HV_HOURVANE_PATH));
    ASSERT_EQ(pFirst->state(), QProcess::Running);
    // Monitoring runs once the start-up is through, the lock taken long before.
    ASSERT_TRUE(WaitForLogText(QStringLiteral("Log activated"), 30s)) << "the first copy did not start";

    QProcess* pSecond = session.Start(QStringLiteral(HV_HOURVANE_PATH));
    const auto box = session.WaitForWindow(QStringLiteral("is running"));
    ASSERT_TRUE(box) << "the second copy shows no box";
    EXPECT_EQ(session.WindowName(*box), QStringLiteral("Hourvane is running"));
    EXPECT_EQ(pSecond->state(), QProcess::Running);

    session.PressKeys(*box, {QStringLiteral("Return")});
    ASSERT_TRUE(WaitForExit(*pSecond, 20s)) << "the second copy did not end";
    EXPECT_EQ(pSecond->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pSecond->exitCode(), 0);

    // The first copy goes on undisturbed, its windows still there.
    EXPECT_EQ(pFirst->state(), QProcess::Running);
    EXPECT_FALSE(session
                     .Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--pid"),
                                                      QString::number(pFirst->processId())})
                     .trimmed()
                     .isEmpty());
}
