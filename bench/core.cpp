// Benchmarks of the API client core: the reply envelope on a whole-market sized reply, and HTTP
// exchanges on loopback with a fresh session each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include <rapidjson/document.h>

#include "core/api_response.h"
#include "core/json_readers.h"
#include "platform/allocator.h"
#include "platform/http.h"
#include "paired_ratio.h"
#include "support/loopback_server.h"

namespace {

// The loopback servers must be reached directly even where the environment names a proxy; set before
// main, while the process has one thread.
const bool kNoProxyForLoopback = [] {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    // As the program does at start-up.
    TuneAllocatorForLargeReplies();
    return true;
}();

// About 1 MB: an envelope around 5,500 quote objects shaped like the service's snapshot rows.
const std::string& QuoteReply() {
    static const std::string body = [] {
        std::string s = R"({"code":0,"msg":"ok","data":[)";
        char row[512];
        for (int i = 0; i < 5500; ++i) {
            const double p = 5.0 + (i % 997) * 0.37;
            std::snprintf(row, sizeof row,
                          R"(%s{"dm":"%06d","mc":"股票%04d","p":%.2f,"ud":%.2f,"pc":%.2f,"o":%.2f,"h":%.2f,"l":%.2f,)"
                          R"("yc":%.2f,"v":%d,"cje":%.1f,"hs":%.2f,"zf":%.2f,"t":"2024-05-10 15:00:00"})",
                          i ? "," : "", 600000 + i, i, p, (i % 21 - 10) * 0.05, (i % 21 - 10) * 0.5, p * 0.99,
                          p * 1.03, p * 0.97, p * 0.995, 100000 + i * 37, p * (100000 + i * 37), (i % 300) * 0.01,
                          (i % 900) * 0.01);
            s += row;
        }
        return s + "]}";
    }();
    return body;
}

HttpResult QuoteResult() {
    HttpResult r;
    r.status = 200;
    r.body = QuoteReply();
    return r;
}

// The body handed over as the client's worker hands over the transport's result (the copy made
// before each run is the transport's, not the parse's), then the item array found, as every list
// parser starts.
size_t EnvelopeAndItems(HttpResult&& delivered) {
    ApiResponse r = ParseApiResponse(std::move(delivered));
    const JsonValue* items = GetDataArray(r);
    return items ? items->Size() : 0;
}

size_t BareParse(const std::string& body) {
    rapidjson::Document doc;
    doc.Parse(body.data(), body.size());
    return doc.HasParseError() ? 0 : doc["data"].Size();
}

void BM_ParseApiResponse(benchmark::State& state) {
    const HttpResult result = QuoteResult();
    for (auto _ : state) {
        state.PauseTiming();
        HttpResult delivered = result;
        state.ResumeTiming();
        benchmark::DoNotOptimize(EnvelopeAndItems(std::move(delivered)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(result.body.size()));
}
BENCHMARK(BM_ParseApiResponse)->Unit(benchmark::kMicrosecond);

void BM_RapidJsonDocumentParse(benchmark::State& state) {
    const std::string& body = QuoteReply();
    for (auto _ : state) benchmark::DoNotOptimize(BareParse(body));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_RapidJsonDocumentParse)->Unit(benchmark::kMicrosecond);

// One exchange per iteration, each with its own session and connection, as the client makes them.
void BM_HttpExchange(benchmark::State& state) {
    const bool tls = state.range(0) != 0;
    LoopbackServer server(tls ? LoopbackServer::Tls::Trusted : LoopbackServer::Tls::None);
    server.Reply("GET", "/api/stock/hsrl/ssjy/600000", {{200, R"({"code":0,"msg":"ok","data":{"p":9.87}})"}});
    ScopedTrustedCa trust;
    const std::string url = server.Url("/api/stock/hsrl/ssjy/600000");
    int64_t failures = 0;
    for (auto _ : state) {
        HttpResult r = HttpSimpleRequest(url);
        if (r.status != 200) ++failures;
        benchmark::DoNotOptimize(r.body);
    }
    server.ClearRequests();  // the log would otherwise grow with every iteration's copy
    state.SetItemsProcessed(state.iterations());
    state.counters["failures"] = static_cast<double>(failures);
    state.SetLabel(tls ? "https" : "http");
}
BENCHMARK(BM_HttpExchange)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The envelope with its item array against a bare RapidJSON parse of the same bytes.
void PrintSummary() {
    const HttpResult result = QuoteResult();
    HttpResult delivered;
    size_t items = 0, bare = 0;
    const bench::PairedFigure f = bench::MeasurePaired(
        7, 20, [&] { delivered = result; }, [&] { items = EnvelopeAndItems(std::move(delivered)); },
        [&] { bare = BareParse(result.body); });
    std::printf("\n");
    if (items != 5500 || bare != 5500) std::printf("the reply did not give 5500 items\n");
    bench::PrintAgainstGoal("reply envelope + item array of 5,500 quotes (1 MB)", "a bare RapidJSON parse", f, 1.15);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
