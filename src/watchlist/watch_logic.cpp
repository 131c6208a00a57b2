/*
 * Turns the watchlist service's JSON replies into categories and items, and builds the texts,
 * orders and decisions that the watchlist, alert, broadcast and category-manager code acts on.
 * Replies are read loosely: each field is looked up under several key spellings in a fixed order,
 * and the first usable one wins. The helpers in the anonymous namespaces are shared by the
 * parsers. The functions keep no state between calls, and SortWatchStocks is the only one that
 * changes its argument.
 */
#include "watchlist/watch_logic.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "app/api_errors.h"
#include "ui/navigation/code_rules.h"

namespace watch {

namespace {

// The blank set is fixed rather than taken from the locale, so the bytes of UTF-8 text (all 0x80
// and above) are never blanks.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Example: "  600519\n" gives "600519". An all-blank text ends with begin equal to end and gives
// an empty string.
std::string Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Only ASCII letters are lowered; multibyte UTF-8 names pass through unchanged.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// An empty text is not all digits, so an item whose bare code is empty is dropped by
// ParseWatchItems.
bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A non-object gives null instead of a failed lookup, so callers may pass any value.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// A key that is present but not an array is skipped and the next key is tried. Example:
// {"data":{},"list":[…]} yields the "list" array.
const rapidjson::Value* FirstArray(const rapidjson::Value& root, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const rapidjson::Value* value = Member(root, key);
        if (value && value->IsArray()) return value;
    }
    return nullptr;
}

// Non-string values such as numbers are skipped, so a code sent as a JSON number reads as empty
// unless a later key holds a string.
std::string FirstString(const rapidjson::Value& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const rapidjson::Value* value = Member(object, key);
        if (value && value->IsString()) return std::string(value->GetString(), value->GetStringLength());
    }
    return {};
}

// Returns the first key that is present whatever its type, even JSON null, so ReadIdValue can
// accept both ints and strings.
const rapidjson::Value* FirstPresent(const rapidjson::Value& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (const rapidjson::Value* value = Member(object, key)) return value;
    }
    return nullptr;
}

// Example: 3.14159 with 2 decimals gives "3.14"; NaN or infinity gives "0.00". A number whose
// fixed form does not fit the 64-byte buffer gives "0".
std::string FixedText(double value, int decimals) {
    if (!std::isfinite(value)) value = 0;
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Replies

int32_t ReadIdValue(const rapidjson::Value* value) {
    // Strings are read like atoi: leading blanks, an optional sign, then digits up to the first
    // non-digit. Examples: " 42abc" gives 42, "-7" gives -7, "abc" gives 0. Non-int JSON values
    // (doubles, large unsigned) give 0.
    if (!value) return 0;
    if (value->IsInt()) return value->GetInt();
    if (value->IsString()) {
        const char* text = value->GetString();
        while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f') {
            ++text;
        }
        long long number = 0;
        bool negative = false;
        if (*text == '+' || *text == '-') negative = *text++ == '-';
        while (*text >= '0' && *text <= '9') {
            number = number * 10 + (*text++ - '0');
            // Stopping once past INT_MAX keeps the long long from overflowing. Example:
            // "99999999999" clamps to INT_MAX, and "-2147483648" negates to exactly INT_MIN.
            if (number > INT_MAX) break;
        }
        if (negative) number = -number;
        return static_cast<int32_t>(std::clamp<long long>(number, INT_MIN, INT_MAX));
    }
    return 0;
}

// Only "1", "true" and "TRUE" count among strings; "True", "yes" and doubles read false.
bool ReadDefaultFlag(const rapidjson::Value* value) {
    if (!value) return false;
    if (value->IsBool()) return value->GetBool();
    if (value->IsInt()) return value->GetInt() != 0;
    if (value->IsString()) {
        const std::string text(value->GetString(), value->GetStringLength());
        return text == "1" || text == "true" || text == "TRUE";
    }
    return false;
}

