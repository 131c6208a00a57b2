// Dragon-tiger listings, statistics, branch ranking and detail texts.
#include <gtest/gtest.h>

#include "board_test_support.h"

using namespace boards_test;

TEST(LhbPaths, CountsAndCycles) {
    struct Case {
        int count;
        std::string size;
    } counts[] = {{0, "20"}, {-5, "20"}, {1, "1"}, {100, "100"}, {150, "100"}};
    for (const auto& c : counts) {
        EXPECT_EQ(LhbDetailsPath(c.count), "/api/sina/eastmoney/lhb/details?page=1&size=" + c.size);
        EXPECT_EQ(LhbStatsPath("01", c.count), "/api/sina/eastmoney/lhb/stats?cycle=01&page=1&size=" + c.size);
    }
    EXPECT_EQ(LhbStatsPath("", 50), "/api/sina/eastmoney/lhb/stats?cycle=04&page=1&size=50");
    EXPECT_EQ(LhbBranchRanksPath("1 2", 20), "/api/sina/eastmoney/lhb/departments/ranks?cycle=1%202&page=1&size=20");
    EXPECT_EQ(LhbBranchRanksPath("", 20), "/api/sina/eastmoney/lhb/departments/ranks?cycle=04&page=1&size=20");

    EXPECT_EQ(LhbBranchDetailPath("10012345"), "/api/sina/eastmoney/lhb/departments/10012345?page=1&size=20");
    EXPECT_EQ(LhbStockDetailPath(" 600000"), "/api/sina/eastmoney/lhb/stock/%20600000?page=1&size=10");
    EXPECT_EQ(LhbStockBranchesPath("600000", ""),
              "/api/sina/eastmoney/lhb/stock/600000/departments?cycle=04&page=1&size=20");
    EXPECT_EQ(LhbStockBranchesPath("600000", "02"),
              "/api/sina/eastmoney/lhb/stock/600000/departments?cycle=02&page=1&size=20");
    EXPECT_EQ(LhbStockInstitutionsPath("a/b"), "/api/sina/eastmoney/lhb/stock/a%2Fb/institutions?page=1&size=20");
}

TEST(LhbReply, DetailsFillTheRecordAndItsCopies) {
    Delivery<LhbItem> d;
    ParseLhbDetails(Reply(Fixture("lhb_details.json")), Into(d));
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.items.size(), 2u);  // the row without a code is dropped
    const LhbItem& a = d.items[0];
    EXPECT_EQ(a.code, "600000");
    EXPECT_EQ(a.security_code, "600000");
    EXPECT_EQ(a.name, "浦发银行");
    EXPECT_EQ(a.security_name, "浦发银行");
    EXPECT_EQ(a.explanation, "日涨幅偏离值达7%");
    EXPECT_EQ(a.explain, "买一主买");
    EXPECT_EQ(a.trade_date, "2024-01-15");
    EXPECT_EQ(a.date, "2024-01-15");
    EXPECT_EQ(a.close_price, "7.12");
    EXPECT_EQ(a.change_rate, "10.02");
    EXPECT_EQ(a.billboard_net_amt, "1.23457e+06");
    EXPECT_EQ(a.billboard_buy_amt, "23456789");
    EXPECT_EQ(a.billboard_sell_amt, "22222222");
    EXPECT_EQ(a.billboard_deal_amt, "45678911");
    EXPECT_EQ(a.turnover_rate, "1.5");
    const LhbItem& b = d.items[1];
    EXPECT_EQ(b.code, "600001");  // a numeric code is its decimal text
    EXPECT_EQ(b.explanation, "连续三日涨幅偏离");  // empty explanation falls back to explain
    EXPECT_EQ(b.explain, "连续三日涨幅偏离");
}

