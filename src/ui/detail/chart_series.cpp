/*
 * Turns a run of price bars into the chart's indicator series and regroups daily bars into weekly,
 * monthly and yearly bars. Every series function takes the bars in time order and returns one
 * value per bar, with NaN where a window is not yet full. ComputeChartSeries calls each indicator
 * with fixed periods and moves the results into the nineteen slots of ChartSeriesSet. The three
 * aggregators share one rule: only neighbouring bars with the same key merge, so bars must already
 * be sorted by time. IsoWeekKey and the civil day count serve only the weekly grouping.
 */
#include "ui/detail/chart_series.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "analysis/close_ma_series.h"
#include "analysis/rolling_extreme.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <class Field>
std::vector<double> RunningMean(const std::vector<MinuteKline>& bars, int32_t n, Field field) {
    // Starts all-NaN, so the first n - 1 bars stay empty and n < 1 or no bars returns a vector of
    // NaN only.
    std::vector<double> out(bars.size(), kNaN);
    if (n < 1 || bars.empty()) return out;
    double sum = 0;
    const size_t w = static_cast<size_t>(n);
    // A sliding sum: each bar adds its field, and once the window is full the bar w places back is
    // taken off. For n = 3 and volumes 1, 2, 3, 4 this gives NaN, NaN, 2, 3.
    for (size_t i = 0; i < bars.size(); ++i) {
        sum += field(bars[i]);
        if (i >= w) sum -= field(bars[i - w]);
        if (i + 1 >= w) out[i] = sum / n;
    }
    return out;
}

// One field of the bars, indexable by bar number, for the rolling extremes.
template <double MinuteKline::*Field>
struct BarField {
    const MinuteKline* bars;
    double operator[](size_t i) const { return bars[i].*Field; }
};

// Accepts a dashed year-month-day form or eight packed digits. Both paths check only that the
// month is in 1..12 and the day in 1..31, not the month's real length.
bool ParseDate(const std::string& text, int& y, int& m, int& d) {
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) >= 3) return m >= 1 && m <= 12 && d >= 1 && d <= 31;
    if (text.size() >= 8 && std::sscanf(text.c_str(), "%4d%2d%2d", &y, &m, &d) == 3) {
        return m >= 1 && m <= 12 && d >= 1 && d <= 31;
    }
    return false;
}

// Days since 1970-01-01 of a civil date.
int64_t DaysFromCivil(int y, int m, int d) {
    // Counts years from March, so February's leap day falls at the end of a counting year. Tracing
    // y=1970, m=1, d=1: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4·146097 + 135080
    // − 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Merges bars with equal keys in a row; key < 0 skips the bar. timeText gives the merged bar's text.
template <class KeyFn, class TextFn>
std::vector<MinuteKline> Aggregate(const std::vector<MinuteKline>& bars, KeyFn keyOf, TextFn textOf) {
    std::vector<MinuteKline> out;
    // lastKey is only compared once out is non-empty, so its start value of -1 never merges the
    // first bar.
    int64_t lastKey = -1;
    for (const MinuteKline& bar : bars) {
        const int64_t key = keyOf(bar);
        if (key < 0) continue;
        // Only a bar right after one with the same key merges. Open stays from the first bar, and
        // day is overwritten each time, so the merged bar carries its last bar's text.
        if (!out.empty() && key == lastKey) {
            MinuteKline& merged = out.back();
            merged.high = std::max(merged.high, bar.high);
            merged.low = std::min(merged.low, bar.low);
            merged.close = bar.close;
            merged.volume += bar.volume;
            merged.amount += bar.amount;
            merged.day = textOf(bar);
        } else {
            MinuteKline fresh = bar;
            fresh.day = textOf(bar);
            out.push_back(fresh);
            lastKey = key;
        }
    }
    return out;
}

}  // namespace

std::vector<double> SimpleMovingAverage(const std::vector<MinuteKline>& bars, int32_t n) {
    // The shared close average marks its warm-up with -1.0; here it is NaN.
    std::vector<double> out = ComputeCloseMaSeries(bars, n);
    // n - 1 warm-up bars, capped at the length, or the whole vector when n < 1. This keeps n - 1
    // from going negative before the size_t cast.
    const size_t warm = n < 1 ? out.size() : std::min(out.size(), static_cast<size_t>(n - 1));
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(warm), kNaN);
    return out;
}

