#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/close_ma_series.h"
#include "analysis/moving_average_report.h"

namespace {

using Bars = std::vector<MinuteKline>;
using KeyList = std::vector<std::string>;

MinuteKline Bar(const std::string& day, double open, double high, double low, double close, double volume = 100) {
    MinuteKline bar;
    bar.day = day;
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    bar.volume = volume;
    bar.amount = volume * close;
    return bar;
}

// Daily bars on consecutive calendar days from 2024-01-01; the high `above` and the low `below` the close.
Bars FromCloses(const std::vector<double>& closes, double above = 0.5, double below = 0.5) {
    Bars bars;
    for (size_t i = 0; i < closes.size(); ++i) {
        const int day = static_cast<int>(i);
        const std::string date = FormatC("2024-%02d-%02d", 1 + day / 28, 1 + day % 28);
        bars.push_back(Bar(date, closes[i], closes[i] + above, closes[i] - below, closes[i]));
    }
    return bars;
}

ResultRows Report(const Bars& bars, const std::string& period = "d", int32_t hint = 20, bool isIndex = false,
                  const std::string& error = "") {
    return BuildMovingAverageReportRows(period, hint, isIndex, bars, error,
                                        [](const std::string& e) { return "映射:" + e; });
}

KeyList Keys(const ResultRows& rows) {
    KeyList keys;
    for (const ResultRow& row : rows) keys.push_back(row.key);
    return keys;
}

std::string Value(const ResultRows& rows, const std::string& key) {
    for (const ResultRow& row : rows) {
        if (row.key == key) return row.value;
    }
    return "<absent>";
}

bool Has(const ResultRows& rows, const std::string& key) {
    return Value(rows, key) != "<absent>";
}

TEST(MovingAverageReport, ErrorAndNoBars) {
    const ResultRows failed = Report(FromCloses({1, 2, 3}), "d", 20, false, "HTTP 500");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].key, "获取失败");
    EXPECT_EQ(failed[0].value, "映射:HTTP 500");

    const ResultRows empty = Report({});
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].key, "暂无数据");
    EXPECT_EQ(empty[0].value, "");

    // Weekly grouping that can read no day keeps no bar.
    const ResultRows unreadable = Report({Bar("yesterday", 1, 2, 0, 1), Bar("2024-02-30", 1, 2, 0, 1)}, "w");
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_EQ(unreadable[0].key, "暂无数据");
}

TEST(MovingAverageReport, TwentyFiveDailyBars) {
    std::vector<double> closes;
    for (int i = 0; i < 25; ++i) closes.push_back(10.0 + 0.1 * i);
    // Every close on its bar's high.
    const ResultRows rows = Report(FromCloses(closes, 0.0, 0.5));
    EXPECT_EQ(Keys(rows), (KeyList{"周期类型", "提示均线周期", "最新价", "周期最高价", "周期最低价", "MA5", "MA10",
                                   "MA20", "价格与均线", "均线排列", "520战法", "KDJ", "KDJ提示", "威廉指标WR",
                                   "WR提示", "老鸭头形态"}));
    EXPECT_EQ(Value(rows, "周期类型"), "日线");
    EXPECT_EQ(Value(rows, "提示均线周期"), "20");
    EXPECT_EQ(Value(rows, "最新价"), "12.40");
    EXPECT_EQ(Value(rows, "周期最高价"), "12.40");
    EXPECT_EQ(Value(rows, "周期最低价"), "9.50");
    EXPECT_EQ(Value(rows, "MA5"), "12.20");
    EXPECT_EQ(Value(rows, "价格与均线"), "日线价在20均线上方");
    EXPECT_EQ(Value(rows, "均线排列"), "多头排列");
    EXPECT_EQ(Value(rows, "520战法"), "持股观望");
    EXPECT_EQ(Value(rows, "KDJ提示"), "高位超买");
    // The close is the highest high of the last 14 bars.
    EXPECT_EQ(Value(rows, "威廉指标WR"), "0.00");
    EXPECT_EQ(Value(rows, "WR提示"), "超买区");
    EXPECT_EQ(Value(rows, "老鸭头形态"), "老鸭头未形成(样本不足)");
}

