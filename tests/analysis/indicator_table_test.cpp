/*
 * Tests BuildIndicatorAnalysisRows by feeding it synthetic daily bar series through a default
 * IndicatorEngine and checking the key/value rows and status text it returns. Bars and Wave build
 * the input, Build wraps the call with an error mapper that prefixes "映射:", and Keys, Value and
 * WithHeader read the rows and compare them. Each test covers one category: trend, momentum,
 * volatility, volume, or the statistics rows used for any unmatched category. Other tests cover
 * the error and empty answers and the row helpers. Many expected values are recomputed with the
 * same engine's Compute methods, so those checks pin the formatting and the choice of rows rather
 * than the arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/indicator_table.h"

namespace {

// Bars around the given closes: high +0.5, low -0.5, open -0.1, volume 1000 + i.
BarSeries Bars(const std::vector<double>& closes) {
    // Every series shares the same code, period and adjust flags, and starts with no bars.
    BarSeries series{.code = "600000", .period = "d", .adjust = "n", .bars = {}};
    for (size_t i = 0; i < closes.size(); ++i) {
        TickEntry bar;
        // The day number is i + 1, so a two-close series ends on "2024-03-02", which the header
        // test expects as the latest time.
        bar.t = FormatC("2024-03-%02zu", i + 1);
        bar.c = closes[i];
        // Every bar has high minus low equal to 1.0 and close minus open equal to 0.1, so BOP
        // reads 0.1000 and TRANGE reads 1.0000 when the previous close lies inside the range.
        bar.o = closes[i] - 0.1;
        bar.h = closes[i] + 0.5;
        bar.l = closes[i] - 0.5;
        bar.v = 1000.0 + static_cast<double>(i);
        // The amount is volume times close times 100; for example, volume 1005 at close 12.5 gives
        // 1256250 in the volume test.
        bar.a = bar.v * bar.c * 100.0;
        series.bars.push_back(bar);
    }
    return series;
}

// Closes that rise and fall, so no window is flat.
std::vector<double> Wave(size_t n) {
    std::vector<double> out;
    // The i % 7 term climbs by 0.3 per bar and then resets, while the 0.05 drift pulls down; for
    // example, i = 6 gives 11.5 and i = 7 drops to 9.65.
    for (size_t i = 0; i < n; ++i) out.push_back(10.0 + 0.3 * static_cast<double>(i % 7) - 0.05 * static_cast<double>(i));
    return out;
}

// An empty error selects the success path; the mapper's prefix shows that a failure text went
// through the mapper.
IndicatorTableResult Build(const BarSeries& series, const std::string& category, const std::string& error = "") {
    const IndicatorEngine engine;
    return BuildIndicatorAnalysisRows(engine, series, error, category,
                                      [](const std::string& e) { return "映射:" + e; });
}

std::vector<std::string> Keys(const IndicatorTableResult& r) {
    std::vector<std::string> keys;
    for (const ResultRow& row : r.rows) keys.push_back(row.key);
    return keys;
}

// The value of the first row with the key; "<absent>" when there is none.
std::string Value(const IndicatorTableResult& r, const std::string& key) {
    for (const ResultRow& row : r.rows) {
        if (row.key == key) return row.value;
    }
    return "<absent>";
}

using KeyList = std::vector<std::string>;
// Each success answer starts with these three rows: latest bar time, latest close and the category
// text.
const KeyList kHeader = {"最新时间", "最新收盘价", "指标分类"};

KeyList WithHeader(KeyList rest) {
    KeyList all = kHeader;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

// A non-empty error wins even when 30 usable bars are given: it yields one error row and the
// failure status.
TEST(IndicatorTable, ErrorAndEmptyAnswers) {
    const IndicatorTableResult failed = Build(Bars(Wave(30)), kCategoryTrend, "timeout");
    ASSERT_EQ(failed.rows.size(), 1u);
    EXPECT_EQ(failed.rows[0].key, "错误");
    EXPECT_EQ(failed.rows[0].value, "映射:timeout");
    EXPECT_EQ(failed.statusText, "指标分析加载失败");

    // No bars yields one hint row, and the status text stays empty.
    const IndicatorTableResult empty = Build(BarSeries{}, kCategoryTrend);
    ASSERT_EQ(empty.rows.size(), 1u);
    EXPECT_EQ(empty.rows[0].key, "提示");
    EXPECT_EQ(empty.rows[0].value, "无数据");
    EXPECT_EQ(empty.statusText, "");  // the fetch's own status stays
}

TEST(IndicatorTable, HeaderRowsDescribeTheLatestBar) {
    // The latest close is printed with four decimals, so 11.23456 becomes "11.2346".
    const IndicatorTableResult r = Build(Bars({10.0, 11.23456}), kCategoryVolume);
    EXPECT_EQ(r.rows[0].key, "最新时间");
    EXPECT_EQ(r.rows[0].value, "2024-03-02");
    EXPECT_EQ(r.rows[1].value, "11.2346");
    EXPECT_EQ(r.rows[2].value, "成交量");
    EXPECT_EQ(r.statusText, "指标分析更新完成");
}

TEST(IndicatorTable, TrendRowsLeaveOutWhatCannotBeComputed) {
    // Trend rows that cannot be computed are dropped rather than shown as "-": with 30 bars there
    // is no MA60.
    const IndicatorTableResult thirty = Build(Bars(Wave(30)), kCategoryTrend);
    EXPECT_EQ(Keys(thirty), WithHeader({"MA5", "MA10", "MA20", "EMA20", "WMA20", "高级指标说明", "短中期结构"}));
    EXPECT_EQ(Value(thirty, "高级指标说明"), "当前为内置回退算法，已隐藏仅TA-Lib支持的高级趋势指标");
    const IndicatorEngine e;
    const std::vector<double> closes = Wave(30);
    EXPECT_EQ(Value(thirty, "MA5"), FormatC("%.2f", e.ComputeSma(closes, 5)));
    EXPECT_EQ(Value(thirty, "EMA20"), FormatC("%.2f", e.ComputeEma(closes, 20)));
    // The structure row is bullish when MA5 is at or above MA20, and bearish otherwise.
    EXPECT_EQ(Value(thirty, "短中期结构"), e.ComputeSma(closes, 5) >= e.ComputeSma(closes, 20) ? "偏多" : "偏空");

    // With 4 bars not even MA5 exists, so the structure row is dropped as well and only the note
    // row remains.
    const IndicatorTableResult four = Build(Bars(Wave(4)), kCategoryTrend);
    EXPECT_EQ(Keys(four), WithHeader({"高级指标说明"}));

    const IndicatorTableResult sixty = Build(Bars(Wave(60)), kCategoryTrend);
    EXPECT_EQ(Keys(sixty),
              WithHeader({"MA5", "MA10", "MA20", "MA60", "EMA20", "WMA20", "高级指标说明", "短中期结构"}));

    // Rising closes: MA5 above MA20; falling: below.
    std::vector<double> rising, falling;
    for (int i = 0; i < 25; ++i) {
        rising.push_back(10.0 + i);
        falling.push_back(40.0 - i);
    }
    EXPECT_EQ(Value(Build(Bars(rising), kCategoryTrend), "短中期结构"), "偏多");
    EXPECT_EQ(Value(Build(Bars(falling), kCategoryTrend), "短中期结构"), "偏空");
    // Flat closes make MA5 equal MA20, and the >= comparison reads that as bullish.
    EXPECT_EQ(Value(Build(Bars(std::vector<double>(25, 8.0)), kCategoryTrend), "短中期结构"), "偏多");
}

TEST(IndicatorTable, MomentumRowsShowADashForNoValue) {
    // The momentum key list is fixed; any value that cannot be computed shows "-" instead of being
    // dropped.
    const KeyList momentumKeys = WithHeader({"RSI14", "CCI14", "WILLR14", "MFI14", "TRIX12", "PPO(12,26)", "MOM10",
                                           "ROC10", "ROCP10", "ROCR10", "ROCR100_10", "APO(12,26)", "BOP", "CMO14",
                                           "ULTOSC", "MACD(12,26,9)", "MACDEXT(12,26,9)", "MACDFIX(9)", "KDJ(9,3)",
                                           "STOCHF(9,3)", "STOCHRSI(14,14,3)"});
    const IndicatorTableResult fourteen = Build(Bars(Wave(14)), kCategoryMomentum);
    EXPECT_EQ(Keys(fourteen), momentumKeys);
    EXPECT_EQ(Value(fourteen, "RSI14"), "-");  // needs 15 bars
    EXPECT_NE(Value(fourteen, "CCI14"), "-");
    EXPECT_NE(Value(fourteen, "WILLR14"), "-");
    for (const char* key : {"MFI14", "TRIX12", "PPO(12,26)", "APO(12,26)", "CMO14", "ULTOSC", "STOCHF(9,3)",
                            "STOCHRSI(14,14,3)"}) {
        EXPECT_EQ(Value(fourteen, key), "-") << key;
    }
    const IndicatorEngine e;
    const std::vector<double> closes = Wave(14);
    // With 14 bars, ten-bar lookbacks already have a value, so MOM10 and ROC10 are filled in.
    EXPECT_EQ(Value(fourteen, "MOM10"), FormatC("%.4f", e.ComputeMomentum(closes, 10)));
    EXPECT_EQ(Value(fourteen, "ROC10"), FormatC("%.4f%%", e.ComputeRoc(closes, 10)));
    const MacdValue macd = e.ComputeMacd(closes, 12, 26, 9);
    const std::string macdText = FormatC("DIF=%.4f DEA=%.4f HIST=%.4f", macd.dif, macd.dea, macd.hist);
    EXPECT_EQ(Value(fourteen, "MACD(12,26,9)"), macdText);
    // The MACDEXT row is expected to carry exactly the same text as the MACD row.
    EXPECT_EQ(Value(fourteen, "MACDEXT(12,26,9)"), macdText);
    EXPECT_EQ(Value(fourteen, "BOP"), "0.1000");  // (c - o) / (h - l) = 0.1 / 1

    EXPECT_EQ(Value(Build(Bars(Wave(15)), kCategoryMomentum), "RSI14"),
              FormatC("%.2f", e.ComputeRsi(Wave(15), 14)));
    // With 10 bars, KDJ(9,3) is still "-", while 11 bars give it a value.
    EXPECT_EQ(Value(Build(Bars(Wave(10)), kCategoryMomentum), "KDJ(9,3)"), "-");
    // MOM10 needs a close ten bars before the last one, which takes 11 bars.
    EXPECT_EQ(Value(Build(Bars(Wave(10)), kCategoryMomentum), "MOM10"), "-");
    const BarSeries eleven = Bars(Wave(11));
    std::vector<double> h, l, c;
    for (const TickEntry& b : eleven.bars) {
        h.push_back(b.h);
        l.push_back(b.l);
        c.push_back(b.c);
    }
    const IndicatorPair kd = e.ComputeKdj(h, l, c, 9, 3);
    EXPECT_EQ(Value(Build(eleven, kCategoryMomentum), "KDJ(9,3)"), FormatC("K=%.2f D=%.2f", kd.first, kd.second));
}

TEST(IndicatorTable, VolatilityRowsAndTheBandPosition) {
    // The result is 16 closes of body followed by 4 of tail, 20 in all, which exactly fills the
    // 20-bar band window.
    auto closes = [](double body, double tail) {
        std::vector<double> out(16, body);
        out.insert(out.end(), 4, tail);
        return out;
    };
    // 16 closes of 5 and 4 of 10: mean 6, population deviation 2, upper band exactly 10.
    const IndicatorTableResult onUpper = Build(Bars(closes(5, 10)), kCategoryVolatility);
    // NATR14 appears twice: once in place, and once appended at the end as a value derived from
    // ATR14.
    EXPECT_EQ(Keys(onUpper), WithHeader({"ATR14", "NATR14", "TRANGE", "STDDEV20", "VAR20", "BBANDS", "布林位置",
                                         "NATR14"}));
    EXPECT_EQ(Value(onUpper, "BBANDS"), "UP=10.0000 MID=6.0000 LOW=2.0000");
    EXPECT_EQ(Value(onUpper, "布林位置"), "上轨附近");
    EXPECT_EQ(Value(onUpper, "NATR14"), "-");  // the first of the two NATR14 rows: the outside library's
    EXPECT_EQ(onUpper.rows.back().key, "NATR14");
    const IndicatorEngine e;
    std::vector<double> h, l, c;
    for (const TickEntry& b : Bars(closes(5, 10)).bars) {
        h.push_back(b.h);
        l.push_back(b.l);
        c.push_back(b.c);
    }
    const double atr = e.ComputeAtr(h, l, c, 14);
    EXPECT_EQ(Value(onUpper, "ATR14"), FormatC("%.4f", atr));
    // The derived NATR14 is ATR14 divided by the latest close (10) times 100, shown with two
    // decimals and a percent sign.
    EXPECT_EQ(onUpper.rows.back().value, FormatC("%.2f%%", atr / 10.0 * 100.0));

    // 16 of 10 and 4 of 5: mean 9, deviation 2, lower band exactly 5.
    const IndicatorTableResult onLower = Build(Bars(closes(10, 5)), kCategoryVolatility);
    // Mean (160 + 20) / 20 = 9, variance (16·1 + 4·16) / 20 = 4, and deviation 2; two deviations
    // give bands of 13 and 5.
    EXPECT_EQ(Value(onLower, "BBANDS"), "UP=13.0000 MID=9.0000 LOW=5.0000");
    EXPECT_EQ(Value(onLower, "布林位置"), "下轨附近");

    // Bands of zero width: the close is on both, and the upper test comes first.
    EXPECT_EQ(Value(Build(Bars(std::vector<double>(20, 7.0)), kCategoryVolatility), "布林位置"), "上轨附近");
    // A wave's latest close lies strictly between the bands.
    EXPECT_EQ(Value(Build(Bars(Wave(25)), kCategoryVolatility), "布林位置"), "轨道内");

    // Fewer than 15 bars: no ATR, so only the first NATR14 row; fewer than 20: no bands and no position.
    const IndicatorTableResult short14 = Build(Bars(Wave(14)), kCategoryVolatility);
    // Neither the appended NATR14 nor the band position row is present here; every other key is
    // kept, with "-" values.
    EXPECT_EQ(Keys(short14), WithHeader({"ATR14", "NATR14", "TRANGE", "STDDEV20", "VAR20", "BBANDS"}));
    EXPECT_EQ(Value(short14, "ATR14"), "-");
    EXPECT_EQ(Value(short14, "BBANDS"), "-");
    EXPECT_EQ(Value(short14, "TRANGE"), "1.0000");

    // A latest close of zero leaves the derived NATR14 out.
    std::vector<double> toZero = Wave(24);
    // A latest close of zero would make the derived NATR14 a division by zero.
    toZero.push_back(0.0);
    const IndicatorTableResult zero = Build(Bars(toZero), kCategoryVolatility);
    EXPECT_NE(zero.rows.back().key, "NATR14");
}

TEST(IndicatorTable, VolumeRowsWithZeroAndMissingVolumes) {
    // A zero volume on bar 1 must count as an actual volume, not as missing.
    BarSeries series = Bars({10, 11, 11, 10.5, 12, 12.5});
    series.bars[1].v = 0.0;
    const IndicatorTableResult r = Build(series, kCategoryVolume);
    EXPECT_EQ(Keys(r), WithHeader({"OBV", "AD", "ADOSC(3,10)", "VOL_MA5", "VOL_MA20", "最新成交量", "最新成交额"}));
    // OBV: +0 (bar 1), unchanged (bar 2), -1003, +1004, +1005.
    EXPECT_EQ(Value(r, "OBV"), "1006");
    EXPECT_EQ(Value(r, "AD"), "-");
    EXPECT_EQ(Value(r, "ADOSC(3,10)"), "-");
    // The last five volumes, zero included, average 1002.8, which "%.0f" prints as 1003.
    EXPECT_EQ(Value(r, "VOL_MA5"), FormatC("%.0f", (0.0 + 1002 + 1003 + 1004 + 1005) / 5.0));
    // Six bars are too few for a 20-bar volume average.
    EXPECT_EQ(Value(r, "VOL_MA20"), "-");
    EXPECT_EQ(Value(r, "最新成交量"), "1005");
    EXPECT_EQ(Value(r, "最新成交额"), "1256250");

    // Missing volumes in the last two bars turn OBV, the five-bar volume average and the latest
    // volume into "-".
    series.bars[4].v = kNoValue;
    series.bars[5].v = kNoValue;
    const IndicatorTableResult missing = Build(series, kCategoryVolume);
    EXPECT_EQ(Value(missing, "OBV"), "-");
    EXPECT_EQ(Value(missing, "VOL_MA5"), "-");
    EXPECT_EQ(Value(missing, "最新成交量"), "-");
}

TEST(IndicatorTable, StatisticsRowsForUnmatchedCategories) {
    // Any category text that does not match exactly falls back to these statistics rows, including
    // an empty string, a trailing space, and other letter case.
    const KeyList statisticsKeys = WithHeader(
        {"AVGPRICE", "MEDPRICE", "TYPPRICE", "WCLPRICE", "SAREXT", "MIN20", "MAX20", "MINMAX20", "MININDEX20",
         "MAXINDEX20", "MINMAXINDEX20", "MIDPOINT20", "MIDPRICE20", "SUM20", "LINEARREG20", "LINEARREG_SLOPE20",
         "LINEARREG_ANGLE20", "LINEARREG_INTERCEPT20", "TSF20", "CORREL20", "BETA20", "HT_DCPERIOD",
         "HT_DCPHASE", "HT_PHASOR", "HT_SINE", "HT_TRENDMODE", "样本条数"});
    // The first and the tenth close are equal and lowest: the earlier one is the minimum's index.
    std::vector<double> closes(20, 12.0);
    // Two equal lows of 9 at indices 0 and 9, and two equal highs of 15 at indices 14 and 15, test
    // which index wins a tie.
    closes[0] = 9.0;
    closes[9] = 9.0;
    closes[14] = 15.0;
    closes[15] = 15.0;
    for (const std::string category : {"统计", "", "趋势 ", "volume", "TREND"}) {
        SCOPED_TRACE(category);
        const IndicatorTableResult r = Build(Bars(closes), category);
        EXPECT_EQ(Keys(r), statisticsKeys);
        EXPECT_EQ(Value(r, "指标分类"), category);
        EXPECT_EQ(Value(r, "MININDEX20"), "0");
        // The maximum's index is also the earlier of the two tied bars.
        EXPECT_EQ(Value(r, "MAXINDEX20"), "14");
        EXPECT_EQ(Value(r, "MINMAXINDEX20"), "MIN=0 MAX=14");
        EXPECT_EQ(Value(r, "MINMAX20"), "MIN=9.0000 MAX=15.0000");
        EXPECT_EQ(Value(r, "MIN20"), "9.0000");
        EXPECT_EQ(Value(r, "MIDPOINT20"), "12.0000");
        EXPECT_EQ(Value(r, "MIDPRICE20"), "12.0000");  // (15.5 + 8.5) / 2
        // 16 × 12 + 2 × 9 + 2 × 15 = 240.
        EXPECT_EQ(Value(r, "SUM20"), "240.0000");
        EXPECT_EQ(Value(r, "AVGPRICE"), "11.9750");   // (11.9 + 12.5 + 11.5 + 12) / 4
        // The weighted close (h + l + 2c) / 4 for the last bar is (12.5 + 11.5 + 24) / 4 = 12.
        EXPECT_EQ(Value(r, "WCLPRICE"), "12.0000");
        for (const char* key : {"SAREXT", "LINEARREG20", "LINEARREG_SLOPE20", "TSF20", "CORREL20", "BETA20",
                                "HT_DCPERIOD", "HT_PHASOR", "HT_SINE", "HT_TRENDMODE"}) {
            EXPECT_EQ(Value(r, key), "-") << key;
        }
        EXPECT_EQ(Value(r, "样本条数"), "20");
    }
    // With 19 bars the 20-bar rows stay in the table with "-" values; they are not dropped.
    const IndicatorTableResult nineteen = Build(Bars(std::vector<double>(19, 3.0)), "");
    for (const char* key : {"MIN20", "MAX20", "MINMAX20", "MININDEX20", "MAXINDEX20", "MINMAXINDEX20", "MIDPOINT20",
                            "MIDPRICE20", "SUM20"}) {
        EXPECT_EQ(Value(nineteen, key), "-") << key;
    }
    // The median price (h + l) / 2 = (3.5 + 2.5) / 2 = 3.
    EXPECT_EQ(Value(nineteen, "MEDPRICE"), "3.0000");
    EXPECT_EQ(Value(nineteen, "样本条数"), "19");
}

TEST(IndicatorTable, NumberRowsSkipNaN) {
    ResultRows rows;
    // A kNoValue number adds no row at all, unlike the "-" shown by the momentum and statistics
    // tables.
    AddNumberRow(rows, "a", kNoValue, "%.2f");
    AddNumberRow(rows, "b", 2.345, "%.2f%%");
    AddNumberRow(rows, "c", -0.5, "%.0f");
    // An empty text value is still added as a row.
    AddResultRow(rows, "d", "");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, "b");
    EXPECT_EQ(rows[0].value, "2.35%");  // 2.345 is stored a little above
    // printf rounds -0.5 to the even integer and keeps the sign, which gives "-0".
    EXPECT_EQ(rows[1].value, "-0");
    EXPECT_EQ(rows[2].key, "d");
}

}  // namespace
