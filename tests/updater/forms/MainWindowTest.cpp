// The updater's main window at work: its buttons, the busy state of a check,
// the server's messages, closing, the speed and blink timers and the progress
// of a download.
#include "MainWindowFixture.h"

#include "untModuleList.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using vu::TFormMain;
using vu_testing::MainWindowTest;
using vu_testing::TScriptedFormMain;

namespace {

// Text of the refusal box for a close attempted during an update. Two tests compare against it, so
// both hold the same wording.
const QString kCannotExit = QStringLiteral("Impossibile uscire. Aggiornamento in corso.");

// Snapshot of the enabled state of the three buttons that the busy state governs. btnInfo is left
// out and checked on its own.
struct Buttons {
    bool fChkVer;
    bool fDownload;
    bool fExit;
};

// Reads all three states at one moment, so a single snapshot can be compared after a call that
// changes them. QWidget::isEnabled also reports false when a parent is disabled.
Buttons ButtonsOf(const TFormMain& frm)
{
    return {frm.btnChkVer->isEnabled(), frm.btnDownload->isEnabled(), frm.btnExit->isEnabled()};
}

// The do/while (false) wrapper lets the macro stand as one statement after an if. Because the
// EXPECT lines expand at the call site, a failure points at the test line that used the macro.
#define EXPECT_BUTTONS(frm, chk, dl, ex)                                                                              \
    do {                                                                                                              \
        const Buttons b = ButtonsOf(frm);                                                                             \
        EXPECT_EQ(b.fChkVer, chk);                                                                                    \
        EXPECT_EQ(b.fDownload, dl);                                                                                   \
        EXPECT_EQ(b.fExit, ex);                                                                                       \
    } while (false)

using MainWindow = MainWindowTest;

// Gives each of the six server messages a distinct text, so a test can tell which key, verdict or
// closing state picked the one shown.
void StoreMessages(TFormMain& frm)
{
    frm.strUsrMsgOnNoUpdateAvailable = QStringLiteral("Nessun aggiornamento.");
    frm.strUsrMsgOnUpdateAvailable = QStringLiteral("Aggiornamenti disponibili.");
    frm.strUsrMsgBeforeDownloading = QStringLiteral("Prima del download.");
    frm.strUsrMsgAfterUpdating = QStringLiteral("Dopo l'aggiornamento.");
    frm.strUsrMsgOnClosingUpdateAvailable = QStringLiteral("Chiusura con aggiornamenti.");
    frm.strUsrMsgOnClosingNoUpdateAvailable = QStringLiteral("Chiusura senza aggiornamenti.");
}

} // namespace

// --- buttons and the busy state ---

TEST_F(MainWindow, SetButtonsStateSetsCheckAndExitByTheFirstAndUpdateByTheSecond)
{
    // Runs all four combinations of the two flags. SCOPED_TRACE prints the pair, so a failure
    // names its combination.
    for (const bool fFirst : {false, true}) {
        for (const bool fSecond : {false, true}) {
            SCOPED_TRACE(testing::Message() << fFirst << fSecond);
            // The first flag drives both check and exit, and the second drives only the download
            // button. For example, (true, false) gives check on, download off, exit on.
            frm->SetButtonsState(fFirst, fSecond);
            EXPECT_BUTTONS(*frm, fFirst, fSecond, fFirst);
            EXPECT_TRUE(frm->btnInfo->isEnabled());
        }
    }
}

