// A second start of the built program under a real X session with a window
// manager: the information box, above the first copy's window kept on top and
// with the program's icon, answered by a key press, then exit code 0, while
// the first copy keeps running.
#include "QtPrinters.h"
#include "ScopedGlobal.h"
#include "XSession.h"

#include "MainIcons.h"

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

TEST(SingleInstanceE2e, SecondStartShowsTheBoxAboveTheFirstCopyKeptOnTopAndEnds)
{
    // Without a notification area the first copy shows its window, kept on top by default.
    XSession session(XSession::Tray::Without);
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();

    // No update check: the updater beside the program would show windows of its own.
    testing_support::WriteQuietSettings();
    QProcess* pFirst = session.Start(QStringLiteral(HV_HOURVANE_PATH));
    ASSERT_EQ(pFirst->state(), QProcess::Running);
    // Monitoring runs once the start-up is through, the lock taken long before.
    ASSERT_TRUE(WaitForLogText(QStringLiteral("Log activated"), 30s)) << "the first copy did not start";
    const auto main = session.WaitForWindow(QStringLiteral("^Hourvane$"));
    ASSERT_TRUE(main) << "the first copy shows no window";
    ASSERT_TRUE(session.Run(QStringLiteral("xprop"), {QStringLiteral("-id"), *main, QStringLiteral("_NET_WM_STATE")})
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")))
        << "the first copy's window is not kept on top";

    QProcess* pSecond = session.Start(QStringLiteral(HV_HOURVANE_PATH));
    const auto box = session.WaitForWindow(QStringLiteral("is running"));
    ASSERT_TRUE(box) << "the second copy shows no box";
    EXPECT_EQ(session.WindowName(*box), QStringLiteral("Hourvane is running"));
    EXPECT_EQ(pSecond->state(), QProcess::Running);
    // The box stands above the window kept on top, and carries the program's icon.
    const quint32 idMain = main->toUInt();
    const quint32 idBox = box->toUInt();
    int intBox = -1;
    int intMain = -1;
    QDeadlineTimer deadline(20s);
    do {
        intBox = session.StackingIndex(idBox);
        intMain = session.StackingIndex(idMain);
        if (intMain >= 0 && intBox > intMain)
            break;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    EXPECT_GE(intMain, 0);
    EXPECT_GT(intBox, intMain) << "the box is below the window kept on top";
    EXPECT_EQ(session.IconSizes(idBox), mainicons::AppIcon().availableSizes());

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
