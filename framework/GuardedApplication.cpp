#include "GuardedApplication.h"

#include "untGlobalBase.h"

#include "platform/IconThemes.h"

#include <exception>

namespace {

void ReportEventError(const QString& strErrDescr)
{
    try {
        // Before the global object exists and after it has gone there is nobody to tell.
        if (HasGlobalBase())
            GlobalBase().ReportError(GlobalBase().Texts().strHandlingEvent, strErrDescr);
    } catch (...) {
    }
}

} // namespace

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Before any window: boxes and file dialogs draw the theme's icons here.
    platform::ReadIconThemesFromSystemFoldersOnly();
}

bool TGuardedApplication::notify(QObject* pReceiver, QEvent* pEvent)
{
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (const std::exception& e) {
        ReportEventError(ExceptionText(e));
    } catch (...) {
        ReportEventError(QStringLiteral("Unknown error"));
    }
    return false;
}
