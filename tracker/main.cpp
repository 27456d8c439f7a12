#include "GuardedApplication.h"
#include "HourvaneStartup.h"

#include "platform/BackgroundWorker.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    TGuardedApplication app(argc, argv);
    const int intExitCode = RunHourvane(app, TServices::Real());
    // A picture still being read on a worker cannot be stopped, and the
    // toolkit's teardown would unload its readers under it. Everything the
    // program holds is released by now: the process ends without that teardown.
    if (platform::BackgroundWorker::ThreadsRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(intExitCode);
    }
    return intExitCode;
}
