/*
 * Tests ApiClient's request runners against loopback servers that script replies per method and
 * path and record each request with its time, query and headers. The tests cover FetchJson's retry
 * and envelope reading, the authorized GET/POST/DELETE runners with their headers and code
 * normalisation, and FetchRawText. They also cover callbacks that throw, and the status listener
 * fed by exchanges and health checks. ScopedConfig points a service family at a loopback server.
 * Callbacks arrive on client tasks, so each test waits on an Inbox for a count of calls and then
 * checks that no further call comes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/api_client.h"
#include "core/endpoints.h"
#include "support/inbox.h"
#include "support/loopback_server.h"
#include "support/pool_blocker.h"
#include "support/time_budget.h"

using namespace std::chrono_literals;

namespace {

using StatusEvent = std::pair<bool, std::string>;
using TextReply = std::pair<std::string, std::string>;

// A client whose status listener records every call.
struct ListenedClient {
    // Members are destroyed in reverse order, so the client and its tasks go before the inbox the
    // listener writes to.
    Inbox<StatusEvent> statusCalls;  // declared first: it must outlive the client's draining tasks
    ApiClient client;
    // The listener captures `this`. The destructor clears it before either member is destroyed, so
    // no status report lands while the client winds down.
    ListenedClient() {
        client.SetStatusListener([this](bool online, const std::string& text) { statusCalls.Put({online, text}); });
    }
    ~ListenedClient() { client.SetStatusListener(nullptr); }
};

// Waits for one callback, then checks with a zero timeout that no second one is already queued.
ApiResponse FetchJsonAndWait(ApiClient& client, const std::string& url) {
    Inbox<ApiResponse> inbox;
    client.FetchJson(url, [&](const ApiResponse& r) { inbox.Put(r); });
    EXPECT_TRUE(inbox.WaitFor(1));
    // The client is still alive, so the callback runs exactly once.
    EXPECT_FALSE(inbox.WaitFor(2, 0ms));
    // A default response is returned when nothing arrived, so the caller's expectations fail
    // instead of At(0) reading out of range.
    return inbox.Count() ? inbox.At(0) : ApiResponse{};
}

// kOk is a successful envelope with code 0, a message and an array "data". Scripts use it as the
// reply a retry would reach.
const std::string kOk = R"({"code":0,"msg":"成功","data":[1,2]})";

}  // namespace

// --- FetchJson -----------------------------------------------------------------------------------------

class FetchJsonTest : public ::testing::Test {
protected:
    LoopbackServer server;
    ListenedClient c;
};

// One retry after a 503. The two requests are at least 390ms apart and carry the same query, and
// the delivered response comes from the 200's envelope: code 0 and its "msg". The client stays
// online throughout, so the listener is never called.
TEST_F(FetchJsonTest, ServerErrorIsRetriedOnceAfterThePause) {
    server.Reply("GET", "/q", {{503, "<html>busy</html>", "text/html"}, {200, kOk}});
    ApiResponse r = FetchJsonAndWait(c.client, server.Url("/q?code=600000"));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.message, "成功");
    EXPECT_EQ(r.raw, kOk);
    ASSERT_TRUE(r.json);
    auto requests = server.RequestsTo("/q");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_GE(requests[1].receivedAt - requests[0].receivedAt, 390ms);
    EXPECT_EQ(requests[1].query, "code=600000");
    EXPECT_EQ(c.statusCalls.Count(), 0u);  // online before and after
    EXPECT_TRUE(c.client.IsOnline());
}

// A 429 is retried once, and the second 429 is delivered with its own message. The scripted 200 is
// never requested. The listener gets one offline call with the delivered message.
TEST_F(FetchJsonTest, TooManyRequestsTwiceDeliversTheSecondReplyAndGoesOffline) {
    server.Reply("GET", "/q", {{429, R"({"code":429,"msg":"slow down 1"})"},
                               {429, R"({"code":429,"msg":"slow down 2"})"},
                               {200, kOk}});
    ApiResponse r = FetchJsonAndWait(c.client, server.Url("/q"));
    EXPECT_EQ(r.code, 429);
    EXPECT_EQ(r.message, "slow down 2");
    EXPECT_EQ(server.RequestCount(), 2u);
    ASSERT_EQ(c.statusCalls.Count(), 1u);
    EXPECT_EQ(c.statusCalls.At(0), StatusEvent(false, "slow down 2"));
    EXPECT_FALSE(c.client.IsOnline());
}

// For 401, 404 and 400 only one request is made. The code is the HTTP status even when the body
// lacks a code or is an array. `json` is still parsed, and no status change is reported.
TEST_F(FetchJsonTest, ClientErrorsAreNotRetried) {
    struct Case {
        int status;
        std::string body;
        int code;
    };
    for (const Case& k : {Case{401, R"({"code":401,"msg":"login"})", 401}, Case{404, R"({"error":"none"})", 404},
                          Case{400, R"([1])", 400}}) {
        SCOPED_TRACE(k.status);
        // Each case clears the record so that RequestCount counts only its own exchange.
        server.ClearRequests();
        server.Reply("GET", "/q", {{k.status, k.body}, {200, kOk}});
        ApiResponse r = FetchJsonAndWait(c.client, server.Url("/q"));
        EXPECT_EQ(r.code, k.code);
        EXPECT_TRUE(r.json);
        EXPECT_EQ(server.RequestCount(), 1u);
    }
    EXPECT_EQ(c.statusCalls.Count(), 0u);
}

// The byte order mark is skipped for parsing, so the envelope is read, but `raw` keeps the body
// exactly as sent.
TEST_F(FetchJsonTest, ByteOrderMarkIsSkippedButKeptInRaw) {
    const std::string body = "\xEF\xBB\xBF" + kOk;
    server.Reply("GET", "/q", {{200, body}});
    ApiResponse r = FetchJsonAndWait(c.client, server.Url("/q"));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.message, "成功");
    EXPECT_EQ(r.raw, body);
    ASSERT_TRUE(r.json);
    EXPECT_TRUE((*r.json)["data"].IsArray());
}

// A 200 carrying envelope code 500 is delivered once with code 500. The listener gets an offline
// call with the envelope's "msg".
TEST_F(FetchJsonTest, EnvelopeServerErrorInA200ReplyIsDeliveredAndReportedOffline) {
    server.Reply("GET", "/q", {{200, R"({"code":500,"msg":"数据源故障"})"}});
    ApiResponse r = FetchJsonAndWait(c.client, server.Url("/q"));
    EXPECT_EQ(r.code, 500);
    EXPECT_EQ(server.RequestCount(), 1u);  // the HTTP status decides the retry, not the envelope
    ASSERT_TRUE(c.statusCalls.WaitFor(1));
    EXPECT_EQ(c.statusCalls.At(0), StatusEvent(false, "数据源故障"));
}

// For bodies that are not JSON, the code is -1, `raw` keeps the body, `json` is null and the
// client goes offline. The 502 is retried (two requests) and reports kServerUnavailable. The 200s
// and the 404 get one request and kBadReplyFormat. Unlike a JSON 404, this 404 does not keep its
// status.
TEST_F(FetchJsonTest, BodiesThatAreNoJson) {
    struct Case {
        int status;
        std::string body;
        const char* message;
        size_t requests;
    };
    for (const Case& k : {Case{200, "<html>hello</html>", kBadReplyFormat, 1}, Case{200, "", kBadReplyFormat, 1},
                          Case{502, "Bad Gateway", kServerUnavailable, 2}, Case{404, "cb({\"code\":0})", kBadReplyFormat, 1}}) {
        SCOPED_TRACE(k.body);
        server.ClearRequests();
        // The content type is text/plain, so the outcome comes from the body and status rather
        // than the declared type.
        server.Reply("GET", "/q", {ScriptedReply(k.status, k.body, "text/plain")});
        ApiResponse r = FetchJsonAndWait(c.client, server.Url("/q"));
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.message, k.message);
        EXPECT_EQ(r.raw, k.body);
        EXPECT_FALSE(r.json);
        EXPECT_EQ(server.RequestCount(), k.requests);
        EXPECT_FALSE(c.client.IsOnline());
    }
}

// The server answers each connection with nothing. FetchJson retries once after the pause, takes
// at least 390ms, opens two connections and delivers code -1 with kHttpErrSend and an empty `raw`.
// The listener is told once.
TEST(FetchJson, TransportFailureTwiceGivesTheSendText) {
    ListenedClient c;
    RawReplyServer hangsUp({""});
    auto start = std::chrono::steady_clock::now();
    ApiResponse r = FetchJsonAndWait(c.client, hangsUp.base() + "/q");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 390ms);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.message, kHttpErrSend);
    EXPECT_EQ(r.raw, "");
    EXPECT_EQ(hangsUp.ConnectionCount(), 2u);
    ASSERT_EQ(c.statusCalls.Count(), 1u);
    EXPECT_EQ(c.statusCalls.At(0), StatusEvent(false, kHttpErrSend));

    // A refused connection is the same failure.
    r = FetchJsonAndWait(c.client, "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/q");
    // The refused connection gives the same (false, kHttpErrSend) pair, so the listener is not
    // called again.
    EXPECT_EQ(r.message, kHttpErrSend);
    EXPECT_EQ(c.statusCalls.Count(), 1u);  // same pair, no second call
}

// A TLS server signed by the test CA is trusted. StockApiUrl joins the kApi host with /api/stock/
// and the given path and query, and exactly that target is requested with the User-Agent header.
TEST(FetchJson, ServiceFamilyOverHttpsWithTheTestCa) {
    LoopbackServer server(LoopbackServer::Tls::Trusted);
    server.Reply("GET", "/api/stock/quote", {{200, kOk}});
    ScopedConfig cfg(service::kApi, server);
    ApiClient client;
    ApiResponse r = FetchJsonAndWait(client, client.StockApiUrl("quote?code=600000"));
    EXPECT_EQ(r.code, 0);
    auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].target, "/api/stock/quote?code=600000");
    EXPECT_EQ(reqs[0].Header("User-Agent"), "Mozilla/5.0");
}

// --- Authorized runners -------------------------------------------------------------------------------

class AuthorizedTest : public ::testing::Test {
protected:
    LoopbackServer server;
    ListenedClient c;

    // Dispatches by verb: GET and DELETE send BearerAuthHeader, and POST sends JsonAuthHeaders
    // with the body. An unknown verb calls nothing, and the wait then fails.
    ApiResponse Run(const std::string& verb, const std::string& path, const std::string& token,
                    const std::string& body = {}) {
        Inbox<ApiResponse> inbox;
        auto cb = [&](const ApiResponse& r) { inbox.Put(r); };
        if (verb == "GET") c.client.PostAuthorizedGet(server.Url(path), BearerAuthHeader(token), cb);
        if (verb == "DELETE") c.client.PostAuthorizedDelete(server.Url(path), BearerAuthHeader(token), cb);
        if (verb == "POST") c.client.PostAuthorizedPost(server.Url(path), body, JsonAuthHeaders(token), cb);
        EXPECT_TRUE(inbox.WaitFor(1));
        return inbox.Count() ? inbox.At(0) : ApiResponse{};
    }
};

// An empty token yields no Authorization line, and an empty string for the bearer builder. The
// JSON builder always has Content-Type and joins Authorization with CRLF.
TEST_F(AuthorizedTest, HeaderBuilders) {
    EXPECT_EQ(BearerAuthHeader(""), "");
    EXPECT_EQ(BearerAuthHeader("abc"), "Authorization: Bearer abc");
    EXPECT_EQ(JsonAuthHeaders(""), "Content-Type: application/json");
    EXPECT_EQ(JsonAuthHeaders("abc"), "Content-Type: application/json\r\nAuthorization: Bearer abc");
}

TEST_F(AuthorizedTest, PostWithEnvelopeZeroIsOkAndSendsExactlyTheJsonRequest) {
    server.Reply("POST", "/api/watch/add", {{200, R"({"code":0,"data":{"id":5}})"}});
    const std::string body = R"({"code":"600000","market":"sh","name":"浦发银行"})";
    ApiResponse r = Run("POST", "/api/watch/add", "tok-123", body);
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.message, "ok");
    auto req = server.Requests().at(0);
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.body, body);
    EXPECT_EQ(req.HeaderValues("Content-Type"), std::vector<std::string>{"application/json"});
    EXPECT_EQ(req.Header("Authorization"), "Bearer tok-123");
    EXPECT_EQ(req.HeaderValues("User-Agent"), std::vector<std::string>{"Mozilla/5.0"});
    EXPECT_EQ(req.Header("Accept"), "*/*");
    EXPECT_EQ(c.statusCalls.Count(), 0u);
}

