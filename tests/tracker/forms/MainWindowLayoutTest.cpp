// The main window's controls: names, texts, shortcuts, images, sizes and the
// pictures the window and the log list use.
#include "ScopedGlobal.h"

#include "MainIcons.h"
#include "frmMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>

using namespace testing_support;

// Pictures are compared whole; a failure names their size rather than dumping bytes.
static void PrintTo(const QImage& img, std::ostream* pOut)
{
    *pOut << "QImage " << img.width() << "x" << img.height();
}

namespace {

class MainWindowLayout : public ::testing::Test {
protected:
    ScopedGlobal global;
    TFormMain form;
};

// Renders the icon as a square pixmap of intSize pixels and converts it to ARGB32, so pictures
// from different icons end up in one format and QImage equality compares their pixels; a null icon
// yields a null image.
QImage Pixels(const QIcon& icon, int intSize)
{
    return icon.pixmap(intSize).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The texts of a menu's entries in order, "-" for a separator.
QStringList Entries(const QList<QAction*>& actions)
{
    // Separators become "-" so a menu's layout can be compared as one string list, e.g. {"Exit",
    // "-", "About..."}, instead of checking entries one at a time.
    QStringList list;
    for (const QAction* pAction : actions)
        list << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    return list;
}

// Counts the positions whose pixel values differ, walking a's width and height only, so callers
// pass two images of the same size; two 16x16 pictures that differ in 100 pixels give 100.
int DifferingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

TEST_F(MainWindowLayout, MenuAndToolItemsHaveTheirTextsShortcutsAndImages)
{
    // One row per QAction member of the form, reached through a pointer to member, so a single
    // loop checks every menu item, pop-up item and tool button the same way.
    struct Row {
        QAction* TFormMain::*pMember;
        const char* szName;
        const char* szText; // nullptr: the monitoring switch's text, which follows its state
        const char* szKeys;
        int intImage; // -1: none; kSwitch: the switch's image, 8 or 9 by state
        bool fCheckable;
    };
    // The value -2 keeps the switch case apart from -1, which means the action must have no icon
    // at all.
    constexpr int kSwitch = -2;
    const Row rows[] = {
        {&TFormMain::mnuFileControl, "mnuFileControl", nullptr, "F12", kSwitch, false},
        {&TFormMain::mnuFileSaveLog, "mnuFileSaveLog", "Save application log...", "Ctrl+S", 3, false},
        {&TFormMain::mnuFileSaveStats, "mnuFileSaveStats", "Save statistics...", "Ctrl+T", 11, false},
        {&TFormMain::mnuFileHideInTray, "mnuFileHideInTray", "Hide in sys-tray", "Esc", 1, false},
        {&TFormMain::mnuFileExit1, "mnuFileExit1", "Exit", "", -1, false},
        {&TFormMain::mnuViewShowDB, "mnuViewShowDB", "Open application log as text file", "F5", 6, false},
        {&TFormMain::mnuViewStartToday, "mnuViewStartToday", "first application of today", "F9", 10, false},
        {&TFormMain::mnuViewStartYesterday, "mnuViewStartYesterday", "first applications of yesterday", "F10", 12,
         false},
        {&TFormMain::mnuViewLast1, "mnuViewLast1", "last 1,000 applications", "", -1, false},
        {&TFormMain::mnuViewLast3, "mnuViewLast3", "last 3,000 applications", "", -1, false},
        {&TFormMain::mnuViewLast5, "mnuViewLast5", "last 5,000 applications", "", -1, false},
        {&TFormMain::mnuViewLast10, "mnuViewLast10", "last 10,000 applications", "", -1, false},
        {&TFormMain::mnuViewAll, "mnuViewAll", "all applications", "", -1, false},
        {&TFormMain::mnuViewBackupDB, "mnuViewBackupDB", "Backup application log", "F8", 18, false},
        {&TFormMain::mnuViewResetDB, "mnuViewResetDB", "Reset application log", "", 21, false},
        {&TFormMain::mnuViewDeleteDB, "mnuViewDeleteDB", "Delete application log", "", 19, false},
        {&TFormMain::mnuViewFind, "mnuViewFind", "Find in application log...", "Ctrl+F", -1, true},
        {&TFormMain::mnuToolsAlwaysOnTop, "mnuToolsAlwaysOnTop", "Always on top", "", -1, true},
        {&TFormMain::mnuToolsOptions, "mnuToolsOptions", "Options...", "Ctrl+O", 16, false},
        {&TFormMain::mnuToolsCheckUpdates, "mnuToolsCheckUpdates", "Check for updates...", "", 17, false},
        {&TFormMain::mnuHelpBugReport, "mnuHelpBugReport", "Bug reporting...", "", 22, false},
        {&TFormMain::mnuHelpAbout, "mnuHelpAbout", "About...", "F1", 7, false},
        {&TFormMain::pmnuTrayRestore, "pmnuTrayRestore", "Restore", "", 2, false},
        {&TFormMain::pmnuTrayHide, "pmnuTrayHide", "Hide in sys-tray", "", 1, false},
        {&TFormMain::pmnuTrayControl, "pmnuTrayControl", nullptr, "", kSwitch, false},
        {&TFormMain::pmnuTrayCheckUpdates, "pmnuTrayCheckUpdates", "Check for updates...", "", 17, false},
        {&TFormMain::pmnuTrayAbout, "pmnuTrayAbout", "About...", "", 7, false},
        {&TFormMain::pmnuTrayExit, "pmnuTrayExit", "Exit", "", -1, false},
        {&TFormMain::pmnuSaveLog, "pmnuSaveLog", "Save application log...", "", 3, false},
        {&TFormMain::pmnuUpdateStats, "pmnuUpdateStats", "Update statistics", "", 13, false},
        {&TFormMain::pmnuSaveStats, "pmnuSaveStats", "Save statistics...", "", 11, false},
        {&TFormMain::pmnuChartPie, "pmnuChartPie", "Cake graph", "", 15, false},
        {&TFormMain::pmnuChartBars, "pmnuChartBars", "Bar graph", "", 14, false},
        // Tool buttons: the hint is the text and the tool tip, dots included.
        {&TFormMain::tbbtnControl, "tbbtnControl", nullptr, "", kSwitch, false},
        {&TFormMain::tbbtnHide, "tbbtnHide", "Hide in sys-tray", "", 1, false},
        {&TFormMain::tbbtnSaveLog, "tbbtnSaveLog", "Save application log...", "", 3, false},
        {&TFormMain::tbbtnSaveStats, "tbbtnSaveStats", "Save statistics...", "", 11, false},
        {&TFormMain::tbbtnGoToday, "tbbtnGoToday", "Go to first application of today", "", 10, false},
        {&TFormMain::tbbtnGoYesterday, "tbbtnGoYesterday", "Go to first applications of yesterday", "", 12, false},
        {&TFormMain::tbbtnViewReg, "tbbtnViewReg", "Open application log as text file", "", 6, false},
        {&TFormMain::tbbtnLogBackup, "tbbtnLogBackup", "Backup application log", "", 18, false},
        {&TFormMain::tbbtnFind, "tbbtnFind", "Find in application log", "", 23, true},
        {&TFormMain::tbbtnOptions, "tbbtnOptions", "Options...", "", 16, false},
        {&TFormMain::tbbtnUpdates, "tbbtnUpdates", "Check for updates...", "", 17, false},
        {&TFormMain::tbbtnInfo, "tbbtnInfo", "About...", "", 7, false},
        {&TFormMain::tbbtnExit, "tbbtnExit", "Exit", "", 0, false},
    };
    // The table's highest image index is 23, so this bound keeps every form.ilMain lookup below in
    // range; an ASSERT stops the test rather than reading past the list.
    ASSERT_EQ(form.ilMain.size(), 24);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // Dereferences the pointer to member on this fixture's form; a member still null fails the
        // row before any of its properties are read.
        const QAction* pAction = form.*row.pMember;
        ASSERT_NE(pAction, nullptr);
        EXPECT_EQ(pAction->objectName(), QLatin1String(row.szName));
        // A row with a null text only demands a non-empty text, because the switch's wording
        // depends on whether monitoring is on when the form is built.
        if (row.szText) {
            EXPECT_EQ(pAction->text(), QLatin1String(row.szText));
        } else {
            EXPECT_FALSE(pAction->text().isEmpty());
        }
        // PortableText gives the same spelling, such as "Ctrl+S" or "F12", on every platform; an
        // action with no shortcut prints as the empty string.
        EXPECT_EQ(pAction->shortcut().toString(QKeySequence::PortableText), QLatin1String(row.szKeys));
        EXPECT_EQ(pAction->isCheckable(), row.fCheckable);
        const QImage icon = Pixels(pAction->icon(), 16);
        // Every switch action (menu, tray and tool button) must show the same picture as
        // tbbtnControl, and that picture must be image 8 or 9, whichever the current state
        // selects.
        if (row.intImage == kSwitch) {
            EXPECT_EQ(icon, Pixels(form.tbbtnControl->icon(), 16));
            EXPECT_TRUE(icon == Pixels(form.ilMain[8], 16) || icon == Pixels(form.ilMain[9], 16));
        } else if (row.intImage < 0) {
            // Checks that the icon is null rather than comparing pixels, because a blank but
            // non-null icon would still take space in a menu.
            EXPECT_TRUE(pAction->icon().isNull());
        } else {
            EXPECT_EQ(icon, Pixels(form.ilMain[row.intImage], 16));
        }
        // Only the tool buttons are held to a tool tip equal to their text; menu items are free to
        // have other tips.
        if (QByteArray(row.szName).startsWith("tbbtn")) {
            EXPECT_EQ(pAction->toolTip(), pAction->text());
        }
    }
    // The tool bar has its own actions, so changing a button never changes a menu item.
    for (QAction* pAction : form.tbMain->actions())
        EXPECT_TRUE(pAction->isSeparator() || pAction->objectName().startsWith(QLatin1String("tbbtn")))
            << pAction->objectName().toStdString();
}

TEST_F(MainWindowLayout, MenusHoldTheirItemsInOrderWithSeparators)
{
    // The menu bar's entries are its four top-level menu titles, compared by text in order.
    EXPECT_EQ(form.menuBar()->objectName(), QLatin1String("mnuMain"));
    EXPECT_EQ(Entries(form.menuBar()->actions()), QStringList({"File", "Log", "Tools", "?"}));

    struct Row {
        QMenu* TFormMain::*pMember;
        const char* szName;
        QStringList entries;
    };
    // The two switch entries take their expected text from the form itself, since that text
    // follows the monitoring state and cannot be written here.
    const Row rows[] = {
        {&TFormMain::mnuFile,
         "mnuFile",
         {form.mnuFileControl->text(), "-", "Save application log...", "Save statistics...", "-", "Hide in sys-tray",
          "Exit"}},
        {&TFormMain::mnuView,
         "mnuView",
         {"Open application log as text file", "-", "Go to", "-", "Reload applications", "-",
          "Backup application log", "Reset application log", "Delete application log", "-",
          "Find in application log..."}},
        {&TFormMain::mnuViewStart, "mnuViewStart", {"first application of today", "first applications of yesterday"}},
        {&TFormMain::mnuViewLoadApps,
         "mnuViewLoadApps",
         {"last 1,000 applications", "last 3,000 applications", "last 5,000 applications",
          "last 10,000 applications", "all applications"}},
        {&TFormMain::mnuTools, "mnuTools", {"Always on top", "Options...", "-", "Check for updates..."}},
        {&TFormMain::mnuHelp, "mnuHelp", {"Bug reporting...", "-", "About..."}},
        {&TFormMain::pmnuTray,
         "pmnuTray",
         {"Restore", "Hide in sys-tray", "-", form.pmnuTrayControl->text(), "-", "Check for updates...", "About...", "-",
          "Exit"}},
        {&TFormMain::pmnuLog, "pmnuLog", {"Save application log..."}},
        {&TFormMain::pmnuStats, "pmnuStats", {"Update statistics", "Save statistics..."}},
        {&TFormMain::pmnuChart, "pmnuChart", {"Cake graph", "Bar graph"}},
    };
    // Every menu and pop-up is checked by name, by its entries in order, and for being hidden
    // while the form is being built.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        const QMenu* pMenu = form.*row.pMember;
        ASSERT_NE(pMenu, nullptr);
        EXPECT_EQ(pMenu->objectName(), QLatin1String(row.szName));
        EXPECT_EQ(Entries(pMenu->actions()), row.entries);
        EXPECT_FALSE(pMenu->isVisible());
    }
    // The submenus are the entries of the Log menu, the "Go to" one with its image.
    EXPECT_EQ(form.mnuView->actions()[2], form.mnuViewStart->menuAction());
    EXPECT_EQ(form.mnuView->actions()[4], form.mnuViewLoadApps->menuAction());
    // Image 20 is the "Go to" submenu's picture; the "Reload applications" submenu has a null
    // icon.
    EXPECT_EQ(Pixels(form.mnuViewStart->icon(), 16), Pixels(form.ilMain[20], 16));
    EXPECT_TRUE(form.mnuViewLoadApps->icon().isNull());
}

