#include "watchlist/watch_sort_keys.h"

#include <algorithm>
#include <limits>

#include "core/code_rules.h"
#include "core/text_util.h"

namespace watch {

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

size_t FirstOf(const std::unordered_map<std::string, size_t>& index, const std::string& text) {
    auto found = index.find(text);
    return found == index.end() ? kNone : found->second;
}

}  // namespace

void QuoteCacheIndex::EnsureCurrent() {
    if (checked) return;
    checked = true;
    if (!built || !MatchesCache()) Build();
}

bool QuoteCacheIndex::MatchesCache() const {
    if (builtFrom.size() != cache.size()) return false;
    size_t i = 0;
    for (const auto& entry : cache) {
        const auto& [node, code] = builtFrom[i++];
        if (node != static_cast<const void*>(&entry) || code != entry.first) return false;
    }
    return true;
}

void QuoteCacheIndex::Build() {
    built = true;
    builtFrom.clear();
    entries.clear();
    firstByBareCode.clear();
    firstByWholeCode.clear();
    firstByKeyPerMarket.clear();
    byCode.clear();
    byCode.reserve(cache.size());
    builtFrom.reserve(cache.size());
    entries.reserve(cache.size());
    firstByBareCode.reserve(cache.size());
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        const std::string bare = SplitStockCode(it->first, nullptr);  // lower case already
        if (!bare.empty()) {
            firstByBareCode.emplace(bare, entries.size());
        } else {
            firstByWholeCode.emplace(AsciiLower(TrimCopy(it->first)), entries.size());
        }
        byCode.emplace(it->first, entries.size());
        builtFrom.emplace_back(static_cast<const void*>(&*it), it->first);
        entries.push_back(it);
    }
}

// The instrument key of each cached code read in the market of the row asked for (the key depends on it).
const std::unordered_map<std::string, size_t>& QuoteCacheIndex::KeysFor(const std::string& market) {
    auto found = firstByKeyPerMarket.find(market);
    if (found != firstByKeyPerMarket.end()) return found->second;
    std::unordered_map<std::string, size_t>& keys = firstByKeyPerMarket[market];
    for (size_t i = 0; i < entries.size(); ++i) {
        keys.emplace(MakeInstrumentKey(StockItem{std::string(), entries[i]->first, market}), i);
    }
    return keys;
}

// The first cached entry, in cache order, with the same bare code or the same instrument key as the
// stock (the code's exact entry before all).
const RealtimeQuote* QuoteCacheIndex::Find(const StockItem& stock) {
    EnsureCurrent();
    const size_t exact = FirstOf(byCode, stock.code);
    if (exact != kNone) return &entries[exact]->second;
    const std::string bare = SplitStockCode(stock.code, nullptr);
    if (bare.empty()) return nullptr;
    size_t first = FirstOf(firstByBareCode, bare);
    const std::string market = AsciiLower(stock.market);
    if (!market.empty() && market != "index") {
        // Both keys are "<code>.<market>" here: equal when the codes are, that is the same bare code (found
        // above) or a cached code without a bare code whose whole text is this bare code.
        first = std::min(first, FirstOf(firstByWholeCode, bare));
    } else {
        first = std::min(first, FirstOf(KeysFor(stock.market), MakeInstrumentKey(stock)));
    }
    return first == kNone ? nullptr : &entries[first]->second;
}

}  // namespace watch
