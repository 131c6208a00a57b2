#pragma once
// Accessible objects of our own. The toolkit offers none on GTK, so these carry the operations,
// status codes, roles and state bits the program's windows answer with, and the registered
// publisher (the platform's accessibility layer) takes them to the screen reader. GUI thread only.
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <memory>

class wxWindow;

// Status codes of the accessibility operations.
enum AccStatus : int {
    kAccFail = 0,
    kAccFalse = 1,
    kAccOk = 2,
    kAccNotImplemented = 3,  // the platform's own answer applies
    kAccNotSupported = 4,
    kAccInvalidArg = 5,
};

// Roles used by the program.
enum AccRole : int {
    kAccRoleNone = 0,
    kAccRoleClient = 13,
    kAccRoleGrouping = 27,
    kAccRoleList = 32,
    kAccRoleListItem = 33,
};

// State bits.
enum : long {
    kAccStateFocusable = 0x800,
    kAccStateFocused = 0x1000,
    kAccStateInvisible = 0x4000,
    kAccStateSelectable = 0x400000,
    kAccStateSelected = 0x800000,
    kAccStateUnavailable = 0x2000000,
};

// Events the program raises, and the object id of a window's client area.
enum AccEvent : int {
    // The rows of a list were replaced (not refreshed in place).
    kAccEventReorder = 0x8004,
    kAccEventFocus = 0x8005,
    kAccEventSelection = 0x8006,
    kAccEventNameChange = 0x800C,
    kAccEventValueChange = 0x800E,
    kAccEventAcceleratorChange = 0x8012,
};
inline constexpr int kAccObjIdClient = -4;

// Base: every operation answers "not implemented". Child 0 is the window itself, child n >= 1 the
// n-th row of a list.
class AccessibleObject {
public:
    explicit AccessibleObject(wxWindow* window) : window_(window) {}
    virtual ~AccessibleObject() = default;
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    wxWindow* GetWindow() const { return window_; }

    virtual AccStatus GetName(int childId, wxString* name);
    virtual AccStatus GetDescription(int childId, wxString* description);
    virtual AccStatus GetKeyboardShortcut(int childId, wxString* shortcut);
    virtual AccStatus GetChildCount(int* childCount);
    virtual AccStatus GetRole(int childId, AccRole* role);
    virtual AccStatus GetState(int childId, long* state);
    // Screen rectangle of the window (0) or of a row.
    virtual AccStatus GetLocation(wxRect& rect, int elementId);
    // The row that has the keyboard cursor (its child id), 0 for none.
    virtual AccStatus GetFocus(int* childId);

private:
    wxWindow* window_;
};

// A window with a fixed fallback name and a keyboard-shortcut text (the main areas).
class NamedWindowAccessible : public AccessibleObject {
public:
    NamedWindowAccessible(wxWindow* window, const wxString& fallbackName, const wxString& shortcutText);
    AccStatus GetName(int childId, wxString* name) override;
    AccStatus GetKeyboardShortcut(int childId, wxString* shortcut) override;

    const wxString& fallbackName() const { return fallbackName_; }
    const wxString& shortcutText() const { return shortcutText_; }

private:
    wxString fallbackName_;
    wxString shortcutText_;
};

// A summary panel that is read as one named group and exposes no children.
class PassiveSummaryAccessible : public NamedWindowAccessible {
public:
    using NamedWindowAccessible::NamedWindowAccessible;
    AccStatus GetChildCount(int* childCount) override;
    AccStatus GetRole(int childId, AccRole* role) override;
    AccStatus GetState(int childId, long* state) override;
};

// What an owner-drawn list offers its accessible object: its rows' spoken texts.
class AccessibleRowSource {
public:
    virtual ~AccessibleRowSource() = default;
    virtual int GetAccessibleRowCount() const = 0;
    virtual wxString GetRowAccessibleText(int index) const = 0;
};

// The list object of an owner-drawn list (a wxVListBox that is also an AccessibleRowSource): rows
// are children with their own text, role and state.
class WatchListAccessible : public AccessibleObject {
public:
    explicit WatchListAccessible(wxWindow* window) : AccessibleObject(window) {}
    AccStatus GetName(int childId, wxString* name) override;
    AccStatus GetChildCount(int* childCount) override;
    AccStatus GetRole(int childId, AccRole* role) override;
    AccStatus GetState(int childId, long* state) override;
    AccStatus GetLocation(wxRect& rect, int elementId) override;
    AccStatus GetFocus(int* childId) override;
};

// Where the accessible objects reach the screen reader: the platform's accessibility layer
// implements this and is registered at start-up; tests may register a recording one.
class AccessiblePublisher {
public:
    virtual ~AccessiblePublisher() = default;
    // Name, role and description of the window from its accessible object, else from its window
    // name when publishName is true.
    virtual void PublishWindow(wxWindow* window, bool publishName) = 0;
    // The window is going away.
    virtual void ForgetWindow(wxWindow* window) = 0;
    // Reads a text that appeared on a window that does not have the focus.
    virtual void Announce(wxWindow* source, const wxString& text) = 0;
    // One event (name change, focus, selection, value change) of the window (child 0) or a row.
    virtual void PassEvent(int eventType, wxWindow* window, int childId) = 0;
};

// Registers the publisher (not owned; null for none) and returns the one it replaces.
AccessiblePublisher* SetAccessiblePublisher(AccessiblePublisher* publisher);
// Publishes the window through the registered publisher, if any.
void PublishAccessibleWindow(wxWindow* window, bool publishName);

class wxListCtrl;

// The rows of a report list control (drawn by the toolkit's generic list, which gives them to no
// one): the object sits on the list's inner window that takes the focus, each row reads its cells
// as "header value" joined by "，".
class ListCtrlAccessible : public AccessibleObject {
public:
    ListCtrlAccessible(wxWindow* focusWindow, wxListCtrl* list) : AccessibleObject(focusWindow), list_(list) {}
    AccStatus GetName(int childId, wxString* name) override;
    AccStatus GetChildCount(int* childCount) override;
    AccStatus GetRole(int childId, AccRole* role) override;
    AccStatus GetState(int childId, long* state) override;
    AccStatus GetLocation(wxRect& rect, int elementId) override;
    AccStatus GetFocus(int* childId) override;

private:
    wxListCtrl* list_;
};

// Gives a report list control its row object (once) and passes its cursor and selection moves on.
// The naming pass does this for every list control it meets.
void ExposeListCtrlRows(wxListCtrl* list);
// The text a row of a report list control reads.
wxString ListCtrlRowText(wxListCtrl* list, long row);

// Gives a window its accessible object (owned by the window from now on, deleted with it) and
// publishes it to the platform. Passing null removes it.
void SetWindowAccessible(wxWindow* window, std::unique_ptr<AccessibleObject> accessible);
// The window's accessible object, or null.
AccessibleObject* GetWindowAccessible(wxWindow* window);

// Raises an accessibility event for a window (child 0) or one of its rows (child n).
void NotifyAccessibleEvent(int eventType, wxWindow* window, int objectId, int childId);

// Observers see every event raised (tests). Returns an id for RemoveAccessibleEventObserver.
using AccessibleEventObserver = std::function<void(int eventType, wxWindow* window, int objectId, int childId)>;
int AddAccessibleEventObserver(AccessibleEventObserver observer);
void RemoveAccessibleEventObserver(int id);

// Makes the screen reader read a text that appeared on a window that does not have the focus (the
// status line, the search area's spoken line).
void AnnounceLiveText(wxWindow* source, const wxString& text);
