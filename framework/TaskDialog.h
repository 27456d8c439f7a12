// Our own task dialog: window title, main instruction, content, an icon and
// a set of common buttons; the result is the Windows code of the button.
#pragma once

#include <QDialog>

class QAbstractButton;
class QDialogButtonBox;

class TTaskDialog : public QDialog {
    Q_OBJECT
public:
    // Common-button flags and the codes the pressed buttons give.
    enum Flag { FlagOk = 1, FlagYes = 2, FlagNo = 4, FlagCancel = 8, FlagRetry = 16, FlagClose = 32 };
    enum Code { IdOk = 1, IdCancel = 2, IdRetry = 4, IdYes = 6, IdNo = 7, IdClose = 8 };

    TTaskDialog(QWidget* pOwner, const QString& strTitle, const QString& strInstruction, const QString& strContent,
                int intIcon, int intButtons);

    // The code of the pressed button; Cancel when the dialog was closed otherwise.
    int Pressed() const { return m_intPressed; }

protected:
    void reject() override;

private:
    int m_intPressed = IdCancel;
    bool m_fCancellable = false;
};
