// The service's indicator histories (MA, MACD, KDJ, BOLL) and their reply readers.
#include <utility>

#include "api/quotes/history_parsers.h"
#include "core/api_client.h"

namespace {

// One value member of an indicator row: its key, its value and its presence flag.
template <class Row>
struct ValueMember {
    // The JSON member name read from each row object.
    const char* key;
    double Row::*value;
    bool Row::*present;
};

// Checks run in this order: envelope failure, missing JSON, missing row array, and each failure
// delivers no rows. Elements that are not objects are skipped. "t" is copied only when it is a
// string, using its stored length. A member for which TryGetDoubleMember reports false gets 0 and
// a false flag. Zero rows with an empty error is still a success.
template <class Row, size_t N>
void ParseIndicatorRows(const ApiResponse& response, const ValueMember<Row> (&members)[N],
                        const std::function<void(const std::vector<Row>&, const std::string&)>& callback) {
    if (std::string failure = EnvelopeFailureWithoutData(response); !failure.empty()) {
        callback({}, failure);
        return;
    }
    if (!response.json) {
        callback({}, response.message);
        return;
    }
    // array may point into keep, so keep has to outlive the loop.
    JsonDocumentPtr keep;  // holds the document of a row array that came inside a text
    const JsonValue* array = FindItemArray(*response.json, keep);
    if (!array) {
        callback({}, response.message.empty() ? std::string(kHistoryInvalidResponse) : response.message);
        return;
    }
    std::vector<Row> rows;
    // The reservation counts non-object elements too, so it can exceed the number of rows pushed.
    rows.reserve(array->Size());
    for (const JsonValue& element : array->GetArray()) {
        if (!element.IsObject()) continue;
        Row row;
        auto t = element.FindMember("t");
        if (t != element.MemberEnd() && t->value.IsString())
            row.t.assign(t->value.GetString(), t->value.GetStringLength());
        // Every listed member is written on every row, so no value or flag keeps its
        // default-constructed state.
        for (const auto& member : members) {
            double value = 0;
            bool present = TryGetDoubleMember(element, member.key, &value);
            row.*(member.value) = present ? value : 0;
            row.*(member.present) = present;
        }
        rows.push_back(std::move(row));
    }
    callback(rows, {});
}

// Each entry ties a reply key to a value member and its presence flag. Table order only sets the
// order in which members are read.
constexpr ValueMember<HistoryMaEntry> kMaMembers[] = {
    {"ma3", &HistoryMaEntry::ma3, &HistoryMaEntry::has_ma3},
    {"ma5", &HistoryMaEntry::ma5, &HistoryMaEntry::has_ma5},
    {"ma10", &HistoryMaEntry::ma10, &HistoryMaEntry::has_ma10},
    {"ma15", &HistoryMaEntry::ma15, &HistoryMaEntry::has_ma15},
    {"ma20", &HistoryMaEntry::ma20, &HistoryMaEntry::has_ma20},
    {"ma30", &HistoryMaEntry::ma30, &HistoryMaEntry::has_ma30},
    {"ma60", &HistoryMaEntry::ma60, &HistoryMaEntry::has_ma60},
    {"ma120", &HistoryMaEntry::ma120, &HistoryMaEntry::has_ma120},
    {"ma200", &HistoryMaEntry::ma200, &HistoryMaEntry::has_ma200},
    {"ma250", &HistoryMaEntry::ma250, &HistoryMaEntry::has_ma250},
};
constexpr ValueMember<HistoryMacdEntry> kMacdMembers[] = {
    {"diff", &HistoryMacdEntry::diff, &HistoryMacdEntry::has_diff},
    {"dea", &HistoryMacdEntry::dea, &HistoryMacdEntry::has_dea},
    {"macd", &HistoryMacdEntry::macd, &HistoryMacdEntry::has_macd},
    {"ema12", &HistoryMacdEntry::ema12, &HistoryMacdEntry::has_ema12},
    {"ema26", &HistoryMacdEntry::ema26, &HistoryMacdEntry::has_ema26},
};
constexpr ValueMember<HistoryKdjEntry> kKdjMembers[] = {
    {"k", &HistoryKdjEntry::k, &HistoryKdjEntry::has_k},
    {"d", &HistoryKdjEntry::d, &HistoryKdjEntry::has_d},
    {"j", &HistoryKdjEntry::j, &HistoryKdjEntry::has_j},
};
constexpr ValueMember<HistoryBollEntry> kBollMembers[] = {
    {"u", &HistoryBollEntry::u, &HistoryBollEntry::has_u},
    {"m", &HistoryBollEntry::m, &HistoryBollEntry::has_m},
    {"d", &HistoryBollEntry::d, &HistoryBollEntry::has_d},
};

// Refuses an instrument with "market empty" at once, else sends the request with the row reader.
template <class Row, class Callback>
void FetchIndicator(ApiClient& client, HistoryKind kind, const StockItem& item, const std::string& period,
                    const std::string& adjust, const std::string& start, const std::string& end, int32_t count,
                    Callback callback, void (*parse)(const ApiResponse&, const Callback&)) {
    // StockApiUrl("") supplies the base that BuildHistoryUrl prefixes to the history path.
    std::string url = BuildHistoryUrl(client.StockApiUrl(""), kind, item, period, adjust, start, end, count);
    if (url.empty()) {
        callback(std::vector<Row>{}, kMarketEmpty);
        return;
    }
    client.FetchJson(url, [parse, callback = std::move(callback)](const ApiResponse& r) { parse(r, callback); });
}

}  // namespace

