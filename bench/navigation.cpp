// The rise ranking of the main list: from a whole-market snapshot to the rows shown (names and markets
// resolved against the instrument catalogue, the top 200 by change percent, the rows and their price
// and code maps), against a plain partial sort of a copy of the same rows by the same key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "paired_ratio.h"
#include "ui/navigation/nav_model.h"
#include "ui/navigation/search_logic.h"

namespace {

constexpr int kSnapshotRows = 5500;
constexpr size_t kShownRows = 200;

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

// The catalogue as the code lists fill it: every instrument of the snapshot, with its market.
const InstrumentCatalogue& Catalogue() {
    static const InstrumentCatalogue catalogue = [] {
        std::vector<StockItem> records;
        for (const FullQuote& q : Snapshot()) {
            const char first = q.dm[0];
            const char* market = first == '6' ? "sh" : (first == '0' || first == '3') ? "sz" : "bj";
            records.push_back(StockItem{q.mc, q.dm, market});
        }
        InstrumentCatalogue c;
        c.IndexInstrumentList(records);
        return c;
    }();
    return catalogue;
}

// What the main frame does with a delivered snapshot before it shows the rise ranking.
struct ShownRows {
    std::vector<StockItem> stocks;
    QuotePriceMap prices;
    QuoteCodeMap codes;
};

ShownRows RiseRanking(const std::vector<FullQuote>& snapshot) {
    const InstrumentCatalogue& catalogue = Catalogue();
    std::vector<RankedStock> ranked =
        CollectRankingStocks(snapshot, "A股自选", [&catalogue](const std::string& key) { return catalogue.Find(key); });
    SortRankingStocks(ranked, false, kShownRows);
    ShownRows shown;
    RankingRowsOf(ranked, &shown.stocks, &shown.prices, &shown.codes);
    return shown;
}

std::vector<FullQuote> PlainPartialSort(const std::vector<FullQuote>& snapshot) {
    std::vector<FullQuote> rows = snapshot;
    std::partial_sort(rows.begin(), rows.begin() + kShownRows, rows.end(),
                      [](const FullQuote& a, const FullQuote& b) { return a.pc > b.pc; });
    rows.resize(kShownRows);
    return rows;
}

void BM_RiseRankingFromSnapshot(benchmark::State& state) {
    Catalogue();
    for (auto _ : state) {
        ShownRows shown = RiseRanking(Snapshot());
        benchmark::DoNotOptimize(shown.stocks.data());
    }
}
BENCHMARK(BM_RiseRankingFromSnapshot)->Unit(benchmark::kMicrosecond);

void BM_PlainPartialSortByChangePercent(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<FullQuote> rows = PlainPartialSort(Snapshot());
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_PlainPartialSortByChangePercent)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Catalogue();
    size_t shown = 0, plain = 0;
    const bench::PairedFigure f = bench::MeasurePaired(
        7, 50, [] {}, [&] { shown = RiseRanking(Snapshot()).stocks.size(); },
        [&] { plain = PlainPartialSort(Snapshot()).size(); });
    std::printf("\n");
    if (shown != kShownRows || plain != kShownRows) std::printf("the ranking did not show %zu rows\n", kShownRows);
    bench::PrintAgainstGoal("上涨排行 from a 5,500-row snapshot to the 200 rows shown",
                            "a plain partial sort of a copy of the rows", f, 2.0);
    return 0;
}
