/*
 * Builds the moving-average report rows from one request's bars. BuildMovingAverageReportRows
 * first handles an error text or empty input, then groups a stock's daily bars into weekly,
 * monthly or yearly bars through GroupBarsByCalendar. It then adds rows in a fixed order: period
 * facts, the averages of seven windows, the hint-average position and cross, the 5/10/20
 * arrangement and the 5-over-20 signal. After those come KDJ from ComputeKdjState, Williams %R and
 * the old-duck-head verdict from CheckOldDuckHead. An average counts only when it is positive, so
 * the -1 that LastValue and PreviousValue return for a missing entry is never shown.
 */
#include "analysis/moving_average_report.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>

#include "analysis/close_ma_series.h"
#include "analysis/rolling_extreme.h"

namespace {

// A calendar group: year, then the week or month (0 for a yearly group).
struct GroupKey {
    int year = 0;
    // part holds the ISO week for weekly keys and the month 1..12 for monthly ones; it is 0 for
    // yearly keys, so only the year compares.
    int part = 0;
    bool operator==(const GroupKey&) const = default;
};

// "2024-01-05" (anything after the day is ignored) as a valid calendar date.
std::optional<std::chrono::year_month_day> ParseBarDate(const std::string& day) {
    // Reads three integers separated by single '-' characters; from_chars stops at the first
    // non-digit, so "2024-01-05 09:30" gives 2024, 1, 5 and the rest is ignored. A '-' in front of
    // a number is read as its sign.
    const char* p = day.data();
    const char* end = day.data() + day.size();
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (p == end || *p != '-') return std::nullopt;
            ++p;
        }
        const auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc()) return std::nullopt;
        p = next;
    }
    // Checked before the unsigned casts so a negative month or day cannot wrap to a large value;
    // date.ok() then rejects values such as month 13 or 30 February.
    if (parts[1] < 1 || parts[2] < 1) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(parts[0]),
                                           std::chrono::month(static_cast<unsigned>(parts[1])),
                                           std::chrono::day(static_cast<unsigned>(parts[2]))};
    if (!date.ok()) return std::nullopt;
    return date;
}

// ISO 8601 week number (weeks start on Monday; week 1 holds the year's first Thursday).
int IsoWeekNumber(const std::chrono::year_month_day& date) {
    using namespace std::chrono;
    const sys_days day{date};
    const unsigned isoWeekday = weekday{day}.iso_encoding();  // Monday 1 ... Sunday 7
    // Moves to the Thursday of the same Monday-based week, whose year owns the week. Example:
    // Friday 2021-01-01 (iso 5) moves back to 2020-12-31, 365 days after 2020-01-01, so 365 / 7 +
    // 1 = 53.
    const sys_days thursday = day + days{4 - static_cast<int>(isoWeekday)};
    const sys_days newYear{year_month_day{thursday}.year() / January / 1};
    return static_cast<int>((thursday - newYear).count() / 7) + 1;
}

std::optional<GroupKey> KeyOf(const std::string& day, char period) {
    const auto date = ParseBarDate(day);
    if (!date) return std::nullopt;
    // The key pairs the bar's calendar year with the week, so the days of one ISO week that fall
    // in two calendar years get two different keys.
    const int year = static_cast<int>(date->year());
    switch (period) {
        case 'w': return GroupKey{year, IsoWeekNumber(*date)};
        case 'm': return GroupKey{year, static_cast<int>(static_cast<unsigned>(date->month()))};
        default: return GroupKey{year, 0};
    }
}

// One price field of a bar list, indexable like a series.
template <double MinuteKline::*kField>
struct BarField {
    // Non-owning pointer to the first bar; operator[] reads the field named by the member pointer,
    // so RollingExtreme can scan highs or lows straight from the bar list.
    const MinuteKline* bars;
    double operator[](size_t i) const { return bars[i].*kField; }
};

bool IsCalendarPeriod(const std::string& code) {
    return code == "w" || code == "m" || code == "y";
}

