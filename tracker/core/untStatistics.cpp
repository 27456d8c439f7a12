/*
 * Computes the statistics page's data without any widget. GroupRecords walks a period's records
 * once, adds each unchecked record's seconds to a row per ProgramKey, then orders the rows by
 * total. StatsInfoText, CalcTimeText and ReportLogEntries turn a run's numbers into the page and
 * log lines, with durations from TMonitor::SecsToDurationText. MakeChartPoint, GroupPieSlices and
 * PercentText turn list rows into chart values, and CompareStatsCells orders the list's cells.
 */
#include "untStatistics.h"

#include "untMonitor.h"

#include "untGlobal.h"

#include "platform/Error.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace stats {

QString ProgramRowName(const QString& strExeFile, platform::ProgramNameRule rule)
{
    if (rule == platform::ProgramNameRule::StemWithoutCase)
        return objGlobal->ExtractFileNameOnly(strExeFile, false);
    qsizetype cut = strExeFile.size();
    // The loop stops just after the last path boundary, so "/usr/bin/kate" gives "kate". A name
    // with no boundary brings cut to 0 and comes back whole, and an empty name stays empty.
    while (cut > 0 && !platform::IsPathBoundary(strExeFile[cut - 1]))
        --cut;
    return strExeFile.mid(cut);
}

QString ProgramKey(const QString& strExeFile, platform::ProgramNameRule rule)
{
    const QString strName = ProgramRowName(strExeFile, rule);
    // Only the Windows rule upper-cases, and only ASCII letters, so "Kate" and "KATE" become one
    // program; under the other rule they stay two.
    return rule == platform::ProgramNameRule::StemWithoutCase ? txt::AsciiUpper(strName) : strName;
}

TStatsResult GroupRecords(TDynArrStrAppData& dynApps, const QDate& datToday, const TStepFn& fnStep,
                          platform::ProgramNameRule rule)
{
    TStatsResult result;
    result.Count = qint64(dynApps.size());
    // Before any counted record the oldest day is tomorrow.
    QDate datOldest = datToday.addDays(1);
    // Rows by program key, and the same by the exact file name, which repeats
    // on most lines and spares the key's making.
    QHash<QString, qsizetype> keyToRow;
    QHash<QString, qsizetype> exeToRow;
    qsizetype intPassed = 0;
    // intPassed also counts skipped Checked records, so the step runs at 0, 100, 200 and so on,
    // the first time before any record. After a cancel the records already passed stay Checked,
    // and the partial rows are still sorted and given Days.
    for (qsizetype q = qsizetype(dynApps.size()) - 1; q >= 0; --q, ++intPassed) {
        if (intPassed % 100 == 0 && fnStep && !fnStep(intPassed)) {
            result.Cancelled = true;
            break;
        }
        TRecAppData& rec = dynApps[size_t(q)];
        if (rec.Checked)
            continue;
        rec.Checked = true;
        // Every counted record, not only the first of its program, sets the period's start.
        if (rec.Date.isValid() && rec.Date < datOldest)
            datOldest = rec.Date;
        // Two spellings with the same key meet on one row: the second is found through keyToRow,
        // then cached here under its own spelling.
        auto exe = exeToRow.constFind(rec.ExeFile);
        qsizetype row = 0;
        if (exe != exeToRow.cend()) {
            row = *exe;
        } else {
            const QString strKey = ProgramKey(rec.ExeFile, rule);
            auto key = keyToRow.constFind(strKey);
            if (key != keyToRow.cend()) {
                row = *key;
            } else {
                row = qsizetype(result.Rows.size());
                // Name and FullPath come from the first record met, which is the one with the
                // highest index.
                result.Rows.push_back({ProgramRowName(rec.ExeFile, rule), rec.FullPath, 0});
                keyToRow.insert(strKey, row);
            }
            exeToRow.insert(rec.ExeFile, row);
        }
        result.Rows[size_t(row)].Seconds += rec.Seconds;
        result.Total += rec.Seconds;
    }
    // Being stable, the sort keeps equal totals in the order they were first met.
    std::stable_sort(result.Rows.begin(), result.Rows.end(),
                     [](const TStatsRow& a, const TStatsRow& b) { return a.Seconds > b.Seconds; });
    // An oldest record three days back gives 3. With no record counted, datOldest is still
    // tomorrow, daysTo gives -1 and qAbs makes it 1.
    result.Days = qAbs(datOldest.daysTo(datToday));
    return result;
}

