/*
 * Draws the watch list as an owner-drawn virtual list box over its own vector of rows, which it
 * also exposes to the screen reader. Rows are normalised on entry so each has display and
 * accessible text. A row draws as a quote card, as a detail card with a badge when details are
 * shown and it has detail lines, or as plain text, and OnMeasureItem gives the matching height.
 * RefreshRows compares measured heights with the last layout to choose between a repaint and a new
 * item count. Keys and mouse hover select rows through SelectRow, with a short guard that keeps
 * hover from taking the selection just after a key; Enter and double clicks send a list box
 * double-click event.
 */
#include "watchlist/watch_list_control.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <wx/dc.h>

#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "ui/navigation/quote_phrasing.h"

namespace {

// The key guard: for 350 ms after an arrow, Home or End key, hovering over a row does not select
// it.
constexpr int64_t kKeyGuardNs = 350'000'000;

// A steady clock is used, so changes to the wall clock never move the guard deadline.
int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const std::string kFullwidthComma = "\xEF\xBC\x8C";  // "，"

}  // namespace

// An empty text falls back to the name, and an accessible text already given is kept. Otherwise
// the accessible text is the text followed by each non-empty detail line, each preceded by
// kFullwidthComma; a row with only detail_line1 reads as text, comma, detail_line1.
WatchListRow NormaliseWatchListRow(WatchListRow row) {
    if (row.text.empty()) row.text = row.name;
    if (row.accessible_text.empty()) {
        row.accessible_text = row.text;
        if (!row.detail_line1.empty()) row.accessible_text += kFullwidthComma + row.detail_line1;
        if (!row.detail_line2.empty()) row.accessible_text += kFullwidthComma + row.detail_line2;
    }
    return row;
}

// Only the sign of trend counts: one colour above zero, one below, and grey for zero.
wxColour TrendColour(int32_t trend) {
    if (trend > 0) return wxColour(230, 57, 70);
    if (trend < 0) return wxColour(42, 157, 143);
    return wxColour(130, 136, 146);
}

WatchListControl::WatchListControl(wxWindow* parent, wxWindowID id)
    : wxVListBox(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME | wxWANTS_CHARS | wxLB_SINGLE) {
    SetName(wxString::FromUTF8("自选股"));
    // This paint style leaves the whole background to OnDrawBackground.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMargins(0, 0);
    SetBackgroundColour(wxColour(242, 245, 249));
    // The toolkit's default font and text colour, made the control's own: every paint asks for them (the paint
    // DC too), and a control without its own builds a new toolkit widget to find them each time.
    SetOwnFont(GetFont());
    SetOwnForegroundColour(GetForegroundColour());
    // The accessible object is installed here and removed again in the destructor.
    SetWindowAccessible(this, std::make_unique<WatchListAccessible>(this));
    Bind(wxEVT_LEFT_DOWN, &WatchListControl::OnMouseDown, this);
    Bind(wxEVT_RIGHT_DOWN, &WatchListControl::OnMouseDown, this);
    Bind(wxEVT_LEFT_DCLICK, &WatchListControl::OnLeftDClick, this);
    Bind(wxEVT_MOTION, &WatchListControl::OnMouseMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &WatchListControl::OnLeaveWindow, this);
    Bind(wxEVT_KEY_DOWN, &WatchListControl::OnKeyDown, this);
}

WatchListControl::~WatchListControl() { SetWindowAccessible(this, nullptr); }

void WatchListControl::AppendRow(const WatchListRow& row) {
    rows.push_back(NormaliseWatchListRow(row));
    RefreshRows();
}

// Plain text rows skip normalising and set both texts themselves.
void WatchListControl::AppendTextRow(const std::string& text) {
    WatchListRow row;
    row.text = text;
    row.accessible_text = text;
    rows.push_back(std::move(row));
    RefreshRows();
}

void WatchListControl::SetRow(unsigned index, const WatchListRow& row) {
    if (index >= rows.size()) return;
    rows[index] = NormaliseWatchListRow(row);
    // Clearing layoutKnown makes the next RefreshRows set the item count again instead of only
    // repainting.
    layoutKnown = false;  // its height may have changed
    RefreshAll();
}