TEST(MovingAverageReport, ExactlyTwentyBarsHaveNoPreviousMa20) {
    std::vector<double> closes;
    for (int i = 0; i < 20; ++i) closes.push_back(20.0 - 0.1 * i);
    // Every close on its bar's low.
    const ResultRows rows = Report(FromCloses(closes, 0.5, 0.0));
    EXPECT_TRUE(Has(rows, "MA20"));
    EXPECT_FALSE(Has(rows, "MA30"));
    EXPECT_EQ(Value(rows, "价格与均线"), "日线价在20均线下方");
    EXPECT_EQ(Value(rows, "均线排列"), "空头排列");
    EXPECT_FALSE(Has(rows, "520战法"));
    EXPECT_FALSE(Has(rows, "均线提示"));
    EXPECT_EQ(Value(rows, "KDJ提示"), "低位超卖");
    EXPECT_EQ(Value(rows, "威廉指标WR"), "100.00");
    EXPECT_EQ(Value(rows, "WR提示"), "超卖区");
}

TEST(MovingAverageReport, FlatClosesSitOnTheirAverages) {
    const ResultRows rows = Report(FromCloses(std::vector<double>(30, 10.0)), "60", 30);
    EXPECT_EQ(Value(rows, "周期类型"), "60分钟");
    EXPECT_EQ(Value(rows, "价格与均线"), "60分钟价在30均线上方");
    EXPECT_FALSE(Has(rows, "均线提示"));  // MA30 has no previous value with 30 bars
    EXPECT_EQ(Value(rows, "均线排列"), "震荡整理");
    EXPECT_EQ(Value(rows, "520战法"), "空仓观望");
    EXPECT_EQ(Value(rows, "KDJ"), "K=50.00 D=50.00 J=50.00");
    EXPECT_FALSE(Has(rows, "KDJ提示"));
    EXPECT_EQ(Value(rows, "威廉指标WR"), "50.00");
    EXPECT_FALSE(Has(rows, "WR提示"));
    EXPECT_EQ(Value(rows, "老鸭头形态"), "老鸭头未形成");
}

TEST(MovingAverageReport, FiveTwentyRule) {
    // MA5 equal to MA20 (9.6) after MA5 was below (8.8 against 9.7): no cross, MA5 not above.
    std::vector<double> closes(25, 10.0);
    closes[19] = 4.0;
    closes[24] = 8.0;
    EXPECT_EQ(Value(Report(FromCloses(closes)), "520战法"), "空仓观望");

    // Previous MA5 equal to previous MA20, then MA5 above: up-cross; the close crosses MA20 too.
    std::vector<double> up(25, 10.0);
    up[24] = 20.0;
    const ResultRows upRows = Report(FromCloses(up));
    EXPECT_EQ(Value(upRows, "520战法"), "5上穿20，提示买入");
    EXPECT_FALSE(Has(upRows, "死叉向下"));
    EXPECT_EQ(Value(upRows, "均线提示"), "日线上穿20均线");

    std::vector<double> down(25, 10.0);
    down[24] = 5.0;
    const ResultRows downRows = Report(FromCloses(down), "w", 20, true);
    EXPECT_EQ(Value(downRows, "均线提示"), "周线下穿20均线");
    const KeyList keys = Keys(downRows);
    const auto at = std::find(keys.begin(), keys.end(), "520战法");
    ASSERT_NE(at, keys.end());
    EXPECT_EQ(Value(downRows, "520战法"), "5下穿20，提示卖出");
    ASSERT_NE(at + 1, keys.end());
    EXPECT_EQ(*(at + 1), "死叉向下");
    EXPECT_EQ(Value(downRows, "死叉向下"), "注意回落风险");
}

