#pragma once
// Texts and dates of the capital-flow views of one stock: the period list, the query dates of a period,
// the header, the rows of the day list and the lines of one day's detail. No window is needed.
#include <ctime>
#include <string>
#include <vector>

#include <wx/datetime.h>

#include "core/records.h"

// Rows every capital-flow list asks for; the list's header announces it as "默认20条".
inline constexpr int32_t kCapitalFlowRowLimit = 20;

// The period list's labels, in their order: "最近7天", "最近30天", "最近90天", "今年以来", "全部".
const std::vector<std::string>& CapitalFlowPeriodLabels();

// Today's China date (the market's calendar) as a date of the views' date arithmetic.
wxDateTime CapitalFlowToday(std::time_t now);

// The start and end of a period. "全部" gives two invalid dates; a label of no period starts on the end.
struct CapitalFlowRange {
    wxDateTime start;
    wxDateTime end;
};
// End: the last weekday on or before today. Start by the label, stepped back to a weekday; a start
// later than the end is exchanged with it.
CapitalFlowRange CapitalFlowPeriodRange(const std::string& label, const wxDateTime& today);

// "%Y%m%d" of the date on the market's calendar; an invalid date gives an empty text.
std::string FormatQueryDate(const wxDateTime& date);

// The stock's name (its code when the name is empty), then a blank and the code when there is one.
std::string CapitalFlowHeaderText(const StockItem& stock);
// The list dialog's header: header text, the period and the row limit.
std::string CapitalFlowListHeaderText(const StockItem& stock, const std::string& periodLabel);
// One day of the list: date, large-order difference and direction.
std::string CapitalFlowRowText(const CapitalFlowRecord& record);
// The eight labelled fields of one day, as delivered.
std::vector<std::string> CapitalFlowDetailLines(const CapitalFlowRecord& record);
