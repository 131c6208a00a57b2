/*
 * These are helpers shared by the information dialogs. One runs a dialog modally and clears its
 * life flag before destroying it. One refills a list box with an optional placeholder row. One
 * walks a GTK combo box to take its arrow out of the focus order.
 */
#include "ui/info/info_dialogs.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/combobox.h>

#include <gtk/gtk.h>

#include <wx/sizer.h>
#include <wx/weakref.h>

#include "app/dialog_keys.h"
#include "speech/accessible_naming.h"
#include "ui/navigation/list_dialog.h"

int RunModalWithLife(wxDialog* dialog, const DialogLife& life) {
    wxWeakRef<wxDialog> alive(dialog);
    const int result = dialog->ShowModal();
    *life = false;
    // A forced close of the program may have taken the dialog with its parent already.
    if (alive) alive->Destroy();
    return result;
}

void FillListBox(wxListBox* list, const std::vector<wxString>& rows, const wxString& emptyRow) {
    if (!list) return;
    // Freeze and Thaw bracket the refill, so the box repaints once rather than once per appended
    // row.
    list->Freeze();
    list->Clear();
    // With no rows and an empty emptyRow, the box is left empty and nothing is selected.
    if (rows.empty() && !emptyRow.empty()) {
        list->Append(emptyRow);
    } else {
        wxArrayString items;
        for (const wxString& row : rows) items.Add(row);
        if (!items.empty()) list->Append(items);
    }
    list->Thaw();
    if (list->GetCount() > 0) SelectListLine(list, 0);
}

void KeepComboFocusInEntry(wxComboBox* box) {
    if (!box) return;
    GtkWidget* combo = static_cast<GtkWidget*>(box->GetHandle());
    if (!combo || !GTK_IS_CONTAINER(combo)) return;
    // The arrow is an internal child of the combo box: only forall reaches it.
    struct Walk {
        // The walk recurses into every nested container, so a toggle button at any depth loses its
        // focus stop.
        static void Visit(GtkWidget* widget, gpointer) {
            if (GTK_IS_TOGGLE_BUTTON(widget)) gtk_widget_set_can_focus(widget, FALSE);
            if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), &Walk::Visit, nullptr);
        }
    };
    Walk::Visit(combo, nullptr);
}

