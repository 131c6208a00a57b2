/*
 * Turns the history and moving-average views' labels and selection indices into service codes and
 * request parameters, converts the service's tick records into bar records, and renders fetched
 * rows as display lines. The request builders date their ranges in China time from a
 * caller-supplied now. Each list or report builder checks the error text first, then emptiness,
 * and formats data only after both, so an error always wins over any rows passed with it. The bar
 * converters feed PairFiveMinuteBars and the statistics and intraday builders, which take the
 * first ten characters of a bar's day text as its date.
 */
#include "analysis/history_views.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/close_ma_series.h"

namespace {

// China date (UTC+8, no daylight saving) of a moment, moved by whole days.
std::string ChinaDateYmd(std::time_t now, int daysBack) {
    // The eight-hour shift before gmtime_r gives the UTC+8 wall clock, and subtracting whole days
    // from the timestamp leaves month and year rollover to gmtime_r, so 0 days back is the current
    // date there.
    const std::time_t moment = now + 8 * 3600 - static_cast<std::time_t>(daysBack) * 86400;
    std::tm parts{};
    gmtime_r(&moment, &parts);
    char text[16];
    std::strftime(text, sizeof(text), "%Y-%m-%d", &parts);
    return text;
}

// A value the service did not supply shows as "-" instead of whatever number the entry holds.
std::string Value3(bool present, double value) { return present ? FormatC("%.3f", value) : "-"; }

template <class Entry, class Line>
std::vector<std::string> FormatHistoryRows(std::vector<Entry> rows, const std::string& error,
                                           const ErrorMessageFormatter& formatError, Line line) {
    // An error replaces any rows, giving exactly one line with the shell's wording of the message.
    if (!error.empty()) return {"错误：" + formatError(error)};
    if (rows.empty()) return {"暂无数据"};
    // The rows arrive by value, so sorting leaves the caller's vector alone; times compare as
    // text, which orders zero-padded "YYYY-MM-DD hh:mm" strings by time, and the stable sort keeps
    // duplicate times in arrival order.
    std::stable_sort(rows.begin(), rows.end(), [](const Entry& a, const Entry& b) { return a.t < b.t; });
    std::vector<std::string> out;
    out.reserve(rows.size());
    // Each line is the formatted time followed by the kind's value text, which begins with a
    // full-width comma.
    for (const Entry& e : rows) out.push_back(FormatIndicatorTime(e.t) + line(e));
    return out;
}

// Text without the character comes back whole.
std::string CutAt(std::string text, char c) {
    const size_t pos = text.find(c);
    if (pos != std::string::npos) text.resize(pos);
    return text;
}

MinuteKline BarOf(const TickEntry& t, std::string day) {
    MinuteKline bar;
    bar.day = std::move(day);
    bar.open = t.o;
    bar.high = t.h;
    bar.low = t.l;
    bar.close = t.c;
    bar.volume = t.v;
    bar.amount = t.a;
    return bar;
}

// Text shorter than ten characters comes back whole, so substr never gets a length past the end.
std::string FirstTen(const std::string& text) { return text.substr(0, std::min<size_t>(10, text.size())); }

// NaN and infinities print as "-" rather than as "nan" or "inf".
std::string Fixed(double value, const char* format) {
    return std::isfinite(value) ? FormatC(format, value) : "-";
}

}  // namespace

// Any label not listed, an empty one included, maps to MACD.
std::string HistoryIndicatorKindCode(const std::string& label) {
    if (label == "均线") return "MA";
    if (label == "布林带") return "BOLL";
    if (label == "KDJ 随机指标") return "KDJ";
    return "MACD";
}

std::string HistoryPeriodCode(const std::string& label) {
    static const std::pair<const char*, const char*> table[] = {
        {"5分钟", "5"}, {"15分钟", "15"}, {"30分钟", "30"}, {"60分钟", "60"}, {"周线", "w"}, {"月线", "m"}, {"年线", "y"}};
    for (const auto& [text, code] : table) {
        if (label == text) return code;
    }
    // Labels not in the table fall back to day bars.
    return "d";
}

