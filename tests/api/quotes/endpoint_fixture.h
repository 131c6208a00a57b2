#pragma once
// A client whose service families all point at loopback servers: the service's API server and the
// outside Sina services over HTTPS (trusted test CA), the Tencent quote text over plain HTTP, the
// Tencent simple-quote service over HTTPS.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/api_client.h"
#include "core/endpoints.h"
#include "quote_test_support.h"
#include "support/inbox.h"
#include "support/loopback_server.h"

namespace quotetest {

using StatusEvent = std::pair<bool, std::string>;

// One delivery of a callback taking a value and an error text, with the thread it came on.
template <class T>
struct Delivered {
    T value{};
    std::string error;
    std::thread::id thread;
};

template <class T>
struct Collector {
    Inbox<Delivered<T>> inbox;
    auto Callback() {
        return [this](const T& value, const std::string& error) {
            inbox.Put(Delivered<T>{value, error, std::this_thread::get_id()});
        };
    }
    // The one delivery; fails the test when none came or a second one followed.
    Delivered<T> One() {
        EXPECT_TRUE(inbox.WaitFor(1));
        EXPECT_FALSE(inbox.WaitFor(2, std::chrono::milliseconds(50)));
        return inbox.Count() ? inbox.At(0) : Delivered<T>{};
    }
    // A delivery that must already have happened, before the call returned.
    Delivered<T> Immediate() {
        EXPECT_EQ(inbox.Count(), 1u);
        return inbox.Count() ? inbox.At(0) : Delivered<T>{};
    }
};

using RowsCollector = Collector<std::vector<QuoteDetailRow>>;

inline StockItem Item(const std::string& market, const std::string& code, const std::string& name = {}) {
    StockItem item;
    item.name = name;
    item.code = code;
    item.market = market;
    return item;
}

class QuoteEndpointTest : public ::testing::Test {
protected:
    QuoteEndpointTest() {
        config.Point(service::kApi, api)
            .Point(service::kTencentQuote, tencent)
            .Point(service::kSinaQuote, sina)
            .Point(service::kTencentSimple, tencentSimple);
        client.SetStatusListener([this](bool online, const std::string& text) { status.Put({online, text}); });
    }
    ~QuoteEndpointTest() override { client.SetStatusListener(nullptr); }

    // Every request the four servers saw, as "server target", in arrival order per server.
    std::vector<std::string> Targets() const {
        std::vector<std::string> all;
        auto add = [&](const char* name, const LoopbackServer& s) {
            for (const auto& r : s.Requests()) all.push_back(std::string(name) + " " + r.method + " " + r.target);
        };
        add("api", api);
        add("tencent", tencent);
        add("sina", sina);
        add("simple", tencentSimple);
        return all;
    }
    size_t RequestTotal() const {
        return api.RequestCount() + tencent.RequestCount() + sina.RequestCount() + tencentSimple.RequestCount();
    }

    LoopbackServer api{LoopbackServer::Tls::Trusted};
    LoopbackServer tencent;
    LoopbackServer sina{LoopbackServer::Tls::Trusted};
    LoopbackServer tencentSimple{LoopbackServer::Tls::Trusted};
    ScopedConfig config;
    Inbox<StatusEvent> status;
    ApiClient client;  // last: destroyed first, after its tasks have drained
};

}  // namespace quotetest
