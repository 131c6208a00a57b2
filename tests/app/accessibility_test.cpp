// What a screen reader gets from every window the shell opens, read through ATK.
#include <glib.h>
#include <gtest/gtest-spi.h>
#include <wx/msgdlg.h>

#include <functional>

#include "frame_fixture.h"
#include "gui_support/accessibility_check.h"
#include "watchlist/watch_list_control.h"

namespace {

wxString U(const char* s) { return wxString::FromUTF8(s); }

TEST_F(FrameTest, EveryShellWindowIsReadableByTheScreenReader) {
    // The main window with a row in the watch list and the focus on it.
    frame->currentCategory = U("自选股");
    frame->watchStocks = {StockItem{"浦发银行", "600000", "sh"}};
    WatchListRow row;
    row.text = "浦发银行";
    frame->watchList->SetRows({row});
    frame->watchList->SetSelection(0);
    frame->watchList->SetFocus();
    PumpUntil([this] { return wxWindow::FindFocus() == frame->watchList; }, 2000);
    EXPECT_EQ(JoinProblems(FindAccessibilityProblems(frame)), "") << "main window";

    // Each modal window of the shell, opened the way the program opens it.
    struct Window {
        const char* name;
        std::function<void()> open;
    };
    const Window windows[] = {
        {"设置", [this] { frame->ShowSettingsDialog(); }},
        {"关于软件", [this] { frame->ShowAboutDialog(); }},
        {"日期", [this] { frame->PromptDateYmd(U("日期参数"), U("请输入开始日期（yyyyMMdd）"), "20240105"); }},
        {"信息框",
         [this] {
             frame->statusLine->SetModalBox(ShowModalInformationBox);
             frame->ShowMessageBox(U("语音提示"), U("语音库加载失败"));
         }},
        {"确认框",
         [this] {
             wxMessageDialog box(frame, U("确认要删除 浦发银行 吗？"), U("删除自选"),
                                 wxOK | wxCANCEL | wxICON_WARNING);
             box.SetOKCancelLabels(U("确认"), U("取消"));
             box.ShowModal();
         }},
    };
    for (const Window& window : windows) {
        EXPECT_EQ(JoinProblems(FindAccessibilityProblemsOfModal(window.open)), "") << window.name;
    }
}

}  // namespace

namespace {

TEST(ToolkitMessageGuard, AWarningOfTheToolkitFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(g_log("Gtk", G_LOG_LEVEL_WARNING, "a widget got less room than it needs"),
                            "the toolkit printed Gtk-WARNING: a widget got less room than it needs");
    EXPECT_NONFATAL_FAILURE(g_log("Gtk", G_LOG_LEVEL_CRITICAL, "assertion failed"),
                            "the toolkit printed Gtk-CRITICAL: assertion failed");
}

}  // namespace
