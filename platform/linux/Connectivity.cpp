// The connection test through Qt's network information. Its default backend
// needs NetworkManager on the system bus; without one, GLib's network monitor
// still answers.
#include "platform/Services.h"

#include <QNetworkInformation>

namespace platform {

QStringList NetworkBackends()
{
    // The order is the order of trial: the first backend that loads is used.
    return {QStringLiteral("networkmanager"), QStringLiteral("glib")};
}

// Backends are tried only until one loads. When none loads, the answer is connected, so a system
// without a backend never reports offline. Only Disconnected counts as offline; for example,
// networkmanager failing, glib loading and Local reachability give true.
bool IsConnectedThrough(const NetworkInformation& info)
{
    bool fLoaded = info.fnLoaded();
    const QStringList slNames = NetworkBackends();
    for (qsizetype i = 0; !fLoaded && i < slNames.size(); ++i)
        fLoaded = info.fnLoad(slNames[i]);
    return !fLoaded || info.fnReachability() != Reachability::Disconnected;
}

namespace {

// Unknown, and any value outside the listed ones, becomes Unknown, which counts as connected.
Reachability FromQt(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Disconnected:
        return Reachability::Disconnected;
    case QNetworkInformation::Reachability::Local:
        return Reachability::Local;
    case QNetworkInformation::Reachability::Site:
        return Reachability::Site;
    case QNetworkInformation::Reachability::Online:
        return Reachability::Online;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return Reachability::Unknown;
}

class QtConnectivity final : public IConnectivity {
public:
    bool IsConnected() override
    {
        // The third function runs only after a backend has loaded, so instance() is non-null when
        // it is called.
        return IsConnectedThrough({
            [] { return QNetworkInformation::instance() != nullptr; },
            [](const QString& strName) { return QNetworkInformation::loadBackendByName(strName); },
            [] { return FromQt(QNetworkInformation::instance()->reachability()); },
        });
    }
};

} // namespace

std::unique_ptr<IConnectivity> CreateConnectivity()
{
    return std::make_unique<QtConnectivity>();
}

} // namespace platform
