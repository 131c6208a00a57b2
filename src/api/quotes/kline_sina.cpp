// Outside K-lines: the instrument resolution shared with the Tencent chart service, and the Sina
// minute bars of mainland and Hong Kong instruments.
#include <utility>

#include "api/quotes/history_parsers.h"
#include "core/api_client.h"
#include "core/client_text.h"
#include "core/endpoints.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// Accepts only "hk" or "HK", so "Hk" is not a prefix.
bool HasHkPrefix(const std::string& code) { return code.rfind("hk", 0) == 0 || code.rfind("HK", 0) == 0; }

std::string WithoutHkPrefix(const std::string& code) { return HasHkPrefix(code) ? code.substr(2) : code; }

// The root array, else the root's "data" array.
const JsonValue* RootOrDataArray(const JsonValue& root) {
    if (root.IsArray()) return &root;
    if (!root.IsObject()) return nullptr;
    auto data = root.FindMember("data");
    return data != root.MemberEnd() && data->value.IsArray() ? &data->value : nullptr;
}

// A missing key gives 0. A present one goes through JsonToDouble whatever its type.
double DoubleMember(const JsonValue& row, const char* key) {
    auto it = row.FindMember(key);
    return it == row.MemberEnd() ? 0 : JsonToDouble(it->value);
}

// Every object element as a bar; rows are not validated.
std::vector<MinuteKline> ReadSinaRows(const JsonValue& array) {
    std::vector<MinuteKline> bars;
    bars.reserve(array.Size());
    for (const JsonValue& row : array.GetArray()) {
        if (!row.IsObject()) continue;
        // day is set only from a string. Missing numeric members stay 0 through DoubleMember.
        MinuteKline bar;
        auto day = row.FindMember("day");
        if (day != row.MemberEnd() && day->value.IsString()) bar.day = JsonStringValue(day->value);
        bar.open = DoubleMember(row, "open");
        bar.high = DoubleMember(row, "high");
        bar.low = DoubleMember(row, "low");
        bar.close = DoubleMember(row, "close");
        bar.volume = DoubleMember(row, "volume");
        bar.amount = DoubleMember(row, "amount");
        bars.push_back(std::move(bar));
    }
    return bars;
}

std::string MessageOrInvalid(const ApiResponse& response) {
    return response.message.empty() ? std::string(kHistoryInvalidResponse) : response.message;
}

}  // namespace

// Examples: "700" with market "hk" gives "hk00700". "00700" with any market goes to Hong Kong
// because it has five digits. "600000" with an empty market gives "sh600000". "000001.SZ" uses its
// suffix only for the hk test, so the leading "0" picks sz. A code of only spaces passes the first
// check but then fails as invalid code or unsupported market.
bool ResolveOutsideKlineSymbol(const StockItem& item, std::string& symbol, bool& hongKong, std::string& error) {
    if (item.code.empty()) {
        error = kArgMissingCode;
        return false;
    }
    std::string code = item.code;
    RemoveWhitespace(code);
    std::string suffix;
    size_t dot = code.find('.');
    if (dot != std::string::npos) {
        suffix = code.substr(dot + 1);
        code.resize(dot);
    }
    std::string market = AsciiLower(item.market);
    suffix = AsciiLower(suffix);
    // Five digits name a Hong Kong stock whatever market word came with them.
    const bool fiveDigits = ExtractDigits(WithoutHkPrefix(code)).size() == 5;
    if (suffix == "hk" || HasHkPrefix(code) || fiveDigits) market = "hk";
    if (market.empty() && !code.empty()) {
        if (code[0] == '6')
            market = "sh";
        else if (code[0] == '0' || code[0] == '3')
            market = "sz";
    }
    if (market == "hk") {
        std::string digits = ExtractDigits(WithoutHkPrefix(code));
        if (digits.empty()) {
            error = kArgInvalidCode;
            return false;
        }
        // Shorter codes are left-padded to five digits, so "700" becomes "00700". Longer codes are
        // kept as they are.
        if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
        symbol = "hk" + digits;
        hongKong = true;
        error.clear();
        return true;
    }
    if (market == "sh" || market == "sz") {
        std::string digits = ExtractDigits(code);
        if (digits.empty()) {
            error = kArgInvalidCode;
            return false;
        }
        // market is already lower-case here, giving for example "sz000001".
        symbol = market + digits;
        hongKong = false;
        error.clear();
        return true;
    }
    error = kArgUnsupportedMarket;
    return false;
}

