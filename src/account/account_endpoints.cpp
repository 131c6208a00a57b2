// Login, registration, password and nickname requests of the account API.
#include "account/account_json.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "platform/device_code.h"
#include "platform/http.h"

namespace {

// Replies handed back without a request: the first by FetchUserByPhone, the second when a
// forgot-password reply holds no reset token.
constexpr const char* kNoUserLookup = "当前后端未提供按手机号查询用户接口";
constexpr const char* kMissingResetToken = "缺少 resetToken";

// Every account path is joined to the service::kApi base by ServiceUrl.
std::string AccountUrl(const char* path) { return ServiceUrl(service::kApi, path); }

}  // namespace

// Builds the login body and headers on the calling thread, then posts the request as a task that
// owns its moved strings and captures `this`, which therefore must outlive it. The body names
// clientType pc and carries this machine's hardware code.
void ApiClient::Login(const std::string& phone, const std::string& password, JsonCallback callback) {
    std::string body = JsonTextObject(
        {{"phone", phone}, {"password", password}, {"clientType", "pc"}, {"hardwareCode", GetHardwareCode()}});
    std::string url = AccountUrl("/api/v1/auth/login");
    std::string headers = JsonAuthHeaders({});
    PostTask([this, url = std::move(url), body = std::move(body), headers = std::move(headers),
              callback = std::move(callback)] { RequestLogin(url, body, headers, callback); });
}

// Passes ReshapeLoginReply, which copies data.token, data.user and related members up to the root
// of a login document, as the last argument of RunAuthorized.
void ApiClient::RequestLogin(const std::string& url, const std::string& body, const std::string& headers,
                             const JsonCallback& callback) {
    RunAuthorized("POST", url, &body, headers, callback, ReshapeLoginReply);
}

// No request is made: the callback gets a code 400 reply with kNoUserLookup, whatever the phone.
void ApiClient::FetchUserByPhone(const std::string& /*phone*/, JsonCallback callback) {
    ApiResponse reply;
    reply.code = 400;
    reply.message = kNoUserLookup;
    DeliverOnce(callback, reply);
}

// Sends nothing and answers code 200 with message "ok"; every argument is ignored.
void ApiClient::BindHardwareCode(int32_t /*userId*/, const std::string& /*token*/, const std::string& /*deviceCode*/,
                                 JsonCallback callback) {
    ApiResponse reply;
    reply.code = 200;
    reply.message = "ok";
    DeliverOnce(callback, reply);
}

// Both SMS requests send clientType mobile, carry headers built from an empty token, and are
// posted as CallKind::Read.
void ApiClient::SendSmsCode(const std::string& phone, JsonCallback callback) {
    PostAuthorizedPost(AccountUrl("/api/v1/auth/send-sms-code"),
                       JsonTextObject({{"phone", phone}, {"clientType", "mobile"}}), JsonAuthHeaders({}),
                       std::move(callback), CallKind::Read);
}

void ApiClient::VerifySmsCode(const std::string& phone, const std::string& challengeId, const std::string& smsCode,
                              JsonCallback callback) {
    PostAuthorizedPost(AccountUrl("/api/v1/auth/verify-sms-code"),
                       JsonTextObject({{"phone", phone}, {"challengeId", challengeId}, {"code", smsCode}}),
                       JsonAuthHeaders({}), std::move(callback), CallKind::Read);
}

// An empty deviceCode falls back to this machine's hardware code. The request goes out with
// PostAuthorizedPost's default call kind, unlike the SMS requests.
void ApiClient::RegisterAccount(const std::string& phone, const std::string& password, const std::string& nickname,
                                const std::string& securityAnswer, const std::string& deviceCode,
                                const std::string& smsCode, const std::string& challengeId, JsonCallback callback) {
    std::string body = JsonTextObject({{"phone", phone},
                                       {"password", password},
                                       {"nickname", nickname},
                                       {"securityAnswer", securityAnswer},
                                       {"hardwareCode", deviceCode.empty() ? GetHardwareCode() : deviceCode},
                                       {"code", smsCode},
                                       {"challengeId", challengeId},
                                       {"clientType", "pc"}});
    PostAuthorizedPost(AccountUrl("/api/v1/auth/register"), body, JsonAuthHeaders({}), std::move(callback));
}

