// The program icons of the lists: the peak memory of eight programs whose
// desktop entries share one picture of a huge canvas (a PNG of one colour,
// small in the file, its whole canvas once decoded), and of one just within
// the limit; and of desktop entries whose Icon= is far longer than a path.
#include "BenchSupport.h"

#include "DesktopFixture.h"
#include "Pictures.h"
#include "ScopedGlobal.h"

#include "platform/ProgramIcons.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QPixmap>

namespace {

constexpr int kPrograms = 8;

// Each program asks for its icon and draws it at the list's size, until all are read.
qint64 PeakOfDrawingAll(benchmark::State& state, const QStringList& programs)
{
    testing_support::ScopedGlobal::Options options;
    options.programIcons = testing_support::ProgramIcons(TGlobalBase::ListIconSizes());
    const platform::IProgramIcons& icons = *options.programIcons;
    testing_support::ScopedGlobal global(std::move(options));
    state.ResumeTiming();
    const qint64 i64Peak = benchsupport::PeakOfTimedRun(state, [&] {
        const auto drawAll = [&] {
            for (const QString& strProgram : programs) {
                const QPixmap pixmap =
                    global->SystemIcon(global->GetAppIcon(strProgram)).pixmap(TGlobalBase::kSmallIconSize);
                benchmark::DoNotOptimize(pixmap.cacheKey());
            }
        };
        drawAll();
        while (icons.Reading()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            drawAll();
        }
    });
    state.PauseTiming();
    return i64Peak;
}

// The benchmark's loop, and its counter: the largest peak of its runs.
void RunDrawingAll(benchmark::State& state, const QStringList& programs)
{
    qint64 i64Peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        i64Peak = std::max(i64Peak, PeakOfDrawingAll(state, programs));
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(i64Peak) / benchsupport::kMB;
}

void BM_EightProgramsShareAPicture(benchmark::State& state)
{
    const int intCanvas = int(state.range(0));
    benchsupport::PrivateDataFolders data;
    const QString strPicture = data.Path() + QStringLiteral("/canvas.png");
    QFile file(strPicture);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(testing_support::EncodedPicture(intCanvas, intCanvas, "png")) < 0) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    file.close();
    QStringList programs;
    for (int i = 0; i < kPrograms; ++i) {
        const QByteArray name = "hvbench-prog" + QByteArray::number(i);
        programs << QStringLiteral("/opt/hvbench/") + QString::fromLatin1(name);
        data.Entry(QString::fromLatin1(name), programs.last().toUtf8(), strPicture.toUtf8());
    }
    RunDrawingAll(state, programs);
}
BENCHMARK(BM_EightProgramsShareAPicture)
    ->Arg(5700)
    ->Arg(4096)
    ->ArgName("canvas")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Entries within the cap of a desktop file, each with an Icon= of a million
// letters: the index keeps no such value.
void BM_EntriesWithIconsLongerThanAPath(benchmark::State& state)
{
    const int intEntries = int(state.range(0));
    benchsupport::PrivateDataFolders data;
    const QByteArray icon(1000000, 'x');
    QStringList programs;
    for (int i = 0; i < intEntries; ++i) {
        const QByteArray name = "hvbench-long" + QByteArray::number(i);
        programs << QStringLiteral("/opt/hvbench/") + QString::fromLatin1(name);
        data.Entry(QString::fromLatin1(name), programs.last().toUtf8(), icon);
    }
    // One program asks: the whole index is read for it.
    programs = programs.mid(0, 1);
    RunDrawingAll(state, programs);
}
BENCHMARK(BM_EntriesWithIconsLongerThanAPath)
    ->Arg(300)
    ->ArgName("entries")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchProgram(argc, argv, [] {
        testing_support::ScopedGlobal global;
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    });
}
