// Registration, password reset, password change, nickname and the expired-login prompt, driven through
// their dialogs against the loopback account service.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <filesystem>

#include "account_gui.h"
#include "gui_support/accessibility_check.h"

namespace {

using namespace std::chrono_literals;

// Runs fn on the dialog once it is shown (also inside another dialog's modal loop).
void WhenShown(const char* title, std::function<void(wxDialog*)> fn, int waitedMs = 0) {
    // Polls every 50 ms through the event loop, so the check also runs inside the modal loop of a
    // Show...Dialog call, which returns only when its dialog closes. It reschedules itself until
    // the dialog is found or 5000 ms have been waited.
    RunLater(
        [title, fn, waitedMs] {
            wxDialog* d = FindDialog(title);
            if (!d && waitedMs < 5000) {
                WhenShown(title, fn, waitedMs + 50);
                return;
            }
            // An assertion in this lambda returns only from the lambda, so fn is skipped but the
            // test itself goes on.
            ASSERT_NE(d, nullptr) << title;
            fn(d);
        },
        50);
}

TEST_F(AccountFrameTest, RegistrationSendsTheCodeCountsDownAndRegisters) {
    const char* phone = "13900139000";
    std::vector<std::string> labels;
    // Registered before ShowRegisterDialog, whose modal loop then runs everything in this lambda
    // and returns once the dialog closes.
    WhenShown("会员中心注册", [&](wxDialog* d) {
        auto f = Fields(d);
        // The fields come in Tab order: phone, password, confirmation, nickname, security answer
        // and SMS code, as the focus-stop test below lists them.
        ASSERT_EQ(f.size(), 6u);
        EXPECT_TRUE(f[1]->HasFlag(wxTE_PASSWORD));
        EXPECT_TRUE(f[2]->HasFlag(wxTE_PASSWORD));
        EXPECT_FALSE(f[4]->HasFlag(wxTE_PASSWORD));
        wxButton* send = FindButton(d, "获取验证码");
        ASSERT_NE(send, nullptr);
        // A phone with a trailing space is not eleven digits.
        Type(f[0], "1390013900 ");
        Click(send);
        // A rejected check moves focus to the field at fault and shows one box, which is recorded
        // in boxes.
        EXPECT_EQ(wxWindow::FindFocus(), f[0]);
        // "注册" before any code: the checks run in order up to the missing challenge.
        Type(f[0], phone);
        Type(f[1], "pw1");
        Type(f[2], "pw1");
        Type(f[3], "新用户");
        Type(f[4], "答案");
        Type(f[5], "000000");
        Click(FindButton(d, "注册"));
        EXPECT_EQ(wxWindow::FindFocus(), f[5]);
        // No code has been requested yet, so this click sends the first SMS request.
        Click(send);
        // Read straight after the click and before any reply: the button says it is sending and is
        // disabled.
        labels.push_back(send->GetLabel().utf8_string());
        labels.push_back(send->IsEnabled() ? "enabled" : "disabled");
        EXPECT_EQ(wxWindow::FindFocus(), f[5]);
        // The reply starts the countdown; a tick a second later.
        PumpUntil([this] { return HasBox("短信结果: 验证码发送成功，请查收短信"); }, 8000);
        auto status = Windows<wxStaticText>(d);
        auto codeLabel = [&] {
            for (wxStaticText* s : status)
                if (s->GetLabel().StartsWith(wxString::FromUTF8("倒计时"))) return s->GetLabel().utf8_string();
            return std::string();
        };
        labels.push_back(send->GetLabel().utf8_string());
        labels.push_back(codeLabel());
        labels.push_back(send->IsEnabled() ? "enabled" : "disabled");
        // One tick, a second later, moves both the countdown text and the button label to 00:59.
        PumpUntil([&] { return codeLabel() == "倒计时 00:59"; }, 3000);
        labels.push_back(codeLabel());
        labels.push_back(send->GetLabel().utf8_string());
        // A second click while counting down sends nothing.
        Click(send);
        // LastSmsCode reads the code the loopback service issued for this phone.
        Type(f[5], accounts.LastSmsCode(phone).c_str());
        Click(FindButton(d, "注册"));
    });
    frame->ShowRegisterDialog();
    ASSERT_TRUE(PumpUntil([this] { return StatusText() == "注册成功，请登录"; }, 10000)) << StatusText();
    EXPECT_EQ(labels, (std::vector<std::string>{"发送中...", "disabled", "01:00后重发", "倒计时 01:00", "disabled",
                                                "倒计时 00:59", "00:59后重发"}));
    // Only one send reached the service. The invalid phone sent nothing, and the click during the
    // countdown was ignored.
    EXPECT_EQ(RequestsTo("/api/v1/auth/send-sms-code"), 1u);
    EXPECT_EQ(boxes, (std::vector<std::string>{"提示: 请输入11位手机号", "提示: 请先获取有效验证码",
                                               "短信结果: 验证码发送成功，请查收短信", "注册结果: 恭喜注册成功，请登录"}));
    auto user = accounts.FindUser(phone);
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->nickname, "新用户");
    EXPECT_EQ(user->securityAnswer, "答案");
    // Registering does not log in.
    EXPECT_FALSE(frame->loggedIn);
}

