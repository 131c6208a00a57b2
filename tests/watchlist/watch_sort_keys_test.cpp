// The watch sort's indexed quote lookup answers exactly as the cache lookup it stands in for.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "watchlist/watch_logic.h"
#include "watchlist/watch_sort_keys.h"

namespace {

RealtimeQuote Quote(const std::string& code, double pc) { return RealtimeQuote{code, 1, 0, pc, ""}; }

// Codes in several forms: exact keys, prefixed and suffixed forms, mixed case, an index, Hong Kong and
// US codes, and two entries that a bare code and an instrument key reach in different cache order.
std::vector<std::map<std::string, RealtimeQuote>> Caches() {
    return {
        {},
        {{"600000", Quote("600000", 1.5)}},
        {{"SH600000", Quote("SH600000", 2.5)}, {"600001.sh", Quote("600001.sh", -1)}, {"00700", Quote("00700", 3)}},
        {{"000001.sh.index", Quote("000001.sh.index", 0.4)}, {"000001", Quote("000001", 0.8)},
         {"AAPL", Quote("AAPL", 1.1)}, {"sz300750", Quote("sz300750", -2)}},
        {{"a.b", Quote("a.b", 9)}, {"600000.SZ", Quote("600000.SZ", 4)}, {"600000.sh", Quote("600000.sh", 5)}},
        // Codes without a bare code: their whole text is what an instrument key compares.
        {{" SH ", Quote(" SH ", 1)}, {".sz", Quote(".sz", 2)}, {"sh.x", Quote("sh.x", 3)}, {"", Quote("", 4)}},
    };
}

std::vector<StockItem> Stocks() {
    return {
        {"", "600000", "sh"},  {"", "sh600000", "sh"}, {"", "600000", ""},       {"", "600000.SZ", "sz"},
        {"", "600001", "sh"},  {"", "SH600001", ""},   {"", "00700", "hk"},     {"", "hk00700", "hk"},
        {"", "000001", "index"}, {"", "000001", "sz"}, {"", "aapl", "us"},      {"", "300750", "sz"},
        {"", "", "sh"},        {"", "a.b", ""},        {"", "b", "a"},           {"", "999999", "sh"},
        {"", "SH.hk", "hk"},   {"", "sh.y", ""},       {"", ".sz", "sz"},        {"", "000001", "INDEX"},
        {"", "600000.sh", "Index"}, {"", "x.sz", "SZ"}, {"", "sh", "sh"},
    };
}

void ExpectSameAnswers(watch::QuoteCacheIndex& index, const std::map<std::string, RealtimeQuote>& cache,
                       const std::string& what) {
    for (const StockItem& stock : Stocks()) {
        RealtimeQuote expected;
        const bool found = watch::FindQuoteInCache(cache, stock, &expected);
        const RealtimeQuote* got = index.Find(stock);
        ASSERT_EQ(got != nullptr, found) << what << ", " << stock.code << " in " << stock.market;
        if (found) {
            EXPECT_EQ(got->code, expected.code) << what << ", " << stock.code;
            EXPECT_EQ(got->pc, expected.pc) << what << ", " << stock.code;
        }
    }
}

TEST(WatchSortKeys, IndexedLookupAnswersAsTheCacheLookup) {
    const std::vector<std::map<std::string, RealtimeQuote>> caches = Caches();
    for (size_t c = 0; c < caches.size(); ++c) {
        watch::QuoteCacheIndex index(caches[c]);
        ExpectSameAnswers(index, caches[c], "cache " + std::to_string(c));
    }
}

// One index kept beside one cache from sort to sort, as the watch view keeps it: between sorts the cache
// takes every other state of the table (map assignment reuses the tree's nodes for other codes), gets new
// quotes for the same codes, a new code, and is cleared.
TEST(WatchSortKeys, AKeptIndexFollowsEveryChangeOfTheCache) {
    std::map<std::string, RealtimeQuote> cache;
    watch::QuoteCacheIndex index(cache);
    int sort = 0;
    auto sortAgain = [&](const std::string& what) {
        index.BeginLookups();
        ExpectSameAnswers(index, cache, "sort " + std::to_string(++sort) + " after " + what);
    };
    sortAgain("nothing");
    for (const auto& state : Caches()) {
        cache = state;
        sortAgain("a new state");
        for (auto& [code, quote] : cache) quote.pc += 10;
        sortAgain("new quotes");
    }
    cache["600001"] = Quote("600001", 7);
    sortAgain("a new code");
    cache.clear();
    sortAgain("clearing");
    cache = Caches()[4];
    sortAgain("refilling");
}

}  // namespace
