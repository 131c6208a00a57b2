// Costs of the quote client's heaviest readers: the whole-market snapshot from its reply to the cache and
// the cache file, and the Tencent "~" quote text.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "api/quotes/quote_parsers.h"
#include "api/quotes/snapshot_cache.h"
#include "core/atomic_file.h"
#include "platform/allocator.h"
#include "paired_ratio.h"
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

// The program's path from the body the transport delivered (handed over, as the client's worker does)
// to the cache: the envelope, the rows, the rows into the cache, the cache file written.
size_t SnapshotToCache(HttpResult&& delivered, FullQuotesCache& cache, const std::string& cachePath) {
    ApiResponse response = ParseApiResponse(std::move(delivered));
    size_t rows = 0;
    FullQuotesRequest request{[&rows](const std::vector<FullQuote>& r, const std::string&) { rows = r.size(); },
                              1715000000, cachePath};
    ParseFullQuotes(response, cache, request);
    return rows;
}

HttpResult SnapshotResult() {
    HttpResult result;
    result.status = 200;
    result.body = SnapshotBody();
    return result;
}

size_t BareParse(const std::string& body) {
    rapidjson::Document doc;
    doc.Parse(body.data(), body.size());
    return doc.HasParseError() ? 0 : doc["data"].Size();
}

void BM_SnapshotBodyToCache(benchmark::State& state) {
    ScratchDir dir;
    const std::string path = dir.File(kFullQuotesCacheFile);
    const HttpResult result = SnapshotResult();
    FullQuotesCache cache;
    for (auto _ : state) {
        state.PauseTiming();
        HttpResult delivered = result;
        state.ResumeTiming();
        benchmark::DoNotOptimize(SnapshotToCache(std::move(delivered), cache, path));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * result.body.size()));
}
BENCHMARK(BM_SnapshotBodyToCache)->Unit(benchmark::kMillisecond);

void BM_SnapshotBareRapidJsonParse(benchmark::State& state) {
    const std::string& body = SnapshotBody();
    for (auto _ : state) benchmark::DoNotOptimize(BareParse(body));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_SnapshotBareRapidJsonParse)->Unit(benchmark::kMillisecond);

void BM_SnapshotCacheFileWrite(benchmark::State& state) {
    ScratchDir dir;
    const std::string path = dir.File(kFullQuotesCacheFile);
    std::vector<FullQuote> rows;
    HttpResult result = SnapshotResult();
    ApiResponse response = ParseApiResponse(std::move(result));
    ReadFullQuoteRows(*GetDataArray(response), rows);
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
// the path and the bare parse run under the same settings.
int main(int argc, char** argv) {
    TuneAllocatorForLargeReplies();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The path against a bare RapidJSON parse of the same body; the file's fsync waits, it costs no CPU.
    ScratchDir dir;
    const std::string path = dir.File(kFullQuotesCacheFile);
    const HttpResult result = SnapshotResult();
    HttpResult delivered;
    FullQuotesCache cache;
    size_t rows = 0, bare = 0;
    const bench::PairedFigure f = bench::MeasurePaired(
        7, 10, [&] { delivered = result; }, [&] { rows = SnapshotToCache(std::move(delivered), cache, path); },
        [&] { bare = BareParse(result.body); });
    std::printf("\n");
    if (rows != kSnapshotRows || bare != kSnapshotRows) std::printf("the snapshot did not give %d rows\n", kSnapshotRows);
    bench::PrintAgainstGoal("whole-market snapshot of 5,500 rows, body to cache and file", "a bare RapidJSON parse",
                            f, 1.15);
    // The same without a data folder (no file), which shows what the file's text and write add.
    const bench::PairedFigure noFile = bench::MeasurePaired(
        7, 10, [&] { delivered = result; }, [&] { rows = SnapshotToCache(std::move(delivered), cache, ""); },
        [&] { bare = BareParse(result.body); });
    bench::PrintAgainstGoal("  the same without the cache file", "a bare RapidJSON parse", noFile, 1.15);
    return 0;
}
