// Day-by-day large-order statistics of an A-share code, delivered as display texts.
#include <utility>

#include "api/quotes/history_parsers.h"
#include "core/api_client.h"
#include "core/client_text.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// The trading day: an integer in full, another value as display text, "-" when missing; eight
// characters YYYYMMDD become YYYY-MM-DD.
std::string DayText(const JsonValue& row) {
    // A missing "t" gives "-". An Int64 is printed with std::to_string, so 20240105 stays eight
    // digits. Any other value goes through JsonValueToText before FormatCompactDate.
    auto it = row.FindMember("t");
    if (it == row.MemberEnd()) return "-";
    std::string text = it->value.IsInt64() ? std::to_string(it->value.GetInt64()) : JsonValueToText(it->value);
    return FormatCompactDate(text);
}

// A missing key gives "-". Any present value, number or not, is handed to FormatFixedPrecision
// with two decimals, which decides how it is shown.
std::string AmountText(const JsonValue& row, const char* key) {
    auto it = row.FindMember(key);
    return it == row.MemberEnd() ? std::string("-") : FormatFixedPrecision(it->value, 2);
}

}  // namespace

// Optional parts are added in the order st, et, lt. The first is prefixed with "?" and the rest
// with "&". Empty dates and a count of 0 or less are left out. Example: code "600000.SH", start
// "20240101", no end, count 30 gives hsstock/history/transaction/600000.SH?st=20240101&lt=30.
std::string CapitalFlowPath(const std::string& code, const std::string& start, const std::string& end, int32_t count) {
    std::string path = "hsstock/history/transaction/" + UrlEncode(code);
    std::string query;
    auto add = [&](const std::string& part) { query += (query.empty() ? "?" : "&") + part; };
    if (!start.empty()) add("st=" + UrlEncode(start));
    if (!end.empty()) add("et=" + UrlEncode(end));
    if (count > 0) add("lt=" + std::to_string(count));
    return path + query;
}

void ParseCapitalFlowHistory(const ApiResponse& response, const CapitalFlowHandler& callback) {
    // Checks the envelope first. A missing data array is then reported with the reply's message,
    // or with the generic invalid-response text when that message is empty.
    if (std::string failure = EnvelopeFailureWithoutData(response); !failure.empty()) {
        callback({}, failure);
        return;
    }
    const JsonValue* rows = GetDataArray(response);
    if (!rows) {
        callback({}, response.message.empty() ? std::string(kHistoryInvalidResponse) : response.message);
        return;
    }
    std::vector<CapitalFlowRecord> records;
    records.reserve(rows->Size());
    for (const JsonValue& row : rows->GetArray()) {
        // Rows that are not objects are dropped. Every field of a kept record is display text,
        // never a number.
        if (!row.IsObject()) continue;
        CapitalFlowRecord record;
        record.t = DayText(row);
        record.dddx = AmountText(row, "dddx");
        record.zddy = AmountText(row, "zddy");
        record.ddcf = AmountText(row, "ddcf");
        record.zmbtdcje = AmountText(row, "zmbtdcje");
        record.zmstdcje = AmountText(row, "zmstdcje");
        record.zmbddcje = AmountText(row, "zmbddcje");
        record.zmsddcje = AmountText(row, "zmsddcje");
        records.push_back(std::move(record));
    }
    // An empty data array calls back with no records and no error.
    callback(records, {});
}

void ApiClient::FetchCapitalFlowHistory(const std::string& code, const std::string& start, const std::string& end,
                                        int32_t count, CapitalFlowCallback callback) {
    // An empty code is refused before any request is made. Start, end and count pass through
    // unchecked.
    if (code.empty()) {
        callback({}, kArgMissingCode);
        return;
    }
    FetchJson(StockApiUrl(CapitalFlowPath(code, start, end, count)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseCapitalFlowHistory(r, callback); });
}
