#include "platform/gui/atk_bridge.h"

#include <atk/atk.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/vlbox.h>
#include <wx/window.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "speech/accessible.h"
#include "speech/accessible_naming.h"

// The toolkit draws every plain window (panels, owner-drawn lists) on one widget class. Its
// accessible type is replaced by ours, which behaves exactly like the stock container accessible
// unless the window has an accessible object of the program that answers for its children: then the
// children are that object's rows (or none, for summary panels), with the selection interface.

namespace {

std::unordered_map<GtkWidget*, wxWindow*>& WidgetWindows() {
    static std::unordered_map<GtkWidget*, wxWindow*> map;
    return map;
}

wxWindow* WindowOfWidget(GtkWidget* widget) {
    if (!widget) return nullptr;
    auto& map = WidgetWindows();
    auto it = map.find(widget);
    return it == map.end() ? nullptr : it->second;
}

AccessibleObject* ModelOfWidget(GtkWidget* widget) {
    wxWindow* window = WindowOfWidget(widget);
    return window ? GetWindowAccessible(window) : nullptr;
}

AtkRole ToAtkRole(AccRole role) {
    switch (role) {
        case kAccRoleGrouping: return ATK_ROLE_GROUPING;
        case kAccRoleList: return ATK_ROLE_LIST;
        case kAccRoleListItem: return ATK_ROLE_LIST_ITEM;
        case kAccRoleClient: return ATK_ROLE_PANEL;
        default: return ATK_ROLE_UNKNOWN;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Row objects

G_BEGIN_DECLS

typedef struct {
    AtkObject parent;
    AtkObject* list;  // the list's accessible; not owned (the list owns its rows)
    int index;
    std::string* name;  // last name handed out
} KqListRow;

typedef struct {
    AtkObjectClass parent_class;
} KqListRowClass;

typedef struct {
    GtkContainerAccessible parent;
    std::vector<AtkObject*>* rows;  // owned references
    int current;                    // row announced as the active one, -1 for none
    std::string* spoken;            // that row's text when it was announced
    AtkObject* retired;             // the last row object replaced by a new one; owned, defunct
} KqPizzaAccessible;

typedef struct {
    GtkContainerAccessibleClass parent_class;
} KqPizzaAccessibleClass;

G_END_DECLS

static void kq_list_row_component_init(AtkComponentIface* iface);
static void kq_pizza_accessible_selection_init(AtkSelectionIface* iface);

G_DEFINE_TYPE_WITH_CODE(KqListRow, kq_list_row, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, kq_list_row_component_init))
G_DEFINE_TYPE_WITH_CODE(KqPizzaAccessible, kq_pizza_accessible, GTK_TYPE_CONTAINER_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, kq_pizza_accessible_selection_init))

#define KQ_TYPE_LIST_ROW (kq_list_row_get_type())
#define KQ_LIST_ROW(o) (G_TYPE_CHECK_INSTANCE_CAST((o), KQ_TYPE_LIST_ROW, KqListRow))
#define KQ_TYPE_PIZZA_ACCESSIBLE (kq_pizza_accessible_get_type())
#define KQ_PIZZA_ACCESSIBLE(o) (G_TYPE_CHECK_INSTANCE_CAST((o), KQ_TYPE_PIZZA_ACCESSIBLE, KqPizzaAccessible))
#define KQ_IS_PIZZA_ACCESSIBLE(o) (G_TYPE_CHECK_INSTANCE_TYPE((o), KQ_TYPE_PIZZA_ACCESSIBLE))

namespace {

GtkWidget* WidgetOf(AtkObject* accessible) {
    return accessible && GTK_IS_ACCESSIBLE(accessible) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible))
                                                       : nullptr;
}

// The program's object of a drawing-widget accessible when it answers for the children.
AccessibleObject* ChildModel(AtkObject* accessible, int* count) {
    AccessibleObject* model = ModelOfWidget(WidgetOf(accessible));
    int n = 0;
    if (!model || model->GetChildCount(&n) != kAccOk) return nullptr;
    if (count) *count = n;
    return model;
}

AtkObject* EnsureRow(KqPizzaAccessible* list, int index) {
    auto& rows = *list->rows;
    if (static_cast<int>(rows.size()) <= index) rows.resize(static_cast<size_t>(index) + 1, nullptr);
    if (!rows[static_cast<size_t>(index)]) {
        auto* row = KQ_LIST_ROW(g_object_new(KQ_TYPE_LIST_ROW, nullptr));
        row->list = ATK_OBJECT(list);
        row->index = index;
        AtkObject* atk = ATK_OBJECT(row);
        atk->role = ATK_ROLE_LIST_ITEM;
        // Set directly: atk_object_set_parent would take a reference and close a cycle.
        atk->accessible_parent = ATK_OBJECT(list);
        rows[static_cast<size_t>(index)] = atk;
    }
    return rows[static_cast<size_t>(index)];
}

