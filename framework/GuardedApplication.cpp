#include "GuardedApplication.h"

#include "untGlobalBase.h"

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
