// The main window's commands, list events, search bar, export and row removal.
#include "frmMain.h"

#include "frmAuthor.h"
#include "frmBug.h"
#include "frmOptions.h"

#include "untConfig.h"
#include "untDBApps.h"
#include "untListExport.h"
#include "untLogModel.h"

#include "untGlobal.h"

#include <QAction>
#include <QChartView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <numeric>

namespace {
const QString kFindInLog = QStringLiteral("Find in application log");
const QString kFindInStats = QStringLiteral("Find in statistics");

// Makes a row the only selected one and brings it into view.
void SelectOnly(QTreeView* lvList, int intRow)
{
    const QModelIndex index = lvList->model()->index(intRow, 0);
    lvList->selectionModel()->setCurrentIndex(index,
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lvList->scrollTo(index);
}
} // namespace

void TFormMain::ConnectCommands()
{
    for (QAction* pAction : {tbbtnControl, mnuFileControl, pmnuTrayControl})
        connect(pAction, &QAction::triggered, this, &TFormMain::mnuFileControlClick);
    for (QAction* pAction : {tbbtnHide, mnuFileHideInTray, pmnuTrayHide})
        connect(pAction, &QAction::triggered, this, &TFormMain::pmnuTrayHideClick);
    connect(pmnuTrayRestore, &QAction::triggered, this, &TFormMain::pmnuTrayRestoreClick);
    for (QAction* pAction : {tbbtnSaveLog, mnuFileSaveLog, pmnuSaveLog})
        connect(pAction, &QAction::triggered, this, [this] { SaveListToFile(lvLog, QString()); });
    for (QAction* pAction : {tbbtnSaveStats, mnuFileSaveStats, pmnuSaveStats})
        connect(pAction, &QAction::triggered, this, [this] { SaveListToFile(lvStats, QString()); });
    for (QAction* pAction : {tbbtnExit, mnuFileExit1, pmnuTrayExit})
        connect(pAction, &QAction::triggered, this, &TFormMain::mnuFileExit1Click);
    for (QAction* pAction : {tbbtnViewReg, mnuViewShowDB})
        connect(pAction, &QAction::triggered, this, &TFormMain::mnuViewShowDBClick);
    for (QAction* pAction : {tbbtnGoToday, mnuViewStartToday})
        connect(pAction, &QAction::triggered, this, &TFormMain::mnuViewStartTodayClick);
    for (QAction* pAction : {tbbtnGoYesterday, mnuViewStartYesterday})
        connect(pAction, &QAction::triggered, this, &TFormMain::mnuViewStartYesterdayClick);
    const QPair<QAction*, qint32> reloads[] = {
        {mnuViewLast1, 1000}, {mnuViewLast3, 3000}, {mnuViewLast5, 5000}, {mnuViewLast10, 10000}, {mnuViewAll, -1}};
    for (const auto& reload : reloads)
        connect(reload.first, &QAction::triggered, this, [this, n = reload.second] { LoadAppsFromDB(n); });
    for (QAction* pAction : {tbbtnLogBackup, mnuViewBackupDB})
        connect(pAction, &QAction::triggered, this, &TFormMain::mnuViewBackupDBClick);
    connect(mnuViewResetDB, &QAction::triggered, this, &TFormMain::mnuViewResetDBClick);
    connect(mnuViewDeleteDB, &QAction::triggered, this, &TFormMain::mnuViewDeleteDBClick);
    for (QAction* pAction : {tbbtnFind, mnuViewFind})
        connect(pAction, &QAction::triggered, this, &TFormMain::mnuViewFindClick);
    connect(mnuToolsAlwaysOnTop, &QAction::triggered, this, &TFormMain::mnuToolsAlwaysOnTopClick);
    for (QAction* pAction : {tbbtnOptions, mnuToolsOptions})
        connect(pAction, &QAction::triggered, this, &TFormMain::mnuToolsOptionsClick);
    connect(mnuHelpBugReport, &QAction::triggered, this, &TFormMain::mnuHelpBugReportClick);
    for (QAction* pAction : {tbbtnInfo, mnuHelpAbout, pmnuTrayAbout})
        connect(pAction, &QAction::triggered, this, &TFormMain::mnuHelpAboutClick);
    for (QAction* pAction : {tbbtnUpdates, mnuToolsCheckUpdates, pmnuTrayCheckUpdates})
        connect(pAction, &QAction::triggered, this, &TFormMain::mnuToolsCheckUpdatesClick);
    connect(pmnuChartPie, &QAction::triggered, this, [this] { DrawChart(chartStatsPie); });
    connect(pmnuChartBars, &QAction::triggered, this, [this] { DrawChart(chartStatsBars); });
    // Checking a period, by a click or by the page change, computes it.
    for (QRadioButton* pOption : PeriodButtons())
        connect(pOption, &QRadioButton::toggled, this, [this](bool fChecked) {
            if (fChecked)
                ComputeStatistics();
        });
    connect(btnUpdateStats, &QPushButton::clicked, this, &TFormMain::ComputeStatistics);
    connect(pmnuUpdateStats, &QAction::triggered, this, &TFormMain::ComputeStatistics);
    connect(btnCancelOperation, &QPushButton::clicked, this, &TFormMain::btnCancelOperationClick);
    scCancelOperation = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    scCancelOperation->setEnabled(false);
    connect(scCancelOperation, &QShortcut::activated, btnCancelOperation, &QPushButton::click);
    ConnectListEvents();
}

void TFormMain::ConnectListEvents()
{
    connect(m_logModel.get(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (objDBApps && !objDBApps->Loading())
            UpdateStatusCounts();
    });
    connect(m_logModel.get(), &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!fExiting)
            UpdateStatusCounts();
    });
    connect(pgMain, &QTabWidget::currentChanged, this, [this] {
        if (!fPageByCode)
            pgMainChange();
    });
    const QPair<QWidget*, QMenu*> popups[] = {
        {lvLog, pmnuLog}, {lvStats, pmnuStats}, {chartStatsPie, pmnuChart}, {chartStatsBars, pmnuChart}};
    for (const auto& popup : popups)
        connect(popup.first, &QWidget::customContextMenuRequested, this,
                [pWidget = popup.first, pMenu = popup.second](const QPoint& pos) {
                    pMenu->popup(pWidget->mapToGlobal(pos));
                });
    connect(labedtSearch, &QLineEdit::textChanged, this,
            [this](const QString& strText) { btnFind->setEnabled(!txt::Trim(strText).isEmpty()); });
    connect(labedtSearch, &QLineEdit::returnPressed, this, [this] {
        if (btnFind->isEnabled())
            btnFind->click();
    });
    connect(btnFind, &QPushButton::clicked, this, &TFormMain::FindInCurrentList);
    imgCloseSearch->installEventFilter(this);
}

