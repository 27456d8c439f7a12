// The connection test: which network backends it loads, in what order, and
// what counts as offline.
#include "QtPrinters.h"

#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QNetworkInformation>

using platform::Reachability;

namespace {

QString Q(const char* psz)
{
    return QString::fromUtf8(psz);
}

// A network-information source that loads the backends it is told to.
struct FakeInformation {
    // Names whose load attempt succeeds; any other name fails to load.
    QStringList slLoadable;
    // Each load attempt overwrites this, so after a failed attempt the loaded check reports false
    // even if an earlier name had loaded.
    bool fLoaded = false;
    Reachability reachability = Reachability::Online;
    QStringList slTried;
    // Counts reachability queries, so a test can prove reachability is never asked when no backend
    // loaded.
    int intAsked = 0;

    // The three lambdas capture this, so the fake must outlive the returned NetworkInformation.
    platform::NetworkInformation Info()
    {
        return {[this] { return fLoaded; },
                [this](const QString& strName) {
                    slTried.append(strName);
                    fLoaded = slLoadable.contains(strName);
                    return fLoaded;
                },
                [this] {
                    ++intAsked;
                    return reachability;
                }};
    }
};

} // namespace

TEST(Connectivity, BackendsTriedByNameInOrder)
{
    struct Case {
        const char* pszName;
        QStringList slLoadable;
        bool fLoaded;
        Reachability reachability;
        QStringList slTried;
        bool fConnected;
    };
    // In "none loads", both names are tried, neither loads, and reachability is never asked, so
    // the Disconnected value is never seen and the answer is connected. In "already loaded",
    // nothing is tried, one query returns Disconnected, and the answer is not connected.
    const Case cases[] = {
        {"networkmanager loads", {Q("networkmanager"), Q("glib")}, false, Reachability::Online, {Q("networkmanager")}, true},
        {"glib after networkmanager", {Q("glib")}, false, Reachability::Disconnected,
         {Q("networkmanager"), Q("glib")}, false},
        {"none loads", {}, false, Reachability::Disconnected, {Q("networkmanager"), Q("glib")}, true},
        {"already loaded", {}, true, Reachability::Disconnected, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Brace initialisation follows the field order: loadable, loaded, reachability, tried,
        // asked.
        FakeInformation fake{c.slLoadable, c.fLoaded, c.reachability, {}, 0};
        EXPECT_EQ(platform::IsConnectedThrough(fake.Info()), c.fConnected);
        EXPECT_EQ(fake.slTried, c.slTried);
        // Without a backend nothing is asked.
        EXPECT_EQ(fake.intAsked, fake.fLoaded ? 1 : 0);
    }
}

TEST(Connectivity, OnlyDisconnectedIsOffline)
{
    const std::pair<Reachability, bool> cases[] = {
        {Reachability::Unknown, true}, {Reachability::Disconnected, false}, {Reachability::Local, true},
        {Reachability::Site, true},    {Reachability::Online, true},
    };
    for (const auto& [reachability, fConnected] : cases) {
        // The networkmanager attempt fails and glib loads, so every reachability value here is
        // actually queried.
        FakeInformation fake{{Q("glib")}, false, reachability, {}, 0};
        EXPECT_EQ(platform::IsConnectedThrough(fake.Info()), fConnected) << int(reachability);
    }
}

// Where no NetworkManager answers, GLib's monitor still does.
TEST(Connectivity, SystemAnswerFollowsTheLoadedBackend)
{
    // Runs against the real QNetworkInformation, so the expected answer follows whatever backend
    // this machine has.
    const bool fConnected = platform::CreateConnectivity()->IsConnected();
    const QNetworkInformation* pInfo = QNetworkInformation::instance();
    // With no instance, no backend loaded, and the answer defaults to connected.
    if (!pInfo) {
        EXPECT_TRUE(fConnected);
        EXPECT_FALSE(QNetworkInformation::availableBackends().contains(Q("glib")));
        return;
    }
    EXPECT_TRUE(platform::NetworkBackends().contains(pInfo->backendName())) << pInfo->backendName();
    EXPECT_EQ(fConnected, pInfo->reachability() != QNetworkInformation::Reachability::Disconnected);
}