void WatchListControl::ClearRows() {
    rows.clear();
    // The count goes to zero before the selection is cleared, and SetItemCount tells the screen
    // reader if rows were there.
    SetItemCount(0);
    SetSelection(wxNOT_FOUND);
    RefreshAll();
}

std::string WatchListControl::GetRowText(unsigned index) const {
    return index < rows.size() ? rows[index].text : std::string();
}

void WatchListControl::SetDetailsVisible(bool visible) {
    detailsVisible = visible;
    // Row heights depend on the flag: the toolkit measures them again.
    SetItemCount(rows.size());
    RefreshAll();
}

void WatchListControl::RefreshRows() {
    // A changed count is set directly, and layoutKnown stays false, so the next call measures and
    // records heights. With 3 rows and a fourth appended, this call sets the count to 4, the next
    // call sets it again and stores the four heights, and later calls with the same heights only
    // repaint.
    if (GetItemCount() != rows.size()) {
        SetItemCount(rows.size());
        RefreshAll();
        return;
    }
    // Rows of the number and heights already laid out only need a repaint: setting the count again sets the
    // scroll bar again, and the toolkit then lays out and draws the whole window once more.
    std::vector<wxCoord> heights;
    heights.reserve(rows.size());
    // Each row is measured with the current detailsVisible flag and its own row kind.
    for (size_t n = 0; n < rows.size(); ++n) heights.push_back(OnMeasureItem(n));
    if (layoutKnown && heights == laidOutHeights) {
        Refresh();
        return;
    }
    SetItemCount(rows.size());
    RefreshAll();
    laidOutHeights = std::move(heights);
    layoutKnown = true;
}

void WatchListControl::SetItemCount(size_t count) {
    // Every count set, including the ones in RefreshRows, drops the remembered layout.
    layoutKnown = false;
    const bool replaced = count != GetItemCount();
    wxVListBox::SetItemCount(count);
    // Rows of another count are other rows: the screen reader is told (a refresh in place is not).
    if (replaced) NotifyAccessibleEvent(kAccEventReorder, this, kAccObjIdClient, 0);
}

void WatchListControl::SetRows(std::vector<WatchListRow> newRows) {
    for (WatchListRow& row : newRows) row = NormaliseWatchListRow(std::move(row));
    // Only display texts are compared, so rows whose other fields changed under the same texts
    // count as the same.
    const bool sameTexts = std::equal(rows.begin(), rows.end(), newRows.begin(), newRows.end(),
                                      [](const WatchListRow& a, const WatchListRow& b) { return a.text == b.text; });
    rows = std::move(newRows);
    // The selection is kept by index, not by stock. When rows shift, the same index marks another
    // row, and an index past the new end is not set again.
    const int selection = GetSelection();
    RefreshRows();
    if (selection != wxNOT_FOUND && selection < static_cast<int>(rows.size())) SetSelection(selection);
    // A reorder is announced when texts differ, even if the count is unchanged; with a different
    // count, SetItemCount has already sent one as well.
    if (!sameTexts) NotifyAccessibleEvent(kAccEventReorder, this, kAccObjIdClient, 0);
}

wxString WatchListControl::GetRowAccessibleText(int index) const {
    if (index < 0 || index >= static_cast<int>(rows.size())) return wxString();
    return RowAccessibleText(rows[static_cast<size_t>(index)]);
}

// announceIfSame is handed on, and the callback refreshes the selected row's accessible text.
void WatchListControl::SelectRow(int index, bool announceIfSame) {
    SelectListRow(this, index, announceIfSame, [this] { UpdateSelectedRowAccessibleText(); });
}

void WatchListControl::NotifyWatchSelection() {
    NotifyListSelection(this, [this] { UpdateSelectedRowAccessibleText(); });
}

void WatchListControl::UpdateSelectedRowAccessibleText() {
    const int selection = GetSelection();
    if (selection < 0 || selection >= static_cast<int>(rows.size())) return;
    // The selected row's accessible text is rewritten with AppendQuotePhrase of that row and
    // stored back as UTF-8.
    WatchListRow& row = rows[static_cast<size_t>(selection)];
    row.accessible_text = AppendQuotePhrase(row).utf8_string();
}

