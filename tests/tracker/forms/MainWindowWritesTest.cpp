// The main window while monitoring writes the application log: the status
// counts follow every line written, and a log that cannot be written is
// reported by every command that writes it, which still does what the user
// asked.
#include "ScopedGlobal.h"

#include "frmMain.h"
#include "untConfig.h"
#include "untDBApps.h"
#include "untLogModel.h"
#include "untMonitor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>

#include <functional>

using testing_support::MessageLogEntries;
using testing_support::ScopedGlobal;
namespace wts = platform::wts;

namespace {

class ScriptedProbe final : public platform::IForegroundProbe {
public:
    platform::ForegroundWindow Probe() override { return next; }
    platform::ForegroundWindow next;
};

platform::ForegroundWindow Win(const QString& strCaption)
{
    platform::ForegroundWindow w;
    w.fFound = true;
    w.caption = strCaption;
    w.processPath = QStringLiteral("/usr/bin/") + strCaption.toLower();
    return w;
}

ScopedGlobal::Options WithProbe(ScriptedProbe*& pProbe)
{
    auto probe = std::make_unique<ScriptedProbe>();
    pProbe = probe.get();
    ScopedGlobal::Options options;
    options.probe = std::move(probe);
    return options;
}

// The main window over an application log of its own, started afresh.
class MainWindowWrites : public ::testing::Test {
protected:
    MainWindowWrites()
        : g(WithProbe(pProbe))
    {
        testing_support::WriteQuietSettings();
        QDir(objGlobal->GetUserDocsPath() + QStringLiteral("/Hourvane")).removeRecursively();
        frm = std::make_unique<TFormMain>();
        strFolder = QFileInfo(frm->DBApps()->DBFileName()).path();
    }
    // One tick of monitoring with the window in front.
    void Tick(const QString& strCaption)
    {
        pProbe->next = Win(strCaption);
        frm->Monitor()->tmrCheckerTimer();
    }
    QStringList Counts() const { return {frm->sbMain[1]->text(), frm->sbMain[2]->text()}; }
    // The message log's entries written since the last call.
    QStringList NewEntries()
    {
        const QStringList entries = MessageLogEntries();
        const QStringList added = entries.mid(intSeenEntries);
        intSeenEntries = entries.size();
        return added;
    }

    ScriptedProbe* pProbe = nullptr;
    ScopedGlobal g;
    std::unique_ptr<TFormMain> frm;
    QString strFolder;
    int intSeenEntries = 0;
};

QStringList CountTexts(int intDisplayed, int intTotal)
{
    return {QStringLiteral("Displayed windows: ") + QString::number(intDisplayed),
            QStringLiteral("Total windows in application log: ") + QString::number(intTotal)};
}

// With the documents folder's Hourvane folder gone, nothing can be written.
class LogWriteFailure : public MainWindowWrites {
protected:
    LogWriteFailure()
    {
        Tick(QStringLiteral("Editor"));
        EXPECT_TRUE(frm->Monitor()->OpenEntry().isValid());
        EXPECT_TRUE(QDir(strFolder).removeRecursively());
        g.presenter.boxes.clear();
        NewEntries();
    }
    // The one box and the message-log entry of a failed write, reported with strPhrase.
    void ExpectReported(const QString& strPhrase, int intBox = 0)
    {
        ASSERT_GT(g.presenter.boxes.size(), intBox);
        const auto& box = g.presenter.boxes[intBox];
        EXPECT_EQ(box.strText,
                  QStringLiteral("Following error has occured ") + strPhrase + QStringLiteral(":\r\n") + kError);
        EXPECT_EQ(box.strTitle, QStringLiteral("Hourvane- Critical error"));
        EXPECT_EQ(box.crdStyle, 16u);
    }
    QString Logged(const QString& strPhrase) const
    {
        return QStringLiteral("[!!!] Critical error [!!!] --> ") + strPhrase + QStringLiteral(": ") + kError;
    }
    // The row of the entry that was open is still shown.
    void ExpectOpenRowShown(int intRow = 0)
    {
        ASSERT_GT(frm->LogModel()->rowCount(), intRow);
        EXPECT_EQ(frm->LogModel()->RowCells(intRow).value(2), QStringLiteral("Editor"));
    }

