#pragma once
// Pure parts of the history and moving-average views: the codes their choices stand for, the requests
// they send, the conversion of the service's bars and the lines they list.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "analysis/result_rows.h"
#include "core/records.h"

// ---- history indicators (server-computed MACD, MA, BOLL, KDJ)
std::string HistoryIndicatorKindCode(const std::string& label);  // "MACD", "MA", "BOLL", "KDJ"
std::string HistoryPeriodCode(const std::string& label);         // "5" ... "60", "d", "w", "m", "y"
std::string AdjustTypeCode(const std::string& label);            // "n", "f", "b", "fr", "br"
bool IsMinutePeriodCode(const std::string& code);
// The combo box text as a row count: 120 when it is not a number, then clamped to 10 ... 500.
int32_t HistoryRowCount(const std::string& text);
// "2024-01-05 09:35:00" -> "2024年01月05日 09:35:00"; date alone or eight digits -> "2024年01月05日".
std::string FormatIndicatorTime(const std::string& text);
std::vector<std::string> FormatHistoryMacdRows(std::vector<HistoryMacdEntry> rows, const std::string& error,
                                               const ErrorMessageFormatter& formatError);
std::vector<std::string> FormatHistoryMaRows(std::vector<HistoryMaEntry> rows, const std::string& error,
                                             const ErrorMessageFormatter& formatError);
std::vector<std::string> FormatHistoryBollRows(std::vector<HistoryBollEntry> rows, const std::string& error,
                                               const ErrorMessageFormatter& formatError);
std::vector<std::string> FormatHistoryKdjRows(std::vector<HistoryKdjEntry> rows, const std::string& error,
                                              const ErrorMessageFormatter& formatError);

// ---- bars of the service's history as the chart-service bar records
// The text with every character that is not a decimal digit removed.
std::string DigitsOnly(const std::string& text);
// Day bars: the time cut before its first blank, then before its first "T".
std::vector<MinuteKline> TicksToDayBars(const std::vector<TickEntry>& ticks);
// Minute bars: the first "T" of the time becomes a blank.
std::vector<MinuteKline> TicksToMinuteBars(const std::vector<TickEntry>& ticks);
// Pairs 5-minute bars into 10-minute bars from the start; the first bar of a day always starts a new
// pair, so no pair joins two days. A pair keeps the first open, the extremes, the second close and time,
// and the summed volume and amount; a bar without a partner stays as it is.
std::vector<MinuteKline> PairFiveMinuteBars(const std::vector<MinuteKline>& bars);

// ---- history moving-average statistics
struct HistoryMaStatsRequest {
    int32_t days = 5;
    int32_t count = 60;
    std::string start;   // "%Y-%m-%d"
    std::string end;
    std::string adjust;  // the chart service's word; "n" for an index
};
// daysText: the selected text of the days choice (empty: none selected); adjustSelection 0..2.
HistoryMaStatsRequest MakeHistoryMaStatsRequest(const std::string& daysText, int adjustSelection, bool isIndex,
                                                std::time_t now);

struct HistoryMaStatsReport {
    std::string status;      // "接口错误", "无数据", "数据不足" or "统计完成"
    std::string boxText;     // the warning or the summary
    bool warning = false;
    std::vector<std::string> lines;
};
// The shell's Chinese date text of a bar's day.
using DayFormatter = std::function<std::string(const std::string& day)>;
HistoryMaStatsReport BuildHistoryMaStats(const std::vector<MinuteKline>& bars, const std::string& error, int32_t days,
                                         double ratio, const ErrorMessageFormatter& formatError,
                                         const DayFormatter& formatDay);

// ---- moving-average system
struct MovingAverageRequest {
    std::string period;  // "5" ... "60", "d", "w", "m", "y"
    int32_t hint = 20;
    std::string adjust;  // the chart service's word: "n" (plain day bars), "qfq" or "hfq"
    int32_t daysBack = 750;
    std::string start;   // "%Y-%m-%d"
    std::string end;
};
MovingAverageRequest MakeMovingAverageRequest(int periodSelection, int hintSelection, int adjustSelection,
                                              std::time_t now);
// The chart service's word of the 复权 choice: 不复权 "n", 前复权 "qfq", 后复权 "hfq", anything else "qfq".
std::string ChartAdjustWord(int selection);

// ---- intraday moving averages
// "2024-01-05 09:35:00" -> "2024年01月05日09时35分00秒"; a date alone gets 00时00分00秒.
std::string FormatIntradayTime(const std::string& day);
// Header and bar lines, or the single "获取失败" / "暂无数据" line. today is "%Y-%m-%d".
ResultRows BuildIntradayMaRows(const std::vector<MinuteKline>& bars, const std::string& error, int32_t interval,
                               bool todayOnly, bool hongKong, bool isIndex, const std::string& today,
                               const ErrorMessageFormatter& formatError);

