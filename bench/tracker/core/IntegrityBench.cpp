// The integrity check of the application log before every load: a clean log
// of a million lines (the check only, the common case), against reading the
// same file in the same blocks; and the same log with one NUL in the middle
// (check, backup and rewrite).
#include "BenchSupport.h"
#include "LogGenerator.h"

#include "ScopedGlobal.h"

#include "untDBApps.h"
#include "untDBAppsRepair.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

using benchsupport::kMB;
using benchsupport::PeakMeter;

namespace {

constexpr qint64 kBigLog = 1'000'000;

const benchgen::SharedLogFile& BigLog()
{
    benchgen::LogOptions options;
    options.lines = kBigLog;
    return benchgen::SharedLogFile::Get(options);
}

void ReportBytes(benchmark::State& state, qint64 fileBytes, qint64 peak)
{
    state.SetBytesProcessed(qint64(state.iterations()) * fileBytes);
    state.counters["file_MB"] = double(fileBytes) / kMB;
    if (peak >= 0)
        state.counters["peak_MB"] = double(peak) / kMB;
}

// The check of a clean log: one pass that finds no NUL, one message-log entry.
void BM_CheckCleanLog(benchmark::State& state)
{
    const auto& log = BigLog();
    if (log.Path().isEmpty()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    const QDateTime modified = QFileInfo(log.Path()).lastModified();
    TDBApps db(log.Path(), nullptr);
    qint64 peak = 0;
    for (auto _ : state)
        peak = std::max(peak, benchsupport::PeakOfTimedRun(state, [&] { db.ChkAndFixDB(); }));
    if (QFileInfo(log.Path()).lastModified() != modified) {
        state.SkipWithError("a clean log was written");
        return;
    }
    ReportBytes(state, log.Stats().bytes, peak);
    state.SetItemsProcessed(qint64(state.iterations()) * log.Stats().lines);
}
BENCHMARK(BM_CheckCleanLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// What the check is measured against: the same file read in the same
// blocks, nothing looked at.
void BM_ReadInBlocksBaseline(benchmark::State& state)
{
    const auto& log = BigLog();
    if (log.Path().isEmpty()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    QByteArray buffer(qsizetype(dbrepair::kBlockBytes), Qt::Uninitialized);
    for (auto _ : state) {
        QFile file(log.Path());
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the log could not be opened");
            return;
        }
        qint64 total = 0;
        for (;;) {
            const qint64 n = file.read(buffer.data(), buffer.size());
            if (n <= 0)
                break;
            benchmark::DoNotOptimize(buffer.data());
            total += n;
        }
        if (total != log.Stats().bytes) {
            state.SkipWithError("the log was not read whole");
            return;
        }
    }
    ReportBytes(state, log.Stats().bytes, -1);
}
BENCHMARK(BM_ReadInBlocksBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// A log with one NUL in its middle line: the check finds it, backs the log
// up and rewrites it. Each run gets a fresh copy, made off the clock.
void BM_RepairOneNul(benchmark::State& state)
{
    const auto& log = BigLog();
    QTemporaryDir dir;
    if (log.Path().isEmpty() || !dir.isValid()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    QByteArray corrupt;
    {
        QFile file(log.Path());
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the log could not be opened");
            return;
        }
        corrupt = file.readAll();
    }
    const qsizetype middle = corrupt.indexOf("\r\n", corrupt.size() / 2);
    corrupt.insert(middle, '\0');
    const QString strLog = dir.filePath(QStringLiteral("DBAppReg.dat"));
    const QString strBackups = dir.filePath(QStringLiteral("BACKUP"));
    TDBApps db(strLog, nullptr);
    qint64 peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(strBackups).removeRecursively();
        {
            QFile file(strLog);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(corrupt) != corrupt.size()) {
                state.SkipWithError("the corrupt log could not be written");
                return;
            }
        }
        PeakMeter meter;
        meter.Start();
        state.ResumeTiming();
        db.ChkAndFixDB();
        state.PauseTiming();
        peak = std::max(peak, meter.Growth());
        const bool fRepaired = QFileInfo(strLog).size() == log.Stats().bytes;
        state.ResumeTiming();
        if (!fRepaired) {
            state.SkipWithError("the log was not repaired");
            return;
        }
    }
    ReportBytes(state, corrupt.size(), peak);
    state.SetItemsProcessed(qint64(state.iterations()) * log.Stats().lines);
}
BENCHMARK(BM_RepairOneNul)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarksWithGlobal(argc, argv);
}