void TFormMain::lvLogKeyDown(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Delete)
        RemoveSelectedItems(lvLog, false);
}

void TFormMain::mnuFileControlClick()
{
    objGlobal->Guarded([] { return QStringLiteral("enabling/disabling applications monitor"); }, [] {},
                       [&] { TimingControl(!m_monitor->IsActive(), true); });
}

void TFormMain::mnuViewShowDBClick()
{
    objGlobal->Guarded([] { return QStringLiteral("showing application log"); }, [] {},
                       [&] {
                           objGlobal->ViewTxtFileWith(objGlobal->objAppConfig->strPathNotepad,
                                                      objDBApps->DBFileName());
                       });
}

void TFormMain::ShowPage(QWidget* pPage)
{
    fPageByCode = true;
    pgMain->setCurrentWidget(pPage);
    fPageByCode = false;
}

void TFormMain::mnuViewStartTodayClick()
{
    objGlobal->Guarded([] { return QStringLiteral("getting today first application"); }, [] {},
                       [&] {
                           ShowPage(tbshtLog);
                           const QString strToday = objGlobal->Formats().FormatDate(objGlobal->Clock().Now().date());
                           const int intTarget = m_logModel->DayBlockStart(m_logModel->rowCount(), strToday);
                           if (intTarget >= 0)
                               SelectOnly(lvLog, intTarget);
                       });
}