std::string AdjustTypeCode(const std::string& label) {
    if (label == "前复权") return "f";
    if (label == "后复权") return "b";
    if (label == "等比前复权") return "fr";
    if (label == "等比后复权") return "br";
    // Unknown labels mean no adjustment.
    return "n";
}

bool IsMinutePeriodCode(const std::string& code) {
    return code == "5" || code == "15" || code == "30" || code == "60";
}

int32_t HistoryRowCount(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol leaves end at the start when there are no digits and at the first stray character
    // otherwise, so "abc" and "50x" both give 120; empty text is tested separately because its end
    // would look fully parsed and give 0.
    long count = (text.empty() || *end != '\0') ? 120 : value;
    // Clamping comes after the default: "1000" gives 500, "3" gives 10, and a number strtol
    // saturates ends at one of the bounds.
    count = std::min(count, 500L);
    count = std::max(count, 10L);
    return static_cast<int32_t>(count);
}

std::string FormatIndicatorTime(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The longest pattern goes first because a shorter one also matches the start of a longer
    // time: "2024-01-05 09:35:00" read as %d-%d-%d alone would lose its time.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6) {
        return FormatC("%04d年%02d月%02d日 %02d:%02d:%02d", y, mo, d, h, mi, s);
    }
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi) == 5) {
        return FormatC("%04d年%02d月%02d日 %02d:%02d", y, mo, d, h, mi);
    }
    if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &mo, &d) == 3 ||
        std::sscanf(text.c_str(), "%4d%2d%2d", &y, &mo, &d) == 3) {
        return FormatC("%04d年%02d月%02d日", y, mo, d);
    }
    return text;
}

std::vector<std::string> FormatHistoryMacdRows(std::vector<HistoryMacdEntry> rows, const std::string& error,
                                               const ErrorMessageFormatter& formatError) {
    // Each of DIFF, DEA and MACD shows three decimals, or "-" when the entry lacks it.
    return FormatHistoryRows(std::move(rows), error, formatError, [](const HistoryMacdEntry& e) {
        return "，DIFF " + Value3(e.has_diff, e.diff) + "，DEA " + Value3(e.has_dea, e.dea) + "，MACD " +
               Value3(e.has_macd, e.macd);
    });
}

std::vector<std::string> FormatHistoryMaRows(std::vector<HistoryMaEntry> rows, const std::string& error,
                                             const ErrorMessageFormatter& formatError) {
    return FormatHistoryRows(std::move(rows), error, formatError, [](const HistoryMaEntry& e) {
        return "，MA5 " + Value3(e.has_ma5, e.ma5) + "，MA10 " + Value3(e.has_ma10, e.ma10) + "，MA20 " +
               Value3(e.has_ma20, e.ma20) + "，MA60 " + Value3(e.has_ma60, e.ma60);
    });
}

std::vector<std::string> FormatHistoryBollRows(std::vector<HistoryBollEntry> rows, const std::string& error,
                                               const ErrorMessageFormatter& formatError) {
    return FormatHistoryRows(std::move(rows), error, formatError, [](const HistoryBollEntry& e) {
        return "，上轨 " + Value3(e.has_u, e.u) + "，中轨 " + Value3(e.has_m, e.m) + "，下轨 " + Value3(e.has_d, e.d);
    });
}

std::vector<std::string> FormatHistoryKdjRows(std::vector<HistoryKdjEntry> rows, const std::string& error,
                                              const ErrorMessageFormatter& formatError) {
    return FormatHistoryRows(std::move(rows), error, formatError, [](const HistoryKdjEntry& e) {
        return "，K " + Value3(e.has_k, e.k) + "，D " + Value3(e.has_d, e.d) + "，J " + Value3(e.has_j, e.j);
    });
}

std::string DigitsOnly(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9') out += c;
    }
    return out;
}

