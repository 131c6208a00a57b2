// The showapi road: form POST with retry, envelope readers, Stock Connect feeds, market calendar,
// category tree and sector stocks.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "board_test_support.h"

using namespace boards_test;

namespace {

// Wraps the given members in a showapi_res_body object and appends any extra root members after
// it. For example, Body("\"a\":1", ",\"b\":2") gives {"showapi_res_body":{"a":1},"b":2}.
std::string Body(const std::string& inner, const std::string& rootExtra = "") {
    return R"({"showapi_res_body":{)" + inner + "}" + rootExtra + "}";
}

}  // namespace

// Pairs come out in key order, so name precedes page whatever the input order. Keys and values are
// percent-encoded, with %20 for spaces and UTF-8 bytes for other characters. An empty list gives
// an empty body, and an empty value keeps its '='. The header block is pinned at 49 bytes.
TEST(ShowapiForm, BodyEncoding) {
    EXPECT_EQ(BuildShowapiFormBody({}), "");
    EXPECT_EQ(BuildShowapiFormBody({{"a b", "c&d"}, {"x", "1"}}), "a%20b=c%26d&x=1");
    EXPECT_EQ(BuildShowapiFormBody({{"page", "1"}, {"name", "上证"}}), "name=%E4%B8%8A%E8%AF%81&page=1");
    EXPECT_EQ(BuildShowapiFormBody({{"k", ""}}), "k=");
    EXPECT_EQ(std::string(kShowapiFormHeaders).size(), 49u);
}

// ret_code is read from an integer or from a string with a leading number, so " 7" gives 7 and
// "12x" gives 12. Doubles such as 0.0, booleans, null, non-numeric text and a string beyond 32
// bits are unreadable. The integer 4294967297 reads as 1, the value that remains in 32 bits, while
// 18446744073709551615 is refused.
TEST(ShowapiEnvelope, RetCode) {
    struct Case {
        const char* body;
        bool readable;
        int32_t code;
    } cases[] = {
        {R"({"ret_code":0})", true, 0},        {R"({"ret_code":"0"})", true, 0},   {R"({})", false, 0},
        {R"({"ret_code":"abc"})", false, 0},   {R"({"ret_code":0.0})", false, 0},  {R"({"ret_code":-1})", true, -1},
        {R"({"ret_code":" 7"})", true, 7},     {R"({"ret_code":"12x"})", true, 12}, {R"({"ret_code":true})", false, 0},
        {R"({"ret_code":"99999999999"})", false, 0}, {R"({"ret_code":4294967297})", true, 1},
        {R"({"ret_code":18446744073709551615})", false, 0}, {R"({"ret_code":null})", false, 0},
    };
    for (const auto& c : cases) {
        rapidjson::Document doc;
        doc.Parse(c.body);
        // 12345 is a sentinel: every unreadable case must leave it unchanged.
        int32_t code = 12345;
        EXPECT_EQ(GetShowapiRetCode(doc, &code), c.readable) << c.body;
        EXPECT_EQ(code, c.readable ? c.code : 12345) << c.body;
    }
    // A root array and a null out pointer both report the code as unreadable, even when the object
    // holds a valid ret_code.
    rapidjson::Document array;
    array.Parse("[]");
    int32_t code = 0;
    EXPECT_FALSE(GetShowapiRetCode(array, &code));
    rapidjson::Document object;
    object.Parse(R"({"ret_code":0})");
    EXPECT_FALSE(GetShowapiRetCode(object, nullptr));
}

