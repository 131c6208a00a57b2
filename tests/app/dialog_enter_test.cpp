// Enter in a single-line field of a dialog that confirms with a button does what a click on that button
// does: the same checks with the same messages, and the dialog ends as the button ends it. The keys are
// real key presses through the X server, so the toolkit's own handling of Enter is what is tested.
#include <functional>
#include <string>
#include <vector>

#include <wx/combobox.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include "account/dialogs/account_gui.h"
#include "app/watch_rows_fixture.h"
#include "ui/navigation/list_dialogs_test_support.h"

namespace {

// The fields where a user types and then presses Enter: editable single-line text fields and
// editable combo boxes, in creation order.
void CollectSingleLineFields(wxWindow* parent, std::vector<wxWindow*>& out) {
    for (wxWindow* child : parent->GetChildren()) {
        auto* text = dynamic_cast<wxTextCtrl*>(child);
        auto* combo = dynamic_cast<wxComboBox*>(child);
        if ((text && text->IsSingleLine() && text->IsEditable()) || (combo && !combo->HasFlag(wxCB_READONLY))) {
            out.push_back(child);
        }
        CollectSingleLineFields(child, out);
    }
}

void SetFieldText(wxWindow* field, const char* text) {
    if (auto* entry = dynamic_cast<wxTextEntry*>(field)) entry->ChangeValue(wxString::FromUTF8(text));
}

wxString FieldValue(wxWindow* field) {
    auto* entry = dynamic_cast<wxTextEntry*>(field);
    return entry ? entry->GetValue() : wxString();
}

// Runs `script` inside the modal loop of the first dialog titled `title` once that dialog is active (the
// script's keys need it); any other modal dialog that opens meanwhile (what the confirmed dialog leads
// to) is noted and closed.
class ModalScript : public wxModalDialogHook {
public:
    ModalScript(const char* title, std::function<void(wxDialog*)> script) : title(title), script(std::move(script)) {
        Register();
    }
    ~ModalScript() override { Unregister(); }
    std::vector<std::string> others;
    bool ran = false;

protected:
    int Enter(wxDialog* dialog) override {
        wxWeakRef<wxDialog> ref(dialog);
        if (ran || dialog->GetTitle() != wxString::FromUTF8(title)) {
            others.push_back(dialog->GetTitle().utf8_string());
            RunLater([ref] {
                if (ref && ref->IsModal()) ref->EndModal(wxID_CANCEL);
            });
            return wxID_NONE;
        }
        ran = true;
        RunLater(
            [ref, fn = script] {
                if (ref) {
                    const ::testing::AssertionResult active = WaitForActiveWindow(ref.get());
                    if (active) {
                        fn(ref.get());
                    } else {
                        ADD_FAILURE() << active.message();
                    }
                }
                // A failed check must not leave the test waiting in the loop.
                if (ref && ref->IsModal()) ref->EndModal(wxID_CANCEL);
            },
            0);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    const char* title;
    std::function<void(wxDialog*)> script;
};

// How a dialog stood once Enter had been handled: still open or ended with this code, and where the
// keyboard focus was.
struct Ending {
    bool ended = false;
    int code = 0;
    wxWindow* focus = nullptr;
    wxWindow* lastField = nullptr;
};

class DialogEnterTest : public AccountFrameTest {
public:
    using AccountFrameTest::frame;
    using AccountFrameTest::HasBox;

    void SetUp() override {
        AccountFrameTest::SetUp();
        accounts.SetFixedSmsCode("123456");
    }

    // Opens the dialog through `open`; inside it gives each single-line field its text (nullptr leaves
    // one as it is), runs `prepare`, types the last field's text for real with the keyboard focus in
    // it and presses Enter. Waits until the dialog ends, a box answers, or `settled` holds.
    Ending EnterInLastField(const char* title, const std::function<void()>& open, const std::vector<const char*>& texts,
                            const std::function<void(wxDialog*)>& prepare = {},
                            const std::function<bool()>& settled = {}) {
        Ending ending;
        ModalScript script(title, [&](wxDialog* dialog) {
            std::vector<wxWindow*> fields;
            CollectSingleLineFields(dialog, fields);
            ASSERT_EQ(fields.size(), texts.size()) << title;
            for (size_t i = 0; i + 1 < fields.size(); ++i) {
                if (texts[i]) SetFieldText(fields[i], texts[i]);
            }
            if (prepare) prepare(dialog);
            wxWindow* last = fields.back();
            if (texts.back()) SetFieldText(last, "");
            if (const char* typed = texts.back()) {
                ASSERT_TRUE(TypeRealText(last, typed)) << title;
                ASSERT_TRUE(PumpUntil([&] { return FieldValue(last) == wxString::FromUTF8(typed); }, 5000))
                    << title << ": the field holds \"" << FieldValue(last).utf8_string() << "\"";
            }
            const size_t boxesBefore = boxes.size();
            ASSERT_TRUE(PressRealKey(last, WXK_RETURN)) << title;
            PumpUntil([&] { return !dialog->IsModal() || boxes.size() > boxesBefore || (settled && settled()); }, 5000);
            ending = {!dialog->IsModal(), dialog->GetReturnCode(), wxWindow::FindFocus(), last};
        });
        open();
        EXPECT_TRUE(script.ran) << title << " was not shown";
        others = script.others;
        return ending;
    }

