// The statistics page: a run over the checked period, its list and labels,
// the charts, and the commands that wait while it runs.
#include "frmMain.h"

#include "untDBApps.h"
#include "untMonitor.h"

#include "untGlobal.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegendMarker>
#include <QMenu>
#include <QPieSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QValueAxis>

namespace {

// Where a statistics row keeps its program's path, for icons that arrive later.
constexpr int kProgramRole = Qt::UserRole;

// The text of the only row the list shows after a cancelled run; both of its value columns read
// "0".
const QString kInterrupted = QStringLiteral("[process interrupted]");

// A menu and everything in it, so no shortcut of it runs either.
void EnableMenu(QMenu* pMenu, bool fEnabled)
{
    pMenu->menuAction()->setEnabled(fEnabled);
    for (QAction* pAction : pMenu->actions()) {
        // Submenus are walked recursively, so actions nested at any depth are switched too, not
        // only the top-level entries.
        if (QMenu* pSub = pAction->menu())
            EnableMenu(pSub, fEnabled);
        else
            pAction->setEnabled(fEnabled);
    }
}

} // namespace

// Switches every command a user could start while statistics are computed: the four menus with all
// their entries, the tray and popup actions, the toolbar, the period buttons, the update button
// and pgMain. ComputeStatistics calls it with false before the run and with true after it, even
// when the run threw, since the catch does not rethrow.
void TFormMain::EnableCommands(bool fEnabled)
{
    for (QMenu* pMenu : {mnuFile, mnuView, mnuTools, mnuHelp})
        EnableMenu(pMenu, fEnabled);
    for (QAction* pAction :
         {pmnuTrayControl, pmnuTrayAbout, pmnuTrayExit, pmnuSaveStats, pmnuSaveLog, pmnuUpdateStats})
        pAction->setEnabled(fEnabled);
    tbMain->setEnabled(fEnabled);
    for (QRadioButton* pOption : PeriodButtons())
        pOption->setEnabled(fEnabled);
    btnUpdateStats->setEnabled(fEnabled);
    pgMain->setEnabled(fEnabled);
}

// CheckedPeriod turns the position in this list straight into stats::TPeriod, so the order of
// these buttons must follow the order of that enum.
QList<QRadioButton*> TFormMain::PeriodButtons() const
{
    return {optFilterToday, optFilterYesterday, optFilterWeek, optFilterMonth, optFilterYear, optFilterAll};
}

stats::TPeriod TFormMain::CheckedPeriod() const
{
    const QList<QRadioButton*> options = PeriodButtons();
    // The first checked button wins. For example, with optFilterWeek checked, the result is
    // TPeriod(2).
    for (int i = 0; i < options.size(); ++i) {
        if (options[i]->isChecked())
            return stats::TPeriod(i);
    }
    // No button checked reads the whole log, as "none" does.
    return stats::TPeriod::All;
}

