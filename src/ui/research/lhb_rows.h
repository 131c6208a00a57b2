#pragma once
// Texts of the dragon-tiger views: the row of a branch ranking, a latest listing and a stock's
// statistics, the headers of the detail dialogs, the choice values, and the label-and-value lines of
// one listed row. Pure functions of the records as the boards client delivered them.
#include <string>
#include <utility>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/records.h"

// The 周期 choice's items: the cycle code follows the last "|".
inline constexpr const char* kLhbCycleItems[] = {"近1月|01", "近3月|02", "近6月|03", "近1年|04"};
inline constexpr int kLhbDefaultCycleIndex = 3;
// The 条数 choice's items.
inline constexpr const char* kLhbCountItems[] = {"20", "50", "100"};
inline constexpr int kLhbDefaultCountIndex = 1;

// The cycle code of a 周期 item: the text after its last "|", "04" when it holds none.
std::string LhbCycleOfChoice(const std::string& choiceText);
// The count of a 条数 item: the text as a whole base-10 integer, 50 when it is not one.
int LhbCountOfChoice(const std::string& choiceText);

// The code and name of a listed row, falling back to their second copies when empty.
const std::string& LhbCodeOf(const LhbItem& item);
const std::string& LhbNameOf(const LhbItem& item);

// name [" | 上榜:" times] [" | 买入:" amount] [" | 卖出:" amount] [" | 净额:" amount] [" | 代码:" code].
wxString LhbBranchRankRowText(const LhbBranchRankItem& item);
// name ["  " code] [" | 日期:" trade date] [" | 原因:" reason] [" | 净额:" net amount].
wxString LhbLatestRowText(const LhbItem& item);
// name ["  " code] [" | 统计:" summary] [" | 净额:" net amount].
wxString LhbStockStatsRowText(const LhbItem& item);

// "营业部代码: " code without a name, else "营业部: " name "  代码: " code.
wxString LhbBranchHeaderText(const std::string& code, const std::string& name);
// "股票代码: " code without a name, else "股票: " name "  代码: " code.
wxString LhbStockHeaderText(const std::string& code, const std::string& name);

// Splits a list's explanation into its title and the success rate, which keeps its "成功率" keyword;
// either may be empty.
std::pair<std::string, std::string> ExtractSuccessRate(const std::string& text);
// A number with two decimals; a text that is no number as it stands.
wxString FormatDecimalText(const std::string& text);
// Every filled field of a listed row as "label,value", in display order.
wxArrayString LhbDetailLines(const LhbItem& item);
