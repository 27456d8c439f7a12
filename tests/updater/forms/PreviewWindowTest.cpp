// The image preview window under the offscreen platform: its layout, how it
// fits a picture, and the opacity of the window that opened it.
#include "UpdaterGlobal.h"

#include "frmPreview.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>

using vu::TFormPreview;
using vu_testing::QuietGlobalTest;

namespace {

// The opening of every error report. Only the prefix is fixed, and the detail after it varies.
const QString kMain = QStringLiteral("Si è verificato il seguente errore ");
// The info label's text, and its disabled state, whenever no picture was loaded.
const QString kNoImage = QStringLiteral("nessuna immagine selezionata");

// The smallest GIF: one transparent pixel, 43 bytes.
const QByteArray kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00\x21\xf9\x04\x01\x00\x00\x00\x00"
                      "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                      43);

// Every test file is written under QDir::homePath().
QString Home(const QString& strRel)
{
    return QDir::homePath() + u'/' + strRel;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT needs a function returning void. QFile
// closes the file on return, so the bytes are on disk before the path is used.
QString WriteBytes(const QString& strName, const QByteArray& bytes)
{
    const QString strPath = Home(strName);
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return strPath;
}

// A single-colour RGB32 image. The format name is streamed into the failure message if saving
// fails.
QString WritePicture(const QString& strName, const QSize& size, const char* szFormat)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    const QString strPath = Home(strName);
    EXPECT_TRUE(image.save(strPath, szFormat)) << szFormat;
    return strPath;
}

// Converts windowOpacity from the range 0 to 1 into 0 to 255, rounded. For example, 150 / 255 ≈
// 0,588 gives back 150.
int Alpha(const QWidget& form)
{
    return qRound(form.windowOpacity() * 255);
}

// The picture's origin in the scroll area's coordinates, measured after the box has laid out its
// content.
QPoint PictureInBox(const TFormPreview& frm)
{
    return frm.imgPreview->mapTo(frm.pnlContPreview, QPoint(0, 0));
}

} // namespace

class UpdaterPreview : public QuietGlobalTest {
protected:
    UpdaterPreview() { caller.setObjectName(QStringLiteral("frmMain")); }

