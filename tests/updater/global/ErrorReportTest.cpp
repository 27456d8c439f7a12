// The updater's error handler, its enumerated box and its message boxes.
#include "UpdaterGlobal.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <stdexcept>

using vu_testing::ScopedGlobal;

namespace {

// Expected heading text of every report: the handler inserts one space before the place, so the
// content reads kMain + " durante ..." + ":\r\n" + description.
const QString kMain = QStringLiteral("Si è verificato il seguente errore");
// The title expected for style 16, which is also the title ReportError uses, as the
// default-heading test checks.
const QString kTitle = QStringLiteral("VantaUpdater - Errore critico");

// Every regular file below the private HOME.
QStringList FilesInHome()
{
    // Collects every file below HOME, hidden and system ones included. WritesNoLog compares two of
    // these lists to show that reporting, through either the dialog or the plain box, creates no
    // file.
    QStringList files;
    // Subdirectories makes the walk recursive, so a log file written anywhere below HOME would
    // change the list.
    QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

// An object whose handler of one event type lets an error out.
class ThrowingObject final : public QObject {
public:
    // Only this event type throws; any other event goes to QObject::event, so the object behaves
    // normally for Qt's own events.
    static constexpr QEvent::Type kThrowing = QEvent::User;

protected:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != kThrowing)
            return QObject::event(pEvent);
        // The error leaves event() uncaught. The event test expects sendEvent to return false and
        // the error to reach the handler as a report of its own.
        throw platform::Error(QStringLiteral("Accesso negato"));
    }
};

} // namespace

// --- the error handler ---

TEST(UpdaterErrorHandler, TitleFollowsStyle)
{
    // Each case pairs a style value passed to MsgErrHandler with the title expected on the dialog.
    struct Case {
        quint32 crdStyle;
        QString strTitle;
    };
    // 16, 48 and 64 each give a suffixed title. 36 and 0 both fall back to the bare application
    // title.
    const Case cases[] = {
        {16, QStringLiteral("VantaUpdater - Errore critico")},
        {48, QStringLiteral("VantaUpdater - Errore")},
        {64, QStringLiteral("VantaUpdater - Avviso")},
        {36, QStringLiteral("VantaUpdater")},
        {0, QStringLiteral("VantaUpdater")},
    };
    for (const Case& c : cases) {
        // A fresh ScopedGlobal per case starts the presenter's records empty, so tasks[0] always
        // belongs to this case.
        ScopedGlobal g;
        // Arguments are place, error text, style, text before, text after and main heading; before
        // and after are empty here.
        g->MsgErrHandler(QStringLiteral("durante x"), QStringLiteral("E"), c.crdStyle, QString(), QString(), kMain);
        ASSERT_EQ(g.presenter.tasks.size(), 1) << c.crdStyle;
        EXPECT_EQ(g.presenter.tasks[0].strTitle, c.strTitle);
        // The style chooses only the title: the dialog is always the error dialog.
        EXPECT_EQ(g.presenter.tasks[0].intIcon, 98);
        // 98 and 1 are the codes QVMsgBox produces for QVMB_ICON_ERROR and QVMB_BTN_OK in the
        // enumerated-box test.
        EXPECT_EQ(g.presenter.tasks[0].intButtons, 1);
        // The plain box is only the fallback when the dialog fails, so a successful dialog leaves
        // it unused.
        EXPECT_TRUE(g.presenter.boxes.isEmpty());
    }
}

