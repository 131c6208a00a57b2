#pragma once
// What the quote detail dialog shows of one instrument, as plain data: the label and value rows the
// quote services deliver turned into the lines of the quote list, the 29 fields of the summary list,
// the rows built from a single quote record, the sector membership text and the edits the loaders
// make to the working rows. No window is touched here.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/records.h"
#include "ui/detail/detail_frame_types.h"

// True for a value that carries nothing: blank, or (any case) "readdata", "querydataavailable",
// "null", "n/a".
bool IsPlaceholderValue(std::string_view value);
// Trading phase codes under "交易阶段" become their names; every other value stays as it is.
std::string FormatDetailValue(std::string_view label, std::string_view value);
// The digits of the text between the first occurrence of key and the next ',' or ';'.
std::string DigitsAfterKey(std::string_view text, std::string_view key);

// Market words that mean a fund ("jj", "etf", "lof") become "fund"; everything lower-cased.
std::string NormalizeDetailMarket(std::string_view market);
// A fund code: "fd..." or six digits starting with 1 or 5 (exchange prefix and ".market" ignored).
bool LooksLikeFundCode(std::string_view code);

// Before rows are shown: drops placeholder rows, takes the first usable name and code rows into name
// and code where those are still empty, and returns the other rows in order.
std::vector<QuoteDetailRow> FilterDetailRows(const std::vector<QuoteDetailRow>& rows, std::string& name,
                                             std::string& code);
// The "股票" row put in front of the kept rows: "名称，代码000001", the name alone or the code alone;
// nothing when both are empty.
void PrependStockRow(std::vector<QuoteDetailRow>& kept, const std::string& name, const std::string& code);

// The facts of the instrument that decide the action rows.
struct DetailActionFacts {
    bool sixDigit = false;
    bool fiveOrSixDigit = false;
    bool index = false;
    bool huShenOrIndex = false;  // a Shanghai or Shenzhen stock or an index
    std::string queryCode;
    DetailWatchActionState watchState = DetailWatchActionState::Checking;
};

// The lines of the quote list for the kept rows ("股票" row first): the known fields in a fixed order
// with aliases merged, order-book and trade lines, the remaining fields, then the action rows.
std::vector<WatchListRow> BuildDetailLines(const std::vector<QuoteDetailRow>& kept, const DetailActionFacts& facts);
// The action rows alone, in the order they close the quote list.
std::vector<WatchListRow> BuildDetailActionRows(const DetailActionFacts& facts);

// The summary list: its 29 labels, the value shown for each (empty: "-") and the direction of the
// change percent (1 rise, -1 fall, 0 flat or unreadable) that colours "最新" and "涨跌幅".
inline constexpr size_t kSummaryFieldCount = 29;
const std::array<const char*, kSummaryFieldCount>& SummaryLabels();
std::array<std::string, kSummaryFieldCount> BuildSummaryValues(const std::vector<QuoteDetailRow>& rows);
int SummaryDirection(const std::vector<QuoteDetailRow>& rows);
std::string FirstRowValue(const std::vector<QuoteDetailRow>& rows, std::string_view label);
std::string FirstNonEmptyRowValue(const std::vector<QuoteDetailRow>& rows,
                                  std::initializer_list<std::string_view> labels);
std::string VolumeAfterKey(std::string_view text, std::string_view key, bool fallback);
std::string FormatOrderLevel(const std::vector<QuoteDetailRow>& rows, std::string_view side, int level);

// Rows of one quote record: funds and US stocks (realtime, with name and code) or the fallback.
std::vector<QuoteDetailRow> BuildQuoteRecordRows(const QuoteData& quote, const StockItem& item, bool usStock,
                                                 bool fallback);

// Working-row edits of the supplementary loads.
void RemoveRowsByLabel(std::vector<QuoteDetailRow>& rows, std::string_view label);
// Removes every row of the inserted rows' labels, then inserts them in front of "更新时间" (at the end
// without one); an empty value becomes "-".
void InsertRowsBeforeUpdateTime(std::vector<QuoteDetailRow>& rows, const std::vector<QuoteDetailRow>& inserted);
// Appends a row; an empty value becomes "数据暂未返回".
void AddFieldRow(std::vector<QuoteDetailRow>& rows, const std::string& label, const std::string& value);
void SortUniqueNames(std::vector<std::string>& names);
// The value of "所属行业板块" from the sector nodes; empty when no node has a name.
std::string BuildSectorText(const std::vector<HszgNode>& nodes);
