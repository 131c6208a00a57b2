// The rise ranking of the main list: ordering a whole-market snapshot by change percent, against a plain
// std::sort of the same rows by the same key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ui/navigation/nav_model.h"

namespace {

constexpr int kSnapshotRows = 5500;

const std::vector<FullQuote>& Snapshot() {
    static const std::vector<FullQuote> rows = [] {
        const char* names[] = {"浦发银行", "平安银行", "贵州茅台", "宁德时代", "中国平安"};
        const int firsts[] = {600000, 1, 300001, 830001, 688001};
        std::vector<FullQuote> out;
        for (int i = 0; i < kSnapshotRows; ++i) {
            FullQuote q;
            std::string code = std::to_string(firsts[i % 5] + i);
            q.dm = std::string(6 - std::min<size_t>(6, code.size()), '0') + code;
            q.mc = names[i % 5];
            q.p = 3.0 + (i % 997) * 0.37;
            q.yc = q.p * 0.99;
            q.pc = ((i * 7919) % 2101) / 100.0 - 10.5;
            out.push_back(q);
        }
        return out;
    }();
    return rows;
}

const std::vector<RankedStock>& Ranked() {
    static const std::vector<RankedStock> rows = CollectRankingStocks(Snapshot(), "A股自选", {});
    return rows;
}

void BM_RankingSort(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<RankedStock> rows = Ranked();
        state.ResumeTiming();
        SortRankingStocks(rows, false, 200);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_RankingSort)->Unit(benchmark::kMicrosecond);

void BM_PlainSortByChangePercent(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<FullQuote> rows = Snapshot();
        state.ResumeTiming();
        std::sort(rows.begin(), rows.end(), [](const FullQuote& a, const FullQuote& b) { return a.pc > b.pc; });
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_PlainSortByChangePercent)->Unit(benchmark::kMicrosecond);

// Both of the above, alternated, reported as one ratio (goal: at most 2).
void BM_RankingSortRatioToPlainSort(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{};
    Clock::duration plain{};
    for (auto _ : state) {
        std::vector<RankedStock> ranked = Ranked();
        std::vector<FullQuote> rows = Snapshot();
        auto t0 = Clock::now();
        SortRankingStocks(ranked, false, 200);
        benchmark::DoNotOptimize(ranked.data());
        auto t1 = Clock::now();
        std::sort(rows.begin(), rows.end(), [](const FullQuote& a, const FullQuote& b) { return a.pc > b.pc; });
        benchmark::DoNotOptimize(rows.data());
        auto t2 = Clock::now();
        ours += t1 - t0;
        plain += t2 - t1;
    }
    state.counters["ratio"] = plain.count() ? static_cast<double>(ours.count()) / static_cast<double>(plain.count()) : 0;
}
BENCHMARK(BM_RankingSortRatioToPlainSort)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
