/*
 * Answers accessibility queries for wx windows. A base object reports every query as not
 * implemented, a naming object and a passive summary object give fixed answers, and two list
 * objects expose the rows of a virtual list box and of a report-view list control. For the list
 * objects, child id 0 is the list itself and row n is child n+1. A registry keyed by window owns
 * each window's object and drops it when that window is destroyed. Events go to registered
 * observers and, for client objects, to an optional publisher, which is also told when windows are
 * added or forgotten.
 */
#include "speech/accessible.h"

#include <wx/listctrl.h>
#include <wx/vlbox.h>
#include <wx/window.h>

#include <map>
#include <unordered_map>


// ---------------------------------------------------------------------------------------------
// Base answers: not implemented, so the platform's own answer applies.

AccStatus AccessibleObject::GetName(int, wxString*) { return kAccNotImplemented; }
AccStatus AccessibleObject::GetDescription(int, wxString*) { return kAccNotImplemented; }
AccStatus AccessibleObject::GetKeyboardShortcut(int, wxString*) { return kAccNotImplemented; }
AccStatus AccessibleObject::GetChildCount(int*) { return kAccNotImplemented; }
AccStatus AccessibleObject::GetRole(int, AccRole*) { return kAccNotImplemented; }
AccStatus AccessibleObject::GetState(int, long*) { return kAccNotImplemented; }
AccStatus AccessibleObject::GetLocation(wxRect&, int) { return kAccNotImplemented; }
AccStatus AccessibleObject::GetFocus(int*) { return kAccNotImplemented; }

// ---------------------------------------------------------------------------------------------

namespace {

// Takes a copy and trims both ends, so the caller's string is left unchanged.
wxString Trimmed(wxString s) {
    s.Trim(true).Trim(false);
    return s;
}

}  // namespace

NamedWindowAccessible::NamedWindowAccessible(wxWindow* window, const wxString& fallbackName,
                                             const wxString& shortcutText)
    : AccessibleObject(window), fallbackName_(fallbackName), shortcutText_(shortcutText) {}

// Tries the window's name, then its help text, then the fallback name, and trims the result. For
// example, a blank name with help text "Price " gives "Price". When everything is blank it answers
// not implemented, so the platform's own name applies.
AccStatus NamedWindowAccessible::GetName(int childId, wxString* name) {
    if (!name) return kAccInvalidArg;
    // Only the window itself has a name here; its children are left to the platform.
    if (childId != 0) return kAccNotImplemented;
    wxString value;
    if (wxWindow* w = GetWindow()) {
        value = Trimmed(w->GetName());
        if (value.empty()) value = w->GetHelpText();
    }
    if (value.empty()) value = fallbackName_;
    value = Trimmed(value);
    if (value.empty()) return kAccNotImplemented;
    *name = value;
    return kAccOk;
}

// Answers only for the window itself, and only when the shortcut text is not blank after trimming.
AccStatus NamedWindowAccessible::GetKeyboardShortcut(int childId, wxString* shortcut) {
    if (!shortcut) return kAccInvalidArg;
    if (childId != 0) return kAccNotImplemented;
    const wxString value = Trimmed(shortcutText_);
    if (value.empty()) return kAccNotImplemented;
    *shortcut = value;
    return kAccOk;
}

// Reports zero children whatever child windows exist, so the summary is presented as a single
// grouping.
AccStatus PassiveSummaryAccessible::GetChildCount(int* childCount) {
    if (!childCount) return kAccInvalidArg;
    *childCount = 0;
    return kAccOk;
}

AccStatus PassiveSummaryAccessible::GetRole(int childId, AccRole* role) {
    if (!role) return kAccInvalidArg;
    if (childId != 0) return kAccNotImplemented;
    *role = kAccRoleGrouping;
    return kAccOk;
}

AccStatus PassiveSummaryAccessible::GetState(int childId, long* state) {
    if (!state) return kAccInvalidArg;
    // A state of zero sets no flags, so the summary reports neither focusable nor selected.
    if (childId != 0) return kAccNotImplemented;
    *state = 0;
    return kAccOk;
}

// ---------------------------------------------------------------------------------------------

