/*
 * Computes single technical-indicator values from price series, each over the window that ends at
 * the series' latest element. Every method first checks its window length and, where it takes
 * several series, that their lengths agree, and otherwise returns kNoValue, -1 or a result left
 * invalid. Shared helpers sum, scan extremes and compute true ranges oldest first, and the
 * one-pass EMA and MACD keep the arithmetic of the series forms so their results agree. KDJ alone
 * uses RollingExtreme to slide its high and low windows.
 */
#include "analysis/indicator_engine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "analysis/rolling_extreme.h"

namespace {

using Series = IndicatorEngine::Series;

// A window of n values ending at the latest one exists.
bool HasWindow(size_t size, int32_t n) {
    // n below 1 is refused before the cast, so a negative n never becomes a huge size_t.
    return n >= 1 && size >= static_cast<size_t>(n);
}

bool SameLength(const Series& a, const Series& b) {
    return a.size() == b.size();
}

bool SameLength(const Series& a, const Series& b, const Series& c) {
    return a.size() == b.size() && a.size() == c.size();
}

bool SameLength(const Series& a, const Series& b, const Series& c, const Series& d) {
    return SameLength(a, b, c) && a.size() == d.size();
}

// Plain sum of values[first, end), oldest first.
double SumRange(const Series& values, size_t first, size_t end) {
    // Summing oldest first in a plain loop fixes one rounding order, shared by SMA, SUM and the
    // Bollinger middle.
    double sum = 0.0;
    for (size_t i = first; i < end; ++i) sum += values[i];
    return sum;
}

// First smallest (largest) element of the window: the oldest value is the candidate and only a strictly
// smaller (larger) one replaces it.
double WindowMin(const Series& values, size_t first, size_t end) {
    // A NaN oldest value never loses a comparison and is returned; a later NaN never wins one and
    // is passed over.
    double best = values[first];
    for (size_t i = first + 1; i < end; ++i) {
        if (values[i] < best) best = values[i];
    }
    return best;
}

double WindowMax(const Series& values, size_t first, size_t end) {
    double best = values[first];
    for (size_t i = first + 1; i < end; ++i) {
        if (values[i] > best) best = values[i];
    }
    return best;
}

// WindowMax of high and WindowMin of low over one window in one loop. Each extreme runs in two chains (even
// and odd bars) so that the comparisons do not wait on each other; the chain holding the window's oldest
// bar wins ties, so a NaN oldest value still gives NaN and later NaNs are skipped, as in the scans above.
struct HighLow {
    double high;
    double low;
};

HighLow WindowHighLow(const Series& high, const Series& low, size_t first, size_t end) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Chain 0 holds the oldest bar and every second bar after it; chain 1 takes bars first+1,
    // first+3 and so on and starts at infinity, so only its own bars can make it win.
    double hi0 = high[first];
    double lo0 = low[first];
    double hi1 = -kInf;
    double lo1 = kInf;
    size_t i = first + 1;
    // A window of four from bar 0: the loop puts bar 1 into chain 1 and bar 2 into chain 0, then
    // stops; the tail below adds bar 3 to chain 1. A one-bar window skips both.
    for (; i + 1 < end; i += 2) {
        if (high[i] > hi1) hi1 = high[i];
        if (low[i] < lo1) lo1 = low[i];
        if (high[i + 1] > hi0) hi0 = high[i + 1];
        if (low[i + 1] < lo0) lo0 = low[i + 1];
    }
    if (i < end) {
        if (high[i] > hi1) hi1 = high[i];
        if (low[i] < lo1) lo1 = low[i];
    }
    // The strict comparison gives ties to chain 0, as the single scans keep their first candidate.
    return {hi1 > hi0 ? hi1 : hi0, lo1 < lo0 ? lo1 : lo0};
}

