// Hourvane's side of the icon reader: starts hv_icon_reader when a picture
// is first needed, hands it one request at a time and reads its answer from
// the event loop, so the GUI thread never waits for it.
#pragma once

#include "ChildReaper.h"
#include "IconReaderWire.h"

#include "platform/ProgramIcons.h"

#include <QImage>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace platform {

class IconReader {
public:
    enum class Outcome {
        Read,       // the images, or none when the picture has none
        Failed,     // the reader failed on it: deadline, crash, malformed answer
        NotStarted, // no reader could be started (or was ready in time): no verdict
    };
    // The images of a request; none unless it was read.
    using Done = std::function<void(const QList<QImage>&, Outcome)>;

    // options.strProgram names the reader. A reader that cannot start is not
    // started again for options.startPause: requests meanwhile are not started.
    explicit IconReader(const IconReaderOptions& options);
    // Ends the reader by a signal, without waiting for it.
    ~IconReader();
    IconReader(const IconReader&) = delete;
    IconReader& operator=(const IconReader&) = delete;

    // fnDone runs later, from the event loop, never inside Ask.
    void Ask(const iconreader::Request& request, Done fnDone);
    // Answers every request not yet sent as failed, later, from the event loop.
    void DropQueued();
    // False while starts pause after one failed: a request now would not be sent.
    bool Startable() const { return m_fd >= 0 || m_nextStart.hasExpired(); }
    // Why the last start failed; empty once a reader was ready.
    QString StartError() const { return m_strStartError; }

private:
    struct Pending {
        iconreader::Request request;
        Done fnDone;
    };

    void SendNext();
    bool Start();
    void Readable();
    // Takes its images by value: they may be the parser's, which goes.
    void Finish(QList<QImage> images, Outcome outcome);
    void Fail();
    void StartFailed(const QString& strWhy);
    void NoteStartFailure(const QString& strWhy);
    void Stop();

    const QString m_strProgram;
    const bool m_fPidFds;
    const std::chrono::milliseconds m_startPause;
    // No start is tried before it expires.
    QDeadlineTimer m_nextStart{0};
    QString m_strStartError;
    bool m_fReady = false; // the running reader said it is up
    Child m_child;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    std::deque<Pending> m_queue;
    std::unique_ptr<Pending> m_pCurrent;
    std::unique_ptr<iconreader::AnswerParser> m_pParser;
    QTimer m_deadline;
    QTimer m_idle;
    Reaper m_reaper;
    // Calls into the owner are queued to it, and die with it.
    QObject m_receiver;
};

} // namespace platform
