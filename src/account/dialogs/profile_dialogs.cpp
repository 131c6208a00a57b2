// The logged-in account's own dialogs: the nickname ("修改资料") and the password ("修改密码").
#include <wx/button.h>
#include <wx/sizer.h>

#include "account/dialogs/account_dialog_support.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/utf8_text.h"

namespace {

// Builds the shared confirm and cancel pair, both expanding with an 8-pixel border, and hands back
// the confirm button through `ok` so the caller can bind its own validation to it; closing with
// wxID_OK depends on that handler, and cancel keeps its stock id.
void AddOkCancel(AccountDialog* dialog, wxSizer* sizer, wxButton** ok) {
    *ok = new wxButton(dialog, wxID_OK, U("确认"));
    // Enter in a field confirms, as a click does.
    (*ok)->SetDefault();
    sizer->Add(*ok, 0, wxEXPAND | wxALL, 8);
    sizer->Add(new wxButton(dialog, wxID_CANCEL, U("取消")), 0, wxEXPAND | wxALL, 8);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Nickname

void MainFrame::ShowEditProfileDialog(const AccountSummaryView& view) {
    // Without a usable login the login dialog is shown first; both conditions are tested again
    // after it, since the user may dismiss it or the frame may start closing while it is up.
    if (!IsLoginUsable()) {
        ShowLoginDialog();
        if (!IsLoginUsable() || closing.load()) return;
    }
    auto* dialog = new AccountDialog(this, U("修改资料"), wxSize(360, 220));
    dialog->SetName(U("修改资料"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxTextCtrl* nickname = dialog->AddField(sizer, "昵称", false, wxTOP | wxLEFT, 8, wxEXPAND | wxLEFT | wxRIGHT, 8);
    // ChangeValue fills in the current nickname without raising a text-change event, unlike
    // SetValue.
    nickname->ChangeValue(Utf8ToWx(accountNickname));
    wxButton* ok = nullptr;
    AddOkCancel(dialog, sizer, &ok);
    dialog->SetSizerAndFit(sizer);
    dialog->FocusOnShow(nickname);
    BindDialogCloseKeys(dialog, wxID_CANCEL);
    // A form problem is reported and the dialog stays open; only a valid form ends the modal loop
    // with wxID_OK, and only while the dialog is still modal.
    ok->Bind(wxEVT_BUTTON, [this, dialog, nickname](wxCommandEvent&) {
        FormProblem problem = CheckNicknameForm(FieldText(nickname));
        if (!problem.ok()) {
            ReportFormProblem(this, problem, {nickname});
            return;
        }
        if (dialog->IsModal()) dialog->EndModal(wxID_OK);
    });
    const bool confirmed = dialog->RunModal() == wxID_OK;
    // The text is read before Destroy, because the control is gone after it.
    const std::string newNickname = FieldText(nickname);
    dialog->Destroy();
    if (!confirmed || closing.load()) return;

    MainFrame* self = this;
    // A weak copy of the frame's token travels with the reply, so the queued work can tell whether
    // the frame still exists; `view` and the new nickname are copied into the callbacks for the
    // same reason.
    std::weak_ptr<int32_t> frameToken = lifetimeToken;
    apiClient.ChangeNickname(sessionToken, newNickname, [self, frameToken, view, newNickname](const ApiResponse& reply) {
        QueueToFrame(self, frameToken, [self, frameToken, view, newNickname, reply] {
            if (!reply.json || reply.code != 200) {
                self->ShowMessageBox(U("修改资料结果"), Utf8ToWx(AccountFailureText(reply.message, "更新资料失败")));
                // After the message box, the token and the closing flag are checked again before
                // the status bar is touched.
                if (frameToken.expired() || self->closing.load()) return;
                self->ShowStatusMessage(U("更新资料失败"));
                return;
            }
            // The stored nickname changes only on a successful reply, and before the summary is
            // rebuilt from `view`.
            self->accountNickname = newNickname;
            self->ShowMessageBox(U("修改资料结果"), U("恭喜修改资料成功"));
            if (frameToken.expired() || self->closing.load()) return;
            self->ShowStatusMessage(U("资料已更新"));
            self->UpdateAccountSummary(view);
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Password

void MainFrame::ShowChangePasswordDialog() {
    if (!IsLoginUsable()) {
        ShowLoginDialog();
        if (!IsLoginUsable() || closing.load()) return;
    }
    auto* dialog = new AccountDialog(this, U("修改密码"), wxSize(360, 320));
    dialog->SetName(U("修改密码"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const int labelFlags = wxTOP | wxLEFT;
    const int fieldFlags = wxEXPAND | wxLEFT | wxRIGHT;
    wxTextCtrl* oldField = dialog->AddField(sizer, "旧密码", true, labelFlags, 8, fieldFlags, 8);
    wxTextCtrl* newField = dialog->AddField(sizer, "新密码", true, labelFlags, 8, fieldFlags, 8);
    wxTextCtrl* repeatField = dialog->AddField(sizer, "确认新密码", true, labelFlags, 8, fieldFlags, 8);
    wxButton* ok = nullptr;
    AddOkCancel(dialog, sizer, &ok);
    dialog->SetSizerAndFit(sizer);
    dialog->FocusOnShow(oldField);
    BindDialogCloseKeys(dialog, wxID_CANCEL);
    ok->Bind(wxEVT_BUTTON, [this, dialog, oldField, newField, repeatField](wxCommandEvent&) {
        // The three texts are held as SecretText only for the length of the check; the check is
        // also given the account's phone.
        SecretText oldText(FieldText(oldField)), newText(FieldText(newField)), repeatText(FieldText(repeatField));
        FormProblem problem = CheckChangePasswordForm(oldText.str(), newText.str(), repeatText.str(), accountPhone);
        if (!problem.ok()) {
            ReportFormProblem(this, problem, {oldField, newField, repeatField});
            return;
        }
        if (dialog->IsModal()) dialog->EndModal(wxID_OK);
    });
    const bool confirmed = dialog->RunModal() == wxID_OK;
    // The passwords are copied out before ClearSecretFields empties the controls and Destroy
    // removes them.
    SecretText oldPassword(FieldText(oldField));
    SecretText newPassword(FieldText(newField));
    dialog->ClearSecretFields();
    dialog->Destroy();
    if (!confirmed || closing.load()) return;

    // The old password is checked by logging in again with the stored phone, which is copied so
    // the request and the later prefs update use the same number.
    ShowStatusMessage(U("正在校验旧密码..."));
    MainFrame* self = this;
    std::weak_ptr<int32_t> frameToken = lifetimeToken;
    const std::string phone = accountPhone;
    apiClient.Login(phone, oldPassword.str(), [self, frameToken, phone, oldPassword, newPassword](const ApiResponse& reply) {
        QueueToFrame(self, frameToken, [self, frameToken, phone, oldPassword, newPassword, reply] {
            self->HandleOldPasswordVerified(phone, oldPassword, newPassword, reply);
        });
    });
}

// Runs on the frame after the verifying login: a failed reply or one without a token stops here;
// otherwise the returned token becomes the session token and is used to change the password.
void MainFrame::HandleOldPasswordVerified(const std::string& phone, const SecretText& oldPassword,
                                          const SecretText& newPassword, const ApiResponse& reply) {
    std::weak_ptr<int32_t> frameToken = lifetimeToken;
    if (!reply.json || reply.code != 200) {
        ShowMessageBox(U("修改密码结果"), Utf8ToWx(AccountFailureText(reply.message, "旧密码不正确")));
        if (frameToken.expired() || closing.load()) return;
        ShowStatusMessage(U("旧密码校验失败"));
        return;
    }
    SecretText token(ReadVerifiedToken(*reply.json));
    if (token.empty()) {
        ShowMessageBox(U("修改密码结果"), U("登录返回缺少token，请稍后重试"));
        if (frameToken.expired() || closing.load()) return;
        ShowStatusMessage(U("修改密码失败"));
        return;
    }
    // The fresh login has issued a new token, so the session switches to it before the change
    // request.
    sessionToken = token.str();
    ShowStatusMessage(U("正在修改密码..."));
    MainFrame* self = this;
    apiClient.ChangePassword(token.str(), oldPassword.str(), newPassword.str(),
                             [self, frameToken, phone, newPassword](const ApiResponse& changed) {
        QueueToFrame(self, frameToken, [self, frameToken, phone, newPassword, changed] {
            if (!changed.json || changed.code != 200) {
                self->ShowMessageBox(U("修改密码结果"), Utf8ToWx(AccountFailureText(changed.message, "修改密码失败")));
                if (frameToken.expired() || self->closing.load()) return;
                self->ShowStatusMessage(U("修改密码失败"));
                return;
            }
            // A remembered password of this account becomes the new one, so the next automatic login
            // does not fail with the old one.
            LoginPrefs& prefs = self->loginPrefs;
            // Only a remembered login for this same phone is rewritten; a different saved phone,
            // or remembering switched off, leaves the prefs alone.
            if (prefs.rememberPassword && !prefs.savedPhone.empty() && prefs.savedPhone == phone) {
                // The phone is copied so the argument does not refer to the member that the save
                // replaces.
                const std::string savedPhone = prefs.savedPhone;
                self->SaveLoginPrefs(savedPhone, newPassword.str(), prefs.rememberPassword, prefs.autoLogin);
            }
            self->ShowMessageBox(U("修改密码结果"), U("恭喜修改密码成功"));
            if (frameToken.expired() || self->closing.load()) return;
            self->ShowStatusMessage(U("修改密码成功"));
        });
    });
}
