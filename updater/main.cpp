#include "GuardedApplication.h"
#include "UpdaterStartup.h"
#include "untGlobal.h"

int main(int argc, char** argv)
{
    // The application object comes first: the global object's boxes need it.
    TGuardedApplication app(argc, argv);
    return vu::RunVantaUpdater(app, vu::TGlobal::RealServices(), QCoreApplication::arguments());
}