    // The titles of the dialogs that opened from the last one driven.
    std::vector<std::string> others;
};

// One dialog that confirms with a button, with a form its checks refuse and one they accept.
struct EnterCase {
    const char* name;
    const char* title;
    bool loggedIn;
    std::function<void(MainFrame*)> open;
    // Texts of the single-line fields in creation order; the last is typed with the keyboard.
    std::vector<const char*> refused;
    // What the refusal reports: a box (the dialog stays open, the focus goes to the field to correct),
    // or a status text once the dialog has ended (the dialogs whose checks run after they close).
    const char* refusalBox;
    const char* refusalStatus;
    std::vector<const char*> accepted;
    // Runs inside the dialog before Enter on the accepted form (the registration's code request).
    std::function<void(DialogEnterTest&, wxDialog*)> beforeAccepting;
    // What the confirmed dialog started, as a click would have started it.
    std::function<bool(DialogEnterTest&)> confirmed;
};

void PrintTo(const EnterCase& c, std::ostream* out) { *out << c.title; }

const StockItem kMaotai{"贵州茅台", "600519", "sh"};
const StockItem kTencent{"腾讯控股", "00700", "hk"};

bool StatusIs(DialogEnterTest& t, const char* text) {
    return t.frame->statusLine->lastStatusText() == wxString::FromUTF8(text);
}
bool Opened(DialogEnterTest& t, const char* title) {
    for (const std::string& other : t.others)
        if (other == title) return true;
    return false;
}

const EnterCase kCases[] = {
    {"Login", "会员中心登录", false, [](MainFrame* f) { f->ShowLoginDialog(); }, {kDemoPhone, ""}, "提示: 请输入密码",
     nullptr, {kDemoPhone, kDemoPassword}, {}, [](DialogEnterTest& t) { return t.frame->loggedIn; }},
    {"Registration", "会员中心注册", false, [](MainFrame* f) { f->ShowRegisterDialog(); },
     {"13900139000", "pw1", "pw1", "新用户", "答案", "123456"}, "提示: 请先获取有效验证码", nullptr,
     {"13900139000", "pw1", "pw1", "新用户", "答案", "123456"},
     [](DialogEnterTest& t, wxDialog* d) {
         Click(FindButton(d, "获取验证码"));
         EXPECT_TRUE(PumpUntil([&] { return t.HasBox("短信结果: 验证码发送成功，请查收短信"); }, 8000));
     },
     [](DialogEnterTest& t) { return StatusIs(t, "注册成功，请登录"); }},
    {"PasswordReset", "找回密码", false, [](MainFrame* f) { f->ShowResetPasswordDialog(); },
     {kDemoPhone, "演示", "new-pass", "other"}, "提示: 很遗憾两次密码不一致", nullptr,
     {kDemoPhone, "演示", "new-pass", "new-pass"}, {}, [](DialogEnterTest& t) { return StatusIs(t, "重置成功，请登录"); }},
    {"PasswordChange", "修改密码", true, [](MainFrame* f) { f->ShowChangePasswordDialog(); },
     {kDemoPassword, "new-pass", ""}, "提示: 请输入确认新密码", nullptr, {kDemoPassword, "new-pass", "new-pass"}, {},
     [](DialogEnterTest& t) { return StatusIs(t, "修改密码成功"); }},
    {"Nickname", "修改资料", true, [](MainFrame* f) { f->ShowEditProfileDialog(AccountSummaryView{}); }, {""},
     "提示: 请输入昵称", nullptr, {"kelvane"}, {}, [](DialogEnterTest& t) { return StatusIs(t, "资料已更新"); }},
    {"PriceAlert", "添加预警", false, [](MainFrame* f) { f->ShowAddAlertDialog(kMaotai); }, {"12abc"}, nullptr,
     "预警价格无效", {"1800.5"}, {},
     [](DialogEnterTest& t) { return t.frame->alerts.size() == 1 && t.frame->alerts[0].target == 1800.5; }},
    // Every pair of dates is taken: the chooser has no form to refuse.
    {"FinancialStatements", "选择财务报表", false, [](MainFrame* f) { f->ShowFinancialStatementsDialog(kMaotai); },
     {}, nullptr, nullptr, {nullptr, nullptr}, {}, [](DialogEnterTest& t) { return Opened(t, "财务报表"); }},
    {"QuantSignal", "亮化选股单股信号", false, [](MainFrame* f) { f->ShowQuantSignalDialog(&kTencent); },
     {"7000", ""}, nullptr, "股票代码格式无效，请输入5位港股或6位A股代码", {"00700", "5"}, {},
     [](DialogEnterTest& t) { return Opened(t, "量化选股单股信号结果"); }},
};

class EnterConfirmsTest : public DialogEnterTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterConfirmsTest, EnterInTheLastFieldChecksAndEndsTheDialogAsItsButtonDoes) {
    const EnterCase& c = GetParam();
    if (c.loggedIn) {
        LogIn(false, false);
        boxes.clear();
    }
    auto open = [&] { c.open(frame); };

