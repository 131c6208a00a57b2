/*
 * Turns the chart state, meaning its bars and indicator series, into the texts a screen reader
 * speaks and the numbers the painter uses. Every series read goes through SeriesValue, which
 * treats an index out of range and a non-finite value as absent, so descriptions and ranges skip
 * gaps such as the first bars of a moving average. DescribeSelectedBar and
 * DescribeSelectedBarBrief build the long and short spoken forms for selectedBar.
 * ComputeChartRanges gives the vertical ranges, and BarCentreX, ValueToY and BarIndexAtX map
 * between bar indices, values and pixels within a ChartRect.
 */
#include "ui/detail/chart_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// snprintf truncates output longer than 63 bytes instead of overflowing the buffer.
std::string Printf(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The reference price of a K-line bar: the previous close, for the first bar its own open.
double KReference(const std::vector<MinuteKline>& bars, int32_t i) {
    // i must be a valid index. With closes 10 and 11, bar 1 is measured against 10, and bar 0
    // against its own open.
    return i > 0 ? bars[static_cast<size_t>(i) - 1].close : bars[static_cast<size_t>(i)].open;
}

// Widens [lo, hi] by v; `any` tells whether the range has a first value yet.
void Cover(double v, double& lo, double& hi, bool& any) {
    // Non-finite values are skipped, so a NaN never becomes a bound.
    if (!std::isfinite(v)) return;
    if (!any) {
        lo = hi = v;
        any = true;
        return;
    }
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

}  // namespace

bool SeriesValue(const ChartState& state, int s, int32_t i, double& out) {
    // Returns false without touching out for a bad series or bar index and for a non-finite value.
    if (s < 0 || s >= kChartSeriesCount || i < 0) return false;
    const std::vector<double>& series = state.series[static_cast<size_t>(s)];
    if (static_cast<size_t>(i) >= series.size() || !std::isfinite(series[static_cast<size_t>(i)])) return false;
    out = series[static_cast<size_t>(i)];
    return true;
}

std::string FormatFixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string FormatAmount(double value) {
    // 123456789 gives "1.23" followed by the 1e8 unit, 56789 gives "5.68" followed by the 1e4
    // unit, and 999 gives "999". Negative values always take the last branch.
    if (value >= 1e8) return Printf("%.2f亿", value / 1e8);
    if (value >= 1e4) return Printf("%.2f万", value / 1e4);
    return Printf("%.0f", value);
}

std::string FormatAxisAmount(double value) {
    // The same thresholds as FormatAmount, with ASCII Y and W suffixes for axis labels.
    if (value >= 1e8) return Printf("%.2fY", value / 1e8);
    if (value >= 1e4) return Printf("%.2fW", value / 1e4);
    return Printf("%.0f", value);
}

std::string DescribeSelectedBar(const ChartState& state) {
    const int32_t i = state.selectedBar;
    // With no bar selected, or a stale index, the chart's status text is spoken instead.
    if (i < 0 || static_cast<size_t>(i) >= state.bars.size()) return state.status;
    const MinuteKline& bar = state.bars[static_cast<size_t>(i)];
    std::string out = state.title;
    if (!state.title.empty()) out += " ";
    out += bar.day;
    // Minute charts speak the price and, when it is positive, the previous close; K-line charts
    // speak open, high, low and close.
    if (state.minute) {
        out += "，价格 " + FormatFixed(bar.close, 3);
        if (state.previousClose > 0) out += "，昨收 " + FormatFixed(state.previousClose, 3);
    } else {
        out += "，开 " + FormatFixed(bar.open, 3) + "，高 " + FormatFixed(bar.high, 3) + "，低 " +
               FormatFixed(bar.low, 3) + "，收 " + FormatFixed(bar.close, 3);
    }
    auto add = [&](const char* name, int s, int decimals) {
        double v;
        if (SeriesValue(state, s, i, v)) out += std::string("，") + name + " " + FormatFixed(v, decimals);
    };
    add("MA5", kSeriesMa5, 3);
    add("MA10", kSeriesMa10, 3);
    add("MA20", kSeriesMa20, 3);
    // The BOLL lines appear only on K-line charts whose main indicator is 1.
    if (!state.minute && state.mainIndicator == 1) {
        add("BOLL中轨", kSeriesBollMid, 3);
        add("BOLL上轨", kSeriesBollUp, 3);
        add("BOLL下轨", kSeriesBollLow, 3);
    }
    // With sub indicator 4 the amount replaces the volume.
    if (state.subIndicator == 4) {
        out += "，成交额 " + FormatAmount(bar.amount);
    } else {
        out += "，成交量 " + Printf("%.0f", bar.volume);
    }
    // 1 adds the MACD triple, 2 the RSI values and 3 the KDJ values, the last two with two
    // decimals; any other value adds nothing.
    switch (state.subIndicator) {
        case 1:
            add("DIFF", kSeriesDiff, 3);
            add("DEA", kSeriesDea, 3);
            add("MACD", kSeriesMacd, 3);
            break;
        case 2:
            add("RSI6", kSeriesRsi6, 2);
            add("RSI12", kSeriesRsi12, 2);
            add("RSI24", kSeriesRsi24, 2);
            break;
        case 3:
            add("K", kSeriesK, 2);
            add("D", kSeriesD, 2);
            add("J", kSeriesJ, 2);
            break;
        default:
            break;
    }
    return out;
}

std::string DescribeSelectedBarBrief(const ChartState& state) {
    const int32_t i = state.selectedBar;
    if (i < 0 || static_cast<size_t>(i) >= state.bars.size()) return state.status;
    if (state.minute) return "分时点已定位";
    const MinuteKline& bar = state.bars[static_cast<size_t>(i)];
    const double reference = KReference(state.bars, i);
    const double change = bar.close - reference;
    // With a reference of 10.00 and a close of 10.50 the text reads +0.500 and +5.00%. A reference
    // of zero or below gives a percentage of 0.
    const double percent = reference > 0 ? change / reference * 100.0 : 0.0;
    std::string out = bar.day + "  开 " + FormatFixed(bar.open, 3) + "  高 " + FormatFixed(bar.high, 3) + "  低 " +
                      FormatFixed(bar.low, 3) + "  收 " + FormatFixed(bar.close, 3) + "  涨跌 " +
                      Printf("%+.3f", change) + "  涨跌幅 " + Printf("%+.2f%%", percent);
    // Unlike the long form, the volume here also goes through FormatAmount.
    out += state.subIndicator == 4 ? "  额 " + FormatAmount(bar.amount) : "  量 " + FormatAmount(bar.volume);
    double v, d;
    if (state.subIndicator == 1 && SeriesValue(state, kSeriesMacd, i, v)) {
        out += "  MACD " + FormatFixed(v, 3);
    } else if (state.subIndicator == 2 && SeriesValue(state, kSeriesRsi6, i, v)) {
        out += "  RSI6 " + FormatFixed(v, 2);
    } else if (state.subIndicator == 3 && SeriesValue(state, kSeriesK, i, v)) {
        out += "  KDJ " + FormatFixed(v, 2) + "/";
        // D is finite wherever K is (both come from the same pass).
        out += SeriesValue(state, kSeriesD, i, d) ? FormatFixed(d, 2) : std::string("--");
    }
    return out;
}

std::string AxisDateLabel(const std::string& title, const std::string& t) {
    // For a time of the form YYYY-MM-DD, year bars keep the first 4 characters, month bars the
    // first 7, and week bars characters 5 to 9 (MM-DD). Strings too short for the month and week
    // cases are returned whole.
    if (title == "年K") return t.substr(0, 4);
    if (title == "月K" && t.size() >= 7) return t.substr(0, 7);
    if (title == "周K" && t.size() >= 10) return t.substr(5, 5);
    return t;
}

int BarCentreX(const ChartRect& area, int32_t i, int32_t n) {
    // With w = 300 and n = 60 the step is 5, so bar 0 is centred at x + 3 (2.5 rounded away from
    // zero) and bar 59 at x + 298.
    const double step = n > 0 ? static_cast<double>(area.w) / n : 0.0;
    return area.x + static_cast<int>(std::lround((i + 0.5) * step));
}

int ValueToY(const ChartRect& area, double value, double min, double max) {
    // max maps to area.y and min to area.y + area.h; max must differ from min, which
    // ComputeChartRanges ensures. With h = 100, min 10 and max 12, the value 11 lands at y + 50.
    return area.y + area.h - static_cast<int>(std::lround(area.h * (value - min) / (max - min)));
}

int32_t BarIndexAtX(const ChartRect& area, int x, int32_t n) {
    // -1 when there are no bars or no width. Points left or right of the area clamp to the first
    // or last bar; with w = 300, n = 60 and x = area.x + 12, the result is floor(12 / 5) = 2.
    if (n <= 0 || area.w < 1) return -1;
    const double step = static_cast<double>(area.w) / n;
    const double index = std::floor((x - area.x) / step);
    return static_cast<int32_t>(std::clamp(index, 0.0, static_cast<double>(n - 1)));
}

std::vector<double> AveragePriceLine(const std::vector<MinuteKline>& bars) {
    std::vector<double> out(bars.size());
    double volume = 0, amount = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        volume += bars[i].volume;
        amount += bars[i].amount;
        // This is a running average price, cumulative amount over cumulative volume; until some
        // volume has traded it uses the bar's close.
        out[i] = volume > 0 ? amount / volume : bars[i].close;
    }
    return out;
}

