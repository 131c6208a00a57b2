// The Sina attention board and market-hotspot board.
#include <gtest/gtest.h>

#include "board_test_support.h"

using namespace boards_test;

namespace {

// TopReply wraps a data payload and a status object in the result envelope the widget readers
// take, for example TopReply("{}") gives {"result":{"status":{"code":0},"data":{}}}. The default
// status is code 0, and the Envelope cases override it.
std::string TopReply(const std::string& data, const std::string& status = R"({"code":0})") {
    return R"({"result":{"status":)" + status + R"(,"data":)" + data + "}}";
}

// Parse errors are not checked here, so callers pass only well-formed literals.
rapidjson::Document Json(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

}  // namespace

// With no "order" array, the fixture's four sections come out in a fixed order, each under its own
// name. Absent fields print "-", and a large discussion count prints with six significant digits
// (1.23457e+07).
TEST(TopWidget, DefaultSectionsInOrder) {
    auto d = ParseLinesOf(ParseSinaTopWidget, Reply(Fixture("sina_top_widget.json")));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items, (std::vector<std::string>{
                           "【关注榜】",
                           "说明:今日关注度排行",
                           "ABC(600000) 当日关注:1200 24小时关注:35000 主营:银行",
                           "XYZ(600001) 当日关注:- 24小时关注:- 主营:-",
                           "【热股】",
                           "茅台(600519) 排名:1 讨论量:1.23457e+07 价格:1688.5 涨跌幅:1.5% 停牌:0",
                           "无涨幅(000002) 排名:- 讨论量:- 价格:- 涨跌幅:- 停牌:-",
                           "【搜索】",
                           "宁德(300750) 热度:999 更新时间:10:00 基金持仓:基金持有 新闻:新闻标题 趋势首点:2024-01-15/88",
                           "空图(300751) 热度:- 更新时间:- 基金持仓:- 新闻:-",
                           "【交易】",
                           "比亚迪(002594) 日期:2024-01-15 热度:77",
                           "T 来源:M 时间:-",
                       }));
}

// The "order" array picks sections and their sequence. "absent" and the number 5 give nothing,
// "news" listed twice is printed twice, and "focus", left out of the order, is not shown. Inside
// the list: stock_name with code gives the stock line with chg as a percent, index_name wins over
// name, "line" is trimmed, {} gives an empty line, unknown keys give key:value pairs, and the bare
// number 7 gives no line. News has no "name", so it gets no header.
TEST(TopWidget, OrderedSectionsAndGenericLines) {
    std::string data = R"({"order":["list","absent",5,"news","news"],)"
                       R"("list":{"name":"榜单","list":[{"stock_name":"ABC","code":"600000","chg":2.5,"time":"10:30"},)"
                       R"({"name":"N","index_name":"I"},{"name":"X","symbol":"X"},{"line":"  text\t"},{},)"
                       R"({"foo":1,"bar":"b"},{"p":3,"zdf":"1.5%","title":"标题"},7]},)"
                       R"("news":{"list":[{"title":"新闻"}]},"focus":{"name":"不显示"}})";
    auto d = ParseLinesOf(ParseSinaTopWidget, Reply(TopReply(data)));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items, (std::vector<std::string>{"【榜单】", "ABC(600000) 涨跌幅:2.5% 时间:10:30", "I", "X", "text", "",
                                                 "foo:1 bar:b", "价:3 涨跌幅:1.5% 标题", "新闻 来源:- 时间:-",
                                                 "新闻 来源:- 时间:-"}));
}

