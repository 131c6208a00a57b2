// FetchTickTrades against a loopback API server.
#include <gtest/gtest.h>

#include "api/quotes/quote_parsers.h"
#include "endpoint_fixture.h"

using namespace quotetest;

namespace {

using TickTradesTest = QuoteEndpointTest;

// Checks that the code is percent-encoded into the path, that lt is added only for a positive
// count, and that non-object entries in the reply are dropped.
TEST_F(TickTradesTest, RequestsAndRows) {
    api.HandleOthers([](const RecordedRequest&) {
        // Two trade objects and a stray string; ts values 1 and 2 map to buy and sell.
        return ScriptedReply(200, R"([{"d":"2024-05-06","t":"14:59:58","p":10.5,"v":300,"ts":1},
                                     {"d":"2024-05-06","t":"14:59:59","p":10.49,"v":1200,"ts":2},"x"])");
    });
    struct Case {
        const char* code;
        int32_t count;
        const char* target;
    };
    const Case cases[] = {
        {"600000", 20, "api GET /api/stock/hsrl/zbjy/600000?lt=20"},
        {"sh600000", 0, "api GET /api/stock/hsrl/zbjy/sh600000"},
        {"600000", -5, "api GET /api/stock/hsrl/zbjy/600000"},
        // A code that is not well formed cannot reach another path or add a query.
        {"60 00/../x?lt=1", 10, "api GET /api/stock/hsrl/zbjy/60%2000%2F..%2Fx%3Flt%3D1?lt=10"},
    };
    for (const auto& c : cases) {
        api.ClearRequests();
        Collector<std::vector<TradeEntry>> trades;
        client.FetchTickTrades(Item("sh", c.code), c.count, trades.Callback());
        auto d = trades.One();
        EXPECT_EQ(d.error, "") << c.code;
        ASSERT_EQ(d.value.size(), 2u);
        EXPECT_EQ(Targets(), std::vector<std::string>{c.target}) << c.code;
    }
    Collector<std::vector<TradeEntry>> trades;
    // An empty market still fetches trades for the code.
    client.FetchTickTrades(Item("", "600000"), 2, trades.Callback());
    auto rows = trades.One().value;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].d, "2024-05-06");
    EXPECT_EQ(rows[0].t, "14:59:58");
    EXPECT_DOUBLE_EQ(rows[0].p, 10.5);
    EXPECT_DOUBLE_EQ(rows[0].v, 300);
    EXPECT_EQ(rows[0].ts, kTradeSideBuy);
    EXPECT_EQ(rows[1].ts, kTradeSideSell);
}

// An empty code is refused on the calling thread before any request. Then a code-0 reply with an
// empty array gives no rows and no error, a non-zero code gives its msg, and HTML gives the
// format-error text.
TEST_F(TickTradesTest, EmptyCodeAndReplyErrors) {
    Collector<std::vector<TradeEntry>> refused;
    client.FetchTickTrades(Item("sh", ""), 20, refused.Callback());
    auto d = refused.Immediate();
    EXPECT_EQ(d.error, "code empty");
    EXPECT_EQ(d.thread, std::this_thread::get_id());
    EXPECT_EQ(api.RequestCount(), 0u);

    struct Case {
        ScriptedReply reply;
        const char* error;
    };
    const Case cases[] = {
        {ScriptedReply(200, R"({"code":0,"data":[]})"), ""},
        {ScriptedReply(200, R"({"code":1,"msg":"无数据"})"), "无数据"},
        {ScriptedReply(200, "<html>", "text/html"), "服务器返回数据格式异常"},
    };
    for (const auto& c : cases) {
        // c is captured by reference and stays alive through this iteration's fetch.
        api.HandleOthers([&](const RecordedRequest&) { return c.reply; });
        Collector<std::vector<TradeEntry>> trades;
        client.FetchTickTrades(Item("sh", "600000"), 5, trades.Callback());
        auto r = trades.One();
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(r.value.empty());
    }
}

}  // namespace
