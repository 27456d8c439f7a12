// Hourvane's side of the icon reader: starts hv_icon_reader when a picture
// is first needed, hands it one request at a time and reads its answer from
// the event loop, so the GUI thread never waits for it.
#pragma once

#include "ChildReaper.h"
#include "IconReaderWire.h"

#include <QImage>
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
    // The images of a request; none when there are none, or when the reader
    // failed on it (deadline, crash, malformed answer).
    using Done = std::function<void(const QList<QImage>&)>;

    IconReader(QString strProgram, std::chrono::milliseconds deadline, std::chrono::milliseconds idle);
    // Ends the reader by a signal, without waiting for it.
    ~IconReader();
    IconReader(const IconReader&) = delete;
    IconReader& operator=(const IconReader&) = delete;

    // fnDone runs later, from the event loop, never inside Ask.
    void Ask(const iconreader::Request& request, Done fnDone);

private:
    struct Pending {
        iconreader::Request request;
        Done fnDone;
    };

    void SendNext();
    bool Start();
    void Readable();
    // Takes its images by value: they may be the parser's, which goes.
    void Finish(QList<QImage> images);
    void Fail();
    void Stop();

    const QString m_strProgram;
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
