/*
 * Turns a close series into a snapshot of the last close, MA20, RSI14 and MACD(12, 26, 9) through
 * the analyzer's indicator engine, then scores that snapshot into ranked rows and a bull, bear or
 * neutral verdict. The summary takes only the snapshot and the two RSI thresholds, so callers
 * compute the snapshot first and pass it on.
 */
#include "analysis/signal_scoring.h"

#include <algorithm>
#include <cmath>

SignalSnapshot SignalAnalyzer::ComputeSignalSnapshot(const IndicatorEngine::Series& closes) const {
    SignalSnapshot snapshot;
    // Without an engine or with no closes the default snapshot comes back, marked invalid.
    if (!engine_ || closes.empty()) return snapshot;
    snapshot.close = closes.back();
    snapshot.ma20 = engine_->ComputeSma(closes, 20);
    snapshot.rsi14 = engine_->ComputeRsi(closes, 14);
    snapshot.macd = engine_->ComputeMacd(closes, 12, 26, 9);
    // The snapshot is valid when at least one of the three indicators could be computed; only all
    // three missing makes it invalid.
    snapshot.valid = !(std::isnan(snapshot.ma20) && std::isnan(snapshot.rsi14) && !snapshot.macd.valid);
    return snapshot;
}

SignalSummary BuildSignalSummary(const SignalSnapshot& snapshot, double rsiLow, double rsiHigh) {
    SignalSummary summary;
    summary.verdict = "neutral";
    if (!snapshot.valid) return summary;

    if (!std::isnan(snapshot.ma20)) {
        if (snapshot.close >= snapshot.ma20) {
            summary.rows.push_back({"trend_ma20", 10.0, "price_above_ma20"});
        } else {
            summary.rows.push_back({"trend_ma20", -10.0, "price_below_ma20"});
        }
    }
    if (!std::isnan(snapshot.rsi14)) {
        // Oversold is tested first, so with crossed thresholds a value meeting both counts as oversold.
        if (rsiLow >= snapshot.rsi14) {
            summary.rows.push_back({"rsi", 20.0, "oversold"});
        } else if (snapshot.rsi14 >= rsiHigh) {
            summary.rows.push_back({"rsi", -20.0, "overbought"});
        } else {
            summary.rows.push_back({"rsi", 0.0, "neutral"});
        }
    }
    if (snapshot.macd.valid) {
        if (snapshot.macd.hist >= 0.0) {
            summary.rows.push_back({"macd", 20.0, "hist up"});
        } else {
            summary.rows.push_back({"macd", -20.0, "hist down"});
        }
    }
    for (const SignalRow& row : summary.rows) summary.score += row.score;
    // Rows are ordered by absolute score, largest first; the stable sort keeps equal weights in
    // insertion order, so a ±10 MA20 row falls behind any ±20 row.
    std::stable_sort(summary.rows.begin(), summary.rows.end(), [](const SignalRow& a, const SignalRow& b) {
        return std::fabs(a.score) > std::fabs(b.score);
    });
    // Row scores are ±10, then ±20 or 0, then ±20, so the total runs from -50 to 50; close above
    // MA20 (+10), neutral RSI (0) and a rising histogram (+20) sum to 30, a bull verdict.
    if (summary.score >= 20.0) {
        summary.verdict = "bull";
    } else if (summary.score <= -20.0) {
        summary.verdict = "bear";
    }
    return summary;
}