namespace {

// A list that implements AccessibleRowSource may report a row count different from its item count,
// and that count bounds every child id below.
int RowCount(wxVListBox* list) {
    if (auto* source = dynamic_cast<AccessibleRowSource*>(list)) return source->GetAccessibleRowCount();
    return static_cast<int>(list->GetItemCount());
}

}  // namespace

AccStatus WatchListAccessible::GetName(int childId, wxString* name) {
    if (!name) return kAccInvalidArg;
    auto* list = dynamic_cast<wxVListBox*>(GetWindow());
    if (!list) return kAccFail;
    if (childId == 0) {
        // The list word is added to the window's name unless the name already ends with it; an
        // empty name gives the word alone.
        const wxString list_word = wxString::FromUTF8("列表");
        wxString value = Trimmed(list->GetName());
        if (value.empty())
            value = list_word;
        else if (!value.EndsWith(list_word))
            value += list_word;
        *name = value;
        return kAccOk;
    }
    // Rows are named only through AccessibleRowSource, with child 3 meaning row 2. Without a
    // source, or with blank row text, the answer is not implemented.
    auto* source = dynamic_cast<AccessibleRowSource*>(list);
    const wxString text = source && childId > 0 ? source->GetRowAccessibleText(childId - 1) : wxString();
    if (text.empty()) return kAccNotImplemented;
    *name = text;
    return kAccOk;
}

AccStatus WatchListAccessible::GetChildCount(int* childCount) {
    if (!childCount) return kAccInvalidArg;
    auto* list = dynamic_cast<wxVListBox*>(GetWindow());
    if (!list) return kAccFail;
    *childCount = RowCount(list);
    return kAccOk;
}

AccStatus WatchListAccessible::GetRole(int childId, AccRole* role) {
    if (!role) return kAccInvalidArg;
    *role = childId == 0 ? kAccRoleList : kAccRoleListItem;
    return kAccOk;
}

AccStatus WatchListAccessible::GetState(int childId, long* state) {
    if (!state) return kAccInvalidArg;
    auto* list = dynamic_cast<wxVListBox*>(GetWindow());
    if (!list) return kAccFail;
    if (childId == 0) {
        *state = kAccStateFocusable | (list->HasFocus() ? long{kAccStateFocused} : 0L);
        return kAccOk;
    }
    // Valid row children run from 1 to RowCount inclusive.
    if (childId < 0 || childId > RowCount(list)) return kAccNotImplemented;
    long value = kAccStateFocusable | kAccStateSelectable;
    // GetSelection is zero-based, and the single selected row is reported as both selected and
    // focused.
    if (list->GetSelection() == childId - 1) value |= kAccStateFocused | kAccStateSelected;
    *state = value;
    return kAccOk;
}

AccStatus WatchListAccessible::GetLocation(wxRect& rect, int elementId) {
    auto* list = dynamic_cast<wxVListBox*>(GetWindow());
    if (!list) return kAccFail;
    if (elementId == 0) {
        rect = list->GetScreenRect();
        return kAccOk;
    }
    if (elementId < 0 || elementId > RowCount(list)) return kAccNotImplemented;
    // The row index is the child id minus one.
    wxRect row = list->GetItemRect(static_cast<size_t>(elementId - 1));
    if (row.IsEmpty()) return kAccFalse;  // scrolled out of view
    // GetItemRect is in client coordinates, and screen coordinates are expected here.
    row.SetPosition(list->ClientToScreen(row.GetPosition()));
    rect = row;
    return kAccOk;
}

AccStatus WatchListAccessible::GetFocus(int* childId) {
    if (!childId) return kAccInvalidArg;
    auto* list = dynamic_cast<wxVListBox*>(GetWindow());
    if (!list) return kAccFail;
    // With no selection, GetSelection is negative, giving child 0, the list itself. A selection at
    // or beyond RowCount also gives 0.
    const int selection = list->GetSelection();
    *childId = selection >= 0 && selection < RowCount(list) ? selection + 1 : 0;
    return kAccOk;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Names a list the same way as WatchListAccessible::GetName.
wxString ListWord(wxString name) {
    const wxString word = wxString::FromUTF8("列表");
    name.Trim(true).Trim(false);
    if (name.empty()) return word;
    return name.EndsWith(word) ? name : name + word;
}

}  // namespace

