/*
 * Draws the quote detail chart and turns mouse and keys into a selected bar. The panel keeps a
 * ChartState in chart and the price area of the last drawn frame in plot. SetChartData, clicks,
 * hover and the arrow keys change chart.selectedBar, report the change through onSelection and
 * repaint. PaintMarketChart draws from the ChartState alone, in this order: frames and grid, then
 * either a placeholder or the bars, lower columns, axes, value labels, overlay lines, high/low
 * markers, legend and selection box. It returns the price area, so hit testing uses the geometry
 * of the last paint.
 */
#include "ui/detail/market_chart_panel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <cairo.h>

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

#include "speech/accessible.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"

namespace {

const wxColour kTitle(216, 225, 236);
const wxColour kAxis(127, 142, 159);
const wxColour kLabel(155, 169, 184);
const wxColour kFrame(42, 55, 74);
const wxColour kGrid(30, 42, 60);
const wxColour kUp(215, 59, 71);
const wxColour kDown(33, 167, 115);
const wxColour kWhite(255, 255, 255);
const wxColour kYellow(242, 205, 80);
const wxColour kPurple(161, 134, 255);
const wxColour kGreen(122, 231, 171);
const wxColour kMidday(55, 72, 96);
const wxColour kReference(78, 104, 139);
const wxColour kCrosshair(126, 199, 255);
const wxColour kBoxFill(19, 31, 49);
const wxColour kBoxText(230, 237, 244);
const wxColour kHighText(255, 219, 112);
const wxColour kWatermark(56, 73, 98);
const wxColour kStatus(160, 171, 184);

wxRect ToWx(const ChartRect& r) { return wxRect(r.x, r.y, r.w, r.h); }

// While it lives, strokes on the device context use cairo's fast antialiasing: still smooth for lines
// of 1 and 2 px, at about half the cost of the default, which keeps the overlay lines of a full chart
// within twice the painting time of its candles. The previous mode comes back afterwards.
class FastLineAntialias {
public:
    explicit FastLineAntialias(wxDC& dc) {
        wxGraphicsContext* gc = dc.GetGraphicsContext();
        // Only a cairo-backed context is switched. With another renderer or no graphics context,
        // cairo_ stays null and the destructor leaves the mode alone.
        if (!gc || gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer()) return;
        cairo_ = static_cast<cairo_t*>(gc->GetNativeContext());
        if (!cairo_) return;
        // The mode read here is restored by the destructor. Copying is deleted, so that restore
        // runs exactly once.
        previous_ = cairo_get_antialias(cairo_);
        cairo_set_antialias(cairo_, CAIRO_ANTIALIAS_FAST);
    }
    ~FastLineAntialias() {
        if (cairo_) cairo_set_antialias(cairo_, previous_);
    }
    FastLineAntialias(const FastLineAntialias&) = delete;
    FastLineAntialias& operator=(const FastLineAntialias&) = delete;

private:
    cairo_t* cairo_ = nullptr;
    cairo_antialias_t previous_ = CAIRO_ANTIALIAS_DEFAULT;
};

void FrameArea(wxDC& dc, const ChartRect& r) {
    dc.SetPen(wxPen(kFrame, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(ToWx(r));
}

void GridLines(wxDC& dc, const ChartRect& r, int parts) {
    dc.SetPen(wxPen(kGrid, 1, wxPENSTYLE_DOT));
    for (int k = 1; k < parts; ++k) {
        // Integer division spreads parts-1 lines inside the rectangle: with h=90 and parts=4 they
        // fall at y+22, y+45 and y+67.
        const int y = r.y + k * r.h / parts;
        dc.DrawLine(r.x, y, r.right(), y);
    }
}

void FramesAndGrid(wxDC& dc, const ChartLayout& layout) {
    FrameArea(dc, layout.price);
    FrameArea(dc, layout.lower);
    GridLines(dc, layout.price, 4);
    GridLines(dc, layout.lower, 3);
}

void HorizontalDash(wxDC& dc, const ChartRect& area, int y, const wxColour& colour) {
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SHORT_DASH));
    dc.DrawLine(area.x, y, area.right(), y);
}

const char* MainLegend(const ChartState& s) {
    // Follows the same switches as the overlay drawing: minute charts, showMa, and mainIndicator 1
    // for BOLL instead of MA5/MA10/MA20.
    if (s.minute) return s.showMa ? "白线:均价  黄线:分时均线  灰线:昨收" : "灰线:昨收";
    if (!s.showMa) return "K线主图";
    return s.mainIndicator == 1 ? "白线:BOLL中轨  黄线:BOLL上轨  绿线:BOLL下轨" : "白线:MA5  黄线:MA10  紫线:MA20";
}

const char* SubLegend(const ChartState& s) {
    // subIndicator 1 to 4 name MACD, RSI, KDJ and amount. Any other value gets the volume legend,
    // while the painter draws columns only for 0 and 4.
    switch (s.subIndicator) {
        case 1: return "副图:MACD  白线:DIFF  黄线:DEA";
        case 2: return "副图:RSI  白线:RSI6  黄线:RSI12  紫线:RSI24";
        case 3: return "副图:KDJ  白线:K  黄线:D  紫线:J";
        case 4: return s.showMa ? "副图:成交额  黄线:额MA5  白线:额MA10" : "副图:成交额";
        default: return s.showMa ? "副图:成交量  黄线:量MA5  白线:量MA10" : "副图:成交量";
    }
}

}  // namespace