void TFormMain::mnuViewStartYesterdayClick()
{
    objGlobal->Guarded([] { return QStringLiteral("getting yesterday first application"); }, [] {},
                       [&] {
                           ShowPage(tbshtLog);
                           const QDateTime now = objGlobal->Clock().Now();
                           const platform::LocaleFormats& formats = objGlobal->Formats();
                           const int intToday = m_logModel->DayBlockStart(m_logModel->rowCount(),
                                                                          formats.FormatDate(now.date()));
                           if (intToday <= 0)
                               return;
                           const int intTarget =
                               m_logModel->DayBlockStart(intToday, formats.FormatDate(now.addSecs(-24 * 3600).date()));
                           if (intTarget >= 0)
                               SelectOnly(lvLog, intTarget);
                       });
}

void TFormMain::mnuViewBackupDBClick()
{
    objDBApps->BackupDB(true);
}

void TFormMain::mnuViewResetDBClick()
{
    if (!objDBApps->ResetDB(true))
        return;
    UpdateStatusCounts();
    objGlobal->EnMsgBox(QStringLiteral("Application log reset completed succesfully."), objGlobal->AppTitle(),
                        mb::Information);
}

void TFormMain::mnuViewDeleteDBClick()
{
    if (!objDBApps->DeleteDB(true))
        return;
    UpdateStatusCounts();
    objGlobal->EnMsgBox(QStringLiteral("Application log has been deleted succesfully."), objGlobal->AppTitle(),
                        mb::Information);
}

void TFormMain::mnuViewFindClick()
{
    // The check marks have already turned when a click reaches here; the bar has not.
    ShowSearchBar(pnlSearch->isHidden());
}

void TFormMain::mnuToolsAlwaysOnTopClick()
{
    TConfig& cfg = *objGlobal->objAppConfig;
    cfg.fAlwaysOnTop = !cfg.fAlwaysOnTop;
    mnuToolsAlwaysOnTop->setChecked(cfg.fAlwaysOnTop);
    objGlobal->SetWindowOnTop(this, cfg.fAlwaysOnTop);
    cfg.Save();
}

void TFormMain::mnuToolsCheckUpdatesClick()
{
    objGlobal->RunUpdater(false);
}

void TFormMain::SetDialogs(TFormAuthor* pAuthor, TFormOptions* pOptions, TFormBug* pBug)
{
    frmAuthor = pAuthor;
    frmOptions = pOptions;
    frmBug = pBug;
}

void TFormMain::mnuToolsOptionsClick()
{
    if (!frmOptions)
        return;
    // The style setting before the dialog tells whether the user changed it.
    fUseThemesOld = objGlobal->objAppConfig->fUseThemes;
    frmOptions->ShowWin(this, 0);
}

void TFormMain::mnuHelpBugReportClick()
{
    if (frmBug)
        frmBug->ShowWin();
}

void TFormMain::mnuHelpAboutClick()
{
    if (frmAuthor)
        frmAuthor->ShowWin();
}

void TFormMain::btnCancelOperationClick()
{
    gl_fCancelOp = true;
}

void TFormMain::pgMainChange()
{
    const bool fStats = pgMain->currentWidget() == tbshtStats;
    if (fStats) {
        optFilterToday->setChecked(true);
    } else {
        // A radio button of a group is unchecked only outside the group's rule.
        optFilterToday->setAutoExclusive(false);
        optFilterToday->setChecked(false);
        optFilterToday->setAutoExclusive(true);
    }
    const QString strCaption = fStats ? kFindInStats : kFindInLog;
    mnuViewFind->setText(strCaption + QStringLiteral("..."));
    tbbtnFind->setToolTip(strCaption);
    labedtSearchLabel->setText(strCaption + u':');
}

