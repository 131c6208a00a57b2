// Smart picks, the institutional stock pool, the limit-up digest and the market charts.
#include <gtest/gtest.h>

#include "board_test_support.h"

using namespace boards_test;

namespace {

// The count starts at −1, so a count of 0 in a failure case shows that the callback ran and reset
// it.
struct Picks {
    std::string asOf;
    int count = -1;
    std::vector<ZnxgItem> items;
    std::string error;
};

// Runs the parser with a capturing callback; the captured values are read after ParseSmartPicks
// returns.
Picks ParsePicks(const ApiResponse& response) {
    Picks p;
    ParseSmartPicks(response, [&p](const std::string& asOf, int count, const std::vector<ZnxgItem>& items,
                                   const std::string& error) {
        p.asOf = asOf;
        p.count = count;
        p.items = items;
        p.error = error;
    });
    return p;
}

// The parse result is not checked; callers pass only valid JSON.
rapidjson::Document Json(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

// The fixture holds two picks with every field set on the first, and a second pick with only a
// name and a price written as text.
TEST(SmartPicks, RecordsAndCount) {
    auto p = ParsePicks(Reply(Fixture("smart_picks.json")));
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.asOf, "2024-01-15 15:00");
    // A count of 0 in the body is replaced by the number of picks delivered.
    EXPECT_EQ(p.count, 2);  // "count" 0: the number of delivered picks
    ASSERT_EQ(p.items.size(), 2u);
    const ZnxgItem& a = p.items[0];
    EXPECT_EQ(a.strategy_code, "s1");
    EXPECT_EQ(a.strategy_name, "均线多头");
    EXPECT_EQ(a.stock_code, "600519");
    EXPECT_DOUBLE_EQ(a.latest_price, 1688.5);
    EXPECT_DOUBLE_EQ(a.change_pct, 2.1);
    EXPECT_DOUBLE_EQ(a.change_amount, 34.7);
    EXPECT_DOUBLE_EQ(a.open_price, 1650);
    EXPECT_DOUBLE_EQ(a.prev_close, 1653.8);
    EXPECT_DOUBLE_EQ(a.pre_high, 1700);
    EXPECT_DOUBLE_EQ(a.continuous_days, 3.0);
    EXPECT_DOUBLE_EQ(a.continuous_change_pct, 5.5);
    EXPECT_EQ(a.data_date, "2024-01-15");
    EXPECT_EQ(a.pre_date, "2024-01-10");
    EXPECT_EQ(p.items[1].stock_name, "只有名称");
    EXPECT_DOUBLE_EQ(p.items[1].latest_price, 0.0);  // a price written as text stays 0

    // A positive numeric count is kept even when it exceeds the delivered items, but a count
    // written as text is replaced by the delivered count, 1.
    auto counted = ParsePicks(Reply(R"({"count":10,"data":[{"stock_code":"1"}]})"));
    EXPECT_EQ(counted.count, 10);
    EXPECT_EQ(ParsePicks(Reply(R"({"count":"5","data":[{"stock_code":"1"}]})")).count, 1);
}

// Every failure delivers a count of 0 and no items. as_of is kept whenever the body is an object
// that carries it. A data field that is not an array gives the empty-data message, and an empty
// array gives no error. A root array is invalid, non-JSON with status 500 reports the server as
// unavailable, and a transport failure passes its own error text through.
TEST(SmartPicks, Failures) {
    struct Case {
        const char* what;
        ApiResponse reply;
        std::string asOf;
        std::string error;
    } cases[] = {
        {"data object", Reply(R"({"as_of":"t","count":4,"data":{}})"), "t", "智能选股数据为空"},
        {"data null", Reply(R"({"as_of":"t","data":null})"), "t", "智能选股数据为空"},
        {"error envelope", Reply(R"({"code":500,"msg":"x"})"), "", "智能选股数据为空"},
        {"root array", Reply(R"([{"stock_code":"1"}])"), "", "Invalid response"},
        {"not JSON", Reply("<html>", 500), "", "服务器暂不可用"},
        {"transport", TransportFailure(), "", kHttpErrSend},
        {"empty data", Reply(R"({"as_of":"t","data":[]})"), "t", ""},
    };
    for (const auto& c : cases) {
        auto p = ParsePicks(c.reply);
        EXPECT_EQ(p.asOf, c.asOf) << c.what;
        EXPECT_EQ(p.count, 0) << c.what;
        EXPECT_TRUE(p.items.empty()) << c.what;
        EXPECT_EQ(p.error, c.error) << c.what;
    }
}

// The fixture's second record has a numeric id, which is delivered as an empty id, and its third
// has no stock code.
TEST(StockPool, CodesAndRecords) {
    Delivery<StockPoolItem> d;
    ParseInstitutionalStockPool(Reply(Fixture("stock_pool.json")), Into(d));
    EXPECT_EQ(d.error, "");
    ASSERT_EQ(d.items.size(), 3u);
    EXPECT_EQ(d.items[0].id, "17");
    EXPECT_EQ(d.items[0].stock_title, "白酒龙头");
    EXPECT_EQ(d.items[0].recommender, "某机构");
    EXPECT_EQ(d.items[0].recommend_reason, "业绩稳定");
    EXPECT_EQ(d.items[0].recommend_time, "2024-01-15 09:00:00");
    EXPECT_EQ(d.items[1].id, "");  // a numeric id is no text
    EXPECT_EQ(d.items[1].stock_name, "平安银行");
    EXPECT_EQ(d.items[2].stock_code, "");

    // The code is accepted as the number 200 or as text that starts with 200. The double 200.0 is
    // not accepted, so msg becomes the error. A non-empty text error_detail takes precedence over
    // msg. A missing or overflowing code gives the generic failure, and a missing data field gives
    // "无数据". The HTTP status does not matter once the body parses, and a body that is not JSON at
    // status 200 gives the format error.
    struct Case {
        const char* what;
        ApiResponse reply;
        size_t items;
        std::string error;
    } cases[] = {
        {"code text 200", Reply(R"({"code":"200","data":[{}]})"), 1, ""},
        {"code text 200abc", Reply(R"({"code":"200abc","data":[{}]})"), 1, ""},
        {"code 200.0", Reply(R"({"code":200.0,"msg":"m","data":[{}]})"), 0, "m"},
        {"no code", Reply(R"({"data":[{}]})"), 0, "获取失败"},
        {"error detail wins", Reply(R"({"code":500,"msg":"m","error_detail":"detail"})"), 0, "detail"},
        {"empty detail", Reply(R"({"code":500,"msg":"m","error_detail":""})"), 0, "m"},
        {"numeric detail", Reply(R"({"code":500,"error_detail":5})"), 0, "获取失败"},
        {"huge code text", Reply(R"({"code":"99999999999999999999","data":[{}]})"), 0, "获取失败"},
        {"data missing", Reply(R"({"code":200})"), 0, "无数据"},
        {"data empty", Reply(R"({"code":200,"data":[]})"), 0, ""},
        {"HTTP 500 with a good body", Reply(R"({"code":200,"data":[{}]})", 500), 1, ""},
        {"root array", Reply(R"([{"id":"1"}])"), 0, "Invalid response"},
        {"not JSON", Reply("x"), 0, "服务器返回数据格式异常"},
    };
    for (const auto& c : cases) {
        Delivery<StockPoolItem> r;
        ParseInstitutionalStockPool(c.reply, Into(r));
        EXPECT_EQ(r.items.size(), c.items) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
}

// Each stock becomes one line as name(code) followed by labelled fields, with "-" for missing
// values. Without news, placeholder title and summary texts are used. With only an industry
// reason, the summary is built from that reason.
TEST(LimitUpDigest, Lines) {
    auto d = ParseLinesOf(ParseLimitUpDigest, Reply(Fixture("limit_up_digest.json")));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items, (std::vector<std::string>{
                           "邯郸钢铁(600001) 涨幅:10.02% 连板:3天3板 板块:钢铁/国企改革/低价股 题材:重组预期 "
                           "日期:2024-01-15 行业原因:钢铁需求回暖。 公司原因:资产重组。",
                           "无新闻(600002) 涨幅:9.98% 连板:- 板块:- 题材:暂无标题 摘要:暂无摘要",
                           "只有行业(600003) 涨幅:- 连板:- 板块:- 题材:暂无标题 行业原因:政策利好 摘要:行业原因：政策利好",
                       }));
    // A root array is accepted as the list itself; an object whose data is not an array is
    // invalid, and an empty array gives no lines.
    EXPECT_EQ(ParseLinesOf(ParseLimitUpDigest, Reply(R"([{"name":"a"}])")).items,
              std::vector<std::string>{"a(-) 涨幅:- 连板:- 板块:- 题材:暂无标题 摘要:暂无摘要"});
    EXPECT_EQ(ParseLinesOf(ParseLimitUpDigest, Reply(R"({"data":{}})")).error, "Invalid response");
    EXPECT_TRUE(ParseLinesOf(ParseLimitUpDigest, Reply(R"({"data":[]})")).items.empty());
    EXPECT_EQ(ParseLinesOf(ParseLimitUpDigest, Reply("<html>")).error, "服务器返回数据格式异常");
}

// The result is the text after the start marker, up to the end marker only if that marker follows
// it. Whitespace runs collapse to single spaces, and the result is trimmed. A missing start
// marker, or empty input, gives "".
TEST(LimitUpDigest, ReasonCutting) {
    EXPECT_EQ(SplitReasonText("", "行业原因：", "公司原因："), "");
    EXPECT_EQ(SplitReasonText("无标记", "行业原因：", ""), "");
    EXPECT_EQ(SplitReasonText("行业原因：甲 公司原因：乙", "行业原因：", "公司原因："), "甲");
    EXPECT_EQ(SplitReasonText("行业原因：甲 公司原因：乙", "公司原因：", ""), "乙");
    // Company marker first: the industry reason runs to the end, the company reason holds the rest.
    EXPECT_EQ(SplitReasonText("公司原因：乙 行业原因：甲", "行业原因：", "公司原因："), "甲");
    EXPECT_EQ(SplitReasonText("公司原因：乙 行业原因：甲", "公司原因：", ""), "乙 行业原因：甲");
    EXPECT_EQ(SplitReasonText("行业原因：\n a \t b ", "行业原因：", ""), "a b");
    // 30 three-byte characters are 90 bytes: at most 80 whole bytes remain, never a broken character.
    std::string cut = SplitReasonText("行业原因：" + Repeat("钢", 30), "行业原因：", "");
    // Twenty-seven characters would take 81 bytes, so 26 characters (78 bytes) is the longest
    // whole cut.
    EXPECT_EQ(cut, Repeat("钢", 26));

    // The 120-byte summary, plus its trailing line break and last character, comes back as 33
    // whole characters, 99 bytes.
    auto d = ParseLinesOf(ParseLimitUpDigest,
                          Reply(R"([{"name":"n","news":{"summ":")" + Repeat("摘", 40) + R"(\r\n尾"}}])"));
    ASSERT_EQ(d.items.size(), 1u);
    EXPECT_EQ(d.items[0], "n(-) 涨幅:- 连板:- 板块:- 题材:暂无标题 摘要:" + Repeat("摘", 33));
}

TEST(Charts, TimeAndValueTexts) {
    // Milliseconds since the epoch are shown in China time, UTC+8. For example, 1700000000000 is
    // 22:13 UTC on 14 November, which is 06:13 the next day. Zero and negative times give "-".
    EXPECT_EQ(FormatMinuteTime(1700000000000), "2023-11-15 06:13");
    EXPECT_EQ(FormatMinuteTime(1715322600000), "2024-05-10 14:30");
    EXPECT_EQ(FormatMinuteTime(0), "-");
    EXPECT_EQ(FormatMinuteTime(-5), "-");
    // Integers are written as they are and doubles with four decimals. Strings are written raw,
    // even when they look numeric. Booleans, null and objects give "-". The largest uint64 is kept
    // whole.
    struct Case {
        const char* json;
        const char* text;
    } cases[] = {{"52", "52"},       {"-7", "-7"},     {"3.5", "3.5000"}, {"12.0", "12.0000"},
                 {"\"3.5\"", "3.5"}, {"\"\"", ""},     {"true", "-"},     {"null", "-"},
                 {"{}", "-"},        {"18446744073709551615", "18446744073709551615"}};
    for (const auto& c : cases) {
        auto doc = Json(std::string("[") + c.json + "]");
        EXPECT_EQ(FormatChartValue(doc[0]), c.text) << c.json;
    }
    // The chart key is percent-encoded into the query, with space becoming %20 and & becoming %26.
    EXPECT_EQ(JqkaChartPath("limit_up_minute"),
              "/fuyao/market_analysis_api/chart/v1/get_chart_data?chart_key=limit_up_minute");
    EXPECT_EQ(JqkaChartPath("a b&c"), "/fuyao/market_analysis_api/chart/v1/get_chart_data?chart_key=a%20b%26c");
}

// The zone of the process must not move market times: they are China times.
TEST(Charts, TimesAreChinaTimesWhateverTheZone) {
    // TZ is switched to a zone other than China's for one call and then restored, with tzset
    // applied both times so the C library reloads the zone.
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", "America/New_York", 1);
    tzset();
    std::string text = FormatMinuteTime(1715322600000);
    setenv("TZ", saved.c_str(), 1);
    tzset();
    EXPECT_EQ(text, "2024-05-10 14:30");
}

TEST(Charts, Lines) {
    Lines d;
    // The chart name comes first, then one line per point. Points with named fields use those
    // names, and the expected lines end with an empty one.
    ParseJqkaChartData(Reply(Fixture("chart_data.json")), 240, Into(d));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items, (std::vector<std::string>{"名称:涨停分时", "时间:2023-11-15 06:13 涨停数:52 zb:3.5000 v:3.5 v4:-",
                                                 "涨停数:20240115 zb:1", ""}));