namespace {

// One category object of a category list: its id and name, and whether the service marks it as the
// default category.
WatchCategory ReadCategoryElement(const rapidjson::Value& element, bool* isDefault) {
    // The snake_case key wins when present. A present but null is_default hides isDefault and
    // reads false.
    WatchCategory category;
    category.id = ReadIdValue(Member(element, "id"));
    category.name = FirstString(element, {"name"});
    const rapidjson::Value* flag = Member(element, "is_default");
    if (!flag) flag = Member(element, "isDefault");
    *isDefault = ReadDefaultFlag(flag);
    return category;
}

}  // namespace

// Default categories are not listed; only their positive ids go to defaultIds. Other categories
// are kept even with id 0 or an empty name, unlike ParseManageableCategories.
ParsedCategories ParseWatchCategories(const rapidjson::Value& root) {
    ParsedCategories out;
    const rapidjson::Value* array = FirstArray(root, {"data", "categories", "list"});
    if (!array) return out;
    for (const rapidjson::Value& element : array->GetArray()) {
        if (!element.IsObject()) continue;
        bool isDefault = false;
        WatchCategory category = ReadCategoryElement(element, &isDefault);
        if (isDefault) {
            if (category.id > 0) out.defaultIds.push_back(category.id);
            continue;
        }
        out.categories.push_back(std::move(category));
    }
    return out;
}

// elementCount counts every array element, including non-objects and items dropped below, so a
// caller can see that something was discarded.
ParsedWatchItems ParseWatchItems(const rapidjson::Value& root, const InstrumentLookup& lookup) {
    ParsedWatchItems out;
    const rapidjson::Value* array = FirstArray(root, {"data", "list", "watch", "items"});
    if (!array) return out;
    out.arrayFound = true;
    out.elementCount = array->Size();
    for (const rapidjson::Value& element : array->GetArray()) {
        if (!element.IsObject()) continue;
        ParsedWatchItem item;
        item.categoryId = ReadIdValue(FirstPresent(element, {"category_id", "categoryId"}));
        StockItem& stock = item.stock;
        stock.name = FirstString(element, {"stock_name", "stockName", "name"});
        stock.code = FirstString(element, {"stock_code", "stockCode", "code"});
        // Market aliases jj, etf and lof all become "fund"; the market is lowered first, so "ETF"
        // matches too.
        stock.market = Lower(FirstString(element, {"market", "jys", "stock_market"}));
        if (stock.market == "jj" || stock.market == "etf" || stock.market == "lof") stock.market = "fund";
        if (stock.market.empty() && IsFundItem(stock)) stock.market = "fund";
        // The lookup is asked only when the reply and IsFundItem leave the market empty. Its key
        // is the trimmed, lower-cased code, and a name from the reply is never overwritten.
        if (stock.market.empty() && lookup) {
            if (const StockItem* entry = lookup(Lower(Trim(stock.code)))) {
                if (stock.name.empty()) stock.name = entry->name;
                stock.market = entry->market;
                // Index entries also take the lookup's code when the reply's code has no '.'
                // market part.
                if (Lower(entry->market) == "index" && (stock.code.empty() || stock.code.find('.') == std::string::npos)) {
                    stock.code = entry->code;
                }
            }
        }
        // Runs after the lookup, so a code the lookup replaced is the one checked.
        if (!AllDigits(SplitStockCode(stock.code, nullptr))) continue;
        out.items.push_back(std::move(item));
    }
    return out;
}

std::vector<StockItem> SelectCategoryItems(const std::vector<ParsedWatchItem>& items, int32_t currentCategory,
                                           const std::vector<int32_t>& defaultIds) {
    std::vector<StockItem> kept;
    // A negative category selects nothing. A positive one matches exactly. Zero matches
    // uncategorised items and those in any default category.
    if (currentCategory < 0) return kept;
    for (const ParsedWatchItem& item : items) {
        const bool match =
            currentCategory > 0
                ? item.categoryId == currentCategory
                : item.categoryId == 0 ||
                      std::find(defaultIds.begin(), defaultIds.end(), item.categoryId) != defaultIds.end();
        if (match) kept.push_back(item.stock);
    }
    // Fallback for category 0 when the service named no default ids. Example: items in categories
    // 3 and 5, defaultIds empty, gives both items; with defaultIds {2}, it gives none.
    if (currentCategory == 0 && kept.empty() && !items.empty() && defaultIds.empty()) {
        for (const ParsedWatchItem& item : items) kept.push_back(item.stock);
    }
    return kept;
}