TEST_F(AccountFrameTest, RegistrationDialogClosedWhileTheCodeIsOnItsWayGetsNothing) {
    const char* body = R"({"code":0,"msg":"ok","data":{"challengeId":"late"}})";
    // The next send-sms-code reply succeeds but arrives 1500 ms late, after the dialog below is
    // closed.
    accounts.FailRequest("POST", "/api/v1/auth/send-sms-code", 1, ScriptedReply(200, body).Delay(1500ms));
    WhenShown("会员中心注册", [&](wxDialog* d) {
        Type(Fields(d)[0], "13900139000");
        Click(FindButton(d, "获取验证码"));
        EndDialog(d);
    });
    frame->ShowRegisterDialog();
    ASSERT_TRUE(PumpUntil([this] { return RequestsTo("/api/v1/auth/send-sms-code") == 1; }, 5000));
    // Pumping for 2500 ms lets the late reply arrive. It must show no box and must leave the
    // status text at sending.
    PumpEvents(2500);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(StatusText(), "发送验证码中...");
    // Opening it again starts without a code.
    std::string state;
    WhenShown("会员中心注册", [&](wxDialog* d) {
        // An enabled send button shows that the reopened dialog carries no countdown from the late
        // reply.
        state = FindButton(d, "获取验证码")->IsEnabled() ? "enabled" : "disabled";
        EndDialog(d);
    });
    frame->ShowRegisterDialog();
    EXPECT_EQ(state, "enabled");
}

TEST_F(AccountFrameTest, PasswordResetWithTheSecurityAnswerThenLoginWithTheNewPassword) {
    WhenShown("找回密码", [&](wxDialog* d) {
        auto f = Fields(d);
        // The fields are phone, security answer, new password and its confirmation.
        ASSERT_EQ(f.size(), 4u);
        Type(f[0], kDemoPhone);
        Type(f[2], "new-pass");
        Type(f[3], "new-pass");
        Click(FindButton(d, "重置"));
        // Without an answer the reset stops and focuses the answer field.
        EXPECT_EQ(wxWindow::FindFocus(), f[1]);
        Type(f[1], "演示");
        // A trailing space makes the confirmation differ, so the mismatch box appears and focus
        // goes to the confirmation.
        Type(f[3], "new-pass ");
        Click(FindButton(d, "重置"));
        EXPECT_EQ(wxWindow::FindFocus(), f[3]);
        Type(f[3], "new-pass");
        Click(FindButton(d, "重置"));
    });
    frame->ShowResetPasswordDialog();
    ASSERT_TRUE(PumpUntil([this] { return StatusText() == "重置成功，请登录"; }, 10000)) << StatusText();
    EXPECT_EQ(boxes, (std::vector<std::string>{"提示: 请输入密保答案", "提示: 很遗憾两次密码不一致",
                                               "重置结果: 恭喜重置成功，请登录"}));
    // Logging in with the new password proves the reset reached the service.
    LogIn(false, true, "new-pass");
    // A wrong answer is the service's refusal.
    boxes.clear();
    WhenShown("找回密码", [&](wxDialog* d) {
        auto f = Fields(d);
        Type(f[0], kDemoPhone);
        Type(f[1], "不对");
        Type(f[2], "x");
        Type(f[3], "x");
        Click(FindButton(d, "重置"));
    });
    frame->ShowResetPasswordDialog();
    ASSERT_TRUE(PumpUntil([this] { return StatusText() == "重置失败"; }, 10000)) << StatusText();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind from index 0 works as a starts-with check, because the text after the prefix comes
    // from the service.
    EXPECT_EQ(boxes[0].rfind("重置结果: ", 0), 0u);
}