std::vector<MinuteKline> TicksToDayBars(const std::vector<TickEntry>& ticks) {
    std::vector<MinuteKline> bars;
    bars.reserve(ticks.size());
    // Cutting at the blank and then at "T" turns both "2024-01-05 00:00:00" and
    // "2024-01-05T00:00:00" into "2024-01-05".
    for (const TickEntry& t : ticks) bars.push_back(BarOf(t, CutAt(CutAt(t.t, ' '), 'T')));
    return bars;
}

std::vector<MinuteKline> TicksToMinuteBars(const std::vector<TickEntry>& ticks) {
    std::vector<MinuteKline> bars;
    bars.reserve(ticks.size());
    for (const TickEntry& t : ticks) {
        std::string day = t.t;
        const size_t pos = day.find('T');
        // Only the first "T" is replaced: "2024-01-05T09:35:00" becomes "2024-01-05 09:35:00", the
        // form FormatIntradayTime reads.
        if (pos != std::string::npos) day[pos] = ' ';
        bars.push_back(BarOf(t, std::move(day)));
    }
    return bars;
}

std::vector<MinuteKline> PairFiveMinuteBars(const std::vector<MinuteKline>& bars) {
    std::vector<MinuteKline> out;
    // At most one output bar per two inputs, plus one for an odd bar left over.
    out.reserve(bars.size() / 2 + 1);
    size_t i = 0;
    while (i < bars.size()) {
        const MinuteKline& first = bars[i];
        // Pairing is greedy from the first bar: with 09:35, 09:40 and 09:45 on one day and 09:35
        // on the next, the first two pair, 09:45 stays single because the next bar's date differs,
        // and the next day starts afresh.
        if (i + 1 < bars.size() && FirstTen(bars[i + 1].day) == FirstTen(first.day)) {
            const MinuteKline& second = bars[i + 1];
            // Starting from a copy of the second bar keeps its close, day and any other fields;
            // only open, the extremes, volume and amount are overwritten.
            MinuteKline pair = second;
            pair.open = first.open;
            pair.high = std::max(first.high, second.high);
            pair.low = std::min(first.low, second.low);
            pair.volume = first.volume + second.volume;
            pair.amount = first.amount + second.amount;
            out.push_back(pair);
            i += 2;
        } else {
            out.push_back(first);
            i += 1;
        }
    }
    return out;
}

HistoryMaStatsRequest MakeHistoryMaStatsRequest(const std::string& daysText, int adjustSelection, bool isIndex,
                                                std::time_t now) {
    HistoryMaStatsRequest request;
    // Empty text means no choice and 250 days; text strtol cannot read gives 0, which the clamp
    // raises to 5.
    int32_t days = daysText.empty() ? 250 : static_cast<int32_t>(std::strtol(daysText.c_str(), nullptr, 10));
    request.days = std::clamp(days, 5, 1200);
    request.adjust = isIndex ? "n" : ChartAdjustWord(adjustSelection);
    // Four bars per day are asked for, bounded to 60...1200: 250 days asks for 1000 bars, 5 days
    // for 60, 1200 days for 1200.
    request.count = std::clamp(request.days * 4, 60, 1200);
    request.end = ChinaDateYmd(now, 0);
    // The start lies twice the bar count back in calendar days, e.g. 2000 days for 1000 bars.
    request.start = ChinaDateYmd(now, request.count * 2);
    return request;
}

