// The login dialog "会员中心登录" and its shortcut: a saved login with auto-login logs in without it.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "account/dialogs/account_dialog_support.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/utf8_text.h"

void MainFrame::ShowLoginDialog() {
    // With auto-login on and both saved credentials present, the dialog is skipped and the saved
    // login starts at once; a logged-in frame always gets the dialog.
    if (!loggedIn && loginPrefs.autoLogin && !loginPrefs.savedPhone.empty() && !loginPrefs.savedPassword.empty()) {
        StartLogin(loginPrefs.savedPhone, loginPrefs.savedPassword, loginPrefs.rememberPassword, loginPrefs.autoLogin);
        return;
    }
    auto* dialog = new AccountDialog(this, U("会员中心登录"), wxSize(500, 320));
    dialog->SetName(U("会员中心登录"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxTextCtrl* phone = dialog->AddField(sizer, "手机号", false, wxLEFT | wxRIGHT | wxTOP, 14,
                                         wxEXPAND | wxLEFT | wxRIGHT, 14);
    wxTextCtrl* password = dialog->AddField(sizer, "密码", true, wxLEFT | wxRIGHT | wxTOP, 12,
                                            wxEXPAND | wxLEFT | wxRIGHT, 14);
    phone->SetMinSize(wxSize(-1, 34));
    password->SetMinSize(wxSize(-1, 34));
    auto* remember = new wxCheckBox(dialog, wxID_ANY, U("记住密码"));
    sizer->Add(remember, 0, wxLEFT | wxRIGHT | wxTOP, 14);
    auto* autoLogin = new wxCheckBox(dialog, wxID_ANY, U("下次自动登录"));
    sizer->Add(autoLogin, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    auto* ok = new wxButton(dialog, wxID_OK, U("登录"));
    auto* cancel = new wxButton(dialog, wxID_CANCEL, U("取消"));
    // Enter in a field logs in, as a click on the button does (GTK presses only a default button).
    ok->SetDefault();
    ok->SetMinSize(wxSize(110, 36));
    cancel->SetMinSize(wxSize(110, 36));
    buttons->Add(ok, 0, wxALL, 6);
    buttons->Add(cancel, 0, wxALL, 6);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
    dialog->SetSizer(sizer);
    dialog->SetMinSize(wxSize(500, 320));
    dialog->Layout();

    if (!loginPrefs.savedPhone.empty()) phone->ChangeValue(Utf8ToWx(loginPrefs.savedPhone));
    // The saved password is filled in only when remembering is on; the saved phone is filled in
    // either way.
    if (loginPrefs.rememberPassword && !loginPrefs.savedPassword.empty()) {
        password->ChangeValue(wxString::FromUTF8(loginPrefs.savedPassword));
    }
    remember->SetValue(loginPrefs.rememberPassword);
    autoLogin->SetValue(loginPrefs.autoLogin);
    dialog->FocusOnShow(phone);

    BindDialogCloseKeys(dialog, wxID_CANCEL);
    ok->Bind(wxEVT_BUTTON, [this, dialog, phone, password](wxCommandEvent&) {
        // The typed password sits in a SecretText so this copy is wiped when the handler returns.
        SecretText typed(FieldText(password));
        FormProblem problem = CheckLoginForm(FieldText(phone), typed.str());
        if (!problem.ok()) {
            ReportFormProblem(this, problem, {phone, password});
            return;
        }
        // Only a form that passes the checks ends the modal loop; otherwise the dialog stays open
        // with the field to correct focused.
        if (dialog->IsModal()) dialog->EndModal(wxID_OK);
    });

    // RunModal has already ended the lifetime token here; if the frame began closing during the
    // modal loop, the input is discarded.
    if (dialog->RunModal() == wxID_OK && !closing.load()) {
        const std::string phoneText = FieldText(phone);
        SecretText passwordText(FieldText(password));
        const bool rememberValue = remember->GetValue();
        const bool autoValue = autoLogin->GetValue();
        // Values are read before Destroy because the controls belong to the dialog; passwordText
        // is wiped when it leaves scope.
        dialog->Destroy();
        StartLogin(phoneText, passwordText.str(), rememberValue, autoValue);
        return;
    }
    dialog->Destroy();
}