    // Runs fnAct inside the window's modal loop; a window that fnAct leaves
    // open is closed after a while, and the test fails instead of hanging.
    void ShowAndAct(const QString& fnImage, const std::function<void()>& fnAct)
    {
        // singleShot(0) is queued before ShowWin enters its modal loop, so fnAct runs inside that
        // loop. fActed shows that it ran.
        bool fActed = false;
        QTimer::singleShot(0, &frm, [&] {
            fActed = true;
            // An ASSERT failure here returns only from this lambda, not from the test.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
            fnAct();
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // done(-1) ends the modal loop, so ShowWin returns even when fnAct left the window open.
        QObject::connect(&watchdog, &QTimer::timeout, &frm, [&] {
            ADD_FAILURE() << "the window stayed open";
            frm.done(-1);
        });
        watchdog.start(10000);
        // With true, ShowWin shows the window modally and returns only once it has ended.
        frm.ShowWin(&caller, fnImage, QStringLiteral("Anteprima"), true);
        watchdog.stop();
        EXPECT_TRUE(fActed);
        EXPECT_FALSE(frm.isVisible());
    }

    // caller is declared before frm, so frm is destroyed first.
    QWidget caller;
    TFormPreview frm;
};

TEST(UpdaterPreviewFit, SizesBoxPictureAndWindow)
{
    struct Case {
        QSize szPicture;
        QSize szBox;
        QPoint ptPicture;
        QSize szWindow;
    };
    // Box = picture + 7, kept between 300x50 and 800x600. Picture place = (box - picture) / 2,
    // truncated and not below 0. Window = box + (20, 55). For example, 105x105 gives 112 for the
    // height, widened to 300, at ((300-105)/2, 3) = (97, 3).
    const Case cases[] = {
        {{100, 20}, {300, 50}, {100, 15}, {320, 105}},
        {{2000, 1500}, {800, 600}, {0, 0}, {820, 655}},
        {{640, 480}, {647, 487}, {3, 3}, {667, 542}},
        {{293, 43}, {300, 50}, {3, 3}, {320, 105}},
        {{0, 0}, {300, 50}, {150, 25}, {320, 105}},
        {{793, 593}, {800, 600}, {3, 3}, {820, 655}},
        {{794, 20}, {800, 50}, {3, 15}, {820, 105}},
        {{800, 600}, {800, 600}, {0, 0}, {820, 655}},
        {{105, 105}, {300, 112}, {97, 3}, {320, 167}},
    };
    for (const Case& c : cases) {
        const vu::TPreviewFit fit = vu::FitPreview(c.szPicture);
        EXPECT_EQ(fit.szBox, c.szBox) << c.szPicture.width() << "x" << c.szPicture.height();
        EXPECT_EQ(fit.ptPicture, c.ptPicture) << c.szPicture.width() << "x" << c.szPicture.height();
        EXPECT_EQ(fit.szWindow, c.szWindow) << c.szPicture.width() << "x" << c.szPicture.height();
    }
}

TEST_F(UpdaterPreview, CreatedHiddenWithItsLayout)
{
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(frm.objectName(), QStringLiteral("frmPreview"));
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Anteprima immagine"));
    EXPECT_EQ(frm.size(), QSize(250, 104));
    EXPECT_EQ(frm.labImageInfo->text(), kNoImage);
    EXPECT_FALSE(frm.labImageInfo->isEnabled());
    EXPECT_EQ(frm.labImageInfo->pos(), QPoint(28, 7));
    EXPECT_EQ(frm.Image1->geometry(), QRect(8, 6, 16, 16));
    EXPECT_EQ(frm.pnlContPreview->geometry(), QRect(8, 24, 233, 73));
    EXPECT_EQ(frm.pnlContPreview->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(frm.labImageInfo->font().pixelSize(), 11);
    // The font family is checked only when the global system font is set.
    if (!g->fntSysFont.isEmpty()) {
        EXPECT_EQ(frm.labImageInfo->font().family(), g->fntSysFont);
    }
}

TEST_F(UpdaterPreview, APngWithoutShowingLeavesTheCallerTranslucent)
{
    const QString strPng = WritePicture(QStringLiteral("wide.png"), {100, 20}, "PNG");
    const qint64 i64Size = QFileInfo(strPng).size();
    // Under 1000 bytes, the info label gives the size in bytes.
    ASSERT_LT(i64Size, 1000);
    // With false, the picture is loaded and the window sized without being shown, and the caller
    // is left at 150.
    frm.ShowWin(&caller, strPng, QStringLiteral("Titolo"), false);
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Titolo"));
    EXPECT_EQ(frm.labImageInfo->text(), QStringLiteral("wide.png (100 x 20 - %1 byte)").arg(i64Size));
    EXPECT_TRUE(frm.labImageInfo->isEnabled());
    EXPECT_EQ(frm.imgPreview->size(), QSize(100, 20));
    EXPECT_EQ(frm.pnlContPreview->size(), QSize(300, 50));
    // The box lays its inside out once it is shown; the picture's place in what it scrolls is set already.
    EXPECT_EQ(frm.imgPreview->pos(), QPoint(100, 15));
    EXPECT_EQ(frm.size(), QSize(320, 105));
    EXPECT_TRUE(frm.imgPreview->autoFillBackground());
    EXPECT_EQ(Alpha(caller), 150);
}

TEST_F(UpdaterPreview, ShownModallyWhileTheCallerIsTranslucent)
{
    const QString strPng = WritePicture(QStringLiteral("wide.png"), {100, 20}, "PNG");
    ShowAndAct(strPng, [&] {
        EXPECT_TRUE(frm.isVisible());
        EXPECT_TRUE(frm.isModal());
        EXPECT_EQ(Alpha(caller), 150);
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("Anteprima"));
        EXPECT_EQ(frm.size(), QSize(320, 105));
        EXPECT_EQ(frm.pnlContPreview->size(), QSize(300, 50));
        EXPECT_EQ(PictureInBox(frm), QPoint(100, 15));
        // Keys reach the window before its controls.
        QTest::keyClick(frm.pnlContPreview, Qt::Key_Escape);
    });
    // Escape on the box reaches the window and ends it with result 2.
    EXPECT_EQ(frm.result(), 2);
    EXPECT_EQ(Alpha(caller), 255);
}

TEST_F(UpdaterPreview, EveryWayOfEndingMakesTheCallerOpaque)
{
    const QString strPng = WritePicture(QStringLiteral("wide.png"), {100, 20}, "PNG");
    // Each entry ends the modal loop a different way. Each must bring the caller back to full
    // opacity.
    const std::pair<const char*, std::function<void()>> closers[] = {
        {"Esc on the window", [&] { QTest::keyClick(&frm, Qt::Key_Escape); }},
        {"Esc on the picture", [&] { QTest::keyClick(frm.imgPreview, Qt::Key_Escape); }},
        {"close command", [&] { frm.imgBtnCloseClick(); }},
        {"frame's close button", [&] { frm.close(); }},
        {"hidden", [&] { frm.hide(); }},
        {"accepted", [&] { frm.accept(); }},
    };
    for (const auto& [szHow, fnClose] : closers) {
        SCOPED_TRACE(szHow);
        ShowAndAct(strPng, [&] {
            EXPECT_EQ(Alpha(caller), 150);
            fnClose();
        });
        EXPECT_EQ(Alpha(caller), 255);
    }
}

TEST_F(UpdaterPreview, OtherKeysLeaveTheWindowOpen)
{
    const QString strPng = WritePicture(QStringLiteral("wide.png"), {100, 20}, "PNG");
    ShowAndAct(strPng, [&] {
        QTest::keyClick(frm.pnlContPreview, Qt::Key_A);
        QTest::keyClick(&frm, Qt::Key_Return);
        // The mouse-up handler alone does not close. Only the close command does.
        frm.imgBtnCloseMouseUp();
        EXPECT_TRUE(frm.isVisible());
        EXPECT_EQ(Alpha(caller), 150);
        QTest::keyClick(&frm, Qt::Key_Escape);
    });
    EXPECT_EQ(Alpha(caller), 255);
}

TEST_F(UpdaterPreview, ALargeJpegIsScrolledInItsBox)
{
    const QString strJpeg = WritePicture(QStringLiteral("big.jpg"), {2000, 1500}, "JPG");
    const qint64 i64Size = QFileInfo(strJpeg).size();
    // Between 1 KB and 1000 KB, the size is shown in KB with two decimals and a comma, as strKb
    // builds it.
    ASSERT_GT(i64Size, 1024);
    ASSERT_LT(i64Size, 1000 * 1024);
    const QString strKb = QString::number(i64Size / 1024.0, 'f', 2).replace(u'.', u',');
    ShowAndAct(strJpeg, [&] {
        EXPECT_EQ(frm.labImageInfo->text(), QStringLiteral("big.jpg (2000 x 1500 - %1 KB)").arg(strKb));
        EXPECT_EQ(frm.imgPreview->size(), QSize(2000, 1500));
        EXPECT_EQ(frm.pnlContPreview->size(), QSize(800, 600));
        EXPECT_EQ(frm.size(), QSize(820, 655));
        EXPECT_EQ(PictureInBox(frm), QPoint(0, 0));
        // The scroll bars get their range only once the box has laid out the picture, so the test
        // waits for it.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return frm.pnlContPreview->horizontalScrollBar()->maximum() > 0 &&
                   frm.pnlContPreview->verticalScrollBar()->maximum() > 0;
        }));
        EXPECT_EQ(Alpha(caller), 150);
        QTest::keyClick(&frm, Qt::Key_Escape);
    });
    EXPECT_EQ(Alpha(caller), 255);
}

