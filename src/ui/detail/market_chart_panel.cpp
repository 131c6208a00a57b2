#include "ui/detail/market_chart_panel.h"

#include <wx/dcbuffer.h>

MarketChartPanel::MarketChartPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
    SetMinSize(wxSize(-1, FromDIP(320)));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxColour(11, 18, 30));
    SetName(wxString::FromUTF8("行情图表"));
    Bind(wxEVT_PAINT, &MarketChartPanel::OnPaint, this);
    Bind(wxEVT_SIZE, &MarketChartPanel::OnSize, this);
    Bind(wxEVT_CHAR_HOOK, &MarketChartPanel::OnChartCharHook, this);
    Bind(wxEVT_LEFT_DOWN, &MarketChartPanel::OnChartLeftDown, this);
    Bind(wxEVT_MOTION, &MarketChartPanel::OnChartMouseMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &MarketChartPanel::OnChartMouseSkip, this);
    Bind(wxEVT_MOUSEWHEEL, &MarketChartPanel::OnChartMouseSkip, this);
}

// The detail view draws the chart; the shell's panel shows only its background.
void MarketChartPanel::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
}

void MarketChartPanel::OnChartCharHook(wxKeyEvent& event) { event.Skip(); }

void MarketChartPanel::OnChartLeftDown(wxMouseEvent& event) {
    SetFocus();
    event.Skip();
}

void MarketChartPanel::OnChartMouseMotion(wxMouseEvent& event) { event.Skip(); }

void MarketChartPanel::OnChartMouseSkip(wxMouseEvent& event) { event.Skip(); }

void MarketChartPanel::OnSize(wxSizeEvent& event) {
    Refresh();
    event.Skip();
}
