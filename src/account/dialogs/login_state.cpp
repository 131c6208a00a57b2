// The main window's login: starting a login, handling its reply, the logout and the expired-login
// prompt. Everything here runs on the GUI thread; replies arrive through the frame's queue, which
// drops them once the frame is gone or closing.
#include <wx/choice.h>
#include <wx/stattext.h>

#include "app/api_errors.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "platform/device_code.h"
#include "speech/utf8_text.h"

void MainFrame::StartLogin(const std::string& phone, const std::string& password, bool remember, bool autoLogin) {
    // Stops before any request when either value is empty; the status line tells the user why.
    if (phone.empty() || password.empty()) {
        ShowStatusMessage(U("请输入手机号和密码"));
        return;
    }
    // Set before the request so the reply reader treats the phone as known and does not take one
    // from the reply.
    accountPhone = phone;
    ShowStatusMessage(U("登录中..."));
    LoginAttempt attempt{phone, SecretText(password), remember, autoLogin};
    MainFrame* self = this;
    std::weak_ptr<int32_t> token = lifetimeToken;
    // The attempt is captured by value so the remember and auto-login choices reach
    // HandleLoginResult; the reply is queued to the GUI thread through the frame token.
    apiClient.Login(phone, password, [self, token, attempt](const ApiResponse& reply) {
        QueueToFrame(self, token, [self, attempt, reply] { self->HandleLoginResult(attempt, reply); });
    });
}

void MainFrame::HandleLoginResult(const LoginAttempt& attempt, const ApiResponse& reply) {
    // A non-200 code or a body without parsed JSON counts as failure.
    if (!reply.json || reply.code != 200) {
        const bool refused = IsPasswordRefused(reply.message);
        std::weak_ptr<int32_t> alive = lifetimeToken;
        ShowMessageBox(U("登录结果"), Utf8ToWx(LoginFailureText(reply.message)));
        // The message box runs its own loop; when it returns, the frame may be gone or closing,
        // and then nothing after it touches the frame.
        if (alive.expired() || closing.load()) return;
        ShowStatusMessage(U("登录失败"));
        // A refused password clears the saved login and turns auto-login off in memory, so the
        // reopened dialog cannot start the same saved login again.
        if (refused) {
            SaveLoginPrefs("", "", false, false);
            loginPrefs.autoLogin = false;
            ShowLoginDialog();
        }
        return;
    }
    LoginReplyFields fields = ReadLoginReply(*reply.json, !accountPhone.empty());
    if (!fields.phone.empty()) accountPhone = fields.phone;
    if (fields.hasNickname) accountNickname = fields.nickname;
    // A missing token ends the attempt even when an id was read.
    if (fields.token.empty()) {
        ShowStatusMessage(U("登录返回缺少用户信息"));
        return;
    }
    // A token without an id triggers a lookup of the user by the account phone; the token travels
    // as a SecretText copy in the captures.
    if (fields.userId == 0) {
        if (accountPhone.empty()) {
            ShowStatusMessage(U("登录返回缺少用户信息"));
            return;
        }
        // The lookup answers on this thread before it returns; its handling still goes through the
        // queue, so it runs after this handler has finished.
        MainFrame* self = this;
        std::weak_ptr<int32_t> token = lifetimeToken;
        SecretText loginToken = fields.token;
        apiClient.FetchUserByPhone(accountPhone, [self, token, attempt, loginToken](const ApiResponse& lookup) {
            QueueToFrame(self, token, [self, attempt, loginToken, lookup] {
                self->HandleUserLookupResult(attempt, loginToken, lookup);
            });
        });
        return;
    }
    CompleteLogin(attempt, fields.token, fields.userId);
}

void MainFrame::HandleUserLookupResult(const LoginAttempt& attempt, const SecretText& token, const ApiResponse& reply) {
    if (!reply.json || reply.code != 200) {
        ShowStatusMessage(U("登录返回缺少用户信息"));
        return;
    }
    // With readToken false, only the lookup's id, phone and nickname count; the token from the
    // login reply is the one kept.
    LoginReplyFields fields = ReadLoginReply(*reply.json, !accountPhone.empty(), false);
    if (!fields.phone.empty()) accountPhone = fields.phone;
    if (fields.hasNickname) accountNickname = fields.nickname;
    if (fields.userId == 0) {
        ShowStatusMessage(U("登录返回缺少用户信息"));
        return;
    }
    CompleteLogin(attempt, token, fields.userId);
}

