// Session changes in the Windows session codes: logind on the system bus for
// our own session, else the screensaver's ActiveChanged on the session bus.
#include "platform/Services.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QVariantMap>

#include <optional>
#include <vector>

#include <unistd.h>

namespace platform {
namespace {

const QString strLogin1Service = QStringLiteral("org.freedesktop.login1");
const QString strManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString strManagerIface = QStringLiteral("org.freedesktop.login1.Manager");
const QString strSessionIface = QStringLiteral("org.freedesktop.login1.Session");
const QString strPropertiesIface = QStringLiteral("org.freedesktop.DBus.Properties");
// The two session properties read from GetAll at start and from PropertiesChanged afterwards.
const QString strLockedHint = QStringLiteral("LockedHint");
const QString strActive = QStringLiteral("Active");

// Desktops send the same signal under their own names.
const char* const aszScreenSaverIfaces[] = {
    "org.freedesktop.ScreenSaver",
    "org.gnome.ScreenSaver",
    "org.mate.ScreenSaver",
    "org.cinnamon.ScreenSaver",
};

// Start blocks the GUI thread on these calls; a hung bus must not hang it for long.
constexpr int intCallTimeoutMs = 5000;

// Qt's default bus connection, first used before the event loop runs, holds
// its signals back until the loop starts, and a signal that arrives as it
// lets them go can overtake them: an unlock before its lock, which would leave
// monitoring off. A connection of our own delivers in order from the start.
QDBusConnection SystemBus()
{
    // kSessionEventsSystemBus names the connection, and Qt hands back the existing connection for
    // a name already in use, so ChangedValue's later call reuses the one StartLogind set up.
    return QDBusConnection::connectToBus(QDBusConnection::SystemBus, QString::fromLatin1(kSessionEventsSystemBus));
}

QDBusConnection SessionBus()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(kSessionEventsSessionBus));
}

