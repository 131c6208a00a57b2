/*
 * Checks a shown wxWidgets top-level window as a screen reader would meet it, reading GTK widgets
 * and their ATK objects in process and collecting each problem as a "where: what" line.
 * Checker::Run first maps native widgets to their program windows and gathers every accessible
 * object reachable from the window. It then walks the GTK widget tree for focusable widgets and
 * the program's window tree for controls and their labels. The maps must be filled before the
 * walks, because Describe and CheckFocusable read them. FindAccessibilityProblemsOfModal polls a
 * modal window from a timer while open() runs its modal loop.
 */
#include "gui_support/accessibility_check.h"

#include <atk/atk.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/vlbox.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "platform/gui/atk_bridge.h"
#include "speech/accessible.h"
#include "speech/accessible_naming.h"

namespace {

// Names that come from the toolkit rather than from the program: the default window names of the
// controls and the generic words of the widget set. Kept apart from the naming code on purpose, so
// that a name the naming code lets through is still caught here.
bool IsToolkitDefaultName(const std::string& name) {
    // Lower-casing lets "Button" and "BUTTON" match. The cast to unsigned char keeps std::tolower
    // defined for UTF-8 bytes of 0x80 and above.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::set<std::string> kDefaults = {
        "button",     "check",       "checkbox",     "choice",      "combobox",     "listbox",     "listctrl",
        "text",       "textctrl",    "panel",        "frame",       "dialog",       "window",      "control",
        "statictext", "staticline",  "staticbitmap", "groupbox",    "radiobutton",  "radiobox",    "slider",
        "gauge",      "scrollbar",   "wxspinctrl",   "wxspinbutton", "spinctrl",    "notebook",    "treectrl",
        "toggle",     "togglebutton", "toggle button", "push button", "wxvlistbox",  "htmllistbox", "datactrl",
        "searchctrl", "datectrl",    "hyperlink",    "filler",      "label",        "list",        "menu bar",
    };
    // The entries are compared against the whole lower-cased name, so "Toggle Button" matches but
    // "button 1" does not.
    return kDefaults.count(lower) > 0;
}

std::string Utf8(const wxString& s) { return s.utf8_string(); }

// A null object and a null name both give an empty string, so callers treat a missing name and an
// empty one alike.
std::string AtkName(AtkObject* accessible) {
    const gchar* name = accessible ? atk_object_get_name(accessible) : nullptr;
    return name ? name : "";
}

std::string RoleName(AtkObject* accessible) {
    // "none" stands for a missing object in problem messages.
    return accessible ? atk_role_get_name(atk_object_get_role(accessible)) : "none";
}

class Checker {
public:
    explicit Checker(wxWindow* top) : top_(top) {}

    // Returns early with a single problem when there is no native widget. An unmapped window is
    // reported but still checked, so its other problems show too.
    std::vector<std::string> Run() {
        GtkWidget* topWidget = top_ ? top_->GetHandle() : nullptr;
        if (!topWidget) {
            problems_.push_back("the window has no native widget (not shown?)");
            return problems_;
        }
        if (!gtk_widget_get_mapped(topWidget)) problems_.push_back("the window is not shown");
        MapWxWindows(top_);
        // The accessible types the program installs at start-up, before the first object is made.
        atk_bridge::InstallTypes();
        AtkObject* topAccessible = gtk_widget_get_accessible(topWidget);
        CollectTree(topAccessible);
        CheckTopLevel(topWidget, topAccessible);
        // The window's focus widget is passed down so that it is checked even when it would not
        // otherwise count as focusable.
        WalkWidgets(topWidget, GTK_IS_WINDOW(topWidget) ? gtk_window_get_focus(GTK_WINDOW(topWidget)) : nullptr);
        CheckWxControls(top_);
        return problems_;
    }

private:
    // Example: Add("window wxDialog \"x\" (GtkWindow)", "has no name (title)") stores "window
    // wxDialog \"x\" (GtkWindow): has no name (title)".
    void Add(const std::string& where, const std::string& what) { problems_.push_back(where + ": " + what); }

    // Both the outer handle and the connect widget map to the same program window, so Describe
    // finds an owner from either one. Child top-level windows are separate windows and are left
    // out.
    void MapWxWindows(wxWindow* window) {
        if (GtkWidget* handle = window->GetHandle()) owners_[handle] = window;
        if (GtkWidget* connect = window->GetConnectWidget()) owners_[connect] = window;
        for (wxWindow* child : window->GetChildren())
            if (!child->IsTopLevel()) MapWxWindows(child);
    }

