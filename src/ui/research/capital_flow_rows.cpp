/*
 * Turns a stock's capital-flow data into the texts of its dialogs and works out the query dates
 * for each period label. Dates are kept as moments at noon China time. A China calendar date goes
 * in through ChinaNoon and comes back out through ChinaDateOf, so day steps and formatting read
 * the market's date whatever the machine's time zone is.
 */
#include "ui/research/capital_flow_rows.h"

#include <cstdio>
#include <utility>

#include "app/date_helpers.h"

namespace {

// China time is eight hours ahead of UTC, with no daylight saving.
constexpr std::time_t kChinaOffsetSeconds = 8 * 3600;

// A China calendar date as a moment at noon China time: a day step in any machine zone (daylight
// saving included) then stays on the intended date.
wxDateTime ChinaNoon(const std::tm& date) {
    // The date is read as a UTC civil time at 12:00 and then shifted back eight hours: 12:00 UTC
    // minus 8 h is 04:00 UTC, which is 12:00 in China. Only year, month and day are taken from the
    // input.
    std::tm civil{};
    civil.tm_year = date.tm_year;
    civil.tm_mon = date.tm_mon;
    civil.tm_mday = date.tm_mday;
    civil.tm_hour = 12;
    const std::time_t utc = timegm(&civil);
    return wxDateTime(static_cast<time_t>(utc - kChinaOffsetSeconds));
}

std::tm ChinaDateOf(const wxDateTime& moment) { return ChinaTime(static_cast<std::time_t>(moment.GetTicks())); }

wxDateTime DaysBefore(const wxDateTime& day, int days) { return ChinaNoon(AddDays(ChinaDateOf(day), -days)); }

}  // namespace

const std::vector<std::string>& CapitalFlowPeriodLabels() {
    static const std::vector<std::string> labels = {"最近7天", "最近30天", "最近90天", "今年以来", "全部"};
    return labels;
}

wxDateTime CapitalFlowToday(std::time_t now) { return ChinaNoon(ChinaTime(now)); }

CapitalFlowRange CapitalFlowPeriodRange(const std::string& label, const wxDateTime& today) {
    CapitalFlowRange range;
    // Default wxDateTime values are invalid, so both ends stay unset and FormatQueryDate turns
    // each into an empty text.
    if (label == "全部") return range;
    range.end = LastWeekdayOnOrBefore(today);
    if (label == "最近7天") {
        // Six days back from the end covers seven calendar days counting the end itself; 29 and 89
        // do the same for 30 and 90.
        range.start = DaysBefore(range.end, 6);
    } else if (label == "最近30天") {
        range.start = DaysBefore(range.end, 29);
    } else if (label == "最近90天") {
        range.start = DaysBefore(range.end, 89);
    } else if (label == "今年以来") {
        std::tm first = ChinaDateOf(range.end);
        first.tm_mon = 0;
        first.tm_mday = 1;
        range.start = ChinaNoon(first);
    } else {
        range.start = range.end;
    }
    if (range.start.IsValid()) range.start = LastWeekdayOnOrBefore(range.start);
    if (range.start.IsValid() && range.end.IsValid() && range.start.IsLaterThan(range.end)) {
        std::swap(range.start, range.end);
    }
    return range;
}

std::string FormatQueryDate(const wxDateTime& date) {
    if (!date.IsValid()) return std::string();
    const std::tm day = ChinaDateOf(date);
    char text[16];
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1; each field is
    // zero-padded to its width.
    std::snprintf(text, sizeof(text), "%04d%02d%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
    return text;
}

std::string CapitalFlowHeaderText(const StockItem& stock) {
    std::string text = stock.name.empty() ? stock.code : stock.name;
    if (!stock.code.empty()) text += " " + stock.code;
    return text;
}

std::string CapitalFlowListHeaderText(const StockItem& stock, const std::string& periodLabel) {
    return CapitalFlowHeaderText(stock) + " | " + periodLabel + " | 默认20条";
}

std::string CapitalFlowRowText(const CapitalFlowRecord& record) {
    return record.t + " | 大单差分 " + record.ddcf + " | 大单动向 " + record.dddx;
}

std::vector<std::string> CapitalFlowDetailLines(const CapitalFlowRecord& record) {
    return {"日期: " + record.t,
            "大单动向: " + record.dddx,
            "涨跌动因: " + record.zddy,
            "大单差分: " + record.ddcf,
            "主买特大单额: " + record.zmbtdcje,
            "主卖特大单额: " + record.zmstdcje,
            "主买大单额: " + record.zmbddcje,
            "主卖大单额: " + record.zmsddcje};
}
