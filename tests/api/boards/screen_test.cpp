// Screening (JSON POST without retry), trade signals and hot stocks.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "board_test_support.h"

using namespace boards_test;

namespace {

// Builds a body with a single condition and returns the JSON text that follows "value":. The last
// three characters are dropped because they close the condition object, the conditions array and
// the root object. For {"5"} the body ends in "value":5.0}]}, giving "5.0". If the marker were
// absent, the whole body would be returned.
std::string ValueJson(const std::vector<std::string>& values) {
    std::string body = BuildScreenBody("a", "s", "o", 1, 1, {{"f", "op", values}});
    // {"market":..."conditions":[{"field":"f","op":"op","value":X}]}
    const std::string marker = R"("value":)";
    size_t begin = body.find(marker);
    // The substring length is what remains after the marker, minus the three closing characters.
    return begin == std::string::npos ? body : body.substr(begin + marker.size(), body.size() - begin - marker.size() - 3);
}

}  // namespace

// Numeric strings become JSON numbers with a ".0" suffix ("2" → 2.0). A single value stays a
// scalar, while two values become an array.
TEST(ScreenBody, ExampleOfTheConditionDialog) {
    std::vector<ScreenCondition> conditions = {{"change_percent", ">=", {"2"}}, {"price", "between", {"5", "120"}}};
    EXPECT_EQ(BuildScreenBody("a", "change_percent", "desc", 1, 50, conditions),
              R"({"market":"a","sort_by":"change_percent","sort_order":"desc","page":1,"page_size":50,)"
              R"("conditions":[{"field":"change_percent","op":">=","value":2.0},)"
              R"({"field":"price","op":"between","value":[5.0,120.0]}]})");
}

// A page below 1 becomes 1, and a page_size of 0 or below becomes 1 (-5 → 1), with no upper bound
// (100000 is kept). Conditions with an empty field or op are dropped, and a condition with no
// values gets "". Strings are JSON-escaped for quote, backslash and newline, while UTF-8 text is
// written raw.
TEST(ScreenBody, PagesConditionsAndStrings) {
    EXPECT_EQ(BuildScreenBody("", "", "", 0, -5, {}),
              R"({"market":"","sort_by":"","sort_order":"","page":1,"page_size":1,"conditions":[]})");
    EXPECT_EQ(BuildScreenBody("hk", "x", "y", 3, 100000, {{"", ">=", {"1"}}, {"f", "", {"1"}}, {"f", "=", {}}}),
              R"({"market":"hk","sort_by":"x","sort_order":"y","page":3,"page_size":100000,)"
              R"("conditions":[{"field":"f","op":"=","value":""}]})");
    EXPECT_EQ(BuildScreenBody("a\"b\\c\n", "涨幅", "d", 1, 1, {}),
              R"({"market":"a\"b\\c\n","sort_by":"涨幅","sort_order":"d","page":1,"page_size":1,"conditions":[]})");
}

// A value counts as a number only if the whole text parses, and leading whitespace is allowed. So
// "1e3" → 1000.0 and "0x10" → 16.0, while "5 " and "2%" stay strings. An empty value becomes "".
// In a list, numeric and non-numeric entries are mixed ([600.0,"abc"]). Integral results get ".0",
// e.g. "100000000" → 100000000.0.
TEST(ScreenBody, ConditionValues) {
    struct Case {
        std::vector<std::string> values;
        std::string json;
    } cases[] = {
        {{"5"}, "5.0"},
        {{"2", "3"}, "[2.0,3.0]"},
        {{"600", "abc"}, R"([600.0,"abc"])"},
        {{"0.5"}, "0.5"},
        {{"100000000"}, "100000000.0"},
        {{"1e3"}, "1000.0"},
        {{" 5"}, "5.0"},
        {{"5 "}, R"("5 ")"},
        {{"0x10"}, "16.0"},
        {{"2%"}, R"("2%")"},
        {{""}, R"("")"},
        {{"-0.25"}, "-0.25"},
    };
    // Streaming the first value labels the failing case.
    for (const auto& c : cases) EXPECT_EQ(ValueJson(c.values), c.json) << c.values[0];
}

