/*
 * Tests the HTTP client against local test servers: how the header block is built rule by rule,
 * how the verb and body are chosen, how status, compressed and raw bodies and redirects come back,
 * and how every transport failure, cut body, deadline and size cap ends as an error text with
 * status 0 and an empty body. Most tests use a LoopbackServer that replays scripted replies keyed
 * by method and path and records each request, so a test can check what actually went over the
 * wire. ScopedHttpLimits and ScopedTrustedCa change the deadline, body cap or trusted CAs for the
 * scope of one test. The concurrency tests run many exchanges on separate threads and sample the
 * process heap while they run.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <thread>
#include <vector>
#include <string>

#include "platform/http.h"
#include "support/loopback_server.h"
#include "support/scoped_http_limits.h"

using namespace std::chrono_literals;

namespace {

const std::string kJsonOk = R"({"code":0,"msg":"ok"})";

// The output is the same for the same seed, so a large body can be compared byte for byte. gen() &
// 0xFF takes the low byte of each 32-bit draw.
std::string PseudoRandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

}  // namespace

// --- Header block -------------------------------------------------------------------------------------

struct HeaderCase {
    const char* name;
    std::string block;
    bool withBody;
    std::string expectedBlock;
};

class HeaderBlockTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderBlockTest, BuildsTheBlockTheRulesAsk) {
    const auto& c = GetParam();
    EXPECT_EQ(BuildHttpHeaderBlock(c.block, c.withBody), c.expectedBlock);
}

// Each case pins one rule. An empty block gets User-Agent and Accept with a trailing line break. A
// block given with a body and no Content-Type gets the form type put in front. Header names are
// matched case-sensitively, so lower-case lines count for nothing. A caller's own User-Agent
// suppresses both defaults. A non-empty block is joined to the defaults with one CRLF, so a block
// that already ends in CRLF leaves an empty line.
INSTANTIATE_TEST_SUITE_P(
    Rules, HeaderBlockTest,
    ::testing::Values(
        HeaderCase{"empty_gets_default", "", false, "User-Agent: Mozilla/5.0\r\nAccept: */*\r\n"},
        HeaderCase{"empty_with_body_gets_form_type_in_front", "", true,
                   "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: Mozilla/5.0\r\nAccept: */*\r\n"},
        HeaderCase{"lower_case_user_agent_not_recognised", "user-agent: Custom/2", false,
                   "user-agent: Custom/2\r\nUser-Agent: Mozilla/5.0\r\nAccept: */*"},
        HeaderCase{"json_and_authorization_nothing_in_front", "Content-Type: application/json\r\nAuthorization: Bearer t1",
                   true, "Content-Type: application/json\r\nAuthorization: Bearer t1\r\nUser-Agent: Mozilla/5.0\r\nAccept: */*"},
        HeaderCase{"referrer_with_trailing_break_leaves_empty_line", "Referer: https://ref.example/\r\n", false,
                   "Referer: https://ref.example/\r\n\r\nUser-Agent: Mozilla/5.0\r\nAccept: */*"},
        HeaderCase{"own_user_agent_kept_as_is", "User-Agent: Own/1\r\n", false, "User-Agent: Own/1\r\n"},
        HeaderCase{"lower_case_content_type_not_recognised", "content-type: text/plain", true,
                   "Content-Type: application/x-www-form-urlencoded\r\ncontent-type: text/plain\r\nUser-Agent: "
                   "Mozilla/5.0\r\nAccept: */*"}),
    [](const auto& info) { return std::string(info.param.name); });

class HttpExchangeTest : public ::testing::Test {
protected:
    LoopbackServer server;
    // Each test gets a fresh server whose /echo route answers GET with kJsonOk; tests add their
    // own routes on top.
    void SetUp() override { server.Reply("GET", "/echo", {{200, kJsonOk}}); }
};

