// Session events from a fake logind on a private "system" bus and from
// screensaver signals on a private session bus. Each test runs in its own
// process, so the bus addresses set here are the ones Qt D-Bus first reads.
#include "QtPrinters.h"
#include "TestEnv.h"
#include "Waits.h"

#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

using platform::ISessionEventSource;
using testing_support::EnvGuard;

using testing_support::WaitUntil;

namespace {

// Names and paths the fake logind claims and exports on the private system bus, and the ones the
// tests send signals from.
const QString strLogin1 = QStringLiteral("org.freedesktop.login1");
const QString strManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString strSessionIface = QStringLiteral("org.freedesktop.login1.Session");
// Our session as found by pid, one found by XDG_SESSION_ID, and someone else's.
const QString strOwnPath = QStringLiteral("/org/freedesktop/login1/session/_32");
// GetSession hands out this path, and only for the id "c7".
const QString strC7Path = QStringLiteral("/org/freedesktop/login1/session/c7");
// A session that is never ours, so signals from it must produce no code.
const QString strOtherPath = QStringLiteral("/org/freedesktop/login1/session/_33");

// A bus daemon of our own that dies with the test.
class PrivateBus {
public:
    // Writes a config for a session-type bus that listens in the temporary folder and lets any
    // connection own any name, so a test connection can claim the logind name. It then starts
    // dbus-daemon in the foreground and reads the address the daemon prints. If the address never
    // comes, the failure shows the daemon's error output.
    PrivateBus()
    {
        const QString strConfig = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(strConfig);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                  "<auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(m_dir.path())
                       .toUtf8());
        file.close();
        // Runs in the child before dbus-daemon starts. The daemon gets SIGKILL when this process
        // dies, even by a crash, so no bus outlives the test.
        m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + strConfig, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        // Waits up to ten seconds for a whole line, polling every 100 ms, and gives up early if
        // the daemon has exited.
        const QDeadlineTimer deadline(10000);
        while (!m_daemon.canReadLine() && m_daemon.state() != QProcess::NotRunning && !deadline.hasExpired())
            m_daemon.waitForReadyRead(100);
        // The printed address ends in a newline, which is trimmed away. If there was no line, the
        // address is empty and the check below fails.
        m_strAddress = QString::fromUtf8(m_daemon.readLine().trimmed());
        EXPECT_FALSE(m_strAddress.isEmpty()) << m_daemon.readAllStandardError().toStdString();
    }
    ~PrivateBus() { Kill(); }

    const QString& Address() const { return m_strAddress; }
    // Does nothing once the daemon has stopped, so the destructor may follow a test's own Kill.
    void Kill()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.kill();
        // Waits up to five seconds for the killed daemon to be reaped before returning.
        m_daemon.waitForFinished(5000);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_strAddress;
};

// Serves the three Session properties from the fake's thread. The source reads them when it starts
// and again when a change only names them.
class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(bool LockedHint READ LockedHint)
    Q_PROPERTY(bool Active READ Active)

public:
    explicit FakeSession(const QString& strId) : m_strId(strId) {}
    QString Id() const { return m_strId; }
    bool LockedHint() const { return fLocked; }
    bool Active() const { return fActive; }

    // Atomic because tests write these on the main thread while D-Bus property reads run on the
    // fake's thread.
    std::atomic<bool> fLocked{false};
    std::atomic<bool> fActive{true};

private:
    QString m_strId;
};

// Answers the two lookups the source may use to find its session. QDBusContext lets a slot answer
// with a D-Bus error instead of a path.
class FakeManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    // Fixed before the fake's thread starts.
    bool fKnowsUs = true;

public slots:
    // Only the id "c7" resolves, and only while the fake knows us. Any other id gets
    // NoSuchSession, and Qt ignores the return value once an error reply has been sent.
    QDBusObjectPath GetSession(const QString& strId)
    {
        if (fKnowsUs && strId == QStringLiteral("c7"))
            return QDBusObjectPath(strC7Path);
        sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"), QStringLiteral("No session ") + strId);
        return {};
    }
    // Only this process's own pid maps to strOwnPath. Any other pid, or any pid while fKnowsUs is
    // false, gets a NoSessionForPID error.
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        if (fKnowsUs && pid == uint(getpid()))
            return QDBusObjectPath(strOwnPath);
        sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"), QStringLiteral("No session"));
        return {};
    }
};

