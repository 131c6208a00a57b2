// Adjusted day bars of the Tencent chart service.
#include <utility>

#include "api/quotes/history_parsers.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// Returns a pointer into `object` for the member's value, or null when `object` is not an object
// or has no such key; callers still check the value's type themselves.
const JsonValue* Member(const JsonValue& object, const std::string& key) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// The instrument's entry: by the symbol sent, by the symbol without "hk", else the first object member.
const JsonValue* InstrumentEntry(const JsonValue& data, const std::string& symbol) {
    if (const JsonValue* entry = Member(data, symbol)) return entry;
    // Covers replies keyed by the bare code: "hk00700" is looked up again as "00700". A symbol of
    // just "hk" gives an empty `bare` and is skipped.
    if (symbol.rfind("hk", 0) == 0 || symbol.rfind("HK", 0) == 0) {
        std::string bare = symbol.substr(2);
        if (!bare.empty()) {
            if (const JsonValue* entry = Member(data, bare)) return entry;
        }
    }
    // `data` is known to be an object here, because the parser checks it before calling. The
    // fallback takes the first object-valued member in reply order, whatever its key.
    for (const auto& member : data.GetObject()) {
        if (member.value.IsObject()) return &member.value;
    }
    return nullptr;
}

// Picks the bar array to read. For "qfq" or "hfq" it takes the adjusted array when present, else
// "day". For any other adjust it takes the first present of day, qfqday, hfqday. When none is
// present it still answers "day", and the caller then finds no array and reports no day data. The
// returned names are string literals, so they outlive the call.
const char* BarArrayName(const JsonValue& entry, const std::string& adjust) {
    auto has = [&](const char* name) { return entry.HasMember(name); };
    if (adjust == "qfq") return has("qfqday") ? "qfqday" : "day";
    if (adjust == "hfq") return has("hfqday") ? "hfqday" : "day";
    if (has("day")) return "day";
    if (has("qfqday")) return "qfqday";
    if (has("hfqday")) return "hfqday";
    return "day";
}

}  // namespace

// JSON numbers are taken as they are, and non-empty strings go through ParseLeadingDouble.
// Anything else, including "" and null, gives 0 with `ok` false, so callers can tell a real zero
// from an unreadable field.
double TryParseDouble(const JsonValue& value, bool& ok) {
    ok = false;
    if (value.IsNumber()) {
        ok = true;
        return value.GetDouble();
    }
    if (value.IsString() && value.GetStringLength() > 0) {
        double number = 0;
        if (ParseLeadingDouble(std::string_view(value.GetString(), value.GetStringLength()), number)) {
            ok = true;
            return number;
        }
    }
    return 0;
}

// Zero or negative asks for 500 bars and anything above 1000 is capped: -1 -> 500, 300 -> 300,
// 1500 -> 1000.
int32_t TencentKlineCount(int32_t count) {
    int32_t n = count > 0 ? count : 500;
    return n > 1000 ? 1000 : n;
}

// An empty adjust means forward-adjusted ("qfq"); any other value, even an unknown one, is sent
// unchanged.
std::string TencentKlineAdjust(const std::string& adjust) { return adjust.empty() ? std::string("qfq") : adjust; }

std::string TencentKlinePath(const std::string& symbol, const std::string& start, const std::string& end,
                             int32_t count, const std::string& adjust) {
    // The single `param` is a comma list: symbol,day,start,end,count,adjust. Each text part goes
    // through UrlEncode; the count is written as a plain integer.
    return "/appstock/app/fqkline/get?param=" + UrlEncode(symbol) + ",day," + UrlEncode(start) + "," +
           UrlEncode(end) + "," + std::to_string(count) + "," + UrlEncode(adjust);
}

