// Registration with an SMS code ("会员中心注册") and the password reset with the security answer
// ("找回密码"). Both dialogs close before the main window sends the account request.
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "account/dialogs/account_dialog_support.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "platform/device_code.h"
#include "speech/utf8_text.h"

namespace {

// "获取验证码" and the code status label follow the countdown's state.
void ShowCountdown(const SmsCountdown& countdown, wxButton* button, wxStaticText* status) {
    // The button text, whether it can be clicked and the status text all come from the countdown,
    // so every change of its state is followed by this call.
    button->SetLabel(U(countdown.ButtonLabel()));
    button->Enable(countdown.ButtonEnabled());
    status->SetLabel(U(countdown.StatusLabel()));
}

// A snapshot of the registration form, taken after the dialog closes and copied by value into both
// requests; the password, answer and code stay in SecretText throughout.
struct Registration {
    std::string phone;
    SecretText password;
    std::string nickname;
    SecretText securityAnswer;
    std::string challengeId;
    SecretText smsCode;
};

}  // namespace

void MainFrame::ShowRegisterDialog() {
    auto* dialog = new AccountDialog(this, U("会员中心注册"), wxSize(420, 430));
    dialog->SetName(U("会员中心注册"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const int labelFlags = wxLEFT | wxTOP;
    const int fieldFlags = wxEXPAND | wxLEFT | wxRIGHT;
    wxTextCtrl* phone = dialog->AddField(sizer, "手机号", false, labelFlags, 8, fieldFlags, 8);
    wxTextCtrl* password = dialog->AddField(sizer, "密码", true, labelFlags, 8, fieldFlags, 8);
    wxTextCtrl* confirmation = dialog->AddField(sizer, "确认密码", true, labelFlags, 8, fieldFlags, 8);
    wxTextCtrl* nickname = dialog->AddField(sizer, "昵称", false, labelFlags, 8, fieldFlags, 8);
    wxTextCtrl* answer = dialog->AddField(sizer, "密保答案", false, labelFlags, 8, fieldFlags, 8);
    wxTextCtrl* smsCode = dialog->AddField(sizer, "短信验证码", false, labelFlags, 8, fieldFlags, 8);
    auto* codeStatus = new wxStaticText(dialog, wxID_ANY, U("未发送验证码"));
    sizer->Add(codeStatus, 0, labelFlags, 8);
    auto* sendRow = new wxBoxSizer(wxHORIZONTAL);
    sendRow->AddStretchSpacer(1);
    auto* sendButton = new wxButton(dialog, wxID_ANY, U("获取验证码"));
    sendRow->Add(sendButton, 0, wxALL, 2);
    sizer->Add(sendRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->AddStretchSpacer(1);
    auto* ok = new wxButton(dialog, wxID_OK, U("注册"));
    // Enter in a field registers, as a click does.
    ok->SetDefault();
    buttonRow->Add(ok, 0, wxALL, 4);
    buttonRow->Add(new wxButton(dialog, wxID_CANCEL, U("取消")), 0, wxALL, 4);
    sizer->Add(buttonRow, 0, wxEXPAND | wxALL, 4);
    dialog->SetSizerAndFit(sizer);
    dialog->FocusOnShow(phone);

    // The countdown is shared by the timer handler, the send handler and the send reply, which may
    // arrive after the click handler has returned.
    auto countdown = std::make_shared<SmsCountdown>();
    // The timer lives on this function's stack and the handlers hold it by reference, so it is
    // stopped once the modal loop returns, before the dialog and the timer go away.
    wxTimer timer(dialog, wxID_ANY);
    const int timerId = timer.GetId();
    dialog->Bind(
        wxEVT_TIMER,
        [countdown, &timer, sendButton, codeStatus](wxTimerEvent&) {
            // Each one-second tick advances the countdown; the timer stops when Tick reports that
            // it has run out, and the display is refreshed on every tick, the last one included.
            if (!countdown->Tick()) timer.Stop();
            ShowCountdown(*countdown, sendButton, codeStatus);
        },
        timerId);

    // The send reply checks this token before it touches any control of the dialog.
    const std::weak_ptr<int32_t> dialogToken = dialog->GetLifetimeToken();
    sendButton->Bind(wxEVT_BUTTON, [this, dialog, dialogToken, countdown, &timer, phone, smsCode, sendButton,
                                    codeStatus](wxCommandEvent&) {
        // While a send is pending or the countdown is running, further clicks do nothing.
        if (!countdown->CanSend()) return;
        const std::string phoneText = FieldText(phone);
        // Only the phone is checked before sending, and only for being eleven digits.
        if (!IsElevenDigitPhone(phoneText)) {
            ReportFormProblem(this, FormProblem{0, "请输入11位手机号"}, {phone});
            return;
        }
        smsCode->SetFocus();
        // The countdown is put into its sending state and shown before the request leaves, so the
        // button reflects the pending send straight away.
        countdown->BeginSend();
        ShowCountdown(*countdown, sendButton, codeStatus);
        ShowStatusMessage(U("发送验证码中..."));
        MainFrame* self = this;
        std::weak_ptr<int32_t> frameToken = lifetimeToken;
        wxTimer* countdownTimer = &timer;
        apiClient.SendSmsCode(phoneText, [self, frameToken, dialogToken, countdown, countdownTimer, smsCode,
                                          sendButton, codeStatus](const ApiResponse& reply) {
            QueueToFrame(self, frameToken, [self, frameToken, dialogToken, countdown, countdownTimer, smsCode,
                                            sendButton, codeStatus, reply] {
                // The controls live exactly as long as the dialog's token.
                if (dialogToken.expired()) return;
                const bool success = reply.json && reply.code == 200;
                // A challenge id is read only from a successful reply; an empty one counts as a
                // failed send and is what OnReply receives in that case.
                const std::string challenge = success ? ReadChallengeId(*reply.json) : std::string();
                countdown->OnReply(challenge);
                ShowCountdown(*countdown, sendButton, codeStatus);
                if (!challenge.empty()) {
                    // The countdown timer starts only after a send that produced a challenge id,
                    // and is not restarted if it is already running.
                    if (!countdownTimer->IsRunning()) countdownTimer->Start(1000);
                    self->ShowMessageBox(U("短信结果"), U("验证码发送成功，请查收短信"));
                    if (frameToken.expired() || dialogToken.expired()) return;
                    self->ShowStatusMessage(U("验证码已发送"));
                } else {
                    // A successful reply without a challenge id gets its own message; any other
                    // failure shows the server's message with a fallback text.
                    const wxString text = success ? U("验证码发送失败：缺少challengeId")
                                                  : Utf8ToWx(AccountFailureText(reply.message, "验证码发送失败"));
                    self->ShowMessageBox(U("短信结果"), text);
                    if (frameToken.expired() || dialogToken.expired()) return;
                    self->ShowStatusMessage(U("验证码发送失败"));
                }
                // Focus returns to the code field unless the frame or the dialog went away during
                // the message box.
                smsCode->SetFocus();
            });
        });
    });

    ok->Bind(wxEVT_BUTTON, [this, dialog, countdown, phone, password, confirmation, nickname, answer,
                            smsCode](wxCommandEvent&) {
        SecretText passwordText(FieldText(password)), confirmationText(FieldText(confirmation));
        // The challenge id of the last successful send is part of the check, so registration
        // cannot be confirmed before a code has been sent.
        FormProblem problem = CheckRegisterForm(FieldText(phone), passwordText.str(), confirmationText.str(),
                                                FieldText(nickname), FieldText(answer), FieldText(smsCode),
                                                countdown->challengeId());
        if (!problem.ok()) {
            ReportFormProblem(this, problem, {phone, password, confirmation, nickname, answer, smsCode});
            return;
        }
        if (dialog->IsModal()) dialog->EndModal(wxID_OK);
    });
    BindDialogCloseKeys(dialog, wxID_CANCEL);

    const bool confirmed = dialog->RunModal() == wxID_OK;
    // The timer is stopped and the form copied out before the secret fields are cleared and the
    // dialog destroyed.
    timer.Stop();
    Registration form{FieldText(phone),  SecretText(FieldText(password)), FieldText(nickname),
                      SecretText(FieldText(answer)), countdown->challengeId(), SecretText(FieldText(smsCode))};
    dialog->ClearSecretFields();
    dialog->Destroy();
    if (!confirmed || closing.load()) return;
    // The fields are tested again on the copied snapshot: an empty phone, password, nickname, code
    // or challenge id stops here with a status message and no request.
    if (form.phone.empty() || form.password.empty() || form.nickname.empty() || form.smsCode.empty() ||
        form.challengeId.empty()) {
        ShowStatusMessage(U("请填写完整注册信息（含昵称）并获取验证码"));
        return;
    }
    ShowStatusMessage(U("校验验证码中..."));
    MainFrame* self = this;
    std::weak_ptr<int32_t> frameToken = lifetimeToken;
    // Registration takes two requests: the code is verified first, and only a successful
    // verification sends RegisterAccount from inside its reply, with the same snapshot and the
    // device's hardware code.
    apiClient.VerifySmsCode(form.phone, form.challengeId, form.smsCode.str(),
                            [self, frameToken, form](const ApiResponse& reply) {
        QueueToFrame(self, frameToken, [self, frameToken, form, reply] {
            if (!reply.json || reply.code != 200) {
                self->ShowMessageBox(U("注册结果"), Utf8ToWx(FormatRegisterErrorText(reply.message, "验证码错误")));
                if (frameToken.expired() || self->closing.load()) return;
                self->ShowStatusMessage(U("验证码错误"));
                return;
            }
            self->ShowStatusMessage(U("注册中..."));
            self->apiClient.RegisterAccount(
                form.phone, form.password.str(), form.nickname, form.securityAnswer.str(), GetHardwareCode(),
                form.smsCode.str(), form.challengeId, [self, frameToken](const ApiResponse& registered) {
                    QueueToFrame(self, frameToken, [self, frameToken, registered] {
                        // Success needs both a JSON body and code 200; either way the message box
                        // comes before the status text.
                        const bool ok = registered.json && registered.code == 200;
                        self->ShowMessageBox(U("注册结果"),
                                             ok ? U("恭喜注册成功，请登录")
                                                : Utf8ToWx(FormatRegisterErrorText(registered.message, "注册失败")));
                        if (frameToken.expired() || self->closing.load()) return;
                        self->ShowStatusMessage(ok ? U("注册成功，请登录") : U("注册失败"));
                    });
                });
        });
    });
}

void MainFrame::ShowResetPasswordDialog() {
    auto* dialog = new AccountDialog(this, U("找回密码"), wxSize(420, 310));
    dialog->SetName(U("找回密码"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const int labelFlags = wxLEFT | wxTOP;
    const int fieldFlags = wxEXPAND | wxLEFT | wxRIGHT;
    wxTextCtrl* phone = dialog->AddField(sizer, "手机号", false, labelFlags, 8, fieldFlags, 8);
    wxTextCtrl* answer = dialog->AddField(sizer, "密保答案", false, labelFlags, 8, fieldFlags, 8);
    wxTextCtrl* newPassword = dialog->AddField(sizer, "新密码", true, labelFlags, 8, fieldFlags, 8);
    wxTextCtrl* confirmation = dialog->AddField(sizer, "确认新密码", true, labelFlags, 8, fieldFlags, 8);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->AddStretchSpacer(1);
    auto* ok = new wxButton(dialog, wxID_OK, U("重置"));
    // Enter in a field resets, as a click does.
    ok->SetDefault();
    buttonRow->Add(ok, 0, wxALL, 4);
    buttonRow->Add(new wxButton(dialog, wxID_CANCEL, U("取消")), 0, wxALL, 4);
    sizer->Add(buttonRow, 0, wxEXPAND | wxALL, 4);
    dialog->SetSizerAndFit(sizer);
    dialog->FocusOnShow(phone);
    BindDialogCloseKeys(dialog, wxID_CANCEL);
    // The new password and its confirmation are held as SecretText for the check; any problem
    // keeps the dialog open.
    ok->Bind(wxEVT_BUTTON, [this, dialog, phone, answer, newPassword, confirmation](wxCommandEvent&) {
        SecretText newText(FieldText(newPassword)), confirmationText(FieldText(confirmation));
        FormProblem problem =
            CheckResetPasswordForm(FieldText(phone), FieldText(answer), newText.str(), confirmationText.str());
        if (!problem.ok()) {
            ReportFormProblem(this, problem, {phone, answer, newPassword, confirmation});
            return;
        }
        if (dialog->IsModal()) dialog->EndModal(wxID_OK);
    });

    const bool confirmed = dialog->RunModal() == wxID_OK;
    // Phone, answer and new password are copied out before the secret fields are cleared and the
    // dialog is destroyed.
    const std::string phoneText = FieldText(phone);
    SecretText answerText(FieldText(answer));
    SecretText passwordText(FieldText(newPassword));
    dialog->ClearSecretFields();
    dialog->Destroy();
    if (!confirmed || closing.load()) return;

    ShowStatusMessage(U("重置中..."));
    MainFrame* self = this;
    std::weak_ptr<int32_t> frameToken = lifetimeToken;
    // A single request resets the password with the security answer; its result is shown in a
    // message box and then in the status bar.
    apiClient.ResetPassword(phoneText, answerText.str(), passwordText.str(), [self, frameToken](const ApiResponse& reply) {
        QueueToFrame(self, frameToken, [self, frameToken, reply] {
            const bool ok = reply.json && reply.code == 200;
            self->ShowMessageBox(U("重置结果"), ok ? U("恭喜重置成功，请登录")
                                                   : Utf8ToWx(AccountFailureText(reply.message, "重置失败")));
            if (frameToken.expired() || self->closing.load()) return;
            self->ShowStatusMessage(ok ? U("重置成功，请登录") : U("重置失败"));
        });
    });
}
