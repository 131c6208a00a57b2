// The batch signal scan as the GUI thread drives it: three batches of 100 symbols against a loopback
// server that delays each reply by 40 ms, exactly one batch in flight. The reply callbacks post to a
// queue that this thread (standing in for the GUI thread) drains; the measured time is what this thread
// spends per batch turning a reply into result lines and sending the next batch, plus the final grouping
// into hits and result groups. The waiting for replies is not GUI time and is reported apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/screener_logic.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "support/loopback_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// The reply to one batch: one result per symbol, with strength and reasons, as the service sends it.
std::string BatchReply() {
    std::string body = R"({"code":0,"data":{"list":[)";
    for (int i = 0; i < 100; ++i) {
        if (i) body += ",";
        const std::string symbol = std::to_string(600000 + i);
        body += R"({"symbol":")" + symbol + R"(","result":{"symbol":")" + symbol +
                R"(","name":"样本","market":"a","signal":"buy","strength":)" + std::to_string(50 + i % 50) +
                R"(,"entry_price":10.5,"stop_loss":9.8,"take_profit":12.1,"reasons":["量价配合","突破均线"],)"
                R"("updated_at":"2024-01-15T15:00:00+08:00"}})";
    }
    return body + "]}}";
}

class GuiQueue {
public:
    void Post(std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(fn));
        cv_.notify_one();
    }
    std::function<void()> Take() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [&] { return !calls_.empty(); });
        auto fn = std::move(calls_.front());
        calls_.pop_front();
        return fn;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> calls_;
};

void BM_ThreeBatchScan(benchmark::State& state) {
    LoopbackServer server(LoopbackServer::Tls::Trusted);
    ScopedTrustedCa trust;
    ScopedConfig config(service::kApi, server);
    const std::string reply = BatchReply();
    std::atomic<int> inFlight{0}, maxInFlight{0};
    server.Handle("POST", "/api/v2/stock/signal/batch", [&](const RecordedRequest&) {
        const int now = ++inFlight;
        int seen = maxInFlight.load();
        while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        --inFlight;
        return ScriptedReply(200, reply);
    });
    ApiClient client;
    std::vector<std::string> pool;
    for (int i = 0; i < 300; ++i) pool.push_back(std::to_string(600000 + i));

    double guiSeconds = 0, finishSeconds = 0, wallSeconds = 0;
    int64_t batches = 0, hits = 0;
    for (auto _ : state) {
        GuiQueue gui;
        BatchScanProgress scan(pool);
        ScreenerScanSettings settings;
        double spent = 0;
        bool done = false;
        std::function<void()> send;
        send = [&] {
            const auto batch = scan.NextBatch(settings.batchSize);
            const size_t end = batch.end;
            const int32_t number = batch.number;
            client.FetchSignalBatch(batch.symbols, settings.marketScope, settings.riskLevel, settings.stopLossPct,
                                    [&, end, number](const std::vector<std::string>& lines, const std::string& error) {
                                        gui.Post([&, end, number, lines, error] {
                                            if (!error.empty()) state.SkipWithError(error.c_str());
                                            scan.AcceptBatch(end, number, lines);
                                            ++batches;
                                            if (!scan.Done()) {
                                                send();
                                            } else {
                                                done = true;
                                            }
                                        });
                                    });
        };
        const auto start = Clock::now();
        send();
        while (!done) {
            auto call = gui.Take();
            const auto t0 = Clock::now();
            call();
            spent += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        const auto t0 = Clock::now();
        const BatchScanOutput output = BuildBatchScanOutput(scan.resultLines, settings.minStrength);
        const auto groups = GroupBatchResults(output.lines);
        benchmark::DoNotOptimize(groups.data());
        const double finish = std::chrono::duration<double>(Clock::now() - t0).count();
        hits += output.hits;
        guiSeconds += spent;
        finishSeconds += finish;
        wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(spent + finish);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["gui_us_per_batch"] = guiSeconds / static_cast<double>(batches) * 1e6;
    state.counters["gui_us_final_grouping"] = finishSeconds / runs * 1e6;
    state.counters["wall_ms_per_scan"] = wallSeconds / runs * 1e3;
    state.counters["hits_per_scan"] = static_cast<double>(hits) / runs;
    state.counters["max_in_flight"] = maxInFlight.load();
}
BENCHMARK(BM_ThreeBatchScan)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
