// Benchmarks of the analysis engine.
//
// 1. The whole analysis row set (every category of the analysis view) over 1,000 daily bars, and over
//    5,000 stocks of 250 bars as a screening pass would run it; the moving-average report over the
//    750 bars its view fetches.
// 2. Each engine operation on a 1,000,000-bar series, with windows as wide as the series where the
//    operation has one, reported as "passes": its time divided by one plain pass summing the closes,
//    measured in the same run. No operation may recompute a window per bar, so each should stay at or
//    below 8 passes; the summary at the end lists them. The moving-average report's two series read
//    bar records instead of plain arrays; their pass is a plain sum over the records' closes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

namespace {

using Series = IndicatorEngine::Series;
using Clock = std::chrono::steady_clock;

constexpr size_t kLongSeries = 1'000'000;
constexpr double kPassGoal = 8.0;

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

// Nanoseconds of one plain pass over the long series and over its bar records: medians of many.
double g_baselineNs = 0.0;
double g_recordBaselineNs = 0.0;
std::map<std::string, double> g_passes;

template <typename Input>
double MedianPassNs(const Input& input) {
    std::vector<double> samples;
    for (int i = 0; i < 61; ++i) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(PlainPass(input));
        samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
    }
    std::nth_element(samples.begin(), samples.begin() + 30, samples.end());
    return samples[30];
}

void MeasureBaselines() {
    g_baselineNs = MedianPassNs(LongWalk().close);
    g_recordBaselineNs = MedianPassNs(LongKlines());
}

void BM_PlainSumOfCloses(benchmark::State& state) {
    const Series& closes = LongWalk().close;
    for (auto _ : state) benchmark::DoNotOptimize(PlainPass(closes));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(closes.size()));
}
BENCHMARK(BM_PlainSumOfCloses)->Unit(benchmark::kMillisecond);

// Runs one operation on the long series and reports its time in plain passes.
void RunLongOperation(benchmark::State& state, const std::string& name, const std::function<void()>& op,
                      double baselineNs) {
    double totalNs = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        op();
        totalNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    const double passes = totalNs / static_cast<double>(state.iterations()) / baselineNs;
    state.counters["passes"] = passes;
    g_passes[name] = passes;
}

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
                                         RunLongOperation(state, name, op,
                                                          overRecords ? g_recordBaselineNs : g_baselineNs);
                                     })
            ->Unit(benchmark::kMillisecond);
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

void PrintPassSummary() {
    if (g_passes.empty()) return;
    std::printf("\nOne plain pass over %zu closes: %.3f ms; over as many bar records: %.3f ms (medians of 61)\n",
                kLongSeries, g_baselineNs / 1e6, g_recordBaselineNs / 1e6);
    std::printf("%-34s %10s  %s\n", "operation on 1,000,000 bars", "passes", "goal <= 8");
    size_t over = 0;
    for (const auto& [name, passes] : g_passes) {
        const bool ok = passes <= kPassGoal;
        if (!ok) ++over;
        std::printf("%-34s %10.2f  %s\n", name.c_str(), passes, ok ? "ok" : "OVER");
    }
    std::printf("%zu of %zu operations over the goal\n", over, g_passes.size());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MeasureBaselines();
    RegisterLongOperations();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintPassSummary();
    return 0;
}