MarketChartPanel::MarketChartPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
    // Paint background style lets wxAutoBufferedPaintDC draw every pixel; the colour matches the
    // one PaintMarketChart clears with.
    SetMinSize(wxSize(-1, FromDIP(320)));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxColour(11, 18, 30));
    SetAccessibleWindowName(this, U("行情图表"));
    // The destructor resets this accessible object to nullptr before the panel goes away.
    SetWindowAccessible(this, std::make_unique<NamedWindowAccessible>(this, U("行情图表"), wxString()));
    Bind(wxEVT_PAINT, &MarketChartPanel::OnPaint, this);
    Bind(wxEVT_SIZE, &MarketChartPanel::OnSize, this);
    Bind(wxEVT_CHAR_HOOK, &MarketChartPanel::OnChartCharHook, this);
    Bind(wxEVT_LEFT_DOWN, &MarketChartPanel::OnChartLeftDown, this);
    Bind(wxEVT_MOTION, &MarketChartPanel::OnChartMouseMotion, this);
    // Leave and wheel events are only skipped, so their default handling still runs.
    Bind(wxEVT_LEAVE_WINDOW, &MarketChartPanel::OnChartMouseSkip, this);
    Bind(wxEVT_MOUSEWHEEL, &MarketChartPanel::OnChartMouseSkip, this);
}

MarketChartPanel::~MarketChartPanel() { SetWindowAccessible(this, nullptr); }

void MarketChartPanel::SetChartData(const std::vector<MinuteKline>& bars, const ChartSeriesSet& series) {
    // A selection still inside the new bars is kept, so a refresh keeps the user's bar. Otherwise
    // it moves to the newest bar, or to -1 with no bars. Example: selected 120 with 100 new bars
    // gives 99.
    chart.bars = bars;
    chart.series = series;
    const int32_t count = static_cast<int32_t>(bars.size());
    if (count == 0) {
        chart.selectedBar = -1;
    } else if (chart.selectedBar < 0 || chart.selectedBar >= count) {
        chart.selectedBar = count - 1;
    }
    // Reported with byUser false, so the listener can tell a data change from a user move.
    NotifyChartSelection(false);
    Refresh();
}

void MarketChartPanel::NotifyChartSelection(bool byUser) {
    if (!onSelection) return;
    // Sends both the full and the brief description, built from chart by the free functions.
    onSelection(DescribeSelectedBar(), DescribeSelectedBarBrief(), byUser);
}

wxString MarketChartPanel::DescribeSelectedBar() const { return U(::DescribeSelectedBar(chart)); }
wxString MarketChartPanel::DescribeSelectedBarBrief() const { return U(::DescribeSelectedBarBrief(chart)); }