std::vector<double> VolumeMovingAverage(const std::vector<MinuteKline>& bars, int32_t n) {
    return RunningMean(bars, n, [](const MinuteKline& b) { return b.volume; });
}

std::vector<double> AmountMovingAverage(const std::vector<MinuteKline>& bars, int32_t n) {
    return RunningMean(bars, n, [](const MinuteKline& b) { return b.amount; });
}

SeriesTriple ComputeBollSeries(const std::vector<MinuteKline>& bars, int32_t n, double k) {
    // A deviation needs at least two closes, and no bar has a full window when there are fewer
    // bars than n. Both cases return three all-NaN lines of the right length.
    if (n < 2 || bars.size() < static_cast<size_t>(n)) {
        return {std::vector<double>(bars.size(), kNaN), std::vector<double>(bars.size(), kNaN),
                std::vector<double>(bars.size(), kNaN)};
    }
    const size_t count = bars.size();
    const size_t w = static_cast<size_t>(n);
    // Only the warm-up keeps the fill; every later value is written in place as it is computed,
    // through plain pointers, so the running sums stay in registers.
    SeriesTriple out;
    for (std::vector<double>* line : {&out.a, &out.b, &out.c}) {
        line->resize(count);
        std::fill_n(line->begin(), w - 1, kNaN);
    }
    double* middle = out.a.data();
    double* upper = out.b.data();
    double* lower = out.c.data();
    const MinuteKline* bar = bars.data();
    const double inverse = 1.0 / n;
    double sum = 0, squares = 0;
    // Loads the first w - 1 closes so that the main loop's first pass completes the first full
    // window at bar w - 1.
    for (size_t i = 0; i + 1 < w; ++i) {
        const double c = bar[i].close;
        sum += c;
        squares += c * c;
    }
    for (size_t i = w - 1; i < count; ++i) {
        const double c = bar[i].close;
        // The window's change is formed first, so the running sums carry one addition per bar.
        double change = c, squareChange = c * c;
        if (i >= w) {
            const double old = bar[i - w].close;
            change -= old;
            squareChange -= old * old;
        }
        sum += change;
        squares += squareChange;
        const double mean = sum * inverse;
        // Population variance as the mean of squares less the squared mean. Rounding can push it
        // slightly below zero, and the clamp keeps sqrt from returning NaN. Worked example with n
        // = 2 and closes 1 and 3: mean 2, variance 5 − 4 = 1, so k = 2 gives a band of 4 to 0.
        const double variance = std::max(squares * inverse - mean * mean, 0.0);
        const double width = std::sqrt(variance) * k;
        middle[i] = mean;
        upper[i] = mean + width;
        lower[i] = mean - width;
    }
    return out;
}

SeriesTriple ComputeMacdSeries(const std::vector<MinuteKline>& bars) {
    SeriesTriple out{std::vector<double>(bars.size()), std::vector<double>(bars.size()),
                     std::vector<double>(bars.size())};
    if (bars.empty()) return out;
    // Smoothing factors 2/27, 2/13 and 2/10, taken once instead of dividing per bar.
    constexpr double a26 = 2.0 / 27.0, a12 = 2.0 / 13.0, a9 = 2.0 / 10.0;
    // Both averages start at the first close, so the first DIFF, DEA and histogram are all 0. The
    // smoothing begins at bar 1.
    double ema12 = bars[0].close, ema26 = bars[0].close, dea = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        const double c = bars[i].close;
        if (i > 0) {
            ema26 += (c - ema26) * a26;
            ema12 += (c - ema12) * a12;
        }
        const double diff = ema12 - ema26;
        dea = i == 0 ? diff : dea + (diff - dea) * a9;
        out.a[i] = diff;
        out.b[i] = dea;
        out.c[i] = 2.0 * (diff - dea);
    }
    return out;
}