// strtod reads "inf" and "nan" whole, but JSON has no such numbers: the body must stay valid JSON.
TEST(ScreenBody, NonFiniteValuesStayValidJson) {
    // "1e999" and "-1e400" overflow to infinities, so they fall under the same rule as "inf" and
    // "nan". The text is kept as a string exactly as typed, while the finite "5" beside it is
    // still a number.
    for (const char* text : {"inf", "-Infinity", "nan", "NAN(123)", "1e999", "-1e400"}) {
        std::string body = BuildScreenBody("a", "s", "o", 1, 1, {{"price", ">=", {text, "5"}}});
        rapidjson::Document doc;
        doc.Parse(body.c_str());
        ASSERT_FALSE(doc.HasParseError()) << text << ": " << body;
        const auto& value = doc["conditions"][0]["value"];
        ASSERT_TRUE(value.IsArray());
        ASSERT_TRUE(value[0].IsString()) << text;
        EXPECT_EQ(std::string(value[0].GetString()), text);
        EXPECT_EQ(value[1].GetDouble(), 5.0);

        // The batch body's stop_loss_pct follows the same rule and becomes a string for non-finite
        // input.
        std::string batch = BuildSignalBatchBody({"1"}, "", "", text);
        rapidjson::Document batchDoc;
        batchDoc.Parse(batch.c_str());
        ASSERT_FALSE(batchDoc.HasParseError()) << batch;
        EXPECT_TRUE(batchDoc["stop_loss_pct"].IsString());
    }
}

// Each result becomes one line: name and symbol, then only the labelled fields the row has, so
// sparse rows give shorter lines. The symbol list takes the same rows in the same order.
TEST(ScreenItems, ResultLines) {
    rapidjson::Document doc;
    doc.Parse(Fixture("screen_results.json").c_str());
    auto lines = BuildScreenResultLines(doc["data"]["list"]);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "贵州茅台 600519 市场:a 价格:1688.5 涨跌幅:2.5 成交额:1.23457e+09 换手:0.23 "
                         "时间:2024-01-15 15:00:00 指标:3",
                         "腾讯控股 00700 市场:hk 价格:300.2 成交额:9876543210",
                         "平安银行 000001",
                     }));
    auto symbols = BuildScreenSymbolList(doc["data"]["list"]);
    EXPECT_EQ(symbols, (std::vector<std::string>{"600519", "00700", "000001"}));

    rapidjson::Document messy;
    messy.Parse(R"([{"name":" A\u200b\tB ","symbol":"\u00a01"},{"base_quote":{"name":"n"},"symbol":"outer"}])");
    EXPECT_EQ(BuildScreenResultLines(messy), (std::vector<std::string>{"AB 1", "n"}));
    EXPECT_EQ(BuildScreenSymbolList(messy), (std::vector<std::string>{"\u00a01"}));  // symbols are not cleaned
}

// The fixture's array form gives five lines, including an empty one and a bare "(amount)". In the
// object form, each member becomes "key: value": arrays show their element count, strings and
// numbers their value, and null, booleans and objects the fixed returned marker. A data.list array
// of strings is also accepted.
TEST(ScreenOptions, ArrayAndObjectForms) {
    auto d = ParseLinesOf(ParseScreenOptions, Reply(Fixture("screen_options.json")));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items, (std::vector<std::string>{"change_percent", "", "涨跌幅 (change_percent) 操作符:3",
                                                 "价格 (price)", "(amount)"}));
    auto object = ParseLinesOf(ParseScreenOptions,
                               Reply(R"({"code":0,"data":{"fields":[1,2,3,4,5,6,7,8,9,10,11,12],"market":"a",)"
                                     R"("updated":true,"count":12,"ratio":0.5,"nothing":null,"more":{}}})"));
    EXPECT_EQ(object.items, (std::vector<std::string>{"fields: 12 项", "market: a", "updated: 已返回", "count: 12",
                                                      "ratio: 0.5", "nothing: 已返回", "more: 已返回"}));
    EXPECT_EQ(ParseLinesOf(ParseScreenOptions, Reply(R"({"code":0})")).error, "Invalid response");
    EXPECT_EQ(ParseLinesOf(ParseScreenOptions, Reply(R"({"code":200,"data":[]})")).error, "Request failed");
    EXPECT_EQ(ParseLinesOf(ParseScreenOptions, Reply("not json")).error, "服务器返回数据格式异常");
    EXPECT_EQ(ParseLinesOf(ParseScreenOptions, Reply(R"({"code":0,"data":{"list":["a"]}})")).items,
              std::vector<std::string>{"a"});
}

