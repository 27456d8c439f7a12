// The worker that reads for the program: what it hands back runs on the
// owner's thread, in order, and an owner that goes never waits for it.
#include "Waits.h"

#include "platform/BackgroundWorker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using platform::BackgroundWorker;
using testing_support::WaitUntil;

TEST(BackgroundWorker, JobsRunAwayFromTheOwnerAndHandBackToItInOrder)
{
    const std::thread::id owner = std::this_thread::get_id();
    std::atomic<bool> fJobOnOwner{false};
    std::vector<int> handedBack;
    bool fHandBackElsewhere = false;
    {
        BackgroundWorker worker;
        for (int i = 0; i < 5; ++i) {
            worker.Post([&, i]() -> BackgroundWorker::HandBack {
                if (std::this_thread::get_id() == owner)
                    fJobOnOwner = true;
                return [&, i] {
                    fHandBackElsewhere |= std::this_thread::get_id() != owner;
                    handedBack.push_back(i);
                };
            });
        }
        ASSERT_TRUE(WaitUntil([&] { return handedBack.size() == 5; }));
    }
    EXPECT_FALSE(fJobOnOwner.load());
    EXPECT_FALSE(fHandBackElsewhere);
    EXPECT_EQ(handedBack, (std::vector<int>{0, 1, 2, 3, 4}));
}

namespace {

// What the job that is left running shares with the test, owned by both, so
// that it may outlive a test that fails.
struct SlowJob {
    std::mutex mutex;
    std::condition_variable opened;
    bool fOpen = false;
    std::atomic<bool> fStarted{false};
    std::atomic<bool> fFinished{false};
    std::atomic<int> intLaterJobs{0};

    void Open()
    {
        std::lock_guard lock(mutex);
        fOpen = true;
        opened.notify_all();
    }
    // Waits for the test to open the gate; after a minute it goes on, so a
    // worker that waits for it still ends.
    void WaitAtGate()
    {
        std::unique_lock lock(mutex);
        opened.wait_for(lock, std::chrono::minutes(1), [&] { return fOpen; });
    }
};

} // namespace

TEST(BackgroundWorker, AnOwnerThatGoesDropsQueuedJobsAndLeavesTheRunningOneAlone)
{
    const int intThreadsBefore = BackgroundWorker::ThreadsRunning();
    const auto job = std::make_shared<SlowJob>();
    const auto pHandedBack = std::make_shared<std::atomic<bool>>(false);
    auto pWorker = std::make_unique<BackgroundWorker>();
    pWorker->Post([job, pHandedBack]() -> BackgroundWorker::HandBack {
        job->fStarted = true;
        job->WaitAtGate();
        job->fFinished = true;
        return [pHandedBack] { *pHandedBack = true; };
    });
    for (int i = 0; i < 2; ++i) {
        pWorker->Post([job]() -> BackgroundWorker::HandBack {
            ++job->intLaterJobs;
            return {};
        });
    }
    ASSERT_TRUE(WaitUntil([&] { return job->fStarted.load(); }));

    // Returns while the job still waits at its gate.
    pWorker.reset();
    EXPECT_FALSE(job->fFinished.load());
    EXPECT_EQ(BackgroundWorker::ThreadsRunning(), intThreadsBefore + 1);

    job->Open();
    ASSERT_TRUE(WaitUntil([&] { return BackgroundWorker::ThreadsRunning() == intThreadsBefore; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(job->fFinished.load());
    EXPECT_EQ(job->intLaterJobs.load(), 0);
    EXPECT_FALSE(pHandedBack->load());
}