void ParseTencentKline(const ApiResponse& response, const std::string& symbol, const std::string& adjust,
                       const MinuteKlinesHandler& callback) {
    // Without a JSON object, the transport's own message is preferred, and the generic
    // invalid-response text is used only when there is none.
    if (!response.json || !response.json->IsObject()) {
        callback({}, response.message.empty() ? std::string(kHistoryInvalidResponse) : response.message);
        return;
    }
    const JsonValue& root = *response.json;
    const JsonValue* data = Member(root, "data");
    const JsonValue* msg = Member(root, "msg");
    // This is the service's error shape: a non-empty "msg" together with "data" as an empty array.
    // The msg text becomes the error.
    if (msg && msg->IsString() && msg->GetStringLength() > 0 && data && data->IsArray() && data->Empty()) {
        FailKlineReply(response, JsonStringValue(*msg), callback);
        return;
    }
    if (!data || !data->IsObject()) {
        FailKlineReply(response, kHistoryInvalidResponse, callback);
        return;
    }
    const JsonValue* entry = InstrumentEntry(*data, symbol);
    if (!entry || !entry->IsObject()) {
        FailKlineReply(response, kHistoryInvalidResponse, callback);
        return;
    }
    // A missing or non-array bar list is reported as no day data, not as an invalid reply.
    const JsonValue* array = Member(*entry, BarArrayName(*entry, adjust));
    if (!array || !array->IsArray()) {
        FailKlineReply(response, kKlineNoDayData, callback);
        return;
    }
    std::vector<MinuteKline> bars;
    bars.reserve(array->Size());
    for (const JsonValue& element : array->GetArray()) {
        // Each row is read positionally as [date, open, close, high, low, volume]; close comes
        // before high. Rows that are not arrays or have fewer than six cells are dropped silently.
        if (!element.IsArray() || element.Size() < 6) continue;
        MinuteKline bar;
        // A date cell that is not a string leaves `day` at its default rather than failing the
        // row.
        if (element[0].IsString()) bar.day = JsonStringValue(element[0]);
        bool okOpen = false, okClose = false, okHigh = false, okLow = false, okVolume = false;
        bar.open = TryParseDouble(element[1], okOpen);
        bar.close = TryParseDouble(element[2], okClose);
        bar.high = TryParseDouble(element[3], okHigh);
        bar.low = TryParseDouble(element[4], okLow);
        bar.volume = TryParseDouble(element[5], okVolume);
        bar.amount = 0;
        // Only the four prices decide whether a row is kept. An unreadable volume keeps the row
        // with volume 0, and amount is always 0 because this source gives none.
        if (okOpen && okClose && okHigh && okLow) bars.push_back(std::move(bar));
    }
    // Reached when every row was skipped or unreadable, including an empty array.
    if (bars.empty()) {
        FailKlineReply(response, kKlineNoValidRow, callback);
        return;
    }
    callback(bars, {});
}

// An unresolvable symbol is reported through the callback right away, before any request is made.
void ApiClient::FetchTencentKline(const StockItem& item, const std::string& start, const std::string& end,
                                  int32_t count, const std::string& adjust, MinuteKlinesCallback callback) {
    std::string symbol;
    std::string error;
    bool hongKong = false;
    if (!ResolveOutsideKlineSymbol(item, symbol, hongKong, error)) {
        callback({}, error);
        return;
    }
    // The same adjust string goes into the request and into the parser. That way BarArrayName
    // looks for the array that was actually asked for, e.g. an empty adjust is sent as "qfq" and
    // read from "qfqday".
    std::string sentAdjust = TencentKlineAdjust(adjust);
    std::string url = ServiceUrl(service::kTencentKline,
                                 TencentKlinePath(symbol, start, end, TencentKlineCount(count), sentAdjust));
    // `symbol` and `sentAdjust` are captured by value because the reply arrives after this
    // function returns; the callback is moved in.
    FetchJson(url, [symbol, sentAdjust, callback = std::move(callback)](const ApiResponse& r) {
        ParseTencentKline(r, symbol, sentAdjust, callback);
    });
}
