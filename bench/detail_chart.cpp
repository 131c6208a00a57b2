// Benchmarks of the detail chart.
//
// 1. Each indicator series of the chart on 1,000 synthetic daily bars, reported in plain passes: its
//    time divided by one plain pass summing the bars' closes. Every series runs with running sums or
//    recursions (KDJ with rolling window extremes), so each should stay at or below 8 passes.
// 2. Painting a K-line chart of 320 bars (the most the panel holds) into a memory bitmap with each
//    overlay choice, beside painting the candles alone (no overlay lines, volume columns below).
//    Goal: at most twice the candles alone. Needs a display (run under xvfb-run).
// Both ratios are medians of the two timed in alternation in this thread's CPU time, so that a busy
// machine moves them little; each benchmark runs 5 repetitions and the summary prints the median of
// theirs. The painting times themselves are printed after the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "ui/detail/chart_model.h"
#include "ui/detail/chart_series.h"
#include "ui/detail/market_chart_panel.h"
#include "bench_clock.h"

namespace {

std::vector<MinuteKline> SyntheticBars(size_t n) {
    std::vector<MinuteKline> bars;
    double close = 10.0;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1u << 24) - 0.5;
    };
    for (size_t i = 0; i < n; ++i) {
        const double open = close;
        close = std::max(1.0, close + next() * 0.4);
        const double high = std::max(open, close) + std::fabs(next()) * 0.2;
        const double low = std::min(open, close) - std::fabs(next()) * 0.2;
        char day[16];
        std::snprintf(day, sizeof day, "2024-%02zu-%02zu", 1 + (i / 28) % 12, 1 + i % 28);
        bars.push_back(MinuteKline{day, open, high, low, close, 1e5 + next() * 5e4, 1e6 + next() * 5e5});
    }
    return bars;
}

const std::vector<MinuteKline>& Bars1000() {
    static const std::vector<MinuteKline> bars = SyntheticBars(1000);
    return bars;
}

double PlainPass(const std::vector<MinuteKline>& bars) {
    double sum = 0;
    for (const MinuteKline& b : bars) sum += b.close;
    return sum;
}

constexpr int kRepetitions = 5;
constexpr double kSeriesGoal = 8.0;  // plain passes
constexpr double kPaintGoal = 2.0;   // times the candles alone

// Each repetition's figure; the summary prints their medians.
std::map<std::string, std::vector<double>> g_ratios;
std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> g_times;

// The series' time over one plain pass, the two timed in alternation so that both see the same load.
double PassesOf(const std::function<void()>& op) {
    auto time = [](const std::function<void()>& f, int repeat) {
        const double t0 = ThreadCpuNs();
        for (int r = 0; r < repeat; ++r) f();
        return (ThreadCpuNs() - t0) / repeat;
    };
    const std::function<void()> plain = [] { benchmark::DoNotOptimize(PlainPass(Bars1000())); };
    std::vector<double> ratios;
    for (int s = 0; s < 61; ++s) {
        const double base = time(plain, 400);
        ratios.push_back(time(op, 100) / base);
    }
    return Median(ratios);
}

void Series(benchmark::State& state, const std::string& name, const std::function<void()>& op) {
    for (auto _ : state) op();
    g_ratios["series " + name + " (passes)"].push_back(PassesOf(op));
}

void RegisterSeries() {
    const auto& b = Bars1000();
    const std::vector<std::pair<std::string, std::function<void()>>> ops = {
        {"SimpleMovingAverage 20", [&b] { benchmark::DoNotOptimize(SimpleMovingAverage(b, 20)); }},
        {"VolumeMovingAverage 10", [&b] { benchmark::DoNotOptimize(VolumeMovingAverage(b, 10)); }},
        {"AmountMovingAverage 10", [&b] { benchmark::DoNotOptimize(AmountMovingAverage(b, 10)); }},
        {"ComputeBollSeries 20", [&b] { benchmark::DoNotOptimize(ComputeBollSeries(b, 20, 2.0)); }},
        {"ComputeMacdSeries", [&b] { benchmark::DoNotOptimize(ComputeMacdSeries(b)); }},
        {"ComputeRsiSeries 6", [&b] { benchmark::DoNotOptimize(ComputeRsiSeries(b, 6)); }},
        {"ComputeKdjSeries 9", [&b] { benchmark::DoNotOptimize(ComputeKdjSeries(b, 9)); }},
    };
    for (const auto& [name, op] : ops) {
        benchmark::RegisterBenchmark(("BM_Series/" + name).c_str(),
                                     [name = name, op = op](benchmark::State& s) { Series(s, name, op); })
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(1000)
            ->Repetitions(kRepetitions);
    }
}

