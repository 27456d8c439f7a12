#include "TestHttpServer.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>
#include <zlib.h>

namespace testing_support {

// Shared by the test thread and the server thread, and the mutex guards answers and requests. port
// is written once before the ready semaphore is released and is only read after the semaphore is
// acquired.
struct TestHttpServer::State {
    mutable QMutex mutex;
    QHash<QByteArray, Answer> answers;
    QList<Request> requests;
    quint16 port = 0;
};

namespace {

// Gives the reason phrase of the status line. Codes not listed get "Status", so 307 goes out as
// "HTTP/1.1 307 Status".
QByteArray Reason(int intStatus)
{
    switch (intStatus) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Takes the head without its blank line. Splitting on '\n' and trimming drops each line's '\r',
// and lines with no colon, or with one at the very start, are skipped.
TestHttpServer::Request Parse(const QByteArray& head)
{
    TestHttpServer::Request request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    if (request.target.startsWith("http://") || request.target.startsWith("https://")) {
        const QUrl url = QUrl::fromEncoded(request.target);
        request.path = url.path(QUrl::FullyEncoded).toLatin1();
        if (url.hasQuery())
            request.path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    } else {
        request.path = request.target;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Names go to lower case so Header and the tests can compare them exactly.
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return request;
}

} // namespace

// Compresses in a single deflate call with Z_FINISH. The output buffer is sized by deflateBound,
// so everything fits at once, and any result other than Z_STREAM_END ends the process.
QByteArray TestHttpServer::Gzip(const QByteArray& body)
{
    z_stream stream{};
    // 15 + 16: the largest window, with a gzip header and trailer.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2 failed");
    // The bound is taken after deflateInit2, so it includes the gzip header and trailer; the
    // unused tail is cut off by the truncate to total_out.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(body.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int intResult = deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (intResult != Z_STREAM_END)
        qFatal("deflate did not finish");
    return out;
}

namespace {

// Whether an Accept-Encoding value takes this coding (one not refused with q=0).
bool Accepts(const QByteArray& accepted, const QByteArray& coding)
{
    // Only the first item that names the coding counts, compared without regard to case. For
    // "gzip;q=0, br" gzip is refused, and for "gzip;q=0.5" it is taken. An empty or absent header,
    // or one that offers only "*", gives false.
    for (const QByteArray& item : accepted.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        if (parts[0].trimmed().compare(coding, Qt::CaseInsensitive) != 0)
            continue;
        const bool fRefused = parts.size() > 1 && parts[1].trimmed().startsWith("q=") &&
                              parts[1].trimmed().mid(2).toDouble() == 0;
        return !fRefused;
    }
    return false;
}

// The body's first i64Bytes in chunks of at most 1 KiB, without the empty
// last chunk; a chunk cut short still announces its whole size.
QByteArray Chunks(const QByteArray& body, qint64 i64Bytes)
{
    // Example with a 2500-byte body and i64Bytes 1500. At 0 a full "400" chunk goes out with its
    // CRLF. At 1024 the header still says "400", but only 476 bytes follow and no CRLF, since 2048
    // exceeds 1500. With i64Bytes 2500, the last chunk is "1c4", which is 452 bytes, followed by
    // its CRLF.
    constexpr qsizetype kChunkBytes = 1024;
    QByteArray out;
    for (qsizetype at = 0; at < i64Bytes; at += kChunkBytes) {
        const QByteArray chunk = body.mid(at, kChunkBytes);
        out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk.left(i64Bytes - at);
        if (at + chunk.size() <= i64Bytes)
            out += "\r\n";
    }
    return out;
}

// Returns the first value of a lower-case name, or an empty array when the request lacks it.
QByteArray Header(const TestHttpServer::Request& request, const QByteArray& name)
{
    for (const auto& header : request.headers) {
        if (header.first == name)
            return header.second;
    }
    return QByteArray();
}

// One connection: reads requests, records them and answers them, keeping the
// connection open as HTTP/1.1 servers do. Closing it at once after an answer
// makes Qt send some requests again.
class Connection : public QObject {
public:
    // Made on the server thread as a child of its socket, so it goes when the socket is deleted
    // later, after the peer disconnects.
    Connection(QTcpSocket* pSocket, TestHttpServer::State& state) : QObject(pSocket), m_pSocket(pSocket), m_state(state)
    {
        connect(pSocket, &QTcpSocket::readyRead, this, &Connection::OnRead);
        connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
    }

private:
    // The loop answers several requests that came in one read. Once Reply sets m_fBusy, the rest
    // stay in m_buffer until Drip or Stream clears the flag and calls this again.
    void OnRead()
    {
        m_buffer += m_pSocket->readAll();
        while (!m_fBusy) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const TestHttpServer::Request request = Parse(m_buffer.left(end));
            // Drops the head and its blank line, which are the 4 bytes of CRLF CRLF.
            m_buffer.remove(0, end + 4);
            TestHttpServer::Answer answer;
            {
                // The lock covers only the record and the look-up. The Answer is copied, so the
                // test may call Set while this reply is still going out.
                QMutexLocker lock(&m_state.mutex);
                m_state.requests.append(request);
                const auto it = m_state.answers.constFind(request.path);
                if (it != m_state.answers.cend()) {
                    answer = *it;
                } else {
                    answer.intStatus = 404;
                    answer.body = "<html><body>Not found</body></html>";
                }
            }
            // Compression comes before Reply, so Content-Length and Half count compressed bytes.
            // An encoding that is not applied is cleared, so no Content-Encoding header goes out.
            if (!answer.encoding.isEmpty() &&
                (answer.fEncodeAlways || Accepts(Header(request, "accept-encoding"), answer.encoding)))
                answer.body = TestHttpServer::Gzip(answer.body);
            else
                answer.encoding.clear();
            Reply(answer);
        }
    }

    void Reply(const TestHttpServer::Answer& answer)
    {
        using Send = TestHttpServer::Send;
        using Framing = TestHttpServer::Framing;
        // NoLength always uses chunks, whatever framing says. ChunkedWithLength sets both flags.
        // Headers and Close set neither, and Headers leaves the end to answer.headers.
        const Framing framing = answer.send == Send::NoLength ? Framing::Chunked : answer.framing;
        const bool fLength = framing == Framing::Length || framing == Framing::ChunkedWithLength;
        const bool fChunked = framing == Framing::Chunked || framing == Framing::ChunkedWithLength;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.intStatus) + ' ' + Reason(answer.intStatus) +
                          "\r\nContent-Type: application/octet-stream\r\n";
        if (!answer.encoding.isEmpty())
            head += "Content-Encoding: " + answer.encoding + "\r\n";
        if (fLength) {
            // i64Length can announce more or fewer bytes than are sent: a 100-byte body with
            // i64Length 200 gives "Content-Length: 200".
            const qint64 i64Length = answer.i64Length >= 0 ? answer.i64Length : answer.body.size();
            head += "Content-Length: " + QByteArray::number(i64Length) + "\r\n";
        }
        if (fChunked)
            head += "Transfer-Encoding: chunked\r\n";
        // Cut answers and Close framing announce that the connection ends, matching the Finish
        // calls below.
        if (answer.send == Send::Truncate || answer.send == Send::Half || framing == Framing::Close)
            head += "Connection: close\r\n";
        if (!answer.location.isEmpty())
            head += "Location: " + answer.location + "\r\n";
        for (const QByteArray& line : answer.headers)
            head += line + "\r\n";
        m_pSocket->write(head + "\r\n");
        // fnWrite chunks each piece on its own. fnEnd sends the empty last chunk for chunked
        // framing and half-closes for Close. With Length or Headers it does nothing, and the
        // connection stays open.
        const auto fnWrite = [this, fChunked](const QByteArray& bytes) {
            m_pSocket->write(fChunked ? Chunks(bytes, bytes.size()) : bytes);
        };
        const auto fnEnd = [this, fChunked, framing] {
            if (fChunked)
                m_pSocket->write("0\r\n\r\n");
            else if (framing == Framing::Close)
                Finish();
        };
        switch (answer.send) {
        case Send::Whole:
        case Send::NoLength:
            fnWrite(answer.body);
            fnEnd();
            break;
        case Send::Truncate:
        case Send::Half: {
            // Half takes half the body as it goes out, compressed or not, so 1001 bytes give 500.
            // Chunks are cut mid-way, so no last chunk is sent. m_fBusy is never cleared, so later
            // requests on this connection go unanswered.
            const qint64 i64Sent = answer.send == Send::Half ? answer.body.size() / 2 : answer.i64Sent;
            m_pSocket->write(fChunked ? Chunks(answer.body, i64Sent) : answer.body.left(i64Sent));
            m_fBusy = true;
            QTimer::singleShot(answer.intDripMs, this, &Connection::Finish);
            break;
        }
        // Writes its part and then stays busy, with no end and no timer.
        case Send::Stall:
            fnWrite(answer.body.left(answer.i64Sent));
            m_fBusy = true;
            break;
        // Each tick writes the next i64Sent bytes. A 10-byte body with i64Sent 4 goes as 4, 4 and
        // 2, since mid stops at the end. m_i64Dripped then reaches 12, the end is sent and waiting
        // requests are taken up. The lambda keeps its own copy of answer after Reply returns.
        case Send::Drip: {
            m_fBusy = true;
            m_i64Dripped = 0;
            auto* pTimer = new QTimer(this);
            pTimer->setInterval(answer.intDripMs);
            connect(pTimer, &QTimer::timeout, this, [this, pTimer, answer, fnWrite, fnEnd] {
                fnWrite(answer.body.mid(m_i64Dripped, answer.i64Sent));
                m_i64Dripped += answer.i64Sent;
                if (m_i64Dripped < answer.body.size())
                    return;
                pTimer->deleteLater();
                m_fBusy = false;
                fnEnd();
                OnRead();
            });
            pTimer->start();
            break;
        }
        case Send::Stream: {
            m_fBusy = true;
            m_i64Dripped = 0;
            const qint64 i64Announced = answer.i64Length >= 0 ? answer.i64Length : answer.body.size();
            auto* pStream = new QObject(this);
            // True once the answer is done.
            const auto fnMore = [this, pStream, answer, fnWrite, fLength, i64Announced] {
                // Writes whole bodies, with the last one cut to what is left: a 1000-byte body and
                // i64Sent 2500 give 1000, 1000 and 500. Writing pauses while 4 bodies' worth waits
                // in the socket and resumes on bytesWritten. The answer counts as done only with a
                // Content-Length equal to what was sent; otherwise it stays silent and busy, as
                // Stall does.
                while (m_i64Dripped < answer.i64Sent && m_pSocket->bytesToWrite() < 4 * answer.body.size()) {
                    const QByteArray bytes = answer.body.left(answer.i64Sent - m_i64Dripped);
                    fnWrite(bytes);
                    m_i64Dripped += bytes.size();
                }
                if (!fLength || m_i64Dripped != i64Announced)
                    return false;
                // Drops only the bytesWritten hook made for pStream. deleteLater is used because
                // this runs inside that hook's own slot.
                m_pSocket->disconnect(pStream);
                pStream->deleteLater();
                m_fBusy = false;
                return true;
            };
            connect(m_pSocket, &QTcpSocket::bytesWritten, pStream, [this, fnMore] {
                if (fnMore())
                    OnRead();
            });
            // Makes the first fill at once; later fills come from bytesWritten.
            fnMore();
            break;
        }
        }
    }

    // Ends the connection once the answer is all written. Our side closes
    // while we still read: closing with unread data would reset the
    // connection, which a client may take for a failure and retry.
    void Finish()
    {
        // Sets busy from here on, so nothing more is answered. Half-closing waits until Qt's write
        // buffer is empty, checking again at each bytesWritten. Reading goes on, and the socket
        // goes once the peer disconnects.
        m_fBusy = true;
        const auto shutDown = [this] {
            if (m_pSocket->bytesToWrite() == 0)
                ::shutdown(int(m_pSocket->socketDescriptor()), SHUT_WR);
        };
        connect(m_pSocket, &QTcpSocket::bytesWritten, this, shutDown);
        shutDown();
    }

    QTcpSocket* m_pSocket;
    // Refers to the State object that the Thread's shared_ptr keeps alive while the loop runs.
    TestHttpServer::State& m_state;
    QByteArray m_buffer;
    bool m_fBusy = false; // answering, or closing: further requests wait, or are never answered
    // Counts the bytes sent so far by Drip or Stream, and is reset when each of them starts.
    qint64 m_i64Dripped = 0;
};

} // namespace

// The server is made inside the thread, so its sockets live there.
class TestHttpServer::Thread : public QThread {
public:
    // Shares State with the server object, so State stays alive while connections use it.
    explicit Thread(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    QSemaphore ready;

protected:
    // The server lives on run's stack. Sockets from nextPendingConnection are its children, and
    // each Connection is a child of its socket, so all of them go when exec returns.
    void run() override
    {
        QTcpServer server;
        State& state = *m_state;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* pSocket = server.nextPendingConnection())
                new Connection(pSocket, state);
        });
        // If listen fails, port stays 0, but ready is still released so the constructor does not
        // wait forever.
        if (server.listen(QHostAddress::LocalHost, 0))
            state.port = server.serverPort();
        ready.release();
        exec();
    }

