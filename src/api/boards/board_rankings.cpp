// Rankings of every market and intraday stock changes: rows under the payload's "items".
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/boards/board_internal.h"
#include "api/boards/board_parsers.h"
#include "core/endpoints.h"
#include "core/json_readers.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// Pairs a JSON key with a pointer to a string member, so one loop can fill any record type from a
// table.
template <class Record>
struct KeyField {
    std::string_view key;
    // Assigned through record.*field, so every mapped member must be a std::string.
    std::string Record::*field;
};

using RankingKey = KeyField<EmFundRankingItem>;
using ChangeKey = KeyField<EmStockChangeItem>;

// Twelve keys listed in the order rows usually carry them, which lets the rotating search below
// hit on its first try.
constexpr RankingKey kRankingKeys[] = {
    {"symbol", &EmFundRankingItem::symbol},
    {"name", &EmFundRankingItem::name},
    {"trade", &EmFundRankingItem::trade},
    {"change_percent", &EmFundRankingItem::change_percent},
    {"volume", &EmFundRankingItem::volume},
    {"amount", &EmFundRankingItem::amount},
    {"turnover_ratio", &EmFundRankingItem::turnover_ratio},
    {"amplitude", &EmFundRankingItem::amplitude},
    {"open", &EmFundRankingItem::open},
    {"high", &EmFundRankingItem::high},
    {"low", &EmFundRankingItem::low},
    {"prev_close", &EmFundRankingItem::prev_close},
};

// Forex rows carry no volume and no turnover ratio worth showing; those stay empty.
constexpr RankingKey kForexKeys[] = {
    {"symbol", &EmFundRankingItem::symbol},
    {"name", &EmFundRankingItem::name},
    {"trade", &EmFundRankingItem::trade},
    {"change_percent", &EmFundRankingItem::change_percent},
    {"amount", &EmFundRankingItem::amount},
    {"amplitude", &EmFundRankingItem::amplitude},
    {"open", &EmFundRankingItem::open},
    {"high", &EmFundRankingItem::high},
    {"low", &EmFundRankingItem::low},
    {"prev_close", &EmFundRankingItem::prev_close},
};

// Fourteen keys; any table must stay at 32 or fewer because the filled mask has one bit per key.
constexpr ChangeKey kChangeKeys[] = {
    {"time", &EmStockChangeItem::time},
    {"symbol", &EmStockChangeItem::symbol},
    {"secid", &EmStockChangeItem::secid},
    {"market", &EmStockChangeItem::market},
    {"name", &EmStockChangeItem::name},
    {"type_code", &EmStockChangeItem::type_code},
    {"type_name", &EmStockChangeItem::type_name},
    {"direction", &EmStockChangeItem::direction},
    {"price", &EmStockChangeItem::price},
    {"change_ratio", &EmStockChangeItem::change_ratio},
    {"trigger_value", &EmStockChangeItem::trigger_value},
    {"volume", &EmStockChangeItem::volume},
    {"amount", &EmStockChangeItem::amount},
    {"raw_info", &EmStockChangeItem::raw_info},
};

