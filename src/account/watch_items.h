#pragma once
// Reading the cloud watchlist's replies: the default category of a category list, the item of a stock
// in an item list, and the "already there" answer of an add. Pure functions, safe on any thread.
#include <cstdint>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "core/api_response.h"

// Every byte through the C library's tolower: only ASCII letters change.
std::string ToLowerCopy(std::string_view text);

// The default flag of a category: true, an integer within 32 signed bits other than 0, or exactly the
// text "1", "true" or "TRUE". Everything else (false, 1.0, "True", "yes", null, ...) is not default.
bool IsDefaultCategoryFlag(const rapidjson::Value& flag);

// The id of the first category flagged as default that has a positive id, in the first array among the
// root members "data", "categories", "list"; 0 when there is none. The flag is "is_default" when the
// object has it, else "isDefault".
int32_t FindDefaultCategoryId(const rapidjson::Value& root);

// How a requested code finds its item. Every rule first looks for the code byte for byte; the
// remove and the exists check then also without regard to ASCII case. Last comes the comparison of
// digit-only forms (600000 finds SH600000), never for an empty digit form (letter-only tickers only
// ever match by name) and, for the remove and the exists check, not for a requested code holding ".".
// The digits never join codes of different markets (sz000001 and sh000001, 000001.SZ and sh000001);
// a code without market letters joins a code with them only where that leaves a single stock. Where
// nothing decides, nothing is found: an action never falls on a stock other than the one asked for.
enum class WatchMatchRule {
    Move,    // the four moves and the move to another category
    Remove,  // the remove and the exists check
};

struct WatchItemRef {
    bool found = false;
    int32_t id = 0;           // positive when found (not looked at for the exists check)
    std::string stockCode;    // the item's "stockCode"
    std::string stockName;    // the item's "stockName", empty when missing
    int32_t categoryId = 0;   // the item's "categoryId" (or "category_id"), 0 when missing
};

// Looks the stock up in an array of item objects; elements that are not objects are skipped. With
// needId, only an item whose "id" (read like atoi) is above 0 counts, and the first such item in
// array order wins among equals.
WatchItemRef FindWatchItem(const rapidjson::Value& items, std::string_view code, WatchMatchRule rule, bool needId);

// The add answered that the stock is already in the watchlist: HTTP status 409, reply code 409, or a
// message containing "exists" or "已存在" (case counts).
bool IsWatchItemConflict(int32_t httpStatus, const ApiResponse& reply);
