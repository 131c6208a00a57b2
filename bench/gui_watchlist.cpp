// Sorting the watch list: 1,000 rows by change percent (keys from the quote cache, looked up once per
// row per sort) against a plain std::sort of the same rows on a key already at hand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "watchlist/watch_logic.h"

namespace {

constexpr int kRows = 1000;

struct Fixture {
    std::vector<StockItem> stocks;
    std::map<std::string, RealtimeQuote> cache;
    Fixture() {
        for (int i = 0; i < kRows; ++i) {
            StockItem stock{"股票" + std::to_string(i), std::to_string(600000 + (i * 7919) % kRows), "sh"};
            stocks.push_back(stock);
            // One row in ten has no quote yet; many share a change percent (the ties go by code).
            if (i % 10 != 0) cache[stock.code] = RealtimeQuote{stock.code, 10, 0.1, ((i * 37) % 200 - 100) / 10.0, ""};
        }
    }
};

const Fixture& Rows() {
    static const Fixture fixture;
    return fixture;
}

void BM_SortWatchStocksByChange(benchmark::State& state) {
    const Fixture& f = Rows();
    auto lookup = [&f](const StockItem& stock, double* pc) {
        auto it = f.cache.find(stock.code);
        if (it == f.cache.end()) return false;
        *pc = it->second.pc;
        return true;
    };
    for (auto _ : state) {
        std::vector<StockItem> rows = f.stocks;
        watch::SortWatchStocks(rows, watch::kSortChangeDesc, lookup);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_SortWatchStocksByChange);

void BM_PlainSortOnTheSameKey(benchmark::State& state) {
    const Fixture& f = Rows();
    struct Keyed {
        double pc;
        StockItem stock;
    };
    std::vector<Keyed> keyed;
    for (const StockItem& s : f.stocks) {
        auto it = f.cache.find(s.code);
        keyed.push_back({it == f.cache.end() ? -1e9 : it->second.pc, s});
    }
    for (auto _ : state) {
        std::vector<Keyed> rows = keyed;
        std::sort(rows.begin(), rows.end(), [](const Keyed& a, const Keyed& b) { return a.pc > b.pc; });
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_PlainSortOnTheSameKey);

}  // namespace

BENCHMARK_MAIN();
