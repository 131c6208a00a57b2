// Dialog helpers, the date entry, the clipboard key, the global hot keys and the tray icon image.
#include <gdk/gdk.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "app/access_keys.h"
#include "app/dialog_keys.h"
#include "speech/utf8_text.h"
#include "ui/detail/market_chart_panel.h"
#include "app/panels.h"
#include "watchlist/watch_list_control.h"
#include "frame_fixture.h"
#include "platform/gui/global_hotkeys.h"
#include "app/watch_rows_fixture.h"

namespace {

// Scans every top-level window and returns the last shown dialog whose parent is exactly the given
// window, or null when none is open, so a queued callback can reach the modal dialog that the call
// under test has opened.
wxDialog* TopDialog(wxWindow* parent) {
    wxDialog* found = nullptr;
    for (wxWindow* w : wxTopLevelWindows) {
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->GetParent() == parent && d->IsShown()) found = d;
    }
    return found;
}

// Builds a char-hook event carrying only the Ctrl and Shift flags taken from the wxMOD bits and
// hands it straight to the target, so bound key handlers run synchronously without a real
// keyboard.
void SendKey(wxWindow* target, int key, int modifiers = 0) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    event.SetEventObject(target);
    target->ProcessWindowEvent(event);
}

// Each case starts from the prefilled "20240105", replaces the text and ends the dialog with OK,
// Cancel or Escape; "2024/01/05" comes back as "20240105" and "20241399" is accepted unchanged,
// while "2024-1-5" and empty text return empty with an error status.
TEST_F(FrameTest, PromptDateYmdKeepsTheDigits) {
    struct Case {
        const char* typed;
        int button;  // wxID_OK, wxID_CANCEL or 0 for Escape
        const char* result;
        const char* status;
    } cases[] = {
        {"2024/01/05", wxID_OK, "20240105", "就绪"},
        {"20241399", wxID_OK, "20241399", "就绪"},
        {"2024-1-5", wxID_OK, "", "日期格式无效，请输入 yyyyMMdd"},
        {"", wxID_OK, "", "日期格式无效，请输入 yyyyMMdd"},
        {"20240105", wxID_CANCEL, "", ""},
        {"20240105", 0, "", ""},
    };
    for (const Case& c : cases) {
        // Resetting the status to 就绪 on each pass gives the unchanged-status check a known
        // baseline, whatever the previous case left behind.
        frame->ShowStatusMessage(U("就绪"));
        const std::string before = StatusText();
        wxString initial;
        // Queued before the blocking call, because PromptDateYmd does not return until its modal
        // dialog ends, so the dialog can only be driven from inside that modal loop.
        RunLater([&] {
            auto* dialog = dynamic_cast<wxTextEntryDialog*>(TopDialog(frame));
            ASSERT_NE(dialog, nullptr);
            initial = dialog->GetValue();
            dialog->SetValue(U(c.typed));
            if (c.button == 0) {
                SendKey(dialog, WXK_ESCAPE);
            } else {
                dialog->EndModal(c.button);
            }
        });
        std::string result = frame->PromptDateYmd(U("日期参数"), U("请输入开始日期（yyyyMMdd）"), "20240105");
        EXPECT_EQ(initial, "20240105");
        EXPECT_EQ(result, c.result) << c.typed;
        // Cases with an error text check the last status message; a valid date, Cancel and Escape
        // must all leave the status bar as it was.
        if (*c.status && std::string(c.status) != "就绪") {
            EXPECT_EQ(LastStatus(), c.status) << c.typed;
        } else {
            EXPECT_EQ(StatusText(), before) << c.typed;
        }
    }
}

