#include "frmMain.h"

#include "MainIcons.h"
#include "untConfig.h"
#include "untDBApps.h"
#include "untLogModel.h"

#include "untGlobal.h"
#include "untVistaFuncs.h"

#include "platform/Paths.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTreeView>
#include <QWindow>

namespace {
const QString kLogActivated = QStringLiteral("Log activated");
const QString kLogInactive = QStringLiteral("Log inactive");
} // namespace

TFormMain::TFormMain(QWidget* pParent)
    : QMainWindow(pParent)
{
    setObjectName(QStringLiteral("frmMain"));
    CreateControls();
    FormCreate();
}

TFormMain::~TFormMain()
{
    // Runs after the global object has gone: nothing here may use it.
    fExiting = true;
    if (FRegisteredSessionNotification && HasGlobalBase() && GlobalBase().SessionEvents())
        GlobalBase().SessionEvents()->Stop();
    if (m_monitor)
        m_monitor->Shutdown();
    m_monitor.reset();
    objDBApps.reset();
    if (lvLog)
        lvLog->setModel(nullptr);
    DestroyTrayIcon();
}

void TFormMain::FormCreate()
{
    try {
        // Session changes reach the monitoring core, which holds them back during ticks and loads.
        if (platform::ISessionEventSource* pSessions = objGlobal->SessionEvents()) {
            FRegisteredSessionNotification = pSessions->Start([this](int intEvent) {
                if (m_monitor)
                    m_monitor->HandleSessionChange(intEvent);
            });
        }
        // The desktop's font for every control.
        QFont font = this->font();
        objGlobal->fntSysFont = objGlobal->objVistaFuncs->SetDesktopIconFonts(font);
        objGlobal->SetFont(this, objGlobal->fntSysFont);
        // The style active now is the default one, to which switching the dark style off returns.
        objGlobal->objAppConfig->SetDefThemeName();
        // The log list over its model, its columns and every text.
        m_logModel = std::make_unique<TLogListModel>();
        m_logModel->SetColumnTitles(LogColumnTitles());
        lvLog->setModel(m_logModel.get());
        lvLog->installEventFilter(this);
        const int vetWidths[TLogListModel::kColumns] = {180, 0, 230, 100, 90, 0, 110};
        lvLog->header()->setMinimumSectionSize(0);
        lvLog->header()->setStretchLastSection(false);
        for (int i = 0; i < TLogListModel::kColumns; ++i)
            lvLog->header()->resizeSection(i, vetWidths[i]);
        SetCaptions();
        InitListViewsCols();
        // The cancel button waits out of sight until a long operation shows it.
        btnCancelOperation->move(2 * width(), btnCancelOperation->y());
        // Both lists draw their rows' icons from the program's icon list.
        objGlobal->GetSystemListFileIcons(this, lvLog, true);
        objGlobal->GetSystemListFileIcons(this, lvStats, true);
        objGlobal->WhenProgramIconsArrive(this, [this] { StatsIconsArrived(); });
        pgMain->setCurrentWidget(tbshtLog);
        fSortOrderAsc = true;
        fExiting = false;
        crdExitAnswer = 0;
        gl_fCancelOp = false;
        pnlSearch->hide();
        CreateTrayIcon();
        ConnectCommands();
        // The application log lives in our folder of the documents folder.
        strMainFolder = objGlobal->GetUserDocsPath() + platform::kPathSep + objGlobal->AppTitle();
        objDBApps = std::make_unique<TDBApps>(strMainFolder + platform::kPathSep + QStringLiteral("DBAppReg.dat"),
                                              m_logModel.get());
        m_monitor = std::make_unique<TMonitor>(*objDBApps, objGlobal->ForegroundProbe(),
                                               static_cast<IMonitorView&>(*this));
        if (!QFileInfo(strMainFolder).isDir())
            objGlobal->MakeFolder(strMainFolder, false);
        // The settings, applied once: the style cycle runs at every start.
        TConfig& cfg = *objGlobal->objAppConfig;
        fStartingUp = true;
        cfg.Load();
        bool fThemeChanged = false;
        ApplyConfigOnGUI(true, fThemeChanged);
        fStartingUp = false;
        if (cfg.fMakeBackupCopy)
            objDBApps->BackupDB(false);
        // The last 3,000 lines on screen, then monitoring and the silent update check.
        LoadAppsFromDB(3000);
        TimingControl(true, true);
        if (cfg.fAutoCheckUpdates)
            RunSilentCheckWhenSeen();
    } catch (const std::exception& e) {
        objGlobal->ReportError(QStringLiteral("creating main window"), ExceptionText(e));
    }
}

