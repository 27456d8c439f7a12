#include "IconReader.h"

#include "Spawn.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

IconReader::IconReader(const IconReaderOptions& options)
    : m_strProgram(options.strProgram), m_fPidFds(options.fPidFds), m_startPause(options.startPause)
{
    m_deadline.setSingleShot(true);
    // A coarse timer may fire 5 % early: the deadline is a promise.
    m_deadline.setTimerType(Qt::PreciseTimer);
    m_deadline.setInterval(options.deadline);
    QObject::connect(&m_deadline, &QTimer::timeout, &m_receiver, [this] {
        if (m_fReady)
            Fail();
        else
            StartFailed(QStringLiteral("it was not ready within %1 ms").arg(m_deadline.interval()));
    });
    m_idle.setSingleShot(true);
    m_idle.setInterval(options.idle);
    QObject::connect(&m_idle, &QTimer::timeout, &m_receiver, [this] { Stop(); });
}

IconReader::~IconReader()
{
    Stop();
}

void IconReader::Ask(const iconreader::Request& request, Done fnDone)
{
    m_queue.push_back({request, std::move(fnDone)});
    QMetaObject::invokeMethod(&m_receiver, [this] { SendNext(); }, Qt::QueuedConnection);
}

void IconReader::DropQueued()
{
    std::deque<Pending> dropped;
    dropped.swap(m_queue);
    QMetaObject::invokeMethod(
        &m_receiver,
        [dropped = std::move(dropped)] {
            for (const Pending& pending : dropped)
                pending.fnDone({}, Outcome::Failed);
        },
        Qt::QueuedConnection);
}

void IconReader::SendNext()
{
    if (m_pCurrent || m_queue.empty())
        return;
    m_idle.stop();
    m_pCurrent = std::make_unique<Pending>(std::move(m_queue.front()));
    m_queue.pop_front();
    const QByteArray bytes = iconreader::EncodeRequest(m_pCurrent->request);
    if (bytes.isEmpty()) {
        Finish({}, Outcome::Read);
        return;
    }
    if (m_fd < 0 && (!m_nextStart.hasExpired() || !Start())) {
        Finish({}, Outcome::NotStarted);
        return;
    }
    m_pParser = std::make_unique<iconreader::AnswerParser>(m_pCurrent->request.sizes);
    m_deadline.start();
    // The reader reads one request at a time and answers it before the next
    // is sent, so the socket's buffer takes the whole of this one.
    if (::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT) != bytes.size()) {
        // A reader that ended before it said it is up is no picture's verdict.
        if (m_fReady)
            Fail();
        else
            StartFailed(QStringLiteral("it ended at once"));
    }
}

bool IconReader::Start()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        NoteStartFailure(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Made before fork: nothing may allocate between fork and exec.
    const spawn::Argv argv({m_strProgram, QString::number(::getpid())});
    pid_t pid = -1;
    const int err = spawn::ForkWithErrorPipe(
        [&](int errFd) {
            // Its standard input and output are its end of the socket; every
            // other descriptor but standard error is closed.
            if (::dup2(fds[1], STDIN_FILENO) < 0 || ::dup2(fds[1], STDOUT_FILENO) < 0)
                _exit(127);
            spawn::ExecFileOrReport(argv, errFd);
        },
        &pid);
    ::close(fds[1]);
    if (err != 0) {
        if (pid > 0)
            spawn::WaitFor(pid, nullptr);
        ::close(fds[0]);
        NoteStartFailure(QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    m_fd = fds[0];
    m_fReady = false;
    m_child = {pid, m_fPidFds ? PidFdOpen(pid) : -1};
    m_pNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, &m_receiver, [this] { Readable(); });
    return true;
}

void IconReader::Readable()
{
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0 && !m_fReady) {
            StartFailed(QStringLiteral("it ended at once"));
            return;
        }
        // The reader ended, or spoke unasked.
        if (got <= 0 || !m_pParser) {
            Fail();
            return;
        }
        QByteArrayView bytes(buffer, got);
        if (!m_fReady) {
            // Its first byte says it is up: what fails after is the picture's.
            if (bytes.front() != iconreader::kReady) {
                Fail();
                return;
            }
            m_fReady = true;
            m_strStartError.clear();
            bytes = bytes.sliced(1);
            if (bytes.isEmpty())
                continue;
        }
        switch (m_pParser->Feed(bytes)) {
        case iconreader::AnswerParser::State::Incomplete:
            continue;
        case iconreader::AnswerParser::State::Done:
            Finish(m_pParser->Images(), Outcome::Read);
            return;
        case iconreader::AnswerParser::State::Malformed:
            Fail();
            return;
        }
    }
}

void IconReader::Finish(QList<QImage> images, Outcome outcome)
{
    m_deadline.stop();
    m_pParser.reset();
    const std::unique_ptr<Pending> pDone = std::move(m_pCurrent);
    if (m_queue.empty() && m_fd >= 0)
        m_idle.start();
    else
        QMetaObject::invokeMethod(&m_receiver, [this] { SendNext(); }, Qt::QueuedConnection);
    pDone->fnDone(images, outcome);
}

// The picture shows no icon; the next one gets a fresh reader.
void IconReader::Fail()
{
    Stop();
    if (m_pCurrent)
        Finish({}, Outcome::Failed);
}

// No picture's fault: none is started for a while, and what is asked
// meanwhile stays unknown.
void IconReader::StartFailed(const QString& strWhy)
{
    Stop();
    NoteStartFailure(strWhy);
    if (m_pCurrent)
        Finish({}, Outcome::NotStarted);
}

void IconReader::NoteStartFailure(const QString& strWhy)
{
    m_strStartError = strWhy;
    m_nextStart.setRemainingTime(m_startPause);
}

void IconReader::Stop()
{
    m_idle.stop();
    m_deadline.stop();
    if (m_fd < 0)
        return;
    m_pNotifier.reset();
    ::close(m_fd);
    m_fd = -1;
    m_fReady = false;
    ::kill(m_child.pid, SIGKILL);
    m_reaper.Adopt(m_child);
    m_child = {};
}

} // namespace platform