// The previous value of the ROC family, or NaN when it does not exist or counts as zero.
double RocBase(const Series& values, int32_t n) {
    // The base lies n steps back from the latest value, so n+1 values are needed.
    if (n < 1 || values.size() <= static_cast<size_t>(n)) return kNoValue;
    const double prev = values[values.size() - 1 - static_cast<size_t>(n)];
    // The negated greater-than makes a NaN base fail too, so it yields no value.
    if (!(std::fabs(prev) > kIndicatorZeroEpsilon)) return kNoValue;
    return prev;
}

double TrueRangeAt(const Series& high, const Series& low, const Series& close, size_t i) {
    const double range = high[i] - low[i];
    // The first bar has no previous close, so its true range is just high minus low.
    if (i == 0) return range;
    const double prevClose = close[i - 1];
    return std::max({range, std::fabs(high[i] - prevClose), std::fabs(low[i] - prevClose)});
}

}  // namespace

double IndicatorEngine::ComputeSma(const Series& values, int32_t n) const {
    if (!HasWindow(values.size(), n)) return kNoValue;
    const size_t size = values.size();
    // Values 1..5 with n=3 average 3, 4 and 5 to 4.
    return SumRange(values, size - static_cast<size_t>(n), size) / n;
}

Series IndicatorEngine::ComputeEmaSeries(const Series& values, int32_t n) const {
    Series out;
    if (values.empty() || n < 1) return out;
    out.resize(values.size());
    // The factor is 2/(n+1): n=3 gives 0.5, so 10 followed by 12 gives 11.
    const double alpha = 2.0 / (static_cast<double>(n) + 1.0);
    const double keep = 1.0 - alpha;
    // The recursion is seeded with the first value itself, so out[0] equals values[0].
    double ema = values[0];
    out[0] = ema;
    for (size_t i = 1; i < values.size(); ++i) {
        ema = ema * keep + values[i] * alpha;
        out[i] = ema;
    }
    return out;
}

double IndicatorEngine::ComputeEma(const Series& values, int32_t n) const {
    // The window check asks only for n values; the recursion still runs from the very first value,
    // so longer series shift the result.
    if (!HasWindow(values.size(), n)) return kNoValue;
    // The last element of the EMA series, without keeping the series.
    const double alpha = 2.0 / (static_cast<double>(n) + 1.0);
    const double keep = 1.0 - alpha;
    double ema = values[0];
    for (size_t i = 1; i < values.size(); ++i) ema = ema * keep + values[i] * alpha;
    return ema;
}

double IndicatorEngine::ComputeWma(const Series& values, int32_t n) const {
    if (!HasWindow(values.size(), n)) return kNoValue;
    const size_t first = values.size() - static_cast<size_t>(n);
    double weighted = 0.0;
    double weight = 1.0;
    // Weights rise from 1 at the oldest to n at the newest: values 1, 2, 3 with n=3 give (1+4+9)/6
    // ≈ 2.333.
    for (size_t i = first; i < values.size(); ++i, weight += 1.0) weighted += weight * values[i];
    const double weights = static_cast<double>(n) * (static_cast<double>(n) + 1.0) / 2.0;
    if (!(std::fabs(weights) > kIndicatorZeroEpsilon)) return kNoValue;
    return weighted / weights;
}

double IndicatorEngine::ComputeRsi(const Series& values, int32_t n) const {
    // n changes need n+1 values, since the oldest change reaches one value further back.
    if (n < 1 || values.size() <= static_cast<size_t>(n)) return kNoValue;
    double gains = 0.0;
    double losses = 0.0;
    for (size_t i = values.size() - static_cast<size_t>(n); i < values.size(); ++i) {
        // Selects rather than branches: price changes are as good as random to a branch predictor. A zero
        // (or NaN) change adds nothing to either sum.
        const double change = values[i] - values[i - 1];
        gains += change > 0.0 ? change : 0.0;
        losses += change < 0.0 ? -change : 0.0;
    }
    // With no losses the result is 100, even for a flat window with no gains either.
    if (losses <= kIndicatorZeroEpsilon) return 100.0;
    // These are plain sums, not smoothed averages: gains 6 and losses 2 give 100 - 100/4 = 75.
    return 100.0 - 100.0 / (1.0 + gains / losses);
}

