/*
 * Builds the label/value rows of the K-line pattern view and the strategy signal view from one bar
 * series, and reads their text fields into numbers. Both builders show a given error text through
 * the caller's formatter and stop, then handle too-short data, then add descriptive rows before
 * scored or filtered ones. The strategy view adds its own short-MA and volume items on top of the
 * indicator summary from BuildSignalSummary.
 */
#include "analysis/signal_tables.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

// One C locale is created on first use and kept, so number parsing reads '.' as the decimal mark
// regardless of the user's locale.
const locale_t& CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

int32_t ParseLeadingInt(const std::string& text, int32_t fallback) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    // long may be wider than 32 bits, so the explicit range test catches values strtol accepts;
    // "3000000000" gives the fallback, "42px" gives 42.
    if (end == start || errno == ERANGE || value > INT32_MAX || value < INT32_MIN) return fallback;
    return static_cast<int32_t>(value);
}

double ParseLeadingDouble(const std::string& text, double fallback) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(start, &end, CLocale());
    // Text such as "nan" or "inf" parses but is not finite, so it yields the fallback too; "12.5%"
    // gives 12.5.
    if (end == start || errno == ERANGE || !std::isfinite(value)) return fallback;
    return value;
}

ResultRows BuildCandlePatternRows(const PatternAnalyzer& analyzer, const BarSeries& series,
                                  const std::string& errorText, int32_t minStrength, int32_t direction,
                                  const ErrorMessageFormatter& formatError) {
    ResultRows rows;
    if (!errorText.empty()) {
        AddResultRow(rows, "错误", formatError(errorText));
        return rows;
    }
    const auto& bars = series.bars;
    if (bars.size() < 2) {
        AddResultRow(rows, "提示", "样本不足");
        return rows;
    }
    IndicatorEngine::Series open, high, low, close;
    for (const TickEntry& bar : bars) {
        open.push_back(bar.o);
        high.push_back(bar.h);
        low.push_back(bar.l);
        close.push_back(bar.c);
    }
    const TickEntry& now = bars.back();
    const TickEntry& prev = bars[bars.size() - 2];
    AddResultRow(rows, "最新K线时间", now.t);
    // Body share of the bar's range: with o=10, c=11, h=12, l=9 it is 1/3, shown as 33.33%; the
    // 1e-9 floor keeps a bar with equal high and low from dividing by zero.
    AddResultRow(rows, "实体占比", FormatC("%.2f%%", std::fabs(now.c - now.o) / std::max(now.h - now.l, 1e-9) * 100.0));
    AddResultRow(rows, "方向", now.c >= now.o ? "阳线" : "阴线");
    std::string structure = "震荡结构";
    // Rising needs both a higher high and a higher low, falling both lower; any mixed or equal
    // case stays ranging.
    if (now.h > prev.h && now.l > prev.l) {
        structure = "高低点抬升";
    } else if (prev.h > now.h && prev.l > now.l) {
        structure = "高低点下移";
    }
    AddResultRow(rows, "结构判定", structure);

    const std::vector<PatternHit> hits = analyzer.DetectPatterns(open, high, low, close);
    if (hits.empty()) {
        AddResultRow(rows, "形态识别", "未识别到显著形态");
        return rows;
    }
    int kept = 0;
    for (const PatternHit& hit : hits) {
        // A hit passes when its absolute score reaches minStrength and its sign fits the
        // direction; a zero score is dropped by directions 1 and 2 alike.
        if (std::abs(hit.score) < minStrength) continue;
        if (direction == 1 && hit.score <= 0) continue;
        if (direction == 2 && hit.score >= 0) continue;
        ++kept;
        const char* word = hit.score > 0 ? "偏多" : (hit.score < 0 ? "偏空" : "中性");
        // Pattern numbers count kept hits only, so they run 1, 2, 3 without gaps from filtered
        // ones.
        AddResultRow(rows, FormatC("Pattern%d", kept),
                     LookupPatternName(hit.name) + " " + word + FormatC(" (%d)", hit.score));
    }
    if (kept == 0) AddResultRow(rows, "形态识别", "当前筛选条件下无结果");
    return rows;
}

StrategyParams ParseStrategyParams(const std::string& low, const std::string& high, const std::string& period) {
    StrategyParams params;
    params.low = ParseLeadingDouble(low, 30.0);
    params.high = ParseLeadingDouble(high, 70.0);
    params.shortPeriod = ParseLeadingInt(period, 5);
    // A period of 1 or less, including zero or a negative entry, becomes 5; the thresholds are not
    // checked against each other.
    if (params.shortPeriod <= 1) params.shortPeriod = 5;
    return params;
}

