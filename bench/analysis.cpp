// Benchmarks of the analysis engine.
//
// 1. The whole analysis row set (every category of the analysis view) over 1,000 daily bars, and over
//    5,000 stocks of 250 bars as a screening pass would run it; the moving-average report over the
//    750 bars its view fetches.
// 2. Each engine operation on a 1,000,000-bar series, with windows as wide as the series where the
//    operation has one, reported as "passes": its time divided by the time of one plain pass summing the
//    closes, the two timed side by side in every iteration (this thread's CPU time). No operation may
//    recompute a window per bar, and each should stay at or below 4 passes; the summary at the end lists
//    the median of the repetitions (at least 5). The moving-average report's two series read bar records
//    instead of plain arrays; their pass is a plain sum over the records' closes.
// 3. The midprice over the whole 1,000,000 bars against the single loop a classic indicator library runs
//    for one output (the highest high and lowest low of the window in one scan), timed side by side on the
//    same input (goal: at most 1.0x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/candle_patterns.h"
#include "analysis/close_ma_series.h"
#include "analysis/indicator_engine.h"
#include "analysis/indicator_table.h"
#include "analysis/moving_average_report.h"
#include "bench_clock.h"

namespace {

using Series = IndicatorEngine::Series;

constexpr size_t kLongSeries = 1'000'000;
constexpr double kPassGoal = 4.0;
constexpr double kMidpriceGoal = 1.0;
constexpr int kRepetitions = 5;

// A reproducible random walk of daily bars, 2-decimal prices.
struct Walk {
    Series open, high, low, close, volume;
};

Walk MakeWalk(size_t bars, uint64_t seed) {
    Walk w;
    w.open.reserve(bars);
    w.high.reserve(bars);
    w.low.reserve(bars);
    w.close.reserve(bars);
    w.volume.reserve(bars);
    uint64_t state = seed;
    auto next = [&state]() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);  // [0, 1)
    };
    double price = 10.0 + 20.0 * next();
    for (size_t i = 0; i < bars; ++i) {
        const double open = price * (1.0 + (next() - 0.5) * 0.01);
        price = std::max(0.5, price * (1.0 + (next() - 0.5) * 0.04));
        const double close = std::round(price * 100.0) / 100.0;
        w.open.push_back(std::round(open * 100.0) / 100.0);
        w.close.push_back(close);
        w.high.push_back(std::round(std::max(open, close) * (1.0 + next() * 0.01) * 100.0) / 100.0);
        w.low.push_back(std::round(std::min(open, close) * (1.0 - next() * 0.01) * 100.0) / 100.0);
        w.volume.push_back(std::round(1e5 + next() * 1e6));
    }
    return w;
}

BarSeries ToBarSeries(const Walk& w) {
    BarSeries series{.code = "600000", .period = "d", .adjust = "n", .bars = {}};
    series.bars.resize(w.close.size());
    for (size_t i = 0; i < w.close.size(); ++i) {
        TickEntry& bar = series.bars[i];
        bar.t = "2024-01-02";
        bar.o = w.open[i];
        bar.h = w.high[i];
        bar.l = w.low[i];
        bar.c = w.close[i];
        bar.v = w.volume[i];
        bar.a = w.volume[i] * w.close[i];
    }
    return series;
}

std::vector<MinuteKline> ToKlines(const Walk& w) {
    std::vector<MinuteKline> bars(w.close.size());
    for (size_t i = 0; i < w.close.size(); ++i) {
        bars[i].day = "2024-01-02";
        bars[i].open = w.open[i];
        bars[i].high = w.high[i];
        bars[i].low = w.low[i];
        bars[i].close = w.close[i];
        bars[i].volume = w.volume[i];
    }
    return bars;
}

const Walk& LongWalk() {
    static const Walk walk = MakeWalk(kLongSeries, 42);
    return walk;
}

const std::vector<MinuteKline>& LongKlines() {
    static const std::vector<MinuteKline> bars = ToKlines(LongWalk());
    return bars;
}

double PlainPass(const Series& closes) {
    double sum = 0.0;
    for (const double c : closes) sum += c;
    return sum;
}

