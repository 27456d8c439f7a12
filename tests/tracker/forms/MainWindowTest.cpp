// The main window's behaviour: signs of monitoring, hiding and exit, the
// style cycle and the reload of the log list.
#include "ScopedGlobal.h"
#include "TestEnv.h"

#include "frmMain.h"
#include "untConfig.h"
#include "untDBApps.h"
#include "untLogModel.h"
#include "untMonitor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTreeView>
#include <QWindow>

#include <functional>
#include <optional>

using testing_support::ReadBytes;
using testing_support::ScopedGlobal;

namespace {

void WriteSettings(const QByteArray& extra = QByteArray())
{
    testing_support::WriteQuietSettings(extra);
}

} // namespace

TEST(MainWindow, StartsMonitoringWithEverySignOfIt)
{
    WriteSettings();
    ScopedGlobal g;
    TFormMain frm;
    EXPECT_FALSE(frm.isVisible());
    EXPECT_TRUE(frm.Monitor()->IsActive());
    EXPECT_TRUE(frm.Monitor()->fLastStatuControlByUser);
    EXPECT_EQ(frm.sbMain[0]->text(), QStringLiteral("Log activated"));
    for (QAction* pAction : {frm.tbbtnControl, frm.mnuFileControl, frm.pmnuTrayControl})
        EXPECT_EQ(pAction->text(), QStringLiteral("Stop logging"));
    ASSERT_TRUE(frm.TrayIcon());
    EXPECT_EQ(frm.TrayIcon()->toolTip(), QStringLiteral("Hourvane - control activated"));
    EXPECT_TRUE(frm.labTitle->text().startsWith(QStringLiteral("Hourvane v")));
    EXPECT_EQ(frm.sbMain[1]->text(), QStringLiteral("Displayed windows: 0"));
    // The folder of the application log is made at start, in the documents folder.
    EXPECT_TRUE(QDir(QDir::homePath() + QStringLiteral("/Documents/Hourvane")).exists());

    frm.tbbtnControl->trigger();
    EXPECT_FALSE(frm.Monitor()->IsActive());
    EXPECT_EQ(frm.sbMain[0]->text(), QStringLiteral("Log inactive"));
    EXPECT_EQ(frm.pmnuTrayControl->text(), QStringLiteral("Start logging"));
    EXPECT_EQ(frm.TrayIcon()->toolTip(), QStringLiteral("Hourvane - control inactive"));
    EXPECT_FALSE(frm.Monitor()->fLastStatuControlByUser);
}

TEST(MainWindow, LogLivesInTheDocumentsFolderMadeWhenMissing)
{
    // No documents folder yet, only a desktop: the log's place must not
    // move once the documents folder appears.
    const testing_support::UmaskGuard umask(022);
    WriteSettings();
    const QString strHome = QDir::homePath();
    ASSERT_TRUE(QDir(strHome).mkdir(QStringLiteral("Desktop")));
    QString strLog;
    {
        ScopedGlobal g;
        TFormMain frm;
        strLog = frm.DBApps()->DBFileName();
        EXPECT_EQ(strLog, strHome + QStringLiteral("/Documents/Hourvane/DBAppReg.dat"));
        EXPECT_EQ(testing_support::ModeOf(strHome + QStringLiteral("/Documents/Hourvane")), "0700");
        EXPECT_FALSE(QFileInfo::exists(strHome + QStringLiteral("/Desktop/Hourvane")));
    }
    ScopedGlobal g;
    TFormMain frm;
    EXPECT_EQ(frm.DBApps()->DBFileName(), strLog);
}

TEST(MainWindow, OldLogFolderKeepsItsMode)
{
    const testing_support::UmaskGuard umask(022);
    WriteSettings();
    const QString strFolder = QDir::homePath() + QStringLiteral("/Documents/Hourvane");
    ASSERT_TRUE(QDir().mkpath(strFolder));
    ASSERT_EQ(testing_support::ModeOf(strFolder), "0755");
    ScopedGlobal g;
    TFormMain frm;
    EXPECT_EQ(frm.DBApps()->DBFileName(), strFolder + QStringLiteral("/DBAppReg.dat"));
    EXPECT_EQ(testing_support::ModeOf(strFolder), "0755");
}

TEST(MainWindow, CloseHidesAndOnlyExitEnds)
{
    WriteSettings();
    ScopedGlobal g;
    TFormMain frm;
    frm.pmnuTrayRestoreClick();
    EXPECT_TRUE(frm.isVisible());
    frm.close();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_TRUE(frm.Monitor()->IsActive());

    // Exit asks; No keeps the program, and a later Exit asks again.
    g.presenter.boxAnswers = {7, 6};
    frm.mnuFileExit1Click();
    EXPECT_TRUE(frm.Monitor()->IsActive());
    frm.mnuFileExit1Click();
    ASSERT_EQ(g.presenter.boxes.size(), 2);
    for (const auto& box : g.presenter.boxes) {
        EXPECT_EQ(box.strText, QStringLiteral("Are you sure you wish to exit?"));
        EXPECT_EQ(box.strTitle, QStringLiteral("Exit from Hourvane"));
        EXPECT_EQ(box.crdStyle, 36u);
    }
    EXPECT_EQ(testing_support::MessageLogEntries().last(), QStringLiteral("* Application terminated *"));
}

