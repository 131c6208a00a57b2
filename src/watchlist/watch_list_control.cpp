#include "watchlist/watch_list_control.h"

#include <memory>

#include <wx/dc.h>
#include <wx/settings.h>

#include "app/text_helpers.h"
#include "speech/accessible_naming.h"

WatchListControl::WatchListControl(wxWindow* parent, wxWindowID id)
    : wxVListBox(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME | wxWANTS_CHARS | wxLB_SINGLE) {
    SetName(wxString::FromUTF8("自选股"));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMargins(0, 0);
    SetBackgroundColour(wxColour(242, 245, 249));
    SetWindowAccessible(this, std::make_unique<WatchListAccessible>(this));
    Bind(wxEVT_LEFT_DOWN, &WatchListControl::OnMouseDown, this);
    Bind(wxEVT_RIGHT_DOWN, &WatchListControl::OnMouseDown, this);
    Bind(wxEVT_LEFT_DCLICK, &WatchListControl::OnLeftDClick, this);
    Bind(wxEVT_MOTION, &WatchListControl::OnMouseMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &WatchListControl::OnLeaveWindow, this);
    Bind(wxEVT_KEY_DOWN, &WatchListControl::OnKeyDown, this);
}

WatchListControl::~WatchListControl() { SetWindowAccessible(this, nullptr); }

void WatchListControl::RefreshRows() {
    SetItemCount(rows.size());
    RefreshAll();
}

void WatchListControl::SetRows(std::vector<WatchListRow> newRows) {
    rows = std::move(newRows);
    if (GetSelection() >= static_cast<int>(rows.size())) SetSelection(rows.empty() ? wxNOT_FOUND : 0);
    RefreshRows();
}

wxString WatchListControl::GetRowAccessibleText(int index) const {
    if (index < 0 || index >= static_cast<int>(rows.size())) return wxString();
    return RowAccessibleText(rows[static_cast<size_t>(index)]);
}

void WatchListControl::SelectRow(int index, bool announceIfSame) {
    SelectListRow(this, index, announceIfSame, [this] { UpdateSelectedRowAccessibleText(); });
}

void WatchListControl::NotifyWatchSelection() {
    NotifyListSelection(this, [this] { UpdateSelectedRowAccessibleText(); });
}

void WatchListControl::UpdateSelectedRowAccessibleText() {
    // The rows' accessible texts are written by the code that fills the list; nothing to rebuild here.
}

// Plain row drawing: the row's text, and its detail lines when details are shown. The watch list's
// own quote-row drawing replaces this.
void WatchListControl::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
    if (n >= rows.size()) return;
    const WatchListRow& row = rows[n];
    const bool selected = IsSelected(n);
    dc.SetTextForeground(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : GetForegroundColour());
    dc.SetFont(GetFont());
    wxString text = Utf8ToWx(row.text.empty() ? row.name : row.text);
    const int pad = FromDIP(8);
    int y = rect.y + FromDIP(4);
    dc.DrawText(text, rect.x + pad, y);
    if (detailsVisible) {
        int lineHeight = dc.GetCharHeight();
        for (const std::string* line : {&row.detail_line1, &row.detail_line2}) {
            if (line->empty()) continue;
            y += lineHeight;
            dc.DrawText(Utf8ToWx(*line), rect.x + pad, y);
        }
    }
}

wxCoord WatchListControl::OnMeasureItem(size_t n) const {
    int lines = 1;
    if (detailsVisible && n < rows.size()) {
        lines += rows[n].detail_line1.empty() ? 0 : 1;
        lines += rows[n].detail_line2.empty() ? 0 : 1;
    }
    return lines * GetCharHeight() + FromDIP(8);
}

void WatchListControl::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const {
    wxColour fill = IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : GetBackgroundColour();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(rect);
}

void WatchListControl::OnMouseDown(wxMouseEvent& event) {
    SetFocus();
    int row = VirtualHitTest(event.GetPosition().y);
    if (row != wxNOT_FOUND) SelectRow(row, false);
    event.Skip(event.GetEventType() == wxEVT_RIGHT_DOWN);
}

void WatchListControl::OnLeftDClick(wxMouseEvent& event) { event.Skip(); }

void WatchListControl::OnMouseMotion(wxMouseEvent& event) {
    hoverRow = VirtualHitTest(event.GetPosition().y);
    event.Skip();
}

void WatchListControl::OnLeaveWindow(wxMouseEvent& event) {
    hoverRow = -1;
    event.Skip();
}

void WatchListControl::OnKeyDown(wxKeyEvent& event) {
    // Moving with the arrow, page and Home/End keys goes through SelectRow so the row is announced.
    const int count = static_cast<int>(rows.size());
    if (count == 0 || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    int current = GetSelection();
    int target = current;
    const int page = std::max(1, static_cast<int>(GetVisibleRowsEnd() - GetVisibleRowsBegin()) - 1);
    switch (event.GetKeyCode()) {
        case WXK_UP: target = current <= 0 ? 0 : current - 1; break;
        case WXK_DOWN: target = current < 0 ? 0 : std::min(count - 1, current + 1); break;
        case WXK_HOME: target = 0; break;
        case WXK_END: target = count - 1; break;
        case WXK_PAGEUP: target = std::max(0, current - page); break;
        case WXK_PAGEDOWN: target = std::min(count - 1, (current < 0 ? 0 : current) + page); break;
        default: event.Skip(); return;
    }
    SelectRow(target, false);
}
