// Builds Hourvane's global object with test doubles for one test, and frees it after.
#pragma once

#include "Doubles.h"

#include "untGlobal.h"

#include <memory>

namespace testing_support {

class ScopedGlobal {
public:
    struct Options {
        std::unique_ptr<platform::ISystemFolders> folders; // the real XDG folders when empty
        std::unique_ptr<platform::IRegistry> registry;     // the real registry shim when empty
        bool fInitConfigPaths = true;                      // compute the settings paths, as start-up does
    };

    ScopedGlobal();
    explicit ScopedGlobal(Options options);
    ~ScopedGlobal();
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

    TGlobal& operator*() { return *objGlobal; }
    TGlobal* operator->() { return objGlobal; }

    RecordingPresenter& presenter;
    FixedClock& clock;
    RecordingFileDialogs fileDialogs;
    RecordingUrlOpener urlOpener;
    RecordingLauncher launcher;
    int intPumped = 0;

private:
    ScopedGlobal(Options options, std::unique_ptr<RecordingPresenter> presenter, std::unique_ptr<FixedClock> clock);
};

// Formats that every test uses unless it fixes its own.
platform::LocaleFormats TestFormats();

// The text of a file, and its bytes.
QByteArray ReadBytes(const QString& strFile);

} // namespace testing_support