// Only the four exact lower-case words get a Chinese label, and anything else, including "BUY", is
// returned unchanged. In the path, empty parameters are left out, but a space-only symbol is kept
// and encoded as %20, and '%' becomes %25. Parameter order is market, symbol, risk, stop_loss_pct.
TEST(Signals, LabelsAndQuery) {
    EXPECT_EQ(FormatSignalLabel("buy"), "买入");
    EXPECT_EQ(FormatSignalLabel("sell"), "卖出");
    EXPECT_EQ(FormatSignalLabel("hold"), "持有");
    EXPECT_EQ(FormatSignalLabel("watch"), "观察");
    EXPECT_EQ(FormatSignalLabel("BUY"), "BUY");
    EXPECT_EQ(FormatSignalLabel(""), "");

    EXPECT_EQ(StockSignalPath("hk", "00700", "medium", ""), "/api/v2/stock/signal?market=hk&symbol=00700&risk=medium");
    EXPECT_EQ(StockSignalPath("a", "600519", "low", "5"),
              "/api/v2/stock/signal?market=a&symbol=600519&risk=low&stop_loss_pct=5");
    EXPECT_EQ(StockSignalPath("", " ", "", "5%"), "/api/v2/stock/signal?symbol=%20&stop_loss_pct=5%25");
}

// Empty symbols are dropped, and market and risk are omitted when empty. stop_loss_pct is a number
// (5 → 5.0) when numeric and a string ("5%") otherwise, and it is omitted when empty.
TEST(Signals, BatchBody) {
    EXPECT_EQ(BuildSignalBatchBody({"00700"}, "all", "medium", ""), R"({"symbols":["00700"],"market":"all","risk":"medium"})");
    EXPECT_EQ(BuildSignalBatchBody({"", ""}, "", "", ""), R"({"symbols":[]})");
    EXPECT_EQ(BuildSignalBatchBody({"a", "", "b"}, "", "", "5"), R"({"symbols":["a","b"],"stop_loss_pct":5.0})");
    EXPECT_EQ(BuildSignalBatchBody({"a"}, "", "high", "5%"), R"({"symbols":["a"],"risk":"high","stop_loss_pct":"5%"})");
}

// The fixture gives a header line, an entry/stop/take line, one line per reason and an update-time
// line. In the table, an ISO time loses its T and Z, surrounding spaces are trimmed, non-array
// reasons are ignored, and reason entries that are not objects or have only empty text are
// skipped. An empty data object yields no lines and no error.
TEST(Signals, SingleSignalLines) {
    auto d = ParseLinesOf(ParseStockSignal, Reply(Fixture("stock_signal.json")));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items, (std::vector<std::string>{"腾讯控股 00700 市场:hk 信号:买入 强度:80",
                                                 "入场:300.2 止损:285 止盈:330.5", "原因:放量", "原因:突破",
                                                 "更新时间:2024-05-10 15:00:00"}));
    struct Case {
        const char* data;
        std::vector<std::string> lines;
    } cases[] = {
        {R"({"symbol":"1"})", {"1"}},
        {R"({"market":"a","signal":"sell"})", {"市场:a 信号:卖出"}},
        {R"({"stop_loss":5,"take_profit":6})", {"止损:5 止盈:6"}},
        {R"({"updated_at":" 2024-05-10 15:00 "})", {"更新时间:2024-05-10 15:00"}},
        {R"({"updated_at":"2024-05-10T15:00:00Z","reasons":"not array"})", {"更新时间:2024-05-10 15:00:00"}},
        {R"({"reasons":[{"name":"名称理由"},[1],{"reason":"","text":"","name":""}]})", {"原因:名称理由"}},
        {R"({})", {}},
    };
    for (const auto& c : cases) {
        // Each case is wrapped in a code-0 envelope so only the data member varies.
        auto r = ParseLinesOf(ParseStockSignal, Reply(std::string(R"({"code":0,"data":)") + c.data + "}"));
        EXPECT_EQ(r.items, c.lines) << c.data;
        EXPECT_EQ(r.error, "");
    }
    EXPECT_EQ(ParseLinesOf(ParseStockSignal, Reply(R"({"code":0,"data":[]})")).error, "Invalid response");
    EXPECT_EQ(ParseLinesOf(ParseStockSignal, Reply(R"({"code":1,"msg":"未知代码"})")).error, "未知代码");
}

