// Costs of the quote client's heaviest readers: the whole-market snapshot reply and its cache file, and
// the Tencent "~" quote text.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <chrono>
#include <string>
#include <vector>

#include "api/quotes/quote_parsers.h"
#include "api/quotes/snapshot_cache.h"
#include "core/atomic_file.h"
#include "platform/allocator.h"
#include "support/scratch_dir.h"

namespace {

constexpr int kSnapshotRows = 5500;
constexpr int kTencentStocks = 50;

// A /cw reply of the size the service sends: every listed instrument with its name and five numbers.
const std::string& SnapshotBody() {
    static const std::string body = [] {
        const char* names[] = {"浦发银行", "平安银行", "贵州茅台", "宁德时代", "中国平安"};
        std::string text = R"({"code":0,"msg":"ok","data":[)";
        for (int i = 0; i < kSnapshotRows; ++i) {
            if (i) text += ",";
            double price = 3.0 + (i % 997) * 0.37;
            text += R"({"dm":")" + std::to_string(600000 + i) + R"(","mc":")" + names[i % 5] + R"(","p":)" +
                    std::to_string(price) + R"(,"yc":)" + std::to_string(price * 0.99) + R"(,"pc":)" +
                    std::to_string((i % 21) - 10.5) + R"(,"v":)" + std::to_string(100000 + i * 37) + R"(,"cje":)" +
                    std::to_string(1.5e7 + i * 12345.67) + "}";
        }
        return text + "]}";
    }();
    return body;
}

std::vector<FullQuote> SnapshotToRows(const std::string& body) {
    HttpResult result;
    result.status = 200;
    result.body = body;
    ApiResponse response = ParseApiResponse(result);
    std::vector<FullQuote> rows;
    if (const JsonValue* array = GetDataArray(response)) ReadFullQuoteRows(*array, rows);
    return rows;
}

void BM_SnapshotReplyToRows(benchmark::State& state) {
    const std::string& body = SnapshotBody();
    for (auto _ : state) {
        auto rows = SnapshotToRows(body);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_SnapshotReplyToRows)->Unit(benchmark::kMillisecond);

void BM_SnapshotBareRapidJsonParse(benchmark::State& state) {
    const std::string& body = SnapshotBody();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(body.data(), body.size());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_SnapshotBareRapidJsonParse)->Unit(benchmark::kMillisecond);

// Both of the above, alternated, reported as one ratio (goal: at most 1.5).
void BM_SnapshotRatioToBareParse(benchmark::State& state) {
    const std::string& body = SnapshotBody();
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{};
    Clock::duration bare{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto rows = SnapshotToRows(body);
        benchmark::DoNotOptimize(rows.data());
        auto t1 = Clock::now();
        rapidjson::Document doc;
        doc.Parse(body.data(), body.size());
        benchmark::DoNotOptimize(doc.IsObject());
        auto t2 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
    }
    state.counters["ratio"] = bare.count() ? static_cast<double>(ours.count()) / static_cast<double>(bare.count()) : 0;
}
BENCHMARK(BM_SnapshotRatioToBareParse)->Unit(benchmark::kMillisecond);

void BM_SnapshotCacheFileWrite(benchmark::State& state) {
    ScratchDir dir;
    const std::string path = dir.File("full_quotes_cache.json");
    auto rows = SnapshotToRows(SnapshotBody());
    for (auto _ : state) {
        bool ok = WriteFileAtomically(path, SerializeFullQuotesCache(rows, 1715000000));
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_SnapshotCacheFileWrite)->Unit(benchmark::kMillisecond);

// Fifty Tencent quote records in GBK, as the text service sends them one per line.
std::vector<std::string> TencentRecords() {
    const char* names[] = {"\xB9\xF3\xD6\xDD\xC3\xA9\xCC\xA8", "\xC6\xBD\xB0\xB2\xD2\xF8\xD0\xD0",
                           "\xD5\xD0\xC9\xCC\xD2\xF8\xD0\xD0", "\xC4\xFE\xB5\xC2\xCA\xB1\xB4\xFA",
                           "\xD6\xD0\xB9\xFA\xC6\xBD\xB0\xB2"};
    std::vector<std::string> records;
    for (int i = 0; i < kTencentStocks; ++i) {
        std::string code = std::to_string(600000 + i);
        std::string r = "v_sh" + code + "=\"1~" + names[i % 5] + "~" + code +
                        "~1688.00~1680.00~1682.00~23456~12000~11456~1687.99~3~1687.98~1~1687.50~2~1687.00~10~1686.88~5"
                        "~1688.00~7~1688.50~2~1689.00~4~1689.50~1~1690.00~12~14:59:59/1688.00/3/B/506400/10003"
                        "~20240506150003~8.00~0.48~1699.00~1675.50~1688.00/23456/3950000000~23456~395000~0.19~25.10~"
                        "~1699.00~1675.50~1.40~21204.00~21204.00~8.50~1848.00~1512.00~0.83~\";\n";
        records.push_back(std::move(r));
    }
    return records;
}

void BM_TencentTextPerStock(benchmark::State& state) {
    const auto records = TencentRecords();
    std::vector<std::string> fields;
    for (auto _ : state) {
        for (const auto& record : records) {
            SplitQuotedFields(record, '~', fields);
            QuoteData quote = TencentQuoteFromFields(fields);
            auto rows = TencentQuoteRows(fields);
            benchmark::DoNotOptimize(quote.p);
            benchmark::DoNotOptimize(rows.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kTencentStocks);
    state.counters["per_stock"] = benchmark::Counter(static_cast<double>(state.iterations() * kTencentStocks),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TencentTextPerStock)->Unit(benchmark::kMicrosecond);

}  // namespace


// The allocator settings of the program itself: without them every iteration would measure the page
// faults of handing a multi-megabyte reply's memory back to the system and faulting it in again. Both
// the reader and the bare parse run under the same settings.
int main(int argc, char** argv) {
    TuneAllocatorForLargeReplies();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