// With an empty token no Authorization header is sent. A GET carries no Content-Type, and the
// message comes from the envelope's "msg".
TEST_F(AuthorizedTest, GetWithoutTokenSendsNoAuthorization) {
    server.Reply("GET", "/api/watch/list", {{200, R"({"code":0,"msg":"done","data":[]})"}});
    ApiResponse r = Run("GET", "/api/watch/list", "");
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.message, "done");
    auto req = server.Requests().at(0);
    EXPECT_EQ(req.method, "GET");
    EXPECT_FALSE(req.HasHeader("Authorization"));
    EXPECT_FALSE(req.HasHeader("Content-Type"));
    EXPECT_EQ(req.Header("User-Agent"), "Mozilla/5.0");
}

// DELETE sends the token and an empty body.
TEST_F(AuthorizedTest, DeleteCarriesTheTokenAndNoBody) {
    server.Reply("DELETE", "/api/watch/item/9", {{200, R"({"code":0})"}});
    ApiResponse r = Run("DELETE", "/api/watch/item/9", "t");
    EXPECT_EQ(r.code, 200);
    auto req = server.Requests().at(0);
    EXPECT_EQ(req.method, "DELETE");
    EXPECT_EQ(req.Header("Authorization"), "Bearer t");
    EXPECT_EQ(req.body, "");
}