TEST_F(MainWindowLayout, ToolBarButtonsInOrderAt25Pixels)
{
    // Same separator convention as Entries, but using object names, since tool buttons are
    // identified by name rather than by their hint text.
    QStringList names;
    for (QAction* pAction : form.tbMain->actions())
        names << (pAction->isSeparator() ? QStringLiteral("-") : pAction->objectName());
    EXPECT_EQ(names, QStringList({"tbbtnControl", "tbbtnHide", "-", "tbbtnSaveLog", "tbbtnSaveStats", "-",
                                  "tbbtnGoToday", "tbbtnGoYesterday", "tbbtnViewReg", "tbbtnLogBackup", "tbbtnFind",
                                  "-", "tbbtnOptions", "tbbtnUpdates", "tbbtnInfo", "-", "tbbtnExit"}));
    // A fixed tool bar keeps the button order checked above from being rearranged by the user.
    EXPECT_FALSE(form.tbMain->isMovable());

    // The window is shown and pending events run, so the tool bar lays out its buttons and their
    // geometry and visibility become real.
    form.show();
    QCoreApplication::processEvents();
    // Both start at -1: intTop is taken from the first button, and any x of 0 or more is greater
    // than -1, so the first button passes the ordering check.
    int intTop = -1, intRight = -1;
    for (QAction* pAction : form.tbMain->actions()) {
        if (pAction->isSeparator())
            continue;
        SCOPED_TRACE(pAction->objectName().toStdString());
        const QWidget* pButton = form.tbMain->widgetForAction(pAction);
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->size(), QSize(25, 25));
        // All on one row, left to right, none pushed into an overflow menu.
        EXPECT_TRUE(pButton->isVisible());
        if (intTop < 0)
            intTop = pButton->y();
        EXPECT_EQ(pButton->y(), intTop);
        // Each button must begin strictly right of the previous button's right edge, which rules
        // out overlap and any wrap to a second row.
        EXPECT_GT(pButton->x(), intRight);
        intRight = pButton->geometry().right();
        const QSize icon = form.tbMain->iconSize();
        // The icon must be at least 16 pixels and at most 19, leaving six pixels of the 25-pixel
        // button for its frame and padding.
        EXPECT_LE(icon.width(), 25 - 6);
        EXPECT_GE(icon.width(), 16);
    }
}

