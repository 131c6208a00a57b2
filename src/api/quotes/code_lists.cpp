// Code lists of the instrument catalogue: A-share, fund, index, Beijing and Hong Kong lists.
#include <utility>

#include "api/quotes/history_parsers.h"
#include "core/api_client.h"
#include "core/text_util.h"

namespace {

// Returns empty text for a missing or non-string member. The copy uses the stored length rather
// than stopping at the first NUL.
std::string StringMember(const JsonValue& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsString()
               ? std::string(it->value.GetString(), it->value.GetStringLength())
               : std::string();
}

// The root array, else the root's "data" array.
const JsonValue* RootOrDataArray(const JsonValue& root) {
    // A root that is neither an array nor an object, or an object without an array "data", gives
    // null.
    if (root.IsArray()) return &root;
    if (!root.IsObject()) return nullptr;
    auto data = root.FindMember("data");
    return data != root.MemberEnd() && data->value.IsArray() ? &data->value : nullptr;
}

// Per-list reading rules. One copy is captured by value in each request's lambda, so a temporary
// such as the A-share rules outlives the call.
struct ListRules {
    const char* market;     // fixed market word; null: the row's "jys" lower-cased
    bool keepNamedOnly;     // keep a row with a name but no code
    bool widerSearch;       // the index list also takes a root "list" array
    int32_t limit;          // above 0: at most that many items
};

// Fills each item as "dm" to code and "mc" to name. The market is the fixed word, or the row's
// "jys" lower-cased, which is empty when missing. A row is kept when it has a code, or, under
// keepNamedOnly, a name alone. The limit is applied after filtering: limit 2 on rows [name only,
// A, B, C] keeps A and B.
void ParseCodeList(const ApiResponse& response, const ListRules& rules, const StockItemsHandler& callback) {
    if (std::string failure = EnvelopeFailureWithoutData(response); !failure.empty()) {
        callback({}, failure);
        return;
    }
    // With no JSON body and no envelope failure, the reply's message is passed on as it is, even
    // if empty.
    if (!response.json) {
        callback({}, response.message);
        return;
    }
    // Only the index list uses GetDataArray. Every other list accepts just a root array or a root
    // "data" array.
    const JsonValue* rows = rules.widerSearch ? GetDataArray(response) : RootOrDataArray(*response.json);
    if (!rows) {
        callback({}, kHistoryInvalidResponse);
        return;
    }
    std::vector<StockItem> items;
    items.reserve(rows->Size());
    for (const JsonValue& row : rows->GetArray()) {
        if (!row.IsObject()) continue;
        StockItem item;
        item.code = StringMember(row, "dm");
        item.name = StringMember(row, "mc");
        item.market = rules.market ? std::string(rules.market) : AsciiLower(StringMember(row, "jys"));
        bool keep = !item.code.empty() || (rules.keepNamedOnly && !item.name.empty());
        if (keep) items.push_back(std::move(item));
    }
    if (rules.limit > 0 && items.size() > static_cast<size_t>(rules.limit)) items.resize(rules.limit);
    callback(items, {});
}

void FetchCodeList(ApiClient& client, const char* path, ListRules rules, ApiClient::StockItemsCallback callback) {
    client.FetchJson(client.StockApiUrl(path), [rules, callback = std::move(callback)](const ApiResponse& r) {
        ParseCodeList(r, rules, callback);
    });
}

// Only the index list keeps name-only rows and searches more widely. Only the A-share list has no
// fixed market and takes a limit.
constexpr ListRules kFundRules{"fund", false, false, 0};
constexpr ListRules kIndexRules{"index", true, true, 0};
constexpr ListRules kBjRules{"bj", false, false, 0};
constexpr ListRules kHkRules{"hk", false, false, 0};

}  // namespace

// Uses the same rules that FetchAShareList builds, so a stored reply yields the same items as the
// live request.
void ParseAShareList(const ApiResponse& response, int32_t limit, const StockItemsHandler& callback) {
    ParseCodeList(response, ListRules{nullptr, false, false, limit}, callback);
}

void ParseFundList(const ApiResponse& response, const StockItemsHandler& callback) {
    ParseCodeList(response, kFundRules, callback);
}

void ParseIndexList(const ApiResponse& response, const StockItemsHandler& callback) {
    ParseCodeList(response, kIndexRules, callback);
}

void ParseBjStockList(const ApiResponse& response, const StockItemsHandler& callback) {
    ParseCodeList(response, kBjRules, callback);
}

void ParseHkStockList(const ApiResponse& response, const StockItemsHandler& callback) {
    ParseCodeList(response, kHkRules, callback);
}

void ApiClient::FetchAShareList(int32_t limit, StockItemsCallback callback) {
    FetchCodeList(*this, "hslt/list", ListRules{nullptr, false, false, limit}, std::move(callback));
}

void ApiClient::FetchFundList(StockItemsCallback callback) {
    FetchCodeList(*this, "fd/list/all", kFundRules, std::move(callback));
}

void ApiClient::FetchIndexList(StockItemsCallback callback) {
    FetchCodeList(*this, "hsindex/list", kIndexRules, std::move(callback));
}

void ApiClient::FetchBjStockList(StockItemsCallback callback) {
    FetchCodeList(*this, "bj/list/all", kBjRules, std::move(callback));
}

void ApiClient::FetchHkStockList(StockItemsCallback callback) {
    FetchCodeList(*this, "hk/list/all", kHkRules, std::move(callback));
}
