// The application log store: loading a log of a million lines against
// reading and splitting the same file once, the memory it holds against
// the file's size, the same load of logs with other line breaks and in
// UTF-16, and one append of a finished entry.
#include "BenchSupport.h"
#include "LogGenerator.h"

#include "ScopedGlobal.h"

#include "untDBApps.h"
#include "untLogLines.h"
#include "untLogModel.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using benchsupport::kMB;
using benchsupport::PeakMeter;

namespace {

constexpr qint64 kBigLog = 1'000'000;
constexpr qint64 kAppendLog = 100'000;
constexpr qint64 kBadDatesLog = 100'000;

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

// Marks the timed part of one read and takes its memory peak.
class ReadClock {
public:
    explicit ReadClock(benchmark::State& state) : m_state(state) {}

    // After the read's own set-up, which stays out of time and peak.
    void Start()
    {
        m_meter.Start();
        m_state.ResumeTiming();
        m_fRunning = true;
    }
    // Called by the read only to note figures of its own off the clock;
    // otherwise MeasureReads stops it.
    void Stop()
    {
        if (!m_fRunning)
            return;
        m_state.PauseTiming();
        m_peak = m_meter.Growth();
        m_fRunning = false;
    }
    // The skip follows with the clock running: the library forbids a pause after it.
    void Fail(const char* pszError) { m_pszError = pszError; }

