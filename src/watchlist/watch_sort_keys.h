#pragma once
// The quote-cache lookup of one watch sort. It gives exactly the answers of watch::FindQuoteInCache, but
// a row whose code is not a key of the cache is found through indexes built once per sort (on the first
// such row) instead of a scan of the whole cache for every such row.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/records.h"

namespace watch {

class QuoteCacheIndex {
public:
    // The cache must outlive the index and stay unchanged while it is used.
    explicit QuoteCacheIndex(const std::map<std::string, RealtimeQuote>& cache) : cache(cache) {}
    // The cached quote of the stock (in the cache itself, no copy); null when there is none.
    const RealtimeQuote* Find(const StockItem& stock);

private:
    using Entry = std::map<std::string, RealtimeQuote>::const_iterator;
    const std::unordered_map<std::string, size_t>& KeysFor(const std::string& market);

    void BuildOnFirstMiss();

    const std::map<std::string, RealtimeQuote>& cache;
    bool built = false;
    std::vector<Entry> entries;                                 // cache order
    std::unordered_map<std::string, size_t> firstByBareCode;    // codes with a bare code
    std::unordered_map<std::string, size_t> firstByWholeCode;   // codes without one, trimmed, lower case
    std::map<std::string, std::unordered_map<std::string, size_t>> firstByKeyPerMarket;
};

}  // namespace watch