private:
    std::shared_ptr<State> m_state;
};

// Returns only after run has tried to listen, so Port and Url are usable at once.
TestHttpServer::TestHttpServer() : m_state(std::make_shared<State>()), m_thread(std::make_unique<Thread>(m_state))
{
    m_thread->start();
    m_thread->ready.acquire();
}

// quit ends the event loop and wait joins the thread, both before m_state's share is released.
TestHttpServer::~TestHttpServer()
{
    m_thread->quit();
    m_thread->wait();
}

quint16 TestHttpServer::Port() const
{
    // Read without the mutex, because the semaphore orders it after the write in run.
    return m_state->port;
}

QString TestHttpServer::Url(const QString& strPath) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(Port()) + strPath;
}

// Replaces any earlier answer for the path. The key must equal Request::path, query included.
void TestHttpServer::Set(const QByteArray& path, const Answer& answer)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->answers.insert(path, answer);
}

void TestHttpServer::Serve(const QByteArray& path, const QByteArray& body)
{
    // Answers with status 200, a Content-Length and the whole body.
    ServeAs(path, body, Send::Whole);
}

void TestHttpServer::ServeAs(const QByteArray& path, const QByteArray& body, Send send, qint64 i64Sent, int intDripMs)
{
    Answer answer;
    answer.body = body;
    answer.send = send;
    answer.i64Sent = i64Sent;
    answer.intDripMs = intDripMs;
    Set(path, answer);
}