std::vector<double> ComputeRsiSeries(const std::vector<MinuteKline>& bars, int32_t n) {
    std::vector<double> out(bars.size(), kNaN);
    // The first value needs n price changes, so n + 1 bars. With n or fewer bars every value is
    // NaN.
    if (n < 1 || bars.size() <= static_cast<size_t>(n)) return out;
    const size_t w = static_cast<size_t>(n);
    const double keep = (n - 1.0) / n, inverse = 1.0 / n;
    double gain = 0, loss = 0;
    // A window with no losses reads 100, which also covers a window with no change at all, and
    // this avoids dividing by zero. With n = 2 and closes 10, 11, 10, gain and loss are both 0.5
    // and bar 2 reads 50.
    auto value = [](double g, double l) { return l == 0 ? 100.0 : 100.0 - 100.0 / (1.0 + g / l); };
    for (size_t i = 1; i < bars.size(); ++i) {
        const double change = bars[i].close - bars[i - 1].close;
        const double g = std::max(change, 0.0), l = std::max(-change, 0.0);
        // Bars 1..n sum the plain gains and losses, and their mean seeds the average at bar n.
        // After that, each bar keeps (n − 1)/n of the old average and adds 1/n of the new change.
        if (i <= w) {
            gain += g;
            loss += l;
            if (i == w) {
                gain /= n;
                loss /= n;
                out[i] = value(gain, loss);
            }
        } else {
            gain = gain * keep + g * inverse;
            loss = loss * keep + l * inverse;
            out[i] = value(gain, loss);
        }
    }
    return out;
}

SeriesTriple ComputeRsiLines(const std::vector<MinuteKline>& bars) {
    return {ComputeRsiSeries(bars, 6), ComputeRsiSeries(bars, 12), ComputeRsiSeries(bars, 24)};
}

SeriesTriple ComputeKdjSeries(const std::vector<MinuteKline>& bars, int32_t n) {
    if (n < 1 || bars.empty()) {
        return {std::vector<double>(bars.size(), kNaN), std::vector<double>(bars.size(), kNaN),
                std::vector<double>(bars.size(), kNaN)};
    }
    // Every bar gets a value, so the lines are written in place as they are computed.
    const size_t count = bars.size();
    SeriesTriple out;
    out.a.resize(count);
    out.b.resize(count);
    out.c.resize(count);
    double* kLine = out.a.data();
    double* dLine = out.b.data();
    double* jLine = out.c.data();
    // Window extremes from the analysis engine's rolling extremes (the values a rescan gives), read
    // straight from the bars.
    RollingExtreme<true, BarField<&MinuteKline::high>> highest({bars.data()}, static_cast<size_t>(n));
    RollingExtreme<false, BarField<&MinuteKline::low>> lowest({bars.data()}, static_cast<size_t>(n));
    constexpr double twoThirds = 2.0 / 3.0, oneThird = 1.0 / 3.0;
    const MinuteKline* bar = bars.data();
    double k = 50, d = 50;
    for (size_t i = 0; i < count; ++i) {
        // Each extreme's Next is called exactly once per bar and in bar order, and the loop relies
        // on that order.
        const double hh = highest.Next(), ll = lowest.Next();
        // A window whose low is not below its high gives 50 instead of dividing by zero. For low
        // 10, high 20 and close 15, rsv is 50, and starting from 50 both K and D stay at 50.
        const double rsv = ll >= hh ? 50.0 : (bar[i].close - ll) / (hh - ll) * 100.0;
        k = k * twoThirds + rsv * oneThird;
        d = d * twoThirds + k * oneThird;
        kLine[i] = k;
        dLine[i] = d;
        jLine[i] = 3 * k - 2 * d;
    }
    return out;
}