// The row leaves its list: a client that still holds it reads it as defunct.
void DetachRow(AtkObject* row) {
    KQ_LIST_ROW(row)->list = nullptr;
    row->accessible_parent = nullptr;
}

void DropRows(KqPizzaAccessible* list) {
    if (!list->rows) return;
    for (AtkObject* row : *list->rows) {
        if (!row) continue;
        DetachRow(row);
        g_object_unref(row);
    }
    if (list->retired) g_object_unref(list->retired);
    list->retired = nullptr;
    list->rows->clear();
    list->current = -1;
    list->spoken->clear();
}

}  // namespace

// --- rows ---------------------------------------------------------------------------------------

static AccessibleObject* RowModel(KqListRow* row) {
    return row->list ? ChildModel(row->list, nullptr) : nullptr;
}

static const gchar* kq_list_row_get_name(AtkObject* obj) {
    KqListRow* row = KQ_LIST_ROW(obj);
    AccessibleObject* model = RowModel(row);
    wxString name;
    if (model && model->GetName(row->index + 1, &name) == kAccOk)
        *row->name = name.utf8_string();
    else if (!model)
        row->name->clear();
    return row->name->c_str();
}

static AtkRole kq_list_row_get_role(AtkObject* obj) {
    KqListRow* row = KQ_LIST_ROW(obj);
    AccessibleObject* model = RowModel(row);
    AccRole role = kAccRoleListItem;
    if (model && model->GetRole(row->index + 1, &role) == kAccOk) return ToAtkRole(role);
    return ATK_ROLE_LIST_ITEM;
}

static gint kq_list_row_get_index_in_parent(AtkObject* obj) { return KQ_LIST_ROW(obj)->index; }

static gint kq_list_row_get_n_children(AtkObject*) { return 0; }

static AtkStateSet* kq_list_row_ref_state_set(AtkObject* obj) {
    AtkStateSet* set = ATK_OBJECT_CLASS(kq_list_row_parent_class)->ref_state_set(obj);
    KqListRow* row = KQ_LIST_ROW(obj);
    int count = 0;
    AccessibleObject* model = row->list ? ChildModel(row->list, &count) : nullptr;
    if (!model || row->index >= count) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    GtkWidget* widget = WidgetOf(row->list);
    long state = 0;
    if (model->GetState(row->index + 1, &state) == kAccOk) {
        if (state & kAccStateFocusable) atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
        if (state & kAccStateSelectable) atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
        if (state & kAccStateSelected) atk_state_set_add_state(set, ATK_STATE_SELECTED);
        // A row is focused only while its list holds the keyboard focus.
        wxWindow* window = WindowOfWidget(widget);
        if ((state & kAccStateFocused) && window && window->HasFocus())
            atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    }
    atk_state_set_add_state(set, ATK_STATE_ENABLED);
    atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    atk_state_set_add_state(set, ATK_STATE_VISIBLE);
    wxRect rect;
    if (widget && gtk_widget_is_visible(widget) && model->GetLocation(rect, row->index + 1) == kAccOk)
        atk_state_set_add_state(set, ATK_STATE_SHOWING);
    return set;
}

static void kq_list_row_finalize(GObject* obj) {
    delete KQ_LIST_ROW(obj)->name;
    G_OBJECT_CLASS(kq_list_row_parent_class)->finalize(obj);
}

static void kq_list_row_init(KqListRow* row) {
    row->list = nullptr;
    row->index = 0;
    row->name = new std::string;
}

static void kq_list_row_class_init(KqListRowClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = kq_list_row_get_name;
    atk->get_role = kq_list_row_get_role;
    atk->get_index_in_parent = kq_list_row_get_index_in_parent;
    atk->get_n_children = kq_list_row_get_n_children;
    atk->ref_state_set = kq_list_row_ref_state_set;
    G_OBJECT_CLASS(klass)->finalize = kq_list_row_finalize;
}

