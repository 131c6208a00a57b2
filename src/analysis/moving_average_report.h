#pragma once
// The moving-average system report: the lines of the two-column report of the moving-average view, built
// from the bars of one request. Weekly, monthly and yearly reports of a stock arrive as daily bars and are
// grouped here by calendar week, month or year.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/result_rows.h"
#include "core/records.h"

// KDJ with the usual 1/3 smoothing, as the report shows it.
struct KdjState {
    bool deathCross = false;
    bool goldenCross = false;
    double j = 50.0;
    double d = 50.0;
    double k = 50.0;
};

// One turning point of the close: a peak or a trough.
struct DuckHeadPivot {
    int32_t index = 0;  // bar index in the whole bar list
    double close = 0.0;
    bool peak = false;
};

// "5分钟" ... "年线"; any unknown code reads "日线".
std::string MovingAveragePeriodLabel(const std::string& periodCode);

// One bar per calendar week (calendar year and ISO week number), month or year for the codes "w", "m"
// and "y"; other codes give the bars unchanged. Bars whose day is not a valid year-month-day are skipped.
// A group keeps the first bar's open, the extremes, the last close and day, and the summed volume and
// amount.
std::vector<MinuteKline> GroupBarsByCalendar(const std::vector<MinuteKline>& bars, const std::string& periodCode);

// Walks every bar from K = D = 50; the rolling window is bars max(0, i - window + 1) ... i.
KdjState ComputeKdjState(const std::vector<MinuteKline>& bars, int32_t window);

// The old-duck-head verdict over the last 120 bars at most.
std::string CheckOldDuckHead(const std::vector<MinuteKline>& bars, const std::vector<double>& ma20);

// The report lines for one answer. hintPeriod is the user's hint average N; isIndex keeps an index's bars
// ungrouped (the service already delivers them per period).
ResultRows BuildMovingAverageReportRows(const std::string& periodCode, int32_t hintPeriod, bool isIndex,
                                        const std::vector<MinuteKline>& bars, const std::string& errorText,
                                        const ErrorMessageFormatter& formatError);