void TFormMain::RunSilentCheckWhenSeen()
{
    // The updater's boxes and window must come above ours, and the window
    // manager puts what it maps last on top: the start-up shows this window
    // after its creation, so the check waits for the loop and, when the
    // window is shown, for the window to be on the screen.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QWindow* pWindow = windowHandle();
            if (isVisible() && pWindow && !pWindow->isExposed()) {
                fSilentCheckAwaitsWindow = true;
                pWindow->installEventFilter(this);
            } else if (objGlobal) {
                objGlobal->RunUpdater(true);
            }
        },
        Qt::QueuedConnection);
}

void TFormMain::TimingControl(bool fActivated, bool fByUser)
{
    m_monitor->TimingControl(fActivated, fByUser);
}

void TFormMain::ShowMonitoringState(bool fActive)
{
    imgMainCont->setPixmap(fActive ? imgMainOn : imgMainOff);
    if (!sbMain.isEmpty())
        sbMain[0]->setText(fActive ? kLogActivated : kLogInactive);
    const QString strHint = fActive ? QStringLiteral("Stop logging") : QStringLiteral("Start logging");
    const QIcon icon = ilMain.value(fActive ? 9 : 8);
    for (QAction* pAction : {tbbtnControl, mnuFileControl, pmnuTrayControl}) {
        pAction->setText(strHint);
        pAction->setIcon(icon);
    }
    tbbtnControl->setToolTip(strHint);
    if (m_trayIcon) {
        m_trayIcon->setIcon(GetTrayIconHandle(fActive ? 5 : 4));
        // The tip holds at most 127 characters.
        m_trayIcon->setToolTip((objGlobal->AppTitle() + (fActive ? QStringLiteral(" - control activated")
                                                                 : QStringLiteral(" - control inactive")))
                                   .left(127));
    }
}

void TFormMain::SelectLastLogItem()
{
    objGlobal->SelectLastLVItemFast(lvLog);
}

void TFormMain::InitListViewsCols()
{
    objGlobal->Guarded([] { return QStringLiteral("reinitializing listviews columns"); }, [] {},
                       [&] {
                           lvLog->header()->resizeSection(1, 0);
                           lvLog->header()->resizeSection(5, 0);
                           lvStats->header()->setMinimumSectionSize(0);
                           lvStats->header()->resizeSection(1, 0);
                       });
}

void TFormMain::ApplyConfigOnGUI(bool fActivateDefaults, bool& fThemeChanged)
{
    Q_UNUSED(fActivateDefaults);
    objGlobal->Guarded(
        [] { return QStringLiteral("applying configuration options on GUI"); }, [] {},
        [&] {
            TConfig& cfg = *objGlobal->objAppConfig;
            labTitle->setText(objGlobal->AppTitle() +
                              (cfg.fShowVersion ? u' ' + objGlobal->GetAppVersion(false) : QString()));
            mnuToolsAlwaysOnTop->setChecked(cfg.fAlwaysOnTop);
            objGlobal->SetWindowOnTop(this, cfg.fAlwaysOnTop);
            fThemeChanged = fStartingUp || fUseThemesOld != cfg.fUseThemes;
            if (!fThemeChanged)
                return;
            // The style cycle gives monitoring back in the state the user last chose.
            const bool fUserChoice = m_monitor->fLastStatuControlByUser;
            // An open entry that cannot be written does not stop the cycle.
            objGlobal->Guarded([] { return QStringLiteral("applying configuration options on GUI"); }, [] {},
                               [&] { TimingControl(false, true); });
            DestroyTrayIcon();
            const bool fVisible = isVisible();
            if (fVisible)
                hide();
            cfg.UseCustomTheme(cfg.fUseThemes);
            InitListViewsCols();
            setVisible(fVisible);
            CreateTrayIcon();
            TimingControl(fUserChoice, true);
        });
}

void TFormMain::LoadAppsFromDB(qint32 intNumLastApps)
{
    const bool fWasOn = m_monitor->IsActive();
    EnableCommands(false);
    // An open entry that cannot be written does not stop the reload.
    objGlobal->Guarded([] { return QStringLiteral("reloading application log"); }, [] {},
                       [&] { TimingControl(false, true); });
    pgMain->setEnabled(false);
    m_monitor->BeginLoad();
    if (objGlobal->objAppConfig->fCheckDBIntegrity)
        objDBApps->ChkAndFixDB();
    objDBApps->LoadDBToLogList(this, intNumLastApps);
    m_monitor->EndLoad();
    SelectLastLogItem();
    UpdateStatusCounts();
    pgMain->setEnabled(true);
    TimingControl(fWasOn, true);
    EnableCommands(true);
}

void TFormMain::UpdateStatusCounts()
{
    if (sbMain.size() < 3 || !objDBApps)
        return;
    sbMain[1]->setText(QStringLiteral("Displayed windows: ") + objGlobal->FmtIntNumber(m_logModel->rowCount()));
    sbMain[2]->setText(QStringLiteral("Total windows in application log: ") +
                       objGlobal->FmtIntNumber(objDBApps->TotApps()));
}