void MainFrame::CompleteLogin(const LoginAttempt& attempt, const SecretText& token, int32_t id) {
    // Stores the session first, then saves the attempt's phone, password and choices through
    // SaveLoginPrefs.
    sessionToken = token.str();
    userId = id;
    loggedIn = true;
    SaveLoginPrefs(attempt.phone, attempt.password.str(), attempt.remember, attempt.autoLogin);
    // An auto-login shows no success box, only the status line.
    if (!attempt.autoLogin) {
        std::weak_ptr<int32_t> alive = lifetimeToken;
        ShowMessageBox(U("登录结果"), U("恭喜登录成功"));
        if (alive.expired() || closing.load()) return;
    }
    ShowStatusMessage(U("登录成功"));

    const std::string deviceCode = GetHardwareCode();
    MainFrame* self = this;
    std::weak_ptr<int32_t> frameToken = lifetimeToken;
    // The binding's outcome is only recorded: on success the device code becomes boundDeviceId,
    // and a failure changes nothing.
    apiClient.BindHardwareCode(userId, sessionToken, deviceCode, [self, frameToken, deviceCode](const ApiResponse& r) {
        const bool bound = r.code == 200 && r.json != nullptr;
        QueueToFrame(self, frameToken, [self, bound, deviceCode] {
            if (bound) self->boundDeviceId = deviceCode;
        });
    });
    // The cloud watchlist of the new login.
    ShowWatchListView(false, true);
}

void MainFrame::Logout() {
    if (!loggedIn) {
        ShowLoginDialog();
        return;
    }
    DropLogin();
    accountPhone.clear();
    accountNickname.clear();
    SaveLoginPrefs("", "", false, false);
    ShowStatusMessage(U("已退出登录"));
}

void MainFrame::DropLogin() {
    // Moving the token into a temporary SecretText wipes its bytes; clear then resets the
    // moved-from string, whose contents are otherwise unspecified.
    if (!sessionToken.empty()) SecretText(std::move(sessionToken)).Wipe();
    sessionToken.clear();
    userId = 0;
    boundDeviceId.clear();
    loggedIn = false;
    // Categories belong to the dropped account, so their state and the category choice are reset
    // and hidden.
    ResetWatchCategoryState();
}

void MainFrame::ResetWatchCategoryState() {
    categoriesLoading = false;
    categoriesReloadPending = false;
    categoriesLoaded = false;
    watchCategories.clear();
    defaultCategoryIds.clear();
    currentCategoryId = 0;
    if (categoryChoice) {
        categoryChoice->Clear();
        categoryChoice->Hide();
        // The parent lays out again so the hidden choice leaves no gap.
        if (wxWindow* parent = categoryChoice->GetParent()) parent->Layout();
    }
    if (categoryLabel) categoryLabel->Hide();
}

bool MainFrame::PromptLoginExpired(const ApiResponse& reply) {
    // Only a 401 or a message that IsAuthError accepts counts as expired; anything else is left to
    // the caller.
    if (reply.code != 401 && !IsAuthError(reply.message)) return false;
    DropLogin();
    // A prompt is already on screen: this reply only repeats the drop.
    if (loginExpiredPromptOpen) return true;
    // The flag is cleared only after the login dialog returns, and stays set if the frame dies
    // meanwhile, so expired replies arriving during either modal loop do not stack prompts.
    loginExpiredPromptOpen = true;
    const wxString text = reply.message.empty() ? U("登录状态已失效，请重新登录")
                                                : Utf8ToWx(FormatApiErrorMessage(reply.message));
    std::weak_ptr<int32_t> alive = lifetimeToken;
    ShowMessageBox(U("登录提示"), text);
    if (alive.expired()) return true;
    if (!closing.load()) ShowLoginDialog();
    if (alive.expired()) return true;
    loginExpiredPromptOpen = false;
    return true;
}