static void kq_list_row_get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                                    AtkCoordType coordType) {
    *x = *y = *width = *height = -1;
    KqListRow* row = KQ_LIST_ROW(component);
    AccessibleObject* model = RowModel(row);
    wxRect rect;
    if (!model || model->GetLocation(rect, row->index + 1) != kAccOk) return;
    int originX = 0, originY = 0;
    GtkWidget* widget = WidgetOf(row->list);
    if (coordType == ATK_XY_WINDOW && widget) {
        GdkWindow* top = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
        if (top) gdk_window_get_origin(top, &originX, &originY);
    } else if (coordType == ATK_XY_PARENT && widget) {
        if (wxWindow* window = WindowOfWidget(widget)) {
            const wxPoint p = window->GetScreenPosition();
            originX = p.x;
            originY = p.y;
        }
    }
    *x = rect.x - originX;
    *y = rect.y - originY;
    *width = rect.width;
    *height = rect.height;
}

static void kq_list_row_component_init(AtkComponentIface* iface) { iface->get_extents = kq_list_row_get_extents; }

// --- the drawing widget's accessible ------------------------------------------------------------

static gint kq_pizza_accessible_get_n_children(AtkObject* obj) {
    int count = 0;
    if (ChildModel(obj, &count)) return count;
    return ATK_OBJECT_CLASS(kq_pizza_accessible_parent_class)->get_n_children(obj);
}

static AtkObject* kq_pizza_accessible_ref_child(AtkObject* obj, gint i) {
    int count = 0;
    if (!ChildModel(obj, &count))
        return ATK_OBJECT_CLASS(kq_pizza_accessible_parent_class)->ref_child(obj, i);
    if (i < 0 || i >= count) return nullptr;
    return ATK_OBJECT(g_object_ref(EnsureRow(KQ_PIZZA_ACCESSIBLE(obj), i)));
}

static void kq_pizza_accessible_finalize(GObject* obj) {
    KqPizzaAccessible* self = KQ_PIZZA_ACCESSIBLE(obj);
    DropRows(self);
    delete self->rows;
    delete self->spoken;
    G_OBJECT_CLASS(kq_pizza_accessible_parent_class)->finalize(obj);
}

static void kq_pizza_accessible_init(KqPizzaAccessible* self) {
    self->rows = new std::vector<AtkObject*>;
    self->current = -1;
    self->spoken = new std::string;
    self->retired = nullptr;
}

static void kq_pizza_accessible_class_init(KqPizzaAccessibleClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = kq_pizza_accessible_get_n_children;
    atk->ref_child = kq_pizza_accessible_ref_child;
    G_OBJECT_CLASS(klass)->finalize = kq_pizza_accessible_finalize;
}

static int SelectedRow(AtkSelection* selection) {
    AccessibleObject* model = ChildModel(ATK_OBJECT(selection), nullptr);
    if (!model) return -1;
    int child = 0;
    if (model->GetFocus(&child) == kAccOk) return child - 1;
    auto* list = dynamic_cast<wxVListBox*>(WindowOfWidget(WidgetOf(ATK_OBJECT(selection))));
    return list ? list->GetSelection() : -1;
}

static AtkObject* kq_pizza_accessible_ref_selection(AtkSelection* selection, gint i) {
    const int selected = SelectedRow(selection);
    if (i != 0 || selected < 0) return nullptr;
    int count = 0;
    if (!ChildModel(ATK_OBJECT(selection), &count) || selected >= count) return nullptr;
    return ATK_OBJECT(g_object_ref(EnsureRow(KQ_PIZZA_ACCESSIBLE(selection), selected)));
}

static gint kq_pizza_accessible_get_selection_count(AtkSelection* selection) {
    return SelectedRow(selection) >= 0 ? 1 : 0;
}

static gboolean kq_pizza_accessible_is_child_selected(AtkSelection* selection, gint i) {
    return SelectedRow(selection) == i && i >= 0;
}

static void kq_pizza_accessible_selection_init(AtkSelectionIface* iface) {
    iface->ref_selection = kq_pizza_accessible_ref_selection;
    iface->get_selection_count = kq_pizza_accessible_get_selection_count;
    iface->is_child_selected = kq_pizza_accessible_is_child_selected;
}

// --- choices ------------------------------------------------------------------------------------
// A choice (a combo box without an entry) takes the keyboard focus through an inner toggle button
// that the stock combo box accessible does not list among its children. Ours adds it as the last
// child, so the object that has the focus is part of the tree.

G_BEGIN_DECLS
typedef struct {
    GtkComboBoxAccessible parent;
} KqComboAccessible;
typedef struct {
    GtkComboBoxAccessibleClass parent_class;
} KqComboAccessibleClass;
G_END_DECLS

G_DEFINE_TYPE(KqComboAccessible, kq_combo_accessible, GTK_TYPE_COMBO_BOX_ACCESSIBLE)