ChartSeriesSet ComputeChartSeries(const std::vector<MinuteKline>& bars) {
    ChartSeriesSet s;
    SeriesTriple macd = ComputeMacdSeries(bars);
    // Bollinger uses a 20-bar window at two deviations, and KDJ uses a 9-bar window.
    SeriesTriple boll = ComputeBollSeries(bars, 20, 2.0);
    SeriesTriple rsi = ComputeRsiLines(bars);
    SeriesTriple kdj = ComputeKdjSeries(bars, 9);
    s[kSeriesMa5] = SimpleMovingAverage(bars, 5);
    s[kSeriesMa10] = SimpleMovingAverage(bars, 10);
    s[kSeriesMa20] = SimpleMovingAverage(bars, 20);
    s[kSeriesVolMa5] = VolumeMovingAverage(bars, 5);
    s[kSeriesVolMa10] = VolumeMovingAverage(bars, 10);
    s[kSeriesAmtMa5] = AmountMovingAverage(bars, 5);
    s[kSeriesAmtMa10] = AmountMovingAverage(bars, 10);
    // The triples are moved into their slots, not copied. Each slot index comes from the
    // ChartSeriesIndex order that the chart panel reads.
    s[kSeriesDiff] = std::move(macd.a);
    s[kSeriesDea] = std::move(macd.b);
    s[kSeriesMacd] = std::move(macd.c);
    s[kSeriesBollMid] = std::move(boll.a);
    s[kSeriesBollUp] = std::move(boll.b);
    s[kSeriesBollLow] = std::move(boll.c);
    s[kSeriesRsi6] = std::move(rsi.a);
    s[kSeriesRsi12] = std::move(rsi.b);
    s[kSeriesRsi24] = std::move(rsi.c);
    s[kSeriesK] = std::move(kdj.a);
    s[kSeriesD] = std::move(kdj.b);
    s[kSeriesJ] = std::move(kdj.c);
    return s;
}

std::vector<MinuteKline> TickEntriesToBars(const std::vector<TickEntry>& rows) {
    std::vector<MinuteKline> bars;
    bars.reserve(rows.size());
    // One bar per row, in row order. The row's time text becomes the bar's day text.
    for (const TickEntry& r : rows) bars.push_back(MinuteKline{r.t, r.o, r.h, r.l, r.c, r.v, r.a});
    return bars;
}

std::vector<MinuteKline> AggregateYearBars(const std::vector<MinuteKline>& bars) {
    std::vector<MinuteKline> out;
    for (const MinuteKline& bar : bars) {
        // The year is taken as the first four characters of the text, and texts shorter than that
        // are skipped. As in Aggregate, only neighbouring bars of the same year merge.
        if (bar.day.size() < 4) continue;
        const std::string year = bar.day.substr(0, 4);
        if (!out.empty() && out.back().day == year) {
            MinuteKline& merged = out.back();
            merged.high = std::max(merged.high, bar.high);
            merged.low = std::min(merged.low, bar.low);
            merged.close = bar.close;
            merged.volume += bar.volume;
            merged.amount += bar.amount;
        } else {
            MinuteKline fresh = bar;
            fresh.day = year;
            out.push_back(fresh);
        }
    }
    return out;
}

int32_t IsoWeekKey(int year, int month, int day) {
    const int64_t days = DaysFromCivil(year, month, day);
    // 1970-01-01 was a Thursday; ISO weekday 1 = Monday.
    const int weekday = static_cast<int>(((days % 7) + 7 + 3) % 7) + 1;
    // The week belongs to the year of its Thursday.
    const int64_t thursday = days + (4 - weekday);
    int ty = year;
    // A Thursday outside the calendar year moves the week to the year before or after. For inputs
    // 2021, 1, 1 (a Friday), the Thursday falls on the last day of 2020, which is day 365 of that
    // year. That gives week 53 and the key 202053.
    if (thursday < DaysFromCivil(year, 1, 1)) ty = year - 1;
    else if (thursday >= DaysFromCivil(year + 1, 1, 1)) ty = year + 1;
    const int64_t week = (thursday - DaysFromCivil(ty, 1, 1)) / 7 + 1;
    return ty * 100 + static_cast<int32_t>(week);
}

std::vector<MinuteKline> AggregateWeekBars(const std::vector<MinuteKline>& bars) {
    return Aggregate(
        bars,
        [](const MinuteKline& b) -> int64_t {
            int y, m, d;
            return ParseDate(b.day, y, m, d) ? IsoWeekKey(y, m, d) : -1;
        },
        [](const MinuteKline& b) { return b.day.substr(0, 10); });
}

std::vector<MinuteKline> AggregateMonthBars(const std::vector<MinuteKline>& bars) {
    return Aggregate(
        bars,
        [](const MinuteKline& b) -> int64_t {
            int y, m, d;
            // Year times 100 plus month, so a date in March 2024 keys as 202403, and each calendar
            // month merges into one bar.
            return ParseDate(b.day, y, m, d) ? int64_t(y) * 100 + m : -1;
        },
        [](const MinuteKline& b) { return b.day.substr(0, 10); });
}