// Joins the non-blank cells of a row with a full-width comma, each cell prefixed by its column
// title unless the title is blank or equals the cell. For example, columns Code and Price holding
// A1 and 3.2 give "Code A1，Price 3.2".
wxString ListCtrlRowText(wxListCtrl* list, long row) {
    wxString out;
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        wxString cell = Trimmed(list->GetItemText(row, column));
        if (cell.empty()) continue;
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        wxString title;
        // When GetColumn fails, the title stays empty and the cell is used alone.
        if (list->GetColumn(column, header)) title = Trimmed(header.GetText());
        if (!out.empty()) out += wxString::FromUTF8("，");
        out += title.empty() || title == cell ? cell : title + " " + cell;
    }
    return out;
}

AccStatus ListCtrlAccessible::GetName(int childId, wxString* name) {
    if (!name) return kAccInvalidArg;
    if (childId == 0) {
        *name = ListWord(list_->GetName());
        return kAccOk;
    }
    // Child ids beyond the item count are not answered; valid ones map to row childId-1.
    if (childId < 0 || childId > list_->GetItemCount()) return kAccNotImplemented;
    *name = ListCtrlRowText(list_, childId - 1);
    return kAccOk;
}

AccStatus ListCtrlAccessible::GetChildCount(int* childCount) {
    if (!childCount) return kAccInvalidArg;
    *childCount = list_->GetItemCount();
    return kAccOk;
}

AccStatus ListCtrlAccessible::GetRole(int childId, AccRole* role) {
    if (!role) return kAccInvalidArg;
    *role = childId == 0 ? kAccRoleList : kAccRoleListItem;
    return kAccOk;
}

AccStatus ListCtrlAccessible::GetState(int childId, long* state) {
    if (!state) return kAccInvalidArg;
    if (childId == 0) {
        *state = kAccStateFocusable | (GetWindow() && GetWindow()->HasFocus() ? long{kAccStateFocused} : 0L);
        return kAccOk;
    }
    if (childId < 0 || childId > list_->GetItemCount()) return kAccNotImplemented;
    long value = kAccStateFocusable | kAccStateSelectable;
    // Selection and focus are checked separately, because a list control can have several rows
    // selected while focus is on another row.
    if (list_->GetItemState(childId - 1, wxLIST_STATE_SELECTED)) value |= kAccStateSelected;
    if (list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED) == childId - 1) value |= kAccStateFocused;
    *state = value;
    return kAccOk;
}

AccStatus ListCtrlAccessible::GetLocation(wxRect& rect, int elementId) {
    wxWindow* window = GetWindow();
    if (!window) return kAccFail;
    if (elementId == 0) {
        rect = window->GetScreenRect();
        return kAccOk;
    }
    if (elementId < 0 || elementId > list_->GetItemCount()) return kAccNotImplemented;
    wxRect row;
    // A false return from GetItemRect is passed on as kAccFalse.
    if (!list_->GetItemRect(elementId - 1, row)) return kAccFalse;
    // Item rectangles are in the list control's client coordinates.
    row.SetPosition(list_->ClientToScreen(row.GetPosition()));
    rect = row;
    return kAccOk;
}

AccStatus ListCtrlAccessible::GetFocus(int* childId) {
    if (!childId) return kAccInvalidArg;
    // Without a focused row, the first selected row is used; with neither, the answer is child 0.
    long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (row < 0) row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    *childId = row >= 0 && row < list_->GetItemCount() ? static_cast<int>(row) + 1 : 0;
    return kAccOk;
}

