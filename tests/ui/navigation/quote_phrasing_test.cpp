/*
 * Checks the text the quote formatters build from instrument and quote data: spoken quotes,
 * watch-list rows and the phrase each row reads aloud, main-index CSV lines, large numbers and
 * percentages, market names, current-item text, index and basic-info lines, fixed numbers and
 * dates. Quote and Cached build the two quote types with only the fields a case needs. S turns
 * each wxString result into UTF-8, so it can be compared byte for byte with the UTF-8 literals.
 */
#include "ui/navigation/quote_phrasing.h"

#include <gtest/gtest.h>

namespace {

std::string S(const wxString& text) { return text.utf8_string(); }

// Open, high and low default to 0 for cases that do not print them. Status is set to 1, while the
// IndexLines test shows that a default QuoteData reads as a quote that is still loading.
QuoteData Quote(double p, double ud, double pc, double o = 0, double h = 0, double l = 0) {
    QuoteData q;
    q.p = p;
    q.ud = ud;
    q.pc = pc;
    q.o = o;
    q.h = h;
    q.l = l;
    q.status = 1;
    return q;
}

// The watch-row quote type carries only price, change and change percent; the row formatters read
// nothing else from it.
RealtimeQuote Cached(double p, double ud, double pc) {
    RealtimeQuote q;
    q.p = p;
    q.ud = ud;
    q.pc = pc;
    return q;
}

// kFund has no name and no market, so the formatters fall back to its code for the name. The cases
// also show that it is printed with three decimals where kPufa gets two.
const StockItem kPufa{"浦发银行", "600000", "sh"};
const StockItem kFund{"", "510300", ""};

TEST(QuotePhrasingTest, SpokenQuote) {
    QuoteData q = Quote(10.23, 0.12, 1.19, 10.10, 10.30, 10.05);
    EXPECT_EQ(S(FormatQuoteSpeech(kQuoteModeDetailed, kPufa, q)),
              "浦发银行，最新 10.23，涨跌 +0.12，涨幅 1.19%，今开 10.10，最高 10.30，最低 10.05");
    // Latest mode stops after the price and drops change, percent, open, high and low.
    EXPECT_EQ(S(FormatQuoteSpeech(kQuoteModeLatest, kPufa, q)), "浦发银行，最新 10.23");
    // A fund has three decimals, the change percent two and no plus sign; no name: the code.
    EXPECT_EQ(S(FormatQuoteSpeech(kQuoteModeDetailed, kFund, Quote(1.2344, 0, -0.5, 1.2, 1.25, 1.19))),
              "510300，最新 1.234，涨跌 +0.000，涨幅 -0.50%，今开 1.200，最高 1.250，最低 1.190");
    // A market word of "fund" with an unremarkable code also gives three decimals, so the market
    // as well as the code can select the precision: 2 prints as 2.000.
    EXPECT_EQ(S(FormatQuoteSpeech(kQuoteModeLatest, StockItem{"", "x", "fund"}, Quote(2, 0, 0))), "x，最新 2.000");
}

TEST(QuotePhrasingTest, WatchRowsAndTheirPhrase) {
    RealtimeQuote up = Cached(10.23, 0.12, 1.19);
    // Row text uses spaces and ASCII commas with no space after the label, and signs the percent
    // (+1.19%), unlike the spoken form's 1.19%.
    EXPECT_EQ(S(FormatQuoteWithPrecision(kPufa, &up)), "浦发银行 600000 最新10.23, 涨跌+0.12, 涨幅+1.19%");
    // With no quote only name and code remain; an empty name still leaves the separating space in
    // front of the code.
    EXPECT_EQ(S(FormatQuoteWithPrecision(kPufa, nullptr)), "浦发银行 600000");
    EXPECT_EQ(S(FormatQuoteWithPrecision(StockItem{"", "600000", ""}, nullptr)), " 600000");

    struct Case {
        StockItem item;
        RealtimeQuote quote;
        bool withQuote;
        const char* price;
        const char* change;
        const char* percent;
        int32_t trend;
        const char* phrase;
    } cases[] = {
        {kPufa, up, true, "10.23", "+0.12", "+1.19%", kTrendUp, "浦发银行，600000，最新 10.23，涨跌 +0.12，涨幅 +1.19%"},
        {kPufa, Cached(10, -0.3, -2.9), true, "10.00", "-0.30", "-2.90%", kTrendDown,
         "浦发银行，600000，最新 10.00，涨跌 -0.30，涨幅 -2.90%"},
        {kFund, Cached(1.5, 0, 0), true, "1.500", "+0.000", "+0.00%", kTrendFlat,
         "510300，510300，最新 1.500，涨跌 +0.000，涨幅 +0.00%"},
        {kPufa, up, false, "", "", "", kTrendFlat, "浦发银行，600000"},
    };
    // Every row is a quote row whatever its quote. Its text equals FormatQuoteWithPrecision and
    // its name falls back to the code. Price and percent share one trend, up, down or flat by the
    // sign of the change. Without a quote the cells are empty and the trend is flat. The phrase
    // joins name, code and the quote parts with full-width commas.
    for (const Case& c : cases) {
        WatchListRow row = FormatWatchRowQuote(c.item, c.withQuote ? &c.quote : nullptr);
        EXPECT_EQ(row.is_quote_row, 1);
        EXPECT_EQ(row.text, S(FormatQuoteWithPrecision(c.item, c.withQuote ? &c.quote : nullptr)));
        EXPECT_EQ(row.name, c.item.name.empty() ? c.item.code : c.item.name);
        EXPECT_EQ(row.code, c.item.code);
        EXPECT_EQ(row.price_text, c.price);
        EXPECT_EQ(row.change_text, c.change);
        EXPECT_EQ(row.change_percent_text, c.percent);
        EXPECT_EQ(row.price_trend, c.trend);
        EXPECT_EQ(row.change_percent_trend, c.trend);
        EXPECT_TRUE(row.accessible_text.empty());
        EXPECT_EQ(S(AppendQuotePhrase(row)), c.phrase);
    }
    // A default row is not a quote row, so its phrase is its text alone, and the name is not read.
    WatchListRow textRow;
    textRow.text = "财经新闻";
    textRow.name = "ignored";
    EXPECT_EQ(S(AppendQuotePhrase(textRow)), "财经新闻");
}

TEST(QuotePhrasingTest, MainIndicesLine) {
    // All three numbers get two decimals, and a minus sign is printed only when negative, so
    // 10000, 0, 0 gives 10000.00, 0.00, 0.00%.
    EXPECT_EQ(S(FormatQuoteCsvLine(kQuoteModeDetailed, "上证指数", 3200.12, -5.3, -0.17)),
              "上证指数,最新价,3200.12,涨跌额,-5.30,涨跌幅,-0.17%");
    EXPECT_EQ(S(FormatQuoteCsvLine(kQuoteModeDetailed, "深证成指", 10000, 0, 0)),
              "深证成指,最新价,10000.00,涨跌额,0.00,涨跌幅,0.00%");
    EXPECT_EQ(S(FormatQuoteCsvLine(kQuoteModeLatest, "上证指数", 3200.12, -5.3, -0.17)), "上证指数,最新价,3200.12");
}

TEST(QuotePhrasingTest, LargeNumbersAndPercentages) {
    struct Case {
        const char* text;
        const char* large;
        const char* percent;
    } cases[] = {
        {"9999.994", "9999.99", "999999.40%"}, {"10000", "1.00万", "1000000.00%"},
        {"99999999", "10000.00万", "9999999900.00%"}, {"100000000", "1.00亿", "10000000000.00%"},
        {"1,234,567", "123.46万", "123456700.00%"}, {"-25000", "-2.50万", "-2500000.00%"},
        {"1", "1.00", "100.00%"}, {"0.0123", "0.01", "1.23%"},
        {"--", "--", "--"}, {"", "", ""}, {"12abc", "12abc", "12abc"},
    };
    // Large numbers: commas are stripped, then from 10000 the value is divided by 10^4 and from
    // 10^8 by 10^8, with two decimals. 1,234,567 becomes 123.4567, printed as 123.46万. 99999999
    // stays in the first band and rounds up to 10000.00万. Percent text is the value times 100, so
    // 0.0123 gives 1.23%. "--", empty and "12abc" pass through unchanged.
    for (const Case& c : cases) {
        EXPECT_EQ(S(FormatLargeNumberText(c.text)), c.large) << c.text;
        EXPECT_EQ(S(FormatPercentText(c.text)), c.percent) << c.text;
    }
}

TEST(QuotePhrasingTest, MarketNames) {
    struct Case {
        const char* word;
        const char* name;
    } names[] = {{"sh", "A股"}, {"SZ", "A股"}, {"bj", "A股"}, {"hk", "港股"},   {"us", "美股"},
                 {"fund", "基金"}, {"index", "指数"}, {"kc", "KC"}, {"etf", "ETF"}, {"", ""}};
    // Matching ignores case (SZ). sh, sz and bj all map to the A-share name, an unknown word comes
    // back upper-cased, and an empty word stays empty.
    for (const auto& c : names) EXPECT_EQ(MarketDisplayName(c.word).utf8_string(), c.name) << c.word;
}

TEST(QuotePhrasingTest, CurrentItemText) {
    // Fields are joined by two spaces: name or code, the code without its market prefix, the
    // market name and the market word upper-cased. A market taken from a prefix counts (sh000001
    // gives SH), and with no market the last two fields are dropped.
    EXPECT_EQ(S(FormatCurrentItemText(kPufa)), "浦发银行  600000  A股  SH");
    EXPECT_EQ(S(FormatCurrentItemText(StockItem{"", "00700", "hk"})), "00700  00700  港股  HK");
    EXPECT_EQ(S(FormatCurrentItemText(StockItem{"", "600000", ""})), "600000  600000");
    EXPECT_EQ(S(FormatCurrentItemText(StockItem{"上证指数", "sh000001", "index"})), "上证指数  000001  指数  SH");
}

TEST(QuotePhrasingTest, IndexLines) {
    const StockItem index{"上证指数", "sh000001", "index"};
    QuoteData q = Quote(3200.12, -5.3, -0.17);
    q.t = "15:00:01";
    QuoteData noTime = Quote(3200, 5, 0.16);
    QuoteData unset;
    struct Case {
        const QuoteData* quote;
        bool loading;
        const char* line;
    } cases[] = {
        {&q, false, "上证指数 000001 指数 市场SH 最新3200.12 涨跌-5.30 涨幅-0.17% 更新15:00:01"},
        {&noTime, true, "上证指数 000001 指数 市场SH 最新3200.00 涨跌5.00 涨幅0.16%"},
        {nullptr, true, "上证指数 000001 指数 市场SH 指数报价加载中"},
        {&unset, true, "上证指数 000001 指数 市场SH 指数报价加载中"},
        {nullptr, false, "上证指数 000001 指数 市场SH"},
    };
    for (const Case& c : cases) {
        // A quote with values adds latest, change and percent, plus the update time only when t is
        // set. Change is unsigned when positive (5.00), unlike watch rows. No quote, or an unset
        // one, adds the loading text only while loading is true. These rows are never quote rows,
        // and their accessible text is the line itself.
        WatchListRow row = FormatIndexQuoteText(index, nullptr, c.quote, c.loading);
        EXPECT_EQ(row.text, c.line);
        EXPECT_EQ(row.accessible_text, c.line);
        EXPECT_EQ(row.is_quote_row, 0);
    }
    // With no name, no prefix and no quote, the line is just code, code and the market name.
    EXPECT_EQ(FormatIndexQuoteText(StockItem{"", "000001", "index"}, nullptr, nullptr, false).text, "000001 000001 指数");
}

TEST(QuotePhrasingTest, BasicInfoLines) {
    StockInstrumentInfo full;
    full.valid = true;
    full.pc = 10.11;
    full.up = 11.12;
    full.dp = 9.1;
    full.fv = 29352080397.0;
    full.tv = 29352080397.0;
    full.pk = 0.01;
    full.od = "19991110";
    // Each number is printed only when its has_ flag is set; the sparse case below sets just two.
    full.has_pc = full.has_up = full.has_dp = full.has_fv = full.has_tv = full.has_pk = true;
    const std::string head = "浦发银行 600000 A股 市场SH";
    // Prices get two decimals and share counts none. An eight-digit listing date becomes a Chinese
    // date, and an unset suspension status reads as normal trading.
    EXPECT_EQ(S(FormatBasicInfoText(kPufa, &full, true)),
              head + " 正常交易 昨收10.11 涨停11.12 跌停9.10 流通股本29352080397 总股本29352080397 最小变动0.01 上市1999年11月10日");
    // The line of a non-index instrument in the candidate row is the same text.
    EXPECT_EQ(FormatIndexQuoteText(kPufa, &full, nullptr, false).text, S(FormatBasicInfoText(kPufa, &full, false)));

    StockInstrumentInfo sparse;
    sparse.valid = true;
    sparse.fv = 1234.6;
    sparse.has_fv = true;
    sparse.pk = 0.001;
    sparse.has_pk = true;
    sparse.od = "2001-08-27";
    StockInstrumentInfo invalid = full;
    invalid.valid = false;
    struct Case {
        StockItem item;
        const StockInstrumentInfo* info;
        int32_t status;
        bool loading;
        std::string line;
    } cases[] = {
        {kPufa, nullptr, 0, true, head + " 基础资料加载中"},
        {kPufa, nullptr, 0, false, head},
        {kPufa, &invalid, 0, false, head},
        {kPufa, &sparse, 3, false, head + " 停牌3天 流通股本1235 最小变动0.00 上市2001-08-27"},
        {kPufa, &sparse, -1, false, head + " 复牌 流通股本1235 最小变动0.00 上市2001-08-27"},
        {kPufa, &sparse, -2, false, head + " 正常交易 流通股本1235 最小变动0.00 上市2001-08-27"},
        {StockItem{"", "600000", ""}, nullptr, 0, false, "600000 600000 A股"},
        {StockItem{"x", "830799", ""}, nullptr, 0, false, "x 830799"},
        {StockItem{"腾讯控股", "00700", "hk"}, nullptr, 0, true, "腾讯控股 00700 港股 市场HK 基础资料加载中"},
        {StockItem{"上证指数", "sh000001", "index"}, &full, 0, true, "上证指数 000001 指数 市场SH 指数报价加载中"},
    };
    // Each case copies the info and overrides its status: a positive n reads as suspended n days,
    // -1 as resumed, and -2 as normal trading. Sparse gives fv 1234.6 as 1235 and pk 0.001 as
    // 0.00, and its hyphenated date is kept. Invalid info prints only the head. Code 600000 alone
    // gets a market name but no market field, while 830799 gets neither. An index item shows the
    // index loading line and ignores its info.
    for (Case& c : cases) {
        StockInstrumentInfo info;
        if (c.info) {
            info = *c.info;
            info.is = c.status;
        }
        EXPECT_EQ(S(FormatBasicInfoText(c.item, c.info ? &info : nullptr, c.loading)), c.line);
    }
}

TEST(QuotePhrasingTest, FixedNumbersAndDates) {
    struct Case {
        double value;
        int32_t decimals;
        bool trim;
        const char* text;
    } cases[] = {{29352080397.0, 0, true, "29352080397"}, {100, 0, true, "100"}, {1.5, 2, true, "1.5"},
                 {2, 2, true, "2"}, {0.001, 2, false, "0.00"}, {1.25, -3, false, "1"}, {-0.5, 1, false, "-0.5"}};
    // Trim drops trailing zeros and the point (1.5 at two decimals gives 1.5, 2 gives 2). Without
    // trim the zeros stay (0.001 gives 0.00), and a negative decimal count acts like zero (1.25
    // gives 1).
    for (const Case& c : cases) EXPECT_EQ(S(FormatFixedNumberText(c.value, c.decimals, c.trim)), c.text) << c.value;
    // Only a string of exactly eight digits is converted; a hyphenated date, seven digits or a
    // non-digit is returned unchanged.
    EXPECT_EQ(S(FormatChineseDate("20240105")), "2024年01月05日");
    EXPECT_EQ(S(FormatChineseDate("2001-08-27")), "2001-08-27");
    EXPECT_EQ(S(FormatChineseDate("1234567")), "1234567");
    EXPECT_EQ(S(FormatChineseDate("2024010a")), "2024010a");
}

}  // namespace
