/*
 * Tests the thread pool's rule for its worker count, and checks that a single worker starts queued
 * tasks in the order they were submitted. The worker skips a null task and keeps running after a
 * task throws.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/thread_pool.h"

// The requested count is clamped to the range 4 to 8: 0, 1 and 2 give 4, 6 stays 6, and 16 gives
// 8.
TEST(ThreadPool, WorkerCountStaysBetweenFourAndEight) {
    EXPECT_EQ(ThreadPool::WorkerCountFor(0), 4u);
    EXPECT_EQ(ThreadPool::WorkerCountFor(1), 4u);
    EXPECT_EQ(ThreadPool::WorkerCountFor(2), 4u);
    EXPECT_EQ(ThreadPool::WorkerCountFor(6), 6u);
    EXPECT_EQ(ThreadPool::WorkerCountFor(8), 8u);
    EXPECT_EQ(ThreadPool::WorkerCountFor(16), 8u);
}

TEST(ThreadPool, QueuedTasksStartInOrderAndSurviveExceptions) {
    // One worker makes the start order observable; the pool is never destroyed, like the shared one.
    auto* pool = new ThreadPool(1);
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> order;
    pool->Enqueue(nullptr);  // ignored
    // This task throws, and the five tasks after it must still run, so an exception does not stop
    // the worker.
    pool->Enqueue([] { throw std::runtime_error("lost"); });
    for (int i = 0; i < 5; ++i) {
        pool->Enqueue([&, i] {
            std::lock_guard<std::mutex> lock(m);
            order.push_back(i);
            cv.notify_all();
        });
    }
    std::unique_lock<std::mutex> lock(m);
    // The predicate guards against spurious wakeups. A false return after ten seconds fails the
    // test instead of hanging it.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return order.size() == 5; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}