TEST_F(AccountFrameTest, ChangedPasswordIsRememberedAndTheNextStartLogsInWithIt) {
    LogIn(true, true);
    WhenShown("修改密码", [&](wxDialog* d) {
        auto f = Fields(d);
        ASSERT_EQ(f.size(), 3u);
        for (wxTextCtrl* field : f) EXPECT_TRUE(field->HasFlag(wxTE_PASSWORD));
        // With every field empty the click stops at the old password field first.
        Click(FindButton(d, "确认"));
        EXPECT_EQ(wxWindow::FindFocus(), f[0]);
        Type(f[0], kDemoPassword);
        Type(f[1], "changed-9");
        Type(f[2], "changed-9");
        Click(FindButton(d, "确认"));
    });
    const std::string oldToken = frame->sessionToken;
    frame->ShowChangePasswordDialog();
    // The modal call has returned, but the old password is still being checked with the service.
    EXPECT_EQ(StatusText(), "正在校验旧密码...");
    ASSERT_TRUE(PumpUntil([this] { return StatusText() == "修改密码成功"; }, 10000)) << StatusText();
    EXPECT_EQ(boxes, (std::vector<std::string>{"提示: 请输入旧密码", "修改密码结果: 恭喜修改密码成功"}));
    EXPECT_TRUE(frame->loggedIn);
    // The change issues a new session token, and the saved login keeps the new password for the
    // restart below.
    EXPECT_NE(frame->sessionToken, oldToken);
    EXPECT_EQ(accounts.FindUser(kDemoPhone)->password, "changed-9");
    EXPECT_EQ(frame->loginPrefs.savedPassword, "changed-9");

    Restart();
    // After Restart the saved password logs in without any box, which shows that the remembered
    // password is the changed one.
    ASSERT_TRUE(PumpUntil([this] { return frame->loggedIn; }, 10000)) << StatusText();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AccountFrameTest, WrongOldPasswordSendsNoChange) {
    LogIn(false, true);
    WhenShown("修改密码", [&](wxDialog* d) {
        auto f = Fields(d);
        Type(f[0], "not-it");
        Type(f[1], "n");
        Type(f[2], "n");
        Click(FindButton(d, "确认"));
    });
    frame->ShowChangePasswordDialog();
    ASSERT_TRUE(PumpUntil([this] { return StatusText() == "旧密码校验失败"; }, 10000)) << StatusText();
    EXPECT_EQ(boxes, (std::vector<std::string>{"修改密码结果: 手机号或密码错误"}));
    // The old password check fails first, so no change request reaches the password endpoint.
    EXPECT_EQ(RequestsTo("/api/v1/users/me/password"), 0u);
}

