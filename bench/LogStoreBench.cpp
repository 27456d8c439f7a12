// The application log store: loading a log of a million lines against
// reading and splitting the same file once, the memory it holds against
// the file's size, and one append of a finished entry.
#include "BenchSupport.h"
#include "LogGenerator.h"

#include "ScopedGlobal.h"

#include "untDBApps.h"
#include "untLogLines.h"
#include "untLogModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstring>
#include <memory>

using benchsupport::kMB;
using benchsupport::PeakMeter;

namespace {

constexpr qint64 kBigLog = 1'000'000;
constexpr qint64 kAppendLog = 100'000;

const benchgen::SharedLogFile& LogOf(qint64 lines)
{
    benchgen::LogOptions options;
    options.lines = lines;
    return benchgen::SharedLogFile::Get(options);
}

// The figures every load reports; the largest peak of all iterations counts.
struct MemoryFigures {
    qint64 fileBytes = 0;
    qint64 peak = 0;
    qint64 held = -1;

    void Report(benchmark::State& state) const
    {
        state.counters["file_MB"] = double(fileBytes) / kMB;
        if (held >= 0)
            state.counters["store_MB"] = double(held) / kMB;
        state.counters["peak_MB"] = double(peak) / kMB;
        state.counters["peak_per_file"] = double(peak) / double(fileBytes);
        state.SetBytesProcessed(qint64(state.iterations()) * fileBytes);
    }
};

void BM_LoadLog(benchmark::State& state)
{
    const auto& log = LogOf(kBigLog);
    if (log.Path().isEmpty()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    const auto intMaxItems = qint32(state.range(0));
    MemoryFigures figures;
    figures.fileBytes = log.Stats().bytes;
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh store each time: a reload would keep the old lines until
        // the new ones are in, and free them inside the timed part.
        auto pModel = std::make_unique<TLogListModel>();
        auto pDb = std::make_unique<TDBApps>(log.Path(), pModel.get());
        PeakMeter meter;
        meter.Start();
        state.ResumeTiming();

        pDb->LoadDBToLogList(nullptr, intMaxItems);

        state.PauseTiming();
        figures.peak = std::max(figures.peak, meter.Growth());
        figures.held = pDb->Lines()->CapacityBytes();
        rows = pModel->rowCount();
        const qint64 lines = pDb->TotApps();
        pDb.reset();
        pModel.reset();
        state.ResumeTiming();
        if (lines != log.Stats().lines) {
            state.SkipWithError("the load did not give every line");
            return;
        }
    }
    figures.Report(state);
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(qint64(state.iterations()) * log.Stats().lines);
}
BENCHMARK(BM_LoadLog)->Arg(-1)->Arg(3000)->ArgName("max_rows")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// A reload from the menu: the old lines stay until the new ones are in, so
// the process holds both at the peak.
void BM_ReloadLog(benchmark::State& state)
{
    const auto& log = LogOf(kBigLog);
    if (log.Path().isEmpty()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    MemoryFigures figures;
    figures.fileBytes = log.Stats().bytes;
    qint64 peakAboveEmpty = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto pModel = std::make_unique<TLogListModel>();
        auto pDb = std::make_unique<TDBApps>(log.Path(), pModel.get());
        PeakMeter settle; // hands freed memory back before the empty figure
        settle.Start();
        const qint64 emptyRss = benchsupport::StatusBytes("VmRSS");
        pDb->LoadDBToLogList(nullptr, 3000);
        PeakMeter meter;
        meter.Start();
        state.ResumeTiming();

        pDb->LoadDBToLogList(nullptr, 3000);

        state.PauseTiming();
        figures.peak = std::max(figures.peak, meter.Growth());
        peakAboveEmpty = std::max(peakAboveEmpty, benchsupport::StatusBytes("VmHWM") - emptyRss);
        figures.held = pDb->Lines()->CapacityBytes();
        const qint64 lines = pDb->TotApps();
        pDb.reset();
        pModel.reset();
        state.ResumeTiming();
        if (lines != log.Stats().lines) {
            state.SkipWithError("the reload did not give every line");
            return;
        }
    }
    figures.Report(state);
    state.counters["peak_above_empty_MB"] = double(peakAboveEmpty) / kMB;
    state.counters["peak_above_empty_per_file"] = double(peakAboveEmpty) / double(figures.fileBytes);
}
BENCHMARK(BM_ReloadLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The store's own reading of the file, without the rows of the list: the
// part of the load that no window size saves.
void BM_LogLinesRead(benchmark::State& state)
{
    const auto& log = LogOf(kBigLog);
    if (log.Path().isEmpty()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    MemoryFigures figures;
    figures.fileBytes = log.Stats().bytes;
    for (auto _ : state) {
        state.PauseTiming();
        PeakMeter meter;
        meter.Start();
        state.ResumeTiming();

        QFile file(log.Path());
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the log could not be opened");
            return;
        }
        auto lines = TLogLines::Read(file);

        state.PauseTiming();
        figures.peak = std::max(figures.peak, meter.Growth());
        const qint64 count = lines ? lines->Count() : -1;
        figures.held = lines ? lines->CapacityBytes() : -1;
        lines.reset();
        state.ResumeTiming();
        if (count != log.Stats().lines) {
            state.SkipWithError("the read did not give every line");
            return;
        }
    }
    figures.Report(state);
    state.SetItemsProcessed(qint64(state.iterations()) * log.Stats().lines);
}
BENCHMARK(BM_LogLinesRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// What the load is measured against: the file read once in 4 MB blocks,
// every line break found and every line's length taken.
void BM_ReadAndSplitBaseline(benchmark::State& state)
{
    const auto& log = LogOf(kBigLog);
    if (log.Path().isEmpty()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    MemoryFigures figures;
    figures.fileBytes = log.Stats().bytes;
    for (auto _ : state) {
        state.PauseTiming();
        PeakMeter meter;
        meter.Start();
        state.ResumeTiming();

        QFile file(log.Path());
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the log could not be opened");
            return;
        }
        QByteArray buffer(4 * 1024 * 1024, Qt::Uninitialized);
        qint64 lines = 0;
        qint64 totalLength = 0;
        qint64 current = 0; // the part of a line that began in an earlier block
        for (;;) {
            const qint64 n = file.read(buffer.data(), buffer.size());
            if (n <= 0)
                break;
            const char* p = buffer.constData();
            const char* end = p + n;
            while (p < end) {
                const auto* pBreak = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
                if (!pBreak) {
                    current += end - p;
                    break;
                }
                // The CR before the LF belongs to the break, not to the line.
                totalLength += current + (pBreak - p) - 1;
                current = 0;
                ++lines;
                p = pBreak + 1;
            }
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(totalLength);

        state.PauseTiming();
        figures.peak = std::max(figures.peak, meter.Growth());
        state.ResumeTiming();
        if (lines != log.Stats().lines) {
            state.SkipWithError("the split did not find every line");
            return;
        }
    }
    figures.Report(state);
    state.SetItemsProcessed(qint64(state.iterations()) * log.Stats().lines);
}
BENCHMARK(BM_ReadAndSplitBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The floor for any store that keeps the file's bytes: the same read and
// split, but into fresh 8 MB blocks that stay, so every page is new memory.
void BM_ReadIntoHeldBlocksBaseline(benchmark::State& state)
{
    const auto& log = LogOf(kBigLog);
    if (log.Path().isEmpty()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    MemoryFigures figures;
    figures.fileBytes = log.Stats().bytes;
    constexpr qint64 kBlock = 8 * 1024 * 1024;
    for (auto _ : state) {
        state.PauseTiming();
        PeakMeter meter;
        meter.Start();
        state.ResumeTiming();

        QFile file(log.Path());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            state.SkipWithError("the log could not be opened");
            return;
        }
        auto pBlocks = std::make_unique<std::vector<QByteArray>>();
        qint64 lines = 0;
        for (;;) {
            QByteArray block(kBlock, Qt::Uninitialized);
            const qint64 n = file.read(block.data(), kBlock);
            if (n <= 0)
                break;
            block.truncate(n);
            const char* p = block.constData();
            const char* end = p + n;
            while ((p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p))))) {
                ++lines;
                ++p;
            }
            pBlocks->push_back(std::move(block));
        }
        benchmark::DoNotOptimize(pBlocks->data());

        state.PauseTiming();
        figures.peak = std::max(figures.peak, meter.Growth());
        pBlocks.reset();
        state.ResumeTiming();
        if (lines != log.Stats().lines) {
            state.SkipWithError("the split did not find every line");
            return;
        }
    }
    figures.Report(state);
    state.SetItemsProcessed(qint64(state.iterations()) * log.Stats().lines);
}
BENCHMARK(BM_ReadIntoHeldBlocksBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// What a naive store costs: the whole file as one text, split into a list of strings.
void BM_ReadIntoStringListBaseline(benchmark::State& state)
{
    const auto& log = LogOf(kBigLog);
    if (log.Path().isEmpty()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    MemoryFigures figures;
    figures.fileBytes = log.Stats().bytes;
    for (auto _ : state) {
        state.PauseTiming();
        PeakMeter meter;
        meter.Start();
        state.ResumeTiming();

        QFile file(log.Path());
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the log could not be opened");
            return;
        }
        auto pLines = std::make_unique<QStringList>(
            QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
        benchmark::DoNotOptimize(pLines->constData());

        state.PauseTiming();
        figures.peak = std::max(figures.peak, meter.Growth());
        const qint64 lines = pLines->size();
        pLines.reset();
        state.ResumeTiming();
        if (lines != log.Stats().lines) {
            state.SkipWithError("the split did not find every line");
            return;
        }
    }
    figures.Report(state);
    state.SetItemsProcessed(qint64(state.iterations()) * log.Stats().lines);
}
BENCHMARK(BM_ReadIntoStringListBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// One finished entry appended to a log of a hundred thousand lines: open,
// check the last bytes, write, flush, close, and the line joins the store.
void BM_SaveApp(benchmark::State& state)
{
    const auto& log = LogOf(kAppendLog);
    QTemporaryDir dir;
    const QString strWork = dir.filePath(QStringLiteral("DBAppReg.dat"));
    if (log.Path().isEmpty() || !dir.isValid() || !QFile::copy(log.Path(), strWork)) {
        state.SkipWithError("the log could not be prepared");
        return;
    }
    TLogListModel model;
    TDBApps db(strWork, &model);
    db.LoadDBToLogList(nullptr, 3000);
    if (db.TotApps() != log.Stats().lines) {
        state.SkipWithError("the log did not load");
        return;
    }
    std::vector<QString> variants;
    for (quint64 v = 0; v < 64; ++v)
        variants.push_back(benchgen::TypicalLine(v));
    qint64 bytes = 0;
    size_t next = 0;
    // Appends come seconds apart; a pause before each shows the cold cost.
    const auto intPauseMs = unsigned(state.range(0));
    for (auto _ : state) {
        const QString& strLine = variants[next++ % variants.size()];
        if (intPauseMs > 0)
            QThread::msleep(intPauseMs);
        const auto start = std::chrono::steady_clock::now();
        const bool fSaved = db.SaveApp(strLine);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!fSaved) {
            state.SkipWithError("SaveApp failed");
            return;
        }
        bytes += strLine.toUtf8().size() + 2;
    }
    state.SetBytesProcessed(bytes);
    state.counters["log_lines_after"] = double(db.TotApps());
    state.counters["line_bytes"] = double(bytes) / double(std::max<qint64>(1, qint64(state.iterations())));
}
BENCHMARK(BM_SaveApp)->Arg(0)->Arg(5)->ArgName("pause_ms")->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    benchsupport::PrivateHome home;
    if (!home.IsValid())
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hourvane"));
    // Fixed formats dd/MM/yyyy and HH:mm:ss, as the generator writes them.
    testing_support::ScopedGlobal global;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