// Latest and previous value of an average series; -1.0 where none exists.
double LastValue(const std::vector<double>& series) {
    return series.empty() ? -1.0 : series.back();
}

double PreviousValue(const std::vector<double>& series) {
    return series.size() < 2 ? -1.0 : series[series.size() - 2];
}

// Averages are prices, so a positive value means present; this also rejects the -1 of LastValue
// and PreviousValue.
bool Available(double average) {
    return average > 0.0;
}

// Williams %R over the last 14 bars, 0 (at the high) to 100; -1 when it cannot be computed.
double ReportWilliamsR(const std::vector<MinuteKline>& bars) {
    // Example: over the last 14 bars a high of 12 and a low of 10 with a close of 11 give (12 -
    // 11) / 2 * 100 = 50; a close at the high gives 0.
    constexpr size_t kBars = 14;
    if (bars.size() < kBars) return -1.0;
    double highest = bars[bars.size() - kBars].high;
    double lowest = bars[bars.size() - kBars].low;
    for (size_t i = bars.size() - kBars + 1; i < bars.size(); ++i) {
        highest = std::max(highest, bars[i].high);
        lowest = std::min(lowest, bars[i].low);
    }
    // A flat window would divide by zero, and NaN prices fail the comparison, so both report -1.
    if (!(lowest < highest)) return -1.0;
    return (highest - bars.back().close) / (highest - lowest) * 100.0;
}

}  // namespace

std::string MovingAveragePeriodLabel(const std::string& periodCode) {
    if (periodCode == "5") return "5分钟";
    if (periodCode == "15") return "15分钟";
    if (periodCode == "30") return "30分钟";
    if (periodCode == "60") return "60分钟";
    if (periodCode == "w") return "周线";
    if (periodCode == "m") return "月线";
    if (periodCode == "y") return "年线";
    return "日线";
}

// Only consecutive bars with equal keys merge, so bars must arrive in date order; a bar whose day
// does not parse is dropped without closing the open group.
std::vector<MinuteKline> GroupBarsByCalendar(const std::vector<MinuteKline>& bars, const std::string& periodCode) {
    if (!IsCalendarPeriod(periodCode)) return bars;
    const char period = periodCode[0];
    std::vector<MinuteKline> grouped;
    // The group being built; it starts as a copy of its first bar, so the open price and any field
    // not updated below come from that bar.
    std::optional<MinuteKline> open;
    GroupKey openKey;
    for (const MinuteKline& bar : bars) {
        const auto key = KeyOf(bar.day, period);
        if (!key) continue;
        if (open && *key == openKey) {
            open->high = std::max(open->high, bar.high);
            open->low = std::min(open->low, bar.low);
            open->close = bar.close;
            open->volume += bar.volume;
            open->amount += bar.amount;
            open->day = bar.day;
            continue;
        }
        // A new key ends the open group, which is pushed before the new one starts; the last group
        // is pushed after the loop.
        if (open) grouped.push_back(std::move(*open));
        open = bar;
        openKey = *key;
    }
    if (open) grouped.push_back(std::move(*open));
    return grouped;
}