TEST_F(AccountFrameTest, NicknameChangeShowsInTheOpenAccountCentre) {
    LogIn(false, true);
    std::string before, after;
    WhenShown("会员中心", [&](wxDialog* centre) {
        wxTextCtrl* summary = Fields(centre)[0];
        before = summary->GetValue().utf8_string();
        // centre and summary are copied into the inner lambdas because the outer lambda has
        // returned by the time they run. before and after are test locals that outlive the modal
        // calls.
        WhenShown("修改资料", [&, centre, summary](wxDialog* d) {
            wxTextCtrl* nick = Fields(d)[0];
            EXPECT_EQ(nick->GetValue(), wxString::FromUTF8("演示用户"));
            Type(nick, "");
            Click(FindButton(d, "确认"));
            // An empty nickname shows a box and leaves the edit dialog open.
            EXPECT_TRUE(d->IsModal());
            Type(nick, "阿明");
            Click(FindButton(d, "确认"));
            // The reply arrives while the account centre is still open.
            RunLater([&, centre, summary] {
                PumpUntil([this] { return StatusText() == "资料已更新"; }, 8000);
                after = summary->GetValue().utf8_string();
                EndDialog(centre);
            }, 50);
        });
        Click(FindButton(centre, "修改资料"));
    });
    frame->ShowAccountCenterDialog();
    EXPECT_EQ(before, "尊贵的演示用户用户\r\n昵称：演示用户\r\n手机号：13800138000\r\n");
    EXPECT_EQ(after, "尊贵的阿明用户\r\n昵称：阿明\r\n手机号：13800138000\r\n");
    EXPECT_EQ(frame->accountNickname, "阿明");
    EXPECT_EQ(accounts.FindUser(kDemoPhone)->nickname, "阿明");
    EXPECT_EQ(boxes, (std::vector<std::string>{"提示: 请输入昵称", "修改资料结果: 恭喜修改资料成功"}));
}

TEST_F(AccountFrameTest, NicknameReplyAfterTheAccountCentreClosedStillUpdatesTheLogin) {
    LogIn(false, true);
    accounts.FailRequest("PUT", "/api/v1/users/me/nickname", 1,
                         ScriptedReply(200, R"({"code":0,"msg":"ok","data":null})").Delay(1000ms));
    WhenShown("会员中心", [&](wxDialog* centre) {
        WhenShown("修改资料", [centre](wxDialog* d) {
            Type(Fields(d)[0], "迟到");
            Click(FindButton(d, "确认"));
            // The account centre closes while the reply is on its way.
            RunLater([centre] { EndDialog(centre); }, 50);
        });
        Click(FindButton(centre, "修改资料"));
    });
    frame->ShowAccountCenterDialog();
    // Read right after the centre's modal loop ends, before the delayed reply has arrived.
    EXPECT_EQ(frame->accountNickname, "演示用户");
    ASSERT_TRUE(PumpUntil([this] { return StatusText() == "资料已更新"; }, 8000)) << StatusText();
    // The reply updates the stored nickname even though the dialog that asked for it has closed.
    EXPECT_EQ(frame->accountNickname, "迟到");
    EXPECT_EQ(boxes, (std::vector<std::string>{"修改资料结果: 恭喜修改资料成功"}));
}

TEST_F(AccountFrameTest, AccountCentreLoggedOutOffersLoginAndNamesEveryButton) {
    std::string summary;
    std::vector<std::string> names;
    WhenShown("会员中心", [&](wxDialog* d) {
        summary = Fields(d)[0]->GetValue().utf8_string();
        for (wxButton* b : Windows<wxButton>(d)) names.push_back(b->GetName().utf8_string());
        // When logged out, the centre offers 登录 where the logged-in centre in the focus-stop test
        // offers 退出.
        EXPECT_NE(FindButton(d, "登录"), nullptr);
        Click(FindButton(d, "关闭"));
    });
    frame->ShowAccountCenterDialog();
    EXPECT_EQ(summary, "未登录");
    // The naming pass leaves the role to the screen reader: "登录按钮" is read as the button "登录".
    EXPECT_EQ(names, (std::vector<std::string>{"登录", "注册", "找回密码", "修改密码", "修改资料", "关闭"}));
}

