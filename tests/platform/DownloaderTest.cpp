// The downloader against a local HTTP server: what is fetched, what is left
// on disk, how many requests it costs, and the progress it reports.
#include "QtPrinters.h"
#include "TestEnv.h"
#include "TestHttpServer.h"

#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

using testing_support::TestHttpServer;
using namespace std::chrono_literals;

namespace {

QString Q(const char* psz)
{
    return QString::fromUtf8(psz);
}

QByteArray ReadAll(const QString& strFile)
{
    QFile file(strFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& strFile, const QByteArray& bytes)
{
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray RandomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& ch : bytes)
        ch = char(generator.bounded(256));
    return bytes;
}

TestHttpServer::Answer Framed(const QByteArray& body, TestHttpServer::Framing framing, int intStatus = 200)
{
    TestHttpServer::Answer answer;
    answer.intStatus = intStatus;
    answer.body = body;
    answer.framing = framing;
    return answer;
}

class Downloader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_NE(m_server.Port(), 0);
        // The runner's own proxy must not stand between us and the local server.
        m_env.Unset("http_proxy");
        m_env.Unset("HTTP_PROXY");
        m_env.Unset("https_proxy");
        m_env.Unset("HTTPS_PROXY");
        m_env.Unset("all_proxy");
        m_env.Unset("ALL_PROXY");
        m_env.Unset("no_proxy");
        m_env.Unset("NO_PROXY");
    }

    QString File(const QString& strName) const { return m_dir.path() + u'/' + strName; }

    QStringList Listing() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    testing_support::EnvGuard m_env;
    QTemporaryDir m_dir;
    TestHttpServer m_server;
};

} // namespace

