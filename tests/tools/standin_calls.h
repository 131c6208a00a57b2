#pragma once
// A table of client calls against the stand-in service, each of which must answer with data.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/inbox.h"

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
