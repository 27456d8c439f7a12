// Builds Hourvane's global object with test doubles for one test, and frees it after.
#pragma once

#include "Doubles.h"

#include "untGlobal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testing_support {

class ScopedGlobal {
public:
    struct Options {
        std::unique_ptr<platform::ISystemFolders> folders; // the real XDG folders when empty
        std::unique_ptr<platform::IRegistry> registry;     // the real registry shim when empty
        bool fInitConfigPaths = true;                      // compute the settings paths, as start-up does
        std::unique_ptr<platform::IForegroundProbe> probe;       // none when empty
        std::unique_ptr<platform::ISessionEventSource> sessions; // none when empty
        std::unique_ptr<platform::IProgramIcons> programIcons;   // none when empty: no desktop entry is read
        std::unique_ptr<platform::IUrlOpener> urlOpener;         // the recorder urlOpener when empty
    };

    ScopedGlobal();
    explicit ScopedGlobal(Options options);
    ~ScopedGlobal();
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

    TGlobal& operator*() { return *m_pGlobal; }
    TGlobal* operator->() { return m_pGlobal; }

    RecordingPresenter& presenter;
    FixedClock& clock;
    RecordingFileDialogs fileDialogs;
    RecordingUrlOpener urlOpener;
    RecordingLauncher launcher;
    int intPumped = 0;
    bool fTrayAvailable = true; // the desktop has a notification area
    std::function<void()> fnOnPump; // runs where a long loop lets events in

private:
    TGlobal* m_pGlobal = nullptr;
    TGlobal* m_pPrevious = nullptr; // a scope may open inside another
    ScopedGlobal(Options options, std::unique_ptr<RecordingPresenter> presenter, std::unique_ptr<FixedClock> clock);
};

// Options for a global object whose program file is strProgram (the real
// folders otherwise, through fake ones that send the settings below HOME).
ScopedGlobal::Options ProgramFileAt(const QString& strProgram, bool fInitConfigPaths = false);

// Formats that every test uses unless it fixes its own.
platform::LocaleFormats TestFormats();

// The entry texts of the message log of the global object, without their prefixes.
QStringList MessageLogEntries();

// Writes a file whole; the test fails when it cannot be written.
void WriteBytes(const QString& strFile, const QByteArray& bytes);

// A test whose global object must show no box; tests of failures clear fNoBoxes.
class QuietGlobalTest : public ::testing::Test {
protected:
    void TearDown() override;
    ScopedGlobal g;
    bool fNoBoxes = true;
};

// Hourvane's settings without the update check at start, plus extra lines
// of the file's format, in the private HOME.
void WriteQuietSettings(const QByteArray& extra = QByteArray());

// The text of a file, and its bytes.
QByteArray ReadBytes(const QString& strFile);

} // namespace testing_support