namespace {

struct StrategyScoreItem {
    std::string label;
    double score = 0.0;
    std::string reason;
};

std::string SummaryLabel(const std::string& key) {
    if (key == "trend_ma20") return "MA20趋势";
    if (key == "rsi") return "RSI反转";
    if (key == "macd") return "MACD动量";
    return key;
}

std::string SummaryReason(const std::string& label) {
    if (label == "oversold") return "处于超卖区";
    if (label == "overbought") return "处于超买区";
    if (label == "neutral") return "区间中性";
    if (label == "hist up") return "柱体在零轴上方";
    if (label == "hist down") return "柱体在零轴下方";
    if (label == "price_above_ma20") return "收盘价位于MA20上方";
    if (label == "price_below_ma20") return "收盘价位于MA20下方";
    return label;
}

}  // namespace

ResultRows BuildStrategySignalRows(const IndicatorEngine& engine, const SignalAnalyzer& analyzer,
                                   const BarSeries& series, const std::string& errorText,
                                   const StrategyParams& params, const ErrorMessageFormatter& formatError) {
    ResultRows rows;
    if (!errorText.empty()) {
        AddResultRow(rows, "错误", formatError(errorText));
        return rows;
    }
    if (series.bars.empty()) {
        AddResultRow(rows, "提示", "无数据");
        return rows;
    }
    IndicatorEngine::Series closes, volumes;
    for (const TickEntry& bar : series.bars) {
        closes.push_back(bar.c);
        volumes.push_back(bar.v);
    }
    const double shortMa = engine.ComputeSma(closes, params.shortPeriod);
    const SignalSnapshot snapshot = analyzer.ComputeSignalSnapshot(closes);
    const SignalSummary summary = BuildSignalSummary(snapshot, params.low, params.high);
    // Both the short MA and MA20 must exist for the trend row and the ±25 item; with fewer bars
    // than either period both are skipped.
    const bool haveMas = !std::isnan(shortMa) && !std::isnan(snapshot.ma20);

    AddResultRow(rows, "参数", FormatC("RSI(%.1f/%.1f) MA(%d/20)", params.low, params.high, params.shortPeriod));
    AddResultRow(rows, "信号时间", series.bars.back().t);
    if (haveMas) AddResultRow(rows, "均线趋势", shortMa >= snapshot.ma20 ? "偏多" : "偏空");
    if (!std::isnan(snapshot.rsi14)) {
        // Overbought is tested first here, unlike the summary.
        const char* word = snapshot.rsi14 >= params.high ? "超买" : (params.low >= snapshot.rsi14 ? "超卖" : "中性");
        AddResultRow(rows, "RSI状态", std::string(word) + FormatC(" (%.2f)", snapshot.rsi14));
    }
    if (snapshot.macd.valid) AddResultRow(rows, "MACD状态", snapshot.macd.hist >= 0.0 ? "多头柱" : "空头柱");

    std::vector<StrategyScoreItem> items;
    for (const SignalRow& row : summary.rows) {
        items.push_back({SummaryLabel(row.key), row.score, SummaryReason(row.label)});
    }
    if (haveMas) {
        if (shortMa >= snapshot.ma20) {
            items.push_back({"均线多空", 25.0, "短均线上穿中均线"});
        } else {
            items.push_back({"均线多空", -25.0, "短均线低于中均线"});
        }
    }
    if (series.bars.size() >= 20) {
        const double v5 = engine.ComputeSma(volumes, 5);
        const double v20 = engine.ComputeSma(volumes, 20);
        if (!std::isnan(v5) && !std::isnan(v20)) {
            if (v5 >= v20) {
                items.push_back({"量能确认", 10.0, "短期放量"});
            } else {
                items.push_back({"量能确认", -10.0, "量能偏弱"});
            }
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const StrategyScoreItem& a, const StrategyScoreItem& b) {
        return std::fabs(a.score) > std::fabs(b.score);
    });
    // The summary's rows are already in summary.score, so only the items added here are summed on
    // top. With a summary of 30, a short MA under MA20 (-25) and weak volume (-10), the total is
    // -5, printed with the summary's 偏多 verdict and the 建议继续观察 conclusion.
    double total = summary.score;
    for (const StrategyScoreItem& item : items) {
        if (item.label != "MA20趋势" && item.label != "RSI反转" && item.label != "MACD动量") total += item.score;
    }
    // The word in parentheses follows the summary's verdict, which covers only the three
    // indicators, while the conclusion below follows the full total.
    const char* verdict = summary.verdict == "bull" ? "偏多" : (summary.verdict == "bear" ? "偏空" : "中性");
    AddResultRow(rows, "综合得分", FormatC("%.0f", total) + " (" + verdict + ")");
    const char* conclusion = total >= 20.0 ? "可重点跟踪多头机会" : (total <= -20.0 ? "注意回撤风险" : "建议继续观察");
    AddResultRow(rows, "策略结论", conclusion);
    // Items are listed in their stable-sorted order by absolute weight, so a ±25 MA item leads and
    // ties keep insertion order.
    for (size_t i = 0; i < items.size(); ++i) {
        AddResultRow(rows, FormatC("评分项%zu", i + 1),
                     items[i].label + ": " + FormatC("%.0f", items[i].score) + ", " + items[i].reason);
    }
    return rows;
}
