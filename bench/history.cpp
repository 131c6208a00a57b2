// Benchmarks of the history and code-list readers: each reply parsed into its envelope alone, and
// parsed and read into records, so that the cost of the reader shows as the difference.
//
// 1. A 1,200-bar K-line history reply (the longest a chart asks for) into TickEntry bars.
// 2. A 5,500-row A-share code list (the whole catalogue) into StockItem records.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "api/quotes/history_parsers.h"
#include "core/api_response.h"
#include "platform/http.h"

namespace {

// Builds an envelope of `bars` K-line rows. The day cycles 1 to 28 and the month steps every 28
// bars, so every date is a real calendar date. The year steps every 336 bars (28 × 12), so the
// dates never repeat. For example, i = 30 gives 2019-02-03, and 1,200 bars end in 2022.
std::string KlineReply(int bars) {
    std::string body = R"({"code":0,"msg":"success","data":[)";
    double price = 7.10;
    for (int i = 0; i < bars; ++i) {
        if (i) body += ",";
        const int day = i % 28 + 1;
        const int month = (i / 28) % 12 + 1;
        const int year = 2019 + i / 336;
        // snprintf never writes past these 256 bytes, and a row built from these values fits well
        // inside them.
        char row[256];
        // The step is ((i × 7919) mod 21 − 10) × 0.001, so the price moves at most 0.01 per bar.
        // For example, i = 1 gives 7919 mod 21 = 2, a step of −0.008.
        price += ((i * 7919) % 21 - 10) * 0.001;
        std::snprintf(row, sizeof row,
                      R"({"t":"%04d-%02d-%02d","o":%.2f,"h":%.2f,"l":%.2f,"c":%.2f,"v":%d,"a":%.1f,"pc":%.2f,"sf":0})",
                      year, month, day, price, price * 1.01, price * 0.99, price + 0.01, 200000 + i,
                      price * 2.0e7, (i % 7 - 3) * 0.31);
        body += row;
    }
    return body + "]}";
}

// Even rows get code 600000+i and market SH. Odd rows get 1+i, unpadded (i = 1 gives "2"), and
// market SZ. Each name ends in its index, so no two names are alike.
std::string AShareListReply(int rows) {
    std::string body = R"({"code":0,"msg":"success","data":[)";
    for (int i = 0; i < rows; ++i) {
        if (i) body += ",";
        const bool sh = i % 2 == 0;
        body += R"({"dm":")" + std::to_string(sh ? 600000 + i : 1 + i) + R"(","mc":"示例股份)" +
                std::to_string(i) + R"(","jys":")" + (sh ? "SH" : "SZ") + R"("})";
    }
    return body + "]}";
}

// Wraps a body as a status-200 result, so each benchmark starts from what the transport would
// deliver.
HttpResult Result(const std::string& body) {
    HttpResult result;
    result.status = 200;
    result.body = body;
    return result;
}

// The reply is built once, outside the timed loop, so only ParseApiResponse is measured. Bytes
// processed is iterations × body size, which makes each pair's throughput comparable.
void BM_KlineEnvelopeOnly(benchmark::State& state) {
    const HttpResult result = Result(KlineReply(1200));
    for (auto _ : state) benchmark::DoNotOptimize(ParseApiResponse(result));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * result.body.size());
}

// The callback keeps only the row count of the last reading. The check after the loop rejects a
// run whose reader dropped or added bars, rather than reporting its time.
void BM_KlineHistoryBars(benchmark::State& state) {
    const HttpResult result = Result(KlineReply(1200));
    size_t bars = 0;
    for (auto _ : state) {
        ParseKlineHistory(ParseApiResponse(result),
                          [&](const std::vector<TickEntry>& rows, const std::string&) { bars = rows.size(); });
    }
    // If the callback never ran, bars stays 0, and this also reports the error.
    if (bars != 1200) state.SkipWithError("wrong bar count");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * result.body.size());
}

void BM_AShareEnvelopeOnly(benchmark::State& state) {
    const HttpResult result = Result(AShareListReply(5500));
    for (auto _ : state) benchmark::DoNotOptimize(ParseApiResponse(result));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * result.body.size());
}

void BM_AShareListItems(benchmark::State& state) {
    const HttpResult result = Result(AShareListReply(5500));
    size_t items = 0;
    for (auto _ : state) {
        ParseAShareList(ParseApiResponse(result), 0,
                        [&](const std::vector<StockItem>& rows, const std::string&) { items = rows.size(); });
    }
    if (items != 5500) state.SkipWithError("wrong item count");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * result.body.size());
}

}  // namespace

// All four benchmarks report microseconds, so the envelope-only and reader figures sit side by
// side.
BENCHMARK(BM_KlineEnvelopeOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KlineHistoryBars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AShareEnvelopeOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AShareListItems)->Unit(benchmark::kMicrosecond);
// Supplies main, which runs all four registered benchmarks.
BENCHMARK_MAIN();
