// Benchmarks of the detail chart.
//
// 1. Each indicator series of the chart on 1,000 synthetic daily bars, reported in plain passes: its
//    time divided by one plain pass summing the bars' closes. Every series runs with running sums or
//    recursions (KDJ with rolling window extremes), so each should stay at or below 8 passes.
// 2. Painting a K-line chart of 320 bars (the most the panel holds) into a memory bitmap with each
//    overlay choice, beside painting the candles alone (no overlay lines, volume columns below).
//    Goal: at most twice the candles alone. Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

namespace {

using Clock = std::chrono::steady_clock;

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

// Median nanoseconds of one call, each sample timing `repeat` calls.
double MedianNs(const std::function<void()>& op, int repeat) {
    std::vector<double> samples;
    for (int s = 0; s < 31; ++s) {
        const auto t0 = Clock::now();
        for (int r = 0; r < repeat; ++r) op();
        samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / repeat);
    }
    std::nth_element(samples.begin(), samples.begin() + 15, samples.end());
    return samples[15];
}

std::map<std::string, double> g_ratios;

void Series(benchmark::State& state, const std::string& name, const std::function<void()>& op) {
    const double baseline = MedianNs([] { benchmark::DoNotOptimize(PlainPass(Bars1000())); }, 2000);
    for (auto _ : state) op();
    g_ratios["series " + name + " (passes)"] = MedianNs(op, 200) / baseline;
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
            ->Unit(benchmark::kMicrosecond);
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

double PaintNs(const ChartState& state) {
    wxBitmap bitmap(960, 420, 24);
    wxMemoryDC dc(bitmap);
    return MedianNs([&] { PaintMarketChart(dc, wxRect(0, 0, 960, 420), state, *g_window); }, 5);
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
            g_ratios[std::string("paint ") + c.name + " (x candles alone)"] = PaintNs(overlay) / PaintNs(candles);
        })->Unit(benchmark::kMillisecond);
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
    std::printf("\n%-60s %8s %8s\n", "measure", "value", "goal");
    for (const auto& [label, value] : g_ratios) {
        const double goal = label.rfind("series", 0) == 0 ? 8.0 : 2.0;
        std::printf("%-60s %8.2f %8.1f%s\n", label.c_str(), value, goal, value > goal ? "  OVER" : "");
    }
    g_window->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
