// The monitoring core: once a second it looks at the window in front and
// keeps one open entry in the log list; every finished entry reaches the
// application log. It also handles the session changes. It has no widgets:
// the main window shows its state through IMonitorView.
#pragma once

#include "platform/Services.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QTimer>

class TDBApps;

// What the window shows of monitoring.
class IMonitorView {
public:
    virtual ~IMonitorView() = default;
    // Every sign of the state: picture, status bar, tool button, menus, tray icon and tip.
    virtual void ShowMonitoringState(bool fActive) = 0;
    // Selects the last row of the log list and scrolls it into view.
    virtual void SelectLastLogItem() = 0;
    // Shows the rows of the log list and the lines of the application log.
    virtual void UpdateStatusCounts() = 0;
};

class TMonitor : public QObject {
    Q_OBJECT
public:
    TMonitor(TDBApps& objDBApps, platform::IForegroundProbe* pProbe, IMonitorView& view, QObject* pParent = nullptr);
    ~TMonitor() override;

    // The tick.
    void tmrCheckerTimer();
    // Switches monitoring; switching it off first writes the open entry. When
    // that write raises, monitoring is switched all the same and the error is
    // raised on to the caller, which reports it.
    void TimingControl(bool fActivated, bool fByUser);
    bool IsActive() const { return tmrChecker.isActive(); }
    // A session change, in the Windows session codes; waits while a tick or a load runs.
    void HandleSessionChange(int intEvent);
    // Writes the open entry with the ticks counted so far; no entry is open afterwards,
    // also when the write raises (its row stays in the list).
    void CloseOpenEntry();
    // A load of the log list: no entry stays open, and session changes wait until it ends.
    void BeginLoad();
    void EndLoad();
    // Stops the timer without writing anything (the window is going away).
    void Shutdown();

    static QString SecsToDurationText(qint64 intSecs);
    static QString ResolveActiveApp(QString strCaption, QString strPath);
    static bool IsDesktopWindow(const QString& strFile, const QString& strCaption);
    static QString GetWindowCaption(const platform::ForegroundWindow& window);
    static QString GetWindowProcessPath(const platform::ForegroundWindow& window);

    QTimer tmrChecker;
    qint32 intLastActiveAppSecs = 0;
    QString strOldApp;
    QString strOldCap;
    bool fLastStatuControlByUser = false;

    // The row of the open entry; invalid when no entry is open.
    QPersistentModelIndex OpenEntry() const { return m_openEntry; }

private:
    // The steps of switching: timer, signs, count, user's choice, log line.
    void SwitchTimer(bool fActivated, bool fByUser);
    // Writes seconds and duration into the open entry's row; true when there was one.
    bool FinishOpenEntry(qint32 intSecs);
    bool SaveLogItem(const QModelIndex& row);
    void HandleSessionChangeNow(int intEvent);
    void ReplayQueuedEvents();

    TDBApps& m_db;
    platform::IForegroundProbe* m_pProbe;
    IMonitorView& m_view;
    QPersistentModelIndex m_openEntry;
    bool m_fOpenIsDesktop = false;
    bool m_fInTick = false;
    int m_intLoads = 0;
    QList<int> m_queuedEvents;
};
