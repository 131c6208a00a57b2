/*
 * Turns control labels into accessible names and walks window trees giving panels and unnamed
 * controls names taken from the nearest earlier static-text caption, publishing each window
 * through the registered publisher. CleanAccessibleName and CleanLabelText share StripLabel, and
 * ApplyAccessibleName leaves any window with a custom name alone. NameAccessibleAreas recurses
 * depth-first, carrying a pending caption from one sibling to the next within a parent.
 * SelectListRow and NotifyListSelection move the selection of an owner-drawn list and raise
 * accessibility events whose child id is the row index plus one, since child 0 is the list itself.
 */
#include "speech/accessible_naming.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/vlbox.h>

#include "speech/accessible.h"
#include "speech/utf8_text.h"

namespace {

// Steps shared by both cleanings: accelerator part, mnemonic groups, punctuation.
wxString StripLabel(const wxString& label, bool removeEllipsisChar) {
    // Everything from the first tab on is accelerator text, so "Save\tCtrl+S" keeps only "Save".
    wxString s = label;
    const size_t tab = s.find('\t');
    if (tab != wxString::npos) s.erase(tab);
    // Removes each "(&X)" group, e.g. "Open(&O)..." becomes "Open..."; a "(&" with no closing
    // parenthesis ends the loop and its loose marks go in the next step.
    for (;;) {
        const size_t open = s.find("(&");
        if (open == wxString::npos) break;
        const size_t close = s.find(')', open + 2);
        if (close == wxString::npos) break;
        s.erase(open, close - open + 1);
    }
    // The ASCII "..." goes in both cleanings, while the single ellipsis character goes only when
    // removeEllipsisChar is set.
    for (const char* mark : {"&", "(", ")", "：", ":", "..."}) s.Replace(U(mark), wxString());
    if (removeEllipsisChar) s.Replace(U("…"), wxString());
    return s;
}

// Exact comparison only: callers pass a lowercased, trimmed name, and "window1" does not count as
// generic.
bool IsGenericName(const wxString& lowerName) {
    // The toolkit's default window names (wxCheckBox's is "check", wxFrame's "frame"...) and the
    // generic words: none of them tells a user what the control is for.
    static const char* const kGeneric[] = {
        "window",     "control",      "button",     "checkbox",   "check",      "choice",       "combobox",
        "listbox",    "listctrl",     "listview",   "text",       "textctrl",   "spinctrl",     "wxspinctrl",
        "slider",     "gauge",        "panel",      "dialog",     "frame",      "notebook",     "statictext",
        "staticline", "staticbitmap", "groupbox",   "label",      "toggle",     "radiobutton",  "radiobox",
        "scrollbar",  "treectrl",     "wxvlistbox", "htmllistbox", "searchctrl", "datectrl",    "hyperlink"};
    for (const char* g : kGeneric)
        if (lowerName == g) return true;
    return false;
}

// Cleans the window's own name and publishes it when it changed; returns the cleaned text.
wxString CleanOwnName(wxWindow* window) {
    const wxString name = window->GetName();
    const wxString cleaned = CleanAccessibleName(name);
    // A name that cleans to empty, or is already clean, is left untouched; the cleaned text is
    // still returned, even when empty.
    if (!cleaned.empty() && cleaned != name) SetAccessibleWindowName(window, cleaned);
    return cleaned;
}

// These suffixes already mark an area, so the pass does not add a second one.
bool EndsWithAreaWord(const wxString& s) {
    return s.EndsWith(U("区")) || s.EndsWith(U("栏")) || s.EndsWith(U("区域"));
}

}  // namespace

wxString CleanAccessibleName(const wxString& label) {
    // Example: "Refresh(&R)...\tF5" strips to "Refresh", then the role words, outer spaces and
    // repeated spaces go.
    wxString s = StripLabel(label, true);
    for (const char* word : {"按钮", "列表", "组合框", "复选框", "工具栏", "窗口", "标签"}) s.Replace(U(word), wxString());
    s.Trim(true).Trim(false);
    // Each Replace halves a run of spaces, so four spaces need two passes to become one.
    while (s.Replace("  ", " ") > 0) {
    }
    return s;
}

wxString CleanLabelText(const wxString& label) {
    // Keeps role words, the ellipsis character and inner spacing.
    wxString s = StripLabel(label, false);
    s.Trim(true).Trim(false);
    return s;
}

bool HasCustomWindowName(wxWindow* window) {
    if (!window) return false;
    wxString name = window->GetName();
    name.Trim(true).Trim(false);
    // A blank or whitespace-only name is not custom.
    if (name.empty()) return false;
    return !IsGenericName(name.Lower());
}

void SetAccessibleWindowName(wxWindow* window, const wxString& name) {
    if (!window) return;
    // SetName only on a real change, but the window is published either way.
    if (window->GetName() != name) window->SetName(name);
    PublishAccessibleWindow(window, true);
}

void ApplyAccessibleName(wxWindow* window, const wxString& label) {
    if (!window || HasCustomWindowName(window)) return;
    wxString name = CleanAccessibleName(label);
    // Only a panel gets the fallback area word; any other window whose label cleans to empty keeps
    // its name.
    if (name.empty() && dynamic_cast<wxPanel*>(window)) name = U("区域");
    if (!name.empty()) SetAccessibleWindowName(window, name);
}