    const QString kError = QStringLiteral("No such file or directory.");
};

} // namespace

TEST_F(MainWindowWrites, StatusCountsFollowEveryLineWritten)
{
    struct Step {
        const char* szWhat;
        std::function<void()> fnDo;
        int intDisplayed, intTotal;
    };
    const Step steps[] = {
        {"first window: an open entry, nothing written", [&] { Tick(QStringLiteral("Alpha")); }, 1, 0},
        {"second window writes the first", [&] { Tick(QStringLiteral("Beta")); }, 2, 1},
        {"same window: nothing", [&] { Tick(QStringLiteral("Beta")); }, 2, 1},
        {"third window writes the second", [&] { Tick(QStringLiteral("Gamma")); }, 3, 2},
        {"lock writes the open entry and its marker",
         [&] { frm->Monitor()->HandleSessionChange(wts::SessionLock); }, 4, 4},
        {"unlock opens its marker", [&] { frm->Monitor()->HandleSessionChange(wts::SessionUnlock); }, 5, 4},
        {"a window writes the unlock marker", [&] { Tick(QStringLiteral("Delta")); }, 6, 5},
        {"switching off writes the open entry", [&] { frm->mnuFileControl->trigger(); }, 6, 6},
    };
    EXPECT_EQ(Counts(), CountTexts(0, 0));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.szWhat);
        step.fnDo();
        EXPECT_EQ(Counts(), CountTexts(step.intDisplayed, step.intTotal));
        EXPECT_EQ(frm->DBApps()->TotApps(), step.intTotal);
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(LogWriteFailure, SwitchingMonitoringOffIsReportedAndStillSwitchesItOff)
{
    const QString strPhrase = QStringLiteral("enabling/disabling applications monitor");
    // F12, the tool button and the tray's "Stop logging" share one command.
    for (QAction* pAction : {frm->mnuFileControl, frm->tbbtnControl, frm->pmnuTrayControl}) {
        SCOPED_TRACE(pAction->objectName().toStdString());
        if (!frm->Monitor()->IsActive()) {
            frm->mnuFileControl->trigger(); // on again: nothing is written
            Tick(QStringLiteral("Editor"));
        }
        ASSERT_TRUE(frm->Monitor()->OpenEntry().isValid());
        const int intRows = frm->LogModel()->rowCount();
        g.presenter.boxes.clear();
        NewEntries();

        pAction->trigger();
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        ExpectReported(strPhrase);
        EXPECT_EQ(NewEntries(), (QStringList{QStringLiteral("Log inactive"), Logged(strPhrase)}));
        EXPECT_FALSE(frm->Monitor()->IsActive());
        EXPECT_FALSE(frm->Monitor()->fLastStatuControlByUser);
        EXPECT_EQ(frm->sbMain[0]->text(), QStringLiteral("Log inactive"));
        EXPECT_EQ(frm->pmnuTrayControl->text(), QStringLiteral("Start logging"));
        EXPECT_EQ(frm->LogModel()->rowCount(), intRows);
        ExpectOpenRowShown(intRows - 1);
    }
    EXPECT_FALSE(QFileInfo::exists(strFolder));
}

