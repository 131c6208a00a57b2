// The login dialog, the saved login and the automatic login against the loopback account service.
#include "account_gui.h"

namespace {

TEST_F(AccountFrameTest, LoginDialogChecksFieldsRefusesAWrongPasswordAndSavesTheRememberedLogin) {
    int step = 0;
    std::vector<std::string> focusedAfterBox;
    std::function<void()> drive = [&] {
        wxDialog* d = FindDialog("会员中心登录");
        if (!d) {
            RunLater(drive, 50);
            return;
        }
        auto fields = Fields(d);
        auto boxesOf = Windows<wxCheckBox>(d);
        ASSERT_EQ(fields.size(), 2u);
        ASSERT_EQ(boxesOf.size(), 2u);
        EXPECT_TRUE(fields[1]->HasFlag(wxTE_PASSWORD));
        if (step == 0) {
            ++step;
            Type(fields[0], "   ");
            Click(FindButton(d, "登录"));
            EXPECT_EQ(wxWindow::FindFocus(), fields[0]);
            Type(fields[0], kDemoPhone);
            Click(FindButton(d, "登录"));
            EXPECT_EQ(wxWindow::FindFocus(), fields[1]);
            EXPECT_TRUE(d->IsModal());
            Type(fields[1], "wrong");
            boxesOf[0]->SetValue(true);
            Click(FindButton(d, "登录"));
            // The refused password reopens the dialog.
            RunLater(drive, 50);
        } else if (step == 1) {
            // Until the refused password has reopened the dialog, the one found may still be the first.
            if (fields[1]->GetValue() == "wrong") {
                RunLater(drive, 50);
                return;
            }
            ++step;
            // Reopened empty, both boxes clear.
            EXPECT_EQ(fields[0]->GetValue(), "");
            EXPECT_EQ(fields[1]->GetValue(), "");
            EXPECT_FALSE(boxesOf[0]->GetValue());
            Type(fields[0], kDemoPhone);
            Type(fields[1], kDemoPassword);
            boxesOf[0]->SetValue(true);
            boxesOf[1]->SetValue(true);
            Click(FindButton(d, "登录"));
        }
    };
    RunLater(drive, 50);
    // Should the driver miss the reopened dialog, the test fails instead of waiting for ever; the
    // watchdog does nothing once this test is over.
    struct Over {
        std::shared_ptr<bool> flag = std::make_shared<bool>(false);
        ~Over() { *flag = true; }
    } over;
    RunLater([flag = over.flag] { if (!*flag) EndDialog(FindDialog("会员中心登录")); }, 20000);
    frame->ShowLoginDialog();
    ASSERT_TRUE(PumpUntil([this] { return frame->loggedIn; }, 10000)) << StatusText();
    EXPECT_EQ(step, 2);
    EXPECT_EQ(boxes, (std::vector<std::string>{"提示: 请输入手机号", "提示: 请输入密码", "登录结果: 手机号或密码错误"}));
    // "登录成功" is followed at once by the watchlist load of the new login.
    EXPECT_EQ(StatusText(), "加载自选分类...");
    // The request is on its way: the stand-in records it when it arrives.
    EXPECT_TRUE(PumpUntil([this] { return RequestsTo("/api/v1/watchlist/categories") >= 1; }, 5000));
    EXPECT_EQ(RequestsTo("/api/v1/watchlist/categories"), 1u);
    // One load of the new login's watchlist: the categories once, then their items once.
    EXPECT_TRUE(PumpUntil([this] { return RequestsTo("/api/v1/watchlist/items") >= 1; }, 5000));
    PumpEvents(1000);
    EXPECT_EQ(RequestsTo("/api/v1/watchlist/categories"), 1u);
    EXPECT_EQ(RequestsTo("/api/v1/watchlist/items"), 1u);
    EXPECT_GT(frame->userId, 0);
    EXPECT_EQ(frame->accountNickname, "演示用户");
    const std::string file = LoginFile();
    EXPECT_NE(file.find("phone=13800138000"), std::string::npos) << file;
    EXPECT_NE(file.find("remember=1"), std::string::npos) << file;
    EXPECT_NE(file.find("autologin=1"), std::string::npos) << file;
    EXPECT_NE(file.find("password_enc="), std::string::npos) << file;
    EXPECT_EQ(file.find(kDemoPassword), std::string::npos) << "the password is kept only protected";
}

TEST_F(AccountFrameTest, LoginWithoutAutoLoginConfirmsInABoxAndKeepsNoPasswordWhenNotRemembered) {
    LogIn(false, false);
    EXPECT_TRUE(PumpUntil([this] { return RequestsTo("/api/v1/watchlist/categories") == 1; }, 3000));
    EXPECT_EQ(boxes, (std::vector<std::string>{"登录结果: 恭喜登录成功"}));
    EXPECT_EQ(frame->loginPrefs.savedPassword, "");
    EXPECT_FALSE(frame->loginPrefs.autoLogin);
    // A failure other than a refused password keeps the saved login and reopens nothing.
    frame->SaveLoginPrefs(kDemoPhone, kDemoPassword, true, false);
    accounts.FailRequest("POST", "/api/v1/auth/login", 1, ScriptedReply(500, R"({"code":500,"msg":"服务繁忙"})"));
    boxes.clear();
    frame->StartLogin(kDemoPhone, kDemoPassword, true, true);
    ASSERT_TRUE(PumpUntil([this] { return StatusText() == "登录失败"; }, 8000)) << StatusText();
    EXPECT_EQ(boxes, (std::vector<std::string>{"登录结果: 服务繁忙"}));
    EXPECT_EQ(frame->loginPrefs.savedPhone, kDemoPhone);
    EXPECT_EQ(frame->loginPrefs.savedPassword, kDemoPassword);
    EXPECT_EQ(FindDialog("会员中心登录"), nullptr);
}

TEST_F(AccountFrameTest, ReplyThatNamesNoUserOrNoTokenLogsNobodyIn) {
    // "user_id" 0 at the top level overrides "id" 7; the lookup by phone that follows finds nobody.
    const char* noUser = R"({"code":0,"msg":"ok","id":7,"user_id":0,"data":{"token":"t-1"}})";
    const char* noToken = R"({"code":0,"msg":"ok","data":{"user":{"id":3}}})";
    for (const char* body : {noUser, noToken}) {
        accounts.FailRequest("POST", "/api/v1/auth/login", 1, ScriptedReply(200, body));
        frame->StartLogin(kDemoPhone, kDemoPassword, false, true);
        EXPECT_TRUE(PumpUntil([this] { return StatusText() == "登录返回缺少用户信息"; }, 8000)) << body;
        PumpEvents(100);
        EXPECT_FALSE(frame->loggedIn) << body;
        EXPECT_TRUE(frame->sessionToken.empty()) << body;
        frame->ShowStatusMessage("-");
    }
    frame->StartLogin("", kDemoPassword, false, true);
    EXPECT_EQ(StatusText(), "请输入手机号和密码");
}

TEST_F(AccountFrameTest, NextStartLogsInByItselfAndLogoutForgetsTheSavedLogin) {
    LogIn(true, true);
    const size_t loginsBefore = RequestsTo("/api/v1/auth/login");
    ASSERT_TRUE(PumpUntil([this] { return RequestsTo("/api/v1/watchlist/items") >= 1; }, 5000));
    PumpEvents(500);
    const size_t itemLoadsBefore = RequestsTo("/api/v1/watchlist/items");
    Restart();
    ASSERT_TRUE(PumpUntil([this] { return frame->loggedIn; }, 10000)) << StatusText();
    EXPECT_EQ(RequestsTo("/api/v1/auth/login"), loginsBefore + 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(StatusText(), "加载自选分类...");
    EXPECT_EQ(frame->accountPhone, kDemoPhone);
    // One load of the watchlist for the start's login, though the start also opens the watch view.
    EXPECT_TRUE(PumpUntil([&] { return RequestsTo("/api/v1/watchlist/items") > itemLoadsBefore; }, 5000));
    PumpEvents(1000);
    EXPECT_EQ(RequestsTo("/api/v1/auth/login"), loginsBefore + 1);
    EXPECT_EQ(RequestsTo("/api/v1/watchlist/items"), itemLoadsBefore + 1);

    // The account centre's "退出" closes it, then logs out.
    RunLater([] {
        wxDialog* d = FindDialog("会员中心");
        ASSERT_NE(d, nullptr);
        Click(FindButton(d, "退出"));
    }, 100);
    frame->ShowAccountCenterDialog();
    EXPECT_FALSE(frame->loggedIn);
    EXPECT_TRUE(frame->sessionToken.empty());
    EXPECT_EQ(StatusText(), "已退出登录");
    const std::string file = LoginFile();
    EXPECT_EQ(file.find("phone=138"), std::string::npos) << file;
    EXPECT_EQ(file.find("password_enc=") == std::string::npos || file.find("password_enc=\n") != std::string::npos,
              true)
        << file;

    // The next start does nothing about the login.
    Restart();
    PumpEvents(500);
    EXPECT_FALSE(frame->loggedIn);
    EXPECT_EQ(RequestsTo("/api/v1/auth/login"), loginsBefore + 1);
    EXPECT_EQ(StatusText().find("登录"), std::string::npos) << StatusText();
}

TEST_F(AccountFrameTest, ShowLoginDialogWithAutoLoginStartsTheSavedLoginWithoutADialog) {
    frame->SaveLoginPrefs(kDemoPhone, kDemoPassword, true, true);
    bool sawDialog = false;
    RunLater([&] { sawDialog = FindDialog("会员中心登录") != nullptr; EndDialog(FindDialog("会员中心登录")); }, 100);
    frame->ShowLoginDialog();
    EXPECT_EQ(StatusText(), "登录中...");
    ASSERT_TRUE(PumpUntil([this] { return frame->loggedIn; }, 8000));
    EXPECT_FALSE(sawDialog);
}

TEST_F(AccountFrameTest, LoginDialogIsFilledFromTheSavedLogin) {
    frame->SaveLoginPrefs(kDemoPhone, kDemoPassword, true, false);
    std::vector<std::string> values;
    bool remember = false, autoLogin = true;
    RunLater([&] {
        wxDialog* d = FindDialog("会员中心登录");
        ASSERT_NE(d, nullptr);
        for (wxTextCtrl* f : Fields(d)) values.push_back(f->GetValue().utf8_string());
        remember = Windows<wxCheckBox>(d)[0]->GetValue();
        autoLogin = Windows<wxCheckBox>(d)[1]->GetValue();
        EndDialog(d);
    }, 100);
    frame->ShowLoginDialog();
    EXPECT_EQ(values, (std::vector<std::string>{kDemoPhone, kDemoPassword}));
    EXPECT_TRUE(remember);
    EXPECT_FALSE(autoLogin);
    EXPECT_FALSE(frame->loggedIn);
    EXPECT_EQ(RequestsTo("/api/v1/auth/login"), 0u);
}

}  // namespace
