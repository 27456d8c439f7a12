#include "untMonitor.h"

#include "untDBApps.h"
#include "untLogModel.h"

#include "untGlobal.h"

#include "platform/Paths.h"

#include <QScopeGuard>

#include <exception>
#include <functional>

namespace {

const QString kNotFound = QStringLiteral("[not found]");

QString EventName(int intEvent)
{
    return intEvent == platform::wts::SessionLock ? QStringLiteral("WTS_SESSION_LOCK")
                                                  : QStringLiteral("WTS_SESSION_UNLOCK");
}

} // namespace

TMonitor::TMonitor(TDBApps& objDBApps, platform::IForegroundProbe* pProbe, IMonitorView& view, QObject* pParent)
    : QObject(pParent), m_db(objDBApps), m_pProbe(pProbe), m_view(view)
{
    tmrChecker.setInterval(1000);
    tmrChecker.setTimerType(Qt::PreciseTimer);
    connect(&tmrChecker, &QTimer::timeout, this, &TMonitor::tmrCheckerTimer);
}

TMonitor::~TMonitor() = default;

QString TMonitor::SecsToDurationText(qint64 intSecs)
{
    QString strText;
    return objGlobal->Guarded([] { return QStringLiteral("converting seconds"); }, [&] { return strText; },
                              [&] {
                                  if (intSecs <= 59)
                                      return strText = QString::number(intSecs) + QStringLiteral(" s");
                                  const qint64 intMins = intSecs / 60;
                                  if (intMins <= 59)
                                      return strText = QString::number(intMins) + QStringLiteral(" m ") +
                                                       QString::number(intSecs % 60) + QStringLiteral(" s");
                                  return strText = QString::number(intMins / 60) + QStringLiteral(" h ") +
                                                   QString::number(intMins % 60) + QStringLiteral(" m ") +
                                                   QString::number(intSecs % 60) + QStringLiteral(" s");
                              });
}

QString TMonitor::ResolveActiveApp(QString strCaption, QString strPath)
{
    return objGlobal->Guarded(
        [] { return QStringLiteral("processing active application caption"); }, [&] { return strPath; },
        [&] {
            QString strApp = strPath;
            // Store apps are hosted by one program: their name is in the caption.
            if (strPath.endsWith(platform::kPathSep + QStringLiteral("ApplicationFrameHost.exe"))) {
                const qsizetype p = strCaption.lastIndexOf(u'-') + 1;
                strApp = p == 0 ? strCaption : strCaption.right(qMax<qsizetype>(0, strCaption.size() - p - 1));
            }
            if (strPath == kNotFound)
                strApp = strCaption;
            return strApp;
        });
}

bool TMonitor::IsDesktopWindow(const QString& strFile, const QString& strCaption)
{
    return strFile == QLatin1String("explorer.exe") && strCaption == QLatin1String("Program Manager");
}

QString TMonitor::GetWindowCaption(const platform::ForegroundWindow& window)
{
    if (!window.fFound || !window.caption)
        return kNotFound;
    // A caption may never split or shift a line of the log.
    QString strCaption = txt::Trim(*window.caption);
    strCaption.remove(u'\r');
    strCaption.remove(u'\n');
    return objGlobal->FormatNoString(strCaption, QString(TDBApps::kFieldSep));
}

QString TMonitor::GetWindowProcessPath(const platform::ForegroundWindow& window)
{
    if (!window.fFound || !window.processPath || window.processPath->isEmpty())
        return kNotFound;
    // A program known by its name alone has no folder: a file of that name in
    // our current folder is not it.
    if (!platform::IsAbsolutePath(*window.processPath))
        return *window.processPath;
    return objGlobal->GetLongFileName(*window.processPath);
}

void TMonitor::tmrCheckerTimer()
{
    // A tick never runs inside a tick: a box it shows runs the event loop.
    if (m_fInTick || m_intLoads > 0)
        return;
    m_fInTick = true;
    const auto done = qScopeGuard([this] {
        m_fInTick = false;
        ReplayQueuedEvents();
    });
    try {
        ++intLastActiveAppSecs;
        const platform::ForegroundWindow window = m_pProbe ? m_pProbe->Probe() : platform::ForegroundWindow{};
        const QString strCaption = GetWindowCaption(window);
        const QString strPath = GetWindowProcessPath(window);
        const QString strApp = ResolveActiveApp(strCaption, strPath);
        if (strApp == strOldApp && strCaption == strOldCap)
            return;
        if (txt::Trim(strCaption).isEmpty() || strCaption == kNotFound)
            return;

        const QPersistentModelIndex closing = m_openEntry;
        const bool fClosed = FinishOpenEntry(intLastActiveAppSecs);
        const QDateTime now = objGlobal->Clock().Now();
        m_openEntry = m_db.AddToLogList(strCaption, strApp, now.date(), now.time(), false);
        m_fOpenIsDesktop = window.fIsDesktop;
        m_view.SelectLastLogItem();
        if (fClosed && !SaveLogItem(closing))
            SwitchTimer(false, true);
        strOldApp = strApp;
        strOldCap = strCaption;
        intLastActiveAppSecs = 0;
    } catch (const std::exception& e) {
        SwitchTimer(false, true);
        objGlobal->ReportError(QStringLiteral("in main monitoring routine"), ExceptionText(e));
        objGlobal->EnMsgBox(QStringLiteral("Critical error has occurred. Monitoring has been stopped to avoid further "
                                           "errors.\r\nHowever, you cant restart it manually"),
                            objGlobal->AppTitle(), mb::Warning);
    }
}