TEST_F(Downloader, Table)
{
    const QByteArray body = QByteArrayLiteral("NEW CONTENT\r\n\x00\xff");
    const QByteArray big = RandomBytes(1000);
    m_server.Serve("/new.bin", body);
    m_server.Serve("/empty.bin", QByteArray());
    m_server.Redirect("/moved", "/new.bin");
    m_server.Redirect("/moved-twice", "/moved", 301);
    m_server.Redirect("/to-file", "file:///etc/hostname");
    m_server.Redirect("/loop", "http://127.0.0.1:" + QByteArray::number(m_server.Port()) + "/loop", 307);
    m_server.ServeAs("/nolength", body, TestHttpServer::Send::NoLength);
    m_server.Set("/closed", Framed(body, TestHttpServer::Framing::Close));
    m_server.Set("/chunked-length", Framed(body, TestHttpServer::Framing::ChunkedWithLength));
    m_server.Set("/error-nolength", Framed("not here", TestHttpServer::Framing::Chunked, 404));
    TestHttpServer::Answer redirect = Framed({}, TestHttpServer::Framing::Chunked, 302);
    redirect.location = "/new.bin";
    m_server.Set("/moved-nolength", redirect);
    m_server.Status("/error", 500, "server error page");
    // Closed a moment later: Qt asks again more often when the close comes with the data.
    m_server.ServeAs("/short", big, TestHttpServer::Send::Truncate, 100, 100);
    m_server.ServeAs("/stall", big, TestHttpServer::Send::Stall, 100);

    const QString strBase = m_server.Url(QString());
    const TestHttpServer::ClosedPort closed;
    const QString strClosed = QStringLiteral("http://127.0.0.1:%1/new.bin").arg(closed.Port());
    const QByteArray old = "OLD";
    struct Case {
        QString strName;
        QString strUrl;
        QString strFile;
        bool fOk;
        QByteArray content;           // of new.bin afterwards
        QList<QByteArray> requested;  // paths, in order
        QString strError;             // exact, when it is ours
        bool fMayRetry = false;       // Qt may ask again after a connection closed early
    };
    const QString strNew = Q("new.bin");
    const QList<QByteArray> none;
    const Case cases[] = {
        {Q("200 replaces the old file"), strBase + Q("/new.bin"), strNew, true, body, {"/new.bin"}, {}},
        {Q("empty 200"), strBase + Q("/empty.bin"), strNew, true, QByteArray(), {"/empty.bin"}, {}},
        {Q("redirects"), strBase + Q("/moved-twice"), strNew, true, body, {"/moved-twice", "/moved", "/new.bin"}, {}},
        {Q("chunks with a length"), strBase + Q("/chunked-length"), strNew, true, body, {"/chunked-length"}, {}},
        {Q("redirect without a length"), strBase + Q("/moved-nolength"), strNew, true, body,
         {"/moved-nolength", "/new.bin"}, {}},
        // Nothing proves where a body without a length ends.
        {Q("chunks without a length"), strBase + Q("/nolength"), strNew, false, old, {"/nolength"},
         Q("Il server non ha indicato la lunghezza del file: ") + strBase + Q("/nolength")},
        {Q("ended by the close"), strBase + Q("/closed"), strNew, false, old, {"/closed"},
         Q("Il server non ha indicato la lunghezza del file: ") + strBase + Q("/closed"), true},
        {Q("404 without a length"), strBase + Q("/error-nolength"), strNew, false, old, {"/error-nolength"},
         Q("Il server ha risposto con il codice 404: ") + strBase + Q("/error-nolength")},
        {Q("scheme in capitals"), Q("HTTP://127.0.0.1:%1/new.bin").arg(m_server.Port()), strNew, true, body,
         {"/new.bin"}, {}},
        {Q("blanks around"), Q("  ") + strBase + Q("/new.bin "), strNew, true, body, {"/new.bin"}, {}},
        {Q("404"), strBase + Q("/missing"), strNew, false, old, {"/missing"}, {}},
        {Q("500 with a page"), strBase + Q("/error"), strNew, false, old, {"/error"}, {}},
        {Q("truncated"), strBase + Q("/short"), strNew, false, old, {"/short"}, {}, true},
        {Q("stall"), strBase + Q("/stall"), strNew, false, old, {"/stall"},
         Q("Nessun dato ricevuto per 1000 ms: ") + strBase + Q("/stall")},
        {Q("redirect to a file"), strBase + Q("/to-file"), strNew, false, old, {"/to-file"},
         Q("Reindirizzamento a un indirizzo che non è http o https: file:///etc/hostname")},
        {Q("redirect loop"), strBase + Q("/loop"), strNew, false, old, QList<QByteArray>(21, "/loop"),
         Q("Troppi reindirizzamenti: ") + strBase + Q("/loop")},
        {Q("closed port"), strClosed, strNew, false, old, none, {}},
        {Q("blank address"), Q(" \t "), strNew, false, old, none, Q("Nessun indirizzo da scaricare")},
        {Q("ftp"), Q("ftp://127.0.0.1/new.bin"), strNew, false, old, none,
         Q("Non è un indirizzo http o https: ftp://127.0.0.1/new.bin")},
        {Q("file"), Q("file:///etc/hostname"), strNew, false, old, none,
         Q("Non è un indirizzo http o https: file:///etc/hostname")},
        {Q("data"), Q("data:,hello"), strNew, false, old, none, Q("Non è un indirizzo http o https: data:,hello")},
        {Q("no scheme"), Q("127.0.0.1/new.bin"), strNew, false, old, none,
         Q("Non è un indirizzo http o https: 127.0.0.1/new.bin")},
        {Q("no host"), Q("http:///new.bin"), strNew, false, old, none, Q("Non è un indirizzo http o https: http:///new.bin")},
        {Q("empty name"), strBase + Q("/new.bin"), QString(), false, old, none,
         Q("Nome di file non valido per il download: ") + File(QString())},
        {Q("dot"), strBase + Q("/new.bin"), Q("."), false, old, none, Q("Nome di file non valido per il download: ") + File(Q("."))},
        {Q("dot dot"), strBase + Q("/new.bin"), Q(".."), false, old, none,
         Q("Nome di file non valido per il download: ") + File(Q(".."))},
        {Q("control character"), strBase + Q("/new.bin"), Q("new\x01.bin"), false, old, none,
         Q("Nome di file non valido per il download: ") + File(Q("new\x01.bin"))},
        {Q("delete character"), strBase + Q("/new.bin"), Q("new\x7f"), false, old, none,
         Q("Nome di file non valido per il download: ") + File(Q("new\x7f"))},
    };

    // What Qt may send again, also during a later case.
    QList<QByteArray> resendable;
    for (const Case& c : cases) {
        if (c.fMayRetry)
            resendable += c.requested;
    }
    auto downloader = platform::CreateDownloader(1000ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strName.toStdString());
        Write(File(strNew), old);
        const qsizetype before = m_server.Requests().size();
        const auto result = downloader->Download(c.strUrl, File(c.strFile), {});
        EXPECT_EQ(result.fOk, c.fOk) << result.strError;
        if (c.fOk) {
            EXPECT_EQ(result.strError, QString());
        } else if (!c.strError.isEmpty()) {
            EXPECT_EQ(result.strError, c.strError);
        } else {
            EXPECT_FALSE(result.strError.isEmpty());
        }
        EXPECT_EQ(ReadAll(File(strNew)), c.content);
        EXPECT_EQ(Listing(), QStringList{strNew});
        const QList<QByteArray> paths =
            testing_support::WithoutResends(m_server.Paths(before), c.requested, resendable, c.fMayRetry);
        EXPECT_EQ(paths, c.requested);
    }
}

TEST_F(Downloader, FolderInsteadOfFileFailsAndLeavesIt)
{
    m_server.Serve("/new.bin", "NEW");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(Q("new.bin")));
    const auto result = platform::CreateDownloader()->Download(m_server.Url(Q("/new.bin")), File(Q("new.bin")), {});
    EXPECT_FALSE(result.fOk);
    EXPECT_TRUE(QFileInfo(File(Q("new.bin"))).isDir());
    EXPECT_EQ(Listing(), QStringList{Q("new.bin")});
}