TEST_F(MainWindowLayout, ListsAreReadOnlyWholeRowReports)
{
    // Rows of the log list are selected together for removal.
    EXPECT_EQ(form.lvLog->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The statistics list allows only one selected row at a time.
    EXPECT_EQ(form.lvStats->selectionMode(), QAbstractItemView::SingleSelection);
    for (QTreeView* pList : {form.lvLog, form.lvStats}) {
        SCOPED_TRACE(pList->objectName().toStdString());
        // Both lists are flat reports: no root decoration, equal row heights, whole rows selected,
        // no editing and no sortable headers.
        EXPECT_FALSE(pList->rootIsDecorated());
        EXPECT_TRUE(pList->uniformRowHeights());
        EXPECT_EQ(pList->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(pList->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(pList->header()->sectionsClickable());
        EXPECT_EQ(pList->iconSize(), QSize(16, 16));
        // With a custom policy, the right-click menus have to come from a signal handler rather
        // than from the lists' own actions.
        EXPECT_EQ(pList->contextMenuPolicy(), Qt::CustomContextMenu);
        // An inactive highlight equal to the active one keeps a selected row looking the same when
        // focus moves elsewhere.
        EXPECT_EQ(pList->palette().color(QPalette::Inactive, QPalette::Highlight),
                  pList->palette().color(QPalette::Active, QPalette::Highlight));
    }
}

TEST_F(MainWindowLayout, SelectionStaysVisibleWithoutFocusAfterAPaletteChange)
{
    // The style cycle swaps the application palette; a palette whose inactive
    // highlight differs must not make the selection fade when the list loses focus.
    const QPalette old = QApplication::palette();
    // The test palette gives active and inactive highlights clearly different colours, so a list
    // that simply inherited it would fail the checks below.
    QPalette pal = old;
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(0x12, 0x34, 0x56));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xcc, 0xcc, 0xcc));
    pal.setColor(QPalette::Active, QPalette::HighlightedText, QColor(0xfe, 0xfe, 0xfe));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0x10, 0x10, 0x10));
    // Processing events after the change delivers the palette change to the form, giving it the
    // chance to recolour its lists before they are inspected.
    QApplication::setPalette(pal);
    QCoreApplication::processEvents();
    for (QTreeView* pList : {form.lvLog, form.lvStats}) {
        SCOPED_TRACE(pList->objectName().toStdString());
        // The lists' inactive colours must equal the new active ones (0x123456 and 0xfefefe), not
        // the 0xcccccc and 0x101010 set as inactive.
        EXPECT_EQ(pList->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(pList->palette().color(QPalette::Inactive, QPalette::HighlightedText), QColor(0xfe, 0xfe, 0xfe));
    }
    // The application palette is shared by every test, so it is restored; EXPECT failures do not
    // return early, so this line always runs.
    QApplication::setPalette(old);
}

