// The account endpoints against the in-memory account service on a loopback HTTPS server.
#include <gtest/gtest.h>

#include <atomic>
#include <iterator>

#include "account_test_util.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "platform/device_code.h"
#include "support/account_server.h"
#include "support/loopback_server.h"
#include "support/pool_blocker.h"

namespace {

// Each test gets a trusted-TLS loopback server, the API base configured to point at it, an
// in-memory account service installed on it, a fresh client, and a log of the server-status
// reports the client makes.
class AccountEndpoints : public ::testing::Test {
protected:
    LoopbackServer server{LoopbackServer::Tls::Trusted};
    ScopedConfig config{service::kApi, server};
    AccountServer accounts;
    // The client is held by unique_ptr so that Drain can destroy it. After Drain the client cannot
    // be used in the same test.
    std::unique_ptr<ApiClient> client = std::make_unique<ApiClient>();
    StatusLog status;

    void SetUp() override {
        accounts.Install(server);
        status.Attach(*client);
    }
    // Waits for every task of the client, so that nothing more can arrive.
    void Drain() { client.reset(); }

    RecordedRequest OnlyRequest() {
        auto requests = server.Requests();
        EXPECT_EQ(requests.size(), 1u);
        // When there is no request, this returns an empty record after the count check fails, so
        // the checks that follow fail instead of reading past the end.
        return requests.empty() ? RecordedRequest{} : requests.front();
    }
};

// The method is a parameter because the same checks also cover PUT requests. With an empty token
// the request must carry no Authorization header at all, otherwise it must carry exactly "Bearer "
// followed by the token.
void ExpectJsonPost(const RecordedRequest& r, const char* method, const char* path, const std::string& body,
                    const std::string& token = {}) {
    EXPECT_EQ(r.method, method);
    EXPECT_EQ(r.path, path);
    EXPECT_EQ(r.query, "");
    EXPECT_TRUE(r.tls);
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(r.HeaderCount("Content-Type"), 1u);
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    if (token.empty())
        EXPECT_FALSE(r.HasHeader("Authorization"));
    else
        EXPECT_EQ(r.Header("Authorization"), "Bearer " + token);
}

TEST_F(AccountEndpoints, LoginSendsTheDeviceCodeAndLiftsTokenAndUserToTheRoot) {
    const int32_t id = accounts.AddUser("13800138000", "pw\"1", "小明");
    Replies replies;
    client->Login("13800138000", "pw\"1", replies.Callback());
    ApiResponse r = replies.First();
    ExpectJsonPost(OnlyRequest(), "POST", "/api/v1/auth/login",
                   R"({"phone":"13800138000","password":"pw\"1","clientType":"pc","hardwareCode":")" +
                       GetHardwareCode() + R"("})");
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.message, "登录成功");
    ASSERT_TRUE(r.json && r.json->IsObject());
    const auto& root = *r.json;
    // The token is copied up to the root, and data.token stays in place with the same value.
    EXPECT_EQ(RootText(r, "token"), std::string((*r.json)["data"]["token"].GetString()));
    EXPECT_EQ(RootText(r, "token").rfind("tok-", 0), 0u);
    EXPECT_EQ(RootText(r, "token_expires_at"), "2099-12-31T23:59:59+08:00");
    EXPECT_EQ(root["id"].GetInt(), id);
    EXPECT_EQ(std::string(root["user"]["nickname"].GetString()), "小明");
    EXPECT_EQ(accounts.FindUser("13800138000")->hardwareCode, GetHardwareCode());
    Drain();
    // An empty status log means a successful exchange reports nothing when the client was already
    // online.
    EXPECT_EQ(replies.All().size(), 1u);
    EXPECT_TRUE(status.Events().empty()) << "online and unchanged";
}

TEST_F(AccountEndpoints, LoginRefusedAndEmptyCredentialsStillSend) {
    accounts.AddUser("13800138000", "pw");
    Replies wrong, empty;
    client->Login("13800138000", "nope", wrong.Callback());
    ApiResponse r = wrong.First();
    EXPECT_EQ(r.code, 400);
    EXPECT_EQ(r.message, "手机号或密码错误");
    // RootText yields "<missing>" for an absent root field, so a refused login leaves no token at
    // the root.
    EXPECT_EQ(RootText(r, "token"), "<missing>");

    // Empty credentials are not checked by the client. They are still sent, and the server refuses
    // them.
    client->Login("", "", empty.Callback());
    EXPECT_EQ(empty.First().code, 400);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body,
              R"({"phone":"","password":"","clientType":"pc","hardwareCode":")" + GetHardwareCode() + R"("})");
}

