// The updater's image preview: one picture file with its name, pixel size and
// file size, shown modally while the window that opened it is translucent.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QPoint>

class QLabel;
class QScrollArea;

namespace vu {

// How the window fits a picture: the scroll box, the picture's place in it
// and the window's size.
struct TPreviewFit {
    QSize szBox;
    QPoint ptPicture;
    QSize szWindow;
};
TPreviewFit FitPreview(const QSize& szPicture);

class TFormPreview : public QDialog {
    Q_OBJECT
public:
    // Created hidden; each ShowWin uses it again.
    explicit TFormPreview(QWidget* pParent = nullptr);
    ~TFormPreview() override;

    // Loads the picture, fits the window and, with fShowWin, shows it modally.
    // The caller is translucent while the window is open.
    void ShowWin(QWidget* frmCaller, const QString& fnImage, const QString& strTitle, bool fShowWin);

    // --- behaviour (the names the program gives its handlers) ---
    void FormCreate();
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    // The window ends: its caller, while still open, becomes opaque again.
    void FormClose();
    // Drag the window by a caption label or image; no control uses them.
    void labFrmCaptionMouseDown();
    void imgFrmCaptionMouseDown();
    // Closes the window as Esc does; no control uses them.
    void imgBtnCloseClick();
    void imgBtnCloseMouseUp();

    // --- controls (the names the program gives them) ---
    QWidget* pnlMain = nullptr;
    QLabel* labImageInfo = nullptr;
    QLabel* Image1 = nullptr;
    QScrollArea* pnlContPreview = nullptr;
    QLabel* imgPreview = nullptr;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    void CreateControls();
    void SetNoPicture();
    void FitWindow();

    QPointer<QWidget> frmCaller; // not owned
    QWidget* m_pPictureArea = nullptr; // what the scroll box scrolls: the picture at its place
};

} // namespace vu
