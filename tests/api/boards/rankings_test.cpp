// Rankings of every market and intraday stock changes.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "board_test_support.h"

using namespace boards_test;

namespace {

using Rankings = Delivery<EmFundRankingItem>;

// Runs one reply parser with an Into callback that fills a Delivery, then asserts the callback
// fired exactly once. Every parse path, success or error, must therefore report once and only
// once. The count is read right after the call returns, so the parser has to invoke the callback
// synchronously.
Rankings ParseRankingReply(void (*parse)(const ApiResponse&, const ApiClient::RankingCallback&),
                           const ApiResponse& response) {
    Rankings d;
    parse(response, Into(d));
    EXPECT_EQ(d.calls, 1);
    return d;
}

std::string ItemsReply(const std::string& items) { return R"({"code":0,"data":{"items":[)" + items + "]}}"; }

}  // namespace

// Blank market and type fall back to a_share and change_percent_desc after trimming. A size of 0
// or below becomes 50, and a size above 100 becomes 100 (101 → 100, 1 stays 1). Market and type
// are percent-encoded: "a/b" → "a%2Fb", a space → "%20", and each Chinese character → its UTF-8
// bytes.
TEST(RankingPaths, DefaultsClampsAndEncoding) {
    struct Case {
        std::string market, type;
        int size;
        std::string path;
    } cases[] = {
        {"a_share", "gainers", 50, "/api/sina/eastmoney/rankings/a_share?type=gainers&size=50"},
        {"  \t", "", 0, "/api/sina/eastmoney/rankings/a_share?type=change_percent_desc&size=50"},
        {" bj ", " losers ", -5, "/api/sina/eastmoney/rankings/bj?type=losers&size=50"},
        {"a_share", "volume", 101, "/api/sina/eastmoney/rankings/a_share?type=volume&size=100"},
        {"a_share", "amount", 1, "/api/sina/eastmoney/rankings/a_share?type=amount&size=1"},
        {"a/b", "涨 幅", 100, "/api/sina/eastmoney/rankings/a%2Fb?type=%E6%B6%A8%20%E5%B9%85&size=100"},
    };
    // Streaming market|type after the check labels whichever case fails.
    for (const auto& c : cases) EXPECT_EQ(RankingsPath(c.market, c.type, c.size), c.path) << c.market << "|" << c.type;

    // The other markets share the trimming and the clamp at 100. Hong Kong and US fall back to
    // size 20, funds to 50. Size 1 is kept as the lower bound, 500 becomes 100, and the leading
    // space in " amount_desc" is trimmed.
    EXPECT_EQ(HkRankingsPath("", 0), "/api/sina/eastmoney/rankings/hk?type=change_percent_desc&size=20");
    EXPECT_EQ(UsRankingsPath("volume_desc", -1), "/api/sina/eastmoney/rankings/us?type=volume_desc&size=20");
    EXPECT_EQ(FundRankingsPath(" amount_desc", 0), "/api/sina/eastmoney/rankings/fund?type=amount_desc&size=50");
    EXPECT_EQ(ForexRankingsPath("change_percent_asc", 500),
              "/api/sina/eastmoney/rankings/forex?type=change_percent_asc&size=100");
    EXPECT_EQ(HkRankingsPath("amplitude_desc", 1), "/api/sina/eastmoney/rankings/hk?type=amplitude_desc&size=1");
}

// Every member becomes text whatever its JSON type. Numbers are printed with six significant
// digits and trailing zeros dropped. Strings are copied verbatim, and booleans become
// "true"/"false". Null, object and array members, as well as absent ones like prev_close, all give
// "".
TEST(RankingReply, MemberValuesBecomeText) {
    auto d = ParseRankingReply(
        ParseRankings,
        Reply(ItemsReply(R"({"symbol":"600000","name":"N","trade":12.5,"change_percent":-1.234567,"volume":1200,)"
                         R"("amount":2500000.5,"turnover_ratio":null,"amplitude":"12.30","open":true,"high":{},"low":[1]})")));
    // ASSERT stops the test before items[0] is read when the parse failed or produced no row.
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.items.size(), 1u);
    const auto& r = d.items[0];
    EXPECT_EQ(r.symbol, "600000");
    EXPECT_EQ(r.trade, "12.5");
    // -1.234567 rounded to six significant digits is -1.23457.
    EXPECT_EQ(r.change_percent, "-1.23457");
    EXPECT_EQ(r.volume, "1200");
    // 2500000.5 to six significant digits is 2.50000e+06; with trailing zeros dropped that is
    // "2.5e+06".
    EXPECT_EQ(r.amount, "2.5e+06");
    EXPECT_EQ(r.turnover_ratio, "");
    // A string member keeps its trailing zero, unlike the number 10.50 in the last test, which
    // prints as "10.5".
    EXPECT_EQ(r.amplitude, "12.30");
    EXPECT_EQ(r.open, "true");
    EXPECT_EQ(r.high, "");
    EXPECT_EQ(r.low, "");
    EXPECT_EQ(r.prev_close, "");
}