TEST_F(MainWindow, BusyStateNestsAndOnlyItsEndSetsTheButtons)
{
    // A check leaves "Esci" enabled and lets the window close; an update holds both.
    for (const bool fUpdating : {false, true}) {
        SCOPED_TRACE(fUpdating);
        // Cleared on each pass because the update pass expects exactly one refusal box.
        g.presenter.boxes.clear();
        frm->fUpdating = fUpdating;
        // All buttons are enabled first, so the disabled state seen afterwards can only come from
        // BeginBusy.
        frm->SetButtonsState(true, true);
        // The window must be visible so that close() has something to hide, and so its visibility
        // can show whether the close was refused.
        frm->show();
        frm->BeginBusy();
        EXPECT_BUTTONS(*frm, false, false, !fUpdating);
        // Nested call: two BeginBusy calls now need two EndBusy calls before the buttons are
        // touched again.
        frm->BeginBusy();
        // Nothing else enables a button while busy.
        frm->SetButtonsState(true, true);
        EXPECT_BUTTONS(*frm, false, false, !fUpdating);
        // Ends only the inner level. The window stays busy, and the flags (true, true) given here
        // are never applied.
        frm->EndBusy(true, true);
        EXPECT_TRUE(frm->IsBusy());
        EXPECT_BUTTONS(*frm, false, false, !fUpdating);
        // close() returns false when it is refused during an update. A check alone lets it succeed
        // and hide the window.
        EXPECT_EQ(frm->close(), !fUpdating);
        EXPECT_EQ(frm->isVisible(), fUpdating);
        if (fUpdating) {
            ASSERT_EQ(g.presenter.boxes.size(), 1);
            EXPECT_EQ(g.presenter.boxes[0].strText, kCannotExit);
        } else {
            EXPECT_TRUE(g.presenter.boxes.isEmpty());
        }

        // Ends the outer level, and only its flags count: (true, false) leaves check and exit
        // enabled and download disabled, whatever the inner EndBusy asked for.
        frm->EndBusy(true, false);
        EXPECT_FALSE(frm->IsBusy());
        EXPECT_BUTTONS(*frm, true, false, true);
        // One end too many changes nothing.
        frm->EndBusy(false, true);
        EXPECT_BUTTONS(*frm, true, false, true);
        // Resets the update flag. On the first pass the window was closed at the close() call, and
        // show() reopens it on the next pass.
        frm->fUpdating = false;
    }
}

// --- the check ---

TEST_F(MainWindow, CheckWithoutConnectionSaysSoUnlessSilent)
{
    for (const bool fSilent : {false, true}) {
        SCOPED_TRACE(fSilent);
        g.presenter.boxes.clear();
        frm->slCalls.clear();
        // fSilent decides only whether the missing connection is reported. It makes no difference
        // to the calls or to the buttons.
        frm->fSilent = fSilent;
        // A failing connection check stops the check at its first step, so slCalls holds
        // "connected" and nothing after it.
        frm->fnConnected = [] { return false; };
        frm->btnChkVerClick();
        EXPECT_EQ(frm->slCalls, QStringList{QStringLiteral("connected")});
        if (fSilent) {
            EXPECT_TRUE(g.presenter.boxes.isEmpty());
        } else {
            ASSERT_EQ(g.presenter.boxes.size(), 1);
            EXPECT_EQ(g.presenter.boxes[0].strText,
                      QStringLiteral("Non si è connessi a Internet, impossibile comunicare con il server."));
            EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater"));
            // The style is compared as a raw number. The same value appears in every box these
            // tests expect.
            EXPECT_EQ(g.presenter.boxes[0].crdStyle, 48u);
        }
        // No task dialog either. The check ends without reaching a verdict.
        EXPECT_TRUE(g.presenter.tasks.isEmpty());
        // The check still ends with its buttons set: check and exit on, download off because
        // nothing was compared.
        EXPECT_BUTTONS(*frm, true, false, true);
    }
}

TEST_F(MainWindow, FailedDownloadOfTheDefinitionFileIsShownAlsoInASilentCheck)
{
    frm->strDefFileUrl = QStringLiteral("http://updates.example.org/hv/versions.def");
    // Only the download fails. The connection step passes with the fixture's default, as the
    // recorded "connected" call shows.
    frm->fnDownload = [](const QString&) { return false; };
    // Both passes expect the box. Unlike the missing connection, a failed download is reported
    // even when fSilent is set.
    for (const bool fSilent : {false, true}) {
        SCOPED_TRACE(fSilent);
        g.presenter.boxes.clear();
        frm->slCalls.clear();
        frm->fSilent = fSilent;
        frm->btnChkVerClick();
        // The call order is the connection test first, then the download of the URL stored in
        // strDefFileUrl.
        EXPECT_EQ(frm->slCalls, (QStringList{QStringLiteral("connected"),
                                             QStringLiteral("download http://updates.example.org/hv/versions.def")}));
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        // The URL appears in parentheses inside the text, and the text's paragraphs are separated
        // by \r\n\r\n.
        EXPECT_EQ(g.presenter.boxes[0].strText,
                  QStringLiteral("Impossibile scaricare il file di definizione versioni dal server "
                                 "(http://updates.example.org/hv/versions.def).\r\n\r\nNon è attiva una connessione, "
                                 "il firewall ha bloccato l'accesso, oppure il server non è disponibile."));
        EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater - Download fallito"));
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, 48u);
    }
}