    // Every object a client reaches by walking children from the window's accessible object.
    void CollectTree(AtkObject* root) {
        // Depth-first with an explicit stack. The caps of 20000 objects and 2000 children per
        // object bound the walk on very large lists.
        std::vector<AtkObject*> pending{root};
        while (!pending.empty() && inTree_.size() < 20000) {
            AtkObject* object = pending.back();
            pending.pop_back();
            // Null objects and objects already seen are skipped, so shared children or cycles are
            // visited once.
            if (!object || !inTree_.insert(object).second) continue;
            // Children of non-widget objects (rows, cells) are not widgets; no need to go further.
            if (object != root && !GTK_IS_ACCESSIBLE(object)) continue;
            const int n = atk_object_get_n_accessible_children(object);
            for (int i = 0; i < n && i < 2000; ++i) {
                AtkObject* child = atk_object_ref_accessible_child(object, i);
                if (!child) continue;
                pending.push_back(child);
                g_object_unref(child);  // the widget or its parent keeps it alive
            }
        }
    }

    // "wxChoice "排序" (GtkToggleButton)": the nearest program window and the widget's own type.
    std::string Describe(GtkWidget* widget) {
        std::string out;
        // Climbs the parent chain to the nearest widget in owners_; "(native)" marks a widget with
        // no program window above it.
        for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
            auto it = owners_.find(w);
            if (it == owners_.end()) continue;
            wxWindow* owner = it->second;
            out = Utf8(owner->GetClassInfo()->GetClassName()) + " \"" + Utf8(owner->GetName()) + "\"";
            break;
        }
        if (out.empty()) out = "(native)";
        return out + " (" + G_OBJECT_TYPE_NAME(widget) + ")";
    }

    void CheckTopLevel(GtkWidget* widget, AtkObject* accessible) {
        const std::string where = "window " + Describe(widget);
        if (AtkName(accessible).empty()) Add(where, "has no name (title)");
        if (dynamic_cast<wxDialog*>(top_)) {
            const AtkRole role = atk_object_get_role(accessible);
            const bool nativeBox = GTK_IS_MESSAGE_DIALOG(widget);
            // A dialog must have the dialog role, except that a GTK message dialog may have the
            // alert role instead.
            if (role != ATK_ROLE_DIALOG && !(nativeBox && role == ATK_ROLE_ALERT))
                Add(where, "is a dialog but its role is \"" + RoleName(accessible) + "\"");
        }
    }

    // Trampoline for gtk_container_forall's C callback. The pair points into the caller's stack,
    // which is valid because forall runs synchronously.
    static void ForallChild(GtkWidget* child, gpointer data) {
        auto* self = static_cast<std::pair<Checker*, GtkWidget*>*>(data);
        self->first->WalkWidgets(child, self->second);
    }

    void WalkWidgets(GtkWidget* widget, GtkWidget* focus) {
        // A hidden widget is skipped together with its whole subtree.
        if (!gtk_widget_get_visible(widget)) return;
        const bool focused = widget == focus;
        const bool focusable = gtk_widget_get_can_focus(widget) && gtk_widget_get_mapped(widget) &&
                               gtk_widget_is_sensitive(widget);
        if (focused || focusable) CheckFocusable(widget, focused);
        if (GTK_IS_CONTAINER(widget)) {
            std::pair<Checker*, GtkWidget*> data{this, focus};
            // forall, unlike foreach, also visits a container's internal children, such as the
            // parts of a composite widget.
            gtk_container_forall(GTK_CONTAINER(widget), &Checker::ForallChild, &data);
        }
    }

    void CheckFocusable(GtkWidget* widget, bool focused) {
        AtkObject* accessible = gtk_widget_get_accessible(widget);
        const std::string where = Describe(widget) + (focused ? " [focused]" : "");
        const std::string name = AtkName(accessible);
        if (name.empty()) {
            Add(where, "takes the focus but has no accessible name (role \"" + RoleName(accessible) + "\")");
        } else if (IsToolkitDefaultName(name)) {
            Add(where, "has the toolkit's default name \"" + name + "\"");
        }
        // inTree_ comes from CollectTree, so this catches a widget that takes the focus but that a
        // client walking children would never reach.
        if (!inTree_.count(accessible))
            Add(where, "takes the focus but is not in the accessible tree (name \"" + name + "\")");
    }

    // --- the program's controls against their labels ------------------------------------------

    static bool IsStatic(wxWindow* w) {
        return dynamic_cast<wxStaticText*>(w) || dynamic_cast<wxStaticLine*>(w) || dynamic_cast<wxStaticBox*>(w) ||
               dynamic_cast<wxStaticBitmap*>(w);
    }

    // Controls that carry their own visible label text.
    static bool IsLabelled(wxWindow* w) {
        return dynamic_cast<wxButton*>(w) || dynamic_cast<wxCheckBox*>(w) || dynamic_cast<wxRadioButton*>(w) ||
               dynamic_cast<wxToggleButton*>(w);
    }

    // The name the naming rules give a control: the program's accessible object or its own window
    // name when it set one; a button or check box its label; a field its hint, else the static text
    // before it.
    static std::string ExpectedName(wxWindow* w, wxWindow* focusWindow, const wxString& pendingLabel,
                                    std::string* source) {
        // Priority order: the accessible object of the focus window, then that of the control,
        // then a non-default window name, a label, a field's hint, and last the pending static
        // text. source records which one was used for the message.
        AccessibleObject* object = GetWindowAccessible(focusWindow);
        if (!object) object = GetWindowAccessible(w);
        if (object) {
            wxString name;
            // The name is used only when the call succeeds; any other result falls through to the
            // next source.
            if (object->GetName(0, &name) == kAccOk) {
                *source = "its accessible object";
                return Utf8(name);
            }
        }
        wxString own = w->GetName();
        // Trimming both ends makes a name of only spaces count as empty.
        own.Trim(true).Trim(false);
        if (!own.empty() && !IsToolkitDefaultName(Utf8(own))) {
            *source = "its window name";
            return Utf8(CleanAccessibleName(own));
        }
        if (IsLabelled(w)) {
            *source = "its label";
            return Utf8(CleanAccessibleName(w->GetLabel()));
        }
        if (auto* field = dynamic_cast<wxTextCtrl*>(w); field && !field->GetHint().empty()) {
            *source = "its hint";
            return Utf8(CleanAccessibleName(field->GetHint()));
        }
        *source = "the static text before it";
        return Utf8(CleanAccessibleName(pendingLabel));
    }

    // pendingLabel carries the last non-empty static text among siblings to the next control. A
    // field or list consumes it, but a button or check box leaves it for the control after.
    // Example: static "代码", then a check box, then a field: the field expects "代码".
    void CheckWxControls(wxWindow* parent) {
        wxString pendingLabel;
        for (wxWindow* child : parent->GetChildren()) {
            if (child->IsTopLevel()) continue;
            if (auto* text = dynamic_cast<wxStaticText*>(child)) {
                const wxString caption = CleanAccessibleName(text->GetLabel());
                if (!caption.empty()) pendingLabel = caption;
                continue;
            }
            // A hidden window is skipped before the recursion, so its children are not checked
            // either.
            if (!child->IsShownOnScreen() || IsStatic(child)) continue;
            // Only focusable leaves count as controls; windows with children are treated as
            // containers and descended into.
            const bool control = child->AcceptsFocus() && !child->GetChildren().size();
            const bool list = dynamic_cast<wxVListBox*>(child) || dynamic_cast<wxListCtrl*>(child);
            if (auto* choice = dynamic_cast<wxChoice*>(child)) CheckChoiceItem(choice);
            if (control || list) {
                CheckControlName(child, pendingLabel);
                if (!IsLabelled(child)) pendingLabel.clear();
            }
            if (auto* rows = dynamic_cast<wxVListBox*>(child)) CheckOwnerDrawnRows(rows);
            if (auto* listCtrl = dynamic_cast<wxListCtrl*>(child)) CheckListCtrlRows(listCtrl);
            // Lists are not descended into; their inner windows are covered by the name and row
            // checks.
            if (!list) CheckWxControls(child);
        }
    }

    // The first widget found is stored in *found, which then acts as a stop flag, since forall
    // itself cannot be interrupted.
    static void FindFocusChild(GtkWidget* widget, gpointer data) {
        auto* found = static_cast<GtkWidget**>(data);
        if (*found) return;
        if (gtk_widget_get_can_focus(widget)) {
            *found = widget;
            return;
        }
        if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindFocusChild, data);
    }

    // The inner widget that takes a choice's focus reads the current item (as its description).
    void CheckChoiceItem(wxChoice* choice) {
        GtkWidget* outer = choice->GetConnectWidget();
        // Only applies when the outer widget is a container that does not take the focus itself.
        if (!outer || !GTK_IS_CONTAINER(outer) || gtk_widget_get_can_focus(outer)) return;
        GtkWidget* inner = nullptr;
        gtk_container_forall(GTK_CONTAINER(outer), FindFocusChild, &inner);
        if (!inner) return;
        AtkObject* accessible = gtk_widget_get_accessible(inner);
        const char* description = atk_object_get_description(accessible);
        const std::string item = Utf8(choice->GetStringSelection());
        // A null description is compared as empty. So a choice with nothing selected, whose
        // selection string is empty, passes when its description is missing.
        if (item != (description ? description : ""))
            Add(Describe(inner), "does not read the current item \"" + item + "\" (reads \"" +
                                     (description ? description : "") + "\")");
    }

    // The drawn list control takes the focus on an inner window beside its header.
    static wxWindow* ListFocusWindow(wxListCtrl* list) {
        // Falls back to the list itself when no child accepts the focus.
        for (wxWindow* child : list->GetChildren())
            if (child->AcceptsFocus()) return child;
        return list;
    }

    void CheckControlName(wxWindow* w, const wxString& pendingLabel) {
        wxWindow* focusWindow = w;
        // A list control is named on its focus window, because that is where the screen reader
        // lands.
        if (auto* listCtrl = dynamic_cast<wxListCtrl*>(w)) focusWindow = ListFocusWindow(listCtrl);
        GtkWidget* widget = focusWindow->GetConnectWidget();
        if (!widget) return;
        AtkObject* accessible = gtk_widget_get_accessible(widget);
        const std::string where = Describe(widget);
        std::string source;
        const std::string expected = ExpectedName(w, focusWindow, pendingLabel, &source);
        const std::string found = AtkName(accessible);
        // Without any source there is nothing to compare against, so only this problem is
        // reported.
        if (expected.empty()) {
            Add(where, "has no label to be named after (found \"" + found + "\")");
            return;
        }
        if (found != expected)
            Add(where, "is named \"" + found + "\" but " + source + " gives \"" + expected + "\"");
        // A screen reader reads a control's label relation before its name: a button or check box that
        // a static text labels is heard as that text.
        if (!IsLabelled(w)) return;
        // The relation set is a new reference, released at the end. The relation and its targets
        // belong to the set.
        AtkRelationSet* relations = atk_object_ref_relation_set(accessible);
        if (AtkRelation* labelled = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY)) {
            GPtrArray* labels = atk_relation_get_target(labelled);
            for (guint i = 0; i < labels->len; ++i) {
                const std::string label = AtkName(ATK_OBJECT(g_ptr_array_index(labels, i)));
                if (label != expected)
                    Add(where, "is labelled by \"" + label + "\", which is read instead of " + source + " \"" +
                                   expected + "\"");
            }
        }
        g_object_unref(relations);
    }

    // The role must be list, table or tree table, and the child count must equal the row count; on
    // a mismatch no rows are checked. For at most 500 rows, each must be a list item or table row
    // whose name contains the row text, so a name with extra columns still passes.
    void CheckRows(wxWindow* list, GtkWidget* widget, int count, const std::function<std::string(int)>& rowText) {
        AtkObject* accessible = gtk_widget_get_accessible(widget);
        const std::string where = Describe(widget);
        if (atk_object_get_role(accessible) != ATK_ROLE_LIST && atk_object_get_role(accessible) != ATK_ROLE_TABLE &&
            atk_object_get_role(accessible) != ATK_ROLE_TREE_TABLE)
            Add(where, "is a list but its role is \"" + RoleName(accessible) + "\"");
        const int children = atk_object_get_n_accessible_children(accessible);
        if (children != count) {
            Add(where, "shows " + std::to_string(count) + " rows but has " + std::to_string(children) +
                           " accessible children");
            return;
        }
        (void)list;
        for (int i = 0; i < count && i < 500; ++i) {
            // The child comes back referenced and is released below. A null row reads as role
            // "none".
            AtkObject* row = atk_object_ref_accessible_child(accessible, i);
            const std::string name = AtkName(row);
            const std::string text = rowText(i);
            const AtkRole role = row ? atk_object_get_role(row) : ATK_ROLE_INVALID;
            if (role != ATK_ROLE_LIST_ITEM && role != ATK_ROLE_TABLE_ROW)
                Add(where, "row " + std::to_string(i) + " has the role \"" + RoleName(row) + "\"");
            if (name.empty())
                Add(where, "row " + std::to_string(i) + " has no text");
            else if (name.find(text) == std::string::npos)
                Add(where, "row " + std::to_string(i) + " reads \"" + name + "\" instead of \"" + text + "\"");
            if (row) g_object_unref(row);
        }
    }

    void CheckOwnerDrawnRows(wxVListBox* list) {
        GtkWidget* widget = list->GetConnectWidget();
        if (!widget) return;
        // A list that supplies its own row texts is checked row by row. Otherwise any nonzero row
        // count is a problem, and an empty owner-drawn list passes.
        if (auto* source = dynamic_cast<AccessibleRowSource*>(list)) {
            CheckRows(list, widget, source->GetAccessibleRowCount(),
                      [source](int i) { return Utf8(source->GetRowAccessibleText(i)); });
            return;
        }
        const int count = static_cast<int>(list->GetItemCount());
        if (count > 0) Add(Describe(widget), "is an owner-drawn list whose " + std::to_string(count) +
                                                 " rows have no texts for the screen reader");
    }

    void CheckListCtrlRows(wxListCtrl* list) {
        GtkWidget* widget = ListFocusWindow(list)->GetConnectWidget();
        if (!widget) return;
        // Only the first column's text is compared with each row's name.
        CheckRows(list, widget, list->GetItemCount(), [list](int i) { return Utf8(list->GetItemText(i, 0)); });
    }

    wxWindow* top_;
    std::vector<std::string> problems_;
    // Native widget to the nearest program window that owns it, filled by MapWxWindows.
    std::map<GtkWidget*, wxWindow*> owners_;
    // Every accessible object reached by CollectTree.
    std::set<AtkObject*> inTree_;
};

}  // namespace