// In these cases a nonzero envelope code under 2xx becomes 400 while the client stays online. An
// envelope code 0 under 2xx becomes 200. A 2xx reply that is not JSON gives 200 with
// kBadReplyFormat. 401 keeps its status and "msg". 503 becomes -1 with kServerUnavailable and goes
// offline. The scripted second reply proves no case is retried.
TEST_F(AuthorizedTest, CodesAreNormalisedAndNeverRetried) {
    struct Case {
        int status;
        std::string body;
        int code;
        std::string message;
        bool online;
    };
    const Case cases[] = {
        {200, R"({"code":1001,"msg":"密码错误"})", 400, "密码错误", true},
        {200, R"({"code":200,"msg":"x"})", 400, "x", true},
        {201, "created", 200, kBadReplyFormat, true},
        {401, R"({"msg":"expired"})", 401, "expired", true},
        {503, "down", -1, kServerUnavailable, false},
        // A code sent as text: under a 2xx status it is read as its integer; under an error status that
        // status decides and stays, so the server is reported down.
        {200, R"({"code":"0","msg":"m","data":[]})", 200, "m", true},
        {500, R"({"code":"500","msg":"m"})", 500, "m", false},
        {200, R"({"code":"500","msg":"m"})", 400, "m", true},
        {500, R"({"code":"0","msg":"m","data":[]})", 500, "m", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.body);
        server.ClearRequests();
        server.Reply("GET", "/a", {ScriptedReply(k.status, k.body), {200, R"({"code":0})"}});
        ApiResponse r = Run("GET", "/a", "t");
        EXPECT_EQ(r.code, k.code);
        EXPECT_EQ(r.message, k.message);
        EXPECT_EQ(server.RequestCount(), 1u);
        EXPECT_EQ(c.client.IsOnline(), k.online);
    }
}

// --- FetchRawText -------------------------------------------------------------------------------------

class RawTextTest : public ::testing::Test {
protected:
    LoopbackServer server;
    ListenedClient c;
    // Collects the text and error pair of one FetchRawText call, or an empty pair if none arrived.
    TextReply Fetch(const std::string& url) {
        Inbox<TextReply> inbox;
        c.client.FetchRawText(url, [&](const std::string& t, const std::string& e) { inbox.Put({t, e}); });
        EXPECT_TRUE(inbox.WaitFor(1));
        return inbox.Count() ? inbox.At(0) : TextReply{};
    }
};

// The body's bytes come back unchanged despite the non-UTF-8 charset. The Referer header is the
// site family's base plus "/", and the site itself receives no request.
TEST_F(RawTextTest, DeliversTheBodyWithBrowserHeadersAndTheReferrer) {
    LoopbackServer site(LoopbackServer::Tls::Trusted);
    ScopedConfig cfg(service::kSinaMarketSite, site);
    const std::string gbk = "var hq_str_sz000001=\"\xC6\xBD\xB0\xB2\xD2\xF8\xD0\xD0\";";
    server.Reply("GET", "/list=sz000001", {{200, gbk, "text/javascript; charset=GBK"}});
    TextReply r = Fetch(server.Url("/list=sz000001"));
    EXPECT_EQ(r, TextReply(gbk, ""));
    auto req = server.Requests().at(0);
    EXPECT_EQ(req.Header("Referer"), site.base() + "/");
    EXPECT_EQ(req.HeaderValues("User-Agent"), std::vector<std::string>{"Mozilla/5.0"});
    EXPECT_EQ(req.Header("Accept"), "*/*");
    EXPECT_EQ(site.RequestCount(), 0u);
}

