// Rows of the pattern and strategy views for one bar answer, and the reading of their fields.
#include <gtest/gtest.h>

#include "analysis/signal_tables.h"

namespace {

// The formatter marks every error text with "msg:", so a result can show that a transport error
// went through it.
const ErrorMessageFormatter kFormat = [](const std::string& e) { return "msg:" + e; };

// The fields are open, high, low and close of one bar.
struct Ohlc {
    double o, h, l, c;
};

// Bars are dated by position from day 01, and the volume rises by 1 per bar from the given base.
// Days are not capped, so a 40-bar series ends on "2024-03-40".
BarSeries Series(const std::vector<Ohlc>& bars, double volume = 1000.0) {
    BarSeries series;
    for (size_t i = 0; i < bars.size(); ++i) {
        TickEntry bar;
        bar.t = FormatC("2024-03-%02zu", i + 1);
        bar.o = bars[i].o;
        bar.h = bars[i].h;
        bar.l = bars[i].l;
        bar.c = bars[i].c;
        bar.v = volume + static_cast<double>(i);
        series.bars.push_back(bar);
    }
    return series;
}

// Returns the value of the first row with the key, or "<missing>", so an absent row can be
// compared like any other value.
std::string Value(const ResultRows& rows, const std::string& key) {
    for (const ResultRow& row : rows) {
        if (row.key == key) return row.value;
    }
    return "<missing>";
}

// A leading integer is read after skipping spaces, with an optional sign, stopping at the first
// non-digit. Input with no digits, or a value too large for int32, returns the fallback (80 here).
// Doubles are read the same way.
TEST(SignalTables, LeadingNumbers) {
    const struct {
        const char* text;
        int32_t value;
    } ints[] = {{"abc", 80}, {"", 80}, {"85abc", 85}, {"  90", 90}, {"-5", -5}, {"99999999999", 80}, {"10d", 10}};
    for (const auto& c : ints) EXPECT_EQ(ParseLeadingInt(c.text, 80), c.value) << c.text;
    EXPECT_DOUBLE_EQ(ParseLeadingDouble("25.56", 30), 25.56);
    EXPECT_DOUBLE_EQ(ParseLeadingDouble("x", 30), 30);
    EXPECT_DOUBLE_EQ(ParseLeadingDouble("70abc", 30), 70);

    const struct {
        const char* period;
        int32_t value;
    } periods[] = {{"1", 5}, {"0", 5}, {"-3", 5}, {"abc", 5}, {"2", 2}, {"10d", 10}};
    // A short period below 2 or unreadable falls back to 5, while "10d" reads as 10.
    for (const auto& c : periods) EXPECT_EQ(ParseStrategyParams("30", "70", c.period).shortPeriod, c.value) << c.period;
}

TEST(SignalTables, PatternRows) {
    IndicatorEngine engine;
    PatternAnalyzer analyzer(&engine);
    // Three bars: the newest a doji (open = close) inside a wide range, highs and lows both higher.
    const BarSeries doji = Series({{10, 10.5, 9.5, 10.2}, {10.2, 10.6, 9.8, 10.0}, {10.1, 11.0, 9.9, 10.1}});
    // The doji is rated 100 with a bullish lean. Minimum strengths of 80 and 85 keep it and 101
    // drops it; direction codes 0 and 1 keep it, 2 drops it. Whenever nothing passes, the
    // no-result verdict replaces the Pattern1 row.
    const struct {
        int32_t strength;
        int32_t direction;
        const char* pattern1;
        const char* verdict;
    } cases[] = {
        {80, 0, "十字星 偏多 (100)", "<missing>"},
        {85, 1, "十字星 偏多 (100)", "<missing>"},
        {101, 0, "<missing>", "当前筛选条件下无结果"},
        {0, 2, "<missing>", "当前筛选条件下无结果"},
    };
    for (const auto& c : cases) {
        const ResultRows rows = BuildCandlePatternRows(analyzer, doji, "", c.strength, c.direction, kFormat);
        EXPECT_EQ(Value(rows, "Pattern1"), c.pattern1) << c.strength << "/" << c.direction;
        EXPECT_EQ(Value(rows, "形态识别"), c.verdict) << c.strength << "/" << c.direction;
        // A close equal to the open is still given the "阳线" direction.
        EXPECT_EQ(Value(rows, "方向"), "阳线");
        EXPECT_EQ(Value(rows, "结构判定"), "高低点抬升");
        EXPECT_EQ(Value(rows, "实体占比"), "0.00%");
    }
    // A single bar produces only the insufficient-samples hint.
    EXPECT_EQ(BuildCandlePatternRows(analyzer, Series({{1, 2, 0.5, 1.5}}), "", 80, 0, kFormat),
              (ResultRows{{"提示", "样本不足"}}));
    // Both highs are 2, so the highs do not rise, and the structure is the sideways one. The close
    // of 1.0 below the open of 1.5 gives the other direction, and no pattern is found.
    const ResultRows two = BuildCandlePatternRows(analyzer, Series({{1, 2, 0.5, 1.5}, {1.5, 2, 0.4, 1.0}}), "", 80, 0, kFormat);
    EXPECT_EQ(Value(two, "结构判定"), "震荡结构");  // equal highs
    EXPECT_EQ(Value(two, "方向"), "阴线");
    EXPECT_EQ(Value(two, "形态识别"), "未识别到显著形态");
    // A non-empty error produces only one error row, with the formatted message; the bars are not
    // read.
    EXPECT_EQ(BuildCandlePatternRows(analyzer, BarSeries{}, "Request failed", 80, 0, kFormat),
              (ResultRows{{"错误", "msg:Request failed"}}));
}

TEST(SignalTables, StrategyRows) {
    IndicatorEngine engine;
    SignalAnalyzer analyzer(&engine);
    // A steady rise with rising volume: every measure is bullish except RSI, which is overbought.
    std::vector<Ohlc> rising;
    // Forty bars rise by 0.1 each, closing at 10.1 through 14.0. With no down close the RSI is
    // 100, and the volumes rise too.
    for (int i = 0; i < 40; ++i) rising.push_back({10.0 + i * 0.1, 10.2 + i * 0.1, 9.9 + i * 0.1, 10.1 + i * 0.1});
    BarSeries series = Series(rising);
    // The parameters are the low threshold, the high threshold and the short MA period. The header
    // row always comes first and prints the thresholds with one decimal.
    const ResultRows rows = BuildStrategySignalRows(engine, analyzer, series, "", {30, 70, 5}, kFormat);
    EXPECT_EQ(rows[0].key, "参数");
    EXPECT_EQ(rows[0].value, "RSI(30.0/70.0) MA(5/20)");
    // The signal time is the date of the last bar.
    EXPECT_EQ(Value(rows, "信号时间"), "2024-03-40");
    EXPECT_EQ(Value(rows, "均线趋势"), "偏多");
    EXPECT_EQ(Value(rows, "RSI状态"), "超买 (100.00)");
    EXPECT_EQ(Value(rows, "MACD状态"), "多头柱");
    // Summary 10 - 20 + 20 = 10 (neutral); plus 25 and 10 gives 45.
    EXPECT_EQ(Value(rows, "综合得分"), "45 (中性)");
    EXPECT_EQ(Value(rows, "策略结论"), "可重点跟踪多头机会");
    // The items are numbered in a fixed order: MA cross, RSI, MACD, MA20 and volume. Their scores
    // 25 − 20 + 20 + 10 + 10 give the total of 45.
    EXPECT_EQ(Value(rows, "评分项1"), "均线多空: 25, 短均线上穿中均线");
    EXPECT_EQ(Value(rows, "评分项2"), "RSI反转: -20, 处于超买区");
    EXPECT_EQ(Value(rows, "评分项3"), "MACD动量: 20, 柱体在零轴上方");
    EXPECT_EQ(Value(rows, "评分项4"), "MA20趋势: 10, 收盘价位于MA20上方");
    EXPECT_EQ(Value(rows, "评分项5"), "量能确认: 10, 短期放量");

    // Reversed thresholds: the row tests overbought first, the summary oversold first.
    const ResultRows reversed = BuildStrategySignalRows(engine, analyzer, series, "", {70, 30, 5}, kFormat);
    // The header prints the thresholds in the order given, without swapping them.
    EXPECT_EQ(Value(reversed, "参数"), "RSI(70.0/30.0) MA(5/20)");
    EXPECT_EQ(Value(reversed, "RSI状态"), "超买 (100.00)");

    // 19 bars: no volume item; a short period longer than the bars leaves out the average items.
    series.bars.resize(19);
    // A short period of 25 is longer than the 19 bars, so neither the MA-cross item nor the trend
    // row appears, and 19 bars leave out the volume item.
    const ResultRows short19 = BuildStrategySignalRows(engine, analyzer, series, "", {30, 70, 25}, kFormat);
    for (const ResultRow& row : short19) {
        EXPECT_EQ(row.value.find("量能确认"), std::string::npos);
        EXPECT_EQ(row.value.find("均线多空"), std::string::npos);
    }
    EXPECT_EQ(Value(short19, "均线趋势"), "<missing>");
    // An empty series with no error gives only the no-data hint, even with default parameters.
    EXPECT_EQ(BuildStrategySignalRows(engine, analyzer, BarSeries{}, "", {}, kFormat), (ResultRows{{"提示", "无数据"}}));
}

}  // namespace