// Only an integer non-zero status code is refused: msg when present, else "Invalid response". Text
// or float codes pass. A missing result, non-object data, a root array, or data with no usable
// section also give "Invalid response".
TEST(TopWidget, Envelope) {
    struct Case {
        const char* what;
        ApiResponse reply;
        std::string error;
    } cases[] = {
        {"status code 1 with msg", Reply(TopReply(R"({"focus":{"name":"x"}})", R"({"code":1,"msg":"限流"})")), "限流"},
        {"status code 1 without msg", Reply(TopReply(R"({"focus":{"name":"x"}})", R"({"code":1})")), "Invalid response"},
        {"string code passes", Reply(TopReply(R"({"focus":{"name":"x"}})", R"({"code":"1"})")), ""},
        {"float code passes", Reply(TopReply(R"({"focus":{"name":"x"}})", R"({"code":1.0})")), ""},
        {"no result", Reply(R"({"data":{}})"), "Invalid response"},
        {"data not object", Reply(R"({"result":{"data":[]}})"), "Invalid response"},
        {"root array", Reply("[]"), "Invalid response"},
        {"no sections", Reply(TopReply(R"({"focus":{"list":"x"},"hot_stock":[]})")), "Invalid response"},
        {"not JSON", Reply("<html>", 403), "服务器返回数据格式异常"},
        {"transport", TransportFailure(), kHttpErrSend},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseLinesOf(ParseSinaTopWidget, c.reply).error, c.error) << c.what;
}

// A name of "-" or "" gives no header. The name is trimmed and the zero-width space dropped, and a
// numeric desc prints as text.
TEST(TopWidget, HeaderDescriptionAndCuts) {
    std::vector<std::string> lines;
    FormatHotItemDesc(lines, Json(R"({"name":"-","desc":"d"})"));
    FormatHotItemDesc(lines, Json(R"({"name":"","desc":""})"));
    FormatHotItemDesc(lines, Json(R"({"name":" 名\u200b称 ","desc":12})"));
    EXPECT_EQ(lines, (std::vector<std::string>{"说明:d", "【名称】", "说明:12"}));

    // 21 three-byte characters: the cut at byte 60 leaves 20 whole ones, never half of the 21st.
    std::string desc;
    for (int i = 0; i < 21; ++i) desc += "银";
    // Twenty-one three-byte characters go through three fields. desc and fund_txt keep 20
    // characters (60 bytes), and the news title keeps 13. The search item has no symbol, so it
    // prints as "B(-)".
    auto d = ParseLinesOf(ParseSinaTopWidget,
                          Reply(TopReply(R"({"focus":{"list":[{"name":"A","symbol":"1","desc":")" + desc + R"("}]},)"
                                         R"("search":{"list":[{"name":"B","fund_txt":")" + desc +
                                         R"(","news":{"title":")" + desc + R"("}}]}})")));
    // Neither section has a name, so only the two item lines appear.
    ASSERT_EQ(d.items.size(), 2u);
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += "银";
    std::string thirteen;
    for (int i = 0; i < 13; ++i) thirteen += "银";
    EXPECT_EQ(d.items[0], "A(1) 当日关注:- 24小时关注:- 主营:" + twenty);
    EXPECT_EQ(d.items[1], "B(-) 热度:- 更新时间:- 基金持仓:" + twenty + " 新闻:" + thirteen);
}

// Surrounding spaces are trimmed, and then an all-lower or all-upper exchange prefix followed by
// digits is removed. Mixed case, a bare prefix, gb_ and a suffix form stay as they are.
TEST(TopWidget, SymbolNormalisation) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"sh600000", "600000"}, {"HK00700", "00700"}, {"sh", "sh"},        {"Sh600000", "Sh600000"},
                 {"gb_aapl", "gb_aapl"}, {"600000.SH", "600000.SH"}, {" sz000001 ", "000001"}, {"BJ430047", "430047"},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(NormalizeHotSymbol(c.in), c.out) << c.in;
    // An empty value and a missing key both read as "-", and a number reads as its text.
    EXPECT_EQ(ReadHotStringField(Json(R"({"a":"","b":null,"c":2.5})"), "a"), "-");
    EXPECT_EQ(ReadHotStringField(Json(R"({"c":2.5})"), "c"), "2.5");
    EXPECT_EQ(ReadHotStringField(Json(R"({"c":2.5})"), "missing"), "-");
}

