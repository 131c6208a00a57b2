// The structured table dialog: loading through its loader from another thread, filtering, sorting,
// refreshing, the empty, failed and timed-out loads, and an answer that comes after it has closed.
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/frame_fixture.h"
#include "gui_support/accessibility_check.h"
#include "speech/utf8_text.h"
#include "ui/navigation/list_dialog.h"
#include "ui/navigation/list_dialogs_test_support.h"
#include "ui/navigation/structured_table_dialog.h"

namespace {

// The market column mixes sz and SZ, so the filter and sort cases can show how case is handled.
const std::vector<std::string> kColumns = {"代码", "名称", "市场"};
const std::vector<TableRow> kRows = {{"600519", "贵州茅台", "sh"}, {"000001", "平安银行", "sz"}, {"300750", "宁德时代", "SZ"}};

// A loader whose answers the test gives: it keeps every done callback it was handed.
struct ScriptedLoader {
    // Guards calls, since loads are recorded on the UI thread while answers are taken from it
    // before a worker runs.
    std::mutex mutex;
    std::vector<TableDoneCallback> calls;

    // The returned loader records the done callback without answering it, so each test decides
    // when, from which thread and with what result every load ends.
    TableLoader Loader() {
        return [this](TableDoneCallback done) {
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back(std::move(done));
        };
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.size();
    }
    // Answers load number `index` from a worker thread, as the network clients do.
    void AnswerFromWorker(size_t index, std::vector<TableRow> rows, std::string error) {
        TableDoneCallback done;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The callback is copied under the lock and run outside it, so the dialog's handling
            // never runs while the mutex is held.
            done = calls.at(index);
        }
        // Join makes sure the callback has returned before the test pumps events to let the answer
        // reach the dialog.
        std::thread([done, rows = std::move(rows), error = std::move(error)] { done(rows, error); }).join();
    }
};

// SetSelection raises no wxEVT_CHOICE, so the event is built and processed here to run the
// dialog's handler as a user choice would.
void Choose(wxChoice* choice, int index) {
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetInt(index);
    event.SetEventObject(choice);
    choice->ProcessWindowEvent(event);
}

void Click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

using TableLines = std::vector<std::string>;

TEST_F(FrameTest, StructuredTableDialogLoadsFiltersSortsAndRefreshes) {
    ScriptedLoader loader;
    int closedWith = 0;
    // InsideModal runs this body while the dialog opened by ShowStructuredTableDialog below is
    // modal.
    InsideModal<StructuredTableDialog>([&](StructuredTableDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), U("沪深通标的"));
        EXPECT_EQ(LastStatus(), "拉取中...");
        ASSERT_EQ(loader.Count(), 1u);
        EXPECT_EQ(Lines(dialog->list), (TableLines{"代码 | 名称 | 市场", "拉取中..."}));

        loader.AnswerFromWorker(0, kRows, "");
        // Four lines means the header plus three rows; the worker's answer only shows after events
        // are pumped.
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetCount() == 4; }, 2000));
        EXPECT_EQ(Lines(dialog->list), (TableLines{"代码 | 名称 | 市场", "600519 | 贵州茅台 | sh", "000001 | 平安银行 | sz",
                                                   "300750 | 宁德时代 | SZ"}));
        EXPECT_EQ(dialog->countLabel->GetLabel(), U("共 3 条"));
        // Selection 1 is the first data row, just below the header line.
        EXPECT_EQ(dialog->list->GetSelection(), 1);
        EXPECT_EQ(wxWindow::FindFocus(), dialog->list);
        EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
        EXPECT_TRUE(SaveWindowScreenshot(dialog, "structured_table_dialog.png"));

        // The filter is matched in lower case against every cell; the sort orders the texts byte by byte.
        dialog->filterBox->SetValue(U("Sz"));
        EXPECT_EQ(Lines(dialog->list),
                  (TableLines{"代码 | 名称 | 市场", "000001 | 平安银行 | sz", "300750 | 宁德时代 | SZ"}));
        EXPECT_EQ(dialog->countLabel->GetLabel(), U("共 2 条"));
        // With the second sort choice and the second order, 300750 comes before 000001; switching
        // back to the first order below lists codes ascending.
        Choose(dialog->sortChoice, 1);
        Choose(dialog->orderChoice, 1);
        EXPECT_EQ(Lines(dialog->list),
                  (TableLines{"代码 | 名称 | 市场", "300750 | 宁德时代 | SZ", "000001 | 平安银行 | sz"}));
        dialog->filterBox->SetValue(U("没有这一行"));
        EXPECT_EQ(Lines(dialog->list), TableLines{"代码 | 名称 | 市场"});
        EXPECT_EQ(dialog->countLabel->GetLabel(), U("共 0 条"));
        dialog->filterBox->SetValue(wxString());
        Choose(dialog->orderChoice, 0);
        EXPECT_EQ(Lines(dialog->list), (TableLines{"代码 | 名称 | 市场", "000001 | 平安银行 | sz",
                                                   "300750 | 宁德时代 | SZ", "600519 | 贵州茅台 | sh"}));

        // Refresh runs the loader again; its answer, given at once on this thread, replaces the rows
        // and keeps the chosen order.
        frame->ShowStatusMessage(U("就绪"));
        Click(dialog->refreshButton);
        EXPECT_EQ(LastStatus(), "拉取中...");
        ASSERT_EQ(loader.Count(), 2u);
        // A row with only a code shows empty cells, and the ascending order chosen earlier still
        // applies to the new rows.
        loader.calls[1]({{"601318", "中国平安", "sh"}, {"000858"}}, "");
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetCount() == 3; }, 2000));
        EXPECT_EQ(Lines(dialog->list),
                  (TableLines{"代码 | 名称 | 市场", "000858 |  | ", "601318 | 中国平安 | sh"}));

        // Backspace edits the filter; Escape closes.
        dialog->filterBox->SetValue(U("60"));
        ASSERT_TRUE(WaitForKeyboardFocus(dialog->filterBox));
        dialog->filterBox->SetInsertionPointEnd();
        ASSERT_TRUE(PressRealKey(dialog->filterBox, WXK_BACK));
        // The pump result is not checked here; the expectation after it reports a missed edit.
        PumpUntil([&] { return dialog->filterBox->GetValue() == U("6"); }, 1000);
        EXPECT_EQ(dialog->filterBox->GetValue(), U("6"));
        EXPECT_TRUE(dialog->IsModal());
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_ESCAPE));
        PumpUntil([&] { return !dialog->IsModal(); }, 1000);
        closedWith = dialog->GetReturnCode();
    });
    frame->ShowStructuredTableDialog(U("沪深通标的"), kColumns, loader.Loader());
    // Escape closed the dialog with the back id, which ShowStructuredTableDialog returned after
    // the modal loop.
    EXPECT_EQ(closedWith, kListDialogBackId);
}