ChartRanges ComputeChartRanges(const ChartState& state) {
    ChartRanges r;
    const std::vector<MinuteKline>& bars = state.bars;
    const int32_t n = static_cast<int32_t>(bars.size());
    bool anyPrice = false, anySub = false;
    double lo = 0, hi = 0, subLo = 0, subHi = 0;
    double volumeMax = 0, amountMax = 0;
    double volume = 0, amount = 0;
    for (int32_t i = 0; i < n; ++i) {
        const MinuteKline& b = bars[static_cast<size_t>(i)];
        if (state.minute) {
            volume += b.volume;
            amount += b.amount;
            Cover(b.close, lo, hi, anyPrice);
            // Both the close and the running average are covered, so the average line stays inside
            // the price range.
            Cover(volume > 0 ? amount / volume : b.close, lo, hi, anyPrice);
        } else {
            Cover(b.high, lo, hi, anyPrice);
            Cover(b.low, lo, hi, anyPrice);
        }
        volumeMax = std::max(volumeMax, b.volume);
        amountMax = std::max(amountMax, b.amount);
        double v;
        for (int s : {kSeriesMa5, kSeriesMa10, kSeriesMa20}) {
            if (SeriesValue(state, s, i, v)) Cover(v, lo, hi, anyPrice);
        }
        if (!state.minute && state.mainIndicator == 1) {
            for (int s : {kSeriesBollMid, kSeriesBollUp, kSeriesBollLow}) {
                if (SeriesValue(state, s, i, v)) Cover(v, lo, hi, anyPrice);
            }
        }
        // The sub range reads the three series at first, first + 1 and first + 2; indicator 4 and
        // any other value leave it empty.
        int first = -1;
        if (state.subIndicator == 1) first = kSeriesDiff;
        if (state.subIndicator == 2) first = kSeriesRsi6;
        if (state.subIndicator == 3) first = kSeriesK;
        if (first >= 0) {
            for (int s = first; s < first + 3; ++s) {
                if (SeriesValue(state, s, i, v)) Cover(v, subLo, subHi, anySub);
            }
        }
    }
    // A flat or empty range becomes lo to lo + 1, so ValueToY never divides by zero; with no bars
    // the range is 0 to 1.
    if (lo >= hi) hi = lo + 1;
    // The previous close is added after that adjustment, so a minute chart always shows its
    // baseline.
    if (state.minute && state.previousClose > 0) {
        lo = std::min(lo, state.previousClose);
        hi = std::max(hi, state.previousClose);
    }
    r.priceMin = lo;
    r.priceMax = hi;
    // The maxima are floored at 1 so that bar heights scaled by them never divide by zero.
    r.volumeMax = volumeMax <= 0 ? 1 : volumeMax;
    r.amountMax = amountMax <= 0 ? 1 : amountMax;
    if (!anySub) {
        r.subMin = -1;
        r.subMax = 1;
    } else {
        // The sub range always includes 0. MACD reaches at least 0 at the top, and RSI and KDJ
        // reach at least 100. RSI values from 20 to 80 give 0 to 100; MACD values from -0.3 to
        // -0.1 give -0.3 to 0.
        r.subMin = std::min(0.0, subLo);
        r.subMax = state.subIndicator == 1 ? std::max(0.0, subHi) : std::max(100.0, subHi);
        // MACD values that are all 0 would give 0 to 0; the top is raised to 1.
        if (r.subMin >= r.subMax) r.subMax = r.subMin + 1;
    }
    return r;
}
