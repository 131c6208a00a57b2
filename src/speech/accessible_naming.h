#pragma once
// Readable accessible names for windows: the naming pass over a window tree, the cleaning of labels,
// the spoken text of list rows and the selection moves of owner-drawn lists. GUI thread only.
#include <wx/string.h>

#include <functional>
#include <string>

class wxWindow;
class wxVListBox;

// A label turned into an accessible name: no accelerator part, mnemonics, punctuation, role words
// or double spaces.
wxString CleanAccessibleName(const wxString& label);
// The lighter cleaning of menu and button labels before an access key is added.
wxString CleanLabelText(const wxString& label);
// True when the window carries a name of its own (not empty, not one of the toolkit's generic names).
bool HasCustomWindowName(wxWindow* window);
// Names one window after a label unless it already has a custom name.
void ApplyAccessibleName(wxWindow* window, const wxString& label);
// The naming pass over a window tree (the main window's root panel, every dialog).
void NameAccessibleAreas(wxWindow* window);

// Sets a window's name and publishes it to the platform's accessibility layer (compare first).
void SetAccessibleWindowName(wxWindow* window, const wxString& name);

namespace accessible_detail {
inline wxString ToWx(const wxString& s) { return s; }
inline wxString ToWx(const std::string& s) { return wxString::FromUTF8(s); }
}  // namespace accessible_detail

// The spoken text of one list row (a WatchListRow): its accessible text; else, for a text row, its
// display text; for a quote row, a phrase of name, code, price, change and change percent.
template <class Row>
wxString RowAccessibleText(const Row& row) {
    using accessible_detail::ToWx;
    const wxString accessible = ToWx(row.accessible_text);
    if (!row.is_quote_row) return accessible.empty() ? ToWx(row.text) : accessible;
    if (!accessible.empty()) return accessible;
    wxString out = ToWx(row.name);
    const wxString code = ToWx(row.code), price = ToWx(row.price_text), change = ToWx(row.change_text),
                   percent = ToWx(row.change_percent_text);
    if (!code.empty()) out += wxString::FromUTF8("，") + code;
    if (!price.empty()) out += wxString::FromUTF8("，最新 ") + price;
    if (!change.empty()) out += wxString::FromUTF8("，涨跌 ") + change;
    if (!percent.empty()) out += wxString::FromUTF8("，涨幅 ") + percent;
    return out;
}

// The bodies of the owner-drawn list's NotifyWatchSelection and SelectRow. updateSelectedRowText
// rebuilds the selected row's accessible text (may be empty).
void NotifyListSelection(wxVListBox* list, const std::function<void()>& updateSelectedRowText);
void SelectListRow(wxVListBox* list, int index, bool announceIfSame,
                   const std::function<void()>& updateSelectedRowText);
