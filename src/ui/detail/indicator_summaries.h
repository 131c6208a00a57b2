#pragma once
// The short daily indicator texts of the quote detail view, built from the service's indicator
// histories: the newest row that carries the indicator's values, its date and its numbers.
#include <string>
#include <vector>

#include "core/records.h"

// "暂无" when the value is absent; else fixed notation with that many decimals.
std::string FormatIndicatorValue(double value, bool present, int decimals);
// "2024年05月10日" from "2024-05-10 15:00:00", "2024-5-10" or "20240510"; "未知日期" otherwise.
std::string FormatIndicatorDate(const std::string& timeText);

std::string SummarizeDailyMacd(const std::vector<HistoryMacdEntry>& rows, const std::string& error);
std::string SummarizeDailyKdj(const std::vector<HistoryKdjEntry>& rows, const std::string& error);
std::string SummarizeDailyBoll(const std::vector<HistoryBollEntry>& rows, const std::string& error);
// MA5, MA10, MA20 and MA60 texts of the daily history.
struct DailyMaTexts {
    std::string ma5 = "暂无";
    std::string ma10 = "暂无";
    std::string ma20 = "暂无";
    std::string ma60 = "暂无";
};
DailyMaTexts SummarizeDailyMa(const std::vector<HistoryMaEntry>& rows, const std::string& error);
std::string SummarizeMinuteMa(const std::vector<HistoryMaEntry>& rows, const std::string& error);