// An empty 200 gives "Empty response" without a status change. 204 and 500 give "HTTP n" and go
// offline, and the 500 is not retried. A refused connection gives kHttpErrSend. The final 200
// brings the client back online as the fourth listener call: the 204, 500 and refused pairs came
// first.
TEST_F(RawTextTest, EmptyAndNon200Replies) {
    server.Reply("GET", "/empty", {{200, ""}});
    EXPECT_EQ(Fetch(server.Url("/empty")), TextReply("", "Empty response"));
    EXPECT_EQ(c.statusCalls.Count(), 0u);

    server.Reply("GET", "/nocontent", {{204}});
    EXPECT_EQ(Fetch(server.Url("/nocontent")), TextReply("", "HTTP 204"));
    ASSERT_EQ(c.statusCalls.Count(), 1u);
    EXPECT_EQ(c.statusCalls.At(0), StatusEvent(false, "HTTP 204"));

    server.Reply("GET", "/err", {{500, "text of an error", "text/plain"}});
    EXPECT_EQ(Fetch(server.Url("/err")), TextReply("", "HTTP 500"));
    EXPECT_EQ(server.RequestsTo("/err").size(), 1u);  // no retry

    EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/x"), TextReply("", kHttpErrSend));

    server.Reply("GET", "/back", {{200, "x"}});
    EXPECT_EQ(Fetch(server.Url("/back")), TextReply("x", ""));
    ASSERT_TRUE(c.statusCalls.WaitFor(4));
    EXPECT_EQ(c.statusCalls.At(3), StatusEvent(true, ""));
}

// --- Callbacks that throw ----------------------------------------------------------------------------

TEST(ThrowingCallbacks, AreCalledExactlyOnceAndTheStatusStaysTheExchanges) {
    LoopbackServer server;
    // Any path without a script is answered with the same 200 envelope.
    server.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, R"({"code":0})"); });

    {
        ListenedClient c;
        Inbox<ApiResponse> calls;
        // The callback throws after recording. It is still called only once, nothing arrives in
        // the next 300ms, and the successful exchange keeps the client online.
        c.client.FetchJson(server.Url("/j"), [&](const ApiResponse& r) {
            calls.Put(r);
            throw std::runtime_error("view bug");
        });
        ASSERT_TRUE(calls.WaitFor(1));
        EXPECT_EQ(calls.At(0).code, 0);
        EXPECT_FALSE(calls.WaitFor(2, 300ms));
        EXPECT_TRUE(c.client.IsOnline());
    }
    {
        ListenedClient c;
        Inbox<TextReply> calls;
        c.client.FetchRawText(server.Url("/t"), [&](const std::string& t, const std::string& e) {
            calls.Put({t, e});
            throw std::runtime_error("always");
        });
        ASSERT_TRUE(calls.WaitFor(1));
        EXPECT_EQ(calls.At(0), TextReply(R"({"code":0})", ""));
        EXPECT_FALSE(calls.WaitFor(2, 300ms));
        EXPECT_TRUE(c.client.IsOnline());
    }
    {
        ListenedClient c;
        Inbox<ApiResponse> calls;
        // An int is thrown rather than an exception class. The authorized runner still reports
        // code 200 once.
        c.client.PostAuthorizedPost(server.Url("/p"), "{}", JsonAuthHeaders("t"), [&](const ApiResponse& r) {
            calls.Put(r);
            throw 42;
        });
        ASSERT_TRUE(calls.WaitFor(1));
        EXPECT_EQ(calls.At(0).code, 200);
        EXPECT_FALSE(calls.WaitFor(2, 300ms));
    }
    {
        ListenedClient c;
        Inbox<bool> calls;
        // The "api" family points at the plain server, so the health check reaches /healthz there
        // and reports ok.
        ScopedConfig config("api", server);
        c.client.CheckServerHealth([&](bool ok, const std::string&) {
            calls.Put(ok);
            throw std::runtime_error("view bug");
        });
        ASSERT_TRUE(calls.WaitFor(1));
        EXPECT_TRUE(calls.At(0));
        EXPECT_FALSE(calls.WaitFor(2, 300ms));
    }
}

namespace {

// Converts to a callback of any signature that counts its calls and throws from every one.
struct ThrowingCallback {
    // The counter is shared, so every std::function made from this object counts into the same
    // place as the vector element that the test reads.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    // The conversion takes its parameter types from whatever std::function a member expects, so
    // one object serves every callback signature.
    template <class... Args>
    operator std::function<void(Args...)>() const {
        return [c = calls](Args...) {
            ++*c;
            throw std::runtime_error("view bug");
        };
    }
};

using MemberCall = std::function<void(ApiClient&, const ThrowingCallback&)>;

}  // namespace

