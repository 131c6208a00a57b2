// Search suggestions of the service for a typed text.
#include <utility>

#include "api/quotes/history_parsers.h"
#include "core/api_client.h"
#include "core/client_text.h"
#include "core/endpoints.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// Overwrites `out` with the member's text when the member is a string.
void ReadStringMember(const JsonValue& object, const char* key, std::string& out) {
    // A missing or non-string member leaves `out` untouched, which lets a later key fall back to
    // an earlier one.
    auto it = object.FindMember(key);
    if (it != object.MemberEnd() && it->value.IsString()) out.assign(it->value.GetString(), it->value.GetStringLength());
}

}  // namespace

// Rows come from a root array or from the "data" array of a root object; any other shape reports
// an invalid response.
void ParseSearchSuggestions(const ApiResponse& response, const StockItemsHandler& callback) {
    if (std::string failure = EnvelopeFailureWithoutData(response); !failure.empty()) {
        callback({}, failure);
        return;
    }
    if (!response.json) {
        callback({}, response.message);
        return;
    }
    const JsonValue& root = *response.json;
    const JsonValue* rows = nullptr;
    if (root.IsArray()) {
        rows = &root;
    } else if (root.IsObject()) {
        auto data = root.FindMember("data");
        if (data != root.MemberEnd() && data->value.IsArray()) rows = &data->value;
    }
    if (!rows) {
        callback({}, kHistoryInvalidResponse);
        return;
    }
    std::vector<StockItem> items;
    for (const JsonValue& row : rows->GetArray()) {
        if (!row.IsObject()) continue;
        StockItem item;
        // The second key of each pair wins when both are texts.
        ReadStringMember(row, "mc", item.name);
        ReadStringMember(row, "stock_name", item.name);
        ReadStringMember(row, "dm", item.code);
        ReadStringMember(row, "stock_code", item.code);
        ReadStringMember(row, "jys", item.market);
        ReadStringMember(row, "market", item.market);

        std::string suffix;
        // The suffix is everything after the first dot; for "000001.SH" with no market, the market
        // becomes "SH" before normalization.
        size_t dot = item.code.find('.');
        if (dot != std::string::npos) {
            suffix = item.code.substr(dot + 1);
            if (item.market.empty() && !suffix.empty()) item.market = suffix;
        }
        item.market = NormalizeSecurityType(item.market);
        suffix = AsciiLower(suffix);
        // A dotted sh/sz code becomes an index when its name contains 指数 or its lowered suffix is
        // sh or sz, so "000001.SH" turns into an index.
        if ((item.market == "sh" || item.market == "sz") && dot != std::string::npos &&
            (item.name.find("指数") != std::string::npos || suffix == "sh" || suffix == "sz")) {
            item.market = "index";
        }
        // A row is dropped only after all the reads, when no code key gave any text.
        if (item.code.empty()) continue;
        if (item.market.empty() && IsFundCode(item.code)) item.market = "fund";
        items.push_back(std::move(item));
    }
    // When every row was skipped, the caller gets an empty list together with an empty error.
    callback(items, {});
}

void ApiClient::FetchSearchSuggestions(const std::string& query, StockItemsCallback callback) {
    // The query is URL-encoded and the service is asked for at most five suggestions.
    FetchJson(ServiceUrl(service::kApi, "/search?q=" + UrlEncode(query) + "&limit=5"),
              [callback = std::move(callback)](const ApiResponse& r) { ParseSearchSuggestions(r, callback); });
}