// logind as far as the source sees it. Its objects answer from a thread of
// their own, because the source calls them blocking from this one.
class FakeLogind {
public:
    // The objects are moved to the worker thread before it starts, and the logind name is claimed
    // last. A client that finds the name therefore finds every object already registered.
    FakeLogind(const QString& strAddress, bool fKnowsUs)
        : m_bus(QDBusConnection::connectToBus(strAddress, QStringLiteral("fake-logind")))
    {
        m_manager.fKnowsUs = fKnowsUs;
        // moveToThread works here because none of the three objects has a parent.
        for (QObject* pObj : {static_cast<QObject*>(&m_manager), static_cast<QObject*>(&own),
                              static_cast<QObject*>(&c7)})
            pObj->moveToThread(&m_thread);
        m_thread.start();
        EXPECT_TRUE(m_bus.registerObject(strManagerPath, &m_manager, QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(m_bus.registerObject(strOwnPath, &own, QDBusConnection::ExportAllProperties));
        EXPECT_TRUE(m_bus.registerObject(strC7Path, &c7, QDBusConnection::ExportAllProperties));
        EXPECT_TRUE(m_bus.registerService(strLogin1));
    }
    // Disconnects first so no further call reaches the objects, then stops the thread. The objects
    // are destroyed afterwards as members, with their thread already finished.
    ~FakeLogind()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
        m_thread.quit();
        m_thread.wait();
    }

    QDBusConnection& Bus() { return m_bus; }

    // Session id "2" at strOwnPath. The Removed steps name it by that id.
    FakeSession own{QStringLiteral("2")};
    FakeSession c7{QStringLiteral("c7")};

private:
    QDBusConnection m_bus;
    FakeManager m_manager;
    QThread m_thread;
};

// Builds a standard PropertiesChanged signal: interface name, changed values, then invalidated
// names. The interface defaults to the Session one, and a test passes another to check that it is
// ignored.
QDBusMessage Props(const QString& strPath, const QVariantMap& changed, const QStringList& slInvalidated = {},
                   const QString& strIface = strSessionIface)
{
    QDBusMessage msg = QDBusMessage::createSignal(strPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("PropertiesChanged"));
    msg << strIface << changed << slInvalidated;
    return msg;
}

// Lock and Unlock carry no arguments; only the path and member name matter.
QDBusMessage SessionSignal(const QString& strPath, const char* pszName)
{
    return QDBusMessage::createSignal(strPath, strSessionIface, QString::fromLatin1(pszName));
}

// SessionRemoved from the Manager path carries the session id and its object path.
QDBusMessage Removed(const QString& strId, const QString& strPath)
{
    QDBusMessage msg = QDBusMessage::createSignal(strManagerPath, QStringLiteral("org.freedesktop.login1.Manager"),
                                                  QStringLiteral("SessionRemoved"));
    msg << strId << QVariant::fromValue(QDBusObjectPath(strPath));
    return msg;
}

// The screensaver signal carries one bool. Interface and path vary so each desktop's variant can
// be sent.
QDBusMessage ActiveChanged(const char* pszIface, const char* pszPath, bool fActive)
{
    QDBusMessage msg =
        QDBusMessage::createSignal(QString::fromLatin1(pszPath), QString::fromLatin1(pszIface), QStringLiteral("ActiveChanged"));
    msg << fActive;
    return msg;
}

// The source's own connections, once it has made them.
QDBusConnection SourceSystemBus()
{
    // A QDBusConnection built from a name refers to the source's named connection. If the source
    // has not made it, the result is simply not connected, which Started checks.
    return QDBusConnection(QString::fromLatin1(platform::kSessionEventsSystemBus));
}

QDBusConnection SourceSessionBus()
{
    return QDBusConnection(QString::fromLatin1(platform::kSessionEventsSessionBus));
}

// Counts the Done signals of Flush. Its slot runs on the main thread, so the count only rises when
// that thread handles events.
class FlushCatcher : public QObject {
    Q_OBJECT
public:
    int intCaught = 0;
public slots:
    void Caught() { ++intCaught; }
};

// A round trip to the bus daemon. It handles one connection's messages in
// order, so whatever this connection sent before (match rules, signals) has
// been dealt with, and whatever it routed to us before has come in.
void Settle(QDBusConnection bus)
{
    // Blocking call whose reply is thrown away; only its arrival is needed.
    bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                            QStringLiteral("/org/freedesktop/DBus"),
                                            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
}

class SessionEventsBase : public ::testing::Test {
protected:
    // Qt reads DBUS_SYSTEM_BUS_ADDRESS and DBUS_SESSION_BUS_ADDRESS once per process. A second
    // test in the same process would talk to stale buses, so every test after the first is
    // skipped. XDG_SESSION_ID is cleared so the session is found by pid unless a test sets it.
    void SetUp() override
    {
        // The bus addresses are read once per process.
        static bool s_fUsed = false;
        if (s_fUsed)
            GTEST_SKIP() << "needs a process of its own, as ctest runs it";
        s_fUsed = true;
        m_env.Unset("XDG_SESSION_ID");
    }