TEST_F(Downloader, MissingFolderSendsNoRequest)
{
    m_server.Serve("/new.bin", "NEW");
    const QString strFile = File(Q("no such folder/new.bin"));
    const auto result = platform::CreateDownloader()->Download(m_server.Url(Q("/new.bin")), strFile, {});
    EXPECT_FALSE(result.fOk);
    EXPECT_EQ(result.strError, Q("No such file or directory: ") + strFile + Q(".part"));
    EXPECT_TRUE(m_server.Requests().isEmpty());
}

// A slow but steady server is no stall: the time-out counts silence, not the whole download.
TEST_F(Downloader, DripSlowerThanTheTimeOutInTotal)
{
    const QByteArray body = RandomBytes(1500);
    m_server.ServeAs("/drip", body, TestHttpServer::Send::Drip, 100, 100);
    const auto result = platform::CreateDownloader(1000ms)->Download(m_server.Url(Q("/drip")), File(Q("d.bin")), {});
    EXPECT_TRUE(result.fOk) << result.strError;
    EXPECT_EQ(ReadAll(File(Q("d.bin"))), body);
}

TEST_F(Downloader, ProgressIsMonotonicNeverNestedAndEndsAtTheTotal)
{
    const qint64 i64Size = 4 * 1024 * 1024;
    const QByteArray body = RandomBytes(i64Size);
    m_server.ServeAs("/big", body, TestHttpServer::Send::Drip, 64 * 1024, 10);

    QList<QPair<qint64, qint64>> calls;
    int intDepth = 0;
    int intMaxDepth = 0;
    int intTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++intTicks; });
    ticker.start(1);
    const QString strPart = File(Q("big.bin.part"));
    auto fnProgress = [&](qint64 i64Done, qint64 i64Total) {
        intMaxDepth = std::max(intMaxDepth, ++intDepth);
        calls.append({i64Done, i64Total});
        // The first call lets the window work until a good part more has
        // arrived, so later progress comes while it is still inside.
        if (calls.size() == 1) {
            const qint64 i64Until = std::min(i64Size - 128 * 1024, i64Done + 1024 * 1024);
            const QDeadlineTimer deadline(30000);
            while (QFileInfo(strPart).size() < i64Until && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } else {
            QCoreApplication::processEvents();
        }
        --intDepth;
    };
    const auto result = platform::CreateDownloader()->Download(m_server.Url(Q("/big")), File(Q("big.bin")), fnProgress);
    ASSERT_TRUE(result.fOk) << result.strError;
    EXPECT_EQ(ReadAll(File(Q("big.bin"))), body);
    EXPECT_EQ(intMaxDepth, 1);
    EXPECT_GT(intTicks, 0);
    ASSERT_GE(calls.size(), 2);
    for (qsizetype i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, i64Size) << i;
        if (i > 0) {
            EXPECT_GE(calls[i].first, calls[i - 1].first) << i;
        }
    }
    EXPECT_EQ(calls.last(), qMakePair(i64Size, i64Size));
    EXPECT_EQ(Listing(), QStringList{Q("big.bin")});
}

TEST_F(Downloader, TotalsAboveFourGibibytesKeepTheirSize)
{
    const qint64 i64Announced = 5LL * 1024 * 1024 * 1024;
    TestHttpServer::Answer answer;
    answer.body = "abc";
    answer.send = TestHttpServer::Send::Truncate;
    answer.i64Length = i64Announced;
    answer.i64Sent = 3;
    m_server.Set("/huge", answer);
    QList<qint64> totals;
    const auto result = platform::CreateDownloader()->Download(
        m_server.Url(Q("/huge")), File(Q("huge.bin")), [&](qint64, qint64 i64Total) { totals.append(i64Total); });
    EXPECT_FALSE(result.fOk);
    ASSERT_FALSE(totals.isEmpty());
    EXPECT_EQ(totals.last(), i64Announced);
    EXPECT_TRUE(Listing().isEmpty());
}

// Without a length the answer is refused on its headers: the caller sees no
// progress of the bytes that came with them, and the rest is not waited for.
TEST_F(Downloader, NoLengthIsRefusedBeforeItsBody)
{
    const QByteArray body = RandomBytes(300);
    using Framing = TestHttpServer::Framing;
    for (const auto& [szName, framing] : {std::pair{"chunks", Framing::Chunked}, {"closed", Framing::Close}}) {
        SCOPED_TRACE(szName);
        TestHttpServer::Answer answer = Framed(body, framing);
        answer.send = TestHttpServer::Send::Stall;
        answer.i64Sent = 100;
        m_server.Set("/nolength", answer);
        QList<QPair<qint64, qint64>> calls;
        // Long enough that only the headers can end it on a busy machine; a
        // downloader that waits for the body waits for this.
        const auto result = platform::CreateDownloader(10s)->Download(
            m_server.Url(Q("/nolength")), File(Q("n.bin")),
            [&](qint64 i64Done, qint64 i64Total) { calls.append({i64Done, i64Total}); });
        EXPECT_FALSE(result.fOk);
        EXPECT_EQ(result.strError, Q("Il server non ha indicato la lunghezza del file: ") + m_server.Url(Q("/nolength")));
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_TRUE(Listing().isEmpty());
    }
}

