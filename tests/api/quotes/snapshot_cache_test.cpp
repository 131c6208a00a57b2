// The whole-market snapshot cache: row reader, cache file, freshness, reply handling and concurrent
// writers. Uses its own cache objects; the process-wide one is exercised by the endpoint tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "api/quotes/snapshot_cache.h"
#include "core/atomic_file.h"
#include "core/endpoints.h"
#include "support/loopback_server.h"
#include "quote_test_support.h"
#include "support/scratch_dir.h"

using quotetest::Reply;
using quotetest::TransportFailure;

namespace {

// Records what a request callback received: how many calls, the last rows and error, and whether
// the cache mutex was already held on the delivering thread.
struct Delivery {
    int calls = 0;
    std::vector<FullQuote> rows;
    std::string error;
    bool lockHeld = false;
};

// Builds a request whose callback writes into d and probes cache.mutex. Both are captured by
// reference and must outlive the request. With an empty path the rows stay in memory only, as the
// memory-only case below shows.
FullQuotesRequest RequestInto(Delivery& d, FullQuotesCache& cache, int64_t startedAt, std::string path = {}) {
    FullQuotesRequest request;
    request.requestStartedAt = startedAt;
    request.cachePath = std::move(path);
    request.callback = [&d, &cache](const std::vector<FullQuote>& rows, const std::string& error) {
        ++d.calls;
        d.rows = rows;
        d.error = error;
        // try_lock fails while this thread holds it (the answer from cached rows).
        d.lockHeld = !cache.mutex.try_lock();
        // Releases the lock only if the probe itself took it, leaving a lock held by the caller
        // untouched.
        if (!d.lockHeld) cache.mutex.unlock();
    };
    return request;
}

// Builds one row per code with prices 1, 2, 3 and so on, and yc half a unit lower. For example,
// Rows({"a","b"}) gives p 1 and 2, yc 0.5 and 1.5, with the other fields fixed.
std::vector<FullQuote> Rows(std::initializer_list<const char*> codes) {
    std::vector<FullQuote> rows;
    double price = 1;
    for (const char* code : codes) {
        FullQuote row;
        row.dm = code;
        row.mc = std::string("名") + code;
        row.p = price;
        row.yc = price - 0.5;
        row.pc = 1.25;
        row.v = 1000;
        row.cje = 12345.5;
        price += 1;
        rows.push_back(row);
    }
    return rows;
}

// Of seven array entries only three survive, because a row needs dm as non-empty text.
// Non-objects, a numeric dm, a missing dm and an empty dm are dropped; a name of the wrong type
// becomes empty.
TEST(ReadFullQuoteRows, KeepsRowsWithATextCode) {
    auto reply = Reply(R"([{"dm":"600000","mc":"浦发银行","p":10.5,"yc":10.4,"pc":0.96,"v":123,"cje":4567.8},
                           {"dm":"600001","p":"10.5"},{"p":1},{"dm":600002},7,{"dm":"","mc":"x"},{"dm":"000001","mc":5}])");
    // Three default rows go in, and exactly the three kept entries come out, so the incoming rows
    // are not kept alongside them.
    std::vector<FullQuote> rows(3);
    ReadFullQuoteRows(*reply.json, rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].dm, "600000");
    EXPECT_EQ(rows[0].mc, "浦发银行");
    EXPECT_DOUBLE_EQ(rows[0].p, 10.5);
    EXPECT_DOUBLE_EQ(rows[0].yc, 10.4);
    EXPECT_DOUBLE_EQ(rows[0].pc, 0.96);
    EXPECT_DOUBLE_EQ(rows[0].v, 123);
    EXPECT_DOUBLE_EQ(rows[0].cje, 4567.8);
    EXPECT_EQ(rows[1].dm, "600001");
    EXPECT_EQ(rows[1].p, 0);  // a price given as text is no number here
    EXPECT_EQ(rows[2].dm, "000001");
    EXPECT_EQ(rows[2].mc, "");
}

