#pragma once
// Rows, texts and decisions of the sector views: the sector stocks table and its request throttle,
// the sector list's choices, the sector tree's root, constituent quotes, concept-sector codes and
// joined sector names. No window is needed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "ui/navigation/nav_model.h"

// The sector the sector stocks dialog opens on when it is given none.
inline constexpr const char* kDefaultSectorCode = "hk_hshy800";

// One row of the sector stocks table: code, name, circulating value, total value, market.
using SectorStockRow = std::vector<std::string>;

// Rows of the delivered lines: a "页码:" line gives "page/count" (both above 0 to count); each other
// non-empty line whose first word is name(code) with a code gives a row. Page and count are 1 when
// the lines carry none.
void MakeSectorStockRows(const std::vector<std::string>& lines, std::vector<SectorStockRow>* rows, int32_t* page,
                         int32_t* pageCount);
// The single row shown instead of stocks: "-", the text and three empty cells.
SectorStockRow SectorStocksPlaceholderRow(const std::string& text);
// The table's header line and one row's line (cells joined by " | ").
std::string SectorStocksHeaderLine();
std::string SectorStocksRowLine(const SectorStockRow& row);

// Seconds to wait before the same sector page may be asked again (0: the request may go). The same
// code and page within 2000 ms of the last request sent are refused; `now` and `lastRequestTime` are
// steady-clock nanoseconds.
int64_t SectorStocksThrottleWait(const std::string& lastCode, int32_t lastPage, int64_t lastRequestTime,
                                 const std::string& code, int32_t page, int64_t now);

// One sector of the sector list: its name and code.
struct SectorChoice {
    std::string name;
    std::string code;
};
// The usable lines of the sector list: "name [code]" with the brackets in order and a code inside.
std::vector<SectorChoice> ParseSectorChoices(const std::vector<std::string>& lines);
// The choice text: name + " [" + code + "]".
std::string SectorChoiceText(const SectorChoice& choice);
// The choice selected at first: the last one of the default sector, else the first.
size_t PreselectedSectorChoice(const std::vector<SectorChoice>& choices);

// Where the region sector list starts: the region node below "hsgs" (named with 地域 and 板块, with
// a code), else "hsgs".
std::string RegionSectorRootCode(const std::vector<HszgNode>& nodes);

// The price and key maps of a constituent list from the whole-market snapshot: for each listed stock
// that the snapshot holds, its price and change percent (worked out from price and previous close
// when the snapshot says 0), and its code joined with its market.
void BuildConstituentQuoteMaps(const std::vector<StockItem>& members, const std::vector<FullQuote>& quotes,
                               QuotePriceMap* prices, QuoteCodeMap* codes);

// The code whose concept sectors are asked for: the trimmed code; for a Hong Kong stock its digits,
// padded with zeros to five when there are one to four.
std::string ConceptSectorCode(const StockItem& stock);

// The first n names joined by "、" (an empty name adds nothing), then "等" when names were left out.
std::string JoinNamesWithEtc(const std::vector<std::string>& names, size_t n);
