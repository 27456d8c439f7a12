// The program icons of the lists: the peak memory of eight programs whose
// desktop entries share one picture of a huge canvas (a PNG of one colour,
// small in the file, its whole canvas once decoded), and of one just within
// the limit; of desktop entries whose Icon= is far longer than a path; 300
// icons decoded by the icon reader beside the same decoded in this process,
// the reader's first icon, its memory idle and at the largest picture
// allowed; and this process's peak while the reader fails on hostile pictures.
#include "BenchSupport.h"
#include "ChildProcesses.h"

#include "DesktopFixture.h"
#include "Pictures.h"
#include "ScopedGlobal.h"

#include "platform/ProgramIcons.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QRandomGenerator>

#include <unistd.h>

namespace {

constexpr int kPrograms = 8;

// The program icons through this build's reader, with Hourvane's own deadline.
std::unique_ptr<platform::IProgramIcons> ProgramIconsAsHourvanes()
{
    return testing_support::ProgramIcons(TGlobalBase::ListIconSizes(), platform::IconReaderOptions().deadline);
}

// Each program asks for its icon and draws it at the list's size, until all are read.
qint64 PeakOfDrawingAll(benchmark::State& state, const QStringList& programs)
{
    testing_support::ScopedGlobal::Options options;
    options.programIcons = ProgramIconsAsHourvanes();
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

bool WriteFile(const QString& strFile, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(strFile).absolutePath());
    QFile file(strFile);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A field of the status of this process's running icon reader, in bytes; -1
// when none runs.
qint64 ReaderStatusBytes(const char* pszField)
{
    const QList<testing_support::ChildProcess> readers = testing_support::RunningChildren(::getpid(), "hv_icon_reader");
    return readers.isEmpty() ? -1 : benchsupport::StatusBytes(pszField, readers.first().pid);
}

// Asks for every program's icon, then lets events in until nothing is read
// any more, until all are known: asking again at every event would measure
// the asking.
void WaitForAll(platform::IProgramIcons& icons, const QStringList& programs)
{
    for (;;) {
        bool fAll = true;
        for (const QString& strProgram : programs)
            fAll &= icons.IconOf(strProgram).has_value();
        if (fAll)
            return;
        while (icons.Reading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// 300 programs, each with a picture of its own (48 pixels, as many themes
// give their programs), decoded at the lists' sizes through the reader and
// in this process, in one run: their times and the ratio. Also the first
// icon's time from the request (the reader's start included) and the
// reader's memory once idle.
void BM_ThreeHundredIconsThroughTheReader(benchmark::State& state)
{
    constexpr int kIcons = 300;
    benchsupport::PrivateDataFolders data;
    QStringList programs;
    QStringList pictures;
    for (int i = 0; i < kIcons; ++i) {
        const QByteArray name = "hvbench-icon" + QByteArray::number(i);
        pictures << data.Path() + QStringLiteral("/pics/") + QString::fromLatin1(name) + QStringLiteral(".png");
        programs << QStringLiteral("/opt/hvbench/") + QString::fromLatin1(name);
        if (!WriteFile(pictures.last(), testing_support::EncodedPicture(48, 48, "png", QColor(i % 256, 80, 160)))) {
            state.SkipWithError("a picture could not be written");
            return;
        }
        data.Entry(QString::fromLatin1(name), programs.last().toUtf8(), pictures.last().toUtf8());
    }
    double dblReaderMs = 0;
    double dblInProcessMs = 0;
    double dblFirstMs = 0;
    qint64 i64IdleRss = 0;
    for (auto _ : state) {
        auto pIcons = ProgramIconsAsHourvanes();
        WaitForAll(*pIcons, {QStringLiteral("/nowhere/none")});
        QElapsedTimer timer;
        timer.start();
        WaitForAll(*pIcons, programs.mid(0, 1));
        dblFirstMs = double(timer.nsecsElapsed()) / 1e6;
        i64IdleRss = ReaderStatusBytes("VmRSS");
        timer.start();
        WaitForAll(*pIcons, programs.mid(1));
        dblReaderMs = double(timer.nsecsElapsed()) / 1e6;

        timer.start();
        for (const QString& strPicture : pictures) {
            QIcon icon;
            for (const QImage& image : platform::ReadIconPicture(strPicture, TGlobalBase::ListIconSizes()))
                icon.addPixmap(QPixmap::fromImage(image));
            benchmark::DoNotOptimize(icon.cacheKey());
        }
        dblInProcessMs = double(timer.nsecsElapsed()) / 1e6;
    }
    state.counters["first_icon_ms"] = dblFirstMs;
    state.counters["reader_299_ms"] = dblReaderMs;
    state.counters["in_process_300_ms"] = dblInProcessMs;
    state.counters["ratio"] = dblReaderMs / 299 / (dblInProcessMs / 300);
    state.counters["reader_idle_RSS_MB"] = double(i64IdleRss) / benchsupport::kMB;
}
BENCHMARK(BM_ThreeHundredIconsThroughTheReader)->Unit(benchmark::kMillisecond)->Iterations(3);

// The largest picture the checks let through, near enough: a drawing of a
// 4096-pixel canvas, near 16 MiB, embedding a 4096-pixel picture and one of
// noise that packs to nothing, drawn by the reader; its peak address space
// and resident memory, against its limit.
void BM_ReaderAtTheLargestPictureAllowed(benchmark::State& state)
{
    benchsupport::PrivateDataFolders data;
    const QString strPicture = data.Path() + QStringLiteral("/pics/large.svg");
    QImage noise(1800, 1500, QImage::Format_ARGB32);
    for (int y = 0; y < noise.height(); ++y) {
        auto* pLine = reinterpret_cast<quint32*>(noise.scanLine(y));
        QRandomGenerator::global()->fillRange(pLine, noise.width());
    }
    QByteArray noisePng;
    QBuffer buffer(&noisePng);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "png", 0);
    QByteArray svg = testing_support::SvgEmbedding(testing_support::EncodedPicture(4096, 4096, "png"), 1);
    svg.replace("</svg>", "<image width=\"16\" height=\"16\" xlink:href=\"data:image/png;base64," +
                              noisePng.toBase64() + "\"/></svg>");
    svg.replace("width=\"16\" height=\"16\">", "width=\"4096\" height=\"4096\">");
    if (svg.size() > platform::kMaxIconFileBytes || !WriteFile(strPicture, svg)) {
        state.SkipWithError("the picture could not be written within the cap");
        return;
    }
    data.Entry(QStringLiteral("large"), "/opt/hvbench/large", strPicture.toUtf8());
    qint64 i64Peak = 0;
    qint64 i64PeakRss = 0;
    bool fShown = false;
    for (auto _ : state) {
        auto pIcons = ProgramIconsAsHourvanes();
        WaitForAll(*pIcons, {QStringLiteral("/opt/hvbench/large")});
        fShown = !pIcons->IconOf(QStringLiteral("/opt/hvbench/large"))->isNull();
        i64Peak = std::max(i64Peak, ReaderStatusBytes("VmPeak"));
        i64PeakRss = std::max(i64PeakRss, ReaderStatusBytes("VmHWM"));
    }
    state.counters["shown"] = fShown ? 1 : 0;
    state.counters["file_MB"] = double(svg.size()) / benchsupport::kMB;
    state.counters["reader_peak_VM_MB"] = double(i64Peak) / benchsupport::kMB;
    state.counters["reader_peak_RSS_MB"] = double(i64PeakRss) / benchsupport::kMB;
}
BENCHMARK(BM_ReaderAtTheLargestPictureAllowed)->Unit(benchmark::kMillisecond)->Iterations(3);

// This process's memory while the reader fails on a hostile picture: a
// drawing embedding 40 pictures of 4096 pixels (0), a PNG of 16 pixels with
// 40 text chunks of 7.9 MB (1), the same as a theme icon (2), a drawing that
// takes minutes (3, ended at the deadline).
void BM_HostilePictures(benchmark::State& state)
{
    benchsupport::PrivateDataFolders data;
    QByteArray texts;
    for (int i = 0; i < 40; ++i)
        texts += testing_support::CompressedText("k" + QByteArray::number(i), 7900000);
    QByteArray icon = data.Path().toUtf8() + "/pics/hostile";
    bool fWritten = false;
    switch (state.range(0)) {
    case 0:
        fWritten = WriteFile(QString::fromUtf8(icon),
                             testing_support::SvgEmbedding(testing_support::GreyPng(4096, 4096), 40));
        break;
    case 1:
        fWritten = WriteFile(QString::fromUtf8(icon), testing_support::GreyPng(16, 16, texts));
        break;
    case 2:
        icon = "hv-hostile";
        fWritten = WriteFile(data.Path() + QStringLiteral("/home/icons/hicolor/index.theme"),
                             "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps\n\n"
                             "[16x16/apps]\nSize=16\nType=Threshold\n") &&
                   WriteFile(data.Path() + QStringLiteral("/home/icons/hicolor/16x16/apps/hv-hostile.png"),
                             testing_support::GreyPng(16, 16, texts));
        break;
    default:
        fWritten = WriteFile(QString::fromUtf8(icon), testing_support::SlowSvg(20000));
        break;
    }
    if (!fWritten) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    data.Entry(QStringLiteral("hostile"), "/opt/hvbench/hostile", icon);
    RunDrawingAll(state, {QStringLiteral("/opt/hvbench/hostile")});
    state.counters["process_HWM_MB"] = double(benchsupport::StatusBytes("VmHWM")) / benchsupport::kMB;
}
BENCHMARK(BM_HostilePictures)->DenseRange(0, 3)->ArgName("kind")->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchProgram(argc, argv, [] {
        testing_support::ScopedGlobal global;
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    });
}
