// The capital-flow views' dates and texts, without a window.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "ui/research/capital_flow_rows.h"

namespace {

// A moment given as China wall time.
std::time_t ChinaMoment(int year, int month, int day, int hour, int minute) {
    std::tm civil{};
    civil.tm_year = year - 1900;
    civil.tm_mon = month - 1;
    civil.tm_mday = day;
    civil.tm_hour = hour;
    civil.tm_min = minute;
    return timegm(&civil) - 8 * 3600;
}

TEST(CapitalFlowRows, PeriodDatesFollowTheTradingCalendar) {
    struct Case {
        const char* what;
        std::time_t now;
        const char* label;
        const char* start;
        const char* end;
    } cases[] = {
        // Sunday: the end steps back to Friday, the start of a Saturday to the Friday before.
        {"7 days on a Sunday", ChinaMoment(2024, 1, 7, 15, 0), "最近7天", "20231229", "20240105"},
        {"30 days", ChinaMoment(2024, 1, 7, 15, 0), "最近30天", "20231207", "20240105"},
        {"90 days ending on a Sunday start", ChinaMoment(2024, 1, 7, 15, 0), "最近90天", "20231006", "20240105"},
        // 1 January 2022 is a Saturday: the year starts on the last Friday of 2021.
        {"this year", ChinaMoment(2022, 3, 2, 10, 0), "今年以来", "20211231", "20220302"},
        {"everything", ChinaMoment(2024, 1, 7, 15, 0), "全部", "", ""},
        {"a label of no period", ChinaMoment(2024, 1, 10, 15, 0), "最近一年", "20240110", "20240110"},
        // Half past midnight on Monday in China is still Sunday in UTC: the China date counts.
        {"China's date, not UTC's", ChinaMoment(2024, 1, 8, 0, 30), "最近7天", "20240102", "20240108"},
    };
    for (const Case& c : cases) {
        const CapitalFlowRange range = CapitalFlowPeriodRange(c.label, CapitalFlowToday(c.now));
        EXPECT_EQ(FormatQueryDate(range.start), c.start) << c.what;
        EXPECT_EQ(FormatQueryDate(range.end), c.end) << c.what;
    }
}

TEST(CapitalFlowRows, InvalidDateFormatsEmpty) { EXPECT_EQ(FormatQueryDate(wxDateTime()), ""); }

TEST(CapitalFlowRows, PeriodLabelsInOrder) {
    EXPECT_EQ(CapitalFlowPeriodLabels(), (std::vector<std::string>{"最近7天", "最近30天", "最近90天", "今年以来", "全部"}));
}

TEST(CapitalFlowRows, HeaderTexts) {
    struct Case {
        StockItem stock;
        const char* header;
    } cases[] = {
        {{"浦发银行", "600000", "sh"}, "浦发银行 600000"},
        {{"", "600000", "sh"}, "600000 600000"},  // no name: the code twice
        {{"浦发银行", "", "sh"}, "浦发银行"},
        {{"", "", ""}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CapitalFlowHeaderText(c.stock), c.header) << c.header;
    EXPECT_EQ(CapitalFlowListHeaderText({"浦发银行", "600000", "sh"}, "最近30天"), "浦发银行 600000 | 最近30天 | 默认20条");
}

TEST(CapitalFlowRows, RowAndDetailShowTheFieldsAsDelivered) {
    const CapitalFlowRecord record{"2024-01-05", "流入", "主力拉升", "-1.5", "12345.6", "0", "", "99"};
    EXPECT_EQ(CapitalFlowRowText(record), "2024-01-05 | 大单差分 -1.5 | 大单动向 流入");
    EXPECT_EQ(CapitalFlowDetailLines(record),
              (std::vector<std::string>{"日期: 2024-01-05", "大单动向: 流入", "涨跌动因: 主力拉升", "大单差分: -1.5",
                                        "主买特大单额: 12345.6", "主卖特大单额: 0", "主买大单额: ", "主卖大单额: 99"}));
}

}  // namespace