TEST(MainWindow, PutAwayHidesWithATrayAndMinimisesWithout)
{
    WriteSettings();
    ScopedGlobal g;
    TFormMain frm;
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"frame's close", [&] { frm.close(); }},
        {"Esc", [&] { QTest::keyClick(&frm, Qt::Key_Escape); }},
        {"tool button", [&] { frm.tbbtnHide->trigger(); }},
        {"File menu", [&] { frm.mnuFileHideInTray->trigger(); }},
        {"tray menu", [&] { frm.pmnuTrayHide->trigger(); }},
    };
    for (const bool fTray : {true, false}) {
        g.fTrayAvailable = fTray;
        for (const auto& [szWay, fnPutAway] : ways) {
            frm.pmnuTrayRestoreClick();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
            fnPutAway();
            // Without a notification area nothing could bring a hidden window back.
            EXPECT_EQ(frm.isVisible(), !fTray) << szWay << " tray " << fTray;
            EXPECT_EQ(frm.isMinimized(), !fTray) << szWay << " tray " << fTray;
            EXPECT_TRUE(frm.Monitor()->IsActive()) << szWay;
        }
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(MainWindow, ExitWithoutQuestionWhenConfirmationIsOff)
{
    WriteSettings();
    {
        QFile file(QDir::homePath() + QStringLiteral("/.config/Hourvane/config.dat"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(">Confirmations\r\nConfirmExit = False\r\n<\r\n");
    }
    ScopedGlobal g;
    TFormMain frm;
    frm.mnuFileExit1Click();
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    EXPECT_EQ(testing_support::MessageLogEntries().last(), QStringLiteral("* Application terminated *"));
}

TEST(MainWindow, StartupRunsTheStyleCycleAndTheUpdateCheckWhenAsked)
{
    ScopedGlobal g; // default settings: the update check is on
    TFormMain frm;
    // The check starts once the loop runs, never inside the window's creation.
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g.presenter.boxes.isEmpty(); }));
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_TRUE(g.presenter.boxes[0].strText.startsWith(QStringLiteral("On-line update module ")));
    const QStringList entries = testing_support::MessageLogEntries();
    // The style cycle and the reload switch monitoring off and back to the user's choice, then it starts.
    EXPECT_EQ(entries.last(), QStringLiteral("Log activated"));
    EXPECT_TRUE(entries.contains(QStringLiteral("[*] Warning: application log does not exist. [*]")));
    // The start-up backup of a log not yet made failed in nothing.
    EXPECT_FALSE(entries.contains(QStringLiteral("[!] Application log backup failed [!]")));
}

// Where the start-up shows the window (no notification area), the updater's
// boxes must come after it on the screen: the check starts once the window is exposed.
TEST(MainWindow, TheUpdateCheckOfAShownWindowStartsOnceTheWindowIsOnTheScreen)
{
    ScopedGlobal g; // default settings: the update check is on
    std::optional<bool> fExposedAtCheck;
    TFormMain frm;
    g.presenter.fnWhileShown = [&] {
        if (!fExposedAtCheck)
            fExposedAtCheck = frm.windowHandle() && frm.windowHandle()->isExposed();
    };
    frm.show();
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g.presenter.boxes.isEmpty(); }));
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_TRUE(g.presenter.boxes[0].strText.startsWith(QStringLiteral("On-line update module ")));
    EXPECT_EQ(fExposedAtCheck, std::optional<bool>(true));
    // Once only.
    QTest::qWait(0);
    EXPECT_EQ(g.presenter.boxes.size(), 1);
}

TEST(MainWindow, StyleCycleKeepsTheUsersChoiceOfMonitoring)
{
    WriteSettings();
    ScopedGlobal g;
    TFormMain frm;
    frm.TimingControl(false, true);
    // As the options window does: the old value, then the new one.
    frm.fUseThemesOld = g->objAppConfig->fUseThemes;
    g->objAppConfig->fUseThemes = !g->objAppConfig->fUseThemes;
    bool fThemeChanged = false;
    frm.ApplyConfigOnGUI(false, fThemeChanged);
    EXPECT_TRUE(fThemeChanged);
    EXPECT_FALSE(frm.Monitor()->IsActive());
    ASSERT_TRUE(frm.TrayIcon());
}

TEST(MainWindow, ReloadShowsTheLastLinesAndCounts)
{
    WriteSettings();
    ScopedGlobal g;
    TFormMain frm;
    QByteArray content;
    for (int i = 0; i < 1500; ++i)
        content += "p" + QByteArray::number(i) + "\xC2\xA4/bin\xC2\xA4" "c\xC2\xA4" "06/03/2024\xC2\xA4" "10:00:00\xC2\xA4" "1\xC2\xA4" "1 s\r\n";
    QFile file(frm.DBApps()->DBFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    frm.mnuViewLast1->trigger();
    EXPECT_EQ(frm.LogModel()->rowCount(), 1000);
    // Also in the hidden window the newest row is the one selected.
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(frm.lvLog->currentIndex().row(), 999);
    EXPECT_EQ(frm.lvLog->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(frm.sbMain[1]->text(), QStringLiteral("Displayed windows: 1,000"));
    EXPECT_EQ(frm.sbMain[2]->text(), QStringLiteral("Total windows in application log: 1,500"));
    EXPECT_TRUE(frm.Monitor()->IsActive());
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Hourvane"));
    frm.mnuViewAll->trigger();
    EXPECT_EQ(frm.LogModel()->rowCount(), 1500);
}
