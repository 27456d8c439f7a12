/*
 * Builds the updater's main window test setup below the private HOME. It writes PE files that
 * carry a version block, and it writes the command file beside the program. TScriptedFormMain
 * overrides the window's seams: each override appends a tag to slCalls and then runs a replaceable
 * std::function. MainWindowTest keeps every seam scripted. CheckRoadTest calls UseOwnRoad, so each
 * seam records its call and then runs the base class step. DownloadingOptions gives the test a raw
 * pointer to the scripted connectivity object, while ownership moves with the options into the
 * global object.
 */
#include "MainWindowFixture.h"

#include "PeWriter.h"
#include "verblock/VersionBlockWriter.h"

#include "untCommandFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vu_testing {

namespace {

// The strings go into a version block, which is wrapped in a PE image. An empty product version
// leaves that string out, so module files carry only FileVersion.
QByteArray PeWithVersions(const QString& strFileVersion, const QString& strProductVersion)
{
    verblock::VersionBlockSpec spec;
    spec.wLanguage = 0x0410;
    spec.wCodePage = 0x04E4;
    spec.slStrings = {{QStringLiteral("FileVersion"), strFileVersion}};
    if (!strProductVersion.isEmpty())
        spec.slStrings.append({QStringLiteral("ProductVersion"), strProductVersion});
    return testing_support::WritePeWithVersion(verblock::WriteVersionBlock(spec)).bytes;
}

void WriteFile(const QString& strPath, const QByteArray& bytes)
{
    // The parent folder is created first, so the file can land below a fresh HOME. The ASSERT_*
    // macros below leave only this void helper on failure, not the calling test.
    QDir().mkpath(QFileInfo(strPath).path());
    QFile file(strPath);
    // Truncate makes a rewrite fully replace a longer earlier file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << strPath.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

QString UpdaterFolder()
{
    return QDir::homePath() + QStringLiteral("/app/Updater");
}

QString UpdaterProgramPath()
{
    return UpdaterFolder() + QStringLiteral("/VantaUpdater_ENG");
}

QString WriteUpdaterProgram()
{
    WriteFile(UpdaterProgramPath(), PeWithVersions(QStringLiteral("1.2.3.45"), QStringLiteral("1.2")));
    return UpdaterProgramPath();
}

QString WriteModuleFile(const QString& strPath, const QString& strFileVersion)
{
    WriteFile(strPath, PeWithVersions(strFileVersion, QString()));
    return strPath;
}

void WriteCommandFileBytes(const QByteArray& bytes)
{
    // The path comes from vu::CommandFilePath applied to the updater folder, so the file lands
    // where the window looks for it.
    WriteFile(vu::CommandFilePath(UpdaterFolder()), bytes);
}

TScriptedFormMain::TScriptedFormMain(QStringList slArguments)
    : vu::TFormMain(std::move(slArguments))
{
}

bool TScriptedFormMain::IsInternetConnected()
{
    // Every override records its tag before running its script, so tests can check the order of
    // steps as well as their outcome.
    slCalls << QStringLiteral("connected");
    return fnConnected();
}

bool TScriptedFormMain::DownloadWithStatus(const QString& strUrl, std::optional<qint64> i64MaxBytes,
                                           std::optional<std::chrono::milliseconds> deadline)
{
    slCalls << QStringLiteral("download ") + strUrl;
    // The limits are stored before fnDownload runs. Tests can then inspect what the last download
    // asked for, and UseOwnRoad's download lambda reads them back.
    i64DownloadMaxBytes = i64MaxBytes;
    downloadDeadline = deadline;
    return fnDownload(strUrl);
}

bool TScriptedFormMain::CompareModuleVersions()
{
    slCalls << QStringLiteral("compare");
    return fnCompare();
}

void TScriptedFormMain::DownloadAndInstall()
{
    slCalls << QStringLiteral("install");
    fnDownloadAndInstall();
}

bool TScriptedFormMain::RunSilentCheck()
{
    slCalls << QStringLiteral("silent");
    return fnSilentCheck();
}

void TScriptedFormMain::UseOwnRoad()
{
    // The qualified calls skip virtual dispatch, so the lambdas reach the base steps without
    // recursing into these overrides. The recording still happens, because callers enter through
    // the overrides.
    fnConnected = [this] { return vu::TFormMain::IsInternetConnected(); };
    fnDownload = [this](const QString& strUrl) {
        // The byte limit and deadline were stored by DownloadWithStatus just before fnDownload
        // ran, so the caller's limits reach the real download.
        return vu::TFormMain::DownloadWithStatus(strUrl, i64DownloadMaxBytes, downloadDeadline);
    };
    fnCompare = [this] { return vu::TFormMain::CompareModuleVersions(); };
    fnSilentCheck = [this] { return vu::TFormMain::RunSilentCheck(); };
    fnDownloadAndInstall = [this] { vu::TFormMain::DownloadAndInstall(); };
}

void TScriptedFormMain::showEvent(QShowEvent* pEvent)
{
    vu::TFormMain::showEvent(pEvent);
    // The base show handling runs first, so fnOnShow sees a window that is already shown.
    fnOnShow();
}

MainWindowTest::MainWindowTest()
{
    MakeWindow({QStringLiteral("VantaUpdater_ENG")});
}

void MainWindowTest::MakeWindow(const QStringList& slArguments)
{
    // The old window is destroyed before the new one is built, so two windows never exist
    // together.
    frm.reset();
    frm = std::make_unique<TScriptedFormMain>(slArguments);
}

ScopedGlobal::Options DownloadingOptions(const QString& strProgram,
                                         testing_support::ScriptedConnectivity** ppConnectivity)
{
    ScopedGlobal::Options options = ProgramFileAt(strProgram);
    auto connectivity = std::make_unique<testing_support::ScriptedConnectivity>();
    *ppConnectivity = connectivity.get();
    options.connectivity = std::move(connectivity);
    // The inactivity time-out is kTestInactivity, 1500 ms, so a stalled download fails quickly.
    options.downloader = platform::CreateDownloader(kTestInactivity);
    return options;
}

QString DownloadFolder()
{
    return QDir::homePath() + QStringLiteral("/.config/VantaUpdater");
}

CheckRoadTest::CheckRoadTest()
{
    MakeWindow({QStringLiteral("VantaUpdater_ENG")});
}

void CheckRoadTest::MakeWindow(const QStringList& slArguments)
{
    frm.reset();
    frm = std::make_unique<TScriptedFormMain>(slArguments);
    // Unlike MainWindowTest, each seam here records its call and then runs the window's real step.
    frm->UseOwnRoad();
}

} // namespace vu_testing