TEST_F(Downloader, GoesThroughTheSystemProxy)
{
    m_server.Serve("/pkg/new.bin", "THROUGH THE PROXY");
    m_env.Set("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(m_server.Port()).toLatin1());
    const auto result = platform::CreateDownloader()->Download(Q("http://updates.hourvane.invalid/pkg/new.bin"),
                                                               File(Q("new.bin")), {});
    ASSERT_TRUE(result.fOk) << result.strError;
    EXPECT_EQ(ReadAll(File(Q("new.bin"))), "THROUGH THE PROXY");
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].target, "http://updates.hourvane.invalid/pkg/new.bin");
}

// A closed port stays the test's own while it holds it: another server (of a
// test run beside this one) can take it neither on that address nor on all
// of them, so nothing ever answers there.
TEST_F(Downloader, ClosedPortCannotBeTakenByAnotherServer)
{
    const TestHttpServer::ClosedPort closed;
    ASSERT_NE(closed.Port(), 0);
    QTcpServer local, any;
    EXPECT_FALSE(local.listen(QHostAddress::LocalHost, closed.Port()));
    EXPECT_FALSE(any.listen(QHostAddress::Any, closed.Port()));
    Write(File(Q("new.bin")), "OLD");
    const QString strUrl = QStringLiteral("http://127.0.0.1:%1/new.bin").arg(closed.Port());
    const auto result = platform::CreateDownloader(1000ms)->Download(strUrl, File(Q("new.bin")), {});
    EXPECT_FALSE(result.fOk);
    EXPECT_EQ(result.strError, Q("Connection refused"));
    EXPECT_EQ(result.failure, platform::DownloadFailure::Connection);
    EXPECT_EQ(ReadAll(File(Q("new.bin"))), "OLD");
}

TEST_F(Downloader, LocalServerIsNeverReachedThroughTheProxy)
{
    m_server.Serve("/new.bin", "DIRECT");
    const TestHttpServer::ClosedPort closed;
    m_env.Set("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(closed.Port()).toLatin1());
    const auto result = platform::CreateDownloader()->Download(m_server.Url(Q("/new.bin")), File(Q("new.bin")), {});
    ASSERT_TRUE(result.fOk) << result.strError;
    EXPECT_EQ(m_server.Requests().value(0).target, "/new.bin");
}

// Quitting the application ends every nested event loop, the download's too.
TEST_F(Downloader, QuitDuringADownloadFailsIt)
{
    m_server.ServeAs("/drip", RandomBytes(5000), TestHttpServer::Send::Drip, 50, 50);
    Write(File(Q("s.bin")), "OLD");
    platform::DownloadResult result{true, {}};
    bool fReturned = false;
    QTimer::singleShot(0, [&] {
        result = platform::CreateDownloader()->Download(m_server.Url(Q("/drip")), File(Q("s.bin")),
                                                        [](qint64, qint64) { QCoreApplication::quit(); });
        fReturned = true;
    });
    QCoreApplication::exec();
    ASSERT_TRUE(fReturned);
    EXPECT_FALSE(result.fOk);
    EXPECT_EQ(result.strError, Q("Download interrotto: ") + m_server.Url(Q("/drip")));
    EXPECT_EQ(Listing(), QStringList{Q("s.bin")});
    EXPECT_EQ(ReadAll(File(Q("s.bin"))), "OLD");
}

// Qt at times finishes a reply whose connection closed before its announced
// length, or before a chunked body's last chunk, without an error, and a body
// that the closing connection ends looks whole: each is a failure, every time.
TEST_F(Downloader, ShortBodyFailsEveryTime)
{
    using Framing = TestHttpServer::Framing;
    // Chunks of 1 KiB: 2048 bytes end between two of them.
    const QByteArray body = RandomBytes(3000);
    struct Case {
        const char* szName;
        Framing framing;
        qint64 i64Sent;
        bool fNoLength; // refused on its headers, with our words
    };
    const Case cases[] = {
        {"a length", Framing::Length, 100, false},
        {"chunks, cut inside one", Framing::Chunked, 1500, true},
        {"chunks, cut between two", Framing::Chunked, 2048, true},
        {"ended by the close", Framing::Close, 1500, true},
        {"chunks with a length, cut inside one", Framing::ChunkedWithLength, 1500, false},
        {"chunks with a length, cut between two", Framing::ChunkedWithLength, 2048, false},
    };
    auto downloader = platform::CreateDownloader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        TestHttpServer::Answer answer = Framed(body, c.framing);
        answer.send = TestHttpServer::Send::Truncate;
        answer.i64Sent = c.i64Sent;
        answer.intDripMs = 10;
        m_server.Set("/short", answer);
        const QString strUrl = m_server.Url(Q("/short"));
        // It happens to a few downloads in a hundred here.
        for (int i = 0; i < 100; ++i) {
            const auto result = downloader->Download(strUrl, File(Q("short.bin")), {});
            EXPECT_FALSE(result.fOk) << i;
            if (c.fNoLength) {
                EXPECT_EQ(result.strError, Q("Il server non ha indicato la lunghezza del file: ") + strUrl) << i;
            } else {
                EXPECT_FALSE(result.strError.isEmpty()) << i;
            }
            EXPECT_TRUE(Listing().isEmpty()) << i;
            QFile::remove(File(Q("short.bin")));
        }
    }
}