TEST(UpdaterErrorHandler, ErrorTaskDialogWithTheDefaultHeading)
{
    ScopedGlobal g;
    // The error text "  Accesso negato\t" is trimmed to "Accesso negato" before the full stop is
    // added.
    g->ReportError(QStringLiteral("durante la ricerca della cartella Windows"), QStringLiteral("  Accesso negato\t"));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    const auto& task = g.presenter.tasks[0];
    EXPECT_EQ(task.strContent,
              kMain + QStringLiteral(" durante la ricerca della cartella Windows:\r\nAccesso negato."));
    EXPECT_EQ(task.strTitle, kTitle);
    // The instruction line is the error icon's default heading "Errore", not the main text.
    EXPECT_EQ(task.strInstruction, QStringLiteral("Errore"));
    EXPECT_EQ(task.intIcon, 98);
    EXPECT_EQ(task.intButtons, 1);
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(UpdaterErrorHandler, DialogIsOwnedByTheActiveWindow)
{
    ScopedGlobal g;
    QWidget window;
    // The window must be exposed before setActiveWindow can take effect; the assertion on
    // activeWindow stops the test early if the platform did not activate it.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(QApplication::activeWindow(), &window);
    g->ReportError(QStringLiteral("durante x"), QStringLiteral("E"));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    // With no owner given, ReportError uses the application's active window as the dialog's owner.
    EXPECT_EQ(g.presenter.tasks[0].pOwner, &window);
}

TEST(UpdaterErrorHandler, DescriptionAlwaysEndsWithOneFullStop)
{
    // Each pair is an error text and its expected description. Blank or null text becomes ".",
    // trailing blanks and line breaks are trimmed first ("Fatto. \r\n" gives "Fatto."), and text
    // already ending in a dot keeps it ("x..." stays "x...").
    const QPair<QString, QString> cases[] = {
        {QStringLiteral("   "), QStringLiteral(".")},
        {QString(), QStringLiteral(".")},
        {QStringLiteral("Fatto."), QStringLiteral("Fatto.")},
        {QStringLiteral("Fatto. \r\n"), QStringLiteral("Fatto.")},
        {QStringLiteral("\tx  "), QStringLiteral("x.")},
        {QStringLiteral("x..."), QStringLiteral("x...")},
    };
    for (const auto& c : cases) {
        ScopedGlobal g;
        g->ReportError(QStringLiteral("durante p"), c.first);
        ASSERT_EQ(g.presenter.tasks.size(), 1);
        // Streaming c.first names the failing input in the gtest message.
        EXPECT_EQ(g.presenter.tasks[0].strContent, kMain + QStringLiteral(" durante p:\r\n") + c.second) << c.first;
    }
}

TEST(UpdaterErrorHandler, TextsBeforeAndAfterAreSetApart)
{
    struct Case {
        QString strBefore;
        QString strAfter;
        QString strText;
    };
    // A non-empty before text comes first and a non-empty after text comes last, each set apart by
    // one blank line "\r\n\r\n". An empty one drops out together with its separator, as the fourth
    // case shows.
    const Case cases[] = {
        {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("X\r\n\r\nM p:\r\nE.\r\n\r\nY")},
        {QStringLiteral("X"), QString(), QStringLiteral("X\r\n\r\nM p:\r\nE.")},
        {QString(), QStringLiteral("Y"), QStringLiteral("M p:\r\nE.\r\n\r\nY")},
        {QString(), QString(), QStringLiteral("M p:\r\nE.")},
    };
    for (const Case& c : cases) {
        ScopedGlobal g;
        // Here the main heading is "M", so the core reads "M p:\r\nE.".
        g->MsgErrHandler(QStringLiteral("p"), QStringLiteral("E"), 16, c.strBefore, c.strAfter, QStringLiteral("M"));
        ASSERT_EQ(g.presenter.tasks.size(), 1);
        EXPECT_EQ(g.presenter.tasks[0].strContent, c.strText);
    }
}

TEST(UpdaterErrorHandler, WritesNoLog)
{
    ScopedGlobal g;
    const QStringList before = FilesInHome();
    g->ReportError(QStringLiteral("durante x"), QStringLiteral("E"));
    // From here the presenter fails one show, so the second report goes to the plain box. Both
    // fallback and normal paths are checked for files.
    g.presenter.intFailures = 1;
    g->ReportError(QStringLiteral("durante y"), QStringLiteral("F"));
    EXPECT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(FilesInHome(), before);
}

TEST(UpdaterErrorHandler, DialogThatCannotBeShownGivesThePlainBox)
{
    struct Case {
        quint32 crdStyle;
        QString strBefore;
        QString strAfter;
        QString strTitle;
        QString strText;
    };
    // With a failing dialog the box text describes the dialog's own failure under the place
    // "durante la gestione globale degli errori". The original "durante x" and "E" do not appear,
    // and "The dialog cannot be shown" gets no full stop.
    const Case cases[] = {
        {16, QString(), QString(), kTitle,
         kMain + QStringLiteral(" durante la gestione globale degli errori:\r\nThe dialog cannot be shown\r\n\r\n")},
        {48, QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("VantaUpdater - Errore"),
         QStringLiteral("X\r\n\r\n") + kMain +
             QStringLiteral(" durante la gestione globale degli errori:\r\nThe dialog cannot be shown") +
             QStringLiteral("\r\n\r\n\r\n\r\nY")},
    };
    for (const Case& c : cases) {
        ScopedGlobal g;
        // One failure is enough for the dialog to fail while the box still succeeds.
        g.presenter.intFailures = 1;
        g->MsgErrHandler(QStringLiteral("durante x"), QStringLiteral("E"), c.crdStyle, c.strBefore, c.strAfter,
                         kMain);
        EXPECT_TRUE(g.presenter.tasks.isEmpty());
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strText, c.strText);
        EXPECT_EQ(g.presenter.boxes[0].strTitle, c.strTitle);
        // The box keeps the caller's style value, and its title follows the same style-to-title
        // rule as the dialog.
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, c.crdStyle);
    }
}