// The first request carries only the phone and the security answer; newPassword is kept in the
// task and sent in a second request once the first yields a reset token. The task is posted as
// CallKind::Write.
void ApiClient::ResetPassword(const std::string& phone, const std::string& securityAnswer,
                              const std::string& newPassword, JsonCallback callback) {
    std::string body = JsonTextObject({{"phone", phone}, {"securityAnswer", securityAnswer}});
    std::string headers = JsonAuthHeaders({});
    PostTask([this, body = std::move(body), headers = std::move(headers), newPassword,
              callback = std::move(callback)] { RequestForgotPassword(body, headers, newPassword, callback); },
             CallKind::Write);
}

// Two exchanges run in one guarded task: forgot-password, then reset-password with the token from
// the first reply. The second lambda answers with ClientExceptionResponse when RunGuardedTask
// reports a failure.
void ApiClient::RequestForgotPassword(const std::string& forgotBody, const std::string& headers,
                                      const std::string& newPassword, const JsonCallback& callback) {
    // Neither request of the reset reports the server status.
    RunGuardedTask(
        callback,
        [&](const auto& answer) {
            ApiResponse forgot =
                NormalisedExchange("POST", AccountUrl("/api/v1/auth/forgot-password"), &forgotBody, headers);
            // A non-200 code, a body that is not JSON, or a root that is not an object ends the
            // reset here and hands the forgot reply itself to the caller.
            if (forgot.code != 200 || !forgot.json || !forgot.json->IsObject()) {
                answer(forgot);
                return;
            }
            std::string resetToken = FindResetToken(*forgot.json);
            // A successful reply in which FindResetToken finds nothing becomes a code 400 reply
            // with kMissingResetToken, so the reset request is never sent with an empty token.
            if (resetToken.empty()) {
                ApiResponse missing;
                missing.code = 400;
                missing.message = kMissingResetToken;
                answer(missing);
                return;
            }
            std::string resetBody = JsonTextObject({{"resetToken", resetToken}, {"newPassword", newPassword}});
            // The caller gets the reset exchange's reply, whatever its code.
            answer(RequestResetPassword(resetBody, headers));
        },
        [](const JsonCallback& failed) { DeliverOnce(failed, ClientExceptionResponse()); });
}

// Blocks on the exchange and returns its normalised reply, so it belongs on a worker task such as
// the one above.
ApiResponse ApiClient::RequestResetPassword(const std::string& resetBody, const std::string& headers) {
    return NormalisedExchange("POST", AccountUrl("/api/v1/auth/reset-password"), &resetBody, headers);
}

// The user's token goes into the headers; the PUT is posted as CallKind::Write through
// RequestAccountPut, which ChangeNickname shares.
void ApiClient::ChangePassword(const std::string& token, const std::string& oldPassword,
                               const std::string& newPassword, JsonCallback callback) {
    std::string body = JsonTextObject({{"oldPassword", oldPassword}, {"newPassword", newPassword}});
    std::string url = AccountUrl("/api/v1/users/me/password");
    std::string headers = JsonAuthHeaders(token);
    PostTask([this, url = std::move(url), body = std::move(body), headers = std::move(headers),
              callback = std::move(callback)] { RequestAccountPut(url, body, headers, callback); },
             CallKind::Write);
}

void ApiClient::ChangeNickname(const std::string& token, const std::string& nickname, JsonCallback callback) {
    std::string body = JsonTextObject({{"nickname", nickname}});
    std::string url = AccountUrl("/api/v1/users/me/nickname");
    std::string headers = JsonAuthHeaders(token);
    PostTask([this, url = std::move(url), body = std::move(body), headers = std::move(headers),
              callback = std::move(callback)] { RequestAccountPut(url, body, headers, callback); },
             CallKind::Write);
}

// The shared PUT for password and nickname changes; unlike RequestLogin it passes no reply hook.
void ApiClient::RequestAccountPut(const std::string& url, const std::string& body, const std::string& headers,
                                  const JsonCallback& callback) {
    RunAuthorized("PUT", url, &body, headers, callback);
}
