// The monitoring core driven by scripted foreground samples and session
// events, with a fixed clock; every case ends in the exact bytes of the
// application log and the lines of the message log.
#include "ScopedGlobal.h"

#include "untConfig.h"
#include "untDBApps.h"
#include "untLogModel.h"
#include "untMonitor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <variant>

using testing_support::ReadBytes;
using testing_support::ScopedGlobal;
namespace wts = platform::wts;

namespace {

class ScriptedProbe final : public platform::IForegroundProbe {
public:
    platform::ForegroundWindow Probe() override
    {
        if (fnDuringProbe)
            std::exchange(fnDuringProbe, nullptr)();
        return next;
    }
    platform::ForegroundWindow next;
    std::function<void()> fnDuringProbe;
};

class RecordingView final : public IMonitorView {
public:
    void ShowMonitoringState(bool fActive) override { states.append(fActive); }
    void SelectLastLogItem() override { ++intSelects; }
    void UpdateStatusCounts() override { ++intCountUpdates; }
    QList<bool> states;
    int intSelects = 0;
    int intCountUpdates = 0;
};

platform::ForegroundWindow Win(const QString& strCaption, const QString& strPath, bool fDesktop = false)
{
    platform::ForegroundWindow w;
    w.fFound = true;
    w.caption = strCaption;
    w.processPath = strPath;
    w.fIsDesktop = fDesktop;
    return w;
}

// One monitoring setup over a temporary application log.
class MonitorFixture {
public:
    MonitorFixture()
        : strLog(dir.filePath(QStringLiteral("DBAppReg.dat"))), db(strLog, &model), mon(db, &probe, view)
    {
        g.clock.now = QDateTime(QDate(2024, 3, 7), QTime(9, 0, 0));
    }
    // One tick with the given window in front; the clock moves one second first.
    void Tick(const platform::ForegroundWindow& w)
    {
        g.clock.now = g.clock.now.addSecs(1);
        probe.next = w;
        mon.tmrCheckerTimer();
    }
    void Ticks(const platform::ForegroundWindow& w, int n)
    {
        for (int i = 0; i < n; ++i)
            Tick(w);
    }
    QByteArray File() const { return ReadBytes(strLog); }

    ScopedGlobal g;
    QTemporaryDir dir;
    QString strLog;
    TLogListModel model;
    TDBApps db;
    ScriptedProbe probe;
    RecordingView view;
    TMonitor mon;
};

const QByteArray kLock = "User log-off or session locked [monitoring deactivated]";
const QByteArray kUnlock = "User log-on or session unlocked [monitoring restored]";

QByteArray Line(const QByteArray& file, const QByteArray& folder, const QByteArray& caption, const QByteArray& time,
                const QByteArray& secs, const QByteArray& duration)
{
    return file + "\xC2\xA4" + folder + "\xC2\xA4" + caption + "\xC2\xA4" "07/03/2024\xC2\xA4" + time + "\xC2\xA4" +
           secs + "\xC2\xA4" + duration + "\r\n";
}

} // namespace

