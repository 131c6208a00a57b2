// The search box's local candidate pass over a 30,000-instrument catalogue, reported as "passes": its
// time divided by one plain pass that compares the keyword with every code and name, measured in the
// same run. A keystroke must stay within 3 passes; the worst case is a keyword that matches nothing,
// which walks the whole catalogue.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/text_helpers.h"
#include "ui/navigation/search_logic.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<StockItem> Instruments() {
    static const char* const kMarkets[] = {"sh", "sz", "bj", "hk", "us", "fund", "index"};
    static const char* const kWords[] = {"银行", "科技", "医药", "能源", "证券", "汽车", "食品", "地产"};
    std::vector<StockItem> out;
    for (int i = 0; i < 30000; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%06d", 100000 + i * 7);
        out.push_back({std::string(kWords[i % 8]) + kWords[(i / 8) % 8] + std::to_string(i % 1000), code,
                       kMarkets[i % 7]});
    }
    return out;
}

const InstrumentCatalogue& Catalogue() {
    static const InstrumentCatalogue catalogue = [] {
        InstrumentCatalogue c;
        c.IndexInstrumentList(Instruments());
        return c;
    }();
    return catalogue;
}

// The typed text of the worst keystroke: found nowhere, so every entry is compared.
const std::string kKeyword = "zq9";

size_t PlainPass(const std::vector<StockItem>& items, const std::string& keyword) {
    size_t hits = 0;
    for (const StockItem& item : items) {
        if (item.code.find(keyword) != std::string::npos || item.name.find(keyword) != std::string::npos) ++hits;
    }
    return hits;
}

double g_baselineNs = 0.0;

void BM_PlainPassOverCodesAndNames(benchmark::State& state) {
    const std::vector<StockItem>& items = Catalogue().List();
    double totalNs = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(PlainPass(items, kKeyword));
        totalNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    g_baselineNs = totalNs / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_PlainPassOverCodesAndNames)->Unit(benchmark::kMicrosecond);

void BM_CandidateUpdateForOneKeystroke(benchmark::State& state) {
    const InstrumentCatalogue& catalogue = Catalogue();
    double totalNs = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const std::string keyword = ToLowerAscii(TrimSpaces(kKeyword));
        benchmark::DoNotOptimize(catalogue.CollectCandidates(keyword, kMaxSearchCandidates));
        totalNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    if (g_baselineNs > 0) state.counters["passes"] = totalNs / static_cast<double>(state.iterations()) / g_baselineNs;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(catalogue.List().size()));
}
BENCHMARK(BM_CandidateUpdateForOneKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
