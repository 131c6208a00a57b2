/*
 * Date helpers that compute in China time: they shift moments by eight hours and then work in UTC.
 * The wall clock can be replaced and is shared behind a mutex. GetLatestTradingDate reads that
 * clock, converts it with ChinaTime, steps back over weekends and pre-open hours with AddDays and
 * formats the result.
 */
#include "app/date_helpers.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

constexpr std::time_t kChinaOffsetSeconds = 8 * 3600;

std::mutex& ClockMutex() {
    static std::mutex m;
    return m;
}

WallClock& Clock() {
    static WallClock clock;
    return clock;
}

}  // namespace

void SetWallClock(WallClock clock) {
    std::lock_guard<std::mutex> lock(ClockMutex());
    Clock() = std::move(clock);
}

std::time_t CurrentWallTime() {
    WallClock clock;
    {
        std::lock_guard<std::mutex> lock(ClockMutex());
        clock = Clock();
    }
    // The clock is copied under the lock and called outside it. A slow clock therefore never
    // blocks SetWallClock, and a concurrent swap cannot destroy the function while it runs.
    return clock ? clock() : std::time(nullptr);
}

std::tm ChinaTime(std::time_t moment) {
    // The UTC fields of the shifted moment are the China wall-clock fields: moment 0 gives 08:00.
    std::time_t shifted = moment + kChinaOffsetSeconds;
    std::tm out{};
    gmtime_r(&shifted, &out);
    return out;
}

std::string GetLatestTradingDate() { return GetLatestTradingDate(CurrentWallTime()); }

std::string GetLatestTradingDate(std::time_t now) {
    std::tm local = ChinaTime(now);
    bool beforeOpen = local.tm_hour < 9 || (local.tm_hour == 9 && local.tm_min < 30);
    int back = 0;
    switch (local.tm_wday) {
        case 0: back = 2; break;
        case 6: back = 1; break;
        // Monday before 09:30 goes back three days to Friday; Sunday goes back two days and
        // Saturday one.
        case 1: back = beforeOpen ? 3 : 0; break;
        default: back = beforeOpen ? 1 : 0; break;
    }
    if (back != 0) local = AddDays(local, -back);
    return FormatDateYmd(local);
}

std::tm AddDays(std::tm date, int days) {
    // Calendar arithmetic on the date's own fields, so that no zone or daylight-saving rule of the
    // machine can shift the day.
    std::tm copy = date;
    copy.tm_isdst = 0;
    std::time_t base = timegm(&copy);
    if (base == static_cast<std::time_t>(-1)) return date;
    std::time_t moved = base + static_cast<std::time_t>(days) * 86400;
    std::tm out{};
    if (!gmtime_r(&moved, &out)) return date;
    return out;
}

std::string FormatDateYmd(const std::tm& date) {
    char buffer[32];
    size_t n = std::strftime(buffer, sizeof(buffer), "%Y-%m-%d", &date);
    return std::string(buffer, n);
}

std::string FormatChineseDateText(const std::string& text) {
    int year = 0, month = 0, day = 0;
    // An eight-digit text fails the first pattern at the missing dash and is then split as four,
    // two and two digits.
    if (std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day) != 3 &&
        std::sscanf(text.c_str(), "%4d%2d%2d", &year, &month, &day) != 3) {
        return text;
    }
    char buffer[64];
    int n = std::snprintf(buffer, sizeof(buffer), "%04d年%02d月%02d日", year, month, day);
    if (n < 0) return text;
    return std::string(buffer, static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1);
}

wxDateTime LastWeekdayOnOrBefore(const wxDateTime& date) {
    wxDateTime day = date;
    const wxDateTime::TimeZone china(wxDateTime::GMT8);
    // A valid date takes at most two steps back; an invalid one comes back as it is.
    while (day.IsValid()) {
        wxDateTime::WeekDay wd = day.GetWeekDay(china);
        if (wd != wxDateTime::Sat && wd != wxDateTime::Sun) break;
        day -= wxDateSpan::Day();
    }
    return day;
}