// The board request frame's reply steps: failure text, payload "items", object rows, row filter.
template <class Record, size_t N, class Callback>
void ParseItemRows(const ApiResponse& response, const KeyField<Record> (&keys)[N], bool dropNameless,
                   const Callback& callback) {
    // A board failure is reported before the payload is looked at, and no rows accompany it.
    std::string failure = BoardFailureText(response);
    if (!failure.empty()) {
        callback({}, failure);
        return;
    }
    // Both a missing payload and a payload that is not an object count as an invalid response.
    const rapidjson::Value* payload = GetPayloadObject(response);
    if (!payload || !payload->IsObject()) {
        callback({}, kInvalidResponse);
        return;
    }
    auto items = payload->FindMember("items");
    // "items" must exist and be an array; an object or null there is also kInvalidResponse.
    if (items == payload->MemberEnd() || !items->value.IsArray()) {
        callback({}, kInvalidResponse);
        return;
    }
    // Enforces at compile time the 32-key limit of the uint32_t mask.
    static_assert(N <= 32, "one bit per key");
    std::vector<Record> rows;
    // The reservation counts every element, including non-objects and rows later dropped.
    rows.reserve(items->value.Size());
    for (const auto& element : items->value.GetArray()) {
        if (!element.IsObject()) continue;
        // Filled in place: a reply can carry thousands of rows of twelve texts. One pass over the row's
        // members; the first of a repeated name counts, as a lookup by name would find it. The search
        // for a name starts after the key found last: rows usually list their members in one order.
        Record& record = rows.emplace_back();
        // Bit k set means keys[k] has been filled, so a second member with the same name is
        // matched but not written.
        uint32_t filled = 0;
        // Index of the key to try first for the next member: one past the last match, wrapping to
        // 0.
        size_t next = 0;
        for (const auto& member : element.GetObject()) {
            const std::string_view name(member.name.GetString(), member.name.GetStringLength());
            size_t k = next;
            // Circular scan of at most N keys; with N = 12 and next = 10 it tries 10, 11, 0, 1 …
            // 9, and an unknown name exhausts all 12 without a match.
            for (size_t tried = 0; tried < N; ++tried, k = k + 1 == N ? 0 : k + 1) {
                if (keys[k].key != name) continue;
                if (!(filled & (1u << k))) {
                    filled |= 1u << k;
                    record.*keys[k].field = MemberValueText(member.value);
                }
                // next advances even when the match was a repeated name; an unmatched name leaves
                // next unchanged.
                next = k + 1 == N ? 0 : k + 1;
                break;
            }
        }
        // The row was already emplaced and filled, so a row with neither symbol nor name is
        // removed by popping it off the end.
        if (dropNameless && record.symbol.empty() && record.name.empty()) rows.pop_back();
    }
    // Success may carry zero rows when every element was a non-object or was dropped.
    callback(rows, std::string());
}

// A blank or whitespace-only type becomes "change_percent_desc".
std::string TypeOrDefault(const std::string& type) {
    std::string trimmed = TrimCopy(type);
    return trimmed.empty() ? std::string("change_percent_desc") : trimmed;
}

// 0 or -3 gives the fallback, 250 gives 100, and 30 stays 30, so the size sent is always between 1
// and 100.
int ClampSize(int size, int fallback) {
    if (size <= 0) return fallback;
    return size > 100 ? 100 : size;
}

// Market and type are URL-encoded; the size is clamped, e.g. ("hk", "", 0, 20) gives
// "/api/sina/eastmoney/rankings/hk?type=change_percent_desc&size=20".
std::string MarketRankingsPath(const std::string& market, const std::string& type, int size, int fallback) {
    return "/api/sina/eastmoney/rankings/" + UrlEncode(market) + "?type=" + UrlEncode(TypeOrDefault(type)) +
           "&size=" + std::to_string(ClampSize(size, fallback));
}

}  // namespace

// A blank market becomes "a_share", and the A-share default size is 50.
std::string RankingsPath(const std::string& market, const std::string& type, int size) {
    std::string trimmed = TrimCopy(market);
    return MarketRankingsPath(trimmed.empty() ? std::string("a_share") : trimmed, type, size, 50);
}
// HK, US and forex default to 20 rows; fund defaults to 50.
std::string HkRankingsPath(const std::string& type, int size) { return MarketRankingsPath("hk", type, size, 20); }
std::string UsRankingsPath(const std::string& type, int size) { return MarketRankingsPath("us", type, size, 20); }
std::string FundRankingsPath(const std::string& type, int size) { return MarketRankingsPath("fund", type, size, 50); }
std::string ForexRankingsPath(const std::string& type, int size) {
    return MarketRankingsPath("forex", type, size, 20);
}

