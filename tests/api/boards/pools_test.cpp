// Limit and strength pools and the new-stock calendar.
#include <gtest/gtest.h>

#include "board_test_support.h"

using namespace boards_test;

namespace {

rapidjson::Document Json(const char* text) {
    rapidjson::Document doc;
    doc.Parse(text);
    return doc;
}

}  // namespace

TEST(PoolLines, LimitUpLineFieldByField) {
    auto item = Json(R"({"mc":"ABC","dm":"600000","p":10.5,"zf":10.012,"cje":5678000,"lt":123456789.123,)"
                     R"("zsz":987654321,"hs":3.456,"lbc":3,"fbt":"09:25:00","lbt":92500,"zj":1234567.891,)"
                     R"("zbc":0,"tj":"3/3","hy":"银行"})");
    EXPECT_EQ(FormatLimitUpPoolLine(item),
              "名称:ABC 代码:600000 价格:10.50 涨幅:10.01% 成交额:5678000.00 流通市值:123456789.12 "
              "总市值:987654321.00 换手率:3.46% 连板数:3 首次封板时间:09:25:00 最后封板时间:92500 "
              "封板资金:1234567.89 炸板次数:0 涨停统计:3/3 所属行业:银行");

    EXPECT_EQ(FormatLimitUpPoolLine(Json(R"({"mc":"ABC","dm":"600000","p":10.5,"zf":10.012})")),
              "名称:ABC 代码:600000 价格:10.50 涨幅:10.01% 成交额:- 流通市值:- 总市值:- 换手率:-% 连板数:- "
              "首次封板时间:- 最后封板时间:- 封板资金:- 炸板次数:- 涨停统计:- 所属行业:-");
}

TEST(PoolLines, EveryPoolHasItsLabels) {
    auto item = Json(R"({"mc":"N","dm":"1","p":10,"ztp":11,"zf":-3.456,"cje":1,"lt":2,"zsz":3,"pe":4.5,"hs":5,)"
                     R"("lbc":2,"fbt":"f","lbt":"l","zj":6,"fba":7,"zs":0.5,"nh":1,"lb":1.2,"tj":"t","kb":4,)"
                     R"("od":"2024-01-02","ipod":20240115,"zbc":2.6})");
    EXPECT_EQ(FormatLimitDownPoolLine(item),
              "名称:N 代码:1 价格:10.00 跌幅:-3.46% 成交额:1.00 流通市值:2.00 总市值:3.00 动态市盈率:4.50 "
              "换手率:5.00% 连续跌停次数:2 最后封板时间:l 封单资金:6.00 板上成交额:7.00 开板次数:3");
    EXPECT_EQ(FormatBrokenLimitPoolLine(item),
              "名称:N 代码:1 价格:10.00 涨停价:11.00 涨跌幅:-3.46% 成交额:1.00 流通市值:2.00 总市值:3.00 "
              "涨速:0.50% 转手率:5.00% 涨停统计:t 首次封板时间:f 炸板次数:3");
    EXPECT_EQ(FormatStrongStockPoolLine(item),
              "名称:N 代码:1 价格:10.00 涨停价:11.00 涨幅:-3.46% 成交额:1.00 流通市值:2.00 总市值:3.00 "
              "涨速:0.50% 是否新高:1 量比:1.20 换手率:5.00% 涨停统计:t");
    EXPECT_EQ(FormatSubNewStockPoolLine(item),
              "名称:N 代码:1 价格:10.00 涨停价:11.00 涨跌幅:-3.46% 成交额:1.00 流通市值:2.00 总市值:3.00 "
              "是否新高:1 转手率:5.00% 涨停统计:t 开板几日:4 开板日期:2024-01-02 上市日期:2.02401e+07");
}

