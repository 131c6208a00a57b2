/*
 * An owner-drawn wxVListBox that draws a vector of text rows and serves the same rows to
 * WatchListAccessible, since it is its row source. SetRows replaces the rows and the item count
 * together. Selection, by SelectRow or by the Up and Down keys, goes through SelectListRow, as in
 * the program's list.
 */
#pragma once
// A small owner-drawn list with spoken rows, standing in for the program's list control in the
// accessibility tests.
#include <wx/dc.h>
#include <wx/vlbox.h>

#include <vector>

#include "speech/accessible.h"
#include "speech/accessible_naming.h"

class TestRowList : public wxVListBox, public AccessibleRowSource {
public:
    TestRowList(wxWindow* parent, const wxString& name)
        : wxVListBox(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 200), wxBORDER_THEME | wxWANTS_CHARS,
                     name) {
        SetWindowAccessible(this, std::make_unique<WatchListAccessible>(this));
        Bind(wxEVT_KEY_DOWN, &TestRowList::OnKey, this);
    }

    void SetRows(std::vector<wxString> rows) {
        rows_ = std::move(rows);
        SetItemCount(rows_.size());
        Refresh();
    }

    int GetAccessibleRowCount() const override { return static_cast<int>(rows_.size()); }
    wxString GetRowAccessibleText(int index) const override {
        // An index outside 0 to count - 1 gives an empty string.
        return index >= 0 && index < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(index)] : wxString();
    }

    void SelectRow(int index, bool announceIfSame) { SelectListRow(this, index, announceIfSame, {}); }

private:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
        dc.DrawText(rows_[n], rect.x + 4, rect.y + 2);
    }
    wxCoord OnMeasureItem(size_t) const override { return 24; }

    void OnKey(wxKeyEvent& event) {
        const int sel = GetSelection();
        // With no selection GetSelection returns wxNOT_FOUND (-1), so Down selects row 0 and Up
        // clamps to 0. Keys other than Up and Down are skipped on to default handling.
        if (event.GetKeyCode() == WXK_DOWN)
            SelectRow(sel + 1, false);
        else if (event.GetKeyCode() == WXK_UP)
            SelectRow(sel <= 0 ? 0 : sel - 1, false);
        else
            event.Skip();
    }

    std::vector<wxString> rows_;
};
