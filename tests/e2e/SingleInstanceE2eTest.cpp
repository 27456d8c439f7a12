// A second start of the built program under a real X session with a window
// manager: the information box, answered by a key press, then exit code 0,
// while the first copy keeps running.
#include "QtPrinters.h"
#include "XSession.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(SingleInstanceE2e, SecondStartShowsTheBoxAndEnds)
{
    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();

    QProcess* pFirst = session.Start(QStringLiteral(HV_HOURVANE_PATH));
    ASSERT_EQ(pFirst->state(), QProcess::Running);
    ASSERT_TRUE(session.WaitForWindow(QStringLiteral("^Hourvane$"))) << "the first copy shows no window";

    QProcess* pSecond = session.Start(QStringLiteral(HV_HOURVANE_PATH));
    const auto box = session.WaitForWindow(QStringLiteral("is running"));
    ASSERT_TRUE(box) << "the second copy shows no box";
    EXPECT_EQ(session.WindowName(*box), QStringLiteral("Hourvane is running"));
    EXPECT_EQ(pSecond->state(), QProcess::Running);

    session.PressKeys(*box, {QStringLiteral("Return")});
    ASSERT_TRUE(WaitForExit(*pSecond, 20s)) << "the second copy did not end";
    EXPECT_EQ(pSecond->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pSecond->exitCode(), 0);

    // The first copy goes on undisturbed.
    EXPECT_EQ(pFirst->state(), QProcess::Running);
    EXPECT_TRUE(session.WaitForWindow(QStringLiteral("^Hourvane$"), 1s));
}
