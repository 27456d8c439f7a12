// The updater's main window as it is created: frame, controls, columns,
// status panels, timers, images, fonts and the state before any check.
#include "MainWindowFixture.h"

#include "UpdaterIcons.h"
#include "untModuleList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

using vu::TModuleListModel;
using vu_testing::MainWindowTest;

namespace {

using LayoutTest = MainWindowTest;

} // namespace

// Minimum and maximum size are both 658 by 426, which fixes the size. The window is top-level, has
// no maximise button and stays hidden until it is shown.
TEST_F(LayoutTest, IsAFixedWindowOfItsOwnWithMinimiseAndNoMaximise)
{
    EXPECT_EQ(frm->objectName(), QStringLiteral("frmMain"));
    EXPECT_EQ(frm->parentWidget(), nullptr);
    EXPECT_TRUE(frm->isWindow());
    EXPECT_EQ(frm->minimumSize(), QSize(658, 426));
    EXPECT_EQ(frm->maximumSize(), QSize(658, 426));
    const Qt::WindowFlags flags = frm->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window); // not a tool window: it has its own taskbar entry
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("VantaUpdater"));
    EXPECT_FALSE(frm->isVisible());
}

TEST_F(LayoutTest, MinimisesAndRestoresItself)
{
    frm->show();
    // After minimising, restoring must bring back the window visible and at its fixed 658 by 426
    // size.
    frm->showMinimized();
    EXPECT_TRUE(frm->isMinimized());
    frm->showNormal();
    EXPECT_FALSE(frm->isMinimized());
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(frm->size(), QSize(658, 426));
}

