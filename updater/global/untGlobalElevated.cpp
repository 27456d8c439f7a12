// Programs started with administrator rights: installers, packages and the registry editor.
#include "untGlobal.h"

#include "platform/Error.h"
#include "platform/Services.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace vu {
namespace {

// While the desktop asks for the password, the windows kept on top give way:
// an authentication agent whose dialog does not keep itself above would open
// beneath them. Those that gave way take the hint again afterwards.
class OnTopWindowsGiveWay {
public:
    explicit OnTopWindowsGiveWay(TGlobal& global) : m_global(global) {}

    void operator()(bool fAsking)
    {
        if (fAsking) {
            for (QWidget* pWindow : QApplication::topLevelWidgets()) {
                const Qt::WindowType type = pWindow->windowType();
                if ((type == Qt::Window || type == Qt::Dialog) &&
                    pWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
                    m_gaveWay.emplace_back(pWindow);
                    m_global.SetWindowOnTop(pWindow, false);
                }
            }
            return;
        }
        for (const QPointer<QWidget>& pWindow : m_gaveWay) {
            if (pWindow)
                m_global.SetWindowOnTop(pWindow, true);
        }
        m_gaveWay.clear();
    }

private:
    TGlobal& m_global;
    std::vector<QPointer<QWidget>> m_gaveWay;
};

} // namespace

bool TGlobal::RunAsAdministrator([[maybe_unused]] QWidget* hndCaller, QString fnFile, QString strParams, bool fWait,
                                 bool* pfRefused, QString* pstrAskerFailed)
{
    if (pfRefused)
        *pfRefused = false;
    if (pstrAskerFailed)
        pstrAskerFailed->clear();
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
            OnTopWindowsGiveWay giveWay(*this);
            // A refused prompt, or a program that cannot be started, is silent.
            const platform::ElevatedStart started =
                pElevator->StartElevated(fnFile, strParams, fWait, [&](bool fAsking) { giveWay(fAsking); });
            if (pfRefused)
                *pfRefused = started.fRefused;
            if (pstrAskerFailed && !started.strAsker.isEmpty())
                *pstrAskerFailed =
                    started.strAsker + QStringLiteral(": ") + platform::SystemErrorText(started.intErrorCode);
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