double IndicatorEngine::ComputeCci(const Series& high, const Series& low, const Series& close, int32_t n) const {
    if (!SameLength(high, low, close) || !HasWindow(close.size(), n)) return kNoValue;
    const size_t end = close.size();
    const size_t first = end - static_cast<size_t>(n);
    // The typical price is recomputed rather than stored: the same arithmetic gives the same values.
    auto typical = [&](size_t i) { return (high[i] + low[i] + close[i]) / 3.0; };
    double sum = 0.0;
    for (size_t i = first; i < end; ++i) sum += typical(i);
    const double mean = sum / n;
    double deviation = 0.0;
    for (size_t i = first; i < end; ++i) deviation += std::fabs(typical(i) - mean);
    const double meanDeviation = deviation / n;
    // A window of equal typical prices has no deviation and so no value.
    if (meanDeviation <= kIndicatorZeroEpsilon) return kNoValue;
    return (typical(end - 1) - mean) / (0.015 * meanDeviation);
}

double IndicatorEngine::ComputeWillR(const Series& high, const Series& low, const Series& close,
                                     int32_t n) const {
    if (!SameLength(high, low, close) || !HasWindow(close.size(), n)) return kNoValue;
    const size_t end = close.size();
    const size_t first = end - static_cast<size_t>(n);
    const HighLow extremes = WindowHighLow(high, low, first, end);
    const double hh = extremes.high;
    const double ll = extremes.low;
    const double range = hh - ll;
    if (!(std::fabs(range) > kIndicatorZeroEpsilon)) return kNoValue;
    // Highest high 12, lowest low 8 and close 11 give -25; the value runs from 0 at the high to
    // -100 at the low.
    return (hh - close[end - 1]) / range * -100.0;
}

double IndicatorEngine::ComputeMomentum(const Series& values, int32_t n) const {
    // The latest value minus the one n steps before it, so n+1 values are needed.
    if (n < 1 || values.size() <= static_cast<size_t>(n)) return kNoValue;
    return values.back() - values[values.size() - 1 - static_cast<size_t>(n)];
}

double IndicatorEngine::ComputeRoc(const Series& values, int32_t n) const {
    const double prev = RocBase(values, n);
    if (std::isnan(prev)) return kNoValue;
    // A base of 10 and a latest of 11 give 10 here, 0.1 from ROCP, 1.1 from ROCR and 110 from
    // ROCR100.
    return (values.back() - prev) / prev * 100.0;
}

double IndicatorEngine::ComputeRocp(const Series& values, int32_t n) const {
    const double prev = RocBase(values, n);
    if (std::isnan(prev)) return kNoValue;
    return (values.back() - prev) / prev;
}

double IndicatorEngine::ComputeRocr(const Series& values, int32_t n) const {
    const double prev = RocBase(values, n);
    if (std::isnan(prev)) return kNoValue;
    return values.back() / prev;
}

double IndicatorEngine::ComputeRocr100(const Series& values, int32_t n) const {
    const double prev = RocBase(values, n);
    if (std::isnan(prev)) return kNoValue;
    return values.back() / prev * 100.0;
}

double IndicatorEngine::ComputeBop(const Series& open, const Series& high, const Series& low,
                                   const Series& close) const {
    // Only the latest bar is read; a bar whose high equals its low gives no value.
    if (close.empty() || !SameLength(open, high, low, close)) return kNoValue;
    const double range = high.back() - low.back();
    if (!(std::fabs(range) > kIndicatorZeroEpsilon)) return kNoValue;
    return (close.back() - open.back()) / range;
}

