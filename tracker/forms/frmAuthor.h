// Hourvane's about window: the title with its long version, the maker's line
// and the links to the maker's web site, the product's group page and support.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TFormAuthor : public QDialog {
    Q_OBJECT
public:
    explicit TFormAuthor(QWidget* pParent = nullptr);

    // Centres the window and shows it modally.
    void ShowWin();
    // The application title and the long version text.
    QString GetVersionTitle();

    // --- behaviour (the names the program gives its handlers) ---
    void FormActivate();
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    void btnOKClick();
    void labEMailClick();
    // Serves labWeb and labFB: opens the label's own text.
    void labWebClick(QLabel* Sender);
    // The first pair serves labEMail and labFB, the second labWeb.
    void labEMailMouseEnter(QLabel* Sender);
    void labEMailMouseLeave(QLabel* Sender);
    void labWebMouseEnter(QLabel* Sender);
    void labWebMouseLeave(QLabel* Sender);

    // --- controls (the names the program gives them) ---
    QWidget* pnlTop = nullptr;
    QLabel *imgLogo = nullptr, *labVersion = nullptr, *labMaker = nullptr;
    QLabel *imgWeb = nullptr, *labTitWeb = nullptr, *labWeb = nullptr;
    QLabel *imgFB = nullptr, *labTitFB = nullptr, *labFB = nullptr;
    QLabel *imgEMail = nullptr, *labTitEMail = nullptr, *labEMail = nullptr;
    QFrame* bvlBottom = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void FormCreate();
    void CreateControls();
    void SetCaptions();
};
