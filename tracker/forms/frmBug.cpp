/*
 * Builds and runs the bug report dialog: a banner, From, To and Subject lines, two memos for the
 * fault and the steps to repeat it, and Send and Close buttons. FormCreate applies the system
 * font, and SetCaptions fills the labels and clears every field. ShowWin then fills Subject and
 * From, clears the memos and runs the dialog modally. Send stays disabled until both memos hold
 * non-blank text, and btnSendClick hands a composed letter to SendEMail. On success the dialog
 * closes with result 1; otherwise it offers to copy the letter to the clipboard. Keys from every
 * child pass through eventFilter, so Esc works the Cancel button wherever the focus is.
 */
#include "frmBug.h"
#include "WindowParts.h"

#include "MainIcons.h"
#include "MakerInfo.h"
#include "untGlobal.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using winparts::Named;
using winparts::Picture;
using winparts::TextLabel;

// The client size is fixed. kModalNo is FormKeyDown's result for Esc, and kModalCancel is the
// Close button's result.
constexpr int kClientWidth = 558, kClientHeight = 397;
// The window's modal results, in the numbers the program uses.
constexpr int kModalOk = 1, kModalCancel = 2, kModalNo = 7;

// This is the line break used in the composed mail and in the clipboard text.
const QString kCrLf = QStringLiteral("\r\n");

QPlainTextEdit* Memo(QWidget* pParent, const char* szName)
{
    auto* pMemo = Named(new QPlainTextEdit(pParent), szName);
    // The scroll bar is always shown, so its width is never taken from the text mid-typing. Tab
    // moves the focus instead of typing a tab, which the tab order set below relies on.
    pMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pMemo->setTabChangesFocus(true);
    return pMemo;
}

// A memo's text as the program reads it: its lines joined by CR LF.
QString MemoText(const QPlainTextEdit* pMemo)
{
    // For example, a memo holding the lines a and b gives a, CR LF, b instead of the editor's
    // plain \n.
    return pMemo->toPlainText().split(u'\n').join(kCrLf);
}

// Whether a memo counts as blank rests on txt::Trim: text that trims to nothing is blank.
bool IsBlank(const QPlainTextEdit* pMemo) { return txt::Trim(pMemo->toPlainText()).isEmpty(); }

} // namespace

TFormBug::TFormBug(QWidget* pParent)
    : QDialog(pParent, winparts::kDialogFlags)
{
    setObjectName(QStringLiteral("frmBug"));
    CreateControls();
    // This runs after CreateControls, because SetCaptions writes into the widgets it creates.
    FormCreate();
}

