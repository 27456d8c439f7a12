// The main window's controls, their places and sizes.
#include "frmMain.h"

#include "UpdaterIcons.h"
#include "untElidedLabel.h"
#include "untModuleList.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

namespace vu {
namespace {

// The window is fixed to this client size; the title panel, the progress panel and the status bar
// span its full width, and the status bar takes the rest below y 402 (426 - 402 = 24 pixels).
constexpr int kClientWidth = 658, kClientHeight = 426;
// Heights in pixels, used through setPixelSize, for the window font and the caption font.
constexpr int kFontHeight = 11, kCaptionFontHeight = 13;
// The command buttons share one column: 559 + 91 ends at 650, leaving the same 8-pixel margin to
// the 658 edge that pnlMain keeps on the left.
constexpr int kButtonLeft = 559, kButtonWidth = 91, kButtonHeight = 25;

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename T> T* Named(T* pObject, const char* szName)
{
    pObject->setObjectName(QLatin1String(szName));
    return pObject;
}

// A label that shows its text as it is: the texts come from the command file.
QLabel* TextLabel(QWidget* pParent, const char* szName, const QRect& rect, bool fBold = false)
{
    auto* pLabel = Named(new QLabel(pParent), szName);
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setGeometry(rect);
    // The bold font starts from the label's current font, inherited from the window, so only the
    // weight changes.
    if (fBold) {
        QFont font = pLabel->font();
        font.setBold(true);
        pLabel->setFont(font);
    }
    return pLabel;
}

QLabel* Image(QWidget* pParent, const char* szName, const QRect& rect)
{
    auto* pImage = Named(new QLabel(pParent), szName);
    pImage->setGeometry(rect);
    return pImage;
}

// Buttons differ only in their top: 129, 160 and 191 are 31 apart, and btnExit at 347 ends at 372,
// level with the bottom of pnlMain (129 + 243).
QPushButton* Button(QWidget* pParent, const char* szName, int intTop)
{
    auto* pButton = Named(new QPushButton(pParent), szName);
    pButton->setGeometry(kButtonLeft, intTop, kButtonWidth, kButtonHeight);
    // With autoDefault off, a button does not take the default role when it gets the focus; Enter
    // is sent by the shortcuts in CreateControls instead.
    pButton->setAutoDefault(false);
    return pButton;
}

QFont PixelFont(const QString& strFamily, int intPixels)
{
    QFont font(strFamily);
    font.setPixelSize(intPixels);
    return font;
}

} // namespace

// Builds every child at fixed coordinates: title panel, buttons, module list, progress panel,
// status bar, timers. The image list must be loaded before the module model is built from it, and
// the button signals are connected last, after every widget their handlers touch exists.
void TFormMain::CreateControls()
{
    // A window of its own with a fixed frame: a system menu, minimise and
    // close, no maximise; its own taskbar entry, since it has no parent.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(PixelFont(QStringLiteral("Tahoma"), kFontHeight));
    // Loaded before the module model and the information images below, which both draw on it.
    ilIcons = icons::ImageList();
    const QPixmap picProduct = icons::ProductPicture();
    setWindowIcon(QIcon(picProduct));

    // --- title panel ---
    pnlTitle = Named(new QWidget(this), "pnlTitle");
    // 121 pixels high, so Bevel2 at y 119, 2 high, fills its last two rows.
    pnlTitle->setGeometry(0, 0, kClientWidth, 121);
    // shpBack: the panel's white ground.
    QPalette palTitle = pnlTitle->palette();
    palTitle.setColor(QPalette::Window, Qt::white);
    palTitle.setColor(QPalette::WindowText, Qt::black);
    pnlTitle->setPalette(palTitle);
    // Without autoFillBackground a plain child widget does not paint its Window colour, and the
    // panel would not be white.
    pnlTitle->setAutoFillBackground(true);
    Bevel2 = Named(new QFrame(pnlTitle), "Bevel2");
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    Bevel2->setGeometry(0, 119, kClientWidth, 2);
    imgUpdate = Image(pnlTitle, "imgUpdate", QRect(14, 14, 64, 64));
    imgUpdate->setPixmap(picProduct);
    labCaption = TextLabel(pnlTitle, "labCaption", QRect(90, 14, 558, 18), true);
    // Starts from the bold font TextLabel gave the caption and only raises its size, so the
    // caption stays bold at 13 pixels instead of 11.
    labCaption->setFont([&] {
        QFont font = labCaption->font();
        font.setPixelSize(kCaptionFontHeight);
        return font;
    }());
    // Title and value pairs: titles at x 90, 82 wide, values from x 174; the two rows are 16
    // pixels apart, at 37 and 53.
    labAuthorTit = TextLabel(pnlTitle, "labAuthorTit", QRect(90, 37, 82, 15));
    labAuthor = TextLabel(pnlTitle, "labAuthor", QRect(174, 37, 474, 15), true);
    labServerTit = TextLabel(pnlTitle, "labServerTit", QRect(90, 53, 82, 15));
    labServer = TextLabel(pnlTitle, "labServer", QRect(174, 53, 474, 15), true);
    // From y 69, 49 high, it ends at 118, just above the bevel; long text wraps inside it from the
    // top.
    labTitle = TextLabel(pnlTitle, "labTitle", QRect(90, 69, 560, 49));
    labTitle->setWordWrap(true);
    labTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // --- commands ---
    btnChkVer = Button(this, "btnChkVer", 129);
    btnChkVer->setDefault(true);
    // Starts disabled; while it is, Enter does nothing, since the default shortcut checks
    // isEnabled before clicking.
    btnChkVer->setEnabled(false);
    btnDownload = Button(this, "btnDownload", 160);
    btnDownload->setIcon(icons::DownloadGlyph());
    btnDownload->setIconSize(QSize(16, 16));
    btnInfo = Button(this, "btnInfo", 191);
    btnExit = Button(this, "btnExit", 347);
    // Esc cancels and Enter checks, as the cancel and default buttons of a
    // dialog would: a window that is no dialog needs shortcuts of its own.
    auto* scCancel = Named(new QShortcut(QKeySequence(Qt::Key_Escape), this), "scCancel");
    // When btnExit is disabled, Esc is ignored rather than forced through.
    connect(scCancel, &QShortcut::activated, this, [this] {
        if (btnExit->isEnabled())
            btnExit->click();
    });
    // Both the main Return key and the keypad Enter key.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* scDefault = new QShortcut(QKeySequence(key), this);
        connect(scDefault, &QShortcut::activated, this, [this] {
            // A button with the focus takes Enter itself.
            auto* pFocus = qobject_cast<QPushButton*>(QApplication::focusWidget());
            // Focus on btnInfo makes Enter click btnInfo; focus in lvModules, which is no push
            // button, or in another window makes it click btnChkVer.
            QPushButton* pTarget = pFocus && pFocus->window() == this ? pFocus : btnChkVer;
            if (pTarget->isEnabled())
                pTarget->click();
        });
    }