TEST_F(MainWindowLayout, ChartsFollowALightOrDarkPalette)
{
    // A dark Window colour with a light WindowText is what the charts are expected to treat as a
    // dark palette.
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::Window, QColor(0x2b, 0x30, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xe4, 0xe7, 0xea));
    const QPalette old = QApplication::palette();
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    for (QChartView* pView : {form.chartStatsPie, form.chartStatsBars}) {
        SCOPED_TRACE(pView->objectName().toStdString());
        // Both charts switch to the dark theme, and the legend text takes the palette's WindowText
        // colour.
        EXPECT_EQ(pView->chart()->theme(), QChart::ChartThemeDark);
        EXPECT_EQ(pView->chart()->legend()->labelColor(), QColor(0xe4, 0xe7, 0xea));
    }
    // After the original palette returns and its change event is handled, the pie chart must be
    // back on the light theme.
    QApplication::setPalette(old);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.chartStatsPie->chart()->theme(), QChart::ChartThemeLight);
}

TEST_F(MainWindowLayout, ColumnsOfBothLists)
{
    // The log list's titles come from a static function, so no form instance is needed; the sixth
    // title is empty.
    EXPECT_EQ(TFormMain::LogColumnTitles(),
              QStringList({"Application", "Path", "Window caption", "Date", "Start date", "", "Duration"}));

    // The statistics list must show the form's own model, so headers read from lvStatsModel are
    // the ones on screen.
    ASSERT_EQ(form.lvStats->model(), form.lvStatsModel);
    ASSERT_EQ(form.lvStatsModel->columnCount(), 3);
    struct Col {
        const char* szTitle;
        int intWidth;
        Qt::Alignment align;
    };
    // The middle column has an empty title and zero width, so it exists in the model without
    // taking room in the list.
    const Col cols[] = {{"Application", 180, Qt::AlignLeft | Qt::AlignVCenter},
                        {"", 0, Qt::AlignCenter},
                        {"Duration", 120, Qt::AlignCenter}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form.lvStatsModel->headerData(i, Qt::Horizontal).toString(), QLatin1String(cols[i].szTitle));
        EXPECT_EQ(form.lvStats->columnWidth(i), cols[i].intWidth);
        // The alignment is stored as an int under TextAlignmentRole and converted back to
        // Qt::Alignment before comparison.
        EXPECT_EQ(Qt::Alignment(form.lvStatsModel->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt()),
                  cols[i].align);
    }
    // The last column keeps its width instead of stretching over the list.
    EXPECT_FALSE(form.lvStats->header()->stretchLastSection());
    EXPECT_FALSE(form.lvLog->header()->stretchLastSection());
}

