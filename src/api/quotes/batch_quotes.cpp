// Quotes of many codes in one request: the authorized batch service for a signed-in user, else the
// public batch endpoint.
#include "api/quotes/quote_parsers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/endpoints.h"
#include "core/text_util.h"
#include "core/url_util.h"
#include "platform/http.h"

namespace {

// The authorized batch uses these texts only when nothing more specific is available. A non-empty
// error from the token request or a non-empty reply message is passed on instead.
constexpr const char* kTempTokenFailed = "临时令牌申请失败";
constexpr const char* kNoBatchCodes = "没有可批量请求的股票代码";
constexpr const char* kBatchReplyInvalid = "批量行情响应无效";
constexpr const char* kBatchRequestFailed = "批量行情请求失败";

// Writes the mapped codes, in their given order, as one object holding a "codes" array. Each
// string is written with its explicit length. For example, {"600000", "000001"} becomes
// {"codes":["600000","000001"]}.
std::string BatchBody(const std::vector<std::string>& mapped) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("codes");
    writer.StartArray();
    for (const auto& code : mapped) writer.String(code.c_str(), static_cast<rapidjson::SizeType>(code.size()));
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

// Reads the public endpoint's reply, whose root must be an array. Each object element becomes one
// quote, keyed by "dm", or by "code" when "dm" is missing or not a string. An element with neither
// key, or with an empty code, is dropped. An empty array calls back with no rows and no error.
void ParseBatchQuotes(const ApiResponse& response, const RealtimeQuotesCallback& callback) {
    if (!response.json) {
        callback({}, response.message);
        return;
    }
    const JsonValue& root = *response.json;
    if (!root.IsArray()) {
        callback({}, kQuoteInvalidResponse);
        return;
    }
    std::vector<RealtimeQuote> rows;
    rows.reserve(root.Size());
    for (const auto& element : root.GetArray()) {
        if (!element.IsObject()) continue;
        RealtimeQuote quote;
        auto dm = element.FindMember("dm");
        if (dm != element.MemberEnd() && dm->value.IsString()) {
            quote.code = JsonStringValue(dm->value);
        } else {
            auto code = element.FindMember("code");
            if (code != element.MemberEnd() && code->value.IsString()) quote.code = JsonStringValue(code->value);
        }
        if (quote.code.empty()) continue;
        // Sets out only when the key holds a JSON number. A missing key or a numeric text such as
        // "12.3" leaves the RealtimeQuote default in place.
        auto number = [&](const char* key, double& out) {
            auto it = element.FindMember(key);
            if (it != element.MemberEnd() && it->value.IsNumber()) out = it->value.GetDouble();
        };
        number("p", quote.p);
        number("ud", quote.ud);
        number("pc", quote.pc);
        auto t = element.FindMember("t");
        if (t != element.MemberEnd() && t->value.IsString()) quote.t = JsonStringValue(t->value);
        rows.push_back(std::move(quote));
    }
    callback(rows, std::string());
}

void ApiClient::RequestBatchQuotes(const std::vector<std::string>& codes, const std::string& loginToken,
                                   const std::string& deviceId, const RealtimeQuotesCallback& inner) {
    // The wrapped callback is what the catch block asks through Called(). An exception raised
    // after a result has already been delivered therefore sends nothing more.
    auto callback = MakeOnceCallback(inner);
    try {
        std::string token;
        std::string error;
        // No batch request is sent without a temporary token.
        if (!RequestTempToken(loginToken, deviceId, &token, &error)) {
            callback({}, error.empty() ? std::string(kTempTokenFailed) : error);
            return;
        }
        std::vector<std::string> mapped;
        // Each code is mapped to the batch service's form. Codes that map to an empty text are
        // skipped. A mapped text that is already present is not added again, so first-seen order
        // is kept: two inputs mapping to the same text are sent once.
        for (const auto& code : codes) {
            std::string m = MapBatchQuoteCode(code);
            if (m.empty()) continue;
            bool repeated = false;
            for (const auto& seen : mapped) repeated = repeated || seen == m;
            if (!repeated) mapped.push_back(std::move(m));
        }
        if (mapped.empty()) {
            callback({}, kNoBatchCodes);
            return;
        }
        const std::string body = BatchBody(mapped);
        // The device id header follows the auth header block after a CRLF.
        const std::string headers = JsonAuthHeaders(token) + "\r\nX-Device-Id: " + deviceId;
        HttpResult result = HttpRequest(ServiceUrl(service::kApi, "/api/quote"), "POST", &body, headers);
        ApiResponse response = ParseApiResponse(result);
        // The server status is reported for every completed request, before the reply is judged.
        NormalizeResponseCode(response, result.status);
        if (IsServerFailure(response))
            ReportServerStatus(false, ErrorText(result, response));
        else
            ReportServerStatus(true, std::string());

        // Only code 200 with an object root counts as success. A success whose "data" is missing
        // or not an array is reported as invalid, not as an empty list. Items that
        // ParseBatchQuoteItem rejects are skipped silently.
        if (response.code == 200 && response.json && response.json->IsObject()) {
            auto data = response.json->FindMember("data");
            if (data == response.json->MemberEnd() || !data->value.IsArray()) {
                callback({}, kBatchReplyInvalid);
                return;
            }
            std::vector<RealtimeQuote> rows;
            rows.reserve(data->value.Size());
            for (const auto& item : data->value.GetArray()) {
                RealtimeQuote quote;
                if (ParseBatchQuoteItem(item, quote)) rows.push_back(std::move(quote));
            }
            callback(rows, std::string());
            return;
        }
        // Only HTTP 401 or 403 drops the cached token; any other failure keeps it. The cache is
        // cleared under tokenCacheMutex, so a concurrent token request never sees the token
        // without its expiry, or the reverse.
        if (result.status == 401 || result.status == 403) {
            // The service no longer takes this temporary token: the next batch applies for a new one.
            std::lock_guard<std::mutex> lock(tokenCacheMutex);
            tempToken.clear();
            tempTokenExpiresAt = 0;
        }
        callback({}, response.message.empty() ? std::string(kBatchRequestFailed) : response.message);
    } catch (...) {
        // When the exception comes before any result, it is reported and the original callback
        // receives an empty list with kClientException through DeliverOnce.
        if (!callback.Called()) {
            ReportClientException();
            DeliverOnce(inner, std::vector<RealtimeQuote>{}, std::string(kClientException));
        }
    }
}

void ApiClient::FetchBatchQuotes(const std::vector<std::string>& codes, const std::string& loginToken,
                                 const std::string& deviceId, RealtimeQuotesCallback callback) {
    // An empty code list answers at once, with no rows and no error, and sends no request.
    if (codes.empty()) {
        callback({}, std::string());
        return;
    }
    // Both the login token and the device id must be non-blank after trimming to take the
    // authorized route. That route runs as a posted task. The lambda holds its own copies of the
    // codes and strings, so they outlive the caller's arguments.
    if (!TrimCopy(loginToken).empty() && !TrimCopy(deviceId).empty()) {
        PostTask([this, codes, loginToken, deviceId, callback = std::move(callback)] {
            RequestBatchQuotes(codes, loginToken, deviceId, callback);
        });
        return;
    }
    // The public route sends the codes as given, with no mapping and no removal of duplicates.
    // They are joined with commas and encoded as one query value.
    std::string joined;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i > 0) joined += ",";
        joined += codes[i];
    }
    FetchJson(ServiceUrl(service::kApi, "/hsrl/ssjy_more?stock_codes=" + UrlEncode(joined)),
              [callback = std::move(callback)](const ApiResponse& response) { ParseBatchQuotes(response, callback); });
}
