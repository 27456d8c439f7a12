#include "platform/BackgroundWorker.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {
namespace {
std::atomic<int> s_intThreads{0};
} // namespace

struct BackgroundWorker::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    QObject* pReceiver = nullptr;
    bool fBusy = false;
    bool fGone = false;
};

void BackgroundWorker::RunJobs(std::shared_ptr<State> state)
{
    for (;;) {
        Job fnJob;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->fGone || !state->jobs.empty(); });
            if (state->fGone)
                break;
            fnJob = std::move(state->jobs.front());
            state->jobs.pop_front();
            state->fBusy = true;
        }
        HandBack fnBack;
        try {
            fnBack = fnJob();
        } catch (...) {
            // A job reports its own errors through what it hands back.
        }
        fnJob = nullptr;
        {
            // Posted under the lock: the receiver cannot go meanwhile, and
            // its destruction removes what was posted before.
            std::lock_guard lock(state->mutex);
            state->fBusy = false;
            if (!state->fGone && fnBack)
                QMetaObject::invokeMethod(state->pReceiver, std::move(fnBack), Qt::QueuedConnection);
        }
        // Dropped here, on this thread, when the worker has gone.
        fnBack = nullptr;
    }
    state.reset();
    --s_intThreads;
}

BackgroundWorker::BackgroundWorker()
    : m_state(std::make_shared<State>())
{
    m_state->pReceiver = &m_receiver;
}

BackgroundWorker::~BackgroundWorker()
{
    bool fBusy = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->fGone = true;
        m_state->jobs.clear();
        fBusy = m_state->fBusy;
    }
    m_state->wake.notify_all();
    if (!m_thread.joinable())
        return;
    // An idle thread ends at once; a running job is not waited for.
    if (fBusy)
        m_thread.detach();
    else
        m_thread.join();
}

void BackgroundWorker::Post(Job fnJob)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(std::move(fnJob));
    }
    if (!m_thread.joinable()) {
        ++s_intThreads;
        try {
            m_thread = std::thread(RunJobs, m_state);
        } catch (...) {
            --s_intThreads;
            throw;
        }
    }
    m_state->wake.notify_one();
}

int BackgroundWorker::ThreadsRunning()
{
    return s_intThreads.load();
}

} // namespace platform