TEST_F(MainWindow, CheckShowsTheMessageOfItsVerdictAndSetsTheButtons)
{
    StoreMessages(*frm);
    frm->strSoftwareName = QStringLiteral("Hourvane");
    // True runs before false, so the second pass also shows that an earlier verdict with updates
    // does not leave the download button enabled.
    for (const bool fFound : {true, false}) {
        SCOPED_TRACE(fFound);
        g.presenter.tasks.clear();
        frm->slCalls.clear();
        // Plays the part of the comparison: it sets the same two fields a real comparison would
        // and returns the verdict. The reference capture of fFound is used only within its own
        // iteration.
        frm->fnCompare = [&] {
            frm->fAtLeastOneToUpdate = fFound;
            frm->fAllCompared = true;
            return fFound;
        };
        frm->btnChkVerClick();
        // "compare" is the last recorded call, so nothing runs after the verdict.
        EXPECT_EQ(frm->slCalls.last(), QStringLiteral("compare"));
        ASSERT_EQ(g.presenter.tasks.size(), 1);
        EXPECT_EQ(g.presenter.tasks[0].strContent,
                  fFound ? QStringLiteral("Aggiornamenti disponibili.") : QStringLiteral("Nessun aggiornamento."));
        // Download is enabled only when updates were found. Check and exit are enabled after
        // either verdict.
        EXPECT_BUTTONS(*frm, true, fFound, true);
    }
    // A verdict shows its message as a task dialog, never as a box, on both passes.
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

// Closing during a check ends it: nothing of it is applied or said afterwards,
// not even an earlier check's closing message.
TEST_F(MainWindow, ClosingDuringACheckEndsItWithoutAWord)
{
    StoreMessages(*frm);
    // All buttons are enabled and an update is pending, so any closing message or button change
    // applied after the close would be visible to the checks below.
    frm->SetButtonsState(true, true);
    frm->fAtLeastOneToUpdate = true;
    frm->show();
    // Starts as the opposite of the expected snapshot, so the test fails if fnDownload never runs.
    Buttons during{true, true, false};
    bool fClosed = false;
    // Runs in the middle of the check. It records the buttons and closes the window from inside
    // the check, before any comparison.
    frm->fnDownload = [&](const QString&) {
        during = ButtonsOf(*frm);
        // Succeeds because only a check is busy, and a check does not hold the window.
        fClosed = frm->close();
        return false;
    };
    QSignalSpy closed(frm.get(), &TFormMain::FormClosed);
    frm->btnChkVerClick();
    EXPECT_FALSE(during.fChkVer);
    EXPECT_FALSE(during.fDownload);
    EXPECT_TRUE(during.fExit);
    EXPECT_TRUE(fClosed);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(frm->isVisible());
    // The comparison never runs after the close.
    EXPECT_FALSE(frm->slCalls.contains(QStringLiteral("compare")));
    // Neither a box nor a task: not the download failure, and not the closing message that the
    // pending update would choose.
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

TEST_F(MainWindow, CheckInsideAnUpdateDoesNotEnableTheButtons)
{
    // The update is already busy, so the check's own BeginBusy/EndBusy pair nests inside it.
    frm->fUpdating = true;
    frm->BeginBusy();
    frm->fnCompare = [&] {
        frm->fAtLeastOneToUpdate = true;
        return true;
    };
    // The check's verdict finds updates, but its end only lowers the nesting by one level.
    frm->btnChkVerClick();
    EXPECT_TRUE(frm->IsBusy());
    // Exit stays disabled too, because fUpdating is set.
    EXPECT_BUTTONS(*frm, false, false, false);
    frm->fUpdating = false;
    // Ending the outer level applies the check's verdict, so download comes on.
    frm->EndBusy(true, frm->fAtLeastOneToUpdate);
    EXPECT_BUTTONS(*frm, true, true, true);
}

TEST_F(MainWindow, CheckButtonRunsTheCheckAndEnterPressesIt)
{
    frm->show();
    frm->activateWindow();
    // Key events from QTest reach the focused child only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    frm->fnConnected = [] { return false; };
    // QAbstractButton::click() does nothing on a disabled button, so the button is enabled
    // explicitly.
    frm->btnChkVer->setEnabled(true);
    frm->btnChkVer->click();
    EXPECT_EQ(frm->slCalls, QStringList{QStringLiteral("connected")});
    frm->lvModules->setFocus();
    // Return pressed on the tree view runs the check a second time.
    QTest::keyClick(frm->lvModules, Qt::Key_Return);
    EXPECT_EQ(frm->slCalls.size(), 2);
    // Not while it is disabled.
    frm->btnChkVer->setEnabled(false);
    // With the button disabled, Return no longer runs the check, so the call count stays at 2.
    QTest::keyClick(frm->lvModules, Qt::Key_Return);
    EXPECT_EQ(frm->slCalls.size(), 2);
}

// --- the server's messages ---

TEST_F(MainWindow, ShowUserMessageShowsTheStoredMessageOfEachKey)
{
    StoreMessages(*frm);
    frm->strSoftwareName = QStringLiteral("Hourvane");
    // Each key is spelled exactly as ShowUserMessage matches it, paired with the field it reads.
    const QPair<QString, QString> cases[] = {
        {QStringLiteral("UsrMsg_on_NoUpdateAvailable"), QStringLiteral("Nessun aggiornamento.")},
        {QStringLiteral("UsrMsg_on_UpdateAvailable"), QStringLiteral("Aggiornamenti disponibili.")},
        {QStringLiteral("UsrMsg_before_Downloading"), QStringLiteral("Prima del download.")},
        {QStringLiteral("UsrMsg_after_Updating"), QStringLiteral("Dopo l'aggiornamento.")},
        {QStringLiteral("UsrMsg_on_closing_UpdateAvailable"), QStringLiteral("Chiusura con aggiornamenti.")},
        {QStringLiteral("UsrMsg_on_closing_NoUpdateAvailable"), QStringLiteral("Chiusura senza aggiornamenti.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        g.presenter.tasks.clear();
        frm->ShowUserMessage(c.first);
        ASSERT_EQ(g.presenter.tasks.size(), 1);
        const auto& task = g.presenter.tasks[0];
        // The dialog is owned by the main window.
        EXPECT_EQ(task.pOwner, frm.get());
        EXPECT_EQ(task.strTitle, QStringLiteral("VantaUpdater"));
        // The instruction is the software name followed by " informa".
        EXPECT_EQ(task.strInstruction, QStringLiteral("Hourvane informa"));
        EXPECT_EQ(task.strContent, c.second);
        // The icon and button values are compared as raw numbers. They match those of the info
        // dialog.
        EXPECT_EQ(task.intIcon, 81);
        EXPECT_EQ(task.intButtons, 1);
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(MainWindow, BlankMessageAndUnknownKeyShowNothing)
{
    StoreMessages(*frm);
    // A message of whitespace only counts as blank.
    frm->strUsrMsgAfterUpdating = QStringLiteral(" \t\r\n ");
    frm->strUsrMsgBeforeDownloading.clear();
    // These keys cover a wrong case, a trailing space and an empty key. None of them shows
    // anything, so keys match exactly, with case and without trimming.
    for (const QString& strKey :
         {QStringLiteral("UsrMsg_after_Updating"), QStringLiteral("UsrMsg_before_Downloading"),
          QStringLiteral("usrmsg_on_updateavailable"), QStringLiteral("UsrMsg_on_UpdateAvailable "), QString()})
        frm->ShowUserMessage(strKey);
    // A blank message or an unknown key is no error: no box appears either.
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(MainWindow, ServerMessageReachesTheDialogAsItsText)
{
    // Markup in the name or in the message reaches the dialog unchanged, with no escaping.
    frm->strSoftwareName = QStringLiteral("<i>Hourvane</i>");
    frm->strUsrMsgOnUpdateAvailable = QStringLiteral("<b>Nuova</b> versione & <a href=\"x\">link</a>");
    frm->ShowUserMessage(QStringLiteral("UsrMsg_on_UpdateAvailable"));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strContent, QStringLiteral("<b>Nuova</b> versione & <a href=\"x\">link</a>"));
    EXPECT_EQ(g.presenter.tasks[0].strInstruction, QStringLiteral("<i>Hourvane</i> informa"));
}

// --- about, update, closing ---

TEST_F(MainWindow, InfoShowsTheVersionAndTheSuite)
{
    frm->btnInfo->click();
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    const auto& task = g.presenter.tasks[0];
    EXPECT_EQ(task.pOwner, frm.get());
    EXPECT_EQ(task.strTitle, QStringLiteral("Informazioni su..."));
    EXPECT_EQ(task.strInstruction, QStringLiteral("Informazioni su..."));
    // The version line and the suite line are separated by \r\n.
    EXPECT_EQ(task.strContent,
              QStringLiteral("VantaUpdater v1.23 (build 45)\r\nComponente di Pellatra Suite® 1.2"));
    EXPECT_EQ(task.intIcon, 81);
    EXPECT_EQ(task.intButtons, 1);
}

TEST_F(MainWindow, UpdateButtonShowsTheSummaryImageInTheWindowColourAndStartsTheSequence)
{
    // A different text is set first, so the test shows that the click puts the label back.
    frm->btnDownload->setText(QStringLiteral("x"));
    QPalette pal = frm->labModsToUpg->palette();
    // The label is coloured red first, so the test shows that the click resets it to the window's
    // WindowText colour.
    pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
    frm->labModsToUpg->setPalette(pal);
    frm->btnDownload->setEnabled(true);
    frm->btnDownload->click();
    EXPECT_EQ(frm->btnDownload->text(), QStringLiteral("Aggiorna"));
    EXPECT_FALSE(frm->imgModsToUpg->isHidden());
    EXPECT_EQ(frm->labModsToUpg->palette().color(QPalette::WindowText),
              frm->palette().color(QPalette::WindowText));
    // The click records only "install", which starts the update sequence.
    EXPECT_EQ(frm->slCalls, QStringList{QStringLiteral("install")});
}

TEST_F(MainWindow, CloseIsRefusedDuringAnUpdateUnlessForced)
{
    StoreMessages(*frm);
    frm->show();
    QSignalSpy closed(frm.get(), &TFormMain::FormClosed);
    // The update flag is set without BeginBusy, and close() is called directly, so the exit
    // button's state plays no part here.
    frm->fUpdating = true;
    EXPECT_FALSE(frm->close());
    EXPECT_TRUE(frm->isVisible());
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText, kCannotExit);
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater"));
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 48u);
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
    // A refused close does not emit FormClosed.
    EXPECT_EQ(closed.count(), 0);

    // The sequence closes the window itself to let an installer run.
    frm->fForceExit = true;
    // A pending update picks the closing message for updates.
    frm->fAtLeastOneToUpdate = true;
    EXPECT_TRUE(frm->close());
    // The forced close adds no second refusal box, and it still shows its closing message.
    EXPECT_EQ(g.presenter.boxes.size(), 1);
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strContent, QStringLiteral("Chiusura con aggiornamenti."));
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(MainWindow, ClosingShowsTheClosingMessageOfThePendingState)
{
    StoreMessages(*frm);
    // The window is shown again on each pass because the previous pass closed it.
    for (const bool fPending : {true, false}) {
        SCOPED_TRACE(fPending);
        g.presenter.tasks.clear();
        frm->show();
        frm->fAtLeastOneToUpdate = fPending;
        QSignalSpy closed(frm.get(), &TFormMain::FormClosed);
        // The exit button closes the window, emits FormClosed once and shows the message for the
        // pending state.
        frm->btnExit->click();
        EXPECT_FALSE(frm->isVisible());
        EXPECT_EQ(closed.count(), 1);
        ASSERT_EQ(g.presenter.tasks.size(), 1);
        EXPECT_EQ(g.presenter.tasks[0].strContent, fPending ? QStringLiteral("Chiusura con aggiornamenti.")
                                                            : QStringLiteral("Chiusura senza aggiornamenti."));
    }
    // Without a message the window just closes.
    g.presenter.tasks.clear();
    // With the last pass's pending flag false, this is the message the close would choose.
    frm->strUsrMsgOnClosingNoUpdateAvailable.clear();
    frm->show();
    EXPECT_TRUE(frm->close());
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(MainWindow, EscapeClosesTheWindowUnlessAnUpdateRuns)
{
    frm->show();
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    frm->fUpdating = true;
    // The update's BeginBusy disables the exit button while the window is active.
    frm->BeginBusy();
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    EXPECT_TRUE(frm->isVisible());
    // The exit button was disabled: no refusal box either.
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    frm->fUpdating = false;
    // Ends the update so that the next BeginBusy is a check.
    frm->EndBusy(true, false);
    // A check does not hold the window.
    frm->BeginBusy();
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
    // Balances the check's BeginBusy, so the nesting is back to zero.
    frm->EndBusy(true, false);
}

TEST_F(MainWindow, AddHistMainListNoteDoesNothing)
{
    // A row is inserted so the test can show that the note adds no row and sets no caption.
    frm->Modules()->insertRows(0, 1);
    frm->AddHistMainListNote(frm->lvModules, QStringLiteral("nota"));
    EXPECT_EQ(frm->Modules()->rowCount(), 1);
    EXPECT_EQ(frm->Modules()->Caption(0), QString());
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

// --- timers and download progress ---

TEST_F(MainWindow, SpeedTimerShowsSpeedReceivedAndTotalInItalian)
{
    // Speed is the difference between the last progress and the size at the previous tick: 2048 -
    // 512 = 1536 bytes, which is 1536 / 1024 = 1,50 KB/s.
    frm->i64CurrSize = 512;
    frm->i64LastProgress = 2048;
    frm->i64TotSize = 5000000;
    const int intPumped = g.intPumped;
    frm->TimerTimer();
    EXPECT_EQ(frm->sbStatusPanels[1]->text(), QStringLiteral("1,50 KB/s"));
    // 2048 / 1024 = 2,00 KB, and 5000000 / 1048576 ≈ 4,768, shown as 4,77 MB. The decimal comma is
    // the Italian format.
    EXPECT_EQ(frm->sbStatusPanels[2]->text(), QStringLiteral("2,00 KB scaricati"));
    EXPECT_EQ(frm->sbStatusPanels[3]->text(), QStringLiteral("4,77 MB totali"));
    // Each tick moves the last progress into i64CurrSize, so the next speed is measured from here.
    EXPECT_EQ(frm->i64CurrSize, 2048);
    // Each tick processes pending events once, as the fixture's counter shows.
    EXPECT_EQ(g.intPumped, intPumped + 1);
    EXPECT_TRUE(frm->sbStatusPanels[0]->text().isEmpty());

    frm->i64LastProgress = 2048 + 512;
    frm->i64TotSize = 1024;
    frm->TimerTimer();
    // 2560 - 2048 = 512 stays in bytes. 2560 / 1024 = 2,50 KB. A total of 1024 itself stays in
    // bytes, with the Italian thousands dot.
    EXPECT_EQ(frm->sbStatusPanels[1]->text(), QStringLiteral("512 byte/s"));
    EXPECT_EQ(frm->sbStatusPanels[2]->text(), QStringLiteral("2,50 KB scaricati"));
    EXPECT_EQ(frm->sbStatusPanels[3]->text(), QStringLiteral("1.024 byte totali"));

    // No progress since the last tick gives 0 byte/s.
    frm->TimerTimer();
    EXPECT_EQ(frm->sbStatusPanels[1]->text(), QStringLiteral("0 byte/s"));
}

TEST_F(MainWindow, SpeedTimerTicksWhileItRuns)
{
    frm->i64LastProgress = 100;
    // A 1 ms interval; qWaitFor gives the timer up to 10 s to tick at least once.
    frm->Timer->setInterval(1);
    frm->Timer->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frm->i64CurrSize == 100; }, 10000));
    frm->Timer->stop();
    // A tick in the event loop writes the same panels as a direct call.
    EXPECT_EQ(frm->sbStatusPanels[2]->text(), QStringLiteral("100 byte scaricati"));
}

TEST_F(MainWindow, BlinkTimerTogglesTheSummaryImages)
{
    // The pass with fPackage false shows that the package image blinks only while
    // fNeedSuiteUpgrade is set. The modules' image blinks on both passes.
    for (const bool fPackage : {false, true}) {
        SCOPED_TRACE(fPackage);
        frm->imgModsToUpg->hide();
        frm->imgFullSuiteDownload->hide();
        frm->fNeedSuiteFull = false;
        frm->fNeedSuiteUpgrade = fPackage;
        // Images that start hidden are shown by one tick and hidden again by the next.
        frm->TimerBlinkTimer();
        EXPECT_FALSE(frm->imgModsToUpg->isHidden());
        EXPECT_EQ(frm->imgFullSuiteDownload->isHidden(), !fPackage);
        frm->TimerBlinkTimer();
        EXPECT_TRUE(frm->imgModsToUpg->isHidden());
        EXPECT_TRUE(frm->imgFullSuiteDownload->isHidden());
    }
    // The full package blinks the same way, in step with the modules' image.
    frm->fNeedSuiteUpgrade = false;
    frm->fNeedSuiteFull = true;
    // The package image starts visible while the modules' image was left hidden by the loop. After
    // one tick both are visible, so the package image follows the modules' image rather than
    // flipping its own state.
    frm->imgFullSuiteDownload->show();
    frm->TimerBlinkTimer();
    EXPECT_FALSE(frm->imgModsToUpg->isHidden());
    EXPECT_FALSE(frm->imgFullSuiteDownload->isHidden());
}

TEST_F(MainWindow, DownloadProgressInPerMilleOfTheSize)
{
    constexpr qint64 GiB = qint64(1) << 30;
    struct Case {
        qint64 i64Progress;
        qint64 i64Max;
        int intBar;
        QString strPerc;
    };
    // The bar runs from 0 to 1000, and the value is progress * 1000 / size, truncated. So 999/1000
    // gives 999, shown as 99%, never rounded up to 100%.
    const Case cases[] = {
        {0, 1000, 0, QStringLiteral("0%")},
        {420, 1000, 420, QStringLiteral("42%")},
        {999, 1000, 999, QStringLiteral("99%")},
        {1000, 1000, 1000, QStringLiteral("100%")},
        // Above 2 GiB: the bar's int range would overflow in bytes.
        {3 * GiB / 2, 3 * GiB, 500, QStringLiteral("50%")},
        {5 * GiB - 1, 5 * GiB, 999, QStringLiteral("99%")},
        {5 * GiB, 5 * GiB, 1000, QStringLiteral("100%")},
        {(qint64(1) << 62) / 4, qint64(1) << 62, 250, QStringLiteral("25%")},
        // An unknown size shows nothing done.
        {123456, 0, 0, QStringLiteral("0%")},
        {123456, -1, 0, QStringLiteral("0%")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i64Progress << "/" << c.i64Max);
        const int intPumped = g.intPumped;
        frm->DownloadProgress(c.i64Progress, c.i64Max);
        EXPECT_EQ(frm->i64LastProgress, c.i64Progress);
        EXPECT_EQ(frm->i64TotSize, c.i64Max);
        EXPECT_EQ(frm->pbDownload->maximum(), 1000);
        // A size of 0 or below leaves the bar at 0, and the label and title at 0%.
        EXPECT_EQ(frm->pbDownload->value(), c.intBar);
        EXPECT_EQ(frm->labPerc->text(), c.strPerc);
        // The window title carries the percentage, followed by " - " and the program name.
        EXPECT_EQ(frm->windowTitle(), c.strPerc + QStringLiteral(" - VantaUpdater"));
        EXPECT_EQ(g.intPumped, intPumped + 1);
    }
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

// --- the command line ---

TEST(CommandLine, SilentCheckSwitchAnywhereWhenThereIsAnArgument)
{
    struct Case {
        QStringList slArgs;
        bool fSilent;
    };
    // The switch counts only when there are two or more arguments. It is then found, with case, as
    // a substring of the whole joined command line. So "-x/silentchkY" counts, and a program path
    // containing it counts as well.
    const Case cases[] = {
        {{QStringLiteral("/opt/hv/Updater/VantaUpdater_ENG")}, false},
        {{QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/nochkmods")}, false},
        {{QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk"), QStringLiteral("/nochkmods")}, true},
        {{QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/nochkmods"), QStringLiteral("/silentchk")}, true},
        {{QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/SILENTCHK")}, false},
        {{QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/Silentchk")}, false},
        {{QStringLiteral("VantaUpdater_ENG"), QStringLiteral("-x/silentchkY")}, true},
        {{QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silent chk")}, false},
        // The program's path is part of the command line.
        {{QStringLiteral("/opt/silentchk/VantaUpdater_ENG"), QStringLiteral("/nochkmods")}, true},
        {{QStringLiteral("/opt/silentchk/VantaUpdater_ENG")}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slArgs.join(u' ').toStdString());
        EXPECT_EQ(TFormMain::HasSilentCheckSwitch(c.slArgs), c.fSilent);
    }
}

TEST_F(MainWindow, EvaluateCmdParamsRunsTheSilentCheckOnlyWithTheSwitch)
{
    // fSilent is set beforehand, so the test shows that evaluating without the switch clears it.
    frm->fSilent = true;
    // Without the switch, evaluation returns false and calls nothing.
    EXPECT_FALSE(frm->EvaluateCmdParams());
    EXPECT_FALSE(frm->fSilent);
    EXPECT_TRUE(frm->slCalls.isEmpty());

    // MakeWindow rebuilds the window with these arguments.
    MakeWindow({QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk"), QStringLiteral("/nochkmods")});
    for (const bool fEnd : {false, true}) {
        SCOPED_TRACE(fEnd);
        frm->slCalls.clear();
        bool fSilentDuring = false;
        // Records fSilent during the call. Its return value becomes the result of
        // EvaluateCmdParams.
        frm->fnSilentCheck = [&] {
            fSilentDuring = frm->fSilent;
            return fEnd;
        };
        EXPECT_EQ(frm->EvaluateCmdParams(), fEnd);
        EXPECT_TRUE(fSilentDuring);
        // Silent only while its own evaluation runs.
        EXPECT_FALSE(frm->fSilent);
        EXPECT_EQ(frm->slCalls, QStringList{QStringLiteral("silent")});
    }
}

TEST_F(MainWindow, ErrorWhileEvaluatingTheCommandLineIsReportedAndShowsTheWindow)
{
    MakeWindow({QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk")});
    // The thrown message appears in the report, followed by a full stop, and EvaluateCmdParams
    // returns false.
    frm->fnSilentCheck = []() -> bool { throw std::runtime_error("guasto"); };
    EXPECT_FALSE(frm->EvaluateCmdParams());
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strTitle, QStringLiteral("VantaUpdater - Errore critico"));
    EXPECT_EQ(g.presenter.tasks[0].strContent,
              QStringLiteral("Si è verificato il seguente errore durante la valutazione dei parametri a riga di "
                             "comando:\r\nguasto."));
}