    std::string points;
    // The list has 300 points, [1] through [300]. A limit of 240 keeps the last 240, so the first
    // kept point is 300 − 240 + 1 = 61. A limit of 0 falls back to 240.
    for (int i = 1; i <= 300; ++i) points += std::string(i > 1 ? "," : "") + "[" + std::to_string(i) + "]";
    Lines last;
    ParseJqkaChartData(Reply(R"({"data":{"charts":{"point_list":[)" + points + "]}}}"), 240, Into(last));
    ASSERT_EQ(last.items.size(), 240u);
    EXPECT_EQ(last.items.front(), "v1:61");
    EXPECT_EQ(last.items.back(), "v1:300");
    Lines defaults;
    ParseJqkaChartData(Reply(R"({"data":{"charts":{"point_list":[)" + points + "]}}}"), 0, Into(defaults));
    EXPECT_EQ(defaults.items.size(), 240u);
    Lines few;
    // Unnamed fields are labelled v1, v2 and so on by position. The double 2.5 is written with
    // four decimals, while "x" stays as it is.
    ParseJqkaChartData(Reply(R"({"data":{"charts":{"point_list":[[1],[2.5,"x"]]}}})"), 240, Into(few));
    EXPECT_EQ(few.items, (std::vector<std::string>{"v1:1", "v1:2.5000 v2:x"}));