TEST(UpdaterErrorHandler, FailingPlainBoxEndsTheReport)
{
    ScopedGlobal g;
    // Enough failures for every show to fail. intFailures goes down by one per attempt, so 1000
    // becoming 998 proves exactly two attempts: the dialog, then the box.
    g.presenter.intFailures = 1000;
    g->ReportError(QStringLiteral("durante x"), QStringLiteral("E"));
    // The dialog and the plain box were tried once each; nothing more.
    EXPECT_EQ(g.presenter.intFailures, 998);
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
    EXPECT_TRUE(g.presenter.boxes.isEmpty());

    // Afterwards reports work as before.
    g.presenter.intFailures = 0;
    g->ReportError(QStringLiteral("durante y"), QStringLiteral("F"));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strContent, kMain + QStringLiteral(" durante y:\r\nF."));
}

TEST(UpdaterErrorHandler, ErrorWhileTheDialogIsOpenIsAReportOfItsOwn)
{
    ScopedGlobal g;
    // A timer firing while the first dialog waits reports a new error.
    g.presenter.fnWhileShown = [] { vu::objGlobal->ReportError(QStringLiteral("durante y"), QStringLiteral("F")); };
    g->ReportError(QStringLiteral("durante x"), QStringLiteral("E"));
    // The nested error is recorded as a second task of its own; it is neither dropped nor merged
    // into the first.
    ASSERT_EQ(g.presenter.tasks.size(), 2);
    EXPECT_EQ(g.presenter.tasks[0].strContent, kMain + QStringLiteral(" durante x:\r\nE."));
    EXPECT_EQ(g.presenter.tasks[1].strContent, kMain + QStringLiteral(" durante y:\r\nF."));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(UpdaterErrorHandler, ErrorLeavingAnEventHandlerIsReportedInItalian)
{
    ScopedGlobal g;
    ThrowingObject target;
    QEvent event(ThrowingObject::kThrowing);
    // sendEvent returns false because the handler never returned a result. The error is still
    // reported, with the place "durante la gestione di un evento".
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strContent,
              kMain + QStringLiteral(" durante la gestione di un evento:\r\nAccesso negato."));
}

// --- the enumerated box ---

TEST(UpdaterQVMsgBox, CodesOfIconsAndButtons)
{
    // Each case maps an enumerated icon and button set to the presenter's numeric icon and button
    // codes, plus the heading QVMsgBox uses when none is given.
    struct Case {
        TQVMB_Icon icon;
        TQVMB_Btns btns;
        int intIcon;
        int intButtons;
        QString strHeading;
    };
    const Case cases[] = {
        {QVMB_ICON_INFO, QVMB_BTN_OK, 81, 1, QStringLiteral("Informazione")},
        {QVMB_ICON_WARNING, QVMB_BTN_YESNO, 84, 6, QStringLiteral("Attenzione!")},
        {QVMB_ICON_QUESTION, QVMB_BTN_YESNOCANCEL, 99, 14, QStringLiteral("Domanda")},
        {QVMB_ICON_ERROR, QVMB_BTN_OK, 98, 1, QStringLiteral("Errore")},
        {QVMB_ICON_ERROR, QVMB_BTN_YESNO, 98, 6, QStringLiteral("Errore")},
    };
    // One global serves all cases; clearing tasks at the start of each loop keeps index 0 for the
    // current case.
    ScopedGlobal g;
    for (const Case& c : cases) {
        g.presenter.tasks.clear();
        // A null owner with empty title and heading makes QVMsgBox use the application title and
        // the icon's heading.
        g->QVMsgBox(nullptr, QStringLiteral("testo"), QString(), QString(), c.icon, c.btns);
        ASSERT_EQ(g.presenter.tasks.size(), 1);
        const auto& task = g.presenter.tasks[0];
        EXPECT_EQ(task.intIcon, c.intIcon) << c.icon;
        EXPECT_EQ(task.intButtons, c.intButtons) << c.btns;
        EXPECT_EQ(task.strInstruction, c.strHeading);
        EXPECT_EQ(task.strTitle, QStringLiteral("VantaUpdater"));
        EXPECT_EQ(task.strContent, QStringLiteral("testo"));
    }
}

