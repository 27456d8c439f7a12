// Downloads with Qt's network access in a local event loop, so the window
// stays alive while the caller waits.
#include "platform/Services.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

bool IsBadFileName(const QString& strName)
{
    if (strName.isEmpty() || strName == u"." || strName == u"..")
        return true;
    return std::any_of(strName.cbegin(), strName.cend(),
                       [](QChar ch) { return ch.category() == QChar::Other_Control; });
}

// The system's proxy settings as Qt reads them (environment, desktop
// settings); this machine itself is never reached through a proxy.
class SystemProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString strHost = query.peerHostName();
        QHostAddress address;
        if (strHost.compare(u"localhost", Qt::CaseInsensitive) == 0 ||
            (address.setAddress(strHost) && address.isLoopback()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

DownloadResult Failed(const QString& strError, DownloadFailure failure = DownloadFailure::Request)
{
    return {false, strError, failure};
}

QString NoLengthSent(const QUrl& url)
{
    return QStringLiteral("No length sent: ") + url.toDisplayString();
}

QString Answered(int intStatus, const QUrl& url)
{
    return QStringLiteral("The server answered %1: ").arg(intStatus) + url.toDisplayString();
}

// The values of one header, also those Qt joins with ", " when it is sent
// more than once; names are compared without letter case.
QList<QByteArray> HeaderValues(const QList<QNetworkReply::RawHeaderPair>& headers, const QByteArray& name)
{
    QList<QByteArray> values;
    for (const auto& [headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& part : value.split(','))
            values.append(part.trimmed());
    }
    return values;
}

// Why the headers of a 200 answer cannot bring one whole file that its length
// proves, or "" with *pi64Length set. Nothing could tell a compressed body cut
// short from a whole one, nor one without a length: Qt at times ends a chunked
// body cut short without an error, and a body that the closing connection ends
// looks whole whatever was lost. Qt 6.4 takes the first of two lengths and
// reads a length of -1 as none, so the raw headers decide.
QString RefusedHeaders(const QList<QNetworkReply::RawHeaderPair>& headers, const QUrl& url, qint64* pi64Length)
{
    const QString strUrl = url.toDisplayString();
    const QList<QByteArray> contentCodings = HeaderValues(headers, "Content-Encoding");
    for (const QByteArray& coding : contentCodings) {
        if (!coding.isEmpty() && coding.compare("identity", Qt::CaseInsensitive) != 0)
            return QStringLiteral("Sent compressed (%1) though asked for as it is: ")
                       .arg(QString::fromLatin1(contentCodings.join(", "))) +
                   strUrl;
    }
    const QList<QByteArray> transferCodings = HeaderValues(headers, "Transfer-Encoding");
    if (!transferCodings.isEmpty() &&
        (transferCodings.size() > 1 || transferCodings[0].compare("chunked", Qt::CaseInsensitive) != 0))
        return QStringLiteral("Sent in a transfer coding other than chunked (%1): ")
                   .arg(QString::fromLatin1(transferCodings.join(", "))) +
               strUrl;
    const QList<QByteArray> lengths = HeaderValues(headers, "Content-Length");
    if (lengths.isEmpty())
        return NoLengthSent(url);
    const QString strLengths = QString::fromLatin1(lengths.join(", "));
    std::optional<qint64> i64Length;
    for (const QByteArray& value : lengths) {
        bool fNumber = !value.isEmpty() && std::all_of(value.cbegin(), value.cend(), [](char ch) {
            return ch >= '0' && ch <= '9';
        });
        const qint64 i64Value = fNumber ? value.toLongLong(&fNumber) : -1;
        if (!fNumber)
            return QStringLiteral("A length that is not a number of bytes (%1): ").arg(strLengths) + strUrl;
        if (i64Length && *i64Length != i64Value)
            return QStringLiteral("Two different lengths sent (%1): ").arg(strLengths) + strUrl;
        i64Length = i64Value;
    }
    *pi64Length = *i64Length;
    return QString();
}

// Hands progress to the caller, who may process events from there: values
// that arrive meanwhile are handed over after it returns, never nested.
class ProgressRelay {
public:
    explicit ProgressRelay(const std::function<void(qint64, qint64)>& fnProgress) : m_fnProgress(fnProgress) {}

    void Report(qint64 i64Done, qint64 i64Total)
    {
        m_i64Done = i64Done;
        m_i64Total = std::max<qint64>(i64Total, 0);
        if (!m_fnProgress)
            return;
        if (m_fInside) {
            m_fPending = true;
            return;
        }
        m_fInside = true;
        do {
            m_fPending = false;
            m_fnProgress(m_i64Done, m_i64Total);
        } while (m_fPending);
        m_fInside = false;
    }

private:
    const std::function<void(qint64, qint64)>& m_fnProgress;
    qint64 m_i64Done = 0;
    qint64 m_i64Total = 0;
    bool m_fInside = false;
    bool m_fPending = false;
};

// The bytes a download has brought, against its speed floor: a period that
// brought fewer than the floor ends it, wherever it stands.
struct Pace {
    explicit Pace(const SpeedFloor& least) : floor(least)
    {
        timer.setInterval(least.period);
        timer.start();
    }
    // True when the period that has just ended brought too little.
    bool PeriodTooSlow()
    {
        const bool fTooSlow = i64Bytes - i64AtPeriodStart < floor.i64Bytes;
        i64AtPeriodStart = i64Bytes;
        return fTooSlow;
    }

    const SpeedFloor floor;
    QTimer timer;
    qint64 i64Bytes = 0;
    qint64 i64AtPeriodStart = 0;
};

class NetworkDownloader final : public IDownloader {
public:
    NetworkDownloader(std::chrono::milliseconds inactivityTimeout, SpeedFloor floor)
        : m_inactivityTimeout(inactivityTimeout), m_floor(floor)
    {
    }

    DownloadResult Download(const QString& strUrl, const QString& strFile,
                            const std::function<void(qint64, qint64)>& fnProgress,
                            std::optional<qint64> i64MaxBytes) override
    {
        const QString strAddress = strUrl.trimmed();
        if (strAddress.isEmpty())
            return Failed(QStringLiteral("No address to download"));
        const QUrl url(strAddress);
        if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
            return Failed(QStringLiteral("Not an http or https address: ") + strAddress);
        if (IsBadFileName(QFileInfo(strFile).fileName()))
            return Failed(QStringLiteral("Not a file name to download to: ") + strFile);

        const QString strPart = strFile + QStringLiteral(".part");
        QFile part(strPart);
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Failed(part.errorString() + QStringLiteral(": ") + strPart);

        const DownloadResult fetched = Fetch(url, part, fnProgress, i64MaxBytes);
        if (fetched.fOk && part.flush()) {
            part.close();
            // rename() replaces an older file in one step; QFile::rename would refuse.
            if (std::rename(QFile::encodeName(strPart).constData(), QFile::encodeName(strFile).constData()) == 0)
                return {true, QString()};
            const QString strRenameError = QString::fromLocal8Bit(std::strerror(errno));
            part.remove();
            return Failed(strRenameError + QStringLiteral(": ") + strFile);
        }
        const QString strWriteError = part.errorString();
        part.remove();
        return fetched.fOk ? Failed(strWriteError) : fetched;
    }

private:
    // Follows redirects itself: Qt's own following sends some requests twice.
    static constexpr int kMaxRedirects = 20;
    // What the reply may hold unread: beyond it Qt stops reading the
    // connection until we catch up, so a window slow to hand back control
    // never piles the body up in memory.
    static constexpr qint64 kReadBufferBytes = qint64(1) << 20;

    // Runs the request and its redirects into part; fOk once the whole body
    // of a 200 answer has arrived.
    DownloadResult Fetch(const QUrl& url, QFile& part, const std::function<void(qint64, qint64)>& fnProgress,
                         std::optional<qint64> i64MaxBytes)
    {
        ProgressRelay progress(fnProgress);
        Pace pace(m_floor);
        QNetworkAccessManager manager;
        manager.setProxyFactory(new SystemProxyFactory);
        QUrl current = url;
        for (int intRedirects = 0;; ++intRedirects) {
            QUrl next;
            const DownloadResult got = Get(manager, current, part, progress, pace, i64MaxBytes, &next);
            if (!got.fOk || next.isEmpty())
                return got;
            if (intRedirects == kMaxRedirects)
                return Failed(QStringLiteral("Too many redirects: ") + url.toDisplayString(), DownloadFailure::Answer);
            if (next.scheme() != u"http" && next.scheme() != u"https")
                return Failed(QStringLiteral("Redirected to an address that is not http or https: ") +
                                  next.toDisplayString(),
                              DownloadFailure::Answer);
            if (current.scheme() == u"https" && next.scheme() == u"http")
                return Failed(QStringLiteral("Redirected from https to http: ") + next.toDisplayString(),
                              DownloadFailure::Answer);
            current = next;
        }
    }

    // One request: the body of a 200 answer goes to part, a redirect's target
    // to *pNext. Any answer larger than i64MaxBytes ends it.
    DownloadResult Get(QNetworkAccessManager& manager, const QUrl& url, QFile& part, ProgressRelay& progress,
                       Pace& pace, std::optional<qint64> i64MaxBytes, QUrl* pNext)
    {
        bool fTimedOut = false;
        bool fTooSlow = false;
        bool fWriteFailed = false;
        bool fTooLarge = false;
        QString strRefused;    // why the answer is refused before its end
        qint64 i64Length = -1; // of a 200 answer whose headers were accepted
        qint64 i64Body = 0;
        QEventLoop loop;
        QTimer idle;
        idle.setSingleShot(true);
        idle.setInterval(m_inactivityTimeout);

        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // The body as it is: its length can then always be checked. Qt asks
        // for gzip on its own otherwise, unpacks it, and ends a body cut short
        // as if it were whole.
        request.setRawHeader("Accept-Encoding", "identity");
        // Owned here, so it goes before what its handlers use.
        const std::unique_ptr<QNetworkReply> pReply(manager.get(request));
        pReply->setReadBufferSize(kReadBufferBytes);
        const auto fnStatus = [&] { return pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
        // Only a whole file is kept: a range (206), an error page or a redirect's body is not.
        const auto fnFile = [&] { return fnStatus() == 200 && strRefused.isEmpty(); };
        const auto fnRefuse = [&](const QString& strWhy) {
            strRefused = strWhy;
            pReply->abort();
        };

        const auto active = [&idle] { idle.start(); };
        QObject::connect(&idle, &QTimer::timeout, pReply.get(), [&] {
            fTimedOut = true;
            pReply->abort();
        });
        QObject::connect(&pace.timer, &QTimer::timeout, pReply.get(), [&] {
            if (pace.PeriodTooSlow()) {
                fTooSlow = true;
                pReply->abort();
            }
        });
        const auto fnRefuseAbove = [&](qint64 i64Bytes) {
            if (!i64MaxBytes || i64Bytes <= *i64MaxBytes)
                return false;
            fTooLarge = true;
            pReply->abort();
            return true;
        };
        QObject::connect(pReply.get(), &QNetworkReply::metaDataChanged, &idle, [&] {
            active();
            const int intStatus = fnStatus();
            if (intStatus >= 200 && intStatus <= 299 && intStatus != 200) {
                fnRefuse(Answered(intStatus, url));
                return;
            }
            if (intStatus == 200) {
                const QString strWhy = RefusedHeaders(pReply->rawHeaderPairs(), url, &i64Length);
                if (!strWhy.isEmpty()) {
                    fnRefuse(strWhy);
                    return;
                }
                fnRefuseAbove(i64Length);
                return;
            }
            const QVariant length = pReply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                fnRefuseAbove(length.toLongLong());
        });
        QObject::connect(pReply.get(), &QNetworkReply::readyRead, &idle, [&] {
            active();
            const QByteArray data = pReply->readAll();
            pace.i64Bytes += data.size();
            i64Body += data.size();
            if (fnRefuseAbove(i64Body) || !fnFile() || fWriteFailed)
                return;
            // Not one byte past the length is kept, nor counted as progress.
            if (i64Body > i64Length) {
                fnRefuse(QStringLiteral("More than the %1 bytes announced arrived: ").arg(i64Length) +
                         url.toDisplayString());
                return;
            }
            if (part.write(data) != data.size()) {
                fWriteFailed = true;
                pReply->abort();
                return;
            }
            progress.Report(i64Body, i64Length);
        });
        QObject::connect(pReply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        idle.start();
        if (!pReply->isFinished())
            loop.exec();
        idle.stop();
        QObject::disconnect(pReply.get(), nullptr, &idle, nullptr);
        QObject::disconnect(&pace.timer, nullptr, pReply.get(), nullptr);

        const QString strUrl = url.toDisplayString();
        // The loop also ends when the application quits, which ends every nested loop.
        if (!pReply->isFinished()) {
            pReply->abort();
            return Failed(QStringLiteral("The download was interrupted: ") + strUrl, DownloadFailure::Connection);
        }
        if (fWriteFailed)
            return Failed(part.errorString() + QStringLiteral(": ") + part.fileName());
        if (fTimedOut)
            return Failed(QStringLiteral("No data for %1 ms: ").arg(m_inactivityTimeout.count()) + strUrl,
                          DownloadFailure::Connection);
        if (fTooSlow)
            return Failed(QStringLiteral("Fewer than %1 bytes in %2 ms: ")
                                  .arg(m_floor.i64Bytes)
                                  .arg(m_floor.period.count()) +
                              strUrl,
                          DownloadFailure::Connection);
        if (fTooLarge)
            return Failed(QStringLiteral("Larger than %1 bytes: ").arg(*i64MaxBytes) + strUrl, DownloadFailure::Answer);
        if (!strRefused.isEmpty())
            return Failed(strRefused, DownloadFailure::Answer);
        const int intStatus = fnStatus();
        // An error page is the server's answer; an error without one is the way's.
        if (pReply->error() != QNetworkReply::NoError)
            return Failed(pReply->errorString(), intStatus != 0 && intStatus != 200 ? DownloadFailure::Answer
                                                                                    : DownloadFailure::Connection);
        const QUrl target = pReply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const bool fRedirect = intStatus == 301 || intStatus == 302 || intStatus == 303 || intStatus == 307 ||
                               intStatus == 308;
        if (fRedirect && !target.isEmpty()) {
            *pNext = url.resolved(target);
            return {true, QString()};
        }
        if (intStatus != 200)
            return Failed(Answered(intStatus, url), DownloadFailure::Answer);
        // Only a length that the bytes received match proves the end: Qt at
        // times takes a connection closed early for the end of the body.
        if (i64Body != i64Length)
            return Failed(QStringLiteral("%1 of %2 bytes arrived: ").arg(i64Body).arg(i64Length) + strUrl,
                          DownloadFailure::Connection);
        return {true, QString()};
    }

    std::chrono::milliseconds m_inactivityTimeout;
    SpeedFloor m_floor;
};

} // namespace

std::unique_ptr<IDownloader> CreateDownloader(std::chrono::milliseconds inactivityTimeout, SpeedFloor floor)
{
    return std::make_unique<NetworkDownloader>(inactivityTimeout, floor);
}

} // namespace platform