TEST(ShowapiEnvelope, BodyLookupAndErrorText) {
    // A root array and a transport failure have no body. When showapi_res_body is not an object,
    // as with [1] here, the root document itself stands in as the body.
    EXPECT_EQ(FindShowapiBody(Reply("[1]")), nullptr);
    EXPECT_EQ(FindShowapiBody(TransportFailure()), nullptr);
    auto nested = Reply(Body(R"("ret_code":1)"));
    ASSERT_NE(FindShowapiBody(nested), nullptr);
    EXPECT_TRUE(FindShowapiBody(nested)->HasMember("ret_code"));
    auto arrayBody = Reply(R"({"showapi_res_body":[1],"ret_code":2})");
    EXPECT_EQ(FindShowapiBody(arrayBody), arrayBody.json.get());

    // The error text is chosen in this order: the root "msg", then the body's remark, with numbers
    // turned to text, then a string showapi_res_error, then the generic failure text. A transport
    // failure keeps its HTTP error. A root remark is used when the body is not an object.
    struct Case {
        const char* what;
        ApiResponse reply;
        std::string error;
    } cases[] = {
        {"message first", Reply(Body(R"("ret_code":1,"remark":"r")", R"(,"msg":"ok")")), "ok"},
        {"remark number", Reply(Body(R"("ret_code":1,"remark":404)", R"(,"showapi_res_error":"x")")), "404"},
        {"provider error", Reply(Body(R"("ret_code":1,"remark":"")", R"(,"showapi_res_error":"x")")), "x"},
        {"nothing", Reply(Body(R"("ret_code":1,"remark":"")", R"(,"showapi_res_error":5)")), "获取失败"},
        {"root array", Reply("[]"), "获取失败"},
        {"transport", TransportFailure(), kHttpErrSend},
        {"remark at root", Reply(R"({"showapi_res_body":"s","remark":"root remark"})"), "root remark"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShowapiErrorText(c.reply), c.error) << c.what;

    // GetArrayMember returns a member only when it is an array. It returns null for an object
    // member, a missing key, or a container that is itself an array.
    rapidjson::Document doc;
    doc.Parse(R"({"a":[],"b":{}})");
    EXPECT_NE(GetArrayMember(doc, "a"), nullptr);
    EXPECT_EQ(GetArrayMember(doc, "b"), nullptr);
    EXPECT_EQ(GetArrayMember(doc, "c"), nullptr);
    EXPECT_EQ(GetArrayMember(doc["a"], "a"), nullptr);
}

// Each date is added only when non-empty, begin before end, and values are percent-encoded but
// otherwise unchecked. Holdings always send the code, even a lone space. Sector stock pages below
// 1 become 1, so 0 and -5 both give page=1.
TEST(ConnectPaths, OptionalDates) {
    EXPECT_EQ(ConnectDateRangePath("/api/showapi/131-82", "20240101", "20240115"),
              "/api/showapi/131-82?begin_date=20240101&end_date=20240115");
    EXPECT_EQ(ConnectDateRangePath("/api/showapi/131-79", "", ""), "/api/showapi/131-79");
    EXPECT_EQ(ConnectDateRangePath("/api/showapi/131-79", "", "20240115"), "/api/showapi/131-79?end_date=20240115");
    EXPECT_EQ(ConnectDateRangePath("/api/showapi/131-80", "20240115", ""), "/api/showapi/131-80?begin_date=20240115");
    EXPECT_EQ(ConnectDateRangePath("/api/showapi/131-80", "2024-01-15", "2024 01"),
              "/api/showapi/131-80?begin_date=2024-01-15&end_date=2024%2001");
    EXPECT_EQ(ConnectHoldingsPath("600000", "", ""), "/api/showapi/131-81?code=600000");
    EXPECT_EQ(ConnectHoldingsPath("600000", "", "20240115"), "/api/showapi/131-81?code=600000&end_date=20240115");
    EXPECT_EQ(ConnectHoldingsPath(" ", "a", "b"), "/api/showapi/131-81?code=%20&begin_date=a&end_date=b");
    EXPECT_EQ(ConnectConstituentsPath("sh"), "/api/showapi/131-78?market=sh");
    EXPECT_EQ(ShowapiMarketCalendarPath("20240115"), "/api/showapi/131-57?date=20240115");
    EXPECT_EQ(ShowapiSectorStocksPath("hy001", 2), "/api/showapi/131-61?typeId=hy001&page=2");
    EXPECT_EQ(ShowapiSectorStocksPath("hy001", 0), "/api/showapi/131-61?typeId=hy001&page=1");
    EXPECT_EQ(ShowapiSectorStocksPath("hy 1", -5), "/api/showapi/131-61?typeId=hy%201&page=1");
    EXPECT_EQ(ShowapiSectorStocksPath("hy001", 7), "/api/showapi/131-61?typeId=hy001&page=7");
}

// Each feed writes the trade date first and then labeled fields, leaving absent ones out. An empty
// date leaves the leading space, as in the second deals line. Text values pass through as sent,
// while 1.23457e+06 shows numbers printed to six significant digits. A holdings row with only date
// and code keeps just those.
TEST(ConnectLines, EveryFeedsLayout) {
    EXPECT_EQ(ParseLinesOf(ParseConnectDailyDeals, Reply(Fixture("connect_daily_deals.json"))).items,
              (std::vector<std::string>{"2024-01-15 买入额:123.45 卖出额:100", " 买入额:1.2亿"}));
    EXPECT_EQ(ParseLinesOf(ParseNorthSouthFlow, Reply(Fixture("north_south_flow.json"))).items,
              (std::vector<std::string>{"2024-01-15 北向:1234567 南向:-2345.5 沪股通:12.3亿 深股通:1.23457e+06"}));
    EXPECT_EQ(ParseLinesOf(ParseConnectTopTrades, Reply(Fixture("connect_top_trades.json"))).items,
              (std::vector<std::string>{"2024-01-15 600519 市场:sh 排名:1 净成交:12345678 成交:98765432",
                                        "2024-01-15 市场:sz 排名:2"}));
    EXPECT_EQ(ParseLinesOf(ParseConnectHoldings, Reply(Fixture("connect_holdings.json"))).items,
              (std::vector<std::string>{"2024-01-15 300628 市场:sz 持股数量:1234500 占比:12.5%",
                                        "2024-01-12 300628 市场:sz 持股数量:1200000 占比:12.5%%",
                                        "2024-01-11 300628"}));
    EXPECT_EQ(ParseLinesOf(ParseConnectConstituents, Reply(Fixture("connect_constituents.json"))).items,
              (std::vector<std::string>{"600000 纳入日期:2014-11-17", "600004"}));
}

// The connect frame gives no data for an empty list, a list of non-objects, an object in place of
// the list, or no list at all. An object with no known field still yields an empty line. A
// readable nonzero ret_code fails with the remark, but an unreadable one is ignored. The flat
// envelope is read too. HTTP 404 and a root "code" are ignored when the body is readable. Non-JSON
// text reads differently under 502 and under 200.
TEST(ConnectLines, FrameOutcomes) {
    struct Case {
        const char* what;
        ApiResponse reply;
        std::vector<std::string> lines;
        std::string error;
    } cases[] = {
        {"empty list", Reply(Body(R"("ret_code":0,"list":[])")), {}, "无数据"},
        {"numbers only", Reply(Body(R"("list":[1,2])")), {}, "无数据"},
        {"one bare object", Reply(Body(R"("list":[{"x":1}])")), {""}, ""},
        {"list object", Reply(Body(R"("list":{"trade_date":"d"})")), {}, "无数据"},
        {"no list", Reply(Body(R"("ret_code":0)")), {}, "无数据"},
        {"ret_code failure", Reply(Body(R"("ret_code":-1,"remark":"额度不足","list":[{}])")), {}, "额度不足"},
        {"unreadable ret_code passes", Reply(Body(R"("ret_code":"abc","list":[{"trade_date":"d"}])")), {"d"}, ""},
        {"flat envelope", Reply(R"({"ret_code":0,"list":[{"trade_date":"d"}]})"), {"d"}, ""},
        {"HTTP 404 with good body", Reply(Body(R"("ret_code":0,"list":[{"trade_date":"d"}])"), 404), {"d"}, ""},
        {"service code is not asked", Reply(Body(R"("list":[{"trade_date":"d"}])", R"(,"code":1)")), {"d"}, ""},
        {"root array", Reply(R"([{"trade_date":"d"}])"), {}, "获取失败"},
        {"not JSON", Reply("<html>", 502), {}, "服务器暂不可用"},
        {"not JSON, 200", Reply("<html>"), {}, "服务器返回数据格式异常"},
        {"transport", TransportFailure(), {}, kHttpErrSend},
    };
    for (const auto& c : cases) {
        auto d = ParseLinesOf(ParseConnectDailyDeals, c.reply);
        EXPECT_EQ(d.items, c.lines) << c.what;
        EXPECT_EQ(d.error, c.error) << c.what;
    }
}

// The output starts with the date line. Each non-empty section follows with its bracketed heading
// and one line per entry, using "-" for a missing name or code and adding the reason when present.
// A section holding only non-objects still prints its heading. With neither a date nor any
// entries, the answer is no data.
TEST(CalendarLines, SectionsInTableOrder) {
    auto d = ParseLinesOf(ParseShowapiMarketCalendar, Reply(Fixture("market_calendar.json")));
    EXPECT_EQ(d.error, "");
    std::vector<std::string> expected = {
        "日期:20240115", "【停牌】",    "平安银行(000001) 原因:重大事项", "【首发上市】", "-(301001)",
        "- 原因:无名无码", "【除权除息】", "浦发银行(600000) 原因:10派3.2元",
    };
    EXPECT_EQ(d.items, expected);

    EXPECT_EQ(ParseLinesOf(ParseShowapiMarketCalendar, Reply(Body(R"("date":"20240115","stopList":[])"))).items,
              std::vector<std::string>{"日期:20240115"});
    EXPECT_EQ(ParseLinesOf(ParseShowapiMarketCalendar, Reply(Body(R"("recoverList":[1,2])"))).items,
              std::vector<std::string>{"【复牌】"});
    auto none = ParseLinesOf(ParseShowapiMarketCalendar, Reply(Body(R"("stopList":[])")));
    EXPECT_EQ(none.error, "无数据");
    // The calendar does not ask the reply code.
    EXPECT_EQ(ParseLinesOf(ParseShowapiMarketCalendar, Reply(Body(R"("date":"d")", R"(,"code":7)"), 500)).items,
              std::vector<std::string>{"日期:d"});
}

// Nodes are printed depth first, two spaces per level, with the id in brackets when present. A
// nameless node shows "-". Non-object list entries are skipped, and a list that isn't an array is
// no data. Unlike the connect feeds, HTTP 404 fails here even with a readable body.
TEST(CategoryLines, DepthFirstWithIndentation) {
    auto d = ParseLinesOf(ParseShowapiCategoryTree, Reply(Fixture("category_tree.json")));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items, (std::vector<std::string>{"行业 [1]", "  银行 [101]", "  保险 [102]", "    寿险 [10201]",
                                                 "- [0]", "概念"}));
    EXPECT_EQ(ParseLinesOf(ParseShowapiCategoryTree, Reply(Body(R"("list":["a",1])"))).error, "无数据");
    EXPECT_EQ(ParseLinesOf(ParseShowapiCategoryTree, Reply(Body(R"("list":{})"))).error, "无数据");
    // The tree refuses any service code but 0 and 200, even with a good ret_code.
    EXPECT_EQ(ParseLinesOf(ParseShowapiCategoryTree, Reply(Body(R"("ret_code":0,"list":[{"name":"a"}])", R"(,"code":1)")))
                  .error,
              "获取失败");
    EXPECT_EQ(ParseLinesOf(ParseShowapiCategoryTree, Reply(Body(R"("list":[{"name":"a"}])"), 404)).error, "获取失败");
    EXPECT_EQ(ParseLinesOf(ParseShowapiCategoryTree, Reply(Body(R"("list":[{"name":"a"}])", R"(,"code":0)"))).items,
              std::vector<std::string>{"a"});
}

