// The pure parts of the history and moving-average views.
#include <gtest/gtest.h>

#include "analysis/history_views.h"

namespace {

// The "msg:" prefix shows in expected strings exactly where the code under test passed an error
// through the formatter.
const ErrorMessageFormatter kFormat = [](const std::string& e) { return "msg:" + e; };

// Volume and amount default to 100 and 1000, so cases that only care about prices can leave them
// out.
MinuteKline Bar(const std::string& day, double open, double high, double low, double close, double volume = 100,
                double amount = 1000) {
    MinuteKline bar;
    bar.day = day;
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    bar.volume = volume;
    bar.amount = amount;
    return bar;
}

// 2024-03-29 12:00 China time.
constexpr std::time_t kNow = 1711684800;

TEST(HistoryViews, ChoiceCodesAndRowCount) {
    EXPECT_EQ(HistoryIndicatorKindCode("均线"), "MA");
    EXPECT_EQ(HistoryIndicatorKindCode("布林带"), "BOLL");
    EXPECT_EQ(HistoryIndicatorKindCode("KDJ 随机指标"), "KDJ");
    // A label that matches nothing falls back to "MACD"; an unknown period falls back to "d".
    EXPECT_EQ(HistoryIndicatorKindCode("other"), "MACD");
    EXPECT_EQ(HistoryPeriodCode("60分钟"), "60");
    EXPECT_EQ(HistoryPeriodCode("年线"), "y");
    EXPECT_EQ(HistoryPeriodCode("日线"), "d");
    EXPECT_EQ(HistoryPeriodCode("?"), "d");
    EXPECT_EQ(AdjustTypeCode("等比后复权"), "br");
    EXPECT_EQ(AdjustTypeCode("不复权"), "n");
    const struct {
        const char* text;
        int32_t count;
    } counts[] = {{"120", 120}, {"500", 500}, {"900", 500}, {"3", 10}, {"abc", 120}, {"", 120}, {"60x", 120}};
    for (const auto& c : counts) EXPECT_EQ(HistoryRowCount(c.text), c.count) << c.text;
}

TEST(HistoryViews, IndicatorTimesAndRows) {
    const struct {
        const char* in;
        const char* out;
    } times[] = {
        {"2024-01-05 09:35:00", "2024年01月05日 09:35:00"},
        {"2024-01-05 09:35", "2024年01月05日 09:35"},
        {"2024-01-05", "2024年01月05日"},
        {"20240105", "2024年01月05日"},
        {"09:35", "09:35"},
    };
    for (const auto& t : times) EXPECT_EQ(FormatIndicatorTime(t.in), t.out) << t.in;

    HistoryMacdEntry newer{.t = "2024-01-05", .diff = 0.1, .dea = 0, .macd = -0.25, .ema12 = 0, .ema26 = 0,
                           .has_diff = true, .has_dea = false, .has_macd = true, .has_ema12 = false, .has_ema26 = false};
    HistoryMacdEntry older = newer;
    older.t = "2024-01-04";
    older.has_dea = true;
    older.dea = 1.23456;
    // Entries come newest first and rows come out oldest first; values print with three decimals,
    // 1.23456 as 1.235, and a field whose has_ flag is false prints as "-".
    EXPECT_EQ(FormatHistoryMacdRows({newer, older}, "", kFormat),
              (std::vector<std::string>{"2024年01月04日，DIFF 0.100，DEA 1.235，MACD -0.250",
                                        "2024年01月05日，DIFF 0.100，DEA -，MACD -0.250"}));
    EXPECT_EQ(FormatHistoryKdjRows({}, "", kFormat), std::vector<std::string>{"暂无数据"});
    // An error replaces the rows with one "错误：" line carrying the formatter's text.
    EXPECT_EQ(FormatHistoryBollRows({}, "Request failed", kFormat), std::vector<std::string>{"错误：msg:Request failed"});
}

TEST(HistoryViews, TickConversionAndFiveMinutePairs) {
    TickEntry tick;
    tick.t = "2024-01-05T09:35:00";
    tick.o = 1;
    tick.c = 2;
    // A "T" separator becomes a space for minute bars; day bars keep only the date, even at
    // midnight.
    EXPECT_EQ(TicksToMinuteBars({tick})[0].day, "2024-01-05 09:35:00");
    EXPECT_EQ(TicksToDayBars({tick})[0].day, "2024-01-05");
    tick.t = "2024-01-05 00:00:00";
    EXPECT_EQ(TicksToDayBars({tick})[0].day, "2024-01-05");

    // Nine bars of one day: four pairs and a single bar; a pair takes the second bar's time.
    std::vector<MinuteKline> day;
    for (int i = 0; i < 9; ++i) {
        // Times step by five minutes from 09:35; opens 10+i, highs 11+i, lows 9+i, closes 10.5+i,
        // volumes 100+i.
        day.push_back(Bar(FormatC("2024-03-29 09:%02d", 35 + 5 * i), 10 + i, 11 + i, 9 + i, 10.5 + i, 100 + i, 1000));
    }
    // A pair takes the first bar's open, the higher high, the lower low, the second bar's close
    // and the summed volume and amount: bars 0 and 1 give 10, 12, 9, 11.5, 201 and 2000. The ninth
    // bar stays alone.
    const auto paired = PairFiveMinuteBars(day);
    ASSERT_EQ(paired.size(), 5u);
    EXPECT_EQ(paired[0].day, "2024-03-29 09:40");
    EXPECT_DOUBLE_EQ(paired[0].open, 10);
    EXPECT_DOUBLE_EQ(paired[0].high, 12);
    EXPECT_DOUBLE_EQ(paired[0].low, 9);
    EXPECT_DOUBLE_EQ(paired[0].close, 11.5);
    EXPECT_DOUBLE_EQ(paired[0].volume, 201);
    EXPECT_DOUBLE_EQ(paired[0].amount, 2000);
    EXPECT_EQ(paired[4].day, day[8].day);

    // A history starting in the middle of a day: the last bar of one day never joins the first of the next.
    const struct {
        std::vector<MinuteKline> bars;
        std::vector<std::string> days;
    } cases[] = {
        {{Bar("2024-03-28 15:00", 1, 1, 1, 1), Bar("2024-03-29 09:35", 2, 2, 2, 2), Bar("2024-03-29 09:40", 3, 3, 3, 3)},
         {"2024-03-28 15:00", "2024-03-29 09:40"}},
        {{Bar("2024-03-28 14:55", 1, 1, 1, 1), Bar("2024-03-28 15:00", 2, 2, 2, 2), Bar("2024-03-29 09:35", 3, 3, 3, 3)},
         {"2024-03-28 15:00", "2024-03-29 09:35"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> days;
        for (const MinuteKline& bar : PairFiveMinuteBars(c.bars)) days.push_back(bar.day);
        EXPECT_EQ(days, c.days);
    }
}

TEST(HistoryViews, AdjustmentWordsAndRequests) {
    // 不复权 asks the chart service for the plain bars ("n"), never the empty word.
    EXPECT_EQ(ChartAdjustWord(0), "n");
    EXPECT_EQ(ChartAdjustWord(1), "qfq");
    EXPECT_EQ(ChartAdjustWord(2), "hfq");
    // A value outside 0..2 falls back to "qfq".
    EXPECT_EQ(ChartAdjustWord(-1), "qfq");

    // Days pass through and default to 250 when empty; count is four times the days within
    // 60..1200 (5 gives 60, 250 gives 1000, 300 and 600 give 1200); start lies twice the count in
    // days before 2024-03-29, so 1000 goes back 2000 days to 2018-10-07. An index always asks for
    // "n".
    const struct {
        const char* days;
        int adjust;
        bool index;
        int32_t clampedDays, count;
        const char* word;
        const char* start;
    } stats[] = {
        {"5", 1, false, 5, 60, "qfq", "2023-11-30"},
        {"300", 0, false, 300, 1200, "n", "2017-09-02"},
        {"600", 2, false, 600, 1200, "hfq", "2017-09-02"},
        {"", 1, false, 250, 1000, "qfq", "2018-10-07"},
        {"5", 1, true, 5, 60, "n", "2023-11-30"},
    };
    for (const auto& s : stats) {
        const HistoryMaStatsRequest r = MakeHistoryMaStatsRequest(s.days, s.adjust, s.index, kNow);
        EXPECT_EQ(r.days, s.clampedDays) << s.days;
        EXPECT_EQ(r.count, s.count) << s.days;
        EXPECT_EQ(r.adjust, s.word) << s.days;
        EXPECT_EQ(r.end, "2024-03-29");
        EXPECT_EQ(r.start, s.start) << s.days;
    }

    // Period 0 is "5", 4 "d", 5 "w", 7 "y", and -1 falls back to "d"; hint indexes 0, 2, 3, 6 give
    // 5, 20, 30, 250 and 9 falls back to 20; daysBack is 250 for "5", 750 for "d" and 1600 for "w"
    // and "y".
    const struct {
        int period, hint, adjust;
        const char* code;
        int32_t n, daysBack;
        const char* word;
    } mas[] = {
        {0, 2, 0, "5", 20, 250, "n"},  {4, 0, 0, "d", 5, 750, "n"},   {5, 6, 1, "w", 250, 1600, "qfq"},
        {7, 3, 2, "y", 30, 1600, "hfq"}, {-1, 9, 1, "d", 20, 750, "qfq"},
    };
    for (const auto& m : mas) {
        const MovingAverageRequest r = MakeMovingAverageRequest(m.period, m.hint, m.adjust, kNow);
        EXPECT_EQ(r.period, m.code);
        EXPECT_EQ(r.hint, m.n);
        EXPECT_EQ(r.daysBack, m.daysBack);
        EXPECT_EQ(r.adjust, m.word);
        EXPECT_EQ(r.end, "2024-03-29");
    }
    // 750 days before 2024-03-29 is 2022-03-10.
    EXPECT_EQ(MakeMovingAverageRequest(4, 2, 0, kNow).start, "2022-03-10");
    EXPECT_EQ(DigitsOnly("2024-03-29"), "20240329");
}

TEST(HistoryViews, MovingAverageStatistics) {
    // Prefixing "D" shows where the day formatter was applied.
    const auto day = [](const std::string& d) { return "D" + d; };
    const std::vector<MinuteKline> bars = {Bar("2024-01-02", 0, 10, 5, 8), Bar("2024-01-03", 8, 12, 7, 11, 1234.6),
                                           Bar("2024-01-04", 11, 11.5, 9, 9.9)};
    const HistoryMaStatsReport report = BuildHistoryMaStats(bars, "", 120, 0.5, kFormat, day);
    EXPECT_EQ(report.status, "统计完成");
    EXPECT_FALSE(report.warning);
    ASSERT_EQ(report.lines.size(), 3u);
    // The first line is measured against its own open; a reference of 0 gives +0.00%.
    EXPECT_EQ(report.lines[0], "D2024-01-02，开盘: 0.000，收盘: 8.000，涨跌%: +0.00%，最高: 10.000，最低: 5.000，成交量: 100");
    // The second line is measured against the previous close, (11 − 8) / 8 = +37.50%, and the
    // volume 1234.6 rounds to 1235.
    EXPECT_EQ(report.lines[1], "D2024-01-03，开盘: 8.000，收盘: 11.000，涨跌%: +37.50%，最高: 12.000，最低: 7.000，成交量: 1235");
    // Range high 12 and low 5 over all bars; level 0.5 gives 5 + 0.5 × (12 − 5) = 8.5; "最新" is the
    // last close.
    EXPECT_EQ(report.boxText, "120日统计\n区间高点: 12.000，低点: 5.000\n黄金分割位: 0.500 -> 8.500\n最新: 9.900");
    // A window of 2 keeps only the last two bars.
    EXPECT_EQ(BuildHistoryMaStats(bars, "", 2, 0.618, kFormat, day).lines.size(), 2u);

    // With an error the box carries the formatted error; empty input without one says "接口返回为空"; a
    // single bar is too few. Each failure sets warning and leaves no lines.
    const struct {
        std::vector<MinuteKline> bars;
        const char* error;
        int32_t days;
        const char* status;
        const char* box;
    } failures[] = {
        {{}, "Request failed", 5, "接口错误", "拉取失败: msg:Request failed"},
        {{}, "", 5, "无数据", "接口返回为空"},
        {{Bar("2024-01-02", 1, 1, 1, 1)}, "", 5, "数据不足", "数据不足，无法统计"},
    };
    for (const auto& f : failures) {
        const HistoryMaStatsReport r = BuildHistoryMaStats(f.bars, f.error, f.days, 0.618, kFormat, day);
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.boxText, f.box);
        EXPECT_TRUE(r.warning);
        EXPECT_TRUE(r.lines.empty());
    }
}

TEST(HistoryViews, IntradayRows) {
    std::vector<MinuteKline> bars;
    // Six bars of 03-29, closes 10 to 15 and volumes 1000 to 1005, after one bar of the previous
    // day.
    for (int i = 0; i < 6; ++i) bars.push_back(Bar(FormatC("2024-03-29 09:%02d:00", 35 + 5 * i), 10.5, 11, 10, 10 + i, 1000 + i));
    bars.insert(bars.begin(), Bar("2024-03-28 15:00:00", 1, 1, 1, 1));
    const ResultRows today = BuildIntradayMaRows(bars, "", 5, true, false, false, "2024-03-29", kFormat);
    // Four header rows, then six bar rows; the 03-28 bar is left out by the 仅当日 flag.
    ASSERT_EQ(today.size(), 4u + 6u);
    EXPECT_EQ(today[0].value, "5分钟");
    EXPECT_EQ(today[1].value, "仅当日");
    EXPECT_EQ(today[2].value, "6");
    EXPECT_EQ(today[4].key, "1");
    // Row keys count from 1; the first bar has fewer than five bars up to it, so both averages
    // print "-".
    EXPECT_EQ(today[4].value, "时间:2024年03月29日09时35分00秒,开盘价:10.500,最高价:11.000,最低价:10.000,收盘价:10.000,"
                              "成交量:1000,5周期均价:-,5周期均量:-");
    // Row 8 is the fifth bar: closes 10..14 average 12.000 and volumes 1000..1004 average 1002.
    EXPECT_NE(today[8].value.find(",5周期均价:12.000,5周期均量:1002"), std::string::npos) << today[8].value;

    // An index takes the day of its last bar; all bars listed for 全部; Hong Kong shows the amount.
    EXPECT_EQ(BuildIntradayMaRows(bars, "", 5, true, false, true, "2024-04-01", kFormat).size(), 10u);
    // Not limited to one day, all seven bars are listed under a column header row that includes
    // 成交额, and the amount prints with two decimals.
    const ResultRows all = BuildIntradayMaRows(bars, "", 10, false, true, false, "2024-04-01", kFormat);
    EXPECT_EQ(all[2].value, "7");
    EXPECT_EQ(all[3].value, "时间,开盘价,最高价,最低价,收盘价,成交量,成交额");
    EXPECT_NE(all[4].value.find(",成交额:1000.00"), std::string::npos);
    EXPECT_EQ(all[4].value.find("5周期"), std::string::npos);
    // A date with no bars gives the "当日无分时K线" row; no bars at all leave only "暂无数据", and an error
    // shows "获取失败" with the formatted text.
    EXPECT_EQ(BuildIntradayMaRows(bars, "", 5, true, false, false, "2024-04-01", kFormat),
              (ResultRows{{"暂无数据", "当日无分时K线"}}));
    EXPECT_EQ(BuildIntradayMaRows({}, "", 5, false, false, false, "2024-04-01", kFormat), (ResultRows{{"暂无数据", ""}}));
    EXPECT_EQ(BuildIntradayMaRows({}, "bad", 5, false, false, false, "", kFormat), (ResultRows{{"获取失败", "msg:bad"}}));
    // A bare date gets a zero time; a bare time is left as it is.
    EXPECT_EQ(FormatIntradayTime("2024-01-05"), "2024年01月05日00时00分00秒");
    EXPECT_EQ(FormatIntradayTime("09:35"), "09:35");
}

}  // namespace
