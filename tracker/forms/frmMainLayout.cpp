// The main window's controls and their texts.
#include "frmMain.h"
#include "WindowParts.h"

#include "MainIcons.h"
#include "untGlobal.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

using winparts::Named;

// The client size sets the starting window size, and its width also places the hidden cancel
// button outside the window: twice 934 is 1868 pixels, past the right edge.
constexpr int kClientWidth = 934, kClientHeight = 563;
// Every page tab in the main tab widget gets this size, whatever its caption.
constexpr int kTabWidth = 160, kTabHeight = 25;
// Each tool bar button is fixed to a 25 by 25 pixel square, which holds a 16 pixel icon with a
// small border.
constexpr int kToolButton = 25;

// Tabs of one fixed size, whatever their caption and the style.
class TFixedTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // The tab index is ignored, so each tab reports the same 160 by 25 size.
    QSize tabSizeHint(int) const override { return {kTabWidth, kTabHeight}; }
    // The minimum hint is pinned to the same size, so a narrow window cannot squeeze the tabs
    // below 160 pixels.
    QSize minimumTabSizeHint(int) const override { return {kTabWidth, kTabHeight}; }
};

// A QTabWidget whose bar is a TFixedTabBar, so all pages of the main window get tabs of equal
// size.
class TFixedTabWidget : public QTabWidget {
public:
    explicit TFixedTabWidget(QWidget* pParent)
        : QTabWidget(pParent)
    {
        // Qt expects a custom tab bar to be set before any tab is added. CreateControls adds its
        // pages only after building this widget, which keeps that order.
        setTabBar(new TFixedTabBar(this));
    }
};

// A little smaller than the window's, so ten entries fit beside a chart.
QFont LegendFont(const QWidget* pView)
{
    // The legend starts from the view's own font, so it follows the family and size the window
    // uses.
    QFont font = pView->font();
    // The point size is scaled to nine tenths: a 10 pt window font gives a 9 pt legend.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    return font;
}

// Keeps views looking right when the style cycle swaps the palette: the
// lists show their selection without focus, the charts follow light or dark.
class TPaletteFollower : public QObject {
public:
    using QObject::QObject;

    // Acts by widget type and ignores any other widget. Tree views copy their active highlight
    // colours into the inactive group, so a selection looks the same after focus leaves. Chart
    // views switch between Qt's dark and light chart theme to match the window colour.
    static void Apply(QWidget* pWidget)
    {
        if (auto* pList = qobject_cast<QTreeView*>(pWidget)) {
            QPalette pal = pList->palette();
            bool fChanged = false;
            // Only the two selection roles are compared and copied. Other inactive colours keep
            // whatever the style gives them.
            for (auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
                if (pal.color(QPalette::Inactive, role) != pal.color(QPalette::Active, role)) {
                    pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
                    fChanged = true;
                }
            }
            // The palette is set only when something differed. setPalette sends a PaletteChange
            // that the filter turns into another Apply, and that second call finds nothing to
            // change, so the loop stops there.
            if (fChanged)
                pList->setPalette(pal);
        } else if (auto* pView = qobject_cast<QChartView*>(pWidget)) {
            // QColor lightness runs from 0 to 255. A window colour of #303030 has lightness 48,
            // below 128, so it counts as dark; #f0f0f0 gives 240 and counts as light.
            const bool fDark = pView->palette().color(QPalette::Window).lightness() < 128;
            const auto theme = fDark ? QChart::ChartThemeDark : QChart::ChartThemeLight;
            QChart* pChart = pView->chart();
            // The theme is set only when it has to change. setTheme resets chart colours and
            // fonts, so redoing it on every palette event would wipe the legend settings below
            // each time.
            if (pChart->theme() != theme) {
                pChart->setTheme(theme);
                // The theme brings its own fonts and backdrop; the window's stay.
                pChart->setBackgroundVisible(false);
                // The theme has just reset the legend. Its smaller font is restored, and its
                // labels take the window's text colour, because the chart draws over the window
                // background and not the theme's.
                pChart->legend()->setFont(LegendFont(pView));
                pChart->legend()->setLabelColor(pView->palette().color(QPalette::WindowText));
            }
        }
    }

protected:
    // Watches the views it is installed on and calls Apply after palette or style changes. It
    // returns false so the event still reaches the widget's own handling. The cast to QWidget
    // relies on the filter being installed only on the list and chart views built in this file.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        const auto type = pEvent->type();
        // ApplicationPaletteChange covers a palette swapped for the whole application. StyleChange
        // covers a new style that brings its own palette.
        if (type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange || type == QEvent::StyleChange)
            Apply(static_cast<QWidget*>(pWatched));
        return false;
    }
};