HistoryMaStatsReport BuildHistoryMaStats(const std::vector<MinuteKline>& bars, const std::string& error, int32_t days,
                                         double ratio, const ErrorMessageFormatter& formatError,
                                         const DayFormatter& formatDay) {
    HistoryMaStatsReport report;
    // The report begins as a warning and is cleared only once the statistics complete, so every
    // early return stays flagged.
    report.warning = true;
    if (!error.empty()) {
        report.status = "接口错误";
        report.boxText = "拉取失败: " + formatError(error);
        return report;
    }
    if (bars.empty()) {
        report.status = "无数据";
        report.boxText = "接口返回为空";
        return report;
    }
    // Only the latest days bars count; a negative days counts as zero, and fewer than two bars,
    // e.g. days of 1, ends with 数据不足.
    const size_t m = std::min(bars.size(), static_cast<size_t>(std::max(days, 0)));
    if (m < 2) {
        report.status = "数据不足";
        report.boxText = "数据不足，无法统计";
        return report;
    }
    const size_t first = bars.size() - m;
    double high = bars[first].high, low = bars[first].low;
    for (size_t i = first; i < bars.size(); ++i) {
        high = std::max(high, bars[i].high);
        low = std::min(low, bars[i].low);
        const MinuteKline& bar = bars[i];
        // The window's first bar has no previous close inside the window, so its change is
        // measured from its own open; later bars use the previous close, e.g. 10.000 to 10.500 is
        // +5.00%. A zero reference gives 0 rather than a division.
        const double reference = i == first ? bar.open : bars[i - 1].close;
        const double change = reference == 0.0 ? 0.0 : (bar.close - reference) / reference * 100.0;
        report.lines.push_back(formatDay(bar.day) + "，开盘: " + FormatC("%.3f", bar.open) + "，收盘: " +
                               FormatC("%.3f", bar.close) + "，涨跌%: " + FormatC("%+.2f%%", change) + "，最高: " +
                               FormatC("%.3f", bar.high) + "，最低: " + FormatC("%.3f", bar.low) + "，成交量: " +
                               FormatC("%.0f", bar.volume));
    }
    // The golden-section level sits ratio of the way up from the low: high 12, low 8 and ratio
    // 0.618 give 10.472.
    const double level = low + (high - low) * ratio;
    report.status = "统计完成";
    report.warning = false;
    // The heading shows the requested days, which can exceed the number of bars actually used.
    report.boxText = FormatC("%d", days) + "日统计\n" + "区间高点: " + FormatC("%.3f", high) + "，低点: " +
                     FormatC("%.3f\n", low) + "黄金分割位: " + FormatC("%.3f -> %.3f\n", ratio, level) + "最新: " +
                     FormatC("%.3f", bars.back().close);
    return report;
}

std::string ChartAdjustWord(int selection) {
    // 不复权 asks for the plain day bars: the chart call turns an empty word into forward adjustment.
    if (selection == 0) return "n";
    if (selection == 2) return "hfq";
    return "qfq";
}

MovingAverageRequest MakeMovingAverageRequest(int periodSelection, int hintSelection, int adjustSelection,
                                              std::time_t now) {
    static const char* const periods[] = {"5", "15", "30", "60", "d", "w", "m", "y"};
    static const int32_t hints[] = {5, 10, 20, 30, 60, 120, 250};
    MovingAverageRequest request;
    // An index outside the eight periods falls back to day bars, one outside the seven hints to
    // 20.
    request.period = periodSelection >= 0 && periodSelection < 8 ? periods[periodSelection] : "d";
    request.hint = hintSelection >= 0 && hintSelection < 7 ? hints[hintSelection] : 20;
    request.adjust = ChartAdjustWord(adjustSelection);
    int k = 3;
    if (request.period == "w") {
        k = 14;
    } else if (request.period == "m") {
        k = 60;
    } else if (request.period == "y") {
        k = 730;
    } else if (IsMinutePeriodCode(request.period)) {
        k = 1;
    }
    // Calendar days fetched: day bars 3*250 = 750, minute bars 250, while weekly (3500), monthly
    // and yearly all hit the 1600 cap.
    request.daysBack = std::min(k * 250, 1600);
    request.end = ChinaDateYmd(now, 0);
    request.start = ChinaDateYmd(now, request.daysBack);
    return request;
}

