#pragma once
// The rows of the indicator analysis view for one answer of the bar request: a few header rows about the
// latest bar, then the latest value of every indicator of the chosen category. The row keys, parameters
// and formats are what the user hears.
#include <string>

#include "analysis/indicator_engine.h"
#include "analysis/result_rows.h"
#include "core/records.h"

// Category names of the analysis view; any other text gets the statistics rows.
inline constexpr const char* kCategoryTrend = "趋势";
inline constexpr const char* kCategoryMomentum = "动量";
inline constexpr const char* kCategoryVolatility = "波动";
inline constexpr const char* kCategoryVolume = "成交量";
inline constexpr const char* kCategoryStatistics = "统计";

struct IndicatorTableResult {
    ResultRows rows;
    std::string statusText;  // for the status line; empty leaves it unchanged
};

// The view clears its list, appends these rows and shows the status text. The error text is the bar
// request's (empty on success); formatError turns it into the user's message.
IndicatorTableResult BuildIndicatorAnalysisRows(const IndicatorEngine& engine, const BarSeries& series,
                                                const std::string& errorText, const std::string& category,
                                                const ErrorMessageFormatter& formatError);