// A report list as the program uses it: whole rows, one selection, read-only.
QTreeView* MakeListView(QWidget* pParent, const char* szName, TPaletteFollower* pFollower)
{
    auto* pList = Named(new QTreeView(pParent), szName);
    // With no root decoration and no expanding, the tree view behaves as a flat multi-column list.
    pList->setRootIsDecorated(false);
    pList->setItemsExpandable(false);
    // Uniform row heights let the view take one row's height for all rows instead of measuring
    // each one, which keeps long logs quick to scroll.
    pList->setUniformRowHeights(true);
    pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    pList->setSelectionMode(QAbstractItemView::SingleSelection);
    pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The focus frame is drawn across the whole row, to match the row-wise selection.
    pList->setAllColumnsShowFocus(true);
    pList->setIconSize(QSize(16, 16));
    pList->setSortingEnabled(false);
    // A right click is reported through the customContextMenuRequested signal rather than handled
    // by the view.
    pList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Headers cannot be clicked or dragged, and sorting is off, so rows keep the order the model
    // gives them.
    pList->header()->setSectionsClickable(false);
    pList->header()->setSectionsMovable(false);
    // The last column does not stretch, so the widths set in code stay as given.
    pList->header()->setStretchLastSection(false);
    pList->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Applied once at creation, because the filter only reacts to later palette and style changes.
    TPaletteFollower::Apply(pList);
    pList->installEventFilter(pFollower);
    return pList;
}

// Builds a chart with no animation, a transparent background and a legend on the right, and puts
// it in a view that follows the palette like the lists do. QChartView takes ownership of the chart
// passed to it.
QChartView* MakeChartView(QWidget* pParent, const char* szName, TPaletteFollower* pFollower)
{
    auto* pChart = new QChart();
    pChart->setAnimationOptions(QChart::NoAnimation);
    pChart->setBackgroundVisible(false);
    pChart->setMargins(QMargins(4, 4, 4, 4));
    pChart->legend()->setAlignment(Qt::AlignRight);
    auto* pView = Named(new QChartView(pChart, pParent), szName);
    // The legend font is set only after the view exists, since LegendFont reads the font the view
    // gets from its parent.
    pChart->legend()->setFont(LegendFont(pView));
    pView->setRenderHint(QPainter::Antialiasing);
    // Without a rubber band, dragging over the chart does not zoom.
    pView->setRubberBand(QChartView::NoRubberBand);
    pView->setContextMenuPolicy(Qt::CustomContextMenu);
    pView->setFrameShape(QFrame::StyledPanel);
    TPaletteFollower::Apply(pView);
    pView->installEventFilter(pFollower);
    return pView;
}

} // namespace

