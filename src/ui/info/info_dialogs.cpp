#include "ui/info/info_dialogs.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "app/dialog_keys.h"
#include "speech/accessible_naming.h"

int RunModalWithLife(wxDialog* dialog, const DialogLife& life) {
    int result = dialog->ShowModal();
    *life = false;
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
    if (list->GetCount() > 0) list->SetSelection(0);
    list->Thaw();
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

void ShowTextListDialog(wxWindow* parent, const wxString& title, const wxArrayString& rows) {
    wxDialog dialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(560, 420),
                    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog.SetMinSize(wxSize(560, 420));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* list = new wxListBox(&dialog, wxID_ANY);
    SetAccessibleWindowName(list, title);
    sizer->Add(list, 1, wxEXPAND | wxALL, 8);
    auto* back = new wxButton(&dialog, wxID_CANCEL, U8("返回"));
    sizer->Add(back, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog.SetSizer(sizer);
    std::vector<wxString> shown(rows.begin(), rows.end());
    FillListBox(list, shown, U8("暂无数据"));
    BindDialogCloseKeys(&dialog, wxID_CANCEL);
    list->SetFocus();
    dialog.ShowModal();
}