TEST_F(AccountEndpoints, LoginReplyVariants) {
    struct Case {
        const char* what;
        ScriptedReply reply;
        int32_t code;
        const char* message;
        const char* token;  // root "token" after reshaping
    };
    // Envelope code 0 maps to 200, with "ok" when there is no msg. Code 1 maps to 400 with the
    // msg, and the token is still lifted. Without an envelope code a 2xx becomes 200 and other
    // statuses are kept. A body that is not JSON gives 200 with a format message after a 2xx, and
    // -1 after a 500.
    const Case cases[] = {
        {"envelope 0 without message", {200, R"({"code":0,"data":{"token":"T","user":{"id":7}}})"}, 200, "ok", "T"},
        {"envelope 1 still reshaped", {200, R"({"code":1,"msg":"账号已冻结","data":{"token":"T"}})"}, 400, "账号已冻结", "T"},
        {"no envelope code, 2xx", {201, R"({"data":{"token":"T"}})"}, 200, "", "T"},
        {"no envelope code, 403", {403, R"({"message":"forbidden"})"}, 403, "forbidden", "<missing>"},
        {"2xx that is no JSON", {200, "<html>", "text/html"}, 200, "服务器返回数据格式异常", "<no object>"},
        {"500 that is no JSON", {500, "oops", "text/plain"}, -1, "服务器暂不可用", "<no object>"},
    };
    for (const Case& c : cases) {
        server.Reply("POST", "/api/v1/auth/login", {c.reply});
        Replies replies;
        client->Login("1", "2", replies.Callback());
        ApiResponse r = replies.First();
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(RootText(r, "token"), c.token) << c.what;
        EXPECT_EQ(r.raw, c.reply.body) << c.what << ": the reply text stays as received";
    }
}

TEST_F(AccountEndpoints, ServerStatusFollowsTheLoginExchange) {
    // The earlier offline report is the first of the two events. The second shows that a reply
    // which is not JSON still counts as reaching the server, so the client reports itself online
    // with no message.
    client->ReportServerStatus(false, "earlier");
    server.Reply("POST", "/api/v1/auth/login", {{200, "not json", "text/plain"}});
    Replies ok;
    client->Login("1", "2", ok.Callback());
    ok.First();
    Drain();
    auto events = status.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], std::make_pair(true, std::string()));
}

TEST_F(AccountEndpoints, NoAnswerAtAllReportsTheServerOffline) {
    // Nothing listens on the port, so the send fails. The reply carries -1 and kHttpErrSend, and
    // exactly one offline event carries the same text.
    ScopedConfig closed(service::kApi, "https://127.0.0.1:" + std::to_string(ClosedLoopbackPort()));
    Replies replies;
    client->Login("1", "2", replies.Callback());
    ApiResponse r = replies.First();
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.message, kHttpErrSend);
    EXPECT_FALSE(r.json);
    Drain();
    auto events = status.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(false, std::string(kHttpErrSend)));
}

TEST_F(AccountEndpoints, CallbackThatThrowsIsCalledOnceAndTheStatusStaysTheExchanges) {
    accounts.AddUser("1", "2");
    Replies replies;
    // The callback records the reply and then throws. The test checks that it is not called again,
    // that no status event is reported, and that the client stays online.
    client->Login("1", "2", [cb = replies.Callback()](const ApiResponse& r) {
        cb(r);
        throw std::runtime_error("handler failed");
    });
    replies.WaitFor(1);
    WaitForRunningTasks();
    auto all = replies.All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].code, 200);
    EXPECT_TRUE(status.Events().empty()) << "the exchange succeeded; the callback's failure is not the server's";
    EXPECT_TRUE(client->IsOnline());
}