    // A socket path in this test's temporary folder where nothing listens, so any connection to it
    // fails.
    QString DeadAddress() const { return QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")); }

    // Must run before the first Qt D-Bus use in the process, since the addresses are read only
    // once.
    void UseBuses(const QString& strSystem, const QString& strSession)
    {
        m_env.Set("DBUS_SYSTEM_BUS_ADDRESS", strSystem.toUtf8());
        m_env.Set("DBUS_SESSION_BUS_ADDRESS", strSession.toUtf8());
    }

    // The handler keeps a reference to codes, so callers declare the vector before the source; it
    // is then destroyed after the source. A connection the source did not make is skipped by the
    // settle loop.
    static std::unique_ptr<ISessionEventSource> Started(std::vector<int>& codes)
    {
        auto source = platform::CreateSessionEventSource();
        EXPECT_TRUE(source);
        if (source) {
            EXPECT_TRUE(source->Start([&codes](int intCode) { codes.push_back(intCode); }));
        }
        // Signals sent from now on find the source's match rules in place.
        for (const QDBusConnection& bus : {SourceSystemBus(), SourceSessionBus()}) {
            if (bus.isConnected())
                Settle(bus);
        }
        return source;
    }

    // Returns once every signal sent so far from sender has been handled here:
    // Qt delivers the signals of one connection to this thread in the order they came.
    void Flush(QDBusConnection sender, QDBusConnection receiver)
    {
        // The first call subscribes the catcher to a test-only Done signal on the receiver and
        // settles so that match rule is in place. Every call then sends Done from the same sender
        // and waits until it has been counted. Everything that sender sent earlier has then been
        // handled too.
        const QString strPath = QStringLiteral("/hv/test"), strIface = QStringLiteral("hv.test.Flush");
        if (!m_fCatching) {
            ASSERT_TRUE(receiver.connect(QString(), strPath, strIface, QStringLiteral("Done"), &m_catcher,
                                         SLOT(Caught())));
            Settle(receiver);
            m_fCatching = true;
        }
        const int intBefore = m_catcher.intCaught;
        sender.send(QDBusMessage::createSignal(strPath, strIface, QStringLiteral("Done")));
        EXPECT_TRUE(WaitUntil([&] { return m_catcher.intCaught > intBefore; })) << "the flush signal never arrived";
    }

    EnvGuard m_env;
    QTemporaryDir m_dir;
    FlushCatcher m_catcher;
    bool m_fCatching = false;
};

// --- logind ------------------------------------------------------------------

struct Step {
    // One signal to send, with the flag choosing the sending connection.
    QDBusMessage msg;
    bool fImpostor = false; // sent by a program that does not own the logind name
};

// fStartsLocked is written into the fake's LockedHint before the source starts, so it is the state
// the source reads at start. expected lists the codes in the order the handler must receive them.
struct LogindCase {
    const char* pszName;
    bool fStartsLocked;
    std::vector<Step> steps;
    std::vector<int> expected;
};

void PrintTo(const LogindCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class LogindFixture : public SessionEventsBase {
protected:
    void SetUp() override
    {
        SessionEventsBase::SetUp();
        if (IsSkipped())
            return;
        UseBuses(m_system.Address(), DeadAddress());
        m_logind = std::make_unique<FakeLogind>(m_system.Address(), true);
    }

    // The impostor connection is a second connection to the same bus that owns no name, so its
    // signals come from another sender. Flush waits on whichever connection sent.
    void Send(const QDBusMessage& msg, bool fImpostor = false)
    {
        QDBusConnection sender =
            fImpostor ? QDBusConnection::connectToBus(m_system.Address(), QStringLiteral("impostor")) : m_logind->Bus();
        sender.send(msg);
        Flush(sender, SourceSystemBus());
    }

    PrivateBus m_system;
    std::unique_ptr<FakeLogind> m_logind;
};

class SessionEventsLogind : public LogindFixture {};
class SessionEventsLogindCases : public LogindFixture, public ::testing::WithParamInterface<LogindCase> {};

TEST_P(SessionEventsLogindCases, ReportsEachChangeOnce)
{
    const LogindCase& c = GetParam();
    // Must be set before Started, because the source reads the starting state when it starts.
    m_logind->own.fLocked = c.fStartsLocked;
    std::vector<int> codes;
    auto source = Started(codes);
    for (const Step& step : c.steps)
        Send(step.msg, step.fImpostor);
    EXPECT_EQ(codes, c.expected);
}

// Changed-property maps for the cases below; each names one property.
const QVariantMap mapLocked{{QStringLiteral("LockedHint"), true}};
const QVariantMap mapUnlocked{{QStringLiteral("LockedHint"), false}};
const QVariantMap mapActive{{QStringLiteral("Active"), true}};
const QVariantMap mapInactive{{QStringLiteral("Active"), false}};

// In these cases LockedHint true gives 7 and false gives 8, Active false gives 2 and true gives 1,
// and SessionRemoved gives 6. Only a change from the last known state counts. For example, in
// LockSignalAndHintAreOneChange, Lock gives 7 and the following LockedHint true repeats it, so
// nothing more. Unlock gives 8, and the later hint and second Unlock change nothing.
// OthersAreIgnored gives only 2: the other path, the User interface, a string "true", and the
// impostor's Lock and SessionRemoved all produce no code.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionEventsLogindCases,
    ::testing::Values(
        LogindCase{"LockedHint", false, {{Props(strOwnPath, mapLocked)}, {Props(strOwnPath, mapUnlocked)}}, {7, 8}},
        LogindCase{"LockSignalAndHintAreOneChange",
                   false,
                   {{SessionSignal(strOwnPath, "Lock")},
                    {Props(strOwnPath, mapLocked)},
                    {SessionSignal(strOwnPath, "Unlock")},
                    {Props(strOwnPath, mapUnlocked)},
                    {SessionSignal(strOwnPath, "Unlock")}},
                   {7, 8}},
        LogindCase{"StateAtStartIsNoChange",
                   false,
                   {{Props(strOwnPath, {{QStringLiteral("LockedHint"), false}, {QStringLiteral("Active"), true}})},
                    {SessionSignal(strOwnPath, "Unlock")},
                    {SessionSignal(strOwnPath, "Lock")}},
                   {7}},
        LogindCase{"StartedLocked",
                   true,
                   {{SessionSignal(strOwnPath, "Lock")}, {Props(strOwnPath, mapUnlocked)}},
                   {8}},
        LogindCase{"Active",
                   false,
                   {{Props(strOwnPath, mapInactive)}, {Props(strOwnPath, mapInactive)}, {Props(strOwnPath, mapActive)}},
                   {2, 1}},
        // As Windows: lock before the console goes, the console back before unlock.
        LogindCase{"BothAtOnceInWindowsOrder",
                   false,
                   {{Props(strOwnPath, {{QStringLiteral("Active"), false}, {QStringLiteral("LockedHint"), true}})},
                    {Props(strOwnPath, {{QStringLiteral("Active"), true}, {QStringLiteral("LockedHint"), false}})}},
                   {7, 2, 1, 8}},
        LogindCase{"OthersAreIgnored",
                   false,
                   {{Props(strOtherPath, mapLocked)},
                    {SessionSignal(strOtherPath, "Lock")},
                    {Removed(QStringLiteral("3"), strOtherPath)},
                    {Props(strOwnPath, mapLocked, {}, QStringLiteral("org.freedesktop.login1.User"))},
                    {Props(strOwnPath, {{QStringLiteral("LockedHint"), QStringLiteral("true")}})},
                    {SessionSignal(strOwnPath, "Lock"), true},
                    {Removed(QStringLiteral("2"), strOwnPath), true},
                    {Props(strOwnPath, mapInactive)}},
                   {2}},
        LogindCase{"LogOffOnce",
                   false,
                   {{Removed(QStringLiteral("2"), strOwnPath)}, {Removed(QStringLiteral("2"), strOwnPath)}},
                   {6}}),
    [](const ::testing::TestParamInfo<LogindCase>& info) { return std::string(info.param.pszName); });

// The changed map is empty and both names are only invalidated, so the new values can only come
// from reading the fake's properties back. The fields are flipped before each send so that read
// sees them. The result matches the Windows order of the both-at-once case.
TEST_F(SessionEventsLogind, PropertyOnlyNamedAsChangedIsReadBack)
{
    std::vector<int> codes;
    auto source = Started(codes);
    const QStringList slBoth{QStringLiteral("LockedHint"), QStringLiteral("Active")};
    m_logind->own.fLocked = true;
    m_logind->own.fActive = false;
    Send(Props(strOwnPath, {}, slBoth));
    m_logind->own.fLocked = false;
    m_logind->own.fActive = true;
    Send(Props(strOwnPath, {}, slBoth));
    EXPECT_EQ(codes, (std::vector<int>{7, 2, 1, 8}));
}

// The handler destroys the source during the first report. The one signal below would give 7 and
// then 2, but the 2 must never come and nothing may touch the destroyed source.
TEST_F(SessionEventsLogind, HandlerMayDestroyTheSourceWhileReporting)
{
    std::vector<int> codes;
    std::unique_ptr<ISessionEventSource> source = platform::CreateSessionEventSource();
    ASSERT_TRUE(source->Start([&](int intCode) {
        codes.push_back(intCode);
        source.reset();
    }));
    Send(Props(strOwnPath, {{QStringLiteral("Active"), false}, {QStringLiteral("LockedHint"), true}}));
    EXPECT_EQ(codes, (std::vector<int>{7}));
}

// The source reports nothing after Stop or its end, even a signal Qt had already queued for it.
class SessionEventsEnd : public LogindFixture {};

// A witness source started beside the first one proves that each signal did arrive, so a missing
// code in the first source comes from Stop and not from a lost signal.
TEST_F(SessionEventsEnd, StopEndsDelivery)
{
    std::vector<int> codes, seen;
    auto source = Started(codes);
    auto witness = Started(seen);
    Send(SessionSignal(strOwnPath, "Lock"));
    // Sent without Flush so that the Unlock is still waiting in Qt's queue, not yet handled, when
    // Stop runs.
    m_logind->Bus().send(SessionSignal(strOwnPath, "Unlock"));
    // The bus has passed the signal on before it answers the sender, and it
    // reaches us before the answer to our own call: now Qt has queued it.
    Settle(m_logind->Bus());
    Settle(SourceSystemBus());
    // The queued Unlock and both later signals reach the witness (7, 8, 7, 6) but must not reach
    // this source's handler.
    source->Stop();
    Send(SessionSignal(strOwnPath, "Lock"));
    Send(Removed(QStringLiteral("2"), strOwnPath));
    EXPECT_EQ(codes, (std::vector<int>{7}));
    EXPECT_EQ(seen, (std::vector<int>{7, 8, 7, 6}));
}

// Same as StopEndsDelivery, but the source is destroyed while a Lock is queued for it, so it must
// not even report that one.
TEST_F(SessionEventsEnd, DestroyedSourceIsNotCalled)
{
    std::vector<int> codes, seen;
    auto source = Started(codes);
    auto witness = Started(seen);
    m_logind->Bus().send(SessionSignal(strOwnPath, "Lock"));
    Settle(m_logind->Bus());
    Settle(SourceSystemBus());
    source.reset();
    Send(SessionSignal(strOwnPath, "Unlock"));
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(seen, (std::vector<int>{7, 8}));
}

// Signals that come in as this process's event loop first runs keep their
// order. On Qt's default bus, first used before the loop, they were held back
// until the loop started, and one arriving as they were let go could overtake
// them: a lock after its unlock, and the source stayed locked.
TEST_F(SessionEventsLogind, SignalsArrivingAsTheEventLoopFirstRunsKeepTheirOrder)
{
    // The check below expects strict 7, 8 alternation and two codes per pair sent.
    std::vector<int> codes;
    auto source = Started(codes);
    // Lock and unlock from another thread, on and on, until a while after the loop has started.
    std::atomic<bool> fLoopRan{false}, fSent{false};
    std::atomic<int> intPairs{0};
    QDBusConnection logind = m_logind->Bus();
    // Sends on the fake's connection from another thread. It keeps going until 200 more pairs have
    // gone out after the main thread's loop has run.
    std::thread sender([&] {
        // The counter only rises after fLoopRan is set, so the sender keeps streaming across the
        // moment the loop first runs.
        for (int intAfter = 0; intAfter < 200;) {
            logind.send(SessionSignal(strOwnPath, "Lock"));
            logind.send(SessionSignal(strOwnPath, "Unlock"));
            ++intPairs;
            if (fLoopRan)
                ++intAfter;
        }
        fSent = true;
    });
    // The loop starts while they stream in, with many already held back.
    while (intPairs < 500)
        std::this_thread::yield();
    // Sets fLoopRan only once this thread's event loop handles events, marking the moment queued
    // signals begin to be delivered.
    QTimer::singleShot(0, [&] { fLoopRan = true; });
    EXPECT_TRUE(WaitUntil([&] { return fSent.load(); }));
    sender.join();
    // Makes sure every pair the thread sent has been handled before the codes are counted.
    Flush(logind, SourceSystemBus());
    // Lock, unlock, lock ... for every pair: the first code out of turn is shown.
    std::size_t i = 0;
    // Finds the first code that breaks the pattern 7 at even positions and 8 at odd ones; i equals
    // the size only if every code is in turn.
    while (i < codes.size() && codes[i] == (i % 2 == 0 ? 7 : 8))
        ++i;
    EXPECT_EQ(i, codes.size()) << "code " << i << " is out of turn";
    // Each pair gives exactly one lock and one unlock.
    EXPECT_EQ(codes.size(), std::size_t(2 * intPairs));
}

// Removes the fake and kills the daemon while the source runs. The source's connection must notice
// it is gone, and Stop, destruction and a fresh Start must all report nothing.
TEST_F(SessionEventsEnd, VanishedBusHarmsNothing)
{
    std::vector<int> codes;
    auto source = Started(codes);
    // The fake is disconnected before the daemon dies, so only the source's connection sees the
    // bus vanish.
    m_logind.reset();
    m_system.Kill();
    EXPECT_TRUE(WaitUntil([] { return !SourceSystemBus().isConnected(); }));
    // No bus is left: nothing can be started any more, and ending is quiet.
    EXPECT_FALSE(platform::CreateSessionEventSource()->Start([&](int intCode) { codes.push_back(intCode); }));
    source->Stop();
    source.reset();
    EXPECT_TRUE(codes.empty());
}

// --- finding our session -------------------------------------------------------

struct LookupCase {
    // Names the case in test output.
    const char* pszName;
    const char* pszSessionId; // nullptr: not set
    QString strExpectedPath;
};

void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class SessionEventsLookup : public LogindFixture, public ::testing::WithParamInterface<LookupCase> {};

// If the source picked the wrong session, the inactive signal on the wrong path would give 2. Only
// the Lock on the expected path may count, giving 7.
TEST_P(SessionEventsLookup, FindsOwnSession)
{
    const LookupCase& c = GetParam();
    if (c.pszSessionId)
        m_env.Set("XDG_SESSION_ID", c.pszSessionId);
    std::vector<int> codes;
    auto source = Started(codes);
    // Whichever of the two known paths is not expected serves as the decoy.
    const QString strWrongPath = c.strExpectedPath == strOwnPath ? strC7Path : strOwnPath;
    Send(Props(strWrongPath, mapInactive));
    Send(SessionSignal(c.strExpectedPath, "Lock"));
    EXPECT_EQ(codes, (std::vector<int>{7}));
}

// Only "c7" resolves through GetSession. With no id, an empty one, or one GetSession rejects, the
// pid lookup's strOwnPath is expected.
INSTANTIATE_TEST_SUITE_P(Cases, SessionEventsLookup,
                         ::testing::Values(LookupCase{"BySessionId", "c7", strC7Path},
                                           LookupCase{"ByPidWithoutId", nullptr, strOwnPath},
                                           LookupCase{"ByPidWhenIdIsEmpty", "", strOwnPath},
                                           LookupCase{"ByPidWhenIdIsUnknown", "c9", strOwnPath}),
                         [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.pszName); });

// --- screensaver -----------------------------------------------------------------

struct FallbackCase {
    const char* pszName;
    // Three ways for logind to give no session: no system bus, a bus with no logind on it, or a
    // logind that knows neither our id nor our pid.
    enum { NoSystemBus, NoLogind, LogindWithoutUs } kind;
};

void PrintTo(const FallbackCase& c, std::ostream* os)
{
    *os << c.pszName;
}

// Screensaver signals go out on a named connection to the private session bus. Each Send flushes
// towards the source's session connection.
class ScreenSaverFixture : public SessionEventsBase {
protected:
    void Send(const QDBusMessage& msg)
    {
        QDBusConnection sender = QDBusConnection::connectToBus(m_session.Address(), QStringLiteral("screensaver"));
        sender.send(msg);
        Flush(sender, SourceSessionBus());
    }

