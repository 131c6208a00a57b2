// Static data of one Shanghai or Shenzhen instrument.
#include <cmath>
#include <limits>
#include <utility>

#include "api/quotes/history_parsers.h"
#include "core/api_client.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// For an object root, a "data" object is used when present, otherwise the root itself. For an
// array root, the first element is used if it is an object. Anything else gives null. Example:
// {"code":0,"data":{...}} yields the inner data object.
const JsonValue* InstrumentObject(const JsonValue& root) {
    if (root.IsObject()) {
        auto data = root.FindMember("data");
        if (data != root.MemberEnd() && data->value.IsObject()) return &data->value;
        return &root;
    }
    if (root.IsArray() && !root.Empty() && root[0].IsObject()) return &root[0];
    return nullptr;
}

// True when the reply says it failed (`ReplyCodeFails`), or carries an envelope code beyond 32 bits, which
// is never 0.
bool ReplyReportsFailure(const ApiResponse& response, const JsonValue* object) {
    // Dereferences json, so callers must check it first, as ParseInstrumentInfo does. IsInt64
    // without IsInt means the code lies outside 32 bits.
    const JsonValue& root = *response.json;
    if (root.IsObject()) {
        auto code = root.FindMember("code");
        if (code != root.MemberEnd() && code->value.IsInt64() && !code->value.IsInt()) return true;
    }
    return ReplyCodeFails(response, object);
}

// "is": an integer that fits 32 bits as it is, another number cut toward zero; 0 for anything else.
int32_t TradingStatus(const JsonValue& object) {
    auto it = object.FindMember("is");
    if (it == object.MemberEnd() || !it->value.IsNumber()) return 0;
    if (it->value.IsInt()) return it->value.GetInt();
    double d = std::trunc(it->value.GetDouble());
    // NaN fails both comparisons and gives 0. Examples: 3.9 gives 3, -2.7 gives -2, 1e12 gives 0.
    if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())) return 0;
    return static_cast<int32_t>(d);
}

}  // namespace

// The market is guessed only when it is empty and the code has exactly six digits. Example:
// "600519" gives "600519.SH" and "000001" gives "000001.SZ". A code such as "830000", or any
// market other than sh or sz, gives kArgUnsupportedMarket. error is cleared only on success.
std::string InstrumentInfoSymbol(const StockItem& item, std::string& error) {
    std::string market = NormalizeSecurityType(item.market);
    std::string digits = ExtractDigits(TrimCopy(item.code));
    if (digits.empty()) {
        error = kArgInvalidCode;
        return {};
    }
    if (market.empty() && digits.size() == 6) {
        if (digits[0] == '6')
            market = "sh";
        else if (digits[0] == '0' || digits[0] == '3')
            market = "sz";
    }
    if (market != "sh" && market != "sz") {
        error = kArgUnsupportedMarket;
        return {};
    }
    error.clear();
    return digits + (market == "sh" ? ".SH" : ".SZ");
}

void ParseInstrumentInfo(const ApiResponse& response, const InstrumentInfoHandler& callback) {
    // Every failure below delivers an empty record with the reply's message, or
    // kHistoryInvalidResponse when the message is empty.
    auto fail = [&] {
        callback(StockInstrumentInfo{}, response.message.empty() ? std::string(kHistoryInvalidResponse)
                                                                 : response.message);
    };
    if (!response.json) {
        fail();
        return;
    }
    const JsonValue* object = InstrumentObject(*response.json);
    // Failure is tested before the null check, so ReplyCodeFails may receive a null object.
    if (ReplyReportsFailure(response, object) || !object) {
        fail();
        return;
    }
    StockInstrumentInfo info;
    info.ei = GetMemberText(*object, "ei");
    info.ii = GetMemberText(*object, "ii");
    info.name = GetMemberText(*object, "name");
    info.od = GetMemberText(*object, "od");
    info.has_pc = TryGetDoubleMember(*object, "pc", &info.pc);
    info.has_up = TryGetDoubleMember(*object, "up", &info.up);
    info.has_dp = TryGetDoubleMember(*object, "dp", &info.dp);
    info.has_fv = TryGetDoubleMember(*object, "fv", &info.fv);
    info.has_tv = TryGetDoubleMember(*object, "tv", &info.tv);
    info.has_pk = TryGetDoubleMember(*object, "pk", &info.pk);
    info.is = TradingStatus(*object);
    // valid is set as soon as an object is found, even when every member is missing.
    info.valid = true;
    callback(info, {});
}

void ApiClient::FetchInstrumentInfo(const StockItem& item, InstrumentInfoCallback callback) {
    std::string error;
    std::string symbol = InstrumentInfoSymbol(item, error);
    // An empty symbol always comes with its error set by InstrumentInfoSymbol, so the error is
    // delivered without a request.
    if (symbol.empty()) {
        callback(StockInstrumentInfo{}, error);
        return;
    }
    FetchJson(StockApiUrl("hsstock/instrument/" + UrlEncode(symbol)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseInstrumentInfo(r, callback); });
}