KdjState ComputeKdjState(const std::vector<MinuteKline>& bars, int32_t window) {
    KdjState state;
    // With a window below 1 or fewer bars than the window, the defaults K = D = J = 50 and no
    // cross are returned.
    if (window < 1 || bars.size() < static_cast<size_t>(window)) return state;

    const size_t n = static_cast<size_t>(window);
    // Each Next() call yields the high or low of the window ending at bar i, clipped at bar 0, so
    // the first window - 1 bars use shorter windows.
    RollingExtreme<true, BarField<&MinuteKline::high>> highest(BarField<&MinuteKline::high>{bars.data()}, n);
    RollingExtreme<false, BarField<&MinuteKline::low>> lowest(BarField<&MinuteKline::low>{bars.data()}, n);
    double k = 50.0;
    double d = 50.0;
    double prevK = k;
    double prevD = d;
    for (size_t i = 0; i < bars.size(); ++i) {
        const double hh = highest.Next();
        const double ll = lowest.Next();
        // RSV is where the close sits in the window's range, 0 at the low and 100 at the high; a
        // flat range counts as 50. Example: high 12, low 10, close 11.5 give 75, and from K = D =
        // 50 the step makes K = 58.33, D = 52.78.
        const double rsv = hh > ll ? (bars[i].close - ll) / (hh - ll) * 100.0 : 50.0;
        // The values from before the last bar's step are kept so the cross flags compare the last
        // two bars.
        prevK = k;
        prevD = d;
        k = k * (2.0 / 3.0) + rsv * (1.0 / 3.0);
        d = d * (2.0 / 3.0) + k * (1.0 / 3.0);
    }
    state.k = k;
    state.d = d;
    state.j = 3.0 * k - 2.0 * d;
    // A golden cross needs K above D now after K was not above D one bar earlier; a death cross
    // mirrors it. A tie on the last bar sets neither.
    state.goldenCross = k > d && prevD >= prevK;
    state.deathCross = d > k && prevK >= prevD;
    return state;
}

std::string CheckOldDuckHead(const std::vector<MinuteKline>& bars, const std::vector<double>& ma20) {
    // Fewer than 30 bars gives the insufficient-sample verdict; otherwise the search covers at
    // most the last 120 bars.
    if (bars.size() < 30) return "老鸭头未形成(样本不足)";
    const size_t length = std::min<size_t>(bars.size(), 120);
    const size_t start = bars.size() - length;

    std::vector<DuckHeadPivot> pivots;
    // A peak is a strict rise into a close that is not below the next close, and a trough mirrors
    // it; the range's first and last bars are never tested. Indices stay in whole-list numbering
    // so they also index ma20.
    for (size_t i = start + 1; i + 1 < bars.size(); ++i) {
        const double prev = bars[i - 1].close;
        const double cur = bars[i].close;
        const double next = bars[i + 1].close;
        if (cur > prev && cur >= next) {
            pivots.push_back({static_cast<int32_t>(i), cur, true});
        } else if (cur < prev && cur <= next) {
            pivots.push_back({static_cast<int32_t>(i), cur, false});
        }
    }
    if (pivots.size() < 4) return "老鸭头未形成";

    // nextPeak[p] / nextTrough[p]: the first pivot of that kind after pivot p (pivots.size() when none),
    // so every peak finds its following trough, peak and trough in constant time.
    const size_t none = pivots.size();
    std::vector<size_t> nextPeak(pivots.size(), none);
    std::vector<size_t> nextTrough(pivots.size(), none);
    size_t peakAfter = none;
    size_t troughAfter = none;
    // Filled from the back, so when pivot p is reached peakAfter and troughAfter hold the nearest
    // later pivot of each kind.
    for (size_t p = pivots.size(); p-- > 0;) {
        nextPeak[p] = peakAfter;
        nextTrough[p] = troughAfter;
        (pivots[p].peak ? peakAfter : troughAfter) = p;
    }

    const DuckHeadPivot* foundH2 = nullptr;
    const DuckHeadPivot* foundL2 = nullptr;
    // Each peak H1 is tried with its following trough L1, the peak H2 after that and the trough L2
    // after that.
    for (size_t h1 = 0; h1 < pivots.size(); ++h1) {
        if (!pivots[h1].peak) continue;
        const size_t l1 = nextTrough[h1];
        if (l1 == none) continue;
        const size_t h2 = nextPeak[l1];
        if (h2 == none) continue;
        const size_t l2 = nextTrough[h2];
        if (l2 == none) continue;
        const double top1 = pivots[h1].close;
        const double top2 = pivots[h2].close;
        const double bottom1 = pivots[l1].close;
        const double bottom2 = pivots[l2].close;
        // H2 must be more than 1% and less than 10% below H1, and L2 no more than 2% below L1.
        // Example: H1 = 10 allows H2 strictly between 9 and 9.9; L1 = 8 needs L2 >= 7.84.
        if (!(top2 < top1 * 0.99 && top2 > top1 * 0.9)) continue;
        if (!(bottom2 >= bottom1 * 0.98)) continue;
        const size_t at = static_cast<size_t>(pivots[l2].index);
        // L2 must lie within 2% of MA20 at its own bar; a bar outside ma20 or without a positive
        // average is passed over.
        if (at >= ma20.size()) continue;
        const double average = ma20[at];
        if (!(average > 0.0) || !(std::fabs(bottom2 - average) / average <= 0.02)) continue;
        // Among matches the one whose L2 comes latest wins; an equal L2 index lets a later H1
        // replace an earlier one.
        if (foundL2 && pivots[l2].index < foundL2->index) continue;
        foundH2 = &pivots[h2];
        foundL2 = &pivots[l2];
    }
    if (!foundL2) return "老鸭头未形成";

    // ma20 is non-empty here because L2's index lay inside it. A close above H2 confirms a
    // breakout; holding at or above both L2 and the latest MA20 keeps the pattern under watch;
    // anything else is unconfirmed.
    const double close = bars.back().close;
    if (close > foundH2->close) return "老鸭头成立(突破前高)";
    if (close >= foundL2->close && close >= LastValue(ma20)) return "老鸭头成型观察";
    return "老鸭头未确认";
}