void TFormBug::CreateControls()
{
    QVBoxLayout* pLayout = winparts::FixedColumn(this, QSize(kClientWidth, kClientHeight));

    // Top panel: picture, heading and what the window is for.
    QHBoxLayout* pTopLayout = nullptr;
    pnlTop = winparts::Banner(this, "pnlTop", QMargins(14, 10, 14, 10), pTopLayout);
    imgLogo = Picture(pnlTop, "imgLogo", mainicons::AppIcon(), 48);
    pTopLayout->addWidget(imgLogo, 0, Qt::AlignTop);
    auto* pTextLayout = new QVBoxLayout();
    pTextLayout->setSpacing(4);
    labTitBugReporting = TextLabel(pnlTop, "labTitBugReporting");
    QFont fntBold = labTitBugReporting->font();
    fntBold.setBold(true);
    labTitBugReporting->setFont(fntBold);
    labDescr = TextLabel(pnlTop, "labDescr");
    labDescr->setWordWrap(true);
    labDescr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pTextLayout->addWidget(labTitBugReporting);
    pTextLayout->addWidget(labDescr, 1);
    pTopLayout->addLayout(pTextLayout, 1);
    pLayout->addWidget(pnlTop);

    auto* pBody = new QVBoxLayout();
    pBody->setContentsMargins(12, 10, 12, 10);
    pBody->setSpacing(8);

    // Sender, recipient and subject.
    auto* pHeader = new QGridLayout();
    pHeader->setHorizontalSpacing(10);
    pHeader->setVerticalSpacing(5);
    // Adds a title and its line edit to grid row intRow. setBuddy lets the title's mnemonic move
    // the focus to the edit.
    const auto field = [&](int intRow, QLabel*& labTit, const char* szTit, QLineEdit*& edtField,
                           const char* szField) {
        labTit = TextLabel(this, szTit);
        edtField = Named(new QLineEdit(this), szField);
        labTit->setBuddy(edtField);
        pHeader->addWidget(labTit, intRow, 0);
        pHeader->addWidget(edtField, intRow, 1);
    };
    field(0, labSenderTit, "labSenderTit", edtSender, "edtSender");
    field(1, labToTit, "labToTit", edtTo, "edtTo");
    field(2, labSubjectTit, "labSubjectTit", edtSubject, "edtSubject");
    // The program fills To and Subject, which are only shown. GreyReadOnlyEdits gives them the
    // window's colour as their base.
    edtTo->setReadOnly(true);
    edtSubject->setReadOnly(true);
    GreyReadOnlyEdits();
    pHeader->setColumnStretch(1, 1);
    pBody->addLayout(pHeader);

    // The two memos side by side, each under its title.
    auto* pMemos = new QGridLayout();
    pMemos->setHorizontalSpacing(10);
    pMemos->setVerticalSpacing(3);
    labBugDescr = TextLabel(this, "labBugDescr");
    memBugDescr = Memo(this, "memBugDescr");
    labBugDescr->setBuddy(memBugDescr);
    labOperationsTit = TextLabel(this, "labOperationsTit");
    memOperations = Memo(this, "memOperations");
    labOperationsTit->setBuddy(memOperations);
    pMemos->addWidget(labBugDescr, 0, 0);
    pMemos->addWidget(labOperationsTit, 0, 1);
    pMemos->addWidget(memBugDescr, 1, 0);
    pMemos->addWidget(memOperations, 1, 1);
    pMemos->setColumnStretch(0, 1);
    pMemos->setColumnStretch(1, 1);
    pMemos->setRowStretch(1, 1);
    pBody->addLayout(pMemos, 1);

    auto* pButtons = new QHBoxLayout();
    pButtons->setSpacing(8);
    pButtons->addStretch(1);
    btnSend = Named(new QPushButton(this), "btnSend");
    btnCancel = Named(new QPushButton(this), "btnCancel");
    for (QPushButton* pButton : {btnSend, btnCancel}) {
        pButton->setFixedSize(75, 25);
        pButtons->addWidget(pButton);
    }
    // Send starts disabled; memBugDescrChange enables it once both memos hold text.
    btnSend->setEnabled(false);
    pBody->addLayout(pButtons);
    pLayout->addLayout(pBody, 1);

    // Tab runs from the description memo through the steps memo and the buttons, then up to the
    // three header lines.
    QWidget::setTabOrder(memBugDescr, memOperations);
    QWidget::setTabOrder(memOperations, btnSend);
    QWidget::setTabOrder(btnSend, btnCancel);
    QWidget::setTabOrder(btnCancel, edtSender);
    QWidget::setTabOrder(edtSender, edtTo);
    QWidget::setTabOrder(edtTo, edtSubject);
    // The first in the tab order has the focus when the window first shows.
    memBugDescr->setFocus();

    // Both memos share one handler because Send depends on the two together.
    connect(memBugDescr, &QPlainTextEdit::textChanged, this, [this] { memBugDescrChange(); });
    connect(memOperations, &QPlainTextEdit::textChanged, this, [this] { memBugDescrChange(); });
    connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // The window sees every key first.
    for (QWidget* pChild : findChildren<QWidget*>())
        pChild->installEventFilter(this);
}

void TFormBug::SetCaptions()
{
    setWindowTitle(QStringLiteral("Bug reporting"));
    labTitBugReporting->setText(QStringLiteral("Report errors to technical support"));
    labDescr->setText(QStringLiteral(
        "Did you find out a bug? Report it directrly to the Tolmaro technical support using this form. You'll just "
        "have to fill every field and click on \"Send\" button to give your cotribute to the improvment of Pellatra "
        "Suite (all fields are required)."));
    labToTit->setText(QStringLiteral("To:"));
    edtTo->setText(QStringLiteral("Technical support Tolmaro <") + maker::kSupportEMail + u'>');
    labSubjectTit->setText(QStringLiteral("Subject:"));
    // Subject and From are left empty here; ShowWin fills them each time the window is shown.
    edtSubject->clear();
    labSenderTit->setText(QStringLiteral("From:"));
    edtSender->clear();
    labBugDescr->setText(QStringLiteral("Detailed description of bug:"));
    memBugDescr->clear();
    labOperationsTit->setText(QStringLiteral("Operation to reproduce bug:"));
    memOperations->clear();
    btnCancel->setText(QStringLiteral("Close"));
    btnSend->setText(QStringLiteral("Send"));
}

