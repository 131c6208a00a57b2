#pragma once
// Shared helpers of the boards client tests: replies built as the transport would build them, callback
// capture, a client whose every service family points at one loopback server, and fixture files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/boards/board_parsers.h"
#include "core/api_client.h"
#include "core/api_response.h"
#include "core/endpoints.h"
#include "support/inbox.h"
#include "support/loopback_server.h"
#include "support/replies.h"

namespace boards_test {

// The ApiResponse that the request roads make of this exchange.
inline ApiResponse Reply(const std::string& body, int status = 200) { return ParsedReply(status, body); }

inline ApiResponse TransportFailure(const std::string& error = kHttpErrSend) {
    return ParsedTransportFailure(error);
}

inline std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(KQ_TEST_DATA_DIR) + "/boards/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << name;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What one callback call delivered, and on which thread.
template <class T>
struct Delivery {
    std::vector<T> items;
    std::string error;
    std::thread::id thread;
    int calls = 0;
};

using Lines = Delivery<std::string>;

// A callback that records into a Delivery (synchronous parser tests).
template <class T>
auto Into(Delivery<T>& d) {
    return [&d](const std::vector<T>& items, const std::string& error) {
        d.items = items;
        d.error = error;
        d.thread = std::this_thread::get_id();
        ++d.calls;
    };
}

// Runs a lines parser over one reply and returns what it delivered.
template <class Parse>
Lines ParseLinesOf(Parse parse, const ApiResponse& response) {
    Lines d;
    parse(response, Into(d));
    EXPECT_EQ(d.calls, 1);
    return d;
}

// A client whose service families all point at one plain-HTTP loopback server.
class BoardServerTest : public ::testing::Test {
protected:
    BoardServerTest() {
        for (const char* family : {service::kApi, service::kApi443, service::kSinaFinanceApi, service::kSinaMoneyFlow,
                                   service::kThsOpen, service::kThsMarket})
            config.Point(family, server);
    }

    // A callback that posts its delivery to the inbox, for asynchronous calls.
    template <class T>
    auto To(Inbox<Delivery<T>>& inbox) {
        return [&inbox](const std::vector<T>& items, const std::string& error) {
            Delivery<T> d;
            d.items = items;
            d.error = error;
            d.thread = std::this_thread::get_id();
            d.calls = 1;
            inbox.Put(std::move(d));
        };
    }

    // The one delivery of an asynchronous call.
    template <class T>
    Delivery<T> Await(Inbox<Delivery<T>>& inbox) {
        EXPECT_TRUE(inbox.WaitFor(1)) << "no callback";
        return inbox.Count() ? inbox.At(0) : Delivery<T>();
    }

    RecordedRequest OnlyRequest() {
        EXPECT_TRUE(server.WaitForRequests(1));
        auto requests = server.Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? RecordedRequest() : requests.front();
    }

    LoopbackServer server;
    ScopedConfig config;
    ApiClient client;  // declared last: destroyed first, after its tasks are done
};

}  // namespace boards_test