TEST(PoolLines, ValueRenderings) {
    struct Case {
        const char* item;
        std::string expectedPart;
    } cases[] = {
        {R"({"p":"10.5"})", " 价格:- "},          // a number written as a string is no number
        {R"({"nh":true})", " 是否新高:- "},        // booleans are no numbers either
        {R"({"nh":1})", " 是否新高:1 "},
        {R"({"fbt":92500})", " 首次封板时间:92500 "},
        {R"({"fbt":""})", " 首次封板时间:- "},
        {R"({"mc":null,"dm":[1]})", "名称:- 代码:- "},
    };
    for (const auto& c : cases) {
        std::string line = FormatStrongStockPoolLine(Json(c.item)) + FormatBrokenLimitPoolLine(Json(c.item)) + " ";
        EXPECT_NE(line.find(c.expectedPart), std::string::npos) << c.item << " -> " << line;
    }
}

TEST(PoolReply, ItemArrayLookupAndFailures) {
    struct Case {
        const char* what;
        ApiResponse reply;
        size_t lines;
        std::string error;
    } cases[] = {
        {"data array", Reply(Fixture("limit_up_pool.json")), 2, ""},
        {"root array", Reply(R"([{"mc":"a"},{"mc":"b"}])"), 2, ""},
        {"list array", Reply(R"({"list":[{"mc":"a"}]})"), 1, ""},
        {"error code with data array", Reply(R"({"code":1,"msg":"bad","data":[{"mc":"a"}]})"), 1, ""},
        {"error code without array", Reply(R"({"code":1,"msg":"bad day"})"), 0, "bad day"},
        {"no array, no message", Reply(R"({"code":1})"), 0, "Invalid response"},
        {"data object", Reply(R"({"data":{"list":[{"mc":"a"}]}})"), 0, "Invalid response"},
        {"empty array", Reply(R"({"data":[]})"), 0, ""},
        {"only non-objects", Reply(R"({"data":[1,"x",null]})"), 0, ""},
        {"not JSON, 200", Reply("<html>"), 0, "服务器返回数据格式异常"},
        {"not JSON, 503", Reply("<html>", 503), 0, "服务器暂不可用"},
        {"transport", TransportFailure(), 0, kHttpErrSend},
    };
    for (const auto& c : cases) {
        for (auto parse : {ParseLimitUpPool, ParseLimitDownPool, ParseBrokenLimitPool, ParseStrongStockPool,
                           ParseSubNewStockPool}) {
            auto d = ParseLinesOf(parse, c.reply);
            EXPECT_EQ(d.items.size(), c.lines) << c.what;
            EXPECT_EQ(d.error, c.error) << c.what;
        }
    }
    auto d = ParseLinesOf(ParseLimitUpPool, Reply(Fixture("limit_up_pool.json")));
    ASSERT_EQ(d.items.size(), 2u);
    EXPECT_EQ(d.items[1].rfind("名称:缺字段 代码:000001 价格:- 涨幅:-% ", 0), 0u) << d.items[1];
}

TEST(NewStockLines, LineAndRenderings) {
    auto item = Json(R"({"zqdm":"301001","zqjc":"新股一号","sgdm":"301001","fxsl":4512345,"swfxsl":1200000,)"
                     R"("sgsx":12000,"dgsz":120000,"sgrq":"2024-01-15","fxjg":25.3,"zxj":55.66,"srspj":null,)"
                     R"("zqgbrq":"2024-01-17","zqjkrq":"2024-01-17","ssrq":20240115,"syl":30.12,"hysyl":25.5,)"
                     R"("wszql":0.0321,"yzbsl":0,"zf":120,"yqhl":15180,"zyyw":"精密零部件"})");
    EXPECT_EQ(FormatNewStockLine(item),
              "股票代码:301001 股票简称:新股一号 申购代码:301001 发行总数:4512345 网上发行:1200000 申购上限:12000 "
              "顶格申购需配市值:120000 申购日期:2024-01-15 发行价格:25.30 最新价:55.66 首日收盘价:- "
              "中签号公布日:2024-01-17 中签缴款日:2024-01-17 上市日期:2.02401e+07 发行市盈率:30.12 "
              "行业市盈率:25.50 中签率:0.03 连续一字板数量:0 涨幅:120.00% 每中一签获利:15180 主营业务:精密零部件");
    std::string sparse = FormatNewStockLine(Json(R"({"zqdm":301002,"zf":"120"})"));
    EXPECT_EQ(sparse.rfind("股票代码:301002 股票简称:- ", 0), 0u);
    EXPECT_NE(sparse.find(" 涨幅:-% "), std::string::npos);
}