// The watchlist's reply handlers pass each reply through the prompt first.
class ExpiredLogin : public AccountFrameTest {
protected:
    ApiResponse FetchItems() {
        // The reply slot is shared with the callback, so a reply arriving after the wait gives up
        // still writes to live memory. A timed-out call returns a default ApiResponse.
        auto reply = std::make_shared<std::optional<ApiResponse>>();
        frame->apiClient.FetchWatchItems(frame->userId, frame->sessionToken, 0,
                                         [reply](const ApiResponse& r) { *reply = r; });
        EXPECT_TRUE(PumpUntil([reply] { return reply->has_value(); }, 8000));
        return reply->value_or(ApiResponse{});
    }
};

TEST_F(ExpiredLogin, ExpiredTokenPromptsOnceDropsTheLoginAndLogsInAgainByItself) {
    LogIn(true, true);
    // The watchlist load of the login ends before the token expires.
    ASSERT_TRUE(PumpUntil([this] { return frame->categoriesLoaded && !frame->itemsLoading; }, 8000));
    const std::string oldToken = frame->sessionToken;
    ASSERT_EQ(FetchItems().code, 200);
    ASSERT_EQ(accounts.ExpireTokens(kDemoPhone), 1);
    // Both fetches after expiry get the expired-token reply, one for the first prompt and one for
    // the repeat.
    ApiResponse first = FetchItems();
    ApiResponse second = FetchItems();
    EXPECT_EQ(first.message, "token expired");
    // A second reply arrives while the first prompt is on screen.
    bool repeatHandled = false, fired = false;
    // onBox runs whenever a box is shown. The fired guard makes it feed the second reply only
    // once, while the first prompt is open, and by then the login is already dropped.
    onBox = [&] {
        if (fired) return;
        fired = true;
        repeatHandled = frame->PromptLoginExpired(second);
        EXPECT_FALSE(frame->loggedIn);
    };
    EXPECT_TRUE(frame->PromptLoginExpired(first));
    // The repeat counts as handled but shows no box of its own, so boxes holds one entry.
    EXPECT_TRUE(repeatHandled);
    EXPECT_EQ(boxes, (std::vector<std::string>{"登录提示: 登录状态已失效，请重新登录"}));
    EXPECT_FALSE(frame->loginExpiredPromptOpen);
    // Phone, nickname and the saved login stay; the saved login logs in again at once.
    EXPECT_EQ(frame->accountPhone, kDemoPhone);
    EXPECT_EQ(frame->accountNickname, "演示用户");
    // Logging in again from the saved login yields a new token, and the next fetch succeeds with
    // it.
    ASSERT_TRUE(PumpUntil([this] { return frame->loggedIn; }, 8000)) << StatusText();
    EXPECT_NE(frame->sessionToken, oldToken);
    EXPECT_EQ(FetchItems().code, 200);
}

TEST_F(ExpiredLogin, WithoutAutoLoginThePromptOpensTheLoginDialog) {
    LogIn(false, false);
    // The watchlist load of the login ends before the token expires.
    ASSERT_TRUE(PumpUntil([this] { return frame->categoriesLoaded && !frame->itemsLoading; }, 8000));
    accounts.ExpireTokens(kDemoPhone);
    ApiResponse reply = FetchItems();
    bool dialogShown = false;
    // Registered before PromptLoginExpired, since the login dialog that call opens is modal and
    // the call returns only after the dialog is ended here.
    WhenShown("会员中心登录", [&](wxDialog* d) {
        dialogShown = true;
        EndDialog(d);
    });
    boxes.clear();
    EXPECT_TRUE(frame->PromptLoginExpired(reply));
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(boxes, (std::vector<std::string>{"登录提示: 登录状态已失效，请重新登录"}));
    EXPECT_FALSE(frame->loggedIn);
    // Dropping the login clears the token and resets the user id to 0.
    EXPECT_TRUE(frame->sessionToken.empty());
    EXPECT_EQ(frame->userId, 0);
}

