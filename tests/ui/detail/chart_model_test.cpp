// Readouts and geometry of the detail chart, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ui/detail/chart_model.h"

namespace {

// NaN marks an indicator value that is not yet defined for a bar.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two daily bars. The second opens at 10.5 and closes at 10.0, and its amount of 99999 equals its
// volume. selectedBar 1 picks the second bar.
ChartState KChart() {
    ChartState s;
    s.title = "日K";
    s.bars = {MinuteKline{"2024-05-09", 10, 11, 9, 10.5, 12345, 2.5e8}, MinuteKline{"2024-05-10", 10.5, 11.5, 10, 10.0, 99999, 99999}};
    s.series = ComputeChartSeries(s.bars);
    s.selectedBar = 1;
    return s;
}

TEST(ChartModel, NumberTexts) {
    // As shown, 99999 reads 9.9999万 rounded to 10.00万, and 1e8 reads 1.00亿. 9999.4 is rounded to a
    // whole 9999, and -5e8 is written in full with no unit.
    EXPECT_EQ(FormatAmount(99999), "10.00万");
    EXPECT_EQ(FormatAmount(1e8), "1.00亿");
    EXPECT_EQ(FormatAmount(9999.4), "9999");
    EXPECT_EQ(FormatAmount(-5e8), "-500000000");
    // Axis amounts use the letters Y and W instead: 2.5e8 gives 2.50Y, and 12345 gives 1.23W with
    // two decimals.
    EXPECT_EQ(FormatAxisAmount(2.5e8), "2.50Y");
    EXPECT_EQ(FormatAxisAmount(12345), "1.23W");
    EXPECT_EQ(FormatFixed(1.23456, 3), "1.235");
}

TEST(ChartModel, ReadoutsOfAKLineBar) {
    ChartState s = KChart();
    s.series[kSeriesMa5] = {kNaN, 10.25};
    // The brief line compares with the previous bar's close: (10.0 − 10.5) / 10.5 = −4.76%. Volume
    // 99999 reads 10.00万.
    EXPECT_EQ(DescribeSelectedBar(s), "日K 2024-05-10，开 10.500，高 11.500，低 10.000，收 10.000，MA5 10.250，成交量 99999");
    EXPECT_EQ(DescribeSelectedBarBrief(s),
              "2024-05-10  开 10.500  高 11.500  低 10.000  收 10.000  涨跌 -0.500  涨跌幅 -4.76%  量 10.00万");
    // subIndicator 4 shows bar 0's amount of 2.5e8 in place of its volume. The cleared title drops
    // the leading title text.
    s.subIndicator = 4;
    s.selectedBar = 0;
    s.title.clear();
    EXPECT_EQ(DescribeSelectedBar(s).rfind("2024-05-09，开 10.000", 0), 0u);
    EXPECT_NE(DescribeSelectedBar(s).find("，成交额 2.50亿"), std::string::npos);
    // The first bar compares with its own open.
    EXPECT_NE(DescribeSelectedBarBrief(s).find("涨跌 +0.500  涨跌幅 +5.00%  额 2.50亿"), std::string::npos);
    s.subIndicator = 2;  // RSI6 still warming up: the line ends after the volume
    // Compares the tail of the brief text, so the line must end with bar 0's volume of 12345 read
    // as 1.23万.
    EXPECT_EQ(DescribeSelectedBarBrief(s).substr(DescribeSelectedBarBrief(s).size() - std::string("量 1.23万").size()),
              "量 1.23万");
    s.subIndicator = 3;
    EXPECT_NE(DescribeSelectedBarBrief(s).find("  KDJ "), std::string::npos);
    // mainIndicator 1 puts the Bollinger middle line where MA5 was in the long readout.
    s.mainIndicator = 1;
    s.series[kSeriesBollMid] = {9.5, kNaN};
    EXPECT_NE(DescribeSelectedBar(s).find("，BOLL中轨 9.500，成交量"), std::string::npos);
    s.subIndicator = 1;
    EXPECT_NE(DescribeSelectedBar(s).find("，DIFF 0.000，DEA 0.000，MACD 0.000"), std::string::npos);
}

TEST(ChartModel, ReadoutsOfAMinuteChartAndNoBars) {
    ChartState s;
    s.minute = true;
    s.title = "分时";
    s.previousClose = 10;
    s.bars = {MinuteKline{"09:31", 10, 10, 10, 10.2, 100, 1020}};
    s.series[kSeriesMa5] = {10.1};
    s.selectedBar = 0;
    // A minute bar reads price and previous close instead of open, high, low and close. Its brief
    // text is only a fixed notice.
    EXPECT_EQ(DescribeSelectedBar(s), "分时 09:31，价格 10.200，昨收 10.000，MA5 10.100，成交量 100");
    EXPECT_EQ(DescribeSelectedBarBrief(s), "分时点已定位");
    // With no bars, both readouts fall back to the status text.
    ChartState empty;
    empty.status = "分时图获取失败";
    EXPECT_EQ(DescribeSelectedBar(empty), "分时图获取失败");
    EXPECT_EQ(DescribeSelectedBarBrief(empty), "分时图获取失败");
}

TEST(ChartModel, AxisLabels) {
    EXPECT_EQ(AxisDateLabel("年K", "2024"), "2024");
    EXPECT_EQ(AxisDateLabel("月K", "2024-05-31"), "2024-05");
    EXPECT_EQ(AxisDateLabel("周K", "2024-05-10"), "05-10");
    EXPECT_EQ(AxisDateLabel("日K", "2024-05-10"), "2024-05-10");
    EXPECT_EQ(AxisDateLabel("周K", "05-10"), "05-10");
}

TEST(ChartModel, Geometry) {
    // Area x=100, y=50, w=320, h=200. Four bars get 80-wide slots centred at 100+40=140 and
    // 100+3·80+40=380, and one bar centres at 260. Value 0 maps to the bottom edge 250 and 10 to
    // the top 50.
    const ChartRect area{100, 50, 320, 200};
    EXPECT_EQ(BarCentreX(area, 0, 4), 140);
    EXPECT_EQ(BarCentreX(area, 3, 4), 380);
    EXPECT_EQ(BarCentreX(area, 0, 1), 260);
    EXPECT_EQ(ValueToY(area, 0, 0, 10), 250);
    EXPECT_EQ(ValueToY(area, 10, 0, 10), 50);
    // An x outside the area clamps to the first or last bar, and with no bars the index is -1. 181
    // falls in the second slot, 180 to 260.
    EXPECT_EQ(BarIndexAtX(area, 99, 4), 0);
    EXPECT_EQ(BarIndexAtX(area, 181, 4), 1);
    EXPECT_EQ(BarIndexAtX(area, 1000, 4), 3);
    EXPECT_EQ(BarIndexAtX(area, 150, 0), -1);
    // The scale function is the identity, so margins read directly: 12 at the left, 36 at the top
    // and 24+46 off the width. The price pane takes 7/10 of the height left after 20 and 54.
    const auto layout = ComputeChartLayout(ChartRect{0, 0, 800, 600}, true, [](int v) { return v; });
    EXPECT_EQ(layout.price.x, 12);
    EXPECT_EQ(layout.price.y, 36);
    EXPECT_EQ(layout.price.w, 800 - 24 - 46);
    EXPECT_EQ(layout.price.h, (600 - 20 - 54) * 7 / 10);
    EXPECT_EQ(layout.lower.y, layout.price.bottom() + 8);
    EXPECT_EQ(layout.lower.bottom(), 36 + (600 - 20 - 54) - 1 - 1);
}

TEST(ChartModel, Ranges) {
    // A flat bar at 5 widens the price range to 5–6 so it has a nonzero span. Zero volume gives a
    // maximum of 1, and the empty sub pane spans -1 to 1.
    ChartState flat;
    flat.bars = {MinuteKline{"d", 5, 5, 5, 5, 0, 0}};
    ChartRanges r = ComputeChartRanges(flat);
    EXPECT_EQ(r.priceMin, 5);
    EXPECT_EQ(r.priceMax, 6);
    EXPECT_EQ(r.volumeMax, 1);
    EXPECT_EQ(r.subMin, -1);
    EXPECT_EQ(r.subMax, 1);
    ChartState rsi = KChart();
    // The RSI pane starts at 0 and reaches the largest value, 120 here.
    rsi.subIndicator = 2;
    rsi.series[kSeriesRsi6] = {30, 120};
    r = ComputeChartRanges(rsi);
    EXPECT_EQ(r.subMin, 0);
    EXPECT_EQ(r.subMax, 120);
    ChartState minute;
    minute.minute = true;
    // A minute chart's price range takes in the previous close, so 10 and 20 give 10–20. The
    // average price line is amount 12 over volume 1, which is 12.
    minute.previousClose = 20;
    minute.bars = {MinuteKline{"t", 10, 10, 10, 10, 1, 12}};
    r = ComputeChartRanges(minute);
    EXPECT_EQ(r.priceMin, 10);
    EXPECT_EQ(r.priceMax, 20);
    EXPECT_EQ(AveragePriceLine(minute.bars)[0], 12);
}

}  // namespace