TEST_F(HttpExchangeTest, EmptyBlockSendsTheDefaultHeaders) {
    // No body pointer is given, so the request goes out as a GET with neither Content-Type nor
    // Content-Length.
    HttpResult r = HttpSimpleRequest(server.Url("/echo"));
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, kJsonOk);
    // .at(0) throws if nothing reached the server, instead of reading past the end of the recorded
    // list.
    auto req = server.Requests().at(0);
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.HeaderValues("User-Agent"), std::vector<std::string>{"Mozilla/5.0"});
    EXPECT_EQ(req.Header("Accept"), "*/*");
    EXPECT_FALSE(req.HasHeader("Content-Type"));
    EXPECT_FALSE(req.HasHeader("Content-Length"));
    EXPECT_EQ(req.body, "");
}

TEST_F(HttpExchangeTest, LowerCaseUserAgentLineGetsTheDefaultAppended) {
    HttpResult r = HttpRequestWithHeaders(server.Url("/echo"), nullptr, "user-agent: Custom/2");
    ASSERT_EQ(r.status, 200);
    auto req = server.Requests().at(0);
    // Both values arrive as separate lines, which shows the lower-case line was not taken as a
    // user agent and the default was still appended.
    EXPECT_EQ(req.HeaderValues("User-Agent"), (std::vector<std::string>{"Custom/2", "Mozilla/5.0"}));
    EXPECT_EQ(req.Header("Accept"), "*/*");
}

TEST_F(HttpExchangeTest, JsonBlockWithAuthorizationIsSentWithoutFormType) {
    server.Reply("POST", "/json", {{200, kJsonOk}});
    const std::string body = R"({"a":1})";
    // An empty verb with a body present gives POST, as checked below.
    HttpResult r = HttpRequest(server.Url("/json"), "", &body,
                               "Content-Type: application/json\r\nAuthorization: Bearer tok-1");
    ASSERT_EQ(r.status, 200);
    auto req = server.Requests().at(0);
    EXPECT_EQ(req.method, "POST");
    // Exactly one Content-Type arrives: the caller's JSON type is kept, and the form type is not
    // added in front of it.
    EXPECT_EQ(req.HeaderValues("Content-Type"), std::vector<std::string>{"application/json"});
    EXPECT_EQ(req.Header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(req.HeaderValues("User-Agent"), std::vector<std::string>{"Mozilla/5.0"});
    EXPECT_EQ(req.body, body);
}

TEST_F(HttpExchangeTest, ReferrerBlockEndingInLineBreakStillCarriesTheUserAgent) {
    // The block holds an empty line before the appended user agent; it must not end the request head.
    HttpResult r = HttpRequestWithHeaders(server.Url("/echo"), nullptr, "Referer: https://ref.example/\r\n");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.status, 200);
    auto req = server.Requests().at(0);
    EXPECT_EQ(req.Header("Referer"), "https://ref.example/");
    EXPECT_EQ(req.HeaderValues("User-Agent"), std::vector<std::string>{"Mozilla/5.0"});
    EXPECT_EQ(req.Header("Accept"), "*/*");
}

// --- Verb and body ------------------------------------------------------------------------------------

TEST_F(HttpExchangeTest, EmptyVerbWithEmptyGivenBodyIsAFormPost) {
    server.Reply("POST", "/form", {{200, kJsonOk}});
    // A pointer to an empty string still counts as a body: the verb becomes POST, the form type is
    // added and Content-Length is 0. Passing nullptr gives none of these.
    const std::string empty;
    HttpResult r = HttpSimpleRequest(server.Url("/form"), &empty);
    ASSERT_EQ(r.status, 200);
    auto req = server.Requests().at(0);
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.Header("Content-Length"), "0");
    EXPECT_EQ(req.HeaderValues("Content-Type"), std::vector<std::string>{"application/x-www-form-urlencoded"});
    EXPECT_EQ(req.body, "");
}