// With a maximum, an answer that announces more fails before its body, and
// one that brings more fails as soon as it does: a server that never ends
// its body neither fills the disk nor holds up the caller.
TEST_F(Downloader, MaximumSizeRefusesWhatGoesPastIt)
{
    constexpr qint64 kMax = 1000;
    const QByteArray exact = RandomBytes(kMax);
    const QByteArray over = RandomBytes(kMax + 1);
    m_server.Serve("/exact", exact);
    m_server.ServeAs("/exact-nolength", exact, TestHttpServer::Send::NoLength);
    m_server.ServeAs("/over-nolength", over, TestHttpServer::Send::NoLength);
    TestHttpServer::Answer endless;
    endless.body = RandomBytes(300);
    endless.send = TestHttpServer::Send::Stream;
    endless.framing = TestHttpServer::Framing::Chunked;
    // Then silence: without the maximum the download would end by its time-out, not fill the disk.
    endless.i64Sent = 1 << 20;
    m_server.Set("/endless", endless);
    endless.intStatus = 404;
    m_server.Set("/endless-error-page", endless);
    // Announced, then nothing: only the announcement can end it at once.
    TestHttpServer::Answer announced;
    announced.body = over;
    announced.send = TestHttpServer::Send::Stall;
    announced.i64Length = kMax + 1;
    m_server.Set("/announced", announced);

    struct Case {
        QByteArray path;
        QByteArray content; // of the file afterwards; empty: no file, and the error
        const char* szError = "File più grande di 1000 byte: ";
    };
    // A success without a length goes no further than its headers.
    const char* szNoLength = "Il server non ha indicato la lunghezza del file: ";
    const Case cases[] = {
        {"/exact", exact},
        {"/exact-nolength", {}, szNoLength},
        {"/over-nolength", {}, szNoLength},
        {"/endless", {}, szNoLength},
        // Refused on its status: the body is never read.
        {"/endless-error-page", {}, "Il server ha risposto con il codice 404: "},
        {"/announced", {}},
    };
    auto downloader = platform::CreateDownloader(1000ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString strUrl = m_server.Url(QString::fromLatin1(c.path));
        const qsizetype before = m_server.Requests().size();
        const auto result = downloader->Download(strUrl, File(Q("versions.def")), {}, kMax);
        EXPECT_EQ(m_server.Paths(before), QList<QByteArray>{c.path});
        if (c.content.isEmpty()) {
            EXPECT_FALSE(result.fOk);
            EXPECT_EQ(result.strError, Q(c.szError) + strUrl);
            EXPECT_TRUE(Listing().isEmpty());
        } else {
            EXPECT_TRUE(result.fOk) << result.strError;
            EXPECT_EQ(ReadAll(File(Q("versions.def"))), c.content);
            EXPECT_EQ(Listing(), QStringList{Q("versions.def")});
            QFile::remove(File(Q("versions.def")));
        }
    }
}

// Every request asks for the body as it is, so its length is always checked.
// A server that compresses when asked sends it plain; one that compresses
// anyway is refused, as nothing could tell a body cut short from a whole one.
TEST_F(Downloader, CompressedAnswersAreNeverTakenUnchecked)
{
    // Text packs well: 4 MiB, more than the read buffer, in a few KiB.
    const QByteArray text = QByteArray("MODULE=Hourvane|1.5.0.0|01/03/2025\r\n").repeated(4 * 1024 * 1024 / 36);
    struct Case {
        const char* szName;
        TestHttpServer::Send send;
        bool fEncodeAlways;
        bool fOk;
        bool fRefusedAsCompressed;
    };
    const Case cases[] = {
        {"compressed when asked", TestHttpServer::Send::Whole, false, true, false},
        {"compressed when asked, cut in half", TestHttpServer::Send::Half, false, false, false},
        {"compressed anyway", TestHttpServer::Send::Whole, true, false, true},
        {"compressed anyway, cut in half", TestHttpServer::Send::Half, true, false, true},
    };
    // A generous bound: only a stall would reach it.
    auto downloader = platform::CreateDownloader(30s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        TestHttpServer::Answer answer;
        answer.body = text;
        answer.send = c.send;
        answer.encoding = "gzip";
        answer.fEncodeAlways = c.fEncodeAlways;
        m_server.Set("/versions.def", answer);
        const qsizetype before = m_server.Requests().size();
        const QString strUrl = m_server.Url(Q("/versions.def"));

        const auto result = downloader->Download(strUrl, File(Q("versions.def")), {});

        const auto requests = m_server.Requests().mid(before);
        ASSERT_FALSE(requests.isEmpty());
        for (const auto& request : requests)
            EXPECT_TRUE(request.headers.contains(qMakePair(QByteArray("accept-encoding"), QByteArray("identity"))));
        EXPECT_EQ(result.fOk, c.fOk) << result.strError;
        if (c.fOk) {
            EXPECT_EQ(ReadAll(File(Q("versions.def"))), text);
            EXPECT_EQ(Listing(), QStringList{Q("versions.def")});
            QFile::remove(File(Q("versions.def")));
            continue;
        }
        if (c.fRefusedAsCompressed)
            EXPECT_EQ(result.strError, Q("Il server ha inviato il file compresso (gzip), benché richiesto non compresso: ") + strUrl);
        else
            EXPECT_FALSE(result.strError.isEmpty()); // Qt's or our length check's
        EXPECT_TRUE(Listing().isEmpty());
    }
}

