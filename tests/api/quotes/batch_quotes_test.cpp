// Batch quotes (public GET and signed-in POST) and the temporary token, against a loopback API server.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <atomic>
#include <chrono>

#include "api/quotes/quote_parsers.h"
#include "endpoint_fixture.h"

using namespace quotetest;

namespace {

// Now returns Unix seconds. It sets the expiry of issued tokens and checks the ts the client
// sends.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The constructor registers default replies. Tests change a route by calling Handle again, and
// they rely on the later handler taking over.
class BatchQuotesTest : public QuoteEndpointTest {
protected:
    BatchQuotesTest() {
        // Each issued token is numbered ("tmp1", "tmp2", ...) and lasts 600 seconds. Reuse and
        // re-issue then show both in the Authorization header and in tokensIssued.
        api.Handle("POST", "/api/auth/temp-token", [this](const RecordedRequest&) {
            int n = ++tokensIssued;
            return ScriptedReply(200, R"({"code":0,"data":{"token":"tmp)" + std::to_string(n) + R"(","expires_at":)" +
                                          std::to_string(Now() + 600) + "}}");
        });
        // The reply mixes four items: a nested quote, a flat record with a text price, an item
        // with no code, and a bare string. The signed-in test expects only the first two to become
        // quotes.
        api.Handle("POST", "/api/quote", [](const RecordedRequest&) {
            return ScriptedReply(200, R"({"code":0,"data":[{"code":"600000","quote":{"price":10.5,"percent":0.96}},
                {"api_code":"700","market":"hk","price":"374.2","change_pct":1.03,"trade_time":"16:08:00"},
                {"price":1},"junk"]})");
        });
        // The public route answers with a bare array; its second entry carries only dm and p.
        api.Handle("GET", "/hsrl/ssjy_more", [](const RecordedRequest&) {
            return ScriptedReply(200, R"([{"dm":"600000","p":10.5,"ud":0.1,"pc":0.96,"t":"15:00:00"},{"dm":"000001","p":10.4}])");
        });
    }

    // Batch starts the fetch and blocks until the Collector has exactly one delivery.
    Delivered<std::vector<RealtimeQuote>> Batch(const std::vector<std::string>& codes, const std::string& token,
                                                const std::string& device) {
        Collector<std::vector<RealtimeQuote>> c;
        client.FetchBatchQuotes(codes, token, device, c.Callback());
        return c.One();
    }

    // The counter is atomic because the token handler runs on the server's thread while the test
    // reads it.
    std::atomic<int> tokensIssued{0};
};

TEST_F(BatchQuotesTest, EmptyListAnswersAtOnce) {
    Collector<std::vector<RealtimeQuote>> c;
    client.FetchBatchQuotes({}, "login", "device", c.Callback());
    // Immediate requires the callback to have already run. With no codes, the delivery happens
    // synchronously on the calling thread and nothing is sent.
    auto d = c.Immediate();
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.thread, std::this_thread::get_id());
    EXPECT_EQ(api.RequestCount(), 0u);
}

TEST_F(BatchQuotesTest, PublicRouteSendsTheCodesAsGiven) {
    // A login that is all whitespace counts as blank. The codes are joined with a comma, encoded
    // as %2C, in the given order.
    auto d = Batch({"600000", "000001"}, "   ", "device-1");  // a blank login takes the public route
    EXPECT_EQ(d.error, "");
    ASSERT_EQ(d.value.size(), 2u);
    EXPECT_EQ(d.value[0].code, "600000");
    EXPECT_DOUBLE_EQ(d.value[0].pc, 0.96);
    EXPECT_EQ(d.value[0].t, "15:00:00");
    EXPECT_EQ(Targets(), std::vector<std::string>{"api GET /hsrl/ssjy_more?stock_codes=600000%2C000001"});

    api.ClearRequests();
    // On the public route, prefixes and duplicates are sent untouched, and an empty device is
    // accepted.
    Batch({"sh600000", "sh600000", "usAAPL"}, "login", "");
    EXPECT_EQ(Targets(), std::vector<std::string>{"api GET /hsrl/ssjy_more?stock_codes=sh600000%2Csh600000%2CusAAPL"});

    // An object where an array was expected makes the whole batch fail.
    api.Handle("GET", "/hsrl/ssjy_more", [](const RecordedRequest&) { return ScriptedReply(200, R"({"code":0})"); });
    EXPECT_EQ(Batch({"600000"}, "", "").error, "Invalid response");
}