// Each batch item contributes its own lines followed by a separator of 16 dashes. An empty object
// still produces the separator, and an unmapped signal such as "BUY" is shown as given.
TEST(Signals, BatchLines) {
    rapidjson::Document doc;
    doc.Parse(Fixture("signal_batch.json").c_str());
    EXPECT_EQ(BuildSignalBatchLines(doc["data"]["list"]),
              (std::vector<std::string>{"腾讯控股 00700 市场:hk 买点提示 信号:买入 强度:70", "入场:300",
                                        "----------------", "贵州茅台 600519 市场:a 持有提示 信号:持有 强度:55",
                                        "原因:缩量整理", "----------------", "000001 信号:BUY", "----------------"}));
    rapidjson::Document empty;
    empty.Parse(R"([{}])");
    EXPECT_EQ(BuildSignalBatchLines(empty), std::vector<std::string>{"----------------"});
}

// Templates appear either as a plain name or as "name (id)". A data object instead of an array is
// "Invalid response", while a bare root array of strings is accepted.
TEST(Signals, Templates) {
    auto d = ParseLinesOf(ParseSignalTemplates, Reply(Fixture("signal_templates.json")));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items, (std::vector<std::string>{"均线", "突破 (t1)", "金叉 (golden)"}));
    EXPECT_EQ(ParseLinesOf(ParseSignalTemplates, Reply(R"({"code":0,"data":{}})")).error, "Invalid response");
    EXPECT_EQ(ParseLinesOf(ParseSignalTemplates, Reply(R"(["x"])")).items, std::vector<std::string>{"x"});
}

// Parameters are added in the order market, type, page, page_size. Empty strings and page values
// of 0 or below are left out, and with none left the path has no '?'.
TEST(HotStocks, QueryBuilders) {
    struct Case {
        std::string market, type;
        int page, pageSize;
        std::string path;
    } cases[] = {
        {"", "", 0, 0, "/api/v2/stock/hot"},
        {"", "change_percent_desc", 0, 50, "/api/v2/stock/hot?type=change_percent_desc&page_size=50"},
        {"a", "change_percent_desc", 1, 50, "/api/v2/stock/hot?market=a&type=change_percent_desc&page=1&page_size=50"},
        {"hk", "成 交", -1, 0, "/api/v2/stock/hot?market=hk&type=%E6%88%90%20%E4%BA%A4"},
        {"", "", 3, 0, "/api/v2/stock/hot?page=3"},
    };
    for (const auto& c : cases) EXPECT_EQ(HotStocksPath(c.market, c.type, c.page, c.pageSize), c.path);

    // The first parameter that is kept gets '?' and later ones '&'. An empty value or a zero
    // integer adds nothing, so the odd name "a b" never appears. Values are encoded ('&' → %26).
    QueryBuilder q;
    q.url = "/x";
    AppendQueryParam(q, "a b", "");
    AppendQueryParamInt(q, "n", 0);
    EXPECT_EQ(q.url, "/x");
    AppendQueryParamInt(q, "n", 7);
    AppendQueryParam(q, "k", "v&w");
    EXPECT_EQ(q.url, "/x?n=7&k=v%26w");
}