TEST(LhbReply, StatsComposeTheSummary) {
    Delivery<LhbItem> d;
    ParseLhbStats(Reply(Fixture("lhb_stats.json")), "04", Into(d));
    ASSERT_EQ(d.items.size(), 2u);
    EXPECT_EQ(d.items[0].explanation, "上榜次数:3 净买额:1500 周期:04");
    EXPECT_EQ(d.items[0].trade_date, "2024-01-12");
    EXPECT_EQ(d.items[0].date, "2024-01-12");
    EXPECT_EQ(d.items[0].billboard_net_amt, "1500");
    EXPECT_EQ(d.items[0].explain, "");
    EXPECT_EQ(d.items[1].explanation, "周期:04");

    Delivery<LhbItem> noCycle;
    ParseLhbStats(Reply(R"({"code":0,"data":{"items":[{"code":"1","billboard_times":2}]}})"), "", Into(noCycle));
    ASSERT_EQ(noCycle.items.size(), 1u);
    EXPECT_EQ(noCycle.items[0].explanation, "上榜次数:2");
}

TEST(LhbReply, BranchRanksKeepCodeOrName) {
    Delivery<LhbBranchRankItem> d;
    ParseLhbBranchRanks(Reply(Fixture("lhb_branch_ranks.json")), Into(d));
    ASSERT_EQ(d.items.size(), 2u);
    const auto& a = d.items[0];
    EXPECT_EQ(a.operate_dept_code, "10012345");
    EXPECT_EQ(a.cycle, "04");
    EXPECT_EQ(a.statistics_cycle, "04");
    EXPECT_EQ(a.buy_times, "12");
    EXPECT_EQ(a.total_times, "20");
    EXPECT_EQ(a.net_amount, "24691357");
    EXPECT_EQ(a.avg_rise_1d, "1.23");
    EXPECT_EQ(a.win_rate_10d, "60");
    EXPECT_EQ(d.items[1].operate_dept_code, "");
    EXPECT_EQ(d.items[1].operate_dept_name, "只有名称的营业部");
}

TEST(LhbReply, EnvelopeAndFrame) {
    struct Case {
        const char* what;
        ApiResponse reply;
        size_t rows;
        std::string error;
    } cases[] = {
        {"empty items", Reply(R"({"code":0,"data":{"items":[]}})"), 0, ""},
        {"non-objects skipped", Reply(R"({"code":0,"data":{"items":["x",1,{"code":"2"}]}})"), 1, ""},
        {"data array", Reply(R"({"code":0,"data":[{"items":[{"code":"1"}]}]})"), 0, "Invalid response"},
        {"no data", Reply(R"({"code":0,"items":[{"code":"1"}]})"), 0, "Invalid response"},
        {"items object", Reply(R"({"code":0,"data":{"items":{}}})"), 0, "Invalid response"},
        {"root array", Reply(R"([{"code":"1"}])"), 0, "Invalid response"},
        {"envelope error", Reply(R"({"code":5,"msg":"维护中","data":{"items":[]}})"), 0, "维护中"},
        {"not JSON", Reply("<html/>", 502), 0, "服务器暂不可用"},
        {"transport", TransportFailure(kHttpErrConnect), 0, kHttpErrConnect},
    };
    for (const auto& c : cases) {
        Delivery<LhbItem> d;
        ParseLhbDetails(c.reply, Into(d));
        EXPECT_EQ(d.items.size(), c.rows) << c.what;
        EXPECT_EQ(d.error, c.error) << c.what;
        Delivery<LhbBranchRankItem> ranks;
        ParseLhbBranchRanks(c.reply, Into(ranks));
        EXPECT_EQ(ranks.error, c.error) << c.what;
    }
}

