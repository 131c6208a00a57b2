/*
 * Stress tests for ApiClient, run against loopback servers that script delays, drips, dropped
 * connections, gzip bombs and garbage bodies. Work posted to the client runs on the shared thread
 * pool. Destroying the client must skip queued work, wait for a callback that is running, stop
 * reads in flight and deliver no callback or status report afterwards. Broken replies must give
 * fixed failure texts without hanging. Each call gets one time budget, and requests stopped by the
 * deadline or the size cap are not retried.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/api_client.h"
#include "core/endpoints.h"
#include "core/thread_pool.h"
#include "support/inbox.h"
#include "support/loopback_server.h"
#include "support/scoped_http_limits.h"
#include "support/pool_blocker.h"
#include "support/time_budget.h"

using namespace std::chrono_literals;

namespace {

// A minimal success body whose code is 0.
const std::string kOk = R"({"code":0,"msg":"ok"})";

}  // namespace

// --- Shutdown -----------------------------------------------------------------------------------------

TEST(ApiClientShutdown, ClientWithoutTasksAndEmptyTasksDestroyAtOnce) {
    // A client with no work, or one given only null or empty tasks, must be destroyed within half
    // a second of test budget.
    auto start = std::chrono::steady_clock::now();
    {
        ApiClient idle;
    }
    {
        ApiClient client;
        client.PostTask(nullptr);
        client.PostTask(std::function<void()>());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, TestBudget(500ms));
}

// PoolBlocker keeps the shared pool's workers busy, so all five calls are still queued when the
// client is deleted. The destructor waits until the blocker is released after 300 ms, yet no
// queued call may send its request or run its callback once the client is closing.
TEST(ApiClientShutdown, QueuedTasksAreSkippedAndTheirCallbacksNeverRun) {
    LoopbackServer server;
    server.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, kOk); });
    ScopedConfig cfg(service::kApi, server);
    std::atomic<int> ran{0};
    std::unique_ptr<std::thread> releaser;
    {
        PoolBlocker blocker;
        auto* client = new ApiClient;
        client->PostTask([&] { ++ran; });
        client->FetchJson(server.Url("/q"), [&](const ApiResponse&) { ++ran; });
        client->FetchRawText(server.Url("/t"), [&](const std::string&, const std::string&) { ++ran; });
        client->PostAuthorizedGet(server.Url("/a"), "", [&](const ApiResponse&) { ++ran; });
        client->CheckServerHealth([&](bool, const std::string&) { ++ran; });
        // The destructor starts while every task is still queued; the workers come free only later.
        releaser = std::make_unique<std::thread>([&] {
            std::this_thread::sleep_for(300ms);
            blocker.Release();
        });
        auto start = std::chrono::steady_clock::now();
        delete client;
        EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);  // it waited for the queued wrappers
        releaser->join();
    }
    // The pause gives any late delivery time to arrive before the counts are checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(server.RequestCount(), 0u);
}

// The first callback blocks on the gate, so deletion must still be pending after 200 ms and finish
// only once the gate opens. The callback runs to its end, but the FetchJson it posts during
// shutdown neither sends a request nor runs its callback.
TEST(ApiClientShutdown, ACallbackRunningWhenTheClientClosesEndsFirstAndItsFollowUpNeverRuns) {
    LoopbackServer server;
    server.Reply("GET", "/first", {{200, kOk}});
    server.Reply("GET", "/next", {{200, kOk}});
    Gate gate;
    Inbox<int> inCallback;
    std::atomic<int> followUpCalls{0};
    std::atomic<bool> callbackEnded{false};
    auto* client = new ApiClient;
    client->FetchJson(server.Url("/first"), [&](const ApiResponse&) {
        inCallback.Put(1);
        gate.Wait();
        // A follow-up posted while the client closes is counted but never runs.
        client->FetchJson(server.Url("/next"), [&](const ApiResponse&) { ++followUpCalls; });
        callbackEnded = true;
    });
    ASSERT_TRUE(inCallback.WaitFor(1));
    // Deletion runs on its own thread because it blocks until the callback returns.
    auto destroyed = std::async(std::launch::async, [&] { delete client; });
    EXPECT_EQ(destroyed.wait_for(200ms), std::future_status::timeout);
    gate.Open();
    ASSERT_EQ(destroyed.wait_for(TestBudget(2s)), std::future_status::ready);
    EXPECT_TRUE(callbackEnded.load());
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(followUpCalls.load(), 0);
    EXPECT_EQ(server.RequestsTo("/next").size(), 0u);
}

// Closing the program while every worker waits on a server that drips its reply to a read: the exchanges
// stop at once with the real time budget in force, and no callback or status report comes afterwards.
TEST(ApiClientShutdown, ClosingStopsTheReadsInFlightAndDropsTheirCallbacks) {
    LoopbackServer server;
    server.HandleOthers([](const RecordedRequest&) {
        // Two bytes every 400 ms means a 4000-byte reply would take 800 s, so only closing the
        // client can end these reads in time.
        return ScriptedReply(200, std::string(4000, ' ')).Drip(2, 400ms);
    });
    ScopedConfig cfg(service::kApi, server);
    std::atomic<int> callbacks{0};
    std::atomic<int> statusReports{0};
    auto client = std::make_unique<ApiClient>();
    client->SetStatusListener([&](bool, const std::string&) { ++statusReports; });
    auto json = [&](const ApiResponse&) { ++callbacks; };
    const size_t workers = ThreadPool::Shared().WorkerCount();
    // Four named calls plus workers - 2 FetchJson calls make workers + 2 in all: every worker is
    // busy and two calls wait in the queue.
    client->FetchRawText(server.Url("/text"), [&](const std::string&, const std::string&) { ++callbacks; });
    client->PostAuthorizedGet(server.Url("/get"), BearerAuthHeader("t"), json);
    client->Login("13800138000", "secret", json);
    client->FetchWatchItems(1, "t", 2, json);
    for (size_t i = 4; i < workers + 2; ++i) client->FetchJson(server.Url("/drip"), json);  // two stay queued
    // Closing starts only after every worker is inside an exchange.
    ASSERT_TRUE(server.WaitForRequests(workers));

    const auto start = std::chrono::steady_clock::now();
    // Reset must cut the dripping reads, finishing far sooner than the 800 s a full reply would
    // take.
    client.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, TestBudget(2s));
    std::this_thread::sleep_for(300ms);  // anything still delivered late would show up now
    EXPECT_EQ(callbacks.load(), 0);
    EXPECT_EQ(statusReports.load(), 0);
    EXPECT_EQ(server.RequestCount(), workers) << "queued calls never start";
}

// A task that throws while the destructor waits must still count as finished, and the pool worker
// that ran it must keep serving other clients' tasks.
TEST(ApiClientShutdown, TaskThatThrowsStillReleasesTheDestructor) {
    Gate gate;
    Inbox<int> started;
    auto* client = new ApiClient;
    client->PostTask([&] {
        started.Put(1);
        gate.Wait();
        throw std::runtime_error("task failure");
    });
    ASSERT_TRUE(started.WaitFor(1));
    auto destroyed = std::async(std::launch::async, [&] { delete client; });
    EXPECT_EQ(destroyed.wait_for(200ms), std::future_status::timeout);
    gate.Open();
    EXPECT_EQ(destroyed.wait_for(10s), std::future_status::ready);

    // The worker that ran it goes on with other work.
    ApiClient other;
    Inbox<int> after;
    other.PostTask([&] { after.Put(1); });
    EXPECT_TRUE(after.WaitFor(1));
}

// Four threads each run 40 rounds. A round creates a client and posts 1 to 5 random calls, some to
// a 503 path and each with a server delay of up to 29 ms. It may sleep briefly, then destroys the
// client. The flag is set only after reset returns, so a callback or status report that sees it
// set ran after destruction and counts as a violation.
TEST(ApiClientShutdown, ManyClientsCreatedUsedAndDestroyed) {
    LoopbackServer server;
    server.HandleOthers([](const RecordedRequest& r) {
        int delay = std::atoi(r.Param("d").c_str());
        return ScriptedReply(r.path == "/bad" ? 503 : 200, kOk).Delay(std::chrono::milliseconds(delay));
    });
    std::atomic<int> violations{0};
    std::atomic<long> posted{0}, called{0};

    auto worker = [&](unsigned seed) {
        std::mt19937 gen(seed);
        for (int round = 0; round < 40; ++round) {
            struct State {
                std::atomic<bool> destroyed{false};
            };
            auto state = std::make_shared<State>();
            auto check = [state, &violations, &called] {
                if (state->destroyed) ++violations;
                ++called;
            };
            auto client = std::make_unique<ApiClient>();
            client->SetStatusListener([check](bool, const std::string&) { check(); });
            const int tasks = 1 + static_cast<int>(gen() % 5);
            for (int i = 0; i < tasks; ++i) {
                std::string url = server.Url((gen() % 4 == 0 ? "/bad" : "/q") + std::string("?d=") +
                                             std::to_string(gen() % 30));
                switch (gen() % 4) {
                    case 0: client->FetchJson(url, [check](const ApiResponse&) { check(); }); break;
                    case 1: client->FetchRawText(url, [check](const std::string&, const std::string&) { check(); }); break;
                    case 2: client->PostAuthorizedPost(url, "{}", JsonAuthHeaders("t"), [check](const ApiResponse&) { check(); }); break;
                    default: client->PostTask([check] { check(); }); break;
                }
                ++posted;
            }
            if (gen() % 2) std::this_thread::sleep_for(std::chrono::milliseconds(gen() % 40));
            client.reset();
            state->destroyed = true;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) threads.emplace_back(worker, 1000 + t);
    for (auto& t : threads) t.join();
    std::this_thread::sleep_for(300ms);  // anything still running late would show up now
    EXPECT_EQ(violations.load(), 0);
    // Some work must really have run, so the test cannot pass by skipping everything.
    EXPECT_GT(called.load(), 0);
}

// --- Hostile or broken replies -------------------------------------------------------------------------

TEST(ApiClientBadInput, BrokenRepliesGiveTheFailureTextAndNeverHang) {
    LoopbackServer server;
    // A million opening brackets followed by a million closing ones: nesting this deep must be
    // refused as a bad format rather than parsed.
    std::string deep(1000000, '[');
    deep += std::string(1000000, ']');
    std::string hugeGarbage(50u * 1024 * 1024, 'x');
    struct Case {
        const char* name;
        ScriptedReply reply;
        int code;
        const char* message;
    };
    // Each case replaces the /bad reply. Every malformed body must give code -1, kBadReplyFormat
    // and no JSON. The connection cut after 5 bytes reports kHttpErrSend instead.
    const Case cases[] = {
        {"deep_nesting", ScriptedReply(200, deep), -1, kBadReplyFormat},
        {"deep_objects", ScriptedReply(200, [] {
             std::string s;
             for (int i = 0; i < 200000; ++i) s += "{\"a\":";
             return s + "1" + std::string(200000, '}');
         }()),
         -1, kBadReplyFormat},
        {"fifty_megabytes_no_json", ScriptedReply(200, hugeGarbage, "text/plain"), -1, kBadReplyFormat},
        {"invalid_utf8_outside_strings", ScriptedReply(200, "{\"code\":\xC3\x28}"), -1, kBadReplyFormat},
        {"lone_continuation_bytes", ScriptedReply(200, "\x80\x81\x82"), -1, kBadReplyFormat},
        {"empty", ScriptedReply(200, ""), -1, kBadReplyFormat},
        {"html", ScriptedReply(200, "<!doctype html><p>hi", "text/html"), -1, kBadReplyFormat},
        {"truncated_json", ScriptedReply(200, R"({"code":0,"data":[1,2)"), -1, kBadReplyFormat},
        {"nul_bytes", ScriptedReply(200, std::string("{\"code\":0}\0\0", 12)), -1, kBadReplyFormat},
        {"cut_connection", ScriptedReply(200, kOk).DropAfter(5), -1, kHttpErrSend},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        server.Reply("GET", "/bad", {k.reply});
        // The client after the inbox: on a failed wait its destructor lets the task finish first.
        Inbox<ApiResponse> inbox;
        ApiClient client;
        client.FetchJson(server.Url("/bad"), [&](const ApiResponse& r) { inbox.Put(r); });
        ASSERT_TRUE(inbox.WaitFor(1, TestBudget(60s)));
        ApiResponse r = inbox.At(0);
        EXPECT_EQ(r.code, k.code);
        EXPECT_EQ(r.message, k.message);
        // A failed reply carries no parsed JSON.
        EXPECT_FALSE(r.json);
    }
}

// Valid replies must parse whatever their size or oddity: 50 MiB of JSON, invalid UTF-8 inside a
// string, and a scalar root. A scalar root has no code field, so the expected code is the HTTP
// status 200. raw keeps the whole body byte for byte.
TEST(ApiClientBadInput, LargeAndOddButValidRepliesParse) {
    LoopbackServer server;
    std::string big = "{\"code\":0,\"data\":[";
    // Rows are appended until the body passes 50 MiB, with the codes cycling through 1000 values.
    for (int i = 0; big.size() < 50u * 1024 * 1024; ++i) {
        if (i) big += ',';
        big += "{\"c\":\"" + std::to_string(600000 + i % 1000) + "\",\"p\":12.34}";
    }
    big += "]}";
    const std::string badUtf8InString = "{\"code\":0,\"msg\":\"\xFF\xFE\xC3\"}";
    struct Case {
        const char* name;
        std::string body;
        int code;
    };
    for (const Case& k : {Case{"fifty_megabytes_json", big, 0}, Case{"bad_utf8_inside_string", badUtf8InString, 0},
                          Case{"scalar_root", "42", 200}}) {
        SCOPED_TRACE(k.name);
        server.Reply("GET", "/ok", {{200, k.body}});
        Inbox<ApiResponse> inbox;
        ApiClient client;
        client.FetchJson(server.Url("/ok"), [&](const ApiResponse& r) { inbox.Put(r); });
        ASSERT_TRUE(inbox.WaitFor(1, TestBudget(60s)));
        ApiResponse r = inbox.At(0);
        EXPECT_EQ(r.code, k.code);
        EXPECT_TRUE(r.json);
        EXPECT_EQ(r.raw.size(), k.body.size());
    }
}

// --- Stalling servers ---------------------------------------------------------------------------------

// Every worker held by a server that drips two bytes at a time: the deadline alone bounds how long an
// unrelated call waits, and a call cut off by the deadline is not tried a second time.
TEST(ApiClientStalls, TheDeadlineFreesWorkersHeldByADrippingServer) {
    // The deadline is 1500 ms, scaled by the factor TestBudget applies to one millisecond.
    const long deadlineMs = 1500 * static_cast<long>(TestBudget(std::chrono::milliseconds(1)).count());
    ScopedHttpLimits limits(deadlineMs, kHttpMaxBodyBytes);
    LoopbackServer slow;
    LoopbackServer fast;
    slow.Reply("GET", "/drip", {ScriptedReply(200, std::string(4000, ' ')).Drip(2, 400ms)});
    fast.Reply("GET", "/ok", {{200, kOk}});

    ApiClient client;
    Inbox<ApiResponse> stalled;
    Inbox<ApiResponse> unrelated;
    const size_t workers = ThreadPool::Shared().WorkerCount();
    // One dripping call per worker takes up the whole pool.
    for (size_t i = 0; i < workers; ++i) client.FetchJson(slow.Url("/drip"), [&](const ApiResponse& r) { stalled.Put(r); });
    ASSERT_TRUE(slow.WaitForRequests(workers, TestBudget(5000ms)));

    const auto start = std::chrono::steady_clock::now();
    // This call can start only after the deadline frees a stalled worker, so it must finish within
    // the deadline plus slack.
    client.FetchJson(fast.Url("/ok"), [&](const ApiResponse& r) { unrelated.Put(r); });
    ASSERT_TRUE(unrelated.WaitFor(1));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(unrelated.At(0).code, 0);
    EXPECT_LT(waited, std::chrono::milliseconds(deadlineMs) + TestBudget(3000ms));

    ASSERT_TRUE(stalled.WaitFor(workers));
    for (size_t i = 0; i < workers; ++i) {
        EXPECT_EQ(stalled.At(i).code, -1);
        // A call stopped by the deadline reports code -1 with kHttpErrSend.
        EXPECT_EQ(stalled.At(i).message, kHttpErrSend);
    }
    EXPECT_EQ(slow.RequestsTo("/drip").size(), workers) << "a call stopped by the deadline is not repeated";
}

// One budget per call, whatever the call does inside it: a retry after a connection dropped late, the
// batches of one list, a follow-up posted from the callback. Each call ends within the budget with one
// failure.
TEST(ApiClientStalls, ACallEndsWithinItsBudgetWhateverItsExchangesDo) {
    const auto budget = TestBudget(1500ms);
    ScopedHttpLimits limits(static_cast<long>(budget.count()), kHttpMaxBodyBytes);
    LoopbackServer server;
    // Eleven drips, then the connection drops: the first attempt fails after two thirds of the budget,
    // when it has room for the pause but not for a second attempt of the same length.
    server.Reply("GET", "/drop", {ScriptedReply(200, std::string(4000, ' ')).Drip(2, budget / 15).DropAfter(22)});
    // Each /slow reply takes four fifths of the budget, so the first call and its follow-up
    // together pass one budget. The follow-up must fail with the shared budget instead of getting
    // a fresh one.
    server.Reply("GET", "/slow", {ScriptedReply(200, kOk).Delay(budget * 4 / 5)});
    server.HandleOthers(
        [](const RecordedRequest&) { return ScriptedReply(200, std::string(4000, ' ')).Drip(2, 400ms); });
    ScopedConfig cfg(service::kApi, server);

    using Answer = std::pair<int, std::string>;  // the reply's code (a list's row count) and error text
    struct Case {
        const char* name;
        std::function<void(ApiClient&, Inbox<Answer>*)> call;
        const char* path;
        size_t maxRequests;
        Answer expected;
    };
    const Case cases[] = {
        {"retry_after_a_late_drop",
         [&](ApiClient& c, Inbox<Answer>* out) {
             c.FetchJson(server.Url("/drop"), [out](const ApiResponse& r) { out->Put({r.code, r.message}); });
         },
         "/drop", 2, {-1, kHttpErrSend}},
        {"three_batches_of_one_list",
         [](ApiClient& c, Inbox<Answer>* out) {
             std::vector<std::string> symbols;
             // The 81 symbols make up three batches. Every batch request drips past the budget, so
             // only the first is sent and no rows come back.
             for (int i = 0; i < 81; ++i) symbols.push_back("S" + std::to_string(i));
             c.FetchUsQuotes(symbols, [out](const std::vector<RealtimeQuote>& rows, const std::string& error) {
                 out->Put({static_cast<int>(rows.size()), error});
             });
         },
         "/api/v3/quote/us", 1, {0, kHttpErrSend}},
        {"follow_up_from_the_callback",
         [&](ApiClient& c, Inbox<Answer>* out) {
             c.FetchJson(server.Url("/slow"), [&server, client = &c, out](const ApiResponse&) {
                 client->FetchJson(server.Url("/slow"), [out](const ApiResponse& r) { out->Put({r.code, r.message}); });
             });
         },
         "/slow", 2, {-1, kHttpErrSend}},
    };
    // The calls run side by side, each on a path of its own: the test takes one budget, not three.
    std::vector<Inbox<Answer>> finished(std::size(cases));
    ApiClient client;
    const auto start = std::chrono::steady_clock::now();
    // All three calls start before any is awaited, so every elapsed-time check is measured from
    // the same start.
    for (size_t i = 0; i < std::size(cases); ++i) cases[i].call(client, &finished[i]);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(finished[i].WaitFor(1));
        EXPECT_LT(std::chrono::steady_clock::now() - start, budget + TestBudget(400ms));
        EXPECT_EQ(finished[i].At(0), cases[i].expected);
    }
    std::this_thread::sleep_for(200ms);  // a second answer would come now
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // No retry or follow-up may deliver a second answer for the same call.
        EXPECT_EQ(finished[i].Count(), 1u) << "one answer per call";
        EXPECT_LE(server.RequestsTo(cases[i].path).size(), cases[i].maxRequests);
    }
}

// The gzip body inflates to 8 MiB against a 1 MiB cap. That failure is not retried, unlike the
// 503, which gets a second request.
TEST(ApiClientStalls, ABodyPastTheCapIsNotFetchedTwice) {
    ScopedHttpLimits limits(kHttpDeadlineMs, 1u * 1024 * 1024);
    LoopbackServer server;
    server.Reply("GET", "/bomb", {ScriptedReply(200, std::string(8u * 1024 * 1024, '0')).Gzip()});
    server.Reply("GET", "/fail", {{503, "busy", "text/plain"}});
    ApiClient client;
    Inbox<ApiResponse> replies;
    client.FetchJson(server.Url("/bomb"), [&](const ApiResponse& r) { replies.Put(r); });
    client.FetchJson(server.Url("/fail"), [&](const ApiResponse& r) { replies.Put(r); });
    ASSERT_TRUE(replies.WaitFor(2));
    EXPECT_EQ(server.RequestsTo("/bomb").size(), 1u);
    EXPECT_EQ(server.RequestsTo("/fail").size(), 2u) << "an ordinary server failure is still tried again";
}

// A first server that drips until the call's budget is spent leaves the request to the other server
// (or the other road) a budget of its own: the call succeeds within two budgets. A second road that asks
// the same address as the first shares the call's budget: a path that stalled is not asked again.
TEST(ApiClientStalls, AFallbackAfterADrippingFirstServerHasABudgetOfItsOwn) {
    const auto budget = TestBudget(1500ms);
    ScopedHttpLimits limits(static_cast<long>(budget.count()), kHttpMaxBodyBytes);
    // At 2 bytes per 400 ms this reply would take 800 s, so a request given it ends only at its
    // deadline.
    const ScriptedReply drip = ScriptedReply(200, std::string(4000, ' ')).Drip(2, 400ms);
    LoopbackServer first;   // the legacy server: every reply drips
    LoopbackServer second;  // the API server on both ports
    first.HandleOthers([drip](const RecordedRequest&) { return drip; });
    second.Reply("GET", "/data/api/nbd/latest", {{200, R"({"code":0,"data":[{"title":"每经早参"}]})"}});
    second.Reply("GET", "/api/macro.php", {{200, R"({"code":200,"data":[{"title":"制造业PMI"}]})"}});
    // The base ticker and the list's fallback without a query answer; a share class and the list's
    // batches drip.
    second.Handle("GET", "/api/v3/quote/us", [drip](const RecordedRequest& r) {
        // Any symbols query other than usBRK, or an empty one, drips. The share-class request and
        // the list batches stall, while the base ticker answers.
        if (r.Param("symbols") != "usBRK" && !r.Param("symbols").empty()) return drip;
        return ScriptedReply(200, R"({"code":0,"data":{"items":[{"symbol":"usBRK","name":"伯克希尔","latest":412.5}]}})");
    });
    // The fund path drips; the realtime road would ask it again.
    second.Reply("GET", "/api/stock/fd/real/time/510300",
                 {drip, {200, R"({"code":0,"data":{"p":3.512,"yc":3.47,"t":"2024-05-06 15:00:00"}})"}});
    // A fund the watchlist files under its exchange: its fund path drips, and its realtime road asks the
    // text service, which answers.
    second.Reply("GET", "/api/stock/fd/real/time/510500", {drip});
    // A tilde-separated text quote carrying the price 5.812 that the detail rows are checked for,
    // padded with zero fields up to forty.
    std::string tencentFields = "1~500ETF~510500~5.812~5.790~5.800";
    for (int i = 6; i < 40; ++i) tencentFields += "~0";
    second.Reply("GET", "/q=sh510500", {{200, "v_sh510500=\"" + tencentFields + "\";", "text/plain; charset=GBK"}});
    ScopedConfig cfg;
    // The legacy service goes to the first server, which always drips. Both API ports and the text
    // service go to the second.
    cfg.Point(service::kLegacy, first).Point(service::kApi, second).Point(service::kApi443, second);
    cfg.Point(service::kTencentQuote, second);

    using Answer = std::pair<bool, std::string>;  // something delivered, the error text
    struct Case {
        const char* name;
        std::function<void(ApiClient&, Inbox<Answer>*)> call;
    };
    const Case cases[] = {
        {"finance_news_second_server",
         [](ApiClient& c, Inbox<Answer>* out) {
             c.FetchLegacyNews(50, [out](const std::vector<NewsItem>& items, const std::string& error) {
                 out->Put({!items.empty(), error});
             });
         }},
        {"macro_second_server",
         [](ApiClient& c, Inbox<Answer>* out) {
             c.FetchMacroData([out](const std::vector<NewsItem>& items, const std::string& error) {
                 out->Put({!items.empty(), error});
             });
         }},
        {"us_quote_without_the_share_class",
         [](ApiClient& c, Inbox<Answer>* out) {
             c.FetchRealtimeQuote(StockItem{"伯克希尔", "BRK.B", "us"}, [out](const QuoteData& q, const std::string& error) {
                 out->Put({q.p > 412 && q.p < 413, error});
             });
         }},
        {"us_key_metric_rows_without_the_share_class",
         [](ApiClient& c, Inbox<Answer>* out) {
             c.FetchKeyMetricRows(StockItem{"伯克希尔", "BRK.B", "us"},
                                  [out](const std::vector<QuoteDetailRow>& rows, const std::string& error) {
                                      out->Put({!rows.empty(), error});
                                  });
         }},
        {"us_stock_list_fallback",
         [](ApiClient& c, Inbox<Answer>* out) {
             c.FetchUsStockList([out](const std::vector<StockItem>& rows, const std::string& error) {
                 out->Put({rows.size() == 1 && rows[0].code == "BRK", error});
             });
         }},
        {"fund_filed_under_its_exchange_from_the_text_service",
         [](ApiClient& c, Inbox<Answer>* out) {
             c.FetchQuoteDetail(StockItem{"中证500ETF", "510500", "sh"},
                                [out](const std::vector<QuoteDetailRow>& rows, const std::string& error) {
                                    const bool price = std::any_of(rows.begin(), rows.end(), [](const QuoteDetailRow& r) {
                                        return r.label == "最新价" && r.value == "5.812";
                                    });
                                    out->Put({price, error});
                                });
         }},
    };
    // The calls run side by side: the test takes two budgets, not twelve.
    std::vector<Inbox<Answer>> finished(std::size(cases));
    Inbox<Answer> fund;
    ApiClient client;
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < std::size(cases); ++i) cases[i].call(client, &finished[i]);
    // This fund's path drips on its first reply, and the realtime road would ask the same path
    // again. The call therefore shares one budget, must fail within it, and asks the path once.
    client.FetchQuoteDetail(StockItem{"沪深300ETF", "510300", "fund"},
                            [&fund](const std::vector<QuoteDetailRow>& rows, const std::string& error) {
                                fund.Put({!rows.empty(), error});
                            });
    ASSERT_TRUE(fund.WaitFor(1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, budget + TestBudget(400ms)) << "one budget for the fund";
    EXPECT_FALSE(fund.At(0).first);
    EXPECT_NE(fund.At(0).second, "");
    EXPECT_EQ(second.RequestsTo("/api/stock/fd/real/time/510300").size(), 1u) << "the stalled path is asked once";
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(finished[i].WaitFor(1));
        const auto took = std::chrono::steady_clock::now() - start;
        // Each fallback case first waited out the first server's whole budget, so none can finish
        // sooner than one budget less 100 ms.
        EXPECT_GE(took, budget - 100ms) << "the first server held the call for its budget";
        EXPECT_LT(took, 2 * budget + TestBudget(400ms));
        EXPECT_EQ(finished[i].At(0), Answer(true, "")) << "the fallback's answer is delivered";
    }
    // Only two requests in all reach the first server, one for each feed that starts there.
    EXPECT_EQ(first.RequestCount(), 2u) << "each feed asked the first server once";
    EXPECT_EQ(second.RequestsTo("/q=sh510500").size(), 1u) << "the text service is asked";
}
