#pragma once
// The owner-drawn list used for the navigation list, the search candidates, the content list and the
// lists inside dialogs. Its rows are WatchListRow records drawn in one of three looks (quote card,
// detail card, plain line); each row is an accessible child with its own spoken text.
#include <cstdint>
#include <string>
#include <vector>

#include <wx/vlbox.h>

#include "core/records.h"
#include "speech/accessible.h"

// A row as AppendRow and SetRow store it: an empty text takes the name; an empty accessible text
// becomes the text followed by the non-empty detail lines, each after a fullwidth comma.
WatchListRow NormaliseWatchListRow(WatchListRow row);
// Colour of a value cell by its trend: up red, down green, flat grey.
wxColour TrendColour(int32_t trend);

class WatchListControl : public wxVListBox, public AccessibleRowSource {
public:
    WatchListControl(wxWindow* parent, wxWindowID id);
    ~WatchListControl() override;

    // Row storage. Prefer the operations below; code that writes `rows` directly calls RefreshRows.
    std::vector<WatchListRow> rows;
    bool detailsVisible = false;
    int32_t hoverRow = -1;
    int64_t keyGuardDeadline = 0;  // steady clock, nanoseconds

    void AppendRow(const WatchListRow& row);
    void AppendTextRow(const std::string& text);
    // Replaces one row in place: item count, selection and hover row stay; no event.
    void SetRow(unsigned index, const WatchListRow& row);
    void ClearRows();
    std::string GetRowText(unsigned index) const;
    int GetRowCount() const { return static_cast<int>(rows.size()); }
    void SetDetailsVisible(bool visible);

    // Takes the row count and heights from `rows` and repaints.
    void RefreshRows();
    // Every change of the count goes through here, so RefreshRows knows its layout is no longer the list's.
    void SetItemCount(size_t count) override;
    // Replaces every row (normalised as AppendRow does); keeps the selection when it is still a row.
    void SetRows(std::vector<WatchListRow> newRows);

    // AccessibleRowSource
    int GetAccessibleRowCount() const override { return static_cast<int>(rows.size()); }
    wxString GetRowAccessibleText(int index) const override;

    // Moves the selection under program control and announces the row.
    void SelectRow(int index, bool announceIfSame);
    // Makes the screen reader read the selected row again.
    void NotifyWatchSelection();
    // The selected row's accessible text becomes its fresh quote phrase (its bare text for other rows).
    void UpdateSelectedRowAccessibleText();

    bool SetFont(const wxFont& font) override;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    void DrawQuoteCard(wxDC& dc, const wxRect& rect, const WatchListRow& row, bool selected) const;
    void DrawDetailCard(wxDC& dc, const wxRect& rect, const WatchListRow& row, bool selected) const;
    void DrawSignedValueText(wxDC& dc, const std::string& text, int left, int top, int32_t trend, bool bold) const;
    // The control's font at another size and weight; a paint uses a few of them on every row, so each is made
    // once and kept until the font is set.
    const wxFont& DerivedFont(int pointSize, int weight) const;
    struct DerivedFontEntry {
        int pointSize;
        int weight;
        wxFont font;
    };
    mutable std::vector<DerivedFontEntry> derivedFonts;
    void SendActivation();
    // The row heights of the last layout that RefreshRows made; any other change of the count or of a row
    // makes the next RefreshRows lay out again.
    std::vector<wxCoord> laidOutHeights;
    bool layoutKnown = false;

    void OnMouseDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMouseMotion(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
};
