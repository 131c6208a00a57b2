// Real key presses on the shown main window (through the X server): each key's command must arrive.
// A command arrives when its window opens, or, for a view still to come, when the status line says so.
#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include <set>

#include "frame_fixture.h"
#include "speech/utf8_text.h"
#include "watchlist/watch_list_control.h"
#include "app/watch_rows_fixture.h"

namespace {

// Counts the modal windows that open and closes each one shortly after it has started.
class ModalCloser : public wxModalDialogHook {
public:
    ModalCloser() { Register(); }
    ~ModalCloser() override { Unregister(); }
    int opened = 0;
    std::function<void(wxDialog*)> whileOpen;

protected:
    int Enter(wxDialog* dialog) override {
        ++opened;
        wxWeakRef<wxDialog> ref(dialog);
        auto during = whileOpen;
        RunLater(
            [ref, during] {
                if (!ref) return;
                if (during) during(ref.get());
                if (ref && ref->IsModal()) ref->EndModal(wxID_CANCEL);
            },
            200);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

class KeyTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ShowWatchRowsForTest(*frame, {StockItem{"浦发银行", "600000", "sh"}});
        frame->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            ++menusOpened;
            event.Skip();
        });
        frame->Raise();
    }

    // Other windows than the frame that are shown now.
    std::set<wxWindow*> ShownWindows() const {
        std::set<wxWindow*> out;
        for (wxWindow* w : wxTopLevelWindows)
            if (w != frame && w->IsShown()) out.insert(w);
        return out;
    }

    // Presses the key on the control and waits until the status line shows the text or a window opens.
    ::testing::AssertionResult Arrives(wxWindow* control, int key, int modifiers, const char* status) {
        frame->ShowStatusMessage(U("就绪"));
        const int modalsBefore = closer.opened;
        const std::set<wxWindow*> before = ShownWindows();
        ::testing::AssertionResult pressed = PressRealKey(control, key, modifiers);
        if (!pressed) return pressed;
        bool opened = false;
        const bool arrived = PumpUntil(
            [&] {
                for (wxWindow* w : ShownWindows())
                    if (!before.count(w)) opened = true;
                return opened || closer.opened > modalsBefore || StatusText() == status;
            },
            3000);
        // A window that a later view opens for the key is closed again.
        for (wxWindow* w : ShownWindows())
            if (!before.count(w) && !dynamic_cast<wxDialog*>(w)) w->Destroy();
        PumpEvents(300);
        if (arrived) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "nothing came of it: status \"" << StatusText() << "\"; "
                                             << DescribeFocus(frame);
    }

    ModalCloser closer;
    int menusOpened = 0;
};