TEST(NewStockReply, Limit) {
    std::string many = "[";
    for (int i = 0; i < 250; ++i) many += (i ? "," : "") + std::string(R"({"zqdm":")") + std::to_string(i) + "\"}";
    many += "]";
    struct Case {
        int limit;
        size_t lines;
    } cases[] = {{200, 200}, {0, 250}, {-1, 250}, {1, 1}};
    for (const auto& c : cases) {
        Lines d;
        ParseNewStockList(Reply(many), c.limit, Into(d));
        EXPECT_EQ(d.items.size(), c.lines) << c.limit;
        EXPECT_EQ(d.error, "");
    }
    Lines d;
    ParseNewStockList(Reply(R"({"data":["s",{"zqdm":"a"},{"zqdm":"b"},5,{"zqdm":"c"}]})"), 2, Into(d));
    ASSERT_EQ(d.items.size(), 2u);
    EXPECT_EQ(d.items[1].rfind("股票代码:b ", 0), 0u);
    Lines none;
    ParseNewStockList(Reply(R"({"code":0})"), 200, Into(none));
    EXPECT_EQ(none.error, "Invalid response");
}

// ---------------------------------------------------------------------------------------------

class PoolCalls : public BoardServerTest {};

TEST_F(PoolCalls, EveryPoolOnTheStockBase) {
    struct Case {
        void (ApiClient::*call)(const std::string&, ApiClient::BoardLinesCallback);
        std::string path;
    } cases[] = {
        {&ApiClient::FetchLimitUpPool, "/api/stock/hslt/ztgc/2024-01-15"},
        {&ApiClient::FetchLimitDownPool, "/api/stock/hslt/dtgc/2024-01-15"},
        {&ApiClient::FetchBrokenLimitPool, "/api/stock/hslt/zbgc/2024-01-15"},
        {&ApiClient::FetchStrongStockPool, "/api/stock/hslt/qsgc/2024-01-15"},
        {&ApiClient::FetchSubNewStockPool, "/api/stock/hslt/cxgc/2024-01-15"},
    };
    for (const auto& c : cases) server.Reply("GET", c.path, {{200, Fixture("limit_up_pool.json")}});
    Inbox<Lines> inbox;
    size_t n = 0;
    for (const auto& c : cases) {
        (client.*c.call)("2024-01-15", To(inbox));
        ASSERT_TRUE(inbox.WaitFor(++n));
        EXPECT_EQ(inbox.At(n - 1).items.size(), 2u) << c.path;
    }
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(requests[i].method, "GET");
        EXPECT_EQ(requests[i].target, cases[i].path);
        EXPECT_EQ(requests[i].Header("User-Agent"), "Mozilla/5.0");
    }
}

TEST_F(PoolCalls, EmptyDateStillSendsAndNewStocksHaveNoQuery) {
    server.Reply("GET", "/api/stock/hslt/ztgc/", {{200, R"({"data":[]})"}});
    server.Reply("GET", "/api/stock/hslt/new", {{200, Fixture("new_stocks.json")}});
    Inbox<Lines> inbox;
    client.FetchLimitUpPool("", To(inbox));
    ASSERT_TRUE(inbox.WaitFor(1));
    client.FetchNewStockList(1, To(inbox));
    ASSERT_TRUE(inbox.WaitFor(2));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/api/stock/hslt/ztgc/");
    EXPECT_EQ(requests[1].target, "/api/stock/hslt/new");
    EXPECT_EQ(inbox.At(0).error, "");
    EXPECT_TRUE(inbox.At(0).items.empty());
    ASSERT_EQ(inbox.At(1).items.size(), 1u);
    EXPECT_EQ(inbox.At(1).items[0].rfind("股票代码:301001 股票简称:新股一号", 0), 0u);
}