namespace {

void FindFocusButton(GtkWidget* widget, gpointer data) {
    auto* found = static_cast<GtkWidget**>(data);
    if (*found) return;
    if (GTK_IS_TOGGLE_BUTTON(widget) && gtk_widget_get_can_focus(widget)) {
        *found = widget;
        return;
    }
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindFocusButton, data);
}

}  // namespace

// The inner widget that takes the focus for a choice, or null.
static GtkWidget* ChoiceFocusWidget(GtkWidget* widget) {
    if (!widget || !GTK_IS_COMBO_BOX(widget) || gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget))) return nullptr;
    GtkWidget* found = nullptr;
    gtk_container_forall(GTK_CONTAINER(widget), FindFocusButton, &found);
    return found;
}

static gint kq_combo_accessible_get_n_children(AtkObject* obj) {
    const gint n = ATK_OBJECT_CLASS(kq_combo_accessible_parent_class)->get_n_children(obj);
    return ChoiceFocusWidget(WidgetOf(obj)) ? n + 1 : n;
}

static AtkObject* kq_combo_accessible_ref_child(AtkObject* obj, gint i) {
    const gint n = ATK_OBJECT_CLASS(kq_combo_accessible_parent_class)->get_n_children(obj);
    if (i < n) return ATK_OBJECT_CLASS(kq_combo_accessible_parent_class)->ref_child(obj, i);
    GtkWidget* button = i == n ? ChoiceFocusWidget(WidgetOf(obj)) : nullptr;
    if (!button) return nullptr;
    AtkObject* child = gtk_widget_get_accessible(button);
    // With its parent set, the child finds its own index among the combo box's children.
    if (atk_object_get_parent(child) != obj || !child->accessible_parent) atk_object_set_parent(child, obj);
    return ATK_OBJECT(g_object_ref(child));
}

static void kq_combo_accessible_init(KqComboAccessible*) {}

static void kq_combo_accessible_class_init(KqComboAccessibleClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = kq_combo_accessible_get_n_children;
    atk->ref_child = kq_combo_accessible_ref_child;
}

// ---------------------------------------------------------------------------------------------

namespace atk_bridge {

namespace {

bool installed = false;

bool EnsureInstalled() {
    if (installed) return true;
    const GType pizza = g_type_from_name("wxPizza");
    if (pizza == 0) return false;  // no plain window exists yet
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(g_type_class_ref(pizza)), KQ_TYPE_PIZZA_ACCESSIBLE);
    for (GType combo : {GTK_TYPE_COMBO_BOX, GTK_TYPE_COMBO_BOX_TEXT})
        gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(g_type_class_ref(combo)), kq_combo_accessible_get_type());
    installed = true;
    return true;
}

AtkObject* AccessibleOf(wxWindow* window) {
    if (!window) return nullptr;
    GtkWidget* widget = window->GetConnectWidget();
    if (!widget) return nullptr;
    EnsureInstalled();
    return gtk_widget_get_accessible(widget);
}

void SetNameIfChanged(AtkObject* accessible, const std::string& name) {
    const gchar* current = atk_object_get_name(accessible);
    if (current && name == current) return;
    atk_object_set_name(accessible, name.c_str());
}

void SetStateOfRow(AtkObject* row, AtkStateType state, bool value) {
    atk_object_notify_state_change(row, state, value ? TRUE : FALSE);
}

// Row objects stay with their index while the list's contents change; clients that keep the
// name they read are told when it changed.
void RefreshRowName(AtkObject* row) {
    const std::string before = *KQ_LIST_ROW(row)->name;
    if (before != kq_list_row_get_name(row)) g_object_notify(G_OBJECT(row), "accessible-name");
}

// The selection of an owner-drawn list moved to row index (or the same row is to be read again).
void MoveToRow(AtkObject* list, int index, bool announce) {
    auto* self = KQ_PIZZA_ACCESSIBLE(list);
    int count = 0;
    if (!ChildModel(list, &count) || index < 0 || index >= count) return;
    AtkObject* row = EnsureRow(self, index);
    RefreshRowName(row);
    if (self->current == index) {
        if (!announce) return;
        *self->spoken = *KQ_LIST_ROW(row)->name;
        // Same row again: the screen reader reads the active descendant when it is announced anew.
        g_signal_emit_by_name(list, "active-descendant-changed", row);
        SetStateOfRow(row, ATK_STATE_FOCUSED, true);
        return;
    }
    if (self->current >= 0 && self->current < static_cast<int>(self->rows->size())) {
        if (AtkObject* old = (*self->rows)[static_cast<size_t>(self->current)]) {
            SetStateOfRow(old, ATK_STATE_FOCUSED, false);
            SetStateOfRow(old, ATK_STATE_SELECTED, false);
        }
    }
    g_signal_emit_by_name(list, "selection-changed");
    SetStateOfRow(row, ATK_STATE_SELECTED, true);
    g_signal_emit_by_name(list, "active-descendant-changed", row);
    SetStateOfRow(row, ATK_STATE_FOCUSED, true);
    self->current = index;
    *self->spoken = *KQ_LIST_ROW(row)->name;
}