TEST_F(FrameTest, StructuredTableDialogShowsEmptyFailedAndTimedOutLoads) {
    struct Case {
        const char* name;
        bool answer;
        std::vector<TableRow> rows;
        std::string error;
        std::string shown;
        std::string status;
    };
    // Empty rows show a no-data line and leave the loading status. An error is shown and sent to
    // the status, an English message in Chinese, and rows that come with it are ignored. No answer
    // within the time-out shows the time-out failure.
    const Case cases[] = {
        {"no rows", true, {}, "", "暂无数据", "拉取中..."},
        {"english failure", true, kRows, "Request failed", "获取失败: 请求失败", "获取失败: 请求失败"},
        {"service failure", true, {}, "无数据", "获取失败: 无数据", "获取失败: 无数据"},
        {"no answer in time", false, {}, "", "获取失败: 请求超时", "获取失败: 请求超时"},
    };
    for (const Case& c : cases) {
        ScriptedLoader loader;
        InsideModal<StructuredTableDialog>([&](StructuredTableDialog* dialog) {
            if (c.answer) loader.AnswerFromWorker(0, c.rows, c.error);
            // loading drops once any answer, or the time-out, has ended the load.
            ASSERT_TRUE(PumpUntil([&] { return !dialog->loading; }, 3000)) << c.name;
            PumpEvents(50);
            EXPECT_EQ(Lines(dialog->list), (TableLines{"代码 | 名称 | 市场", c.shown})) << c.name;
            EXPECT_EQ(dialog->countLabel->GetLabel(), U("共 0 条")) << c.name;
            EXPECT_EQ(LastStatus(), c.status) << c.name;
            // The filter does not hide what stands for the rows.
            dialog->filterBox->SetValue(U("x"));
            EXPECT_EQ(Lines(dialog->list), (TableLines{"代码 | 名称 | 市场", c.shown})) << c.name;
            if (!c.answer) {
                // An answer after the time-out is dropped.
                loader.AnswerFromWorker(0, kRows, "");
                PumpEvents(200);
                EXPECT_EQ(Lines(dialog->list), (TableLines{"代码 | 名称 | 市场", c.shown})) << c.name;
            }
            dialog->EndModal(kListDialogBackId);
        });
        frame->ShowStatusMessage(U("就绪"));
        // The 400 ms time-out lets the unanswered case end quickly.
        frame->ShowStructuredTableDialog(U("成交TOP10"), kColumns, loader.Loader(), 400);
    }
}

TEST_F(FrameTest, StructuredTableDialogClosedWhileLoadingGetsNoAnswer) {
    ScriptedLoader loader;
    InsideModal<StructuredTableDialog>([&](StructuredTableDialog* dialog) {
        // The refresh replaces the first load: the first load's answer is dropped.
        Click(dialog->refreshButton);
        loader.AnswerFromWorker(0, kRows, "");
        PumpEvents(200);
        EXPECT_EQ(Lines(dialog->list), (TableLines{"代码 | 名称 | 市场", "拉取中..."}));
        dialog->EndModal(kListDialogBackId);
    });
    // A time-out of a minute keeps the time-out from firing during this test.
    frame->ShowStructuredTableDialog(U("每日统计"), kColumns, loader.Loader(), 60000);
    PumpEvents(50);
    // Once the call returns, no structured table dialog is left among the top-level windows.
    for (wxWindow* w : wxTopLevelWindows) EXPECT_EQ(dynamic_cast<StructuredTableDialog*>(w), nullptr);
    ASSERT_EQ(loader.Count(), 2u);
    frame->ShowStatusMessage(U("已关闭"));
    // The second load answers after the dialog closed, and the status message set before must stay
    // unchanged.
    loader.AnswerFromWorker(1, {}, "Request failed");
    PumpEvents(300);
    EXPECT_EQ(LastStatus(), "已关闭");
}

}  // namespace