// The cache text is compact JSON: ts first, then data. Numbers are written in shortest form with
// ".0" on integral values, the quote in the name is escaped, and an empty mc is left out while
// zero numbers are still written.
TEST(FullQuotesFile, CompactTextWithShortestNumbers) {
    std::vector<FullQuote> rows(2);
    rows[0].dm = "600000";
    rows[0].mc = "浦发\"银行";
    rows[0].p = 100;
    rows[0].yc = 10.5;
    rows[0].pc = -0.1;
    rows[0].v = 1e15;
    rows[0].cje = 0.125;
    rows[1].dm = "000001";
    EXPECT_EQ(SerializeFullQuotesCache(rows, 1715000000),
              R"({"ts":1715000000,"data":[{"dm":"600000","mc":"浦发\"银行","p":100.0,"yc":10.5,"pc":-0.1,)"
              R"("v":1000000000000000.0,"cje":0.125},{"dm":"000001","p":0.0,"yc":0.0,"pc":0.0,"v":0.0,"cje":0.0}]})");
}

// Values that need full precision (1/3, 0.1 + 0.2, 1e21) and an empty name must read back
// identical. The load time 2000 is after the stamp 1000, so fetchedAt keeps it.
TEST(FullQuotesFile, RoundTripsThroughTheLoader) {
    ScratchDir dir;
    auto rows = Rows({"600000", "000001", "830799"});
    rows[1].mc.clear();
    rows[2].cje = 1.0 / 3.0;
    rows[1].yc = 0.1 + 0.2;
    rows[0].v = 1e21;
    ASSERT_TRUE(WriteFileAtomically(dir.File("c.json"), SerializeFullQuotesCache(rows, 1000)));
    FullQuotesCache cache;
    LoadFullQuotesCache(cache, dir.File("c.json"), 2000);
    EXPECT_EQ(cache.fetchedAt, 1000);
    ASSERT_EQ(cache.rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(cache.rows[i].dm, rows[i].dm);
        EXPECT_EQ(cache.rows[i].mc, rows[i].mc);
        EXPECT_EQ(cache.rows[i].p, rows[i].p);
        EXPECT_EQ(cache.rows[i].yc, rows[i].yc);
        EXPECT_EQ(cache.rows[i].pc, rows[i].pc);
        EXPECT_EQ(cache.rows[i].v, rows[i].v);
        EXPECT_EQ(cache.rows[i].cje, rows[i].cje);  // read back as the very same double
    }
}

// Builds 5500 rows from a fixed seed: arbitrary doubles, two-decimal prices, negative percentages
// and large whole volumes. Every field must read back bit-equal.
TEST(FullQuotesFile, EveryPriceReadsBackAsTheSameDouble) {
    ScratchDir dir;
    std::mt19937_64 random(20240506);
    std::uniform_real_distribution<double> price(0.001, 5000.0);
    std::uniform_real_distribution<double> amount(0, 5e11);
    std::vector<FullQuote> rows(5500);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].dm = std::to_string(600000 + i);
        rows[i].p = price(random);
        rows[i].yc = std::round(price(random) * 100) / 100;
        rows[i].pc = price(random) / 100 - 25;
        rows[i].v = std::floor(amount(random) / 10);
        rows[i].cje = amount(random);
    }
    ASSERT_TRUE(WriteFileAtomically(dir.File("c.json"), SerializeFullQuotesCache(rows, 1000)));
    FullQuotesCache cache;
    LoadFullQuotesCache(cache, dir.File("c.json"), 2000);
    ASSERT_EQ(cache.rows.size(), rows.size());
    // Mismatching fields are counted so one assertion reports the total.
    size_t mismatches = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        mismatches += cache.rows[i].p != rows[i].p;
        mismatches += cache.rows[i].yc != rows[i].yc;
        mismatches += cache.rows[i].pc != rows[i].pc;
        mismatches += cache.rows[i].v != rows[i].v;
        mismatches += cache.rows[i].cje != rows[i].cje;
    }
    EXPECT_EQ(mismatches, 0u);
}