// The rows of a list were replaced. Once the code that replaced them has set the selection too, a
// list that has the focus reads its selected row unless that is the row it read last, with the
// same text (a refresh); with no selection it reads itself (its name and row count). Nothing else
// tells the screen reader: the selection was set without an event.
void AnnounceReplacedRows(wxWindow* window);

void RowsReplaced(wxWindow* window, AtkObject* list) {
    if (g_object_get_data(G_OBJECT(list), "kq-rows-replaced")) return;
    g_object_set_data(G_OBJECT(list), "kq-rows-replaced", GINT_TO_POINTER(1));
    // A call queued on the window goes with the window.
    window->CallAfter([window] { AnnounceReplacedRows(window); });
}

void ForgetActiveRow(KqPizzaAccessible* self) {
    if (self->current >= 0 && self->current < static_cast<int>(self->rows->size())) {
        if (AtkObject* old = (*self->rows)[static_cast<size_t>(self->current)]) {
            SetStateOfRow(old, ATK_STATE_FOCUSED, false);
            SetStateOfRow(old, ATK_STATE_SELECTED, false);
        }
    }
    self->current = -1;
    self->spoken->clear();
}

void AnnounceReplacedRows(wxWindow* window) {
    AtkObject* list = AccessibleOf(window);
    if (!list || !KQ_IS_PIZZA_ACCESSIBLE(list)) return;
    g_object_set_data(G_OBJECT(list), "kq-rows-replaced", nullptr);
    auto* self = KQ_PIZZA_ACCESSIBLE(list);
    AccessibleObject* model = ChildModel(list, nullptr);
    if (!model) return;
    const int selected = SelectedRow(ATK_SELECTION(list));
    wxString name;
    if (selected >= 0) model->GetName(selected + 1, &name);
    if (selected >= 0 && selected == self->current && name.utf8_string() == *self->spoken) return;
    ForgetActiveRow(self);
    if (!window->HasFocus()) return;  // read when the focus comes back, as any row is
    if (selected >= 0) {
        // A new object for the row: the screen reader ignores an active row it read already, and an
        // announcement left on the old row's object does not belong to the new text.
        if (selected < static_cast<int>(self->rows->size())) {
            if (AtkObject*& old = (*self->rows)[static_cast<size_t>(selected)]) {
                // Kept a while: a client that is reading the old rows gets a defunct row, not an error.
                DetachRow(old);
                if (self->retired) g_object_unref(self->retired);
                self->retired = old;
                old = nullptr;
            }
        }
        MoveToRow(list, selected, true);
        return;
    }
    // The focus anew on the list: the screen reader reads its name and row count.
    atk_object_notify_state_change(list, ATK_STATE_FOCUSED, FALSE);
    atk_object_notify_state_change(list, ATK_STATE_FOCUSED, TRUE);
}

// The text of the choice's current item (the first text column of its model), or "".
std::string CurrentItemText(GtkComboBox* combo) {
    GtkTreeIter iter;
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    if (!model || !gtk_combo_box_get_active_iter(combo, &iter)) return std::string();
    const int columns = gtk_tree_model_get_n_columns(model);
    for (int column = 0; column < columns; ++column) {
        if (gtk_tree_model_get_column_type(model, column) != G_TYPE_STRING) continue;
        gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, column, &text, -1);
        std::string out = text ? text : "";
        g_free(text);
        return out;
    }
    return std::string();
}

// The focus button reads the current item through its description; a change while it has the
// focus is spoken.
void OnChoiceChanged(GtkComboBox* combo, gpointer) {
    GtkWidget* button = ChoiceFocusWidget(GTK_WIDGET(combo));
    if (!button) return;
    AtkObject* accessible = gtk_widget_get_accessible(button);
    const std::string item = CurrentItemText(combo);
    const gchar* current = accessible->description;
    if (!current || item != current) atk_object_set_description(accessible, item.c_str());
}

