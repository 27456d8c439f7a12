// The worker that reads for the program: what it hands back runs on the
// owner's thread, in order, and an owner that goes stops the running job and
// waits for it, so no thread of the worker outlives it.
#include "Waits.h"

#include "platform/BackgroundWorker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <memory>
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
            worker.Post([&, i](std::stop_token) -> BackgroundWorker::HandBack {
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

TEST(BackgroundWorker, AnOwnerThatGoesStopsTheRunningJobWaitsForItAndDropsTheRest)
{
    std::atomic<bool> fStarted{false};
    std::atomic<bool> fFinished{false};
    std::atomic<int> intLaterJobs{0};
    bool fHandedBack = false;
    auto pWorker = std::make_unique<BackgroundWorker>();
    // A job that would run for good unless told to stop.
    pWorker->Post([&](std::stop_token stop) -> BackgroundWorker::HandBack {
        fStarted = true;
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fFinished = true;
        return [&] { fHandedBack = true; };
    });
    for (int i = 0; i < 2; ++i) {
        pWorker->Post([&](std::stop_token) -> BackgroundWorker::HandBack {
            ++intLaterJobs;
            return {};
        });
    }
    ASSERT_TRUE(WaitUntil([&] { return fStarted.load(); }));

    pWorker.reset();
    EXPECT_TRUE(fFinished.load());
    QCoreApplication::processEvents();
    EXPECT_EQ(intLaterJobs.load(), 0);
    EXPECT_FALSE(fHandedBack);
}