// The body mixes three non-objects (5, "x", [1]) that every parser skips, plus a row with empty
// symbol and name, a name-only row and a symbol-only row. A-share and fund parsers need a
// non-empty symbol or name, so they keep 2 rows. Hong Kong, US and forex keep any object, so they
// keep 3, with the nameless row first.
TEST(RankingReply, RowFilterDependsOnTheMarket) {
    const std::string body = ItemsReply(R"(5,"x",[1],{"symbol":"","name":"","trade":"1"},{"name":"only name"},{"symbol":"S"})");
    // All ranking parsers share one signature, so they can be looped over as plain function
    // pointers.
    for (auto parse : {ParseRankings, ParseFundRankings}) {
        auto d = ParseRankingReply(parse, Reply(body));
        ASSERT_EQ(d.items.size(), 2u);
        EXPECT_EQ(d.items[0].name, "only name");
        EXPECT_EQ(d.items[1].symbol, "S");
    }
    for (auto parse : {ParseHkRankings, ParseUsRankings, ParseForexRankings}) {
        auto d = ParseRankingReply(parse, Reply(body));
        ASSERT_EQ(d.items.size(), 3u);
        EXPECT_EQ(d.items[0].trade, "1");
        EXPECT_EQ(d.items[0].symbol, "");
    }
}

// Forex rows leave volume and turnover_ratio empty even when the reply carries them, while amount
// and prev_close are still read. The Hong Kong parser, given the same body, fills both.
TEST(RankingReply, ForexLeavesVolumeAndTurnoverEmpty) {
    const std::string body = ItemsReply(R"({"symbol":"USDCNY","volume":5,"turnover_ratio":6,"amount":7,"prev_close":7.1})");
    auto forex = ParseRankingReply(ParseForexRankings, Reply(body));
    ASSERT_EQ(forex.items.size(), 1u);
    EXPECT_EQ(forex.items[0].volume, "");
    EXPECT_EQ(forex.items[0].turnover_ratio, "");
    EXPECT_EQ(forex.items[0].amount, "7");
    EXPECT_EQ(forex.items[0].prev_close, "7.1");
    auto hk = ParseRankingReply(ParseHkRankings, Reply(body));
    EXPECT_EQ(hk.items[0].volume, "5");
    EXPECT_EQ(hk.items[0].turnover_ratio, "6");
}

// Rows are found under data.items, under result.items, or inside a data array of objects, but
// never under a root-level items member. Numeric 0 or the string "0" means success, and code 0
// wins over HTTP 500. Any other code fails with msg or "Request failed". Without a code, an error
// status fails with message or "Request failed". Bodies that are not JSON fail with the
// server-unavailable text for status 500 or 0, and with the format-error text for 200.
TEST(RankingReply, EnvelopeAndItemLookup) {
    struct Case {
        const char* what;
        ApiResponse reply;
        size_t rows;
        std::string error;
    } cases[] = {
        {"empty items", Reply(R"({"code":0,"data":{"items":[]}})"), 0, ""},
        {"root items only", Reply(R"({"code":0,"items":[{"symbol":"1"}]})"), 0, "Invalid response"},
        {"data array", Reply(R"({"code":0,"data":[{"items":[{"symbol":"1"}]},{"items":[]}]})"), 1, ""},
        {"result object", Reply(R"({"code":0,"result":{"items":[{"symbol":"1"},{"symbol":"2"}]}})"), 2, ""},
        {"items not array", Reply(R"({"code":0,"data":{"items":{"symbol":"1"}}})"), 0, "Invalid response"},
        {"no payload", Reply(R"({"code":0})"), 0, "Invalid response"},
        {"code 1 msg", Reply(R"({"code":1,"msg":"x","data":{"items":[{"symbol":"1"}]}})"), 0, "x"},
        {"code 1 bare", Reply(R"({"code":1,"data":{"items":[]}})"), 0, "Request failed"},
        {"code 200", Reply(R"({"code":200,"data":{"items":[{"symbol":"1"}]}})"), 0, "Request failed"},
        {"string code 0", Reply(R"({"code":"0","data":{"items":[{"symbol":"1"}]}})"), 1, ""},
        {"no code, HTTP 404", Reply(R"({"message":"gone","data":{"items":[]}})", 404), 0, "gone"},
        {"no code, HTTP 404, no message", Reply(R"({"data":{"items":[]}})", 404), 0, "Request failed"},
        {"code 0 despite HTTP 500", Reply(R"({"code":0,"data":{"items":[{"symbol":"1"}]}})", 500), 1, ""},
        {"transport", TransportFailure(), 0, kHttpErrSend},
        {"not JSON, status 500", Reply("<html>", 500), 0, "服务器暂不可用"},
        {"empty body, status 0", Reply("", 0), 0, "服务器暂不可用"},
        {"not JSON, status 200", Reply("oops"), 0, "服务器返回数据格式异常"},
        {"client exception", [] {
             // Only message is set, to kClientException, and the parser maps it to its own
             // client-exception text. An immediately invoked lambda lets this response sit inside
             // the aggregate initializer.
             ApiResponse r;
             r.message = kClientException;
             return r;
         }(), 0, "客户端处理异常"},
    };
    // Each case's label is streamed after both checks, so a failure names the envelope shape.
    for (const auto& c : cases) {
        auto d = ParseRankingReply(ParseRankings, c.reply);
        EXPECT_EQ(d.items.size(), c.rows) << c.what;
        EXPECT_EQ(d.error, c.error) << c.what;
    }
}

