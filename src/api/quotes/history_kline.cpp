// The service's bar histories: FetchKlineHistory, FetchRecentHistory and their reply readers.
#include <cmath>
#include <limits>

#include "api/quotes/history_parsers.h"
#include "core/api_client.h"
#include "core/client_text.h"

namespace {

// A missing or non-numeric field reads as 0, so a bar cannot tell a zero price from an absent one.
double NumberMember(const JsonValue& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : 0;
}

// An integer that fits 32 bits as it is, any other number cut toward zero; -1 for anything else,
// and for a number no 32-bit flag can hold.
int32_t SuspensionFlag(const JsonValue& bar) {
    // Examples: 1 gives 1, 2.9 gives 2, -0.5 gives 0, 3e10 gives -1, and the text "1" gives -1.
    // The negated range test also turns NaN into -1.
    auto it = bar.FindMember("sf");
    if (it == bar.MemberEnd() || !it->value.IsNumber()) return -1;
    if (it->value.IsInt()) return it->value.GetInt();
    double d = std::trunc(it->value.GetDouble());
    if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())) return -1;
    return static_cast<int32_t>(d);
}

// Shared reader of both bar histories. The two differ only in whether "sf" is read.
void ParseBars(const ApiResponse& response, bool readSuspension, const TickEntriesHandler& callback) {
    if (std::string failure = EnvelopeFailureWithoutData(response); !failure.empty()) {
        callback({}, failure);
        return;
    }
    if (!response.json) {
        callback({}, response.message);
        return;
    }
    JsonDocumentPtr keep;  // holds the document of a bar array that came inside a text
    // The returned array may live inside keep, so bars is usable only while keep exists, which is
    // until this function returns.
    const JsonValue* bars = FindItemArray(*response.json, keep);
    if (!bars) {
        // Only the generic error gets an excerpt. A one-line excerpt of the raw body, at most
        // kReplyExcerptLimit long, is appended to it. A specific reply message is passed on alone.
        std::string error = response.message.empty() ? std::string(kHistoryInvalidResponse) : response.message;
        if (error == kHistoryInvalidResponse && !response.raw.empty())
            error += ": " + ToSingleLine(response.raw, kReplyExcerptLimit);
        callback({}, error);
        return;
    }
    std::vector<TickEntry> rows;
    rows.reserve(bars->Size());
    for (const JsonValue& element : bars->GetArray()) {
        // Non-object elements are skipped. A bar without a string "t" keeps an empty time.
        if (!element.IsObject()) continue;
        TickEntry bar;
        auto t = element.FindMember("t");
        if (t != element.MemberEnd() && t->value.IsString())
            bar.t.assign(t->value.GetString(), t->value.GetStringLength());
        bar.o = NumberMember(element, "o");
        bar.h = NumberMember(element, "h");
        bar.l = NumberMember(element, "l");
        bar.c = NumberMember(element, "c");
        bar.v = NumberMember(element, "v");
        bar.a = NumberMember(element, "a");
        bar.pc = NumberMember(element, "pc");
        // Bars of ParseKlineHistory carry -1, the same value as an unreadable flag.
        bar.sf = readSuspension ? SuspensionFlag(element) : -1;
        rows.push_back(std::move(bar));
    }
    callback(rows, {});
}

}  // namespace

void ParseKlineHistory(const ApiResponse& response, const TickEntriesHandler& callback) {
    ParseBars(response, false, callback);
}

void ParseRecentHistory(const ApiResponse& response, const TickEntriesHandler& callback) {
    ParseBars(response, true, callback);
}

void ApiClient::FetchKlineHistory(const StockItem& item, const std::string& period, const std::string& adjust,
                                  const std::string& start, const std::string& end, int32_t count,
                                  TickEntriesCallback callback) {
    // The builder gets the bare stock API base and appends its own path. An empty URL means the
    // instrument was refused, so the callback gets kMarketEmpty and no request is sent.
    std::string url = BuildHistoryUrl(StockApiUrl(""), HistoryKind::Kline, item, period, adjust, start, end, count);
    if (url.empty()) {
        callback({}, kMarketEmpty);
        return;
    }
    FetchJson(url, [callback = std::move(callback)](const ApiResponse& r) { ParseKlineHistory(r, callback); });
}

void ApiClient::FetchRecentHistory(const StockItem& item, const std::string& period, const std::string& adjust,
                                   int32_t count, TickEntriesCallback callback) {
    // Same refusal rule as FetchKlineHistory, but with no start or end dates and with the
    // suspension flag read from the reply.
    std::string url = BuildRecentHistoryUrl(StockApiUrl(""), item, period, adjust, count);
    if (url.empty()) {
        callback({}, kMarketEmpty);
        return;
    }
    FetchJson(url, [callback = std::move(callback)](const ApiResponse& r) { ParseRecentHistory(r, callback); });
}