TEST_F(FrameTest, CtrlCCopiesTheSelectedWatchCode) {
    ShowWatchRowsForTest(*frame, {StockItem{"浦发银行", "600000", "sh"}});
    frame->watchList->SetFocus();
    ASSERT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == frame->watchList; }, 2000));
    {
        // Without a session the Ctrl key on a watch row offers the login and copies nothing.
        ScopedLoginDecliner login;
        // With no session the Ctrl+C key offers the login once, the decliner refuses it, and no
        // copy message appears.
        SendKey(frame->watchList, 'C', wxMOD_CONTROL);
        EXPECT_EQ(login.decliner.declined, 1);
        EXPECT_NE(StatusText(), "已复制股票代码: 600000");
    }
    // Setting a user id and session token directly is enough for the frame to treat the watch list
    // as logged in.
    frame->userId = 7;
    frame->sessionToken = "test-session";
    frame->watchList->SetFocus();
    ASSERT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == frame->watchList; }, 2000));
    SendKey(frame->watchList, 'C', wxMOD_CONTROL);
    EXPECT_EQ(StatusText(), "已复制股票代码: 600000");
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    EXPECT_EQ(data.GetText(), "600000");
    // F2 with a selected stock goes to the intraday moving-average view.
    std::string opened;
    // Waits 300 ms, then records the title of any modal dialog and cancels it, so that the F2
    // key's dialog returns and the test can go on.
    RunLater([&opened] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (dialog && dialog->IsModal()) {
                opened = dialog->GetTitle().utf8_string();
                dialog->EndModal(wxID_CANCEL);
            }
        }
    }, 300);
    SendKey(frame->watchList, WXK_F2);
    EXPECT_EQ(opened, "分时均线");
}

// Escape ends the dialog with the bound id wherever focus is; Backspace does so only outside a
// text field; Return and letters never do; closedWith stays -1 when the key itself closed the
// dialog and becomes 0 when the callback had to close it.
TEST(DialogKeysTest, EscapeAndBackspaceEndTheDialogOutsideTextInput) {
    struct Case {
        bool focusText;
        int key;
        bool closes;
    } cases[] = {
        {true, WXK_ESCAPE, true}, {false, WXK_ESCAPE, true}, {true, WXK_BACK, false},
        {false, WXK_BACK, true},  {false, WXK_RETURN, false}, {false, 'A', false},
    };
    for (const Case& c : cases) {
        // A fresh dialog per case keeps each key binding and focus state independent of the
        // previous case.
        auto* dialog = new wxDialog(nullptr, wxID_ANY, "keys");
        auto* text = new wxTextCtrl(dialog, wxID_ANY);
        auto* box = new wxCheckBox(dialog, wxID_ANY, U("记住密码"));
        BindDialogCloseKeys(dialog, wxID_CANCEL);
        int closedWith = -1;
        RunLater([&] {
            wxWindow* target = c.focusText ? static_cast<wxWindow*>(text) : static_cast<wxWindow*>(box);
            target->SetFocus();
            PumpUntil([&] { return wxWindow::FindFocus() == target; }, 1000);
            EXPECT_EQ(IsTextInputFocused(), c.focusText);
            SendKey(target, c.key);
            if (dialog->IsModal()) {
                closedWith = 0;
                dialog->EndModal(wxID_OK);
            }
        });
        int result = dialog->ShowModal();
        if (c.closes) {
            EXPECT_EQ(result, wxID_CANCEL) << c.key;
            EXPECT_EQ(closedWith, -1);
        } else {
            EXPECT_EQ(closedWith, 0) << c.key;
        }
        // Destroy defers deletion, so the loop's final PumpEvents lets the pending deletions run
        // before the test ends.
        dialog->Destroy();
    }
    PumpEvents(20);
}