double PlainPass(const std::vector<MinuteKline>& bars) {
    double sum = 0.0;
    for (const MinuteKline& bar : bars) sum += bar.close;
    return sum;
}

// Per operation, the passes of each repetition; the plain passes' own times, in nanoseconds.
std::map<std::string, std::vector<double>> g_passes;
std::vector<double> g_passNs;
std::vector<double> g_recordPassNs;
std::vector<double> g_midpriceRatios;

void BM_PlainSumOfCloses(benchmark::State& state) {
    const Series& closes = LongWalk().close;
    for (auto _ : state) benchmark::DoNotOptimize(PlainPass(closes));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(closes.size()));
}
BENCHMARK(BM_PlainSumOfCloses)->Unit(benchmark::kMillisecond);

// Runs one operation on the long series and reports its time in plain passes: each iteration times the
// operation and then one plain pass over its input, so both see the same machine load.
template <typename Input>
void RunLongOperation(benchmark::State& state, const std::string& name, const std::function<void()>& op,
                      const Input& passInput, std::vector<double>& passTimes) {
    double opNs = 0.0;
    double passNs = 0.0;
    for (auto _ : state) {
        const double t0 = ThreadCpuNs();
        op();
        const double t1 = ThreadCpuNs();
        benchmark::DoNotOptimize(PlainPass(passInput));
        passNs += ThreadCpuNs() - t1;
        opNs += t1 - t0;
    }
    const double passes = opNs / passNs;
    state.counters["passes"] = passes;
    g_passes[name].push_back(passes);
    passTimes.push_back(passNs / static_cast<double>(state.iterations()));
}

// The midprice of one window as a classic indicator library computes it: one loop over both series.
double MidpriceSingleLoop(const Series& high, const Series& low, size_t first, size_t end) {
    double lowest = low[first];
    double highest = high[first];
    for (size_t i = first + 1; i < end; ++i) {
        double tmp = low[i];
        if (tmp < lowest) lowest = tmp;
        tmp = high[i];
        if (tmp > highest) highest = tmp;
    }
    return (highest + lowest) / 2.0;
}

void BM_MidpriceVsSingleLoop(benchmark::State& state) {
    static const IndicatorEngine e;
    const Walk& w = LongWalk();
    const int32_t all = static_cast<int32_t>(kLongSeries);
    if (e.ComputeMidprice(w.high, w.low, all) != MidpriceSingleLoop(w.high, w.low, 0, kLongSeries)) {
        state.SkipWithError("the engine and the single loop disagree: the comparison is void");
        return;
    }
    double engineNs = 0.0;
    double loopNs = 0.0;
    for (auto _ : state) {
        const double t0 = ThreadCpuNs();
        benchmark::DoNotOptimize(e.ComputeMidprice(w.high, w.low, all));
        const double t1 = ThreadCpuNs();
        benchmark::DoNotOptimize(MidpriceSingleLoop(w.high, w.low, 0, kLongSeries));
        loopNs += ThreadCpuNs() - t1;
        engineNs += t1 - t0;
    }
    state.counters["x_single_loop"] = engineNs / loopNs;
    g_midpriceRatios.push_back(engineNs / loopNs);
}
BENCHMARK(BM_MidpriceVsSingleLoop)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(kRepetitions);