TEST(UpdaterQVMsgBox, OwnerTitleAndHeadingAsGiven)
{
    ScopedGlobal g;
    QWidget owner;
    // A given owner, title and heading are passed through unchanged.
    g->QVMsgBox(&owner, QStringLiteral("c"), QStringLiteral("T"), QStringLiteral("D"), QVMB_ICON_WARNING,
                QVMB_BTN_OK);
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].pOwner, &owner);
    EXPECT_EQ(g.presenter.tasks[0].strTitle, QStringLiteral("T"));
    EXPECT_EQ(g.presenter.tasks[0].strInstruction, QStringLiteral("D"));
}

TEST(UpdaterQVMsgBox, LongMessagesAreCutTo1023Characters)
{
    // Pairs of input length and expected shown length. Anything longer than 1023 characters is cut
    // to its first 1023, and shorter text is shown whole.
    const QPair<int, int> cases[] = {{1022, 1022}, {1023, 1023}, {1024, 1023}, {2000, 1023}};
    ScopedGlobal g;
    for (const auto& [intLength, intShown] : cases) {
        g.presenter.tasks.clear();
        QString strMsg;
        for (int i = 0; i < intLength; ++i)
            strMsg += QChar(u'a' + i % 26);
        g->QVMsgBox(nullptr, strMsg, QString(), QString(), QVMB_ICON_INFO, QVMB_BTN_OK);
        ASSERT_EQ(g.presenter.tasks.size(), 1);
        EXPECT_EQ(g.presenter.tasks[0].strContent, strMsg.left(intShown)) << intLength;
    }
}

TEST(UpdaterQVMsgBox, AnswersAreMapped)
{
    // The task dialog's own answers; its Close comes back as 3.
    const QPair<int, TQVMB_Res> cases[] = {
        {1, QVMB_RES_OK}, {2, QVMB_RES_CANCEL}, {4, QVMB_RES_RETRY}, {6, QVMB_RES_YES},
        {7, QVMB_RES_NO}, {8, QVMB_RES_OK},     {0, QVMB_RES_OK},    {5, QVMB_RES_OK},
    };
    ScopedGlobal g;
    for (const auto& [intAnswer, result] : cases) {
        // taskAnswers holds the single answer the presenter returns for the next dialog.
        g.presenter.taskAnswers = {intAnswer};
        EXPECT_EQ(g->QVMsgBox(nullptr, QStringLiteral("?"), QString(), QString(), QVMB_ICON_QUESTION,
                              QVMB_BTN_YESNOCANCEL),
                  result)
            << intAnswer;
    }
}

TEST(UpdaterQVMsgBox, FailureIsReportedAndAnswersOk)
{
    ScopedGlobal g;
    g.presenter.intFailures = 1;
    // A dialog that cannot be shown still gives QVMB_RES_OK to the caller.
    EXPECT_EQ(g->QVMsgBox(nullptr, QStringLiteral("?"), QString(), QString(), QVMB_ICON_QUESTION, QVMB_BTN_YESNO),
              QVMB_RES_OK);
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    // The failure becomes a report of its own, with the place "durante la visualizzazione della
    // messagebox"; only one failure was set, so this report's dialog succeeds.
    EXPECT_EQ(g.presenter.tasks[0].strContent,
              kMain + QStringLiteral(" durante la visualizzazione della messagebox:\r\nThe dialog cannot be shown."));
    EXPECT_EQ(g.presenter.tasks[0].strTitle, kTitle);
}

