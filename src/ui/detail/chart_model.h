#pragma once
// What the detail chart holds and says, apart from its window: the bars, the nineteen series, the
// selected bar and the display choices; the readouts of the selected bar; and the geometry of the
// painted chart (areas, bar centres, value ranges). Pure, so tests read it without a window.
#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "ui/detail/chart_series.h"

struct ChartState {
    std::vector<MinuteKline> bars;
    ChartSeriesSet series;
    int32_t selectedBar = -1;
    bool minute = false;
    double previousClose = 0.0;
    bool showMa = true;
    bool drawData = false;
    int32_t mainIndicator = 0;  // 0 moving averages, 1 Bollinger band
    int32_t subIndicator = 0;   // 0 volume, 1 MACD, 2 RSI, 3 KDJ, 4 amount
    std::string title;          // UTF-8
    std::string status;         // UTF-8
};

// Value of series s at bar i when it exists and is finite.
bool SeriesValue(const ChartState& state, int s, int32_t i, double& out);

// "%.*f".
std::string FormatFixed(double value, int decimals);
// 亿 from 1e8, 万 from 1e4, else a whole number.
std::string FormatAmount(double value);
// The lower area's axis form: "Y" from 1e8, "W" from 1e4, else a whole number.
std::string FormatAxisAmount(double value);

// Full sentence of the selected bar; the status text when nothing is selected.
std::string DescribeSelectedBar(const ChartState& state);
// Compact line: "分时点已定位" on a minute chart, the bar's prices and change on a K-line chart.
std::string DescribeSelectedBarBrief(const ChartState& state);

// The date label of a bar's time text on the time axis of a K-line chart titled so.
std::string AxisDateLabel(const std::string& title, const std::string& timeText);

// Rectangles in pixels; right = x + w - 1, bottom = y + h - 1.
struct ChartRect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w - 1; }
    int bottom() const { return y + h - 1; }
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
struct ChartLayout {
    ChartRect price;  // P
    ChartRect lower;  // V
};
// The two areas for a client rectangle; dip converts a DIP length into pixels.
template <class Dip>
ChartLayout ComputeChartLayout(const ChartRect& client, bool hasBars, Dip dip) {
    ChartRect r{client.x + dip(12), client.y + dip(10), client.w - 2 * dip(12), client.h - 2 * dip(10)};
    if (hasBars) {
        r.y += dip(26);
        r.h -= dip(54);
        r.w -= dip(46);
        if (r.h < dip(140)) r.h = dip(140);
    } else {
        r.y += dip(28);
        r.h -= dip(46);
        r.w -= dip(44);
        if (r.h < dip(180)) r.h = dip(180);
    }
    ChartLayout layout;
    layout.price = {r.x, r.y, r.w, r.h * 7 / 10};
    layout.lower.x = r.x;
    layout.lower.w = r.w;
    layout.lower.y = layout.price.bottom() + dip(8);
    layout.lower.h = r.bottom() - layout.lower.y;
    return layout;
}

// Centre x of bar i of n across the area.
int BarCentreX(const ChartRect& area, int32_t i, int32_t n);
// y of a value on [min, max] in the area.
int ValueToY(const ChartRect& area, double value, double min, double max);
// The bar under window x (clamped to the bars); -1 without bars or area width.
int32_t BarIndexAtX(const ChartRect& area, int x, int32_t n);

struct ChartRanges {
    double priceMin = 0, priceMax = 1;
    double volumeMax = 1, amountMax = 1;
    double subMin = -1, subMax = 1;
};
ChartRanges ComputeChartRanges(const ChartState& state);
// The minute chart's average-price line: running amount over running volume, else the close.
std::vector<double> AveragePriceLine(const std::vector<MinuteKline>& bars);