// Both calls answer within the call itself, because got is read right after each one without any
// wait. They send nothing, which the later login confirms since it is the server's only request.
TEST_F(AccountEndpoints, UserLookupAndDeviceBindingAnswerAtOnceWithoutARequest) {
    std::vector<ApiResponse> got;
    client->FetchUserByPhone("13800138000", [&](const ApiResponse& r) { got.push_back(r); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, 400);
    EXPECT_EQ(got[0].message, "当前后端未提供按手机号查询用户接口");
    EXPECT_EQ(got[0].raw, "");
    EXPECT_FALSE(got[0].json);
    client->BindHardwareCode(7, "token", "PC_1", [&](const ApiResponse& r) { got.push_back(r); });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].code, 200);
    EXPECT_EQ(got[1].message, "ok");
    EXPECT_FALSE(got[1].json);
    // A login afterwards is the first and only request the server sees.
    Replies login;
    client->Login("1", "2", login.Callback());
    login.First();
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].path, "/api/v1/auth/login");
}

TEST_F(AccountEndpoints, RegistrationWithSmsCode) {
    Replies sent;
    client->SendSmsCode("13900000000", sent.Callback());
    ApiResponse s = sent.First();
    ASSERT_EQ(s.code, 200);
    // The SMS request alone sends clientType "mobile", while registration sends "pc". The requests
    // are indexed 0 to 3 in this order: send, wrong code, right code, register.
    ExpectJsonPost(server.Requests()[0], "POST", "/api/v1/auth/send-sms-code",
                   R"({"phone":"13900000000","clientType":"mobile"})");
    const std::string challenge = (*s.json)["data"]["challengeId"].GetString();
    const std::string code = accounts.LastSmsCode("13900000000");

    Replies badCode;
    client->VerifySmsCode("13900000000", challenge, "wrong", badCode.Callback());
    EXPECT_EQ(badCode.First().code, 400);
    EXPECT_EQ(badCode.First().message, "验证码错误");

    Replies verified;
    client->VerifySmsCode("13900000000", challenge, code, verified.Callback());
    EXPECT_EQ(verified.First().code, 200);
    ExpectJsonPost(server.Requests()[2], "POST", "/api/v1/auth/verify-sms-code",
                   R"({"phone":"13900000000","challengeId":")" + challenge + R"(","code":")" + code + R"("})");

    Replies registered;
    // The nickname's quotes and newline are escaped in the JSON body and stored unescaped by the
    // service. The empty device-code argument makes the client send its own hardware code.
    client->RegisterAccount("13900000000", "pw", "老\"王\"\n", "答案", "", code, challenge, registered.Callback());
    EXPECT_EQ(registered.First().code, 200);
    ExpectJsonPost(server.Requests()[3], "POST", "/api/v1/auth/register",
                   "{\"phone\":\"13900000000\",\"password\":\"pw\",\"nickname\":\"老\\\"王\\\"\\n\","
                   "\"securityAnswer\":\"答案\",\"hardwareCode\":\"" +
                       GetHardwareCode() + "\",\"code\":\"" + code + "\",\"challengeId\":\"" + challenge +
                       "\",\"clientType\":\"pc\"}");
    auto user = accounts.FindUser("13900000000");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->nickname, "老\"王\"\n");
    EXPECT_EQ(user->hardwareCode, GetHardwareCode());

    Replies again;
    client->Login("13900000000", "pw", again.Callback());
    EXPECT_EQ(again.First().code, 200);
}

TEST_F(AccountEndpoints, RegistrationSendsTheGivenDeviceCodeAndEmptyFields) {
    Replies replies;
    // A device code that is given is sent as it is instead of the hardware code. Empty fields are
    // all sent, in the same field order.
    client->RegisterAccount("", "", "", "", "OTHER-PC_9", "", "", replies.Callback());
    EXPECT_EQ(replies.First().code, 400);
    ExpectJsonPost(OnlyRequest(), "POST", "/api/v1/auth/register",
                   R"({"phone":"","password":"","nickname":"","securityAnswer":"","hardwareCode":"OTHER-PC_9","code":"","challengeId":"","clientType":"pc"})");
    Replies sms;
    client->SendSmsCode("", sms.Callback());
    EXPECT_EQ(sms.First().code, 400);
    EXPECT_EQ(server.Requests().back().body, R"({"phone":"","clientType":"mobile"})");
}

