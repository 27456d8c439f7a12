/*
 * Shows one picture file in a fixed-size tool dialog. ShowWin resets the window to its empty
 * state, makes the calling window translucent, reads the picture and fits the scroll box and
 * window to it through FitPreview, then runs the dialog modally. Hiding the window by the program
 * runs FormClose, which gives the caller back its opacity if it still exists; the destructor and
 * the error path in ShowWin do the same. Key presses of the window and of every child reach
 * FormKeyDown, so Esc ends the dialog whichever control has the focus.
 */
#include "frmPreview.h"

#include "untGlobal.h"

#include "platform/Error.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHideEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace vu {

namespace {

// The window's modal result when Esc closes it, in the numbers the program uses.
constexpr int kModalCancel = 2;
// The translucency of the caller while the preview is open, of 255.
constexpr quint8 kCallerAlpha = 150;
// Shown both at creation and by SetNoPicture, so the empty state always reads the same.
const QString kNoImage = QStringLiteral("nessuna immagine selezionata");

template <typename T> T* Named(T* pObject, const char* szName)
{
    pObject->setObjectName(QLatin1String(szName));
    return pObject;
}

// The picture of a file. A GIF is read from the opened file by its content;
// any other file by its extension. Raises when it cannot be read.
QImage ReadPicture(const QString& fnImage, bool fGif)
{
    QImage image;
    QString strError;
    // A GIF is opened first, so a failed open raises with the file's own error text; the reader
    // then finds the format from the content.
    if (fGif) {
        QFile file(fnImage);
        if (!file.open(QIODevice::ReadOnly))
            throw platform::Error(file.errorString());
        QImageReader reader(&file);
        image = reader.read();
        strError = reader.errorString();
    } else {
        // Any other format is forced from the lowercased suffix with detection off: "photo.JPG" is
        // read as "jpg", and content that does not match the suffix fails to read.
        QImageReader reader(fnImage, QFileInfo(fnImage).suffix().toLower().toLatin1());
        reader.setAutoDetectImageFormat(false);
        image = reader.read();
        strError = reader.errorString();
    }
    // A null image raises with the reader's error text; ShowWin catches it.
    if (image.isNull())
        throw platform::Error(strError);
    return image;
}

} // namespace

// A 100 x 30 picture gives a width of max(min(107, 800), 300) = 300 and a height of max(min(37,
// 600), 50) = 50; it sits at (100, 10) and the window is 320 x 105. A 1000 x 700 picture gets an
// 800 x 600 box at (0, 0) and scrolls; the window is 820 x 655.
TPreviewFit FitPreview(const QSize& szPicture)
{
    TPreviewFit fit;
    // A larger picture is scrolled inside the box.
    const int intWidth = std::max(std::min(szPicture.width() + 7, 800), 300);
    const int intHeight = std::max(std::min(szPicture.height() + 7, 600), 50);
    fit.szBox = QSize(intWidth, intHeight);
    fit.ptPicture = QPoint(szPicture.width() < intWidth ? (intWidth - szPicture.width()) / 2 : 0,
                           szPicture.height() < intHeight ? (intHeight - szPicture.height()) / 2 : 0);
    fit.szWindow = QSize(intWidth + 20, intHeight + 55);
    return fit;
}

// A tool window with a title and a close button only; FormCreate uses objGlobal, so it must exist
// before construction.
TFormPreview::TFormPreview(QWidget* pParent)
    : QDialog(pParent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPreview"));
    CreateControls();
    FormCreate();
}

TFormPreview::~TFormPreview()
{
    // Only a window still shown restores its caller, and only while objGlobal, which FormClose
    // uses, still exists.
    if (isVisible() && objGlobal)
        FormClose();
}

void TFormPreview::CreateControls()
{
    QFont font = this->font();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    // A starting size only; FitWindow replaces it on each ShowWin.
    setFixedSize(250, 104);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pnlMain = Named(new QWidget(this), "pnlMain");
    pLayout->addWidget(pnlMain);

    labImageInfo = Named(new QLabel(pnlMain), "labImageInfo");
    labImageInfo->setTextFormat(Qt::PlainText);
    labImageInfo->move(28, 7);
    labImageInfo->setEnabled(false);
    Image1 = Named(new QLabel(pnlMain), "Image1");
    Image1->setGeometry(8, 6, 16, 16);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));

    pnlContPreview = Named(new QScrollArea(pnlMain), "pnlContPreview");
    pnlContPreview->setGeometry(8, 24, 233, 73);
    pnlContPreview->setFrameShape(QFrame::NoFrame);
    // Not resizable, so the scroll area keeps the picture area at the size FitWindow gives it and
    // scrolls when that is larger than the box.
    pnlContPreview->setWidgetResizable(false);
    pnlContPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pPictureArea = new QWidget();
    imgPreview = Named(new QLabel(m_pPictureArea), "imgPreview");
    // The size it has before any picture.
    imgPreview->resize(105, 105);
    pnlContPreview->setWidget(m_pPictureArea);

    // The window sees every key first.
    for (QWidget* pChild : findChildren<QWidget*>())
        pChild->installEventFilter(this);
}