TEST_F(ExpiredLogin, WhichRepliesCountAsAnExpiredLogin) {
    struct Case {
        int32_t code;
        const char* message;
        bool expired;
        const char* box;
    };
    // Code 401 counts as expired whatever the message. With 400 the message decides, and padding
    // and upper case still match. 403 and 200 are left alone.
    const Case cases[] = {
        {401, "", true, "登录提示: 登录状态已失效，请重新登录"},
        {400, "  INVALID TOKEN  ", true, "登录提示: 登录状态已失效，请重新登录"},
        {400, "unauthorized", true, "登录提示: 未授权，请重新登录"},
        {400, "sesion kicked or expired", true, "登录提示: 登录状态已失效，请重新登录"},
        {403, "forbidden", false, ""},
        {200, "ok", false, ""},
    };
    // Saving the demo login lets each expired case log in again by itself, which the wait at the
    // end of the loop relies on.
    frame->SaveLoginPrefs(kDemoPhone, kDemoPassword, true, true);
    for (const Case& c : cases) {
        // Each case starts from a fake live session, since an expired case drops it.
        frame->userId = 5;
        frame->sessionToken = "t";
        frame->loggedIn = true;
        boxes.clear();
        ApiResponse reply;
        reply.code = c.code;
        reply.message = c.message;
        EXPECT_EQ(frame->PromptLoginExpired(reply), c.expired) << c.message;
        EXPECT_EQ(frame->loggedIn, !c.expired) << c.message;
        EXPECT_EQ(boxes.empty() ? std::string() : boxes[0], c.box) << c.message;
        // Waits for the automatic login after an expired case. An unexpired case is still logged
        // in, so it waits 0 ms.
        PumpUntil([this] { return frame->loggedIn; }, c.expired ? 8000 : 0);
    }
}

void PressKey(wxDialog* dialog, int key) {
    // Sends wxEVT_CHAR_HOOK straight to the dialog; wxWidgets delivers this event to a dialog
    // before its focused control handles the key.
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetEventObject(dialog);
    dialog->ProcessWindowEvent(event);
}

TEST_F(AccountFrameTest, BackspaceClosesOnlyOutsideTextAndEscapeAlwaysSendingNothing) {
    bool openAfterBackspaceInField = false, openAfterBackspaceOnButton = true;
    WhenShown("会员中心", [&](wxDialog* d) {
        Fields(d)[0]->SetFocus();
        PressKey(d, WXK_BACK);
        // Backspace in a text field is left to the field, so the dialog stays modal.
        openAfterBackspaceInField = d->IsModal();
        FindButton(d, "关闭")->SetFocus();
        PressKey(d, WXK_BACK);
        // On a button, Backspace ends the dialog.
        openAfterBackspaceOnButton = d->IsModal();
    });
    frame->ShowAccountCenterDialog();
    EXPECT_TRUE(openAfterBackspaceInField);
    EXPECT_FALSE(openAfterBackspaceOnButton);

    for (const char* title : {"会员中心登录", "找回密码", "会员中心注册"}) {
        WhenShown(title, [](wxDialog* d) {
            auto f = Fields(d);
            Type(f[0], kDemoPhone);
            Type(f[1], kDemoPassword);
            PressKey(d, WXK_ESCAPE);
        });
        // Only the matching Show call runs, and its modal loop is where the Escape above is
        // pressed.
        if (std::string(title) == "会员中心登录") frame->ShowLoginDialog();
        if (std::string(title) == "找回密码") frame->ShowResetPasswordDialog();
        if (std::string(title) == "会员中心注册") frame->ShowRegisterDialog();
        EXPECT_EQ(FindDialog(title), nullptr) << title;
    }
    PumpEvents(300);
    // After 300 ms of pumping there is no account request and no box, which shows that Escape sent
    // nothing even with filled fields.
    EXPECT_EQ(AccountRequests(), 0u);
    EXPECT_TRUE(boxes.empty());
}

