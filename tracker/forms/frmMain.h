// Hourvane's main window: the log list, the statistics, the tool bar and menus,
// the notification-area icon, and the wiring of the monitoring core.
#pragma once

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPixmap>

#include "untMonitor.h"
#include "untStatistics.h"
#include <QStringList>

#include <memory>

class QAction;
class QKeyEvent;
class QShortcut;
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
class TFormAuthor;
class TFormBug;
class TFormOptions;
class TLogListModel;
class TMonitor;

class TFormMain : public QMainWindow, private IMonitorView {
    Q_OBJECT
public:
    // Creates the window and brings the program up: settings, log list, monitoring.
    explicit TFormMain(QWidget* pParent = nullptr);
    // Releases what the creation made; uses nothing of the global object.
    ~TFormMain() override;

    // --- behaviour (the names the program gives its handlers) ---
    void TimingControl(bool fActivated, bool fByUser);
    void ApplyConfigOnGUI(bool fActivateDefaults, bool& fThemeChanged);
    void InitListViewsCols();
    void LoadAppsFromDB(qint32 intNumLastApps);
    void SelectLastLogItem() override;
    void CreateTrayIcon();
    void DestroyTrayIcon();
    QIcon GetTrayIconHandle(int Index);
    void pmnuTrayRestoreClick();
    void pmnuTrayHideClick();
    // The Exit command: the only way the program ends.
    void mnuFileExit1Click();
    void UpdateStatusCounts() override;
    void EnableCommands(bool fEnabled);

    // Commands, list events and the search bar (frmMainCommands.cpp).
    void mnuFileControlClick();
    void mnuViewShowDBClick();
    void mnuViewStartTodayClick();
    void mnuViewStartYesterdayClick();
    void mnuViewBackupDBClick();
    void mnuViewResetDBClick();
    void mnuViewDeleteDBClick();
    void mnuViewFindClick();
    void mnuToolsAlwaysOnTopClick();
    void mnuToolsCheckUpdatesClick();
    void mnuToolsOptionsClick();
    void mnuHelpBugReportClick();
    void mnuHelpAboutClick();
    // The windows the commands show; made at start-up after this one.
    void SetDialogs(TFormAuthor* pAuthor, TFormOptions* pOptions, TFormBug* pBug);
    void btnCancelOperationClick();
    // The user's page change; a page shown by the program does not run it.
    void pgMainChange();
    void ShowSearchBar(bool Value);
    bool FindInCurrentList();
    void lvStatsColumnClick(int intColumn);
    // Shows a page without the user's page-change work.
    void ShowPage(QWidget* pPage);

    // Statistics and charts (frmMainStats.cpp).
    void ComputeStatistics();
    void DrawChart(QChartView* chart);
    // The statistics rows take the program icons that arrived after them.
    void StatsIconsArrived();

    // Export and row removal (frmMainCommands.cpp).
    void SaveListToFile(QTreeView* lvList, QString strFileName);
    void RemoveSelectedItems(QTreeView* lvList, bool fConfirm);

    TMonitor* Monitor() const { return m_monitor.get(); }
    TDBApps* DBApps() const { return objDBApps.get(); }
    TLogListModel* LogModel() const { return m_logModel.get(); }
    QSystemTrayIcon* TrayIcon() const { return m_trayIcon; }
    bool AllowedExit() const { return fAllowedExit; }
    // The style setting as it was when the options window opened.
    bool fUseThemesOld = false;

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

    // --- added with the layout ---
    // The titles of the log list's columns, for the log list's model.
    static QStringList LogColumnTitles();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void FormCreate();
    // The silent update check, once the loop runs and a shown window is on the screen.
    void RunSilentCheckWhenSeen();
    // Widens the caption column of the log list to fill the list.
    void FormResize();
    // True when the window may close now; hides it when the close is not the Exit command.
    bool FormCloseQuery();
    // Hides the window, or minimises it where no notification area can bring it back.
    void HideWindow();
    void ShowMonitoringState(bool fActive) override;
    void ConnectCommands();
    void ConnectListEvents();
    // The six period buttons, in the order of stats::TPeriod.
    QList<QRadioButton*> PeriodButtons() const;
    // The period of the checked filter button.
    stats::TPeriod CheckedPeriod() const;
    void lvLogKeyDown(QKeyEvent* pEvent);

    bool FRegisteredSessionNotification = false;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QString strMainFolder;
    bool fStartingUp = false;
    bool fAllowedExit = false;
    quint32 crdExitAnswer = 0;
    bool fExiting = false;
    bool fSortOrderAsc = true;
    int intIndexColToSort = 0;
    bool gl_fCancelOp = false;
    bool fPageByCode = false;
    bool fSilentCheckAwaitsWindow = false;
    TFormAuthor* frmAuthor = nullptr;
    TFormOptions* frmOptions = nullptr;
    TFormBug* frmBug = nullptr;
    // Esc clicks the cancel button while statistics run.
    QShortcut* scCancelOperation = nullptr;
    std::unique_ptr<TLogListModel> m_logModel;
    std::unique_ptr<TDBApps> objDBApps;
    std::unique_ptr<TMonitor> m_monitor;

    // Builds the controls with their names, places, sizes, shortcuts and images.
    void CreateControls();
    // Menu captions, hints and column titles.
    void SetCaptions();
};