// Lines come from data.list, a data array or a bare root array. A data object without a list is
// "Invalid response". A non-zero code fails with msg or "Request failed". An empty data array
// gives no lines and no error.
TEST(HotStocks, Lines) {
    auto d = ParseLinesOf(ParseHotStocks, Reply(Fixture("hot_stocks.json")));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items, (std::vector<std::string>{
                           "贵州茅台 600519 市场:a 价格:10.5 涨跌幅:1.20 成交额:1234567890123 换手:0.5 时间:10:30:00 "
                           "来源:eastmoney",
                           "000001", "市场:sz"}));
    struct Case {
        const char* what;
        ApiResponse reply;
        size_t lines;
        std::string error;
    } cases[] = {
        {"data list", Reply(R"({"code":0,"data":{"list":[{"name":"a"}]}})"), 1, ""},
        {"data array", Reply(R"({"code":0,"data":[{"name":"a"},{"name":"b"}]})"), 2, ""},
        {"bare array", Reply(R"([{"name":"a"}])"), 1, ""},
        {"empty data", Reply(R"({"code":0,"data":{}})"), 0, "Invalid response"},
        {"code 1", Reply(R"({"code":1,"msg":"限流"})"), 0, "限流"},
        {"code 200", Reply(R"({"code":200,"data":[]})"), 0, "Request failed"},
        {"empty", Reply(R"({"code":0,"data":[]})"), 0, ""},
        {"amount as double", Reply(R"([{"amount":1234567890.5}])"), 1, ""},
    };
    for (const auto& c : cases) {
        auto r = ParseLinesOf(ParseHotStocks, c.reply);
        EXPECT_EQ(r.items.size(), c.lines) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
    // A double amount is printed with six significant digits: 1234567890.5 → "1.23457e+09".
    EXPECT_EQ(ParseLinesOf(ParseHotStocks, Reply(R"([{"amount":1234567890.5}])")).items[0], "成交额:1.23457e+09");
}

// Types come out either as plain text or as "label (key)". An empty string entry is kept as an
// empty line rather than dropped.
TEST(HotStocks, Types) {
    auto d = ParseLinesOf(ParseHotStockTypes, Reply(Fixture("hot_types.json")));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items,
              (std::vector<std::string>{"change_percent_desc", "成交额 (amount_desc)", "turnover_desc", "人气榜"}));
    EXPECT_EQ(ParseLinesOf(ParseHotStockTypes, Reply(R"({"code":0,"data":[""]})")).items, std::vector<std::string>{""});
}

// ---------------------------------------------------------------------------------------------

class ScreenCalls : public BoardServerTest {};

// The screen POST body must match BuildScreenBody byte for byte. It carries one JSON Content-Type,
// the same User-Agent and Accept as the GETs and no Authorization, and it is answered off the
// calling thread.
TEST_F(ScreenCalls, ScreenPostIsExactAndCarriesNoAuthorization) {
    server.Reply("POST", "/api/v2/stock/screen", {{200, Fixture("screen_results.json")}});
    std::vector<ScreenCondition> conditions = {{"change_percent", ">=", {"2"}}, {"price", "between", {"5", "120"}}};
    Inbox<Lines> inbox;
    client.FetchScreenResults("a", "change_percent", "desc", 1, 50, conditions, To(inbox));
    auto d = Await(inbox);
    auto request = OnlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/v2/stock/screen");
    EXPECT_EQ(request.body,
              R"({"market":"a","sort_by":"change_percent","sort_order":"desc","page":1,"page_size":50,)"
              R"("conditions":[{"field":"change_percent","op":">=","value":2.0},)"
              R"({"field":"price","op":"between","value":[5.0,120.0]}]})");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    EXPECT_EQ(request.HeaderCount("Content-Type"), 1u);
    EXPECT_FALSE(request.HasHeader("Authorization"));
    EXPECT_EQ(request.Header("User-Agent"), "Mozilla/5.0");
    EXPECT_EQ(request.Header("Accept"), "*/*");
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items.size(), 3u);
    EXPECT_NE(d.thread, std::this_thread::get_id());
}

// The symbols call sends exactly the body BuildScreenBody produces for the same arguments and
// returns only the symbols.
TEST_F(ScreenCalls, SymbolsUseTheSameBody) {
    server.Reply("POST", "/api/v2/stock/screen", {{200, Fixture("screen_results.json")}});
    Inbox<Lines> inbox;
    std::vector<ScreenCondition> conditions = {{"amount", ">=", {"100000000"}}};
    client.FetchScreenSymbols("hk", "change_percent", "desc", 1, 100, conditions, To(inbox));
    auto d = Await(inbox);
    auto request = OnlyRequest();
    EXPECT_EQ(request.body, BuildScreenBody("hk", "change_percent", "desc", 1, 100, conditions));
    EXPECT_EQ(d.items, (std::vector<std::string>{"600519", "00700", "000001"}));
}

