// Texts of the dragon-tiger views, built from the records as the boards client delivered them.
#include <gtest/gtest.h>

#include "ui/research/lhb_rows.h"

namespace {

// Checks the text builders of the dragon-tiger views by feeding records into them and comparing
// the UTF-8 of each resulting wxString or wxArrayString with the expected text. The two S
// overloads turn wx strings into std::string, so gtest can compare them and print any mismatch.
// Most tests walk a table of cases, so a new case is one more table entry. The cases fix which
// parts a row shows and in what order. They also cover amounts written with 万 and 亿 units,
// fallbacks from the primary name and code to the security copies, and how a summary splits into a
// title and a success rate.
std::string S(const wxString& text) { return text.utf8_string(); }

// Converts the lines in order, so vector equality also checks their order and their count.
std::vector<std::string> S(const wxArrayString& lines) {
    std::vector<std::string> out;
    for (const wxString& line : lines) out.push_back(line.utf8_string());
    return out;
}

// The cycle is the text after the last bar, or 04 when there is no bar, including for the empty
// text. A bar at the very end gives an empty cycle rather than the default. For the count, a
// leading number such as the one in 50条 is read, and empty or non-numeric text falls back to 50.
TEST(LhbChoices, CycleAfterTheLastBarAndCountAsAWholeNumber) {
    struct CycleCase {
        const char* text;
        const char* cycle;
    } cycles[] = {
        {"近1月|01", "01"}, {"近1年|04", "04"}, {"a|b|03", "03"}, {"近1年", "04"}, {"", "04"}, {"近1月|", ""},
    };
    for (const CycleCase& c : cycles) EXPECT_EQ(LhbCycleOfChoice(c.text), c.cycle) << c.text;
    struct CountCase {
        const char* text;
        int count;
    } counts[] = {{"20", 20}, {"100", 100}, {"50条", 50}, {"", 50}, {"abc", 50}, {"7", 7}};
    for (const CountCase& c : counts) EXPECT_EQ(LhbCountOfChoice(c.text), c.count) << c.text;
}

// A row starts with the branch name and adds each other field, with its label, after " | " only
// when that field is non-empty. An empty name still leaves the leading separator, as the fourth
// and fifth cases show.
TEST(LhbBranchRankRowText, PartsInOrderEachOnlyWhenFilled) {
    struct Case {
        LhbBranchRankItem item;
        const char* row;
    };
    // Sets only the six fields that the row prints, in the same order in which they appear in the
    // row.
    auto branch = [](const char* name, const char* times, const char* buy, const char* sell, const char* net,
                     const char* code) {
        LhbBranchRankItem item;
        item.operate_dept_name = name;
        item.total_times = times;
        item.buy_amount = buy;
        item.sell_amount = sell;
        item.net_amount = net;
        item.operate_dept_code = code;
        return item;
    };
    // Units follow the magnitude. 523456789 / 10^8 = 5.23亿 and 12345 / 10^4 = 1.23万. 9999 is below
    // 10^4, so it stays as 9999.00. -250000000 keeps its sign as -2.50亿.
    const Case cases[] = {
        {branch("中信证券上海溧阳路营业部", "35", "523456789", "412345678", "111111111", "10012345"),
         "中信证券上海溧阳路营业部 | 上榜:35 | 买入:5.23亿 | 卖出:4.12亿 | 净额:1.11亿 | 代码:10012345"},
        // Amounts: the magnitude picks the unit and the sign stays; a text that is no number as it stands.
        {branch("甲", "", "12345", "9999", "-250000000", ""), "甲 | 买入:1.23万 | 卖出:9999.00 | 净额:-2.50亿"},
        {branch("甲", "1", "12%", "", "", ""), "甲 | 上榜:1 | 买入:12%"},
        {branch("", "3", "", "", "", ""), " | 上榜:3"},
        {branch("", "", "", "", "", "10012345"), " | 代码:10012345"},
        // Invalid UTF-8 keeps its printable ASCII only.
        {branch("ab\xff\xfe" "c", "", "", "", "", ""), "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(S(LhbBranchRankRowText(c.item)), c.row);
}

// Leaves security_name and security_code empty, so a test can set them on its own to exercise the
// fallbacks.
LhbItem Listing(const char* name, const char* code, const char* date, const char* reason, const char* net) {
    LhbItem item;
    item.name = name;
    item.code = code;
    item.trade_date = date;
    item.explanation = reason;
    item.billboard_net_amt = net;
    return item;
}

// Both rows begin with the name and code joined by two blanks, so an empty name leaves "  600519".
// The latest row adds 日期 and 原因. The statistics row drops the date and labels the same explanation
// 统计. Both end with 净额, formatted like the branch amounts, so 12345678 becomes 1234.57万.
TEST(LhbListRowTexts, LatestAndStatisticsRows) {
    // The primary name and code are empty, so both rows have to take security_name and
    // security_code instead.
    LhbItem fallback = Listing("", "", "2024-01-15", "", "");
    fallback.security_name = "平安银行";
    fallback.security_code = "000001";
    struct Case {
        LhbItem item;
        const char* latest;
        const char* stats;
    } cases[] = {
        {Listing("贵州茅台", "600519", "2024-01-15", "日涨幅偏离值达7%", "12345678"),
         "贵州茅台  600519 | 日期:2024-01-15 | 原因:日涨幅偏离值达7% | 净额:1234.57万",
         "贵州茅台  600519 | 统计:日涨幅偏离值达7% | 净额:1234.57万"},
        {Listing("", "600519", "", "", ""), "  600519", "  600519"},
        {Listing("贵州茅台", "", "", "", ""), "贵州茅台", "贵州茅台"},
        // The statistics summary shows as delivered.
        {Listing("甲", "1", "", "上榜次数:2 净买额:8888889 周期:04", "-9999"),
         "甲  1 | 原因:上榜次数:2 净买额:8888889 周期:04 | 净额:-9999.00",
         "甲  1 | 统计:上榜次数:2 净买额:8888889 周期:04 | 净额:-9999.00"},
        // Empty code and name fall back to their second copies.
        {fallback, "平安银行  000001 | 日期:2024-01-15", "平安银行  000001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(LhbLatestRowText(c.item)), c.latest);
        EXPECT_EQ(S(LhbStockStatsRowText(c.item)), c.stats);
    }
}

// Without a name, only the code is shown, after 营业部代码 or 股票代码. With a name, both are shown. An
// empty code still prints its label followed by nothing.
TEST(LhbHeaderText, CodeAloneWithoutAName) {
    EXPECT_EQ(S(LhbBranchHeaderText("10012345", "")), "营业部代码: 10012345");
    EXPECT_EQ(S(LhbBranchHeaderText("10012345", "中信证券")), "营业部: 中信证券  代码: 10012345");
    EXPECT_EQ(S(LhbStockHeaderText("600519", "")), "股票代码: 600519");
    EXPECT_EQ(S(LhbStockHeaderText("600519", "贵州茅台")), "股票: 贵州茅台  代码: 600519");
    EXPECT_EQ(S(LhbStockHeaderText("", "")), "股票代码: ");
    EXPECT_EQ(S(LhbStockHeaderText("", "贵州茅台")), "股票: 贵州茅台  代码: ");
}

// The text is cut at the first 成功率. The part before it, trimmed and stripped of trailing ASCII
// separators, is the title. The keyword and everything after it, including a second 成功率, is the
// rate. Without the keyword, the whole trimmed text is the title and the rate is empty, which is
// why 成功 on its own stays a title.
TEST(ExtractSuccessRate, SplitsTitleAndRate) {
    struct Case {
        const char* text;
        const char* title;
        const char* rate;
    } cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"  机构买入  ", "机构买入", ""},
        {"机构专用 成功率 62.5%", "机构专用", "成功率 62.5%"},
        {"成功率:60%", "", "成功率:60%"},
        // ASCII punctuation and blanks at the title's end go; a full-width comma stays.
        {"游资接力,; :| \t成功率55%", "游资接力", "成功率55%"},
        {"游资接力，成功率55%", "游资接力，", "成功率55%"},
        {"甲 成功率1 成功率2", "甲", "成功率1 成功率2"},
        {"成功", "成功", ""},
    };
    for (const Case& c : cases) {
        // The result unpacks as title first, then rate.
        const auto [title, rate] = ExtractSuccessRate(c.text);
        EXPECT_EQ(title, c.title) << c.text;
        EXPECT_EQ(rate, c.rate) << c.text;
    }
}

// Numbers are rounded to two places: 12.3456 becomes 12.35 and -3 becomes -3.00. Thousands commas
// are dropped before reading, so 1,234.5 gives 1234.50. Text that does not read as a number, and
// the empty text, come back unchanged.
TEST(FormatDecimalText, TwoDecimalsOrTheTextAsItStands) {
    EXPECT_EQ(S(FormatDecimalText("12.3456")), "12.35");
    EXPECT_EQ(S(FormatDecimalText("42.13")), "42.13");
    EXPECT_EQ(S(FormatDecimalText("-3")), "-3.00");
    EXPECT_EQ(S(FormatDecimalText("1,234.5")), "1234.50");
    EXPECT_EQ(S(FormatDecimalText("停牌")), "停牌");
    EXPECT_EQ(S(FormatDecimalText("")), "");
}

// Every field is filled, so each label,value line appears in its fixed order. Title and rate are
// split from explain, and the raw explain follows later under 说明. Change and turnover stay exactly
// as delivered, while the close price is rounded. Amounts get units, so 185185186 gives 1.85亿. The
// listing date comes last.
TEST(LhbDetailLines, EveryFilledFieldInOrder) {
    LhbItem item;
    item.code = "600519";
    item.name = "贵州茅台";
    item.trade_date = "2024-01-15";
    item.explanation = "日涨幅偏离值达7%";
    item.change_rate = "10.0";
    item.close_price = "12.3456";
    item.billboard_buy_amt = "98765432";
    item.billboard_sell_amt = "86419754";
    item.billboard_net_amt = "-12345678";
    item.billboard_deal_amt = "185185186";
    item.turnover_rate = "3.0";
    item.explain = "机构专用, 成功率 62%";
    EXPECT_EQ(S(LhbDetailLines(item)),
              (std::vector<std::string>{"股票,贵州茅台,600519", "榜单标题,机构专用", "成功率,成功率 62%",
                                        "上榜原因,日涨幅偏离值达7%", "涨跌幅,10.0", "收盘价,12.35",
                                        "买入额,9876.54万", "卖出额,8641.98万", "净买额,-1234.57万",
                                        "成交额,1.85亿", "换手率,3.0", "说明,机构专用, 成功率 62%",
                                        "上榜日期,2024-01-15"}));
}

// Only filled fields make lines, so an empty item yields no lines. The stock line takes name and
// code, or their security copies when those are empty. The date line prefers date over trade_date.
// A filled explain gives a title line or a rate line, followed by its untrimmed raw text under 说明.
TEST(LhbDetailLines, FallbacksAndMissingFields) {
    struct Case {
        const char* name;
        const char* code;
        const char* altName;
        const char* altCode;
        const char* date;
        const char* tradeDate;
        const char* explain;
        const char* close;
        std::vector<std::string> lines;
    } cases[] = {
        {"", "", "", "", "", "", "", "", {}},
        // A code without a name: an empty name between the two commas.
        {"", "600519", "", "", "", "", "", "", {"股票,,600519"}},
        {"贵州茅台", "", "", "", "", "", "", "", {"股票,贵州茅台"}},
        {"", "", "平安银行", "000001", "", "2024-01-15", "", "", {"股票,平安银行,000001", "上榜日期,2024-01-15"}},
        // The listing date wins over the trade date.
        {"", "", "", "", "2024-01-16", "2024-01-15", "", "", {"上榜日期,2024-01-16"}},
        // No keyword: the whole text is the title, and 说明 repeats it.
        {"", "", "", "", "", "", " 机构买入 ", "", {"榜单标题,机构买入", "说明, 机构买入 "}},
        {"", "", "", "", "", "", "成功率70%", "", {"成功率,成功率70%", "说明,成功率70%"}},
        {"", "", "", "", "", "", "", "停牌", {"收盘价,停牌"}},
    };
    for (const Case& c : cases) {
        LhbItem item;
        item.name = c.name;
        item.code = c.code;
        item.security_name = c.altName;
        item.security_code = c.altCode;
        item.date = c.date;
        item.trade_date = c.tradeDate;
        item.explain = c.explain;
        item.close_price = c.close;
        EXPECT_EQ(S(LhbDetailLines(item)), c.lines);
    }
}

}  // namespace
