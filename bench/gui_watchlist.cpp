// Sorting the watch list: 1,000 rows by change percent, the way the watch view sorts them (keys from the
// quote cache through the view's lookup, computed once per row per sort; rows without a quote last, ties
// by bare code, a stable sort; one row in ten has no quote), against a sort of row indices on the same
// keys already at hand followed by the rows copied out in that order. Both produce the same sorted copy
// of the rows; each iteration times the two side by side in this thread's CPU time, and the summary
// prints the median ratio of 5 repetitions (goal: at most 2x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "core/code_rules.h"
#include "watchlist/watch_logic.h"
#include "watchlist/watch_sort_keys.h"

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

// The watch view's sort value (LookupWatchSortValue): the quote-cache lookup of one sort (exact code, then
// the other forms of the code).
bool LookupLikeTheView(watch::QuoteCacheIndex& index, const StockItem& stock, double* pc) {
    const RealtimeQuote* quote = index.Find(stock);
    if (!quote) return false;
    *pc = quote->pc;
    return true;
}

// The view's sort (SortWatchRows) of the fixture's rows. The view keeps its index beside the cache from sort
// to sort; between two sorts a refresh changes the quotes, not the codes, as here.
void SortLikeTheView(const Fixture& f, std::vector<StockItem>& rows) {
    static watch::QuoteCacheIndex index(f.cache);
    index.BeginLookups();
    watch::SortWatchStocks(rows, watch::kSortChangeDesc,
                           [](const StockItem& stock, double* pc) { return LookupLikeTheView(index, stock, pc); });
}

// The keys of every row at hand: has a quote, its change percent, the bare code.
struct Keys {
    std::vector<char> hasValue;
    std::vector<double> pc;
    std::vector<std::string> bareCode;
};

Keys KeysAtHand(const Fixture& f) {
    Keys keys;
    for (const StockItem& s : f.stocks) {
        RealtimeQuote quote;
        keys.hasValue.push_back(watch::FindQuoteInCache(f.cache, s, &quote) ? 1 : 0);
        keys.pc.push_back(quote.pc);
        keys.bareCode.push_back(SplitStockCode(s.code, nullptr));
    }
    return keys;
}

// The view's order (with a value first, change descending, ties by bare code, then the original order)
// by a sort of indices, and the rows copied out in it.
std::vector<StockItem> IndexSort(const Fixture& f, const Keys& k) {
    std::vector<uint32_t> order(f.stocks.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&k](uint32_t a, uint32_t b) {
        if (k.hasValue[a] != k.hasValue[b]) return k.hasValue[a] > k.hasValue[b];
        if (k.hasValue[a] && k.pc[a] != k.pc[b]) return k.pc[a] > k.pc[b];
        if (k.bareCode[a] != k.bareCode[b]) return k.bareCode[a] < k.bareCode[b];
        return a < b;
    });
    std::vector<StockItem> rows;
    rows.reserve(order.size());
    for (const uint32_t i : order) rows.push_back(f.stocks[i]);
    return rows;
}

std::vector<double> g_ratios;
std::vector<double> g_viewUs;
std::vector<double> g_indexUs;

void BM_WatchSortBesideIndexSort(benchmark::State& state) {
    const Fixture& f = Rows();
    const Keys keys = KeysAtHand(f);
    double viewNs = 0.0;
    double indexNs = 0.0;
    for (auto _ : state) {
        const double t0 = ThreadCpuNs();
        std::vector<StockItem> rows = f.stocks;
        SortLikeTheView(f, rows);
        benchmark::DoNotOptimize(rows.data());
        const double t1 = ThreadCpuNs();
        std::vector<StockItem> sorted = IndexSort(f, keys);
        benchmark::DoNotOptimize(sorted.data());
        indexNs += ThreadCpuNs() - t1;
        viewNs += t1 - t0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["x_index_sort"] = viewNs / indexNs;
    g_ratios.push_back(viewNs / indexNs);
    g_viewUs.push_back(viewNs / n / 1e3);
    g_indexUs.push_back(indexNs / n / 1e3);
}
BENCHMARK(BM_WatchSortBesideIndexSort)->Iterations(2000)->Repetitions(5);

// The two benchmarks compare like with like only if they produce the same order.
bool SameOrder() {
    const Fixture& f = Rows();
    std::vector<StockItem> rows = f.stocks;
    SortLikeTheView(f, rows);
    const std::vector<StockItem> sorted = IndexSort(f, KeysAtHand(f));
    if (rows.size() != sorted.size()) return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].code != sorted[i].code) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!SameOrder()) {
        std::printf("the watch sort and the plain sort disagree on the order: the comparison is void\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_ratios.empty()) {
        const double ratio = Median(g_ratios);
        std::printf("watch sort of %d rows by change: %.1f us, %.2fx a sort of indices on the same keys (%.1f us), "
                    "median of %zu repetitions (goal <= 2x) %s\n",
                    kRows, Median(g_viewUs), ratio, Median(g_indexUs), g_ratios.size(),
                    ratio <= 2.0 ? "met" : "OVER THE GOAL");
    }
    return 0;
}