bool ClassifyWatchCode(const StockItem& stock) {
    if (stock.code.empty()) return false;
    std::string codeMarket;
    const std::string bare = SplitStockCode(stock.code, &codeMarket);
    if (bare.empty()) return false;
    std::string market = Lower(stock.market.empty() ? codeMarket : stock.market);
    if (market == "jj" || market == "etf" || market == "lof") market = "fund";
    // Hong Kong codes may have up to 5 digits and A-share aliases need exactly 6. Fund and any
    // other market return false.
    if (market == "hk") return bare.size() <= 5;
    if (market == "sh" || market == "sz" || market == "hs" || market == "a" || market == "cn" || market == "stock") {
        return bare.size() == 6;
    }
    return false;
}

bool DetailAddCountsAsAdded(const ApiResponse& reply) {
    // A duplicate-item message or code 106 counts as success, so adding a stock that is already
    // watched is reported as added.
    return (reply.code == 200 && reply.json != nullptr) || reply.code == 106 || IsDuplicateError(reply.message);
}

RemoveOutcome ClassifyRemoveReply(const ApiResponse& reply) {
    if (reply.code == 200 && reply.json != nullptr) return RemoveOutcome::Removed;
    // Transport failure (-1) and 5xx replies are not treated as answers. Example: 404 with a
    // not-found message gives NotInWatchlist; 503 with the same message gives Failed.
    const bool answered = reply.code != -1 && !(reply.code >= 500 && reply.code <= 599);
    if (answered && IsNotFoundError(reply.message)) return RemoveOutcome::NotInWatchlist;
    return RemoveOutcome::Failed;
}

// ---------------------------------------------------------------------------------------------
// Sorting

void SortWatchStocks(std::vector<StockItem>& stocks, int32_t mode, const SortValueLookup& lookup) {
    // Modes outside the range, or fewer than two stocks, leave the vector untouched.
    if (mode < kSortChangeDesc || mode > kSortName || stocks.size() < 2) return;
    struct Key {
        bool hasValue = false;
        double value = 0;
        std::string text;  // bare code, or the lower-cased name for mode 4
    };
    std::vector<Key> keys(stocks.size());
    for (size_t i = 0; i < stocks.size(); ++i) {
        Key& key = keys[i];
        const StockItem& stock = stocks[i];
        if (mode == kSortName) {
            key.text = Lower(stock.name.empty() ? stock.code : stock.name);
        } else {
            key.text = SplitStockCode(stock.code, nullptr);
            // Without a lookup no key has a value, so the value modes fall back to bare-code
            // order.
            if (mode != kSortCode && lookup) key.hasValue = lookup(stock, &key.value);
        }
    }
    // Code and name modes compare bytes. Value modes put rows with a value first, ordered by
    // value, then break ties and order valueless rows by bare code. Example (descending): A 600000
    // at 2.5, B 000001 with no value, C 000002 at 2.5 give C, A, B.
    auto less = [mode](const Key& a, const Key& b) {
        if (mode == kSortCode || mode == kSortName) return a.text < b.text;
        if (a.hasValue != b.hasValue) return a.hasValue;
        if (!a.hasValue || a.value == b.value) return a.text < b.text;
        return mode == kSortChangeAsc ? a.value < b.value : a.value > b.value;
    };
    // Row numbers are sorted, not the keys with their texts, which a sort would move again and again.
    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    // The stable sort keeps the input order of rows whose keys are equal.
    std::stable_sort(order.begin(), order.end(),
                     [&keys, &less](uint32_t a, uint32_t b) { return less(keys[a], keys[b]); });
    std::vector<StockItem> sorted;
    sorted.reserve(stocks.size());
    // Stocks are moved out, and the vector is then replaced whole.
    for (const uint32_t i : order) sorted.push_back(std::move(stocks[i]));
    stocks = std::move(sorted);
}