void TFormMain::ComputeStatistics()
{
    TWaitCursor cursor;
    // The flag is cleared before anything else, because the progress step and isStatsCancelled
    // both read it, and a cancel left over from an earlier run would otherwise end this one at
    // once.
    gl_fCancelOp = false;
    // Esc goes to the cancel button while the run lasts.
    const QKeySequence keyHide = mnuFileHideInTray->shortcut();
    mnuFileHideInTray->setShortcut(QKeySequence());
    scCancelOperation->setEnabled(true);
    // A range of 0 to 0 makes the bar a busy indicator while the log loads; the real maximum is
    // set once the record count is known.
    pbCalcStats->setRange(0, 0);
    pbCalcStats->setValue(0);
    pbCalcStats->show();
    labStatsInfo->setText(QStringLiteral("Please wait . . .   (press <ESC> to cancel)"));
    labCalcTime->clear();
    // The list is hidden and not repainted while rows are removed and inserted; both are undone
    // after the catch.
    lvStats->hide();
    lvStats->setUpdatesEnabled(false);
    EnableCommands(false);

    // These are declared outside the try, so the log entries written after it get whatever was
    // reached: zeros when loading threw, for example.
    qint64 intDays = 0;
    qint64 intCount = 0;
    qint64 intMsMain = 0;
    qint64 intMsLoad = 0;
    // Empties the list and leaves the interrupted row in it.
    const auto isStatsCancelled = [&](bool fShowInterrupted) {
        if (gl_fCancelOp && fShowInterrupted) {
            lvStatsModel->removeRows(0, lvStatsModel->rowCount());
            const QModelIndex row = objGlobal->InsListItem(lvStats, kInterrupted, {QStringLiteral("0"), QStringLiteral("0")},
                                                           0, -1, false);
            lvStats->scrollTo(row);
        }
        return gl_fCancelOp;
    };
    try {
        lvStatsModel->removeRows(0, lvStatsModel->rowCount());
        const quint32 tMain = objGlobal->StartTiming();
        chartStatsPie->hide();
        chartStatsBars->hide();
        const stats::TPeriod period = CheckedPeriod();
        const quint32 tLoad = objGlobal->StartTiming();
        TDynArrStrAppData dynApps;
        // Exactly one of the six flags is true, the one matching the checked period. The result is
        // the highest index of the loaded records.
        const qint32 intHigh = objDBApps->LoadArrFromDB(
            dynApps, period == stats::TPeriod::Today, period == stats::TPeriod::Yesterday,
            period == stats::TPeriod::Week, period == stats::TPeriod::Month, period == stats::TPeriod::Year,
            period == stats::TPeriod::All);
        intMsLoad = objGlobal->StopTiming(tLoad);
        // The count is one more than the highest index; a result of -1 gives a count of 0.
        intCount = qint64(intHigh) + 1;
        // A negative highest index is clamped to 0, so the bar never gets a maximum below its
        // minimum of 0.
        pbCalcStats->setMaximum(qMax(intHigh, 0));
        // Passed to GroupRecords as its progress callback. It moves the bar, shows "n / count",
        // and pumps events so that Esc can set the cancel flag. It returns false once a cancel has
        // been asked for.
        const auto step = [&](qsizetype intPassed) {
            pbCalcStats->setValue(int(intPassed));
            labCalcTime->setText(QStringLiteral("Windows being analyzed: ") + QString::number(intPassed) +
                                 QStringLiteral(" / ") + QString::number(intCount));
            objGlobal->ProcessMessages();
            return !gl_fCancelOp;
        };
        const stats::TStatsResult result =
            stats::GroupRecords(dynApps, objGlobal->Clock().Now().date(), step);
        // The loaded records are released before the list is filled, since only the grouped result
        // is needed from here on.
        dynApps = {};
        if (!isStatsCancelled(true)) {
            for (const stats::TStatsRow& row : result.Rows) {
                const QModelIndex idxRow = objGlobal->InsListItem(
                    lvStats, row.Name, {QString::number(row.Seconds), TMonitor::SecsToDurationText(row.Seconds)},
                    objGlobal->GetAppIcon(row.FullPath), -1, false);
                // The program's path is stored with the row so that StatsIconsArrived can look its
                // icon up again later.
                lvStatsModel->setData(idxRow, row.FullPath, kProgramRole);
            }
        }
        // The bar is set to full on a cancelled run as well as a completed one.
        pbCalcStats->setValue(pbCalcStats->maximum());
        intMsMain = objGlobal->StopTiming(tMain);
        // The sort flag is reset before sorting by column 1, the seconds, so the order after a run
        // does not depend on earlier header clicks.
        fSortOrderAsc = false;
        lvStatsColumnClick(1);
        objGlobal->ProcessMessages();
        intDays = result.Days;
        labStatsInfo->setText(stats::StatsInfoText(period, intDays, result.Total));
        labCalcTime->setText(stats::CalcTimeText(intCount, intMsMain));
        // Every run ends on the bar chart. On a cancel the list holds only the interrupted row, so
        // that is what the chart reads.
        DrawChart(chartStatsBars);
    } catch (const std::exception& e) {
        // The error is reported, and the clean-up after the catch still re-enables commands, the
        // list and the hide shortcut.
        objGlobal->MsgErrHandler(
            QStringLiteral("computing statistics"), ExceptionText(e), mb::Error, QString(),
            QStringLiteral("It is recommended to send file \"") + objDBApps->DBFileName() +
                QStringLiteral("\" to technical support for a detailed analysis of the problem. This way the "
                               "technical support will be able to release a patch as quickly as possible."),
            objGlobal->Texts().strMainMsg);
    }
    // Timing entries go to the log on every path: completed, cancelled or failed.
    for (const QString& strEntry : stats::ReportLogEntries(intDays, intCount, intMsMain, intMsLoad))
        objGlobal->LogToFile(strEntry);
    lvStats->setUpdatesEnabled(true);
    scCancelOperation->setEnabled(false);
    mnuFileHideInTray->setShortcut(keyHide);
    lvStats->show();
    pbCalcStats->hide();
    EnableCommands(true);
}

