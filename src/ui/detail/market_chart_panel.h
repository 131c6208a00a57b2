#pragma once
// The chart panel of the quote detail view: a dark painted panel that takes the keyboard focus. The
// shell builds it; what it draws and how it answers keys and the mouse belongs to the detail view,
// which fills the handlers below.
#include <functional>

#include <wx/panel.h>

class MarketChartPanel : public wxPanel {
public:
    explicit MarketChartPanel(wxWindow* parent);
    ~MarketChartPanel() override = default;

    // Called with the current point's text when Space or Enter is pressed on the chart.
    std::function<void(const wxString&)> onActivate;
    int selectedBar = -1;

protected:
    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnChartCharHook(wxKeyEvent& event);
    virtual void OnChartLeftDown(wxMouseEvent& event);
    virtual void OnChartMouseMotion(wxMouseEvent& event);

private:
    void OnChartMouseSkip(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
};
