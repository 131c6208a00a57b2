#pragma once
// Holds every worker of the shared pool, so that tasks posted meanwhile stay queued; and, built and let
// go at once, waits until every task that was running has ended.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "core/thread_pool.h"
#include "support/inbox.h"

// A gate that tasks wait at until the test opens it.
class Gate {
public:
    void Wait() {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return open; });
    }
    void Open() {
        {
            std::lock_guard<std::mutex> lock(m);
            open = true;
        }
        cv.notify_all();
    }

private:
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
};

// The blocking tasks share their gate, so it lives until the last of them has left it.
class PoolBlocker {
public:
    PoolBlocker() : state(std::make_shared<State>()) {
        const size_t n = ThreadPool::Shared().WorkerCount();
        for (size_t i = 0; i < n; ++i) {
            ThreadPool::Shared().Enqueue([s = state] {
                s->started.Put(1);
                s->gate.Wait();
            });
        }
        if (!state->started.WaitFor(n)) throw std::runtime_error("pool workers never became free");
    }
    ~PoolBlocker() { state->gate.Open(); }
    void Release() { state->gate.Open(); }

private:
    struct State {
        Gate gate;
        Inbox<int> started;
    };
    std::shared_ptr<State> state;
};

// Returns once every worker has taken a task queued after those running now: the tasks running at
// the call have all ended (tasks queued before it have started, too).
inline void WaitForRunningTasks() { PoolBlocker passed; }