// A blank side becomes "all". Pagesize 0 or below becomes 50, and above 100 becomes 100.
// simple=1&summary=1 are always added. types comes last and only when non-blank after trimming,
// with its comma encoded as %2C.
TEST(StockChangePaths, DefaultsClampsAndTypes) {
    struct Case {
        std::string side, types;
        int pagesize;
        std::string path;
    } cases[] = {
        {"up", "", 50, "/api/sina/eastmoney/changes?side=up&pagesize=50&simple=1&summary=1"},
        {"up", "8201", 50, "/api/sina/eastmoney/changes?side=up&pagesize=50&simple=1&summary=1&types=8201"},
        {"   ", "  ", 0, "/api/sina/eastmoney/changes?side=all&pagesize=50&simple=1&summary=1"},
        {"", "8201,8202", -3, "/api/sina/eastmoney/changes?side=all&pagesize=50&simple=1&summary=1&types=8201%2C8202"},
        {" down ", " 8203 ", 500, "/api/sina/eastmoney/changes?side=down&pagesize=100&simple=1&summary=1&types=8203"},
    };
    for (const auto& c : cases) EXPECT_EQ(StockChangesPath(c.side, c.types, c.pagesize), c.path) << c.side;
}

// Every field comes out as text, including secid, market and the direction derived for each
// change.
TEST(StockChangeReply, FieldsAndRowFilter) {
    Delivery<EmStockChangeItem> d;
    ParseStockChanges(Reply(Fixture("stock_changes.json")), Into(d));
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.items.size(), 2u);  // the row with neither symbol nor name is dropped
    const auto& a = d.items[0];
    EXPECT_EQ(a.time, "09:31:05");
    EXPECT_EQ(a.symbol, "300750");
    EXPECT_EQ(a.secid, "0.300750");
    EXPECT_EQ(a.market, "sz");
    EXPECT_EQ(a.name, "宁德时代");
    EXPECT_EQ(a.type_code, "8201");
    EXPECT_EQ(a.type_name, "火箭发射");
    EXPECT_EQ(a.direction, "up");
    EXPECT_EQ(a.price, "182.3");
    EXPECT_EQ(a.change_ratio, "0.0523");
    EXPECT_EQ(a.trigger_value, "1.2");
    EXPECT_EQ(a.volume, "1500");
    EXPECT_EQ(a.amount, "273450");
    EXPECT_EQ(a.raw_info, "5分钟涨幅1.20%");
    EXPECT_EQ(d.items[1].name, "招商银行");
    EXPECT_EQ(d.items[1].raw_info, "");  // an object is no text

    // A row with only a name survives, so the filter needs just one of symbol and name to be
    // non-empty.
    Delivery<EmStockChangeItem> onlyName;
    ParseStockChanges(Reply(R"({"code":0,"data":{"items":[{"name":"N"}],"total":1}})"), Into(onlyName));
    ASSERT_EQ(onlyName.items.size(), 1u);
    EXPECT_EQ(onlyName.items[0].name, "N");
}

// ---------------------------------------------------------------------------------------------
// Against a loopback server

class RankingCalls : public BoardServerTest {};