TEST(LhbDetailLines, BranchDetail) {
    auto d = ParseLinesOf(ParseLhbBranchDetail, Reply(Fixture("lhb_branch_detail.json")));
    EXPECT_EQ(d.error, "");
    std::vector<std::string> expected = {
        "营业部代码: 10012345",
        "",
        "[营业部资料]",
        "名称: 某证券上海分公司",
        "地区:  上海",
        "地址: 浦东新区某路1号",
        "简介: 老牌营业部",
        "",
        "[历史成交明细]",
        "2024-01-15 浦发银行 600000 净额:1500000",
        "2024-01-12 比亚迪",
    };
    EXPECT_EQ(d.items, expected);

    EXPECT_EQ(ParseLinesOf(ParseLhbBranchDetail, Reply(R"({"code":0,"data":{"code":"9"}})")).items,
              std::vector<std::string>{"营业部代码: 9"});
    EXPECT_EQ(ParseLinesOf(ParseLhbBranchDetail, Reply(R"({"code":0,"data":{"code":"9","items":[]}})")).items,
              (std::vector<std::string>{"营业部代码: 9", "", "[历史成交明细]"}));
    EXPECT_EQ(ParseLinesOf(ParseLhbBranchDetail, Reply(R"({"code":0,"data":{"profile":{}}})")).items,
              (std::vector<std::string>{"营业部代码: ", "", "[营业部资料]"}));
}

TEST(LhbDetailLines, StockDetail) {
    auto d = ParseLinesOf(ParseLhbStockDetail, Reply(Fixture("lhb_stock_detail.json")));
    EXPECT_EQ(d.error, "");
    std::vector<std::string> expected = {
        "股票: 浦发银行 600000",
        "最近上榜: 2024-01-15",
        "",
        "[最近一次上榜]",
        "上榜原因: 日涨幅偏离值达7%",
        "收盘价: 7.12",
        "涨跌幅: 10.02",
        "成交额: 456789012",
        "",
        "[近周期统计]",
        "近1月上榜: 2",
        "近3月上榜: 3",
        "近6月上榜: 5",
        "近1月涨幅: 12.5",
        "近3月涨幅: 8.1",
        "近6月涨幅: -3.2",
        "",
        "[买入前五营业部]",
        "甲营业部 买:1000 卖:10 净:990",
        "买:100",
        "丙营业部 买:300",
        "丁营业部",
        "戊营业部",
        "",
        "[机构席位统计]",
        "周期:近1月 上榜:2 净买:-1500",
        "",
        "[历史上榜记录]",
        "2024-01-15 日涨幅偏离值达7% 涨跌:10.02",
        "2023-12-01 涨跌:-9.98",
    };
    EXPECT_EQ(d.items, expected);

    // Only a name, then nothing the parser reads at all.
    EXPECT_EQ(ParseLinesOf(ParseLhbStockDetail, Reply(R"({"code":0,"data":{"name":"N"}})")).items,
              std::vector<std::string>{"股票: N"});
    auto none = ParseLinesOf(ParseLhbStockDetail, Reply(R"({"code":0,"data":{"other":1}})"));
    EXPECT_TRUE(none.items.empty());
    EXPECT_EQ(none.error, "");
}

TEST(LhbDetailLines, StockDetailCapsHistoryAndSkipsEmptyInstitutionSummary) {
    std::string items;
    for (int i = 1; i <= 15; ++i) items += (i > 1 ? "," : "") + std::string(R"({"trade_date":"d)") + std::to_string(i) + "\"}";
    auto d = ParseLinesOf(ParseLhbStockDetail,
                          Reply(R"({"code":0,"data":{"institution_summary":[],"items":[)" + items + "]}}"));
    ASSERT_EQ(d.items.size(), 12u);
    EXPECT_EQ(d.items[0], "");
    EXPECT_EQ(d.items[1], "[历史上榜记录]");
    EXPECT_EQ(d.items[11], "d10");
}

TEST(LhbDetailLines, TopFiveBlock) {
    rapidjson::Document doc;
    doc.Parse(R"([{"operate_dept_name":"a"},{},{"buy":100},"x",{"operate_dept_name":"c","net":-5},)"
              R"({"operate_dept_name":"d"},{"operate_dept_name":"e"},{"operate_dept_name":"f"}])");
    std::vector<std::string> lines{"before"};
    FormatLhbBranchLines(lines, doc, "[H]");
    EXPECT_EQ(lines, (std::vector<std::string>{"before", "", "[H]", "a", "买:100", "c 净:-5", "d", "e"}));

    rapidjson::Document empty;
    empty.Parse("[]");
    FormatLhbBranchLines(lines, empty, "[H2]");
    rapidjson::Document object;
    object.Parse(R"({"operate_dept_name":"a"})");
    FormatLhbBranchLines(lines, object, "[H3]");
    EXPECT_EQ(lines.size(), 8u);
}

