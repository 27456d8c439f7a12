// Hourvane's main window: the log list, the statistics, the tool bar and menus,
// the notification-area icon, and the wiring of the monitoring core.
#pragma once

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPixmap>

#include <memory>

class QAction;
class QChartView;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class QTreeView;
class TDBApps;
class TLogListModel;
class TMonitor;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* pParent = nullptr);
    ~TFormMain() override;

    // --- controls (the names the program gives them) ---
    QToolBar* tbMain = nullptr;
    QAction *tbbtnControl = nullptr, *tbbtnHide = nullptr, *tbbtnSaveLog = nullptr, *tbbtnSaveStats = nullptr;
    QAction *tbbtnGoToday = nullptr, *tbbtnGoYesterday = nullptr, *tbbtnViewReg = nullptr, *tbbtnLogBackup = nullptr;
    QAction *tbbtnFind = nullptr, *tbbtnOptions = nullptr, *tbbtnUpdates = nullptr, *tbbtnInfo = nullptr;
    QAction* tbbtnExit = nullptr;

    QMenu *mnuFile = nullptr, *mnuView = nullptr, *mnuViewStart = nullptr, *mnuViewLoadApps = nullptr;
    QMenu *mnuTools = nullptr, *mnuHelp = nullptr;
    QAction *mnuFileControl = nullptr, *mnuFileSaveLog = nullptr, *mnuFileSaveStats = nullptr;
    QAction *mnuFileHideInTray = nullptr, *mnuFileExit1 = nullptr;
    QAction *mnuViewShowDB = nullptr, *mnuViewStartToday = nullptr, *mnuViewStartYesterday = nullptr;
    QAction *mnuViewLast1 = nullptr, *mnuViewLast3 = nullptr, *mnuViewLast5 = nullptr, *mnuViewLast10 = nullptr;
    QAction *mnuViewAll = nullptr, *mnuViewBackupDB = nullptr, *mnuViewResetDB = nullptr, *mnuViewDeleteDB = nullptr;
    QAction* mnuViewFind = nullptr;
    QAction *mnuToolsAlwaysOnTop = nullptr, *mnuToolsOptions = nullptr, *mnuToolsCheckUpdates = nullptr;
    QAction *mnuHelpBugReport = nullptr, *mnuHelpAbout = nullptr;

    QMenu* pmnuTray = nullptr;
    QAction *pmnuTrayRestore = nullptr, *pmnuTrayHide = nullptr, *pmnuTrayControl = nullptr;
    QAction *pmnuTrayCheckUpdates = nullptr, *pmnuTrayAbout = nullptr, *pmnuTrayExit = nullptr;
    QMenu *pmnuLog = nullptr, *pmnuStats = nullptr, *pmnuChart = nullptr;
    QAction *pmnuSaveLog = nullptr, *pmnuUpdateStats = nullptr, *pmnuSaveStats = nullptr;
    QAction *pmnuChartPie = nullptr, *pmnuChartBars = nullptr;

    QWidget* pnlTitle = nullptr;
    QLabel *imgMainCont = nullptr, *labTitle = nullptr, *labDescr = nullptr;
    QPixmap imgMainOn, imgMainOff;
    QPushButton* btnCancelOperation = nullptr;

    QTabWidget* pgMain = nullptr;
    QWidget *tbshtLog = nullptr, *tbshtStats = nullptr;
    QTreeView* lvLog = nullptr;
    QWidget* pnlFilter = nullptr;
    QLabel* labFilterTit = nullptr;
    QRadioButton *optFilterToday = nullptr, *optFilterYesterday = nullptr, *optFilterWeek = nullptr;
    QRadioButton *optFilterMonth = nullptr, *optFilterYear = nullptr, *optFilterAll = nullptr;
    QPushButton* btnUpdateStats = nullptr;
    QLabel *labStatsInfo = nullptr, *labCalcTime = nullptr;
    QTreeView* lvStats = nullptr;
    QStandardItemModel* lvStatsModel = nullptr;
    QChartView *chartStatsPie = nullptr, *chartStatsBars = nullptr;
    QProgressBar* pbCalcStats = nullptr;

    QWidget* pnlSearch = nullptr;
    QLabel* imgCloseSearch = nullptr;
    QLabel* labedtSearchLabel = nullptr; // the label of the labelled edit labedtSearch
    QLineEdit* labedtSearch = nullptr;
    QPushButton* btnFind = nullptr;

    QList<QLabel*> sbMain; // the three panels of the status bar

    // The images of the tool bar, menus and tray, by index.
    QList<QIcon> ilMain;

private:
    // Builds the controls with their names, places, sizes, shortcuts and images.
    void CreateControls();
    // Menu captions, hints and column titles.
    void SetCaptions();
};
