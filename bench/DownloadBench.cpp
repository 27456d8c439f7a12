// The updater's download of a 256 MiB file from a local HTTP server through
// its main window (the platform's downloader with the window's own progress
// handler, speed timer and status), against `curl -o` of the same file from
// the same server (the baseline).
#include "Doubles.h"
#include "PrivateHome.h"
#include "TestHttpServer.h"

#include "frmMain.h"
#include "untGlobal.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr qint64 kFileBytes = qint64(256) << 20;

struct DownloadData {
    DownloadData()
    {
        QByteArray body(kFileBytes, Qt::Uninitialized);
        // Not all one byte, so nothing on the way can shrink it.
        for (qint64 i = 0; i < kFileBytes; ++i)
            body[i] = char((i * 131) >> 7);
        server.Serve("/big.bin", body);
    }
    testing_support::TestHttpServer server;
    QString Url() const { return server.Url(QStringLiteral("/big.bin")); }
};

DownloadData& Data()
{
    static DownloadData data;
    return data;
}

void BM_CurlDownload(benchmark::State& state)
{
    DownloadData& data = Data();
    const QString strFile = QDir::homePath() + QStringLiteral("/curl/big.bin");
    QDir().mkpath(QFileInfo(strFile).path());
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--noproxy"),
                                            QStringLiteral("*"), QStringLiteral("-o"), strFile, data.Url()});
        if (!curl.waitForFinished(-1) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0 ||
            QFileInfo(strFile).size() != kFileBytes) {
            state.SkipWithError("curl did not download the file");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_UpdaterDownload(benchmark::State& state)
{
    DownloadData& data = Data();
    // The program's own services, its event pump included; no modal box and a
    // connection test that needs no network service.
    TServices services = vu::TGlobal::RealServices();
    services.presenter = std::make_unique<testing_support::RecordingPresenter>();
    services.connectivity = std::make_unique<testing_support::ScriptedConnectivity>();
    vu::objGlobal = new vu::TGlobal(std::move(services));
    {
        vu::TFormMain frmMain(QStringList{QStringLiteral("VantaUpdater_ENG")});
        frmMain.strDownloadFolder = QDir::homePath() + QStringLiteral("/.config/VantaUpdater");
        const QString strFile = frmMain.strDownloadFolder + QStringLiteral("/big.bin");
        for (auto _ : state) {
            if (!frmMain.DownloadWithStatus(data.Url()) || QFileInfo(strFile).size() != kFileBytes ||
                frmMain.labPerc->text() != QStringLiteral("100%")) {
                state.SkipWithError("the updater did not download the file");
                break;
            }
        }
    }
    delete vu::objGlobal;
    vu::objGlobal = nullptr;
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

} // namespace

BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_UpdaterDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
