// The statistics of a period without a window: records grouped by program,
// the texts of the statistics page, the chart points and the list's order.
#pragma once

#include "untGlobalBase.h"

#include "platform/Paths.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace stats {

// The period buttons of the statistics page, in their order.
enum class TPeriod { Today, Yesterday, Week, Month, Year, All };

struct TStatsRow {
    QString Name;     // the program's name (ProgramRowName), as first met
    QString FullPath; // the path of the record it was first met in, for its icon
    qint64 Seconds = 0;
};

struct TStatsResult {
    std::vector<TStatsRow> Rows; // the largest total first; ties in the order first met
    qint64 Total = 0;            // the sum of the rows
    qint64 Count = 0;            // the records analyzed, counted or not
    qint64 Days = 0;             // whole days from the oldest counted record to today
    bool Cancelled = false;
};

// Called every 100 records with the number passed; false stops the run.
using TStepFn = std::function<bool(qsizetype intPassed)>;

// Groups the records of a period by program in one pass, from the highest
// index down (the oldest record of a period first, the newest of the whole
// log). Records that are Checked take no part; the others become Checked.
// A program is its ProgramKey.
TStatsResult GroupRecords(TDynArrStrAppData& dynApps, const QDate& datToday, const TStepFn& fnStep = {},
                          platform::ProgramNameRule rule = platform::kProgramNameRule);

// The key that makes two records one program: the whole file name, or under
// Windows' rule the name without folder and extension in ASCII upper case.
QString ProgramKey(const QString& strExeFile, platform::ProgramNameRule rule = platform::kProgramNameRule);
// A program's name in its row: the whole file name, or under Windows' rule
// the name without its extension.
QString ProgramRowName(const QString& strExeFile, platform::ProgramNameRule rule = platform::kProgramNameRule);

// The period and total line of the page.
QString StatsInfoText(TPeriod period, qint64 intDays, qint64 intTotalSecs);
// The count and timing line of the page after a run.
QString CalcTimeText(qint64 intCount, qint64 intMsMain);
// The five message-log entries of a run.
QStringList ReportLogEntries(qint64 intDays, qint64 intCount, qint64 intMsMain, qint64 intMsLoad);

// One bar or slice: the first ten characters of the name ("..." after a
// longer one) and the hours of a seconds text (0 when it is no number).
struct TChartPoint {
    QString Label;
    double Hours = 0;
};
TChartPoint MakeChartPoint(const QString& strCaption, const QString& strSecsText);
// The charts show at most this many rows, the first of the list.
inline constexpr int kChartRows = 10;
// Slices under this share of the pie's total go into its "Other" slice.
inline constexpr double kPieOtherShare = 0.02;

// The pie's slices: points under kPieOtherShare of the total go into one
// "Other" slice; a pie of nothing keeps its slices.
struct TPieSlices {
    std::vector<TChartPoint> Slices;
    double OtherHours = 0; // 0 when no slice went into "Other"
};
TPieSlices GroupPieSlices(const std::vector<TChartPoint>& vetPoints);
// A share of a whole (0.125) as the legends show it: "(12.5%)", "(40%)".
QString PercentText(double dblShare);

// The statistics list's order of two rows' cells in a column: column 1 holds
// seconds (both must be whole numbers, else an error is thrown), compared as
// numbers and reversed when not ascending; the other columns compare text
// without case, always ascending. Negative, zero or positive.
int CompareStatsCells(int intColumn, const QString& strCell1, const QString& strCell2, bool fSortOrderAsc);

} // namespace stats
