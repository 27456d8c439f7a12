/*
 * Builds and runs the about dialog. CreateControls lays out a fixed column with a banner holding
 * the icon, version title and maker line, then three link rows and a Close button. FormCreate
 * centres the window, applies the system font and fills the texts through SetCaptions, and ShowWin
 * later runs it modally. Each child reports to eventFilter, which turns keys into FormKeyDown and
 * hover or left clicks on the three link labels into the named handlers. Close ends with result 1
 * and Esc ends with result 7.
 */
#include "frmAuthor.h"
#include "WindowParts.h"

#include "MainIcons.h"
#include "MakerInfo.h"
#include "untGlobal.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using winparts::Named;
using winparts::Picture;
using winparts::TextLabel;

// The window has a fixed client size; FixedColumn keeps the user from resizing it.
constexpr int kClientWidth = 476, kClientHeight = 215;
// The windows' modal results, in the numbers the program uses.
constexpr int kModalOk = 1, kModalNo = 7;
// Pictures of the image list that fit the three rows: a globe, a jump, a written page.
constexpr int kImgWeb = 17, kImgGroup = 20, kImgEMail = 6;

} // namespace

TFormAuthor::TFormAuthor(QWidget* pParent)
    : QDialog(pParent, winparts::kDialogFlags)
{
    setObjectName(QStringLiteral("frmAuthor"));
    CreateControls();
    // This runs after CreateControls because SetCaptions writes into the labels it creates.
    FormCreate();
}

void TFormAuthor::CreateControls()
{
    QVBoxLayout* pLayout = winparts::FixedColumn(this, QSize(kClientWidth, kClientHeight));

    // Top panel: the program's picture, its title with the version and the maker.
    QHBoxLayout* pTopLayout = nullptr;
    pnlTop = winparts::Banner(this, "pnlTop", QMargins(14, 13, 14, 13), pTopLayout);
    pnlTop->setFixedHeight(74);
    imgLogo = Picture(pnlTop, "imgLogo", mainicons::AppIcon(), 48);
    pTopLayout->addWidget(imgLogo, 0, Qt::AlignTop);
    auto* pTextLayout = new QVBoxLayout();
    pTextLayout->setSpacing(4);
    labVersion = TextLabel(pnlTop, "labVersion");
    QFont fntBold = labVersion->font();
    fntBold.setBold(true);
    labVersion->setFont(fntBold);
    labMaker = TextLabel(pnlTop, "labMaker");
    pTextLayout->addStretch(1);
    pTextLayout->addWidget(labVersion);
    pTextLayout->addWidget(labMaker);
    pTextLayout->addStretch(1);
    pTopLayout->addLayout(pTextLayout, 1);
    pLayout->addWidget(pnlTop);

    // The three links, each with its picture and title.
    const QList<QIcon> images = mainicons::ImageList();
    auto* pRows = new QGridLayout();
    pRows->setContentsMargins(24, 14, 24, 6);
    pRows->setHorizontalSpacing(8);
    pRows->setVerticalSpacing(6);
    // Builds grid row intRow: the 16-pixel picture in column 0, the title in column 1 and the link
    // in column 2. The QLabel references receive the new widgets, so the members are set.
    const auto row = [&](int intRow, QLabel*& imgRow, const char* szImg, QLabel*& labTit, const char* szTit,
                         QLabel*& labLink, const char* szLink, int intImage) {
        imgRow = Picture(this, szImg, images.value(intImage), 16);
        labTit = TextLabel(this, szTit);
        labLink = TextLabel(this, szLink);
        objGlobal->MouseLeaveLabel(labLink, true); // blue and at rest
        pRows->addWidget(imgRow, intRow, 0);
        pRows->addWidget(labTit, intRow, 1);
        // Only the text itself is the link.
        pRows->addWidget(labLink, intRow, 2, Qt::AlignLeft | Qt::AlignVCenter);
    };
    row(0, imgWeb, "imgWeb", labTitWeb, "labTitWeb", labWeb, "labWeb", kImgWeb);
    row(1, imgFB, "imgFB", labTitFB, "labTitFB", labFB, "labFB", kImgGroup);
    row(2, imgEMail, "imgEMail", labTitEMail, "labTitEMail", labEMail, "labEMail", kImgEMail);
    // Column 1 gives the titles a common minimum width so the three links start in line. Column 2
    // takes the spare width, while each link stays left-aligned.
    pRows->setColumnMinimumWidth(1, 70);
    pRows->setColumnStretch(2, 1);
    pLayout->addLayout(pRows);
    pLayout->addStretch(1);

    // Bevel and the Close button at the bottom right.
    auto* pBottom = new QVBoxLayout();
    pBottom->setContentsMargins(8, 0, 8, 8);
    pBottom->setSpacing(8);
    bvlBottom = Named(new QFrame(this), "bvlBottom");
    bvlBottom->setFrameShape(QFrame::HLine);
    bvlBottom->setFrameShadow(QFrame::Sunken);
    pBottom->addWidget(bvlBottom);
    btnOK = Named(new QPushButton(this), "btnOK");
    btnOK->setFixedSize(75, 25);
    btnOK->setDefault(true);
    pBottom->addWidget(btnOK, 0, Qt::AlignRight);
    pLayout->addLayout(pBottom);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // The window sees every key first; the links' mouse events come here too.
    for (QWidget* pChild : findChildren<QWidget*>())
        pChild->installEventFilter(this);
}

