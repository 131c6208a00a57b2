/*
 * These tests cover two steps: turning three indicator readings into a scored signal summary, and
 * computing those readings from a list of closes. The cases show the scoring: MACD histogram at or
 * above 0 gives +20 and below 0 gives −20; close at or above MA20 gives +10, otherwise −10; RSI at
 * or below the low threshold gives +20, at or above the high threshold −20, otherwise 0. A total
 * of at least +20 is bull and at most −20 is bear. A missing value removes its row. Rows are
 * sorted by the size of their score, largest first, with rsi ahead of macd on a tie.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/signal_scoring.h"

namespace {

// The helper always marks the snapshot valid; passing kNoValue for ma20 or rsi14 leaves that row
// out of the summary.
SignalSnapshot Snapshot(double close, double ma20, double rsi14, bool macdValid, double hist) {
    SignalSnapshot s;
    s.close = close;
    s.ma20 = ma20;
    s.rsi14 = rsi14;
    s.macd.valid = macdValid;
    s.macd.hist = hist;
    s.valid = true;
    return s;
}

// The score is cast to int, which is exact because every row score here is a whole number. Rows
// are joined with " | ".
std::string Rows(const SignalSummary& summary) {
    std::string out;
    for (const SignalRow& row : summary.rows) {
        if (!out.empty()) out += " | ";
        out += row.key + " " + std::to_string(static_cast<int>(row.score)) + " " + row.label;
    }
    return out;
}

// In the first case, close 10 equals ma20 10, giving +10; hist 0 gives +20; rsi 50 lies between 30
// and 70, giving 0. The total of 30 is bull.
TEST(SignalSummary, ScoredItemsTotalsAndVerdicts) {
    struct Case {
        const char* what;
        SignalSnapshot snapshot;
        double low, high;
        double score;
        const char* verdict;
        const char* rows;
    };
    // The thresholds apply inclusively on both sides. When reversed (low 70, high 30), rsi 50
    // still counts as oversold because the low test comes first. The most bearish case is −20 − 20
    // − 10 = −50.
    const std::vector<Case> cases = {
        {"close on ma20 is above; hist 0 is up", Snapshot(10, 10, 50, true, 0.0), 30, 70, 30, "bull",
         "macd 20 hist up | trend_ma20 10 price_above_ma20 | rsi 0 neutral"},
        {"rsi on the low threshold is oversold", Snapshot(9, 10, 30, true, -0.1), 30, 70, -10, "neutral",
         "rsi 20 oversold | macd -20 hist down | trend_ma20 -10 price_below_ma20"},
        {"rsi on the high threshold is overbought", Snapshot(11, 10, 70, true, 0.5), 30, 70, 10, "neutral",
         "rsi -20 overbought | macd 20 hist up | trend_ma20 10 price_above_ma20"},
        {"reversed thresholds: 50 counts as oversold", Snapshot(11, 10, 50, false, 0), 70, 30, 30, "bull",
         "rsi 20 oversold | trend_ma20 10 price_above_ma20"},
        {"exactly +20 is bull", Snapshot(10, kNoValue, 50, true, 0), 30, 70, 20, "bull",
         "macd 20 hist up | rsi 0 neutral"},
        {"+10 alone is neutral", Snapshot(11, 10, 50, false, 0), 30, 70, 10, "neutral",
         "trend_ma20 10 price_above_ma20 | rsi 0 neutral"},
        {"trend +10, rsi 0, macd -20: -10 neutral, ordered macd, trend, rsi", Snapshot(11, 10, 50, true, -1), 30,
         70, -10, "neutral", "macd -20 hist down | trend_ma20 10 price_above_ma20 | rsi 0 neutral"},
        {"exactly -20 is bear", Snapshot(10, kNoValue, 50, true, -2), 30, 70, -20, "bear",
         "macd -20 hist down | rsi 0 neutral"},
        {"missing values leave their rows out", Snapshot(10, kNoValue, kNoValue, true, -2), 30, 70, -20, "bear",
         "macd -20 hist down"},
        {"rsi alone oversold: +20 bull", Snapshot(10, kNoValue, 12, false, 0), 30, 70, 20, "bull", "rsi 20 oversold"},
        {"most bearish", Snapshot(9, 10, 90, true, -3), 30, 70, -50, "bear",
         "rsi -20 overbought | macd -20 hist down | trend_ma20 -10 price_below_ma20"},
    };
    // SCOPED_TRACE tags every failure with the case description, since the cases share one loop.
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        const SignalSummary s = BuildSignalSummary(tc.snapshot, tc.low, tc.high);
        EXPECT_EQ(s.score, tc.score);
        EXPECT_EQ(s.verdict, tc.verdict);
        EXPECT_EQ(Rows(s), tc.rows);
    }
}

TEST(SignalSummary, InvalidSnapshotIsNeutralWithoutRows) {
    // Left valid, these values would score the maximum: close 10 above ma20 5, rsi 10 oversold and
    // hist 1 up, for +50. Clearing valid must drop all of it.
    SignalSnapshot s = Snapshot(10, 5, 10, true, 1);
    s.valid = false;
    const SignalSummary summary = BuildSignalSummary(s, 30, 70);
    EXPECT_EQ(summary.verdict, "neutral");
    EXPECT_EQ(summary.score, 0.0);
    EXPECT_TRUE(summary.rows.empty());
}

TEST(SignalSnapshot, ComputedFromTheCloses) {
    const IndicatorEngine engine;
    const SignalAnalyzer analyzer(&engine);

    // Empty closes give an invalid snapshot with a zero close, and that snapshot summarises as
    // neutral.
    const SignalSnapshot empty = analyzer.ComputeSignalSnapshot({});
    EXPECT_FALSE(empty.valid);
    EXPECT_FALSE(empty.macd.valid);
    EXPECT_EQ(empty.close, 0.0);
    EXPECT_EQ(BuildSignalSummary(empty, 30, 70).verdict, "neutral");

    // Without an engine, no snapshot is valid, even when closes are given.
    EXPECT_FALSE(SignalAnalyzer(nullptr).ComputeSignalSnapshot({1, 2, 3}).valid);

    // One close: only MACD exists (all zero), which is still a snapshot.
    const SignalSnapshot one = analyzer.ComputeSignalSnapshot({12.5});
    EXPECT_TRUE(one.valid);
    EXPECT_EQ(one.close, 12.5);
    EXPECT_TRUE(std::isnan(one.ma20));
    EXPECT_TRUE(std::isnan(one.rsi14));
    EXPECT_TRUE(one.macd.valid);
    // With ma20 and rsi missing, only the macd row remains, and its zero histogram counts as up.
    EXPECT_EQ(Rows(BuildSignalSummary(one, 30, 70)), "macd 20 hist up");

    std::vector<double> closes;
    // The closes are 10 through 28. With no falling close the RSI is 100, while 19 closes are one
    // short of an MA20.
    for (int i = 0; i < 19; ++i) closes.push_back(10.0 + i);
    const SignalSnapshot nineteen = analyzer.ComputeSignalSnapshot(closes);
    EXPECT_TRUE(std::isnan(nineteen.ma20));
    EXPECT_EQ(nineteen.rsi14, 100.0);  // 15 or more closes give an RSI
    closes.push_back(29.0);
    const SignalSnapshot twenty = analyzer.ComputeSignalSnapshot(closes);
    // Adding 29 makes twenty closes, 10 through 29, whose mean is 19.5.
    EXPECT_DOUBLE_EQ(twenty.ma20, 19.5);
    EXPECT_EQ(twenty.close, 29.0);
    // The snapshot's histogram matches the engine's MACD with periods 12, 26 and 9, so those are
    // the periods the analyzer uses.
    const MacdValue macd = engine.ComputeMacd(closes, 12, 26, 9);
    EXPECT_EQ(twenty.macd.hist, macd.hist);
    const SignalSummary summary = BuildSignalSummary(twenty, 30, 70);
    // RSI 100 ≥ 70 gives −20, the histogram is up for +20, and close 29 > 19.5 gives +10, for a
    // total of 10, which is neutral.
    EXPECT_EQ(Rows(summary), "rsi -20 overbought | macd 20 hist up | trend_ma20 10 price_above_ma20");
    EXPECT_EQ(summary.score, 10.0);
    EXPECT_EQ(summary.verdict, "neutral");

    // Fewer than 15 closes leave the RSI out.
    const SignalSnapshot fourteen = analyzer.ComputeSignalSnapshot(std::vector<double>(closes.begin(), closes.begin() + 14));
    EXPECT_TRUE(std::isnan(fourteen.rsi14));
    // Fifteen is the smallest count that yields an RSI.
    const std::vector<double> fifteen(closes.begin(), closes.begin() + 15);
    EXPECT_FALSE(std::isnan(analyzer.ComputeSignalSnapshot(fifteen).rsi14));
}

}  // namespace