// ---------------------------------------------------------------------------------------------
// Drawing. Every size is in DIP, each constant converted on its own.

bool WatchListControl::SetFont(const wxFont& font) {
    // Derived fonts are copies of the base font, so a new base font empties the cache.
    derivedFonts.clear();
    return wxVListBox::SetFont(font);
}

// A linear search of a small cache keyed by point size and weight. A miss copies the control's
// font, changes both values and stores the result.
const wxFont& WatchListControl::DerivedFont(int pointSize, int weight) const {
    for (const DerivedFontEntry& entry : derivedFonts) {
        if (entry.pointSize == pointSize && entry.weight == weight) return entry.font;
    }
    wxFont font = GetFont();
    font.SetPointSize(pointSize);
    font.SetNumericWeight(weight);
    derivedFonts.push_back({pointSize, weight, font});
    return derivedFonts.back().font;
}

wxCoord WatchListControl::OnMeasureItem(size_t n) const {
    // Heights in DIP: 48 for quote rows, 62 for rows with detail lines while details show, 48 for
    // other rows then, and 28 in the compact list.
    if (n < rows.size() && rows[n].is_quote_row) return FromDIP(48);
    if (detailsVisible && n < rows.size() && (!rows[n].detail_line1.empty() || !rows[n].detail_line2.empty())) {
        return FromDIP(62);
    }
    if (detailsVisible) return FromDIP(48);
    return FromDIP(28);
}

void WatchListControl::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(rect);
    if (n >= rows.size()) return;
    const bool quote = rows[n].is_quote_row != 0;
    // Plain rows in the compact list get no card, only the background fill.
    if (!quote && !detailsVisible) return;
    wxRect card = rect;
    if (quote) {
        card.Deflate(FromDIP(2), FromDIP(1));
    } else {
        card.Deflate(FromDIP(6), FromDIP(5));
    }
    wxColour border, fill;
    if (quote) {
        // Quote cards alternate: even rows are white and odd rows a light grey.
        const bool even = n % 2 == 0;
        border = even ? wxColour(232, 236, 241) : wxColour(236, 239, 243);
        fill = even ? wxColour(255, 255, 255) : wxColour(248, 249, 250);
    } else {
        border = wxColour(224, 230, 237);
        fill = wxColour(249, 251, 253);
    }
    const bool selected = IsSelected(n);
    // Selection wins over hover and gets a 2-pixel border.
    if (selected) {
        border = wxColour(66, 133, 244);
        fill = wxColour(232, 241, 255);
    } else if (static_cast<int32_t>(n) == hoverRow) {
        border = wxColour(185, 207, 241);
        fill = wxColour(241, 246, 255);
    }
    dc.SetPen(wxPen(border, selected ? 2 : 1));
    dc.SetBrush(wxBrush(fill));
    dc.DrawRoundedRectangle(card, FromDIP(quote ? 6 : 8));
}

void WatchListControl::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
    if (n >= rows.size()) return;
    const WatchListRow& row = rows[n];
    const bool selected = IsSelected(n);
    if (row.is_quote_row) {
        DrawQuoteCard(dc, rect, row, selected);
        return;
    }
    // This is the same test as OnMeasureItem, so a detail card is drawn only in a row measured for
    // one.
    if (detailsVisible && (!row.detail_line1.empty() || !row.detail_line2.empty())) {
        DrawDetailCard(dc, rect, row, selected);
        return;
    }
    const int base = GetFont().GetPointSize();
    // The point size is at least 9, with medium weight while details show and regular weight
    // otherwise.
    dc.SetFont(DerivedFont(std::max(9, base), detailsVisible ? 500 : 400));
    dc.SetTextForeground(detailsVisible && selected ? wxColour(32, 86, 178) : GetForegroundColour());
    if (detailsVisible) {
        dc.DrawText(Utf8ToWx(row.text), rect.x + FromDIP(14), rect.y + FromDIP(12));
    } else {
        dc.DrawText(Utf8ToWx(row.text), rect.x + FromDIP(6), rect.y + FromDIP(5));
    }
}

