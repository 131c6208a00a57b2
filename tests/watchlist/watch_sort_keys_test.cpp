// The watch sort's indexed quote lookup answers exactly as the cache lookup it stands in for.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "watchlist/watch_logic.h"
#include "watchlist/watch_sort_keys.h"

namespace {

RealtimeQuote Quote(const std::string& code, double pc) { return RealtimeQuote{code, 1, 0, pc, ""}; }

TEST(WatchSortKeys, IndexedLookupAnswersAsTheCacheLookup) {
    // Codes in several forms: exact keys, prefixed and suffixed forms, mixed case, an index, Hong Kong and
    // US codes, and two entries that a bare code and an instrument key reach in different cache order.
    const std::vector<std::map<std::string, RealtimeQuote>> caches = {
        {},
        {{"600000", Quote("600000", 1.5)}},
        {{"SH600000", Quote("SH600000", 2.5)}, {"600001.sh", Quote("600001.sh", -1)}, {"00700", Quote("00700", 3)}},
        {{"000001.sh.index", Quote("000001.sh.index", 0.4)}, {"000001", Quote("000001", 0.8)},
         {"AAPL", Quote("AAPL", 1.1)}, {"sz300750", Quote("sz300750", -2)}},
        {{"a.b", Quote("a.b", 9)}, {"600000.SZ", Quote("600000.SZ", 4)}, {"600000.sh", Quote("600000.sh", 5)}},
        // Codes without a bare code: their whole text is what an instrument key compares.
        {{" SH ", Quote(" SH ", 1)}, {".sz", Quote(".sz", 2)}, {"sh.x", Quote("sh.x", 3)}, {"", Quote("", 4)}},
    };
    const std::vector<StockItem> stocks = {
        {"", "600000", "sh"},  {"", "sh600000", "sh"}, {"", "600000", ""},       {"", "600000.SZ", "sz"},
        {"", "600001", "sh"},  {"", "SH600001", ""},   {"", "00700", "hk"},     {"", "hk00700", "hk"},
        {"", "000001", "index"}, {"", "000001", "sz"}, {"", "aapl", "us"},      {"", "300750", "sz"},
        {"", "", "sh"},        {"", "a.b", ""},        {"", "b", "a"},           {"", "999999", "sh"},
        {"", "SH.hk", "hk"},   {"", "sh.y", ""},       {"", ".sz", "sz"},        {"", "000001", "INDEX"},
        {"", "600000.sh", "Index"}, {"", "x.sz", "SZ"}, {"", "sh", "sh"},
    };
    for (size_t c = 0; c < caches.size(); ++c) {
        watch::QuoteCacheIndex index(caches[c]);
        for (const StockItem& stock : stocks) {
            RealtimeQuote expected;
            const bool found = watch::FindQuoteInCache(caches[c], stock, &expected);
            const RealtimeQuote* got = index.Find(stock);
            EXPECT_EQ(got != nullptr, found) << "cache " << c << ", " << stock.code << " in " << stock.market;
            if (found && got) {
                EXPECT_EQ(got->code, expected.code) << "cache " << c << ", " << stock.code;
            }
        }
    }
}

}  // namespace