MacdValue IndicatorEngine::ComputeMacd(const Series& values, int32_t fast, int32_t slow, int32_t signal) const {
    MacdValue result;
    // Any non-empty series is accepted, even one shorter than slow: a single value gives DIF 0,
    // DEA 0 and histogram 0.
    if (values.empty() || fast < 1 || slow < 1 || signal < 1) return result;
    // The fast and slow EMA, their difference and its EMA run in one pass; each step is the same
    // arithmetic as building the three EMA series one after another.
    const double alphaFast = 2.0 / (static_cast<double>(fast) + 1.0);
    const double alphaSlow = 2.0 / (static_cast<double>(slow) + 1.0);
    const double alphaSignal = 2.0 / (static_cast<double>(signal) + 1.0);
    const double keepFast = 1.0 - alphaFast;
    const double keepSlow = 1.0 - alphaSlow;
    const double keepSignal = 1.0 - alphaSignal;
    // Both EMAs start from the first value, so DIF starts at 0 and DEA is seeded with that 0.
    double emaFast = values[0];
    double emaSlow = values[0];
    double dif = emaFast - emaSlow;
    double dea = dif;
    for (size_t i = 1; i < values.size(); ++i) {
        emaFast = emaFast * keepFast + values[i] * alphaFast;
        emaSlow = emaSlow * keepSlow + values[i] * alphaSlow;
        dif = emaFast - emaSlow;
        dea = dea * keepSignal + dif * alphaSignal;
    }
    result.dif = dif;
    result.dea = dea;
    result.hist = 2.0 * (dif - dea);
    result.valid = true;
    return result;
}

MacdValue IndicatorEngine::ComputeMacdExt(const Series& values, int32_t fast, int32_t slow, int32_t signal) const {
    return ComputeMacd(values, fast, slow, signal);
}

MacdValue IndicatorEngine::ComputeMacdFix(const Series& values, int32_t signal) const {
    // The fast and slow lengths are fixed at 12 and 26; only the signal length comes from the
    // caller.
    return ComputeMacd(values, 12, 26, signal);
}

IndicatorPair IndicatorEngine::ComputeKdj(const Series& high, const Series& low, const Series& close, int32_t n,
                                          int32_t m) const {
    IndicatorPair result;
    if (n < 1 || m < 1 || !SameLength(high, low, close)) return result;
    const size_t size = close.size();
    // Adding in int64 keeps n+m-1 from overflowing for large int32 lengths.
    const int64_t needed = static_cast<int64_t>(n) + static_cast<int64_t>(m) - 1;
    if (static_cast<int64_t>(size) < needed) return result;

    const size_t window = static_cast<size_t>(n);
    const size_t firstRaw = size - static_cast<size_t>(m);  // bar of the oldest raw value averaged into D
    const size_t start = firstRaw + 1 - window;             // first bar of that raw value's window
    RollingExtreme<true> highest(high.data() + start, window);
    RollingExtreme<false> lowest(low.data() + start, window);
    // Next is called once for each bar from start up to firstRaw and the results dropped, so the
    // calls in the next loop line up with bars firstRaw onward. With n=9, m=3 and size 20: start
    // 9, eight dropped calls, then raws for bars 17..19, bar 17's window spanning bars 9..17.
    for (size_t i = start; i < firstRaw; ++i) {
        highest.Next();
        lowest.Next();
    }
    double rawSum = 0.0;
    double raw = 0.0;
    for (size_t i = firstRaw; i < size; ++i) {
        const double hh = highest.Next();
        const double ll = lowest.Next();
        const double range = hh - ll;
        // A flat window, high equal to low, gives raw 50 instead of dividing by zero.
        raw = std::fabs(range) <= kIndicatorZeroEpsilon ? 50.0 : (close[i] - ll) / range * 100.0;
        rawSum += raw;
    }
    // K is the latest raw value and D the plain mean of the last m raws; nothing is smoothed
    // across earlier bars.
    result.first = raw;
    result.second = rawSum / m;
    result.valid = true;
    return result;
}