void TestHttpServer::Status(const QByteArray& path, int intStatus, const QByteArray& body)
{
    Answer answer;
    answer.intStatus = intStatus;
    answer.body = body;
    Set(path, answer);
}

// Answers with an empty body and a Location header.
void TestHttpServer::Redirect(const QByteArray& path, const QByteArray& location, int intStatus)
{
    Answer answer;
    answer.intStatus = intStatus;
    answer.location = location;
    Set(path, answer);
}

QList<TestHttpServer::Request> TestHttpServer::Requests() const
{
    QMutexLocker lock(&m_state->mutex);
    // Returns a copy taken under the lock.
    return m_state->requests;
}

QList<QByteArray> TestHttpServer::Paths(qsizetype from) const
{
    QList<QByteArray> paths;
    const QList<Request> requests = Requests();
    // A from at or past the end gives an empty list.
    for (qsizetype i = from; i < requests.size(); ++i)
        paths.append(requests[i].path);
    return paths;
}

QList<QByteArray> WithoutResends(QList<QByteArray> paths, const QList<QByteArray>& expected,
                                 const QList<QByteArray>& resendable, bool fMayResend)
{
    // Example: paths /a /x /b /b /b, expected /a /b, resendable /x, fMayResend true. removeIf
    // drops /x. The loop then drops trailing /b entries while more paths than expected remain,
    // leaving /a /b. At most three are dropped, and none when expected is empty.
    paths.removeIf([&](const QByteArray& path) { return resendable.contains(path) && !expected.contains(path); });
    for (int i = 0; i < 3 && fMayResend && paths.size() > expected.size() && !expected.isEmpty() &&
                    paths.last() == expected.last();
         ++i)
        paths.removeLast();
    return paths;
}

// Without SO_REUSEADDR: a server's listen, which sets it, cannot share the port.
TestHttpServer::ClosedPort::ClosedPort() : m_pSocket(std::make_unique<QTcpSocket>())
{
    // The socket is bound but never listens, so connections to this port are refused while the
    // object lives.
    m_pSocket->bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress);
}

TestHttpServer::ClosedPort::~ClosedPort() = default;

quint16 TestHttpServer::ClosedPort::Port() const
{
    // Returns 0 when the bind did not succeed.
    return m_pSocket->localPort();
}

} // namespace testing_support