TEST(DialogKeysTest, DialogButtonLabelsShareOneScope) {
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "buttons");
    auto* ok = new wxButton(dialog, wxID_OK, "OK");
    auto* cancel = new wxButton(dialog, wxID_CANCEL, "Cancel");
    // OK and Cancel buttons get "(&O)" and "(&C)" appended to the given text, while the window
    // name keeps the plain label.
    SetDialogButtonLabels(dialog, U("确认"), U("取消"));
    EXPECT_EQ(ok->GetLabel(), U("确认(&O)"));
    EXPECT_EQ(cancel->GetLabel(), U("取消(&C)"));
    EXPECT_EQ(ok->GetName(), U("确认"));
    // Buttons in two panels of one window level each get their own letters.
    auto* panelA = new wxPanel(dialog);
    auto* panelB = new wxPanel(dialog);
    auto* a = new wxButton(panelA, wxID_ANY, U("刷新"));
    auto* b = new wxButton(panelB, wxID_ANY, U("刷新"));
    // Sibling panels are separate scopes, so the two 刷新 buttons may both take R without clashing.
    AssignButtonAccessKeys(dialog);
    EXPECT_EQ(a->GetLabel(), U("刷新(&R)"));
    EXPECT_EQ(b->GetLabel(), U("刷新(&R)"));
    EXPECT_EQ(ok->GetLabel(), U("确认(&O)")) << "a label with an access key stays";
    dialog->Destroy();
    PumpEvents(20);
}

// A shifted W fires id 6200 whether or not Caps Lock (Lock) or Num Lock (Mod2) is also set, giving
// four hits; no modifiers, an added Ctrl or another key does not match.
TEST(GlobalHotKeysTest, LockKeysDoNotChangeTheHotKey) {
    ASSERT_TRUE(GlobalHotKeys::Available());
    std::vector<int> fired;
    GlobalHotKeys keys([&fired](int id) { fired.push_back(id); });
    ASSERT_TRUE(keys.RegisterShiftLetter(6200, 'W'));
    // Returns the first hardware keycode that produces the keyval on the default display, or 0
    // when the keymap has none; the entry array must be released with g_free.
    auto keycode = [](guint keyval) {
        GdkKeymapKey* entries = nullptr;
        gint count = 0;
        gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &entries,
                                          &count);
        unsigned code = count > 0 ? entries[0].keycode : 0;
        g_free(entries);
        return code;
    };
    // The X modifier bits and GDK's are the same numbers.
    const unsigned ShiftMask = GDK_SHIFT_MASK, LockMask = GDK_LOCK_MASK, Mod2Mask = GDK_MOD2_MASK,
                   ControlMask = GDK_CONTROL_MASK;
    const unsigned w = keycode(GDK_KEY_w);
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(keys.Dispatch(w, ShiftMask));
    EXPECT_TRUE(keys.Dispatch(w, ShiftMask | Mod2Mask));
    EXPECT_TRUE(keys.Dispatch(w, ShiftMask | LockMask));
    EXPECT_TRUE(keys.Dispatch(w, ShiftMask | LockMask | Mod2Mask));
    EXPECT_FALSE(keys.Dispatch(w, 0));
    EXPECT_FALSE(keys.Dispatch(w, ShiftMask | ControlMask));
    EXPECT_FALSE(keys.Dispatch(keycode(GDK_KEY_x), ShiftMask));
    EXPECT_EQ(fired, (std::vector<int>{6200, 6200, 6200, 6200}));
    // After Unregister the same shifted W no longer dispatches.
    keys.Unregister(6200);
    EXPECT_FALSE(keys.Dispatch(w, ShiftMask));
}

TEST(AppIconTest, StockIconWithoutTpPng) {
    wxIcon icon = LoadAppIcon();
    EXPECT_TRUE(icon.IsOk());
}

}  // namespace

namespace {

// The chart panel is named 行情图表, paints its own dark background of (11, 18, 30), needs a height of
// at least 320 DIP scaled by FromDIP with no minimum width, and starts with no selected bar (-1).
TEST(MarketChartPanelTest, DarkNamedPanelOfAtLeast320Dip) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "chart");
    auto* chart = new MarketChartPanel(frame);
    EXPECT_EQ(chart->GetName(), wxString::FromUTF8("行情图表"));
    EXPECT_EQ(chart->GetBackgroundColour(), wxColour(11, 18, 30));
    EXPECT_EQ(chart->GetMinSize().y, chart->FromDIP(320));
    EXPECT_EQ(chart->GetMinSize().x, -1);
    EXPECT_EQ(chart->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_EQ(chart->chart.selectedBar, -1);
    frame->Destroy();
    PumpEvents(20);
}

}  // namespace