BollingerValue IndicatorEngine::ComputeBollinger(const Series& values, int32_t n, double kUp, double kDown) const {
    BollingerValue result;
    if (!HasWindow(values.size(), n)) return result;
    const size_t end = values.size();
    const size_t first = end - static_cast<size_t>(n);
    const double middle = SumRange(values, first, end) / n;
    double squares = 0.0;
    for (size_t i = first; i < end; ++i) {
        const double d = values[i] - middle;
        squares += d * d;
    }
    // Population deviation, divided by n: values 1, 2, 3 give middle 2 and sd ≈ 0.816, so kUp 2
    // puts the upper band near 3.633.
    const double sd = std::sqrt(squares / n);
    result.middle = middle;
    result.upper = middle + kUp * sd;
    result.lower = middle - kDown * sd;
    result.valid = true;
    return result;
}

double IndicatorEngine::ComputeAtr(const Series& high, const Series& low, const Series& close, int32_t n) const {
    // Requiring n+1 bars keeps the window's oldest index size-n at 1 or more, so every bar in it
    // has a previous close.
    if (n < 1 || !SameLength(high, low, close) || close.size() <= static_cast<size_t>(n)) return kNoValue;
    double sum = 0.0;
    for (size_t i = close.size() - static_cast<size_t>(n); i < close.size(); ++i) {
        sum += TrueRangeAt(high, low, close, i);
    }
    // A plain mean of the n true ranges.
    return sum / n;
}

double IndicatorEngine::ComputeTrueRange(const Series& high, const Series& low, const Series& close) const {
    if (close.empty() || !SameLength(high, low, close)) return kNoValue;
    // A single bar gives just its high minus low.
    return TrueRangeAt(high, low, close, close.size() - 1);
}

double IndicatorEngine::ComputeObv(const Series& close, const Series& volume) const {
    if (close.empty() || !SameLength(close, volume)) return kNoValue;
    // The count starts at 0 on the first bar, and each later bar adds or subtracts its volume:
    // closes 10, 11, 11, 10 with volumes 5, 7, 3, 4 give +7, +0 and -4, so 3.
    double obv = 0.0;
    for (size_t i = 1; i < close.size(); ++i) {
        // Masks rather than branches, as price moves are as good as random to a branch predictor. An
        // unchanged close adds +0.0, never the volume itself (not even a NaN one).
        const uint64_t bits = std::bit_cast<uint64_t>(volume[i]);
        // A true comparison turns 0 minus 1 into all one bits and a false one into 0, so the mask
        // keeps the volume's bits or clears them to +0.0.
        const uint64_t upMask = uint64_t{0} - static_cast<uint64_t>(close[i] > close[i - 1]);
        const uint64_t downMask = uint64_t{0} - static_cast<uint64_t>(close[i] < close[i - 1]);
        obv += std::bit_cast<double>(bits & upMask) - std::bit_cast<double>(bits & downMask);
    }
    return obv;
}

double IndicatorEngine::ComputeAvgPrice(const Series& open, const Series& high, const Series& low,
                                        const Series& close) const {
    if (close.empty() || !SameLength(open, high, low, close)) return kNoValue;
    return (open.back() + high.back() + low.back() + close.back()) / 4.0;
}

double IndicatorEngine::ComputeMedPrice(const Series& high, const Series& low) const {
    if (high.empty() || !SameLength(high, low)) return kNoValue;
    return (high.back() + low.back()) / 2.0;
}

double IndicatorEngine::ComputeTypPrice(const Series& high, const Series& low, const Series& close) const {
    if (close.empty() || !SameLength(high, low, close)) return kNoValue;
    return (high.back() + low.back() + close.back()) / 3.0;
}

double IndicatorEngine::ComputeWclPrice(const Series& high, const Series& low, const Series& close) const {
    if (close.empty() || !SameLength(high, low, close)) return kNoValue;
    // The close counts twice: high 12, low 8 and close 11 give 10.5.
    return (high.back() + low.back() + 2.0 * close.back()) / 4.0;
}

