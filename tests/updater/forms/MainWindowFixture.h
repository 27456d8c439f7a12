// The updater's main window in a test: a program file with a version in the
// private HOME, the global object with doubles, and a window whose check,
// downloads and silent check are scripted.
#pragma once

#include "TestHttpServer.h"
#include "UpdaterGlobal.h"

#include "frmMain.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vu_testing {

// The program file below the private HOME: HOME/app/Updater/VantaUpdater_ENG,
// file version 1.2.3.45, product version 1.2.
QString UpdaterProgramPath();
QString WriteUpdaterProgram();
// The folder of the program file, where the command file lies.
QString UpdaterFolder();
// A module file with this file version.
QString WriteModuleFile(const QString& strPath, const QString& strFileVersion);
// The command file beside the program.
void WriteCommandFileBytes(const QByteArray& bytes);

// A main window whose seams are scripted and recorded.
class TScriptedFormMain : public vu::TFormMain {
public:
    explicit TScriptedFormMain(QStringList slArguments = {QStringLiteral("VantaUpdater_ENG")});

    bool IsInternetConnected() override;
    bool DownloadWithStatus(const QString& strUrl, std::optional<qint64> i64MaxBytes = {},
                            std::optional<std::chrono::milliseconds> deadline = {}) override;
    bool CompareModuleVersions() override;
    void DownloadAndInstall() override;

    std::function<bool()> fnConnected = [] { return true; };
    std::function<bool(const QString&)> fnDownload = [](const QString&) { return true; };
    std::function<bool()> fnCompare = [] { return false; };
    std::function<bool()> fnSilentCheck = [] { return false; };
    std::function<void()> fnDownloadAndInstall = [] {};
    std::function<void()> fnOnShow = [] {};

    QStringList slCalls; // "connected", "download <url>", "compare", "silent", "install"
    std::optional<qint64> i64DownloadMaxBytes; // of the last download
    std::optional<std::chrono::milliseconds> downloadDeadline; // of the last download

    // The window's own connection test, download, comparison, silent check
    // and update sequence behind the recorded calls.
    void UseOwnRoad();

protected:
    bool RunSilentCheck() override;
    void showEvent(QShowEvent* pEvent) override;
};

// A test with the global object and one main window.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest();
    // A new window with this command line in place of the first.
    void MakeWindow(const QStringList& slArguments);

    QString strProgram = WriteUpdaterProgram();
    ScopedGlobal g{ProgramFileAt(strProgram)};
    std::unique_ptr<TScriptedFormMain> frm;
};

// How long a download may receive nothing in these tests.
inline constexpr std::chrono::milliseconds kTestInactivity{1500};

// The global object with the real downloader (a short inactivity time-out)
// and a scripted connection test, which *ppConnectivity then points at.
ScopedGlobal::Options DownloadingOptions(const QString& strProgram,
                                         testing_support::ScriptedConnectivity** ppConnectivity);

// The updater's download folder below the private HOME.
QString DownloadFolder();

// A test of the check's road: a local HTTP server, the real downloader and a
// window that goes its own way behind the recorded calls.
class CheckRoadTest : public ::testing::Test {
protected:
    CheckRoadTest();
    // A new window with this command line in place of the first.
    void MakeWindow(const QStringList& slArguments);

    testing_support::TestHttpServer server;
    QString strProgram = WriteUpdaterProgram();
    testing_support::ScriptedConnectivity* pConnectivity = nullptr;
    ScopedGlobal g{DownloadingOptions(strProgram, &pConnectivity)};
    std::unique_ptr<TScriptedFormMain> frm;
};

} // namespace vu_testing
