#pragma once
// The navigation tree and the texts of the main list, as pure functions: the root and category
// entries, the remembered-row rule, the retry date of the stock pools, the rise and fall rankings of
// the whole-market snapshot, the row texts of each list mode and what the screen reader hears when a
// row is selected. The frame's members call these; tests call them without a window.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/records.h"

// List modes of the main list.
inline constexpr int32_t kListModeStocks = 0;
inline constexpr int32_t kListModeNews = 1;
inline constexpr int32_t kListModeRegionSectors = 2;
inline constexpr int32_t kListModeForum = 4;
inline constexpr int32_t kListModeAlerts = 6;
inline constexpr int32_t kListModeStockPool = 8;

// Levels of the navigation list.
inline constexpr int32_t kNavLevelRoot = 0;
inline constexpr int32_t kNavLevelCategory = 1;
inline constexpr int32_t kNavLevelContent = 2;

// The eleven root entries, in display order.
const std::vector<std::string>& NavRootLabels();
// The entries of a category (exact name), with 上涨排行 and 下跌排行 appended to A股自选 when asked.
// An unknown category has no entries.
std::vector<std::string> NavCategoryEntries(const std::string& category, bool withRiseFallRows);
// The category a root entry opens; empty for vedu and unknown labels.
std::string NavCategoryOfRootLabel(const std::string& label);
// A remembered row, or 0 when it is negative or not below the row count.
int32_t ValidRowOr0(int32_t row, size_t rowCount);

// The retry day of a stock pool: one calendar day back, a weekend day becomes the Friday before.
// False (out untouched) when the text is not "%d-%d-%d".
bool PreviousWeekdayText(const std::string& date, std::string* out);

// Prices (price, change percent) and codes by bare code, handed to the quoted stock rows.
using QuotePriceMap = std::map<std::string, std::pair<double, double>>;
using QuoteCodeMap = std::map<std::string, std::string>;

struct RankedStock {
    StockItem stock;
    double changePercent = 0;
    double price = 0;
};

// The snapshot rows of a rise or fall ranking: resolved names and markets, the category filter
// (A股自选: sh, sz, bj; any other category: bj only), rows without a price dropped.
// lookup finds an instrument of the catalogue by key; it may be empty.
std::vector<RankedStock> CollectRankingStocks(const std::vector<FullQuote>& snapshot, const std::string& category,
                                              const std::function<const StockItem*(const std::string&)>& lookup);
// Orders by change percent (ascending for a fall ranking) and keeps the first `limit`.
void SortRankingStocks(std::vector<RankedStock>& stocks, bool ascending, size_t limit);
// The stocks and maps that the quoted stock rows show.
void RankingRowsOf(const std::vector<RankedStock>& ranked, std::vector<StockItem>* stocks, QuotePriceMap* prices,
                   QuoteCodeMap* codes);

// Text of one row of a stock list; with quotes it takes the code and the price from the maps.
std::string StockRowText(const StockItem& stock, bool withQuotes, const QuotePriceMap& prices,
                         const QuoteCodeMap& codes);
std::string NewsRowText(const NewsItem& item);
std::string StockPoolRowText(const StockPoolItem& item);
// A ranking text: its first line names the ranking and the second explains the order; that second
// line goes to the status line and the rows start after it.
bool IsRankingText(const std::vector<std::string>& lines);

// What the status line says when a row of the mode is selected.
std::string StockRowAnnouncement(const StockItem& stock);
std::string NewsRowAnnouncement(const NewsItem& item);
std::string GubaRowAnnouncement(const GubaPost& post);
std::string AlertRowAnnouncement(const AlertTask& task);
std::string StockPoolRowAnnouncement(const StockPoolItem& item);

// The children of a region node as the region-sector list shows them: level-0 nodes for an empty
// parent; under "hsgs" only regional nodes; under "diyu" ordered by code. Indexes into the tree.
std::vector<size_t> RegionChildren(const std::vector<HszgNode>& tree, const std::string& parent);
// A region's name without the leading "A股-地域板块-".
std::string RegionRowText(const HszgNode& node);

// Names of the watch list's sort modes 0..4 as the status line says them.
std::string WatchSortModeName(int32_t mode);
// The watch view's summary line: count, then up/down/flat counts, "等待行情" or "暂无股票".
std::string WatchSummaryText(size_t count, int32_t up, int32_t down, int32_t flat);
