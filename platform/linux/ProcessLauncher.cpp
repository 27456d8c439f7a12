#include "platform/CommandLine.h"
#include "platform/Services.h"

#include "Spawn.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cerrno>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using spawn::Argv;
using spawn::ExecOrReport;
using spawn::ForkWithErrorPipe;
using spawn::WaitFor;

// What CreateProcess looks for at each blank of an unquoted program: a file
// for a path, a program on the search path for a bare name.
bool IsProgram(const QString& strCandidate)
{
    if (strCandidate.isEmpty())
        return false;
    if (strCandidate.contains(u'/'))
        return QFileInfo(strCandidate).isFile();
    return !QStandardPaths::findExecutable(strCandidate).isEmpty();
}

Argv ArgvOf(const QString& strCommandLine)
{
    const SplitCommand cmd = SplitWindowsCommandLine(strCommandLine, IsProgram);
    if (cmd.strProgram.isEmpty())
        return Argv(QStringList());
    return Argv(QStringList{cmd.strProgram} + cmd.slArgs);
}

// This program's environment with the additions, made before fork; nothing
// when there are none, so the program simply inherits ours.
std::optional<Argv> EnvironmentWith(const EnvironmentAdditions& additions)
{
    if (additions.isEmpty())
        return std::nullopt;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [strName, strValue] : additions)
        env.insert(strName, strValue);
    return Argv(env.toStringList());
}

class LinuxProcessLauncher final : public IProcessLauncher {
public:
    LaunchResult Start(const QString& strCommandLine, int intShow, const EnvironmentAdditions& env) override
    {
        // Windows' show hint has no meaning for a Linux program.
        Q_UNUSED(intShow);
        const Argv argv = ArgvOf(strCommandLine);
        if (argv.IsEmpty())
            return {false, ENOENT, 0};
        const std::optional<Argv> environment = EnvironmentWith(env);
        // Two forks: the program is adopted by init and never stays a zombie of ours.
        pid_t child = -1;
        const int err = ForkWithErrorPipe(
            [&](int errFd) {
                setsid();
                const pid_t grandChild = fork();
                if (grandChild == 0)
                    ExecOrReport(argv, errFd, -1, environment ? &*environment : nullptr);
                if (grandChild < 0) {
                    const int forkErr = errno;
                    [[maybe_unused]] ssize_t n = write(errFd, &forkErr, sizeof forkErr);
                }
                _exit(0);
            },
            &child);
        if (child > 0)
            WaitFor(child, nullptr);
        return {err == 0, err, 0};
    }

    LaunchResult StartAndWait(const QString& strCommandLine) override
    {
        const Argv argv = ArgvOf(strCommandLine);
        if (argv.IsEmpty())
            return {false, ENOENT, 0};
        pid_t child = -1;
        const int err = ForkWithErrorPipe([&](int errFd) { ExecOrReport(argv, errFd); }, &child);
        int status = 0;
        if (child > 0)
            WaitFor(child, &status);
        if (err != 0)
            return {false, err, 0};
        return {true, 0, spawn::ExitCode(status)};
    }
};

} // namespace

std::unique_ptr<IProcessLauncher> CreateProcessLauncher()
{
    return std::make_unique<LinuxProcessLauncher>();
}

} // namespace platform
