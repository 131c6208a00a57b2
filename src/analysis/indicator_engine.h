#pragma once
// The built-in indicator library. Every operation answers for the latest bar of plain series of doubles
// (index 0 the oldest bar); "no value" is a quiet NaN, an invalid record or the index -1. The engine has
// no state, so any thread may call it.
//
// Window operations read each input value a bounded number of times: KDJ keeps its rolling highest high
// and lowest low in block-wise running extremes, and the moving averages of MACD run in one fused pass.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// A divisor computed from the data (a price range, a mean deviation, a previous value, a sum of losses or
// of weights) whose magnitude is at most this counts as zero.
inline constexpr double kIndicatorZeroEpsilon = 1e-12;
inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

struct MacdValue {
    double dif = 0.0;
    double dea = 0.0;
    double hist = 0.0;
    bool valid = false;
};

struct BollingerValue {
    double upper = 0.0;
    double middle = 0.0;
    double lower = 0.0;
    bool valid = false;
};

// Two lines of one indicator: min and max, K and D.
struct IndicatorPair {
    double first = 0.0;
    double second = 0.0;
    bool valid = false;
};

struct IndexPair {
    int32_t minIndex = -1;
    int32_t maxIndex = -1;
    bool valid = false;
};

// One candlestick pattern of the newest bar; positive scores are bullish, at most 100 in magnitude.
struct PatternHit {
    std::string name;
    int32_t score = 0;
};

class IndicatorEngine {
public:
    using Series = std::vector<double>;

    IndicatorEngine() = default;

    // The fuller outside indicator library is not part of this program.
    static bool IsTaLibAvailable() { return false; }

    double ComputeSma(const Series& values, int32_t n) const;
    // EMA seeded with the first value (no simple-average seed); one output per input.
    Series ComputeEmaSeries(const Series& values, int32_t n) const;
    double ComputeEma(const Series& values, int32_t n) const;
    double ComputeWma(const Series& values, int32_t n) const;
    // Relative strength from plain sums of the last n gains and losses, without smoothing.
    double ComputeRsi(const Series& values, int32_t n) const;
    double ComputeCci(const Series& high, const Series& low, const Series& close, int32_t n) const;
    double ComputeWillR(const Series& high, const Series& low, const Series& close, int32_t n) const;
    double ComputeMomentum(const Series& values, int32_t n) const;
    double ComputeRoc(const Series& values, int32_t n) const;
    double ComputeRocp(const Series& values, int32_t n) const;
    double ComputeRocr(const Series& values, int32_t n) const;
    double ComputeRocr100(const Series& values, int32_t n) const;
    double ComputeBop(const Series& open, const Series& high, const Series& low, const Series& close) const;
    // Histogram is twice the difference of DIF and DEA; one bar is enough.
    MacdValue ComputeMacd(const Series& values, int32_t fast, int32_t slow, int32_t signal) const;
    MacdValue ComputeMacdExt(const Series& values, int32_t fast, int32_t slow, int32_t signal) const;
    MacdValue ComputeMacdFix(const Series& values, int32_t signal) const;
    // K = latest raw stochastic value, D = plain mean of the last m raw values; no smoothing, no J.
    IndicatorPair ComputeKdj(const Series& high, const Series& low, const Series& close, int32_t n,
                             int32_t m) const;
    // Population standard deviation (divided by n).
    BollingerValue ComputeBollinger(const Series& values, int32_t n, double kUp, double kDown) const;
    // Plain mean of the last n true ranges (not Wilder's smoothing).
    double ComputeAtr(const Series& high, const Series& low, const Series& close, int32_t n) const;
    double ComputeTrueRange(const Series& high, const Series& low, const Series& close) const;
    double ComputeObv(const Series& close, const Series& volume) const;
    double ComputeAvgPrice(const Series& open, const Series& high, const Series& low, const Series& close) const;
    double ComputeMedPrice(const Series& high, const Series& low) const;
    double ComputeTypPrice(const Series& high, const Series& low, const Series& close) const;
    double ComputeWclPrice(const Series& high, const Series& low, const Series& close) const;
    double ComputeMin(const Series& values, int32_t n) const;
    double ComputeMax(const Series& values, int32_t n) const;
    IndicatorPair ComputeMinMax(const Series& values, int32_t n) const;
    // Indexes count from the start of the whole series; the earliest of equal extremes wins.
    int32_t ComputeMinIndex(const Series& values, int32_t n) const;
    int32_t ComputeMaxIndex(const Series& values, int32_t n) const;
    IndexPair ComputeMinMaxIndex(const Series& values, int32_t n) const;
    double ComputeMidpoint(const Series& values, int32_t n) const;
    double ComputeMidprice(const Series& high, const Series& low, int32_t n) const;
    double ComputeSum(const Series& values, int32_t n) const;

    // Candlestick patterns of the newest bar: DOJI, HAMMER, SHOOTINGSTAR, ENGULFING_BULL/BEAR, in that order.
    std::vector<PatternHit> DetectCandlePatterns(const Series& open, const Series& high, const Series& low,
                                                 const Series& close) const;

    // Indicators only the outside library computes. Callers pass their usual inputs and parameters (see
    // each line); the answer is always "no value", so callers never need to know which are built in.
    // HT trend line, HT_DCPERIOD, HT_DCPHASE, HT_TRENDMODE (close)
    template <typename... Args>
    double UnavailableIndicator1(const Args&...) const { return kNoValue; }
    // DEMA, TEMA, TRIMA, KAMA, TRIX, CMO, LINEARREG*, TSF (close, n); SAREXT (high, low)
    template <typename... Args>
    double UnavailableIndicator2(const Args&...) const { return kNoValue; }
    // PPO, APO (close, 12, 26); +DM, -DM, AROONOSC (high, low, 14); CORREL, BETA (close, open, 20)
    template <typename... Args>
    double UnavailableIndicator3(const Args&...) const { return kNoValue; }
    // AD (h, l, c, v); NATR, ADX, ADXR, DX, +DI, -DI (h, l, c, 14); STDDEV, VAR (close, 20, 1.0); T3 (close, 5, 0.7)
    template <typename... Args>
    double UnavailableIndicator4(const Args&...) const { return kNoValue; }
    // MFI (h, l, c, v, 14)
    template <typename... Args>
    double UnavailableIndicator5(const Args&...) const { return kNoValue; }
    // ADOSC (h, l, c, v, 3, 10); ULTOSC (h, l, c, 7, 14, 28); SAR (high, low, 0.02, 0.2)
    template <typename... Args>
    double UnavailableIndicator6(const Args&...) const { return kNoValue; }
    // HT_PHASOR, HT_SINE (close)
    template <typename... Args>
    IndicatorPair UnavailablePair1(const Args&...) const { return IndicatorPair{}; }
    // AROON (high, low, 14)
    template <typename... Args>
    IndicatorPair UnavailablePair3(const Args&...) const { return IndicatorPair{}; }
    // STOCHRSI (close, 14, 14, 3)
    template <typename... Args>
    IndicatorPair UnavailablePair4(const Args&...) const { return IndicatorPair{}; }
    // STOCHF (h, l, c, 9, 3); MAMA/FAMA (close, 0.5, 0.05)
    template <typename... Args>
    IndicatorPair UnavailablePair5(const Args&...) const { return IndicatorPair{}; }
};