// Every member of the client that takes a callback calls it exactly once, also when the callback
// throws: never a second time with the client failure.
TEST(ThrowingCallbacks, EveryMemberThatTakesACallbackCallsItOnce) {
    // Each member gets its own counting callback, and each must end with exactly one call even
    // though every call throws.
    LoopbackServer server;
    server.HandleOthers(
        [](const RecordedRequest&) { return ScriptedReply(200, R"({"code":0,"msg":"ok","data":[]})"); });
    // Every service family is pointed at the one server, so no member leaves the loopback host.
    ScopedConfig config;
    for (const std::string& family : ServiceFamilies()) config.Point(family, server);
    const StockItem stock{"浦发银行", "600000", "sh"};
    const std::string url = server.Url("/any");
    const std::string from = "2024-01-02", to = "2024-02-01", day = "2024-01-15";
    using T = const ThrowingCallback&;
    // Each entry pairs a printable name with a call, so a failed count names the member.
    const std::vector<std::pair<const char*, MemberCall>> members = {
        // The core runners.
        {"FetchJson", [&](ApiClient& c, T t) { c.FetchJson(url, t); }},
        {"FetchRawText", [&](ApiClient& c, T t) { c.FetchRawText(url, t); }},
        {"PostAuthorizedGet", [&](ApiClient& c, T t) { c.PostAuthorizedGet(url, BearerAuthHeader("t"), t); }},
        {"PostAuthorizedPost", [&](ApiClient& c, T t) { c.PostAuthorizedPost(url, "{}", JsonAuthHeaders("t"), t); }},
        {"PostAuthorizedDelete", [&](ApiClient& c, T t) { c.PostAuthorizedDelete(url, BearerAuthHeader("t"), t); }},
        {"CheckServerHealth", [](ApiClient& c, T t) { c.CheckServerHealth(t); }},
        // Quotes.
        {"FetchRealtimeQuote", [&](ApiClient& c, T t) { c.FetchRealtimeQuote(stock, t); }},
        {"FetchQuoteDetail", [&](ApiClient& c, T t) { c.FetchQuoteDetail(stock, t); }},
        {"FetchFiveLevelQuote", [&](ApiClient& c, T t) { c.FetchFiveLevelQuote(stock, t); }},
        {"FetchRealtimeKeyMetrics", [&](ApiClient& c, T t) { c.FetchRealtimeKeyMetrics(stock, t); }},
        {"FetchKeyMetricRows", [&](ApiClient& c, T t) { c.FetchKeyMetricRows(stock, t); }},
        {"FetchBatchQuotes", [](ApiClient& c, T t) { c.FetchBatchQuotes({"600000"}, "login", "device", t); }},
        {"FetchUsQuotes", [](ApiClient& c, T t) { c.FetchUsQuotes({"AAPL"}, t); }},
        {"FetchUsStockList", [](ApiClient& c, T t) { c.FetchUsStockList(t); }},
        {"FetchGlobalIndices", [](ApiClient& c, T t) { c.FetchGlobalIndices(t); }},
        {"FetchGlobalIndexLines", [](ApiClient& c, T t) { c.FetchGlobalIndexLines(t); }},
        {"FetchFullQuotes", [](ApiClient& c, T t) { c.FetchFullQuotes(t); }},
        {"FetchTickTrades", [&](ApiClient& c, T t) { c.FetchTickTrades(stock, 20, t); }},
        {"FetchKlineHistory", [&](ApiClient& c, T t) { c.FetchKlineHistory(stock, "day", "qfq", from, to, 10, t); }},
        {"FetchRecentHistory", [&](ApiClient& c, T t) { c.FetchRecentHistory(stock, "day", "qfq", 10, t); }},
        {"FetchMaHistory", [&](ApiClient& c, T t) { c.FetchMaHistory(stock, "day", "qfq", from, to, 10, t); }},
        {"FetchMacdHistory", [&](ApiClient& c, T t) { c.FetchMacdHistory(stock, "day", "qfq", from, to, 10, t); }},
        {"FetchKdjHistory", [&](ApiClient& c, T t) { c.FetchKdjHistory(stock, "day", "qfq", from, to, 10, t); }},
        {"FetchBollHistory", [&](ApiClient& c, T t) { c.FetchBollHistory(stock, "day", "qfq", from, to, 10, t); }},
        {"FetchAShareList", [](ApiClient& c, T t) { c.FetchAShareList(10, t); }},
        {"FetchFundList", [](ApiClient& c, T t) { c.FetchFundList(t); }},
        {"FetchIndexList", [](ApiClient& c, T t) { c.FetchIndexList(t); }},
        {"FetchBjStockList", [](ApiClient& c, T t) { c.FetchBjStockList(t); }},
        {"FetchHkStockList", [](ApiClient& c, T t) { c.FetchHkStockList(t); }},
        {"FetchInstrumentInfo", [&](ApiClient& c, T t) { c.FetchInstrumentInfo(stock, t); }},
        {"FetchSearchSuggestions", [](ApiClient& c, T t) { c.FetchSearchSuggestions("600", t); }},
        {"FetchSinaKline", [&](ApiClient& c, T t) { c.FetchSinaKline(stock, 5, 10, t); }},
        {"FetchTencentKline", [&](ApiClient& c, T t) { c.FetchTencentKline(stock, from, to, 10, "qfq", t); }},
        {"FetchChipDistribution", [&](ApiClient& c, T t) { c.FetchChipDistribution("600000", "sh", day, t); }},
        {"FetchCapitalFlowHistory", [&](ApiClient& c, T t) { c.FetchCapitalFlowHistory("600000", from, to, 10, t); }},
        // Account and watchlist.
        {"Login", [](ApiClient& c, T t) { c.Login("13800138000", "pw", t); }},
        {"FetchUserByPhone", [](ApiClient& c, T t) { c.FetchUserByPhone("13800138000", t); }},
        {"BindHardwareCode", [](ApiClient& c, T t) { c.BindHardwareCode(1, "t", "device", t); }},
        {"SendSmsCode", [](ApiClient& c, T t) { c.SendSmsCode("13800138000", t); }},
        {"VerifySmsCode", [](ApiClient& c, T t) { c.VerifySmsCode("13800138000", "ch", "123456", t); }},
        {"RegisterAccount",
         [](ApiClient& c, T t) { c.RegisterAccount("13800138000", "pw", "nick", "answer", "", "123456", "ch", t); }},
        {"ResetPassword", [](ApiClient& c, T t) { c.ResetPassword("13800138000", "answer", "new", t); }},
        {"ChangePassword", [](ApiClient& c, T t) { c.ChangePassword("t", "old", "new", t); }},
        {"ChangeNickname", [](ApiClient& c, T t) { c.ChangeNickname("t", "nick", t); }},
        {"FetchWatchCategories", [](ApiClient& c, T t) { c.FetchWatchCategories(1, "t", t); }},
        {"CreateWatchCategory", [](ApiClient& c, T t) { c.CreateWatchCategory(1, "t", "关注", 0, t); }},
        {"DeleteWatchCategory", [](ApiClient& c, T t) { c.DeleteWatchCategory(1, "t", 2, t); }},
        {"FetchWatchItems", [](ApiClient& c, T t) { c.FetchWatchItems(1, "t", 0, t); }},
        {"AddWatchItem", [](ApiClient& c, T t) { c.AddWatchItem(1, "t", "600000", "浦发银行", t); }},
        {"RemoveWatchItem", [](ApiClient& c, T t) { c.RemoveWatchItem(1, "t", "600000", t); }},
        {"FetchWatchItemExists", [](ApiClient& c, T t) { c.FetchWatchItemExists(1, "t", "600000", t); }},
        {"MoveWatchItemUp", [](ApiClient& c, T t) { c.MoveWatchItemUp(1, "t", "600000", t); }},
        {"MoveWatchItemDown", [](ApiClient& c, T t) { c.MoveWatchItemDown(1, "t", "600000", t); }},
        {"MoveWatchItemToTop", [](ApiClient& c, T t) { c.MoveWatchItemToTop(1, "t", "600000", t); }},
        {"MoveWatchItemToBottom", [](ApiClient& c, T t) { c.MoveWatchItemToBottom(1, "t", "600000", t); }},
        {"MoveWatchItemToCategory", [](ApiClient& c, T t) { c.MoveWatchItemToCategory(1, "t", "600000", 2, t); }},
        {"MoveWatchItemToDefaultCategory",
         [](ApiClient& c, T t) { c.MoveWatchItemToDefaultCategory(1, "t", "600000", t); }},
        // Market boards.
        {"FetchRankings", [](ApiClient& c, T t) { c.FetchRankings("sh", "up", 10, t); }},
        {"FetchHkRankings", [](ApiClient& c, T t) { c.FetchHkRankings("up", 10, t); }},
        {"FetchUsRankings", [](ApiClient& c, T t) { c.FetchUsRankings("up", 10, t); }},
        {"FetchFundRankings", [](ApiClient& c, T t) { c.FetchFundRankings("up", 10, t); }},
        {"FetchForexRankings", [](ApiClient& c, T t) { c.FetchForexRankings("up", 10, t); }},
        {"FetchStockChanges", [](ApiClient& c, T t) { c.FetchStockChanges("buy", "8201", 10, t); }},
        {"FetchLhbDetails", [](ApiClient& c, T t) { c.FetchLhbDetails(10, t); }},
        {"FetchLhbStats", [](ApiClient& c, T t) { c.FetchLhbStats("01", 10, t); }},
        {"FetchLhbBranchRanks", [](ApiClient& c, T t) { c.FetchLhbBranchRanks("01", 10, t); }},
        {"FetchLhbBranchDetail", [](ApiClient& c, T t) { c.FetchLhbBranchDetail("10000", t); }},
        {"FetchLhbStockDetail", [](ApiClient& c, T t) { c.FetchLhbStockDetail("600000", t); }},
        {"FetchLhbStockBranches", [](ApiClient& c, T t) { c.FetchLhbStockBranches("600000", "01", t); }},
        {"FetchLhbStockInstitutions", [](ApiClient& c, T t) { c.FetchLhbStockInstitutions("600000", t); }},
        {"FetchLimitUpPool", [&](ApiClient& c, T t) { c.FetchLimitUpPool(day, t); }},
        {"FetchLimitDownPool", [&](ApiClient& c, T t) { c.FetchLimitDownPool(day, t); }},
        {"FetchBrokenLimitPool", [&](ApiClient& c, T t) { c.FetchBrokenLimitPool(day, t); }},
        {"FetchStrongStockPool", [&](ApiClient& c, T t) { c.FetchStrongStockPool(day, t); }},
        {"FetchSubNewStockPool", [&](ApiClient& c, T t) { c.FetchSubNewStockPool(day, t); }},
        {"FetchNewStockList", [](ApiClient& c, T t) { c.FetchNewStockList(10, t); }},
        {"FetchSectorTree", [](ApiClient& c, T t) { c.FetchSectorTree(t); }},
        {"FetchStockSectors", [](ApiClient& c, T t) { c.FetchStockSectors("600000", t); }},
        {"FetchSectorMembers", [](ApiClient& c, T t) { c.FetchSectorMembers("BK0001", t); }},
        {"PostShowapiForm", [&](ApiClient& c, T t) { c.PostShowapiForm(url, {{"date", day}}, t); }},
        {"FetchConnectDailyDeals", [&](ApiClient& c, T t) { c.FetchConnectDailyDeals(from, to, t); }},
        {"FetchNorthSouthFlow", [&](ApiClient& c, T t) { c.FetchNorthSouthFlow(from, to, t); }},
        {"FetchConnectTopTrades", [&](ApiClient& c, T t) { c.FetchConnectTopTrades(from, to, t); }},
        {"FetchConnectHoldings", [&](ApiClient& c, T t) { c.FetchConnectHoldings("600000", from, to, t); }},
        {"FetchConnectConstituents", [](ApiClient& c, T t) { c.FetchConnectConstituents("sh", t); }},
        {"FetchShowapiMarketCalendar", [&](ApiClient& c, T t) { c.FetchShowapiMarketCalendar(day, t); }},
        {"FetchShowapiCategoryTree", [](ApiClient& c, T t) { c.FetchShowapiCategoryTree(t); }},
        {"FetchShowapiSectorStocks", [](ApiClient& c, T t) { c.FetchShowapiSectorStocks("BK1", 1, t); }},
        {"FetchScreenResults", [](ApiClient& c, T t) { c.FetchScreenResults("cn", "pe", "asc", 1, 10, {}, t); }},
        {"FetchScreenSymbols", [](ApiClient& c, T t) { c.FetchScreenSymbols("cn", "pe", "asc", 1, 10, {}, t); }},
        {"FetchScreenOptions", [](ApiClient& c, T t) { c.FetchScreenOptions(t); }},
        {"FetchStockSignal", [](ApiClient& c, T t) { c.FetchStockSignal("cn", "600000", "mid", "5", t); }},
        {"FetchSignalBatch", [](ApiClient& c, T t) { c.FetchSignalBatch({"600000"}, "cn", "mid", "5", t); }},
        {"FetchSignalTemplates", [](ApiClient& c, T t) { c.FetchSignalTemplates(t); }},
        {"FetchHotStocks", [](ApiClient& c, T t) { c.FetchHotStocks("cn", "hot", 1, 10, t); }},
        {"FetchHotStockTypes", [](ApiClient& c, T t) { c.FetchHotStockTypes(t); }},
        {"FetchSinaTopWidget", [](ApiClient& c, T t) { c.FetchSinaTopWidget(t); }},
        {"FetchSinaHotWidget", [](ApiClient& c, T t) { c.FetchSinaHotWidget(t); }},
        {"FetchSectorMoneyFlow", [](ApiClient& c, T t) { c.FetchSectorMoneyFlow(1, 10, "netamount", false, 0, t); }},
        {"FetchSmartPicks", [](ApiClient& c, T t) { c.FetchSmartPicks(t); }},
        {"FetchInstitutionalStockPool", [](ApiClient& c, T t) { c.FetchInstitutionalStockPool(t); }},
        {"FetchLimitUpDigest", [](ApiClient& c, T t) { c.FetchLimitUpDigest(t); }},
        {"FetchJqkaChartData", [](ApiClient& c, T t) { c.FetchJqkaChartData("turnover_minute", 10, t); }},
        // News and information.
        {"FetchClsGlobalLatest", [](ApiClient& c, T t) { c.FetchClsGlobalLatest(10, t); }},
        {"FetchClsAhLatest", [](ApiClient& c, T t) { c.FetchClsAhLatest(10, t); }},
        {"FetchClsHotSubjects", [](ApiClient& c, T t) { c.FetchClsHotSubjects("hot", 10, t); }},
        {"FetchClsTodayChances", [](ApiClient& c, T t) { c.FetchClsTodayChances(10, t); }},
        {"FetchClsTodayTuyeres", [](ApiClient& c, T t) { c.FetchClsTodayTuyeres(10, t); }},
        {"FetchClsShortLatents", [](ApiClient& c, T t) { c.FetchClsShortLatents(10, t); }},
        {"FetchClsLongChances", [](ApiClient& c, T t) { c.FetchClsLongChances(10, t); }},
        {"FetchClsInvestPro", [](ApiClient& c, T t) { c.FetchClsInvestPro("list", 10, t); }},
        {"FetchClsQuoteIndex", [](ApiClient& c, T t) { c.FetchClsQuoteIndex(t); }},
        {"FetchClsStockList", [](ApiClient& c, T t) { c.FetchClsStockList(10, t); }},
        {"FetchClsHotPlates", [](ApiClient& c, T t) { c.FetchClsHotPlates(10, t); }},
        {"FetchNewsList", [](ApiClient& c, T t) { c.FetchNewsList("600000", 1, 10, t); }},
        {"FetchResearchReports", [](ApiClient& c, T t) { c.FetchResearchReports("600000", 1, 10, t); }},
        {"FetchNewsDetail(code)", [](ApiClient& c, T t) { c.FetchNewsDetail(std::string("202401150001"), t); }},
        {"FetchNewsDetail(item)", [](ApiClient& c, T t) { c.FetchNewsDetail(NewsItem{}, t); }},
        {"FetchResearchDetail(code)", [](ApiClient& c, T t) { c.FetchResearchDetail(std::string("AP1"), t); }},
        {"FetchResearchDetail(item)", [](ApiClient& c, T t) { c.FetchResearchDetail(NewsItem{}, t); }},
        {"FetchNotices", [](ApiClient& c, T t) { c.FetchNotices("600000", 1, 10, t); }},
        {"FetchNoticeDetail", [](ApiClient& c, T t) { c.FetchNoticeDetail("AN1", "600000", t); }},
        {"FetchFinancialStatements",
         [&](ApiClient& c, T t) { c.FetchFinancialStatements("balance", "600000", from, to, t); }},
        {"FetchFinancialReports",
         [](ApiClient& c, T t) { c.FetchFinancialReports("zcfz", "600000", "2023", "1", 1, 10, t); }},
        {"FetchGubaHomeTitles", [](ApiClient& c, T t) { c.FetchGubaHomeTitles(1, 10, t); }},
        {"FetchGubaStockPosts", [](ApiClient& c, T t) { c.FetchGubaStockPosts("600000", 1, 10, t); }},
        {"FetchGubaPostDetail", [](ApiClient& c, T t) { c.FetchGubaPostDetail("/news,600000,1.html", 1, 10, t); }},
        {"FetchLegacyNews", [](ApiClient& c, T t) { c.FetchLegacyNews(10, t); }},
        {"FetchMacroData", [](ApiClient& c, T t) { c.FetchMacroData(t); }},
        {"FetchSinaDataBySource", [](ApiClient& c, T t) { c.FetchSinaDataBySource("source", 10, t); }},
        {"FetchStockReviews", [](ApiClient& c, T t) { c.FetchStockReviews(10, t); }},
        {"FetchCompanyBoards", [](ApiClient& c, T t) { c.FetchCompanyBoards("600000", t); }},
        {"FetchStockExpress", [](ApiClient& c, T t) { c.FetchStockExpress("600000", "sh", t); }},
    };

    // One client serves every member, so all of their tasks run on it at the same time.
    ApiClient client;
    std::vector<ThrowingCallback> callbacks(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        try {
            members[i].second(client, callbacks[i]);
        } catch (const std::runtime_error&) {
            // Answered at once on this thread: the callback's own exception reaches its caller.
        }
    }
    // True once every callback has been called at least once.
    auto allCalled = [&] {
        for (const auto& cb : callbacks)
            if (cb.calls->load() == 0) return false;
        return true;
    };
    // Polls every 10ms until all callbacks have run or the budget runs out. A missing call then
    // fails the check below instead of hanging the test.
    const auto giveUp = std::chrono::steady_clock::now() + TestBudget(20s);
    while (!allCalled() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(10ms);
    WaitForRunningTasks();  // a second call would come from the task that made the first
    // Checking for exactly 1 catches both missing calls and second calls.
    for (size_t i = 0; i < members.size(); ++i) EXPECT_EQ(callbacks[i].calls->load(), 1) << members[i].first;
}

// --- Server status ------------------------------------------------------------------------------------

TEST(ServerStatus, ListenerIsCalledOnlyWhenThePairChanges) {
    // The listener is only told of changes to the (online, text) pair. The first (true, "")
    // matches the starting state, a repeated 502 is dropped, and 502 to 503 counts as a change
    // even though both are offline.
    ApiClient client;
    std::vector<StatusEvent> calls;
    client.SetStatusListener([&](bool online, const std::string& text) { calls.emplace_back(online, text); });
    client.ReportServerStatus(true, "");
    EXPECT_TRUE(calls.empty());
    client.ReportServerStatus(false, "HTTP 502");
    client.ReportServerStatus(false, "HTTP 502");
    client.ReportServerStatus(false, "HTTP 503");
    client.ReportServerStatus(true, "");
    EXPECT_EQ(calls, (std::vector<StatusEvent>{{false, "HTTP 502"}, {false, "HTTP 503"}, {true, ""}}));

    // With no listener the stored pair still moves to (false, "gone"). Re-registering replays
    // nothing, and the same pair again gives no call.
    client.SetStatusListener(nullptr);
    client.ReportServerStatus(false, "gone");
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_FALSE(client.IsOnline());
    // The stored pair was updated while nobody listened.
    client.SetStatusListener([&](bool online, const std::string& text) { calls.emplace_back(online, text); });
    client.ReportServerStatus(false, "gone");
    EXPECT_EQ(calls.size(), 3u);
}

// Five health checks use up the five scripted replies in order. A 200 or 204 means online, and
// 502, 502 and 503 mean offline with "HTTP n". The listener sees only three changes because the
// client starts online and the repeated 502 is dropped.
TEST(ServerStatus, HealthCheckSequenceThroughTheApiFamily) {
    LoopbackServer server(LoopbackServer::Tls::Trusted);
    server.Reply("GET", "/healthz", {{200, "ok", "text/plain"}, {502}, {502}, {503}, {204}});
    ScopedConfig cfg(service::kApi, server);
    ListenedClient c;
    std::vector<StatusEvent> results;
    for (int i = 0; i < 5; ++i) {
        Inbox<StatusEvent> done;
        c.client.CheckServerHealth([&](bool ok, const std::string& e) { done.Put({ok, e}); });
        ASSERT_TRUE(done.WaitFor(1));
        results.push_back(done.At(0));
    }
    EXPECT_EQ(results, (std::vector<StatusEvent>{
                           {true, ""}, {false, "HTTP 502"}, {false, "HTTP 502"}, {false, "HTTP 503"}, {true, ""}}));
    EXPECT_EQ(c.statusCalls.Items(),
              (std::vector<StatusEvent>{{false, "HTTP 502"}, {false, "HTTP 503"}, {true, ""}}));
    // Every check is a GET of /healthz on the kApi host.
    for (const auto& r : server.Requests()) EXPECT_EQ(r.method + " " + r.target, "GET /healthz");
    EXPECT_EQ(server.RequestCount(), 5u);
}

// In these cases 2xx and 4xx replies count as online and 5xx as offline with "HTTP n". Each case
// uses a new client, so the verdict is compared from the starting state.
TEST(ServerStatus, HealthCheckVerdicts) {
    LoopbackServer server;
    ScopedConfig cfg(service::kApi, server);
    struct Case {
        int status;
        StatusEvent expected;
    };
    for (const Case& k : {Case{204, {true, ""}}, Case{401, {true, ""}}, Case{404, {true, ""}}, Case{499, {true, ""}},
                          Case{200, {true, ""}}, Case{500, {false, "HTTP 500"}}, Case{503, {false, "HTTP 503"}}}) {
        SCOPED_TRACE(k.status);
        // The 204 is sent without a body, and the others with an HTML body that the verdict
        // ignores.
        server.Reply("GET", "/healthz", {{k.status, k.status == 204 ? "" : "<html>x</html>", "text/html"}});
        ApiClient client;
        Inbox<StatusEvent> done;
        client.CheckServerHealth([&](bool ok, const std::string& e) { done.Put({ok, e}); });
        ASSERT_TRUE(done.WaitFor(1));
        EXPECT_EQ(done.At(0), k.expected);
        EXPECT_EQ(client.IsOnline(), k.expected.first);
    }
}

// An unreachable server gives (false, kHttpErrSend) both to the callback and, once, to the
// listener.
TEST(ServerStatus, HealthCheckOfAnUnreachableServerReportsTheTransportText) {
    LoopbackServer stopped;
    ScopedConfig cfg(service::kApi, stopped);
    stopped.Stop();
    ListenedClient c;
    Inbox<StatusEvent> done;
    c.client.CheckServerHealth([&](bool ok, const std::string& e) { done.Put({ok, e}); });
    ASSERT_TRUE(done.WaitFor(1));
    EXPECT_EQ(done.At(0), StatusEvent(false, kHttpErrSend));
    ASSERT_EQ(c.statusCalls.Count(), 1u);
    EXPECT_EQ(c.statusCalls.At(0), StatusEvent(false, kHttpErrSend));
}

// With an empty kApi host the check finishes inside the 2s budget with the same transport text as
// an unreachable server.
TEST(ServerStatus, UnconfiguredApiHostFailsAtOnce) {
    ScopedConfig cfg(service::kApi, "");
    ApiClient client;
    Inbox<StatusEvent> done;
    auto start = std::chrono::steady_clock::now();
    client.CheckServerHealth([&](bool ok, const std::string& e) { done.Put({ok, e}); });
    ASSERT_TRUE(done.WaitFor(1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, TestBudget(2s));
    EXPECT_EQ(done.At(0), StatusEvent(false, kHttpErrSend));
}
