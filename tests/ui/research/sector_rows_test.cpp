// The sector views' rows, throttle and decisions, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/research/sector_rows.h"

namespace {

// Exercises the window-free helpers behind the sector views through tables of inputs and expected
// outputs. These helpers turn delivered lines into stock rows, page numbers and sector choices,
// and work out the text of table lines, the repeat throttle, the region root code, quote maps for
// constituents and the codes and names to show. Here MakeSectorStockRows takes the last readable
// 页码:n/m line as the page, defaulting to 1 of 1. It skips blank lines and lines without a
// parenthesised code. For each stock, it reads the name before the brackets and the values after
// the labels 流通市值, 总市值 and 市场. A row whose name is empty takes '-' when the line starts with '-'.
TEST(SectorRows, StockRowsFromDeliveredLines) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<SectorStockRow> rows;
        int32_t page;
        int32_t pageCount;
    } cases[] = {
        {"a page line with the sector's name, full and partial stock lines",
         {"银行 页码:2/5", "浦发银行(600000) 流通市值:2930.5 总市值:2930.5 市场:sh", "平安银行(000001) 市场:sz",
          "(300750) 总市值:9"},
         {{"600000", "浦发银行", "2930.5", "2930.5", "sh"}, {"000001", "平安银行", "", "", "sz"}, {"300750", "", "", "9", ""}},
         2,
         5},
        {"no page line: page 1 of 1; empty, blank and code-less lines are skipped",
         {"", "   ", "浦发银行 流通市值:1", "-(600000)", "无代码()"},
         {{"600000", "-", "", "", ""}},
         1,
         1},
        {"a page line with a zero or unreadable numbers keeps 1/1", {"页码:0/3", "页码:abc"}, {}, 1, 1},
        {"the last readable page line counts", {"页码:1/4", "页码:3/4"}, {}, 3, 4},
        {"blank-separated words: the values are the words' rests", {"  五粮液(000858)   市场:sz  流通市值:6172  "},
         {{"000858", "五粮液", "6172", "", "sz"}}, 1, 1},
    };
    for (const Case& c : cases) {
        // Starts rows with a stale entry and the page counters at 0. This proves that each call
        // replaces the rows and counters rather than appending to them.
        std::vector<SectorStockRow> rows = {{"stale"}};
        int32_t page = 0, pageCount = 0;
        MakeSectorStockRows(c.lines, &rows, &page, &pageCount);
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(page, c.page) << c.what;
        EXPECT_EQ(pageCount, c.pageCount) << c.what;
    }
}

// Each row joins its five cells with " | " in the header's order: code, name, circulating value,
// total value and market.
TEST(SectorRows, TableLines) {
    EXPECT_EQ(SectorStocksHeaderLine(), "代码 | 名称 | 流通市值(万元) | 总市值(万元) | 市场");
    EXPECT_EQ(SectorStocksRowLine({"600000", "浦发银行", "1", "2", "sh"}), "600000 | 浦发银行 | 1 | 2 | sh");
    // The placeholder's three empty cells leave the line ending in " | ".
    EXPECT_EQ(SectorStocksRowLine(SectorStocksPlaceholderRow("暂无数据")), "- | 暂无数据 |  |  | ");
}

