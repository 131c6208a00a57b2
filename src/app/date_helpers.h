#pragma once
// Trading-day and date helpers. Market dates are China dates (UTC+8, no daylight saving since 1991)
// whatever the machine's zone, so the helpers compute in that zone rather than in the local one.
#include <ctime>
#include <functional>
#include <string>

#include <wx/datetime.h>

// The wall clock the helpers read; tests install their own.
using WallClock = std::function<std::time_t()>;
void SetWallClock(WallClock clock);  // an empty function restores the system clock
std::time_t CurrentWallTime();

// Broken-down China time of a moment.
std::tm ChinaTime(std::time_t moment);

// The latest trading day, "%Y-%m-%d": weekends and the hours before 09:30 belong to the day before;
// exchange holidays are not known.
std::string GetLatestTradingDate();
std::string GetLatestTradingDate(std::time_t now);
// The calendar date moved by whole days.
std::tm AddDays(std::tm date, int days);
std::string FormatDateYmd(const std::tm& date);
// "2024-1-5" or "20240105" (anything after ignored) as "2024年01月05日"; other texts unchanged.
std::string FormatChineseDateText(const std::string& text);
// The date itself, or the Friday before when it falls on a weekend (China calendar).
wxDateTime LastWeekdayOnOrBefore(const wxDateTime& date);
