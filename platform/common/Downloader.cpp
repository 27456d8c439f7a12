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

DownloadResult Failed(const QString& strError)
{
    return {false, strError};
}

QString NoLengthSent(const QUrl& url)
{
    return QStringLiteral("No length sent: ") + url.toDisplayString();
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

class NetworkDownloader final : public IDownloader {
public:
    explicit NetworkDownloader(std::chrono::milliseconds inactivityTimeout) : m_inactivityTimeout(inactivityTimeout) {}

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

        const QString strError = Fetch(url, part, fnProgress, i64MaxBytes);
        if (strError.isEmpty() && part.flush()) {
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
        return Failed(strError.isEmpty() ? strWriteError : strError);
    }

private:
    // Follows redirects itself: Qt's own following sends some requests twice.
    static constexpr int kMaxRedirects = 20;
    // What the reply may hold unread: beyond it Qt stops reading the
    // connection until we catch up, so a window slow to hand back control
    // never piles the body up in memory.
    static constexpr qint64 kReadBufferBytes = qint64(1) << 20;

    // Runs the request and its redirects into part; the error, or "" when the
    // whole body of a 2xx answer arrived.
    QString Fetch(const QUrl& url, QFile& part, const std::function<void(qint64, qint64)>& fnProgress,
                  std::optional<qint64> i64MaxBytes)
    {
        ProgressRelay progress(fnProgress);
        QNetworkAccessManager manager;
        manager.setProxyFactory(new SystemProxyFactory);
        QUrl current = url;
        for (int intRedirects = 0;; ++intRedirects) {
            QUrl next;
            const QString strError = Get(manager, current, part, progress, i64MaxBytes, &next);
            if (!strError.isEmpty() || next.isEmpty())
                return strError;
            if (intRedirects == kMaxRedirects)
                return QStringLiteral("Too many redirects: ") + url.toDisplayString();
            if (next.scheme() != u"http" && next.scheme() != u"https")
                return QStringLiteral("Redirected to an address that is not http or https: ") + next.toDisplayString();
            if (current.scheme() == u"https" && next.scheme() == u"http")
                return QStringLiteral("Redirected from https to http: ") + next.toDisplayString();
            current = next;
        }
    }

    // One request: the body of a 2xx answer goes to part, a redirect's target
    // to *pNext; the error, or "". Any answer larger than i64MaxBytes ends it.
    QString Get(QNetworkAccessManager& manager, const QUrl& url, QFile& part, ProgressRelay& progress,
                std::optional<qint64> i64MaxBytes, QUrl* pNext)
    {
        bool fTimedOut = false;
        bool fWriteFailed = false;
        bool fTooLarge = false;
        QString strRefused; // why a success is refused on its headers alone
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
        const auto fnSuccess = [&] { return fnStatus() >= 200 && fnStatus() <= 299; };

        const auto active = [&idle] { idle.start(); };
        QObject::connect(&idle, &QTimer::timeout, pReply.get(), [&] {
            fTimedOut = true;
            pReply->abort();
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
            const QVariant length = pReply->header(QNetworkRequest::ContentLengthHeader);
            if (fnSuccess()) {
                // Nothing could tell a compressed body cut short from a whole
                // one, nor one without a length: Qt at times ends a chunked
                // body cut short without an error, and a body that the
                // closing connection ends looks whole whatever was lost.
                const QByteArray coding = pReply->rawHeader("Content-Encoding").trimmed();
                if (!coding.isEmpty() && coding.compare("identity", Qt::CaseInsensitive) != 0)
                    strRefused = QStringLiteral("Sent compressed (%1) though asked for as it is: ")
                                     .arg(QString::fromLatin1(coding)) +
                                 url.toDisplayString();
                else if (!length.isValid())
                    strRefused = NoLengthSent(url);
                if (!strRefused.isEmpty()) {
                    pReply->abort();
                    return;
                }
            }
            if (length.isValid())
                fnRefuseAbove(length.toLongLong());
        });
        // Only a success's body is kept: an error page or a redirect's is not the file.
        QObject::connect(pReply.get(), &QNetworkReply::readyRead, &idle, [&] {
            active();
            const QByteArray data = pReply->readAll();
            i64Body += data.size();
            if (fnRefuseAbove(i64Body) || !fnSuccess() || fWriteFailed)
                return;
            if (part.write(data) != data.size()) {
                fWriteFailed = true;
                pReply->abort();
            }
        });
        QObject::connect(pReply.get(), &QNetworkReply::downloadProgress, &idle, [&](qint64 i64Done, qint64 i64Total) {
            if (fnSuccess() && strRefused.isEmpty())
                progress.Report(i64Done, i64Total);
        });
        QObject::connect(pReply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        idle.start();
        if (!pReply->isFinished())
            loop.exec();
        idle.stop();
        QObject::disconnect(pReply.get(), nullptr, &idle, nullptr);

        // The loop also ends when the application quits, which ends every nested loop.
        if (!pReply->isFinished()) {
            pReply->abort();
            return QStringLiteral("The download was interrupted: ") + url.toDisplayString();
        }
        if (fWriteFailed)
            return part.errorString() + QStringLiteral(": ") + part.fileName();
        if (fTimedOut)
            return QStringLiteral("No data for %1 ms: ").arg(m_inactivityTimeout.count()) + url.toDisplayString();
        if (fTooLarge)
            return QStringLiteral("Larger than %1 bytes: ").arg(*i64MaxBytes) + url.toDisplayString();
        if (!strRefused.isEmpty())
            return strRefused;
        if (pReply->error() != QNetworkReply::NoError)
            return pReply->errorString();
        const int intStatus = fnStatus();
        const QUrl target = pReply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const bool fRedirect = intStatus == 301 || intStatus == 302 || intStatus == 303 || intStatus == 307 ||
                               intStatus == 308;
        if (fRedirect && !target.isEmpty()) {
            *pNext = url.resolved(target);
            return QString();
        }
        if (intStatus < 200 || intStatus > 299)
            return QStringLiteral("The server answered %1: ").arg(intStatus) + url.toDisplayString();
        // Only a length that the bytes received match proves the end: Qt at
        // times takes a connection closed early for the end of the body.
        const QVariant length = pReply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid())
            return NoLengthSent(url);
        if (i64Body != length.toLongLong())
            return QStringLiteral("%1 of %2 bytes arrived: ").arg(i64Body).arg(length.toLongLong()) +
                   url.toDisplayString();
        return QString();
    }

    std::chrono::milliseconds m_inactivityTimeout;
};

} // namespace

std::unique_ptr<IDownloader> CreateDownloader(std::chrono::milliseconds inactivityTimeout)
{
    return std::make_unique<NetworkDownloader>(inactivityTimeout);
}

} // namespace platform
