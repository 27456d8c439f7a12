// What every benchmark program needs: a private HOME, the offscreen
// platform, and the memory figures of this process (BenchMemory.h).
#pragma once

#include "BenchMemory.h"

#include <benchmark/benchmark.h>

#include "TestEnv.h"

#include <QTemporaryDir>

#include <functional>

namespace benchsupport {

// Points HOME and the XDG folders at a temporary folder and selects the
// offscreen platform; create it before the application object.
class PrivateHome {
public:
    PrivateHome();
    bool IsValid() const { return m_dir.isValid(); }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// The frame of a benchmark program's main: a private HOME, the benchmark
// library's options, the application object; `run` runs the benchmarks and
// gives the exit code.
int RunBenchProgram(int argc, char** argv, const std::function<int()>& run);
// The same, running every benchmark under a test global object with the
// fixed formats dd/MM/yyyy and HH:mm:ss that the log generator writes.
int RunBenchmarksWithGlobal(int argc, char** argv);

// XDG data folders of a benchmark's own: XDG_DATA_HOME holds only the
// desktop entries written here, XDG_DATA_DIRS is empty; both come back after.
class PrivateDataFolders {
public:
    PrivateDataFolders();
    QString Path() const { return m_dir.path(); }
    // An application entry applications/NAME.desktop.
    void Entry(const QString& strName, const QByteArray& exec, const QByteArray& icon);

private:
    QTemporaryDir m_dir;
    testing_support::EnvGuard m_env;
};

} // namespace benchsupport