bool FindQuoteInCache(const std::map<std::string, RealtimeQuote>& cache, const StockItem& stock,
                      RealtimeQuote* out) {
    // The exact code is tried first. Otherwise the first cache entry in key order matches when its
    // lower-cased bare code or its instrument key (built with the stock's market) agrees. An empty
    // bare code stops after the exact miss.
    if (!out) return false;
    auto exact = cache.find(stock.code);
    if (exact != cache.end()) {
        *out = exact->second;
        return true;
    }
    const std::string key = MakeInstrumentKey(stock);
    const std::string bare = Lower(SplitStockCode(stock.code, nullptr));
    if (bare.empty()) return false;
    for (const auto& [code, quote] : cache) {
        StockItem other{std::string(), code, stock.market};
        if (Lower(SplitStockCode(code, nullptr)) == bare || MakeInstrumentKey(other) == key) {
            *out = quote;
            return true;
        }
    }
    return false;
}

int RestoreTarget(const std::vector<StockItem>& stocks, int rowCount, const std::string& rememberedCode,
                  int rememberedIndex) {
    // A remembered code is searched only among the first rowCount stocks. Then a remembered index
    // is used if it is in range, else row 0. Example: 3 rows, code absent, index 5 gives 0; 0 rows
    // give -1.
    if (rowCount <= 0) return -1;
    if (!rememberedCode.empty()) {
        for (size_t i = 0; i < stocks.size() && static_cast<int>(i) < rowCount; ++i) {
            if (stocks[i].code == rememberedCode) return static_cast<int>(i);
        }
    }
    if (rememberedIndex >= 0 && rememberedIndex < rowCount) return rememberedIndex;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Alerts

bool ParseAlertPrice(const std::string& text, double* price) {
    // The whole trimmed text must be a number: "12.5" passes, while "12.5元", "+3", "0", negatives,
    // "inf" and "nan" fail. The price may be null to only validate.
    const std::string trimmed = Trim(text);
    if (trimmed.empty()) return false;
    double value = 0;
    auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (result.ec != std::errc() || result.ptr != trimmed.data() + trimmed.size()) return false;
    if (!std::isfinite(value) || value <= 0) return false;
    if (price) *price = value;
    return true;
}

// The bounds are inclusive: a price equal to the target triggers in either direction.
bool AlertConditionHolds(bool up, double price, double target) { return up ? price >= target : price <= target; }

std::string StockLabel(const StockItem& stock) { return stock.name.empty() ? stock.code : stock.name; }

// All prices in these texts use two decimals, and StockLabel falls back to the code when the name
// is empty.
std::string AlertHitLine(const StockItem& stock, double price) {
    return StockLabel(stock) + " " + stock.code + " 触发 " + FixedText(price, 2);
}

std::string AlertTriggeredText(const StockItem& stock, bool up, double target, double price) {
    return std::string("预警触发\n股票: ") + StockLabel(stock) + " " + stock.code + "\n方向: " + (up ? "上涨" : "下跌") +
           "\n触发价: " + FixedText(target, 2) + "\n当前价: " + FixedText(price, 2) + "\n状态: 已自动从预警管理移除";
}

std::string AlertManagerRow(const AlertTask& task) {
    // Uses the name as it stands, with no fallback, so a nameless task's row begins with a space.
    return task.stock.name + " " + task.stock.code + (task.is_up ? " 上涨 " : " 下跌 ") + FixedText(task.target, 2);
}

std::string AlertAddedText(const StockItem& stock, bool up, double price) {
    return "已添加预警: " + StockLabel(stock) + " " + (up ? "上涨 " : "下跌 ") + FixedText(price, 2);
}

const char* AlertSoundFile(bool up) { return up ? "sous/sz.wav" : "sous/xdyd.wav"; }

// ---------------------------------------------------------------------------------------------
// Broadcast

std::deque<std::string> BuildIntervalRotation(const std::vector<std::string>& order,
                                              const std::map<std::string, BroadcastTask>& tasks) {
    // An empty order gives every task in code order. Otherwise the order is kept, filtered to
    // codes that have a task, with repeats kept; tasks missing from the order are left out.
    if (order.empty()) return BuildChangeRotation(tasks);
    std::deque<std::string> rotation;
    for (const std::string& code : order) {
        if (tasks.count(code)) rotation.push_back(code);
    }
    return rotation;
}

std::deque<std::string> BuildChangeRotation(const std::map<std::string, BroadcastTask>& tasks) {
    std::deque<std::string> rotation;
    // std::map iteration gives the codes in ascending order.
    for (const auto& entry : tasks) rotation.push_back(entry.first);
    return rotation;
}

// Plain base-10 digits only: no leading blanks or '+'. Examples: "30" gives 30; "0", "30s", "" and
// "-5" give current; a positive digit string too large for long long gives the maximum, a negative
// one gives current.
int32_t ParseBroadcastInterval(const std::string& text, int32_t current) {
    long long value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (result.ec == std::errc::result_out_of_range && !text.empty() && text[0] != '-') {
        return kMaxBroadcastIntervalSeconds;
    }
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value <= 0) return current;
    return static_cast<int32_t>(std::min<long long>(value, kMaxBroadcastIntervalSeconds));
}

