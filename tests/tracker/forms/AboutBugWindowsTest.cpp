// The about and bug-report windows: their texts, links, mail messages and
// the ways they close.
#include "ScopedGlobal.h"

#include "MakerInfo.h"
#include "frmAuthor.h"
#include "frmBug.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cctype>
#include <functional>

using testing_support::QuietGlobalTest;

namespace {

// The long version of the test program, from the version its block was made with.
QString LongVersion()
{
    const QString strVersion = QStringLiteral(HV_PROJECT_VERSION);
    const auto part = [&](int i) { return strVersion.section(u'.', i, i); };
    return u'v' + part(0) + u'.' + part(1) + part(2) + QStringLiteral("_B (build ") + part(3) + u')';
}

// A text as a mail link carries it: every UTF-8 byte but A-Z a-z 0-9 - . _ ~
// as %XX, and each CR LF as %0d%0a.
QString MailEncoded(const QString& strText)
{
    // Splitting on CR LF first keeps each such pair as the lower-case %0d%0a the window writes,
    // while every other escape, a lone LF included, comes out upper case: "a b,\r\nc" becomes
    // "a%20b%2C%0d%0ac".
    QStringList pieces = strText.split(QStringLiteral("\r\n"));
    for (QString& strPiece : pieces) {
        QString strOut;
        // Works on UTF-8 bytes, so a character outside ASCII yields one %XX for each of its bytes.
        for (const char c : strPiece.toUtf8()) {
            // The cast to unsigned char keeps bytes above 127 from reaching std::isalnum as
            // negative values.
            const auto b = static_cast<unsigned char>(c);
            if (std::isalnum(b) || b == '-' || b == '.' || b == '_' || b == '~')
                strOut += QChar(b);
            else
                strOut += QStringLiteral("%%1").arg(uint(b), 2, 16, QChar(u'0')).toUpper();
        }
        strPiece = strOut;
    }
    return pieces.join(QStringLiteral("%0d%0a"));
}

// Runs fnAct inside the window's modal loop. A window that fnAct leaves open
// is closed after a while, and the test fails instead of hanging.
template <typename Form> void ShowAndAct(Form& frm, const std::function<void()>& fnAct)
{
    // fActed tells afterwards whether the action ran at all; a window that never entered its loop
    // leaves it false.
    bool fActed = false;
    // A zero timer fires only once an event loop runs, here the loop ShowWin enters, so fnAct
    // meets the window already shown; frm as context drops the call if the form goes first.
    QTimer::singleShot(0, &frm, [&] {
        fActed = true;
        fnAct();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // The watchdog ends the modal loop with done(-1), so a stuck window fails the test after ten
    // seconds instead of blocking the run.
    QObject::connect(&watchdog, &QTimer::timeout, &frm, [&] {
        ADD_FAILURE() << "the window stayed open";
        frm.done(-1);
    });
    watchdog.start(10000);
    // Returns only when the window's loop ends, whether fnAct closed it or the watchdog did.
    frm.ShowWin();
    // Stopped as soon as the loop ends, so no timeout fires during the checks below.
    watchdog.stop();
    EXPECT_TRUE(fActed);
    // Whichever way it closed, the window must be hidden afterwards.
    EXPECT_FALSE(frm.isVisible());
}

// Sends an enter or leave event straight to the label, as the mouse would on crossing its edge;
// sendEvent delivers it at once, so checks right after see the label's reaction.
void Hover(QLabel* pLabel, bool fEnter)
{
    if (fEnter) {
        // The same point, inside the label, serves as local, window and screen position.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(pLabel, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(pLabel, &leave);
    }
}

// The colours a link label shows at rest and under the mouse.
const QColor kLinkBlue(0, 0, 255);
const QColor kHoverRed(255, 0, 0);

// Tests read g, reached through these fixtures, for the URLs the code opened and the message boxes
// it asked for.
class AboutWindow : public QuietGlobalTest {};
class BugWindow : public QuietGlobalTest {};

} // namespace

TEST_F(AboutWindow, ShowsTheTitleVersionMakerAndLinks)
{
    TFormAuthor frm;
    // The version title and the version label must both be the program's name joined to
    // LongVersion.
    EXPECT_EQ(frm.GetVersionTitle(), QStringLiteral("Hourvane ") + LongVersion());
    // Pairs of shown and expected text, checked in one loop so a failure prints both values.
    const std::pair<QString, QString> texts[] = {
        {frm.windowTitle(), QStringLiteral("About...")},
        {frm.labVersion->text(), QStringLiteral("Hourvane ") + LongVersion()},
        {frm.labMaker->text(), maker::kLine},
        {frm.labTitWeb->text(), QStringLiteral("Web site:")},
        {frm.labWeb->text(), maker::kWebSite},
        {frm.labTitFB->text(), QStringLiteral("Facebook:")},
        {frm.labFB->text(), maker::kGroupPage},
        {frm.labTitEMail->text(), QStringLiteral("Email:")},
        {frm.labEMail->text(), maker::kSupportEMail},
        {frm.btnOK->text(), QStringLiteral("Close")},
    };
    for (const auto& [strActual, strExpected] : texts)
        EXPECT_EQ(strActual, strExpected);
    // The window has this fixed size.
    EXPECT_EQ(frm.size(), QSize(476, 215));
    EXPECT_TRUE(frm.labVersion->font().bold());
    EXPECT_TRUE(frm.btnOK->isDefault());
    for (QLabel* pLink : {frm.labWeb, frm.labFB, frm.labEMail}) {
        EXPECT_EQ(pLink->palette().color(QPalette::WindowText), kLinkBlue) << pLink->objectName().toStdString();
        EXPECT_FALSE(pLink->font().underline());
    }
    // Neither a minimize nor a maximize button is asked for in the window flags.
    EXPECT_FALSE(frm.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

TEST_F(AboutWindow, EMailLinkOpensAMessageToSupport)
{
    TFormAuthor frm;
    ShowAndAct(frm, [&] {
        // The click on the mail label opens the message; the Close click then ends the loop with
        // result 1.
        QTest::mouseClick(frm.labEMail, Qt::LeftButton);
        frm.btnOK->click();
    });
    EXPECT_EQ(frm.result(), 1);
    // The subject is the name and the long version, escaped by MailEncoded; the body is written
    // already escaped, with %0d%0a for each line break and %20 for each space.
    const QString strExpected =
        QStringLiteral("mailto:") + maker::kSupportEMail + QStringLiteral("?Subject=Hourvane%20") +
        MailEncoded(LongVersion()) +
        QStringLiteral("&body=Dear%20Tolmaro%2C%20%0d%0a%20%20%20%20%20%20%20I%20got%20your%20software%20Hourvane%20"
                       "and%20I%20am%20writing%20to%20you%20for%20this%20very%20reason.%20%0d%0a%0d%0aMore%20"
                       "precisely%20to%20tell%20you%20that...%0d%0a%0d%0a%0d%0a");
    // Exactly one URL: the mail click opened it and the Close button added nothing.
    EXPECT_EQ(g.urlOpener.urls, QStringList{strExpected});
}

TEST_F(AboutWindow, WebAndGroupLinksOpenExactlyTheLabelText)
{
    struct Case {
        const char* szName;
        // A pointer to member lets each case pick its label on the fresh form it builds.
        QLabel* TFormAuthor::*pLabel;
        QString strShown; // empty: the text the window gave the label
        QString strOpened;
    };
    const Case cases[] = {
        {"web site", &TFormAuthor::labWeb, QString(), maker::kWebSite},
        {"group page", &TFormAuthor::labFB, QString(), maker::kGroupPage},
        {"web label showing another text", &TFormAuthor::labWeb, QStringLiteral("http://example.org/a?b=c&d"),
         QStringLiteral("http://example.org/a?b=c&d")},
        {"group label showing another text", &TFormAuthor::labFB, QStringLiteral("www.example.org"),
         QStringLiteral("www.example.org")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        TFormAuthor frm;
        QLabel* pLabel = frm.*c.pLabel;
        // An empty strShown keeps the text the window put in the label, so the first two cases
        // open the maker's own addresses.
        if (!c.strShown.isEmpty())
            pLabel->setText(c.strShown);
        // Cleared per case, so each check sees only that case's URLs.
        g.urlOpener.urls.clear();
        ShowAndAct(frm, [&] {
            QTest::mouseClick(pLabel, Qt::LeftButton);
            // A button other than the left one is no click.
            QTest::mouseClick(pLabel, Qt::RightButton);
            frm.btnOK->click();
        });
        // A single URL proves the right-button click added nothing and that the label's current
        // text, not a stored address, is what opens.
        EXPECT_EQ(g.urlOpener.urls, QStringList{c.strOpened});
    }
}

TEST_F(AboutWindow, LinksLightUpUnderTheMouseAndRestAfter)
{
    TFormAuthor frm;
    for (QLabel* pLink : {frm.labWeb, frm.labFB, frm.labEMail}) {
        SCOPED_TRACE(pLink->objectName().toStdString());
        Hover(pLink, true);
        EXPECT_EQ(pLink->palette().color(QPalette::WindowText), kHoverRed);
        EXPECT_TRUE(pLink->font().underline());
        // Under the mouse the cursor becomes a pointing hand.
        EXPECT_EQ(pLink->cursor().shape(), Qt::PointingHandCursor);
        // Leaving must restore all three: blue, no underline and the arrow cursor.
        Hover(pLink, false);
        EXPECT_EQ(pLink->palette().color(QPalette::WindowText), kLinkBlue);
        EXPECT_FALSE(pLink->font().underline());
        EXPECT_EQ(pLink->cursor().shape(), Qt::ArrowCursor);
    }
    // The titles are no links.
    Hover(frm.labTitWeb, true);
    EXPECT_FALSE(frm.labTitWeb->font().underline());
    // Hovering never opens anything.
    EXPECT_TRUE(g.urlOpener.urls.isEmpty());
}

TEST_F(AboutWindow, EveryWayOfClosingSendsNothing)
{
    struct Case {
        const char* szName;
        std::function<void(TFormAuthor&)> fnClose;
        int intResult;
    };
    // As the results show, Esc ends the window with 7, the Close button and Return with 1, and a
    // close from the frame with 0.
    const Case cases[] = {
        {"Esc on the button", [](TFormAuthor& f) { QTest::keyClick(f.btnOK, Qt::Key_Escape); }, 7},
        {"Esc on the window", [](TFormAuthor& f) { QTest::keyClick(&f, Qt::Key_Escape); }, 7},
        {"Close button", [](TFormAuthor& f) { f.btnOK->click(); }, 1},
        {"Enter on the default button", [](TFormAuthor& f) { QTest::keyClick(f.btnOK, Qt::Key_Return); }, 1},
        {"frame", [](TFormAuthor& f) { f.close(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        TFormAuthor frm;
        // Each case builds a new form, so no result carries over between cases.
        ShowAndAct(frm, [&] { c.fnClose(frm); });
        EXPECT_EQ(frm.result(), c.intResult);
    }
    // No way of closing opens any URL.
    EXPECT_TRUE(g.urlOpener.urls.isEmpty());
}

TEST_F(BugWindow, ShowsItsTextsAndGreyReadOnlyFields)
{
    TFormBug frm;
    const std::pair<QString, QString> texts[] = {
        {frm.windowTitle(), QStringLiteral("Bug reporting")},
        {frm.labTitBugReporting->text(), QStringLiteral("Report errors to technical support")},
        {frm.labDescr->text(),
         QStringLiteral("Did you find out a bug? Report it directrly to the Tolmaro technical support using this "
                        "form. You'll just have to fill every field and click on \"Send\" button to give your "
                        "cotribute to the improvment of Pellatra Suite (all fields are required).")},
        {frm.labToTit->text(), QStringLiteral("To:")},
        {frm.edtTo->text(), QStringLiteral("Technical support Tolmaro <") + maker::kSupportEMail + u'>'},
        {frm.labSubjectTit->text(), QStringLiteral("Subject:")},
        {frm.edtSubject->text(), QString()},
        {frm.labSenderTit->text(), QStringLiteral("From:")},
        {frm.edtSender->text(), QString()},
        {frm.labBugDescr->text(), QStringLiteral("Detailed description of bug:")},
        {frm.memBugDescr->toPlainText(), QString()},
        {frm.labOperationsTit->text(), QStringLiteral("Operation to reproduce bug:")},
        {frm.memOperations->toPlainText(), QString()},
        {frm.btnCancel->text(), QStringLiteral("Close")},
        {frm.btnSend->text(), QStringLiteral("Send")},
    };
    for (const auto& [strActual, strExpected] : texts)
        EXPECT_EQ(strActual, strExpected);
    // The window has this fixed size, and the description wraps inside it.
    EXPECT_EQ(frm.size(), QSize(558, 397));
    EXPECT_TRUE(frm.labDescr->wordWrap());
    // Send starts disabled, as both memos are empty.
    EXPECT_FALSE(frm.btnSend->isEnabled());
    // The sender is the only one of these fields the user may type into.
    EXPECT_FALSE(frm.edtSender->isReadOnly());
    for (QLineEdit* pEdit : {frm.edtTo, frm.edtSubject}) {
        EXPECT_TRUE(pEdit->isReadOnly());
        // Read-only fields take the window's background as their base, so they look grey against
        // the editable ones.
        EXPECT_EQ(pEdit->palette().color(QPalette::Base), frm.palette().color(QPalette::Window));
    }
    EXPECT_NE(frm.edtSender->palette().color(QPalette::Base), frm.palette().color(QPalette::Window));
    // Both memos always show their vertical scroll bar.
    for (QPlainTextEdit* pMemo : {frm.memBugDescr, frm.memOperations})
        EXPECT_EQ(pMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // The grey follows a new style.
    QPalette palOld = QApplication::palette();
    // A copy of the current palette with only the Window colour changed.
    QPalette palDark = palOld;
    palDark.setColor(QPalette::Window, QColor(0x30, 0x33, 0x36));
    QApplication::setPalette(palDark);
    QCoreApplication::processEvents(); // the change reaches the widgets as a posted event
    for (QLineEdit* pEdit : {frm.edtTo, frm.edtSubject})
        EXPECT_EQ(pEdit->palette().color(QPalette::Base), QColor(0x30, 0x33, 0x36));
    // Restoring the old palette, and delivering that change too, leaves later tests with the
    // colours they expect.
    QApplication::setPalette(palOld);
    QCoreApplication::processEvents();
}

TEST_F(BugWindow, SendIsEnabledOnlyWhenBothMemosHoldAVisibleCharacter)
{
    struct Case {
        const char* szDescr;
        const char* szOperations;
        bool fEnabled;
    };
    // Spaces, tabs, CR and LF don't count as visible; a single dot or digit does, and both memos
    // must hold one.
    const Case cases[] = {
        {"", "", false},
        {"x", "", false},
        {"", "x", false},
        {" \t ", "steps", false},
        {"fault", "\n\n  \n", false},
        {"\r\n", "\t\n", false},
        {"fault", "steps", true},
        {"  .  ", "\n\n1\n", true},
    };
    // One form for all cases, so each pair of setPlainText calls alone must bring the button up to
    // date.
    TFormBug frm;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.szDescr) + " | " + c.szOperations);
        frm.memBugDescr->setPlainText(QString::fromUtf8(c.szDescr));
        frm.memOperations->setPlainText(QString::fromUtf8(c.szOperations));
        EXPECT_EQ(frm.btnSend->isEnabled(), c.fEnabled);
    }
    // Typing a character into a blank memo enables it; taking it away disables it again.
    frm.memBugDescr->setPlainText(QStringLiteral("fault"));
    // A single space counts as blank, so Send starts disabled here.
    frm.memOperations->setPlainText(QStringLiteral(" "));
    QTest::keyClick(frm.memOperations, Qt::Key_A);
    EXPECT_TRUE(frm.btnSend->isEnabled());
    // Backspace removes the typed A and leaves the blank space, so Send goes off again.
    QTest::keyClick(frm.memOperations, Qt::Key_Backspace);
    EXPECT_FALSE(frm.btnSend->isEnabled());
}

TEST_F(BugWindow, SendHandsTheComposedMessageToTheMailProgram)
{
    TFormBug frm;
    QString strSubjectShown;
    ShowAndAct(frm, [&] {
        // Read inside the loop, since the window fills the subject when shown.
        strSubjectShown = frm.edtSubject->text();
        frm.edtSender->setText(QStringLiteral("Ann O'Neil"));
        // The LF inside a memo must come out as CR LF in the body, and the & and % must be escaped
        // by the encoding rather than end or break the URL's fields.
        frm.memBugDescr->setPlainText(QStringLiteral("The list stays empty\nafter a reload & a restart."));
        frm.memOperations->setPlainText(QStringLiteral("1. Open the log\n\n2. Reload: 100% gone"));
        QTest::mouseClick(frm.btnSend, Qt::LeftButton);
    });
    // A successful send closes the window with result 1.
    EXPECT_EQ(frm.result(), 1);
    const QString strSubject = QStringLiteral("BUG: Hourvane ") + LongVersion();
    EXPECT_EQ(strSubjectShown, strSubject);
    // The body sets the description, then the steps, between fixed sentences and puts the sender's
    // name last; each line break of a memo becomes CR LF.
    const QString strBody = QStringLiteral(
        "Dear Tolmaro technical support,\r\nI'd like to inform you that using your software I came into an issue "
        "that in my opinion can be a bug:\r\nThe list stays empty\r\nafter a reload & a restart.\r\n\r\n"
        "Operations to reproduce it are the following:\r\n\r\n1. Open the log\r\n\r\n2. Reload: 100% gone\r\n\r\n"
        "Is it possible to fix the issue? Thank you in advance for your reply.\r\nKind regards, \r\n\r\nAnn O'Neil");
    EXPECT_EQ(g.urlOpener.urls, QStringList{QStringLiteral("mailto:") + maker::kSupportEMail +
                                            QStringLiteral("?Subject=") + MailEncoded(strSubject) +
                                            QStringLiteral("&body=") + MailEncoded(strBody)});
}

// A desktop without a mail program: xdg-open fails as it does when no method
// opens the address.
TEST(BugWindowWithoutMailProgram, SendKeepsTheFormWithItsTextAndOffersACopy)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    // The script writes the arguments it gets into this file, so the test can see what reached the
    // desktop.
    const QString strHanded = bin.filePath(QStringLiteral("handed"));
    // Written as xdg-open: it records its arguments, prints the error xdg-open gives when no
    // method opens an address, and exits with 3.
    testing_support::WriteBytes(bin.filePath(QStringLiteral("xdg-open")),
                                "#!/bin/sh\nprintf '%s' \"$*\" > '" + strHanded.toUtf8() +
                                    "'\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    // Owner read, write and execute are enough for the shell to run it.
    ASSERT_TRUE(QFile::setPermissions(bin.filePath(QStringLiteral("xdg-open")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Putting the directory first on PATH makes this script the xdg-open that is found.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + qgetenv("PATH"));

    const QString strSubject = QStringLiteral("BUG: Hourvane ") + LongVersion();
    const QString strBody = QStringLiteral(
        "Dear Tolmaro technical support,\r\nI'd like to inform you that using your software I came into an issue "
        "that in my opinion can be a bug:\r\nThe list stays empty\r\n\r\n"
        "Operations to reproduce it are the following:\r\n\r\nReload\r\n\r\n"
        "Is it possible to fix the issue? Thank you in advance for your reply.\r\nKind regards, \r\n\r\nAnn");
    // The prompt the window shows when no mail program took the report.
    const QString strBox = QStringLiteral("No mail program could open the report to ") + maker::kSupportEMail +
                           QStringLiteral(".\r\nThe report stays in this window. Copy the whole message to the "
                                          "clipboard?");
    // crdAnswer is the answer the presenter gives to the prompt; strClipboard is what the
    // clipboard must hold afterwards.
    struct Case {
        const char* szName;
        quint32 crdAnswer;
        QString strClipboard;
    };
    // Answer 6 puts To, Subject and body on the clipboard as plain text with CR LF lines; answer 7
    // leaves "kept" there.
    const Case cases[] = {
        {"copied", 6,
         QStringLiteral("To: ") + maker::kSupportEMail + QStringLiteral("\r\nSubject: ") + strSubject +
             QStringLiteral("\r\n\r\n") + strBody},
        {"not copied", 7, QStringLiteral("kept")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // Removing the record first keeps a file left by the earlier case from passing this one.
        QFile::remove(strHanded);
        testing_support::ScopedGlobal::Options options;
        // The platform's own URL opener is used here, so the script above is what runs; a fresh
        // ScopedGlobal per case gives each case its own boxes and answers.
        options.urlOpener = platform::CreateUrlOpener();
        testing_support::ScopedGlobal g(std::move(options));
        g.presenter.boxAnswers = {c.crdAnswer};
        // A known clipboard text shows whether the answer led to a copy.
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        TFormBug frm;
        ShowAndAct(frm, [&] {
            frm.edtSender->setText(QStringLiteral("Ann"));
            frm.memBugDescr->setPlainText(QStringLiteral("The list stays empty"));
            frm.memOperations->setPlainText(QStringLiteral("Reload"));
            QTest::mouseClick(frm.btnSend, Qt::LeftButton);
            // After the failure the window stays open with every field as typed and Send still
            // enabled, so the user can try again.
            EXPECT_TRUE(frm.isVisible());
            EXPECT_EQ(frm.memBugDescr->toPlainText(), QStringLiteral("The list stays empty"));
            EXPECT_EQ(frm.memOperations->toPlainText(), QStringLiteral("Reload"));
            EXPECT_EQ(frm.edtSender->text(), QStringLiteral("Ann"));
            EXPECT_TRUE(frm.btnSend->isEnabled());
            // Close ends the loop with result 2.
            frm.btnCancel->click();
        });
        EXPECT_EQ(frm.result(), 2);
        // The escapes reach the desktop as a URL writes them, in upper case.
        EXPECT_EQ(testing_support::ReadBytes(strHanded),
                  (QStringLiteral("mailto:") + maker::kSupportEMail + QStringLiteral("?Subject=") +
                   MailEncoded(strSubject) + QStringLiteral("&body=") +
                   MailEncoded(strBody).replace(QStringLiteral("%0d%0a"), QStringLiteral("%0D%0A")))
                      .toUtf8());
        // Exactly one box, the prompt; no further box follows the answer.
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strText, strBox);
        EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("Hourvane"));
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, 36u);
        EXPECT_EQ(QApplication::clipboard()->text(), c.strClipboard);
    }
}

TEST_F(BugWindow, EachShowingStartsEmptyWithTheCurrentUser)
{
    const QString strUser = g->GetCurrUserName();
    TFormBug frm;
    // The same form is shown twice; the second showing must not keep what the first left behind.
    for (int intShowing = 0; intShowing < 2; ++intShowing) {
        SCOPED_TRACE(intShowing);
        ShowAndAct(frm, [&] {
            // Each showing fills the sender with the current user and the subject with the name
            // and version, and empties both memos.
            EXPECT_EQ(frm.edtSender->text(), strUser);
            EXPECT_EQ(frm.edtSubject->text(), QStringLiteral("BUG: Hourvane ") + LongVersion());
            EXPECT_TRUE(frm.memBugDescr->toPlainText().isEmpty());
            EXPECT_TRUE(frm.memOperations->toPlainText().isEmpty());
            EXPECT_FALSE(frm.btnSend->isEnabled());
            // Left behind for the next showing.
            frm.edtSender->setText(QStringLiteral("somebody else"));
            frm.memBugDescr->setPlainText(QStringLiteral("fault"));
            frm.memOperations->setPlainText(QStringLiteral("steps"));
            frm.btnCancel->click();
        });
    }
    // Cancel after filling the fields sends nothing.
    EXPECT_TRUE(g.urlOpener.urls.isEmpty());
}

TEST_F(BugWindow, EveryWayOfClosingSendsNothing)
{
    struct Case {
        const char* szName;
        std::function<void(TFormBug&)> fnClose;
        int intResult;
    };
    const Case cases[] = {
        // Esc gives No, then the Cancel button answers it.
        {"Esc in a memo", [](TFormBug& f) { QTest::keyClick(f.memBugDescr, Qt::Key_Escape); }, 2},
        {"Esc in the sender", [](TFormBug& f) { QTest::keyClick(f.edtSender, Qt::Key_Escape); }, 2},
        {"Esc on the window", [](TFormBug& f) { QTest::keyClick(&f, Qt::Key_Escape); }, 2},
        {"Close button", [](TFormBug& f) { f.btnCancel->click(); }, 2},
        {"frame", [](TFormBug& f) { f.close(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        TFormBug frm;
        // Both memos are filled so Send is enabled: no way of closing may send anyway.
        ShowAndAct(frm, [&] {
            frm.memBugDescr->setPlainText(QStringLiteral("fault"));
            frm.memOperations->setPlainText(QStringLiteral("steps"));
            ASSERT_TRUE(frm.btnSend->isEnabled());
            c.fnClose(frm);
        });
        // Each Esc and the Close button end with 2, a close from the frame with 0.
        EXPECT_EQ(frm.result(), c.intResult);
    }
    EXPECT_TRUE(g.urlOpener.urls.isEmpty());
}

TEST_F(BugWindow, TabMovesThroughMemosButtonsAndFieldsInOrder)
{
    TFormBug frm;
    QStringList visited;
    ShowAndAct(frm, [&] {
        // A focus widget exists only in an active window, so the loop waits for activation first.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frm));
        frm.memBugDescr->setPlainText(QStringLiteral("fault"));
        frm.memOperations->setPlainText(QStringLiteral("steps"));
        // The first showing starts in the description.
        for (int i = 0; i < 8; ++i) {
            // Each step records the widget with focus and sends Tab to it; the loop stops early if
            // nothing has focus.
            QWidget* pFocus = QApplication::focusWidget();
            if (!pFocus)
                break;
            visited << pFocus->objectName();
            QTest::keyClick(pFocus, Qt::Key_Tab);
        }
        frm.btnCancel->click();
    });
    // Eight stops cover the seven widgets once and come back to the description, so the order
    // wraps around.
    EXPECT_EQ(visited, (QStringList{"memBugDescr", "memOperations", "btnSend", "btnCancel", "edtSender", "edtTo",
                                    "edtSubject", "memBugDescr"}));
    // Tab moved the focus and wrote nothing.
    EXPECT_EQ(frm.memBugDescr->toPlainText(), QStringLiteral("fault"));
}
