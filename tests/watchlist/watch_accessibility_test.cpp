// What a screen reader user meets in every window of the watch list: each dialog opened for real on
// the main window (its names, rows, role and where the focus lands, and where it goes back to), the
// watch view's own controls, and a picture of each dialog.
#include "watch_fixture.h"

#include "gui_support/accessibility_check.h"

#include <atk/atk.h>

#include <wx/listbox.h>
#include <wx/stattext.h>

#include "watchlist/watch_menu.h"

namespace {

// Xvfb runs no window manager: do what one does, activating a window as it is shown and the parent
// again when a dialog on it closes, so that the toolkit moves the keyboard focus as on a desktop.
bool Activate(wxWindow* top) {
    auto* window = GTK_WINDOW(top->GetHandle());
    gtk_window_present(window);
    return PumpUntil([window] { return gtk_window_is_active(window); }, 2000);
}

// What the screen reader reads where the keyboard is: the accessible name of the widget that has the
// focus in the active window.
std::string FocusedAccessibleName(wxWindow* top) {
    GtkWidget* widget = static_cast<GtkWidget*>(top->GetHandle());
    if (!widget || !GTK_IS_WINDOW(widget)) return "(no window)";
    if (!gtk_window_is_active(GTK_WINDOW(widget))) return "(window not active)";
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    if (!focus || !gtk_widget_has_focus(focus) || !gtk_widget_get_mapped(focus)) return "(nothing focused)";
    const gchar* name = atk_object_get_name(gtk_widget_get_accessible(focus));
    return name ? name : "";
}

template <class T>
T* FindChild(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
    }
    return nullptr;
}

class WatchAccessibilityTest : public WatchTest {
protected:
    // One dialog of the watch list: how it opens, what it waits for before it is looked at, the name
    // the screen reader reads where the focus lands as it opens, and the name of its picture.
    struct DialogCase {
        const char* title;
        std::function<void()> open;
        std::function<bool(wxDialog*)> ready;
        const char* focusName;
        const char* picture;
    };

    // Opens the dialog, checks it as it opens and again once its content is there, reads where the
    // focus lands, takes its picture and cancels it from inside its loop; then checks that the focus
    // went back to the watch list it came from. The problems found, one per line.
    std::string CheckDialog(const DialogCase& c) {
        std::vector<std::string> loaded;
        std::string focusName, title;
        bool pictured = false;
        std::vector<std::string> problems = FindAccessibilityProblemsOfModal(c.open, [&](wxDialog* d) {
            title = d->GetTitle().utf8_string();
            if (!Activate(d)) loaded.push_back("the dialog could not be activated");
            if (c.ready && !PumpUntil([&] { return c.ready(d); }, 5000)) loaded.push_back("its content never came");
            for (const std::string& p : FindAccessibilityProblems(d)) loaded.push_back(p);
            focusName = FocusedAccessibleName(d);
            pictured = Screenshot(d, c.picture);
        });
        for (const std::string& p : loaded) problems.push_back("once loaded: " + p);
        if (title != c.title) problems.push_back("title \"" + title + "\"");
        if (focusName != c.focusName) problems.push_back("the focus reads \"" + focusName + "\"");
        if (!pictured) problems.push_back("no picture");
        Activate(frame);
        PumpEvents(100);
        const std::string back = FocusedAccessibleName(frame);
        if (back != "自选股列表") problems.push_back("after closing the focus reads \"" + back + "\"");
        return JoinProblems(problems);
    }

    static std::function<bool(wxDialog*)> ListStartsWith(const char* first) {
        return [first](wxDialog* d) {
            wxListBox* list = FindChild<wxListBox>(d);
            return list && list->GetCount() > 0 && list->GetString(0).StartsWith(U(first));
        };
    }
};

