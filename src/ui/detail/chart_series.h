#pragma once
// The bars of the detail chart and the indicator series drawn over them. Each series has one value per
// bar; NaN marks a bar without a value (warm-up). Pure functions, any thread.
#include <array>
#include <cstdint>
#include <vector>

#include "core/records.h"

// Moving averages of the close, the volume and the amount; NaN for the first n - 1 bars (all of them
// when n < 1).
std::vector<double> SimpleMovingAverage(const std::vector<MinuteKline>& bars, int32_t n);
std::vector<double> VolumeMovingAverage(const std::vector<MinuteKline>& bars, int32_t n);
std::vector<double> AmountMovingAverage(const std::vector<MinuteKline>& bars, int32_t n);

// Three lines of an indicator, in the order the names give.
struct SeriesTriple {
    std::vector<double> a, b, c;
};
// Bollinger band: middle, upper, lower (population deviation times k).
SeriesTriple ComputeBollSeries(const std::vector<MinuteKline>& bars, int32_t n, double k);
// MACD 12/26/9 seeded with the first close: DIFF, DEA, histogram 2·(DIFF − DEA); no warm-up.
SeriesTriple ComputeMacdSeries(const std::vector<MinuteKline>& bars);
// Wilder's RSI; NaN before bar n.
std::vector<double> ComputeRsiSeries(const std::vector<MinuteKline>& bars, int32_t n);
// RSI6, RSI12, RSI24.
SeriesTriple ComputeRsiLines(const std::vector<MinuteKline>& bars);
// K, D, J of an n-bar window, K and D starting at 50; every bar has a value.
SeriesTriple ComputeKdjSeries(const std::vector<MinuteKline>& bars, int32_t n);

// The nineteen series the chart panel holds, in its order.
enum ChartSeriesIndex : int {
    kSeriesMa5, kSeriesMa10, kSeriesMa20, kSeriesVolMa5, kSeriesVolMa10, kSeriesAmtMa5, kSeriesAmtMa10,
    kSeriesDiff, kSeriesDea, kSeriesMacd, kSeriesBollMid, kSeriesBollUp, kSeriesBollLow,
    kSeriesRsi6, kSeriesRsi12, kSeriesRsi24, kSeriesK, kSeriesD, kSeriesJ, kChartSeriesCount
};
using ChartSeriesSet = std::array<std::vector<double>, kChartSeriesCount>;
ChartSeriesSet ComputeChartSeries(const std::vector<MinuteKline>& bars);

// Rows of the service's history as chart bars (time text and the six numbers).
std::vector<MinuteKline> TickEntriesToBars(const std::vector<TickEntry>& rows);
// Daily bars in time order into yearly, ISO-weekly and monthly bars: first open, highest high, lowest
// low, last close, summed volume and amount. A year bar's time text is the year; a week's or month's is
// its last trading day's. Bars whose time text carries no date of that kind are skipped.
std::vector<MinuteKline> AggregateYearBars(const std::vector<MinuteKline>& bars);
std::vector<MinuteKline> AggregateWeekBars(const std::vector<MinuteKline>& bars);
std::vector<MinuteKline> AggregateMonthBars(const std::vector<MinuteKline>& bars);
// ISO 8601 week of a calendar date as year·100 + week (2024-12-30 is in week 1 of 2025).
int32_t IsoWeekKey(int year, int month, int day);