    // A data or charts field that is not an object, or a root array, is invalid. A missing
    // point_list has its own message. Non-JSON with status 500 reports the server as unavailable.
    struct Case {
        const char* what;
        ApiResponse reply;
        std::string error;
    } cases[] = {
        {"charts array", Reply(R"({"data":{"charts":[]}})"), "Invalid response"},
        {"no data", Reply(R"({"charts":{}})"), "Invalid response"},
        {"no point_list", Reply(R"({"data":{"charts":{"name":"n"}}})"), "No point_list"},
        {"root array", Reply("[]"), "Invalid response"},
        {"not JSON", Reply("x", 500), "服务器暂不可用"},
    };
    for (const auto& c : cases) {
        Lines r;
        ParseJqkaChartData(c.reply, 240, Into(r));
        EXPECT_EQ(r.error, c.error) << c.what;
    }
    Lines nameOnly;
    // A chart with a name and no points delivers only the name line.
    ParseJqkaChartData(Reply(R"({"data":{"charts":{"name":"n","point_list":[]}}})"), 240, Into(nameOnly));
    EXPECT_EQ(nameOnly.items, std::vector<std::string>{"名称:n"});
}

// ---------------------------------------------------------------------------------------------

class FeedCalls : public BoardServerTest {};

// The fixture points every family at the shared server. Here three families are moved to their own
// servers, so each request can only land on the server of its own family.
TEST_F(FeedCalls, EachFeedOnItsServer) {
    LoopbackServer pool, ths, jqka;
    ScopedConfig families;
    families.Point(service::kApi443, pool).Point(service::kThsOpen, ths).Point(service::kThsMarket, jqka);
    server.Reply("GET", "/data/api/znxg/today", {{200, Fixture("smart_picks.json")}});
    pool.Reply("GET", "/api/institutional_stock_pool.php", {{200, Fixture("stock_pool.json")}});
    ths.Reply("GET", "/open/api/wencai/zhangting5.txt", {{200, Fixture("limit_up_digest.json"), "text/plain"}});
    jqka.Reply("GET", "/fuyao/market_analysis_api/chart/v1/get_chart_data", {{200, Fixture("chart_data.json")}});

    Inbox<Picks> picks;
    client.FetchSmartPicks([&](const std::string& asOf, int count, const std::vector<ZnxgItem>& items,
                               const std::string& error) { picks.Put(Picks{asOf, count, items, error}); });
    Inbox<Delivery<StockPoolItem>> poolItems;
    client.FetchInstitutionalStockPool(To(poolItems));
    Inbox<Lines> lines;
    client.FetchLimitUpDigest(To(lines));
    // Waiting for the digest before asking for the chart fixes the order in the shared inbox:
    // entry 0 is the digest and entry 1 is the chart.
    ASSERT_TRUE(lines.WaitFor(1));
    client.FetchJqkaChartData("limit_up_minute", 240, To(lines));
    ASSERT_TRUE(lines.WaitFor(2));
    ASSERT_TRUE(picks.WaitFor(1));
    ASSERT_TRUE(poolItems.WaitFor(1));

    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/data/api/znxg/today");
    ASSERT_EQ(pool.RequestCount(), 1u);
    EXPECT_EQ(pool.Requests()[0].target, "/api/institutional_stock_pool.php");
    ASSERT_EQ(ths.RequestCount(), 1u);
    EXPECT_EQ(ths.Requests()[0].target, "/open/api/wencai/zhangting5.txt");
    // The digest request carries no Referer header and the chart request no Cookie header.
    EXPECT_FALSE(ths.Requests()[0].HasHeader("Referer"));
    ASSERT_EQ(jqka.RequestCount(), 1u);
    EXPECT_EQ(jqka.Requests()[0].target,
              "/fuyao/market_analysis_api/chart/v1/get_chart_data?chart_key=limit_up_minute");
    EXPECT_FALSE(jqka.Requests()[0].HasHeader("Cookie"));

    EXPECT_EQ(picks.At(0).items.size(), 2u);
    EXPECT_EQ(poolItems.At(0).items.size(), 3u);
    EXPECT_EQ(lines.At(0).items.size(), 3u);
    EXPECT_EQ(lines.At(1).items.front(), "名称:涨停分时");
}

