#include "app/dialog_keys.h"

#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

bool IsTextInputFocused() {
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus) return false;
    // On GTK the focus may sit on an inner widget of a composite control; its wx window is the
    // control itself, so the class test is enough.
    return dynamic_cast<wxTextCtrl*>(focus) || dynamic_cast<wxComboBox*>(focus) ||
           dynamic_cast<wxSpinCtrl*>(focus) || dynamic_cast<wxSpinCtrlDouble*>(focus);
}

void OnDialogCloseKey(wxKeyEvent& event, wxDialog* dialog, int endCode) {
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
        if (dialog && dialog->IsModal()) dialog->EndModal(endCode);
        return;
    }
    if (key == WXK_BACK) {
        if (IsTextInputFocused()) {
            event.Skip();
            return;
        }
        if (dialog && dialog->IsModal()) dialog->EndModal(endCode);
        return;
    }
    event.Skip();
}

void BindDialogCloseKeys(wxDialog* dialog, int endCode) {
    if (!dialog) return;
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog, endCode](wxKeyEvent& event) { OnDialogCloseKey(event, dialog, endCode); });
}

void BindDialogCloseButton(wxDialog* dialog, int buttonId) {
    if (!dialog) return;
    dialog->Bind(
        wxEVT_BUTTON,
        [dialog](wxCommandEvent&) {
            if (dialog->IsModal()) dialog->EndModal(wxID_OK);
        },
        buttonId);
}
