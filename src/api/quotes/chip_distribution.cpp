// Chip distribution (90 % and 70 % cost ranges) of an instrument on a day, from the Sina chart service.
#include <utility>

#include "api/boards/board_parsers.h"
#include "api/quotes/history_parsers.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "core/url_util.h"

namespace {

// Fixed identifiers of the chip service's client; settings so that they can change without a release.
constexpr const char* kChipFromKey = "chip_dist_from";
// Each default is passed to ConfigSetting as the fallback for its key.
constexpr const char* kChipFromDefault = "3186620597";
constexpr const char* kChipDeviceIdKey = "chip_dist_deviceid";
constexpr const char* kChipDeviceIdDefault = "7c0d91e4f2a8b6d3";

// Returns null for a non-object or a missing key, so callers can chain lookups without checking
// types first.
const JsonValue* Member(const JsonValue& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Leaves out unchanged when the key is missing or its value cannot be read as a number.
void ReadMember(const JsonValue& object, const char* key, double& out) {
    if (const JsonValue* value = Member(object, key)) ReadJsonDouble(*value, out);
}

}  // namespace

std::string ChipDistributionPath(const std::string& symbol, const std::string& market, const std::string& day) {
    // For market "hk", the symbol gets an "hk" prefix unless it already starts with "hk" or "HK",
    // so "00700" becomes "hk00700". Other markets send the symbol unchanged. Several fixed query
    // values differ between Hong Kong and the other markets.
    const bool hongKong = market == "hk";
    std::string sent = symbol;
    if (hongKong && sent.rfind("hk", 0) != 0 && sent.rfind("HK", 0) != 0) sent = "hk" + sent;
    // The query asks for the 90 and 70 ranges. ParseChipDistribution reads them back under the
    // keys "90" and "70".
    std::string path = "/cn/api/openapi.php/ChipDistDataService.batchCost?asc=1&n=90,70";
    path += "&market=" + UrlEncode(market);
    path += "&date=" + UrlEncode(day);
    path += "&symbol=" + UrlEncode(sent);
    path += "&pageIndex=1&pageSize=20";
    path += "&from=" + UrlEncode(ConfigSetting(kChipFromKey, kChipFromDefault));
    path += "&wm=b122";
    path += hongKong ? "&chwm=34010_0001" : "&chwm=33800_0002";
    path += hongKong ? "&dtype=min15kline" : "&dtype=";
    path += "&deviceid=" + UrlEncode(ConfigSetting(kChipDeviceIdKey, kChipDeviceIdDefault));
    path += hongKong ? "&version=8.17.0.1" : "&version=8.19.0.1";
    path += "&type=qfq";
    return path;
}

// Returns false, leaving out untouched, for booleans, null, arrays, objects, and texts that
// ParseJsonNumberText rejects.
bool ReadJsonDouble(const JsonValue& value, double& out) {
    if (value.IsNumber()) {
        out = value.GetDouble();
        return true;
    }
    if (value.IsString()) {
        // The text is read up to its first NUL, like every other text of a reply.
        double number = 0;
        if (ParseJsonNumberText(value.GetString(), number)) {
            out = number;
            return true;
        }
    }
    return false;
}

// Only the first element of the named array is read, and each missing field keeps its
// ChipDistRange default. A range is marked valid as soon as that first element is an object, even
// if none of its fields could be read.
ChipDistRange ParseChipRange(const JsonValue& data, const char* name) {
    ChipDistRange range;
    const JsonValue* array = Member(data, name);
    if (!array || !array->IsArray() || array->Empty() || !(*array)[0].IsObject()) return range;
    const JsonValue& record = (*array)[0];
    ReadMember(record, "winner", range.winner);
    ReadMember(record, "jzd", range.jzd);
    ReadMember(record, "cost50", range.cost50);
    if (const JsonValue* prices = Member(record, "pricelist"); prices && prices->IsObject()) {
        ReadMember(*prices, "high", range.high);
        ReadMember(*prices, "low", range.low);
    }
    // Shares above 1 came as percentages.
    if (range.winner > 1.0) range.winner /= 100;
    if (range.jzd > 1.0) range.jzd /= 100;
    range.valid = true;
    return range;
}

// Checks run in order: envelope, object root, "result" object, then an integer
// "result.status.code" that must be 0, then the "data" object. A status that is missing, not an
// object, or has a non-integer code lets the reply through.
void ParseChipDistribution(const ApiResponse& response, const ChipDistributionHandler& callback) {
    if (std::string failure = EnvelopeFailureWithoutData(response); !failure.empty()) {
        callback({}, {}, failure);
        return;
    }
    if (!response.json || !response.json->IsObject()) {
        callback({}, {}, response.message.empty() ? std::string(kHistoryInvalidResponse) : response.message);
        return;
    }
    const JsonValue* result = Member(*response.json, "result");
    if (!result || !result->IsObject()) {
        callback({}, {}, kHistoryInvalidResponse);
        return;
    }
    if (const JsonValue* status = Member(*result, "status"); status && status->IsObject()) {
        const JsonValue* code = Member(*status, "code");
        if (code && code->IsInt64() && code->GetInt64() != 0) {
            callback({}, {}, kChipRequestFailed);
            return;
        }
    }
    const JsonValue* data = Member(*result, "data");
    if (!data || !data->IsObject()) {
        callback({}, {}, kChipEmptyData);
        return;
    }
    // Both ranges come from one data object. A range absent from it arrives with valid false, and
    // the call still reports no error.
    callback(ParseChipRange(*data, "90"), ParseChipRange(*data, "70"), {});
}

void ApiClient::FetchChipDistribution(const std::string& symbol, const std::string& market, const std::string& day,
                                      ChipDistributionCallback callback) {
    // All three arguments must be non-empty, or no request is made.
    if (symbol.empty() || market.empty() || day.empty()) {
        callback({}, {}, kMissingParams);
        return;
    }
    FetchJson(ServiceUrl(service::kSinaQuote, ChipDistributionPath(symbol, market, day)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseChipDistribution(r, callback); });
}