// Builds the menus, actions, tool bar, pages, search bar and status bar of the main window. Most
// widgets get an object name but no text; the texts are set by SetCaptions, which uses these
// members and so can only run after this method.
void TFormMain::CreateControls()
{
    // The image list must be loaded first, because the action helper and several buttons read
    // their icons from it by index.
    ilMain = mainicons::ImageList();
    imgMainOn = mainicons::MonitoringOn();
    imgMainOff = mainicons::MonitoringOff();
    setWindowIcon(mainicons::AppIcon());
    // A single follower, owned by the window, serves every list and chart view built below.
    auto* pFollower = new TPaletteFollower(this);

    // Actions with their shortcut and image; captions come with the texts.
    auto action = [this](const char* szName, int intImage = -1, const QKeySequence& keys = {}) {
        // An image index below zero leaves the action without an icon. An empty key sequence, the
        // default, leaves it without a shortcut.
        auto* pAction = Named(new QAction(this), szName);
        if (intImage >= 0)
            pAction->setIcon(ilMain.value(intImage));
        pAction->setShortcut(keys);
        return pAction;
    };
    // A null entry in the list becomes a separator: {a, nullptr, b} gives a, a separator line,
    // then b.
    auto menu = [](QWidget* pParent, const char* szName, const QList<QAction*>& items) {
        auto* pMenu = Named(new QMenu(pParent), szName);
        for (QAction* pItem : items) {
            if (pItem)
                pMenu->addAction(pItem);
            else
                pMenu->addSeparator();
        }
        return pMenu;
    };

    // --- main menu ---
    mnuFileControl = action("mnuFileControl", 8, Qt::Key_F12);
    mnuFileSaveLog = action("mnuFileSaveLog", 3, QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileSaveStats = action("mnuFileSaveStats", 11, QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuFileHideInTray = action("mnuFileHideInTray", 1, Qt::Key_Escape);
    mnuFileExit1 = action("mnuFileExit1");
    // The File menu is parented to the menu bar here, but it only appears once it is added to the
    // bar further down.
    mnuFile = menu(menuBar(), "mnuFile",
                   {mnuFileControl, nullptr, mnuFileSaveLog, mnuFileSaveStats, nullptr, mnuFileHideInTray,
                    mnuFileExit1});

    mnuViewShowDB = action("mnuViewShowDB", 6, Qt::Key_F5);
    mnuViewStartToday = action("mnuViewStartToday", 10, Qt::Key_F9);
    mnuViewStartYesterday = action("mnuViewStartYesterday", 12, Qt::Key_F10);
    mnuViewLast1 = action("mnuViewLast1");
    mnuViewLast3 = action("mnuViewLast3");
    mnuViewLast5 = action("mnuViewLast5");
    mnuViewLast10 = action("mnuViewLast10");
    mnuViewAll = action("mnuViewAll");
    mnuViewBackupDB = action("mnuViewBackupDB", 18, Qt::Key_F8);
    mnuViewResetDB = action("mnuViewResetDB", 21);
    mnuViewDeleteDB = action("mnuViewDeleteDB", 19);
    mnuViewFind = action("mnuViewFind", -1, QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuViewFind->setCheckable(true); // checked while the search bar shows
    // The Log menu starts empty and is filled by hand, because it mixes submenus with actions and
    // the helper only adds actions and separators.
    mnuView = menu(menuBar(), "mnuView", {});
    // The two submenus are children of the Log menu, so they are deleted with it.
    mnuViewStart = menu(mnuView, "mnuViewStart", {mnuViewStartToday, mnuViewStartYesterday});
    mnuViewStart->setIcon(ilMain.value(20));
    mnuViewLoadApps =
        menu(mnuView, "mnuViewLoadApps", {mnuViewLast1, mnuViewLast3, mnuViewLast5, mnuViewLast10, mnuViewAll});
    mnuView->addAction(mnuViewShowDB);
    mnuView->addSeparator();
    mnuView->addMenu(mnuViewStart);
    mnuView->addSeparator();
    mnuView->addMenu(mnuViewLoadApps);
    mnuView->addSeparator();
    mnuView->addActions({mnuViewBackupDB, mnuViewResetDB, mnuViewDeleteDB});
    mnuView->addSeparator();
    mnuView->addAction(mnuViewFind);

    mnuToolsAlwaysOnTop = action("mnuToolsAlwaysOnTop");
    mnuToolsAlwaysOnTop->setCheckable(true);
    mnuToolsOptions = action("mnuToolsOptions", 16, QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuToolsCheckUpdates = action("mnuToolsCheckUpdates", 17);
    mnuTools = menu(menuBar(), "mnuTools", {mnuToolsAlwaysOnTop, mnuToolsOptions, nullptr, mnuToolsCheckUpdates});

    mnuHelpBugReport = action("mnuHelpBugReport", 22);
    mnuHelpAbout = action("mnuHelpAbout", 7, Qt::Key_F1);
    mnuHelp = menu(menuBar(), "mnuHelp", {mnuHelpBugReport, nullptr, mnuHelpAbout});

    // The menus go into the bar in the order File, Log, Tools, Help.
    menuBar()->setObjectName(QStringLiteral("mnuMain"));
    for (QMenu* pMenu : {mnuFile, mnuView, mnuTools, mnuHelp})
        menuBar()->addMenu(pMenu);

    // --- tray and pop-up menus ---
    pmnuTrayRestore = action("pmnuTrayRestore", 2);
    // The tray and pop-up menus get their own action objects, even where they share an image with
    // a main menu action. The tray control action, for example, uses image 8 like the File menu's
    // control action.
    pmnuTrayHide = action("pmnuTrayHide", 1);
    pmnuTrayControl = action("pmnuTrayControl", 8);
    pmnuTrayCheckUpdates = action("pmnuTrayCheckUpdates", 17);
    pmnuTrayAbout = action("pmnuTrayAbout", 7);
    pmnuTrayExit = action("pmnuTrayExit");
    // These pop-up menus are parented to the window and are never added to the menu bar.
    pmnuTray = menu(this, "pmnuTray",
                    {pmnuTrayRestore, pmnuTrayHide, nullptr, pmnuTrayControl, nullptr, pmnuTrayCheckUpdates,
                     pmnuTrayAbout, nullptr, pmnuTrayExit});
    pmnuSaveLog = action("pmnuSaveLog", 3);
    pmnuLog = menu(this, "pmnuLog", {pmnuSaveLog});
    pmnuUpdateStats = action("pmnuUpdateStats", 13);
    pmnuSaveStats = action("pmnuSaveStats", 11);
    pmnuStats = menu(this, "pmnuStats", {pmnuUpdateStats, pmnuSaveStats});
    pmnuChartPie = action("pmnuChartPie", 15);
    pmnuChartBars = action("pmnuChartBars", 14);
    pmnuChart = menu(this, "pmnuChart", {pmnuChartPie, pmnuChartBars});

    // --- tool bar ---
    tbMain = Named(new QToolBar(this), "tbMain");
    // The tool bar cannot be moved or floated, so it always stays in the top area.
    tbMain->setMovable(false);
    tbMain->setFloatable(false);
    tbMain->setIconSize(QSize(16, 16));
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbMain->setContextMenuPolicy(Qt::PreventContextMenu); // no menu that could hide it
    tbMain->setStyleSheet(QStringLiteral("QToolBar { border: none; spacing: 1px; padding: 1px 3px; }"));
    addToolBar(Qt::TopToolBarArea, tbMain);
    // The tool bar actions are separate objects from the menu actions, so each can carry its own
    // text and tooltip.
    tbbtnControl = action("tbbtnControl", 8);
    tbbtnHide = action("tbbtnHide", 1);
    tbbtnSaveLog = action("tbbtnSaveLog", 3);
    tbbtnSaveStats = action("tbbtnSaveStats", 11);
    tbbtnGoToday = action("tbbtnGoToday", 10);
    tbbtnGoYesterday = action("tbbtnGoYesterday", 12);
    tbbtnViewReg = action("tbbtnViewReg", 6);
    tbbtnLogBackup = action("tbbtnLogBackup", 18);
    tbbtnFind = action("tbbtnFind", 23);
    tbbtnFind->setCheckable(true); // pressed while the search bar shows
    tbbtnOptions = action("tbbtnOptions", 16);
    tbbtnUpdates = action("tbbtnUpdates", 17);
    tbbtnInfo = action("tbbtnInfo", 7);
    tbbtnExit = action("tbbtnExit", 0);
    // Thirteen buttons with four null entries, and each null entry becomes a separator between
    // groups.
    const QList<QAction*> buttons = {tbbtnControl, tbbtnHide,      nullptr,      tbbtnSaveLog,   tbbtnSaveStats,
                                     nullptr,      tbbtnGoToday,   tbbtnGoYesterday, tbbtnViewReg, tbbtnLogBackup,
                                     tbbtnFind,    nullptr,        tbbtnOptions, tbbtnUpdates,   tbbtnInfo,
                                     nullptr,      tbbtnExit};
    for (QAction* pButton : buttons) {
        if (!pButton) {
            tbMain->addSeparator();
            continue;
        }
        tbMain->addAction(pButton);
        // widgetForAction returns the tool button that addAction just made. It is named after its
        // action plus "Button", for example "tbbtnFindButton", and fixed to the square size.
        QWidget* pWidget = tbMain->widgetForAction(pButton);
        pWidget->setObjectName(pButton->objectName() + QStringLiteral("Button"));
        pWidget->setFixedSize(kToolButton, kToolButton);
    }

    // --- client area ---
    auto* pClient = Named(new QWidget(this), "pnlClient");
    setCentralWidget(pClient);
    auto* pClientLayout = new QVBoxLayout(pClient);
    pClientLayout->setContentsMargins(6, 0, 6, 4);
    pClientLayout->setSpacing(4);

    // Title panel: picture, title and description.
    pnlTitle = Named(new QWidget(pClient), "pnlTitle");
    // The fixed height of 152 is the 128 pixel picture plus the 12 pixel top and bottom margins.
    pnlTitle->setFixedHeight(152);
    auto* pTitleLayout = new QHBoxLayout(pnlTitle);
    pTitleLayout->setContentsMargins(6, 12, 12, 12);
    pTitleLayout->setSpacing(16);
    imgMainCont = Named(new QLabel(pnlTitle), "imgMainCont");
    imgMainCont->setFixedSize(128, 128);
    // The picture starts as the "off" image; the "on" image is kept in a member so it can be
    // swapped in.
    imgMainCont->setPixmap(imgMainOff);
    pTitleLayout->addWidget(imgMainCont, 0, Qt::AlignTop);
    auto* pTextLayout = new QVBoxLayout();
    pTextLayout->setContentsMargins(0, 8, 0, 0);
    pTextLayout->setSpacing(8);
    labTitle = Named(new QLabel(pnlTitle), "labTitle");
    // Plain text format stops a title containing markup characters from being read as rich text.
    labTitle->setTextFormat(Qt::PlainText);
    QFont fntTitle = labTitle->font();
    fntTitle.setBold(true);
    // The title font is bold and 1.6 times the base size: a 9 pt base gives 14.4 pt.
    fntTitle.setPointSizeF(fntTitle.pointSizeF() * 1.6);
    labTitle->setFont(fntTitle);
    labDescr = Named(new QLabel(pnlTitle), "labDescr");
    labDescr->setTextFormat(Qt::PlainText);
    labDescr->setWordWrap(true);
    labDescr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pTextLayout->addWidget(labTitle);
    // The description gets stretch 1, so it takes all the height below the title.
    pTextLayout->addWidget(labDescr, 1);
    pTitleLayout->addLayout(pTextLayout, 1);
    pClientLayout->addWidget(pnlTitle);

    // Takes Esc through the window's commands; kept out of sight.
    btnCancelOperation = Named(new QPushButton(pClient), "btnCancelOperation");
    // The button is never added to a layout, so this manual geometry stays. An x of 1868 puts it
    // beyond the window's width.
    btnCancelOperation->setGeometry(2 * kClientWidth, 0, 75, 25);

    // Pages.
    pgMain = Named(new TFixedTabWidget(pClient), "pgMain");
    pgMain->tabBar()->setObjectName(QStringLiteral("pgMainTabs"));
    // The page widgets are created without a parent; addTab reparents them to the tab widget.
    tbshtLog = Named(new QWidget(), "tbshtLog");
    auto* pLogLayout = new QVBoxLayout(tbshtLog);
    pLogLayout->setContentsMargins(6, 6, 6, 6);
    lvLog = MakeListView(tbshtLog, "lvLog", pFollower);
    // Several rows can be selected and removed with Del.
    lvLog->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pLogLayout->addWidget(lvLog);
    // The tab text starts empty and is set later by looking up the page's index.
    pgMain->addTab(tbshtLog, QString());

    tbshtStats = Named(new QWidget(), "tbshtStats");
    auto* pStatsLayout = new QVBoxLayout(tbshtStats);
    pStatsLayout->setContentsMargins(6, 6, 6, 6);
    pStatsLayout->setSpacing(6);
    pnlFilter = Named(new QWidget(tbshtStats), "pnlFilter");
    auto* pFilterLayout = new QGridLayout(pnlFilter);
    pFilterLayout->setContentsMargins(2, 0, 2, 0);
    pFilterLayout->setHorizontalSpacing(12);
    pFilterLayout->setVerticalSpacing(4);
    auto* pPeriods = new QHBoxLayout();
    pPeriods->setSpacing(14);
    labFilterTit = Named(new QLabel(pnlFilter), "labFilterTit");
    QFont fntBold = labFilterTit->font();
    fntBold.setBold(true);
    labFilterTit->setFont(fntBold);
    pPeriods->addWidget(labFilterTit);
    optFilterToday = Named(new QRadioButton(pnlFilter), "optFilterToday");
    optFilterYesterday = Named(new QRadioButton(pnlFilter), "optFilterYesterday");
    optFilterWeek = Named(new QRadioButton(pnlFilter), "optFilterWeek");
    optFilterMonth = Named(new QRadioButton(pnlFilter), "optFilterMonth");
    optFilterYear = Named(new QRadioButton(pnlFilter), "optFilterYear");
    optFilterAll = Named(new QRadioButton(pnlFilter), "optFilterAll");
    for (QRadioButton* pOption : PeriodButtons())
        pPeriods->addWidget(pOption);
    pPeriods->addSpacing(10);
    btnUpdateStats = Named(new QPushButton(pnlFilter), "btnUpdateStats");
    btnUpdateStats->setIcon(ilMain.value(13));
    btnUpdateStats->setMinimumWidth(90);
    pPeriods->addWidget(btnUpdateStats);
    pPeriods->addStretch(1);
    // The row of period buttons spans both grid columns, above the info and timing labels.
    pFilterLayout->addLayout(pPeriods, 0, 0, 1, 2);
    labStatsInfo = Named(new QLabel(pnlFilter), "labStatsInfo");
    labStatsInfo->setTextFormat(Qt::PlainText);
    labStatsInfo->setFont(fntBold);
    labCalcTime = Named(new QLabel(pnlFilter), "labCalcTime");
    labCalcTime->setTextFormat(Qt::PlainText);
    labCalcTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The placeholder text role draws the timing label in the palette's dimmer text colour.
    labCalcTime->setForegroundRole(QPalette::PlaceholderText);
    // An empty label still holds its line, so the list does not jump when a run fills it.
    labStatsInfo->setMinimumHeight(labStatsInfo->fontMetrics().height());
    pFilterLayout->addWidget(labStatsInfo, 1, 0);
    pFilterLayout->addWidget(labCalcTime, 1, 1);
    // Equal stretch on both columns splits the row in half between the info label and the timing
    // label.
    pFilterLayout->setColumnStretch(0, 1);
    pFilterLayout->setColumnStretch(1, 1);
    pStatsLayout->addWidget(pnlFilter);

    auto* pResults = new QHBoxLayout();
    pResults->setSpacing(6);
    lvStats = MakeListView(tbshtStats, "lvStats", pFollower);
    // A fixed width of 322 holds the two visible columns, 180 plus 120 is 300, with 22 pixels left
    // for the frame and a scroll bar.
    lvStats->setFixedWidth(322);
    // The model starts with no rows and three columns. Its parent is the list view, so it is
    // destroyed along with the view.
    lvStatsModel = Named(new QStandardItemModel(0, 3, lvStats), "lvStatsModel");
    lvStats->setModel(lvStatsModel);
    // Header alignment is stored in the model's header data, using the text alignment role: the
    // first column is left-aligned and the other two are centred.
    lvStatsModel->setHeaderData(0, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    lvStatsModel->setHeaderData(1, Qt::Horizontal, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    lvStatsModel->setHeaderData(2, Qt::Horizontal, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    lvStats->setColumnWidth(0, 180);
    lvStats->setColumnWidth(2, 120);
    lvStats->setColumnHidden(1, true); // the seconds, kept for sorting
    pResults->addWidget(lvStats);
    // The two charts share the place right of the list; one shows at a time.
    chartStatsPie = MakeChartView(tbshtStats, "chartStatsPie", pFollower);
    chartStatsBars = MakeChartView(tbshtStats, "chartStatsBars", pFollower);
    chartStatsBars->hide();
    pResults->addWidget(chartStatsPie, 1);
    pResults->addWidget(chartStatsBars, 1);
    pStatsLayout->addLayout(pResults, 1);
    pbCalcStats = Named(new QProgressBar(tbshtStats), "pbCalcStats");
    // A range of 0 to 100 reads as a percentage; the bar has no text and stays hidden until shown.
    pbCalcStats->setRange(0, 100);
    pbCalcStats->setValue(0);
    pbCalcStats->setTextVisible(false);
    pbCalcStats->setFixedHeight(14);
    pbCalcStats->hide(); // shown while statistics are computed
    pStatsLayout->addWidget(pbCalcStats);
    pgMain->addTab(tbshtStats, QString());
    // Stretch 1 gives the page area all the spare height of the client area, while the title panel
    // and search bar keep their natural heights.
    pClientLayout->addWidget(pgMain, 1);

    // Search bar.
    pnlSearch = Named(new QWidget(pClient), "pnlSearch");
    auto* pSearchLayout = new QHBoxLayout(pnlSearch);
    pSearchLayout->setContentsMargins(2, 2, 2, 2);
    pSearchLayout->setSpacing(8);
    imgCloseSearch = Named(new QLabel(pnlSearch), "imgCloseSearch");
    imgCloseSearch->setFixedSize(16, 16);
    imgCloseSearch->setPixmap(mainicons::CloseSearch());
    // The close picture is a label, not a button; the pointing-hand cursor marks it as clickable.
    imgCloseSearch->setCursor(Qt::PointingHandCursor);
    labedtSearchLabel = Named(new QLabel(pnlSearch), "labedtSearchLabel");
    labedtSearch = Named(new QLineEdit(pnlSearch), "labedtSearch");
    labedtSearch->setClearButtonEnabled(false);
    labedtSearch->setMinimumWidth(260);
    // The buddy links the label to the edit, so a mnemonic in the label's text would move focus to
    // the edit.
    labedtSearchLabel->setBuddy(labedtSearch);
    btnFind = Named(new QPushButton(pnlSearch), "btnFind");
    btnFind->setIcon(ilMain.value(23));
    // The Find button starts disabled.
    btnFind->setEnabled(false);
    pSearchLayout->addWidget(imgCloseSearch);
    pSearchLayout->addWidget(labedtSearchLabel);
    // The edit and the trailing stretch both have stretch 1, so they split the spare width equally
    // and the edit does not fill the whole bar.
    pSearchLayout->addWidget(labedtSearch, 1);
    pSearchLayout->addWidget(btnFind);
    pSearchLayout->addStretch(1);
    // The search bar starts hidden. The checkable Find action and tool button track whether it is
    // showing.
    pnlSearch->hide();
    pClientLayout->addWidget(pnlSearch);

    // Status bar: monitoring state, rows shown, lines in the log.
    statusBar()->setObjectName(QStringLiteral("sbMain"));
    // Three panels are made: the first two are fixed at 200 pixels, and the third stretches over
    // the rest of the bar. They are named sbMain0 to sbMain2, and their position in the list
    // matches that number.
    for (int i = 0; i < 3; ++i) {
        auto* pPanel = new QLabel(statusBar());
        pPanel->setObjectName(QStringLiteral("sbMain%1").arg(i));
        pPanel->setTextFormat(Qt::PlainText);
        pPanel->setContentsMargins(4, 0, 4, 0);
        if (i < 2) {
            pPanel->setFixedWidth(200);
            statusBar()->addWidget(pPanel);
        } else {
            pPanel->setMinimumWidth(50);
            statusBar()->addWidget(pPanel, 1);
        }
        sbMain.append(pPanel);
    }

    // The window cannot be made smaller than 760 by 550, and it opens at the client size of 934 by
    // 563.
    setMinimumSize(760, 550);
    resize(kClientWidth, kClientHeight);
    // screen() can return null, in which case the window stays where it is. Otherwise the window's
    // centre is moved onto the centre of the available area. For a 1920 by 1040 area at the
    // origin, the centre (959, 519) minus the rect centre (466, 281) moves the window to (493,
    // 238).
    if (const QScreen* pScreen = screen())
        move(pScreen->availableGeometry().center() - rect().center());
}

// Returns seven header titles in column order; the sixth entry is an empty string.
QStringList TFormMain::LogColumnTitles()
{
    return {QStringLiteral("Application"), QStringLiteral("Path"),       QStringLiteral("Window caption"),
            QStringLiteral("Date"),        QStringLiteral("Start date"), QString(),
            QStringLiteral("Duration")};
}

// Sets every caption, tooltip and label text made by CreateControls. That method must run first,
// since every member used here is dereferenced without a check.
void TFormMain::SetCaptions()
{
    // The texts are UTF-8 literals, turned into QString with fromUtf8.
    const auto set = [](QAction* pAction, const char* szText) { pAction->setText(QString::fromUtf8(szText)); };
    // Tool buttons show their caption as the hint, kept exactly (no stripped dots).
    const auto hint = [](QAction* pAction, const char* szText) {
        pAction->setText(QString::fromUtf8(szText));
        pAction->setToolTip(QString::fromUtf8(szText));
    };

    mnuFile->setTitle(QStringLiteral("File"));
    set(mnuFileControl, "Log applications usage");
    set(mnuFileSaveLog, "Save application log...");
    set(mnuFileSaveStats, "Save statistics...");
    set(mnuFileHideInTray, "Hide in sys-tray");
    set(mnuFileExit1, "Exit");
    mnuView->setTitle(QStringLiteral("Log"));
    set(mnuViewShowDB, "Open application log as text file");
    mnuViewStart->setTitle(QStringLiteral("Go to"));
    set(mnuViewStartToday, "first application of today");
    set(mnuViewStartYesterday, "first applications of yesterday");
    mnuViewLoadApps->setTitle(QStringLiteral("Reload applications"));
    set(mnuViewLast1, "last 1,000 applications");
    set(mnuViewLast3, "last 3,000 applications");
    set(mnuViewLast5, "last 5,000 applications");
    set(mnuViewLast10, "last 10,000 applications");
    set(mnuViewAll, "all applications");
    set(mnuViewBackupDB, "Backup application log");
    set(mnuViewResetDB, "Reset application log");
    set(mnuViewDeleteDB, "Delete application log");
    set(mnuViewFind, "Find in application log...");
    mnuTools->setTitle(QStringLiteral("Tools"));
    set(mnuToolsAlwaysOnTop, "Always on top");
    set(mnuToolsOptions, "Options...");
    set(mnuToolsCheckUpdates, "Check for updates...");
    mnuHelp->setTitle(QStringLiteral("?"));
    set(mnuHelpBugReport, "Bug reporting...");
    set(mnuHelpAbout, "About...");

    set(pmnuTrayRestore, "Restore");
    set(pmnuTrayHide, "Hide in sys-tray");
    set(pmnuTrayControl, "Log applications usage");
    // The tray's update action copies the Tools menu text rather than repeating it, so this line
    // must stay after that action's text is set.
    pmnuTrayCheckUpdates->setText(mnuToolsCheckUpdates->text());
    set(pmnuTrayAbout, "About...");
    set(pmnuTrayExit, "Exit");
    set(pmnuSaveLog, "Save application log...");
    set(pmnuUpdateStats, "Update statistics");
    set(pmnuSaveStats, "Save statistics...");
    set(pmnuChartPie, "Cake graph");
    set(pmnuChartBars, "Bar graph");

    // The control button's text differs from the menu's "Log applications usage", and it also
    // serves as the button's tooltip.
    hint(tbbtnControl, "Start logging");
    hint(tbbtnHide, "Hide in sys-tray");
    hint(tbbtnSaveLog, "Save application log...");
    hint(tbbtnSaveStats, "Save statistics...");
    hint(tbbtnGoToday, "Go to first application of today");
    hint(tbbtnGoYesterday, "Go to first applications of yesterday");
    hint(tbbtnViewReg, "Open application log as text file");
    hint(tbbtnLogBackup, "Backup application log");
    hint(tbbtnFind, "Find in application log");
    hint(tbbtnOptions, "Options...");
    hint(tbbtnUpdates, "Check for updates...");
    hint(tbbtnInfo, "About...");
    hint(tbbtnExit, "Exit");

    // The middle header is left empty, to match the hidden seconds column.
    lvStatsModel->setHorizontalHeaderLabels({QStringLiteral("Application"), QString(), QStringLiteral("Duration")});

    // The one application title is used both for the window caption and for the large title label.
    const QString strTitle = objGlobal->AppTitle();
    setWindowTitle(strTitle);
    labTitle->setText(strTitle);
    // The description label wraps, so the long text flows over the height that the title panel
    // leaves it.
    labDescr->setText(QStringLiteral(
        "This utility will allow you to keep under control the time spent using your computer. \r\nWorking time "
        "will not only be timed automatically for every application, but even for every opened window. A log will "
        "allow you to see all the applications that have been executed and statistics will show which was the "
        "most time-consuming task, giving you the possibility to check all the displayed windows and all the "
        "visited web sites too."));
    // Only the first status panel gets a starting text; the other two stay empty.
    sbMain[0]->setText(QStringLiteral("Log inactive"));

    // Tabs are found by page through indexOf rather than by a fixed index, so reordering the pages
    // does not mix up the captions.
    pgMain->setTabText(pgMain->indexOf(tbshtLog), QStringLiteral(" Application log "));
    pgMain->setTabText(pgMain->indexOf(tbshtStats), QStringLiteral(" Statistics "));
    labFilterTit->setText(QStringLiteral("Filter:"));
    optFilterToday->setText(QStringLiteral("today"));
    optFilterYesterday->setText(QStringLiteral("yesterday"));
    optFilterWeek->setText(QStringLiteral("week"));
    optFilterMonth->setText(QStringLiteral("month"));
    optFilterYear->setText(QStringLiteral("year"));
    // The option for no period filter is captioned "none".
    optFilterAll->setText(QStringLiteral("none"));
    // The info label is cleared, but its minimum height still keeps its line in the layout.
    labStatsInfo->setText(QString());
    btnUpdateStats->setText(QStringLiteral("Update"));
    labedtSearchLabel->setText(QStringLiteral("Find in application log:"));
    btnFind->setText(QStringLiteral("Find"));
    imgCloseSearch->setToolTip(QStringLiteral("Close search"));
}
