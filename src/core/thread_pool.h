#pragma once
// The process-wide pool of worker threads that runs every exchange and parse, away from the GUI thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ThreadPool {
public:
    // Worker count for a reported number of hardware threads: 4 to 8 whatever the machine.
    static unsigned WorkerCountFor(unsigned hardwareThreads);

    explicit ThreadPool(unsigned workers = WorkerCountFor(std::thread::hardware_concurrency()));
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void Enqueue(std::function<void()> task);
    size_t WorkerCount() const { return workers.size(); }

    // The one pool of the process, created on first use and never destroyed.
    static ThreadPool& Shared();

private:
    [[noreturn]] void WorkerLoop();

    std::mutex mutex;
    std::condition_variable condition;
    std::deque<std::function<void()>> queue;
    std::vector<std::thread> workers;
};
