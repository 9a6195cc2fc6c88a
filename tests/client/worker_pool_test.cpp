// The worker pool of batch and fit_many: every thread runs its task once, all
// at the same time, and the pool tells when they have returned.
#include "worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>

namespace {

using kelvra_client::Worker_Pool;

TEST(WorkerPool, EveryThreadRunsTheTaskOnceAtTheSameTime) {
    constexpr unsigned kThreads = 4;
    std::mutex mutex;
    std::condition_variable changed;
    unsigned arrived = 0;
    bool release = false;
    std::set<std::thread::id> ran_on;
    {
        Worker_Pool pool(kThreads, [&] {
            std::unique_lock<std::mutex> lock(mutex);
            ran_on.insert(std::this_thread::get_id());
            ++arrived;
            changed.notify_all();
            // Every task waits for the others: only threads running at once get past.
            changed.wait(lock, [&] { return release; });
        });
        ASSERT_EQ(pool.size(), kThreads);
        {
            std::unique_lock<std::mutex> lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30),
                                         [&] { return arrived == kThreads; }));
        }
        EXPECT_FALSE(pool.wait_for(std::chrono::milliseconds(20)));  // all still held
        {
            std::lock_guard<std::mutex> lock(mutex);
            release = true;
        }
        changed.notify_all();
        EXPECT_TRUE(pool.wait_for(std::chrono::seconds(30)));
    }
    EXPECT_EQ(arrived, kThreads);
    EXPECT_EQ(ran_on.size(), kThreads);
    EXPECT_EQ(ran_on.count(std::this_thread::get_id()), 0u);
}

TEST(WorkerPool, NoThreadsAskedForRunsNothing) {
    std::atomic<int> runs{0};
    Worker_Pool pool(0, [&] { ++runs; });
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_TRUE(pool.wait_for(std::chrono::milliseconds(0)));
    pool.join();
    EXPECT_EQ(runs, 0);
}

TEST(WorkerPool, CountIsTheAskedOneOrOnePerHardwareThread) {
    EXPECT_EQ(kelvra_client::worker_count(3), 3u);
    EXPECT_EQ(kelvra_client::worker_count(1), 1u);
    EXPECT_EQ(kelvra_client::worker_count(0), std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
