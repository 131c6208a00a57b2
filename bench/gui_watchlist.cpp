// Sorting the watch list: 1,000 rows by change percent, the way the watch view sorts them (keys from the
// quote cache through the view's lookup, computed once per row per sort; rows without a quote last, ties
// by bare code, a stable sort), against a plain std::sort of the same rows on the same key already at hand.
// Both run in the same program; the ratio is printed at the end (goal: at most 2x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

// The view's sort (SortWatchRows) of the fixture's rows.
void SortLikeTheView(const Fixture& f, std::vector<StockItem>& rows) {
    watch::QuoteCacheIndex index(f.cache);
    watch::SortWatchStocks(rows, watch::kSortChangeDesc,
                           [&index](const StockItem& stock, double* pc) { return LookupLikeTheView(index, stock, pc); });
}

struct Keyed {
    bool hasValue;
    double pc;
    std::string bareCode;
    StockItem stock;
};

// The same order as the view's (with a value first, change descending, ties by bare code) on keys at hand.
bool PlainLess(const Keyed& a, const Keyed& b) {
    if (a.hasValue != b.hasValue) return a.hasValue;
    if (a.hasValue && a.pc != b.pc) return a.pc > b.pc;
    return a.bareCode < b.bareCode;
}

std::vector<Keyed> KeyedRows(const Fixture& f) {
    std::vector<Keyed> keyed;
    for (const StockItem& s : f.stocks) {
        Keyed k{false, 0, SplitStockCode(s.code, nullptr), s};
        RealtimeQuote quote;
        k.hasValue = watch::FindQuoteInCache(f.cache, s, &quote);
        k.pc = quote.pc;
        keyed.push_back(std::move(k));
    }
    return keyed;
}

void BM_SortWatchStocksByChange(benchmark::State& state) {
    const Fixture& f = Rows();
    for (auto _ : state) {
        std::vector<StockItem> rows = f.stocks;
        SortLikeTheView(f, rows);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_SortWatchStocksByChange);

void BM_PlainSortOnTheSameKey(benchmark::State& state) {
    const std::vector<Keyed> keyed = KeyedRows(Rows());
    for (auto _ : state) {
        std::vector<Keyed> rows = keyed;
        std::sort(rows.begin(), rows.end(), PlainLess);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_PlainSortOnTheSameKey);

// Remembers the (mean) CPU time of each benchmark while the console reporter prints as usual: on a shared
// machine the CPU time of this one thread is steadier than the wall time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration && run.aggregate_name != "mean") continue;
            times[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
    }
    std::map<std::string, double> times;
};

// The two benchmarks compare like with like only if they produce the same order.
bool SameOrder() {
    const Fixture& f = Rows();
    std::vector<StockItem> rows = f.stocks;
    SortLikeTheView(f, rows);
    std::vector<Keyed> keyed = KeyedRows(f);
    std::sort(keyed.begin(), keyed.end(), PlainLess);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].code != keyed[i].stock.code) return false;
    }
    return rows.size() == keyed.size();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!SameOrder()) {
        std::printf("the watch sort and the plain sort disagree on the order: the comparison is void\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto sorted = reporter.times.find("BM_SortWatchStocksByChange");
    auto plain = reporter.times.find("BM_PlainSortOnTheSameKey");
    if (sorted != reporter.times.end() && plain != reporter.times.end() && plain->second > 0) {
        const double ratio = sorted->second / plain->second;
        std::printf("watch sort of %d rows by change: %.2fx a plain std::sort on the same key (goal <= 2x) %s\n", kRows,
                    ratio, ratio <= 2.0 ? "met" : "MISSED");
    }
    return 0;
}
