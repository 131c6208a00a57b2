// Order book, key metrics and the global index strip against loopback servers.
#include <gtest/gtest.h>

#include "api/quotes/quote_parsers.h"
#include "endpoint_fixture.h"

using namespace quotetest;

namespace {

// Exercises three groups of client calls against the fixture's loopback api and tencentSimple
// servers: the five-level order book, the key-metric record and rows, and the global index strip
// with its text lines. Each table pairs a market and code with either an argument error or the
// single request path the call must produce, read back through Targets. An argument error must
// arrive through Immediate, with no request sent. kLevels and kMetrics are the canned bodies most
// cases are answered with; kLevels mixes numeric and string entries and includes an empty array.
// The status recorder checks which online and offline events each call reports.
const char* kLevels = R"({"pb":[10.5,10.49],"vb":[300,120],"ps":["10.51"],"vs":[]})";
const char* kMetrics = R"({"code":0,"data":{"p":12,"fm":0.5,"zs":-0.2,"zdf60":10,"zdfnc":-3.456,"t":"15:00:00"}})";

using QuoteEndpoints = QuoteEndpointTest;

TEST_F(QuoteEndpoints, FiveLevelCodesAndRequests) {
    api.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, kLevels); });
    struct Case {
        const char* market;
        const char* code;
        const char* error;  // empty: the request below goes out
        const char* target;
    };
    const Case cases[] = {
        {"", "600000", "", "api GET /api/stock/hsstock/real/five/600000"},
        {"", "SH600000", "", "api GET /api/stock/hsstock/real/five/600000"},
        {"", "sh600000.SH", "", "api GET /api/stock/hsstock/real/five/600000"},
        {"sh", "830799", "", "api GET /api/stock/hsstock/real/five/830799"},
        {"hk", "000700", "", "api GET /api/stock/hsstock/real/five/000700"},
        {"", "830799", "unsupported_market", ""},
        {"hk", "00700", "unsupported_market", ""},
        {"SZ", "1234567", "invalid_code", ""},
        {"sh", "", "missing_code", ""},
    };
    for (const auto& c : cases) {
        api.ClearRequests();
        RowsCollector rows;
        client.FetchFiveLevelQuote(Item(c.market, c.code), rows.Callback());
        if (c.error[0]) {
            auto d = rows.Immediate();  // refused on the caller's thread before the call returned
            EXPECT_EQ(d.error, c.error) << c.code;
            EXPECT_EQ(d.thread, std::this_thread::get_id());
            EXPECT_EQ(api.RequestCount(), 0u);
            continue;
        }
        auto d = rows.One();
        EXPECT_EQ(d.error, "") << c.code;
        // kLevels yields six rows.
        EXPECT_EQ(AsPairs(d.value).size(), 6u);
        EXPECT_EQ(Targets(), std::vector<std::string>{c.target}) << c.code;
    }
}

TEST_F(QuoteEndpoints, FiveLevelReplyErrors) {
    // Levels placed under data give "empty quote", while the bare kLevels object above yields
    // rows.
    api.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, R"({"code":0,"data":{"pb":[1]}})"); });
    RowsCollector nested;
    client.FetchFiveLevelQuote(Item("sh", "600000"), nested.Callback());
    EXPECT_EQ(nested.One().error, "empty quote");

    api.HandleOthers([](const RecordedRequest&) { return ScriptedReply(503, "<html>busy</html>", "text/html"); });
    RowsCollector busy;
    client.FetchFiveLevelQuote(Item("sh", "600000"), busy.Callback());
    EXPECT_EQ(busy.One().error, "服务器暂不可用");
    // No ClearRequests ran in this test: one request for the nested reply plus two attempts at the
    // 503 makes 3.
    EXPECT_EQ(api.RequestCount(), 3u);  // the generic GET tried twice
    ASSERT_TRUE(status.WaitFor(1));
    // The 503 failure records an offline event.
    EXPECT_FALSE(status.At(0).first);
}

