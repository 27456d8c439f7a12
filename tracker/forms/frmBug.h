// Hourvane's bug-report window: the user describes a fault and the steps to
// it, and the message goes to the default mail program, which sends it.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFormBug : public QDialog {
    Q_OBJECT
public:
    explicit TFormBug(QWidget* pParent = nullptr);

    // Fills subject and sender, empties the memos, centres the window and shows it modally.
    void ShowWin();

    // --- behaviour (the names the program gives its handlers) ---
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    void btnCancelClick();
    // Serves both memos.
    void memBugDescrChange();
    void btnSendClick();

    // --- controls (the names the program gives them) ---
    QWidget* pnlTop = nullptr;
    QLabel *labTitBugReporting = nullptr, *imgLogo = nullptr, *labDescr = nullptr;
    QLabel *labSenderTit = nullptr, *labToTit = nullptr, *labSubjectTit = nullptr;
    QLineEdit *edtSender = nullptr, *edtTo = nullptr, *edtSubject = nullptr;
    QLabel *labBugDescr = nullptr, *labOperationsTit = nullptr;
    QPlainTextEdit *memBugDescr = nullptr, *memOperations = nullptr;
    QPushButton *btnSend = nullptr, *btnCancel = nullptr;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void FormCreate();
    void CreateControls();
    void SetCaptions();
    // Read-only edits on the window's grey, whatever the style.
    void GreyReadOnlyEdits();
};