// Works only in report view. The loop keeps the last focusable child, and the early return for a
// child that already has an object stops the event bindings from being added twice.
void ExposeListCtrlRows(wxListCtrl* list) {
    if (!list || !list->InReportView()) return;
    wxWindow* focusWindow = nullptr;
    for (wxWindow* child : list->GetChildren())
        if (child->AcceptsFocus()) focusWindow = child;
    if (!focusWindow || GetWindowAccessible(focusWindow)) return;
    SetWindowAccessible(focusWindow, std::make_unique<ListCtrlAccessible>(focusWindow, list));
    // Skip lets the list's other handlers still see the event. The row index plus one becomes the
    // child id sent with the notification.
    list->Bind(wxEVT_LIST_ITEM_FOCUSED, [focusWindow](wxListEvent& event) {
        event.Skip();
        NotifyAccessibleEvent(kAccEventFocus, focusWindow, kAccObjIdClient, static_cast<int>(event.GetIndex()) + 1);
    });
    list->Bind(wxEVT_LIST_ITEM_SELECTED, [focusWindow](wxListEvent& event) {
        event.Skip();
        NotifyAccessibleEvent(kAccEventSelection, focusWindow, kAccObjIdClient, static_cast<int>(event.GetIndex()) + 1);
    });
}

// ---------------------------------------------------------------------------------------------
// Ownership: each window's object is deleted when the window sends its destroy event.

namespace {

// A function-local static, so the registry exists before the first call needs it.
std::unordered_map<wxWindow*, std::unique_ptr<AccessibleObject>>& Registry() {
    static std::unordered_map<wxWindow*, std::unique_ptr<AccessibleObject>> registry;
    return registry;
}

// The publisher is not owned here; SetAccessiblePublisher swaps it.
AccessiblePublisher* publisher = nullptr;

std::map<int, AccessibleEventObserver>& Observers() {
    static std::map<int, AccessibleEventObserver> observers;
    return observers;
}

// The publisher forgets the window before the window's object is erased, and Skip lets other
// destroy handlers run.
void OnWindowDestroyed(wxWindowDestroyEvent& event) {
    event.Skip();
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window) return;
    if (publisher) publisher->ForgetWindow(window);
    Registry().erase(window);
}

}  // namespace

void SetWindowAccessible(wxWindow* window, std::unique_ptr<AccessibleObject> accessible) {
    if (!window) return;
    auto& registry = Registry();
    auto it = registry.find(window);
    // A null object removes any existing entry; the destroy binding stays, and erasing a missing
    // key later does nothing.
    if (!accessible) {
        if (it != registry.end()) {
            if (publisher) publisher->ForgetWindow(window);
            registry.erase(it);
        }
        return;
    }
    // The destroy handler is bound only on first registration, so replacing an object does not
    // bind it twice.
    if (it == registry.end()) window->Bind(wxEVT_DESTROY, OnWindowDestroyed);
    registry[window] = std::move(accessible);
    PublishAccessibleWindow(window, false);
}

AccessibleObject* GetWindowAccessible(wxWindow* window) {
    auto& registry = Registry();
    auto it = registry.find(window);
    return it == registry.end() ? nullptr : it->second.get();
}

void NotifyAccessibleEvent(int eventType, wxWindow* window, int objectId, int childId) {
    if (!window) return;
    // Observers may remove themselves while being told.
    const auto observers = Observers();
    for (const auto& [id, observer] : observers) observer(eventType, window, objectId, childId);
    // Only events about a window's client object reach the publisher; observers receive every
    // event.
    if (objectId == kAccObjIdClient && publisher) publisher->PassEvent(eventType, window, childId);
}

int AddAccessibleEventObserver(AccessibleEventObserver observer) {
    // Ids start at 1 and only increase, so a removed id is never handed out again.
    static int nextId = 1;
    const int id = nextId++;
    Observers()[id] = std::move(observer);
    return id;
}

// Removing an unknown id does nothing.
void RemoveAccessibleEventObserver(int id) { Observers().erase(id); }

void AnnounceLiveText(wxWindow* source, const wxString& text) {
    if (publisher) publisher->Announce(source, text);
}

// Returns the previous publisher, so a caller can restore it later.
AccessiblePublisher* SetAccessiblePublisher(AccessiblePublisher* replacement) {
    AccessiblePublisher* previous = publisher;
    publisher = replacement;
    return previous;
}

// Does nothing when there is no publisher or no window.
void PublishAccessibleWindow(wxWindow* window, bool publishName) {
    if (publisher && window) publisher->PublishWindow(window, publishName);
}
