// The program icons of the lists: the peak memory of eight programs whose
// desktop entries share one picture of a huge canvas (a GIF of a few bytes
// that decodes to its whole canvas), and of one just within the limit.
#include "BenchSupport.h"

#include "Pictures.h"
#include "ScopedGlobal.h"

#include "platform/ProgramIcons.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QPixmap>

namespace {

constexpr int kPrograms = 8;

void BM_EightProgramsShareAPicture(benchmark::State& state)
{
    const int intCanvas = int(state.range(0));
    benchsupport::PrivateDataFolders data;
    const QString strPicture = data.Path() + QStringLiteral("/canvas.gif");
    QFile file(strPicture);
    if (!file.open(QIODevice::WriteOnly) || file.write(testing_support::GifOfCanvas(intCanvas, intCanvas)) < 0) {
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
    qint64 i64Peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::ScopedGlobal::Options options;
        options.programIcons = platform::CreateProgramIcons(TGlobalBase::ListIconSizes());
        const platform::IProgramIcons& icons = *options.programIcons;
        testing_support::ScopedGlobal global(std::move(options));
        state.ResumeTiming();
        // Each row asks for its icon and draws it at the list's size, until all are read.
        i64Peak = std::max(i64Peak, benchsupport::PeakOfTimedRun(state, [&] {
                               const auto drawAll = [&] {
                                   for (const QString& strProgram : programs) {
                                       const QPixmap pixmap = global->SystemIcon(global->GetAppIcon(strProgram))
                                                                  .pixmap(TGlobalBase::kSmallIconSize);
                                       benchmark::DoNotOptimize(pixmap.cacheKey());
                                   }
                               };
                               drawAll();
                               while (icons.Reading()) {
                                   QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                                   drawAll();
                               }
                           }));
    }
    state.counters["peak_MB"] = double(i64Peak) / benchsupport::kMB;
}
BENCHMARK(BM_EightProgramsShareAPicture)
    ->Arg(5700)
    ->Arg(4096)
    ->ArgName("canvas")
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
