/*
 * Checks the date helpers: the latest trading day at a given moment, read in China time (UTC+8),
 * or from a clock injected with SetWallClock. Also day arithmetic across month and year ends,
 * Chinese date formatting of loose date text, and stepping back from a weekend to a weekday.
 */
#include "app/date_helpers.h"

#include <gtest/gtest.h>

namespace {

// Seconds of a China wall time (UTC+8).
std::time_t ChinaMoment(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // timegm reads the fields as UTC; subtracting 8 hours gives the instant of that China wall
    // time, so 09:00 China becomes 01:00 UTC.
    return timegm(&tm) - 8 * 3600;
}

std::tm Date(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    return tm;
}

TEST(DateHelpersTest, LatestTradingDate) {
    // 2024-01-08 is a Monday.
    struct Case {
        std::time_t now;
        const char* expected;
    } cases[] = {
        {ChinaMoment(2024, 1, 8, 9, 29), "2024-01-05"},
        {ChinaMoment(2024, 1, 8, 9, 30), "2024-01-08"},
        {ChinaMoment(2024, 1, 8, 0, 0), "2024-01-05"},
        {ChinaMoment(2024, 1, 10, 8, 0), "2024-01-09"},
        {ChinaMoment(2024, 1, 10, 15, 0), "2024-01-10"},
        {ChinaMoment(2024, 1, 13, 12, 0), "2024-01-12"},
        {ChinaMoment(2024, 1, 14, 23, 59), "2024-01-12"},
        {ChinaMoment(2024, 3, 1, 9, 0), "2024-02-29"},
        {ChinaMoment(2024, 1, 1, 8, 0), "2023-12-29"},  // Monday before the open: the Friday of last year
    };
    for (const Case& c : cases) EXPECT_EQ(GetLatestTradingDate(c.now), c.expected) << c.expected;
}

TEST(DateHelpersTest, LatestTradingDateReadsTheInjectedClockInChinaTime) {
    // 2024-01-08 01:00 UTC is Monday 09:00 in China: before the open, whatever the machine's zone.
    SetWallClock([] { return ChinaMoment(2024, 1, 8, 9, 0); });
    EXPECT_EQ(GetLatestTradingDate(), "2024-01-05");
    SetWallClock([] { return ChinaMoment(2024, 1, 8, 10, 0); });
    EXPECT_EQ(GetLatestTradingDate(), "2024-01-08");
    // nullptr restores the real clock, which the final check shows no longer returns the fixed
    // moment.
    SetWallClock(nullptr);
    EXPECT_NE(CurrentWallTime(), ChinaMoment(2024, 1, 8, 10, 0));
}

TEST(DateHelpersTest, AddDaysOverMonthAndYearEnds) {
    EXPECT_EQ(FormatDateYmd(AddDays(Date(2024, 3, 1), -1)), "2024-02-29");
    EXPECT_EQ(FormatDateYmd(AddDays(Date(2023, 3, 1), -1)), "2023-02-28");
    EXPECT_EQ(FormatDateYmd(AddDays(Date(2023, 12, 31), 1)), "2024-01-01");
    EXPECT_EQ(FormatDateYmd(AddDays(Date(2024, 1, 1), -365)), "2023-01-01");
    EXPECT_EQ(FormatDateYmd(AddDays(Date(2024, 1, 31), 0)), "2024-01-31");
    // 2024-01-05 plus one day is Saturday the 6th, and the weekday field is recomputed as 6.
    EXPECT_EQ(AddDays(Date(2024, 1, 5), 1).tm_wday, 6);  // weekday filled in
}

TEST(DateHelpersTest, FormatChineseDateText) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"2024-1-5", "2024年01月05日"},
        {"20240105", "2024年01月05日"},
        {"2024-01-05 15:00:00", "2024年01月05日"},
        {"昨日", "昨日"},
        {"", ""},
        {"2024", "2024"},
        // The compact pattern reads "-0" as a month: the text is only checked for three numbers.
        {"2024-01", "2024年00月01日"},
        {"2024-13-45", "2024年13月45日"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatChineseDateText(c.text), c.expected) << c.text;
}

TEST(DateHelpersTest, LastWeekdayOnOrBefore) {
    wxDateTime sunday(14, wxDateTime::Jan, 2024, 12, 0, 0);
    EXPECT_EQ(LastWeekdayOnOrBefore(sunday).FormatISODate(), "2024-01-12");
    wxDateTime saturday(13, wxDateTime::Jan, 2024, 12, 0, 0);
    EXPECT_EQ(LastWeekdayOnOrBefore(saturday).FormatISODate(), "2024-01-12");
    wxDateTime wednesday(10, wxDateTime::Jan, 2024, 12, 0, 0);
    EXPECT_EQ(LastWeekdayOnOrBefore(wednesday).FormatISODate(), "2024-01-10");
    // An invalid date stays invalid rather than being moved to a weekday.
    EXPECT_FALSE(LastWeekdayOnOrBefore(wxDateTime()).IsValid());
}

}  // namespace