void TFormBug::FormCreate()
{
    objGlobal->SetFont(this, objGlobal->fntSysFont);
    SetCaptions();
}

void TFormBug::ShowWin()
{
    objGlobal->Guarded([] { return QStringLiteral("showing the bug reporting window"); }, [] {},
                       [&] {
                           // The subject is "BUG: " followed by the application title, a space and
                           // the version.
                           edtSubject->setText(QStringLiteral("BUG: ") + objGlobal->AppTitle() + u' ' +
                                               objGlobal->GetAppVersion(false));
                           edtSender->setText(objGlobal->GetCurrUserName());
                           // Their change event disables Send.
                           memBugDescr->clear();
                           memOperations->clear();
                           objGlobal->CenterForm(this);
                           exec();
                       });
}

void TFormBug::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Shift);
    if (Key == Qt::Key_Escape)
        done(kModalNo);
}

void TFormBug::btnCancelClick() { done(kModalCancel); }

// This is recomputed on every change to either memo. Text in only one of them leaves Send
// disabled.
void TFormBug::memBugDescrChange() { btnSend->setEnabled(!IsBlank(memBugDescr) && !IsBlank(memOperations)); }

void TFormBug::btnSendClick()
{
    // The letter puts the two memos' texts, each turned into CR LF lines, between fixed sentences.
    // It ends with the From line's text as the signature.
    const QString strBody =
        QStringLiteral("Dear Tolmaro technical support,\r\nI'd like to inform you that using your software I came into "
                       "an issue that in my opinion can be a bug:\r\n") +
        MemoText(memBugDescr) + QStringLiteral("\r\n\r\n") +
        QStringLiteral("Operations to reproduce it are the following:\r\n\r\n") + MemoText(memOperations) +
        QStringLiteral("\r\n\r\n") +
        QStringLiteral("Is it possible to fix the issue? Thank you in advance for your reply.\r\nKind regards, ") +
        kCrLf + kCrLf + edtSender->text();
    // On success the dialog closes with result 1. Otherwise it stays open, and a Yes answer copies
    // the letter, headed by To and Subject lines, to the clipboard.
    if (objGlobal->SendEMail(maker::kSupportEMail, edtSubject->text(), strBody)) {
        done(kModalOk);
        return;
    }
    // Without a mail program the report would be lost with the window: it stays.
    if (objGlobal->EnMsgBox(QStringLiteral("No mail program could open the report to ") + maker::kSupportEMail +
                                QStringLiteral(".\r\nThe report stays in this window. Copy the whole message to the "
                                               "clipboard?"),
                            objGlobal->AppTitle(), mb::YesNoQuestion) == mb::IdYes)
        QGuiApplication::clipboard()->setText(QStringLiteral("To: ") + maker::kSupportEMail +
                                              QStringLiteral("\r\nSubject: ") + edtSubject->text() +
                                              QStringLiteral("\r\n\r\n") + strBody);
}

bool TFormBug::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        FormKeyDown(pKey->key(), pKey->modifiers());
        // Esc is handled here once for every child, first by FormKeyDown and then by the Cancel
        // button. Returning true keeps it from the focused control and from keyPressEvent.
        if (pKey->key() == Qt::Key_Escape) {
            btnCancel->click(); // the Cancel button answers Esc
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void TFormBug::changeEvent(QEvent* pEvent)
{
    // A new palette, such as after a theme change, would leave the read-only edits with an
    // outdated base colour, so it is taken again.
    if (pEvent->type() == QEvent::PaletteChange)
        GreyReadOnlyEdits();
    QDialog::changeEvent(pEvent);
}

void TFormBug::keyPressEvent(QKeyEvent* pEvent)
{
    // Keys sent to the window itself, or let through by a control (seen once already: only Esc acts).
    FormKeyDown(pEvent->key(), pEvent->modifiers());
    // Esc is not handed to QDialog, whose own Esc handling would reject the dialog instead of
    // clicking Cancel.
    if (pEvent->key() == Qt::Key_Escape)
        btnCancel->click();
    else
        QDialog::keyPressEvent(pEvent);
}

void TFormBug::GreyReadOnlyEdits()
{
    QPalette pal; // only the base is the edits' own; the rest follows the window
    // The Base of each colour group copies the dialog's Window colour for that same group, so the
    // active, inactive and disabled looks all match.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, palette().color(group, QPalette::Window));
    for (QLineEdit* pEdit : {edtTo, edtSubject})
        pEdit->setPalette(pal);
}
