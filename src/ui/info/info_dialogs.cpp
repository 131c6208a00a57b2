#include "ui/info/info_dialogs.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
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
    list->Freeze();
    list->Clear();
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

void FillReportList(wxListCtrl* list, const std::vector<wxString>& rows) {
    if (!list) return;
    list->Freeze();
    list->DeleteAllItems();
    long index = 0;
    for (const wxString& row : rows) list->InsertItem(index++, row);
    if (index > 0) {
        list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    list->Thaw();
}

void NameReportList(wxListCtrl* list, const wxString& name) {
    if (!list) return;
    SetAccessibleWindowName(list, name);
    // The toolkit draws the report list itself: the focus sits on its inner main window.
    for (wxWindow* child : list->GetChildren()) {
        if (child->AcceptsFocus()) SetAccessibleWindowName(child, name);
    }
}