// The choice's name, role and current item on the inner widget that really takes the focus.
void PublishChoiceFocus(GtkWidget* combo, const std::string& name) {
    GtkWidget* button = ChoiceFocusWidget(combo);
    if (!button) return;
    AtkObject* accessible = gtk_widget_get_accessible(button);
    if (!name.empty()) SetNameIfChanged(accessible, name);
    if (atk_object_get_role(accessible) != ATK_ROLE_COMBO_BOX) atk_object_set_role(accessible, ATK_ROLE_COMBO_BOX);
    if (!g_object_get_data(G_OBJECT(combo), "kq-choice-focus")) {
        g_object_set_data(G_OBJECT(combo), "kq-choice-focus", GINT_TO_POINTER(1));
        g_signal_connect(combo, "changed", G_CALLBACK(OnChoiceChanged), nullptr);
    }
    OnChoiceChanged(GTK_COMBO_BOX(combo), nullptr);
}

}  // namespace

void Install() {
    SetAccessiblePublisher(&Publisher());
    EnsureInstalled();
}

void InstallTypes() { EnsureInstalled(); }

AccessiblePublisher& Publisher() {
    class AtkPublisher : public AccessiblePublisher {
    public:
        void PublishWindow(wxWindow* window, bool publishName) override { atk_bridge::PublishWindow(window, publishName); }
        void ForgetWindow(wxWindow* window) override { atk_bridge::ForgetWindow(window); }
        void Announce(wxWindow* source, const wxString& text) override { AnnounceText(source, text); }
        void PassEvent(int eventType, wxWindow* window, int childId) override { HandleEvent(eventType, window, childId); }
    };
    static AtkPublisher publisher;
    return publisher;
}

void PublishWindow(wxWindow* window, bool publishName) {
    AtkObject* accessible = AccessibleOf(window);
    if (!accessible) return;
    AccessibleObject* model = GetWindowAccessible(window);
    if (model) WidgetWindows()[window->GetConnectWidget()] = window;

    wxString name;
    if (model && model->GetName(0, &name) == kAccOk) {
        SetNameIfChanged(accessible, name.utf8_string());
    } else if (publishName && !dynamic_cast<wxStaticText*>(window)) {
        // A static text is read by its label; its window name is only an identifier.
        name = window->GetName();
        name.Trim(true).Trim(false);
        if (!name.empty()) SetNameIfChanged(accessible, name.utf8_string());
    }
    AccRole role = kAccRoleNone;
    if (model && model->GetRole(0, &role) == kAccOk) {
        const AtkRole atkRole = ToAtkRole(role);
        if (atkRole != ATK_ROLE_UNKNOWN && atk_object_get_role(accessible) != atkRole)
            atk_object_set_role(accessible, atkRole);
    }
    // A scrolled list or field takes the focus on its inner widget; the frame around it must not be
    // a stop of its own, without a name, on the way.
    GtkWidget* outer = window->GetHandle();
    if (outer && outer != window->GetConnectWidget() && GTK_IS_SCROLLED_WINDOW(outer) && gtk_widget_get_can_focus(outer))
        gtk_widget_set_can_focus(outer, FALSE);
    // A dialog is a dialog to the screen reader, not a plain frame.
    if (dynamic_cast<wxDialog*>(window) && outer) {
        AtkObject* top = gtk_widget_get_accessible(outer);
        if (atk_object_get_role(top) != ATK_ROLE_DIALOG) atk_object_set_role(top, ATK_ROLE_DIALOG);
    }
    // A combo box with a field is reached through its field; its drop-down button is no stop of
    // its own (Alt+Down opens the list from the field).
    if (GtkWidget* combo = window->GetHandle();
        GTK_IS_COMBO_BOX(combo) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(combo))) {
        GtkWidget* button = nullptr;
        gtk_container_forall(GTK_CONTAINER(combo), FindFocusButton, &button);
        if (button) gtk_widget_set_can_focus(button, FALSE);
    }
    if (dynamic_cast<wxChoice*>(window)) {
        // Without a name of its own the combo box reads its current item as its name: not a name.
        std::string choiceName;
        if (HasCustomWindowName(window)) {
            const gchar* published = atk_object_get_name(accessible);
            choiceName = published ? published : "";
        }
        PublishChoiceFocus(window->GetConnectWidget(), choiceName);
    }
    // A text published with its window is kept from labelling the button created after it.
    if (dynamic_cast<wxStaticText*>(window)) KeepFromLabellingButtons(window);
    // The first description change from "nothing" is not signalled; start from an empty text so
    // that announcements through the description are.
    if (!accessible->description) atk_object_set_description(accessible, "");
}

