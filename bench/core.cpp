// Benchmarks of the API client core: the reply envelope on a whole-market sized reply, and HTTP
// exchanges on loopback with a fresh session each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "core/api_response.h"
#include "core/json_readers.h"
#include "platform/allocator.h"
#include "platform/http.h"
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

void BM_ParseApiResponse(benchmark::State& state) {
    const HttpResult result = QuoteResult();
    for (auto _ : state) {
        ApiResponse r = ParseApiResponse(result);
        benchmark::DoNotOptimize(r.json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(result.body.size()));
}
BENCHMARK(BM_ParseApiResponse)->Unit(benchmark::kMicrosecond);

void BM_RapidJsonDocumentParse(benchmark::State& state) {
    const std::string& body = QuoteReply();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(body.data(), body.size());
        benchmark::DoNotOptimize(doc.HasParseError());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_RapidJsonDocumentParse)->Unit(benchmark::kMicrosecond);

// Both in one loop, so that the ratio compares like with like; the reported time is the envelope's
// together with finding the item array, as every list parser starts.
void BM_EnvelopeOverBareParseRatio(benchmark::State& state) {
    const HttpResult result = QuoteResult();
    using Clock = std::chrono::steady_clock;
    double envelopeSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ApiResponse r = ParseApiResponse(result);
        const JsonValue* items = GetDataArray(r);
        benchmark::DoNotOptimize(items);
        auto t1 = Clock::now();
        rapidjson::Document doc;
        doc.Parse(result.body.data(), result.body.size());
        benchmark::DoNotOptimize(doc.HasParseError());
        auto t2 = Clock::now();
        const double envelope = std::chrono::duration<double>(t1 - t0).count();
        envelopeSeconds += envelope;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(envelope);
    }
    state.counters["ratio"] = bareSeconds > 0 ? envelopeSeconds / bareSeconds : 0;
    state.counters["objects"] = 5500;
    state.counters["reply_bytes"] = static_cast<double>(result.body.size());
}
BENCHMARK(BM_EnvelopeOverBareParseRatio)->UseManualTime()->Unit(benchmark::kMicrosecond);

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

}  // namespace

BENCHMARK_MAIN();