std::string FormatIntradayTime(const std::string& day) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(day.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6) {
        return FormatC("%04d年%02d月%02d日%02d时%02d分%02d秒", y, mo, d, h, mi, s);
    }
    // Any text whose start reads as a date lands here, one whose time lacks seconds included, and
    // shows 00时00分00秒.
    if (std::sscanf(day.c_str(), "%d-%d-%d", &y, &mo, &d) == 3) {
        return FormatC("%04d年%02d月%02d日00时00分00秒", y, mo, d);
    }
    return day;
}

ResultRows BuildIntradayMaRows(const std::vector<MinuteKline>& all, const std::string& error, int32_t interval,
                               bool todayOnly, bool hongKong, bool isIndex, const std::string& todayText,
                               const ErrorMessageFormatter& formatError) {
    ResultRows rows;
    if (!error.empty()) {
        AddResultRow(rows, "获取失败", formatError(error));
        return rows;
    }
    std::vector<MinuteKline> bars;
    if (todayOnly) {
        // For an index with bars, the day comes from the last bar instead of todayText, so the
        // latest trading day's bars show even when todayText has none; the empty check keeps
        // back() off an empty vector.
        const std::string today = isIndex && !all.empty() ? FirstTen(all.back().day) : todayText;
        for (const MinuteKline& bar : all) {
            // Day texts shorter than ten characters are skipped, and compare matches only when
            // today equals the bar's first ten characters exactly.
            if (bar.day.size() >= 10 && bar.day.compare(0, 10, today) == 0) bars.push_back(bar);
        }
    } else {
        bars = all;
    }
    if (bars.empty()) {
        // The detail text is set only when the today filter left nothing.
        AddResultRow(rows, "暂无数据", todayOnly ? "当日无分时K线" : "");
        return rows;
    }
    const std::vector<double> closeMa = ComputeCloseMaSeries(bars, 5);
    // -1 marks bars that have fewer than five volumes so far; the running sum adds the newest and
    // drops the one five back, so volumes 1..6 give 3 at the fifth bar and 4 at the sixth. The
    // bars are already filtered, so a today-only list starts its windows at that day's first bar.
    std::vector<double> volumeMa(bars.size(), -1.0);
    double sum = 0.0;
    for (size_t i = 0; i < bars.size(); ++i) {
        sum += bars[i].volume;
        if (i >= 5) sum -= bars[i - 5].volume;
        if (i >= 4) volumeMa[i] = sum / 5.0;
    }
    AddResultRow(rows, "分时周期", FormatC("%d分钟", interval));
    AddResultRow(rows, "数据范围", todayOnly ? "仅当日" : "全部");
    AddResultRow(rows, "记录条数", FormatC("%zu", bars.size()));
    // Hong Kong lines carry the amount in place of the two averages, and the header names the
    // matching fields.
    AddResultRow(rows, "字段说明", hongKong ? "时间,开盘价,最高价,最低价,收盘价,成交量,成交额"
                                            : "时间,开盘价,最高价,最低价,收盘价,成交量,5周期均价,5周期均量");
    for (size_t i = 0; i < bars.size(); ++i) {
        const MinuteKline& b = bars[i];
        std::string text = "时间:" + FormatIntradayTime(b.day) + ",开盘价:" + Fixed(b.open, "%.3f") + ",最高价:" +
                           Fixed(b.high, "%.3f") + ",最低价:" + Fixed(b.low, "%.3f") + ",收盘价:" +
                           Fixed(b.close, "%.3f") + ",成交量:" + Fixed(b.volume, "%.0f");
        if (hongKong) {
            text += ",成交额:" + Fixed(b.amount, "%.2f");
        } else {
            // Only a positive close average is shown; any other prints as "-".
            text += ",5周期均价:" + (closeMa[i] > 0 ? Fixed(closeMa[i], "%.3f") : std::string("-"));
            text += ",5周期均量:" + (volumeMa[i] >= 0 ? Fixed(volumeMa[i], "%.0f") : std::string("-"));
        }
        // Bar lines are keyed by position, counting from 1 after the four header rows.
        AddResultRow(rows, FormatC("%zu", i + 1), text);
    }
    return rows;
}

