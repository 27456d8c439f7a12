// The updater's download of a 256 MiB file from a local HTTP server through
// its main window (the platform's downloader with the window's own progress
// handler, speed timer and status), against `curl -o` of the same file from
// the same server (the baseline), with the memory it holds beside the file's
// size; how long the window takes to refuse a definition file whose body
// never ends, to show the box of a 404 whose page never ends, and to end an
// update's download once the window is closed.
#include "BenchMemory.h"
#include "Doubles.h"
#include "PrivateHome.h"
#include "TestHttpServer.h"

#include "frmMain.h"
#include "untGlobal.h"
#include "untVersionDef.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QLabel>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

constexpr qint64 kFileBytes = qint64(256) << 20;
constexpr double kMiB = 1 << 20;

struct DownloadData {
    DownloadData()
    {
        // One chunk over and over, so the server holds no copy of the file and
        // the memory figures are the updater's. Not all one byte, so nothing
        // on the way can shrink it.
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < chunk.size(); ++i)
            chunk[i] = char((i * 131) >> 7);
        testing_support::TestHttpServer::Answer answer;
        answer.body = chunk;
        answer.send = testing_support::TestHttpServer::Send::Stream;
        answer.i64Length = kFileBytes;
        answer.i64Sent = kFileBytes;
        server.Set("/big.bin", answer);
        // Chunks without a length, far past the limit: a body without end,
        // which the updater refuses on its headers, as any without a length.
        answer.framing = testing_support::TestHttpServer::Framing::Chunked;
        answer.i64Sent = qint64(1) << 30;
        server.Set("/endless.def", answer);
        // An error page that never ends, ended by nothing but the close.
        answer.intStatus = 404;
        answer.framing = testing_support::TestHttpServer::Framing::Close;
        server.Set("/missing.def", answer);
        // Well above the speed floor, for minutes: 64 bytes every 20 ms.
        server.ServeAs("/drip.bin", QByteArray(4 << 20, '#'), testing_support::TestHttpServer::Send::Drip, 64, 20);
    }
    testing_support::TestHttpServer server;
    QString Url(const QString& strPath) const { return server.Url(strPath); }
};

DownloadData& Data()
{
    static DownloadData data;
    return data;
}

// The main window with the program's own services, its event pump included;
// no modal box and a connection test that needs no network service.
template <typename Fn> void WithWindow(Fn fn)
{
    TServices services = vu::TGlobal::RealServices();
    services.presenter = std::make_unique<testing_support::RecordingPresenter>();
    services.connectivity = std::make_unique<testing_support::ScriptedConnectivity>();
    vu::objGlobal = new vu::TGlobal(std::move(services));
    {
        vu::TFormMain frmMain(QStringList{QStringLiteral("VantaUpdater_ENG")});
        frmMain.strDownloadFolder = QDir::homePath() + QStringLiteral("/.config/VantaUpdater");
        fn(frmMain);
    }
    delete vu::objGlobal;
    vu::objGlobal = nullptr;
}