// Every focus stop of every account dialog carries the name a screen reader reads, at the toolkit's
// accessibility level, in Tab order.
TEST_F(AccountFrameTest, EveryFocusStopOfEveryDialogIsNamed) {
    // Logging in makes the account centre list 退出 as its second stop.
    LogIn(false, true);
    struct Case {
        const char* title;
        std::function<void()> open;
        std::vector<std::string> names;
    };
    // A default summary view lets the edit dialog open without an account centre behind it.
    const AccountSummaryView noCentre;
    const std::vector<Case> cases = {
        {"会员中心登录", [this] { frame->ShowLoginDialog(); },
         {"手机号", "密码", "记住密码", "下次自动登录", "登录", "取消"}},
        {"会员中心", [this] { frame->ShowAccountCenterDialog(); },
         {"会员状态", "退出", "注册", "找回密码", "修改密码", "修改资料", "关闭"}},
        {"修改资料", [this, noCentre] { frame->ShowEditProfileDialog(noCentre); }, {"昵称", "确认", "取消"}},
        {"修改密码", [this] { frame->ShowChangePasswordDialog(); }, {"旧密码", "新密码", "确认新密码", "确认", "取消"}},
        {"会员中心注册", [this] { frame->ShowRegisterDialog(); },
         {"手机号", "密码", "确认密码", "昵称", "密保答案", "短信验证码", "获取验证码", "注册", "取消"}},
        {"找回密码", [this] { frame->ShowResetPasswordDialog(); },
         {"手机号", "密保答案", "新密码", "确认新密码", "重置", "取消"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        // The helper opens the dialog through c.open and reads the focus-stop names while the
        // dialog is shown.
        const std::vector<std::string> problems =
            FindAccessibilityProblemsOfModal(c.open, [&](wxDialog* d) { names = FocusStopNames(d); });
        EXPECT_TRUE(problems.empty()) << c.title << "\n" << JoinProblems(problems);
        EXPECT_EQ(names, c.names) << c.title;
    }
}

void SaveShot(wxWindow* window, const std::string& name) {
    // Raising the window and pumping for 400 ms lets it paint before its GTK window is captured
    // whole.
    window->Raise();
    PumpEvents(400);
    GdkWindow* gdk = gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle()));
    ASSERT_NE(gdk, nullptr);
    GdkPixbuf* shot =
        gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk), gdk_window_get_height(gdk));
    ASSERT_NE(shot, nullptr);
    // Images go to an artifacts directory beside the binary directory, which is created if it is
    // absent.
    const std::string dir = std::string(KQ_BIN_DIR) + "/../artifacts";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr));
    // The pixbuf is released once it is saved, and the saved PNG must be larger than 3000 bytes.
    g_object_unref(shot);
    EXPECT_GT(std::filesystem::file_size(path), 3000u);
}

TEST_F(AccountFrameTest, ScreenshotsOfTheAccountDialogs) {
    WhenShown("会员中心注册", [](wxDialog* d) {
        SaveShot(d, "register_dialog.png");
        EndDialog(d);
    });
    frame->ShowRegisterDialog();
    WhenShown("找回密码", [](wxDialog* d) {
        SaveShot(d, "reset_password_dialog.png");
        EndDialog(d);
    });
    frame->ShowResetPasswordDialog();
    // Saving the prefs first gives the login dialog stored values to show in its shot.
    frame->SaveLoginPrefs(kDemoPhone, kDemoPassword, true, false);
    WhenShown("会员中心登录", [](wxDialog* d) {
        SaveShot(d, "login_dialog.png");
        EndDialog(d);
    });
    frame->ShowLoginDialog();
    // Logging in first makes the account centre shot show the logged-in layout.
    LogIn(true, true);
    WhenShown("会员中心", [](wxDialog* d) {
        SaveShot(d, "account_center.png");
        EndDialog(d);
    });
    frame->ShowAccountCenterDialog();
}

}  // namespace