bool TMonitor::FinishOpenEntry(qint32 intSecs)
{
    if (!m_openEntry.isValid())
        return false;
    TLogListModel* pModel = m_db.DBLogList();
    const int intRow = m_openEntry.row();
    const QStringList slCells = pModel->RowCells(intRow);
    const bool fDesktop = m_fOpenIsDesktop || IsDesktopWindow(slCells.value(0), slCells.value(2));
    pModel->SetCell(intRow, 5, fDesktop ? QStringLiteral("0") : QString::number(intSecs));
    pModel->SetCell(intRow, 6, fDesktop ? QStringLiteral("0 s") : SecsToDurationText(intSecs));
    return true;
}

bool TMonitor::SaveLogItem(const QModelIndex& row)
{
    const bool fSaved = m_db.SaveApp(m_db.MakeStringFromLVItem(row, QString(TDBApps::kFieldSep)));
    // The total counts the lines in memory, which a write has just changed.
    m_view.UpdateStatusCounts();
    return fSaved;
}

void TMonitor::CloseOpenEntry()
{
    const QPersistentModelIndex closing = m_openEntry;
    if (!FinishOpenEntry(intLastActiveAppSecs))
        return;
    m_openEntry = QPersistentModelIndex();
    // The next tick opens an entry for the window in front.
    strOldApp.clear();
    strOldCap.clear();
    intLastActiveAppSecs = 0;
    SaveLogItem(closing);
}

void TMonitor::TimingControl(bool fActivated, bool fByUser)
{
    // Nothing the user spent in front of a window is dropped. A log that cannot
    // be written does not keep monitoring on: the switch happens first, then
    // the caller reports the failure.
    std::exception_ptr writeFailure;
    if (!fActivated) {
        try {
            CloseOpenEntry();
        } catch (...) {
            writeFailure = std::current_exception();
        }
    }
    SwitchTimer(fActivated, fByUser);
    if (writeFailure)
        std::rethrow_exception(writeFailure);
}

void TMonitor::SwitchTimer(bool fActivated, bool fByUser)
{
    objGlobal->Guarded([] { return QStringLiteral("enabling/disabling applications monitor"); }, [] {},
                       [&] {
                           if (!fActivated)
                               tmrChecker.stop();
                           else if (!tmrChecker.isActive())
                               tmrChecker.start();
                           m_view.ShowMonitoringState(fActivated);
                           intLastActiveAppSecs = 0;
                           if (fByUser)
                               fLastStatuControlByUser = fActivated;
                           objGlobal->LogToFile(fActivated ? QStringLiteral("Log activated")
                                                           : QStringLiteral("Log inactive"));
                       });
}

void TMonitor::HandleSessionChange(int intEvent)
{
    if (m_fInTick || m_intLoads > 0) {
        m_queuedEvents.append(intEvent);
        return;
    }
    HandleSessionChangeNow(intEvent);
}

void TMonitor::HandleSessionChangeNow(int intEvent)
{
    using namespace platform;
    const auto phrase = [] { return QStringLiteral("handling application messages"); };
    // A write that fails is reported and the event still has its whole effect.
    const auto reported = [&](const std::function<void()>& fnStep) { objGlobal->Guarded(phrase, [] {}, fnStep); };
    objGlobal->Guarded(
        phrase, [] {},
        [&] {
            switch (intEvent) {
            case wts::ConsoleDisconnect:
            case wts::RemoteDisconnect:
            case wts::SessionLogoff:
                TimingControl(false, false);
                return;
            case wts::ConsoleConnect:
            case wts::RemoteConnect:
            case wts::SessionLogon:
            case wts::SessionRemoteControl:
                TimingControl(fLastStatuControlByUser, false);
                return;
            case wts::SessionLock:
            case wts::SessionUnlock:
                break;
            default:
                return;
            }
            const bool fLock = intEvent == wts::SessionLock;
            reported([&] { TimingControl(fLock ? false : fLastStatuControlByUser, false); });
            const QString& strMarker = fLock ? TDBApps::kLockText : TDBApps::kUnlockText;
            if (strOldCap != strMarker) {
                strOldApp = QStringLiteral("HVN");
                strOldCap = strMarker;
                const QDateTime now = objGlobal->Clock().Now();
                const QModelIndex row = m_db.AddToLogList(strMarker, strOldApp, now.date(), now.time(), true);
                m_view.SelectLastLogItem();
                if (fLock) {
                    reported([&] { SaveLogItem(row); });
                } else {
                    // The unlock marker is the open entry until the next change.
                    m_openEntry = row;
                    m_fOpenIsDesktop = false;
                }
            }
            objGlobal->LogToFile(QStringLiteral("Reason = ") + EventName(intEvent) +
                                 QStringLiteral(" >> App message = ") + QString::number(wts::SessionChangeMessage) +
                                 QStringLiteral(", ID = ") + QString::number(intEvent) +
                                 QStringLiteral(" >> Monitoring = ") +
                                 (IsActive() ? QStringLiteral("True") : QStringLiteral("False")));
        });
}

void TMonitor::ReplayQueuedEvents()
{
    while (!m_fInTick && m_intLoads == 0 && !m_queuedEvents.isEmpty())
        HandleSessionChangeNow(m_queuedEvents.takeFirst());
}

void TMonitor::BeginLoad()
{
    ++m_intLoads;
}

void TMonitor::EndLoad()
{
    if (--m_intLoads > 0)
        return;
    // The rows were replaced: no entry is open.
    m_openEntry = QPersistentModelIndex();
    ReplayQueuedEvents();
}

void TMonitor::Shutdown()
{
    tmrChecker.setInterval(0);
    tmrChecker.stop();
}