void NameAccessibleAreas(wxWindow* window) {
    if (!window) return;
    // The parent's cleaned name names panels that have no caption before them.
    const wxString parentName = CleanOwnName(window);
    wxString pendingLabel;
    for (wxWindow* child : window->GetChildren()) {
        // Runs first, so a child whose own name was already custom stays custom and is skipped
        // below.
        CleanOwnName(child);
        if (dynamic_cast<wxPanel*>(child) && !HasCustomWindowName(child)) {
            // The panel takes the caption without consuming it, so a following field can still use
            // it.
            wxString area = CleanAccessibleName(pendingLabel.empty() ? parentName : pendingLabel);
            if (area.empty())
                area = U("区域");
            else if (!EndsWithAreaWord(area))
                area += U("区域");
            SetAccessibleWindowName(child, area);
        }
        // Only a non-empty caption replaces the pending one; buttons and check boxes leave it in
        // place.
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            const wxString caption = CleanAccessibleName(text->GetLabel());
            if (!caption.empty()) pendingLabel = caption;
        } else if (dynamic_cast<wxButton*>(child) || dynamic_cast<wxCheckBox*>(child)) {
            ApplyAccessibleName(child, child->GetLabel());
        } else if (auto* field = dynamic_cast<wxTextCtrl*>(child)) {
            const wxString hint = field->GetHint();
            // The field's hint wins over the caption, and the caption is used up either way.
            ApplyAccessibleName(child, hint.empty() ? pendingLabel : hint);
            pendingLabel.clear();
        } else if (dynamic_cast<wxChoice*>(child) || dynamic_cast<wxComboBox*>(child) ||
                   dynamic_cast<wxSpinCtrl*>(child) || dynamic_cast<wxSlider*>(child) ||
                   dynamic_cast<wxListBox*>(child) || dynamic_cast<wxListCtrl*>(child)) {
            ApplyAccessibleName(child, pendingLabel);
            pendingLabel.clear();
            // The rows of a report list reach the screen reader through an object of ours.
            if (auto* list = dynamic_cast<wxListCtrl*>(child)) ExposeListCtrlRows(list);
        }
        // Recursing after naming the child lets the grandchildren's panels use the child's new
        // name as their parent name.
        NameAccessibleAreas(child);
    }
    // Names that were custom before the pass reach the platform too; objects of our own speak
    // for themselves.
    PublishAccessibleWindow(window, HasCustomWindowName(window));
}

// ---------------------------------------------------------------------------------------------

namespace {

void ScrollRowIntoView(wxVListBox* list, int index) {
    // A row already on screen does not scroll the list.
    if (!list->IsRowVisible(static_cast<size_t>(index))) list->ScrollToRow(static_cast<size_t>(index));
}

}  // namespace

void NotifyListSelection(wxVListBox* list, const std::function<void()>& updateSelectedRowText) {
    if (!list) return;
    const int selection = list->GetSelection();
    // With nothing selected, neither the callback runs nor any event is raised.
    if (selection == wxNOT_FOUND) return;
    // The row text is rebuilt before the name-change event so the reader fetches the new text.
    if (updateSelectedRowText) updateSelectedRowText();
    NotifyAccessibleEvent(kAccEventNameChange, list, kAccObjIdClient, selection + 1);
    NotifyAccessibleEvent(kAccEventFocus, list, kAccObjIdClient, selection + 1);
    NotifyAccessibleEvent(kAccEventSelection, list, kAccObjIdClient, selection + 1);
}

void SelectListRow(wxVListBox* list, int index, bool announceIfSame,
                   const std::function<void()>& updateSelectedRowText) {
    if (!list) return;
    // Out-of-range indices, including negative ones, are ignored.
    if (index < 0 || static_cast<size_t>(index) >= list->GetItemCount()) return;
    if (index == list->GetSelection()) {
        // Reselecting the current row re-announces it without sending the listbox command event.
        if (!announceIfSame) return;
        ScrollRowIntoView(list, index);
        list->Refresh();
        NotifyListSelection(list, updateSelectedRowText);
        return;
    }
    list->SetSelection(index);
    if (updateSelectedRowText) updateSelectedRowText();
    ScrollRowIntoView(list, index);
    list->Refresh();
    // Built by hand so wxEVT_LISTBOX handlers of the list run as they would for a user's choice.
    wxCommandEvent selected(wxEVT_LISTBOX, list->GetId());
    selected.SetEventObject(list);
    selected.SetInt(index);
    list->ProcessWindowEvent(selected);
    // Child 0 first tells the reader the list's selection changed as a whole, then the row itself.
    NotifyAccessibleEvent(kAccEventSelection, list, kAccObjIdClient, 0);
    // Read again because the event handlers may have changed the selection.
    const int selection = list->GetSelection();
    if (selection != wxNOT_FOUND) {
        NotifyAccessibleEvent(kAccEventFocus, list, kAccObjIdClient, selection + 1);
        NotifyAccessibleEvent(kAccEventSelection, list, kAccObjIdClient, selection + 1);
    }
}
