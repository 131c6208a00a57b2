#pragma once
// The watch list's decisions without a window: reading the watchlist replies, which codes go into the
// batch quote request, the sort orders, alert checks and texts, the broadcast rotation and the
// category manager's list. Pure functions; any thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "core/api_response.h"
#include "core/records.h"

namespace watch {

// ---- Categories and items of the cloud watchlist

// A JSON integer as it is, a string as its leading decimal number (0 when none); anything else 0.
int32_t ReadIdValue(const rapidjson::Value* value);
// true, a non-zero integer, or exactly "1", "true", "TRUE".
bool ReadDefaultFlag(const rapidjson::Value* value);

struct ParsedCategories {
    std::vector<WatchCategory> categories;  // the ones not flagged default, reply order
    std::vector<int32_t> defaultIds;         // ids (> 0) of the default ones, reply order
};
ParsedCategories ParseWatchCategories(const rapidjson::Value& root);

struct ParsedWatchItem {
    int32_t categoryId = 0;
    StockItem stock;
};
// Looks a lower-case code up in the local instrument index; null when unknown.
using InstrumentLookup = std::function<const StockItem*(const std::string& lowerCode)>;
struct ParsedWatchItems {
    bool arrayFound = false;
    size_t elementCount = 0;  // elements of the array found
    std::vector<ParsedWatchItem> items;
};
// Reads, normalises (market, fund, index entry) and keeps only items whose bare code is all digits.
ParsedWatchItems ParseWatchItems(const rapidjson::Value& root, const InstrumentLookup& lookup);
// The items of the current category: its own id; for 0 the ids 0 and the default ids (all items when
// none matched and no default id is known); none for a negative id.
std::vector<StockItem> SelectCategoryItems(const std::vector<ParsedWatchItem>& items, int32_t currentCategory,
                                           const std::vector<int32_t>& defaultIds);
// True when the stock's quote comes from the batch request, false when it is asked for alone.
bool ClassifyWatchCode(const StockItem& stock);

// ---- Replies of the quote detail's add and remove
// Added: a success, code 106, or a message saying the stock is there already.
bool DetailAddCountsAsAdded(const ApiResponse& reply);
enum class RemoveOutcome { Removed, NotInWatchlist, Failed };
// A not-found message counts as "no longer in the watchlist" only from a service that answered: a
// transport failure (code -1) or a server error (5xx) is the failure it is.
RemoveOutcome ClassifyRemoveReply(const ApiResponse& reply);

// ---- Sorting
inline constexpr int32_t kSortDefault = 0;
inline constexpr int32_t kSortChangeDesc = 1;
inline constexpr int32_t kSortChangeAsc = 2;
inline constexpr int32_t kSortCode = 3;
inline constexpr int32_t kSortName = 4;

// Change percent of a stock's cached quote; false when it has none.
using SortValueLookup = std::function<bool(const StockItem& stock, double* changePercent)>;
// Stable sort in the mode's order. Each row's key is computed once per sort. Modes 1 and 2: rows with
// a value first, ties and rows without a value by bare code; mode 3 bare code; mode 4 name (code when
// empty) with ASCII case ignored. Mode 0 or fewer than two rows: unchanged.
void SortWatchStocks(std::vector<StockItem>& stocks, int32_t mode, const SortValueLookup& lookup);

// Looks the stock up in the quote cache: its code exactly, then the same bare code or instrument key.
bool FindQuoteInCache(const std::map<std::string, RealtimeQuote>& cache, const StockItem& stock,
                      RealtimeQuote* out);

// ---- Selection memory
// The row to select after a rebuild: the first row with the remembered code, else the remembered index
// when it is a row, else 0.
int RestoreTarget(const std::vector<StockItem>& stocks, int rowCount, const std::string& rememberedCode,
                  int rememberedIndex);

// ---- Price alerts
// A typed alert price: the whole text (blanks around it aside) a finite decimal number above 0.
bool ParseAlertPrice(const std::string& text, double* price);
bool AlertConditionHolds(bool up, double price, double target);
std::string StockLabel(const StockItem& stock);  // the name, or the code when the name is empty
std::string AlertHitLine(const StockItem& stock, double price);
std::string AlertTriggeredText(const StockItem& stock, bool up, double target, double price);
std::string AlertManagerRow(const AlertTask& task);
std::string AlertAddedText(const StockItem& stock, bool up, double price);
const char* AlertSoundFile(bool up);

// ---- Auto-broadcast
// Interval mode: the queue order's codes still queued; when the order is empty, every queued code.
std::deque<std::string> BuildIntervalRotation(const std::vector<std::string>& order,
                                              const std::map<std::string, BroadcastTask>& tasks);
// Price-change mode: every queued code, ascending.
std::deque<std::string> BuildChangeRotation(const std::map<std::string, BroadcastTask>& tasks);
// The longest interval whose milliseconds still fit the timer's int.
inline constexpr int32_t kMaxBroadcastIntervalSeconds = 2147483;
// The typed interval when it is a positive base-10 integer (clamped to the longest), else `current`.
int32_t ParseBroadcastInterval(const std::string& text, int32_t current);
int32_t BroadcastTimerMs(int32_t mode, int32_t intervalSeconds);
// Price-change mode: speak when the first quote or a changed price arrives and the gap has passed.
bool ShouldAnnouncePriceChange(double lastPrice, int64_t lastAnnounced, double price, int64_t now, int32_t gap);
std::string BroadcastRowText(const BroadcastTask& task);

// ---- Category manager
// The categories a user may delete: not default, id at least 1, name not empty.
std::vector<WatchCategory> ParseManageableCategories(const rapidjson::Value& root);
std::string CategoryManagerRow(const WatchCategory& category);
// The delete failure text: a server without the delete action gets its own message.
std::string CategoryDeleteFailureText(const std::string& mappedText);

// ---- Quote texts
std::string FormatPrice(double value);

}  // namespace watch