QString StatsInfoText(TPeriod period, qint64 intDays, qint64 intTotalSecs)
{
    QString strText;
    if (period == TPeriod::Today)
        strText = objGlobal->FrstCaseUp(QStringLiteral("today -  total time: "));
    else if (period == TPeriod::Yesterday)
        strText = objGlobal->FrstCaseUp(QStringLiteral("yesterday - total time: "));
    else
        strText = QStringLiteral("Last ") + QString::number(intDays) + QStringLiteral(" days - total time: ");
    // Week, Month, Year and All all fall into the "Last N days" text.
    return strText + TMonitor::SecsToDurationText(intTotalSecs);
}

QString CalcTimeText(qint64 intCount, qint64 intMsMain)
{
    // The duration uses whole seconds, so 2500 ms shows as 2 s, while the milliseconds appear in
    // full.
    return QStringLiteral("Analyzed windows: ") + objGlobal->FmtIntNumber(qint32(intCount)) + QStringLiteral(" - ") +
           QStringLiteral("Computing time: ") + TMonitor::SecsToDurationText(intMsMain / 1000) + QStringLiteral(" (") +
           objGlobal->FmtIntNumber(qint32(intMsMain)) + QStringLiteral(" milliseconds") + QStringLiteral(")");
}

QStringList ReportLogEntries(qint64 intDays, qint64 intCount, qint64 intMsMain, qint64 intMsLoad)
{
    return {QStringLiteral("$writeln$"),
            QStringLiteral("Statistics report created: ") + QString::number(intDays) + u' ' +
                QStringLiteral("actual days of filtered period of time") + QStringLiteral(", ") +
                QString::number(intCount) + u' ' + QStringLiteral("analyzed windows"),
            QStringLiteral("Computing time main process = ") + QString::number(intMsMain) +
                QStringLiteral(" milliseconds"),
            QStringLiteral("Computing time creation of filtered data = ") + QString::number(intMsLoad) +
                QStringLiteral(" milliseconds"),
            QStringLiteral("$writeln$")};
}

TChartPoint MakeChartPoint(const QString& strCaption, const QString& strSecsText)
{
    TChartPoint point;
    // A caption of 10 characters is kept whole; one of 11 becomes its first 10 plus "...", 13 in
    // all.
    point.Label = strCaption.size() > 10 ? strCaption.left(10) + QStringLiteral("...") : strCaption;
    const std::optional<double> secs = objGlobal->Formats().ParseNumber(strSecsText);
    // "7200" gives 2.0 hours; a text that does not parse gives 0.
    point.Hours = secs ? *secs / 3600.0 : 0.0;
    return point;
}

TPieSlices GroupPieSlices(const std::vector<TChartPoint>& vetPoints)
{
    double dblTotal = 0;
    for (const TChartPoint& point : vetPoints)
        dblTotal += point.Hours;
    TPieSlices pie;
    for (const TChartPoint& point : vetPoints) {
        // With a 10 h total the limit is 0.2 h, so a 0.1 h point goes into Other. A total of 0
        // sends nothing there, and kept points stay in their given order.
        if (dblTotal > 0 && point.Hours < dblTotal * kPieOtherShare)
            pie.OtherHours += point.Hours;
        else
            pie.Slices.push_back(point);
    }
    return pie;
}

QString PercentText(double dblShare)
{
    // A share of 0.1254 becomes 1254 tenths rounded to 125, so 12.5 with one decimal; 0.4 gives
    // exactly 40.0 and is shown with no decimals.
    const double dblPercent = std::round(dblShare * 1000.0) / 10.0;
    const bool fWhole = dblPercent == std::floor(dblPercent);
    return u'(' + objGlobal->Formats().FormatNumber(dblPercent, fWhole ? 0 : 1) + QStringLiteral("%)");
}

int CompareStatsCells(int intColumn, const QString& strCell1, const QString& strCell2, bool fSortOrderAsc)
{
    // Text columns ignore fSortOrderAsc.
    if (intColumn != 1)
        return QString::compare(strCell1, strCell2, Qt::CaseInsensitive);
    bool fOk1 = false;
    bool fOk2 = false;
    const qint64 intSecs1 = strCell1.toLongLong(&fOk1);
    const qint64 intSecs2 = strCell2.toLongLong(&fOk2);
    if (!fOk1 || !fOk2)
        throw platform::Error(QStringLiteral("'%1' is not a valid integer value").arg(fOk1 ? strCell2 : strCell1));
    // Comparing gives exactly -1, 0 or 1, and the sign is flipped for descending order.
    const int intCompare = intSecs1 == intSecs2 ? 0 : (intSecs1 > intSecs2 ? 1 : -1);
    return fSortOrderAsc ? intCompare : -intCompare;
}

} // namespace stats