// Only one 200 answer whose one length its bytes match is a whole file. Each
// of these answers Qt 6.4 takes, or takes in part, as a success, or refuses
// only after a body it need not wait for; each is refused on its headers, or
// at the first byte past its length, every time.
TEST_F(Downloader, AnswersThatAreNotOneWholeFileAreRefusedAtOnce)
{
    using Framing = TestHttpServer::Framing;
    using Send = TestHttpServer::Send;
    const QByteArray script = "#!/bin/sh\nprintf 'installed' > \"$HOME/hourvane-installed-by-the-updater\"\n";
    struct Case {
        const char* szName;
        TestHttpServer::Answer answer;
        QString strError; // followed by the address; empty: the whole script is kept
    };
    const auto fnAnswer = [&](Framing framing, QList<QByteArray> headers, Send send = Send::Whole) {
        TestHttpServer::Answer answer;
        answer.body = script;
        answer.framing = framing;
        answer.send = send;
        answer.headers = std::move(headers);
        return answer;
    };
    const QByteArray length = "Content-Length: " + QByteArray::number(script.size());
    const QByteArray cut = "Content-Length: " + QByteArray::number(script.size() - 5);
    TestHttpServer::Answer range = fnAnswer(Framing::Length, {"Content-Range: bytes 0-66/" + QByteArray::number(script.size())});
    range.intStatus = 206;
    range.body = script.left(67);
    // Chunks past a length of 10, over and over: without the stop, megabytes.
    TestHttpServer::Answer past = fnAnswer(Framing::ChunkedWithLength, {}, Send::Stream);
    past.i64Length = 10;
    past.i64Sent = 4 << 20;
    TestHttpServer::Answer gzip = fnAnswer(Framing::Length, {"Transfer-Encoding: gzip"});
    gzip.body = TestHttpServer::Gzip(script);
    // Then nothing: only the headers can end it before the time-out.
    TestHttpServer::Answer minusOne = fnAnswer(Framing::Close, {"Content-Length: -1"}, Send::Stall);
    minusOne.i64Sent = 20;
    const Case cases[] = {
        {"one length sent twice", fnAnswer(Framing::Close, {length, length}), {}},
        {"two different lengths", fnAnswer(Framing::Close, {cut, length}),
         Q("Il server ha indicato due lunghezze diverse (%1, %2): ").arg(script.size() - 5).arg(script.size())},
        {"a range", range, Q("Il server ha risposto con il codice 206: ")},
        {"a body past its length", past, Q("Sono arrivati più dei 10 byte annunciati: ")},
        {"a transfer coding other than chunked", gzip, Q("Il server ha usato una codifica di trasferimento diversa da chunked (gzip): ")},
        {"a length of -1", minusOne, Q("La lunghezza indicata non è un numero di byte (-1): ")},
    };
    // Long enough that a body waited for shows as its time-out.
    auto downloader = platform::CreateDownloader(10s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        m_server.Set("/setup", c.answer);
        const QString strUrl = m_server.Url(Q("/setup"));
        for (int i = 0; i < 50; ++i) {
            qint64 i64MostDone = 0;
            bool fPastTotal = false;
            const auto result = downloader->Download(strUrl, File(Q("setup")), [&](qint64 i64Done, qint64 i64Total) {
                i64MostDone = std::max(i64MostDone, i64Done);
                fPastTotal = fPastTotal || i64Done > i64Total;
            });
            EXPECT_FALSE(fPastTotal) << i;
            if (c.strError.isEmpty()) {
                EXPECT_TRUE(result.fOk) << i << result.strError.toStdString();
                EXPECT_EQ(ReadAll(File(Q("setup"))), script) << i;
                QFile::remove(File(Q("setup")));
                continue;
            }
            EXPECT_FALSE(result.fOk) << i;
            EXPECT_EQ(result.strError, c.strError + strUrl) << i;
            EXPECT_EQ(result.failure, platform::DownloadFailure::Answer) << i;
            EXPECT_LE(i64MostDone, 10) << i;
            EXPECT_TRUE(Listing().isEmpty()) << i;
        }
    }
}