void RegisterLongOperations() {
    static const IndicatorEngine e;
    const Walk& w = LongWalk();
    const int32_t all = static_cast<int32_t>(kLongSeries);
    const std::vector<std::pair<std::string, std::function<void()>>> ops = {
        {"ComputeSma(n=all)", [&w, all] { benchmark::DoNotOptimize(e.ComputeSma(w.close, all)); }},
        {"ComputeEmaSeries(12)", [&w] { benchmark::DoNotOptimize(e.ComputeEmaSeries(w.close, 12)); }},
        {"ComputeEma(12)", [&w] { benchmark::DoNotOptimize(e.ComputeEma(w.close, 12)); }},
        {"ComputeWma(n=all)", [&w, all] { benchmark::DoNotOptimize(e.ComputeWma(w.close, all)); }},
        {"ComputeRsi(n=all-1)", [&w, all] { benchmark::DoNotOptimize(e.ComputeRsi(w.close, all - 1)); }},
        {"ComputeCci(n=all)", [&w, all] { benchmark::DoNotOptimize(e.ComputeCci(w.high, w.low, w.close, all)); }},
        {"ComputeWillR(n=all)",
         [&w, all] { benchmark::DoNotOptimize(e.ComputeWillR(w.high, w.low, w.close, all)); }},
        {"ComputeMomentum(10)", [&w] { benchmark::DoNotOptimize(e.ComputeMomentum(w.close, 10)); }},
        {"ComputeRoc(10)", [&w] { benchmark::DoNotOptimize(e.ComputeRoc(w.close, 10)); }},
        {"ComputeBop", [&w] { benchmark::DoNotOptimize(e.ComputeBop(w.open, w.high, w.low, w.close)); }},
        {"ComputeMacd(12,26,9)", [&w] { benchmark::DoNotOptimize(e.ComputeMacd(w.close, 12, 26, 9)); }},
        {"ComputeKdj(9,m=all-8)",
         [&w, all] { benchmark::DoNotOptimize(e.ComputeKdj(w.high, w.low, w.close, 9, all - 8)); }},
        {"ComputeKdj(n=all/2,m=all/2+1)",
         [&w, all] { benchmark::DoNotOptimize(e.ComputeKdj(w.high, w.low, w.close, all / 2, all / 2 + 1)); }},
        {"ComputeBollinger(n=all)",
         [&w, all] { benchmark::DoNotOptimize(e.ComputeBollinger(w.close, all, 2.0, 2.0)); }},
        {"ComputeAtr(n=all-1)",
         [&w, all] { benchmark::DoNotOptimize(e.ComputeAtr(w.high, w.low, w.close, all - 1)); }},
        {"ComputeTrueRange", [&w] { benchmark::DoNotOptimize(e.ComputeTrueRange(w.high, w.low, w.close)); }},
        {"ComputeObv", [&w] { benchmark::DoNotOptimize(e.ComputeObv(w.close, w.volume)); }},
        {"ComputeAvgPrice",
         [&w] { benchmark::DoNotOptimize(e.ComputeAvgPrice(w.open, w.high, w.low, w.close)); }},
        {"ComputeMin(n=all)", [&w, all] { benchmark::DoNotOptimize(e.ComputeMin(w.close, all)); }},
        {"ComputeMax(n=all)", [&w, all] { benchmark::DoNotOptimize(e.ComputeMax(w.close, all)); }},
        {"ComputeMinMax(n=all)", [&w, all] { benchmark::DoNotOptimize(e.ComputeMinMax(w.close, all)); }},
        {"ComputeMinIndex(n=all)", [&w, all] { benchmark::DoNotOptimize(e.ComputeMinIndex(w.close, all)); }},
        {"ComputeMaxIndex(n=all)", [&w, all] { benchmark::DoNotOptimize(e.ComputeMaxIndex(w.close, all)); }},
        {"ComputeMinMaxIndex(n=all)",
         [&w, all] { benchmark::DoNotOptimize(e.ComputeMinMaxIndex(w.close, all)); }},
        {"ComputeMidpoint(n=all)", [&w, all] { benchmark::DoNotOptimize(e.ComputeMidpoint(w.close, all)); }},
        {"ComputeMidprice(n=all)",
         [&w, all] { benchmark::DoNotOptimize(e.ComputeMidprice(w.high, w.low, all)); }},
        {"ComputeSum(n=all)", [&w, all] { benchmark::DoNotOptimize(e.ComputeSum(w.close, all)); }},
        {"DetectCandlePatterns",
         [&w] { benchmark::DoNotOptimize(e.DetectCandlePatterns(w.open, w.high, w.low, w.close)); }},
        // The moving-average report's own series, over bar records rather than plain arrays.
        {"ComputeCloseMaSeries(20)",
         [] { benchmark::DoNotOptimize(ComputeCloseMaSeries(LongKlines(), 20)); }},
        {"ComputeKdjState(9)", [] { benchmark::DoNotOptimize(ComputeKdjState(LongKlines(), 9)); }},
    };
    for (const auto& [name, op] : ops) {
        const bool overRecords = name.rfind("ComputeCloseMaSeries", 0) == 0 || name.rfind("ComputeKdjState", 0) == 0;
        benchmark::RegisterBenchmark(("BM_Long1M/" + name).c_str(),
                                     [name = name, op = op, overRecords](benchmark::State& state) {
                                         if (overRecords) {
                                             RunLongOperation(state, name, op, LongKlines(), g_recordPassNs);
                                         } else {
                                             RunLongOperation(state, name, op, LongWalk().close, g_passNs);
                                         }
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(40)
            ->Repetitions(kRepetitions);
    }
}

const char* const kCategories[] = {kCategoryTrend, kCategoryMomentum, kCategoryVolatility, kCategoryVolume,
                                   kCategoryStatistics};

size_t BuildAllCategories(const IndicatorEngine& engine, const BarSeries& series) {
    size_t rows = 0;
    for (const char* category : kCategories) {
        rows += BuildIndicatorAnalysisRows(engine, series, "", category, nullptr).rows.size();
    }
    return rows;
}

void BM_AnalysisRowSet_1000Bars(benchmark::State& state) {
    const IndicatorEngine engine;
    const BarSeries series = ToBarSeries(MakeWalk(1000, 7));
    size_t rows = 0;
    for (auto _ : state) {
        rows = BuildAllCategories(engine, series);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_AnalysisRowSet_1000Bars)->Unit(benchmark::kMicrosecond);

void BM_AnalysisRowSet_5000Stocks_250Bars(benchmark::State& state) {
    const IndicatorEngine engine;
    std::vector<BarSeries> stocks;
    stocks.reserve(5000);
    for (uint64_t s = 0; s < 5000; ++s) stocks.push_back(ToBarSeries(MakeWalk(250, 1000 + s)));
    for (auto _ : state) {
        size_t rows = 0;
        for (const BarSeries& series : stocks) rows += BuildAllCategories(engine, series);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(stocks.size()));
}
BENCHMARK(BM_AnalysisRowSet_5000Stocks_250Bars)->Unit(benchmark::kMillisecond);

void BM_MovingAverageReport_750Bars(benchmark::State& state) {
    const std::vector<MinuteKline> bars = ToKlines(MakeWalk(750, 9));
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildMovingAverageReportRows("d", 20, false, bars, "", nullptr));
    }
}
BENCHMARK(BM_MovingAverageReport_750Bars)->Unit(benchmark::kMicrosecond);

void PrintSummary() {
    if (!g_passes.empty()) {
        std::printf("\nOne plain pass over %zu closes: %.3f ms; over as many bar records: %.3f ms (CPU, medians)\n",
                    kLongSeries, Median(g_passNs) / 1e6, Median(g_recordPassNs) / 1e6);
        std::printf("%-34s %10s  goal <= %.0f (median of the repetitions)\n", "operation on 1,000,000 bars",
                    "passes", kPassGoal);
        size_t over = 0;
        for (const auto& [name, samples] : g_passes) {
            const double passes = Median(samples);
            const bool ok = passes <= kPassGoal;
            if (!ok) ++over;
            std::printf("%-34s %10.2f  %s (%zu repetitions)\n", name.c_str(), passes, ok ? "met" : "OVER THE GOAL",
                        samples.size());
        }
        std::printf("%zu of %zu operations over the goal\n", over, g_passes.size());
    }
    if (!g_midpriceRatios.empty()) {
        const double ratio = Median(g_midpriceRatios);
        std::printf("ComputeMidprice(n=all): %.2fx the single loop, median of %zu repetitions (goal <= %.1fx) %s\n",
                    ratio, g_midpriceRatios.size(), kMidpriceGoal, ratio <= kMidpriceGoal ? "met" : "OVER THE GOAL");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterLongOperations();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