// With 100 nested levels, only kMaxCategoryDepth+1 lines come out. The deepest printed name is the
// one at the cap, indented by two spaces per level.
TEST(CategoryLines, DeepTreeIsCutAtTheDepthCap) {
    // Nested far beyond any real category tree; the walk stops at the cap instead of following it.
    std::string tree;
    const int levels = 100;
    // Opens one node per level, each holding the next node inside its childList; the next loop
    // closes them all.
    for (int i = 0; i < levels; ++i) tree += R"({"name":"n)" + std::to_string(i) + R"(","childList":[)";
    for (int i = 0; i < levels; ++i) tree += "]}";
    auto d = ParseLinesOf(ParseShowapiCategoryTree, Reply(Body(R"("list":[)" + tree + "]")));
    EXPECT_EQ(d.error, "");
    ASSERT_EQ(d.items.size(), static_cast<size_t>(kMaxCategoryDepth + 1));
    EXPECT_EQ(d.items.back(), std::string(kMaxCategoryDepth * 2, ' ') + "n" + std::to_string(kMaxCategoryDepth));

    std::vector<std::string> lines;
    rapidjson::Document doc;
    doc.Parse(R"([{"name":"a","childList":[{"name":"b"}]}])");
    // A negative starting depth prints like depth 0, so the top node has no indent and its child
    // gets two spaces.
    BuildShowapiCategoryLines(lines, doc, -3);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "  b"}));
}

