// Programs started with administrator rights: installers, packages and the registry editor.
#include "untGlobal.h"

#include "platform/Services.h"

namespace vu {

bool TGlobal::RunAsAdministrator([[maybe_unused]] QWidget* hndCaller, QString fnFile, QString strParams, bool fWait)
{
    // The prompt is the desktop's own (pkexec's agent): no window of ours owns it.
    return Guarded(
        [&] {
            return QStringLiteral("durante l'esecuzione con privilegi amministrativi dell'applicazione esterna ") +
                   fnFile;
        },
        [] { return false; },
        [&] {
            platform::IElevator* pElevator = Elevator();
            if (!pElevator)
                return false;
            // A refused prompt, or a program that cannot be started, is silent.
            const platform::ElevatedStart started = pElevator->StartElevated(fnFile, strParams, fWait);
            if (!started.fStarted)
                return false;
            // A wait cut short by the application's end leaves the exit code unread.
            return !fWait || started.fEnded;
        });
}

void TGlobal::EndingApplication()
{
    if (platform::IElevator* pElevator = Elevator())
        pElevator->EndWaits();
}

} // namespace vu