TEST_F(MainWindowLayout, PagesFiltersAndLabelsHaveTheirTexts)
{
    ASSERT_EQ(form.pgMain->count(), 2);
    EXPECT_EQ(form.pgMain->widget(0), form.tbshtLog);
    EXPECT_EQ(form.pgMain->widget(1), form.tbshtStats);
    // The tab titles carry a leading and a trailing space, and the comparison includes them.
    EXPECT_EQ(form.pgMain->tabText(0), QStringLiteral(" Application log "));
    EXPECT_EQ(form.pgMain->tabText(1), QStringLiteral(" Statistics "));

    // Each filter button is paired with its label; the one that shows everything reads "none", and
    // all six must sit directly on pnlFilter.
    const std::pair<QRadioButton*, const char*> filters[] = {
        {form.optFilterToday, "today"}, {form.optFilterYesterday, "yesterday"}, {form.optFilterWeek, "week"},
        {form.optFilterMonth, "month"}, {form.optFilterYear, "year"},           {form.optFilterAll, "none"}};
    for (const auto& [pOption, szText] : filters) {
        EXPECT_EQ(pOption->text(), QLatin1String(szText));
        EXPECT_EQ(pOption->parentWidget(), form.pnlFilter);
    }

    // The expected title comes from objGlobal at run time; an empty title would let the startsWith
    // check below pass for any text, so it is rejected first.
    const QString strTitle = objGlobal->AppTitle();
    ASSERT_FALSE(strTitle.isEmpty());
    // Actual and expected strings are paired in one table; the description text contains a literal
    // \r\n after its first sentence.
    const std::pair<QString, QString> texts[] = {
        {form.windowTitle(), strTitle},
        {form.labDescr->text(),
         "This utility will allow you to keep under control the time spent using your computer. \r\nWorking time "
         "will not only be timed automatically for every application, but even for every opened window. A log "
         "will allow you to see all the applications that have been executed and statistics will show which was "
         "the most time-consuming task, giving you the possibility to check all the displayed windows and all the "
         "visited web sites too."},
        {form.labFilterTit->text(), "Filter:"},
        {form.labStatsInfo->text(), ""},
        {form.btnUpdateStats->text(), "Update"},
        {form.labedtSearchLabel->text(), "Find in application log:"},
        {form.btnFind->text(), "Find"},
        {form.imgCloseSearch->toolTip(), "Close search"},
    };
    for (const auto& [strActual, strExpected] : texts)
        EXPECT_EQ(strActual, strExpected);
    // The version may follow the title, as the settings say.
    EXPECT_TRUE(form.labTitle->text().startsWith(strTitle)) << form.labTitle->text().toStdString();
    EXPECT_TRUE(form.labTitle->font().bold());
    EXPECT_TRUE(form.labDescr->wordWrap());
    // The search label is the line edit's buddy, so its mnemonic moves focus to the search field.
    EXPECT_EQ(form.labedtSearchLabel->buddy(), form.labedtSearch);
}

