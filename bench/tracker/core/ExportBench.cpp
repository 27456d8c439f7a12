// The list services of the main window: the log list of a hundred thousand
// lines written to a file (against building the whole text first), and the
// last hundred thousand rows of a million-row list removed (against the
// row-by-row walk).
#include "BenchSupport.h"
#include "LogGenerator.h"

#include "ScopedGlobal.h"

#include "untDBApps.h"
#include "untListExport.h"
#include "untLogLines.h"
#include "untLogModel.h"

#include "platform/TextEncoding.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

using benchsupport::kMB;

namespace {

constexpr qint64 kExportRows = 100'000;
constexpr int kBigList = 1'000'000;
constexpr int kRemovedRows = 100'000;

// The log loaded into the list once for all export runs.
struct LoadedLog {
    explicit LoadedLog(const QString& strPath) : db(strPath, &model) { db.LoadDBToLogList(nullptr, -1); }
    TLogListModel model;
    TDBApps db;
};

// A fresh load for each run of a benchmark, off the clock; nothing when the
// log could not be written or did not load whole.
std::unique_ptr<LoadedLog> LoadExportLog()
{
    benchgen::LogOptions options;
    options.lines = kExportRows;
    const auto& log = benchgen::SharedLogFile::Get(options);
    if (log.Path().isEmpty())
        return nullptr;
    auto pLog = std::make_unique<LoadedLog>(log.Path());
    if (pLog->model.rowCount() != kExportRows)
        return nullptr;
    return pLog;
}

// Runs one export a time; reports the file's size, rows per second and the
// largest memory peak above the start of a run.
template <typename Export>
void MeasureExport(benchmark::State& state, Export fnExport)
{
    const auto pLog = LoadExportLog();
    QTemporaryDir dir;
    if (!pLog || !dir.isValid()) {
        state.SkipWithError("the log could not be loaded");
        return;
    }
    const QString strFile = dir.filePath(QStringLiteral("Application log - 20240307.log"));
    qint64 peak = 0;
    for (auto _ : state)
        peak = std::max(peak, benchsupport::PeakOfTimedRun(state, [&] { fnExport(strFile, *pLog); }));
    const qint64 fileBytes = QFileInfo(strFile).size();
    state.counters["file_MB"] = double(fileBytes) / kMB;
    state.counters["peak_MB"] = double(peak) / kMB;
    state.SetBytesProcessed(qint64(state.iterations()) * fileBytes);
    state.SetItemsProcessed(qint64(state.iterations()) * kExportRows);
}

void BM_ExportLogList(benchmark::State& state)
{
    MeasureExport(state, [](const QString& strFile, const LoadedLog& log) {
        listexport::WriteListRows(strFile, log.model, log.db);
    });
}
BENCHMARK(BM_ExportLogList)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// What the plain reading of the system costs: every line into a string list,
// the list as one text, encoded and written at once.
void BM_ExportWholeTextBaseline(benchmark::State& state)
{
    MeasureExport(state, [](const QString& strFile, const LoadedLog& log) {
        const QString strSep(TDBApps::kFieldSep);
        QStringList slLines;
        for (int r = 0; r < log.model.rowCount(); ++r)
            slLines.append(log.db.MakeStringFromLVItem(log.model.index(r, 0), strSep));
        const QByteArray bytes = platform::EncodeNarrow(slLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QSaveFile file(strFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            std::abort();
    });
}
BENCHMARK(BM_ExportWholeTextBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// A list of a million rows over a small store, shown in a view, with its last
// rows selected.
struct BigList {
    BigList()
    {
        for (int i = 0; i < 3; ++i)
            lines.Append(benchgen::TypicalLine(quint64(i)));
        std::vector<quint32> rows(kBigList);
        for (int i = 0; i < kBigList; ++i)
            rows[size_t(i)] = quint32(i % 3);
        model.ReplaceAll(&lines, std::move(rows), {});
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.selectionModel()->select(
            QItemSelection(model.index(kBigList - kRemovedRows, 0), model.index(kBigList - 1, 0)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    TLogLines lines;
    TLogListModel model;
    QTreeView view;
};

template <typename Remove>
void MeasureRemoval(benchmark::State& state, Remove fnRemove)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto pList = std::make_unique<BigList>();
        state.ResumeTiming();
        fnRemove(*pList);
        state.PauseTiming();
        const bool fRight = pList->model.rowCount() == kBigList - kRemovedRows;
        pList.reset();
        state.ResumeTiming();
        if (!fRight) {
            state.SkipWithError("the rows left are wrong");
            return;
        }
    }
    state.SetItemsProcessed(qint64(state.iterations()) * kRemovedRows);
}

void BM_RemoveLastRows(benchmark::State& state)
{
    MeasureRemoval(state, [](BigList& list) { listexport::RemoveSelectedRows(&list.view, false); });
}
BENCHMARK(BM_RemoveLastRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The walk of the system: from row 0, a selected row is removed on its own.
void BM_RemoveRowByRowBaseline(benchmark::State& state)
{
    MeasureRemoval(state, [](BigList& list) {
        QItemSelectionModel& selection = *list.view.selectionModel();
        int r = 0;
        while (r < list.model.rowCount()) {
            if (selection.isRowSelected(r, QModelIndex()))
                list.model.removeRows(r, 1);
            else
                ++r;
        }
    });
}
BENCHMARK(BM_RemoveRowByRowBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarksWithGlobal(argc, argv);
}