// The Hong Kong path has no ma parameter. scale and datalen are written as decimal numbers with no
// range check.
std::string SinaKlinePath(const std::string& symbol, bool hongKong, int32_t scale, int32_t datalen) {
    if (hongKong) {
        return "/hk/api/openapi.php/HK_MinKLineService.getKLineData?symbol=" + UrlEncode(symbol) +
               "&scale=" + std::to_string(scale) + "&datalen=" + std::to_string(datalen);
    }
    return "/cn/api/json_v2.php/CN_MarketData.getKLineData?symbol=" + UrlEncode(symbol) +
           "&scale=" + std::to_string(scale) + "&ma=no&datalen=" + std::to_string(datalen);
}

// When the raw reply is non-empty, it is appended as a single line limited to kReplyExcerptLimit
// characters.
void FailKlineReply(const ApiResponse& response, const std::string& reason, const MinuteKlinesHandler& callback) {
    std::string error = reason;
    if (!response.raw.empty()) error += ": " + ToSingleLine(response.raw, kReplyExcerptLimit);
    callback({}, error);
}

// An array at the root or under "data" is checked against the envelope. It then yields its rows,
// possibly none, with no error. A JSON null or the raw text "null" also means no bars and no
// error. Everything else delivers the message or kHistoryInvalidResponse.
void ParseSinaCnKline(const ApiResponse& response, const MinuteKlinesHandler& callback) {
    if (response.json) {
        if (const JsonValue* array = RootOrDataArray(*response.json)) {
            // An error code with an empty array is the service's failure, not a day without bars.
            std::string failure = EnvelopeFailureWithoutRecords(response, HoldsRecords(*array));
            if (!failure.empty()) {
                callback({}, failure);
                return;
            }
            callback(ReadSinaRows(*array), {});
            return;
        }
    }
    // The service answers a symbol without bars with the literal null: no bars, and no error.
    if ((response.json && response.json->IsNull()) || TrimCopy(response.raw) == "null") {
        callback({}, {});
        return;
    }
    callback({}, MessageOrInvalid(response));
}

// A "result" object, when present, becomes the node for both status and data. The data array is
// looked up on that node first, then on the root. Unlike the mainland reader, an empty row list is
// an error here.
void ParseSinaHkKline(const ApiResponse& response, const MinuteKlinesHandler& callback) {
    if (!response.json || !response.json->IsObject()) {
        callback({}, MessageOrInvalid(response));
        return;
    }
    const JsonValue& root = *response.json;
    const JsonValue* node = &root;
    auto result = root.FindMember("result");
    if (result != root.MemberEnd() && result->value.IsObject()) node = &result->value;

    auto status = node->FindMember("status");
    if (status != node->MemberEnd() && status->value.IsObject()) {
        auto code = status->value.FindMember("code");
        if (code != status->value.MemberEnd()) {
            bool tested = false;
            bool ok = true;
            // A status code of any other type, such as a fraction or a boolean, is not tested and
            // lets the reply through.
            if (code->value.IsInt64()) {
                tested = true;
                ok = code->value.GetInt64() == 0;
            } else if (code->value.IsString()) {
                // A text that holds no number is no success either.
                tested = true;
                int64_t number = 0;
                ok = ParseLeadingInt64(JsonStringValue(code->value), number) && number == 0;
            }
            if (tested && !ok) {
                FailKlineReply(response, kKlineStatusError, callback);
                return;
            }
        }
    }
    const JsonValue* bars = nullptr;
    auto data = node->FindMember("data");
    if (data != node->MemberEnd() && data->value.IsArray()) {
        bars = &data->value;
    } else {
        auto rootData = root.FindMember("data");
        if (rootData != root.MemberEnd() && rootData->value.IsArray()) bars = &rootData->value;
    }
    if (!bars) {
        FailKlineReply(response, kKlineNoData, callback);
        return;
    }
    std::vector<MinuteKline> rows = ReadSinaRows(*bars);
    // Also covers a data array that holds no object elements.
    if (rows.empty()) {
        FailKlineReply(response, kKlineNoValidRow, callback);
        return;
    }
    callback(rows, {});
}

// A resolution error reaches the callback at once, without a request. hongKong picks both the
// service path and the matching reply parser.
void ApiClient::FetchSinaKline(const StockItem& item, int32_t scale, int32_t datalen, MinuteKlinesCallback callback) {
    std::string symbol;
    std::string error;
    bool hongKong = false;
    if (!ResolveOutsideKlineSymbol(item, symbol, hongKong, error)) {
        callback({}, error);
        return;
    }
    std::string url = ServiceUrl(service::kSinaQuote, SinaKlinePath(symbol, hongKong, scale, datalen));
    if (hongKong) {
        FetchJson(url, [callback = std::move(callback)](const ApiResponse& r) { ParseSinaHkKline(r, callback); });
    } else {
        FetchJson(url, [callback = std::move(callback)](const ApiResponse& r) { ParseSinaCnKline(r, callback); });
    }
}
