// The detail chart's indicator series and bar grouping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/close_ma_series.h"
#include "ui/detail/chart_series.h"

namespace {

// Builds one bar per close: open and close equal the close, high one above, low one below, volume
// 100 and amount 1000. Volume and amount averages are therefore constant, and every bar has a
// range of 2.
std::vector<MinuteKline> Closes(const std::vector<double>& closes) {
    std::vector<MinuteKline> bars;
    for (double c : closes) bars.push_back(MinuteKline{"", c, c + 1, c - 1, c, 100, 1000});
    return bars;
}

// A daily bar whose amount is ten times its volume, so the default volume 10 gives an amount of
// 100.
MinuteKline Day(const std::string& day, double open, double high, double low, double close, double volume = 10) {
    return MinuteKline{day, open, high, low, close, volume, volume * 10};
}

// An SMA with period 2 over {1,2,3,4} gives NaN, 1.5, 2.5, 3.5, because the first period-1 entries
// are NaN. A period longer than the series, or a period of zero, leaves every entry NaN.
TEST(ChartSeries, MovingAverages) {
    const auto bars = Closes({1, 2, 3, 4});
    const auto ma2 = SimpleMovingAverage(bars, 2);
    EXPECT_TRUE(std::isnan(ma2[0]));
    EXPECT_DOUBLE_EQ(ma2[1], 1.5);
    EXPECT_DOUBLE_EQ(ma2[3], 3.5);
    for (double v : SimpleMovingAverage(bars, 5)) EXPECT_TRUE(std::isnan(v));
    for (double v : SimpleMovingAverage(bars, 0)) EXPECT_TRUE(std::isnan(v));
    const auto ma1 = VolumeMovingAverage(bars, 1);
    EXPECT_DOUBLE_EQ(ma1[2], 100);
    EXPECT_DOUBLE_EQ(AmountMovingAverage(bars, 4)[3], 1000);
    // The shared close average differs only in its warm-up mark.
    const auto shared = ComputeCloseMaSeries(bars, 3);
    const auto ours = SimpleMovingAverage(bars, 3);
    // With period 3 the first two entries are warm-up: the shared series marks them -1.0 and this
    // one NaN. From index 2 on both hold the same mean, for example (1+2+3)/3 = 2.
    for (size_t i = 0; i < bars.size(); ++i) {
        if (i < 2) {
            EXPECT_EQ(shared[i], -1.0);
            EXPECT_TRUE(std::isnan(ours[i]));
        } else {
            EXPECT_DOUBLE_EQ(shared[i], ours[i]);
        }
    }
}

TEST(ChartSeries, Bollinger) {
    // Nineteen bars cannot fill a 20-bar window, so the middle line a stays NaN throughout. With
    // twenty equal closes the deviation is 0, so the middle, upper b and lower c lines all sit at
    // 5.
    for (double v : ComputeBollSeries(Closes(std::vector<double>(19, 5)), 20, 2).a) EXPECT_TRUE(std::isnan(v));
    const auto flat = ComputeBollSeries(Closes(std::vector<double>(20, 5)), 20, 2);
    EXPECT_DOUBLE_EQ(flat.a[19], 5);
    EXPECT_DOUBLE_EQ(flat.b[19], 5);
    EXPECT_DOUBLE_EQ(flat.c[19], 5);
    // For closes 1 and 3 the mean is 2 and the population deviation is sqrt(((1-2)^2+(3-2)^2)/2) =
    // 1, so the bands are 2 ± 2·1.
    const auto two = ComputeBollSeries(Closes({1, 3}), 2, 2);
    EXPECT_DOUBLE_EQ(two.a[1], 2);
    EXPECT_DOUBLE_EQ(two.b[1], 4);  // population deviation 1, times 2
    EXPECT_DOUBLE_EQ(two.c[1], 0);
    // A sliding window over a longer series: the warm-up of all three lines is empty, and every later
    // value matches the mean and population deviation of its own window.
    std::vector<double> closes;
    // i*7 % 11 steps through 0, 7, 3, 10, 6, ..., so the closes rise and fall between 10 and 15
    // and every 5-bar window has a spread.
    for (int i = 0; i < 30; ++i) closes.push_back(10 + (i * 7 % 11) * 0.5);
    const auto slid = ComputeBollSeries(Closes(closes), 5, 2);
    for (size_t i = 0; i < closes.size(); ++i) {
        // Period 5 leaves indices 0 to 3 without a full window.
        if (i < 4) {
            EXPECT_TRUE(std::isnan(slid.a[i]) && std::isnan(slid.b[i]) && std::isnan(slid.c[i])) << i;
            continue;
        }
        // Each window is recomputed from scratch, so any drift in the sliding implementation
        // beyond 1e-9 shows up.
        double mean = 0, variance = 0;
        for (size_t j = i - 4; j <= i; ++j) mean += closes[j] / 5;
        for (size_t j = i - 4; j <= i; ++j) variance += (closes[j] - mean) * (closes[j] - mean) / 5;
        EXPECT_NEAR(slid.a[i], mean, 1e-9) << i;
        EXPECT_NEAR(slid.b[i], mean + 2 * std::sqrt(variance), 1e-9) << i;
        EXPECT_NEAR(slid.c[i], mean - 2 * std::sqrt(variance), 1e-9) << i;
    }
}

TEST(ChartSeries, Macd) {
    // A single bar gives DIF, DEA and histogram of 0, because both EMAs start at the first close.
    const auto one = ComputeMacdSeries(Closes({10}));
    EXPECT_EQ(one.a[0], 0);
    EXPECT_EQ(one.b[0], 0);
    EXPECT_EQ(one.c[0], 0);
    const auto two = ComputeMacdSeries(Closes({10, 12}));
    // Both EMAs are seeded with 10 and move toward 12 by 2/13 and 2/27 of the gap. DEA starts at
    // the first DIF of 0 and moves 2/10 of the way to the new DIF, hence the factor 0.2. The
    // histogram is twice DIF minus DEA.
    const double ema12 = 10 + 2 * 2.0 / 13, ema26 = 10 + 2 * 2.0 / 27;
    EXPECT_NEAR(two.a[1], ema12 - ema26, 1e-12);
    EXPECT_NEAR(two.b[1], (ema12 - ema26) * 0.2, 1e-12);
    EXPECT_NEAR(two.c[1], 2 * (two.a[1] - two.b[1]), 1e-12);
}

TEST(ChartSeries, Rsi) {
    // With period 6 the first six values are NaN. Seven rising closes give six gains and no loss,
    // which reads 100.
    const auto short6 = ComputeRsiSeries(Closes({1, 2, 3, 4, 5, 6, 7}), 6);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(std::isnan(short6[i]));
    EXPECT_DOUBLE_EQ(short6[6], 100);
    // Flat closes have neither gains nor losses and still read 100. Three closes give only two
    // changes, too few for period 3, so every value is NaN.
    EXPECT_DOUBLE_EQ(ComputeRsiSeries(Closes(std::vector<double>(8, 3)), 6)[7], 100);
    for (double v : ComputeRsiSeries(Closes({1, 2, 3}), 3)) EXPECT_TRUE(std::isnan(v));
    // Gains 1, losses 1 over n = 2 then one more loss of 1: Wilder smoothing.
    const auto mixed = ComputeRsiSeries(Closes({1, 2, 1, 0}), 2);
    // The changes +1 and -1 give an average gain of 0.5 and an average loss of 0.5, so RSI is 50.
    // The next change, -1, smooths them to gain (0.5·1+0)/2 = 0.25 and loss (0.5·1+1)/2 = 0.75, so
    // RSI is 25.
    EXPECT_DOUBLE_EQ(mixed[2], 50);
    EXPECT_NEAR(mixed[3], 100 - 100 / (1 + 0.25 / 0.75), 1e-12);
}

TEST(ChartSeries, KdjMatchesAWindowScan) {
    const auto flat = ComputeKdjSeries(Closes(std::vector<double>(12, 4)), 9);
    // Highs and lows of a flat close still differ (close ± 1): RSV is 50.
    EXPECT_DOUBLE_EQ(flat.a[11], 50);
    std::vector<MinuteKline> bars;
    for (int i = 0; i < 40; ++i) {
        // A sine plus a slow trend, with high and low widened by varying amounts, so the highest
        // high and lowest low of a window come from different bars.
        const double c = 10 + std::sin(i * 0.7) * 3 + i * 0.1;
        bars.push_back(MinuteKline{"", c, c + 1 + (i % 3), c - 1 - (i % 4), c, 1, 1});
    }
    const auto kdj = ComputeKdjSeries(bars, 9);
    // K and D both start at 50 before the first bar.
    double k = 50, d = 50;
    for (size_t i = 0; i < bars.size(); ++i) {
        double hh = bars[i].high, ll = bars[i].low;
        // The window covers the last nine bars and is clipped at bar 0 during the first eight.
        for (size_t j = i >= 8 ? i - 8 : 0; j <= i; ++j) {
            hh = std::max(hh, bars[j].high);
            ll = std::min(ll, bars[j].low);
        }
        // A window with no range gives an RSV of 50 instead of dividing by zero.
        const double rsv = ll >= hh ? 50 : (bars[i].close - ll) / (hh - ll) * 100;
        // K and D each take a third of the new value, and J = 3K - 2D.
        k = (2 * k + rsv) / 3;
        d = (2 * d + k) / 3;
        EXPECT_NEAR(kdj.a[i], k, 1e-9);
        EXPECT_NEAR(kdj.b[i], d, 1e-9);
        EXPECT_NEAR(kdj.c[i], 3 * k - 2 * d, 1e-9);
    }
}

TEST(ChartSeries, YearWeekAndMonthBars) {
    std::vector<MinuteKline> days;
    // Day d of January 2024 has open 10+d, high 20+d, low 5+d, close 11+d, volume 10 and amount
    // 100.
    for (int d = 1; d <= 30; ++d) {
        char text[16];
        std::snprintf(text, sizeof text, "2024-01-%02d", d);
        days.push_back(Day(text, 10 + d, 20 + d, 5 + d, 11 + d));
    }
    const auto years = AggregateYearBars(days);
    ASSERT_EQ(years.size(), 1u);
    EXPECT_EQ(years[0].day, "2024");
    // The year bar takes the open of 1 January (11) and the close of day 30 (41). Its high is 50,
    // its low is 6, and volume and amount are the sums 30·10 and 30·100.
    EXPECT_EQ(years[0].open, 11);
    EXPECT_EQ(years[0].close, 41);
    EXPECT_EQ(years[0].high, 50);
    EXPECT_EQ(years[0].low, 6);
    EXPECT_EQ(years[0].volume, 300);
    EXPECT_EQ(years[0].amount, 3000);
    // A day string that does not parse as a date yields no year bar.
    EXPECT_TRUE(AggregateYearBars({Day("24", 1, 1, 1, 1)}).empty());

    // ISO weeks: 2024-12-30 (Monday) belongs to week 1 of 2025, 2021-01-03 (Sunday) to week 53 of 2020.
    EXPECT_EQ(IsoWeekKey(2024, 12, 30), 202501);
    EXPECT_EQ(IsoWeekKey(2021, 1, 3), 202053);
    // Week keys are year·100 + week, so 10 May 2024 falls in ISO week 19.
    EXPECT_EQ(IsoWeekKey(2024, 5, 10), 202419);
    const auto weeks = AggregateWeekBars({Day("2024-12-27", 1, 5, 1, 2), Day("2024-12-30", 2, 6, 2, 3),
                                          Day("2024-12-31", 3, 9, 1, 4), Day("2025-01-03", 4, 5, 0.5, 5),
                                          Day("2025-01-06", 5, 5, 5, 5)});
    // 27 December is alone in week 52 of 2024. 30 December to 3 January share week 1 of 2025 and
    // are labelled by their last day. 6 January starts week 2.
    ASSERT_EQ(weeks.size(), 3u);
    EXPECT_EQ(weeks[0].day, "2024-12-27");
    EXPECT_EQ(weeks[1].day, "2025-01-03");
    // The open comes from the first day and the close from the last. High and low span all three
    // days, and volume is 3·10.
    EXPECT_EQ(weeks[1].open, 2);
    EXPECT_EQ(weeks[1].close, 5);
    EXPECT_EQ(weeks[1].high, 9);
    EXPECT_EQ(weeks[1].low, 0.5);
    EXPECT_EQ(weeks[1].volume, 30);
    const auto months = AggregateMonthBars({Day("2024-01-31", 1, 2, 1, 2), Day("2024-02-01", 2, 3, 2, 3),
                                            Day("2024-02-29", 3, 4, 3, 4), Day("bad", 9, 9, 9, 9)});
    // The "bad" day is dropped, leaving January and February. February is labelled by its last day
    // and runs from the open of the 1st to the close of the 29th.
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[1].day, "2024-02-29");
    EXPECT_EQ(months[1].open, 2);
    EXPECT_EQ(months[1].close, 4);
}

TEST(ChartSeries, TickEntriesBecomeBars) {
    // The seventh field becomes the bar's amount, and the time string is kept whole as its day.
    const auto bars = TickEntriesToBars({TickEntry{"2024-05-10 09:35", 1, 2, 0.5, 1.5, 100, 150, 0.3, 0}});
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].day, "2024-05-10 09:35");
    EXPECT_EQ(bars[0].high, 2);
    EXPECT_EQ(bars[0].amount, 150);
}

}  // namespace
