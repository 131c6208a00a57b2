/*
 * Tests IndicatorEngine, whose Compute methods return an indicator at the latest bar of one or
 * more price Series and signal no answer with NaN (kNoValue), a false valid flag or an index of
 * -1. The first part pins the exact bar count each operation needs, rejects periods below one and
 * series of unequal length, and works small examples by hand. The second loads 300 bars with
 * expected answers through LoadReference and compares many prefixes against them. The last
 * compares KDJ, Williams %R and the midprice with windows rescanned in the straightforward
 * namespace over a table of awkward series.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/indicator_engine.h"

namespace {

using Series = IndicatorEngine::Series;
// Used for windows whose values never beat the scan's starting extreme.
const double kInf = std::numeric_limits<double>::infinity();

// Ramp(20) is 1, 2, …, 20; a negative step gives a falling series.
Series Ramp(size_t n, double start = 1.0, double step = 1.0) {
    Series out;
    for (size_t i = 0; i < n; ++i) out.push_back(start + step * static_cast<double>(i));
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Lengths: the exact number of bars from which each operation answers.

struct MinimumLength {
    const char* name;
    // firstValid is the smallest length with an answer; hasValue builds series of the given length
    // and reports whether one came back.
    size_t firstValid;  // bars needed for a value
    std::function<bool(const IndicatorEngine&, size_t bars)> hasValue;
};

TEST(IndicatorEngine, EachOperationAnswersFromItsExactBarCount) {
    const IndicatorEngine e;
    // Prices that vary, so no window has a zero range or deviation.
    auto h = [](size_t n) { Series s; for (size_t i = 0; i < n; ++i) s.push_back(10.0 + (i % 3) + 0.5); return s; };
    auto l = [](size_t n) { Series s; for (size_t i = 0; i < n; ++i) s.push_back(9.0 - (i % 2)); return s; };
    auto c = [](size_t n) { Series s; for (size_t i = 0; i < n; ++i) s.push_back(9.5 + (i % 4) * 0.25); return s; };
    auto ok = [](double v) { return !std::isnan(v); };
    // RSI, ATR and the rate-of-change family need period + 1 bars because they use changes from an
    // earlier bar; KDJ n, m needs n + m − 1 (9 + 3 − 1 = 11); MACD and the single-bar transforms
    // answer from one bar.
    const std::vector<MinimumLength> cases = {
        {"SMA 20", 20, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeSma(c(n), 20)); }},
        {"EMA 20", 20, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeEma(c(n), 20)); }},
        {"WMA 20", 20, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeWma(c(n), 20)); }},
        {"CCI 14", 14, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeCci(h(n), l(n), c(n), 14)); }},
        {"WILLR 14", 14, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeWillR(h(n), l(n), c(n), 14)); }},
        {"Bollinger 20", 20,
         [&](const IndicatorEngine& x, size_t n) { return x.ComputeBollinger(c(n), 20, 2.0, 2.0).valid; }},
        {"RSI 14", 15, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeRsi(c(n), 14)); }},
        {"ATR 14", 15, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeAtr(h(n), l(n), c(n), 14)); }},
        {"MOM 10", 11, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeMomentum(c(n), 10)); }},
        {"ROC 10", 11, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeRoc(c(n), 10)); }},
        {"ROCP 10", 11, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeRocp(c(n), 10)); }},
        {"ROCR 10", 11, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeRocr(c(n), 10)); }},
        {"ROCR100 10", 11, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeRocr100(c(n), 10)); }},
        {"KDJ 9,3", 11, [&](const IndicatorEngine& x, size_t n) { return x.ComputeKdj(h(n), l(n), c(n), 9, 3).valid; }},
        {"KDJ 1,1", 1, [&](const IndicatorEngine& x, size_t n) { return x.ComputeKdj(h(n), l(n), c(n), 1, 1).valid; }},
        {"MACD", 1, [&](const IndicatorEngine& x, size_t n) { return x.ComputeMacd(c(n), 12, 26, 9).valid; }},
        {"MIN 20", 20, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeMin(c(n), 20)); }},
        {"MAX 20", 20, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeMax(c(n), 20)); }},
        {"MINMAX 20", 20, [&](const IndicatorEngine& x, size_t n) { return x.ComputeMinMax(c(n), 20).valid; }},
        {"MININDEX 20", 20, [&](const IndicatorEngine& x, size_t n) { return x.ComputeMinIndex(c(n), 20) >= 0; }},
        {"MAXINDEX 20", 20, [&](const IndicatorEngine& x, size_t n) { return x.ComputeMaxIndex(c(n), 20) >= 0; }},
        {"MINMAXINDEX 20", 20, [&](const IndicatorEngine& x, size_t n) { return x.ComputeMinMaxIndex(c(n), 20).valid; }},
        {"MIDPOINT 20", 20, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeMidpoint(c(n), 20)); }},
        {"MIDPRICE 20", 20, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeMidprice(h(n), l(n), 20)); }},
        {"SUM 20", 20, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeSum(c(n), 20)); }},
        {"OBV", 1, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeObv(c(n), c(n))); }},
        {"TRANGE", 1, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeTrueRange(h(n), l(n), c(n))); }},
        {"BOP", 1, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeBop(c(n), h(n), l(n), c(n))); }},
        {"AVGPRICE", 1, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeAvgPrice(c(n), h(n), l(n), c(n))); }},
        {"MEDPRICE", 1, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeMedPrice(h(n), l(n))); }},
        {"TYPPRICE", 1, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeTypPrice(h(n), l(n), c(n))); }},
        {"WCLPRICE", 1, [&](const IndicatorEngine& x, size_t n) { return ok(x.ComputeWclPrice(h(n), l(n), c(n))); }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Each case must fail one bar short of firstValid, answer at firstValid and still answer
        // seven bars later; the guard keeps firstValid − 1 from wrapping for a size_t of 0.
        if (tc.firstValid > 0) {
            EXPECT_FALSE(tc.hasValue(e, tc.firstValid - 1));
        }
        EXPECT_TRUE(tc.hasValue(e, tc.firstValid));
        EXPECT_TRUE(tc.hasValue(e, tc.firstValid + 7));
    }
}

TEST(IndicatorEngine, PeriodsBelowOneGiveNoValue) {
    const IndicatorEngine e;
    const Series s = Ramp(40);
    // INT32_MIN is included because negating or adding to it overflows; every operation must still
    // answer nothing.
    for (int32_t n : {0, -1, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(std::isnan(e.ComputeSma(s, n)));
        EXPECT_TRUE(e.ComputeEmaSeries(s, n).empty());
        EXPECT_TRUE(std::isnan(e.ComputeEma(s, n)));
        EXPECT_TRUE(std::isnan(e.ComputeWma(s, n)));
        EXPECT_TRUE(std::isnan(e.ComputeRsi(s, n)));
        EXPECT_TRUE(std::isnan(e.ComputeCci(s, s, s, n)));
        EXPECT_TRUE(std::isnan(e.ComputeWillR(s, s, s, n)));
        EXPECT_TRUE(std::isnan(e.ComputeMomentum(s, n)));
        EXPECT_TRUE(std::isnan(e.ComputeRoc(s, n)));
        EXPECT_FALSE(e.ComputeMacd(s, n, 26, 9).valid);
        EXPECT_FALSE(e.ComputeMacd(s, 12, n, 9).valid);
        EXPECT_FALSE(e.ComputeMacd(s, 12, 26, n).valid);
        EXPECT_FALSE(e.ComputeMacdFix(s, n).valid);
        EXPECT_FALSE(e.ComputeKdj(s, s, s, n, 3).valid);
        EXPECT_FALSE(e.ComputeKdj(s, s, s, 9, n).valid);
        EXPECT_FALSE(e.ComputeBollinger(s, n, 2, 2).valid);
        EXPECT_TRUE(std::isnan(e.ComputeAtr(s, s, s, n)));
        EXPECT_TRUE(std::isnan(e.ComputeMin(s, n)));
        EXPECT_EQ(e.ComputeMaxIndex(s, n), -1);
        const IndexPair pair = e.ComputeMinMaxIndex(s, n);
        EXPECT_EQ(pair.minIndex, -1);
        EXPECT_EQ(pair.maxIndex, -1);
        EXPECT_FALSE(pair.valid);
        EXPECT_TRUE(std::isnan(e.ComputeMidprice(s, s, n)));
        EXPECT_TRUE(std::isnan(e.ComputeSum(s, n)));
    }
    // Window periods whose sum overflows 32 bits still just ask for too many bars.
    EXPECT_FALSE(e.ComputeKdj(s, s, s, std::numeric_limits<int32_t>::max(), 2).valid);
}

TEST(IndicatorEngine, SeriesOfDifferentLengthsGiveNoValue) {
    const IndicatorEngine e;
    // Lengths 30 and 29; each multi-series operation gets the shorter series in a different
    // position.
    const Series a = Ramp(30);
    const Series b = Ramp(29);
    EXPECT_TRUE(std::isnan(e.ComputeCci(a, a, b, 14)));
    EXPECT_TRUE(std::isnan(e.ComputeWillR(b, a, a, 14)));
    EXPECT_TRUE(std::isnan(e.ComputeBop(a, a, a, b)));
    EXPECT_FALSE(e.ComputeKdj(a, b, a, 9, 3).valid);
    EXPECT_TRUE(std::isnan(e.ComputeAtr(a, a, b, 14)));
    EXPECT_TRUE(std::isnan(e.ComputeTrueRange(a, b, a)));
    EXPECT_TRUE(std::isnan(e.ComputeObv(a, b)));
    EXPECT_TRUE(std::isnan(e.ComputeAvgPrice(a, a, b, a)));
    EXPECT_TRUE(std::isnan(e.ComputeMedPrice(a, b)));
    EXPECT_TRUE(std::isnan(e.ComputeTypPrice(a, b, a)));
    EXPECT_TRUE(std::isnan(e.ComputeWclPrice(b, a, a)));
    EXPECT_TRUE(std::isnan(e.ComputeMidprice(a, b, 5)));
    // Empty inputs of the single-bar operations.
    const Series none;
    EXPECT_TRUE(std::isnan(e.ComputeObv(none, none)));
    EXPECT_TRUE(std::isnan(e.ComputeTrueRange(none, none, none)));
    EXPECT_TRUE(std::isnan(e.ComputeBop(none, none, none, none)));
    EXPECT_TRUE(std::isnan(e.ComputeAvgPrice(none, none, none, none)));
    EXPECT_FALSE(e.ComputeMacd(none, 12, 26, 9).valid);
}

// ---------------------------------------------------------------------------------------------------
// The worked examples.

TEST(IndicatorEngine, EmaIsSeededWithTheFirstValue) {
    const IndicatorEngine e;
    const Series s = Ramp(20);  // 1 ... 20, mean 10.5
    // The expected value starts from the first price, not from a mean of the first 20, and folds
    // in each later price with alpha = 2 / (20 + 1).
    double expected = 1.0;
    const double alpha = 2.0 / 21.0;
    for (int i = 2; i <= 20; ++i) expected = expected * (1.0 - alpha) + i * alpha;
    EXPECT_DOUBLE_EQ(e.ComputeEma(s, 20), expected);
    EXPECT_NE(e.ComputeEma(s, 20), 10.5);
    // 4, then 4 × 0.5 + 8 × 0.5 = 6, then 6 × 0.5 + 8 × 0.5 = 7.
    const Series series = e.ComputeEmaSeries(Series{4.0, 8.0, 8.0}, 3);  // alpha 0.5
    EXPECT_EQ(series, (Series{4.0, 6.0, 7.0}));
    // A period longer than the series still yields a series (only the latest answer needs n bars).
    EXPECT_EQ(e.ComputeEmaSeries(Series{5.0}, 50), (Series{5.0}));
}

TEST(IndicatorEngine, RsiFromPlainSums) {
    const IndicatorEngine e;
    // With no losses the answer is 100 and a flat series counts as that case; with no gains it is
    // 0.
    EXPECT_EQ(e.ComputeRsi(Ramp(20), 14), 100.0);               // never falls
    EXPECT_EQ(e.ComputeRsi(Series(20, 7.5), 14), 100.0);        // flat
    EXPECT_EQ(e.ComputeRsi(Ramp(20, 50.0, -1.0), 14), 0.0);     // always falls
    // Last 3 changes +2, -1, +1: G = 3, L = 1 -> 100 - 100 / 4.
    EXPECT_DOUBLE_EQ(e.ComputeRsi(Series{100.0, 1.0, 3.0, 2.0, 3.0}, 3), 75.0);
}

TEST(IndicatorEngine, MacdHistogramIsTwiceTheDifference) {
    const IndicatorEngine e;
    // A single bar is a valid MACD of all zeros, since each EMA starts at that bar.
    const MacdValue one = e.ComputeMacd(Series{12.3}, 12, 26, 9);
    EXPECT_TRUE(one.valid);
    EXPECT_EQ(one.dif, 0.0);
    EXPECT_EQ(one.dea, 0.0);
    EXPECT_EQ(one.hist, 0.0);
    // fast 1 follows the price, slow 3 and signal 3 have alpha 0.5: dif = 20 - 15 = 5, dea = 2.5.
    const MacdValue two = e.ComputeMacd(Series{10.0, 20.0}, 1, 3, 3);
    // The first bar's dif is 0, so dea = 0 × 0.5 + 5 × 0.5 = 2.5, and hist = 2 × (5 − 2.5) = 5.
    EXPECT_DOUBLE_EQ(two.dif, 5.0);
    EXPECT_DOUBLE_EQ(two.dea, 2.5);
    EXPECT_DOUBLE_EQ(two.hist, 5.0);
    // The extended and fixed forms are the same computation.
    const Series s = Ramp(60, 10.0, 0.37);
    const MacdValue base = e.ComputeMacd(s, 12, 26, 9);
    const MacdValue ext = e.ComputeMacdExt(s, 12, 26, 9);
    const MacdValue fix = e.ComputeMacdFix(s, 9);
    EXPECT_EQ(base.dif, ext.dif);
    EXPECT_EQ(base.hist, ext.hist);
    EXPECT_EQ(base.dea, fix.dea);
    EXPECT_EQ(base.hist, fix.hist);
    // MACD equals the EMA series built one after another.
    const Series fast = e.ComputeEmaSeries(s, 12);
    const Series slow = e.ComputeEmaSeries(s, 26);
    // dif per bar is fast minus slow EMA; its 9-bar EMA must end exactly on base.dea.
    Series dif(s.size());
    for (size_t i = 0; i < s.size(); ++i) dif[i] = fast[i] - slow[i];
    const Series dea = e.ComputeEmaSeries(dif, 9);
    EXPECT_EQ(base.dif, dif.back());
    EXPECT_EQ(base.dea, dea.back());
}

TEST(IndicatorEngine, KdjRawStochasticWithoutSmoothing) {
    const IndicatorEngine e;
    // n = 2, m = 2: raw of bar 1 = (4 - 1) / (4 - 1) = 100, raw of bar 2 = (3 - 2) / (5 - 2) = 33.3.
    const IndicatorPair kd = e.ComputeKdj(Series{3, 4, 5}, Series{1, 2, 3}, Series{2, 4, 3}, 2, 2);
    ASSERT_TRUE(kd.valid);
    // K is the raw value of the last bar and D the mean of the last m raw values, (100 + 33.3) /
    // 2.
    EXPECT_DOUBLE_EQ(kd.first, 100.0 / 3.0);
    EXPECT_DOUBLE_EQ(kd.second, (100.0 + 100.0 / 3.0) / 2.0);
    // A window whose high equals its low has the raw value 50.
    const IndicatorPair flat = e.ComputeKdj(Series(11, 5.0), Series(11, 5.0), Series(11, 5.0), 9, 3);
    ASSERT_TRUE(flat.valid);
    EXPECT_EQ(flat.first, 50.0);
    EXPECT_EQ(flat.second, 50.0);
    // 9, 3 needs 11 bars.
    EXPECT_FALSE(e.ComputeKdj(Ramp(10), Ramp(10), Ramp(10), 9, 3).valid);
    EXPECT_TRUE(e.ComputeKdj(Ramp(11), Ramp(11), Ramp(11), 9, 3).valid);
}

TEST(IndicatorEngine, BollingerUsesThePopulationDeviation) {
    const IndicatorEngine e;
    // Mean 2.5; the squared deviations 2.25, 0.25, 0.25, 2.25 sum to 5, and dividing by 4 rather
    // than 3 gives 1.25.
    const BollingerValue b = e.ComputeBollinger(Series{1, 2, 3, 4}, 4, 2.0, 2.0);
    ASSERT_TRUE(b.valid);
    EXPECT_DOUBLE_EQ(b.middle, 2.5);
    EXPECT_DOUBLE_EQ(b.upper, 2.5 + 2.0 * std::sqrt(1.25));
    EXPECT_DOUBLE_EQ(b.lower, 2.5 - 2.0 * std::sqrt(1.25));
    // The multipliers apply separately: 1 above the middle, 3 below.
    const BollingerValue skew = e.ComputeBollinger(Series{1, 2, 3, 4}, 4, 1.0, 3.0);
    EXPECT_DOUBLE_EQ(skew.upper, 2.5 + std::sqrt(1.25));
    EXPECT_DOUBLE_EQ(skew.lower, 2.5 - 3.0 * std::sqrt(1.25));
    // A flat window has zero deviation but is still valid, with both bands on the price.
    const BollingerValue flat = e.ComputeBollinger(Series(20, 9.0), 20, 2.0, 2.0);
    EXPECT_TRUE(flat.valid);
    EXPECT_EQ(flat.upper, 9.0);
    EXPECT_EQ(flat.lower, 9.0);
}

TEST(IndicatorEngine, TrueRangeAndAtr) {
    const IndicatorEngine e;
    // With one bar there is no previous close, so the range is high − low.
    EXPECT_EQ(e.ComputeTrueRange(Series{12}, Series{9}, Series{10}), 3.0);
    // Gap up: the previous close 8 is below the low 10, so the range is 12 - 8.
    const Series h{9, 12}, l{7, 10}, c{8, 11};
    EXPECT_EQ(e.ComputeTrueRange(h, l, c), 4.0);
    // ATR 1 over two bars is that one true range; ATR 2 needs three bars.
    EXPECT_EQ(e.ComputeAtr(h, l, c, 1), 4.0);
    EXPECT_TRUE(std::isnan(e.ComputeAtr(h, l, c, 2)));
    // Plain mean, not Wilder's smoothing: ranges 2 (bar 1) and 3 (bar 2) -> 2.5.
    EXPECT_EQ(e.ComputeAtr(Series{10, 11, 12}, Series{9, 9, 9}, Series{10, 10, 10}, 2), 2.5);
}

TEST(IndicatorEngine, ObvAddsRisesSubtractsFallsAndKeepsEqualCloses) {
    const IndicatorEngine e;
    // The first bar adds nothing, so one bar gives 0.
    EXPECT_EQ(e.ComputeObv(Series{10}, Series{500}), 0.0);
    // From the second bar on: 11 > 10 adds 100, 11 = 11 skips 1000, 10.5 < 11 subtracts 30, 12 >
    // 10.5 adds 7, giving 77.
    EXPECT_EQ(e.ComputeObv(Series{10, 11, 11, 10.5, 12}, Series{1, 100, 1000, 30, 7}), 100.0 - 30.0 + 7.0);
    // A zero volume changes nothing; a NaN volume on an unchanged close is never added.
    EXPECT_EQ(e.ComputeObv(Series{10, 11, 11}, Series{1, 0, kNoValue}), 0.0);
    // A NaN volume on a rise is added and turns the total into NaN.
    EXPECT_TRUE(std::isnan(e.ComputeObv(Series{10, 11}, Series{1, kNoValue})));
}

TEST(IndicatorEngine, ExtremeIndexesCountFromTheSeriesStartAndPreferTheEarliest) {
    const IndicatorEngine e;
    // In {5, 9, 9, 1} the first 9, at index 1, wins the tie; with one bar in front the window of 4
    // starts at index 1 and the first 9 sits at index 2.
    EXPECT_EQ(e.ComputeMaxIndex(Series{5, 9, 9, 1}, 4), 1);
    EXPECT_EQ(e.ComputeMaxIndex(Series{3, 5, 9, 9, 1}, 4), 2);
    // Window 4 of {1, 4, 2, 7, 2} covers indexes 1..4, whose minimum 2 appears first at index 2;
    // window 5 reaches the 1 at index 0.
    EXPECT_EQ(e.ComputeMinIndex(Series{1, 4, 2, 7, 2}, 4), 2);
    EXPECT_EQ(e.ComputeMinIndex(Series{1, 4, 2, 7, 2}, 5), 0);
    const IndexPair both = e.ComputeMinMaxIndex(Series{3, 5, 9, 9, 1}, 4);
    EXPECT_TRUE(both.valid);
    EXPECT_EQ(both.minIndex, 4);
    EXPECT_EQ(both.maxIndex, 2);
    // A window whose values never beat the starting infinity has no index.
    EXPECT_EQ(e.ComputeMinIndex(Series{1, kNoValue, kNoValue}, 2), -1);
    EXPECT_EQ(e.ComputeMaxIndex(Series{1, -kInf, -kInf}, 2), -1);
    EXPECT_EQ(e.ComputeMinIndex(Series{1, kInf}, 1), -1);
    // The pair can be half found: the maximum ∞ at index 1 is reported while the minimum is not,
    // and valid is then false.
    const IndexPair half = e.ComputeMinMaxIndex(Series{1, kInf}, 1);
    EXPECT_FALSE(half.valid);
    EXPECT_EQ(half.minIndex, -1);
    EXPECT_EQ(half.maxIndex, 1);
    // NaN values are skipped by the index scan.
    EXPECT_EQ(e.ComputeMaxIndex(Series{kNoValue, 4, kNoValue}, 3), 1);
}

TEST(IndicatorEngine, MinMaxTakeTheWindowsFirstElementAsCandidate) {
    const IndicatorEngine e;
    // Window 3 of {0, 4, 2, 7} is 4, 2, 7, so the 0 in front is ignored; the midpoint is (2 + 7) /
    // 2 = 4.5.
    EXPECT_EQ(e.ComputeMin(Series{0, 4, 2, 7}, 3), 2.0);
    EXPECT_EQ(e.ComputeMax(Series{9, 4, 2, 7}, 3), 7.0);
    EXPECT_EQ(e.ComputeMidpoint(Series{9, 4, 2, 7}, 3), 4.5);
    // Over the last two bars the highest high is 6 and the lowest low 2, so (6 + 2) / 2 = 4.
    EXPECT_EQ(e.ComputeMidprice(Series{9, 6, 5}, Series{1, 3, 2}, 2), 4.0);
    EXPECT_EQ(e.ComputeSum(Series{9, 4, 2, 7}, 2), 9.0);
    // Only a NaN candidate survives the scan, and makes the pair and the midpoint answer nothing.
    EXPECT_TRUE(std::isnan(e.ComputeMin(Series{kNoValue, 1, 2}, 3)));
    // A NaN after the candidate loses every comparison and is skipped.
    EXPECT_EQ(e.ComputeMin(Series{1, kNoValue, 2}, 3), 1.0);
    const IndicatorPair pair = e.ComputeMinMax(Series{kNoValue, 1, 2}, 3);
    EXPECT_FALSE(pair.valid);
    EXPECT_TRUE(std::isnan(e.ComputeMidpoint(Series{kNoValue, 1, 2}, 3)));
    const IndicatorPair good = e.ComputeMinMax(Series{3, 1, 2}, 3);
    EXPECT_TRUE(good.valid);
    EXPECT_EQ(good.first, 1.0);
    EXPECT_EQ(good.second, 3.0);
}

TEST(IndicatorEngine, DivisorsAtMostOneTrillionthCountAsZero) {
    const IndicatorEngine e;
    // ROC family: previous value 0 or 1e-12 has no answer; 2e-12 has one.
    for (double prev : {0.0, 1e-12, -1e-12}) {
        SCOPED_TRACE(prev);
        const Series s{prev, 5.0};
        EXPECT_TRUE(std::isnan(e.ComputeRoc(s, 1)));
        EXPECT_TRUE(std::isnan(e.ComputeRocp(s, 1)));
        EXPECT_TRUE(std::isnan(e.ComputeRocr(s, 1)));
        EXPECT_TRUE(std::isnan(e.ComputeRocr100(s, 1)));
    }
    // 2e-12 lies just above the 1e-12 limit, so it is divided by.
    EXPECT_FALSE(std::isnan(e.ComputeRoc(Series{2e-12, 5.0}, 1)));
    // From 4 to 5: ROC as a percent 25, ROCP as a fraction 0.25, ROCR as a ratio 1.25, ROCR100 as
    // the ratio × 100.
    EXPECT_DOUBLE_EQ(e.ComputeRoc(Series{4.0, 5.0}, 1), 25.0);
    EXPECT_DOUBLE_EQ(e.ComputeRocp(Series{4.0, 5.0}, 1), 0.25);
    EXPECT_DOUBLE_EQ(e.ComputeRocr(Series{4.0, 5.0}, 1), 1.25);
    EXPECT_DOUBLE_EQ(e.ComputeRocr100(Series{4.0, 5.0}, 1), 125.0);
    // Momentum over 2 bars is 3.5 − 4.
    EXPECT_EQ(e.ComputeMomentum(Series{4.0, 5.0, 3.5}, 2), -0.5);
    // BOP: a bar with high equal to low (or within 1e-12) has no balance of power.
    EXPECT_TRUE(std::isnan(e.ComputeBop(Series{5}, Series{7}, Series{7}, Series{6})));
    EXPECT_TRUE(std::isnan(e.ComputeBop(Series{0}, Series{1e-12}, Series{0}, Series{0})));
    // (7 − 5) / (8 − 4) = 0.5.
    EXPECT_DOUBLE_EQ(e.ComputeBop(Series{5}, Series{8}, Series{4}, Series{7}), 0.5);
    // Williams %R over a zero range; and a value.
    EXPECT_TRUE(std::isnan(e.ComputeWillR(Series{1e-12, 0}, Series{0, 0}, Series{0, 0}, 2)));
    EXPECT_FALSE(std::isnan(e.ComputeWillR(Series{1.5e-12, 0}, Series{0, 0}, Series{0, 0}, 2)));
    // Highest high 12, lowest low 8, close 11: (12 − 11) / (12 − 8) × −100 = −25.
    EXPECT_DOUBLE_EQ(e.ComputeWillR(Series{10, 12}, Series{8, 9}, Series{9, 11}, 2), -25.0);
    // CCI of a flat window: zero mean deviation.
    EXPECT_TRUE(std::isnan(e.ComputeCci(Series(5, 3.0), Series(5, 3.0), Series(5, 3.0), 5)));
}

TEST(IndicatorEngine, PriceTransformsOfTheLatestBar) {
    const IndicatorEngine e;
    const Series o{1, 10}, h{2, 14}, l{0, 8}, c{1, 12};
    // Latest bar open 10, high 14, low 8, close 12: (10 + 14 + 8 + 12) / 4 = 11, (14 + 8) / 2 =
    // 11, (14 + 8 + 12) / 3, and (14 + 8 + 2 × 12) / 4 = 11.5.
    EXPECT_DOUBLE_EQ(e.ComputeAvgPrice(o, h, l, c), 11.0);
    EXPECT_DOUBLE_EQ(e.ComputeMedPrice(h, l), 11.0);
    EXPECT_DOUBLE_EQ(e.ComputeTypPrice(h, l, c), 34.0 / 3.0);
    EXPECT_DOUBLE_EQ(e.ComputeWclPrice(h, l, c), 11.5);
    // WMA weights the newest bar most: (1 × 1 + 2 × 2 + 3 × 3) / (1 + 2 + 3).
    EXPECT_DOUBLE_EQ(e.ComputeWma(Series{100, 1, 2, 3}, 3), (1 + 4 + 9) / 6.0);
    EXPECT_DOUBLE_EQ(e.ComputeSma(Series{100, 1, 2, 3}, 3), 2.0);
}

TEST(IndicatorEngine, UnavailableIndicatorsNeverAnswer) {
    const IndicatorEngine e;
    const Series s = Ramp(100);
    const Series none;
    // These tests expect a build without TA-Lib, where each unavailable indicator gives NaN and
    // each pair is invalid with both values 0, whatever the input.
    EXPECT_FALSE(IndicatorEngine::IsTaLibAvailable());
    EXPECT_TRUE(std::isnan(e.UnavailableIndicator1(s)));
    EXPECT_TRUE(std::isnan(e.UnavailableIndicator1(none)));
    EXPECT_TRUE(std::isnan(e.UnavailableIndicator2(s, 20)));
    EXPECT_TRUE(std::isnan(e.UnavailableIndicator2(s, s)));
    EXPECT_TRUE(std::isnan(e.UnavailableIndicator3(s, 12, 26)));
    EXPECT_TRUE(std::isnan(e.UnavailableIndicator3(s, s, 20)));
    EXPECT_TRUE(std::isnan(e.UnavailableIndicator4(s, s, s, s)));
    EXPECT_TRUE(std::isnan(e.UnavailableIndicator4(s, 20, 1.0)));
    EXPECT_TRUE(std::isnan(e.UnavailableIndicator4(none, none, none, 14)));
    EXPECT_TRUE(std::isnan(e.UnavailableIndicator5(s, s, s, s, 14)));
    EXPECT_TRUE(std::isnan(e.UnavailableIndicator6(s, s, s, s, 3, 10)));
    EXPECT_TRUE(std::isnan(e.UnavailableIndicator6(s, s, 0.02, 0.2)));
    for (const IndicatorPair& p : {e.UnavailablePair1(s), e.UnavailablePair3(s, s, 14),
                                   e.UnavailablePair4(s, 14, 14, 3), e.UnavailablePair5(s, s, s, 9, 3),
                                   e.UnavailablePair5(none, 0.5, 0.05)}) {
        EXPECT_FALSE(p.valid);
        EXPECT_EQ(p.first, 0.0);
        EXPECT_EQ(p.second, 0.0);
    }
}

// ---------------------------------------------------------------------------------------------------
// Cross-check against frozen values of an independent implementation.
//
// Source: tests/data/analysis/reference_indicators.txt, written once by make_reference_indicators.py
// beside it: a naive plain-Python implementation (every window recomputed from scratch, textbook
// definitions for SMA, WMA, population Bollinger, CCI, Williams %R, momentum, ROC, OBV, min/max and their
// indexes, price transforms; the client's own conventions for EMA, MACD, RSI, ATR and KDJ) over 300
// synthetic daily bars (seeded random walk with 2-decimal prices, zero volumes, unchanged closes and a
// flat stretch). Answers are checked at the latest bar of many prefixes, so each series' first valid bar
// is checked as well. Tolerance: 1e-9 relative (absolute below 1); indexes and "no value" exactly.

struct ReferenceBars {
    // Five parallel columns, filled in index order from the "bar" lines.
    Series open, high, low, close, volume;
};

// name carries the operation and its parameters separated by '/'; end is how many leading bars the
// answer is taken at; values are the expected answers in order.
struct Expectation {
    std::string name;
    size_t end = 0;
    std::vector<double> values;
};

void LoadReference(ReferenceBars& bars, std::vector<Expectation>& expectations) {
    std::ifstream in(std::string(KQ_TEST_DATA_DIR) + "/analysis/reference_indicators.txt");
    // ASSERT_TRUE in a void helper only returns from the helper; the caller's size checks then
    // fail.
    ASSERT_TRUE(in) << "missing reference fixture";
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#' are skipped.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        auto number = [&fields]() {
            std::string text;
            fields >> text;
            // "nan" is read as kNoValue; any other text goes through std::stod, which throws on
            // text that is not a number.
            return text == "nan" ? kNoValue : std::stod(text);
        };
        if (tag == "bar") {
            size_t index = 0;
            fields >> index;
            // Bar lines must be numbered 0, 1, 2, … in order, so each column index matches its
            // bar.
            ASSERT_EQ(index, bars.close.size());
            bars.open.push_back(number());
            bars.high.push_back(number());
            bars.low.push_back(number());
            bars.close.push_back(number());
            bars.volume.push_back(number());
            continue;
        }
        // Any other tag starts an expectation: the name, the bar count, then every remaining field
        // as a value.
        Expectation ex;
        ex.name = tag;
        fields >> ex.end;
        std::string text;
        while (fields >> text) ex.values.push_back(text == "nan" ? kNoValue : std::stod(text));
        expectations.push_back(std::move(ex));
    }
}

std::vector<std::string> SplitName(const std::string& name) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(name);
    while (std::getline(in, part, '/')) parts.push_back(part);
    return parts;
}

void ExpectClose(double got, double want, const std::string& what) {
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << what << ": expected no value, got " << got;
        return;
    }
    // Absolute 1e-9 below 1 and relative 1e-9 above: want 250 allows 2.5e-7, want 0.3 allows 1e-9.
    EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want))) << what;
}

TEST(IndicatorEngineReference, MatchesTheIndependentImplementation) {
    ReferenceBars all;
    std::vector<Expectation> expectations;
    LoadReference(all, expectations);
    ASSERT_EQ(all.close.size(), 300u);
    // The counts reject a truncated or empty data file, which would otherwise pass with nothing
    // compared.
    ASSERT_GT(expectations.size(), 4000u);

    const IndicatorEngine e;
    std::map<std::string, int> checkedPerOperation;
    for (const Expectation& ex : expectations) {
        // Each expectation is answered from only its first end bars, so the latest bar of that
        // prefix is the one checked.
        auto prefix = [&](const Series& s) { return Series(s.begin(), s.begin() + static_cast<long>(ex.end)); };
        const Series o = prefix(all.open), h = prefix(all.high), l = prefix(all.low), c = prefix(all.close),
                     v = prefix(all.volume);
        const std::vector<std::string> p = SplitName(ex.name);
        const std::string& op = p[0];
        auto arg = [&p](size_t i) { return static_cast<int32_t>(std::stoi(p[i])); };
        const std::string what = ex.name + " at " + std::to_string(ex.end) + " bars";
        std::vector<double> got;
        if (op == "sma") got = {e.ComputeSma(c, arg(1))};
        else if (op == "wma") got = {e.ComputeWma(c, arg(1))};
        else if (op == "ema") got = {e.ComputeEma(c, arg(1))};
        else if (op == "cci") got = {e.ComputeCci(h, l, c, arg(1))};
        else if (op == "willr") got = {e.ComputeWillR(h, l, c, arg(1))};
        else if (op == "min") got = {e.ComputeMin(c, arg(1))};
        else if (op == "max") got = {e.ComputeMax(c, arg(1))};
        else if (op == "midpoint") got = {e.ComputeMidpoint(c, arg(1))};
        else if (op == "midprice") got = {e.ComputeMidprice(h, l, arg(1))};
        else if (op == "sum") got = {e.ComputeSum(c, arg(1))};
        else if (op == "rsi") got = {e.ComputeRsi(c, arg(1))};
        else if (op == "atr") got = {e.ComputeAtr(h, l, c, arg(1))};
        else if (op == "mom") got = {e.ComputeMomentum(c, arg(1))};
        else if (op == "roc") {
            got = {e.ComputeRoc(c, arg(1)), e.ComputeRocp(c, arg(1)), e.ComputeRocr(c, arg(1)),
                   e.ComputeRocr100(c, arg(1))};
        } else if (op == "bop") got = {e.ComputeBop(o, h, l, c)};
        else if (op == "trange") got = {e.ComputeTrueRange(h, l, c)};
        else if (op == "obv") got = {e.ComputeObv(c, v)};
        else if (op == "avgprice") got = {e.ComputeAvgPrice(o, h, l, c)};
        else if (op == "medprice") got = {e.ComputeMedPrice(h, l)};
        else if (op == "typprice") got = {e.ComputeTypPrice(h, l, c)};
        else if (op == "wclprice") got = {e.ComputeWclPrice(h, l, c)};
        else if (op == "minindex" || op == "maxindex") {
            // The file stores the index as a number; both the single-index call and the matching
            // half of ComputeMinMaxIndex must give it.
            const int32_t index = op == "minindex" ? e.ComputeMinIndex(c, arg(1)) : e.ComputeMaxIndex(c, arg(1));
            EXPECT_EQ(index, static_cast<int32_t>(ex.values.at(0))) << what;
            const IndexPair pair = e.ComputeMinMaxIndex(c, arg(1));
            EXPECT_EQ(op == "minindex" ? pair.minIndex : pair.maxIndex, index) << what;
            ++checkedPerOperation[op];
            continue;
        } else if (op == "macd") {
            const MacdValue m = e.ComputeMacd(c, arg(1), arg(2), arg(3));
            // An invalid result becomes a row of NaN so it matches "nan" fields in the file.
            got = m.valid ? std::vector<double>{m.dif, m.dea, m.hist} : std::vector<double>(3, kNoValue);
        } else if (op == "kdj") {
            const IndicatorPair k = e.ComputeKdj(h, l, c, arg(1), arg(2));
            got = k.valid ? std::vector<double>{k.first, k.second} : std::vector<double>(2, kNoValue);
        } else if (op == "boll") {
            // Bollinger reads its two multipliers from the name as doubles, so they need not be
            // whole numbers.
            const BollingerValue b = e.ComputeBollinger(c, arg(1), std::stod(p[2]), std::stod(p[3]));
            got = b.valid ? std::vector<double>{b.upper, b.middle, b.lower} : std::vector<double>(3, kNoValue);
        } else {
            // An unrecognised name fails the test rather than being passed over unseen.
            ADD_FAILURE() << "unknown reference operation " << ex.name;
            continue;
        }
        // A differing value count stops the test before values are compared pairwise.
        ASSERT_EQ(got.size(), ex.values.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) ExpectClose(got[i], ex.values[i], what);
        ++checkedPerOperation[op];
    }
    // Every operation of the fixture was compared, and at many bar counts.
    for (const char* op : {"sma", "wma", "ema", "cci", "willr", "min", "max", "minindex", "maxindex", "midpoint",
                           "midprice", "sum", "rsi", "atr", "mom", "roc", "bop", "trange", "obv", "avgprice",
                           "medprice", "typprice", "wclprice", "macd", "kdj", "boll"}) {
        // operator[] creates a zero count for an operation that never appeared, so one absent from
        // the file fails here.
        EXPECT_GE(checkedPerOperation[op], 50) << op;
    }
}

// The rolling-extreme queues of KDJ against a scan of every window, for window and averaging lengths from
// 1 to 30 over the reference bars (many equal highs and lows among 2-decimal prices).
TEST(IndicatorEngineReference, KdjRollingExtremesEqualAFullScanOfEveryWindow) {
    ReferenceBars bars;
    std::vector<Expectation> unused;
    LoadReference(bars, unused);
    const IndicatorEngine e;
    const size_t size = bars.close.size();
    for (int32_t n = 1; n <= 30; ++n) {
        // m takes 1, 4, 7, …, 28.
        for (int32_t m = 1; m <= 30; m += 3) {
            double rawSum = 0.0;
            double raw = 0.0;
            // Each of the last m bars gets its own n-bar window, starting at i + 1 − n; the last
            // raw value is K and the mean of all m is D. With 300 bars, n ≤ 30 and m ≤ 28, every
            // window fits.
            for (size_t i = size - static_cast<size_t>(m); i < size; ++i) {
                double hh = bars.high[i];
                double ll = bars.low[i];
                for (size_t j = i + 1 - static_cast<size_t>(n); j <= i; ++j) {
                    hh = std::max(hh, bars.high[j]);
                    ll = std::min(ll, bars.low[j]);
                }
                // A window whose range is within 1e-12 counts as 50.
                raw = std::fabs(hh - ll) <= 1e-12 ? 50.0 : (bars.close[i] - ll) / (hh - ll) * 100.0;
                rawSum += raw;
            }
            const IndicatorPair kd = e.ComputeKdj(bars.high, bars.low, bars.close, n, m);
            ASSERT_TRUE(kd.valid);
            // Compared exactly: extremes are picked rather than computed, and D has to equal this
            // oldest-first sum divided by m bit for bit.
            EXPECT_EQ(kd.first, raw) << n << "," << m;
            EXPECT_EQ(kd.second, rawSum / m) << n << "," << m;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The one-pass window extremes of Williams %R and the midprice, and KDJ's rolling ones, against a scan of
// every window, on a table of series: a random walk with ties, flat stretches, NaN highs, lows and closes
// at the oldest, a middle and the newest bar, a series just long enough, windows as long as the series.

namespace straightforward {

// The scan the engine's Min/Max use: the oldest value is the candidate, only a strictly better one wins.
double ScanMax(const Series& v, size_t first, size_t end) {
    // A NaN at the start stays the best, since no comparison with NaN is true; a later NaN never
    // wins.
    double best = v[first];
    for (size_t i = first + 1; i < end; ++i) if (v[i] > best) best = v[i];
    return best;
}
double ScanMin(const Series& v, size_t first, size_t end) {
    double best = v[first];
    for (size_t i = first + 1; i < end; ++i) if (v[i] < best) best = v[i];
    return best;
}
IndicatorPair Kdj(const Series& h, const Series& l, const Series& c, size_t n, size_t m) {
    IndicatorPair out;
    // Needs n + m − 1 bars: m raw values, the oldest of which looks back n − 1 more bars.
    if (h.size() < n + m - 1) return out;
    double raw = 0.0;
    double sum = 0.0;
    for (size_t i = h.size() - m; i < h.size(); ++i) {
        const size_t first = i + 1 - n;
        const double hh = ScanMax(h, first, i + 1);
        const double ll = ScanMin(l, first, i + 1);
        raw = std::fabs(hh - ll) <= kIndicatorZeroEpsilon ? 50.0 : (c[i] - ll) / (hh - ll) * 100.0;
        sum += raw;
    }
    return {raw, sum / static_cast<double>(m), true};
}

}  // namespace straightforward

struct WindowSeries {
    const char* name;
    Series high, low, close;
};

std::vector<WindowSeries> WindowSeriesTable() {
    std::vector<WindowSeries> table;
    // A 2-decimal random walk with many equal highs and lows.
    WindowSeries walk{"walk", {}, {}, {}};
    uint64_t state = 7;
    double price = 10.0;
    for (int i = 0; i < 97; ++i) {
        // A 64-bit linear congruential step; it is deterministic, so the table is the same on
        // every run.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top four bits give 0..15, so each step moves the price −8 to +7 cents, never below
        // 1.0.
        price = std::max(1.0, price + static_cast<double>(static_cast<int>(state >> 60) - 8) * 0.01);
        walk.close.push_back(price);
        // Highs and lows sit 0..3 cents from the close, rounded to cents so equal values recur
        // across bars.
        walk.high.push_back(std::round((price + static_cast<double>((state >> 40) % 4) * 0.01) * 100.0) / 100.0);
        walk.low.push_back(std::round((price - static_cast<double>((state >> 30) % 4) * 0.01) * 100.0) / 100.0);
    }
    table.push_back(walk);
    // Flat stretches: whole flat windows answer 50.
    WindowSeries flat{"flat stretches", {}, {}, {}};
    for (int i = 0; i < 60; ++i) {
        // Blocks of 13 bars alternate between a flat 5.0 and a 5, 6, 7 cycle; every fifth bar's
        // high is 0.5 above.
        const double p = (i / 13) % 2 == 0 ? 5.0 : 5.0 + (i % 3);
        flat.high.push_back(p + (i % 5 == 0 ? 0.5 : 0.0));
        flat.low.push_back(p);
        flat.close.push_back(p);
    }
    // Bars 20..39 are all 7.0, so windows inside them have a zero range.
    for (int i = 20; i < 40; ++i) flat.high[i] = flat.low[i] = flat.close[i] = 7.0;
    table.push_back(flat);
    // NaN at the oldest bar, in the middle, at the newest bar; in highs, lows or closes only.
    for (const size_t at : {size_t{0}, size_t{31}, size_t{96}}) {
        for (int which = 0; which < 3; ++which) {
            WindowSeries s = walk;
            s.name = "walk with a NaN";
            (which == 0 ? s.high : which == 1 ? s.low : s.close)[at] = kNoValue;
            table.push_back(s);
        }
    }
    // The same bars as the hand-worked KDJ example; n runs up to 3, the series length.
    WindowSeries shortest{"three bars", {3, 4, 5}, {1, 2, 3}, {2, 4, 3}};
    table.push_back(shortest);
    return table;
}

TEST(IndicatorEngineReference, WindowExtremesEqualAScanOfEveryWindow) {
    const IndicatorEngine e;
    // NaN counts as equal to NaN; every other value must match exactly.
    auto same = [](double got, double want) { return std::isnan(want) ? std::isnan(got) : got == want; };
    for (const WindowSeries& s : WindowSeriesTable()) {
        const size_t size = s.close.size();
        // KDJ's rolling extremes are compared where highs and lows hold no NaN (NaN closes are in).
        const auto isNan = [](double v) { return std::isnan(v); };
        const bool kdjComparable = std::none_of(s.high.begin(), s.high.end(), isNan) &&
                                   std::none_of(s.low.begin(), s.low.end(), isNan);
        // n runs 1..12 one at a time, then in steps of 7 while it fits the series.
        for (size_t n = 1; n <= size; n += (n < 12 ? 1 : 7)) {
            const std::string what = std::string(s.name) + " n=" + std::to_string(n);
            const size_t first = size - n;
            const double mid = (straightforward::ScanMax(s.high, first, size) +
                                straightforward::ScanMin(s.low, first, size)) / 2.0;
            EXPECT_TRUE(same(e.ComputeMidprice(s.high, s.low, static_cast<int32_t>(n)), mid)) << what;
            const double hh = straightforward::ScanMax(s.high, first, size);
            const double ll = straightforward::ScanMin(s.low, first, size);
            // A range within kIndicatorZeroEpsilon has no %R; otherwise it is (hh − close) / (hh −
            // ll) × −100 on the newest close.
            const double willR = std::fabs(hh - ll) > kIndicatorZeroEpsilon ? (hh - s.close.back()) / (hh - ll) * -100.0
                                                                             : kNoValue;
            EXPECT_TRUE(same(e.ComputeWillR(s.high, s.low, s.close, static_cast<int32_t>(n)), willR)) << what;
            // The bound n + m − 1 ≤ size + 1 lets m reach one past the longest that fits, so an
            // invalid case is compared too; m runs 1..6, then in steps of 11.
            for (size_t m = 1; kdjComparable && n + m - 1 <= size + 1; m += (m < 6 ? 1 : 11)) {
                const IndicatorPair want = straightforward::Kdj(s.high, s.low, s.close, n, m);
                const IndicatorPair got =
                    e.ComputeKdj(s.high, s.low, s.close, static_cast<int32_t>(n), static_cast<int32_t>(m));
                // A validity mismatch stops the test; when both are invalid nothing more is
                // compared.
                ASSERT_EQ(got.valid, want.valid) << what << " m=" << m;
                if (!want.valid) continue;
                EXPECT_TRUE(same(got.first, want.first)) << what << " m=" << m << ": K " << got.first << " want " << want.first;
                EXPECT_TRUE(same(got.second, want.second)) << what << " m=" << m << ": D " << got.second << " want " << want.second;
            }
        }
    }
}

}  // namespace