TEST_F(LayoutTest, ControlsHaveTheirNamesPlacesAndSizes)
{
    // Each case gives a control, its expected objectName, and an optional exact geometry in its
    // parent and optional size. An empty QSize skips the size check, just as an empty QRect skips
    // the place check.
    struct Case {
        QWidget* pControl;
        const char* szName;
        QRect rect; // an empty rectangle leaves the place to the layout
        QSize size;
    };
    const Case cases[] = {
        {frm->pnlTitle, "pnlTitle", QRect(0, 0, 658, 121), {}},
        {frm->Bevel2, "Bevel2", QRect(0, 119, 658, 2), {}},
        {frm->imgUpdate, "imgUpdate", {}, QSize(64, 64)},
        {frm->labCaption, "labCaption", {}, {}},
        {frm->labAuthorTit, "labAuthorTit", {}, {}},
        {frm->labAuthor, "labAuthor", {}, {}},
        {frm->labServerTit, "labServerTit", {}, {}},
        {frm->labServer, "labServer", {}, {}},
        {frm->labTitle, "labTitle", {}, QSize(560, 49)},
        {frm->btnChkVer, "btnChkVer", {}, {}},
        {frm->btnDownload, "btnDownload", {}, {}},
        {frm->btnInfo, "btnInfo", {}, {}},
        {frm->btnExit, "btnExit", {}, {}},
        {frm->pnlMain, "pnlMain", {}, QSize(543, 243)},
        {frm->lvModules, "lvModules", {}, {}},
        {frm->imgFullSuiteDownload, "imgFullSuiteDownload", {}, QSize(16, 16)},
        {frm->labFullSuiteDownload, "labFullSuiteDownload", {}, {}},
        {frm->imgModsToUpg, "imgModsToUpg", {}, QSize(16, 16)},
        {frm->labModsToUpg, "labModsToUpg", {}, {}},
        {frm->pnlProgress, "pnlProgress", QRect(0, 378, 658, 24), {}},
        {frm->pbDownload, "pbDownload", {}, {}},
        {frm->labPerc, "labPerc", {}, {}},
        {frm->sbStatus, "sbStatus", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // ASSERT ends the test on a null control, because every later check dereferences these
        // pointers.
        ASSERT_NE(c.pControl, nullptr);
        EXPECT_EQ(c.pControl->objectName(), QLatin1String(c.szName));
        // A window() equal to frm shows the control is inside this window rather than a separate
        // top-level widget.
        EXPECT_EQ(c.pControl->window(), frm.get());
        if (!c.rect.isEmpty()) {
            EXPECT_EQ(c.pControl->geometry(), c.rect);
        }
        if (!c.size.isEmpty()) {
            EXPECT_EQ(c.pControl->size(), c.size);
        }
    }
    // Everything lies inside the client area.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // mapTo turns the control's origin into window coordinates, so nested controls are checked
        // against the window's rectangle and not their parent's.
        const QRect inWindow(c.pControl->mapTo(frm.get(), QPoint(0, 0)), c.pControl->size());
        EXPECT_TRUE(frm->rect().contains(inWindow)) << inWindow.x() << "," << inWindow.y();
    }
    EXPECT_EQ(frm->pbDownload->width(), 600);
    EXPECT_TRUE(frm->labTitle->wordWrap());
    EXPECT_EQ(frm->labPerc->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The progress panel lies at the bottom, above the status bar.
    EXPECT_EQ(frm->pnlProgress->geometry().bottom() + 1, frm->sbStatus->geometry().top());
    EXPECT_EQ(frm->sbStatus->geometry().bottom() + 1, 426);
}

TEST_F(LayoutTest, TextsAndStatesAtCreation)
{
    EXPECT_EQ(frm->btnChkVer->text(), QStringLiteral("Rileva"));
    EXPECT_EQ(frm->btnDownload->text(), QStringLiteral("Aggiorna"));
    EXPECT_EQ(frm->btnInfo->text(), QStringLiteral("Info su..."));
    EXPECT_EQ(frm->btnExit->text(), QStringLiteral("Esci"));
    EXPECT_EQ(frm->labAuthorTit->text(), QStringLiteral("distribuito da:"));
    EXPECT_EQ(frm->labServerTit->text(), QStringLiteral("server:"));
    EXPECT_EQ(frm->labPerc->text(), QStringLiteral("0%"));
    for (QLabel* pLabel : {frm->labCaption, frm->labAuthor, frm->labServer, frm->labTitle})
        EXPECT_TRUE(pLabel->text().isEmpty()) << pLabel->objectName().toStdString();
    // Before a check, neither the check button nor the update button can be pressed, though the
    // check button is already the default. Info and Exit stay usable.
    EXPECT_FALSE(frm->btnChkVer->isEnabled());
    EXPECT_TRUE(frm->btnChkVer->isDefault());
    EXPECT_FALSE(frm->btnDownload->isEnabled());
    EXPECT_FALSE(frm->btnDownload->icon().isNull());
    EXPECT_TRUE(frm->btnInfo->isEnabled());
    EXPECT_TRUE(frm->btnExit->isEnabled());
    // The two summary images and the progress panel start hidden until a check fills them.
    EXPECT_TRUE(frm->imgFullSuiteDownload->isHidden());
    EXPECT_TRUE(frm->imgModsToUpg->isHidden());
    EXPECT_TRUE(frm->pnlProgress->isHidden());
    EXPECT_FALSE(frm->imgUpdate->pixmap().isNull());
    EXPECT_FALSE(frm->fSilent);
    EXPECT_FALSE(frm->fSilentChk);
    EXPECT_FALSE(frm->fUpdating);
    EXPECT_FALSE(frm->fForceExit);
    EXPECT_FALSE(frm->fAtLeastOneToUpdate);
    // The download object exists from construction, not only once a download starts.
    ASSERT_NE(frm->objDownload, nullptr);
    // The working folder is the program's.
    EXPECT_EQ(QDir::currentPath(), vu_testing::UpdaterFolder());
    // The module list starts empty.
    EXPECT_EQ(frm->Modules()->rowCount(), 0);
}

TEST_F(LayoutTest, TextsOfTheCommandFileAreShownAsTheyAre)
{
    // With Qt::PlainText, markup characters in texts taken from the command file appear literally
    // instead of being read as rich text.
    for (QLabel* pLabel : {frm->labCaption, frm->labAuthor, frm->labServer, frm->labTitle, frm->labPerc,
                           frm->labFullSuiteDownload, frm->labModsToUpg})
        EXPECT_EQ(pLabel->textFormat(), Qt::PlainText) << pLabel->objectName().toStdString();
}

TEST_F(LayoutTest, ModuleListColumns)
{
    struct Column {
        QString strCaption;
        int intWidth;
        Qt::Alignment alignment;
    };
    // Captions, header widths and alignments by column. Columns of width 0 take no room in the
    // header. Column 3 has no caption and is 25 pixels wide.
    const Column columns[] = {
        {QStringLiteral("Modulo"), 190, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Percorso locale"), 0, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Versione locale"), 100, Qt::AlignCenter},
        {QString(), 25, Qt::AlignCenter},
        {QStringLiteral("Versione remota"), 100, Qt::AlignCenter},
        {QStringLiteral("Data remota"), 90, Qt::AlignCenter},
        {QStringLiteral("Url"), 0, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Suite?"), 0, Qt::AlignLeft | Qt::AlignVCenter},
    };
    TModuleListModel* pModel = frm->Modules();
    ASSERT_EQ(frm->lvModules->model(), pModel);
    ASSERT_EQ(pModel->columnCount(), 8);
    // A row is inserted because alignment is also checked on a cell, and that needs an existing
    // index.
    frm->Modules()->insertRows(0, 1);
    QHeaderView* pHeader = frm->lvModules->header();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pModel->headerData(i, Qt::Horizontal).toString(), columns[i].strCaption);
        EXPECT_EQ(pHeader->sectionSize(i), columns[i].intWidth);
        EXPECT_EQ(pModel->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                  columns[i].alignment);
        EXPECT_EQ(pModel->index(0, i).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), columns[i].alignment);
        // Only column 3 is fixed. Every other column can be resized by the user.
        EXPECT_EQ(pHeader->sectionResizeMode(i), i == 3 ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
    // Report style: whole rows, one at a time, read-only, without a tree.
    EXPECT_EQ(frm->lvModules->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(frm->lvModules->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(frm->lvModules->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(frm->lvModules->rootIsDecorated());
    EXPECT_FALSE(pModel->flags(pModel->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(frm->lvModules->iconSize(), QSize(16, 16));
}

TEST_F(LayoutTest, StatusPanelsAndTimers)
{
    // There are four panels, each with equal minimum and maximum width, so none can grow or
    // shrink. Their widths are 200, 100, 150 and 150.
    ASSERT_EQ(frm->sbStatusPanels.size(), 4);
    const int vetWidths[] = {200, 100, 150, 150};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frm->sbStatusPanels[i]->parentWidget(), frm->sbStatus);
        EXPECT_EQ(frm->sbStatusPanels[i]->minimumWidth(), vetWidths[i]);
        EXPECT_EQ(frm->sbStatusPanels[i]->maximumWidth(), vetWidths[i]);
        EXPECT_TRUE(frm->sbStatusPanels[i]->text().isEmpty());
    }
    EXPECT_EQ(frm->Timer->objectName(), QStringLiteral("Timer"));
    // Timer ticks every 1000 ms and TimerBlink every 300 ms. Neither runs before a check starts
    // them.
    EXPECT_EQ(frm->Timer->interval(), 1000);
    EXPECT_FALSE(frm->Timer->isActive());
    EXPECT_EQ(frm->TimerBlink->objectName(), QStringLiteral("TimerBlink"));
    EXPECT_EQ(frm->TimerBlink->interval(), 300);
    EXPECT_FALSE(frm->TimerBlink->isActive());
    EXPECT_EQ(frm->pbDownload->minimum(), 0);
    // A range of 0 to 1000 gives 1000 steps, so one step is a tenth of a percent.
    EXPECT_EQ(frm->pbDownload->maximum(), 1000);
}

TEST_F(LayoutTest, ImageListHasTheRowAndSummaryImages)
{
    ASSERT_EQ(frm->ilIcons.size(), 8);
    QList<qint64> keys;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Only indices 0 to 4 and 7 hold pictures, six in all. Indices 5 and 6 are null icons.
        const bool fDrawn = i <= 4 || i == 7;
        EXPECT_EQ(frm->ilIcons[i].isNull(), !fDrawn);
        if (!fDrawn)
            continue;
        const QImage image = frm->ilIcons[i].pixmap(16, 16).toImage();
        EXPECT_EQ(image.size(), QSize(16, 16));
        // Six different pictures.
        const qint64 key = qHashBits(image.constBits(), image.sizeInBytes());
        EXPECT_FALSE(keys.contains(key));
        keys << key;
    }
}

TEST_F(LayoutTest, RowsTakeTheirImageAndTextColourFromTheirImageIndex)
{
    TModuleListModel* pModel = frm->Modules();
    ASSERT_TRUE(pModel->insertRows(0, 1));
    // An invalid QVariant means the model sets no colour, so the view falls back to its normal
    // text colour.
    const QVariant windowText;
    const struct {
        int intImage;
        QVariant colour;
    } cases[] = {
        {0, windowText},
        {1, windowText},
        {2, QColor(255, 0, 0)},
        {3, QColor(0, 0, 255)},
        {4, QColor(0, 128, 0)},
        {7, windowText},
        {-1, windowText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intImage);
        // Image index 2 makes the row red, 3 blue and 4 green. Indices 0, 1, 7 and -1 leave the
        // colour unset. The colour applies to all eight columns.
        pModel->SetImageIndex(0, c.intImage);
        EXPECT_EQ(pModel->ImageIndex(0), c.intImage);
        for (int intColumn = 0; intColumn < 8; ++intColumn)
            EXPECT_EQ(pModel->index(0, intColumn).data(Qt::ForegroundRole), c.colour);
        const QVariant decoration = pModel->index(0, 0).data(Qt::DecorationRole);
        // Column 0 shows the ilIcons entry of the same index, compared by cacheKey. Index -1 gives
        // no decoration at all.
        if (c.intImage >= 0)
            EXPECT_EQ(decoration.value<QIcon>().cacheKey(), frm->ilIcons[c.intImage].cacheKey());
        else
            EXPECT_FALSE(decoration.isValid());
        // Column 1 never carries an image, whatever the index.
        EXPECT_FALSE(pModel->index(0, 1).data(Qt::DecorationRole).isValid());
    }
}

TEST_F(LayoutTest, FontsTakeTheDesktopFontNameAndKeepTheirSizeAndWeight)
{
    ASSERT_FALSE(g->fntSysFont.isEmpty());
    // Every child widget takes the desktop font family in g->fntSysFont. The window's base size is
    // 11 pixels, and labCaption is 13 pixels and bold.
    for (QWidget* pWidget : frm->findChildren<QWidget*>())
        EXPECT_EQ(pWidget->font().family(), g->fntSysFont) << pWidget->objectName().toStdString();
    EXPECT_EQ(frm->font().pixelSize(), 11);
    EXPECT_EQ(frm->labCaption->font().pixelSize(), 13);
    EXPECT_TRUE(frm->labCaption->font().bold());
    EXPECT_TRUE(frm->labAuthor->font().bold());
    EXPECT_TRUE(frm->labServer->font().bold());
    EXPECT_FALSE(frm->labAuthorTit->font().bold());
    EXPECT_FALSE(frm->labServerTit->font().bold());
    EXPECT_FALSE(frm->labTitle->font().bold());
}

TEST_F(LayoutTest, ResetUpdateViewPutsTheWindowBackBeforeAnyCheck)
{
    // Every field that ResetUpdateView owns is first given a non-default value, so each
    // expectation below proves the reset rather than the initial state.
    frm->btnChkVer->setText(QStringLiteral("x"));
    frm->btnChkVer->setEnabled(true);
    frm->btnDownload->setText(QStringLiteral("y"));
    frm->btnDownload->setEnabled(true);
    frm->labFullSuiteDownload->setText(QStringLiteral("z"));
    frm->labModsToUpg->setText(QStringLiteral("w"));
    frm->strDefFileUrl = QStringLiteral("http://a/b.def");
    frm->strDownloadFolder = QStringLiteral("/tmp/x");
    frm->fNeedSuiteFull = frm->fNeedSuiteUpgrade = frm->fNeedMainModuleUpdate = true;
    frm->Modules()->insertRows(0, 1);
    frm->liSuiteModule = frm->Modules()->index(0, 0);
    frm->strUrlSuiteFull = QStringLiteral("http://a/full.exe");
    frm->strUrlSuiteUpgrade = QStringLiteral("http://a/upg.exe");
    frm->strSoftwareName = QStringLiteral("Hourvane");

    // The reset must restore buttons, summary texts, URLs, flags and the suite index, but leave
    // the software name and module rows alone.
    frm->ResetUpdateView();

    EXPECT_EQ(frm->btnChkVer->text(), QStringLiteral("Rileva"));
    EXPECT_FALSE(frm->btnChkVer->isEnabled());
    EXPECT_EQ(frm->btnDownload->text(), QStringLiteral("Aggiorna"));
    EXPECT_FALSE(frm->btnDownload->isEnabled());
    EXPECT_EQ(frm->labFullSuiteDownload->text(),
              QStringLiteral("Aggiornamento moduli sconosciuto (cliccare sul pulsante \"Rileva\")"));
    EXPECT_EQ(frm->labModsToUpg->text(), QStringLiteral("Moduli da aggiornare: (cliccare sul pulsante \"Rileva\")"));
    EXPECT_TRUE(frm->strDefFileUrl.isEmpty());
    EXPECT_TRUE(frm->strDownloadFolder.isEmpty());
    EXPECT_FALSE(frm->fNeedSuiteFull);
    EXPECT_FALSE(frm->fNeedSuiteUpgrade);
    EXPECT_FALSE(frm->fNeedMainModuleUpdate);
    EXPECT_FALSE(frm->liSuiteModule.isValid());
    EXPECT_TRUE(frm->strUrlSuiteFull.isEmpty());
    EXPECT_TRUE(frm->strUrlSuiteUpgrade.isEmpty());
    // What the view does not own stays.
    EXPECT_EQ(frm->strSoftwareName, QStringLiteral("Hourvane"));
    EXPECT_EQ(frm->Modules()->rowCount(), 1);
}

// The first panel is 200 pixels wide: a text that does not fit ends in "…"
// and is given whole as the panel's tooltip; one that fits has none.
TEST_F(LayoutTest, StatusTextIsReadableInFullOrWholeInItsTooltip)
{
    // The window is shown so the layout gives the panel its real width before text is measured.
    frm->show();
    QLabel* pPanel = frm->sbStatusPanels[0];
    for (const QString& strText : {QStringLiteral("Impossibile avviare l'installazione di VantaUpdater"),
                                   QStringLiteral("Download in corso . . ."), QString()}) {
        SCOPED_TRACE(strText.toStdString());
        pPanel->setText(strText);
        // Drawn as the screen would draw it.
        pPanel->grab();
        // Fit is measured with the panel's own font against its contents width, so no pixel width
        // is hard-coded. Of the three texts, only the long error message is expected not to fit.
        // The empty string fits and gets no tooltip.
        const bool fFits = pPanel->fontMetrics().horizontalAdvance(strText) <= pPanel->contentsRect().width();
        EXPECT_EQ(fFits, strText != QStringLiteral("Impossibile avviare l'installazione di VantaUpdater"));
        // A text that does not fit gets the full text as tooltip, while text() keeps the full
        // string and only the drawing is cut short.
        EXPECT_EQ(pPanel->toolTip(), fFits ? QString() : strText);
        EXPECT_EQ(pPanel->text(), strText);
    }
}