TEST_F(MainWindowLayout, SizesAndStartState)
{
    // The default size must survive show(), which is when the layout could otherwise grow the
    // window past 934x563.
    EXPECT_EQ(form.minimumSize(), QSize(760, 550));
    EXPECT_EQ(form.size(), QSize(934, 563));
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.size(), QSize(934, 563));

    EXPECT_EQ(form.pnlTitle->height(), 152);
    EXPECT_EQ(form.imgMainCont->size(), QSize(128, 128));
    EXPECT_LT(form.imgMainCont->geometry().right(), form.labTitle->geometry().left());
    EXPECT_EQ(form.imgMainOn.size(), QSize(128, 128));
    EXPECT_EQ(form.imgMainOff.size(), QSize(128, 128));
    EXPECT_EQ(form.imgCloseSearch->size(), QSize(16, 16));
    // Both tabs have the same fixed size of 160x25 pixels.
    for (int i = 0; i < form.pgMain->count(); ++i)
        EXPECT_EQ(form.pgMain->tabBar()->tabRect(i).size(), QSize(160, 25)) << i;
    // Switching to the statistics page lets its widgets be laid out, so their widths and positions
    // are valid only after this and the event pass.
    form.ShowPage(form.tbshtStats);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.lvStats->width(), 322);
    // The statistics list starts at the same x as the filter panel, and the pie chart lies
    // entirely to its right.
    EXPECT_EQ(form.lvStats->x(), form.pnlFilter->x());
    EXPECT_GT(form.chartStatsPie->x(), form.lvStats->geometry().right());
    EXPECT_GT(form.chartStatsPie->width(), form.lvStats->width()); // the charts take the rest

    // Three status bar panels: the first two fixed at 200 pixels, the last at least 50, all
    // parented directly to the status bar.
    ASSERT_EQ(form.sbMain.size(), 3);
    EXPECT_EQ(form.sbMain[0]->width(), 200);
    EXPECT_EQ(form.sbMain[1]->width(), 200);
    EXPECT_GE(form.sbMain[2]->width(), 50);
    for (QLabel* pPanel : form.sbMain)
        EXPECT_EQ(pPanel->parentWidget(), form.statusBar());

    EXPECT_FALSE(form.pnlSearch->isVisible());
    EXPECT_FALSE(form.btnFind->isEnabled());
    // isVisibleTo(&form) tests whether the progress bar would be shown within the window, apart
    // from whether the window itself is shown.
    EXPECT_FALSE(form.pbCalcStats->isVisibleTo(&form));
    // One chart at a time; the pie's legend names the slices.
    EXPECT_TRUE(form.chartStatsPie->isVisibleTo(form.tbshtStats));
    EXPECT_FALSE(form.chartStatsBars->isVisibleTo(form.tbshtStats));
    EXPECT_TRUE(form.chartStatsPie->chart()->legend()->isVisible());
    EXPECT_TRUE(form.chartStatsPie->renderHints().testFlag(QPainter::Antialiasing));
    EXPECT_TRUE(form.chartStatsBars->renderHints().testFlag(QPainter::Antialiasing));
    // The cancel button exists for Esc but is never seen.
    EXPECT_FALSE(form.rect().intersects(
        QRect(form.btnCancelOperation->mapTo(&form, QPoint(0, 0)), form.btnCancelOperation->size())));
}

