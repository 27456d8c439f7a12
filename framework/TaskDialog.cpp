/*
 * Builds the modal task dialog: a style icon beside a bold, enlarged instruction and selectable
 * content, over a row of common buttons chosen by flag bits. Each button stores its code and ends
 * the dialog with it, so Pressed and exec give the same value. reject is overridden so that Esc or
 * closing the window does nothing unless the buttons allow dismissal.
 */
#include "TaskDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QStyle::StandardPixmap PixmapFor(int intIcon)
{
    // Two icon codes map to each of warning, critical and question; any other code, zero included,
    // shows information.
    switch (intIcon) {
    case 84:
    case 107: return QStyle::SP_MessageBoxWarning;
    case 98:
    case 105: return QStyle::SP_MessageBoxCritical;
    case 99:
    case 104: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_MessageBoxInformation;
    }
}

} // namespace

TTaskDialog::TTaskDialog(QWidget* pOwner, const QString& strTitle, const QString& strInstruction,
                         const QString& strContent, int intIcon, int intButtons)
    : QDialog(pOwner)
{
    setObjectName(QStringLiteral("TaskDialog"));
    setWindowTitle(strTitle);
    setModal(true);

    auto* pIcon = new QLabel(this);
    pIcon->setObjectName(QStringLiteral("imgIcon"));
    // The icon takes the size the current style gives message-box icons.
    const int intSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    pIcon->setPixmap(style()->standardIcon(PixmapFor(intIcon), nullptr, this).pixmap(intSize, intSize));
    pIcon->setAlignment(Qt::AlignTop);

    auto* pInstruction = new QLabel(strInstruction, this);
    pInstruction->setObjectName(QStringLiteral("labInstruction"));
    pInstruction->setTextFormat(Qt::PlainText);
    pInstruction->setWordWrap(true);
    QFont fntInstruction = pInstruction->font();
    fntInstruction.setBold(true);
    fntInstruction.setPointSizeF(fntInstruction.pointSizeF() * 1.25);
    pInstruction->setFont(fntInstruction);

    // Windows line ends become single breaks; plain text, so markup in the content shows as typed.
    auto* pContent = new QLabel(QString(strContent).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    pContent->setObjectName(QStringLiteral("labContent"));
    pContent->setTextFormat(Qt::PlainText);
    pContent->setWordWrap(true);
    pContent->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* pTexts = new QVBoxLayout;
    pTexts->addWidget(pInstruction);
    pTexts->addWidget(pContent);
    pTexts->addStretch();
    auto* pTop = new QHBoxLayout;
    pTop->addWidget(pIcon);
    pTop->addLayout(pTexts, 1);

    // Buttons in the Windows task dialog's order.
    auto* pBox = new QDialogButtonBox(this);
    pBox->setObjectName(QStringLiteral("btnsCommon"));
    struct ButtonDef {
        int intFlag;
        QDialogButtonBox::StandardButton std;
        int intCode;
    };
    const ButtonDef vetButtons[] = {
        {FlagOk, QDialogButtonBox::Ok, IdOk},           {FlagYes, QDialogButtonBox::Yes, IdYes},
        {FlagNo, QDialogButtonBox::No, IdNo},           {FlagRetry, QDialogButtonBox::Retry, IdRetry},
        {FlagCancel, QDialogButtonBox::Cancel, IdCancel}, {FlagClose, QDialogButtonBox::Close, IdClose},
    };
    // Only the six flag bits count, and with none set the dialog still gets an OK button. For
    // intButtons 6 (Yes and No) the buttons are Yes then No, Yes is the default, and neither Esc
    // nor closing dismisses it.
    int intFlags = intButtons & 63;
    if (intFlags == 0)
        intFlags = FlagOk;
    bool fFirst = true;
    for (const ButtonDef& def : vetButtons) {
        if (!(intFlags & def.intFlag))
            continue;
        QPushButton* pButton = pBox->addButton(def.std);
        // The first button in table order, not in flag-bit order, gets default and focus.
        if (fFirst) {
            pButton->setDefault(true);
            pButton->setFocus();
            fFirst = false;
        }
        const int intCode = def.intCode;
        connect(pButton, &QPushButton::clicked, this, [this, intCode] {
            m_intPressed = intCode;
            done(intCode);
        });
    }
    // Like the Windows task dialog, only a dialog with Cancel can be dismissed;
    // a dialog with only OK returns OK when dismissed.
    m_fCancellable = (intFlags & FlagCancel) || intFlags == FlagOk;
    if (intFlags == FlagOk)
        m_intPressed = IdOk;

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop);
    pLayout->addWidget(pBox);
    setMinimumWidth(360);
}

void TTaskDialog::reject()
{
    // Esc and the window's close button both arrive here; otherwise the dialog stays open until a
    // button is pressed.
    if (m_fCancellable)
        QDialog::reject();
}