TEST(MovingAverageReport, HintAverageLinesFollowN) {
    std::vector<double> closes;
    for (int i = 0; i < 25; ++i) closes.push_back(10.0 + 0.1 * i);
    // No MA250 with 25 bars: neither hint line; N is still printed.
    const ResultRows rows = Report(FromCloses(closes), "d", 250);
    EXPECT_EQ(Value(rows, "提示均线周期"), "250");
    EXPECT_FALSE(Has(rows, "价格与均线"));
    EXPECT_FALSE(Has(rows, "均线提示"));
    // MA5 with a rising series: the close stays above, no cross.
    const ResultRows five = Report(FromCloses(closes), "5", 5);
    EXPECT_EQ(Value(five, "价格与均线"), "5分钟价在5均线上方");
    EXPECT_FALSE(Has(five, "均线提示"));
}

TEST(MovingAverageReport, KdjLines) {
    // Fewer than 9 bars: the start values and no hint.
    const ResultRows few = Report(FromCloses({10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(Value(few, "KDJ"), "K=50.00 D=50.00 J=50.00");
    EXPECT_FALSE(Has(few, "KDJ提示"));
    EXPECT_FALSE(Has(few, "威廉指标WR"));  // fewer than 14 bars

    // Ten bars with raw value 50, then a close at the window's high: K 66.67 crosses D 55.56 upwards.
    Bars bars;
    for (int i = 0; i < 10; ++i) bars.push_back(Bar(FormatC("2024-05-%02d", i + 1), 10, 11, 9, 10));
    Bars golden = bars;
    golden.push_back(Bar("2024-05-11", 10, 11, 10, 11));
    const ResultRows up = Report(golden);
    EXPECT_EQ(Value(up, "KDJ"), "K=66.67 D=55.56 J=88.89");
    EXPECT_EQ(Value(up, "KDJ提示"), "金叉偏强");
    EXPECT_FALSE(Has(up, "惊诧死叉提示"));

    Bars death = bars;
    death.push_back(Bar("2024-05-11", 10, 10, 9, 9));
    const ResultRows down = Report(death);
    EXPECT_EQ(Value(down, "KDJ"), "K=33.33 D=44.44 J=11.11");
    const KeyList keys = Keys(down);
    const auto at = std::find(keys.begin(), keys.end(), "KDJ提示");
    ASSERT_NE(at, keys.end());
    EXPECT_EQ(Value(down, "KDJ提示"), "死叉偏弱");
    ASSERT_NE(at + 1, keys.end());
    EXPECT_EQ(*(at + 1), "惊诧死叉提示");
    EXPECT_EQ(Value(down, "惊诧死叉提示"), "注意回落风险");
}

TEST(MovingAverageReport, WilliamsRNeedsARange) {
    // The last 14 bars share one high and low: no WR lines.
    Bars bars;
    for (int i = 0; i < 20; ++i) bars.push_back(Bar(FormatC("2024-06-%02d", i + 1), 10, 10, 10, 10));
    EXPECT_FALSE(Has(Report(bars), "威廉指标WR"));
    EXPECT_FALSE(Has(Report(bars), "WR提示"));
    // A close on the highest high reads 0 and overbought.
    bars.back() = Bar("2024-06-20", 10, 12, 10, 12);
    EXPECT_EQ(Value(Report(bars), "威廉指标WR"), "0.00");
    EXPECT_EQ(Value(Report(bars), "WR提示"), "超买区");
}

TEST(KdjState, StartValuesAndCrossesAgainstAFullScan) {
    EXPECT_EQ(ComputeKdjState(FromCloses({1, 2, 3}), 9).k, 50.0);
    const KdjState none = ComputeKdjState({}, 9);
    EXPECT_FALSE(none.goldenCross);
    EXPECT_FALSE(none.deathCross);
    EXPECT_EQ(none.j, 50.0);
    EXPECT_EQ(ComputeKdjState(FromCloses({1, 2, 3}), 0).d, 50.0);

    // One bar and window 1: the values before it are the start values 50 and 50.
    const KdjState one = ComputeKdjState({Bar("2024-01-02", 1, 2, 0, 2)}, 1);
    EXPECT_TRUE(one.goldenCross);
    EXPECT_FALSE(one.deathCross);

    // Rolling extremes of a pseudo-random walk against a scan of every (growing) window.
    Bars walk;
    unsigned state = 12345;
    double price = 20.0;
    for (int i = 0; i < 400; ++i) {
        state = state * 1103515245u + 12345u;
        price += (static_cast<int>((state >> 16) % 21) - 10) * 0.01;
        const double spread = ((state >> 8) % 5) * 0.01;
        walk.push_back(Bar("", price, price + spread, price - spread, price));
    }
    for (int32_t n : {1, 2, 9, 14, 60, 399, 400}) {
        double k = 50.0, d = 50.0, pk = k, pd = d;
        for (size_t i = 0; i < walk.size(); ++i) {
            const size_t first = i + 1 >= static_cast<size_t>(n) ? i + 1 - static_cast<size_t>(n) : 0;
            double hh = walk[first].high, ll = walk[first].low;
            for (size_t j = first; j <= i; ++j) {
                hh = std::max(hh, walk[j].high);
                ll = std::min(ll, walk[j].low);
            }
            const double rsv = hh > ll ? (walk[i].close - ll) / (hh - ll) * 100.0 : 50.0;
            pk = k;
            pd = d;
            k = k * (2.0 / 3.0) + rsv * (1.0 / 3.0);
            d = d * (2.0 / 3.0) + k * (1.0 / 3.0);
        }
        const KdjState s = ComputeKdjState(walk, n);
        EXPECT_EQ(s.k, k) << n;
        EXPECT_EQ(s.d, d) << n;
        EXPECT_EQ(s.j, 3.0 * k - 2.0 * d) << n;
        EXPECT_EQ(s.goldenCross, k > d && pd >= pk) << n;
        EXPECT_EQ(s.deathCross, d > k && pk >= pd) << n;
    }
}

TEST(CalendarGrouping, WeeksAroundNewYearUseTheCalendarYearAndIsoWeek) {
    const Bars days = {
        Bar("2020-12-31", 1, 2, 0.5, 1.5),  // Thursday, ISO week 53 of 2020
        Bar("2021-01-01", 2, 3, 1.5, 2.5),  // Friday, ISO week 53, calendar year 2021
        Bar("2021-01-04", 3, 4, 2.5, 3.5),  // Monday, week 1
        Bar("2024-12-30", 4, 5, 3.5, 4.5),  // Monday, ISO week 1 of 2025, calendar year 2024
        Bar("2024-12-31", 5, 6, 4.5, 5.5),
        Bar("2025-01-02", 6, 7, 5.5, 6.5),  // Thursday, week 1, calendar year 2025
        Bar("2025-01-03", 7, 8, 6.5, 7.5),
    };
    const Bars weeks = GroupBarsByCalendar(days, "w");
    std::vector<std::string> grouped;
    for (const MinuteKline& b : weeks) grouped.push_back(b.day);
    EXPECT_EQ(grouped, (std::vector<std::string>{"2020-12-31", "2021-01-01", "2021-01-04", "2024-12-31",
                                                 "2025-01-03"}));
    EXPECT_EQ(weeks[3].open, 4.0);
    EXPECT_EQ(weeks[3].close, 5.5);
    EXPECT_EQ(weeks[3].volume, 200.0);
}

TEST(CalendarGrouping, MonthsAndYearsMergeBarsAndSkipUnreadableDays) {
    const Bars days = {
        Bar("2023-11-30", 10, 11, 9, 10.5, 1),
        Bar("2023-12-01", 10.5, 12, 10, 11, 2),
        Bar("not a day", 99, 99, 0, 99, 1000),
        Bar("2023-12-15", 11, 13, 8, 12, 4),
        Bar("2023-13-01", 99, 99, 0, 99, 1000),
        Bar("2023-12-29 15:00:00", 12, 12.5, 11.5, 11.8, 8),
        Bar("2024-01-02", 11.8, 12, 11, 11.5, 16),
        Bar("2024-02-29", 11.5, 12, 11, 11.6, 32),
    };
    const Bars months = GroupBarsByCalendar(days, "m");
    ASSERT_EQ(months.size(), 4u);
    const MinuteKline& december = months[1];
    EXPECT_EQ(december.day, "2023-12-29 15:00:00");  // the last trading day of the month
    EXPECT_EQ(december.open, 10.5);
    EXPECT_EQ(december.high, 13.0);
    EXPECT_EQ(december.low, 8.0);
    EXPECT_EQ(december.close, 11.8);
    EXPECT_EQ(december.volume, 14.0);
    EXPECT_EQ(months[3].day, "2024-02-29");

    const Bars years = GroupBarsByCalendar(days, "y");
    ASSERT_EQ(years.size(), 2u);
    EXPECT_EQ(years[0].day, "2023-12-29 15:00:00");
    EXPECT_EQ(years[0].volume, 15.0);
    EXPECT_EQ(years[1].open, 11.8);
    EXPECT_EQ(years[1].volume, 48.0);

    // Other period codes leave the bars alone, unreadable days included.
    EXPECT_EQ(GroupBarsByCalendar(days, "d").size(), days.size());
}

TEST(CalendarGrouping, TheReportGroupsStocksButNotIndexes) {
    Bars week;
    for (int d = 8; d <= 12; ++d) week.push_back(Bar(FormatC("2024-01-%02d", d), d, d + 1, d - 1, d, 10));
    const ResultRows stock = Report(week, "w", 5, false);
    EXPECT_EQ(Value(stock, "周期类型"), "周线");
    EXPECT_FALSE(Has(stock, "MA5"));  // one weekly bar
    EXPECT_EQ(Value(stock, "最新价"), "12.00");
    EXPECT_EQ(Value(stock, "周期最低价"), "7.00");
    const ResultRows index = Report(week, "w", 5, true);
    EXPECT_EQ(Value(index, "MA5"), "10.00");  // five bars as delivered
    // Grouping applies to the calendar codes only.
    EXPECT_EQ(Value(Report(week, "d", 5, false), "MA5"), "10.00");
}

// Flat at 10 for 35 bars, then up to a first top of 11.0, down to 10.0, up to a second top of 10.6 and
// down to 10.2, which lies within 2 % of MA20 (10.34).
std::vector<double> DuckHeadCloses() {
    std::vector<double> closes(35, 10.0);
    for (double c : {10.2, 10.4, 10.6, 10.8, 11.0, 10.8, 10.6, 10.4, 10.2, 10.0, 10.2, 10.4, 10.6, 10.4, 10.2}) {
        closes.push_back(c);
    }
    return closes;
}

std::string DuckHead(const std::vector<double>& closes) {
    const Bars bars = FromCloses(closes);
    return CheckOldDuckHead(bars, ComputeCloseMaSeries(bars, 20));
}

TEST(OldDuckHead, Verdicts) {
    std::vector<double> breakout = DuckHeadCloses();
    breakout.push_back(10.5);
    breakout.push_back(10.8);
    EXPECT_EQ(DuckHead(breakout), "老鸭头成立(突破前高)");

    std::vector<double> forming = DuckHeadCloses();
    forming.push_back(10.5);
    forming.push_back(10.55);
    EXPECT_EQ(DuckHead(forming), "老鸭头成型观察");

    std::vector<double> unconfirmed = DuckHeadCloses();
    unconfirmed.push_back(10.3);
    unconfirmed.push_back(10.25);
    EXPECT_EQ(DuckHead(unconfirmed), "老鸭头未确认");

    // The second top only 0.9 % below the first is not a duck head.
    std::vector<double> shallow = DuckHeadCloses();
    shallow[47] = 10.91;
    shallow.push_back(10.5);
    shallow.push_back(10.8);
    EXPECT_EQ(DuckHead(shallow), "老鸭头未形成");

    // A second trough more than 2 % below the first is not one either.
    std::vector<double> deep = DuckHeadCloses();
    deep[48] = 9.9;
    deep[49] = 9.7;
    deep.push_back(10.5);
    deep.push_back(10.8);
    EXPECT_EQ(DuckHead(deep), "老鸭头未形成");

    std::vector<double> rising;
    for (int i = 0; i < 40; ++i) rising.push_back(10.0 + 0.1 * i);
    EXPECT_EQ(DuckHead(rising), "老鸭头未形成");
    EXPECT_EQ(DuckHead(std::vector<double>(29, 10.0)), "老鸭头未形成(样本不足)");

    // The report line carries the verdict.
    EXPECT_EQ(Value(Report(FromCloses(breakout)), "老鸭头形态"), "老鸭头成立(突破前高)");
}

TEST(OldDuckHead, TheLaterDuckHeadDecides) {
    // After the first head (tops 11.0 and 10.6), a second one: tops 10.6 and 10.4, troughs 10.2 and 10.3
    // (within 1 % of MA20 10.39). The last close 10.5 breaks the later head's top but not the earlier one's.
    std::vector<double> closes = DuckHeadCloses();
    for (double c : {10.3, 10.4, 10.3, 10.5}) closes.push_back(c);
    EXPECT_EQ(DuckHead(closes), "老鸭头成立(突破前高)");
}

TEST(OldDuckHead, OnlyTheLast120BarsAreExamined) {
    // The duck head followed by 110 bars of a flat close: its first top now lies before the window.
    std::vector<double> closes = DuckHeadCloses();
    closes.push_back(10.5);
    closes.push_back(10.8);
    EXPECT_EQ(DuckHead(closes), "老鸭头成立(突破前高)");
    std::vector<double> later = closes;
    later.insert(later.end(), 110, 10.8);
    EXPECT_EQ(DuckHead(later), "老鸭头未形成");
    // A prefix of 20 bars in front keeps it inside the last 120 bars.
    std::vector<double> prefixed(20, 10.0);
    prefixed.insert(prefixed.end(), closes.begin(), closes.end());
    EXPECT_EQ(DuckHead(prefixed), "老鸭头成立(突破前高)");
}

TEST(MovingAverageReport, PeriodLabels) {
    const std::vector<std::pair<std::string, std::string>> labels = {
        {"5", "5分钟"}, {"15", "15分钟"}, {"30", "30分钟"}, {"60", "60分钟"}, {"d", "日线"},
        {"w", "周线"},  {"m", "月线"},    {"y", "年线"},    {"", "日线"},     {"W", "日线"},
    };
    for (const auto& [code, label] : labels) EXPECT_EQ(MovingAveragePeriodLabel(code), label) << code;
}

TEST(MovingAverageReport, SingleBar) {
    const ResultRows rows = Report({Bar("2024-01-02", 9, 11, 8, 10)});
    EXPECT_EQ(Keys(rows), (KeyList{"周期类型", "提示均线周期", "最新价", "周期最高价", "周期最低价", "KDJ",
                                   "老鸭头形态"}));
    EXPECT_EQ(Value(rows, "周期最高价"), "11.00");
    EXPECT_EQ(Value(rows, "周期最低价"), "8.00");
}

TEST(CloseMaSeries, RunningMeanWithMinusOneBeforeTheWindowFills) {
    const Bars bars = FromCloses({1, 2, 3, 4});
    EXPECT_EQ(ComputeCloseMaSeries(bars, 2), (std::vector<double>{-1.0, 1.5, 2.5, 3.5}));
    EXPECT_EQ(ComputeCloseMaSeries(bars, 1), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(ComputeCloseMaSeries(bars, 4), (std::vector<double>{-1, -1, -1, 2.5}));
    EXPECT_EQ(ComputeCloseMaSeries(bars, 5), (std::vector<double>(4, -1.0)));
    EXPECT_EQ(ComputeCloseMaSeries(bars, 0), (std::vector<double>(4, -1.0)));
    EXPECT_TRUE(ComputeCloseMaSeries({}, 5).empty());
}

}  // namespace