// Unreadable files, or a root that is not an object, leave no rows and stamp 0. A stamp that is
// not an in-range integer, or that lies after now (2000), becomes 0 while the rows still load. A
// valid stamp with non-array data keeps the stamp and loads no rows.
TEST(FullQuotesFile, UnusableFilesAndStampsAreIgnored) {
    ScratchDir dir;
    const std::string good = SerializeFullQuotesCache(Rows({"600000", "000001"}), 1000);
    struct Case {
        const char* name;
        std::string text;
        int64_t fetchedAt;
        size_t rows;
    };
    const Case cases[] = {
        {"cut off", good.substr(0, good.size() / 2), 0, 0},
        {"garbage", "\x01\x02 not json", 0, 0},
        {"empty", "", 0, 0},
        {"array root", "[1,2]", 0, 0},
        {"float stamp", R"({"ts":1.7e9,"data":[{"dm":"1"}]})", 0, 1},
        {"text stamp", R"({"ts":"1000","data":[{"dm":"1"}]})", 0, 1},
        {"stamp beyond int64", R"({"ts":18446744073709551615,"data":[{"dm":"1"}]})", 0, 1},
        // A file from the future cannot tell how old it is: its rows serve as fallback only.
        {"future stamp", R"({"ts":5000,"data":[{"dm":"1"}]})", 0, 1},
        {"stamp only", R"({"ts":1000,"data":{}})", 1000, 0},
    };
    // Each case overwrites the same file and loads it into a fresh cache.
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFileAtomically(dir.File("c.json"), c.text));
        FullQuotesCache cache;
        LoadFullQuotesCache(cache, dir.File("c.json"), 2000);
        EXPECT_EQ(cache.fetchedAt, c.fetchedAt) << c.name;
        EXPECT_EQ(cache.rows.size(), c.rows) << c.name;
    }
    FullQuotesCache missing;
    LoadFullQuotesCache(missing, dir.File("absent.json"), 2000);
    // A missing file and an empty path both load nothing.
    LoadFullQuotesCache(missing, "", 2000);
    EXPECT_TRUE(missing.rows.empty());
}

// Fresh needs the first argument true, a stamp above zero, and now minus stamp below 60 seconds; a
// now earlier than the stamp also counts as fresh.
TEST(FullQuotesCacheFreshness, UnderOneMinuteSinceTheRequestStarted) {
    // 1059 - 1000 = 59 is fresh; 1060 gives 60 and is stale.
    EXPECT_TRUE(IsFullQuotesCacheFresh(true, 1000, 1059));
    EXPECT_FALSE(IsFullQuotesCacheFresh(true, 1000, 1060));
    EXPECT_TRUE(IsFullQuotesCacheFresh(true, 1000, 1030));
    EXPECT_TRUE(IsFullQuotesCacheFresh(true, 1000, 1000 - 3600));  // clock set back
    EXPECT_FALSE(IsFullQuotesCacheFresh(false, 1000, 1001));
    // A stamp of 0 is never fresh.
    EXPECT_FALSE(IsFullQuotesCacheFresh(true, 0, 30));
}

// A reply with usable rows replaces the cache rows and stamp and rewrites the file, even with a
// non-zero code such as 5. The callback runs without the lock held.
TEST(ParseFullQuotes, NewRowsReplaceCacheAndFile) {
    ScratchDir dir;
    FullQuotesCache cache;
    cache.rows = Rows({"old"});
    cache.fetchedAt = 10;
    Delivery d;
    ParseFullQuotes(Reply(R"({"code":5,"msg":"partial","data":[{"dm":"600000","p":100},{"mc":"no code"}]})"), cache,
                    RequestInto(d, cache, 1234, dir.File("full_quotes_cache.json")));
    EXPECT_EQ(d.calls, 1);
    EXPECT_EQ(d.error, "");
    EXPECT_FALSE(d.lockHeld);
    ASSERT_EQ(d.rows.size(), 1u);
    EXPECT_EQ(d.rows[0].dm, "600000");
    EXPECT_EQ(cache.fetchedAt, 1234);
    ASSERT_EQ(cache.rows.size(), 1u);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(dir.File("full_quotes_cache.json"), text));
    // The file holds only the kept row, stamped with requestStartedAt (1234), not with the old
    // stamp 10.
    EXPECT_EQ(text, R"({"ts":1234,"data":[{"dm":"600000","p":100.0,"yc":0.0,"pc":0.0,"v":0.0,"cje":0.0}]})");

    // Without a data folder the rows still serve from memory.
    Delivery memoryOnly;
    // These rows come under a "list" key rather than "data".
    ParseFullQuotes(Reply(R"({"list":[{"dm":"000001"}]})"), cache, RequestInto(memoryOnly, cache, 1300));
    EXPECT_EQ(memoryOnly.rows.size(), 1u);
    EXPECT_EQ(cache.rows[0].dm, "000001");
}