void TFormMain::CreateTrayIcon()
{
    objGlobal->Guarded([] { return QStringLiteral("creating and initializing sys-tray icon"); }, [] {},
                       [&] {
                           if (m_trayIcon)
                               return;
                           m_trayIcon = new QSystemTrayIcon(mainicons::AppIcon(), this);
                           m_trayIcon->setObjectName(QStringLiteral("TrayIcon"));
                           m_trayIcon->setToolTip(objGlobal->AppTitle());
                           m_trayIcon->setContextMenu(pmnuTray);
                           connect(m_trayIcon, &QSystemTrayIcon::activated, this,
                                   [this](QSystemTrayIcon::ActivationReason reason) {
                                       if (reason == QSystemTrayIcon::Trigger ||
                                           reason == QSystemTrayIcon::DoubleClick)
                                           pmnuTrayRestoreClick();
                                   });
                           m_trayIcon->show();
                       });
}

void TFormMain::DestroyTrayIcon()
{
    if (!m_trayIcon)
        return;
    m_trayIcon->hide();
    delete m_trayIcon;
    m_trayIcon = nullptr;
}

QIcon TFormMain::GetTrayIconHandle(int Index)
{
    if (Index >= 0 && Index < ilMain.size() && !ilMain[Index].isNull())
        return ilMain[Index];
    objGlobal->ReportError(QStringLiteral("getting incon handle of index ") + QString::number(Index),
                           QStringLiteral("List index out of bounds (%1)").arg(Index));
    return mainicons::AppIcon();
}

void TFormMain::pmnuTrayRestoreClick()
{
    showNormal();
    raise();
    activateWindow();
}

void TFormMain::pmnuTrayHideClick()
{
    HideWindow();
}

void TFormMain::HideWindow()
{
    // Without a notification area nothing could bring a hidden window back.
    if (objGlobal->TrayAvailable())
        hide();
    else
        showMinimized();
}

bool TFormMain::FormCloseQuery()
{
    if (objDBApps && objDBApps->Loading())
        return false;
    if (!fAllowedExit) {
        HideWindow();
        return true;
    }
    if (!objGlobal->objAppConfig->fConfirmExit)
        crdExitAnswer = mb::IdYes;
    if (crdExitAnswer != 0)
        return crdExitAnswer == mb::IdYes;
    if (objGlobal->EnMsgBox(QStringLiteral("Are you sure you wish to exit?"),
                            QStringLiteral("Exit from ") + objGlobal->AppTitle(), mb::YesNoQuestion) == mb::IdNo) {
        crdExitAnswer = 0;
        return false;
    }
    crdExitAnswer = mb::IdYes;
    return true;
}

void TFormMain::closeEvent(QCloseEvent* pEvent)
{
    // Closing the frame only hides the window; only the Exit command ends the program.
    if (!FormCloseQuery() || !fAllowedExit) {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
    QApplication::quit();
}

void TFormMain::mnuFileExit1Click()
{
    fAllowedExit = true;
    const auto done = qScopeGuard([this] { fAllowedExit = false; });
    if (!FormCloseQuery())
        return;
    // The entry open now is written before the program ends; the program ends also when it cannot be.
    objGlobal->Guarded([] { return QStringLiteral("exiting application"); }, [] {},
                       [&] { m_monitor->CloseOpenEntry(); });
    objGlobal->LogToFile(QStringLiteral("* Application terminated *"));
    close();
}

void TFormMain::resizeEvent(QResizeEvent* pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    FormResize();
}

void TFormMain::FormResize()
{
    if (lvLog && HasGlobalBase())
        objGlobal->ResizeLVLastCol(lvLog, 2);
}

bool TFormMain::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (fSilentCheckAwaitsWindow && pWatched == windowHandle() &&
        ((pEvent->type() == QEvent::Expose && windowHandle()->isExposed()) || pEvent->type() == QEvent::Hide)) {
        // After this expose is handled; a window hidden before it showed does not hold the check back.
        fSilentCheckAwaitsWindow = false;
        pWatched->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [] {
                if (objGlobal)
                    objGlobal->RunUpdater(true);
            },
            Qt::QueuedConnection);
    }
    // The list takes its new size after the window's own resize event.
    if (pWatched == lvLog && pEvent->type() == QEvent::Resize)
        FormResize();
    if (pWatched == lvLog && pEvent->type() == QEvent::KeyPress)
        lvLogKeyDown(static_cast<QKeyEvent*>(pEvent));
    if (pWatched == imgCloseSearch) {
        if (pEvent->type() == QEvent::MouseButtonPress) {
            objGlobal->ImageMouseDown(imgCloseSearch);
        } else if (pEvent->type() == QEvent::MouseButtonRelease) {
            objGlobal->ImageMouseUp(imgCloseSearch);
            if (imgCloseSearch->rect().contains(static_cast<QMouseEvent*>(pEvent)->position().toPoint()))
                ShowSearchBar(false);
        }
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}