void MarketChartPanel::SelectBarAtX(int x, bool byUser) {
    // plot is the price area of the last successful paint, so the hit test matches what is on
    // screen. A negative result or the bar already selected changes nothing and notifies no one.
    const int32_t index = BarIndexAtX(plot, x, static_cast<int32_t>(chart.bars.size()));
    if (index < 0 || index == chart.selectedBar) return;
    chart.selectedBar = index;
    NotifyChartSelection(byUser);
    Refresh();
}

void MarketChartPanel::MoveSelection(int delta) {
    const int32_t target = chart.selectedBar + delta;
    // Stops at both ends rather than wrapping: Left on bar 0 or Right on the last bar is ignored
    // with no notification.
    if (target < 0 || target >= static_cast<int32_t>(chart.bars.size())) return;
    chart.selectedBar = target;
    NotifyChartSelection(true);
    Refresh();
}

void MarketChartPanel::OnChartCharHook(wxKeyEvent& event) {
    // With no bars every key is passed on.
    if (chart.bars.empty()) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
        // Space and Enter hand the full description to onActivate. These keys and the arrows are
        // consumed even when nothing moves.
        case WXK_SPACE:
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            if (onActivate) onActivate(DescribeSelectedBar());
            return;
        case WXK_LEFT: MoveSelection(-1); return;
        case WXK_RIGHT: MoveSelection(1); return;
        default: event.Skip(); return;
    }
}

void MarketChartPanel::OnChartLeftDown(wxMouseEvent& event) {
    // Taking focus lets the arrow keys work after a click. Skip leaves the event to other
    // handlers.
    SetFocus();
    SelectBarAtX(event.GetX(), true);
    event.Skip();
}

void MarketChartPanel::OnChartMouseMotion(wxMouseEvent& event) {
    // Hover selects only inside the price area and reports byUser false.
    if (plot.Contains(event.GetX(), event.GetY())) SelectBarAtX(event.GetX(), false);
    event.Skip();
}

void MarketChartPanel::OnChartMouseSkip(wxMouseEvent& event) { event.Skip(); }

void MarketChartPanel::OnSize(wxSizeEvent& event) {
    // Layout depends on the client size, so the whole panel is redrawn.
    Refresh();
    event.Skip();
}

void MarketChartPanel::OnPaint(wxPaintEvent&) {
    // When the panel is too small, has no bars or has drawData off, PaintMarketChart returns an
    // empty rectangle, and plot keeps the previous area.
    wxAutoBufferedPaintDC dc(this);
    const ChartRect drawn = PaintMarketChart(dc, GetClientRect(), chart, *this);
    if (drawn.w > 0) plot = drawn;
}

void DrawSeriesLine(wxDC& dc, const ChartRect& area, const std::vector<double>& series, int32_t n, double min,
                    double max, const wxColour& colour) {
    // At most n points are drawn even for a longer series, and BarCentreX still uses n so point k
    // sits on bar k. A flat or NaN range (min not below max) draws nothing.
    const int32_t count = std::min<int32_t>(n, static_cast<int32_t>(series.size()));
    if (count <= 0 || area.w <= 0 || area.h <= 0 || !(min < max)) return;
    // White lines are 2 px wide, every other colour 1 px.
    dc.SetPen(wxPen(colour, colour == kWhite ? 2 : 1, wxPENSTYLE_SOLID));
    const FastLineAntialias fast(dc);
    // Each point stands at its bar's centre, so the line runs through the candles it belongs to. A run
    // of finite values is stroked as one polyline.
    std::vector<wxPoint> run;
    run.reserve(static_cast<size_t>(count));
    auto flush = [&] {
        // A run needs two points, so a lone finite value between gaps leaves no mark.
        if (run.size() >= 2) dc.DrawLines(static_cast<int>(run.size()), run.data());
        run.clear();
    };
    for (int32_t k = 0; k < count; ++k) {
        const double v = series[static_cast<size_t>(k)];
        if (!std::isfinite(v)) {
            flush();
            continue;
        }
        run.emplace_back(BarCentreX(area, k, n), ValueToY(area, v, min, max));
    }
    flush();
}