TEST_F(HttpExchangeTest, ChosenVerbsAreSentWithTheirBodies) {
    struct VerbCase {
        std::string verb;
        std::optional<std::string> body;
    };
    const std::vector<VerbCase> cases = {
        {"PUT", std::string("name=%E4%B8%AD&x=1")},
        {"DELETE", std::nullopt},
        {"GET", std::nullopt},
        {"POST", std::string(R"({"k":"v"})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb);
        // Cleared on each pass so that .at(0) below reads this verb's request, not the one from an
        // earlier case.
        server.ClearRequests();
        server.Reply(c.verb, "/verb", {{200, kJsonOk}});
        // &*c.body points into the cases vector, which outlives the call. A case without a body
        // passes nullptr.
        HttpResult r = HttpRequest(server.Url("/verb?id=7"), c.verb, c.body ? &*c.body : nullptr, "");
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.status, 200);
        auto req = server.Requests().at(0);
        EXPECT_EQ(req.method, c.verb);
        EXPECT_EQ(req.query, "id=7");
        EXPECT_EQ(req.body, c.body.value_or(""));
        // Content-Type is added only when a body is given, whatever the verb.
        EXPECT_EQ(req.HasHeader("Content-Type"), c.body.has_value());
    }
}

TEST_F(HttpExchangeTest, LargePostBodyArrivesWholeWithoutExpectContinue) {
    server.Reply("POST", "/big", {{200, kJsonOk}});
    const std::string body = PseudoRandomBytes(3 * 1024 * 1024, 7);
    HttpResult r = HttpRequest(server.Url("/big"), "", &body, "Content-Type: application/octet-stream");
    ASSERT_EQ(r.status, 200);
    auto req = server.Requests().at(0);
    // No Expect header is sent, so the 3 MB body goes out without waiting for an interim 100
    // Continue.
    EXPECT_FALSE(req.HasHeader("Expect"));
    // EXPECT_TRUE is used instead of EXPECT_EQ so that a failure prints the size rather than
    // megabytes of bytes.
    EXPECT_TRUE(req.body == body) << "body of " << req.body.size() << " bytes differs";
}

TEST_F(HttpExchangeTest, EncodedQueryIsSentUnchanged) {
    HttpResult r = HttpSimpleRequest(server.Url("/echo?name=%E4%B8%AD%E6%96%87&list=sh600000,sz000001"));
    ASSERT_EQ(r.status, 200);
    auto req = server.Requests().at(0);
    // The query reaches the server exactly as written; only the server's Param decodes the percent
    // escapes.
    EXPECT_EQ(req.query, "name=%E4%B8%AD%E6%96%87&list=sh600000,sz000001");
    EXPECT_EQ(req.Param("name"), "中文");
}

// --- Replies ------------------------------------------------------------------------------------------

TEST_F(HttpExchangeTest, ErrorStatusesAreRepliesNotFailures) {
    const std::string html = "<html><body>Not here</body></html>";
    server.Reply("GET", "/missing", {{404, html, "text/html"}});
    server.Reply("GET", "/broken", {{500, R"({"code":500,"msg":"boom"})"}});
    HttpResult r = HttpSimpleRequest(server.Url("/missing"));
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, html);
    // 4xx and 5xx replies come back in status and body with an empty error; only transport
    // failures set the error text.
    EXPECT_EQ(r.error, "");
    r = HttpSimpleRequest(server.Url("/broken"));
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, R"({"code":500,"msg":"boom"})");
    EXPECT_EQ(r.error, "");
}

TEST_F(HttpExchangeTest, CompressedBodiesAreDecoded) {
    // The long run of one byte and the multibyte tail check that both encodings inflate back to
    // the exact original bytes.
    const std::string text = std::string(R"({"code":0,"data":")") + std::string(20000, 'x') + "中文\"}";
    server.Reply("GET", "/gzip", {ScriptedReply(200, text).Gzip()});
    server.Reply("GET", "/deflate", {ScriptedReply(200, text).Deflate()});
    for (const char* path : {"/gzip", "/deflate"}) {
        SCOPED_TRACE(path);
        HttpResult r = HttpSimpleRequest(server.Url(path));
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, text);
    }
    // Only the first request is inspected: the client offers gzip in Accept-Encoding.
    EXPECT_NE(server.Requests().at(0).Header("Accept-Encoding").find("gzip"), std::string::npos);
}

TEST_F(HttpExchangeTest, RawBytesArriveUnchanged) {
    // "浦发银行" in GBK, as the plain-text quote services send it.
    const std::string gbk = "var hq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0,9.80\";\n";
    server.Reply("GET", "/list=sh600000", {{200, gbk, "text/plain; charset=GBK"}});
    HttpResult r = HttpSimpleRequest(server.Url("/list=sh600000"));
    EXPECT_EQ(r.status, 200);
    // The GBK bytes come back as received; the charset in the Content-Type does not trigger any
    // conversion.
    EXPECT_EQ(r.body, gbk);
}