void TFormPreview::FormCreate()
{
    objGlobal->SetFont(this, objGlobal->fntSysFont);
    objGlobal->CenterForm(this);
    setWindowTitle(QStringLiteral("Anteprima immagine"));
    labImageInfo->setText(kNoImage);
    labImageInfo->adjustSize();
}

void TFormPreview::SetNoPicture()
{
    labImageInfo->setText(kNoImage);
    labImageInfo->adjustSize();
    labImageInfo->setEnabled(false);
    // Without a picture and opaque; its size stays.
    imgPreview->clear();
    imgPreview->setAutoFillBackground(true);
}

void TFormPreview::ShowWin(QWidget* frmCaller, const QString& fnImage, const QString& strTitle, bool fShowWin)
{
    try {
        // Kept in a QPointer, so FormClose finds it null if the caller has been deleted meanwhile.
        this->frmCaller = frmCaller;
        setWindowTitle(strTitle);
        SetNoPicture();
        // Made translucent before the picture is read, so the catch below must restore it when
        // reading raises.
        objGlobal->MakeTransparent(frmCaller, kCallerAlpha);
        // A missing path or a directory leaves the empty state; the window is still fitted and
        // shown.
        if (QFileInfo(fnImage).isFile()) {
            // The suffix is compared in upper case, so "anim.gif" and "ANIM.GIF" both take the GIF
            // path.
            const bool fGif = txt::AsciiUpper(QFileInfo(fnImage).suffix()) == QStringLiteral("GIF");
            const QImage picture = ReadPicture(fnImage, fGif);
            // A GIF gets no background fill, so its transparent pixels show the window behind;
            // other formats get an opaque background.
            imgPreview->setAutoFillBackground(!fGif);
            imgPreview->setPixmap(QPixmap::fromImage(picture));
            imgPreview->resize(picture.size());
            // The text reads "name (width x height - size)", the size coming from the file's
            // length in bytes.
            labImageInfo->setText(QFileInfo(fnImage).fileName() + QStringLiteral(" (") +
                                  QString::number(picture.width()) + QStringLiteral(" x ") +
                                  QString::number(picture.height()) + QStringLiteral(" - ") +
                                  objGlobal->GetBestSizeUnit(double(objGlobal->GetFileSize(fnImage)), false) + u')');
            labImageInfo->adjustSize();
            labImageInfo->setEnabled(true);
        }
        FitWindow();
        // exec blocks until the dialog ends; with fShowWin false the window is only prepared.
        if (fShowWin)
            exec();
    } catch (const std::exception& e) {
        // The window is not shown; its caller gets its opacity back.
        FormClose();
        objGlobal->ReportError(QStringLiteral("durante la visualizzazione della finestra di anteprima immagine"),
                               ExceptionText(e));
    }
}

void TFormPreview::FitWindow()
{
    // Uses the label's size, which is the picture's size after a successful read.
    const TPreviewFit fit = FitPreview(imgPreview->size());
    pnlContPreview->resize(fit.szBox);
    imgPreview->move(fit.ptPicture);
    // The scrolled area is the offset plus the picture: 100 x 30 at (100, 10) gives 200 x 40
    // inside a 300 x 50 box.
    m_pPictureArea->resize(fit.ptPicture.x() + imgPreview->width(), fit.ptPicture.y() + imgPreview->height());
    setFixedSize(fit.szWindow);
    // Centred again because the size has just changed.
    objGlobal->CenterForm(this);
}

void TFormPreview::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Shift);
    // done hides the window, and hideEvent then runs FormClose.
    if (Key == Qt::Key_Escape)
        done(kModalCancel);
}

void TFormPreview::FormClose()
{
    if (frmCaller && objGlobal->IsFormLoaded(frmCaller))
        objGlobal->MakeTransparent(frmCaller, 255);
}

void TFormPreview::labFrmCaptionMouseDown()
{
    // Dragging works only in the normal state.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        objGlobal->MoveFrmByCap(this);
}

void TFormPreview::imgFrmCaptionMouseDown() { labFrmCaptionMouseDown(); }

void TFormPreview::imgBtnCloseClick() { done(kModalCancel); }

void TFormPreview::imgBtnCloseMouseUp() {}

bool TFormPreview::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Esc is consumed here so no child handles it as well; other keys go on to their target.
    if (pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        FormKeyDown(pKey->key(), pKey->modifiers());
        if (pKey->key() == Qt::Key_Escape)
            return true;
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void TFormPreview::keyPressEvent(QKeyEvent* pEvent)
{
    FormKeyDown(pEvent->key(), pEvent->modifiers());
    // Esc must not reach QDialog, which would reject the dialog with result 0 instead of
    // kModalCancel.
    if (pEvent->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(pEvent);
}

void TFormPreview::hideEvent(QHideEvent* pEvent)
{
    // Every way the window ends hides it: Esc, the close command, the frame's
    // close button, hide(). A window the system only minimises has not ended.
    if (!pEvent->spontaneous())
        FormClose();
    QDialog::hideEvent(pEvent);
}

} // namespace vu