    qint64 Peak() const { return m_peak; }
    const char* Error() const { return m_pszError; }

private:
    benchmark::State& m_state;
    PeakMeter m_meter;
    bool m_fRunning = false;
    qint64 m_peak = 0;
    const char* m_pszError = nullptr;
};

// What one read found, and what it holds: the holder stays until the peak is
// taken and is then freed off the clock.
template <typename Holder>
struct ReadResult {
    qint64 lines = -1;
    Holder holder{};
};

// Runs `read` once an iteration, keeps the largest peak and checks every
// line of the log came through. False when the benchmark was skipped.
template <typename Read>
bool MeasureReads(benchmark::State& state, const benchgen::SharedLogFile& log, MemoryFigures& figures,
                  const char* pszMissed, Read read)
{
    if (log.Path().isEmpty()) {
        state.SkipWithError("the log could not be written");
        return false;
    }
    figures.fileBytes = log.Stats().bytes;
    for (auto _ : state) {
        state.PauseTiming();
        ReadClock clock(state);
        qint64 lines = -1;
        {
            auto result = read(clock);
            if (clock.Error()) {
                state.SkipWithError(clock.Error());
                return false;
            }
            clock.Stop();
            figures.peak = std::max(figures.peak, clock.Peak());
            lines = result.lines;
        }
        state.ResumeTiming();
        if (lines != log.Stats().lines) {
            state.SkipWithError(pszMissed);
            return false;
        }
    }
    figures.Report(state);
    return true;
}

// A store and the list it fills; the store goes first, as it points at the list.
struct LoadedStore {
    explicit LoadedStore(const QString& strPath) : db(strPath, &model) {}
    TLogListModel model;
    TDBApps db;
};

void BM_LoadLog(benchmark::State& state)
{
    const auto intMaxItems = qint32(state.range(0));
    const auto& log = LogOf(kBigLog);
    MemoryFigures figures;
    qint64 rows = 0;
    const bool fDone = MeasureReads(state, log, figures, "the load did not give every line", [&](ReadClock& clock) {
        // A fresh store each time: a reload would keep the old lines until
        // the new ones are in, and free them inside the timed part.
        auto pStore = std::make_unique<LoadedStore>(log.Path());
        clock.Start();
        pStore->db.LoadDBToLogList(nullptr, intMaxItems);
        clock.Stop();
        figures.held = pStore->db.Lines()->CapacityBytes();
        rows = pStore->model.rowCount();
        return ReadResult{qint64(pStore->db.TotApps()), std::move(pStore)};
    });
    if (!fDone)
        return;
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(qint64(state.iterations()) * log.Stats().lines);
}
BENCHMARK(BM_LoadLog)->Arg(-1)->Arg(3000)->ArgName("max_rows")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The start-up load of logs made elsewhere, beside the CR LF UTF-8 log that
// the program writes: lines ended by CR alone, and UTF-16 with its mark.
struct LogForm {
    QByteArray lineBreak;
    bool fUtf16 = false;
};

void BM_LoadLogForm(benchmark::State& state, const LogForm& form)
{
    benchgen::LogOptions options;
    options.lines = kBigLog;
    options.lineBreak = form.lineBreak;
    options.fUtf16 = form.fUtf16;
    const auto& log = benchgen::SharedLogFile::Get(options);
    MemoryFigures figures;
    const bool fDone = MeasureReads(state, log, figures, "the load did not give every line", [&](ReadClock& clock) {
        auto pStore = std::make_unique<LoadedStore>(log.Path());
        clock.Start();
        pStore->db.LoadDBToLogList(nullptr, 3000);
        clock.Stop();
        figures.held = pStore->db.Lines()->CapacityBytes();
        return ReadResult{qint64(pStore->db.TotApps()), std::move(pStore)};
    });
    if (fDone)
        state.SetItemsProcessed(qint64(state.iterations()) * log.Stats().lines);
}
BENCHMARK_CAPTURE(BM_LoadLogForm, crlf_utf8_baseline, LogForm{"\r\n", false})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadLogForm, cr_only, LogForm{"\r", false})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadLogForm, utf16le, LogForm{"\r\n", true})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A load of the whole list of a log where every tenth date cannot be read,
// beside the same log with every date readable: each unreadable date is
// mended in the row and noted in the message log.
void BM_LoadLogBadDates(benchmark::State& state)
{
    benchgen::LogOptions options;
    options.lines = kBadDatesLog;
    options.badDateEvery = state.range(0);
    const auto& log = benchgen::SharedLogFile::Get(options);
    MemoryFigures figures;
    const bool fDone = MeasureReads(state, log, figures, "the load did not give every line", [&](ReadClock& clock) {
        auto pStore = std::make_unique<LoadedStore>(log.Path());
        clock.Start();
        pStore->db.LoadDBToLogList(nullptr, -1);
        clock.Stop();
        figures.held = pStore->db.Lines()->CapacityBytes();
        return ReadResult{qint64(pStore->db.TotApps()), std::move(pStore)};
    });
    if (!fDone)
        return;
    state.counters["bad_dates"] = double(log.Stats().badDates);
    state.SetItemsProcessed(qint64(state.iterations()) * log.Stats().lines);
}
BENCHMARK(BM_LoadLogBadDates)
    ->Arg(0)
    ->Arg(10)
    ->ArgName("bad_date_every")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