// Painting: one hidden frame gives the DIP conversion and the font.
wxFrame* g_window = nullptr;

ChartState KChartWith(int main, int sub, bool showMa) {
    ChartState s;
    s.bars = SyntheticBars(320);
    s.series = ComputeChartSeries(s.bars);
    s.title = "日K";
    s.drawData = true;
    s.selectedBar = 200;
    s.mainIndicator = main;
    s.subIndicator = sub;
    s.showMa = showMa;
    return s;
}

// Median of the painting time with the overlay over the painting time of the candles alone, the two
// timed in alternation on one memory bitmap so that both see the same machine load; also the median
// milliseconds of each.
struct PaintTimes {
    double ratio = 0, overlayMs = 0, candlesMs = 0;
};

PaintTimes TimePaint(const ChartState& overlay, const ChartState& candles) {
    wxBitmap bitmap(960, 420, 24);
    wxMemoryDC dc(bitmap);
    auto paint = [&](const ChartState& state) {
        const double t0 = ThreadCpuNs();
        for (int r = 0; r < 3; ++r) PaintMarketChart(dc, wxRect(0, 0, 960, 420), state, *g_window);
        return (ThreadCpuNs() - t0) / 3;
    };
    std::vector<double> ratios, overlays, candleTimes;
    for (int s = 0; s < 41; ++s) {
        const double c = paint(candles), o = paint(overlay);
        ratios.push_back(o / c);
        overlays.push_back(o / 1e6);
        candleTimes.push_back(c / 1e6);
    }
    return {Median(ratios), Median(overlays), Median(candleTimes)};
}

void RegisterPainting() {
    struct Choice {
        const char* name;
        int main, sub;
        bool showMa;
    };
    const Choice choices[] = {
        {"moving averages + volume averages", 0, 0, true}, {"BOLL + volume averages", 1, 0, true},
        {"moving averages + MACD", 0, 1, true},            {"moving averages + RSI", 0, 2, true},
        {"moving averages + KDJ", 0, 3, true},             {"moving averages + amount averages", 0, 4, true},
    };
    for (const Choice& c : choices) {
        benchmark::RegisterBenchmark((std::string("BM_Paint320/") + c.name).c_str(), [c](benchmark::State& s) {
            const ChartState candles = KChartWith(0, 0, false);
            const ChartState overlay = KChartWith(c.main, c.sub, c.showMa);
            wxBitmap bitmap(960, 420, 24);
            wxMemoryDC dc(bitmap);
            for (auto _ : s) PaintMarketChart(dc, wxRect(0, 0, 960, 420), overlay, *g_window);
            const PaintTimes t = TimePaint(overlay, candles);
            g_ratios[std::string("paint ") + c.name + " (x candles alone)"].push_back(t.ratio);
            auto& times = g_times[std::string("paint ") + c.name + " (ms; candles alone)"];
            times.first.push_back(t.overlayMs);
            times.second.push_back(t.candlesMs);
        })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20)
            ->Repetitions(kRepetitions);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    int wxArgc = 1;
    char name[] = "bench_detail_chart";
    char* wxArgv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    g_window = new wxFrame(nullptr, wxID_ANY, "chart");
    RegisterSeries();
    RegisterPainting();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-60s %8s %8s  (medians of the repetitions)\n", "measure", "value", "goal");
    for (const auto& [label, values] : g_ratios) {
        const double goal = label.rfind("series", 0) == 0 ? kSeriesGoal : kPaintGoal;
        const double value = Median(values);
        std::printf("%-60s %8.2f %8.1f  %s (%zu repetitions)\n", label.c_str(), value, goal,
                    value > goal ? "OVER THE GOAL" : "met", values.size());
    }
    for (const auto& [label, ms] : g_times) {
        std::printf("%-60s %8.2f %8.2f\n", label.c_str(), Median(ms.first), Median(ms.second));
    }
    g_window->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