int32_t BroadcastTimerMs(int32_t mode, int32_t intervalSeconds) {
    // Mode 1 polls every 2 s; other modes clamp the seconds into [1, max]. Example: 0 gives 1000
    // ms and 45 gives 45000 ms.
    if (mode == 1) return 2000;
    return std::clamp(intervalSeconds, 1, kMaxBroadcastIntervalSeconds) * 1000;
}

bool ShouldAnnouncePriceChange(double lastPrice, int64_t lastAnnounced, double price, int64_t now, int32_t gap) {
    // A last price of 0 marks a stock never announced. Example with gap 5: last 10.0 at time 100,
    // price 10.5 at 103 gives false, and at 105 gives true; an unchanged price is never announced
    // again.
    const bool first = lastPrice == 0;
    const bool changed = !first && !(price == lastPrice);
    const bool due = now - lastAnnounced >= gap;
    return (first || changed) && due;
}

std::string BroadcastRowText(const BroadcastTask& task) { return task.stock.name + " " + task.stock.code; }

// ---------------------------------------------------------------------------------------------
// Category manager

std::vector<WatchCategory> ParseManageableCategories(const rapidjson::Value& root) {
    std::vector<WatchCategory> out;
    // Default categories, ids below 1 and empty names are skipped, so every row can be renamed or
    // deleted by id.
    const rapidjson::Value* array = root.IsObject() ? FirstArray(root, {"data", "categories", "list"}) : nullptr;
    if (!array) return out;
    for (const rapidjson::Value& element : array->GetArray()) {
        if (!element.IsObject()) continue;
        bool isDefault = false;
        WatchCategory category = ReadCategoryElement(element, &isDefault);
        if (isDefault || category.id < 1 || category.name.empty()) continue;
        out.push_back(std::move(category));
    }
    return out;
}

std::string CategoryManagerRow(const WatchCategory& category) {
    // Example: name "Tech", id 7 gives "Tech  (ID:7)".
    return category.name + "  (ID:" + std::to_string(category.id) + ")";
}

std::string CategoryDeleteFailureText(const std::string& mappedText) {
    // Any marker, matched without case, replaces the text with a fixed notice that the server side
    // lacks the category delete interface; other texts are returned unchanged.
    const std::string lower = Lower(mappedText);
    for (const char* marker : {"undefined method", "unknown action", "deletecategory"}) {
        if (lower.find(marker) != std::string::npos) {
            return "服务器端未更新删除分类接口，请先发布最新版 api.php / membership_app.php";
        }
    }
    return mappedText;
}

// ---------------------------------------------------------------------------------------------
// Quote texts

std::string FormatPrice(double value) { return FixedText(value, 2); }

}  // namespace watch