TEST_F(UpdaterPreview, AGifInAnyCaseIsShownTransparent)
{
    const QString strPng = WritePicture(QStringLiteral("wide.png"), {100, 20}, "PNG");
    // The file extension is matched without case, so the upper-case name is also transparent.
    for (const char* szName : {"dot.gif", "DOT2.GIF"}) {
        const QString strGif = WriteBytes(QString::fromLatin1(szName), kGif);
        frm.ShowWin(&caller, strGif, QStringLiteral("Titolo"), false);
        EXPECT_EQ(frm.labImageInfo->text(), QString::fromLatin1(szName) + QStringLiteral(" (1 x 1 - 43 byte)"));
        EXPECT_FALSE(frm.imgPreview->autoFillBackground()) << szName;
        // A 1x1 picture in the 300x50 box is placed at ((300-1)/2, (50-1)/2) = (149, 24).
        EXPECT_EQ(frm.imgPreview->pos(), QPoint(149, 24));
        EXPECT_EQ(frm.size(), QSize(320, 105));
        // The next picture loses the transparency.
        frm.ShowWin(&caller, strPng, QStringLiteral("Titolo"), false);
        EXPECT_TRUE(frm.imgPreview->autoFillBackground());
    }
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

TEST_F(UpdaterPreview, AMissingFileShowsNoPicture)
{
    // A new window sizes its box from the picture control as it was made.
    frm.ShowWin(&caller, Home(QStringLiteral("missing.png")), QStringLiteral("Titolo"), false);
    EXPECT_EQ(frm.labImageInfo->text(), kNoImage);
    EXPECT_FALSE(frm.labImageInfo->isEnabled());
    EXPECT_TRUE(frm.imgPreview->pixmap().isNull());
    // 300x112 matches the 105x105 row of the fit table.
    EXPECT_EQ(frm.pnlContPreview->size(), QSize(300, 112));
    EXPECT_EQ(frm.size(), QSize(320, 167));
    EXPECT_EQ(Alpha(caller), 150);

    // After a picture the control keeps that picture's size.
    const QString strPng = WritePicture(QStringLiteral("wide.png"), {640, 480}, "PNG");
    frm.ShowWin(&caller, strPng, QStringLiteral("Titolo"), false);
    EXPECT_TRUE(frm.labImageInfo->isEnabled());
    ShowAndAct(Home(QStringLiteral("missing.png")), [&] {
        EXPECT_EQ(frm.labImageInfo->text(), kNoImage);
        EXPECT_FALSE(frm.labImageInfo->isEnabled());
        EXPECT_TRUE(frm.imgPreview->pixmap().isNull());
        // The 640x480 picture kept its control size: 640 + 7 = 647 and 480 + 7 = 487.
        EXPECT_EQ(frm.pnlContPreview->size(), QSize(647, 487));
        EXPECT_EQ(frm.size(), QSize(667, 542));
        QTest::keyClick(&frm, Qt::Key_Escape);
    });
    // A folder is no picture either.
    frm.ShowWin(&caller, QDir::homePath(), QStringLiteral("Titolo"), false);
    EXPECT_EQ(frm.labImageInfo->text(), kNoImage);
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

TEST_F(UpdaterPreview, AnUnreadableFileIsReportedAndTheCallerGetsItsOpacityBack)
{
    fNoBoxes = false;
    // Real PNG bytes are read back, so they can be written under names whose extension does not
    // match.
    const QByteArray png = [] {
        QFile file(WritePicture(QStringLiteral("real.png"), {10, 10}, "PNG"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    const QString files[] = {
        WriteBytes(QStringLiteral("text.png"), "This is no picture.\r\n"),
        WriteBytes(QStringLiteral("notes.txt"), png),  // read by its extension
        WriteBytes(QStringLiteral("photo.jpg"), png),  // read by its extension
        WriteBytes(QStringLiteral("broken.gif"), kGif.left(12)),
        WriteBytes(QStringLiteral("empty.bmp"), QByteArray()),
    };
    int intShown = 0;
    // Counts Show events and returns false so that every event still passes. A count of zero
    // proves the window was never shown, even briefly.
    struct ShowCounter : QObject {
        int& count;
        explicit ShowCounter(int& n) : count(n) {}
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::Show)
                ++count;
            return false;
        }
    } counter(intShown);
    frm.installEventFilter(&counter);
    const QString strPrefix =
        kMain + QStringLiteral("durante la visualizzazione della finestra di anteprima immagine:\r\n");
    for (const QString& strFile : files) {
        SCOPED_TRACE(strFile.toStdString());
        g.presenter.tasks.clear();
        frm.ShowWin(&caller, strFile, QStringLiteral("Titolo"), true);
        EXPECT_EQ(intShown, 0);
        EXPECT_FALSE(frm.isVisible());
        // Each failed load gives the caller its full opacity back.
        EXPECT_EQ(Alpha(caller), 255);
        ASSERT_EQ(g.presenter.tasks.size(), 1);
        const QString strReport = g.presenter.tasks[0].strContent;
        EXPECT_TRUE(strReport.startsWith(strPrefix)) << strReport.toStdString();
        // Some detail must follow the prefix.
        EXPECT_GT(strReport.size(), strPrefix.size() + 1);
        EXPECT_EQ(g.presenter.tasks[0].strTitle, QStringLiteral("VantaUpdater - Errore critico"));
    }
}

TEST_F(UpdaterPreview, ACallerThatIsGoneIsNotTouched)
{
    const QString strPng = WritePicture(QStringLiteral("wide.png"), {100, 20}, "PNG");
    // Has no parent and is deleted inside the modal loop, while the preview still refers to it.
    auto* pCaller = new QWidget();
    pCaller->setObjectName(QStringLiteral("frmOther"));
    bool fActed = false;
    QTimer::singleShot(0, &frm, [&] {
        fActed = true;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
        EXPECT_EQ(Alpha(*pCaller), 150);
        delete pCaller;
        QTest::keyClick(&frm, Qt::Key_Escape);
    });
    frm.ShowWin(pCaller, strPng, QStringLiteral("Titolo"), true);
    EXPECT_TRUE(fActed);
    EXPECT_FALSE(frm.isVisible());
    // Without a caller at all.
    frm.ShowWin(nullptr, strPng, QStringLiteral("Titolo"), false);
    EXPECT_EQ(frm.labImageInfo->text().left(9), QStringLiteral("wide.png "));
}

TEST_F(UpdaterPreview, TheWindowIsDraggedOnlyInItsNormalState)
{
    QWidget form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Another window holds the mouse grab, so a release of the grab by the caption handlers shows
    // up in mouseGrabber.
    form.grabMouse();
    frm.setWindowState(Qt::WindowMaximized);
    frm.labFrmCaptionMouseDown();
    frm.imgFrmCaptionMouseDown();
    // While maximized, neither caption handler changes the grab.
    EXPECT_EQ(QWidget::mouseGrabber(), &form);
    frm.setWindowState(Qt::WindowNoState);
    frm.imgFrmCaptionMouseDown();
    // In the normal state, a mouse-down on the caption image releases the current grab.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    form.grabMouse();
    frm.labFrmCaptionMouseDown();
    // The caption label does the same.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}
