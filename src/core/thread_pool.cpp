#include "core/thread_pool.h"

unsigned ThreadPool::WorkerCountFor(unsigned hardwareThreads) {
    if (hardwareThreads <= 4) return 4;
    if (hardwareThreads > 8) return 8;
    return hardwareThreads;
}

ThreadPool::ThreadPool(unsigned count) {
    workers.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        workers.emplace_back([this] { WorkerLoop(); });
        // The pool lives until the process ends; its threads are never joined.
        workers.back().detach();
    }
}

ThreadPool& ThreadPool::Shared() {
    static ThreadPool* pool = new ThreadPool();
    return *pool;
}

void ThreadPool::Enqueue(std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(task));
    }
    condition.notify_one();
}

void ThreadPool::WorkerLoop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex);
            condition.wait(lock, [this] { return !queue.empty(); });
            task = std::move(queue.front());
            queue.pop_front();
        }
        try {
            task();
        } catch (...) {
            // A failing task loses only itself; request tasks report their own failures.
        }
    }
}
