// Builds the updater's global object with test doubles for one test, and frees it after.
#pragma once

#include "Doubles.h"

#include "untGlobal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vu_testing {

class ScopedGlobal {
public:
    struct Options {
        std::unique_ptr<platform::ISystemFolders> folders; // the real XDG folders (private HOME) when empty
        std::unique_ptr<platform::IRegistry> registry;     // the real registry shim when empty
        bool fInitVars = true; // the second construction steps of the family's objects, as start-up runs them
        std::unique_ptr<platform::IDownloader> downloader;     // none when empty
        std::unique_ptr<platform::IConnectivity> connectivity; // none when empty
        std::unique_ptr<platform::IElevator> elevator;         // none when empty
    };

    ScopedGlobal();
    explicit ScopedGlobal(Options options);
    ~ScopedGlobal();
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

    vu::TGlobal& operator*() { return *m_pGlobal; }
    vu::TGlobal* operator->() { return m_pGlobal; }

    testing_support::RecordingPresenter& presenter;
    testing_support::FixedClock& clock;
    testing_support::RecordingFileDialogs fileDialogs;
    testing_support::RecordingUrlOpener urlOpener;
    testing_support::RecordingLauncher launcher;
    int intPumped = 0;
    std::function<void()> fnOnPump; // runs where a long loop lets events in

private:
    vu::TGlobal* m_pGlobal = nullptr;
    vu::TGlobal* m_pPrevious = nullptr; // a scope may open inside another
    ScopedGlobal(Options options, std::unique_ptr<testing_support::RecordingPresenter> presenter,
                 std::unique_ptr<testing_support::FixedClock> clock);
};

// The updater's title, which the start-up gives the application.
inline const QString kAppTitle = QStringLiteral("VantaUpdater");

// Italian formats: day/month/year, "." between thousands, "," before decimals.
platform::LocaleFormats ItalianFormats();

// Folders below the private HOME, with the program file at strProgram:
// application data ~/.config, documents ~/Documents, temporary ~/tmp,
// Windows and system folders ~/win and ~/win/system.
std::unique_ptr<testing_support::FakeFolders> PrivateFolders(const QString& strProgram);

// Options with those folders.
ScopedGlobal::Options ProgramFileAt(const QString& strProgram, bool fInitVars = true);

// A Windows path written with the platform's separator: "C:\\x" is "C:/x" here.
QString WinPath(const QString& strWindowsPath);

// Windows folders (written with WinPath) for every special folder, with
// "C:\\Program Files" and its "Common Files" in the registry. The family's
// objects are left uninitialised, so nothing is made in those folders.
ScopedGlobal::Options WindowsStyleFolders();

// Records every elevated start and answers it with a scripted result.
class RecordingElevator final : public platform::IElevator {
public:
    struct Start {
        QString strProgram;
        QString strParams;
        bool fWait = false;
    };
    using platform::IElevator::StartElevated;
    platform::ElevatedStart StartElevated(const QString& strProgram, const QString& strParams, bool fWait,
                                          const platform::ElevationPromptHook& fnPrompt) override;
    void EndWaits() override { fEnding = true; }

    QList<Start> starts;
    std::function<void()> fnWhileAsking; // when set, the user is asked, and the prompt hook frames it
    platform::ElevatedStart result{.fStarted = true};
    bool fRaise = false;  // the start raises "Elevazione non disponibile"
    bool fEnding = false; // EndWaits was called
};

// A test whose global object must show no box or dialog; tests of failures clear fNoBoxes.
class QuietGlobalTest : public ::testing::Test {
protected:
    void TearDown() override;
    ScopedGlobal g;
    bool fNoBoxes = true;
};

} // namespace vu_testing