TEST_F(LogWriteFailure, ExitIsReportedAndStillEndsTheProgram)
{
    g.presenter.boxAnswers = {mb::IdYes}; // the exit question
    // The program's loop must end: the Exit runs inside it.
    QTimer::singleShot(0, frm.get(), [&] { frm->mnuFileExit1Click(); });
    QTimer overdue;
    overdue.setSingleShot(true);
    QObject::connect(&overdue, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    overdue.start(60000);
    EXPECT_EQ(QApplication::exec(), 0);

    ASSERT_EQ(g.presenter.boxes.size(), 2);
    EXPECT_EQ(g.presenter.boxes[0].strText, QStringLiteral("Are you sure you wish to exit?"));
    ExpectReported(QStringLiteral("exiting application"), 1);
    EXPECT_EQ(NewEntries(), (QStringList{Logged(QStringLiteral("exiting application")),
                                         QStringLiteral("* Application terminated *")}));
    EXPECT_FALSE(frm->AllowedExit());
    ExpectOpenRowShown();
}

TEST_F(LogWriteFailure, ReloadIsReportedAndStillReloads)
{
    const QString strPhrase = QStringLiteral("reloading application log");
    frm->mnuViewLast3->trigger();
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    ExpectReported(strPhrase);
    const QStringList entries = NewEntries();
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries.mid(0, 2), (QStringList{QStringLiteral("Log inactive"), Logged(strPhrase)}));
    EXPECT_EQ(entries.last(), QStringLiteral("Log activated"));
    // Monitoring is back as it was, and the commands with it.
    EXPECT_TRUE(frm->Monitor()->IsActive());
    EXPECT_TRUE(frm->tbbtnControl->isEnabled());
    EXPECT_TRUE(frm->pgMain->isEnabled());
    EXPECT_FALSE(frm->Monitor()->OpenEntry().isValid());
    // Without a file to load, the list stays as it was.
    ExpectOpenRowShown();
}

TEST_F(LogWriteFailure, StyleCycleIsReportedAndStillRuns)
{
    const QString strPhrase = QStringLiteral("applying configuration options on GUI");
    TConfig& cfg = *g->objAppConfig;
    frm->fUseThemesOld = cfg.fUseThemes;
    cfg.fUseThemes = !cfg.fUseThemes;
    bool fThemeChanged = false;
    frm->ApplyConfigOnGUI(false, fThemeChanged);
    EXPECT_TRUE(fThemeChanged);
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    ExpectReported(strPhrase);
    EXPECT_EQ(NewEntries(),
              (QStringList{QStringLiteral("Log inactive"), Logged(strPhrase), QStringLiteral("Log activated")}));
    EXPECT_TRUE(frm->Monitor()->IsActive());
    ASSERT_TRUE(frm->TrayIcon());
    EXPECT_EQ(frm->TrayIcon()->toolTip(), QStringLiteral("Hourvane - control activated"));
    ExpectOpenRowShown();
    cfg.fUseThemes = frm->fUseThemesOld;
}

TEST_F(LogWriteFailure, LockIsReportedAndStillPausesMonitoring)
{
    const QString strPhrase = QStringLiteral("handling application messages");
    frm->Monitor()->HandleSessionChange(wts::SessionLock);
    // Neither the open entry nor the lock marker could be written.
    ASSERT_EQ(g.presenter.boxes.size(), 2);
    ExpectReported(strPhrase, 0);
    ExpectReported(strPhrase, 1);
    const QString strReason =
        QStringLiteral("Reason = WTS_SESSION_LOCK >> App message = 689, ID = 7 >> Monitoring = False");
    EXPECT_EQ(NewEntries(),
              (QStringList{QStringLiteral("Log inactive"), Logged(strPhrase), Logged(strPhrase), strReason}));
    EXPECT_FALSE(frm->Monitor()->IsActive());
    EXPECT_EQ(frm->sbMain[0]->text(), QStringLiteral("Log inactive"));
    ASSERT_EQ(frm->LogModel()->rowCount(), 2);
    ExpectOpenRowShown();
    EXPECT_EQ(frm->LogModel()->RowCells(1).value(2), TDBApps::kLockText);
    // The pause is the session's, not the user's: an unlock resumes.
    frm->Monitor()->HandleSessionChange(wts::SessionUnlock);
    EXPECT_TRUE(frm->Monitor()->IsActive());
    EXPECT_EQ(g.presenter.boxes.size(), 2);
}