TEST_F(QuoteEndpoints, RealtimeKeyMetricsChecksAndRecord) {
    api.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, kMetrics); });
    struct Case {
        const char* market;
        const char* code;
        const char* error;
        const char* target;
    };
    const Case cases[] = {
        {"HK", "00700", "not_supported_market", ""},
        {"LOF", "161725", "not_supported_market", ""},
        {"", "60000", "invalid_code", ""},
        {"", "", "invalid_code", ""},
        {"index", "sh000001", "", "api GET /api/stock/hsrl/ssjy/000001"},
        {"sh", "SH600000.SS", "", "api GET /api/stock/hsrl/ssjy/600000"},
        {"", "Sh600000", "", "api GET /api/stock/hsrl/ssjy/600000"},
        {"", " 600 000 ", "", "api GET /api/stock/hsrl/ssjy/600000"},
    };
    for (const auto& c : cases) {
        api.ClearRequests();
        Collector<RealtimeKeyMetrics> m;
        client.FetchRealtimeKeyMetrics(Item(c.market, c.code), m.Callback());
        if (c.error[0]) {
            auto d = m.Immediate();
            EXPECT_EQ(d.error, c.error) << c.code;
            // A refused record keeps ok false.
            EXPECT_FALSE(d.value.ok);
            EXPECT_EQ(api.RequestCount(), 0u);
            continue;
        }
        auto d = m.One();
        EXPECT_EQ(d.error, "");
        EXPECT_TRUE(d.value.ok);
        // Each percent field is given two decimals and a % sign, so -3.456 becomes -3.46%.
        EXPECT_EQ(d.value.fm, "0.50%");
        EXPECT_EQ(d.value.zs, "-0.20%");
        EXPECT_EQ(d.value.zdf60, "10.00%");
        EXPECT_EQ(d.value.zdfnc, "-3.46%");
        EXPECT_EQ(d.value.t, "15:00:00");
        EXPECT_EQ(Targets(), std::vector<std::string>{c.target}) << c.code;
    }
}

TEST_F(QuoteEndpoints, KeyMetricRowsRoutes) {
    api.HandleOthers([](const RecordedRequest& r) {
        if (r.path == "/api/v3/quote/us") return ScriptedReply(200, R"({"data":{"items":[{"latest":190.5}]}})");
        return ScriptedReply(200, kMetrics);
    });
    struct Case {
        const char* market;
        const char* code;
        const char* error;
        const char* target;
    };
    const Case cases[] = {
        {"", "", "missing_code", ""},
        {"us", "", "missing_code", ""},
        {"us", "   ", "invalid_code", ""},
        {"hk", "hkABC", "invalid_code", ""},
        {"", "60000", "", "api GET /api/stock/hsrl/ssjy/60000"},
        {"hk", "00700", "", "api GET /api/stock/hsrl/ssjy/00700"},
        {"", "usAAPL", "", "api GET /api/v3/quote/us?symbols=usAAPL"},
        {"US", "tsla", "", "api GET /api/v3/quote/us?symbols=usTSLA"},
    };
    for (const auto& c : cases) {
        api.ClearRequests();
        RowsCollector rows;
        client.FetchKeyMetricRows(Item(c.market, c.code, "名"), rows.Callback());
        if (c.error[0]) {
            auto d = rows.Immediate();
            EXPECT_EQ(d.error, c.error) << c.market << " " << c.code;
            EXPECT_EQ(api.RequestCount(), 0u);
            continue;
        }
        auto d = rows.One();
        EXPECT_EQ(d.error, "") << c.code;
        ASSERT_GE(d.value.size(), 3u);
        // The first row's label is the name row, filled from the item's third argument.
        EXPECT_EQ(d.value[0].label, "名称");
        EXPECT_EQ(Targets(), std::vector<std::string>{c.target}) << c.code;
    }
}

