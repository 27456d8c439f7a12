// A thread of its own for reading that can be slow or hostile (files that
// other programs write). Its jobs must be bounded: the owner waits for the
// running one when it goes.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

namespace platform {

// Runs jobs one after the other on one thread, started by the first job.
// When the worker is destroyed, jobs still queued are dropped, the running
// one is asked to stop through its stop token and waited for, and what it
// hands back is dropped. No image decoding belongs here: that has a process
// of its own (the icon reader).
class BackgroundWorker {
public:
    // What a job hands back: run on the thread that made the worker, from
    // its event loop, unless the worker has gone by then.
    using HandBack = std::function<void()>;
    using Job = std::function<HandBack(std::stop_token)>;

    BackgroundWorker();
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    void Post(Job fnJob);

private:
    struct State;
    static void RunJobs(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
    // Hand-backs are queued to it, and die with it.
    QObject m_receiver;
};

} // namespace platform