ChartRect PaintMarketChart(wxDC& dc, const wxRect& clientRect, const ChartState& s, const wxWindow& win) {
    auto dip = [&win](int v) { return win.FromDIP(v); };
    dc.SetBackground(wxBrush(wxColour(11, 18, 30)));
    dc.Clear();
    const ChartRect c{clientRect.x, clientRect.y, clientRect.width, clientRect.height};
    // An empty return tells OnPaint there is nothing to hit-test.
    if (c.w <= dip(20) || c.h <= dip(20)) return {};

    const wxFont base = win.GetFont();
    wxFont bold = base;
    bold.SetNumericWeight(700);
    dc.SetFont(bold);
    dc.SetTextForeground(kTitle);
    dc.DrawText(s.title.empty() ? U("图表") : U(s.title), c.x + dip(10), c.y + dip(8));

    const int32_t n = static_cast<int32_t>(s.bars.size());
    const ChartLayout layout = ComputeChartLayout(c, n > 0, dip);
    const ChartRect& P = layout.price;
    const ChartRect& V = layout.lower;
    FramesAndGrid(dc, layout);

    // Without bars: area captions, the session's end times, dashes in place of values, a centred
    // watermark and the status line, which defaults to "图表数据恢复中".
    if (n == 0) {
        dc.SetTextForeground(kTitle);
        dc.DrawText(U("价格区"), P.x + dip(10), P.y + dip(8));
        dc.DrawText(U("成交区"), V.x + dip(10), V.y + dip(8));
        dc.SetTextForeground(kAxis);
        dc.DrawText("09:30", P.x, V.bottom() + dip(4));
        dc.DrawText("15:00", P.right() - dip(36), V.bottom() + dip(4));
        const wxSize dash = dc.GetTextExtent("--");
        dc.DrawText("--", P.right() - dash.x, P.y + dip(16) - dash.y / 2);
        dc.DrawText("--", P.right() - dash.x, P.bottom() - dip(16) - dash.y / 2);
        dc.DrawText("--", V.right() - dash.x, V.y + dip(16) - dash.y / 2);
        wxFont mark = bold;
        mark.SetPointSize(std::max(base.GetPointSize() + 4, 14));
        dc.SetFont(mark);
        dc.SetTextForeground(kWatermark);
        const wxSize markSize = dc.GetTextExtent(U("行情图表"));
        dc.DrawText(U("行情图表"), P.x + (P.w - markSize.x) / 2, P.y + (P.h - markSize.y) / 2 - dip(12));
        dc.SetFont(base);
        dc.SetTextForeground(kStatus);
        dc.DrawText(s.status.empty() ? U("图表数据恢复中") : U(s.status), P.x + dip(10), P.bottom() - dip(26));
        return {};
    }
    // With bars but drawData off, only the frames, grid, title and time axis appear.
    if (!s.drawData) {
        dc.SetTextForeground(kAxis);
        dc.DrawText("09:30", P.x, V.bottom() + dip(4));
        dc.DrawText("15:00", P.right() - dip(36), V.bottom() + dip(4));
        return {};
    }

    const ChartRanges r = ComputeChartRanges(s);
    const std::vector<double> average = s.minute ? AveragePriceLine(s.bars) : std::vector<double>();
    // Example: P.w=600 and n=100 give step 6 and a body of floor(6*0.7)=4 px for candles or
    // floor(6*0.55)=3 px for minute bars, never under 2.
    const double step = static_cast<double>(P.w) / n;
    const int body = std::max(2, static_cast<int>(std::floor(step * (s.minute ? 0.55 : 0.7))));
    auto py = [&](double v) { return ValueToY(P, v, r.priceMin, r.priceMax); };
    auto sy = [&](double v) { return ValueToY(V, v, r.subMin, r.subMax); };

    // Bars and the lower area's columns; pens and brushes are made once per painting.
    const wxPen upLine(kUp, s.minute ? 2 : 1), downLine(kDown, s.minute ? 2 : 1);
    const wxBrush upFill(kUp), downFill(kDown);
    int highBar = -1, lowBar = -1;
    for (int32_t i = 0; i < n; ++i) {
        const MinuteKline& b = s.bars[static_cast<size_t>(i)];
        // Colour compares the close with the previous bar's close, and the first bar with its own
        // open. A candle closing above its open but below yesterday's close is therefore drawn
        // green.
        const double reference = i > 0 ? s.bars[static_cast<size_t>(i) - 1].close : b.open;
        const bool down = b.close < reference;
        const wxPen& linePen = down ? downLine : upLine;
        const wxBrush& fill = down ? downFill : upFill;
        const int x = BarCentreX(P, i, n);
        if (!s.minute) {
            // The high and low markers are tracked only for K-lines. Strict comparisons keep the
            // earliest bar on ties.
            if (highBar < 0 || b.high > s.bars[static_cast<size_t>(highBar)].high) highBar = i;
            if (lowBar < 0 || b.low < s.bars[static_cast<size_t>(lowBar)].low) lowBar = i;
        }
        if (s.minute) {
            // Minute charts join consecutive closes from centre to centre, so a single bar draws
            // no price line.
            if (i > 0) {
                dc.SetPen(linePen);
                dc.DrawLine(BarCentreX(P, i - 1, n), py(s.bars[static_cast<size_t>(i) - 1].close), x, py(b.close));
            }
        } else {
            dc.SetPen(linePen);
            dc.DrawLine(x, py(b.low), x, py(b.high));
            const int top = std::min(py(b.open), py(b.close));
            // Height is at least 3 px, so a bar with open equal to close still shows.
            const int height = std::max(std::abs(py(b.close) - py(b.open)), 3);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(fill);
            dc.DrawRectangle(x - body / 2, top, body, height);
        }
        dc.SetPen(*wxTRANSPARENT_PEN);
        if (s.subIndicator == 0 || s.subIndicator == 4) {
            const double value = s.subIndicator == 0 ? b.volume : b.amount;
            const double maximum = s.subIndicator == 0 ? r.volumeMax : r.amountMax;
            // Columns scale linearly: a volume half of volumeMax with V.h=80 gives a 40 px column
            // rising from the bottom.
            const int h = static_cast<int>(std::lround(value / maximum * V.h));
            dc.SetBrush(fill);
            dc.DrawRectangle(x - body / 2, V.y + V.h - h, body, h);
        } else if (s.subIndicator == 1) {
            double m = 0;
            // A missing MACD value counts as 0 and draws a 1 px bar on the zero line.
            if (!SeriesValue(s, kSeriesMacd, i, m)) m = 0;
            const int y0 = sy(0), ym = sy(m);
            dc.SetBrush(m < 0 ? downFill : upFill);
            dc.DrawRectangle(x - body / 2, std::min(y0, ym), body, std::max(std::abs(ym - y0), 1));
        }
    }

    // Time axis.
    const int mid = P.x + P.w / 2;
    const int axisY = V.bottom() + dip(4);
    dc.SetTextForeground(kAxis);
    if (s.minute) {
        dc.DrawText("09:30", P.x, axisY);
        // "11:30" ends just left of the midline and "13:00" starts just right of it. The
        // previous-close dash appears only for a positive close.
        dc.DrawText("11:30", mid - dip(4) - dc.GetTextExtent("11:30").x, axisY);
        dc.DrawText("13:00", mid + dip(4), axisY);
        dc.DrawText("15:00", P.right() - dc.GetTextExtent("15:00").x, axisY);
        if (s.previousClose > 0) HorizontalDash(dc, P, py(s.previousClose), kAxis);
    } else {
        // Dates are taken from the first, middle (index n/2) and last bars.
        const wxString first = U(AxisDateLabel(s.title, s.bars.front().day));
        const wxString middle = U(AxisDateLabel(s.title, s.bars[static_cast<size_t>(n / 2)].day));
        const wxString last = U(AxisDateLabel(s.title, s.bars.back().day));
        dc.DrawText(first, P.x, axisY);
        dc.DrawText(middle, mid - dc.GetTextExtent(middle).x / 2, axisY);
        dc.DrawText(last, P.right() - dc.GetTextExtent(last).x, axisY);
    }

    // Value labels.
    wxFont small = base;
    small.SetPointSize(std::max(base.GetPointSize() - 1, 7));
    dc.SetFont(small);
    dc.SetTextForeground(kLabel);
    auto rightLabel = [&](const wxString& text, int line) {
        const wxSize size = dc.GetTextExtent(text);
        dc.DrawText(text, c.right() - size.x, line - size.y / 2);
    };
    // Labels sit on the price area's top, middle and bottom lines. For minute charts a percentage
    // is appended: a top of 10.5 against a previous close of 10 reads "10.500  +5.00%".
    const double priceValues[] = {r.priceMax, (r.priceMax + r.priceMin) / 2, r.priceMin};
    const int priceLines[] = {P.y, P.y + P.h / 2, P.bottom()};
    for (int k = 0; k < 3; ++k) {
        std::string text = FormatFixed(priceValues[k], 3);
        if (s.minute && s.previousClose > 0) {
            char pct[32];
            std::snprintf(pct, sizeof pct, "  %+.2f%%", (priceValues[k] - s.previousClose) / s.previousClose * 100.0);
            text += pct;
        }
        rightLabel(U(text), priceLines[k]);
    }
    if (s.subIndicator == 0 || s.subIndicator == 4) {
        const double maximum = s.subIndicator == 0 ? r.volumeMax : r.amountMax;
        // Scale labels for the lower area appear only with volume or amount columns; the indicator
        // modes show none.
        rightLabel(U(FormatAxisAmount(maximum)), V.y);
        rightLabel(U(FormatAxisAmount(maximum / 2)), V.y + V.h / 2);
        rightLabel("0", V.bottom());
    }

    // Overlay lines.
    auto line = [&](const ChartRect& area, int series, double lo, double hi, const wxColour& colour) {
        DrawSeriesLine(dc, area, s.series[static_cast<size_t>(series)], n, lo, hi, colour);
    };
    if (s.showMa) {
        if (s.minute) {
            line(P, kSeriesMa5, r.priceMin, r.priceMax, kYellow);
            // The white average-price line comes from AveragePriceLine, computed only for minute
            // charts; the dashed vertical marks the midday break at the centre.
            DrawSeriesLine(dc, P, average, n, r.priceMin, r.priceMax, kWhite);
            dc.SetPen(wxPen(kMidday, 1, wxPENSTYLE_SHORT_DASH));
            dc.DrawLine(mid, P.y, mid, V.bottom());
        } else if (s.mainIndicator == 1) {
            line(P, kSeriesBollMid, r.priceMin, r.priceMax, kWhite);
            line(P, kSeriesBollUp, r.priceMin, r.priceMax, kYellow);
            line(P, kSeriesBollLow, r.priceMin, r.priceMax, kGreen);
        } else {
            line(P, kSeriesMa5, r.priceMin, r.priceMax, kWhite);
            line(P, kSeriesMa10, r.priceMin, r.priceMax, kYellow);
            line(P, kSeriesMa20, r.priceMin, r.priceMax, kPurple);
        }
    }
    switch (s.subIndicator) {
        case 0:
            if (s.showMa) {
                line(V, kSeriesVolMa5, 0, r.volumeMax, kYellow);
                line(V, kSeriesVolMa10, 0, r.volumeMax, kWhite);
            }
            break;
        case 4:
            if (s.showMa) {
                line(V, kSeriesAmtMa5, 0, r.amountMax, kYellow);
                line(V, kSeriesAmtMa10, 0, r.amountMax, kWhite);
            }
            break;
        case 1:
            // Reference dashes: the zero line for MACD, 30 and 70 for RSI, 20 and 80 for KDJ, all
            // on the lower scale.
            HorizontalDash(dc, V, sy(0), kReference);
            line(V, kSeriesDiff, r.subMin, r.subMax, kWhite);
            line(V, kSeriesDea, r.subMin, r.subMax, kYellow);
            break;
        case 2:
            HorizontalDash(dc, V, sy(30), kReference);
            HorizontalDash(dc, V, sy(70), kReference);
            line(V, kSeriesRsi6, r.subMin, r.subMax, kWhite);
            line(V, kSeriesRsi12, r.subMin, r.subMax, kYellow);
            line(V, kSeriesRsi24, r.subMin, r.subMax, kPurple);
            break;
        case 3:
            HorizontalDash(dc, V, sy(20), kReference);
            HorizontalDash(dc, V, sy(80), kReference);
            line(V, kSeriesK, r.subMin, r.subMax, kWhite);
            line(V, kSeriesD, r.subMin, r.subMax, kYellow);
            line(V, kSeriesJ, r.subMin, r.subMax, kPurple);
            break;
        default:
            break;
    }

    // High and low markers.
    if (!s.minute && highBar >= 0 && lowBar >= 0 &&
        s.bars[static_cast<size_t>(highBar)].high > s.bars[static_cast<size_t>(lowBar)].low) {
        const MinuteKline& hb = s.bars[static_cast<size_t>(highBar)];
        const MinuteKline& lb = s.bars[static_cast<size_t>(lowBar)];
        dc.SetTextForeground(kHighText);
        dc.DrawText(U("高 " + FormatFixed(hb.high, 3)), BarCentreX(P, highBar, n) + dip(4), py(hb.high) - dip(16));
        dc.SetTextForeground(kGreen);
        dc.DrawText(U("低 " + FormatFixed(lb.low, 3)), BarCentreX(P, lowBar, n) + dip(4), py(lb.low) + dip(2));
    }

    // Legend and the readout line.
    dc.SetTextForeground(kTitle);
    // The legend starts 84 DIP from the left, to the right of the title drawn at 10 DIP.
    dc.DrawText(U(MainLegend(s)) + "  " + U(SubLegend(s)), c.x + dip(84), c.y + dip(8));
    // The readout of the selected bar runs along the bottom edge.
    dc.DrawText(U(DescribeSelectedBar(s)), c.x + dip(10), c.bottom() - dip(18));

    // Crosshair and information box of the selected bar.
    if (s.selectedBar >= 0 && s.selectedBar < n) {
        const int32_t i = s.selectedBar;
        const MinuteKline& b = s.bars[static_cast<size_t>(i)];
        const int x = BarCentreX(P, i, n);
        dc.SetPen(wxPen(kCrosshair, 1, wxPENSTYLE_DOT));
        dc.DrawLine(x, P.y, x, V.bottom());
        // Change is measured against the previous close for minute charts and against the previous
        // bar's close (or the bar's own open) for K-lines. Example: close 10.3 against 10 reads
        // "+0.300  +3.00%"; a reference of 0 or less shows zeros.
        const double reference =
            s.minute ? s.previousClose : (i > 0 ? s.bars[static_cast<size_t>(i) - 1].close : b.open);
        double change = 0, percent = 0;
        if (reference > 0) {
            change = b.close - reference;
            percent = change / reference * 100.0;
        }
        char tail[64];
        std::snprintf(tail, sizeof tail, "  涨跌 %+.3f  %+.2f%%", change, percent);
        const wxString line1 = U(b.day);
        const wxString line2 = U(std::string(s.minute ? "价 " : "收 ") + FormatFixed(b.close, 3) + tail);
        const wxSize size1 = dc.GetTextExtent(line1), size2 = dc.GetTextExtent(line2);
        const wxRect box(P.x + dip(8), P.y + dip(8), std::max(size1.x, size2.x) + dip(14), dip(14) + size1.y + size2.y);
        dc.SetPen(wxPen(kReference, 1));
        dc.SetBrush(wxBrush(kBoxFill));
        dc.DrawRectangle(box);
        dc.SetTextForeground(kBoxText);
        dc.DrawText(line1, box.x + dip(7), box.y + dip(4));
        dc.DrawText(line2, box.x + dip(7), box.y + dip(6) + size1.y);
    }
    // This becomes plot for the hit tests of later mouse events.
    return P;
}
