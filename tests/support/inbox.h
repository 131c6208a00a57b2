#pragma once
// Collects values that callbacks deliver on worker threads, and lets a test wait for them.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>
#include "support/time_budget.h"

template <class T>
class Inbox {
public:
    void Put(T value) {
        // Notified under the lock: a waiter that returns may destroy the inbox at once, so the
        // condition variable must not be touched after the mutex is released.
        std::lock_guard<std::mutex> lock(mutex);
        items.push_back(std::move(value));
        cv.notify_all();
    }
    // Waits until at least n values arrived; false on time-out.
    bool WaitFor(size_t n, std::chrono::milliseconds timeout = TestBudget(std::chrono::milliseconds(20000))) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, timeout, [&] { return items.size() >= n; });
    }
    std::vector<T> Items() const {
        std::lock_guard<std::mutex> lock(mutex);
        return items;
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex);
        return items.size();
    }
    // The value at index i; call after WaitFor succeeded.
    T At(size_t i) const {
        std::lock_guard<std::mutex> lock(mutex);
        return items.at(i);
    }

private:
    mutable std::mutex mutex;
    std::condition_variable cv;
    std::vector<T> items;
};
