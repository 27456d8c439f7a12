// Starts one program through the elevator as an ordinary user would, with
// the pkexec the elevator chooses itself, and prints what became of it:
//   hv_elevator_probe STARTER PROGRAM
// The elevator's test runs it where a stand-in is mounted over the system's pkexec.
#include "platform/Services.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    platform::ElevatorSetup setup;
    setup.fnIsAdmin = [] { return false; };
    setup.strStarter = QString::fromLocal8Bit(argv[1]);
    const auto elevator = platform::CreateElevator(std::move(setup));
    const platform::ElevatedStart result =
        elevator->StartElevated(QString::fromLocal8Bit(argv[2]), QStringLiteral("/silent"), true);
    std::printf("started %d refused %d ended %d exit %d error %d\n", result.fStarted, result.fRefused, result.fEnded,
                result.intExitCode, result.intErrorCode);
    return 0;
}
