#pragma once
// Candlestick patterns of the newest bar and the Chinese names the user hears for pattern codes.
#include <string>
#include <vector>

#include "analysis/indicator_engine.h"

// Forwards to the engine it was given; without one it finds nothing.
class PatternAnalyzer {
public:
    explicit PatternAnalyzer(const IndicatorEngine* engine) : engine_(engine) {}

    std::vector<PatternHit> DetectPatterns(const IndicatorEngine::Series& open, const IndicatorEngine::Series& high,
                                           const IndicatorEngine::Series& low,
                                           const IndicatorEngine::Series& close) const;

private:
    const IndicatorEngine* engine_;
};

// Chinese name of a pattern code (exact, case-sensitive match), UTF-8; an unknown code comes back
// unchanged. The views convert it to a display string.
std::string LookupPatternName(const std::string& code);