TEST(Monitor, DurationTexts)
{
    ScopedGlobal g;
    const QPair<qint32, const char*> cases[] = {
        {0, "0 s"},        {59, "59 s"},           {60, "1 m 0 s"},           {3599, "59 m 59 s"},
        {3600, "1 h 0 m 0 s"}, {3661, "1 h 1 m 1 s"}, {90000, "25 h 0 m 0 s"}, {-5, "-5 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMonitor::SecsToDurationText(c.first), QString::fromLatin1(c.second)) << c.first;
}

TEST(Monitor, IdentityOfTheWindowInFront)
{
    ScopedGlobal g;
    const QString strHost = QStringLiteral("/win/ApplicationFrameHost.exe");
    struct Case {
        QString strCaption, strPath, strIdentity;
    };
    const Case cases[] = {
        {QStringLiteral("Doc - Editor"), QStringLiteral("/usr/bin/ed"), QStringLiteral("/usr/bin/ed")},
        {QStringLiteral("Photos"), strHost, QStringLiteral("Photos")},
        {QStringLiteral("My pic - Photos"), strHost, QStringLiteral("Photos")},
        {QStringLiteral("a-b - Mail"), strHost, QStringLiteral("Mail")},
        {QStringLiteral("Ends with-"), strHost, QString()},
        {QStringLiteral("Ends with-x"), strHost, QString()},
        {QStringLiteral("Title"), QStringLiteral("[not found]"), QStringLiteral("Title")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMonitor::ResolveActiveApp(c.strCaption, c.strPath), c.strIdentity) << c.strCaption;
    EXPECT_TRUE(TMonitor::IsDesktopWindow(QStringLiteral("explorer.exe"), QStringLiteral("Program Manager")));
    EXPECT_FALSE(TMonitor::IsDesktopWindow(QStringLiteral("Explorer.exe"), QStringLiteral("Program Manager")));
}

TEST(Monitor, CaptionsAreCleanedAndUnreadableWindowsAreNotFound)
{
    ScopedGlobal g;
    EXPECT_EQ(TMonitor::GetWindowCaption(Win(QStringLiteral("\t a\r\nb\rc\nd \u00a4e \u00a4 "), QString())),
              QStringLiteral("abcd e "));
    platform::ForegroundWindow none;
    EXPECT_EQ(TMonitor::GetWindowCaption(none), QStringLiteral("[not found]"));
    EXPECT_EQ(TMonitor::GetWindowProcessPath(none), QStringLiteral("[not found]"));
    platform::ForegroundWindow vanished;
    vanished.fFound = true;
    EXPECT_EQ(TMonitor::GetWindowCaption(vanished), QStringLiteral("[not found]"));
    EXPECT_EQ(TMonitor::GetWindowProcessPath(vanished), QStringLiteral("[not found]"));
}

TEST(Monitor, EntriesReachTheFileWhenTheNextOneOpens)
{
    MonitorFixture f;
    f.mon.TimingControl(true, true);
    const auto a = Win(QStringLiteral("Inbox - Mail"), QStringLiteral("/usr/bin/mail"));
    f.Tick(a);
    EXPECT_TRUE(f.File().isEmpty()); // the first tick writes nothing
    f.Ticks(a, 2);
    // The same program with another caption is another entry.
    const auto a2 = Win(QStringLiteral("Draft - Mail"), QStringLiteral("/usr/bin/mail"));
    f.Tick(a2);
    // Empty captions and unreadable windows are not entries; their time goes to the open one.
    f.Tick(Win(QStringLiteral("   "), QStringLiteral("/usr/bin/x")));
    f.Tick(platform::ForegroundWindow{});
    const auto b = Win(QStringLiteral("Terminal"), QStringLiteral("[not found]"));
    f.Tick(b);
    f.Ticks(b, 62);
    f.Tick(Win(QStringLiteral("Program Manager"), QStringLiteral("/win/explorer.exe")));
    f.Ticks(Win(QStringLiteral("Program Manager"), QStringLiteral("/win/explorer.exe")), 4);
    f.Tick(Win(QStringLiteral("Desktop"), QStringLiteral("/usr/bin/desk"), true));
    f.Tick(a);

    EXPECT_EQ(f.File(), Line("mail", "/usr/bin", "Inbox - Mail", "09:00:01", "3", "3 s") +
                            Line("mail", "/usr/bin", "Draft - Mail", "09:00:04", "3", "3 s") +
                            Line("Terminal", "", "Terminal", "09:00:07", "63", "1 m 3 s") +
                            Line("explorer.exe", "/win", "Program Manager", "09:01:10", "0", "0 s") +
                            Line("desk", "/usr/bin", "Desktop", "09:01:15", "0", "0 s"));
    EXPECT_EQ(f.model.rowCount(), 6);
    EXPECT_EQ(f.db.TotApps(), 5);
    EXPECT_EQ(f.view.intSelects, 6);
    EXPECT_EQ(f.view.intCountUpdates, 5); // one for every line written
    EXPECT_EQ(testing_support::MessageLogEntries(), QStringList{QStringLiteral("Log activated")});
}

TEST(Monitor, ProgramKnownByItsNameAloneHasNoFolder)
{
    MonitorFixture f;
    // A file of that name in the current folder is not the program.
    ASSERT_TRUE(QDir::setCurrent(f.dir.path()));
    QFile same(f.dir.filePath(QStringLiteral("urxvt")));
    ASSERT_TRUE(same.open(QIODevice::WriteOnly));
    same.close();
    f.mon.TimingControl(true, true);
    f.Ticks(Win(QStringLiteral("user@host: ~"), QStringLiteral("urxvt")), 6);
    f.Tick(Win(QStringLiteral("user@host: /tmp"), QStringLiteral("/usr/bin/urxvt")));
    f.Tick(Win(QStringLiteral("Doc"), QStringLiteral("/opt/ed")));

    EXPECT_EQ(f.File(), Line("urxvt", "", "user@host: ~", "09:00:01", "6", "6 s") +
                            Line("urxvt", "/usr/bin", "user@host: /tmp", "09:00:07", "1", "1 s"));
}

TEST(Monitor, LockAndUnlockLeaveMarkersAndLoseNoTime)
{
    MonitorFixture f;
    f.mon.TimingControl(true, true);
    const auto a = Win(QStringLiteral("Doc"), QStringLiteral("/opt/ed"));
    f.Ticks(a, 3);
    f.mon.HandleSessionChange(wts::SessionLock);
    f.mon.HandleSessionChange(wts::SessionLock); // a second lock adds nothing
    EXPECT_FALSE(f.mon.IsActive());
    f.g.clock.now = f.g.clock.now.addSecs(600);
    f.mon.HandleSessionChange(wts::SessionUnlock);
    EXPECT_TRUE(f.mon.IsActive());
    f.Ticks(a, 5);

    EXPECT_EQ(f.File(), Line("ed", "/opt", "Doc", "09:00:01", "2", "2 s") +
                            Line("", "", kLock, "09:00:03", "0", "0") +
                            Line("", "", kUnlock, "09:10:03", "1", "1 s"));
    EXPECT_EQ(testing_support::MessageLogEntries(),
              (QStringList{"Log activated", "Log inactive",
                           "Reason = WTS_SESSION_LOCK >> App message = 689, ID = 7 >> Monitoring = False",
                           "Log inactive",
                           "Reason = WTS_SESSION_LOCK >> App message = 689, ID = 7 >> Monitoring = False",
                           "Log activated",
                           "Reason = WTS_SESSION_UNLOCK >> App message = 689, ID = 8 >> Monitoring = True"}));
    EXPECT_EQ(f.view.states, (QList<bool>{true, false, false, true}));
}

TEST(Monitor, UnlockKeepsMonitoringOffWhenTheUserSwitchedItOff)
{
    MonitorFixture f;
    f.mon.TimingControl(true, true);
    const auto a = Win(QStringLiteral("Doc"), QStringLiteral("/opt/ed"));
    f.Ticks(a, 4);
    f.mon.TimingControl(false, true); // the open entry is written first
    f.mon.HandleSessionChange(wts::SessionLock);
    f.mon.HandleSessionChange(wts::SessionUnlock);
    EXPECT_FALSE(f.mon.IsActive());
    f.Ticks(a, 3); // the timer is off: nothing happens on its own
    f.mon.TimingControl(true, true);
    f.Ticks(a, 2);

    EXPECT_EQ(f.File(), Line("ed", "/opt", "Doc", "09:00:01", "3", "3 s") +
                            Line("", "", kLock, "09:00:04", "0", "0") +
                            Line("", "", kUnlock, "09:00:04", "1", "1 s"));
    EXPECT_EQ(f.model.rowCount(), 4);
}

TEST(Monitor, ConnectAndDisconnectPauseWithoutMarkers)
{
    MonitorFixture f;
    f.mon.TimingControl(true, true);
    const auto a = Win(QStringLiteral("Doc"), QStringLiteral("/opt/ed"));
    f.Ticks(a, 2);
    for (int intEvent : {wts::ConsoleDisconnect, wts::RemoteDisconnect, wts::SessionLogoff}) {
        f.mon.HandleSessionChange(intEvent);
        EXPECT_FALSE(f.mon.IsActive()) << intEvent;
        f.mon.HandleSessionChange(wts::ConsoleConnect);
        EXPECT_TRUE(f.mon.IsActive());
    }
    f.mon.HandleSessionChange(42); // unknown: nothing
    EXPECT_EQ(f.File(), Line("ed", "/opt", "Doc", "09:00:01", "1", "1 s"));
    EXPECT_FALSE(testing_support::MessageLogEntries().join(u'\n').contains(QStringLiteral("Reason =")));
}

TEST(Monitor, FailedWriteStopsMonitoringForGood)
{
    MonitorFixture f;
    TDBApps full(QStringLiteral("/dev/full"), &f.model);
    TMonitor mon(full, &f.probe, f.view);
    mon.TimingControl(true, true);
    f.probe.next = Win(QStringLiteral("A"), QStringLiteral("/a"));
    mon.tmrCheckerTimer();
    f.probe.next = Win(QStringLiteral("B"), QStringLiteral("/b"));
    mon.tmrCheckerTimer();
    EXPECT_FALSE(mon.IsActive());
    ASSERT_EQ(f.g.presenter.boxes.size(), 1);
    EXPECT_TRUE(f.g.presenter.boxes[0].strText.startsWith(
        QStringLiteral("Following error has occured saving application to file /dev/full:\r\n")));
    // Recorded as the user's choice: an unlock does not restart it.
    mon.HandleSessionChange(wts::SessionUnlock);
    EXPECT_FALSE(mon.IsActive());
}

TEST(Monitor, FileThatCannotBeOpenedStopsMonitoringWithTheWarning)
{
    MonitorFixture f;
    ASSERT_TRUE(QDir().mkpath(f.strLog)); // a folder in the file's place
    f.mon.TimingControl(true, true);
    f.Tick(Win(QStringLiteral("A"), QStringLiteral("/a")));
    f.Tick(Win(QStringLiteral("B"), QStringLiteral("/b")));
    EXPECT_FALSE(f.mon.IsActive());
    ASSERT_EQ(f.g.presenter.boxes.size(), 2);
    EXPECT_TRUE(f.g.presenter.boxes[0].strText.startsWith(
        QStringLiteral("Following error has occured in main monitoring routine:\r\n")));
    EXPECT_EQ(f.g.presenter.boxes[1].strText,
              QStringLiteral("Critical error has occurred. Monitoring has been stopped to avoid further errors.\r\n"
                             "However, you cant restart it manually"));
    EXPECT_EQ(f.g.presenter.boxes[1].crdStyle, 48u);
    f.mon.HandleSessionChange(wts::SessionUnlock);
    EXPECT_FALSE(f.mon.IsActive());
}

TEST(Monitor, RemovingTheOpenRowDropsItsEntry)
{
    MonitorFixture f;
    f.mon.TimingControl(true, true);
    f.Ticks(Win(QStringLiteral("A"), QStringLiteral("/a")), 3);
    f.model.removeRows(0, 1);
    f.Ticks(Win(QStringLiteral("A"), QStringLiteral("/a")), 2);
    f.Ticks(Win(QStringLiteral("B"), QStringLiteral("/b")), 2);
    f.Tick(Win(QStringLiteral("C"), QStringLiteral("/c")));
    EXPECT_EQ(f.File(), Line("b", "", "B", "09:00:06", "2", "2 s"));
}

TEST(Monitor, SessionChangeDuringATickWaitsForIt)
{
    MonitorFixture f;
    f.mon.TimingControl(true, true);
    f.Ticks(Win(QStringLiteral("A"), QStringLiteral("/a")), 2);
    f.probe.fnDuringProbe = [&] { f.mon.HandleSessionChange(wts::SessionLock); };
    // The tick sees B and writes A; then the lock writes B with the ticks so far.
    f.Tick(Win(QStringLiteral("B"), QStringLiteral("/b")));
    EXPECT_EQ(f.File(), Line("a", "", "A", "09:00:01", "2", "2 s") + Line("b", "", "B", "09:00:03", "0", "0 s") +
                            Line("", "", kLock, "09:00:03", "0", "0"));
}

TEST(Monitor, SessionChangeDuringALoadWaitsForIt)
{
    MonitorFixture f;
    f.mon.TimingControl(true, true);
    f.mon.BeginLoad();
    f.mon.HandleSessionChange(wts::SessionLock);
    EXPECT_TRUE(f.mon.IsActive());
    f.mon.EndLoad();
    EXPECT_FALSE(f.mon.IsActive());
    EXPECT_EQ(f.File(), Line("", "", kLock, "09:00:00", "0", "0"));
}

TEST(Monitor, ReloadAndExitWriteTheOpenEntryFirst)
{
    MonitorFixture f;
    f.mon.TimingControl(true, true);
    const auto a = Win(QStringLiteral("A"), QStringLiteral("/a"));
    f.Ticks(a, 4);
    // A reload: monitoring off (the entry is written), the list is loaded again.
    f.mon.TimingControl(false, true);
    f.mon.BeginLoad();
    f.db.LoadDBToLogList(nullptr, 3000);
    f.mon.EndLoad();
    f.mon.TimingControl(true, true);
    EXPECT_FALSE(f.mon.OpenEntry().isValid());
    f.Ticks(a, 3); // the next tick opens an entry for the window in front
    f.mon.CloseOpenEntry(); // as the Exit command does
    EXPECT_EQ(f.File(), Line("a", "", "A", "09:00:01", "3", "3 s") + Line("a", "", "A", "09:00:05", "2", "2 s"));
    EXPECT_EQ(f.model.rowCount(), 2);
}

TEST(Monitor, ATickNeverRunsInsideATick)
{
    MonitorFixture f;
    f.mon.TimingControl(true, true);
    f.Tick(Win(QStringLiteral("A"), QStringLiteral("/a")));
    int intNested = 0;
    f.probe.fnDuringProbe = [&] {
        f.mon.tmrCheckerTimer();
        ++intNested;
    };
    f.Tick(Win(QStringLiteral("B"), QStringLiteral("/b")));
    EXPECT_EQ(intNested, 1);
    EXPECT_EQ(f.File(), Line("a", "", "A", "09:00:01", "1", "1 s"));
}
