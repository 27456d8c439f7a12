/*
 * Creates the guarded application and runs the program with real services.
 */
#include "GuardedApplication.h"
#include "HourvaneStartup.h"

int main(int argc, char** argv)
{
    TGuardedApplication app(argc, argv);
    return RunHourvane(app, TServices::Real());
}
