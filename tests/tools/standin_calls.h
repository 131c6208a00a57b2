#pragma once
// The stand-in service for the client's tests, and tables of calls against it that must answer with data.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/records.h"
#include "standin/standin_server.h"
#include "support/inbox.h"
#include "support/loopback_server.h"

// The stand-in service on loopback, every service family of the client pointed at it and its CA trusted.
class StandinFixture : public ::testing::Test {
protected:
    StandinFixture() : standin(StandinServer::Options{}), trust(standin.caFile()) {
        for (const std::string& family : standin.Families()) config.Set(family, standin.Base(family));
        config.Set("ca_file", standin.caFile());
    }

    StandinServer standin;
    ScopedTrustedCa trust;
    ScopedConfig config;
};

inline StockItem Stock(const std::string& market, const std::string& code) {
    StockItem item;
    item.code = code;
    item.market = market;
    return item;
}

// What one call answered: how many records, and the error text.
struct Outcome {
    size_t count = 0;
    std::string error;
};

// A list callback that puts the size of what it was handed, and the error, into `inbox`.
inline auto CountInto(Inbox<Outcome>& inbox) {
    return [&inbox](const auto& items, const std::string& error) { inbox.Put({items.size(), error}); };
}

struct StandinCall {
    std::string name;
    std::function<void(Inbox<Outcome>&)> start;
};

// Runs the calls one after another; each must answer, without an error, with at least one record.
inline void ExpectEveryCallAnswersWithData(const std::vector<StandinCall>& calls) {
    for (const StandinCall& call : calls) {
        Inbox<Outcome> inbox;
        call.start(inbox);
        ASSERT_TRUE(inbox.WaitFor(1)) << call.name;
        EXPECT_EQ(inbox.At(0).error, "") << call.name;
        EXPECT_GT(inbox.At(0).count, 0u) << call.name;
    }
}