// A 503 on the screen POST is delivered with the body's msg and marks the client offline.
TEST_F(ScreenCalls, ScreenIsNeverRetried) {
    server.Reply("POST", "/api/v2/stock/screen", {{503, R"({"msg":"维护"})"}, {200, Fixture("screen_results.json")}});
    Inbox<Lines> inbox;
    client.FetchScreenResults("a", "", "", 1, 1, {}, To(inbox));
    auto d = Await(inbox);
    EXPECT_EQ(d.error, "维护");
    // The sleep outlasts the 350 ms GET retry pause, so a late resend would be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_FALSE(client.IsOnline());
}

// Each iteration scripts one reply for the POST. Statuses 404, 429 and 5xx mark the client
// offline, while any 200 keeps it online even when the body's code fails. Non-JSON with 200 gives
// "Invalid response" here, unlike the ranking parser's format-error text, and non-JSON with 404
// gives that format-error text. Items that are empty objects or not objects yield no lines and no
// error.
TEST_F(ScreenCalls, ReplyOutcomes) {
    struct Case {
        const char* what;
        ScriptedReply reply;
        std::string error;
        size_t lines;
        bool online;
    } cases[] = {
        {"not JSON, 200", ScriptedReply(200, "oops", "text/plain"), "Invalid response", 0, true},
        {"not JSON, 502", ScriptedReply(502, "<html>", "text/html"), "服务器暂不可用", 0, false},
        {"not JSON, 404", ScriptedReply(404, "nope", "text/plain"), "服务器返回数据格式异常", 0, false},
        {"code 200 fails", ScriptedReply(200, R"({"code":200,"msg":"奇怪","data":[]})"), "奇怪", 0, true},
        {"code 3", ScriptedReply(200, R"({"code":3})"), "Request failed", 0, true},
        {"429 without code", ScriptedReply(429, R"({"message":"slow down"})"), "slow down", 0, false},
        {"no array", ScriptedReply(200, R"({"code":0,"data":{}})"), "Invalid response", 0, true},
        {"data array", ScriptedReply(200, R"({"code":0,"data":[{"symbol":"1"}]})"), "", 1, true},
        {"root array", ScriptedReply(200, R"([{"symbol":"1"},{"symbol":"2"}])"), "", 2, true},
        {"only unusable items", ScriptedReply(200, R"({"code":0,"data":{"list":[{},5]}})"), "", 0, true},
    };
    for (const auto& c : cases) {
        server.Reply("POST", "/api/v2/stock/screen", {c.reply});
        Inbox<Lines> inbox;
        client.FetchScreenResults("a", "", "", 1, 1, {}, To(inbox));
        auto d = Await(inbox);
        EXPECT_EQ(d.error, c.error) << c.what;
        EXPECT_EQ(d.items.size(), c.lines) << c.what;
        EXPECT_EQ(client.IsOnline(), c.online) << c.what;
    }
}

// Pointing the service at a closed loopback port makes the connection fail. That gives the
// send-failure text and an offline client.
TEST_F(ScreenCalls, TransportFailureOfTheScreen) {
    ScopedConfig closed(service::kApi, "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()));
    Inbox<Lines> inbox;
    client.FetchScreenSymbols("a", "", "", 1, 1, {}, To(inbox));
    auto d = Await(inbox);
    EXPECT_EQ(d.error, "发送请求失败或服务器无响应");
    EXPECT_FALSE(client.IsOnline());
}

// The options GET goes through the retried path, so a 500 with an empty body is followed by a
// second request whose five lines are delivered.
TEST_F(ScreenCalls, OptionsGoThroughTheRetriedGet) {
    server.Reply("GET", "/api/v2/stock/screen/options", {{500, ""}, {200, Fixture("screen_options.json")}});
    Inbox<Lines> inbox;
    client.FetchScreenOptions(To(inbox));
    auto d = Await(inbox);
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(d.items.size(), 5u);
}

// Each request is awaited before the next, so the server sees them in order. The batch body drops
// the empty symbol, and the batch POST carries JSON Content-Type without Authorization.
TEST_F(ScreenCalls, SignalRequests) {
    server.Reply("GET", "/api/v2/stock/signal", {{200, Fixture("stock_signal.json")}});
    server.Reply("POST", "/api/v2/stock/signal/batch", {{200, Fixture("signal_batch.json")}});
    server.Reply("GET", "/api/v2/stock/signal/templates", {{200, Fixture("signal_templates.json")}});
    Inbox<Lines> inbox;
    client.FetchStockSignal("hk", "00700", "medium", "", To(inbox));
    ASSERT_TRUE(inbox.WaitFor(1));
    client.FetchSignalBatch({"00700", "", "600519"}, "all", "medium", "", To(inbox));
    ASSERT_TRUE(inbox.WaitFor(2));
    client.FetchSignalTemplates(To(inbox));
    ASSERT_TRUE(inbox.WaitFor(3));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/v2/stock/signal?market=hk&symbol=00700&risk=medium");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/api/v2/stock/signal/batch");
    EXPECT_EQ(requests[1].body, R"({"symbols":["00700","600519"],"market":"all","risk":"medium"})");
    EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");
    EXPECT_FALSE(requests[1].HasHeader("Authorization"));
    EXPECT_EQ(requests[2].target, "/api/v2/stock/signal/templates");
    EXPECT_EQ(inbox.At(0).items.front(), "腾讯控股 00700 市场:hk 信号:买入 强度:80");
    EXPECT_EQ(inbox.At(1).items.size(), 8u);
    EXPECT_EQ(inbox.At(2).items.size(), 3u);
}