// One millisecond is 1000000 units here. The wait is the number of whole seconds still left before
// two seconds after the last send, rounded up. At 999 ms that gives 2, from 1000 ms up to just
// under 2000 ms it gives 1, and at 2000 ms it gives 0. Only a repeat of the same code and page is
// refused. A now earlier than sent gives 0.
TEST(SectorRows, ThrottleRefusesTheSamePageWithinTwoSeconds) {
    constexpr int64_t ms = 1000000;
    const int64_t sent = 5000 * ms;
    struct Case {
        const char* what;
        std::string lastCode;
        int32_t lastPage;
        std::string code;
        int32_t page;
        int64_t now;
        int64_t wait;
    } cases[] = {
        {"at once", "hy001", 1, "hy001", 1, sent, 2},
        {"999 ms", "hy001", 1, "hy001", 1, sent + 999 * ms, 2},
        {"1000 ms", "hy001", 1, "hy001", 1, sent + 1000 * ms, 1},
        {"1999 ms", "hy001", 1, "hy001", 1, sent + 1999 * ms + 999999, 1},
        {"2000 ms passes", "hy001", 1, "hy001", 1, sent + 2000 * ms, 0},
        {"another page passes", "hy001", 1, "hy001", 2, sent, 0},
        {"another code passes", "hy001", 1, "hy002", 1, sent, 0},
        {"codes compare byte for byte", "hy001", 1, "HY001", 1, sent, 0},
        {"no request sent yet", "", 0, "hy001", 0, sent, 0},
        {"a clock that went back passes", "hy001", 1, "hy001", 1, sent - ms, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SectorStocksThrottleWait(c.lastCode, c.lastPage, sent, c.code, c.page, c.now), c.wait) << c.what;
    }
}

// A line is kept when its first '[' comes before a ']' and the trimmed code between them is
// non-empty. The name is the trimmed text before '['. Five of the nine lines survive.
TEST(SectorRows, SectorListChoices) {
    const std::vector<SectorChoice> choices = ParseSectorChoices({
        "  行业 [hy]  ",          // blanks around the line and the name go
        "银行 [ hy001 ]",         // the code is trimmed too
        "颠倒 ]hy9[",             // "]" before "[": skipped
        "空码 [   ]",             // only blanks in the brackets: skipped
        "无括号 hy8",             // no brackets: skipped
        "",                       // empty: skipped
        " [hk_hshy800]",          // no name is fine
        "港股 [hk_hshy800]",
        "其他 [x] 尾 [y]",        // the first brackets count
    });
    ASSERT_EQ(choices.size(), 5u);
    // SectorChoiceText rebuilds the text as name, a blank and the bracketed code, so an empty name
    // leaves a leading blank.
    EXPECT_EQ(SectorChoiceText(choices[0]), "行业 [hy]");
    EXPECT_EQ(SectorChoiceText(choices[1]), "银行 [hy001]");
    EXPECT_EQ(SectorChoiceText(choices[2]), " [hk_hshy800]");
    EXPECT_EQ(choices[3].name, "港股");
    EXPECT_EQ(choices[4].code, "x");
    // The last choice of the default sector is preselected; without one, the first.
    EXPECT_EQ(PreselectedSectorChoice(choices), 3u);
    // Neither choice carries hk_hshy800, the code shared by the two matching entries above, so
    // index 0 is returned. An empty list also gives 0.
    EXPECT_EQ(PreselectedSectorChoice({{"a", "x"}, {"b", "y"}}), 0u);
    EXPECT_EQ(PreselectedSectorChoice({}), 0u);
}

// Sets only name, code and pcode, so each case shows just the fields that decide the root.
HszgNode Node(const char* name, const char* code, const char* pcode) {
    HszgNode node;
    node.name = name;
    node.code = code;
    node.pcode = pcode;
    return node;
}

// The root is the code of the first node whose pcode is hsgs and whose name contains both 地域 and
// 板块. Without such a node, or when that node's code is empty, the result falls back to hsgs.
TEST(SectorRows, RegionRootCode) {
    struct Case {
        const char* what;
        std::vector<HszgNode> nodes;
        const char* root;
    } cases[] = {
        {"the region node below hsgs", {Node("行业板块", "hsgs_hy", "hsgs"), Node("地域板块", "diyu", "hsgs")}, "diyu"},
        {"the first of two", {Node("A股地域板块", "dy1", "hsgs"), Node("地域板块", "diyu", "hsgs")}, "dy1"},
        {"named so but not below hsgs", {Node("地域板块", "diyu", "root")}, "hsgs"},
        {"both words are needed", {Node("地区板块", "dq", "hsgs"), Node("地域", "dy", "hsgs")}, "hsgs"},
        {"a region node without a code", {Node("地域板块", "", "hsgs")}, "hsgs"},
        {"no nodes", {}, "hsgs"},
    };
    for (const Case& c : cases) EXPECT_EQ(RegionSectorRootCode(c.nodes), c.root) << c.what;
}

