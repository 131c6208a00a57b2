#pragma once
// The quote-cache lookup of the watch sort. It gives exactly the answers of watch::FindQuoteInCache, but
// through hash indexes of the cache's codes: a row's own code by one hash look-up rather than a walk down
// the cache's tree, and a row whose code is not a key of the cache without a scan of the whole cache.
// The index lives as long as the cache and is kept from sort to sort: quotes change on every refresh
// but the cache's codes rarely do, so it is rebuilt only when they have.
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/records.h"

namespace watch {

class QuoteCacheIndex {
public:
    // The cache must outlive the index.
    explicit QuoteCacheIndex(const std::map<std::string, RealtimeQuote>& cache) : cache(cache) {}
    // Starts the lookups of one sort: the cache may have changed since the last ones (it must not change
    // during them). The first lookup checks that the indexes still match the cache's codes.
    void BeginLookups() { checked = false; }
    // The cached quote of the stock (in the cache itself, no copy); null when there is none.
    const RealtimeQuote* Find(const StockItem& stock);

private:
    using Entry = std::map<std::string, RealtimeQuote>::const_iterator;
    const std::unordered_map<std::string, size_t>& KeysFor(const std::string& market);

    void EnsureCurrent();
    bool MatchesCache() const;
    void Build();

    const std::map<std::string, RealtimeQuote>& cache;
    bool checked = false;
    // The cache's entries when the indexes were built, in cache order: each node's address (compared,
    // never followed) and its code. The same nodes with the same codes mean the entries are still valid.
    std::vector<std::pair<const void*, std::string>> builtFrom;
    bool built = false;
    std::vector<Entry> entries;                                 // cache order
    std::unordered_map<std::string, size_t> byCode;             // each code as it is
    std::unordered_map<std::string, size_t> firstByBareCode;    // codes with a bare code
    std::unordered_map<std::string, size_t> firstByWholeCode;   // codes without one, trimmed, lower case
    std::map<std::string, std::unordered_map<std::string, size_t>> firstByKeyPerMarket;
};

}  // namespace watch