// Draws the first kChartRows rows of the list as they stand after sorting, as a pie or as bars,
// depending on which view is passed. It reads the name from column 0 and the seconds from column
// 1. Both views are hidden first, and only the chosen one is shown again.
void TFormMain::DrawChart(QChartView* chart)
{
    chartStatsPie->hide();
    chartStatsBars->hide();
    objGlobal->Guarded([] { return QStringLiteral("drawing chart"); }, [] {},
                       [&] {
                           const int intRows = qMin(lvStatsModel->rowCount(), stats::kChartRows);
                           // With an empty list, both charts stay hidden.
                           if (intRows == 0)
                               return;
                           std::vector<stats::TChartPoint> vetPoints;
                           double dblTotal = 0;
                           for (int r = 0; r < intRows; ++r) {
                               vetPoints.push_back(stats::MakeChartPoint(lvStatsModel->item(r, 0)->text(),
                                                                         lvStatsModel->item(r, 1)->text()));
                               dblTotal += vetPoints.back().Hours;
                           }
                           // Each legend entry carries the item's share of the charted hours. For
                           // example, 3 h out of 12 h is passed on as 0.25. A total of 0 gives a
                           // share of 0 instead of a division by zero.
                           const auto legendText = [&](const stats::TChartPoint& point) {
                               return point.Label + u' ' +
                                      stats::PercentText(dblTotal > 0 ? point.Hours / dblTotal : 0.0);
                           };
                           QChart* pChart = chart->chart();
                           pChart->removeAllSeries();
                           // A removed axis is the caller's to free; removed series are freed by the chart.
                           for (QAbstractAxis* pAxis : pChart->axes()) {
                               pChart->removeAxis(pAxis);
                               delete pAxis;
                           }
                           // The passed view decides the chart type; any view other than the pie
                           // view gets bars.
                           if (chart == chartStatsPie) {
                               auto* pSeries = new QPieSeries();
                               pSeries->setObjectName(QStringLiteral("Series2"));
                               // GroupPieSlices splits the points into the slices to draw and the
                               // hours that are summed as "Other".
                               const stats::TPieSlices pie = stats::GroupPieSlices(vetPoints);
                               pSeries->setPieSize(0.85);
                               for (const stats::TChartPoint& point : pie.Slices) {
                                   // Every slice its own hue, as every bar has its own colour.
                                   const int intSlice = pSeries->count();
                                   pSeries->append(legendText(point), point.Hours)
                                       ->setBrush(QColor::fromHsvF(0.9 * intSlice / stats::kChartRows, 0.55, 0.8));
                               }
                               QPieSlice* pOther = nullptr;
                               if (pie.OtherHours > 0) {
                                   pOther = pSeries->append(QStringLiteral("Other"), pie.OtherHours);
                                   pOther->setBrush(Qt::gray);
                               }
                               pChart->addSeries(pSeries);
                               // The grey "Other" slice is appended last, so its legend marker is
                               // the last one, and that marker is hidden.
                               if (pOther)
                                   pChart->legend()->markers(pSeries).last()->setVisible(false);
                           } else {
                               auto* pSeries = new QBarSeries();
                               pSeries->setObjectName(QStringLiteral("BarSeries1"));
                               // One set per bar gives every bar its own colour and legend entry.
                               for (const stats::TChartPoint& point : vetPoints) {
                                   auto* pSet = new QBarSet(legendText(point));
                                   pSet->append(point.Hours);
                                   pSeries->append(pSet);
                               }
                               pChart->addSeries(pSeries);
                               pSeries->setBarWidth(0.9);
                               // The legend names the bars; the one category needs no label.
                               auto* pAxisX = new QBarCategoryAxis();
                               pAxisX->append(QStringLiteral(" "));
                               pAxisX->setLabelsVisible(false);
                               pAxisX->setGridLineVisible(false);
                               auto* pAxisY = new QValueAxis();
                               pAxisY->setTitleText(QStringLiteral("h"));
                               pAxisY->setLabelFormat(QStringLiteral("%g"));
                               pAxisY->setMin(0);
                               pChart->addAxis(pAxisX, Qt::AlignBottom);
                               pChart->addAxis(pAxisY, Qt::AlignLeft);
                               pSeries->attachAxis(pAxisX);
                               pSeries->attachAxis(pAxisY);
                               // Nice numbers are applied only after the axis is attached, so its
                               // range already covers the bar heights.
                               pAxisY->applyNiceNumbers();
                           }
                           pChart->legend()->setVisible(true);
                           chart->show();
                       });
}

// Re-applies icons to every row that carries a stored program path. Rows without one, such as the
// interrupted row, are skipped.
void TFormMain::StatsIconsArrived()
{
    for (int r = 0; r < lvStatsModel->rowCount(); ++r) {
        QStandardItem* pItem = lvStatsModel->item(r, 0);
        const QVariant program = pItem->data(kProgramRole);
        if (program.isValid())
            pItem->setIcon(objGlobal->SystemIcon(objGlobal->GetAppIcon(program.toString())));
    }
}