// Three blocks come out, and a block's items are joined with " | ". The limit-up header carries
// the block's desc text.
TEST(HotWidget, ThreeBlocks) {
    auto d = ParseLinesOf(ParseSinaHotWidget, Reply(Fixture("sina_hot_widget.json")));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items, (std::vector<std::string>{
                           "【热门行业】",
                           "银行(hangye_ZA01) 涨幅:1.25",
                           "-",
                           "【市场热点】",
                           "P 状态:S | A(sh600000) 5.01 | B(sz000001) | C",
                           "【涨停聚焦】今日涨停45家",
                           "C(600001) 涨幅:10.02% 连板:3 行业:通信 概念:算力",
                           "E 涨幅:9.98%",
                       }));
}

// An empty limit-up list still prints its header, and a desc of "-" is not appended. A list that
// is an object, or data with no blocks, is refused.
TEST(HotWidget, BlocksAndCaps) {
    EXPECT_EQ(ParseLinesOf(ParseSinaHotWidget, Reply(TopReply(R"({"ztjj":{"list":[]}})"))).items,
              std::vector<std::string>{"【涨停聚焦】"});
    EXPECT_EQ(ParseLinesOf(ParseSinaHotWidget, Reply(TopReply(R"({"ztjj":{"desc":"-","list":[]}})"))).items,
              std::vector<std::string>{"【涨停聚焦】"});
    EXPECT_EQ(ParseLinesOf(ParseSinaHotWidget, Reply(TopReply(R"({"industry":{"list":{}},"ztjj":[]})"))).error,
              "Invalid response");
    EXPECT_EQ(ParseLinesOf(ParseSinaHotWidget, Reply(TopReply(R"({})"))).error, "Invalid response");

    // 200 elements go in, alternating the number 1 with a named object. The numbers are skipped
    // without using up the 80-line cap, so the header plus s0 to s79 give 81 lines.
    std::string stocks;
    for (int i = 0; i < 100; ++i) stocks += std::string(i ? "," : "") + "1," + R"({"name":"s)" + std::to_string(i) + "\"}";
    auto many = ParseLinesOf(ParseSinaHotWidget, Reply(TopReply(R"({"ztjj":{"list":[)" + stocks + "]}}")));
    ASSERT_EQ(many.items.size(), 81u);
    EXPECT_EQ(many.items.back(), "s79");

    // The same percent prints bare in the industry block but with "%" in the limit-up block.
    auto percents = ParseLinesOf(
        ParseSinaHotWidget, Reply(TopReply(R"({"industry":{"list":[{"index_name":"I","percent":9.98}]},)"
                                           R"("ztjj":{"list":[{"name":"Z","percent":9.98}]}})")));
    EXPECT_EQ(percents.items, (std::vector<std::string>{"【热门行业】", "I 涨幅:9.98", "【涨停聚焦】", "Z 涨幅:9.98%"}));
}

// ---------------------------------------------------------------------------------------------

class WidgetCalls : public BoardServerTest {};

// Each fetch waits for its reply before the next starts, so the request order is fixed. Both go
// out as GET with a Mozilla/5.0 User-Agent and no Referer. The line counts, 13 and 8, match the
// parse tests above.
TEST_F(WidgetCalls, RequestsToTheSinaFinanceApi) {
    server.Reply("GET", "/widget/top", {{200, Fixture("sina_top_widget.json")}});
    server.Reply("GET", "/widget/hot", {{200, Fixture("sina_hot_widget.json")}});
    Inbox<Lines> inbox;
    client.FetchSinaTopWidget(To(inbox));
    ASSERT_TRUE(inbox.WaitFor(1));
    client.FetchSinaHotWidget(To(inbox));
    ASSERT_TRUE(inbox.WaitFor(2));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/widget/top");
    EXPECT_EQ(requests[1].target, "/widget/hot");
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.Header("User-Agent"), "Mozilla/5.0");
        EXPECT_FALSE(r.HasHeader("Referer"));
    }
    EXPECT_EQ(inbox.At(0).items.size(), 13u);
    EXPECT_EQ(inbox.At(1).items.size(), 8u);
}