TEST_F(HttpExchangeTest, BodyThatEndsEarlyFailsTheExchange) {
    // The length is announced, a third of it arrives, then the connection closes: part of a list must
    // never pass for the whole of it.
    const std::string body = PseudoRandomBytes(300000, 3);
    server.Reply("GET", "/cut", {ScriptedReply(200, body, "application/octet-stream").DropAfter(100000)});
    // The second route cuts a gzip stream after 100 bytes, so the body ends in the middle of
    // compressed data.
    server.Reply("GET", "/cut-gzip", {ScriptedReply(200, std::string(400000, 'a')).Gzip().DropAfter(100)});
    for (const char* path : {"/cut", "/cut-gzip"}) {
        SCOPED_TRACE(path);
        HttpResult r = HttpSimpleRequest(server.Url(path));
        EXPECT_EQ(r.error, kHttpErrSend);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.body, "");
        // limitReached stays false because a body that ends early is a transport failure, not a
        // hit on the deadline or the cap.
        EXPECT_FALSE(r.limitReached);
    }
}

TEST_F(HttpExchangeTest, DrippingServerIsCutOffAtTheDeadline) {
    // Deadline of 1500 ms; the body cap keeps its normal value.
    ScopedHttpLimits limits(1500, kHttpMaxBodyBytes);
    // Two bytes every 400 ms keeps the low-speed guard content for ever; only the deadline ends it.
    server.Reply("GET", "/drip", {ScriptedReply(200, std::string(4000, 'x')).Drip(2, 400ms)});
    const auto start = std::chrono::steady_clock::now();
    HttpResult r = HttpSimpleRequest(server.Url("/drip"));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.error, kHttpErrSend);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
    EXPECT_TRUE(r.limitReached);
    // The time must be at least the deadline, less 100 ms of slack, and far below the drip's full
    // run: 4000 bytes at 2 per 400 ms would take 800 s.
    EXPECT_GE(took, 1400ms);
    EXPECT_LT(took, 6s);
}

TEST_F(HttpExchangeTest, BodiesPastTheCapFailWithoutBeingKept) {
    // Normal deadline, with the body cap lowered to 4 MB.
    ScopedHttpLimits limits(kHttpDeadlineMs, 4u * 1024 * 1024);
    // 32 MB of zeros inflate from a few dozen kilobytes: a small decompression bomb.
    const std::string zeros(32u * 1024 * 1024, '\0');
    server.Reply("GET", "/bomb", {ScriptedReply(200, zeros, "application/json").Gzip()});
    server.Reply("GET", "/plain", {{200, std::string(5u * 1024 * 1024, 'p'), "text/plain"}});
    // Exactly 4 MB: a body equal to the cap is accepted, as checked after the loop.
    server.Reply("GET", "/at-cap", {{200, std::string(4u * 1024 * 1024, 'c'), "text/plain"}});
    // /bomb passes the cap only after inflating, and /plain passes it without any decoding. Both
    // fail with limitReached set and nothing kept.
    for (const char* path : {"/bomb", "/plain"}) {
        SCOPED_TRACE(path);
        HttpResult r = HttpSimpleRequest(server.Url(path));
        EXPECT_EQ(r.error, kHttpErrSend);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.body, "");
        EXPECT_TRUE(r.limitReached);
    }
    HttpResult atCap = HttpSimpleRequest(server.Url("/at-cap"));
    EXPECT_EQ(atCap.error, "");
    EXPECT_EQ(atCap.body.size(), 4u * 1024 * 1024);
}

TEST_F(HttpExchangeTest, FiftyMegabyteBodyArrivesIntact) {
    // 50 MB of random bytes must pass under the normal cap and arrive intact.
    const std::string body = PseudoRandomBytes(50u * 1024 * 1024, 11);
    server.Reply("GET", "/huge", {{200, body, "application/octet-stream"}});
    HttpResult r = HttpSimpleRequest(server.Url("/huge"));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.status, 200);
    ASSERT_EQ(r.body.size(), body.size());
    EXPECT_TRUE(r.body == body);
}