    PrivateBus m_session;
};

class SessionEventsScreenSaver : public ScreenSaverFixture {};
class SessionEventsFallback : public ScreenSaverFixture, public ::testing::WithParamInterface<FallbackCase> {};

TEST_F(SessionEventsScreenSaver, ActiveChangedOfEveryDesktop)
{
    // The system bus is dead, so the session bus is the only source of events.
    UseBuses(DeadAddress(), m_session.Address());
    std::vector<int> codes;
    auto source = Started(codes);
    // Each name must count and nothing may cancel a missed one out.
    Send(ActiveChanged("org.freedesktop.ScreenSaver", "/ScreenSaver", true));
    Send(ActiveChanged("org.freedesktop.ScreenSaver", "/ScreenSaver", true));
    Send(ActiveChanged("org.example.ScreenSaver", "/ScreenSaver", false));
    Send(ActiveChanged("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", true));
    Send(ActiveChanged("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", false));
    Send(ActiveChanged("org.mate.ScreenSaver", "/org/mate/ScreenSaver", true));
    Send(ActiveChanged("org.cinnamon.ScreenSaver", "/org/cinnamon/ScreenSaver", false));
    Send(ActiveChanged("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", true));
    EXPECT_EQ(codes, (std::vector<int>{7, 8, 7, 8, 7}));
}

TEST_F(SessionEventsScreenSaver, StopEndsDelivery)
{
    // Stop must end delivery on the session bus too, while the witness still gets the unlock as 8.
    UseBuses(DeadAddress(), m_session.Address());
    std::vector<int> codes, seen;
    auto source = Started(codes);
    auto witness = Started(seen);
    Send(ActiveChanged("org.freedesktop.ScreenSaver", "/ScreenSaver", true));
    source->Stop();
    Send(ActiveChanged("org.freedesktop.ScreenSaver", "/ScreenSaver", false));
    EXPECT_EQ(codes, (std::vector<int>{7}));
    EXPECT_EQ(seen, (std::vector<int>{7, 8}));
}

// In each case logind yields no session, yet a screensaver lock must still be reported as 7.
TEST_P(SessionEventsFallback, ScreenSaverWhereLogindGivesNothing)
{
    // Declared before logind, so the fake is destroyed and disconnected before its bus daemon is
    // killed.
    std::unique_ptr<PrivateBus> system;
    std::unique_ptr<FakeLogind> logind;
    if (GetParam().kind == FallbackCase::NoSystemBus) {
        UseBuses(DeadAddress(), m_session.Address());
    } else {
        system = std::make_unique<PrivateBus>();
        UseBuses(system->Address(), m_session.Address());
        if (GetParam().kind == FallbackCase::LogindWithoutUs)
            logind = std::make_unique<FakeLogind>(system->Address(), false);
    }
    std::vector<int> codes;
    auto source = Started(codes);
    Send(ActiveChanged("org.freedesktop.ScreenSaver", "/ScreenSaver", true));
    EXPECT_EQ(codes, (std::vector<int>{7}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionEventsFallback,
                         ::testing::Values(FallbackCase{"NoSystemBus", FallbackCase::NoSystemBus},
                                           FallbackCase{"NoLogind", FallbackCase::NoLogind},
                                           FallbackCase{"LogindWithoutOurSession", FallbackCase::LogindWithoutUs}),
                         [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.pszName); });

// --- nothing ---------------------------------------------------------------------

using SessionEvents = SessionEventsBase;

// Both buses are dead, so Start must return false and the handler must never run. Stop after a
// failed Start must also be harmless.
TEST_F(SessionEvents, NoBusAtAllStartsNothing)
{
    UseBuses(DeadAddress(), DeadAddress());
    auto source = platform::CreateSessionEventSource();
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->Start([](int) { ADD_FAILURE() << "no event can come without a bus"; }));
    source->Stop();
}

} // namespace

#include "SessionEventsTest.moc"
