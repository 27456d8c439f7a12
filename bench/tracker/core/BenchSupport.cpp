/*
 * Sets up the process around a benchmark program. PrivateHome points HOME at a temporary folder
 * and selects the offscreen platform before any application object exists. RunBenchProgram then
 * parses the benchmark options, builds the QApplication and runs the caller's function.
 * PrivateDataFolders gives one benchmark its own XDG data folders holding desktop entries.
 */
#include "BenchSupport.h"

#include "PrivateHome.h"
#include "ScopedGlobal.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

namespace benchsupport {

PrivateHome::PrivateHome()
    : m_dir(QDir::tempPath() + QStringLiteral("/hv-bench-home-XXXXXX"))
{
    if (!m_dir.isValid())
        return;
    testing_support::UsePrivateHome(m_dir.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

int RunBenchProgram(int argc, char** argv, const std::function<int()>& run)
{
    PrivateHome home;
    if (!home.IsValid())
        return 2;
    // The benchmark library takes its own options out of argv first. Any argument left over ends
    // the program with 1 before the application object sees it.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hourvane"));
    const int intResult = run();
    benchmark::Shutdown();
    return intResult;
}

int RunBenchmarksWithGlobal(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, [] {
        // The global object lives only while the benchmarks run, and is destroyed before
        // benchmark::Shutdown.
        testing_support::ScopedGlobal global;
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    });
}

PrivateDataFolders::PrivateDataFolders()
{
    QDir().mkpath(m_dir.filePath(QStringLiteral("home/applications")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("dirs")));
    m_env.Set("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("home")).toLocal8Bit());
    m_env.Set("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("dirs")).toLocal8Bit());
}

void PrivateDataFolders::Entry(const QString& strName, const QByteArray& exec, const QByteArray& icon)
{
    // If the file cannot be opened, the entry is skipped silently.
    QFile file(m_dir.filePath(QStringLiteral("home/applications/") + strName + QStringLiteral(".desktop")));
    if (file.open(QIODevice::WriteOnly))
        file.write("[Desktop Entry]\nType=Application\nName=" + strName.toUtf8() + "\nExec=" + exec + "\nIcon=" + icon +
                   "\nCategories=Utility;\nComment=A program of the benchmark\n");
}

} // namespace benchsupport