TEST_F(MainWindowLayout, EveryControlCarriesItsName)
{
    // Each control is paired with the object name it must carry; the status bar is expected to be
    // named "sbMain".
    const std::pair<QObject*, const char*> controls[] = {
        {form.tbMain, "tbMain"},
        {form.pnlTitle, "pnlTitle"},
        {form.imgMainCont, "imgMainCont"},
        {form.labTitle, "labTitle"},
        {form.labDescr, "labDescr"},
        {form.btnCancelOperation, "btnCancelOperation"},
        {form.pgMain, "pgMain"},
        {form.tbshtLog, "tbshtLog"},
        {form.tbshtStats, "tbshtStats"},
        {form.lvLog, "lvLog"},
        {form.pnlFilter, "pnlFilter"},
        {form.labFilterTit, "labFilterTit"},
        {form.optFilterToday, "optFilterToday"},
        {form.optFilterYesterday, "optFilterYesterday"},
        {form.optFilterWeek, "optFilterWeek"},
        {form.optFilterMonth, "optFilterMonth"},
        {form.optFilterYear, "optFilterYear"},
        {form.optFilterAll, "optFilterAll"},
        {form.btnUpdateStats, "btnUpdateStats"},
        {form.labStatsInfo, "labStatsInfo"},
        {form.labCalcTime, "labCalcTime"},
        {form.lvStats, "lvStats"},
        {form.lvStatsModel, "lvStatsModel"},
        {form.chartStatsPie, "chartStatsPie"},
        {form.chartStatsBars, "chartStatsBars"},
        {form.pbCalcStats, "pbCalcStats"},
        {form.pnlSearch, "pnlSearch"},
        {form.imgCloseSearch, "imgCloseSearch"},
        {form.labedtSearchLabel, "labedtSearchLabel"},
        {form.labedtSearch, "labedtSearch"},
        {form.btnFind, "btnFind"},
        {form.statusBar(), "sbMain"},
    };
    for (const auto& [pObject, szName] : controls) {
        ASSERT_NE(pObject, nullptr) << szName;
        EXPECT_EQ(pObject->objectName(), QLatin1String(szName));
        // Owned by the window, so nothing outlives it.
        QObject* pOwner = pObject;
        while (pOwner && pOwner != &form)
            pOwner = pOwner->parent();
        EXPECT_EQ(pOwner, &form) << szName;
        // findChild returns the first match, so this also fails if another child with the same
        // name is found before this control.
        EXPECT_EQ(form.findChild<QObject*>(QLatin1String(szName)), pObject) << szName;
    }
}

TEST_F(MainWindowLayout, ImagesAreDistinctAndTransparentAtTheirCorners)
{
    // Every entry of ilMain must be non-null and render at exactly 16x16.
    ASSERT_EQ(form.ilMain.size(), 24);
    QList<QImage> images;
    for (int i = 0; i < form.ilMain.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(form.ilMain[i].isNull());
        const QImage img = Pixels(form.ilMain[i], 16);
        ASSERT_EQ(img.size(), QSize(16, 16));
        // Drawn on a clear background, so they sit on light and dark bars alike.
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(15, 0)), 0);
        // Each picture is compared with all earlier ones, 276 comparisons for 24 images, and a
        // failure names the earlier index it matches.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(img, images[j]) << "same as image " << j;
        images << img;
    }
}