void HandleEvent(int eventType, wxWindow* window, int childId) {
    AtkObject* accessible = AccessibleOf(window);
    if (!accessible) return;
    const bool rows = KQ_IS_PIZZA_ACCESSIBLE(accessible) && ChildModel(accessible, nullptr);
    if (childId == 0) {
        switch (eventType) {
            case kAccEventNameChange:
            case kAccEventFocus:
            case kAccEventValueChange:
                PublishWindow(window, HasCustomWindowName(window));
                break;
            case kAccEventSelection:
                if (rows) g_signal_emit_by_name(accessible, "selection-changed");
                break;
            case kAccEventReorder:
                if (rows) RowsReplaced(window, accessible);
                break;
            default:
                break;
        }
        return;
    }
    if (!rows) return;
    const int index = childId - 1;
    switch (eventType) {
        case kAccEventFocus:
            MoveToRow(accessible, index, true);
            break;
        case kAccEventSelection:
            MoveToRow(accessible, index, false);
            break;
        case kAccEventNameChange: {
            auto* self = KQ_PIZZA_ACCESSIBLE(accessible);
            if (index >= 0 && index < static_cast<int>(self->rows->size()) && (*self->rows)[static_cast<size_t>(index)])
                RefreshRowName((*self->rows)[static_cast<size_t>(index)]);
            break;
        }
        default:
            break;
    }
}

namespace {

// A status text read through the description of the focused control is gone once the control
// loses the focus (to another control of its window, or with its window): otherwise the screen
// reader reads the old text again when the focus comes back.
struct Announced {
    GtkWidget* widget = nullptr;  // weak pointers: cleared when the objects go
    AtkObject* object = nullptr;
};
Announced lastAnnounced;

void Remember(gpointer* slot, gpointer object) {
    if (*slot) g_object_remove_weak_pointer(G_OBJECT(*slot), slot);
    *slot = object;
    if (object) g_object_add_weak_pointer(G_OBJECT(object), slot);
}

void ClearAnnouncement() {
    AtkObject* object = lastAnnounced.object;
    if (object && object->description && *object->description) atk_object_set_description(object, "");
    Remember(reinterpret_cast<gpointer*>(&lastAnnounced.object), nullptr);
    Remember(reinterpret_cast<gpointer*>(&lastAnnounced.widget), nullptr);
}

void OnWindowFocusMoved(GtkWindow*, GtkWidget* focus, gpointer) {
    if (lastAnnounced.object && focus != lastAnnounced.widget) ClearAnnouncement();
}

void OnFocusLost(wxFocusEvent& event) {
    event.Skip();
    ClearAnnouncement();
}

// The description of target (on the widget that has the focus) now carries an announcement.
void RememberAnnouncement(wxWindow* focus, GtkWidget* widget, AtkObject* target) {
    if (lastAnnounced.object && lastAnnounced.object != target) ClearAnnouncement();
    Remember(reinterpret_cast<gpointer*>(&lastAnnounced.widget), widget);
    Remember(reinterpret_cast<gpointer*>(&lastAnnounced.object), target);
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    if (GTK_IS_WINDOW(top) && !g_object_get_data(G_OBJECT(top), "kq-announce-focus")) {
        g_object_set_data(G_OBJECT(top), "kq-announce-focus", GINT_TO_POINTER(1));
        g_signal_connect(top, "set-focus", G_CALLBACK(OnWindowFocusMoved), nullptr);
    }
    // Bound once per window: unbinding first keeps a second binding away.
    focus->Unbind(wxEVT_KILL_FOCUS, &OnFocusLost);
    focus->Bind(wxEVT_KILL_FOCUS, &OnFocusLost);
}

}  // namespace

void AnnounceText(wxWindow* source, const wxString& text) {
    (void)source;
    if (text.empty()) return;
    wxWindow* focus = wxWindow::FindFocus();
    AtkObject* target = AccessibleOf(focus);
    if (!target) return;
    // Inside an owner-drawn list the screen reader's focus is the active row.
    if (KQ_IS_PIZZA_ACCESSIBLE(target)) {
        auto* self = KQ_PIZZA_ACCESSIBLE(target);
        if (self->current >= 0 && self->current < static_cast<int>(self->rows->size()) &&
            (*self->rows)[static_cast<size_t>(self->current)] && ChildModel(target, nullptr))
            target = (*self->rows)[static_cast<size_t>(self->current)];
    }
    const std::string utf8 = text.utf8_string();
    // Only a change is signalled: from nothing (never signalled; the widget's getter may show its
    // tooltip instead), or from the same text, go through an empty text first.
    if (!target->description || utf8 == target->description) atk_object_set_description(target, "");
    atk_object_set_description(target, utf8.c_str());
    RememberAnnouncement(focus, focus->GetConnectWidget(), target);
}

