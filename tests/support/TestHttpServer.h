// A small HTTP server for download tests: it runs on its own thread on
// 127.0.0.1 with a free port, answers each path as told and records every
// request. Connections stay open, as HTTP/1.1 servers keep them, unless an
// answer is cut or ends with the connection.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QTcpSocket;

namespace testing_support {

class TestHttpServer {
public:
    // How the body's end is told.
    enum class Framing {
        Length,            // a Content-Length
        Chunked,           // chunks of at most 1 KiB and an empty last one, without a length
        ChunkedWithLength, // chunks, with a Content-Length too
        Close,             // neither: the connection closes after the body
        Headers,           // only the header lines given tell it; the connection stays open
    };

    // How the body goes out.
    enum class Send {
        Whole,    // at once
        NoLength, // at once, in chunks, without a length
        Truncate, // i64Sent bytes of the body in its framing (the last chunk never sent), the connection
                  // closed intDripMs later
        Half,     // as Truncate, with half the bytes that go out (compressed or not)
        Stall,    // i64Sent bytes sent, then nothing while the client waits
        Drip,     // i64Sent bytes every intDripMs
        Stream,   // i64Sent bytes, the body over and over, as fast as the client reads them (a few bodies in
                  // memory, whatever the size); done when they are the length announced, else silent as Stall
    };

    struct Answer {
        int intStatus = 200;
        QByteArray body;
        QByteArray location; // the Location header of a redirect
        Send send = Send::Whole;
        qint64 i64Length = -1; // the length announced; -1: the body's own
        Framing framing = Framing::Length;
        qint64 i64Sent = 0;    // see Send
        int intDripMs = 0;
        // "gzip": the body goes out compressed, with this Content-Encoding,
        // when the request's Accept-Encoding names it, as web servers do;
        // with fEncodeAlways whatever the request asks.
        QByteArray encoding;
        bool fEncodeAlways = false;
        // Header lines sent as they are, after those above: a second length,
        // a range, a transfer coding.
        QList<QByteArray> headers;
    };

    struct Request {
        QByteArray method;
        QByteArray target; // as sent: a path, or a whole address when sent to a proxy
        QByteArray path;   // with its query
        QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    };

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    quint16 Port() const;
    // "http://127.0.0.1:<port>" followed by strPath.
    QString Url(const QString& strPath) const;

    // Unknown paths get 404 with a short page.
    void Set(const QByteArray& path, const Answer& answer);
    void Serve(const QByteArray& path, const QByteArray& body);
    void ServeAs(const QByteArray& path, const QByteArray& body, Send send, qint64 i64Sent = 0, int intDripMs = 0);
    void Status(const QByteArray& path, int intStatus, const QByteArray& body);
    void Redirect(const QByteArray& path, const QByteArray& location, int intStatus = 302);

    QList<Request> Requests() const;
    // The paths asked for, from the request of that index on.
    QList<QByteArray> Paths(qsizetype from = 0) const;

    // The body as a gzip member.
    static QByteArray Gzip(const QByteArray& body);

    // A port of 127.0.0.1 where nothing listens, the holder's own while it
    // lives: bound and never listened on, so no other server (another test
    // run's) can take it and answer there.
    class ClosedPort {
    public:
        ClosedPort();
        ~ClosedPort();
        ClosedPort(const ClosedPort&) = delete;
        ClosedPort& operator=(const ClosedPort&) = delete;
        quint16 Port() const;

    private:
        std::unique_ptr<QTcpSocket> m_pSocket;
    };

    struct State;

private:
    std::shared_ptr<State> m_state;
    class Thread;
    std::unique_ptr<Thread> m_thread;
};

// The paths a table's case asked for, without the requests that HTTP lets Qt
// send again after a connection closed early (up to three times): a late
// resend of an earlier case's path of resendable that this case does not ask
// for, and, with fMayResend, repeats of the case's own last path beyond expected.
QList<QByteArray> WithoutResends(QList<QByteArray> paths, const QList<QByteArray>& expected,
                                 const QList<QByteArray>& resendable, bool fMayResend);

} // namespace testing_support