TEST(LhbDetailLines, StockBranchesAndInstitutions) {
    auto branches = ParseLinesOf(ParseLhbStockBranches, Reply(Fixture("lhb_stock_branches.json")));
    EXPECT_EQ(branches.items, (std::vector<std::string>{
                                  "股票代码: 600000",
                                  "统计周期: 04",
                                  "",
                                  "[最新买入前五]",
                                  "甲营业部 买:1000 卖:10 净:990",
                                  "",
                                  "[最新卖出前五]",
                                  "乙营业部 卖:2000 净:-2000",
                                  "",
                                  "[营业部统计]",
                                  "甲营业部 上榜:3 净买:12345",
                              }));
    auto institutions = ParseLinesOf(ParseLhbStockInstitutions, Reply(Fixture("lhb_stock_institutions.json")));
    EXPECT_EQ(institutions.items, (std::vector<std::string>{
                                      "股票代码: 600000",
                                      "",
                                      "[机构统计]",
                                      "",
                                      "[机构历史明细]",
                                      "2024-01-15 买:5000 卖:3000 净:2000",
                                  }));
}

TEST(LhbDetailLines, FailuresAndPayloadLookup) {
    for (auto parse : {ParseLhbBranchDetail, ParseLhbStockDetail, ParseLhbStockBranches, ParseLhbStockInstitutions}) {
        EXPECT_EQ(ParseLinesOf(parse, Reply(R"({"code":3,"msg":"无权限"})")).error, "无权限");
        EXPECT_EQ(ParseLinesOf(parse, Reply(R"({"code":0,"data":"text"})")).error, "Invalid response");
        EXPECT_EQ(ParseLinesOf(parse, Reply("not json")).error, "服务器返回数据格式异常");
        EXPECT_EQ(ParseLinesOf(parse, TransportFailure()).error, kHttpErrSend);
    }
    // "data" as an array of objects: the first one is read.
    auto d = ParseLinesOf(ParseLhbStockInstitutions, Reply(R"({"code":0,"data":[{"code":"1"},{"code":"2"}]})"));
    EXPECT_EQ(d.items, std::vector<std::string>{"股票代码: 1"});
}

// ---------------------------------------------------------------------------------------------

class LhbCalls : public BoardServerTest {};

TEST_F(LhbCalls, ListRequests) {
    server.Reply("GET", "/api/sina/eastmoney/lhb/details", {{200, Fixture("lhb_details.json")}});
    server.Reply("GET", "/api/sina/eastmoney/lhb/stats", {{200, Fixture("lhb_stats.json")}});
    server.Reply("GET", "/api/sina/eastmoney/lhb/departments/ranks", {{200, Fixture("lhb_branch_ranks.json")}});
    Inbox<Delivery<LhbItem>> lists;
    Inbox<Delivery<LhbBranchRankItem>> ranks;
    client.FetchLhbDetails(50, To(lists));
    ASSERT_TRUE(lists.WaitFor(1));
    client.FetchLhbStats("", 0, To(lists));
    ASSERT_TRUE(lists.WaitFor(2));
    client.FetchLhbBranchRanks("03", 150, To(ranks));
    ASSERT_TRUE(ranks.WaitFor(1));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/api/sina/eastmoney/lhb/details?page=1&size=50");
    EXPECT_EQ(requests[1].target, "/api/sina/eastmoney/lhb/stats?cycle=04&page=1&size=20");
    EXPECT_EQ(requests[2].target, "/api/sina/eastmoney/lhb/departments/ranks?cycle=03&page=1&size=100");
    for (const auto& r : requests) EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(lists.At(0).items.size(), 2u);
    // The handler holds the requested cycle, the default included.
    EXPECT_EQ(lists.At(1).items[0].explanation, "上榜次数:3 净买额:1500 周期:04");
    EXPECT_EQ(ranks.At(0).items.size(), 2u);
}

