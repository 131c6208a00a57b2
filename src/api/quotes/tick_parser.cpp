/*
 * Turns a tick-trade reply into TradeEntry rows. The trades are either the top-level array or the
 * "data" array of an object. Each object's t, p, v, ts and d are read, and a field that is missing
 * or of the wrong type gets empty text, 0 or kTradeSideAbsent. Envelope failures and unusable
 * shapes reach the callback with no rows and an error text; otherwise it gets the rows and an
 * empty error.
 */
#include <cmath>
#include <limits>

#include "api/quotes/history_parsers.h"

namespace {

// The side code of a trade: an integer as it is; any other number cut toward zero when it fits 32 bits.
int32_t TradeSide(const JsonValue& trade) {
    auto it = trade.FindMember("ts");
    if (it == trade.MemberEnd() || !it->value.IsNumber()) return kTradeSideAbsent;
    const JsonValue& v = it->value;
    if (v.IsInt()) return v.GetInt();
    // Example: 2.9 gives 2, -1.5 gives -1, 3e10 gives absent; NaN fails both comparisons and gives
    // absent.
    double d = std::trunc(v.GetDouble());
    if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()))
        return kTradeSideAbsent;
    return static_cast<int32_t>(d);
}

double NumberMember(const JsonValue& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : 0;
}

std::string StringMember(const JsonValue& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsString()
               ? std::string(it->value.GetString(), it->value.GetStringLength())
               : std::string();
}

}  // namespace

void ParseTickTrades(const ApiResponse& response, const TradeEntriesHandler& callback) {
    if (std::string failure = EnvelopeFailureWithoutData(response); !failure.empty()) {
        callback({}, failure);
        return;
    }
    if (!response.json) {
        callback({}, response.message);
        return;
    }
    const JsonValue& root = *response.json;
    const JsonValue* trades = nullptr;
    if (root.IsArray()) {
        trades = &root;
    } else if (root.IsObject()) {
        auto data = root.FindMember("data");
        if (data != root.MemberEnd() && data->value.IsArray()) trades = &data->value;
    }
    // An error envelope says no more than that there are no trades; its text is not passed on.
    if (!trades) {
        callback({}, kHistoryInvalidResponse);
        return;
    }
    std::vector<TradeEntry> rows;
    rows.reserve(trades->Size());
    for (const JsonValue& element : trades->GetArray()) {
        // Non-objects are skipped, but an object is kept even when all its fields are missing.
        if (!element.IsObject()) continue;
        TradeEntry trade;
        trade.t = StringMember(element, "t");
        trade.p = NumberMember(element, "p");
        trade.v = NumberMember(element, "v");
        trade.ts = TradeSide(element);
        trade.d = StringMember(element, "d");
        rows.push_back(std::move(trade));
    }
    callback(rows, {});
}
