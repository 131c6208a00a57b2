#pragma once
// The signal snapshot of a close series and its scored strategy conclusion.
#include <string>
#include <vector>

#include "analysis/indicator_engine.h"

struct SignalSnapshot {
    double close = 0.0;
    double ma20 = 0.0;   // NaN when fewer than 20 closes
    double rsi14 = 0.0;  // NaN when fewer than 15 closes
    MacdValue macd;      // periods 12, 26, 9
    bool valid = false;  // false when nothing could be computed
};

struct SignalRow {
    std::string key;    // "trend_ma20", "rsi" or "macd"
    double score = 0.0;
    std::string label;  // "price_above_ma20", "oversold", "hist up", ...
};

struct SignalSummary {
    double score = 0.0;
    std::string verdict;  // "bull", "bear" or "neutral"
    std::vector<SignalRow> rows;
};

class SignalAnalyzer {
public:
    explicit SignalAnalyzer(const IndicatorEngine* engine) : engine_(engine) {}

    SignalSnapshot ComputeSignalSnapshot(const IndicatorEngine::Series& closes) const;

private:
    const IndicatorEngine* engine_;
};

// Scores the snapshot against the oversold and overbought thresholds (30 and 70 by default in the views).
SignalSummary BuildSignalSummary(const SignalSnapshot& snapshot, double rsiLow, double rsiHigh);