void WatchListControl::DrawQuoteCard(wxDC& dc, const wxRect& rect, const WatchListRow& row, bool selected) const {
    wxRect textRect = rect;
    textRect.Deflate(FromDIP(4), FromDIP(1));
    const int left = textRect.x + FromDIP(12);
    const int top = textRect.y + FromDIP(12);
    const int right = textRect.x + textRect.width - FromDIP(12);
    const int base = GetFont().GetPointSize();

    dc.SetFont(DerivedFont(std::max(10, base), 700));
    dc.SetTextForeground(selected ? wxColour(27, 47, 73) : wxColour(51, 58, 69));
    const wxString name = Utf8ToWx(row.name);
    dc.DrawText(name, left, top);
    // The code is placed after the name's measured width plus 8 DIP.
    const int nameWidth = dc.GetTextExtent(name).GetWidth();

    dc.SetFont(DerivedFont(std::max(8, base - 1), 500));
    dc.SetTextForeground(wxColour(120, 128, 139));
    dc.DrawText(Utf8ToWx(row.code), left + nameWidth + FromDIP(8), top + FromDIP(1));

    // Three columns of 72 DIP with 8 DIP gaps end at right. With right at 500 and a scale of 1,
    // they start at 268, 348 and 428 and end 72 later, at 340, 420 and 500.
    const int column = FromDIP(72);
    const int gap = FromDIP(8);
    DrawSignedValueText(dc, row.price_text, right - 3 * column - 2 * gap, top, row.price_trend, true);
    DrawSignedValueText(dc, row.change_text, right - 2 * column - gap, top, row.change_trend, false);
    DrawSignedValueText(dc, row.change_percent_text, right - column, top, row.change_percent_trend, true);
}

void WatchListControl::DrawSignedValueText(wxDC& dc, const std::string& text, int left, int top, int32_t trend,
                                           bool bold) const {
    const int base = GetFont().GetPointSize();
    dc.SetFont(bold ? DerivedFont(std::max(10, base), 700) : DerivedFont(std::max(9, base - 1), 500));
    dc.SetTextForeground(TrendColour(trend));
    const wxString value = Utf8ToWx(text);
    // Right-aligned in its 72-DIP column: left plus 72, minus the text width.
    dc.DrawText(value, left + FromDIP(72) - dc.GetTextExtent(value).GetWidth(), top);
}

void WatchListControl::DrawDetailCard(wxDC& dc, const wxRect& rect, const WatchListRow& row, bool selected) const {
    wxRect card = rect;
    card.Deflate(FromDIP(6), FromDIP(5));
    const int left = card.x + FromDIP(12);
    const int base = GetFont().GetPointSize();

    dc.SetFont(DerivedFont(std::max(9, base), 700));
    dc.SetTextForeground(selected ? wxColour(31, 74, 153) : wxColour(51, 58, 69));
    dc.DrawText(Utf8ToWx(row.text), left, card.y + FromDIP(7));

    dc.SetFont(DerivedFont(std::max(8, base - 1), GetFont().GetNumericWeight()));
    dc.SetTextForeground(wxColour(111, 120, 132));
    dc.DrawText(Utf8ToWx(row.detail_line1), left, card.y + FromDIP(28));

    // detail_line2, when present, is drawn as a badge at the top right of the card.
    if (row.detail_line2.empty()) return;
    dc.SetFont(DerivedFont(std::max(8, base - 1), 700));
    const wxString badgeText = Utf8ToWx(row.detail_line2);
    const wxSize extent = dc.GetTextExtent(badgeText);
    // The badge has 9 DIP of padding on each side and 2 above and below, and its right edge sits
    // 12 DIP inside the card's.
    const int badgeWidth = extent.GetWidth() + 2 * FromDIP(9);
    const int badgeHeight = extent.GetHeight() + FromDIP(4);
    const int badgeLeft = (card.x + card.width - 1) - badgeWidth - FromDIP(12);
    const int badgeTop = card.y + FromDIP(11);
    dc.SetPen(wxPen(selected ? wxColour(95, 145, 226) : wxColour(214, 223, 233), 1));
    dc.SetBrush(wxBrush(selected ? wxColour(237, 244, 255) : wxColour(244, 247, 251)));
    dc.DrawRoundedRectangle(badgeLeft, badgeTop, badgeWidth, badgeHeight, FromDIP(8));
    dc.SetTextForeground(selected ? wxColour(54, 102, 184) : wxColour(102, 112, 124));
    // The text is centred in the badge by halving the spare width and height.
    dc.DrawText(badgeText, badgeLeft + (badgeWidth - extent.GetWidth()) / 2,
                badgeTop + (badgeHeight - extent.GetHeight()) / 2);
}