void TFormAuthor::SetCaptions()
{
    setWindowTitle(QStringLiteral("About..."));
    labVersion->setText(GetVersionTitle());
    labMaker->setText(maker::kLine);
    labTitWeb->setText(QStringLiteral("Web site:"));
    labWeb->setText(maker::kWebSite);
    labTitFB->setText(QStringLiteral("Facebook:"));
    labFB->setText(maker::kGroupPage);
    labTitEMail->setText(QStringLiteral("Email:"));
    labEMail->setText(maker::kSupportEMail);
    btnOK->setText(QStringLiteral("Close"));
}

void TFormAuthor::FormCreate()
{
    objGlobal->CenterForm(this);
    objGlobal->SetFont(this, objGlobal->fntSysFont);
    SetCaptions();
}

void TFormAuthor::ShowWin()
{
    // The first lambda names the action for Guarded, the second is empty and the third does the
    // work. The window is centred again before each showing, and exec blocks until Close or Esc
    // calls done.
    objGlobal->Guarded([] { return QStringLiteral("showing \"About\" window"); }, [] {},
                       [&] {
                           objGlobal->CenterForm(this);
                           exec();
                       });
}

QString TFormAuthor::GetVersionTitle()
{
    // The title, one space, then the version text; this string heads the banner and is the subject
    // of the support mail.
    return objGlobal->AppTitle() + u' ' + objGlobal->GetAppVersion(false);
}

// changeEvent calls this each time the window becomes active, so the focus returns to Close.
void TFormAuthor::FormActivate() { btnOK->setFocus(); }

void TFormAuthor::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Shift);
    if (Key == Qt::Key_Escape)
        done(kModalNo);
}

void TFormAuthor::btnOKClick() { done(kModalOk); }

void TFormAuthor::labEMailClick()
{
    // The mail uses the support address, the version title as subject and a fixed opening letter
    // whose lines are joined by CR LF.
    objGlobal->SendEMail(maker::kSupportEMail, GetVersionTitle(),
                         QStringLiteral("Dear Tolmaro, \r\n       I got your software Hourvane and I am writing to you "
                                        "for this very reason. \r\n\r\nMore precisely to tell you that...\r\n\r\n\r\n"));
}

// The label's displayed text is the address opened, so SetCaptions decides where labWeb and labFB
// lead.
void TFormAuthor::labWebClick(QLabel* Sender) { objGlobal->NavigateUrl(Sender->text()); }

void TFormAuthor::labEMailMouseEnter(QLabel* Sender) { objGlobal->MouseEnterLabel(Sender, true); }

void TFormAuthor::labEMailMouseLeave(QLabel* Sender) { objGlobal->MouseLeaveLabel(Sender, true); }

void TFormAuthor::labWebMouseEnter(QLabel* Sender) { objGlobal->MouseEnterLabel(Sender, true); }

void TFormAuthor::labWebMouseLeave(QLabel* Sender) { objGlobal->MouseLeaveLabel(Sender, true); }

bool TFormAuthor::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const auto type = pEvent->type();
    if (type == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        FormKeyDown(pKey->key(), pKey->modifiers());
        // Esc is consumed here so it does not reach the focused control and then keyPressEvent a
        // second time.
        if (pKey->key() == Qt::Key_Escape)
            return true;
    }
    auto* pLink = qobject_cast<QLabel*>(pWatched);
    // Only the three link labels react here. labFB goes to the e-mail hover handlers, which make
    // the same MouseEnterLabel and MouseLeaveLabel calls as the web ones.
    if (pLink && (pLink == labWeb || pLink == labFB || pLink == labEMail)) {
        const bool fWeb = pLink == labWeb;
        if (type == QEvent::Enter) {
            fWeb ? labWebMouseEnter(pLink) : labEMailMouseEnter(pLink);
        } else if (type == QEvent::Leave) {
            fWeb ? labWebMouseLeave(pLink) : labEMailMouseLeave(pLink);
        } else if (type == QEvent::MouseButtonRelease) {
            // A click is a left button let go over the label.
            auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            // The position is relative to the watched label, so a press dragged off the label
            // before release is not a click.
            if (pMouse->button() == Qt::LeftButton && pLink->rect().contains(pMouse->position().toPoint()))
                pLink == labEMail ? labEMailClick() : labWebClick(pLink);
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void TFormAuthor::changeEvent(QEvent* pEvent)
{
    // ActivationChange also fires when the window loses focus; only gaining focus moves it.
    if (pEvent->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QDialog::changeEvent(pEvent);
}

void TFormAuthor::keyPressEvent(QKeyEvent* pEvent)
{
    // Keys sent to the window itself, or let through by a control (seen once already: only Esc acts).
    FormKeyDown(pEvent->key(), pEvent->modifiers());
    // Esc is not passed on, so QDialog's own Esc handling, which rejects the dialog, does not
    // follow done(kModalNo).
    if (pEvent->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(pEvent);
}
