#pragma once
// The owner-drawn list used for the navigation list, the search candidates and the watch list. Its
// rows are WatchListRow records; each row is an accessible child with its own spoken text.
#include <cstdint>
#include <vector>

#include <wx/vlbox.h>

#include "core/records.h"
#include "speech/accessible.h"

class WatchListControl : public wxVListBox, public AccessibleRowSource {
public:
    WatchListControl(wxWindow* parent, wxWindowID id);
    ~WatchListControl() override;

    // Row storage; callers refresh the control after changing it (RefreshRows).
    std::vector<WatchListRow> rows;
    bool detailsVisible = false;
    int32_t hoverRow = -1;
    int64_t keyGuardDeadline = 0;

    // Takes the row count from `rows` and repaints.
    void RefreshRows();
    void SetRows(std::vector<WatchListRow> newRows);

    // AccessibleRowSource
    int GetAccessibleRowCount() const override { return static_cast<int>(rows.size()); }
    wxString GetRowAccessibleText(int index) const override;

    // Moves the selection under program control and announces the row.
    void SelectRow(int index, bool announceIfSame);
    // Makes the screen reader read the selected row again.
    void NotifyWatchSelection();
    // Rebuilds the selected row's accessible text; the watch list's own code refines it.
    void UpdateSelectedRowAccessibleText();

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    void OnMouseDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMouseMotion(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
};