TEST_F(HttpExchangeTest, RedirectIsFollowedToTheFinalReply) {
    // The 302 carries a relative Location, which the client resolves against the same server.
    server.Reply("GET", "/old", {ScriptedReply(302).Header("Location", "/new")});
    server.Reply("GET", "/new", {{200, kJsonOk}});
    HttpResult r = HttpSimpleRequest(server.Url("/old"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, kJsonOk);
}

// --- TLS ----------------------------------------------------------------------------------------------

TEST(HttpsExchange, TrustedTestCaGivesTheReply) {
    LoopbackServer server(LoopbackServer::Tls::Trusted);
    server.Reply("GET", "/healthz", {{200, kJsonOk}});
    // With the test CA trusted, the TLS exchange succeeds and the server records that the request
    // came over TLS.
    ScopedTrustedCa trust;
    HttpResult r = HttpSimpleRequest(server.Url("/healthz"));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, kJsonOk);
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_TRUE(server.Requests()[0].tls);
}

TEST(HttpsExchange, UnknownCertificateFailsLikeNoAnswer) {
    LoopbackServer untrusted(LoopbackServer::Tls::Untrusted);
    untrusted.Reply("GET", "/x", {{200, kJsonOk}});
    LoopbackServer trustedButNotConfigured(LoopbackServer::Tls::Trusted);
    trustedButNotConfigured.Reply("GET", "/x", {{200, kJsonOk}});
    {
        ScopedTrustedCa trust;
        HttpResult r = HttpSimpleRequest(untrusted.Url("/x"));
        EXPECT_EQ(r.error, kHttpErrSend);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.body, "");
    }
    {
        // The empty argument leaves the test CA out, so even the server with a trusted certificate
        // fails verification.
        ScopedTrustedCa systemOnly("");
        HttpResult r = HttpSimpleRequest(trustedButNotConfigured.Url("/x"));
        EXPECT_EQ(r.error, kHttpErrSend);
        EXPECT_EQ(r.status, 0);
    }
    // Neither server recorded a request: each handshake failed before any HTTP request was read.
    EXPECT_EQ(untrusted.RequestCount(), 0u);
    EXPECT_EQ(trustedButNotConfigured.RequestCount(), 0u);
}

TEST(HttpsExchange, PlainHttpServerIsNotSpokenToWithTls) {
    LoopbackServer plain;
    plain.Reply("GET", "/x", {{200, kJsonOk}});
    ScopedTrustedCa trust;
    // https to a plain HTTP port fails during the handshake and reports the send error.
    HttpResult r = HttpSimpleRequest("https://127.0.0.1:" + std::to_string(plain.port()) + "/x");
    EXPECT_EQ(r.error, kHttpErrSend);
    EXPECT_EQ(r.status, 0);
}

// --- Transport failures -------------------------------------------------------------------------------

TEST(HttpFailures, RefusedConnection) {
    HttpResult r = HttpSimpleRequest("http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/x");
    EXPECT_EQ(r.error, kHttpErrSend);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
}

TEST(HttpFailures, InvalidUrls) {
    // Each URL either lacks a scheme or host or uses a scheme other than http or https. Each must
    // fail with kHttpErrBadUrl, even with a body given.
    for (const char* url : {"", "127.0.0.1:8080/x", "//127.0.0.1/x", "ftp://127.0.0.1/x", "file:///etc/passwd",
                            "http://", "not a url", "gopher://127.0.0.1/"}) {
        SCOPED_TRACE(url);
        const std::string body = "x";
        HttpResult r = HttpRequest(url, "", &body, "");
        EXPECT_EQ(r.error, kHttpErrBadUrl);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.body, "");
    }
}

TEST(HttpFailures, InvalidTopLevelDomainFailsAtOnce) {
    auto start = std::chrono::steady_clock::now();
    // .invalid is a reserved top-level domain that never resolves, so the name lookup must fail in
    // under a second instead of waiting for a time-out.
    HttpResult r = HttpSimpleRequest("https://unconfigured.invalid:4403/api/stock/x");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(r.error, kHttpErrSend);
    EXPECT_EQ(r.status, 0);
}