void TFormMain::ShowSearchBar(bool Value)
{
    mnuViewFind->setChecked(Value);
    tbbtnFind->setChecked(Value);
    pnlSearch->setVisible(Value);
    if (!Value)
        return;
    labedtSearchLabel->setText((pgMain->currentWidget() == tbshtStats ? kFindInStats : kFindInLog) + u':');
    labedtSearch->setFocus();
}

bool TFormMain::FindInCurrentList()
{
    bool fFound = false;
    const bool fLog = pgMain->currentWidget() == tbshtLog;
    const bool fStats = pgMain->currentWidget() == tbshtStats;
    btnFind->setEnabled(false);
    {
        TWaitCursor cursor;
        objGlobal->Guarded(
            [&] {
                return fLog ? QStringLiteral("searching for text in the application log")
                            : (fStats ? QStringLiteral("searching for text in statistics")
                                      : QStringLiteral("searching for text in list"));
            },
            [] {},
            [&] {
                const QString strText = labedtSearch->text();
                if (txt::Trim(strText).isEmpty() || (!fLog && !fStats))
                    return;
                fFound = objGlobal->FindInList(fLog ? lvLog : lvStats, strText);
                if (!fFound)
                    objGlobal->EnMsgBox(QStringLiteral("Text ") + txt::Quoted(strText) +
                                            (fLog ? QStringLiteral(" not found in application log.")
                                                  : QStringLiteral(" not found in statistics.")),
                                        objGlobal->AppTitle(), mb::Information);
            });
    }
    btnFind->setEnabled(true);
    return fFound;
}

void TFormMain::lvStatsColumnClick(int intColumn)
{
    intIndexColToSort = intColumn;
    objGlobal->Guarded([] { return QStringLiteral("sorting list"); }, [] {},
                       [&] {
                           const int intRows = lvStatsModel->rowCount();
                           std::vector<int> vetOrder(static_cast<size_t>(intRows));
                           std::iota(vetOrder.begin(), vetOrder.end(), 0);
                           const auto cell = [&](int r) { return lvStatsModel->item(r, intColumn)->text(); };
                           // The order is found before the list changes, so a bad cell leaves it whole.
                           std::stable_sort(vetOrder.begin(), vetOrder.end(), [&](int a, int b) {
                               return stats::CompareStatsCells(intColumn, cell(a), cell(b), fSortOrderAsc) < 0;
                           });
                           QList<QList<QStandardItem*>> rows;
                           for (int r = intRows - 1; r >= 0; --r)
                               rows.prepend(lvStatsModel->takeRow(r));
                           for (int r : vetOrder)
                               lvStatsModel->appendRow(rows[r]);
                       });
}

void TFormMain::SaveListToFile(QTreeView* lvList, QString strFileName)
{
    objGlobal->Guarded([] { return QStringLiteral("saving list to file"); }, [] {},
                       [&] {
                           QString strTitle;
                           QString strLogText;
                           if (lvList == lvLog) {
                               ShowPage(tbshtLog);
                               strTitle = QStringLiteral("Application log");
                               strLogText = QStringLiteral("[>] Application log saved [<]");
                           } else if (lvList == lvStats) {
                               QString strPeriod;
                               for (QRadioButton* pOption : PeriodButtons()) {
                                   if (pOption->isChecked())
                                       strPeriod = pOption->text();
                               }
                               strTitle = QStringLiteral("Statistics (") + strPeriod + u')';
                               ShowPage(tbshtStats);
                               strLogText = QStringLiteral("[>] Statistics log saved [<]");
                           }
                           QString strName = strFileName;
                           if (txt::Trim(strName).isEmpty())
                               strName = listexport::AskLogFileName(strTitle, strMainFolder);
                           if (txt::Trim(strName).isEmpty())
                               return;
                           listexport::WriteListRows(strName, *lvList->model(), *objDBApps);
                           objGlobal->LogToFile(strLogText);
                       });
}

void TFormMain::RemoveSelectedItems(QTreeView* lvList, bool fConfirm)
{
    objGlobal->Guarded([] { return QStringLiteral("removing list items"); }, [] {},
                       [&] { listexport::RemoveSelectedRows(lvList, fConfirm); });
}
