#pragma once
// Collects the replies an asynchronous account call delivers on worker threads, for the test thread.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/api_client.h"

template <typename T>
class Collected {
public:
    void Add(T value) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->values.push_back(std::move(value));
        state->cv.notify_all();
    }
    // The first value, waiting up to ten seconds; a failed test and a default value on time-out.
    T First() {
        std::unique_lock<std::mutex> lock(state->mutex);
        if (!state->cv.wait_for(lock, std::chrono::seconds(10), [&] { return !state->values.empty(); })) {
            ADD_FAILURE() << "no reply arrived";
            return T{};
        }
        return state->values.front();
    }
    // The first n values, waiting up to ten seconds for them.
    std::vector<T> WaitFor(size_t n) {
        std::unique_lock<std::mutex> lock(state->mutex);
        if (!state->cv.wait_for(lock, std::chrono::seconds(10), [&] { return state->values.size() >= n; }))
            ADD_FAILURE() << "only " << state->values.size() << " of " << n << " replies arrived";
        return state->values;
    }
    std::vector<T> All() {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->values;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        std::vector<T> values;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

struct Replies : Collected<ApiResponse> {
    ApiClient::JsonCallback Callback() {
        return [self = *this](const ApiResponse& r) mutable { self.Add(r); };
    }
};

struct ExistsAnswer {
    bool exists = false;
    std::string error = "<no answer>";
};

struct ExistsReplies : Collected<ExistsAnswer> {
    ApiClient::WatchExistsCallback Callback() {
        return [self = *this](bool exists, const std::string& error) mutable { self.Add({exists, error}); };
    }
};

// Records what the client reports as the server status.
struct StatusLog {
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::pair<bool, std::string>>> events =
        std::make_shared<std::vector<std::pair<bool, std::string>>>();
    void Attach(ApiClient& client) {
        client.SetStatusListener([m = mutex, e = events](bool online, const std::string& text) {
            std::lock_guard<std::mutex> lock(*m);
            e->emplace_back(online, text);
        });
    }
    std::vector<std::pair<bool, std::string>> Events() const {
        std::lock_guard<std::mutex> lock(*mutex);
        return *events;
    }
};

// Text of a member of the reply's root object; "<missing>" when it is not a string.
inline std::string RootText(const ApiResponse& r, const char* key) {
    if (!r.json || !r.json->IsObject()) return "<no object>";
    auto m = r.json->FindMember(key);
    if (m == r.json->MemberEnd() || !m->value.IsString()) return "<missing>";
    return std::string(m->value.GetString(), m->value.GetStringLength());
}
