/*
 * Turns a Windows message-box style number into a modal QMessageBox, and a task-dialog request
 * into a TTaskDialog, and returns the Windows code of the button pressed. Both check first that a
 * widget application exists. Both parent the dialog to the global dialog owner unless given
 * another owner. Both hold the dialog through a QPointer, so that a dialog destroyed while it runs
 * is neither read nor deleted twice; a cancel-style code stands then.
 */
#include "MsgPresenter.h"

#include "TaskDialog.h"
#include "untGlobalBase.h"

#include "platform/Error.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

// Pairs a Qt button with the Windows code it returns; crdCode 2 marks the Cancel button that Esc
// is tied to.
struct BoxButton {
    QMessageBox::StandardButton std;
    quint32 crdCode;
};

// Buttons of a Windows message-box style (its lowest four bits), in order.
QList<BoxButton> ButtonsOf(quint32 crdStyle)
{
    switch (crdStyle & 0xF) {
    case 1: return {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}};
    case 2: return {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}};
    case 3: return {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}};
    case 4: return {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}};
    case 5: return {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}};
    default: return {{QMessageBox::Ok, 1}};
    }
}

QMessageBox::Icon IconOf(quint32 crdStyle)
{
    switch (crdStyle & 0xF0) {
    case 0x10: return QMessageBox::Critical;
    case 0x20: return QMessageBox::Question;
    case 0x30: return QMessageBox::Warning;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Windows line ends become single breaks, since the box shows plain text.
QString ForDisplay(const QString& str)
{
    return QString(str).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void RequireWidgets()
{
    // qobject_cast also yields null when no application object exists at all, so that case raises
    // too.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw platform::Error(QStringLiteral("No window system is available to show a message."));
}

class WidgetPresenter final : public IMsgPresenter {
public:
    quint32 MessageBox(const QString& strText, const QString& strTitle, quint32 crdStyle) override
    {
        RequireWidgets();
        QPointer<QMessageBox> box = new QMessageBox(IconOf(crdStyle), strTitle, ForDisplay(strText),
                                                    QMessageBox::NoButton, TGlobalBase::DialogOwner());
        box->setObjectName(QStringLiteral("MessageBox"));
        TGlobalBase::KeepOnTopIfAsked(box);
        box->setTextFormat(Qt::PlainText);
        const QList<BoxButton> buttons = ButtonsOf(crdStyle);
        // Bits 8 to 11 pick the default button by position: style 0x124 gives Yes and No with a
        // question icon, and index 1 makes No the default. An index past the last button sets no
        // default.
        const int intDefault = int((crdStyle >> 8) & 0xF);
        QPushButton* pEscape = nullptr;
        for (int i = 0; i < buttons.size(); ++i) {
            QPushButton* pButton = box->addButton(buttons[i].std);
            if (i == intDefault)
                box->setDefaultButton(pButton);
            if (buttons[i].crdCode == 2)
                pEscape = pButton;
        }
        // Esc gives Cancel where there is one, OK on a lone OK, nothing otherwise.
        if (pEscape)
            box->setEscapeButton(pEscape);
        else if (buttons.size() == 1)
            box->setEscapeButton(box->buttons().first());
        box->exec();
        // Stands when no button was clicked or the box was destroyed during exec: the lone
        // button's code, otherwise 2.
        quint32 crdResult = buttons.size() == 1 ? buttons.first().crdCode : 2;
        if (box) {
            const auto clicked = box->standardButton(box->clickedButton());
            for (const BoxButton& b : buttons) {
                if (b.std == clicked)
                    crdResult = b.crdCode;
            }
            delete box;
        }
        return crdResult;
    }

    int TaskDialog(QWidget* hndOwner, const QString& strTitle, const QString& strInstruction,
                   const QString& strContent, int intIcon, int intButtons) override
    {
        RequireWidgets();
        QPointer<TTaskDialog> dlg = new TTaskDialog(hndOwner ? hndOwner : TGlobalBase::DialogOwner(), strTitle,
                                                    strInstruction, strContent, intIcon, intButtons);
        TGlobalBase::KeepOnTopIfAsked(dlg);
        dlg->exec();
        // IdCancel stands when the dialog was destroyed while it ran.
        int intResult = TTaskDialog::IdCancel;
        if (dlg) {
            intResult = dlg->Pressed();
            delete dlg;
        }
        return intResult;
    }
};

} // namespace

std::unique_ptr<IMsgPresenter> CreateWidgetPresenter()
{
    return std::make_unique<WidgetPresenter>();
}