// Sets only dm, p, yc and pc. All other quote fields keep their defaults.
FullQuote Quote(const char* dm, double p, double yc, double pc) {
    FullQuote quote;
    quote.dm = dm;
    quote.p = p;
    quote.yc = yc;
    quote.pc = pc;
    return quote;
}

// Both maps are keyed by the member's bare code: the sz prefix and the .sh suffix are dropped.
// Prices hold p and the change percent. A pc of 0 is worked out as (11 - 10) / 10 * 100 = 10, and
// it stays 0 when yc is 0. Codes hold the code joined to the member's market with a dot, or the
// bare code when the market is empty. 600999 has no quote and the empty quote code adds nothing,
// which leaves three entries.
TEST(SectorRows, ConstituentQuotes) {
    const std::vector<StockItem> members = {{"浦发银行", "600000", "sh"}, {"平安银行", "sz000001", "sz"},
                                            {"无行情", "600999", "sh"},   {"港股", "00700", ""},
                                            {"空", "", "sh"}};
    const std::vector<FullQuote> quotes = {
        Quote("600000.sh", 11, 10, 0),  // no change percent: worked out from price and previous close
        Quote("000001", 5, 0, 0),       // no previous close: 0 stays
        Quote("00700", 300, 290, 1.5),
        Quote("00700", 310, 290, 2.5),  // a later quote of the same code wins
        Quote("", 1, 1, 1),
    };
    QuotePriceMap prices;
    QuoteCodeMap codes;
    BuildConstituentQuoteMaps(members, quotes, &prices, &codes);
    ASSERT_EQ(prices.size(), 3u);
    EXPECT_DOUBLE_EQ(prices["600000"].first, 11);
    EXPECT_DOUBLE_EQ(prices["600000"].second, 10);
    EXPECT_DOUBLE_EQ(prices["000001"].second, 0);
    EXPECT_DOUBLE_EQ(prices["00700"].first, 310);
    EXPECT_DOUBLE_EQ(prices["00700"].second, 2.5);
    EXPECT_EQ(codes, (QuoteCodeMap{{"600000", "600000.sh"}, {"000001", "000001.sz"}, {"00700", "00700"}}));
}

// A Hong Kong code loses its hk prefix and is padded with zeros to five digits, so 700 becomes
// 00700. Six digits stay as they are. Other markets only lose surrounding blanks and keep any
// suffix.
TEST(SectorRows, ConceptSectorCodes) {
    struct Case {
        StockItem stock;
        const char* code;
    } cases[] = {
        {{"腾讯控股", "700", "hk"}, "00700"},
        {{"腾讯控股", "hk700", "hk"}, "00700"},
        {{"阿里巴巴", "09988", "hk"}, "09988"},
        {{"长码", "123456", "hk"}, "123456"},
        {{"浦发银行", " 600000 ", "sh"}, "600000"},
        {{"浦发银行", "600000.sh", "sh"}, "600000.sh"},
    };
    for (const Case& c : cases) EXPECT_EQ(ConceptSectorCode(c.stock), c.code) << c.stock.code;
}

// Joins at most n names with 、 and appends 等 only when names are left over. With an n of 0 and
// names present, the result is just 等.
TEST(SectorRows, JoinNamesWithEtc) {
    struct Case {
        std::vector<std::string> names;
        size_t n;
        const char* text;
    } cases[] = {
        {{"银行", "上海", "沪股通"}, 2, "银行、上海等"},
        {{"银行"}, 3, "银行"},
        {{}, 2, ""},
        {{"银行", "上海"}, 0, "等"},
        {{"", "上海", ""}, 3, "上海"},  // an empty name adds neither itself nor a separator
        {{"银行", "上海"}, 2, "银行、上海"},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinNamesWithEtc(c.names, c.n), c.text) << c.text;
}

}  // namespace