TEST(HttpFailures, ServerThatHangsUpOrBabblesGivesTheSendText) {
    // One connection gets no bytes at all and the other gets a line that is not a status line;
    // both must map to kHttpErrSend.
    RawReplyServer server({"", "garbage that is no status line\r\n\r\n"});
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        HttpResult r = HttpSimpleRequest(server.base() + "/x");
        EXPECT_EQ(r.error, kHttpErrSend);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.body, "");
    }
    // Two connections show that each attempt really reached the server and that no retry was made.
    EXPECT_EQ(server.ConnectionCount(), 2u);
}

TEST(HttpFailures, ServerSilentAfterTheRequestIsGivenUpAfterTheTimeOut) {
    // No status line ever comes: the receive time-out ends the exchange, the worker is not held for ever.
    LoopbackServer server;
    // The 40 s delay is longer than the 30 s upper bound, so only the client's receive time-out
    // can end this exchange between 14 s and 30 s.
    server.Reply("GET", "/slow", {ScriptedReply(200, kJsonOk).Delay(40s)});
    auto start = std::chrono::steady_clock::now();
    HttpResult r = HttpSimpleRequest(server.Url("/slow"));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.error, kHttpErrSend);
    EXPECT_EQ(r.status, 0);
    EXPECT_GE(took, 14s);
    EXPECT_LT(took, 30s);
}

namespace {
// Bytes the process's heap hands out now (small blocks and mapped large ones).
size_t HeapInUse() {
    // In glibc's mallinfo2, uordblks counts bytes in use in the heap arenas and hblkhd counts
    // bytes in blocks mapped on their own.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
}  // namespace

// Eight decompression bombs at once: each fails, and the heap they take together, sampled while they
// inflate, stays under 200 MB although each alone may grow to the cap of one exchange.
TEST(HttpConcurrency, EightDecompressionBombsAtOnceStayUnder200Megabytes) {
    LoopbackServer server;
    // 100 MB of zeros, sent as about 100 KB of gzip.
    server.Reply("GET", "/bomb", {ScriptedReply(200, GzipBytes(std::string(100u << 20, '\0')))
                                      .Header("Content-Encoding", "gzip")});
    const size_t baseline = HeapInUse();
    std::atomic<bool> done{false};
    // The sampler thread writes peak, and the test reads it only after sampler.join(), which
    // orders the two.
    size_t peak = baseline;
    std::thread sampler([&] {
        while (!done.load()) {
            peak = std::max(peak, HeapInUse());
            std::this_thread::sleep_for(1ms);
        }
    });
    std::vector<HttpResult> results(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own element of results, and all threads are joined before any
    // result is read.
    for (auto& result : results) threads.emplace_back([&] { result = HttpSimpleRequest(server.Url("/bomb")); });
    for (auto& t : threads) t.join();
    done = true;
    sampler.join();
    for (const HttpResult& r : results) {
        EXPECT_EQ(r.error, kHttpErrSend);
        EXPECT_EQ(r.body, "");
        EXPECT_TRUE(r.limitReached);
    }
    // Eight bombs of 100 MB would take 800 MB if inflated in full, so a rise below 200 MB shows
    // the cap stopped each one early.
    EXPECT_LT(peak - baseline, 200u << 20) << "peak " << (peak - baseline) / (1u << 20) << " MB";

    // What the bombs held is free again: a reply near the cap of one exchange arrives whole.
    server.Reply("GET", "/large", {{200, std::string(60u << 20, 'p'), "text/plain"}});
    HttpResult large = HttpSimpleRequest(server.Url("/large"));
    EXPECT_EQ(large.error, "");
    EXPECT_EQ(large.body.size(), 60u << 20);
}

TEST(HttpConcurrency, ParallelExchangesEachGetTheirOwnReply) {
    LoopbackServer server;
    // Any route without a script gets a reply naming its own target, so each thread can check it
    // received its own reply and not another's.
    server.HandleOthers([](const RecordedRequest& r) { return ScriptedReply(200, "reply to " + r.target, "text/plain"); });
    std::vector<std::thread> threads;
    std::vector<HttpResult> results(24);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = HttpSimpleRequest(server.Url("/n/" + std::to_string(i))); });
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].status, 200);
        EXPECT_EQ(results[i].body, "reply to /n/" + std::to_string(i));
    }
}