// The header joins the sector name with the page label and the current and total pages. Without a
// name, only the page part remains; without a current page, the header becomes name/total. Each
// row shows name(code), with "-" for a missing name, followed by the value fields present.
TEST(SectorStockLines, HeaderAndRows) {
    auto d = ParseLinesOf(ParseShowapiSectorStocks, Reply(Fixture("sector_stocks.json")));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items, (std::vector<std::string>{"银行 页码:1/3", "浦发银行(600000) 流通市值:2.5e+11 市场:sh",
                                                 "-(000001) 总市值:2100亿"}));
    auto page = [](const std::string& pagebean) {
        return ParseLinesOf(ParseShowapiSectorStocks, Reply(Body(R"("pagebean":)" + pagebean)));
    };
    EXPECT_EQ(page(R"({"currentPage":2,"allPages":3,"contentlist":[]})").items, std::vector<std::string>{"页码:2/3"});
    EXPECT_EQ(page(R"({"name":"银行","allPages":3,"contentlist":[]})").items, std::vector<std::string>{"银行/3"});
    // An empty contentlist with nothing for a header, a missing contentlist, or a pagebean that
    // isn't an object is no data. A name alone is enough to print a header line.
    EXPECT_EQ(page(R"({"contentlist":[]})").error, "无数据");
    EXPECT_EQ(page(R"({"name":"x"})").error, "无数据");
    EXPECT_EQ(page(R"([])").error, "无数据");
    // Under HTTP 404 the body is still read when its root code is 0. A code 3 envelope without a
    // body surfaces its msg as the error.
    EXPECT_EQ(ParseLinesOf(ParseShowapiSectorStocks,
                           Reply(Body(R"("pagebean":{"name":"a","contentlist":[]})", R"(,"code":0)"), 404))
                  .items,
              std::vector<std::string>{"a"});
    EXPECT_EQ(ParseLinesOf(ParseShowapiSectorStocks, Reply(R"({"code":3,"msg":"typeId错误"})")).error, "typeId错误");
}