TEST_F(BatchQuotesTest, SignedInRoutePostsMappedCodesWithTheTemporaryToken) {
    // On the signed-in route, sh600000 and 600000.SH both become "600000" and are sent once. hk700
    // becomes "00700.HK", while usAAPL and 000001.INDEX are dropped, so the body carries two
    // codes.
    auto d = Batch({"sh600000", "600000.SH", "usAAPL", "hk700", "000001.INDEX"}, " login-token ", "device-1");
    EXPECT_EQ(d.error, "");
    ASSERT_EQ(d.value.size(), 2u);
    EXPECT_EQ(d.value[0].code, "600000");
    EXPECT_DOUBLE_EQ(d.value[0].p, 10.5);
    EXPECT_DOUBLE_EQ(d.value[0].pc, 0.96);
    // The reply's flat record "700" with market "hk" is returned as "700.HK"; its text price
    // "374.2" is read as a number.
    EXPECT_EQ(d.value[1].code, "700.HK");
    EXPECT_DOUBLE_EQ(d.value[1].p, 374.2);
    EXPECT_DOUBLE_EQ(d.value[1].pc, 1.03);
    EXPECT_EQ(d.value[1].t, "16:08:00");

    auto requests = api.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The token application comes first and is authorised with the trimmed login token.
    const auto& token = requests[0];
    EXPECT_EQ(token.method, "POST");
    EXPECT_EQ(token.target, "/api/auth/temp-token");
    EXPECT_EQ(token.Header("Authorization"), "Bearer login-token");  // trimmed
    EXPECT_EQ(token.Header("Content-Type"), "application/json");
    rapidjson::Document body;
    body.Parse(token.body.c_str());
    ASSERT_TRUE(body.IsObject());
    EXPECT_STREQ(body["device_id"].GetString(), "device-1");
    ASSERT_TRUE(body["ts"].IsInt64());
    // ts must lie within five seconds of the test's own clock.
    EXPECT_NEAR(static_cast<double>(body["ts"].GetInt64()), static_cast<double>(Now()), 5);
    EXPECT_TRUE(body["nonce"].IsString());

    const auto& quote = requests[1];
    EXPECT_EQ(quote.method, "POST");
    EXPECT_EQ(quote.target, "/api/quote");
    EXPECT_EQ(quote.body, R"({"codes":["600000","00700.HK"]})");
    // The quote request carries the temporary token, never the login token.
    EXPECT_EQ(quote.Header("Authorization"), "Bearer tmp1");
    EXPECT_EQ(quote.Header("X-Device-Id"), "device-1");
    EXPECT_EQ(quote.Header("Content-Type"), "application/json");
    EXPECT_EQ(quote.Header("User-Agent"), "Mozilla/5.0");

    // The temporary token is reused while it has time left.
    Batch({"600000"}, "login-token", "device-1");
    // With 600 seconds left, the second batch reuses tmp1, so only one token is issued for two
    // quote requests.
    EXPECT_EQ(tokensIssued.load(), 1);
    EXPECT_EQ(api.RequestsTo("/api/quote").size(), 2u);
}

TEST_F(BatchQuotesTest, NothingToAskSendsNoQuoteRequest) {
    // Neither code maps to a batch code, so the error is returned and no quote request is made.
    auto d = Batch({"usAAPL", "AAPL"}, "login", "device");
    EXPECT_EQ(d.error, "没有可批量请求的股票代码");
    EXPECT_TRUE(api.RequestsTo("/api/quote").empty());
}

