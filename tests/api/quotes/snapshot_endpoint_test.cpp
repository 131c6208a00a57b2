// FetchFullQuotes with the process-wide cache and its file, against a loopback API server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "api/quotes/snapshot_cache.h"
#include "core/atomic_file.h"
#include "endpoint_fixture.h"

using namespace quotetest;

namespace {

// Wall-clock seconds since the epoch, the same scale as the cache stamps.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Two-row snapshot reply with code 0.
const char* kSnapshot = R"({"code":0,"data":[{"dm":"600000","mc":"浦发银行","p":10.5,"yc":10.4,"pc":0.96,"v":123456,
    "cje":1296288},{"dm":"000001","mc":"平安银行","p":10,"yc":10,"pc":0,"v":1,"cje":10}]})";

class SnapshotTest : public QuoteEndpointTest {
protected:
    // Each test starts with an empty process-wide cache and no cache file, and the destructor
    // restores that, so no state carries between tests.
    SnapshotTest() {
        ResetFullQuotesCache();
        path = FullQuotesCachePath();
        std::remove(path.c_str());
    }
    ~SnapshotTest() override {
        ResetFullQuotesCache();
        std::remove(path.c_str());
    }
    // Writes a one-row cache file with the given stamp, so a test controls its age.
    void WriteCache(int64_t stamp, const char* code) {
        std::vector<FullQuote> rows(1);
        rows[0].dm = code;
        rows[0].p = 9.99;
        ASSERT_TRUE(WriteFileAtomically(path, SerializeFullQuotesCache(rows, stamp)));
    }
    // With expectImmediate the callback must already have run when FetchFullQuotes returns;
    // otherwise this waits for one delivery.
    Delivered<std::vector<FullQuote>> Fetch(bool expectImmediate) {
        Collector<std::vector<FullQuote>> c;
        client.FetchFullQuotes(c.Callback());
        return expectImmediate ? c.Immediate() : c.One();
    }
    ScopedDocumentsDir documents;  // before `path`, which lies inside it
    // Location of the cache file, taken from FullQuotesCachePath inside the scoped documents
    // folder.
    std::string path;
};

// The first fetch downloads on a worker thread. The second, within a minute, is answered on the
// calling thread without a request. After a reset, the file answers the first call.
TEST_F(SnapshotTest, DownloadThenAnswersFromMemoryAndFile) {
    ASSERT_FALSE(path.empty());
    api.Reply("GET", "/cw", {{200, kSnapshot}});
    const int64_t before = Now();
    auto first = Fetch(false);
    EXPECT_EQ(first.error, "");
    ASSERT_EQ(first.value.size(), 2u);
    EXPECT_EQ(first.value[0].mc, "浦发银行");
    EXPECT_NE(first.thread, std::this_thread::get_id());
    EXPECT_EQ(Targets(), std::vector<std::string>{"api GET /cw?key=kx68136813"});

    // Fresh: answered on this thread before the call returns, without a request.
    auto second = Fetch(true);
    EXPECT_EQ(second.thread, std::this_thread::get_id());
    EXPECT_EQ(second.value.size(), 2u);
    EXPECT_EQ(api.RequestCount(), 1u);

    // The file survives a restart and answers the first call of the next process.
    FullQuotesCache fromFile;
    LoadFullQuotesCache(fromFile, path, Now());
    // The file's stamp is no earlier than the time just before the request started.
    EXPECT_GE(fromFile.fetchedAt, before);
    EXPECT_EQ(fromFile.rows.size(), 2u);
    ResetFullQuotesCache();
    auto afterRestart = Fetch(true);
    EXPECT_EQ(afterRestart.value.size(), 2u);
    EXPECT_EQ(afterRestart.value[1].dm, "000001");
    EXPECT_EQ(api.RequestCount(), 1u);
}

TEST_F(SnapshotTest, StaleFileAsksAndFallsBackToItsRows) {
    // 120 seconds exceeds the one-minute freshness, so a request is made. The 503 then falls back
    // to the file's row with no error.
    WriteCache(Now() - 120, "OLD");
    api.Reply("GET", "/cw", {{503, "<html>busy</html>", "text/html"}});
    auto d = Fetch(false);
    EXPECT_EQ(d.error, "");
    ASSERT_EQ(d.value.size(), 1u);
    EXPECT_EQ(d.value[0].dm, "OLD");
    EXPECT_EQ(api.RequestCount(), 2u);  // the generic GET tries twice

    // A good reply replaces rows and file.
    api.Reply("GET", "/cw", {{200, kSnapshot}});
    EXPECT_EQ(Fetch(false).value.size(), 2u);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_NE(text.find("浦发银行"), std::string::npos);
}

TEST_F(SnapshotTest, RecentFileAnswersWithoutARequest) {
    // A file 30 seconds old is fresh, so it answers at once.
    WriteCache(Now() - 30, "RECENT");
    auto d = Fetch(true);
    ASSERT_EQ(d.value.size(), 1u);
    EXPECT_EQ(d.value[0].dm, "RECENT");
    EXPECT_EQ(api.RequestCount(), 0u);
}

TEST_F(SnapshotTest, FileFromTheFutureIsStale) {
    // A stamp an hour ahead counts as stale, so exactly one request is made.
    WriteCache(Now() + 3600, "FUTURE");
    api.Reply("GET", "/cw", {{200, kSnapshot}});
    auto d = Fetch(false);
    EXPECT_EQ(d.value.size(), 2u);
    EXPECT_EQ(api.RequestCount(), 1u);
}

TEST_F(SnapshotTest, CorruptFileIsIgnored) {
    // The truncated file gives no rows, so an empty reply reports "Empty response" and a non-zero
    // code reports its msg.
    ASSERT_TRUE(WriteFileAtomically(path, R"({"ts":)" + std::to_string(Now()) + R"(,"data":[{"dm":"6000)"));
    api.Reply("GET", "/cw", {{200, R"({"code":0,"data":[]})"}});
    auto d = Fetch(false);
    EXPECT_EQ(d.error, "Empty response");
    EXPECT_TRUE(d.value.empty());

    api.Reply("GET", "/cw", {{200, R"({"code":7,"msg":"密钥无效"})"}});
    EXPECT_EQ(Fetch(false).error, "密钥无效");
}

TEST_F(SnapshotTest, AccessKeyIsASetting) {
    ScopedConfig key("snapshot_access_key", "zz00000001");
    api.Reply("GET", "/cw", {{200, kSnapshot}});
    Fetch(false);
    // The configured key appears verbatim in the request target.
    EXPECT_EQ(api.Requests().at(0).target, "/cw?key=zz00000001");
}

}  // namespace