    if (!c.refused.empty()) {
        SCOPED_TRACE("refused form");
        const Ending refused = EnterInLastField(c.title, open, c.refused);
        if (c.refusalBox) {
            EXPECT_FALSE(refused.ended) << "the checks keep the dialog open";
            EXPECT_EQ(boxes, std::vector<std::string>{c.refusalBox});
            // The field to correct takes the focus; in these forms it is the last one.
            EXPECT_EQ(refused.focus, refused.lastField);
        } else {
            EXPECT_TRUE(refused.ended);
            EXPECT_EQ(refused.code, wxID_OK);
            EXPECT_EQ(LastStatus(), c.refusalStatus);
        }
        boxes.clear();
    }

    SCOPED_TRACE("accepted form");
    const Ending accepted = EnterInLastField(c.title, open, c.accepted, [&](wxDialog* dialog) {
        if (c.beforeAccepting) c.beforeAccepting(*this, dialog);
    });
    EXPECT_TRUE(accepted.ended);
    EXPECT_EQ(accepted.code, wxID_OK);
    EXPECT_TRUE(PumpUntil([&] { return c.confirmed(*this); }, 10000)) << LastStatus();
}

INSTANTIATE_TEST_SUITE_P(ConfirmingDialogs, EnterConfirmsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EnterCase>& info) { return info.param.name; });

// Enter keeps its own meaning where it has one: in a field that refreshes on Enter, and on another
// button of a dialog whose confirming button is the default.
TEST_F(DialogEnterTest, EnterInAFieldWithItsOwnActionOrOnAnotherButtonKeepsThatMeaning) {
    ShowWatchRowsForTest(*frame, {StockItem{"浦发银行", "600000", "sh"}});
    auto historyRequests = [this] {
        size_t n = 0;
        for (const RecordedRequest& r : server.Requests())
            if (r.path.find("/hsstock/history/") != std::string::npos) ++n;
        return n;
    };
    const Ending patterns = EnterInLastField(
        "指标 - K线形态", [this] { frame->ShowCandlePatternDialog(); }, {"101"},
        [&](wxDialog*) { ASSERT_TRUE(PumpUntil([&] { return historyRequests() == 1; }, 8000)); },
        [&] { return historyRequests() == 2; });
    EXPECT_FALSE(patterns.ended) << "Enter in the strength field refreshes and leaves the dialog open";
    EXPECT_EQ(historyRequests(), 2u);

    Ending cancelled;
    ModalScript script("会员中心登录", [&](wxDialog* dialog) {
        Type(Fields(dialog)[0], kDemoPhone);
        Type(Fields(dialog)[1], kDemoPassword);
        wxButton* cancel = FindButton(dialog, "取消");
        ASSERT_TRUE(PressRealKey(cancel, WXK_RETURN));
        PumpUntil([&] { return !dialog->IsModal(); }, 5000);
        cancelled = {!dialog->IsModal(), dialog->GetReturnCode()};
    });
    frame->ShowLoginDialog();
    EXPECT_TRUE(cancelled.ended);
    EXPECT_EQ(cancelled.code, wxID_CANCEL);
    // A login starts as the dialog returns, and says so at once.
    EXPECT_NE(LastStatus(), "登录中...");
    EXPECT_FALSE(frame->loggedIn);
    EXPECT_EQ(RequestsTo("/api/v1/auth/login"), 0u);
}

}  // namespace