TEST_F(BatchQuotesTest, RefusedTokenIsDroppedAndAppliedForAgain) {
    std::atomic<int> quoteCalls{0};
    api.Handle("POST", "/api/quote", [&](const RecordedRequest&) {
        // Only the first quote request is refused with 401; its msg becomes the caller's error.
        if (++quoteCalls == 1) return ScriptedReply(401, R"({"code":401,"msg":"令牌已失效"})");
        return ScriptedReply(200, R"({"code":0,"data":[]})");
    });
    EXPECT_EQ(Batch({"600000"}, "login", "device").error, "令牌已失效");
    EXPECT_EQ(api.RequestsTo("/api/quote").size(), 1u);  // the failed request is not repeated
    auto d = Batch({"600000"}, "login", "device");
    EXPECT_EQ(d.error, "");
    EXPECT_TRUE(d.value.empty());
    // After the 401, the next batch applied again, which produced tmp2.
    EXPECT_EQ(tokensIssued.load(), 2);
    EXPECT_EQ(api.RequestsTo("/api/quote").back().Header("Authorization"), "Bearer tmp2");

    // A 403 yields the fixed error text and also discards the token: the next batch raises
    // tokensIssued from 2 to 3.
    api.Handle("POST", "/api/quote", [](const RecordedRequest&) { return ScriptedReply(403, R"({"code":403})"); });
    EXPECT_EQ(Batch({"600000"}, "login", "device").error, "批量行情请求失败");
    Batch({"600000"}, "login", "device");
    EXPECT_EQ(tokensIssued.load(), 3);
}

TEST_F(BatchQuotesTest, ServerErrorKeepsTheTokenAndGoesOffline) {
    api.Handle("POST", "/api/quote", [](const RecordedRequest&) { return ScriptedReply(500, "<html>oops</html>"); });
    // A 500 with an HTML body maps to the server-unavailable text.
    EXPECT_EQ(Batch({"600000"}, "login", "device").error, "服务器暂不可用");
    // The client also reports an offline status event carrying the same text.
    ASSERT_TRUE(status.WaitFor(1));
    EXPECT_EQ(status.Items().back(), StatusEvent(false, "服务器暂不可用"));
    Batch({"600000"}, "login", "device");
    // The token survives the server error, so the count stays at 1.
    EXPECT_EQ(tokensIssued.load(), 1);

    api.Handle("POST", "/api/quote", [](const RecordedRequest&) { return ScriptedReply(200, R"({"code":0,"data":{}})"); });
    // A data object instead of an array is reported as an invalid batch reply.
    EXPECT_EQ(Batch({"600000"}, "login", "device").error, "批量行情响应无效");
}

TEST_F(BatchQuotesTest, TokenFailuresReachTheCaller) {
    // A non-zero code on the token reply hands its msg to the caller.
    api.Handle("POST", "/api/auth/temp-token",
               [](const RecordedRequest&) { return ScriptedReply(200, R"({"code":1001,"msg":"会员已过期"})"); });
    EXPECT_EQ(Batch({"600000"}, "login", "device").error, "会员已过期");
    api.Handle("POST", "/api/auth/temp-token",
               [](const RecordedRequest&) { return ScriptedReply(200, R"({"code":0,"data":{"token":""}})"); });
    // An empty token string counts as missing. In both cases the quote route is never reached.
    EXPECT_EQ(Batch({"600000"}, "login", "device").error, "临时令牌缺失");
    EXPECT_TRUE(api.RequestsTo("/api/quote").empty());
}

// ---------------------------------------------------------------------------------------------
// The temporary token itself

class TempTokenTest : public QuoteEndpointTest {
protected:
    // Result gathers the return value and both out-parameters of one RequestTempToken call.
    struct Result {
        bool ok = false;
        std::string token;
        std::string error;
    };
    // RequestTempToken is synchronous here: it returns success and writes the token or the error
    // through the pointers.
    Result Ask(const std::string& login, const std::string& device) {
        Result r;
        r.ok = client.RequestTempToken(login, device, &r.token, &r.error);
        return r;
    }
    // Answer swaps the reply of the token route; later tests in the same body see only the newest
    // one.
    void Answer(std::string body, int status = 200) {
        api.Handle("POST", "/api/auth/temp-token", [body = std::move(body), status](const RecordedRequest&) {
            return ScriptedReply(status, body);
        });
    }
};