// Every failure kind is tried twice: transport error, HTTP 502, non-array data, an empty array, a
// non-zero code with no rows, and an array with no valid row. A cache with rows delivers them with
// no error; an empty one delivers the failure's own error.
TEST(ParseFullQuotes, FailedRepliesFallBackToCachedRows) {
    struct Case {
        ApiResponse response;
        const char* errorWhenEmpty;
    };
    const Case cases[] = {
        {TransportFailure("连接服务器失败"), "连接服务器失败"},
        {Reply(502, "<html>"), "服务器暂不可用"},
        {Reply(R"({"code":0,"data":{}})"), "Invalid response"},
        {Reply(R"({"code":0,"data":[]})"), "Empty response"},
        {Reply(R"({"code":1,"msg":"限流","data":[]})"), "限流"},
        {Reply(R"([{"dm":600000},{"p":1}])"), "Empty response"},
    };
    for (const auto& c : cases) {
        FullQuotesCache cache;
        cache.rows = Rows({"600000", "000001"});
        cache.fetchedAt = 10;
        Delivery withRows;
        ParseFullQuotes(c.response, cache, RequestInto(withRows, cache, 99));
        EXPECT_EQ(withRows.calls, 1);
        EXPECT_EQ(withRows.error, "") << c.response.raw;
        EXPECT_EQ(withRows.rows.size(), 2u);
        EXPECT_TRUE(withRows.lockHeld);  // the cache's own rows are handed over under the lock
        EXPECT_EQ(cache.fetchedAt, 10);  // a failed reply changes nothing

        FullQuotesCache empty;
        Delivery withoutRows;
        ParseFullQuotes(c.response, empty, RequestInto(withoutRows, empty, 99));
        EXPECT_EQ(withoutRows.calls, 1);
        EXPECT_EQ(withoutRows.error, c.errorWhenEmpty) << c.response.raw;
        EXPECT_TRUE(withoutRows.rows.empty());
        // With no cached rows the error is delivered without the lock held.
        EXPECT_FALSE(withoutRows.lockHeld);
    }
}

// Eight threads each feed their own 3000-row reply ten times into one cache and one file.
// Afterwards the file must hold exactly one writer's rows, with the same stamp and first row as
// memory.
TEST(ParseFullQuotes, ConcurrentRepliesNeverMixTheirFileText) {
    ScratchDir dir;
    const std::string path = dir.File("full_quotes_cache.json");
    FullQuotesCache cache;
    constexpr int kWriters = 8;
    constexpr int kRounds = 10;
    // Each writer's snapshot is large enough that unserialised writes would interleave.
    std::vector<std::string> bodies;
    for (int w = 0; w < kWriters; ++w) {
        std::string body = "[";
        for (int i = 0; i < 3000; ++i) {
            if (i) body += ",";
            // Each row's dm is "W<writer>-<index>", so the text before '-' names the writer.
            body += R"({"dm":"W)" + std::to_string(w) + "-" + std::to_string(i) + R"(","p":)" + std::to_string(w) + "}";
        }
        bodies.push_back(body + "]");
    }
    std::vector<ApiResponse> replies;
    for (const auto& b : bodies) replies.push_back(Reply(b));

    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            while (!go.load()) std::this_thread::yield();
            for (int r = 0; r < kRounds; ++r) {
                FullQuotesRequest request;
                // Writer w stamps 1000 + w, so the stamp tells which writer wrote last.
                request.requestStartedAt = 1000 + w;
                request.cachePath = path;
                request.callback = [](const std::vector<FullQuote>&, const std::string&) {};
                ParseFullQuotes(replies[static_cast<size_t>(w)], cache, request);
            }
        });
    }
    go = true;
    for (auto& t : threads) t.join();

    FullQuotesCache reloaded;
    // Now (5000) is after every stamp, so the loaded stamp is kept.
    LoadFullQuotesCache(reloaded, path, 5000);
    ASSERT_EQ(reloaded.rows.size(), 3000u);
    // One writer's snapshot, whole, and the same one the memory holds.
    const std::string writer = reloaded.rows[0].dm.substr(0, reloaded.rows[0].dm.find('-'));
    for (const auto& row : reloaded.rows) ASSERT_EQ(row.dm.substr(0, row.dm.find('-')), writer);
    // Equal stamps in file and memory show both came from the same final write.
    EXPECT_EQ(reloaded.fetchedAt, cache.fetchedAt);
    EXPECT_EQ(reloaded.rows[0].dm, cache.rows[0].dm);
}

// The path embeds the default key; a configured key replaces it, percent-encoded (space to %20).
TEST(FullQuotesRequestPath, CarriesTheAccessKeySetting) {
    EXPECT_EQ(FullQuotesRequestPath(), "/cw?key=kx68136813");
    ScopedConfig key("snapshot_access_key", "ab 12");
    EXPECT_EQ(FullQuotesRequestPath(), "/cw?key=ab%2012");
}

}  // namespace
