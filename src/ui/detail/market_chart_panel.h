#pragma once
// The chart of the quote detail view: a dark painted panel holding the bars and the nineteen indicator
// series of one chart, with a selected bar that the Left and Right keys and the pointer move. It
// computes no indicator itself (the loader hands them in) and fetches nothing. GUI thread only.
#include <functional>

#include <wx/font.h>
#include <wx/panel.h>

#include "ui/detail/chart_model.h"

class wxDC;

class MarketChartPanel : public wxPanel {
public:
    explicit MarketChartPanel(wxWindow* parent);
    ~MarketChartPanel() override;

    // Bars, series, selection and display choices; owners write the display fields and Refresh.
    ChartState chart;

    // Called with the full and the compact readout whenever the selection, the data, the status text
    // or an indicator choice changed; byUser is true only for a key press or a click.
    std::function<void(const wxString& full, const wxString& brief, bool byUser)> onSelection;
    // Called with the full readout on Space, Enter or keypad Enter.
    std::function<void(const wxString& full)> onActivate;

    // Replaces bars and series; keeps the selected index while it is still valid, else the last bar.
    void SetChartData(const std::vector<MinuteKline>& bars, const ChartSeriesSet& series);
    void NotifyChartSelection() { NotifyChartSelection(false); }
    void SelectBarAtX(int x) { SelectBarAtX(x, false); }
    wxString DescribeSelectedBar() const;
    wxString DescribeSelectedBarBrief() const;
    // The price area of the last painting with bars; pointer hit-testing uses it.
    const ChartRect& plotRect() const { return plot; }

protected:
    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnChartCharHook(wxKeyEvent& event);
    virtual void OnChartLeftDown(wxMouseEvent& event);
    virtual void OnChartMouseMotion(wxMouseEvent& event);

private:
    void NotifyChartSelection(bool byUser);
    void SelectBarAtX(int x, bool byUser);
    void MoveSelection(int delta);
    void OnChartMouseSkip(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);

    ChartRect plot;
};

// Paints the chart into any device context: the client rectangle, the state, the window that converts
// DIP lengths and gives the base font. Returns the price area when bars were drawn (empty otherwise).
ChartRect PaintMarketChart(wxDC& dc, const wxRect& client, const ChartState& state, const wxWindow& dipSource);
// One series as a polyline through its bars' centres on [min, max]; non-finite values break the line.
// Only the first n values are drawn.
void DrawSeriesLine(wxDC& dc, const ChartRect& area, const std::vector<double>& series, int32_t n, double min,
                    double max, const wxColour& colour);