// A reload from the menu: the old lines stay until the new ones are in, so
// the process holds both at the peak.
void BM_ReloadLog(benchmark::State& state)
{
    const auto& log = LogOf(kBigLog);
    MemoryFigures figures;
    qint64 peakAboveEmpty = 0;
    const bool fDone = MeasureReads(state, log, figures, "the reload did not give every line", [&](ReadClock& clock) {
        auto pStore = std::make_unique<LoadedStore>(log.Path());
        PeakMeter settle; // hands freed memory back before the empty figure
        settle.Start();
        const qint64 emptyRss = benchsupport::StatusBytes("VmRSS");
        pStore->db.LoadDBToLogList(nullptr, 3000);
        clock.Start();
        pStore->db.LoadDBToLogList(nullptr, 3000);
        clock.Stop();
        peakAboveEmpty = std::max(peakAboveEmpty, benchsupport::StatusBytes("VmHWM") - emptyRss);
        figures.held = pStore->db.Lines()->CapacityBytes();
        return ReadResult{qint64(pStore->db.TotApps()), std::move(pStore)};
    });
    if (!fDone)
        return;
    state.counters["peak_above_empty_MB"] = double(peakAboveEmpty) / kMB;
    state.counters["peak_above_empty_per_file"] = double(peakAboveEmpty) / double(figures.fileBytes);
}
BENCHMARK(BM_ReloadLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The store's own reading of the file, without the rows of the list: the
// part of the load that no window size saves.
void BM_LogLinesRead(benchmark::State& state)
{
    const auto& log = LogOf(kBigLog);
    MemoryFigures figures;
    const bool fDone = MeasureReads(state, log, figures, "the read did not give every line",
                                    [&](ReadClock& clock) -> ReadResult<std::optional<TLogLines>> {
        clock.Start();
        QFile file(log.Path());
        if (!file.open(QIODevice::ReadOnly)) {
            clock.Fail("the log could not be opened");
            return {};
        }
        auto lines = TLogLines::Read(file);
        clock.Stop();
        figures.held = lines ? lines->CapacityBytes() : -1;
        const qint64 count = lines ? lines->Count() : -1;
        return {count, std::move(lines)};
    });
    if (fDone)
        state.SetItemsProcessed(qint64(state.iterations()) * log.Stats().lines);
}
BENCHMARK(BM_LogLinesRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// What the load is measured against: the file read once in 4 MB blocks,
// every line break found and every line's length taken.
void BM_ReadAndSplitBaseline(benchmark::State& state)
{
    const auto& log = LogOf(kBigLog);
    MemoryFigures figures;
    const bool fDone = MeasureReads(state, log, figures, "the split did not find every line",
                                    [&](ReadClock& clock) -> ReadResult<std::nullptr_t> {
        clock.Start();
        QFile file(log.Path());
        if (!file.open(QIODevice::ReadOnly)) {
            clock.Fail("the log could not be opened");
            return {};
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
        return {lines, nullptr};
    });
    if (fDone)
        state.SetItemsProcessed(qint64(state.iterations()) * log.Stats().lines);
}
BENCHMARK(BM_ReadAndSplitBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The floor for any store that keeps the file's bytes: the same read and
// split, but into fresh 8 MB blocks that stay, so every page is new memory.
void BM_ReadIntoHeldBlocksBaseline(benchmark::State& state)
{
    constexpr qint64 kBlock = 8 * 1024 * 1024;
    const auto& log = LogOf(kBigLog);
    MemoryFigures figures;
    const bool fDone = MeasureReads(state, log, figures, "the split did not find every line",
                                    [&](ReadClock& clock) -> ReadResult<std::unique_ptr<std::vector<QByteArray>>> {
        clock.Start();
        QFile file(log.Path());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            clock.Fail("the log could not be opened");
            return {};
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
        return {lines, std::move(pBlocks)};
    });
    if (fDone)
        state.SetItemsProcessed(qint64(state.iterations()) * log.Stats().lines);
}
BENCHMARK(BM_ReadIntoHeldBlocksBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// What a naive store costs: the whole file as one text, split into a list of strings.
void BM_ReadIntoStringListBaseline(benchmark::State& state)
{
    const auto& log = LogOf(kBigLog);
    MemoryFigures figures;
    const bool fDone = MeasureReads(state, log, figures, "the split did not find every line",
                                    [&](ReadClock& clock) -> ReadResult<std::unique_ptr<QStringList>> {
        clock.Start();
        QFile file(log.Path());
        if (!file.open(QIODevice::ReadOnly)) {
            clock.Fail("the log could not be opened");
            return {};
        }
        auto pLines = std::make_unique<QStringList>(
            QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
        benchmark::DoNotOptimize(pLines->constData());
        const qint64 lines = pLines->size();
        return {lines, std::move(pLines)};
    });
    if (fDone)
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
    return benchsupport::RunBenchmarksWithGlobal(argc, argv);
}