// A fresh Checker per call, so no state carries over between windows.
std::vector<std::string> FindAccessibilityProblems(wxWindow* topLevel) { return Checker(topLevel).Run(); }

// Each problem is prefixed by a newline and two spaces. {"a","b"} gives "\n  a\n  b", and an empty
// list gives "".
std::string JoinProblems(const std::vector<std::string>& problems) {
    std::ostringstream out;
    for (const std::string& p : problems) out << "\n  " << p;
    return out.str();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Remembers the modal windows being shown; message boxes are found only this way.
class ModalWatch : public wxModalDialogHook {
public:
    // The hook is registered only for the lifetime of this object.
    ModalWatch() { Register(); }
    ~ModalWatch() override { Unregister(); }
    std::vector<wxDialog*> open;

protected:
    // Returning wxID_NONE lets the dialog be shown normally while it is recorded.
    int Enter(wxDialog* dialog) override {
        open.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override { open.erase(std::remove(open.begin(), open.end(), dialog), open.end()); }
};

class Poller : public wxTimer {
public:
    explicit Poller(std::function<bool()> step) : step_(std::move(step)) {}
    // Runs the step on each tick until it returns true.
    void Notify() override {
        if (step_()) Stop();
    }

private:
    std::function<bool()> step_;
};

// A native message box is closed by emitting the Cancel response; a program dialog is ended only
// while it is modal.
void CloseModal(wxDialog* dialog) {
    GtkWidget* widget = dialog->GetHandle();
    if (widget && GTK_IS_MESSAGE_DIALOG(widget)) {
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
        return;
    }
    if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
}

}  // namespace

std::vector<std::string> FindAccessibilityProblemsOfModal(const std::function<void()>& open,
                                                          const std::function<void(wxDialog*)>& whileShown) {
    ModalWatch watch;
    std::vector<std::string> problems;
    bool checked = false;
    int ticks = 0, shownTicks = 0;
    // The innermost open modal window is checked. Ticks come every 50 ms, so 100 unshown ticks is
    // about five seconds. Checking on the sixth shown tick waits about 250 ms after the window
    // first appeared.
    Poller poller([&]() -> bool {
        ++ticks;
        wxDialog* dialog = watch.open.empty() ? nullptr : watch.open.back();
        GtkWidget* widget = dialog ? dialog->GetHandle() : nullptr;
        const bool shown = widget && gtk_widget_get_mapped(widget);
        if (!shown) {
            if (ticks > 100) {
                problems.push_back("no modal window opened");
                return true;
            }
            return false;
        }
        // Let the focus and the naming pass settle before reading.
        if (++shownTicks < 6) return false;
        problems = FindAccessibilityProblems(dialog);
        if (whileShown) whileShown(dialog);
        checked = true;
        CloseModal(dialog);
        return true;
    });
    // Started before open(), which blocks in the modal loop; the timer ticks from inside that
    // loop.
    poller.Start(50);
    open();
    poller.Stop();
    // Covers open() returning without any window being checked and without the timeout having
    // fired. A check that found nothing sets checked, so it adds no line here.
    if (!checked && problems.empty()) problems.push_back("no modal window opened");
    return problems;
}