// A server that keeps sending, but less than the floor in a period, fails
// the download however little silence it leaves; one above it does not.
TEST_F(Downloader, SpeedFloorEndsADownloadThatDrips)
{
    const QByteArray body = RandomBytes(64 * 1024);
    // 8 bytes every 20 ms: under 1 KiB in 2 s, never silent for the 10 s time-out.
    m_server.ServeAs("/drip", body, TestHttpServer::Send::Drip, 8, 20);
    const platform::SpeedFloor floor{4096, 2000ms};
    const QString strUrl = m_server.Url(Q("/drip"));
    const auto result = platform::CreateDownloader(10s, floor)->Download(strUrl, File(Q("drip.bin")), {});
    EXPECT_FALSE(result.fOk);
    EXPECT_EQ(result.strError, Q("Ricevuti meno di 4096 byte in 2000 ms: ") + strUrl);
    EXPECT_EQ(result.failure, platform::DownloadFailure::Connection);
    EXPECT_TRUE(Listing().isEmpty());

    m_server.Serve("/whole", body);
    const auto whole = platform::CreateDownloader(10s, floor)->Download(m_server.Url(Q("/whole")), File(Q("w.bin")), {});
    EXPECT_TRUE(whole.fOk) << whole.strError;
    EXPECT_EQ(ReadAll(File(Q("w.bin"))), body);
}

// Only a 200 answer's body is read: an error page or a redirect's body that
// never ends is refused, or followed, on its headers, whatever it sends.
TEST_F(Downloader, NoBodyButTheFileIsReadPastItsHeaders)
{
    const QByteArray body = QByteArrayLiteral("NEW CONTENT");
    m_server.Serve("/new.bin", body);
    // 64 MiB, then silence: read, it would hold the download until the time-out.
    TestHttpServer::Answer endless;
    endless.body = RandomBytes(64 * 1024);
    endless.send = TestHttpServer::Send::Stream;
    endless.framing = TestHttpServer::Framing::Close;
    endless.i64Sent = qint64(64) << 20;
    endless.intStatus = 404;
    m_server.Set("/missing", endless);
    endless.intStatus = 302;
    endless.location = "/new.bin";
    m_server.Set("/moved", endless);

    auto downloader = platform::CreateDownloader(10s);
    const QString strMissing = m_server.Url(Q("/missing"));
    const auto missing = downloader->Download(strMissing, File(Q("new.bin")), {});
    EXPECT_FALSE(missing.fOk);
    EXPECT_EQ(missing.strError, Q("Il server ha risposto con il codice 404: ") + strMissing);
    EXPECT_EQ(missing.failure, platform::DownloadFailure::Answer);
    EXPECT_TRUE(Listing().isEmpty());

    const qsizetype before = m_server.Requests().size();
    const auto moved = downloader->Download(m_server.Url(Q("/moved")), File(Q("new.bin")), {});
    EXPECT_TRUE(moved.fOk) << moved.strError;
    EXPECT_EQ(ReadAll(File(Q("new.bin"))), body);
    EXPECT_EQ(Listing(), QStringList{Q("new.bin")});
    EXPECT_EQ(m_server.Paths(before), (QList<QByteArray>{"/moved", "/new.bin"}));
}

// Qt cannot use a length sent as a list and waits for the close, which a
// kept connection never brings: the length checked here ends the body.
TEST_F(Downloader, ALengthSentAsAListEndsWithItsBytesOnAKeptConnection)
{
    struct Case {
        const char* szName;
        QByteArray body;
        QList<QByteArray> headers;
        QByteArray content; // empty: refused, with the error
        QString strError;
    };
    const Case cases[] = {
        {"5, 5", "hello", {"Content-Length: 5, 5"}, "hello", {}},
        {"0, 0", "", {"Content-Length: 0, 0"}, "", {}},
        {"more than the list says", "hello world", {"Content-Length: 5, 5"}, {},
         Q("Sono arrivati più dei 5 byte annunciati: ")},
    };
    // Long enough that a body waited for shows as its time-out.
    auto downloader = platform::CreateDownloader(30s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        TestHttpServer::Answer answer;
        answer.body = c.body;
        answer.framing = TestHttpServer::Framing::Headers;
        answer.headers = c.headers;
        m_server.Set("/list", answer);
        const QString strUrl = m_server.Url(Q("/list"));
        const auto result = downloader->Download(strUrl, File(Q("list.bin")), {});
        if (c.strError.isEmpty()) {
            EXPECT_TRUE(result.fOk) << result.strError;
            EXPECT_EQ(ReadAll(File(Q("list.bin"))), c.content);
            QFile::remove(File(Q("list.bin")));
        } else {
            EXPECT_FALSE(result.fOk);
            EXPECT_EQ(result.strError, c.strError + strUrl);
        }
        EXPECT_TRUE(Listing().isEmpty());
    }
}