// --- the shared boxes in the updater ---

TEST(UpdaterBoxes, StyleBoxWithoutATitleTakesTheApplicationTitle)
{
    ScopedGlobal g;
    // boxAnswers is a queue: each EnMsgBox call takes the next value, 6, 7, then 1, and returns it
    // unchanged.
    g.presenter.boxAnswers = {6, 7, 1};
    EXPECT_EQ(g->EnMsgBox(QStringLiteral("Q?"), QString(), 36), 6u);
    // A title of only blanks counts as empty and is replaced by the application title.
    EXPECT_EQ(g->EnMsgBox(QStringLiteral("Q?"), QStringLiteral(" \t "), 36), 7u);
    EXPECT_EQ(g->EnMsgBox(QStringLiteral("Q?"), QStringLiteral(" T "), 64), 1u);
    ASSERT_EQ(g.presenter.boxes.size(), 3);
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater"));
    EXPECT_EQ(g.presenter.boxes[1].strTitle, QStringLiteral("VantaUpdater"));
    // A non-blank title is kept exactly, surrounding spaces included.
    EXPECT_EQ(g.presenter.boxes[2].strTitle, QStringLiteral(" T "));
    EXPECT_EQ(g.presenter.boxes[1].crdStyle, 36u);
}

TEST(UpdaterBoxes, StyleBoxThroughTheSharedBaseIsTheUpdaters)
{
    ScopedGlobal g;
    // Calling EnMsgBox through GlobalBase() also replaces the blank title with "VantaUpdater".
    GlobalBase().EnMsgBox(QStringLiteral("Q?"), QStringLiteral("  "), 64);
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater"));
}

TEST(UpdaterBoxes, StyleBoxFailureIsReportedInItalian)
{
    ScopedGlobal g;
    g.presenter.intFailures = 1;
    // A box that cannot be shown returns 0 and is reported with the presenter's "The box cannot be
    // shown" text.
    EXPECT_EQ(g->EnMsgBox(QStringLiteral("Ciao"), QStringLiteral("T"), 64), 0u);
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strContent,
              kMain + QStringLiteral(" durante la visualizzazione della messagebox:\r\nThe box cannot be shown."));
}

TEST(UpdaterBoxes, TaskDialogHeadingsByIcon)
{
    struct Case {
        qint32 intIcon;
        QString strHeading;
        int intShownIcon;
    };
    // Icon 0 gets the heading "Messaggio" and is shown as icon 81. Known icons keep their code and
    // get their own heading. The unknown 50 keeps its code and the caller's blank heading "  ".
    const Case cases[] = {
        {0, QStringLiteral("Messaggio"), 81},
        {81, QStringLiteral("Informazione"), 81},
        {84, QStringLiteral("Attenzione!"), 84},
        {98, QStringLiteral("Errore"), 98},
        {99, QStringLiteral("Domanda"), 99},
        {104, QStringLiteral("Domanda (UAC)"), 104},
        {105, QStringLiteral("Errore (UAC)"), 105},
        {106, QStringLiteral("OK (UAC)"), 106},
        {107, QStringLiteral("Attenzione! (UAC)"), 107},
        {50, QStringLiteral("  "), 50},
    };
    ScopedGlobal g;
    for (const Case& c : cases) {
        g.presenter.tasks.clear();
        // Title " " is blank and becomes the application title. Button code 0 is shown as 1.
        g->EnMsgBox(nullptr, QStringLiteral("contenuto"), QStringLiteral(" "), QStringLiteral("  "), c.intIcon, 0);
        ASSERT_EQ(g.presenter.tasks.size(), 1);
        EXPECT_EQ(g.presenter.tasks[0].strInstruction, c.strHeading) << c.intIcon;
        EXPECT_EQ(g.presenter.tasks[0].intIcon, c.intShownIcon);
        EXPECT_EQ(g.presenter.tasks[0].intButtons, 1);
        EXPECT_EQ(g.presenter.tasks[0].strTitle, QStringLiteral("VantaUpdater"));
    }
}
