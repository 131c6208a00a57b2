#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/api_client.h"
#include "core/endpoints.h"
#include "support/inbox.h"
#include "support/loopback_server.h"
#include "support/time_budget.h"

using namespace std::chrono_literals;

namespace {

using StatusEvent = std::pair<bool, std::string>;
using TextReply = std::pair<std::string, std::string>;

// A client whose status listener records every call.
struct ListenedClient {
    Inbox<StatusEvent> statusCalls;  // declared first: it must outlive the client's draining tasks
    ApiClient client;
    ListenedClient() {
        client.SetStatusListener([this](bool online, const std::string& text) { statusCalls.Put({online, text}); });
    }
    ~ListenedClient() { client.SetStatusListener(nullptr); }
};

ApiResponse FetchJsonAndWait(ApiClient& client, const std::string& url) {
    Inbox<ApiResponse> inbox;
    client.FetchJson(url, [&](const ApiResponse& r) { inbox.Put(r); });
    EXPECT_TRUE(inbox.WaitFor(1));
    // The client is still alive, so the callback runs exactly once.
    EXPECT_FALSE(inbox.WaitFor(2, 0ms));
    return inbox.Count() ? inbox.At(0) : ApiResponse{};
}

const std::string kOk = R"({"code":0,"msg":"成功","data":[1,2]})";

}  // namespace

// --- FetchJson -----------------------------------------------------------------------------------------

class FetchJsonTest : public ::testing::Test {
protected:
    LoopbackServer server;
    ListenedClient c;
};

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

TEST_F(FetchJsonTest, ClientErrorsAreNotRetried) {
    struct Case {
        int status;
        std::string body;
        int code;
    };
    for (const Case& k : {Case{401, R"({"code":401,"msg":"login"})", 401}, Case{404, R"({"error":"none"})", 404},
                          Case{400, R"([1])", 400}}) {
        SCOPED_TRACE(k.status);
        server.ClearRequests();
        server.Reply("GET", "/q", {{k.status, k.body}, {200, kOk}});
        ApiResponse r = FetchJsonAndWait(c.client, server.Url("/q"));
        EXPECT_EQ(r.code, k.code);
        EXPECT_TRUE(r.json);
        EXPECT_EQ(server.RequestCount(), 1u);
    }
    EXPECT_EQ(c.statusCalls.Count(), 0u);
}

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

TEST_F(FetchJsonTest, EnvelopeServerErrorInA200ReplyIsDeliveredAndReportedOffline) {
    server.Reply("GET", "/q", {{200, R"({"code":500,"msg":"数据源故障"})"}});
    ApiResponse r = FetchJsonAndWait(c.client, server.Url("/q"));
    EXPECT_EQ(r.code, 500);
    EXPECT_EQ(server.RequestCount(), 1u);  // the HTTP status decides the retry, not the envelope
    ASSERT_TRUE(c.statusCalls.WaitFor(1));
    EXPECT_EQ(c.statusCalls.At(0), StatusEvent(false, "数据源故障"));
}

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
    EXPECT_EQ(r.message, kHttpErrSend);
    EXPECT_EQ(c.statusCalls.Count(), 1u);  // same pair, no second call
}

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

TEST_F(AuthorizedTest, DeleteCarriesTheTokenAndNoBody) {
    server.Reply("DELETE", "/api/watch/item/9", {{200, R"({"code":0})"}});
    ApiResponse r = Run("DELETE", "/api/watch/item/9", "t");
    EXPECT_EQ(r.code, 200);
    auto req = server.Requests().at(0);
    EXPECT_EQ(req.method, "DELETE");
    EXPECT_EQ(req.Header("Authorization"), "Bearer t");
    EXPECT_EQ(req.body, "");
}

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
    TextReply Fetch(const std::string& url) {
        Inbox<TextReply> inbox;
        c.client.FetchRawText(url, [&](const std::string& t, const std::string& e) { inbox.Put({t, e}); });
        EXPECT_TRUE(inbox.WaitFor(1));
        return inbox.Count() ? inbox.At(0) : TextReply{};
    }
};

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
    server.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, R"({"code":0})"); });

    {
        ListenedClient c;
        Inbox<ApiResponse> calls;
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

// --- Server status ------------------------------------------------------------------------------------

TEST(ServerStatus, ListenerIsCalledOnlyWhenThePairChanges) {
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

    client.SetStatusListener(nullptr);
    client.ReportServerStatus(false, "gone");
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_FALSE(client.IsOnline());
    // The stored pair was updated while nobody listened.
    client.SetStatusListener([&](bool online, const std::string& text) { calls.emplace_back(online, text); });
    client.ReportServerStatus(false, "gone");
    EXPECT_EQ(calls.size(), 3u);
}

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
    for (const auto& r : server.Requests()) EXPECT_EQ(r.method + " " + r.target, "GET /healthz");
    EXPECT_EQ(server.RequestCount(), 5u);
}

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
        server.Reply("GET", "/healthz", {{k.status, k.status == 204 ? "" : "<html>x</html>", "text/html"}});
        ApiClient client;
        Inbox<StatusEvent> done;
        client.CheckServerHealth([&](bool ok, const std::string& e) { done.Put({ok, e}); });
        ASSERT_TRUE(done.WaitFor(1));
        EXPECT_EQ(done.At(0), k.expected);
        EXPECT_EQ(client.IsOnline(), k.expected.first);
    }
}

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