// ---------------------------------------------------------------------------------------------
// Keyboard and mouse

void WatchListControl::SendActivation() {
    // Enter and double clicks share this event, so a handler of list double clicks also handles
    // activation by key. The selection index travels in the event's int.
    wxCommandEvent activated(wxEVT_LISTBOX_DCLICK, GetId());
    activated.SetEventObject(this);
    activated.SetInt(GetSelection());
    ProcessWindowEvent(activated);
}

void WatchListControl::OnMouseDown(wxMouseEvent& event) {
    // Clicking focuses the list and selects the row under the pointer without announcing it again
    // if it is already selected. Skip lets the base class handle the click too.
    SetFocus();
    const int row = VirtualHitTest(event.GetPosition().y);
    if (row != wxNOT_FOUND) SelectRow(row, false);
    event.Skip();
}

void WatchListControl::OnLeftDClick(wxMouseEvent& event) {
    SetFocus();
    const int row = VirtualHitTest(event.GetPosition().y);
    if (row != wxNOT_FOUND) {
        SelectRow(row, false);
        SendActivation();
    }
    event.Skip();
}

void WatchListControl::OnMouseMotion(wxMouseEvent& event) {
    int row = VirtualHitTest(event.GetPosition().y);
    // Positions outside the rows become -1, the no-hover value.
    if (row < 0 || row >= static_cast<int>(rows.size())) row = -1;
    if (row != hoverRow) {
        hoverRow = row;
        // A newly hovered row is selected unless a key moved the selection within the guard
        // period. The whole list is redrawn to move the hover card.
        if (row != -1 && SteadyNowNs() >= keyGuardDeadline) SelectRow(row, true);
        RefreshAll();
    }
    event.Skip();
}

void WatchListControl::OnLeaveWindow(wxMouseEvent& event) {
    // Leaving the window drops the hover highlight.
    if (hoverRow != -1) {
        hoverRow = -1;
        RefreshAll();
    }
    event.Skip();
}

void WatchListControl::OnKeyDown(wxKeyEvent& event) {
    const int count = static_cast<int>(rows.size());
    const int key = event.GetKeyCode();
    // Ctrl with Up or Down is left to the default handling.
    if ((key == WXK_UP || key == WXK_DOWN) && !event.ControlDown() && count > 0) {
        keyGuardDeadline = SteadyNowNs() + kKeyGuardNs;
        const int s = GetSelection();
        int target;
        // With no selection, the first row is chosen; otherwise the selection moves one step,
        // clamped at the ends. With 5 rows and row 4 selected, Down targets 4 again, so SelectRow
        // is told to announce it.
        if (s == wxNOT_FOUND) {
            target = 0;
        } else if (key == WXK_UP) {
            target = s > 0 ? s - 1 : s;
        } else {
            target = s + 1 < count ? s + 1 : s;
        }
        SelectRow(target, target == s);
        return;
    }
    if ((key == WXK_HOME || key == WXK_END) && count > 0) {
        keyGuardDeadline = SteadyNowNs() + kKeyGuardNs;
        // Home and End always announce, even when the row does not change.
        SelectRow(key == WXK_HOME ? 0 : count - 1, true);
        return;
    }
    // Enter activates only when a row is selected; other keys go on to the base class.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && GetSelection() != wxNOT_FOUND) {
        SendActivation();
        return;
    }
    event.Skip();
}