TEST_F(AccountEndpoints, PasswordResetWithTheSecurityAnswer) {
    accounts.AddUser("13800138000", "old", "", "我的小学");
    Replies wrong;
    // A wrong security answer stops after the forgot-password request, so no reset request is
    // sent.
    client->ResetPassword("13800138000", "不对", "new", wrong.Callback());
    EXPECT_EQ(wrong.First().code, 400);
    EXPECT_EQ(wrong.First().message, "密保答案错误");
    EXPECT_EQ(server.RequestCount(), 1u) << "no reset without a token";

    Replies reset;
    client->ResetPassword("13800138000", "我的小学", "new\"pw", reset.Callback());
    EXPECT_EQ(reset.First().code, 200);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    ExpectJsonPost(requests[1], "POST", "/api/v1/auth/forgot-password",
                   R"({"phone":"13800138000","securityAnswer":"我的小学"})");
    EXPECT_EQ(requests[2].path, "/api/v1/auth/reset-password");
    EXPECT_EQ(requests[2].Header("Content-Type"), "application/json");
    EXPECT_FALSE(requests[2].HasHeader("Authorization"));
    // The reset request carries the token from the first reply and no Authorization header. Only
    // its prefix and the password part are checked, because the token itself is issued by the
    // service.
    EXPECT_EQ(requests[2].body.rfind(R"({"resetToken":"rst-)", 0), 0u) << requests[2].body;
    EXPECT_NE(requests[2].body.find(R"(,"newPassword":"new\"pw"})"), std::string::npos) << requests[2].body;
    EXPECT_EQ(accounts.FindUser("13800138000")->password, "new\"pw");
    Drain();
    EXPECT_TRUE(status.Events().empty());
}

TEST_F(AccountEndpoints, PasswordResetTokenFromEveryPlaceOfTheReply) {
    struct Case {
        const char* forgot;
        const char* token;  // "" when no reset request may follow
        int32_t code;
        const char* message;
    };
    // The reset token is accepted as data.reset_token, data as a plain string, a root token, or a
    // root resetToken when data's is empty. A token that is not a string gives 400. An envelope
    // error keeps its msg, and a top-level array gives 200 with no message. In none of these three
    // cases does a reset request follow.
    const Case cases[] = {
        {R"({"code":0,"data":{"reset_token":"B"}})", "B", 200, "重置"},
        {R"({"code":0,"data":"D"})", "D", 200, "重置"},
        {R"({"code":0,"token":"G"})", "G", 200, "重置"},
        {R"({"code":0,"data":{"resetToken":""},"resetToken":"H"})", "H", 200, "重置"},
        {R"({"code":0,"data":{"resetToken":5}})", "", 400, "缺少 resetToken"},
        {R"({"code":3,"msg":"密保答案错误","data":{"resetToken":"A"}})", "", 400, "密保答案错误"},
        {R"([{"resetToken":"A"}])", "", 200, ""},
    };
    for (const Case& c : cases) {
        server.ClearRequests();
        server.Reply("POST", "/api/v1/auth/forgot-password", {{200, c.forgot}});
        server.Reply("POST", "/api/v1/auth/reset-password", {{200, R"({"code":0,"msg":"重置"})"}});
        Replies replies;
        client->ResetPassword("1", "a", "n", replies.Callback());
        ApiResponse r = replies.First();
        EXPECT_EQ(r.code, c.code) << c.forgot;
        EXPECT_EQ(r.message, c.message) << c.forgot;
        auto requests = server.Requests();
        if (*c.token) {
            ASSERT_EQ(requests.size(), 2u) << c.forgot;
            EXPECT_EQ(requests[1].body, std::string(R"({"resetToken":")") + c.token + R"(","newPassword":"n"})");
        } else {
            EXPECT_EQ(requests.size(), 1u) << c.forgot;
        }
    }
}

TEST_F(AccountEndpoints, PasswordResetThatFailsKeepsTheServerStatus) {
    server.Reply("POST", "/api/v1/auth/forgot-password", {{200, "not json", "text/plain"}});
    Replies nonJson;
    client->ResetPassword("1", "a", "n", nonJson.Callback());
    EXPECT_EQ(nonJson.First().code, 200);
    EXPECT_EQ(nonJson.First().message, "服务器返回数据格式异常");
    EXPECT_EQ(server.RequestCount(), 1u);

    // Neither step of the password reset reports the server status, even when nothing answers. A
    // password change that cannot connect does report, so it is the single offline event.
    ScopedConfig closed(service::kApi, "https://127.0.0.1:" + std::to_string(ClosedLoopbackPort()));
    Replies none;
    client->ResetPassword("1", "a", "n", none.Callback());
    EXPECT_EQ(none.First().code, -1);
    Replies change;
    client->ChangePassword("t", "a", "b", change.Callback());
    EXPECT_EQ(change.First().code, -1);
    Drain();
    auto events = status.Events();
    ASSERT_EQ(events.size(), 1u) << "only the password change reports";
    EXPECT_FALSE(events[0].first);
}

TEST_F(AccountEndpoints, ChangePasswordAndNicknameWithTheToken) {
    const int32_t id = accounts.AddUser("13800138000", "old", "旧名");
    const std::string token = accounts.IssueToken(id);

    Replies wrongOld;
    client->ChangePassword(token, "bad", "new", wrongOld.Callback());
    EXPECT_EQ(wrongOld.First().code, 400);
    EXPECT_EQ(wrongOld.First().message, "旧密码错误");

    Replies changed;
    client->ChangePassword(token, "old", "new", changed.Callback());
    EXPECT_EQ(changed.First().code, 200);
    // The changes are PUT requests carrying the user's token as a Bearer header. The service's
    // stored values show that the bodies took effect.
    ExpectJsonPost(server.Requests()[1], "PUT", "/api/v1/users/me/password",
                   R"({"oldPassword":"old","newPassword":"new"})", token);
    EXPECT_EQ(accounts.FindUser("13800138000")->password, "new");

    Replies nick;
    client->ChangeNickname(token, "新\"名", nick.Callback());
    EXPECT_EQ(nick.First().code, 200);
    ExpectJsonPost(server.Requests()[2], "PUT", "/api/v1/users/me/nickname", "{\"nickname\":\"新\\\"名\"}", token);
    EXPECT_EQ(accounts.FindUser("13800138000")->nickname, "新\"名");
}

// The service may send its code as text: "200" and "0" are successes of an authorized call, any other
// text code fails as the integer would.
TEST_F(AccountEndpoints, ACodeSentAsTextIsASuccessWhenItIs200OrZero) {
    const int32_t id = accounts.AddUser("13800138000", "pw", "旧名");
    const std::string token = accounts.IssueToken(id);
    // A text code of "200" or "0" gives 200, with "ok" when there is no msg. Any other text code
    // gives 400 with its msg. Each raw body stays as received, and each request carries the token.
    struct Case {
        const char* body;
        int32_t code;
        const char* message;
    } cases[] = {
        {R"({"code":"200","msg":"成功","data":{"nickname":"新名"}})", 200, "成功"},
        {R"({"code":"200","msg":"成功"})", 200, "成功"},
        {R"({"code":"0","msg":"成功","data":{}})", 200, "成功"},
        {R"({"code":"0","data":{}})", 200, "ok"},
        {R"({"code":"500","msg":"内部错误"})", 400, "内部错误"},
        {R"({"code":"401","msg":"invalid token","data":null})", 400, "invalid token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server.Reply("PUT", "/api/v1/users/me/nickname", {{200, c.body}});
        Replies replies;
        client->ChangeNickname(token, "新名", replies.Callback());
        ApiResponse r = replies.First();
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.raw, c.body);
    }
    EXPECT_EQ(server.Requests().size(), std::size(cases));
    for (const RecordedRequest& r : server.Requests()) EXPECT_EQ(r.Header("Authorization"), "Bearer " + token);
}

TEST_F(AccountEndpoints, ChangesWithoutAValidTokenAreRefused) {
    const int32_t id = accounts.AddUser("13800138000", "old");
    const std::string token = accounts.IssueToken(id);
    accounts.RevokeToken(token);
    Replies missing, revoked;
    client->ChangeNickname("", "x", missing.Callback());
    client->ChangeNickname(token, "x", revoked.Callback());
    // Both a missing token and a revoked one give 400 with the service's message.
    for (Replies* r : {&missing, &revoked}) {
        ApiResponse reply = r->First();
        EXPECT_EQ(reply.code, 400) << "the envelope's code 401 is normalised";
        EXPECT_EQ(reply.message, "invalid token");
    }
    // The checks wait until both requests are recorded before reading them.
    server.WaitForRequests(2);
    for (const RecordedRequest& r : server.Requests()) {
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
        // The request with the empty token has no Authorization header, and the one with the
        // revoked token sends that token as Bearer. Having the header is therefore the same as
        // having the revoked token's value.
        EXPECT_EQ(r.HasHeader("Authorization"), r.Header("Authorization") == "Bearer " + token);
    }
}

}  // namespace