// A-share and fund rankings drop rows with neither symbol nor name; HK, US and forex keep them.
void ParseRankings(const ApiResponse& response, const ApiClient::RankingCallback& callback) {
    ParseItemRows(response, kRankingKeys, true, callback);
}
void ParseHkRankings(const ApiResponse& response, const ApiClient::RankingCallback& callback) {
    ParseItemRows(response, kRankingKeys, false, callback);
}
void ParseUsRankings(const ApiResponse& response, const ApiClient::RankingCallback& callback) {
    ParseItemRows(response, kRankingKeys, false, callback);
}
void ParseFundRankings(const ApiResponse& response, const ApiClient::RankingCallback& callback) {
    ParseItemRows(response, kRankingKeys, true, callback);
}
void ParseForexRankings(const ApiResponse& response, const ApiClient::RankingCallback& callback) {
    // Forex uses the shorter key table, so volume and turnover_ratio remain empty strings.
    ParseItemRows(response, kForexKeys, false, callback);
}

// A blank side becomes "all"; pagesize is clamped to 1..100 with 50 as default; simple and summary
// are always set.
std::string StockChangesPath(const std::string& side, const std::string& types, int pagesize) {
    std::string s = TrimCopy(side);
    if (s.empty()) s = "all";
    std::string t = TrimCopy(types);
    std::string path = "/api/sina/eastmoney/changes?side=" + UrlEncode(s) + "&pagesize=" +
                       std::to_string(ClampSize(pagesize, 50)) + "&simple=1&summary=1";
    // The types parameter is only added when the trimmed types text is non-empty.
    if (!t.empty()) path += "&types=" + UrlEncode(t);
    return path;
}

void ParseStockChanges(const ApiResponse& response, const ApiClient::StockChangeCallback& callback) {
    // Change rows without symbol and name are dropped as well.
    ParseItemRows(response, kChangeKeys, true, callback);
}

// ---------------------------------------------------------------------------------------------
// ApiClient members

void ApiClient::FetchRankings(const std::string& market, const std::string& type, int size,
                              RankingCallback callback) {
    // Every ranking and change request passes JsonNumbers::DecimalsAsText, unlike the pool
    // requests, which call FetchJson without it.
    FetchJson(ServiceUrl(service::kApi, RankingsPath(market, type, size)), JsonNumbers::DecimalsAsText,
              [callback = std::move(callback)](const ApiResponse& r) { ParseRankings(r, callback); });
}

void ApiClient::FetchHkRankings(const std::string& type, int size, RankingCallback callback) {
    FetchJson(ServiceUrl(service::kApi, HkRankingsPath(type, size)), JsonNumbers::DecimalsAsText,
              [callback = std::move(callback)](const ApiResponse& r) { ParseHkRankings(r, callback); });
}

void ApiClient::FetchUsRankings(const std::string& type, int size, RankingCallback callback) {
    FetchJson(ServiceUrl(service::kApi, UsRankingsPath(type, size)), JsonNumbers::DecimalsAsText,
              [callback = std::move(callback)](const ApiResponse& r) { ParseUsRankings(r, callback); });
}

void ApiClient::FetchFundRankings(const std::string& type, int size, RankingCallback callback) {
    FetchJson(ServiceUrl(service::kApi, FundRankingsPath(type, size)), JsonNumbers::DecimalsAsText,
              [callback = std::move(callback)](const ApiResponse& r) { ParseFundRankings(r, callback); });
}

void ApiClient::FetchForexRankings(const std::string& type, int size, RankingCallback callback) {
    FetchJson(ServiceUrl(service::kApi, ForexRankingsPath(type, size)), JsonNumbers::DecimalsAsText,
              [callback = std::move(callback)](const ApiResponse& r) { ParseForexRankings(r, callback); });
}

void ApiClient::FetchStockChanges(const std::string& side, const std::string& types, int pagesize,
                                  StockChangeCallback callback) {
    FetchJson(ServiceUrl(service::kApi, StockChangesPath(side, types, pagesize)), JsonNumbers::DecimalsAsText,
              [callback = std::move(callback)](const ApiResponse& r) { ParseStockChanges(r, callback); });
}
