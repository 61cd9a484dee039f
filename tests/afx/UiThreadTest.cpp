#include "afx/testing/Testing.h"
#include "afx/UiThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Workers carry calls to the user-interface thread while it lets go of its receiver and takes
// a new one, again and again. Every call either runs once and says so, or does not run and
// says so; none reaches a receiver that is gone (the sanitizer builds catch that) and none
// hangs.
TEST(UiThreadInvoke, RacesADetachSafely)
{
    afx::testing::EnsureApplication();
    std::atomic<bool> stop{false};
    std::atomic<int> reportedRun{0};
    std::atomic<int> actuallyRun{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                if (afx::UiThread::Invoke([&] { actuallyRun.fetch_add(1); })) {
                    reportedRun.fetch_add(1);
                } else {
                    refused.fetch_add(1);
                }
            }
        });
    }
    for (int round = 0; round < 200; ++round) {
        afx::UiThread::Pump();
        afx::UiThread::Detach();
        // Stay detached until a worker has met it: every round is a real race.
        const int before = refused.load();
        while (refused.load() == before) {
            std::this_thread::yield();
        }
        afx::UiThread::Attach();
    }
    stop.store(true);
    // Calls queued since the last attach still need the user-interface thread to run.
    std::atomic<int> joined{0};
    std::thread joiner([&] {
        for (std::thread& worker : workers) {
            worker.join();
        }
        joined.store(1);
    });
    while (joined.load() == 0) {
        afx::UiThread::Pump();
    }
    joiner.join();
    EXPECT_EQ(actuallyRun.load(), reportedRun.load());
    EXPECT_GT(reportedRun.load(), 0);
}

}  // namespace
