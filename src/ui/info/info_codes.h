#pragma once
// The instrument-code rules the information views need. The navigation's shared versions replace
// these once they are on main; until then they are kept here, out of the global namespace.
#include <string>

#include "core/records.h"

namespace info_codes {
// Trimmed, lower-cased; the part before a "." (market after it), else the rest after a leading
// "sh", "sz", "bj" or "kc" (market: the prefix), else the whole text.
std::string SplitStockCode(const std::string& code, std::string* market = nullptr);
bool IsHkStock(const StockItem& stock);
// The code part padded with "0" on the left to five characters.
std::string PadHkCode(const StockItem& stock);
// "600000.sh": the code before its ".", then the lower-case market (the item's, the code's suffix, or
// guessed from the first digit); the code alone when none results.
std::string NormalizeSymbolLower(const StockItem& stock);
// "sh600000": the exchange prefix from the market or the code's first digit, then the bare code.
std::string GuessMarketPrefix(const StockItem& stock);
std::string NormalizeCodeDigits(const std::string& code);
}  // namespace info_codes