// N is deduced from the array, so adding an entry to kMaMembers needs no other change here. The
// same holds for the three parsers below.
void ParseMaHistory(const ApiResponse& response, const MaHistoryHandler& callback) {
    ParseIndicatorRows(response, kMaMembers, callback);
}

void ParseMacdHistory(const ApiResponse& response, const MacdHistoryHandler& callback) {
    ParseIndicatorRows(response, kMacdMembers, callback);
}

void ParseKdjHistory(const ApiResponse& response, const KdjHistoryHandler& callback) {
    ParseIndicatorRows(response, kKdjMembers, callback);
}

void ParseBollHistory(const ApiResponse& response, const BollHistoryHandler& callback) {
    ParseIndicatorRows(response, kBollMembers, callback);
}

void ApiClient::FetchMaHistory(const StockItem& item, const std::string& period, const std::string& adjust,
                               const std::string& start, const std::string& end, int32_t count,
                               MaHistoryCallback callback) {
    // Row is given explicitly because the empty vector sent on refusal needs it.
    FetchIndicator<HistoryMaEntry>(*this, HistoryKind::Ma, item, period, adjust, start, end, count,
                                   std::move(callback), &ParseMaHistory);
}

void ApiClient::FetchMacdHistory(const StockItem& item, const std::string& period, const std::string& adjust,
                                 const std::string& start, const std::string& end, int32_t count,
                                 MacdHistoryCallback callback) {
    FetchIndicator<HistoryMacdEntry>(*this, HistoryKind::Macd, item, period, adjust, start, end, count,
                                     std::move(callback), &ParseMacdHistory);
}

void ApiClient::FetchKdjHistory(const StockItem& item, const std::string& period, const std::string& adjust,
                                const std::string& start, const std::string& end, int32_t count,
                                KdjHistoryCallback callback) {
    FetchIndicator<HistoryKdjEntry>(*this, HistoryKind::Kdj, item, period, adjust, start, end, count,
                                    std::move(callback), &ParseKdjHistory);
}

void ApiClient::FetchBollHistory(const StockItem& item, const std::string& period, const std::string& adjust,
                                 const std::string& start, const std::string& end, int32_t count,
                                 BollHistoryCallback callback) {
    FetchIndicator<HistoryBollEntry>(*this, HistoryKind::Boll, item, period, adjust, start, end, count,
                                     std::move(callback), &ParseBollHistory);
}