    // --- module list and summary lines ---
    pnlMain = Named(new QWidget(this), "pnlMain");
    // From x 8, 543 wide, it ends at 551, 8 pixels before the button column.
    pnlMain->setGeometry(8, 129, 543, 243);
    lvModules = Named(new QTreeView(pnlMain), "lvModules");
    // The list takes 197 of the panel's 243 pixels; the two summary lines at 203 and 223 use the
    // rest.
    lvModules->setGeometry(0, 0, 543, 197);
    lvModules->setRootIsDecorated(false);
    lvModules->setItemsExpandable(false);
    lvModules->setUniformRowHeights(true);
    lvModules->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvModules->setSelectionMode(QAbstractItemView::SingleSelection);
    lvModules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvModules->setAllColumnsShowFocus(true);
    lvModules->setIconSize(QSize(16, 16));
    m_pModules = new TModuleListModel(ilIcons, this);
    lvModules->setModel(m_pModules);
    QHeaderView* pHeader = lvModules->header();
    pHeader->setSectionsClickable(false);
    pHeader->setSectionsMovable(false);
    pHeader->setStretchLastSection(false);
    // A minimum section size of 0 is what lets the columns of width 0 below stay invisible.
    pHeader->setMinimumSectionSize(0);
    // Path, address and suite flag are kept in the rows but not shown.
    const int vetWidths[TModuleListModel::kColumns] = {190, 0, 100, 25, 100, 90, 0, 0};
    for (int i = 0; i < TModuleListModel::kColumns; ++i)
        pHeader->resizeSection(i, vetWidths[i]);
    // Column 3 keeps its 25 pixels; the user cannot drag it wider.
    pHeader->setSectionResizeMode(3, QHeaderView::Fixed);
    // Alignment set in the model applies to both the cells and the header caption of each column.
    for (int i : {2, 3, 4, 5})
        m_pModules->SetColumnAlignment(i, Qt::AlignCenter);

