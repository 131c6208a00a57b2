#pragma once
// The rows of the K-line pattern view and the strategy signal view for one answer of the bar request,
// and the reading of their filter fields.
#include <cstdint>
#include <string>

#include "analysis/candle_patterns.h"
#include "analysis/result_rows.h"
#include "analysis/signal_scoring.h"
#include "core/records.h"

// A base-10 integer at the start of the text (leading blanks allowed, trailing text ignored); the
// fallback when none can be read or it does not fit 32 bits.
int32_t ParseLeadingInt(const std::string& text, int32_t fallback);
// The same for a decimal number.
double ParseLeadingDouble(const std::string& text, double fallback);

// Direction filter of the pattern view: 0 all, 1 bullish only, 2 bearish only.
ResultRows BuildCandlePatternRows(const PatternAnalyzer& analyzer, const BarSeries& series,
                                  const std::string& errorText, int32_t minStrength, int32_t direction,
                                  const ErrorMessageFormatter& formatError);

struct StrategyParams {
    double low = 30.0;       // oversold threshold
    double high = 70.0;      // overbought threshold
    int32_t shortPeriod = 5;
};

// The three fields as the strategy view reads them: fallbacks 30, 70 and 5; a period of 1 or less is 5.
StrategyParams ParseStrategyParams(const std::string& low, const std::string& high, const std::string& period);

ResultRows BuildStrategySignalRows(const IndicatorEngine& engine, const SignalAnalyzer& analyzer,
                                   const BarSeries& series, const std::string& errorText,
                                   const StrategyParams& params, const ErrorMessageFormatter& formatError);
