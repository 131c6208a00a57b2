// The temporary token of the authorized batch service, cached in the client for its lifetime.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "api/quotes/quote_parsers.h"
#include "core/endpoints.h"
#include "core/text_util.h"
#include "platform/http.h"

namespace {

// Error texts passed back through `error`.
constexpr const char* kLoginTokenEmpty = "会员令牌为空";
constexpr const char* kDeviceIdEmpty = "设备标识为空";
constexpr const char* kTempTokenMissing = "临时令牌缺失";
constexpr const char* kTempTokenInvalid = "临时令牌响应无效";
constexpr const char* kTempTokenFailed = "临时令牌申请失败";
// A cached token is reused only while more than this many seconds remain before it expires.
constexpr int64_t kReuseMarginSeconds = 10;
// The lifetime assumed when the reply carries no usable expires_at.
constexpr int64_t kDefaultLifetimeSeconds = 60;

// Counts every request body of the process, so that two bodies never share a nonce.
std::atomic<uint64_t> nonceCounter{0};

int64_t UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Lower-case hex without padding; 17 characters hold the 16 digits of the largest value plus the
// terminator.
std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// The time in 10-microsecond units, then the process-wide counter, both in hex; the counter's
// first value is 1.
std::string NextNonce() {
    uint64_t count = nonceCounter.fetch_add(1) + 1;
    auto tenMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count() /
                     10;
    return Hex(static_cast<uint64_t>(tenMicros)) + Hex(count);
}

// Each call draws a new nonce, so a body is never sent twice with the same one.
std::string TokenRequestBody(const std::string& deviceId, int64_t now) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("device_id");
    writer.String(deviceId.c_str(), static_cast<rapidjson::SizeType>(deviceId.size()));
    writer.Key("ts");
    writer.Int64(now);
    writer.Key("nonce");
    const std::string nonce = NextNonce();
    writer.String(nonce.c_str(), static_cast<rapidjson::SizeType>(nonce.size()));
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// A token that would break the header it travels in (line breaks, other control characters) is not
// sent on: it could add header lines of the reply's choosing to the batch request.
bool IsHeaderSafe(const std::string& text) {
    // Bytes 0x80 and above pass, so UTF-8 text is accepted; only C0 controls and DEL are refused.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

bool ApiClient::RequestTempToken(const std::string& loginToken, const std::string& deviceId, std::string* token,
                                 std::string* error) {
    // Without somewhere to put the token, the call fails at once and leaves `error` untouched.
    if (!token) return false;
    token->clear();
    if (error) error->clear();
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    // The trimmed values are both what the cache is matched against and what is sent.
    const std::string account = TrimCopy(loginToken);
    const std::string device = TrimCopy(deviceId);
    if (account.empty()) return fail(kLoginTokenEmpty);
    if (device.empty()) return fail(kDeviceIdEmpty);

    const int64_t now = UnixSeconds();
    {
        // Reuse needs the same account and device. Example: a token expiring at 1100 is reused at
        // now 1089 (11 > 10) and requested again at 1090.
        std::lock_guard<std::mutex> lock(tokenCacheMutex);
        if (cachedLoginToken == account && cachedDeviceId == device && !tempToken.empty() &&
            tempTokenExpiresAt - now > kReuseMarginSeconds) {
            *token = tempToken;
            return true;
        }
    }

    const std::string body = TokenRequestBody(device, now);
    // The request runs outside tokenCacheMutex, so two callers with an expired token can both ask;
    // the last one to store wins.
    HttpResult result =
        HttpRequest(ServiceUrl(service::kApi, "/api/auth/temp-token"), "POST", &body, JsonAuthHeaders(account));
    ApiResponse response = ParseApiResponse(result);
    NormalizeResponseCode(response, result.status);
    // The server status is reported before the reply is checked, so a failed token request still
    // updates it.
    if (IsServerFailure(response))
        ReportServerStatus(false, ErrorText(result, response));
    else
        ReportServerStatus(true, std::string());

    if (!response.json || response.code != 200 || !response.json->IsObject()) {
        return fail(response.message.empty() ? std::string(kTempTokenFailed) : response.message);
    }
    // The token may sit under "data" or at the top level of the reply.
    const JsonValue* object = GetDataMember(*response.json);
    if (!object) object = response.json.get();
    std::string issued = GetMemberText(*object, "token");
    if (issued.empty()) return fail(kTempTokenMissing);
    if (!IsHeaderSafe(issued)) return fail(kTempTokenInvalid);

    int64_t expiresAt = 0;
    // A missing, unreadable or non-positive expires_at falls back to now plus 60 seconds.
    if (!ParseLeadingInt64(GetMemberText(*object, "expires_at"), expiresAt) || expiresAt <= 0) {
        expiresAt = now + kDefaultLifetimeSeconds;
    }
    {
        std::lock_guard<std::mutex> lock(tokenCacheMutex);
        cachedLoginToken = account;
        cachedDeviceId = device;
        tempToken = issued;
        tempTokenExpiresAt = expiresAt;
    }
    *token = issued;
    return true;
}