// ---------------------------------------------------------------------------------------------

class ShowapiCalls : public BoardServerTest {};

// Showapi fetches POST an empty body with the parameters in the URL. They send Content-Length 0,
// exactly one form Content-Type, fixed User-Agent and Accept values, and no Authorization header.
// The answer arrives on a thread other than the test's.
TEST_F(ShowapiCalls, FormPostWithEmptyBodyAndParametersInTheUrl) {
    server.Reply("POST", "/api/showapi/131-82", {{200, Fixture("connect_daily_deals.json")}});
    Inbox<Lines> inbox;
    client.FetchConnectDailyDeals("20240101", "20240115", To(inbox));
    auto d = Await(inbox);
    auto request = OnlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/showapi/131-82?begin_date=20240101&end_date=20240115");
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(request.Header("Content-Length"), "0");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.HeaderCount("Content-Type"), 1u);
    EXPECT_EQ(request.Header("User-Agent"), "Mozilla/5.0");
    EXPECT_EQ(request.Header("Accept"), "*/*");
    EXPECT_FALSE(request.HasHeader("Authorization"));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items.size(), 2u);
    EXPECT_NE(d.thread, std::this_thread::get_id());
}

// PostShowapiForm puts the pairs in the body with the same encoding and order as
// BuildShowapiFormBody, and hands the raw response, here code 200, to the callback.
TEST_F(ShowapiCalls, FormFieldsAreSentEncoded) {
    server.Reply("POST", "/api/showapi/x", {{200, Body(R"("list":[{"trade_date":"d"}])")}});
    Inbox<ApiResponse> inbox;
    client.PostShowapiForm(server.Url("/api/showapi/x"), {{"name", "上证"}, {"page", "1"}},
                           [&](const ApiResponse& r) { inbox.Put(r); });
    ASSERT_TRUE(inbox.WaitFor(1));
    auto request = OnlyRequest();
    EXPECT_EQ(request.body, "name=%E4%B8%8A%E8%AF%81&page=1");
    EXPECT_EQ(inbox.At(0).code, 200);
}

