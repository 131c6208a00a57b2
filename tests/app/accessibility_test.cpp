// What a screen reader gets from every window the shell opens, read through ATK.
#include <glib.h>
#include <gtest/gtest-spi.h>
#include <wx/msgdlg.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <filesystem>
#include <functional>

#include "frame_fixture.h"
#include "gui_support/accessibility_check.h"
#include "watchlist/watch_list_control.h"
#include "app/watch_rows_fixture.h"

namespace {

wxString U(const char* s) { return wxString::FromUTF8(s); }

// Labelled controls that got less room than their label needs (it is cut off on screen).
void FindCutOffLabels(wxWindow* window, std::vector<std::string>& out) {
    for (wxWindow* child : window->GetChildren()) {
        const bool labelled = dynamic_cast<wxCheckBox*>(child) || dynamic_cast<wxButton*>(child) ||
                              dynamic_cast<wxStaticText*>(child);
        if (labelled && child->IsShownOnScreen()) {
            const wxSize best = child->GetBestSize(), size = child->GetSize();
            if (size.x < best.x || size.y < best.y)
                out.push_back(child->GetLabel().utf8_string() + ": " + std::to_string(size.x) + "x" +
                              std::to_string(size.y) + " < " + std::to_string(best.x) + "x" + std::to_string(best.y));
        }
        FindCutOffLabels(child, out);
    }
}

// A picture of the window in build/artifacts, to look at the layout.
void SaveScreenshot(wxWindow* window, const std::string& file) {
    GdkWindow* native = gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle()));
    if (!native) return;
    GdkPixbuf* shot =
        gdk_pixbuf_get_from_window(native, 0, 0, gdk_window_get_width(native), gdk_window_get_height(native));
    if (!shot) return;
    const std::string dir = std::string(KQ_BIN_DIR) + "/../artifacts";
    std::filesystem::create_directories(dir);
    gdk_pixbuf_save(shot, (dir + "/" + file).c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
}

TEST_F(FrameTest, EveryShellWindowIsReadableByTheScreenReader) {
    // The main window with a row in the watch list and the focus on it.
    ShowWatchRowsForTest(*frame, {StockItem{"浦发银行", "600000", "sh"}});
    frame->watchList->SetFocus();
    PumpUntil([this] { return wxWindow::FindFocus() == frame->watchList; }, 2000);
    EXPECT_EQ(JoinProblems(FindAccessibilityProblems(frame)), "") << "main window";

    // Each modal window of the shell, opened the way the program opens it.
    struct Window {
        const char* name;
        const char* screenshot;
        std::function<void()> open;
    };
    const Window windows[] = {
        {"设置", "settings_dialog.png", [this] { frame->ShowSettingsDialog(); }},
        {"关于软件", "about_dialog.png", [this] { frame->ShowAboutDialog(); }},
        {"日期", "date_dialog.png",
         [this] { frame->PromptDateYmd(U("日期参数"), U("请输入开始日期（yyyyMMdd）"), "20240105"); }},
        {"信息框", "message_box.png",
         [this] {
             frame->statusLine->SetModalBox(ShowModalInformationBox);
             frame->ShowMessageBox(U("语音提示"), U("语音库加载失败"));
         }},
        {"确认框", "confirm_box.png",
         [this] {
             wxMessageDialog box(frame, U("确认要删除 浦发银行 吗？"), U("删除自选"),
                                 wxOK | wxCANCEL | wxICON_WARNING);
             box.SetOKCancelLabels(U("确认"), U("取消"));
             box.ShowModal();
         }},
    };
    for (const Window& window : windows) {
        std::vector<std::string> cutOff;
        const auto problems = FindAccessibilityProblemsOfModal(window.open, [&](wxDialog* dialog) {
            FindCutOffLabels(dialog, cutOff);
            SaveScreenshot(dialog, window.screenshot);
        });
        EXPECT_EQ(JoinProblems(problems), "") << window.name;
        EXPECT_EQ(JoinProblems(cutOff), "") << window.name << ": labels cut off";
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
