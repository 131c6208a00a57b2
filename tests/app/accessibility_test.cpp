// What a screen reader gets from every window the shell opens, read through ATK.
#include <glib.h>
#include <gtest/gtest-spi.h>
#include <wx/msgdlg.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <atk/atk.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/panels.h"
#include "frame_fixture.h"
#include "gui_support/accessibility_check.h"
#include "speech/utf8_text.h"
#include "watchlist/watch_list_control.h"
#include "app/watch_rows_fixture.h"

namespace {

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

// The ATK objects the relation of this type on object points at.
std::vector<AtkObject*> RelationTargets(AtkObject* object, AtkRelationType type) {
    std::vector<AtkObject*> out;
    AtkRelationSet* set = atk_object_ref_relation_set(object);
    if (AtkRelation* relation = atk_relation_set_get_relation_by_type(set, type)) {
        GPtrArray* targets = atk_relation_get_target(relation);
        for (guint i = 0; i < targets->len; ++i) out.push_back(ATK_OBJECT(g_ptr_array_index(targets, i)));
    }
    g_object_unref(set);
    return out;
}

AtkObject* AtkOf(wxWindow* window) { return gtk_widget_get_accessible(window->GetConnectWidget()); }

bool Contains(const std::vector<AtkObject*>& objects, AtkObject* object) {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// A screen reader reads the texts of an area that relate to no control whenever the focus enters the
// area; each hint and summary line of the main window is related to the control it is about.
TEST_F(FrameTest, HintAndSummaryTextsBelongToTheirControls) {
    wxWindow* tips = wxWindow::FindWindowByName(U("快捷提示"), frame);
    ASSERT_NE(tips, nullptr);
    AtkObject* statusBar = AtkOf(frame->statusBarPanel);
    struct Case {
        wxWindow* text;
        AtkObject* control;
        AtkRelationType forward, back;
    } cases[] = {
        {frame->searchHintLabel, AtkOf(frame->searchCtrl), ATK_RELATION_DESCRIPTION_FOR, ATK_RELATION_DESCRIBED_BY},
        {frame->watchSummaryLabel, AtkOf(frame->watchList), ATK_RELATION_DESCRIPTION_FOR, ATK_RELATION_DESCRIBED_BY},
        {frame->watchStatusLabel, AtkOf(frame->watchList), ATK_RELATION_DESCRIPTION_FOR, ATK_RELATION_DESCRIBED_BY},
        {frame->listTitleLabel, AtkOf(frame->watchList), ATK_RELATION_LABEL_FOR, ATK_RELATION_LABELLED_BY},
        {frame->statusLabel, statusBar, ATK_RELATION_DESCRIPTION_FOR, ATK_RELATION_DESCRIBED_BY},
        {tips, statusBar, ATK_RELATION_DESCRIPTION_FOR, ATK_RELATION_DESCRIBED_BY},
    };
    for (const Case& c : cases) {
        AtkObject* text = AtkOf(c.text);
        EXPECT_TRUE(Contains(RelationTargets(text, c.forward), c.control)) << c.text->GetLabel();
        EXPECT_TRUE(Contains(RelationTargets(c.control, c.back), text)) << c.text->GetLabel();
    }
}

// The category caption, once shown, covers no card, names no area, and the category choice is read
// with its one label "分类".
TEST_F(FrameTest, TheCategoryCaptionCoversNoCardAndLabelsOnlyTheChoice) {
    frame->categoryChoice->Append(U("默认分类"));
    frame->currentCategory = U("自选股");
    frame->UpdateQuoteHeaderVisibility();
    ASSERT_TRUE(PumpUntil([this] { return frame->categoryCaption->IsShownOnScreen(); }, 2000));
    PumpEvents(100);
    const wxRect caption = frame->categoryCaption->GetRect();
    EXPECT_TRUE(wxRect(frame->contentPanel->GetClientSize()).Contains(caption));
    for (wxWindow* card : {static_cast<wxWindow*>(frame->navArea), static_cast<wxWindow*>(frame->watchArea)})
        EXPECT_FALSE(caption.Intersects(card->GetRect())) << card->GetName() << " under the caption";

    AtkObject* area = AtkOf(frame->watchArea);
    EXPECT_TRUE(RelationTargets(area, ATK_RELATION_LABELLED_BY).empty());
    EXPECT_FALSE(Contains(RelationTargets(AtkOf(frame->categoryCaption), ATK_RELATION_LABEL_FOR), area));
    // Both the choice and the object that takes its focus read "分类" as their one label.
    AtkObject* choice = AtkOf(frame->categoryChoice);
    AtkObject* focus = nullptr;
    for (int i = 0; i < atk_object_get_n_accessible_children(choice); ++i) {
        AtkObject* child = atk_object_ref_accessible_child(choice, i);
        if (atk_object_get_role(child) == ATK_ROLE_COMBO_BOX) focus = child;
        g_object_unref(child);
    }
    ASSERT_NE(focus, nullptr);
    for (AtkObject* object : {choice, focus}) {
        const auto labels = RelationTargets(object, ATK_RELATION_LABELLED_BY);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_STREQ(atk_object_get_name(labels[0]), "分类");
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