// Missing arguments are rejected before any request, with fixed error codes. The answer comes
// during the call, so Into has filled the results by the next line.
TEST_F(ScreenCalls, SignalArgumentAnswersAndBatchWithoutRetry) {
    Lines noSymbol, noList;
    client.FetchStockSignal("a", "", "low", "", Into(noSymbol));
    client.FetchSignalBatch({}, "all", "medium", "", Into(noList));
    EXPECT_EQ(noSymbol.error, "missing_symbol");
    EXPECT_EQ(noList.error, "missing_symbols");
    // The callback ran on the test's own thread, which shows the rejection is synchronous.
    EXPECT_EQ(noList.thread, std::this_thread::get_id());

    server.Reply("POST", "/api/v2/stock/signal/batch", {{500, ""}, {200, Fixture("signal_batch.json")}});
    Inbox<Lines> inbox;
    // A list of only empty strings passes the argument check and is sent as an empty array. The
    // batch POST gets no retry after the 500.
    client.FetchSignalBatch({""}, "", "", "", To(inbox));  // all symbols empty: still sent
    auto d = Await(inbox);
    EXPECT_EQ(d.error, "服务器暂不可用");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, R"({"symbols":[]})");
}

// Hot stocks send all four query parameters, while the types request goes to its own path without
// a query.
TEST_F(ScreenCalls, HotStockRequests) {
    server.Reply("GET", "/api/v2/stock/hot", {{200, Fixture("hot_stocks.json")}});
    server.Reply("GET", "/api/v2/stock/hot/types", {{200, Fixture("hot_types.json")}});
    Inbox<Lines> inbox;
    client.FetchHotStocks("a", "change_percent_desc", 1, 50, To(inbox));
    ASSERT_TRUE(inbox.WaitFor(1));
    client.FetchHotStockTypes(To(inbox));
    ASSERT_TRUE(inbox.WaitFor(2));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/api/v2/stock/hot?market=a&type=change_percent_desc&page=1&page_size=50");
    EXPECT_EQ(requests[1].target, "/api/v2/stock/hot/types");
    EXPECT_EQ(inbox.At(0).items.size(), 3u);
    EXPECT_EQ(inbox.At(1).items.size(), 4u);
}

// The screen POST's throwing callback runs once. The request is not resent, and the client stays
// online.
TEST_F(ScreenCalls, AThrowingCallbackIsCalledOnceAndNothingIsResent) {
    server.Reply("POST", "/api/v2/stock/screen", {{200, Fixture("screen_results.json")}});
    Inbox<Lines> inbox;
    std::atomic<int> calls{0};
    client.FetchScreenResults("a", "", "", 1, 1, {}, [&](const std::vector<std::string>& lines, const std::string& error) {
        Lines d;
        d.items = lines;
        d.error = error;
        inbox.Put(d);
        calls++;
        throw std::runtime_error("view failed");
    });
    ASSERT_TRUE(inbox.WaitFor(1));
    EXPECT_EQ(inbox.At(0).items.size(), 3u);
    EXPECT_FALSE(inbox.WaitFor(2, std::chrono::milliseconds(300)));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_TRUE(client.IsOnline());
}
