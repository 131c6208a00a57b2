// The status line's repeat suppression and offline prefix, the server-status announcements, the
// spoken line of the search area and the message box (never nested, focus given back).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "speech/accessible.h"
#include "speech/status_line.h"
#include "speech/utf8_text.h"

namespace {

// Clock values are in nanoseconds, so 1200 * kMs is the 1.2 s repeat window.
constexpr int64_t kMs = 1'000'000;

// Only the same text within 1.2 s counts as a repeat. At exactly 1200 ms it is shown again, and at
// 1199 ms it is not. A clock that went back counts as a repeat. Texts that differ, even only in
// case, never repeat. An empty last text never repeats, and a lastTime of 0 does not suppress
// anything.
TEST(StatusText, RepeatSuppressionAndPrefix) {
    struct Case {
        const char* last;
        int64_t lastTime, now;
        const char* text;
        bool repeated;
    } cases[] = {
        {"拉取中...", 1000 * kMs, 1500 * kMs, "拉取中...", true},
        {"拉取中...", 1000 * kMs, 2200 * kMs, "拉取中...", false},  // exactly 1.2 s later
        {"拉取中...", 1000 * kMs, 2199 * kMs, "拉取中...", true},
        {"拉取中...", 1000 * kMs, 900 * kMs, "拉取中...", true},  // clock went back
        {"拉取中...", 1000 * kMs, 1001 * kMs, "拉取中..", false},
        {"A", 1000 * kMs, 1001 * kMs, "a", false},
        {"", 1000 * kMs, 1001 * kMs, "", false},
        {"A", 0, 1, "A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRepeatedStatus(U(c.last), c.lastTime, U(c.text), c.now), c.repeated) << c.last << " " << c.now;

    // The prefix appears only while offline. An empty failure text still gives "[服务器异常] |" before
    // the text.
    EXPECT_EQ(ComposeStatusDisplayText(U("拉取中..."), true, "服务器暂不可用").utf8_string(), "拉取中...");
    EXPECT_EQ(ComposeStatusDisplayText(U("拉取中..."), false, "服务器暂不可用").utf8_string(),
              "[服务器异常] 服务器暂不可用 | 拉取中...");
    EXPECT_EQ(ComposeStatusDisplayText(U("拉取中..."), false, "").utf8_string(), "[服务器异常] | 拉取中...");
}

class StatusLineTest : public ::testing::Test {
protected:
    // The frame holds two buttons and two labels; status, hint and nav are handed to the line. The
    // clock returns now, so tests move time by hand. Running events for 50 ms lets the frame
    // appear before focus is tested.
    void SetUp() override {
        speech_test::EnsureToolkit();
        frame = new wxFrame(nullptr, wxID_ANY, "status", wxDefaultPosition, wxSize(500, 300));
        auto* panel = new wxPanel(frame);
        button = new wxButton(panel, wxID_ANY, "a");
        nav = new wxButton(panel, wxID_ANY, "nav");
        hint = new wxStaticText(panel, wxID_ANY, U("提示"));
        status = new wxStaticText(panel, wxID_ANY, U("就绪"));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        for (wxWindow* w : std::initializer_list<wxWindow*>{button, nav, hint, status}) sizer->Add(w);
        panel->SetSizer(sizer);
        frame->Show();
        line.SetWindows(frame, status, hint, nav);
        line.SetClock([this] { return now; });
        speech_test::RunEventsFor(50);
    }
    // Destroy is deferred to the event loop, so events are run to finish it before the next test
    // builds its frame.
    void TearDown() override {
        frame->Destroy();
        speech_test::RunEventsFor(20);
    }

    StatusLine line;
    // The starting time is 10 s; each test adds to it to step in or out of the 1.2 s window.
    int64_t now = 10'000 * kMs;
    wxFrame* frame = nullptr;
    wxButton* button = nullptr;
    wxButton* nav = nullptr;
    wxStaticText* hint = nullptr;
    wxStaticText* status = nullptr;
};

TEST_F(StatusLineTest, ShowsOnceWithinTheRepeatWindow) {
    line.ShowStatusMessage(U("拉取中..."));
    EXPECT_EQ(status->GetLabel().utf8_string(), "拉取中...");
    // Overwriting the label shows whether the next ShowStatusMessage writes at all.
    status->SetLabel("x");  // proves whether the next call writes again
    now += 500 * kMs;
    line.ShowStatusMessage(U("拉取中..."));
    EXPECT_EQ(status->GetLabel(), "x");
    // At 1.5 s the window has passed, so the same text is written again.
    now += 1000 * kMs;  // 1.5 s after the first call
    line.ShowStatusMessage(U("拉取中..."));
    EXPECT_EQ(status->GetLabel().utf8_string(), "拉取中...");

    // A, B, A within the window: all three are shown.
    std::vector<std::string> shown;
    // Steps of 10 ms stay inside the window, but suppression compares only with the last text
    // shown. So A, B, A all appear, and the last text and time become A and the final now.
    for (const char* t : {"A", "B", "A"}) {
        now += 10 * kMs;
        line.ShowStatusMessage(t);
        shown.push_back(status->GetLabel().utf8_string());
    }
    EXPECT_EQ(shown, std::vector<std::string>({"A", "B", "A"}));
    EXPECT_EQ(line.lastStatusText(), "A");
    EXPECT_EQ(line.lastStatusTime(), now);
}

TEST_F(StatusLineTest, ServerStatusChangesAreAnnouncedAndPrefixed) {
    line.ShowStatusMessage(U("拉取中..."));
    // Each 2 s step puts the next message outside the repeat window, so suppression does not hide
    // it.
    now += 2000 * kMs;
    // Going offline shows the retry announcement, already prefixed with the failure text.
    line.OnServerStatusChanged(false, "服务器暂不可用");
    EXPECT_EQ(status->GetLabel().utf8_string(), "[服务器异常] 服务器暂不可用 | 服务器连接异常，已自动重试");
    now += 2000 * kMs;
    line.ShowStatusMessage(U("拉取中..."));
    EXPECT_EQ(line.statusDisplayText().utf8_string(), "[服务器异常] 服务器暂不可用 | 拉取中...");
    now += 2000 * kMs;
    // Coming back online shows the recovery text without a prefix, and serverOnline turns true.
    line.OnServerStatusChanged(true, "");
    EXPECT_EQ(status->GetLabel().utf8_string(), "服务器连接已恢复");
    EXPECT_TRUE(line.serverOnline());
}

TEST_F(StatusLineTest, OnlyTheFailureTextChangedRepeatsTheCurrentTextWithPrefix) {
    // Already prefixed: a new failure text changes nothing on the line.
    line.OnServerStatusChanged(false, "超时");
    const wxString announced = status->GetLabel();
    now += 2000 * kMs;
    // The line already carries a prefix, so a new failure text only updates serverStatusText; the
    // label stays as announced.
    line.OnServerStatusChanged(false, "连接被拒绝");
    EXPECT_EQ(status->GetLabel(), announced);
    EXPECT_EQ(line.serverStatusText(), "连接被拒绝");

    // The announcement of the loss was dropped as a repeat, so the line lacks the prefix; the next
    // report that only changes the failure text puts the prefix on the current text.
    StatusLine fresh;
    int64_t t = 5000 * kMs;
    fresh.SetClock([&t] { return t; });
    fresh.SetWindows(frame, status, hint, nav);
    // The announcement of the loss matches this text shown 500 ms before, so it is dropped and the
    // label keeps no prefix.
    fresh.ShowStatusMessage(U("服务器连接异常，已自动重试"));
    t += 500 * kMs;
    fresh.OnServerStatusChanged(false, "a");
    EXPECT_EQ(status->GetLabel().utf8_string(), "服务器连接异常，已自动重试");
    t += 2000 * kMs;
    // Two seconds later, a report that only changes the failure text to b puts the prefix on the
    // current text.
    fresh.OnServerStatusChanged(false, "b");
    EXPECT_EQ(status->GetLabel().utf8_string(), "[服务器异常] b | 服务器连接异常，已自动重试");
}

TEST_F(StatusLineTest, WithoutStatusLabelTheHintLineIsUsed) {
    StatusLine onlyHint;
    // Without a status label, messages go to the hint label. A line with no windows at all still
    // keeps the text in statusDisplayText.
    onlyHint.SetWindows(frame, nullptr, hint, nullptr);
    onlyHint.ShowStatusMessage(U("无状态栏"));
    EXPECT_EQ(hint->GetLabel().utf8_string(), "无状态栏");
    StatusLine none;
    none.ShowStatusMessage(U("无处显示"));
    EXPECT_EQ(none.statusDisplayText().utf8_string(), "无处显示");
}

TEST_F(StatusLineTest, AccessibleStatusTextRaisesNameThenValueChange) {
    std::vector<std::pair<int, int>> events;
    // The observer keeps only events on the hint's client object, recording type and child id.
    const int id = AddAccessibleEventObserver([&](int type, wxWindow* w, int obj, int child) {
        if (w == hint && obj == kAccObjIdClient) events.emplace_back(type, child);
    });
    line.ShowStatusMessage(U("旧"));
    line.SetAccessibleStatusText(U("找到 3 个结果"));
    // Each call raises a name change followed by a value change, even for identical text. The
    // status label, which holds "旧", is not touched.
    line.SetAccessibleStatusText(U("找到 3 个结果"));  // no repeat suppression here
    RemoveAccessibleEventObserver(id);
    EXPECT_EQ(hint->GetLabel().utf8_string(), "找到 3 个结果");
    EXPECT_EQ(status->GetLabel().utf8_string(), "旧");
    using P = std::pair<int, int>;
    EXPECT_EQ(events, (std::vector<P>{P{kAccEventNameChange, 0}, P{kAccEventValueChange, 0},
                                      P{kAccEventNameChange, 0}, P{kAccEventValueChange, 0}}));
}

TEST_F(StatusLineTest, BoxesAreNeverNestedAndFocusComesBack) {
    button->SetFocus();
    ASSERT_TRUE(speech_test::RunEventsUntil([this] { return button->HasFocus(); }));
    std::vector<std::string> shownBoxes;
    // The injected box runs with messageBoxOpen set. A second ShowMessageBox inside it is not
    // nested but written to the status line as "caption: text". Moving focus to nav imitates a box
    // that takes the focus.
    line.SetModalBox([&](wxWindow* parent, const wxString& caption, const wxString& text) {
        EXPECT_EQ(parent, frame);
        shownBoxes.push_back(caption.utf8_string() + ":" + text.utf8_string());
        EXPECT_TRUE(line.messageBoxOpen());
        line.ShowMessageBox(U("提示"), U("第二个"));
        nav->SetFocus();  // the box took the focus somewhere
    });
    line.ShowMessageBox(U("语音提示"), U("第一个"));
    EXPECT_EQ(shownBoxes, std::vector<std::string>({"语音提示:第一个"}));
    EXPECT_EQ(status->GetLabel().utf8_string(), "提示: 第二个");
    EXPECT_FALSE(line.messageBoxOpen());
    // After the box closes, focus returns to the control that had it before, the button.
    EXPECT_TRUE(speech_test::RunEventsUntil([this] { return button->HasFocus(); }));

    // The remembered control is gone: the navigation list gets the focus.
    line.SetModalBox([&](wxWindow*, const wxString&, const wxString&) {
        button->Hide();
        wxTheApp->ProcessPendingEvents();
    });
    line.ShowMessageBox(U("提示"), U("再来"));
    EXPECT_TRUE(speech_test::RunEventsUntil([this] { return nav->HasFocus(); }));

    // A box that cannot be shown leaves its text on the status line.
    now += 2000 * kMs;
    line.SetModalBox([](wxWindow*, const wxString&, const wxString&) { throw std::runtime_error("no box"); });
    line.ShowMessageBox(U("错误"), U("无法显示"));
    EXPECT_EQ(status->GetLabel().utf8_string(), "错误: 无法显示");
    EXPECT_FALSE(line.messageBoxOpen());
}

TEST_F(StatusLineTest, FocusComesBackThroughTheOwnersQueue) {
    button->SetFocus();
    ASSERT_TRUE(speech_test::RunEventsUntil([this] { return button->HasFocus(); }));
    std::vector<std::function<void()>> queued;
    // Focus is given back through the queue, not at once: the box moves focus to nav, and exactly
    // one call waits in queued.
    line.SetGuiQueue([&queued](std::function<void()> fn) { queued.push_back(std::move(fn)); });
    line.SetModalBox([this](wxWindow*, const wxString&, const wxString&) { nav->SetFocus(); });
    line.ShowMessageBox(U("提示"), U("排队"));
    ASSERT_EQ(queued.size(), 1u);
    // Until the owner runs the call (it would drop it when closing), the focus stays where it is.
    speech_test::RunEventsFor(100);
    EXPECT_TRUE(nav->HasFocus());
    // Running the queued call is what brings the focus back to the button.
    queued.front()();
    EXPECT_TRUE(speech_test::RunEventsUntil([this] { return button->HasFocus(); }));
}

TEST_F(StatusLineTest, OwnerDestroyedWhileTheBoxIsUpQueuesNothing) {
    auto owned = std::make_unique<StatusLine>();
    owned->SetWindows(frame, status, hint, nav);
    int queued = 0;
    owned->SetGuiQueue([&queued](std::function<void()>) { ++queued; });
    bool boxRan = false;
    // The box destroys its own StatusLine. ShowMessageBox is called through raw because owned is
    // null once the box returns. Nothing may reach the queue after the owner is gone.
    owned->SetModalBox([&owned, &boxRan](wxWindow*, const wxString&, const wxString&) {
        owned.reset();  // the frame went while the box's loop ran
        boxRan = true;
    });
    StatusLine* raw = owned.get();
    raw->ShowMessageBox(U("提示"), U("窗口已关闭"));
    EXPECT_TRUE(boxRan);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(queued, 0);
}

// The real dialog: its OK button reads "确认", it is modal over the frame, and a second request
// while it is up goes to the status line.
TEST_F(StatusLineTest, RealMessageDialog) {
    StatusLine real;
    real.SetWindows(frame, status, hint, nav);
    std::string okLabel, message;
    bool nestedWentToStatus = false;
    // Every 20 ms the timer looks for a visible GTK message dialog and stops after 200 ticks,
    // about 4 s, if none appears.
    wxTimer timer;
    int ticks = 0;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (++ticks > 200) {
            timer.Stop();
            return;
        }
        GList* tops = gtk_window_list_toplevels();
        for (GList* l = tops; l; l = l->next) {
            // Only a visible GtkMessageDialog is inspected. It reads the OK button's label and the
            // dialog's text property, which g_object_get copies and g_free releases.
            if (!GTK_IS_MESSAGE_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
            GtkDialog* dialog = GTK_DIALOG(l->data);
            GtkWidget* ok = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_OK);
            if (ok && GTK_IS_BUTTON(ok)) okLabel = gtk_button_get_label(GTK_BUTTON(ok));
            gchar* text = nullptr;
            g_object_get(l->data, "text", &text, nullptr);
            message = text ? text : "";
            g_free(text);
            // A request made while the real dialog is up must go to the status line. Answering OK
            // then ends the modal loop that ShowMessageBox is waiting in.
            real.ShowMessageBox(U("提示"), U("嵌套"));
            nestedWentToStatus = status->GetLabel() == U("提示: 嵌套");
            gtk_dialog_response(dialog, GTK_RESPONSE_OK);
            timer.Stop();
            break;
        }
        // gtk_window_list_toplevels returns a new list, and the loop frees it on each tick that
        // gets this far.
        g_list_free(tops);
    });
    timer.Start(20);
    real.ShowMessageBox(U("语音提示"), U("真的对话框"));
    EXPECT_EQ(message, "真的对话框");
    EXPECT_EQ(okLabel, "确认");
    EXPECT_TRUE(nestedWentToStatus);
    EXPECT_FALSE(real.messageBoxOpen());
}

}  // namespace