// A deadline ends a download whatever the server does, above the speed
// floor and never silent.
TEST_F(Downloader, DeadlineEndsADownloadWhateverTheServerSends)
{
    // 64 bytes every 20 ms: about 3 KiB a second, far above the floor.
    m_server.ServeAs("/drip", RandomBytes(1 << 20), TestHttpServer::Send::Drip, 64, 20);
    const QString strUrl = m_server.Url(Q("/drip"));
    auto downloader = platform::CreateDownloader(30s);
    const auto result = downloader->Download(strUrl, File(Q("versions.def")), {}, std::nullopt, 2s);
    EXPECT_FALSE(result.fOk);
    EXPECT_EQ(result.strError, Q("Download non completato entro 2 s: ") + strUrl);
    EXPECT_EQ(result.failure, platform::DownloadFailure::Connection);
    EXPECT_TRUE(Listing().isEmpty());
}

// Closing the window ends its download at once from inside the download's
// own loop: it fails as cancelled and leaves no part file.
TEST_F(Downloader, CancelEndsTheRunningDownloadAtOnce)
{
    m_server.ServeAs("/drip", RandomBytes(1 << 20), TestHttpServer::Send::Drip, 64, 20);
    const QString strUrl = m_server.Url(Q("/drip"));
    auto downloader = platform::CreateDownloader(30s);
    bool fPartSeen = false;
    const auto result = downloader->Download(strUrl, File(Q("setup")), [&](qint64 i64Done, qint64) {
        if (i64Done < 256)
            return;
        fPartSeen = QFileInfo::exists(File(Q("setup.part")));
        downloader->Cancel();
    });
    EXPECT_TRUE(fPartSeen);
    EXPECT_FALSE(result.fOk);
    EXPECT_EQ(result.strError, Q("Download annullato: ") + strUrl);
    EXPECT_EQ(result.failure, platform::DownloadFailure::Cancelled);
    EXPECT_TRUE(Listing().isEmpty());
    // A cancel with nothing running leaves the next download alone.
    downloader->Cancel();
    m_server.Serve("/new.bin", "whole");
    EXPECT_TRUE(downloader->Download(m_server.Url(Q("/new.bin")), File(Q("new.bin")), {}).fOk);
}

// A file longer than the free space of its folder is refused on its headers,
// before a byte is written; a write that fails says why, and its part goes.
TEST_F(Downloader, DiskSpaceIsCheckedOnTheHeadersAndAFailedWriteSaysWhy)
{
    QString strFolder;
    if (testing_support::RanCurrentTestOnSmallDisk("1M", &strFolder))
        return;
    const qint64 i64Free = QStorageInfo(strFolder).bytesAvailable();
    ASSERT_GT(i64Free, 0);
    ASSERT_LT(i64Free, 2 << 20);
    // The length says more than there is room for.
    TestHttpServer::Answer big;
    big.body = RandomBytes(64 * 1024);
    big.send = TestHttpServer::Send::Stream;
    big.i64Length = i64Free + 1;
    big.i64Sent = i64Free + 1;
    m_server.Set("/big", big);
    auto downloader = platform::CreateDownloader(10s);
    const QString strFile = strFolder + Q("/setup");
    bool fProgress = false;
    const auto refused =
        downloader->Download(m_server.Url(Q("/big")), strFile, [&](qint64, qint64) { fProgress = true; });
    EXPECT_FALSE(refused.fOk);
    EXPECT_EQ(refused.strError, Q("Spazio su disco insufficiente: il file è di %1 byte, nella cartella %2 ne restano "
                                  "liberi %3.")
                                    .arg(i64Free + 1)
                                    .arg(strFolder)
                                    .arg(i64Free));
    EXPECT_EQ(refused.failure, platform::DownloadFailure::Request);
    EXPECT_FALSE(fProgress);
    EXPECT_TRUE(QDir(strFolder).isEmpty());

    // Room when the headers come, none once another file has taken it: the
    // body comes in small steps, so most of it is still to come at the first.
    TestHttpServer::Answer fits;
    fits.body = RandomBytes(int(i64Free - 4096));
    fits.send = TestHttpServer::Send::Drip;
    fits.i64Sent = 32 * 1024;
    fits.intDripMs = 2;
    m_server.Set("/fits", fits);
    const QString strFiller = strFolder + Q("/filler");
    const auto full = downloader->Download(m_server.Url(Q("/fits")), strFile, [&](qint64 i64Done, qint64) {
        if (i64Done == 0 || QFileInfo::exists(strFiller))
            return;
        QFile filler(strFiller);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        filler.write(QByteArray(256 * 1024, 'f'));
    });
    EXPECT_FALSE(full.fOk);
    EXPECT_EQ(full.strError, Q("Impossibile scrivere il file (%1): %2.part")
                                 .arg(QString::fromLocal8Bit(std::strerror(ENOSPC)))
                                 .arg(strFile));
    EXPECT_EQ(full.failure, platform::DownloadFailure::Request);
    EXPECT_EQ(QDir(strFolder).entryList(QDir::Files), QStringList{Q("filler")});
}