// A 5xx reply is retried once. The second reply from the script answers the retry.
TEST_F(ShowapiCalls, RetriedOnceAfterAServerError) {
    server.Reply("POST", "/api/showapi/131-79", {{503, "busy"}, {200, Fixture("north_south_flow.json")}});
    Inbox<std::pair<bool, std::string>> status;
    client.SetStatusListener([&](bool online, const std::string& text) { status.Put({online, text}); });
    Inbox<Lines> inbox;
    client.FetchNorthSouthFlow("", "", To(inbox));
    auto d = Await(inbox);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/api/showapi/131-79");
    EXPECT_EQ(requests[1].method, "POST");
    // The retry waits at least 350 ms after the first attempt was received.
    EXPECT_GE(requests[1].receivedAt - requests[0].receivedAt, std::chrono::milliseconds(350));
    EXPECT_EQ(d.error, "");
    ASSERT_EQ(d.items.size(), 1u);
    // Only the last exchange is reported: the server is available (the client starts online, so no change).
    EXPECT_EQ(status.Count(), 0u);
    EXPECT_TRUE(client.IsOnline());
}

// One scripted reply serves both attempts. After the second 500, the request ends with the
// server-unavailable text and the client reports itself offline.
TEST_F(ShowapiCalls, TwoServerErrorsEndTheRequest) {
    server.Reply("POST", "/api/showapi/131-80", {{500, ""}});
    Inbox<Lines> inbox;
    client.FetchConnectTopTrades("20240115", "20240115", To(inbox));
    auto d = Await(inbox);
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(d.error, "服务器暂不可用");
    EXPECT_FALSE(client.IsOnline());
}

// A 4xx reply is sent only once, and its readable body is still parsed into lines.
TEST_F(ShowapiCalls, ClientErrorIsNotRepeated) {
    server.Reply("POST", "/api/showapi/131-81", {{404, Body(R"("ret_code":0,"list":[{"trade_date":"d"}])")}});
    Inbox<Lines> inbox;
    client.FetchConnectHoldings("300628", "20240101", "20240115", To(inbox));
    auto d = Await(inbox);
    auto request = OnlyRequest();
    EXPECT_EQ(request.target, "/api/showapi/131-81?code=300628&begin_date=20240101&end_date=20240115");
    EXPECT_EQ(d.items, std::vector<std::string>{"d"});  // the holdings feed does not ask the reply code
}

