/*
 * Runs posted jobs one at a time on one thread, which the first Post starts. Each job's hand-back
 * goes to a receiver object through a queued Qt invocation, so it runs on the receiver's thread.
 * The worker and its thread share the state through a shared_ptr. The destructor requests stop,
 * drops the queued jobs and joins the thread.
 */
#include "platform/BackgroundWorker.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {

struct BackgroundWorker::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::stop_source stop;
    QObject* pReceiver = nullptr;
};

void BackgroundWorker::RunJobs(std::shared_ptr<State> state)
{
    for (;;) {
        Job fnJob;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stop.stop_requested() || !state->jobs.empty(); });
            // Stop is checked before a job is taken, so jobs still queued at stop never run.
            if (state->stop.stop_requested())
                break;
            fnJob = std::move(state->jobs.front());
            state->jobs.pop_front();
        }
        HandBack fnBack;
        try {
            // A throwing job leaves fnBack empty, so nothing is posted for it.
            fnBack = fnJob(state->stop.get_token());
        } catch (...) {
            // A job reports its own errors through what it hands back.
        }
        // The job is destroyed here, outside the lock, on the worker thread.
        fnJob = nullptr;
        {
            // Posted under the lock: the receiver cannot go meanwhile.
            std::lock_guard lock(state->mutex);
            // The destructor sets stop under this same mutex before m_receiver goes. A hand-back
            // is therefore never posted to a destroyed receiver.
            if (!state->stop.stop_requested() && fnBack)
                QMetaObject::invokeMethod(state->pReceiver, std::move(fnBack), Qt::QueuedConnection);
        }
        // Dropped here, on this thread, when the worker has gone.
        fnBack = nullptr;
    }
}

BackgroundWorker::BackgroundWorker()
    : m_state(std::make_shared<State>())
{
    m_state->pReceiver = &m_receiver;
}

BackgroundWorker::~BackgroundWorker()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stop.request_stop();
        // Clearing under the lock destroys the pending jobs on the destructor's thread.
        m_state->jobs.clear();
    }
    m_state->wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundWorker::Post(Job fnJob)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(std::move(fnJob));
    }
    // The thread starts on first use and gets its own copy of the shared state.
    if (!m_thread.joinable())
        m_thread = std::thread(RunJobs, m_state);
    m_state->wake.notify_one();
}

} // namespace platform
