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
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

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

// Only VantaUpdater downloads: the reasons are in its language, as its boxes are.
QString NoLengthSent(const QUrl& url)
{
    return QStringLiteral("Il server non ha indicato la lunghezza del file: ") + url.toDisplayString();
}

QString Answered(int intStatus, const QUrl& url)
{
    return QStringLiteral("Il server ha risposto con il codice %1: ").arg(intStatus) + url.toDisplayString();
}

bool IsRedirect(int intStatus)
{
    return intStatus == 301 || intStatus == 302 || intStatus == 303 || intStatus == 307 || intStatus == 308;
}

// Writes all of data, or says why not in the system's words.
QString WriteAll(QFile& file, const QByteArray& data)
{
    const char* p = data.constData();
    qint64 i64Left = data.size();
    while (i64Left > 0) {
        const ssize_t written = ::write(file.handle(), p, size_t(i64Left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return QString::fromLocal8Bit(std::strerror(written < 0 ? errno : EIO));
        p += written;
        i64Left -= written;
    }
    return QString();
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
            return QStringLiteral("Il server ha inviato il file compresso (%1), benché richiesto non compresso: ")
                       .arg(QString::fromLatin1(contentCodings.join(", "))) +
                   strUrl;
    }
    const QList<QByteArray> transferCodings = HeaderValues(headers, "Transfer-Encoding");
    if (!transferCodings.isEmpty() &&
        (transferCodings.size() > 1 || transferCodings[0].compare("chunked", Qt::CaseInsensitive) != 0))
        return QStringLiteral("Il server ha usato una codifica di trasferimento diversa da chunked (%1): ")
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
            return QStringLiteral("La lunghezza indicata non è un numero di byte (%1): ").arg(strLengths) + strUrl;
        if (i64Length && *i64Length != i64Value)
            return QStringLiteral("Il server ha indicato due lunghezze diverse (%1): ").arg(strLengths) + strUrl;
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

// The whole time a download may take, over all its redirects.
struct Deadline {
    explicit Deadline(std::optional<std::chrono::milliseconds> limit) : span(limit)
    {
        timer.setSingleShot(true);
        if (span) {
            timer.setInterval(*span);
            timer.start();
        }
    }
    const std::optional<std::chrono::milliseconds> span;
    QTimer timer;
    bool fPassed = false;
};

class NetworkDownloader final : public IDownloader {
public:
    NetworkDownloader(std::chrono::milliseconds inactivityTimeout, SpeedFloor floor)
        : m_inactivityTimeout(inactivityTimeout), m_floor(floor)
    {
    }

    DownloadResult Download(const QString& strUrl, const QString& strFile,
                            const std::function<void(qint64, qint64)>& fnProgress,
                            std::optional<qint64> i64MaxBytes,
                            std::optional<std::chrono::milliseconds> deadline) override
    {
        const QString strAddress = strUrl.trimmed();
        if (strAddress.isEmpty())
            return Failed(QStringLiteral("Nessun indirizzo da scaricare"));
        const QUrl url(strAddress);
        if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
            return Failed(QStringLiteral("Non è un indirizzo http o https: ") + strAddress);
        if (IsBadFileName(QFileInfo(strFile).fileName()))
            return Failed(QStringLiteral("Nome di file non valido per il download: ") + strFile);

        const QString strPart = strFile + QStringLiteral(".part");
        QFile part(strPart);
        // Unbuffered: every write reaches the disk here, where its error is known.
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return Failed(part.errorString() + QStringLiteral(": ") + strPart);

        m_fRunning = true;
        m_fCancelled = false;
        const DownloadResult fetched = Fetch(url, part, fnProgress, i64MaxBytes, deadline);
        m_fRunning = false;
        m_pReply = nullptr;
        if (fetched.fOk) {
            part.close();
            // rename() replaces an older file in one step; QFile::rename would refuse.
            if (std::rename(QFile::encodeName(strPart).constData(), QFile::encodeName(strFile).constData()) == 0)
                return {true, QString()};
            const QString strRenameError = QString::fromLocal8Bit(std::strerror(errno));
            part.remove();
            return Failed(strRenameError + QStringLiteral(": ") + strFile);
        }
        part.remove();
        return fetched;
    }

    void Cancel() override
    {
        if (!m_fRunning)
            return;
        m_fCancelled = true;
        if (m_pReply)
            m_pReply->abort();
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
                         std::optional<qint64> i64MaxBytes, std::optional<std::chrono::milliseconds> deadline)
    {
        ProgressRelay progress(fnProgress);
        Pace pace(m_floor);
        Deadline whole(deadline);
        QNetworkAccessManager manager;
        manager.setProxyFactory(new SystemProxyFactory);
        QUrl current = url;
        for (int intRedirects = 0;; ++intRedirects) {
            QUrl next;
            const DownloadResult got = Get(manager, current, part, progress, pace, whole, i64MaxBytes, &next);
            if (!got.fOk || next.isEmpty())
                return got;
            if (intRedirects == kMaxRedirects)
                return Failed(QStringLiteral("Troppi reindirizzamenti: ") + url.toDisplayString(),
                              DownloadFailure::Answer);
            if (next.scheme() != u"http" && next.scheme() != u"https")
                return Failed(QStringLiteral("Reindirizzamento a un indirizzo che non è http o https: ") +
                                  next.toDisplayString(),
                              DownloadFailure::Answer);
            if (current.scheme() == u"https" && next.scheme() == u"http")
                return Failed(QStringLiteral("Reindirizzamento da https a http: ") + next.toDisplayString(),
                              DownloadFailure::Answer);
            current = next;
        }
    }

    // One request: the body of a 200 answer goes to part, a redirect's target
    // to *pNext. Any answer larger than i64MaxBytes ends it.
    DownloadResult Get(QNetworkAccessManager& manager, const QUrl& url, QFile& part, ProgressRelay& progress,
                       Pace& pace, Deadline& whole, std::optional<qint64> i64MaxBytes, QUrl* pNext)
    {
        const QString strUrl = url.toDisplayString();
        if (m_fCancelled)
            return Failed(QStringLiteral("Download annullato: ") + strUrl, DownloadFailure::Cancelled);
        if (whole.span && !whole.timer.isActive())
            whole.fPassed = true;
        bool fTimedOut = false;
        bool fTooSlow = false;
        bool fTooLarge = false;
        bool fHeaders = false;  // the answer's headers have arrived
        bool fComplete = false; // the body has all its length; Qt may still wait for more
        bool fChunked = false;
        QString strWriteError;
        QString strRefused; // why the answer is refused before its end
        DownloadFailure refusedAs = DownloadFailure::Answer;
        QUrl next;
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
        m_pReply = pReply.get();
        const auto forget = qScopeGuard([this] { m_pReply = nullptr; });
        const auto fnStatus = [&] { return pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
        const auto fnRefuse = [&](const QString& strWhy, DownloadFailure failure = DownloadFailure::Answer) {
            strRefused = strWhy;
            refusedAs = failure;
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
        QObject::connect(&whole.timer, &QTimer::timeout, pReply.get(), [&] {
            whole.fPassed = true;
            pReply->abort();
        });
        const auto fnRefuseAbove = [&](qint64 i64Bytes) {
            if (!i64MaxBytes || i64Bytes <= *i64MaxBytes)
                return false;
            fTooLarge = true;
            pReply->abort();
            return true;
        };
        // Only the body of a 200 answer is read: an error page or a
        // redirect's body could be endless, and its status is all we need.
        QObject::connect(pReply.get(), &QNetworkReply::metaDataChanged, &idle, [&] {
            if (fHeaders)
                return;
            fHeaders = true;
            active();
            const int intStatus = fnStatus();
            if (IsRedirect(intStatus)) {
                const QByteArray location = pReply->rawHeader("Location");
                if (location.isEmpty()) {
                    fnRefuse(Answered(intStatus, url));
                    return;
                }
                QUrl target(QString::fromUtf8(location));
                if (!target.isValid())
                    target = QUrl(QString::fromLatin1(location));
                next = url.resolved(target);
                pReply->abort();
                return;
            }
            if (intStatus != 200) {
                fnRefuse(Answered(intStatus, url));
                return;
            }
            const QList<QNetworkReply::RawHeaderPair>& headers = pReply->rawHeaderPairs();
            const QString strWhy = RefusedHeaders(headers, url, &i64Length);
            if (!strWhy.isEmpty()) {
                fnRefuse(strWhy);
                return;
            }
            if (fnRefuseAbove(i64Length))
                return;
            // The length is known here: a file that cannot fit is not begun.
            const QString strFolder = QFileInfo(part.fileName()).absolutePath();
            const QStorageInfo storage(strFolder);
            if (storage.isValid() && storage.bytesAvailable() >= 0 && i64Length > storage.bytesAvailable()) {
                fnRefuse(QStringLiteral("Spazio su disco insufficiente: il file è di %1 byte, nella cartella %2 ne "
                                        "restano liberi %3.")
                             .arg(i64Length)
                             .arg(strFolder)
                             .arg(storage.bytesAvailable()),
                         DownloadFailure::Request);
                return;
            }
            fChunked = !HeaderValues(headers, "Transfer-Encoding").isEmpty();
            // Qt waits for the close when it cannot read the length itself
            // ("5, 5"): the length we checked tells the end.
            if (i64Length == 0 && !fChunked) {
                fComplete = true;
                pReply->abort();
            }
        });
        QObject::connect(pReply.get(), &QNetworkReply::readyRead, &idle, [&] {
            active();
            const QByteArray data = pReply->readAll();
            pace.i64Bytes += data.size();
            i64Body += data.size();
            if (fnRefuseAbove(i64Body) || !strRefused.isEmpty() || !strWriteError.isEmpty() || fComplete ||
                fnStatus() != 200)
                return;
            // Not one byte past the length is kept, nor counted as progress.
            if (i64Body > i64Length) {
                fnRefuse(QStringLiteral("Sono arrivati più dei %1 byte annunciati: ").arg(i64Length) + strUrl);
                return;
            }
            strWriteError = WriteAll(part, data);
            if (!strWriteError.isEmpty()) {
                pReply->abort();
                return;
            }
            if (i64Body == i64Length && !fChunked)
                fComplete = true;
            progress.Report(i64Body, i64Length);
            if (fComplete)
                pReply->abort();
        });
        QObject::connect(pReply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        idle.start();
        if (!pReply->isFinished() && !whole.fPassed)
            loop.exec();
        idle.stop();
        QObject::disconnect(pReply.get(), nullptr, &idle, nullptr);
        QObject::disconnect(&pace.timer, nullptr, pReply.get(), nullptr);
        QObject::disconnect(&whole.timer, nullptr, pReply.get(), nullptr);

        if (m_fCancelled) {
            pReply->abort();
            return Failed(QStringLiteral("Download annullato: ") + strUrl, DownloadFailure::Cancelled);
        }
        if (whole.fPassed) {
            pReply->abort();
            return Failed(QStringLiteral("Download non completato entro %1 s: ")
                                  .arg(std::chrono::duration_cast<std::chrono::seconds>(*whole.span).count()) +
                              strUrl,
                          DownloadFailure::Connection);
        }
        // The loop also ends when the application quits, which ends every nested loop.
        if (!pReply->isFinished()) {
            pReply->abort();
            return Failed(QStringLiteral("Download interrotto: ") + strUrl, DownloadFailure::Connection);
        }
        if (!strWriteError.isEmpty())
            return Failed(QStringLiteral("Impossibile scrivere il file (%1): ").arg(strWriteError) + part.fileName());
        // Bytes of headers may have come all along: the answer never began.
        if ((fTimedOut || fTooSlow) && !fHeaders)
            return Failed(QStringLiteral("L'intestazione della risposta non si è conclusa entro %1 ms: ")
                                  .arg((fTimedOut ? m_inactivityTimeout : m_floor.period).count()) +
                              strUrl,
                          DownloadFailure::Connection);
        if (fTimedOut)
            return Failed(QStringLiteral("Nessun dato ricevuto per %1 ms: ").arg(m_inactivityTimeout.count()) + strUrl,
                          DownloadFailure::Connection);
        if (fTooSlow)
            return Failed(QStringLiteral("Ricevuti meno di %1 byte in %2 ms: ")
                                  .arg(m_floor.i64Bytes)
                                  .arg(m_floor.period.count()) +
                              strUrl,
                          DownloadFailure::Connection);
        if (fTooLarge)
            return Failed(QStringLiteral("File più grande di %1 byte: ").arg(*i64MaxBytes) + strUrl,
                          DownloadFailure::Answer);
        if (!strRefused.isEmpty())
            return Failed(strRefused, refusedAs);
        if (!next.isEmpty()) {
            *pNext = next;
            return {true, QString()};
        }
        if (fComplete)
            return {true, QString()};
        const int intStatus = fnStatus();
        // An error page is the server's answer; an error without one is the way's.
        if (pReply->error() != QNetworkReply::NoError)
            return Failed(pReply->errorString(), intStatus != 0 && intStatus != 200 ? DownloadFailure::Answer
                                                                                    : DownloadFailure::Connection);
        if (intStatus != 200)
            return Failed(Answered(intStatus, url), DownloadFailure::Answer);
        // Only a length that the bytes received match proves the end: Qt at
        // times takes a connection closed early for the end of the body.
        if (i64Body != i64Length)
            return Failed(QStringLiteral("Ricevuti %1 byte su %2: ").arg(i64Body).arg(i64Length) + strUrl,
                          DownloadFailure::Connection);
        return {true, QString()};
    }

    std::chrono::milliseconds m_inactivityTimeout;
    SpeedFloor m_floor;
    bool m_fRunning = false;
    bool m_fCancelled = false;
    QNetworkReply* m_pReply = nullptr; // of the running request
};

} // namespace

std::unique_ptr<IDownloader> CreateDownloader(std::chrono::milliseconds inactivityTimeout, SpeedFloor floor)
{
    return std::make_unique<NetworkDownloader>(inactivityTimeout, floor);
}

} // namespace platform
