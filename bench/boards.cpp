// A 5,000-row ranking reply turned into EmFundRankingItem records, against a bare RapidJSON parse of
// the same bytes. The "ratio" counter of BM_RankingRecordsVsBareParse is records time / bare time.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "api/boards/board_parsers.h"
#include "core/api_response.h"
#include "platform/allocator.h"

namespace {

// As the program does at start-up: large replies' memory stays in the process between parses.
const bool kAllocatorTuned = [] {
    TuneAllocatorForLargeReplies();
    return true;
}();

// Shaped like the service's ranking replies: prices and ratios as JSON numbers, some values as
// strings, names in Chinese.
std::string RankingReply(int rows) {
    std::string body = R"({"code":0,"msg":"ok","data":{"market":"a_share","type":"gainers","items":[)";
    body.reserve(static_cast<size_t>(rows) * 260);
    auto add = [&body](const char* key, const std::string& value, bool quoted) {
        body.append(",\"").append(key).append("\":");
        if (quoted) body.push_back('"');
        body.append(value);
        if (quoted) body.push_back('"');
    };
    for (int i = 0; i < rows; ++i) {
        std::string price = std::to_string(10 + i % 900);
        price.append(".").append(std::to_string(10 + i % 89));
        body.append(i ? ",{" : "{").append("\"symbol\":\"").append(std::to_string(600000 + i)).append("\"");
        add("name", "股票名称" + std::to_string(i), true);
        add("trade", price, false);
        add("change_percent", std::to_string(i % 20 - 10) + ".0" + std::to_string(i % 10), false);
        add("volume", std::to_string(100000 + i * 37), false);
        add("amount", std::to_string(1234567 + i * 991) + ".5", false);
        add("turnover_ratio", std::to_string(i % 30) + ".12", true);
        add("amplitude", std::to_string(i % 15) + ".3", false);
        add("open", price, false);
        add("high", price, false);
        add("low", price, false);
        add("prev_close", price, false);
        body.push_back('}');
    }
    body.append("]}}");
    return body;
}

const std::string& Reply5000() {
    static const std::string body = RankingReply(5000);
    return body;
}

size_t BareParse(const std::string& body) {
    rapidjson::Document doc;
    doc.Parse(body.data(), body.size());
    return doc.HasParseError() ? 0 : doc["data"]["items"].Size();
}

const HttpResult& Exchange5000() {
    static const HttpResult result = [] {
        HttpResult r;
        r.status = 200;
        r.body = Reply5000();
        return r;
    }();
    return result;
}

// From the exchange as the transport delivers it (handed over, as the client's worker does) to the
// records the view receives.
size_t ParseToRecords(HttpResult&& result) {
    ApiResponse response = ParseApiResponse(std::move(result), JsonNumbers::DecimalsAsText);
    size_t rows = 0;
    ParseRankings(response, [&rows](const std::vector<EmFundRankingItem>& items, const std::string&) {
        rows = items.size();
    });
    return rows;
}

void BM_BareRapidJsonParse(benchmark::State& state) {
    const std::string& body = Reply5000();
    for (auto _ : state) benchmark::DoNotOptimize(BareParse(body));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_BareRapidJsonParse)->Unit(benchmark::kMillisecond);

void BM_RankingReplyToRecords(benchmark::State& state) {
    const std::string& body = Reply5000();
    for (auto _ : state) {
        state.PauseTiming();
        HttpResult delivered = Exchange5000();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ParseToRecords(std::move(delivered)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_RankingReplyToRecords)->Unit(benchmark::kMillisecond);

// CPU time of the calling thread: the ratio must not depend on what else the machine runs.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Both in every iteration, alternating, so that the ratio is not skewed by the machine's drift.
void BM_RankingRecordsVsBareParse(benchmark::State& state) {
    const std::string& body = Reply5000();
    double bare = 0, records = 0;
    for (auto _ : state) {
        HttpResult delivered = Exchange5000();  // the transport's own result, not part of the parse
        double t0 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(BareParse(body));
        double t1 = ThreadCpuSeconds();
        size_t rows = ParseToRecords(std::move(delivered));
        double t2 = ThreadCpuSeconds();
        if (rows != 5000) state.SkipWithError("the reply did not give 5000 records");
        bare += t1 - t0;
        records += t2 - t1;
    }
    state.counters["ratio"] = bare > 0 ? records / bare : 0.0;
}
BENCHMARK(BM_RankingRecordsVsBareParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
