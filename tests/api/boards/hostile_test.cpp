// Hostile replies for every parser: deep nesting, huge arrays, wrong types everywhere, non-JSON.
// Each parser must answer once, with its error or an empty result, and never crash.
#include <gtest/gtest.h>

#include <functional>

#include "board_test_support.h"

using namespace boards_test;

namespace {

// What one parser run delivered.
struct Outcome {
    int calls = 0;
    size_t count = 0;
    std::string error;
};

// Every parser of the client, reduced to one shape of result.
struct NamedParser {
    const char* name;
    std::function<Outcome(const ApiResponse&)> parse;

    // Runs the parser and checks what holds for every reply: one callback call, and no records or
    // lines together with an error text.
    std::pair<size_t, std::string> run(const ApiResponse& r) const {
        Outcome o = parse(r);
        EXPECT_EQ(o.calls, 1) << name;
        if (!o.error.empty()) {
            EXPECT_EQ(o.count, 0u) << name << ": " << o.error;
        }
        return {o.count, o.error};
    }
};

template <class T>
Outcome Run(void (*parse)(const ApiResponse&, const std::function<void(const std::vector<T>&, const std::string&)>&),
            const ApiResponse& r) {
    Delivery<T> d;
    parse(r, Into(d));
    return {d.calls, d.items.size(), d.error};
}

std::vector<NamedParser> AllParsers() {
    std::vector<NamedParser> all;
#define LINES(p) all.push_back({#p, [](const ApiResponse& r) { return Run<std::string>(p, r); }})
#define ROWS(T, p) all.push_back({#p, [](const ApiResponse& r) { return Run<T>(p, r); }})
    ROWS(EmFundRankingItem, ParseRankings);
    ROWS(EmFundRankingItem, ParseForexRankings);
    ROWS(EmStockChangeItem, ParseStockChanges);
    ROWS(LhbItem, ParseLhbDetails);
    ROWS(LhbBranchRankItem, ParseLhbBranchRanks);
    ROWS(HszgNode, ParseSectorTree);
    ROWS(HszgNode, ParseStockSectors);
    ROWS(StockItem, ParseSectorMembers);
    ROWS(StockPoolItem, ParseInstitutionalStockPool);
    LINES(ParseLhbBranchDetail);
    LINES(ParseLhbStockDetail);
    LINES(ParseLhbStockBranches);
    LINES(ParseLhbStockInstitutions);
    LINES(ParseLimitUpPool);
    LINES(ParseLimitDownPool);
    LINES(ParseBrokenLimitPool);
    LINES(ParseStrongStockPool);
    LINES(ParseSubNewStockPool);
    LINES(ParseConnectDailyDeals);
    LINES(ParseNorthSouthFlow);
    LINES(ParseConnectTopTrades);
    LINES(ParseConnectHoldings);
    LINES(ParseConnectConstituents);
    LINES(ParseShowapiMarketCalendar);
    LINES(ParseShowapiCategoryTree);
    LINES(ParseShowapiSectorStocks);
    LINES(ParseScreenOptions);
    LINES(ParseStockSignal);
    LINES(ParseSignalTemplates);
    LINES(ParseHotStocks);
    LINES(ParseHotStockTypes);
    LINES(ParseSinaTopWidget);
    LINES(ParseSinaHotWidget);
    LINES(ParseSectorMoneyFlow);
    LINES(ParseLimitUpDigest);
#undef LINES
#undef ROWS
    all.push_back({"ParseLhbStats", [](const ApiResponse& r) {
                       Delivery<LhbItem> d;
                       ParseLhbStats(r, "04", Into(d));
                       return Outcome{d.calls, d.items.size(), d.error};
                   }});
    all.push_back({"ParseNewStockList", [](const ApiResponse& r) {
                       Lines d;
                       ParseNewStockList(r, 200, Into(d));
                       return Outcome{d.calls, d.items.size(), d.error};
                   }});
    all.push_back({"ParseJqkaChartData", [](const ApiResponse& r) {
                       Lines d;
                       ParseJqkaChartData(r, 240, Into(d));
                       return Outcome{d.calls, d.items.size(), d.error};
                   }});
    all.push_back({"ParseSmartPicks", [](const ApiResponse& r) {
                       Outcome out;
                       ParseSmartPicks(r, [&](const std::string&, int, const std::vector<ZnxgItem>& items,
                                              const std::string& error) {
                           ++out.calls;
                           out.count = items.size();
                           out.error = error;
                       });
                       return out;
                   }});
    return all;
}

std::string Nested(int depth, const std::string& open, const std::string& close, const std::string& core) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += core;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

}  // namespace