namespace {

// The object a screen reader meets for the window: a choice's focus button, else the object of the
// widget that takes the focus.
AtkObject* RelationTarget(wxWindow* window) {
    if (!window) return nullptr;
    if (dynamic_cast<wxChoice*>(window)) {
        if (GtkWidget* button = ChoiceFocusWidget(window->GetConnectWidget())) return gtk_widget_get_accessible(button);
    }
    return AccessibleOf(window);
}

}  // namespace

void RelateText(wxWindow* text, wxWindow* control, TextRelation relation) {
    AtkObject* from = AccessibleOf(text);
    if (!from || !control) return;
    const bool label = relation == TextRelation::kLabel;
    // A choice's own object too: otherwise the toolkit picks one of its access-key labels for it.
    std::vector<AtkObject*> targets{RelationTarget(control)};
    if (dynamic_cast<wxChoice*>(control)) targets.push_back(AccessibleOf(control));
    for (AtkObject* to : targets) {
        if (!to || to == from) continue;
        atk_object_add_relationship(from, label ? ATK_RELATION_LABEL_FOR : ATK_RELATION_DESCRIPTION_FOR, to);
        atk_object_add_relationship(to, label ? ATK_RELATION_LABELLED_BY : ATK_RELATION_DESCRIBED_BY, from);
    }
}

namespace {

// Keeps the label's access key on the target it was given: the toolkit hands it to the window created
// after the label, also later than this program's own setting.
void KeepAccessKeyTarget(GtkLabel* label, GParamSpec*, gpointer target) {
    GtkWidget* current = gtk_label_get_mnemonic_widget(label);
    if (current == target) return;
    AtkObject* labelObject = gtk_widget_get_accessible(GTK_WIDGET(label));
    if (current) {
        // The relations the toolkit derived from the other target stay unless removed.
        AtkObject* other = gtk_widget_get_accessible(current);
        atk_object_remove_relationship(other, ATK_RELATION_LABELLED_BY, labelObject);
        atk_object_remove_relationship(labelObject, ATK_RELATION_LABEL_FOR, other);
    }
    gtk_label_set_mnemonic_widget(label, GTK_WIDGET(target));
}

}  // namespace

void SetAccessKeyTarget(wxWindow* text, wxWindow* control) {
    GtkWidget* label = text ? text->GetHandle() : nullptr;
    GtkWidget* target = control ? control->GetConnectWidget() : nullptr;
    if (!label || !GTK_IS_LABEL(label) || !target) return;
    g_signal_connect_object(label, "notify::mnemonic-widget", G_CALLBACK(KeepAccessKeyTarget), target,
                            static_cast<GConnectFlags>(0));
    KeepAccessKeyTarget(GTK_LABEL(label), nullptr, target);
}

namespace {

// A button names itself: a text without an access key of its own that the toolkit hands to the button
// created after it would be read in place of the button's text.
void DropButtonTarget(GtkLabel* label, GParamSpec*, gpointer) {
    GtkWidget* target = gtk_label_get_mnemonic_widget(label);
    if (!target || !GTK_IS_BUTTON(target) || gtk_widget_get_ancestor(target, GTK_TYPE_COMBO_BOX)) return;
    if (gtk_label_get_mnemonic_keyval(label) != GDK_KEY_VoidSymbol) return;
    gtk_label_set_mnemonic_widget(label, nullptr);
}

}  // namespace

void KeepFromLabellingButtons(wxWindow* text) {
    GtkWidget* label = text ? static_cast<GtkWidget*>(text->GetHandle()) : nullptr;
    if (!label || !GTK_IS_LABEL(label)) return;
    static const char* const kWatched = "kq-drops-button-target";
    if (!g_object_get_data(G_OBJECT(label), kWatched)) {
        g_object_set_data(G_OBJECT(label), kWatched, GINT_TO_POINTER(1));
        g_signal_connect(label, "notify::mnemonic-widget", G_CALLBACK(DropButtonTarget), nullptr);
    }
    DropButtonTarget(GTK_LABEL(label), nullptr, nullptr);
}

void ForgetWindow(wxWindow* window) {
    if (!window) return;
    auto& map = WidgetWindows();
    for (auto it = map.begin(); it != map.end();) {
        if (it->second == window) {
            if (installed) {
                AtkObject* accessible = gtk_widget_get_accessible(it->first);
                if (accessible && KQ_IS_PIZZA_ACCESSIBLE(accessible)) DropRows(KQ_PIZZA_ACCESSIBLE(accessible));
            }
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace atk_bridge