    // Both information images start hidden; only their labels show until they are shown.
    imgFullSuiteDownload = Image(pnlMain, "imgFullSuiteDownload", QRect(4, 203, 16, 16));
    imgFullSuiteDownload->setPixmap(ilIcons[icons::kInformation].pixmap(16, 16));
    imgFullSuiteDownload->hide();
    labFullSuiteDownload = TextLabel(pnlMain, "labFullSuiteDownload", QRect(26, 203, 517, 16));
    imgModsToUpg = Image(pnlMain, "imgModsToUpg", QRect(4, 223, 16, 16));
    imgModsToUpg->setPixmap(ilIcons[icons::kInformation].pixmap(16, 16));
    imgModsToUpg->hide();
    labModsToUpg = TextLabel(pnlMain, "labModsToUpg", QRect(26, 223, 517, 16));

    // --- download progress and status bar ---
    pnlProgress = Named(new QWidget(this), "pnlProgress");
    pnlProgress->setGeometry(0, 378, kClientWidth, 24);
    pbDownload = Named(new QProgressBar(pnlProgress), "pbDownload");
    pbDownload->setGeometry(8, 4, 600, 16);
    // Per mille of the size: no file is too large for the bar's int range.
    pbDownload->setRange(0, 1000);
    pbDownload->setValue(0);
    pbDownload->setTextVisible(false);
    labPerc = TextLabel(pnlProgress, "labPerc", QRect(612, 4, 38, 16));
    labPerc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Hidden at start; its place, y 378 to 402, lies between the bottom of pnlMain at 372 and the
    // status bar.
    pnlProgress->hide();

    sbStatus = Named(new QStatusBar(this), "sbStatus");
    sbStatus->setSizeGripEnabled(false);
    sbStatus->setGeometry(0, 402, kClientWidth, kClientHeight - 402);
    const char* vetPanelNames[] = {"sbStatusPanel0", "sbStatusPanel1", "sbStatusPanel2", "sbStatusPanel3"};
    // Widths add up to 600 of the 658 pixels.
    const int vetPanelWidths[] = {200, 100, 150, 150};
    // Panels are appended in order, so the index in sbStatusPanels is the panel's number in its
    // name.
    for (int i = 0; i < 4; ++i) {
        // Whatever a panel says stays readable: cut with its tooltip when too long.
        auto* pPanel = Named(new TElidedLabel(sbStatus), vetPanelNames[i]);
        pPanel->setTextFormat(Qt::PlainText);
        // A fixed width gives TElidedLabel a fixed room to cut its text to.
        pPanel->setFixedWidth(vetPanelWidths[i]);
        sbStatus->addWidget(pPanel);
        sbStatusPanels.append(pPanel);
    }

    // --- timers ---
    Timer = Named(new QTimer(this), "Timer");
    // Neither timer is started here; Timer fires every second and TimerBlink every 300 ms once
    // started.
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TFormMain::TimerTimer);
    TimerBlink = Named(new QTimer(this), "TimerBlink");
    TimerBlink->setInterval(300);
    connect(TimerBlink, &QTimer::timeout, this, &TFormMain::TimerBlinkTimer);

    // btnChkVerClick takes the button as an argument, so a lambda passes btnChkVer.
    connect(btnChkVer, &QPushButton::clicked, this, [this] { btnChkVerClick(btnChkVer); });
    connect(btnDownload, &QPushButton::clicked, this, &TFormMain::btnDownloadClick);
    connect(btnInfo, &QPushButton::clicked, this, &TFormMain::btnInfoClick);
    // btnExit runs btnCancelClick; Esc reaches the same handler through btnExit->click().
    connect(btnExit, &QPushButton::clicked, this, &TFormMain::btnCancelClick);
}

} // namespace vu