TEST_F(LhbCalls, DetailRequests) {
    server.Reply("GET", "/api/sina/eastmoney/lhb/departments/10012345", {{200, Fixture("lhb_branch_detail.json")}});
    server.Reply("GET", "/api/sina/eastmoney/lhb/stock/600000", {{200, Fixture("lhb_stock_detail.json")}});
    server.Reply("GET", "/api/sina/eastmoney/lhb/stock/600000/departments", {{200, Fixture("lhb_stock_branches.json")}});
    server.Reply("GET", "/api/sina/eastmoney/lhb/stock/600000/institutions",
                 {{200, Fixture("lhb_stock_institutions.json")}});
    Inbox<Lines> inbox;
    client.FetchLhbBranchDetail("10012345", To(inbox));
    ASSERT_TRUE(inbox.WaitFor(1));
    client.FetchLhbStockDetail("600000", To(inbox));
    ASSERT_TRUE(inbox.WaitFor(2));
    client.FetchLhbStockBranches("600000", "", To(inbox));
    ASSERT_TRUE(inbox.WaitFor(3));
    client.FetchLhbStockInstitutions("600000", To(inbox));
    ASSERT_TRUE(inbox.WaitFor(4));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, "/api/sina/eastmoney/lhb/departments/10012345?page=1&size=20");
    EXPECT_EQ(requests[1].target, "/api/sina/eastmoney/lhb/stock/600000?page=1&size=10");
    EXPECT_EQ(requests[2].target, "/api/sina/eastmoney/lhb/stock/600000/departments?cycle=04&page=1&size=20");
    EXPECT_EQ(requests[3].target, "/api/sina/eastmoney/lhb/stock/600000/institutions?page=1&size=20");
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(inbox.At(i).error, "");
        EXPECT_FALSE(inbox.At(i).items.empty());
    }
    EXPECT_EQ(inbox.At(0).items[0], "营业部代码: 10012345");
    EXPECT_EQ(inbox.At(3).items.back(), "2024-01-15 买:5000 卖:3000 净:2000");
}

TEST_F(LhbCalls, EmptyCodesAreAnsweredAtOnce) {
    struct Case {
        const char* what;
        std::function<void(ApiClient::BoardLinesCallback)> call;
        std::string error;
    } cases[] = {
        {"branch", [&](auto cb) { client.FetchLhbBranchDetail("", cb); }, "missing_department_code"},
        {"stock", [&](auto cb) { client.FetchLhbStockDetail("", cb); }, "missing_code"},
        {"branches", [&](auto cb) { client.FetchLhbStockBranches("", "04", cb); }, "missing_code"},
        {"institutions", [&](auto cb) { client.FetchLhbStockInstitutions("", cb); }, "missing_code"},
    };
    for (const auto& c : cases) {
        Lines d;
        c.call(Into(d));
        EXPECT_EQ(d.calls, 1) << c.what;  // already answered when the call returns
        EXPECT_EQ(d.thread, std::this_thread::get_id()) << c.what;
        EXPECT_EQ(d.error, c.error) << c.what;
        EXPECT_TRUE(d.items.empty());
    }
    // A code of blanks is not refused: it is sent, encoded.
    server.Reply("GET", "/api/sina/eastmoney/lhb/stock/ ", {{200, R"({"code":0,"data":{"code":" "}})"}});
    Inbox<Lines> inbox;
    client.FetchLhbStockDetail(" ", To(inbox));
    ASSERT_TRUE(inbox.WaitFor(1));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/api/sina/eastmoney/lhb/stock/%20?page=1&size=10");
}