QVariant Unwrapped(const QVariant& value)
{
    // A Get or GetAll reply carries each value inside a QDBusVariant; one level is unwrapped, and
    // any other value passes through as it is.
    return value.metaType() == QMetaType::fromType<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

// Nothing for anything but a bool, a missing property's invalid QVariant included, so the state
// counts as unknown rather than false.
std::optional<bool> AsBool(const QVariant& value)
{
    const QVariant inner = Unwrapped(value);
    if (inner.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return inner.toBool();
}

// Blocks for up to intCallTimeoutMs; a timeout or a logind error comes back as an error message,
// which every caller rejects by checking the reply's type.
QDBusMessage CallLogind(QDBusConnection& bus, const QString& strPath, const QString& strIface, const QString& strMethod,
                  const QVariantList& args)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(strLogin1Service, strPath, strIface, strMethod);
    msg.setArguments(args);
    return bus.call(msg, QDBus::Block, intCallTimeoutMs);
}

// Empty on an error reply, on a reply without arguments, or when its first argument is not an
// object path; StartLogind reads empty as "try the next way".
QString CallForPath(QDBusConnection& bus, const QString& strMethod, const QVariant& arg)
{
    const QDBusMessage reply = CallLogind(bus, strManagerPath, strManagerIface, strMethod, {arg});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QVariant value = reply.arguments().constFirst();
    if (value.metaType() != QMetaType::fromType<QDBusObjectPath>())
        return {};
    return value.value<QDBusObjectPath>().path();
}

// Turns session changes into wts codes for one handler. m_fLocked and m_fActive keep the last
// state reported, so a repeated value is dropped. m_pfAlive outlives the object, which lets Report
// notice that the handler destroyed it.
class SessionEventSource final : public QObject, public ISessionEventSource {
    Q_OBJECT

public:
    // Cleared before anything else: if the handler destroys this source from inside Report,
    // Report's own copy of the flag reads false, and it touches no member afterwards.
    ~SessionEventSource() override
    {
        *m_pfAlive = false;
        Stop();
    }

    // A second Start first drops the earlier subscriptions and state. Screensaver signals are used
    // only when logind yields no session or one of its subscriptions fails. When both fail, no
    // handler is kept.
    bool Start(std::function<void(int intSessionCode)> fnHandler) override
    {
        Stop();
        m_fnHandler = std::move(fnHandler);
        if (StartLogind() || StartScreenSaver())
            return true;
        m_fnHandler = nullptr;
        return false;
    }

    void Stop() override
    {
        // Deliveries already queued by Qt still reach the slots; they find no handler.
        m_fnHandler = nullptr;
        Unsubscribe();
        m_strSessionPath.clear();
        m_strSessionId.clear();
        m_fLocked.reset();
        m_fActive.reset();
        m_fLoggedOff = false;
    }

private slots:
    // Both properties can change in one signal. Becoming active and unlocked gives ConsoleConnect,
    // then SessionUnlock; becoming inactive and locked gives SessionLock, then ConsoleDisconnect.
    // The second report is skipped when the first one stopped the source. An Active that is absent
    // or unreadable takes the else branch, so only the lock is reported.
    void OnPropertiesChanged(const QString& strIface, const QVariantMap& changed, const QStringList& slInvalidated)
    {
        if (strIface != strSessionIface)
            return;
        const std::optional<bool> fLocked = ChangedValue(strLockedHint, changed, slInvalidated);
        const std::optional<bool> fActive = ChangedValue(strActive, changed, slInvalidated);
        // Windows' order: lock before console disconnect, console connect before unlock.
        if (fActive == true) {
            if (ReportActive(true) && fLocked)
                ReportLocked(*fLocked);
        } else {
            if ((!fLocked || ReportLocked(*fLocked)) && fActive)
                ReportActive(*fActive);
        }
    }

    void OnLock() { ReportLocked(true); }
    void OnUnlock() { ReportLocked(false); }

    // logind's manager sends this for every session, so only ours passes: it must match by path,
    // or by Id when GetAll gave one. m_fLoggedOff makes sure the logoff is reported only once.
    void OnSessionRemoved(const QString& strId, const QDBusObjectPath& path)
    {
        if (m_fLoggedOff)
            return;
        if (path.path() != m_strSessionPath && (m_strSessionId.isEmpty() || strId != m_strSessionId))
            return;
        m_fLoggedOff = true;
        Report(wts::SessionLogoff);
    }

    void OnScreenSaverActive(bool fActive) { ReportLocked(fActive); }

private:
    // Everything that bus.connect was given, so that Unsubscribe can make the matching disconnect
    // call.
    struct Subscription {
        QDBusConnection bus;
        QString strService, strPath, strIface, strName;
        const char* pszSlot;
    };

    // Recorded only once the connect has succeeded, so Unsubscribe disconnects nothing that was
    // never connected.
    bool Subscribe(QDBusConnection bus, const QString& strService, const QString& strPath, const QString& strIface,
                   const QString& strName, const char* pszSlot)
    {
        if (!bus.connect(strService, strPath, strIface, strName, this, pszSlot))
            return false;
        m_subscriptions.push_back({bus, strService, strPath, strIface, strName, pszSlot});
        return true;
    }

    void Unsubscribe()
    {
        for (Subscription& sub : m_subscriptions)
            sub.bus.disconnect(sub.strService, sub.strPath, sub.strIface, sub.strName, this, sub.pszSlot);
        m_subscriptions.clear();
    }

    // The session comes from XDG_SESSION_ID, or else from our own pid. The four subscriptions are
    // kept all together or not at all. If GetAll fails, the state stays unknown, and the first
    // value a signal brings is reported.
    bool StartLogind()
    {
        QDBusConnection bus = SystemBus();
        if (!bus.isConnected())
            return false;
        QString strPath;
        const QString strId = qEnvironmentVariable("XDG_SESSION_ID");
        if (!strId.isEmpty())
            strPath = CallForPath(bus, QStringLiteral("GetSession"), strId);
        if (strPath.isEmpty())
            strPath = CallForPath(bus, QStringLiteral("GetSessionByPID"), QVariant::fromValue(uint(getpid())));
        if (strPath.isEmpty())
            return false;

        const bool fOk =
            Subscribe(bus, strLogin1Service, strPath, strPropertiesIface, QStringLiteral("PropertiesChanged"),
                      SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList))) &&
            Subscribe(bus, strLogin1Service, strPath, strSessionIface, QStringLiteral("Lock"), SLOT(OnLock())) &&
            Subscribe(bus, strLogin1Service, strPath, strSessionIface, QStringLiteral("Unlock"), SLOT(OnUnlock())) &&
            Subscribe(bus, strLogin1Service, strManagerPath, strManagerIface, QStringLiteral("SessionRemoved"),
                      SLOT(OnSessionRemoved(QString, QDBusObjectPath)));
        if (!fOk) {
            Unsubscribe();
            return false;
        }
        m_strSessionPath = strPath;

        // The state at start, so that a signal repeating it is not reported as a change.
        const QDBusMessage reply = CallLogind(bus, strPath, strPropertiesIface, QStringLiteral("GetAll"), {strSessionIface});
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const auto props = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
            m_strSessionId = Unwrapped(props.value(QStringLiteral("Id"))).toString();
            m_fLocked = AsBool(props.value(strLockedHint));
            m_fActive = AsBool(props.value(strActive));
        }
        return true;
    }

    // An empty service and path match any sender. This succeeds when at least one of the interface
    // names could be subscribed. There is no starting state, so the first ActiveChanged is always
    // reported.
    bool StartScreenSaver()
    {
        QDBusConnection bus = SessionBus();
        if (!bus.isConnected())
            return false;
        bool fAny = false;
        for (const char* pszIface : aszScreenSaverIfaces)
            fAny |= Subscribe(bus, QString(), QString(), QString::fromLatin1(pszIface), QStringLiteral("ActiveChanged"),
                              SLOT(OnScreenSaverActive(bool)));
        return fAny;
    }

    // The new value of a session property: sent along, or only named and read back.
    std::optional<bool> ChangedValue(const QString& strName, const QVariantMap& changed,
                                     const QStringList& slInvalidated)
    {
        // A property that is only named as invalidated costs one more blocking Get on the system
        // bus.
        const auto it = changed.constFind(strName);
        if (it != changed.constEnd())
            return AsBool(*it);
        if (!slInvalidated.contains(strName))
            return std::nullopt;
        QDBusConnection bus = SystemBus();
        const QDBusMessage reply =
            CallLogind(bus, m_strSessionPath, strPropertiesIface, QStringLiteral("Get"), {strSessionIface, strName});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return AsBool(reply.arguments().constFirst());
    }

    // False when the handler stopped or destroyed this source, so the caller reports nothing more.
    bool Report(int intCode)
    {
        // The handler is called through a copy, because it may call Stop or Start and so replace
        // m_fnHandler while it is still running. A restart with a new handler still returns true.
        if (!m_fnHandler)
            return false;
        const std::shared_ptr<bool> pfAlive = m_pfAlive;
        const auto fnHandler = m_fnHandler;
        fnHandler(intCode);
        return *pfAlive && m_fnHandler;
    }

    bool ReportLocked(bool fLocked)
    {
        // True when there is nothing to report, so the caller goes on to the other change. An
        // empty optional never equals a bool, so the first known value is always reported: for
        // example, after Stop, OnLock gives SessionLock.
        if (!m_fnHandler || m_fLocked == fLocked)
            return true;
        m_fLocked = fLocked;
        return Report(fLocked ? wts::SessionLock : wts::SessionUnlock);
    }

    bool ReportActive(bool fActive)
    {
        if (!m_fnHandler || m_fActive == fActive)
            return true;
        m_fActive = fActive;
        return Report(fActive ? wts::ConsoleConnect : wts::ConsoleDisconnect);
    }

    std::function<void(int)> m_fnHandler;
    std::vector<Subscription> m_subscriptions;
    QString m_strSessionPath;
    QString m_strSessionId;
    std::optional<bool> m_fLocked;
    std::optional<bool> m_fActive;
    bool m_fLoggedOff = false;
    // Shared so that Report's copy still holds the flag after this object is gone.
    std::shared_ptr<bool> m_pfAlive = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<ISessionEventSource> CreateSessionEventSource()
{
    return std::make_unique<SessionEventSource>();
}

} // namespace platform

#include "SessionEvents.moc"