void BM_CurlDownload(benchmark::State& state)
{
    const QString strUrl = Data().Url(QStringLiteral("/big.bin"));
    const QString strFile = QDir::homePath() + QStringLiteral("/curl/big.bin");
    QDir().mkpath(QFileInfo(strFile).path());
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--noproxy"),
                                            QStringLiteral("*"), QStringLiteral("-o"), strFile, strUrl});
        if (!curl.waitForFinished(-1) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0 ||
            QFileInfo(strFile).size() != kFileBytes) {
            state.SkipWithError("curl did not download the file");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// peak_MiB: the most the process held above its start during one download.
void BM_UpdaterDownload(benchmark::State& state)
{
    const QString strUrl = Data().Url(QStringLiteral("/big.bin"));
    qint64 i64Peak = 0;
    WithWindow([&](vu::TFormMain& frmMain) {
        const QString strFile = frmMain.strDownloadFolder + QStringLiteral("/big.bin");
        for (auto _ : state) {
            bool fOk = false;
            i64Peak = std::max(i64Peak, benchsupport::PeakOfTimedRun(
                                            state, [&] { fOk = frmMain.DownloadWithStatus(strUrl); }));
            if (!fOk || QFileInfo(strFile).size() != kFileBytes || frmMain.labPerc->text() != QStringLiteral("100%")) {
                state.SkipWithError("the updater did not download the file");
                break;
            }
        }
    });
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    state.counters["file_MiB"] = double(kFileBytes) / kMiB;
    state.counters["peak_MiB"] = double(i64Peak) / kMiB;
}

// The download of the definition file as the check runs it, against a body
// that never ends; received_MiB: the progress shown when it was refused.
void BM_RefuseEndlessDefinitionFile(benchmark::State& state)
{
    const QString strUrl = Data().Url(QStringLiteral("/endless.def"));
    qint64 i64Received = 0;
    qint64 i64Peak = 0;
    WithWindow([&](vu::TFormMain& frmMain) {
        const QString strFile = frmMain.strDownloadFolder + QStringLiteral("/endless.def");
        for (auto _ : state) {
            bool fOk = true;
            i64Peak = std::max(i64Peak, benchsupport::PeakOfTimedRun(state, [&] {
                                   fOk = frmMain.DownloadWithStatus(strUrl, vu::kMaxVersionDefBytes);
                               }));
            i64Received = std::max(i64Received, frmMain.i64LastProgress);
            if (fOk || QFileInfo::exists(strFile) || QFileInfo::exists(strFile + QStringLiteral(".part"))) {
                state.SkipWithError("the updater took a definition file that never ends");
                break;
            }
        }
    });
    state.counters["limit_MiB"] = double(vu::kMaxVersionDefBytes) / kMiB;
    state.counters["received_MiB"] = double(i64Received) / kMiB;
    state.counters["peak_MiB"] = double(i64Peak) / kMiB;
}

// The check against a 404 whose page never ends: from the request to the
// "Download fallito" box, the headers being all it reads.
void BM_NotFoundToItsBox(benchmark::State& state)
{
    const QString strUrl = Data().Url(QStringLiteral("/missing.def"));
    WithWindow([&](vu::TFormMain& frmMain) {
        frmMain.strDefFileUrl = strUrl;
        for (auto _ : state) {
            frmMain.sbStatusPanels[0]->clear();
            frmMain.btnChkVerClick();
            if (frmMain.sbStatusPanels[0]->text() != QStringLiteral("Download fallito!!!")) {
                state.SkipWithError("the check did not fail");
                break;
            }
        }
    });
}

// An update's download, closed by the user once it has begun: the time from
// the close to the download's end, its part file gone.
void BM_CloseEndsTheDownload(benchmark::State& state)
{
    const QString strUrl = Data().Url(QStringLiteral("/drip.bin"));
    WithWindow([&](vu::TFormMain& frmMain) {
        const QString strPart = frmMain.strDownloadFolder + QStringLiteral("/drip.bin.part");
        for (auto _ : state) {
            frmMain.show();
            frmMain.fUpdating = true;
            QElapsedTimer sinceClose;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (QFileInfo(strPart).size() < 256)
                    return;
                watch.stop();
                sinceClose.start();
                frmMain.close();
            });
            watch.start(5);
            const bool fOk = frmMain.DownloadWithStatus(strUrl);
            const qint64 i64Nanos = sinceClose.isValid() ? sinceClose.nsecsElapsed() : -1;
            frmMain.fUpdating = false;
            if (fOk || i64Nanos < 0 || QFileInfo::exists(strPart)) {
                state.SkipWithError("the close did not end the download");
                break;
            }
            state.SetIterationTime(double(i64Nanos) / 1e9);
        }
    });
}

} // namespace

BENCHMARK(BM_NotFoundToItsBox)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_CloseEndsTheDownload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_UpdaterDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RefuseEndlessDefinitionFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vu-bench-home-XXXXXX"));
    if (!home.isValid())
        return 2;
    testing_support::UsePrivateHome(home.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VantaUpdater"));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
