// Hourvane itself in a real X session: the documents folder's Hourvane folder
// disappears while an entry is open, and F12 in the main window switches
// monitoring off. The write of the open entry fails: the program shows the
// error box and goes on, and the Exit command still ends it normally.
#include "HourvaneE2e.h"
#include "QtPrinters.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace std::chrono_literals;
using namespace hv_e2e;

TEST(WriteFailureE2e, F12WithTheLogFolderGoneShowsTheErrorAndTheProgramGoesOn)
{
    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    UsePrivateSessionBus(session, bus);

    const QString strHome = QDir::homePath();
    const QString strFolder = strHome + QStringLiteral("/Documents/Hourvane");
    const QString strAppLog = strFolder + QStringLiteral("/DBAppReg.dat");
    const QString strMessages = strHome + QStringLiteral("/.config/Hourvane/HVN_AppMessage.log");
    // Nothing of an earlier test in this HOME.
    QDir(strFolder).removeRecursively();
    QFile::remove(strMessages);
    WriteQuietSettings(strHome);

    const ShownHourvane hourvane = StartAndShowMainWindow(session, strMessages);
    ASSERT_TRUE(hourvane.strError.isEmpty()) << hourvane.strError.toStdString();
    QProcess* pHourvane = hourvane.pProcess;
    const QString& strMain = hourvane.strMain;

    // Another window and the main window in front in turn, until the other
    // window's entry is written with the main window in front: the main
    // window's entry is then the open one, and nothing more is written while
    // it stays in front.
    session.Start(QStringLiteral(HV_XWINDOW_HELPER_PATH), {QStringLiteral("Gamma")});
    const auto other = session.WaitForWindow(QStringLiteral("^Gamma$"));
    ASSERT_TRUE(other);
    ASSERT_TRUE(WriteEntryOf(session, *other, QStringLiteral("Gamma"), strMain, strAppLog))
        << ReadText(strAppLog).toStdString();

    ASSERT_TRUE(QDir(strFolder).removeRecursively());
    session.PressKeys(strMain, {QStringLiteral("F12")});

    const auto box = session.WaitForWindow(QStringLiteral("Critical error"));
    ASSERT_TRUE(box) << "no error box";
    EXPECT_EQ(session.WindowName(*box), QStringLiteral("Hourvane- Critical error"));
    EXPECT_EQ(pHourvane->state(), QProcess::Running);
    // Monitoring went off, then the failed write was reported.
    const QRegularExpression reported(
        QStringLiteral("Log inactive\r\n[^\r\n]*") +
        QRegularExpression::escape(QStringLiteral("[!!!] Critical error [!!!] --> enabling/disabling applications "
                                                  "monitor: No such file or directory.\r\n")));
    EXPECT_TRUE(WaitFor([&] { return ReadText(strMessages).contains(reported); }, 10s))
        << ReadText(strMessages).toStdString();
    session.PressKeys(*box, {QStringLiteral("Return")});
    EXPECT_TRUE(WaitFor([&] { return !session.WaitForWindow(QStringLiteral("Critical error"), 0ms); }, 10s));
    EXPECT_EQ(pHourvane->state(), QProcess::Running);

    // Exit through the tray menu, its last item, once the menu shows.
    ASSERT_TRUE(ExitThroughTrayMenu(session, pHourvane->processId(), hourvane.strTray))
        << "the tray menu does not show";
    ASSERT_TRUE(WaitForExit(*pHourvane, 20s)) << "Hourvane did not end";
    EXPECT_TRUE(EndedNormally(*pHourvane, strMessages));
    // Nothing was written after the folder went.
    EXPECT_FALSE(QDir(strFolder).exists());
}
