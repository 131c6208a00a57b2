#pragma once
// Texts of the market list dialogs: one line per ranking row, stock change and index, the label and
// value lines of the detail dialogs, and the spoken line of a global index. Pure functions of the
// records as the service sent them.
#include <string>
#include <string_view>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/records.h"

// Which ranking list a line belongs to: the parts after name and symbol differ per market.
enum class RankingListKind { HongKong, Fund, Us, Forex, AShare };

// name [" " symbol] then the market's parts, each only when its field is filled.
wxString RankingRowText(RankingListKind kind, const EmFundRankingItem& item);
// [time] [" | " type] [" | " name] [" " symbol] [" | 价:" price] [" | 变:" ratio as a percentage];
// "异动记录" when nothing is filled.
wxString StockChangeRowText(const EmStockChangeItem& item);

// The label and value lines of the detail dialogs, in display order.
wxArrayString RankingItemDetailLines(const EmFundRankingItem& item);
wxArrayString StockChangeDetailLines(const EmStockChangeItem& item);

// name [" " code] [" 最新:" price] [" 涨跌:" change] [" 涨幅:" percent "%"].
wxString GlobalIndexRowText(const GlobalIndexItem& item);
// name [" " code].
wxString MainIndexRowText(const StockItem& item);
// What Right speaks on a global index: the price alone in quote mode 0, with change and percentage in 1.
wxString GlobalIndexSpeechText(const GlobalIndexItem& item, int quoteMode);

// The count a list dialog asks for: the choice's text as a base-10 integer, 50 when it is not one.
int ParseListCount(const wxString& choiceText);
