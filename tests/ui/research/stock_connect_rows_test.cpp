// The Stock Connect tables' lines and rows, the name lookup and the request dates, without a window.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/research/stock_connect_rows.h"

namespace {

using Lines = std::vector<std::string>;

// An instrument index holding 600000 under one key only, and 300628 under its bare code.
StockNameFinder IndexWith(std::map<std::string, std::string> entries) {
    // Keys the map lacks give an empty string, which the lookup treats as not found.
    return [entries](const std::string& key) {
        auto it = entries.find(key);
        return it == entries.end() ? std::string() : it->second;
    };
}

// Shared by the view and row tests. 600519 and 300628 are stored under their bare codes, so only
// these two codes get names.
const StockNameFinder kIndex = IndexWith({{"600519", "贵州茅台"}, {"300628", "亿联网络"}});

TEST(StockConnectNameLookup, FindsAStockUnderEachKeyItMayBeStoredUnder) {
    struct Case {
        std::string storedUnder;
        std::string code;
        std::string expected;
    };
    // Traced cases: "sh600000" finds a name stored under "600000", "600000.sh" or "sh600000".
    // "600000.SH" finds "600000.sh" despite the case. A bare "600000" finds only the bare key, not
    // "600000.sh". Another code, or an empty code, gives "-".
    const Case cases[] = {
        {"600000", "sh600000", "浦发银行"},    {"600000.sh", "sh600000", "浦发银行"},
        {"sh600000", "sh600000", "浦发银行"},  {"600000.sh", "600000.SH", "浦发银行"},
        {"600000", "600000", "浦发银行"},      {"600000.sh", "600000", "-"},
        {"600001", "sh600000", "-"},           {"600000", "", "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupStockNameForCode(c.code, IndexWith({{c.storedUnder, "浦发银行"}})), c.expected)
            << c.storedUnder << " / " << c.code;
    }
}

TEST(StockConnectListViews, NorthSouthFlowShowsValuesAsDeliveredAndDashesForMissingOnes) {
    // The inputs are a fully labelled line, a date alone and a blank line. The blank line yields
    // no record. The date alone keeps its record, with "-" in every value column.
    const ConnectListView view =
        MakeNorthSouthFlowView({"2024-01-09 北向:35.6 南向:21.3 沪股通:20.1 深股通:15.5", "2024-01-10", "   "}, "");
    // The view gives a field note, then a header, then one "label:value" line for each record,
    // joined with the full-width comma.
    EXPECT_EQ(view.lines,
              (Lines{"字段说明: 日期=交易日，北向资金=北向净流入，南向资金=南向净流入，沪股通/深股通=分通道净流入",
                     "表头: 日期 | 北向资金 | 南向资金 | 沪股通 | 深股通",
                     "日期:2024-01-09，北向资金:35.6，南向资金:21.3，沪股通:20.1，深股通:15.5",
                     "日期:2024-01-10，北向资金:-，南向资金:-，沪股通:-，深股通:-"}));
    EXPECT_EQ(view.status, "");
}

TEST(StockConnectListViews, TopTradesNameTheirStocksAndKeepTradedAndNetAmountsApart) {
    // The first line gives 净成交 before 成交, yet the view lists 成交额 first. 000002 is missing from
    // kIndex, so its name is "-". The bare date 2024-01-16 gets "-" even for the code.
    const ConnectListView view = MakeConnectTopTradesView(
        {"2024-01-15 600519 市场:sh 排名:1 净成交:523456789 成交:2345678901", "2024-01-15 000002 排名:2",
         "2024-01-16"},
        "", kIndex);
    // Five lines: the note, the header and three records.
    ASSERT_EQ(view.lines.size(), 5u);
    EXPECT_EQ(view.lines[1], "表头: 日期 | 代码 | 名称 | 市场 | 排名 | 成交额 | 净成交");
    EXPECT_EQ(view.lines[2],
              "日期:2024-01-15，代码:600519，名称:贵州茅台，市场:sh，排名:1，成交额:2345678901，净成交:523456789");
    EXPECT_EQ(view.lines[3], "日期:2024-01-15，代码:000002，名称:-，市场:-，排名:2，成交额:-，净成交:-");
    EXPECT_EQ(view.lines[4], "日期:2024-01-16，代码:-，名称:-，市场:-，排名:-，成交额:-，净成交:-");
}

TEST(StockConnectListViews, EmptyAndFailedAnswers) {
    struct Case {
        const char* name;
        ConnectListView view;
        Lines lines;
        std::string status;
    };
    // Failures are translated: "Request failed" becomes 请求失败 and "timeout" becomes 请求超时. Each
    // failure becomes the only list line and also the status, and the delivered lines are ignored.
    // 无数据 counts as a failure for top trades and for the eligible list. For daily deals it gives a
    // hint, and for holdings 没有数据 does. Holdings with no lines keep the code and period lines.
    // Blank-only holdings lines give just "暂无数据".
    const Case cases[] = {
        {"no lines", MakeNorthSouthFlowView({}, ""), {"暂无数据"}, ""},
        {"blank lines only", MakeConnectTopTradesView({"", "  \t "}, "", kIndex), {"暂无数据"}, ""},
        {"english failure", MakeNorthSouthFlowView({"x"}, "Request failed"), {"获取失败: 请求失败"}, "获取失败: 请求失败"},
        {"no data is a failure here", MakeConnectTopTradesView({}, "无数据", kIndex), {"获取失败: 无数据"},
         "获取失败: 无数据"},
        {"daily deals: no data gives the hint", MakeConnectDailyDealsView("20240101", "20240116", {}, "无数据"),
         {"区间: 20240101~20240116", "提示: 该接口按文档为交易日后延迟更新（通常T+3），当前区间暂无可用数据。"},
         "当前区间暂无数据"},
        {"daily deals: other failure", MakeConnectDailyDealsView("20240101", "20240116", {}, "timeout"),
         {"获取失败: 请求超时"}, "获取失败: 请求超时"},
        {"holdings: 没有数据 gives the hints",
         MakeConnectHoldingChangeView("300628", "20231217", "20240116", {}, "没有数据", kIndex),
         {"代码: 300628", "区间: 20231217~20240116", "提示: 该代码在当前区间没有沪深通持股变化数据。",
          "说明: 可切换到“沪深通标的”先确认代码是否在标的池。"},
         "当前代码暂无持股变化数据"},
        {"holdings: other failure keeps the frame lines",
         MakeConnectHoldingChangeView("300628", "20231217", "20240116", {}, "缺少股票代码", kIndex),
         {"代码: 300628", "区间: 20231217~20240116", "获取失败: 缺少股票代码"}, "获取失败: 缺少股票代码"},
        {"holdings: no lines", MakeConnectHoldingChangeView("300628", "20231217", "20240116", {}, "", kIndex),
         {"代码: 300628", "区间: 20231217~20240116", "暂无数据（该区间可能无持股变动）"}, ""},
        {"holdings: blank lines only", MakeConnectHoldingChangeView("300628", "20231217", "20240116", {" "}, "", kIndex),
         {"暂无数据"}, ""},
        {"eligible: Shenzhen failure drops Shanghai", MakeHsgtEligibleView({"600519 纳入日期:2014-11-17"}, {}, "无数据", kIndex),
         {"获取失败: 无数据"}, "获取失败: 无数据"},
    };
    // Each case checks the lines and the status line together.
    for (const Case& c : cases) {
        EXPECT_EQ(c.view.lines, c.lines) << c.name;
        EXPECT_EQ(c.view.status, c.status) << c.name;
    }
}

TEST(StockConnectListViews, DailyDealsShowEachLabelledValue) {
    // Each label:value pair after the date fills the column of its label.
    const ConnectListView view = MakeConnectDailyDealsView(
        "20240101", "20240116", {"2024-01-02 买入额:600 卖出额:580 买入笔数:1200000 卖出笔数:1150000"}, "");
    EXPECT_EQ(view.lines,
              (Lines{"字段说明: 日期=交易日，买入额=买入金额，卖出额=卖出金额，买入笔数=买入成交笔数，卖出笔数=卖出成交笔数",
                     "表头: 日期 | 买入额 | 卖出额 | 买入笔数 | 卖出笔数",
                     "日期:2024-01-02，买入额:600，卖出额:580，买入笔数:1200000，卖出笔数:1150000"}));
}

TEST(StockConnectListViews, HoldingsFrameTheRecordsWithTheRequestedCodeAndPeriod) {
    // The frame comes first: the requested code with its name from kIndex, and the period as
    // begin~end. The bare date 2024-01-03 still gets the requested code and its name, while its
    // other values are "-".
    const ConnectListView view = MakeConnectHoldingChangeView(
        "300628", "20231217", "20240116", {"2024-01-02 300628 市场:sz 持股数量:12345000 占比:12.5%", "2024-01-03"}, "",
        kIndex);
    EXPECT_EQ(view.lines, (Lines{"代码: 300628，名称: 亿联网络", "区间: 20231217~20240116",
                                 "字段说明: 日期=交易日，市场=交易所，持股数量=当日持股，占比=持股占比",
                                 "表头: 日期 | 代码 | 名称 | 市场 | 持股数量 | 占比",
                                 "日期:2024-01-02，代码:300628，名称:亿联网络，市场:sz，持股数量:12345000，占比:12.5%",
                                 "日期:2024-01-03，代码:300628，名称:亿联网络，市场:-，持股数量:-，占比:-"}));
    EXPECT_EQ(view.status, "");
}

TEST(StockConnectListViews, EligibleStocksListBothExchangesUnderTheirOwnHeaders) {
    // Shanghai rows follow the note, the 沪股通 line and a header. An empty separator, the 深股通 line
    // and a header come after them. The Shenzhen list is empty here, so nothing follows its
    // header.
    const Lines fixedTop = {"字段说明: 代码=证券代码，名称=证券名称，纳入日期=纳入沪深通日期", "市场: 沪股通",
                            "表头: 代码 | 名称 | 纳入日期"};
    const Lines fixedBottom = {"", "市场: 深股通", "表头: 代码 | 名称 | 纳入日期"};

    Lines expected = fixedTop;
    expected.push_back("代码:600519，名称:贵州茅台，纳入日期:2014-11-17");
    expected.push_back("代码:600000，名称:-，纳入日期:-");
    expected.insert(expected.end(), fixedBottom.begin(), fixedBottom.end());
    // The blank " " is dropped. "600000" is not in kIndex, so its name and inclusion date are "-".
    EXPECT_EQ(MakeHsgtEligibleView({"600519 纳入日期:2014-11-17", " ", "600000"}, {}, "", kIndex).lines, expected);

    Lines empty = fixedTop;
    empty.insert(empty.end(), fixedBottom.begin(), fixedBottom.end());
    // With only blank lines, both frames stay and a single "暂无数据" follows them at the very end,
    // not under Shanghai.
    empty.push_back("暂无数据");
    EXPECT_EQ(MakeHsgtEligibleView({""}, {}, "", kIndex).lines, empty);
}

TEST(StockConnectDates, LatestTradingDayAndDaysBackInChinaTime) {
    // 2024-01-08 01:00 UTC is Monday 09:00 in China: before the open, so the Friday before.
    const std::time_t mondayMorning = 1704675600;
    EXPECT_EQ(LatestTradingDateYmd(mondayMorning), "20240105");
    // Days back count from the China calendar date, not from the latest trading day: 2024-01-08
    // minus 7 gives 20240101, and minus 30 gives 20231209.
    EXPECT_EQ(DaysAgoYmd(mondayMorning, 7), "20240101");
    EXPECT_EQ(DaysAgoYmd(mondayMorning, 30), "20231209");
    // 2023-12-31 20:00 UTC is already 2024-01-01 in China.
    EXPECT_EQ(DaysAgoYmd(1704052800, 0), "20240101");
}

// The rows a row maker hands to its done callback, and the error; fails when it is not called exactly once.
struct Delivered {
    std::vector<TableRow> rows;
    std::string error;
    // Each call of the callback adds one; the tests expect exactly 1.
    int calls = 0;
};

template <class Maker>
Delivered RunMaker(Maker maker) {
    Delivered out;
    // Each call overwrites the rows and the error, so only the last delivery is kept, and `calls`
    // shows any repeat.
    maker([&out](const std::vector<TableRow>& rows, const std::string& error) {
        out.rows = rows;
        out.error = error;
        ++out.calls;
    });
    return out;
}

TEST(StockConnectTableRows, EachMakerCellsItsLinesInColumnOrder) {
    struct Case {
        const char* name;
        Delivered delivered;
        std::vector<TableRow> rows;
    };
    // In table rows there is no name column, and net comes before traded, the other way round from
    // the list view. The blank " " yields no row.
    const Lines topTrades = {"2024-01-15 600519 市场:sh 排名:1 净成交:523456789 成交:2345678901", "2024-01-16", " "};
    const Case cases[] = {
        {"top trades",
         RunMaker([&](const TableDoneCallback& d) { MakeConnectTopTradeRows(d, topTrades, ""); }),
         {{"2024-01-15", "600519", "sh", "1", "523456789", "2345678901"}, {"2024-01-16", "", "", "", "", ""}}},
        {"north south",
         RunMaker([](const TableDoneCallback& d) { MakeNorthSouthFlowRows(d, {"2024-01-09 北向:35.6 深股通:15.5", "2024-01-10"}, ""); }),
         {{"2024-01-09", "35.6", "", "", "15.5"}, {"2024-01-10", "", "", "", ""}}},
        {"daily deals",
         RunMaker([](const TableDoneCallback& d) {
             MakeConnectDailyDealRows(d, {"2024-01-02 买入额:600 卖出额:580 买入笔数:1200000 卖出笔数:1150000"}, "");
         }),
         {{"2024-01-02", "600", "580", "1200000", "1150000"}}},
        {"holdings",
         RunMaker([](const TableDoneCallback& d) {
             MakeConnectHoldingRows(d, {"2024-01-02 300628 市场:sz 持股数量:12345000 占比:12.5%", "2024-01-03"}, "");
         }),
         {{"2024-01-02", "300628", "sz", "12345000", "12.5%"}, {"2024-01-03", "", "", "", ""}}},
        {"constituents of sz",
         RunMaker([](const TableDoneCallback& d) {
             // The market passed in fills the first cell of every row. A code without a date
             // leaves the date cell empty.
             MakeConnectConstituentRows(d, "sz", {"000001 纳入日期:2016-12-05", "300750"}, "");
         }),
         {{"sz", "000001", "2016-12-05"}, {"sz", "300750", ""}}},
        {"no lines", RunMaker([](const TableDoneCallback& d) { MakeConnectTopTradeRows(d, {}, ""); }), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.delivered.calls, 1) << c.name;
        EXPECT_EQ(c.delivered.error, "") << c.name;
        EXPECT_EQ(c.delivered.rows, c.rows) << c.name;
    }
}

TEST(StockConnectTableRows, ErrorsPassUnchangedWithoutRows) {
    // With an error, the rows are dropped even when lines were given, and the error passes through
    // untranslated, unlike in the list views.
    const Delivered results[] = {
        RunMaker([](const TableDoneCallback& d) { MakeConnectTopTradeRows(d, {"2024-01-15 600519"}, "无数据"); }),
        RunMaker([](const TableDoneCallback& d) { MakeNorthSouthFlowRows(d, {"2024-01-15"}, "无数据"); }),
        RunMaker([](const TableDoneCallback& d) { MakeConnectDailyDealRows(d, {}, "无数据"); }),
        RunMaker([](const TableDoneCallback& d) { MakeConnectHoldingRows(d, {}, "无数据"); }),
        RunMaker([](const TableDoneCallback& d) { MakeConnectConstituentRows(d, "sh", {"600000"}, "无数据"); }),
        RunMaker([](const TableDoneCallback& d) { MakeShowapiCategoryRows(d, {"行业 [hy]"}, "无数据"); }),
    };
    for (const Delivered& delivered : results) {
        EXPECT_EQ(delivered.calls, 1);
        EXPECT_TRUE(delivered.rows.empty());
        EXPECT_EQ(delivered.error, "无数据");
    }
}

TEST(StockConnectTableRows, CategoryTreeLinesGiveLevelNameAndCode) {
    const Delivered delivered = RunMaker([](const TableDoneCallback& d) {
        // The level is the count of leading spaces divided by two, plus one: 0 spaces give 1, 2
        // give 2, 4 give 3, 3 give 2 and 1 gives 1. A final "[code]" gives the code, with its
        // inner spaces kept and any text after "]" dropped. "" yields no row, but "   " yields a
        // level-2 row with an empty name. "坏] 行 [x" has no closing bracket after its last "[", so
        // the whole text is the name.
        MakeShowapiCategoryRows(d,
                                {"行业 [hy]", "  银行 [hy001]", "    锂电池", "", "   ", "坏] 行 [x", "  名 [ab c ] 尾",
                                 " 单空格 [s1]"},
                                "");
    });
    EXPECT_EQ(delivered.calls, 1);
    EXPECT_EQ(delivered.rows, (std::vector<TableRow>{{"1", "行业", "hy"},
                                                     {"2", "银行", "hy001"},
                                                     {"3", "锂电池", ""},
                                                     {"2", "", ""},
                                                     {"1", "坏] 行 [x", ""},
                                                     {"2", "名", "ab c "},
                                                     {"1", "单空格", "s1"}}));
}

}  // namespace