TEST_F(WatchAccessibilityTest, EveryDialogOfTheWatchListReadsWell) {
    LogIn();
    OpenWatchView(2);
    frame->watchList->SelectRow(RowOf("600000"), false);
    const StockItem stock{"浦发银行", "600000", "sh"};
    AlertTask task;
    task.id = frame->nextAlertId++;
    task.stock = stock;
    task.target = 12.5;
    task.is_up = true;
    frame->alerts.push_back(task);
    frame->alertHits = {"平安银行 000001 触发 10.45"};

    const DialogCase cases[] = {
        {"设置 - 分类管理", [&] { frame->ShowCategoryManagerDialog(); }, ListStartsWith("关注"), "分类",
         "watch_category_manager"},
        {"添加预警", [&] { frame->ShowAddAlertDialog(stock); }, nullptr, "预警价格", "watch_add_alert"},
        {"预警管理", [&] { frame->ShowAlertManagerDialog(); }, ListStartsWith("浦发银行 600000 上涨 12.50"), "预警",
         "watch_alert_manager"},
        {"预警提醒",
         [&] {
             frame->ShowAlertTriggeredDialog(
                 U("预警提醒"), U("预警触发\n股票: 平安银行 000001\n方向: 上涨\n触发价: 10.45\n当前价: 10.46\n"
                                    "状态: 已自动从预警管理移除"));
         },
         nullptr, "预警提示内容", "watch_alert_popup"},
        {"移动到分类", [&] { Command(watch_menu::kMoveToCategory); }, nullptr, "选择分类", "watch_move_to_category"},
        {"加入并移动到分类", [&] { Command(watch_menu::kAddAndMove); }, nullptr, "选择分类",
         "watch_add_and_move_to_category"},
    };
    for (const DialogCase& c : cases) {
        frame->watchList->SetFocus();
        PumpEvents(100);
        const std::string problems = CheckDialog(c);
        EXPECT_TRUE(problems.empty()) << c.title << problems;
    }
    // Cancelling changed nothing on the service or in the alerts.
    EXPECT_EQ(ShownCodes(), (std::vector<std::string>{"600000", "000001"}));
    EXPECT_EQ(frame->alerts.size(), 1u);
}

// The same dialogs when there is nothing to show or the service fails: the one row there is reads,
// and the focus still lands on a named control.
TEST_F(WatchAccessibilityTest, EmptyAndFailedDialogsStillReadWell) {
    LogIn();
    OpenWatchView(2);
    frame->watchList->SelectRow(RowOf("600000"), false);
    standin.Handle("api", "GET", "/api/v1/watchlist/categories", [](const RecordedRequest&) {
        return ScriptedReply(500, R"({"code":500,"message":"服务暂不可用"})");
    });
    frame->alerts.clear();
    frame->alertHits.clear();
    const DialogCase cases[] = {
        {"设置 - 分类管理", [&] { frame->ShowCategoryManagerDialog(); },
         [](wxDialog* d) {
             wxListBox* list = FindChild<wxListBox>(d);
             return list && list->GetCount() == 1 && list->GetString(0) != U("加载中...");
         },
         "分类", "watch_category_manager_failed"},
        {"预警管理", [&] { frame->ShowAlertManagerDialog(); }, nullptr, "预警", "watch_alert_manager_empty"},
    };
    for (const DialogCase& c : cases) {
        frame->watchList->SetFocus();
        PumpEvents(100);
        const std::string problems = CheckDialog(c);
        EXPECT_TRUE(problems.empty()) << c.title << problems;
    }
}

// The alert popup gives the focus back to the control that had it.
TEST_F(WatchAccessibilityTest, TheAlertPopupReturnsTheFocusWhereItWas) {
    LogIn();
    OpenWatchView(2);
    frame->sortChoice->SetFocus();
    PumpEvents(100);
    ASSERT_EQ(wxWindow::FindFocus(), frame->sortChoice);
    const auto problems = FindAccessibilityProblemsOfModal(
        [&] { frame->ShowAlertTriggeredDialog(U("预警提醒"), U("预警触发")); });
    EXPECT_TRUE(problems.empty()) << JoinProblems(problems);
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->sortChoice; }, 2000));
}

// The modeless auto-broadcast dialog, opened by both of its openers, and hidden again.
TEST_F(WatchAccessibilityTest, TheAutoBroadcastDialogReadsWellFromBothOpeners) {
    frame->AddToBroadcastQueue(StockItem{"浦发银行", "600000", "sh"});
    frame->AddToBroadcastQueue(StockItem{"平安银行", "000001", "sz"});
    frame->watchList->SetFocus();
    struct Case {
        const char* opener;
        std::function<void()> open;
        const char* picture;
    } cases[] = {
        {"OpenAutoBroadcastDialog", [&] { frame->OpenAutoBroadcastDialog(); }, "watch_auto_broadcast"},
        {"OpenBroadcastQueueDialog", [&] { frame->OpenBroadcastQueueDialog(); }, "watch_broadcast_queue"},
    };
    for (const Case& c : cases) {
        c.open();
        ASSERT_NE(frame->autoBroadcastDialog, nullptr) << c.opener;
        wxDialog* d = frame->autoBroadcastDialog;
        ASSERT_TRUE(PumpUntil([&] { return d->IsShownOnScreen(); }, 3000)) << c.opener;
        ASSERT_TRUE(Activate(d)) << c.opener;
        PumpEvents(200);
        EXPECT_EQ(FocusedAccessibleName(d), "播报方式") << c.opener;
        EXPECT_TRUE(FindAccessibilityProblems(d).empty()) << c.opener << JoinProblems(FindAccessibilityProblems(d));
        EXPECT_EQ(d->GetTitle(), U("自动播报"));
        EXPECT_EQ(frame->broadcastQueueList->GetCount(), 2u);
        EXPECT_TRUE(Screenshot(d, c.picture));
        // Hidden (its close button does the same), the keyboard is back in the main window.
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = 'Q';
        key.SetShiftDown(true);
        key.SetEventObject(d);
        d->ProcessWindowEvent(key);
        EXPECT_FALSE(d->IsShown());
        ASSERT_TRUE(Activate(frame));
        EXPECT_EQ(FocusedAccessibleName(frame), "自选股列表") << c.opener << ": after hiding";
    }
}