TEST(HostileReplies, NonJsonAndEmptyBodiesGiveAnError) {
    const ApiResponse replies[] = {Reply(""), Reply("\xEF\xBB\xBF"), Reply("<html><body>502</body></html>", 502),
                                   Reply("{\"code\":0,"), Reply("\x01\x02\xff\xfe"), TransportFailure()};
    for (const auto& parser : AllParsers()) {
        for (const auto& reply : replies) {
            auto [count, error] = parser.run(reply);
            EXPECT_EQ(count, 0u) << parser.name;
            EXPECT_FALSE(error.empty()) << parser.name;
        }
    }
}

TEST(HostileReplies, DeepNestingIsRefusedOrIgnored) {
    // Beyond the parser's nesting cap: the reply is no JSON document at all.
    const std::string tooDeep = Nested(100000, "[", "]", "1");
    ApiResponse refused = Reply(tooDeep);
    EXPECT_FALSE(refused.json);
    // Within the cap but deeper than any parser looks, in every member the parsers read.
    const std::string deepValue = Nested(200, R"({"a":)", "}", "1");
    std::string body = R"({"code":0,"showapi_res_body":{"ret_code":0,"list":[)" + deepValue + R"(]},"result":)" + deepValue +
                       R"(,"data":{"items":[)" + deepValue + "," + deepValue + R"(],"charts":)" + deepValue + "}}";
    ApiResponse deep = Reply(body);
    ASSERT_TRUE(deep.json);
    for (const auto& parser : AllParsers()) {
        parser.run(refused);
        parser.run(deep);
    }
}

TEST(HostileReplies, DeeplyNestedCategoryTreeStopsAtTheCap) {
    // 120 levels of childList is within the JSON cap (two levels each) and far beyond the walk's cap.
    std::string tree;
    for (int i = 0; i < 120; ++i) tree += R"({"name":"n","childList":[)";
    for (int i = 0; i < 120; ++i) tree += "]}";
    Lines d = ParseLinesOf(ParseShowapiCategoryTree, Reply(R"({"showapi_res_body":{"list":[)" + tree + "]}}"));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items.size(), static_cast<size_t>(kMaxCategoryDepth + 1));
}

TEST(HostileReplies, HugeArraysAreWalkedInFull) {
    const int n = 100000;
    std::string items;
    items.reserve(n * 16);
    for (int i = 0; i < n; ++i) items += (i ? "," : "") + std::string(R"({"symbol":"s"})");
    Delivery<EmFundRankingItem> rows;
    ParseRankings(Reply(R"({"code":0,"data":{"items":[)" + items + "]}}"), Into(rows));
    EXPECT_EQ(rows.error, "");
    EXPECT_EQ(rows.items.size(), static_cast<size_t>(n));

    std::string numbers;
    for (int i = 0; i < n; ++i) numbers += (i ? ",1" : "1");
    for (const auto& parser : AllParsers()) {
        auto [count, error] = parser.run(Reply("[" + numbers + "]"));
        EXPECT_EQ(count, 0u) << parser.name;
    }
}

TEST(HostileReplies, WrongTypesEverywhere) {
    // Every member the parsers read, given as each wrong JSON type in turn.
    const char* keys[] = {"data", "items", "list", "result", "code", "msg", "symbol", "name", "showapi_res_body",
                          "ret_code", "pagebean", "contentlist", "childList", "order", "status", "charts",
                          "point_list", "header", "news", "graph", "symbols", "gn", "base_quote", "indicators",
                          "reasons", "profile", "summary", "stats", "top_buy_departments", "as_of", "count",
                          "error_detail", "industry", "ztjj", "price_change_plate", "focus", "mc", "dm", "jys",
                          "stopList", "date", "updated_at"};
    const char* values[] = {"null", "true", "-1", "1.5e308", "18446744073709551615", "\"\"", "\"x\"", "[]",
                            "[null,1,\"s\",[],{}]", "{}"};
    for (const char* value : values) {
        std::string object = "{";
        for (size_t i = 0; i < std::size(keys); ++i) object += std::string(i ? "," : "") + "\"" + keys[i] + "\":" + value;
        object += "}";
        const std::string wrapped = R"({"code":0,"data":{"items":[)" + object + "]," + object.substr(1) + "}";
        const std::string listed = "[" + object + "," + object + "]";
        for (const auto& parser : AllParsers()) {
            parser.run(Reply(object));
            parser.run(Reply(wrapped));
            parser.run(Reply(listed));
        }
    }
}
