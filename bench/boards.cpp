// A 5,000-row ranking reply turned into EmFundRankingItem records, against a bare RapidJSON parse of
// the same bytes; the summary at the end gives the ratio of the two, timed in alternation.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "api/boards/board_parsers.h"
#include "core/api_response.h"
#include "platform/allocator.h"
#include "paired_ratio.h"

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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    HttpResult delivered;  // the transport's own result, not part of the parse
    size_t records = 0, bare = 0;
    const bench::PairedFigure f = bench::MeasurePaired(
        7, 20, [&] { delivered = Exchange5000(); }, [&] { records = ParseToRecords(std::move(delivered)); },
        [&] { bare = BareParse(Reply5000()); });
    std::printf("\n");
    if (records != 5000 || bare != 5000) std::printf("the reply did not give 5000 records\n");
    bench::PrintAgainstGoal("ranking reply of 5,000 rows to records", "a bare RapidJSON parse", f, 1.5);
    return 0;
}