// With nothing queued, the dialog still reads from its first control.
TEST_F(WatchAccessibilityTest, TheEmptyAutoBroadcastDialogReadsWell) {
    frame->OpenAutoBroadcastDialog();
    ASSERT_NE(frame->autoBroadcastDialog, nullptr);
    wxDialog* d = frame->autoBroadcastDialog;
    ASSERT_TRUE(PumpUntil([&] { return d->IsShownOnScreen(); }, 3000));
    ASSERT_TRUE(Activate(d));
    PumpEvents(200);
    EXPECT_EQ(frame->broadcastQueueList->GetCount(), 0u);
    EXPECT_EQ(FocusedAccessibleName(d), "播报方式");
    EXPECT_TRUE(FindAccessibilityProblems(d).empty()) << JoinProblems(FindAccessibilityProblems(d));
    EXPECT_TRUE(Screenshot(d, "watch_auto_broadcast_empty"));
    frame->OpenAutoBroadcastDialog();
    EXPECT_FALSE(d->IsShown());
}

// The watch view's own controls: the category and sort choices, the summary and the list.
TEST_F(WatchAccessibilityTest, TheWatchViewControlsReadWell) {
    LogIn();
    OpenWatchView(2);
    ASSERT_TRUE(QuotesArrived());
    ASSERT_TRUE(PumpUntil([&] { return frame->categoryChoice->IsShownOnScreen(); }, 3000));
    ASSERT_TRUE(Activate(frame));
    frame->watchList->SetFocus();
    PumpEvents(300);
    wxWindow* area = frame->watchList->GetParent();
    const auto problems = FindAccessibilityProblems(area);
    EXPECT_TRUE(problems.empty()) << JoinProblems(problems);

    // Each control by its name; the list reads its rows.
    struct Case {
        wxWindow* control;
        const char* name;
    } cases[] = {{frame->categoryChoice, "分类"}, {frame->sortChoice, "排序"}, {frame->watchList, "自选股列表"}};
    for (const Case& c : cases) {
        c.control->SetFocus();
        PumpEvents(100);
        EXPECT_EQ(FocusedAccessibleName(frame), c.name);
    }
    // Each sort mode and the other category: the choices read their new items, the list its new rows.
    for (int mode = 1; mode <= 4; ++mode) {
        frame->sortChoice->SetSelection(mode);
        wxCommandEvent sort(wxEVT_CHOICE, frame->sortChoice->GetId());
        frame->OnSortModeChoice(sort);
        PumpEvents(100);
        EXPECT_TRUE(FindAccessibilityProblems(area).empty()) << "sort " << mode << JoinProblems(FindAccessibilityProblems(area));
    }
    frame->categoryChoice->SetSelection(1);
    wxCommandEvent choice(wxEVT_CHOICE, frame->categoryChoice->GetId());
    frame->OnWatchCategoryChoice(choice);
    ASSERT_TRUE(WaitForReload({"600519"}));
    PumpEvents(200);
    EXPECT_TRUE(FindAccessibilityProblems(area).empty()) << "关注" << JoinProblems(FindAccessibilityProblems(area));

    // The summary is read as its text.
    AtkObject* summary = gtk_widget_get_accessible(static_cast<GtkWidget*>(frame->watchSummaryLabel->GetHandle()));
    const gchar* summaryName = atk_object_get_name(summary);
    EXPECT_EQ(std::string(summaryName ? summaryName : ""), frame->watchSummaryLabel->GetLabel().utf8_string());
}

}  // namespace