ResultRows BuildMovingAverageReportRows(const std::string& periodCode, int32_t hintPeriod, bool isIndex,
                                        const std::vector<MinuteKline>& delivered, const std::string& errorText,
                                        const ErrorMessageFormatter& formatError) {
    ResultRows rows;
    // An error text short-circuits to a single failure row, passed through formatError when one is
    // set.
    if (!errorText.empty()) {
        AddResultRow(rows, "获取失败", formatError ? formatError(errorText) : errorText);
        return rows;
    }
    // An index is asked for its grouped period directly; a stock's daily bars are grouped here.
    const std::vector<MinuteKline> bars =
        IsCalendarPeriod(periodCode) && !isIndex ? GroupBarsByCalendar(delivered, periodCode) : delivered;
    if (bars.empty()) {
        AddResultRow(rows, "暂无数据", "");
        return rows;
    }

    const std::string label = MovingAveragePeriodLabel(periodCode);
    // The period high and low cover every bar delivered or grouped, not a fixed window.
    double periodHigh = bars.front().high;
    double periodLow = bars.front().low;
    for (const MinuteKline& bar : bars) {
        periodHigh = std::max(periodHigh, bar.high);
        periodLow = std::min(periodLow, bar.low);
    }
    const double close = bars.back().close;
    // With a single bar the previous close is the close itself.
    const double prevClose = bars.size() >= 2 ? bars[bars.size() - 2].close : close;

    // The order fixes the indices used below: averages[0] is MA5, [1] MA10 and [2] MA20.
    constexpr int32_t kWindows[] = {5, 10, 20, 30, 60, 120, 250};
    std::vector<std::vector<double>> averages;
    for (const int32_t window : kWindows) averages.push_back(ComputeCloseMaSeries(bars, window));
    const std::vector<double>& ma5Series = averages[0];
    const std::vector<double>& ma20Series = averages[2];
    // Computed separately because hintPeriod need not be one of the fixed windows.
    const std::vector<double> hintSeries = ComputeCloseMaSeries(bars, hintPeriod);

    AddResultRow(rows, "周期类型", label);
    AddResultRow(rows, "提示均线周期", FormatC("%d", hintPeriod));
    AddResultRow(rows, "最新价", FormatC("%.2f", close));
    AddResultRow(rows, "周期最高价", FormatC("%.2f", periodHigh));
    AddResultRow(rows, "周期最低价", FormatC("%.2f", periodLow));
    // An average row is added only when that series' latest value is positive.
    for (size_t w = 0; w < averages.size(); ++w) {
        const double latest = LastValue(averages[w]);
        if (Available(latest)) AddResultRow(rows, FormatC("MA%d", kWindows[w]), FormatC("%.2f", latest));
    }

    const double hint = LastValue(hintSeries);
    const double prevHint = PreviousValue(hintSeries);
    if (Available(hint)) {
        AddResultRow(rows, "价格与均线",
                     FormatC("%s价在%d均线%s", label.c_str(), hintPeriod, close >= hint ? "上方" : "下方"));
    }
    if (Available(prevHint)) {
        // A cross compares close and hint average on the last two bars. Example: a previous close
        // of 9.8 under an average of 10, then a close of 10.2 over 10.05, adds the upward-cross
        // row.
        if (prevClose <= prevHint && close > hint) {
            AddResultRow(rows, "均线提示", FormatC("%s上穿%d均线", label.c_str(), hintPeriod));
        } else if (prevClose >= prevHint && close < hint) {
            AddResultRow(rows, "均线提示", FormatC("%s下穿%d均线", label.c_str(), hintPeriod));
        }
    }

    const double ma5 = LastValue(ma5Series);
    const double ma10 = LastValue(averages[1]);
    const double ma20 = LastValue(ma20Series);
    if (Available(ma5) && Available(ma10) && Available(ma20)) {
        const char* arrangement = "震荡整理";
        // Strict ordering is required; any tie or mixed order reads as consolidation.
        if (ma5 > ma10 && ma10 > ma20) {
            arrangement = "多头排列";
        } else if (ma10 > ma5 && ma20 > ma10) {
            arrangement = "空头排列";
        }
        AddResultRow(rows, "均线排列", arrangement);
    }

    const double prevMa5 = PreviousValue(ma5Series);
    const double prevMa20 = PreviousValue(ma20Series);
    // Needs both averages on the last two bars. A fresh cross either way outranks the hold and
    // stay-out rows, and a downward cross also adds a risk row; MA5 equal to MA20 without a cross
    // gives stay-out.
    if (Available(ma5) && Available(ma20) && Available(prevMa5) && Available(prevMa20)) {
        if (prevMa5 <= prevMa20 && ma5 > ma20) {
            AddResultRow(rows, "520战法", "5上穿20，提示买入");
        } else if (prevMa5 >= prevMa20 && ma5 < ma20) {
            AddResultRow(rows, "520战法", "5下穿20，提示卖出");
            AddResultRow(rows, "死叉向下", "注意回落风险");
        } else if (ma5 > ma20) {
            AddResultRow(rows, "520战法", "持股观望");
        } else {
            AddResultRow(rows, "520战法", "空仓观望");
        }
    }

    // With fewer than 9 bars ComputeKdjState returns its defaults, so the row reads K=50.00
    // D=50.00 J=50.00 and no hint row follows.
    const KdjState kdj = ComputeKdjState(bars, 9);
    AddResultRow(rows, "KDJ", FormatC("K=%.2f D=%.2f J=%.2f", kdj.k, kdj.d, kdj.j));
    // Crosses take priority over the overbought (K > 80) and oversold (K < 20) rows.
    if (kdj.goldenCross) {
        AddResultRow(rows, "KDJ提示", "金叉偏强");
    } else if (kdj.deathCross) {
        AddResultRow(rows, "KDJ提示", "死叉偏弱");
        AddResultRow(rows, "惊诧死叉提示", "注意回落风险");
    } else if (kdj.k > 80.0) {
        AddResultRow(rows, "KDJ提示", "高位超买");
    } else if (kdj.k < 20.0) {
        AddResultRow(rows, "KDJ提示", "低位超卖");
    }

    const double wr = ReportWilliamsR(bars);
    // A negative result means too few bars or a flat range, and no row is added; low values mean
    // the close is near the 14-bar high.
    if (wr >= 0.0) {
        AddResultRow(rows, "威廉指标WR", FormatC("%.2f", wr));
        if (wr < 20.0) {
            AddResultRow(rows, "WR提示", "超买区");
        } else if (wr > 80.0) {
            AddResultRow(rows, "WR提示", "超卖区");
        }
    }

    AddResultRow(rows, "老鸭头形态", CheckOldDuckHead(bars, ma20Series));
    return rows;
}
