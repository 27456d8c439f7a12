// A thread of its own for reading that can be slow or hostile (files that
// other programs write), which its owner never waits for.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <thread>

namespace platform {

// Runs jobs one after the other on one thread, started by the first job.
// When the worker is destroyed, jobs still queued are dropped and the one
// that runs is left to finish alone: a job must own everything it touches,
// and what it hands back is then dropped on its thread.
class BackgroundWorker {
public:
    // What a job hands back: run on the thread that made the worker, from
    // its event loop, unless the worker has gone by then.
    using HandBack = std::function<void()>;
    using Job = std::function<HandBack()>;

    BackgroundWorker();
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    void Post(Job fnJob);

    // Worker threads of the process that have not ended, also those whose
    // worker has gone while a job ran. Once every worker has gone, a thread
    // counted here may still be inside the toolkit, whose teardown at exit
    // would pull its libraries from under it.
    static int ThreadsRunning();

private:
    struct State;
    static void RunJobs(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
    // Hand-backs are queued to it, and die with it.
    QObject m_receiver;
};

} // namespace platform