// The request is a bodiless GET carrying fixed User-Agent and Accept headers and no Authorization.
TEST_F(RankingCalls, RankingRequestAndRows) {
    server.Reply("GET", "/api/sina/eastmoney/rankings/a_share", {{200, Fixture("rankings.json")}});
    Inbox<Delivery<EmFundRankingItem>> inbox;
    client.FetchRankings("a_share", "gainers", 50, To(inbox));
    auto d = Await(inbox);
    auto request = OnlyRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/api/sina/eastmoney/rankings/a_share?type=gainers&size=50");
    EXPECT_EQ(request.Header("User-Agent"), "Mozilla/5.0");
    EXPECT_EQ(request.Header("Accept"), "*/*");
    EXPECT_FALSE(request.HasHeader("Authorization"));
    EXPECT_EQ(request.body, "");

    // The To callback records the thread it ran on. A different id shows the reply is delivered
    // off the calling thread.
    EXPECT_NE(d.thread, std::this_thread::get_id());
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.items.size(), 2u);
    EXPECT_EQ(d.items[0].name, "贵州茅台");
    EXPECT_EQ(d.items[0].trade, "1688.5");
    EXPECT_EQ(d.items[0].amount, "4820331000");
    EXPECT_EQ(d.items[0].prev_close, "1636");
    EXPECT_EQ(d.items[1].symbol, "000001");
    EXPECT_EQ(d.items[1].low, "10.26");
}

// Each fetch is awaited before the next is started, which pins the order of requests on the
// server. The US call with a blank type goes out as change_percent_desc, the Hong Kong size 0
// becomes 20, and the forex size 7 is kept.
TEST_F(RankingCalls, EveryMarketHasItsPath) {
    for (const char* market : {"hk", "us", "fund", "forex"})
        server.Reply("GET", std::string("/api/sina/eastmoney/rankings/") + market, {{200, Fixture("rankings.json")}});
    Inbox<Delivery<EmFundRankingItem>> inbox;
    client.FetchHkRankings("change_percent_desc", 0, To(inbox));
    ASSERT_TRUE(inbox.WaitFor(1));
    client.FetchUsRankings("", 20, To(inbox));
    ASSERT_TRUE(inbox.WaitFor(2));
    client.FetchFundRankings("amount_desc", 100, To(inbox));
    ASSERT_TRUE(inbox.WaitFor(3));
    client.FetchForexRankings("change_percent_asc", 7, To(inbox));
    ASSERT_TRUE(inbox.WaitFor(4));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, "/api/sina/eastmoney/rankings/hk?type=change_percent_desc&size=20");
    EXPECT_EQ(requests[1].target, "/api/sina/eastmoney/rankings/us?type=change_percent_desc&size=20");
    EXPECT_EQ(requests[2].target, "/api/sina/eastmoney/rankings/fund?type=amount_desc&size=100");
    EXPECT_EQ(requests[3].target, "/api/sina/eastmoney/rankings/forex?type=change_percent_asc&size=7");
    EXPECT_EQ(inbox.At(0).items.size(), 3u);  // Hong Kong keeps the nameless row
    EXPECT_EQ(inbox.At(2).items.size(), 2u);  // funds drop it
    // Forex blanks volume here too, just as in the pure parser test.
    EXPECT_EQ(inbox.At(3).items[0].volume, "");
}

// A 503 is retried once, after a pause, and the second reply's rows are delivered with no error.
// Blank arguments also take the a_share default path.
TEST_F(RankingCalls, ServerErrorIsTriedOnceMore) {
    server.Reply("GET", "/api/sina/eastmoney/rankings/a_share",
                 {{503, R"({"msg":"busy"})"}, {200, Fixture("rankings.json")}});
    Inbox<Delivery<EmFundRankingItem>> inbox;
    client.FetchRankings("", "", 0, To(inbox));
    auto d = Await(inbox);
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items.size(), 2u);
    auto requests = server.Requests();
    // The gap between the two arrivals shows the retry waits at least 350 ms.
    EXPECT_GE(requests[1].receivedAt - requests[0].receivedAt, std::chrono::milliseconds(350));
}

// A 404 is answered at once with the body's message, and no second request is made.
TEST_F(RankingCalls, ClientErrorIsNotRepeated) {
    server.Reply("GET", "/api/sina/eastmoney/rankings/a_share", {{404, R"({"message":"no such market"})"}});
    Inbox<Delivery<EmFundRankingItem>> inbox;
    client.FetchRankings("a_share", "gainers", 20, To(inbox));
    auto d = Await(inbox);
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(d.error, "no such market");
    EXPECT_TRUE(d.items.empty());
}