double IndicatorEngine::ComputeMin(const Series& values, int32_t n) const {
    if (!HasWindow(values.size(), n)) return kNoValue;
    return WindowMin(values, values.size() - static_cast<size_t>(n), values.size());
}

double IndicatorEngine::ComputeMax(const Series& values, int32_t n) const {
    if (!HasWindow(values.size(), n)) return kNoValue;
    return WindowMax(values, values.size() - static_cast<size_t>(n), values.size());
}

IndicatorPair IndicatorEngine::ComputeMinMax(const Series& values, int32_t n) const {
    IndicatorPair result;
    if (!HasWindow(values.size(), n)) return result;
    const size_t first = values.size() - static_cast<size_t>(n);
    double lo = values[first];
    double hi = values[first];
    for (size_t i = first + 1; i < values.size(); ++i) {
        if (values[i] < lo) lo = values[i];
        if (values[i] > hi) hi = values[i];
    }
    result.first = lo;
    result.second = hi;
    // Only a NaN oldest value can leave either extreme NaN, since later NaNs never replace the
    // candidate; such a window is invalid.
    result.valid = !std::isnan(lo) && !std::isnan(hi);
    return result;
}

int32_t IndicatorEngine::ComputeMinIndex(const Series& values, int32_t n) const {
    if (!HasWindow(values.size(), n)) return -1;
    // Starting at infinity with a strict less-than keeps the first position of the smallest value;
    // NaN is never chosen, so an all-NaN window gives -1.
    double best = std::numeric_limits<double>::infinity();
    int64_t index = -1;
    for (size_t i = values.size() - static_cast<size_t>(n); i < values.size(); ++i) {
        if (values[i] < best) {
            best = values[i];
            index = static_cast<int64_t>(i);
        }
    }
    // The index counts from the start of the whole series, not from the start of the window.
    return static_cast<int32_t>(index);
}

int32_t IndicatorEngine::ComputeMaxIndex(const Series& values, int32_t n) const {
    if (!HasWindow(values.size(), n)) return -1;
    double best = -std::numeric_limits<double>::infinity();
    int64_t index = -1;
    for (size_t i = values.size() - static_cast<size_t>(n); i < values.size(); ++i) {
        if (values[i] > best) {
            best = values[i];
            index = static_cast<int64_t>(i);
        }
    }
    return static_cast<int32_t>(index);
}

IndexPair IndicatorEngine::ComputeMinMaxIndex(const Series& values, int32_t n) const {
    IndexPair result;
    if (!HasWindow(values.size(), n)) return result;
    result.minIndex = ComputeMinIndex(values, n);
    result.maxIndex = ComputeMaxIndex(values, n);
    // Either scan returning -1, e.g. over an all-NaN window, leaves the pair invalid.
    result.valid = result.minIndex >= 0 && result.maxIndex >= 0;
    return result;
}

double IndicatorEngine::ComputeMidpoint(const Series& values, int32_t n) const {
    const IndicatorPair extremes = ComputeMinMax(values, n);
    if (!extremes.valid) return kNoValue;
    return (extremes.second + extremes.first) / 2.0;
}

double IndicatorEngine::ComputeMidprice(const Series& high, const Series& low, int32_t n) const {
    if (!SameLength(high, low) || !HasWindow(high.size(), n)) return kNoValue;
    const size_t end = high.size();
    const size_t first = end - static_cast<size_t>(n);
    const HighLow extremes = WindowHighLow(high, low, first, end);
    // A NaN oldest high or low carries through to a NaN midprice.
    return (extremes.high + extremes.low) / 2.0;
}

double IndicatorEngine::ComputeSum(const Series& values, int32_t n) const {
    if (!HasWindow(values.size(), n)) return kNoValue;
    return SumRange(values, values.size() - static_cast<size_t>(n), values.size());
}