TEST_F(KeyTest, FunctionKeysAndShortcutsReachTheirCommands) {
    struct Case {
        const char* name;
        int key;
        int modifiers;
        const char* status;
    } cases[] = {
        {"F1", WXK_F1, 0, "「全球指数」功能尚未接入"},
        {"F3", WXK_F3, 0, "「沪深主要指数」功能尚未接入"},
        {"F10", WXK_F10, 0, "「F10个股资料」功能尚未接入"},
        {"Ctrl+Alt+1", '1', wxMOD_CONTROL | wxMOD_ALT, "「分时均线」功能尚未接入"},
        {"Ctrl+Alt+2", '2', wxMOD_CONTROL | wxMOD_ALT, "「移动平均线」功能尚未接入"},
        {"Ctrl+Alt+3", '3', wxMOD_CONTROL | wxMOD_ALT, "「历史均线」功能尚未接入"},
        {"Ctrl+Alt+4", '4', wxMOD_CONTROL | wxMOD_ALT, "「指标总览」功能尚未接入"},
        {"F2", WXK_F2, 0, "「分时均线」功能尚未接入"},
        {"Ctrl+C", 'C', wxMOD_CONTROL, "已复制股票代码: 600000"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Arrives(frame->watchList, c.key, c.modifiers, c.status)) << c.name << " from the watch list";
    }
    // Ctrl+J on a watch row asks for the login first; with a session it opens the realtime trades dialog
    // of the selected stock.
    for (const char* expected : {"会员中心登录", "实时交易行情"}) {
        if (std::string(expected) == "实时交易行情") {
            frame->userId = 7;
            frame->sessionToken = "test-session";
        }
        const int before = closer.opened;
        std::string title;
        closer.whileOpen = [&title](wxDialog* dialog) { title = dialog->GetTitle().utf8_string(); };
        EXPECT_TRUE(PressRealKey(frame->watchList, 'J', wxMOD_CONTROL));
        EXPECT_TRUE(PumpUntil([&] { return closer.opened > before && !title.empty(); }, 3000)) << "Ctrl+J: " << DescribeFocus(frame);
        EXPECT_EQ(title, expected);
        closer.whileOpen = nullptr;
    }
    // The function keys belong to the frame wherever the focus is in it.
    for (const Case& c : {cases[0], cases[1], cases[2]}) {
        EXPECT_TRUE(Arrives(frame->searchCtrl, c.key, c.modifiers, c.status)) << c.name << " from the search field";
    }
    EXPECT_EQ(menusOpened, 0) << "F10 must not open the menu bar";
    // The toolkit's own menu-bar key is off for the program, whatever takes F10 first.
    gchar* menuBarKey = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-menu-bar-accel", &menuBarKey, nullptr);
    EXPECT_STREQ(menuBarKey ? menuBarKey : "", "");
    g_free(menuBarKey);
}

TEST_F(KeyTest, AccessKeysOpenTheMenusButAltCAndAltDStayWithTheFrame) {
    // Alt+A opens "菜单(&A)", whose "设置(&T)" opens the settings dialog. An open menu takes the keys
    // of the whole program.
    ASSERT_TRUE(PressRealKey(frame->watchList, 'A', wxMOD_ALT));
    ASSERT_TRUE(PumpUntil([this] { return menusOpened > 0; }, 3000)) << "Alt+A opens the first menu: " << DescribeFocus(frame);
    ASSERT_TRUE(PressRealKey(nullptr, 'T'));
    EXPECT_TRUE(PumpUntil([this] { return closer.opened > 0; }, 3000)) << "T in the menu opens the settings: " << DescribeFocus(frame);
    PumpEvents(300);
    // Alt+B opens "市场(&B)"; Escape closes it again.
    const int before = menusOpened;
    ASSERT_TRUE(PressRealKey(frame->watchList, 'B', wxMOD_ALT));
    EXPECT_TRUE(PumpUntil([&] { return menusOpened > before; }, 3000)) << "Alt+B opens the market menu: " << DescribeFocus(frame);
    ASSERT_TRUE(PressRealKey(nullptr, WXK_ESCAPE));
    PumpEvents(300);
    // Alt+C and Alt+D are the frame's accelerators, not the titles "工具(&C)" and "关于(&D)".
    const int menus = menusOpened;
    ASSERT_TRUE(PressRealKey(frame->searchCtrl, 'C', wxMOD_ALT));
    EXPECT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == frame->watchList; }, 2000)) << DescribeFocus(frame);
    ASSERT_TRUE(PressRealKey(frame->searchCtrl, 'D', wxMOD_ALT));
    EXPECT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == frame->navList; }, 2000)) << DescribeFocus(frame);
    EXPECT_EQ(menusOpened, menus);
}

TEST_F(KeyTest, AccessKeysOfTheSettingsDialogToggleItsBoxes) {
    ASSERT_TRUE(frame->watchAutoRefresh);
    bool toggled = false;
    closer.whileOpen = [&](wxDialog* dialog) {
        EXPECT_TRUE(PressRealKey(dialog, 'W', wxMOD_ALT));  // 启用自选股自动刷新(&W)
        toggled = PumpUntil([this] { return !frame->watchAutoRefresh; }, 2000);
    };
    frame->ShowSettingsDialog();
    EXPECT_TRUE(toggled);
}

}  // namespace