// The callback throws after recording its delivery. The client must swallow the exception without
// calling the callback again, and it stays online.
TEST_F(RankingCalls, AThrowingCallbackIsCalledOnlyOnce) {
    server.Reply("GET", "/api/sina/eastmoney/rankings/a_share", {{200, Fixture("rankings.json")}});
    Inbox<std::pair<bool, std::string>> status;
    client.SetStatusListener([&](bool online, const std::string& text) { status.Put({online, text}); });
    Inbox<Delivery<EmFundRankingItem>> inbox;
    std::atomic<int> calls{0};
    client.FetchRankings("a_share", "gainers", 50,
                         [&](const std::vector<EmFundRankingItem>& rows, const std::string& error) {
                             Delivery<EmFundRankingItem> d;
                             d.items = rows;
                             d.error = error;
                             inbox.Put(d);
                             calls++;
                             throw std::runtime_error("view failed");
                         });
    ASSERT_TRUE(inbox.WaitFor(1));
    EXPECT_EQ(inbox.At(0).items.size(), 2u);
    // WaitFor with a timeout returns false when no second delivery arrives within 300 ms.
    EXPECT_FALSE(inbox.WaitFor(2, std::chrono::milliseconds(300)));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(client.IsOnline());
}

// The stock-change GET carries the types filter as given, after the fixed simple and summary
// flags.
TEST_F(RankingCalls, StockChangeRequest) {
    server.Reply("GET", "/api/sina/eastmoney/changes", {{200, Fixture("stock_changes.json")}});
    Inbox<Delivery<EmStockChangeItem>> inbox;
    client.FetchStockChanges("up", "8201", 50, To(inbox));
    auto d = Await(inbox);
    auto request = OnlyRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/api/sina/eastmoney/changes?side=up&pagesize=50&simple=1&summary=1&types=8201");
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items.size(), 2u);
}

// With an empty service address, no request reaches the server. The caller still gets the same
// send-failure text as for an unreachable host.
TEST_F(RankingCalls, UnconfiguredServiceFailsLikeAnUnreachableHost) {
    ScopedConfig unset(service::kApi, "");
    Inbox<Delivery<EmFundRankingItem>> inbox;
    client.FetchRankings("a_share", "gainers", 50, To(inbox));
    auto d = Await(inbox);
    EXPECT_EQ(d.error, "发送请求失败或服务器无响应");
    EXPECT_EQ(server.RequestCount(), 0u);
}

// Rows are read in one pass over their members, in any order; the first of a repeated name counts, as a
// lookup by name finds it. The client's own reading (decimals kept as text, parsed in place) gives the
// same rows as the plain one.
TEST(RankingReply, MembersInAnyOrderFirstOfARepeatedNameCounts) {
    // trade appears twice (10.5, then 11) and symbol twice (600001, then 600002), so the expected
    // values prove the first occurrence wins. The unknown "extra" member is ignored, and
    // prev_close before symbol shows member order does not matter.
    const std::string body = ItemsReply(
        R"({"prev_close":9.99,"trade":10.5,"name":"甲","trade":11,"extra":1,"symbol":"600001","amount":1234567.5,)"
        R"("volume":-0,"symbol":"600002","change_percent":0.00001,"high":10.50})");
    // Both number modes must print identically: 1234567.5 → "1.23457e+06", -0 → "0", 0.00001 →
    // "1e-05", and the number 10.50 → "10.5".
    for (JsonNumbers numbers : {JsonNumbers::Values, JsonNumbers::DecimalsAsText}) {
        HttpResult result;
        result.status = 200;
        result.body = body;
        // ParseApiResponse takes ownership of the raw HTTP result and reads its body with the
        // chosen number mode before the ranking parser sees it.
        auto d = ParseRankingReply(ParseRankings, ParseApiResponse(std::move(result), numbers));
        ASSERT_EQ(d.error, "");
        ASSERT_EQ(d.items.size(), 1u);
        const auto& r = d.items[0];
        EXPECT_EQ(r.symbol, "600001");
        EXPECT_EQ(r.name, "甲");
        EXPECT_EQ(r.trade, "10.5");
        EXPECT_EQ(r.prev_close, "9.99");
        EXPECT_EQ(r.amount, "1.23457e+06");
        EXPECT_EQ(r.volume, "0");
        EXPECT_EQ(r.change_percent, "1e-05");
        EXPECT_EQ(r.high, "10.5");
        EXPECT_EQ(r.open, "");
    }
}
