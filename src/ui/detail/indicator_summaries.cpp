/*
 * Turns the service's daily and minute indicator histories into the short texts of the quote
 * detail view. Each summary returns its fallback text for an error or an empty history. Otherwise
 * LatestRow picks the newest row that carries at least one of the indicator's values, and V
 * formats each value with three decimals, showing "暂无" for an absent one.
 */
#include "ui/detail/indicator_summaries.h"

#include <cstdio>

#include "core/text_util.h"

namespace {

// The text the MACD, KDJ and BOLL summaries return on an error, an empty history or no row with
// any value. The MA summaries use "暂无" instead.
constexpr const char* kTooFew = "数据不足，暂不能计算";

// The newest row with any of its key values present; the last row when none has one.
template <class Row, class HasKey>
const Row& LatestRow(const std::vector<Row>& rows, HasKey hasKey) {
    // Walks backwards, so the first hit is the newest row. The caller must pass a non-empty
    // vector, because back() is the fallback.
    for (size_t i = rows.size(); i-- > 0;) {
        if (hasKey(rows[i])) return rows[i];
    }
    return rows.back();
}

std::string V(double value, bool present) { return FormatIndicatorValue(value, present, 3); }

}  // namespace

std::string FormatIndicatorValue(double value, bool present, int decimals) {
    if (!present) return "暂无";
    return FormatDecimal(value, decimals);
}

std::string FormatIndicatorDate(const std::string& timeText) {
    int y = 0, m = 0, d = 0;
    // For "20240510", the first scan stores 20240510 in y and stops at the missing '-', returning
    // 1. The second scan then reads 2024, 05 and 10, which gives "2024年05月10日".
    if (std::sscanf(timeText.c_str(), "%d-%d-%d", &y, &m, &d) != 3 &&
        std::sscanf(timeText.c_str(), "%4d%2d%2d", &y, &m, &d) != 3) {
        return "未知日期";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d年%02d月%02d日", y, m, d);
    return buffer;
}

std::string SummarizeDailyMacd(const std::vector<HistoryMacdEntry>& rows, const std::string& error) {
    auto has = [](const HistoryMacdEntry& r) { return r.has_diff || r.has_dea || r.has_macd; };
    if (!error.empty() || rows.empty()) return kTooFew;
    const HistoryMacdEntry& r = LatestRow(rows, has);
    if (!has(r)) return kTooFew;
    return "短线动能(DIF/DEA/MACD)：" + V(r.diff, r.has_diff) + " / " + V(r.dea, r.has_dea) + " / " +
           V(r.macd, r.has_macd) + "；更新：" + FormatIndicatorDate(r.t);
}

std::string SummarizeDailyKdj(const std::vector<HistoryKdjEntry>& rows, const std::string& error) {
    auto has = [](const HistoryKdjEntry& r) { return r.has_k || r.has_d || r.has_j; };
    if (!error.empty() || rows.empty()) return kTooFew;
    const HistoryKdjEntry& r = LatestRow(rows, has);
    if (!has(r)) return kTooFew;
    return "K值：" + V(r.k, r.has_k) + "，D值：" + V(r.d, r.has_d) + "，J值：" + V(r.j, r.has_j) + "；更新：" +
           FormatIndicatorDate(r.t);
}

std::string SummarizeDailyBoll(const std::vector<HistoryBollEntry>& rows, const std::string& error) {
    auto has = [](const HistoryBollEntry& r) { return r.has_u || r.has_m || r.has_d; };
    if (!error.empty() || rows.empty()) return kTooFew;
    const HistoryBollEntry& r = LatestRow(rows, has);
    if (!has(r)) return kTooFew;
    return FormatIndicatorDate(r.t) + ", 上轨 " + V(r.u, r.has_u) + ", 中轨 " + V(r.m, r.has_m) + ", 下轨 " +
           V(r.d, r.has_d);
}

DailyMaTexts SummarizeDailyMa(const std::vector<HistoryMaEntry>& rows, const std::string& error) {
    DailyMaTexts texts;
    if (!error.empty() || rows.empty()) return texts;
    // No has-check follows: when no row has MA5, MA10 or MA20, the last row is used with its
    // absent values shown as "暂无". MA60 alone never makes a row qualify.
    const HistoryMaEntry& r = LatestRow(rows, [](const HistoryMaEntry& e) { return e.has_ma5 || e.has_ma10 || e.has_ma20; });
    texts.ma5 = V(r.ma5, r.has_ma5);
    texts.ma10 = V(r.ma10, r.has_ma10);
    texts.ma20 = V(r.ma20, r.has_ma20);
    texts.ma60 = V(r.ma60, r.has_ma60);
    return texts;
}

std::string SummarizeMinuteMa(const std::vector<HistoryMaEntry>& rows, const std::string& error) {
    if (!error.empty() || rows.empty()) return "暂无";
    const HistoryMaEntry& r = LatestRow(rows, [](const HistoryMaEntry& e) { return e.has_ma5 || e.has_ma10 || e.has_ma20; });
    return "MA5 " + V(r.ma5, r.has_ma5) + "，MA10 " + V(r.ma10, r.has_ma10) + "，MA20 " + V(r.ma20, r.has_ma20);
}
