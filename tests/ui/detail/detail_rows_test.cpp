// The quote detail view's rows as data: what the quote list, the summary list and the working rows
// show for the rows the quote services deliver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/detail/detail_rows.h"

namespace {

using Rows = std::vector<QuoteDetailRow>;

// The visible text of each row, in order.
std::vector<std::string> Texts(const std::vector<WatchListRow>& lines) {
    std::vector<std::string> out;
    for (const WatchListRow& row : lines) out.push_back(row.text);
    return out;
}

// The default facts; under them none of the cases below expect action rows.
DetailActionFacts NoActions() { return DetailActionFacts{}; }

// Lines of a rendering: filter, "股票" row, lines.
std::vector<std::string> Render(const Rows& rows, std::string name = "示例股份", std::string code = "000001",
                                const DetailActionFacts& facts = NoActions()) {
    // Uses the quote list's own order of steps: filter the rows, put the 股票 row first, then turn
    // the rows into lines with the given action facts.
    Rows kept = FilterDetailRows(rows, name, code);
    PrependStockRow(kept, name, code);
    return Texts(BuildDetailLines(kept, facts));
}

TEST(DetailRows, PlaceholderValues) {
    // Blank, whitespace-only, NULL in any case and padded n/a all count as placeholders. "-", "--"
    // and "0" are real values, and "nullx" shows that the whole trimmed text must match.
    for (const char* v : {"", "   ", "NULL", "  n/a ", "ReadData", "queryDataAvailable"}) {
        EXPECT_TRUE(IsPlaceholderValue(v)) << v;
    }
    for (const char* v : {"-", "--", "0", "nullx"}) EXPECT_FALSE(IsPlaceholderValue(v)) << v;
}

TEST(DetailRows, InstrumentNameAndCodeWinOverRows) {
    // A passed-in name and code win over 名称 and 代码 rows, and those rows do not become lines of
    // their own.
    EXPECT_EQ(Render({{"名称", "别的"}, {"代码", "600000"}}),
              (std::vector<std::string>{"股票：示例股份，代码000001"}));
    // Without own name and code, the first usable rows give them.
    EXPECT_EQ(Render({{"名称", "null"}, {"名称", "甲"}, {"代码", "600000"}}, "", ""),
              (std::vector<std::string>{"股票：甲，代码600000"}));
    // Once the placeholder "null" is skipped, 甲 is taken. With only a code, the line carries just
    // the code; with neither, no 股票 line is made.
    EXPECT_EQ(Render({}, "", "600000"), (std::vector<std::string>{"股票：600000"}));
    EXPECT_TRUE(Render({}, "", "").empty());
}

TEST(DetailRows, OrderedFieldsMergeAliases) {
    struct Case {
        Rows rows;
        std::vector<std::string> lines;
    };
    // Each case lists the field lines after the 股票 line. 最新 and 开盘价 are aliases shown as 最新价 and
    // 今开, and a 最新 value is kept over a later 最新价, while a repeated 最新价 keeps its last value.
    // Repeated 委买价 rows are all kept, and 成交量 and 成交额 join into one line with volume first. 外盘
    // values are rewritten into 外盘 … 手，内盘 … 手. Known 交易阶段 codes are translated and unknown ones
    // shown as given, and 抓取时间 and 交易阶段推断 are dropped.
    const std::vector<Case> cases = {
        {{{"最新", "10.50"}, {"最新价", "10.49"}}, {"最新价：10.50"}},
        {{{"开盘价", "9.80"}}, {"今开：9.80"}},
        {{{"最新价", "10.50"}, {"最新价", "10.60"}}, {"最新价：10.60"}},
        {{{"委买价", "1"}, {"委买价", "2"}}, {"委买价：1", "委买价：2"}},
        {{{"成交量", "12345"}}, {"成交量：12345"}},
        {{{"成交额", "6789"}}, {"成交额：6789"}},
        {{{"成交额", "6789"}, {"成交量", "12345"}}, {"成交量：12345，成交额：6789"}},
        {{{"外盘", "暂无"}}, {"暂无"}},
        {{{"外盘", "1234手,内盘;5678手"}}, {"外盘 1234手，内盘 5678手"}},
        {{{"外盘;", "外盘:1200,内盘:800"}}, {"外盘 1200手，内盘 800手"}},
        {{{"交易阶段", "midday_break"}}, {"交易时段：午间休市"}},
        {{{"交易阶段", "lunch"}}, {"交易时段：lunch"}},
        {{{"涨跌幅", "1.25%"}, {"交易阶段", "closed"}}, {"涨幅：1.25%", "交易时段：已收盘"}},
        {{{"买1", "10.50/200"}, {"卖6", "10.70,300"}}, {"买1：10.50/200", "卖6 10.70，300"}},
        {{{"成交笔数", "88"}}, {"最近成交笔数：88"}},
        {{{"抓取时间", "x"}, {"交易阶段推断", "y"}}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected = {"股票：示例股份，代码000001"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        // The first row's label names the failing case.
        EXPECT_EQ(Render(c.rows), expected) << c.rows.front().label;
    }
}

TEST(DetailRows, ActionRowsByInstrument) {
    // With sixDigit, fiveOrSixDigit and huShenOrIndex set and the state Watched, all six view rows
    // appear, followed by 删除自选.
    DetailActionFacts stock;
    stock.sixDigit = stock.fiveOrSixDigit = stock.huShenOrIndex = true;
    stock.queryCode = "600000";
    stock.watchState = DetailWatchActionState::Watched;
    EXPECT_EQ(Texts(BuildDetailActionRows(stock)),
              (std::vector<std::string>{"查看公告", "查看新闻", "查看研报", "查看资金流向", "查看均线系统", "概念板块",
                                        "删除自选"}));
    // Setting index keeps only 查看均线系统 of the view rows, and the Checking state turns the watch row
    // into 检查自选状态....
    DetailActionFacts index = stock;
    index.index = true;
    index.watchState = DetailWatchActionState::Checking;
    EXPECT_EQ(Texts(BuildDetailActionRows(index)), (std::vector<std::string>{"查看均线系统", "检查自选状态..."}));
    // With only fiveOrSixDigit set, 概念板块 remains. An empty queryCode then removes the watch row
    // altogether.
    DetailActionFacts hk;
    hk.fiveOrSixDigit = true;
    hk.queryCode = "00700";
    hk.watchState = DetailWatchActionState::NotWatched;
    EXPECT_EQ(Texts(BuildDetailActionRows(hk)), (std::vector<std::string>{"概念板块", "加入自选"}));
    hk.queryCode.clear();
    EXPECT_EQ(Texts(BuildDetailActionRows(hk)), (std::vector<std::string>{"概念板块"}));
    // The checking row's spoken text explains the state, and its second detail line is 自选.
    const auto rows = BuildDetailActionRows(index);
    EXPECT_EQ(rows[1].accessible_text, "检查自选状态，正在判断该股票是否已加入自选");
    EXPECT_EQ(rows[1].detail_line2, "自选");
}

TEST(DetailRows, FundAndMarketFacts) {
    // Market names map to fund regardless of case. Fund codes are recognised with an sz prefix, a
    // .sh suffix, an fd prefix or inner spaces; plain stock codes and tickers are not.
    for (const char* m : {"ETF", "lof", "Jj"}) EXPECT_EQ(NormalizeDetailMarket(m), "fund");
    for (const char* code : {"sz159915", "510300.sh", "fd000001", " 159 915 "}) EXPECT_TRUE(LooksLikeFundCode(code)) << code;
    for (const char* code : {"sh600000", "000001", "AAPL"}) EXPECT_FALSE(LooksLikeFundCode(code)) << code;
}

TEST(DetailRows, SummaryValuesAndDirection) {
    // Here 最新 wins over 最新价 and 成交量 over 成交总量. 股 in an order level becomes 手, and one 外盘 value
    // fills both the 外盘 and 内盘 cells.
    const Rows rows = {{"股票", "示例"}, {"最新价", "10.49"}, {"最新", "10.50"}, {"成交总量", "100"}, {"成交量", "200"},
                       {"买1", "10.50,200股"}, {"买1;", "1"}, {"外盘", "1234手,内盘;5678手"}, {"涨跌幅", "-1.50%"}};
    const auto values = BuildSummaryValues(rows);
    const auto& labels = SummaryLabels();
    // Looks up a summary cell by its label; "?" means the label is not among SummaryLabels.
    auto value = [&](const std::string& label) {
        for (size_t i = 0; i < labels.size(); ++i) {
            if (labels[i] == label) return values[i];
        }
        return std::string("?");
    };
    EXPECT_EQ(value("最新"), "10.50");
    EXPECT_EQ(value("成交量"), "200");
    EXPECT_EQ(value("买1"), "买1 10.50，200手");
    // A level with no row gives an empty cell.
    EXPECT_EQ(value("买2"), "");
    EXPECT_EQ(value("外盘"), "1234手");
    EXPECT_EQ(value("内盘"), "5678手");
    EXPECT_EQ(SummaryDirection(rows), -1);
    // A level without a volume shows the price only. With only a volume, the price part is empty
    // and 手 is still appended.
    EXPECT_EQ(FormatOrderLevel({{"买1", "10.50"}}, "买", 1), "买1 10.50");
    EXPECT_EQ(FormatOrderLevel({{"买1", ",200"}}, "买", 1), "买1 ，200手");
    struct Case {
        const char* percent;
        int direction;
    };
    // A leading plus, a doubled percent sign, zero and -- are each read for their sign. 涨幅 serves
    // as an alias of 涨跌幅.
    for (const Case& c : {Case{"+0.80%", 1}, Case{"0.8%%", 1}, Case{"0.00%", 0}, Case{"--", 0}}) {
        EXPECT_EQ(SummaryDirection({{"涨跌幅", c.percent}}), c.direction) << c.percent;
    }
    EXPECT_EQ(SummaryDirection({{"涨幅", "2%"}}), 1);
    // 暂无 for 外盘 leaves cells 11 and 12 empty.
    const auto empty = BuildSummaryValues({{"外盘", "暂无"}});
    EXPECT_EQ(empty[11], "");
    EXPECT_EQ(empty[12], "");
}

TEST(DetailRows, QuoteRecordRows) {
    QuoteData q;
    q.p = 123.456;
    q.ud = 1.5;
    q.pc = 1.234;
    q.v = 1000;
    q.cje = 12345.678;
    q.t = "15:00:00";
    q.status = 1;
    // With the third argument true, price and percent are rounded to two places (123.456 to
    // 123.46, 1.234 to 1.23%), and a named instrument starts with 名称.
    const Rows us = BuildQuoteRecordRows(q, StockItem{"苹果", "AAPL", "us"}, true, false);
    EXPECT_EQ(us[0].label, "名称");
    EXPECT_EQ(us[2].value, "123.46");
    EXPECT_EQ(us[4].value, "1.23%");
    // Without a name the rows start with 代码, and with the third argument false the price keeps all
    // its digits.
    const Rows fund = BuildQuoteRecordRows(q, StockItem{"", "510300", "fund"}, false, false);
    EXPECT_EQ(fund[0].label, "代码");
    EXPECT_EQ(fund[1].value, "123.456");
    // With the fourth argument true, the rows start at 最新价, keep the percent unrounded (1.234%)
    // and end with the quote time.
    const Rows fallback = BuildQuoteRecordRows(q, StockItem{"甲", "600000", "sh"}, false, true);
    EXPECT_EQ(fallback[0].label, "最新价");
    EXPECT_EQ(fallback[2].value, "1.234%");
    EXPECT_EQ(fallback.back().value, "15:00:00");
}

TEST(DetailRows, WorkingRowEdits) {
    Rows rows = {{"最新价", "1"}, {"涨速（%）", "old"}, {"更新时间", "15:00"}};
    // 涨速（%） already exists, so it is replaced in place and its empty value becomes "-". Only
    // 五分钟涨跌幅（%） is new; it lands right before 更新时间, giving 4 rows.
    InsertRowsBeforeUpdateTime(rows, {{"五分钟涨跌幅（%）", "0.1"}, {"涨速（%）", ""}});
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].label, "五分钟涨跌幅（%）");
    EXPECT_EQ(rows[2].value, "-");
    EXPECT_EQ(rows[3].label, "更新时间");
    Rows plain = {{"a", "1"}};
    // Without an 更新时间 row, new rows are appended.
    InsertRowsBeforeUpdateTime(plain, {{"委买价", "9"}});
    EXPECT_EQ(plain.back().label, "委买价");
    // An empty field value is shown as 数据暂未返回.
    AddFieldRow(plain, "5日均线", "");
    EXPECT_EQ(plain.back().value, "数据暂未返回");
}

TEST(DetailRows, SectorText) {
    // Builds nodes that carry only a name, with the other fields empty or zero.
    auto nodes = [](std::initializer_list<const char*> names) {
        std::vector<HszgNode> out;
        for (const char* n : names) out.push_back(HszgNode{n, "", "", "", 0, 0, 0, 0});
        return out;
    };
    // A股 names are grouped by their second segment, with 地域板块 shown as 地域. The 分类 group reads
    // 保险、券商 followed by 等.
    EXPECT_EQ(BuildSectorText(nodes({"A股-分类-银行", "A股-分类-保险", "A股-分类-券商", "A股-地域板块-上海"})),
              "分类:保险、券商等；地域:上海");
    // 指数成分 entries keep the text after their third segment. Names outside A股, and A股 names without
    // a group, go to 其他.
    EXPECT_EQ(BuildSectorText(nodes({"A股-指数成分-上证-180", "A股-指数成分-沪深-", "概念-芯片", "A股-热门"})),
              "指数成分:180、沪深-；其他:概念-芯片、热门");
    // An empty name gives an empty text.
    EXPECT_EQ(BuildSectorText(nodes({""})), "");
}

}  // namespace
