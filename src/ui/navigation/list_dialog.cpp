/*
 * Builds the read-only list dialogs and their shared helpers. GenericListDialog lays out a list
 * and a "返回" button, fills the lines, selects the first one and wires the close keys.
 * SelectListLine syncs the GTK keyboard cursor with the wx selection. BindListDialogBackButton and
 * RunListDialogModal end and then destroy any such dialog. ShowGenericListDialog chains
 * construction and the modal run.
 */
#include "ui/navigation/list_dialog.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include "app/dialog_keys.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"

GenericListDialog::GenericListDialog(wxWindow* parent, const wxString& title, const wxArrayString& lines)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(560, 420)) {
    SetMinSize(wxSize(560, 420));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    // Nothing labels the list on screen: the title names it for the screen reader.
    ApplyAccessibleName(list, title);
    sizer->Add(list, 1, wxEXPAND | wxALL, 8);
    backButton = new wxButton(this, kListDialogBackId, U("返回"));
    sizer->Add(backButton, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    // The size is set after Layout, so the dialog opens at 560×420 whatever the sizer's fitted
    // size would be.
    SetSizer(sizer);
    Layout();
    SetSize(wxSize(560, 420));

    if (lines.empty()) {
        list->Append(U("暂无数据"));
    } else {
        // Lines go in unchanged starting at position 0.
        list->InsertItems(lines, 0);
    }
    SelectListLine(list, 0);
    list->SetFocus();

    BindListDialogBackButton(this, kListDialogBackId, kListDialogBackId);
    // Backspace closes even from the list: the dialog has no text field.
    BindDialogCloseKeys(this, kListDialogBackId);
}

void SelectListLine(wxListBox* list, int index) {
    // A null list or an index out of range does nothing at all.
    if (!list || index < 0 || index >= static_cast<int>(list->GetCount())) return;
    list->SetSelection(index);
    // The cursor is moved only when the list's connect widget is a GtkTreeView; otherwise only the
    // wx selection changes.
    if (auto* view = GTK_IS_TREE_VIEW(list->GetConnectWidget()) ? GTK_TREE_VIEW(list->GetConnectWidget()) : nullptr) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
        gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
        gtk_tree_path_free(path);
    }
}

void BindListDialogBackButton(wxDialog* dialog, int buttonId, int endCode) {
    if (!dialog) return;
    dialog->Bind(
        wxEVT_BUTTON,
        [dialog, endCode](wxCommandEvent&) {
            // A click while the dialog is not modal is ignored.
            if (dialog->IsModal()) dialog->EndModal(endCode);
        },
        buttonId);
}

int RunListDialogModal(wxDialog* dialog) {
    // The weak reference becomes null if the dialog is destroyed during the modal loop, so Destroy
    // is never called twice.
    wxWeakRef<wxDialog> alive(dialog);
    const int code = dialog->ShowModal();
    if (alive) alive->Destroy();
    return code;
}

void ShowGenericListDialog(wxWindow* parent, const wxString& title, const wxArrayString& lines) {
    // Ownership passes to RunListDialogModal, which destroys the dialog when it closes.
    RunListDialogModal(new GenericListDialog(parent, title, lines));
}