TEST_F(MainWindowLayout, TrayImagesTellMonitoringApartAtTraySizes)
{
    for (int intSize : {16, 22}) {
        SCOPED_TRACE(intSize);
        // Images 4 and 5 are the tray's off and on pictures, compared at the two tray sizes 16 and
        // 22.
        const QImage off = Pixels(form.ilMain[4], intSize), on = Pixels(form.ilMain[5], intSize);
        ASSERT_EQ(on.size(), QSize(intSize, intSize));
        // Well over a third of the picture changes, not a few pixels of a badge.
        EXPECT_GT(DifferingPixels(on, off), intSize * intSize / 3);
    }
    // The 128-pixel main pictures must differ in more than 5461 of their 16384 pixels.
    EXPECT_GT(DifferingPixels(form.imgMainOn.toImage(), form.imgMainOff.toImage()), 128 * 128 / 3);
    const QImage shown = form.imgMainCont->pixmap().toImage();
    // The picture on display must be exactly one of the two main pictures, whichever state the
    // form starts in.
    EXPECT_TRUE(shown == form.imgMainOn.toImage() || shown == form.imgMainOff.toImage());
}

TEST_F(MainWindowLayout, WindowIconIsTheProgramsIconAtEverySize)
{
    const QIcon icon = form.windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int intSize : {16, 22, 32, 48}) {
        SCOPED_TRACE(intSize);
        // The icon must provide each listed size itself, and at each size its pixels must equal
        // the application icon's.
        EXPECT_TRUE(icon.availableSizes().contains(QSize(intSize, intSize)));
        EXPECT_EQ(Pixels(icon, intSize), Pixels(mainicons::AppIcon(), intSize));
    }
}

TEST(MainWindowLayoutMedia, SessionIconsHold16And32PixelImagesWithAlpha)
{
    // The media folder is found beside the path in HV_HOURVANE_PATH, so this test reads files from
    // disk and builds no form.
    const QString strMedia = QFileInfo(QStringLiteral(HV_HOURVANE_PATH)).absolutePath() + QStringLiteral("/Media/");
    QList<QImage> at16;
    for (const char* szFile : {"winsession_locked.ico", "winsession_unlocked.ico"}) {
        SCOPED_TRACE(szFile);
        const QString strFile = strMedia + QLatin1String(szFile);
        const QIcon icon(strFile);
        ASSERT_FALSE(icon.isNull());
        EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
        EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
        // The reader goes through every image stored in the file; the do-while reads the first
        // image before asking for the next one.
        QImageReader reader(strFile);
        QList<QSize> sizes;
        do {
            const QImage img = reader.read();
            ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
            EXPECT_TRUE(img.hasAlphaChannel());
            // Each stored image must have an alpha channel and a transparent top-left pixel.
            EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
            sizes << img.size();
            // Only the 16-pixel images are kept, one from each file, converted to ARGB32 so the
            // two can be compared pixel by pixel.
            if (img.width() == 16)
                at16 << img.convertToFormat(QImage::Format_ARGB32);
        } while (reader.jumpToNextImage());
        // Each file must hold exactly two images, 16 first and then 32; any extra or missing size
        // fails.
        EXPECT_EQ(sizes, QList<QSize>({QSize(16, 16), QSize(32, 32)}));
    }
    ASSERT_EQ(at16.size(), 2);
    // The locked and unlocked pictures must differ at 16 pixels.
    EXPECT_NE(at16[0], at16[1]);
}

TEST_F(MainWindowLayout, ScreenshotAtDefaultSize)
{
    form.show();
    QCoreApplication::processEvents();
    // grab() renders the shown window into a pixmap that must match the default size.
    const QPixmap shot = form.grab();
    EXPECT_EQ(shot.size(), QSize(934, 563));
    // Bands of the window from top to bottom, none overlapping the next.
    const int intToolBar = form.tbMain->geometry().bottom();
    const int intTitle = form.pnlTitle->mapTo(&form, QPoint(0, 0)).y();
    const int intPages = form.pgMain->mapTo(&form, QPoint(0, 0)).y();
    EXPECT_LT(form.menuBar()->geometry().bottom(), form.tbMain->geometry().top());
    EXPECT_LT(intToolBar, intTitle);
    // Allowing the +1 means each band may end exactly where the next begins, but must never reach
    // into it.
    EXPECT_LT(intTitle + form.pnlTitle->height(), intPages + 1);
    EXPECT_LT(intPages + form.pgMain->height(), form.statusBar()->geometry().top() + 1);
    // The screenshot is written to the system temp folder for inspection; whether the save
    // succeeds is not checked.
    shot.save(QDir::tempPath() + QStringLiteral("/hourvane-main.png"));
}
