#pragma once
// Helpers of the history, K-line, list, chip and capital-flow tests: replies as the request runner
// builds them, fixture files, callback collectors and a client pointed at loopback servers.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "core/api_client.h"
#include "core/api_response.h"
#include "core/endpoints.h"
#include "core/records.h"
#include "support/replies.h"
#include "platform/http.h"
#include "support/inbox.h"
#include "support/loopback_server.h"

namespace historytest {

inline ApiResponse Reply(int status, const std::string& body) { return ParsedReply(status, body); }
inline ApiResponse Reply(const std::string& body) { return ParsedReply(200, body); }
inline ApiResponse TransportFailure(const std::string& error) { return ParsedTransportFailure(error); }

// Bytes of a file below tests/data/quotes/history.
inline std::string Fixture(const std::string& name) { return ReadTestDataFile("quotes/history/" + name); }

inline StockItem Item(const std::string& market, const std::string& code, const std::string& name = {}) {
    StockItem item;
    item.name = name;
    item.code = code;
    item.market = market;
    return item;
}

// Every delivery of a callback taking a value and an error text, with the thread it came on.
template <class T>
struct Delivered {
    T value{};
    std::string error;
    std::thread::id thread;
};

// The callbacks share the inbox, so that a delivery arriving after a failed wait still has somewhere to go.
template <class T>
struct Collector {
    std::shared_ptr<Inbox<Delivered<T>>> inbox = std::make_shared<Inbox<Delivered<T>>>();
    auto Callback() {
        return [box = inbox](const T& value, const std::string& error) {
            box->Put(Delivered<T>{value, error, std::this_thread::get_id()});
        };
    }
    // The one delivery; fails the test when none came or a second one followed.
    Delivered<T> One() {
        EXPECT_TRUE(inbox->WaitFor(1));
        EXPECT_FALSE(inbox->WaitFor(2, std::chrono::milliseconds(50)));
        return inbox->Count() ? inbox->At(0) : Delivered<T>{};
    }
    // A delivery that must already have happened, before the call returned.
    Delivered<T> Immediate() {
        EXPECT_EQ(inbox->Count(), 1u);
        return inbox->Count() ? inbox->At(0) : Delivered<T>{};
    }
};

// Calls a reader with a reply and keeps what it delivered, counting the calls.
template <class T>
struct Captured {
    int calls = 0;
    T value{};
    std::string error;
    auto Callback() {
        return [this](const T& v, const std::string& e) {
            ++calls;
            value = v;
            error = e;
        };
    }
};

// A client whose service's API server, Sina chart service and Tencent chart service are loopback
// HTTPS servers trusted through the tests' CA.
class HistoryEndpointTest : public ::testing::Test {
protected:
    HistoryEndpointTest() {
        config.Point(service::kApi, api).Point(service::kSinaQuote, sina).Point(service::kTencentKline, tencent);
    }

    size_t RequestTotal() const { return api.RequestCount() + sina.RequestCount() + tencent.RequestCount(); }

    // The one request a server saw.
    static RecordedRequest OnlyRequest(const LoopbackServer& server) {
        EXPECT_TRUE(server.WaitForRequests(1));
        auto requests = server.Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? RecordedRequest{} : requests[0];
    }

    LoopbackServer api{LoopbackServer::Tls::Trusted};
    LoopbackServer sina{LoopbackServer::Tls::Trusted};
    LoopbackServer tencent{LoopbackServer::Tls::Trusted};
    ScopedConfig config;
    ApiClient client;  // last: destroyed first, after its tasks have drained
};

}  // namespace historytest
