/*
 * Tests the pure helpers that turn an instrument, a period, an adjustment word, dates and a count
 * into request URLs for the quote history service, with no network involved. Code normalisation
 * decides the exchange suffix or refuses the instrument. The URL builders then choose the stock or
 * index route, write the period and adjustment segments, and add a query only for the values that
 * were given. A refused instrument makes every builder return an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "api/quotes/history_parsers.h"
#include "history_test_support.h"

using historytest::Item;

namespace {

// Ends in a slash, and each route is appended right after it; every expected URL is built from
// this constant.
const std::string kBase = "https://api.test:4403/api/stock/";

// One normalisation case: the item's market and code, and the "code.exchange" text expected back.
struct CodeCase {
    std::string market;
    std::string code;
    std::string expected;  // empty: refused
};

}  // namespace

TEST(HistoryCodeNormalisation, StocksOfTheThreeExchanges) {
    // The first digits decide the exchange when no prefix, suffix or market says otherwise, as in
    // 600000 to sh, 300750 to sz, and 830799 or 430047 to bj. Spaces inside the code are dropped.
    // Unknown ranges, foreign markets, a bare prefix and an empty code are refused.
    const CodeCase cases[] = {
        {"", "600000", "600000.sh"},
        {"", "300750", "300750.sz"},
        {"", "830799", "830799.bj"},
        {"", "430047", "430047.bj"},
        {"", "sz000001", "000001.sz"},
        {"", "SZ000001", "000001.sz"},
        {"", "BJ830799", "830799.bj"},
        {"", "Sz000001", ""},  // a mixed-case prefix is no prefix, and "S" names no exchange
        {"", "600000.SH", "600000.sh"},
        {"sz", "600000.SH", "600000.sz"},  // the market given wins over the suffix
        {"", " 600 000 ", "600000.sh"},
        {"SH", "600000", "600000.sh"},
        {"", "900901", ""},
        {"", "sh", ""},
        {"hk", "00700", ""},
        {"US", "600000", ""},
        {"", "", ""},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE("market '" + c.market + "' code '" + c.code + "'");
        // These are seeded so that a refusal can be shown to leave both outputs unwritten.
        std::string code = "untouched";
        std::string exchange = "untouched";
        bool ok = NormalizeHistoryCode(Item(c.market, c.code), code, exchange);
        if (c.expected.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(code, "untouched");
            EXPECT_EQ(exchange, "untouched");
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(code, c.expected);
            // The exchange is the text after the first dot of the expected code: "000001.sz" gives
            // "sz".
            EXPECT_EQ(exchange, c.expected.substr(c.expected.find('.') + 1));
        }
    }
}

TEST(HistoryCodeNormalisation, PeriodAdjustmentAndSuffix) {
    // Only the part after the first dot is upper-cased, so "a.b.c" becomes "a.B.C". A code with no
    // dot, or with nothing after its dot, comes back unchanged.
    EXPECT_EQ(UpperCaseSuffix("600000.sh"), "600000.SH");
    EXPECT_EQ(UpperCaseSuffix("600000"), "600000");
    EXPECT_EQ(UpperCaseSuffix("600000."), "600000.");
    EXPECT_EQ(UpperCaseSuffix("a.b.c"), "a.B.C");

    // Case is folded ("D" to "d", "M" to "m") and "1" becomes "5". Unknown words such as "10", ""
    // and "1d" fall back to "d".
    const std::pair<std::string, std::string> periods[] = {
        {"1", "5"}, {"D", "d"}, {"w", "w"}, {"M", "m"}, {"y", "y"}, {"60", "60"}, {"10", "d"}, {"", "d"}, {"1d", "d"},
    };
    for (const auto& [in, out] : periods) EXPECT_EQ(NormalizeKlinePeriod(in), out) << in;

    struct OptionCase {
        std::string period, adjust, expected;
    };
    // Daily, weekly and monthly periods keep "f", "fr" and "br" in lower case. "", "qfq", "hfq"
    // and "N" become "n". Periods "60" and "5" force "n", while "1" keeps "b".
    const OptionCase options[] = {
        {"d", "", "n"},  {"d", "qfq", "n"}, {"d", "hfq", "n"}, {"d", "N", "n"},  {"d", "F", "f"},
        {"w", "FR", "fr"}, {"m", "br", "br"}, {"60", "b", "n"}, {"5", "f", "n"}, {"1", "b", "b"},
    };
    for (const OptionCase& c : options)
        EXPECT_EQ(NormalizeHistoryOption(c.period, c.adjust), c.expected) << c.period << " " << c.adjust;
}

TEST(HistoryUrls, BarHistoriesByRoute) {
    const StockItem stock = Item("", "600000");
    const StockItem index = Item("index", "000300.SH");
    // The adjustment "qfq" becomes "n" and the count goes into "lt".
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Kline, stock, "d", "qfq", "", "", 750),
              kBase + "hsstock/history/600000.sh/d/n?lt=750");
    // The index route has no adjustment segment and keeps the upper-case suffix, and the two dates
    // become "st" and "et".
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Kline, index, "D", "n", "20240101", "20240131", 0),
              kBase + "hsindex/history/000300.SH/d?st=20240101&et=20240131");
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Kline, stock, "w", "f", "", "20240131", 0),
              kBase + "hsstock/history/600000.sh/w/f?et=20240131");
    // With no dates and a zero count, no query is written at all.
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Kline, stock, "d", "n", "", "", 0),
              kBase + "hsstock/history/600000.sh/d/n");
    // The bar history takes the dates as given.
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Kline, stock, "d", "n", "2024-01-01", "", 10),
              kBase + "hsstock/history/600000.sh/d/n?st=2024-01-01&lt=10");
    // An index named by its market word and a code that would pass as a stock takes the index route.
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Kline, Item("zs", "600000"), "1", "f", "", "", 48),
              kBase + "hsindex/history/600000.SH/5?lt=48");

    // Counts above 5 use the history route, 5 and below use "latest", and 0 or negative counts
    // drop "lt".
    EXPECT_EQ(BuildRecentHistoryUrl(kBase, stock, "1", "n", 20), kBase + "hsstock/history/600000.sh/1/n?lt=20");
    EXPECT_EQ(BuildRecentHistoryUrl(kBase, stock, "1", "n", 6), kBase + "hsstock/history/600000.sh/1/n?lt=6");
    EXPECT_EQ(BuildRecentHistoryUrl(kBase, stock, "1", "n", 5), kBase + "hsstock/latest/600000.sh/1/n?lt=5");
    EXPECT_EQ(BuildRecentHistoryUrl(kBase, stock, "1", "n", 0), kBase + "hsstock/latest/600000.sh/1/n");
    EXPECT_EQ(BuildRecentHistoryUrl(kBase, stock, "1", "n", -3), kBase + "hsstock/latest/600000.sh/1/n");
    // An index skips the latest/history split and takes the index history route, where period "1"
    // becomes "5".
    EXPECT_EQ(BuildRecentHistoryUrl(kBase, index, "1", "n", 60), kBase + "hsindex/history/000300.SH/5?lt=60");
}

TEST(HistoryUrls, IndicatorHistoriesUpperCaseTheCodeAndEncodeDates) {
    const StockItem stock = Item("sh", "600000");
    // Indicator routes put the indicator name after "history" and upper-case the suffix, unlike
    // the ".sh" of the bar route.
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Ma, stock, "d", "f", "", "", 120),
              kBase + "hsstock/history/ma/600000.SH/d/f?lt=120");
    // A minute period forces the adjustment to "n", matching NormalizeHistoryOption.
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Ma, stock, "30", "f", "", "", 120),
              kBase + "hsstock/history/ma/600000.SH/30/n?lt=120");
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Macd, Item("", "600000"), "15", "f", "", "", 120),
              kBase + "hsstock/history/macd/600000.SH/15/n?lt=120");
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Kdj, Item("index", "000300.SH"), "1", "", "", "", 120),
              kBase + "hsindex/history/kdj/000300.SH/5?lt=120");
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Boll, stock, "d", "b", "2024-01-01", "2024-03-31", 0),
              kBase + "hsstock/history/boll/600000.SH/d/b?st=2024-01-01&et=2024-03-31");
    // Indicator dates are percent-encoded: a space becomes %20 and a slash becomes %2F.
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Boll, stock, "d", "n", "2024 01", "2024/03", 0),
              kBase + "hsstock/history/boll/600000.SH/d/n?st=2024%2001&et=2024%2F03");
}

TEST(HistoryUrls, RefusedInstrumentsAndUnsafePeriods) {
    // Each builder refuses the same four instruments alike.
    for (const StockItem& item : {Item("hk", "00700"), Item("us", "AAPL"), Item("", "abc"), Item("index", "HSI.hk")}) {
        SCOPED_TRACE(item.market + " " + item.code);
        EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Kline, item, "d", "n", "", "", 10), "");
        EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Ma, item, "d", "n", "", "", 10), "");
        EXPECT_EQ(BuildRecentHistoryUrl(kBase, item, "d", "n", 10), "");
    }
    // A period outside the vocabulary goes to the service as it is, but cannot add path segments or a query.
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Kline, Item("", "600000"), "2h", "n", "", "", 0),
              kBase + "hsstock/history/600000.sh/2h/n");
    // A slash and a question mark are percent-encoded, so the period stays one path segment.
    EXPECT_EQ(BuildHistoryUrl(kBase, HistoryKind::Kline, Item("", "600000"), "d/../x?y", "n", "", "", 0),
              kBase + "hsstock/history/600000.sh/d%2F..%2Fx%3Fy/n");
}