// An empty chart key is rejected before any request. The callback runs once, on the calling
// thread, before FetchJqkaChartData returns.
TEST_F(FeedCalls, EmptyChartKeyIsAnsweredAtOnce) {
    Lines d;
    client.FetchJqkaChartData("", 240, Into(d));
    EXPECT_EQ(d.calls, 1);
    EXPECT_EQ(d.error, "chart_key empty");
    EXPECT_EQ(d.thread, std::this_thread::get_id());
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(FeedCalls, OutsideServerFailureIsReportedAsServerStatus) {
    // Pointing the family at a closed loopback port makes sending fail. The same failure text
    // reaches both the callback and the status listener, and the listener is told the client is
    // offline.
    ScopedConfig closed(service::kThsOpen, "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()));
    Inbox<std::pair<bool, std::string>> status;
    client.SetStatusListener([&](bool online, const std::string& text) { status.Put({online, text}); });
    Inbox<Lines> lines;
    client.FetchLimitUpDigest(To(lines));
    auto d = Await(lines);
    EXPECT_EQ(d.error, "发送请求失败或服务器无响应");
    ASSERT_TRUE(status.WaitFor(1));
    EXPECT_FALSE(status.At(0).first);
    EXPECT_EQ(status.At(0).second, "发送请求失败或服务器无响应");
}