TEST_F(QuoteEndpoints, KeyMetricRowsOfAShareClassSymbol) {
    // Only the query for usBRK returns items. The first request, for usBRK.B, gets an empty list,
    // and the call then retries without the share-class part.
    api.Handle("GET", "/api/v3/quote/us", [](const RecordedRequest& r) {
        if (r.Param("symbols") == "usBRK")
            return ScriptedReply(200, R"({"data":{"items":[{"latest":410.5,"trade_time":"16:00:00"}]}})");
        return ScriptedReply(200, R"({"code":0,"data":{"items":[]}})");
    });
    RowsCollector rows;
    client.FetchKeyMetricRows(Item("us", "BRK.B", "伯克希尔"), rows.Callback());
    auto d = rows.One();
    EXPECT_EQ(d.error, "");
    auto pairs = AsPairs(d.value);
    ASSERT_EQ(pairs.size(), 12u);
    // The code row keeps BRK.B as requested, and the price is given two decimals, 410.5 becoming
    // 410.50, across twelve rows.
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"代码", "BRK.B"}));
    EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"当前价格", "410.50"}));
    EXPECT_EQ(pairs.back(), (std::pair<std::string, std::string>{"更新时间", "16:00:00"}));
    EXPECT_EQ(Targets(), (std::vector<std::string>{"api GET /api/v3/quote/us?symbols=usBRK.B",
                                                   "api GET /api/v3/quote/us?symbols=usBRK"}));

    // A first reply with items is used as it is.
    api.ClearRequests();
    // A data array holding items counts as a usable first reply, so no second request is made.
    api.Handle("GET", "/api/v3/quote/us",
               [](const RecordedRequest&) { return ScriptedReply(200, R"({"data":[{"latest":1}]})"); });
    RowsCollector once;
    client.FetchKeyMetricRows(Item("us", "BRK.B"), once.Callback());
    EXPECT_EQ(once.One().error, "");
    EXPECT_EQ(api.RequestCount(), 1u);

    // When the second reply has nothing either, it decides: "empty quote".
    api.Handle("GET", "/api/v3/quote/us", [](const RecordedRequest&) { return ScriptedReply(200, R"({"data":[]})"); });
    RowsCollector none;
    client.FetchKeyMetricRows(Item("us", "BRK.B"), none.Callback());
    EXPECT_EQ(none.One().error, "empty quote");
}

TEST_F(QuoteEndpoints, GlobalIndicesFromTheGbkText) {
    tencentSimple.HandleOthers(
        [](const RecordedRequest&) { return ScriptedReply(200, Fixture("global_indices.txt"), "text/plain"); });
    Collector<std::vector<GlobalIndexItem>> items;
    client.FetchGlobalIndices(items.Callback());
    auto d = items.One();
    EXPECT_EQ(d.error, "");
    ASSERT_EQ(d.value.size(), 9u);
    EXPECT_EQ(d.value[0].name, "上证指数");
    EXPECT_EQ(d.value[6].name, "道琼斯");
    EXPECT_EQ(d.value[6].code, ".DJI");
    // The single request lists all nine symbols in one query, in the order the nine items come
    // back, so item 6 is the .DJI entry.
    EXPECT_EQ(Targets(), std::vector<std::string>{"simple GET /qt?app=tengxuncaijing&q=s_sh000001,s_sz399001,"
                                                  "s_sz399006,s_sh000688,s_sh000300,s_hkHSI,s_usDJI,s_usIXIC,s_usINX"});

    Collector<std::vector<std::string>> lines;
    client.FetchGlobalIndexLines(lines.Callback());
    auto l = lines.One();
    ASSERT_EQ(l.value.size(), 9u);
    // Each line is built from the same items: name, code in parentheses, latest price, change and
    // percent.
    EXPECT_EQ(l.value[1], "深证成指(399001) 最新:9700.11 涨跌:-20.02 涨幅:-0.21%");
    EXPECT_EQ(status.Count(), 0u);  // online all along
}

TEST_F(QuoteEndpoints, GlobalIndicesFailures) {
    tencentSimple.HandleOthers(
        [](const RecordedRequest&) { return ScriptedReply(500, "<html>error</html>", "text/html"); });
    Collector<std::vector<GlobalIndexItem>> empty;
    client.FetchGlobalIndices(empty.Callback());
    auto d = empty.One();
    EXPECT_EQ(d.error, "Empty data");
    EXPECT_TRUE(d.value.empty());
    // The 500 reply yields "Empty data" after one request and adds no status event, so the first
    // event recorded below comes from the send failure.
    EXPECT_EQ(tencentSimple.RequestCount(), 1u);  // one attempt, no retry

    {
        ScopedConfig down(service::kTencentSimple, "https://127.0.0.1:" + std::to_string(ClosedLoopbackPort()));
        Collector<std::vector<std::string>> failed;
        client.FetchGlobalIndexLines(failed.Callback());
        EXPECT_EQ(failed.One().error, kHttpErrSend);
        ASSERT_TRUE(status.WaitFor(1));
        // The offline event carries the same send-failure text that the callback received.
        EXPECT_EQ(status.At(0), StatusEvent(false, kHttpErrSend));
    }
    Collector<std::vector<GlobalIndexItem>> again;
    client.FetchGlobalIndices(again.Callback());
    EXPECT_EQ(again.One().error, "Empty data");
    ASSERT_TRUE(status.WaitFor(2));
    // The second event flips back to online once a server answers again, even though the reply
    // still gives "Empty data".
    EXPECT_EQ(status.At(1), StatusEvent(true, ""));  // an answer, even an unusable one, means online
}

}  // namespace
