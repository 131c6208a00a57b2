/*
 * Table-driven tests for the stock-code helpers in core/code_rules.h. Each row gives a code, a
 * market and the expected result of every helper, so one row checks splitting, normalizing, keys,
 * exchange tags, symbols for other services and classification together. Further tests check that
 * removal by watch key keeps the order of the items left, and that filtering bars by day moves the
 * kept bars to the front.
 */
#include "core/code_rules.h"

#include <gtest/gtest.h>

namespace {

// The StockItem aggregate order is name, code, market. The name defaults to empty because only the
// index classification cases need one.
StockItem Item(const char* code, const char* market, const char* name = "") { return StockItem{name, code, market}; }

// Two rows show what the split does and does not recognize: "HK00700" stays whole as "hk00700"
// because no word is split off it, while "kc688981" splits off "kc" but gets no exchange tag.
TEST(CodeRulesTest, SplitNormalizeKeysAndTags) {
    struct Case {
        const char* code;
        const char* market;
        // bare is the code with its exchange word taken off and lowercased where it has letters,
        // e.g. "AAPL" gives "aapl" and "BRK.B" gives "brk".
        const char* bare;
        // word is the prefix or point suffix that was split off, lowercased; "a.b.c" keeps
        // everything after the first point, "b.c".
        const char* word;
        const char* normalized;
        // key joins the bare code with the item's market if it has one, else with the code's word;
        // "600000.SH" with market "sz" gives "600000.sz".
        const char* key;
        const char* watchKey;
        const char* tag;
    } cases[] = {
        {"SH600000", "", "600000", "sh", "600000.SH", "600000.sh", "600000", "SH"},
        {"600000.SH", "", "600000", "sh", "600000.SH", "600000.sh", "600000", "SH"},
        {"600000", "", "600000", "", "600000", "600000", "600000", ""},
        {"000001", "sz", "000001", "", "000001", "000001.sz", "000001", "SZ"},
        {"bj430047", "", "430047", "bj", "430047", "430047.bj", "430047", "BJ"},
        {"kc688981", "", "688981", "kc", "688981", "688981.kc", "688981", ""},
        {"00700", "hk", "00700", "", "00700", "00700.hk", "00700", "HK"},
        {"00700.HK", "", "00700", "hk", "00700", "00700.hk", "00700", "HK"},
        {"HK00700", "", "hk00700", "", "hk00700", "hk00700", "hk00700", ""},
        {"AAPL", "us", "aapl", "", "aapl", "aapl.us", "aapl", "US"},
        {"BRK.B", "", "brk", "b", "brk", "brk.b", "brk", ""},
        {"000001", "index", "000001", "", "000001", "000001.index", "000001", ""},
        {"sh000001", "index", "000001", "sh", "000001.SH", "000001.sh.index", "000001.sh", "SH"},
        {" 600000 ", "", "600000", "", "600000", "600000", "600000", ""},
        // Empty codes, a code that is only a prefix, a second point, market and suffix disagreeing.
        {"", "", "", "", "", "", "", ""},
        {"  ", "hk", "", "", "", ".hk", "", "HK"},
        {"", "index", "", "", "", ".index", "", ""},
        {"sh", "", "", "sh", "", "sh.sh", "sh", "SH"},
        {"a.b.c", "", "a", "b.c", "a", "a.b.c", "a", ""},
        {"600000.SH", "sz", "600000", "sh", "600000.SH", "600000.sz", "600000", "SZ"},
    };
    for (const Case& c : cases) {
        StockItem item = Item(c.code, c.market);
        // Seeding the out-parameter with "stale" proves SplitStockCode overwrites it even when the
        // code has no word and the expected word is "".
        std::string word = "stale";
        EXPECT_EQ(SplitStockCode(c.code, &word), c.bare) << c.code;
        EXPECT_EQ(word, c.word) << c.code;
        EXPECT_EQ(NormalizeStockCode(c.code), c.normalized) << c.code;
        EXPECT_EQ(MakeInstrumentKey(item), c.key) << c.code << "/" << c.market;
        // The watch key keeps the exchange only for index items, e.g. "sh000001" under market
        // "index" gives "000001.sh" while "SH600000" gives plain "600000".
        EXPECT_EQ(WatchKeyOfCode(ComparableStockCode(item)), c.watchKey) << c.code << "/" << c.market;
        EXPECT_EQ(ExchangeTagOf(item), c.tag) << c.code << "/" << c.market;
    }
}

// The prefixed column takes the exchange from the code's own word first, so "600000.SH" under
// market "sz" still gives "sh600000". The chip, lower and joined columns follow the item's market
// instead.
TEST(CodeRulesTest, SymbolsForOtherServices) {
    struct Case {
        const char* code;
        const char* market;
        const char* prefixed;
        const char* padded;
        const char* chip;
        // chipMarket is "cn" for Shanghai and Shenzhen codes, "hk" for padded Hong Kong codes, and
        // "" where ToChipSymbol gives no symbol, as for "830799" and "510300".
        const char* chipMarket;
        const char* lower;
        const char* joined;
    } cases[] = {
        {"600000", "", "sh600000", "600000", "sh600000", "cn", "600000.sh", "600000"},
        {"600000.SH", "", "sh600000", "600000", "sh600000", "cn", "600000.sh", "600000.SH"},
        {"000001", "sz", "sz000001", "000001", "sz000001", "cn", "000001.sz", "000001.sz"},
        {"300750", "", "sz300750", "300750", "sz300750", "cn", "300750.sz", "300750"},
        {"830799", "", "bj830799", "830799", "830799", "", "830799", "830799"},
        {"700", "hk", "hk700", "00700", "00700", "hk", "700.hk", "700.hk"},
        {"HK00700", "", "hk00700", "hk00700", "00700", "hk", "HK00700", "HK00700"},
        {"0700", "", "sz0700", "00700", "00700", "hk", "0700.sz", "0700"},
        {"510300", "", "sz510300", "510300", "510300", "", "510300", "510300"},
        // The code's own word wins in the prefix; the item's market wins elsewhere.
        {"600000.SH", "sz", "sh600000", "600000", "sz600000", "cn", "600000.sz", "600000.SH.sz"},
        {"000001", "index", "index000001", "000001", "sz000001", "cn", "000001.index", "000001.index"},
        {"MSFT", "", "msft", "0msft", "", "hk", "MSFT", "MSFT"},
        {"", "", "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        StockItem item = Item(c.code, c.market);
        // Seeded with "stale" so the "" cases prove ToChipSymbol clears the market it reports.
        std::string chipMarket = "stale";
        EXPECT_EQ(GuessMarketPrefix(item), c.prefixed) << c.code << "/" << c.market;
        EXPECT_EQ(PadHkCode(item), c.padded) << c.code << "/" << c.market;
        EXPECT_EQ(ToChipSymbol(item, &chipMarket), c.chip) << c.code << "/" << c.market;
        EXPECT_EQ(chipMarket, c.chipMarket) << c.code << "/" << c.market;
        EXPECT_EQ(NormalizeSymbolLower(item), c.lower) << c.code << "/" << c.market;
        EXPECT_EQ(JoinCodeAndMarket(c.code, c.market), c.joined) << c.code << "/" << c.market;
    }
    // NormalizeCodeDigits strips the prefix or suffix and keeps a code made only of digits; a
    // letter code such as "AAPL" gives "".
    EXPECT_EQ(NormalizeCodeDigits("sh600000"), "600000");
    EXPECT_EQ(NormalizeCodeDigits("00700.HK"), "00700");
    EXPECT_EQ(NormalizeCodeDigits("AAPL"), "");
}

// An index needs more than the name. "sh000001" with an empty market counts as an index, but
// "000001" with the same name does not, and neither does "sh000001" under market "sh".
TEST(CodeRulesTest, ClassificationPredicates) {
    struct Case {
        StockItem item;
        bool hk, huShen, index, fund, us;
    } cases[] = {
        {Item("00700", "hk"), true, false, false, false, false},
        {Item("00700.HK", ""), true, false, false, false, false},
        {Item("HK00700", ""), true, false, false, false, false},
        {Item("SH600000", ""), false, true, false, false, false},
        {Item("600000.SH", ""), false, true, false, false, false},
        {Item("600000", ""), false, true, false, false, false},
        {Item("000001", "sz"), false, true, false, false, false},
        {Item("kc688981", ""), false, true, false, false, false},
        {Item("000001", "index"), false, true, true, false, false},
        {Item("sh000001", "index"), false, true, true, false, false},
        {Item("510300", ""), false, false, false, true, false},
        {Item("159915", ""), false, false, false, true, false},
        {Item("161725.FD", ""), false, false, false, true, false},
        {Item("1", "lof"), false, false, false, true, false},
        {Item("AAPL", ""), false, false, false, false, true},
        {Item("AAPL", "us"), false, false, false, false, true},
        {Item("BRK.B", ""), false, false, false, false, true},
        {Item("usAAPL", ""), false, false, false, false, true},
        {Item("bj430047", ""), false, false, false, false, false},
        {Item("830799", ""), false, false, false, false, false},
        {Item("", ""), false, false, false, false, false},
        {Item("sh000001", "", "上证指数"), false, true, true, false, false},
        {Item("000001", "", "上证指数"), false, true, false, false, false},
        {Item("sh000001", "sh", "上证指数"), false, true, false, false, false},
        {Item("000300.SH", "index", "沪深300"), false, true, true, false, false},
        {Item("00700.hk", ""), true, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The label names the failing row, since a bare bool mismatch would not say which item
        // broke.
        const std::string label = c.item.code + "/" + c.item.market;
        EXPECT_EQ(IsHkStock(c.item), c.hk) << label;
        EXPECT_EQ(IsHuShenStock(c.item), c.huShen) << label;
        EXPECT_EQ(IsIndexItem(c.item), c.index) << label;
        EXPECT_EQ(IsFundItem(c.item), c.fund) << label;
        EXPECT_EQ(IsUsStock(c.item), c.us) << label;
    }
}

// A code that is only a prefix gives "" under market "index", but " sh " with no market is trimmed
// and shown as "sh".
TEST(CodeRulesTest, DisplayCodes) {
    EXPECT_EQ(DisplayCodeOf(Item("sh000001", "index")), "000001");
    EXPECT_EQ(DisplayCodeOf(Item("sh", "index")), "");
    EXPECT_EQ(DisplayCodeOf(Item(" sh ", "")), "sh");
    EXPECT_EQ(DisplayCodeOf(Item("SH600000", "")), "600000");
}

TEST(CodeRulesTest, SameInstrumentRemovalKeepsOrder) {
    // Names "a" to "e" tag the items so the order of the survivors can be checked after each
    // erase.
    std::vector<StockItem> items = {Item("600000", "sh", "a"), Item("sh000001", "index", "b"),
                                    Item("000001", "sz", "c"), Item("SH600000", "", "d"),
                                    Item("00700", "hk", "e")};
    items.erase(RemoveIfStockItems(items.begin(), items.end(), WatchKeyOfCode("600000.sh")), items.end());
    ASSERT_EQ(items.size(), 5u);  // a key with a point only matches items that keep their exchange
    // The bare key removes both "a" (600000 under market sh) and "d" (SH600000), and keeps "b",
    // "c" and "e" in their original order.
    items.erase(RemoveIfStockItems(items.begin(), items.end(), WatchKeyOfCode("sh600000")), items.end());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "b");
    EXPECT_EQ(items[1].name, "c");
    EXPECT_EQ(items[2].name, "e");
    // The index sh000001 and the Shenzhen stock 000001 are different instruments.
    items.erase(RemoveIfStockItems(items.begin(), items.end(), WatchKeyOfCode("000001")), items.end());
    // Only "c" goes, because the index "b" keeps its exchange in its watch key.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "b");
}

// Bars are kept when their time starts with the given day, and a bare date such as "2024-01-05"
// counts too. Kept bars keep their order and are moved to the front, and the returned iterator is
// the new end.
TEST(CodeRulesTest, KeepBarsOfDay) {
    std::vector<TickEntry> bars(4);
    bars[0].t = "2024-01-04 15:00";
    bars[1].t = "2024-01-05 09:31";
    bars[2].t = "2024-01-05";
    bars[3].t = "2024-01-05 15:00";
    auto end = KeepBarsOfDay(bars.begin(), bars.end(), "2024-01-05");
    ASSERT_EQ(end - bars.begin(), 3);
    EXPECT_EQ(bars[0].t, "2024-01-05 09:31");
    EXPECT_EQ(bars[2].t, "2024-01-05 15:00");
    // When no bar matches the day, the returned end equals begin.
    EXPECT_EQ(KeepBarsOfDay(bars.begin(), end, "2023-12-29"), bars.begin());
}

}  // namespace