TEST_F(TempTokenTest, BlankCredentialsSendNothing) {
    // Blank login or blank device is rejected before anything is sent, each with its own message.
    auto noLogin = Ask("  ", "device");
    EXPECT_FALSE(noLogin.ok);
    EXPECT_EQ(noLogin.error, "会员令牌为空");
    auto noDevice = Ask("login", "\t");
    EXPECT_EQ(noDevice.error, "设备标识为空");
    // Null out-pointers make the call fail without a request.
    EXPECT_FALSE(client.RequestTempToken("login", "device", nullptr, nullptr));
    EXPECT_EQ(api.RequestCount(), 0u);
}

TEST_F(TempTokenTest, CachedPerLoginAndDevice) {
    Answer(R"({"code":0,"data":{"token":"t-1"}})");  // no expiry: valid for a minute
    auto first = Ask("login", "device");
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.token, "t-1");
    EXPECT_EQ(first.error, "");
    // The cache key is the trimmed login and device pair, so padded input hits the same entry.
    EXPECT_EQ(Ask("login ", " device").token, "t-1");  // trimmed, the same pair
    EXPECT_EQ(api.RequestCount(), 1u);
    // A different login is a new key and costs a second request.
    Ask("other-login", "device");
    EXPECT_EQ(api.RequestCount(), 2u);
    auto requests = api.Requests();
    EXPECT_NE(requests[0].body, requests[1].body);  // nonces differ
}

TEST_F(TempTokenTest, ExpiryRules) {
    // Ten seconds left is treated as stale, so the second Ask applies again: two requests.
    Answer(R"({"code":0,"data":{"token":"t-1","expires_at":)" + std::to_string(Now() + 10) + "}}");
    Ask("login", "device");
    Ask("login", "device");  // ten seconds left is not enough
    EXPECT_EQ(api.RequestCount(), 2u);

    // An expiry that is not a number gives a token that is returned once but not reused, so the
    // count goes from 2 to 4.
    Answer(R"({"code":0,"data":{"token":"t-2","expires_at":"123abc"}})");
    EXPECT_EQ(Ask("login", "device").token, "t-2");  // long past, still handed out once
    Ask("login", "device");
    EXPECT_EQ(api.RequestCount(), 4u);

    // A token at the root with an unreadable expiry is kept, so two Asks add only one request,
    // from 4 to 5.
    Answer(R"({"code":0,"token":"t-3","expires_at":"soon"})");  // at the root, no usable expiry
    EXPECT_EQ(Ask("login", "device").token, "t-3");
    EXPECT_EQ(Ask("login", "device").token, "t-3");
    EXPECT_EQ(api.RequestCount(), 5u);
}

TEST_F(TempTokenTest, FailedRepliesLeaveTheCacheAlone) {
    Answer(R"({"code":0,"data":{"token":"good"}})");
    Ask("login", "device");
    struct Case {
        std::string body;
        int status;
        const char* error;
    };
    // The rows cover a non-object root, a refusal with msg, a server error, a token containing CR
    // LF, and a null token. Each must fail without storing anything.
    const Case cases[] = {
        {"[1]", 200, "临时令牌申请失败"},
        {R"({"code":5,"msg":"拒绝"})", 200, "拒绝"},
        {"<html>down</html>", 503, "服务器暂不可用"},
        {R"({"code":0,"data":{"token":"a\r\nX-Injected: 1"}})", 200, "临时令牌响应无效"},
        {R"({"code":0,"data":{"token":null}})", 200, "临时令牌缺失"},
    };
    for (const auto& c : cases) {
        Answer(c.body, c.status);
        // The cases use "other-device" so that the cached entry for ("login", "device") is not the
        // one being asked for.
        auto r = Ask("login", "other-device");
        EXPECT_FALSE(r.ok) << c.body;
        EXPECT_EQ(r.token, "");
        EXPECT_EQ(r.error, c.error) << c.body;
    }
    // The token of the first pair is still there.
    size_t before = api.RequestCount();
    EXPECT_EQ(Ask("login", "device").token, "good");
    EXPECT_EQ(api.RequestCount(), before);
}

}  // namespace