// Each of the four feeds posts an empty body to its own service id, with its query built by the
// path helpers tested above.
TEST_F(ShowapiCalls, CalendarTreeAndSectorStocksRequests) {
    server.Reply("POST", "/api/showapi/131-57", {{200, Fixture("market_calendar.json")}});
    server.Reply("POST", "/api/showapi/131-60", {{200, Fixture("category_tree.json")}});
    server.Reply("POST", "/api/showapi/131-61", {{200, Fixture("sector_stocks.json")}});
    server.Reply("POST", "/api/showapi/131-78", {{200, Fixture("connect_constituents.json")}});
    Inbox<Lines> inbox;
    client.FetchShowapiMarketCalendar("20240115", To(inbox));
    ASSERT_TRUE(inbox.WaitFor(1));
    client.FetchShowapiCategoryTree(To(inbox));
    ASSERT_TRUE(inbox.WaitFor(2));
    client.FetchShowapiSectorStocks("hy001", 2, To(inbox));
    ASSERT_TRUE(inbox.WaitFor(3));
    client.FetchConnectConstituents("sh", To(inbox));
    ASSERT_TRUE(inbox.WaitFor(4));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, "/api/showapi/131-57?date=20240115");
    EXPECT_EQ(requests[1].target, "/api/showapi/131-60");
    EXPECT_EQ(requests[2].target, "/api/showapi/131-61?typeId=hy001&page=2");
    EXPECT_EQ(requests[3].target, "/api/showapi/131-78?market=sh");
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].body, "");
        EXPECT_EQ(inbox.At(i).error, "") << i;
    }
    EXPECT_EQ(inbox.At(0).items.front(), "日期:20240115");
    EXPECT_EQ(inbox.At(1).items.front(), "行业 [1]");
    EXPECT_EQ(inbox.At(2).items.front(), "银行 页码:1/3");
    EXPECT_EQ(inbox.At(3).items.front(), "600000 纳入日期:2014-11-17");
}

// Required arguments are checked before any request. An empty one gets its own message, delivered
// once on the caller's thread, and the server sees nothing.
TEST_F(ShowapiCalls, ChineseArgumentAnswers) {
    struct Case {
        const char* what;
        std::function<void(ApiClient::BoardLinesCallback)> call;
        std::string error;
    } cases[] = {
        {"holdings", [&](auto cb) { client.FetchConnectHoldings("", "a", "b", cb); }, "缺少股票代码"},
        {"constituents", [&](auto cb) { client.FetchConnectConstituents("", cb); }, "缺少市场参数"},
        {"calendar", [&](auto cb) { client.FetchShowapiMarketCalendar("", cb); }, "缺少日期"},
        {"sector stocks", [&](auto cb) { client.FetchShowapiSectorStocks("", 1, cb); }, "缺少板块编码"},
    };
    for (const auto& c : cases) {
        Lines d;
        c.call(Into(d));
        EXPECT_EQ(d.calls, 1) << c.what;
        EXPECT_EQ(d.thread, std::this_thread::get_id()) << c.what;
        EXPECT_EQ(d.error, c.error) << c.what;
    }
    EXPECT_EQ(server.RequestCount(), 0u);
}

// The callback throws after recording its answer. It must not be called a second time, the request
// must not be repeated, and the client must stay online.
TEST_F(ShowapiCalls, AThrowingCallbackIsCalledOnlyOnce) {
    server.Reply("POST", "/api/showapi/131-60", {{200, Fixture("category_tree.json")}});
    Inbox<Lines> inbox;
    std::atomic<int> calls{0};
    client.FetchShowapiCategoryTree([&](const std::vector<std::string>& lines, const std::string& error) {
        Lines d;
        d.items = lines;
        d.error = error;
        inbox.Put(d);
        calls++;
        throw std::runtime_error("view failed");
    });
    ASSERT_TRUE(inbox.WaitFor(1));
    EXPECT_EQ(inbox.At(0).items.size(), 6u);
    // Waiting 300 ms for a second delivery gives a repeated call a window in which to show up.
    EXPECT_FALSE(inbox.WaitFor(2, std::chrono::milliseconds(300)));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_TRUE(client.IsOnline());
}
