// The dragon-tiger dialogs: rows from the stand-in's data, Enter into the details, the stock detail's
// two lists, failures, close keys, codes in the URL, what a screen reader gets, and a reply that
// arrives after its dialog closed.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/frame_fixture.h"
#include "core/endpoints.h"
#include "gui_support/accessibility_check.h"
#include "gui_support/announcement_recorder.h"
#include "speech/utf8_text.h"
#include "support/loopback_server.h"
#include "ui/navigation/list_dialog.h"
#include "ui/navigation/list_dialogs_test_support.h"
#include "ui/research/lhb_dialog.h"

namespace {

using namespace std::chrono_literals;

// Sends a button event straight to the button's handlers, as a click would, with no real mouse.
void Click(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// wxChoice::SetSelection sends no event on its own, so the wxEVT_CHOICE that a user's pick would
// raise is sent by hand.
void Choose(wxChoice* choice, int index) {
    choice->SetSelection(index);
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetEventObject(choice);
    choice->ProcessWindowEvent(chosen);
}

// Matches whole lines only, so a line that merely contains the text does not count.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines) {
        if (l == line) return true;
    }
    return false;
}

// Against the stand-in's fixtures.
class LhbStandinTest : public FrameTest {
protected:
    LoopbackServer& api = standin.Server(service::kApi);
};

TEST_F(LhbStandinTest, BranchRankingShowsItsRowsAndEnterOpensTheBranch) {
    std::vector<std::string> detailLines;
    std::string detailHeader;
    // The lambda runs on the dialog that the ShowLhbBranchRanksDialog call at the end opens.
    // Nested InsideModal calls below handle dialogs that the lambda's own keys and clicks open.
    InsideModal<LhbListDialog>([&](LhbListDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), U("龙虎榜营业部排行"));
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetCount() == 5; }, 5000));
        EXPECT_EQ(Lines(dialog->list)[0],
                  "中信证券上海溧阳路营业部 | 上榜:35 | 买入:5.23亿 | 卖出:4.12亿 | 净额:1.11亿 | 代码:10012345");
        EXPECT_EQ(dialog->list->GetSelection(), 0);
        EXPECT_EQ(wxWindow::FindFocus(), dialog->list);
        // The defaults shown in the choices match the first request's parameters, cycle=04 and
        // size=50.
        EXPECT_EQ(dialog->cycleChoice->GetStringSelection(), U("近1年|04"));
        EXPECT_EQ(dialog->countChoice->GetStringSelection(), U("50"));
        const auto first = api.RequestsTo("/api/sina/eastmoney/lhb/departments/ranks");
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].Param("cycle"), "04");
        EXPECT_EQ(first[0].Param("size"), "50");
        EXPECT_TRUE(SaveWindowScreenshot(dialog, "lhb_branch_ranks_dialog.png"));

        // A changed choice loads nothing until 刷新, which asks for the chosen cycle and count.
        Choose(dialog->cycleChoice, 0);
        // Cycle index 0 and count index 2 should give cycle=01 and size=100 in the next request.
        Choose(dialog->countChoice, 2);
        PumpEvents(300);
        // After 300 ms there is still one request, so changing a choice by itself loads nothing.
        EXPECT_EQ(api.RequestsTo("/api/sina/eastmoney/lhb/departments/ranks").size(), 1u);
        Click(dialog->refreshButton);
        ASSERT_TRUE(PumpUntil([&] { return api.RequestsTo("/api/sina/eastmoney/lhb/departments/ranks").size() == 2; },
                              5000));
        const auto second = api.RequestsTo("/api/sina/eastmoney/lhb/departments/ranks")[1];
        EXPECT_EQ(second.Param("cycle"), "01");
        EXPECT_EQ(second.Param("size"), "100");
        PumpEvents(300);
        ASSERT_EQ(dialog->list->GetCount(), 5u);

        // A real Down key moves to the second branch, whose header and code are checked after the
        // dialog closes.
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_DOWN));
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetSelection() == 1; }, 2000));
        InsideModal<LhbDetailDialog>([&](LhbDetailDialog* detail) {
            EXPECT_EQ(detail->GetTitle(), U("龙虎榜营业部详情"));
            detailHeader = detail->header->GetLabel().utf8_string();
            ASSERT_TRUE(PumpUntil([&] { return detail->list->GetCount() > 3; }, 5000));
            detailLines = Lines(detail->list);
            EXPECT_EQ(detail->list->GetSelection(), 0);
            EXPECT_EQ(wxWindow::FindFocus(), detail->list);
            EXPECT_TRUE(SaveWindowScreenshot(detail, "lhb_branch_detail_dialog.png"));
            // 刷新 shows the loading line, then the branch again.
            Click(detail->refreshButton);
            // Read with no pumping, right after the click, which shows the loading line is placed
            // synchronously.
            EXPECT_EQ(Lines(detail->list), std::vector<std::string>{"加载中..."});
            EXPECT_EQ(detail->list->GetSelection(), 0);
            ASSERT_TRUE(PumpUntil([&] { return detail->list->GetCount() > 3; }, 5000));
            ASSERT_TRUE(PressRealKey(detail->list, WXK_ESCAPE));
            EXPECT_TRUE(PumpUntil([&] { return !detail->IsModal(); }, 2000));
            // Escape in the detail returns kListDialogBackId, the same code that Back gives the
            // list dialog below.
            EXPECT_EQ(detail->GetReturnCode(), kListDialogBackId);
        });
        // Enter on the second row opens the detail, and the nested lambda above runs on it.
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_RETURN));
        // The result is not asserted, because the detail's own expectations and detailLines after
        // the frame call carry the checks.
        PumpUntil([&] { return !detailLines.empty(); }, 8000);
        PumpEvents(200);
        EXPECT_EQ(FindShownDialog<LhbDetailDialog>(), nullptr);

        // Backspace closes the list dialog with the same back code that Escape gives the detail.
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_BACK));
        EXPECT_TRUE(PumpUntil([&] { return !dialog->IsModal(); }, 2000));
        EXPECT_EQ(dialog->GetReturnCode(), kListDialogBackId);
    });
    frame->ShowLhbBranchRanksDialog();
    EXPECT_EQ(detailHeader, "营业部: 华泰证券深圳益田路荣超商务中心营业部  代码: 10023456");
    ASSERT_FALSE(detailLines.empty());
    EXPECT_EQ(detailLines[0], "营业部代码: 10023456");
    EXPECT_TRUE(Contains(detailLines, "[营业部资料]"));
    EXPECT_TRUE(Contains(detailLines, "[历史成交明细]"));
    // Two requests for branch 10023456 were made: the detail's first load and its 刷新.
    EXPECT_EQ(api.RequestsTo("/api/sina/eastmoney/lhb/departments/10023456").size(), 2u);
}

TEST_F(LhbStandinTest, LatestListingsOpenTheStockDetailAndItsTwoLists) {
    std::vector<std::string> detailLines, branchLines, institutionLines;
    std::string header;
    InsideModal<LhbListDialog>([&](LhbListDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), U("龙虎榜最新上榜"));
        // The latest listings have no cycle to choose, so the dialog creates no cycle choice.
        EXPECT_EQ(dialog->cycleChoice, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetCount() == 10; }, 5000));
        // The net amount is shown in 万, and the name and code are separated by two spaces.
        EXPECT_EQ(Lines(dialog->list)[0], "贵州茅台  600519 | 日期:2024-01-15 | 原因:日涨幅偏离值达7% | 净额:1234.57万");
        EXPECT_TRUE(SaveWindowScreenshot(dialog, "lhb_latest_dialog.png"));
        InsideModal<LhbDetailDialog>([&](LhbDetailDialog* detail) {
            EXPECT_EQ(detail->GetTitle(), U("龙虎榜个股详情"));
            header = detail->header->GetLabel().utf8_string();
            ASSERT_TRUE(PumpUntil([&] { return detail->list->GetCount() > 3; }, 5000));
            detailLines = Lines(detail->list);
            EXPECT_TRUE(SaveWindowScreenshot(detail, "lhb_stock_detail_dialog.png"));

            // 刷新 puts the loading line in the list and leaves the focus on itself.
            ASSERT_TRUE(WaitForKeyboardFocus(detail->refreshButton));
            Click(detail->refreshButton);
            EXPECT_EQ(Lines(detail->list), std::vector<std::string>{"加载中..."});
            EXPECT_EQ(detail->list->GetSelection(), 0);
            ASSERT_TRUE(PumpUntil([&] { return detail->list->GetCount() > 3; }, 5000));
            EXPECT_EQ(wxWindow::FindFocus(), detail->refreshButton);

            // Each button opens its own list dialog over the main window.
            InsideModal<GenericListDialog>([&](GenericListDialog* list) {
                EXPECT_EQ(list->GetTitle(), U("龙虎榜营业部统计"));
                branchLines = Lines(list->list);
            });
            Click(detail->branchesButton);
            ASSERT_TRUE(PumpUntil([&] { return !branchLines.empty(); }, 5000));
            // Lets 300 ms of events pass before the next button's InsideModal is set up.
            PumpEvents(300);
            InsideModal<GenericListDialog>([&](GenericListDialog* list) {
                EXPECT_EQ(list->GetTitle(), U("龙虎榜机构席位"));
                institutionLines = Lines(list->list);
            });
            Click(detail->institutionsButton);
            ASSERT_TRUE(PumpUntil([&] { return !institutionLines.empty(); }, 5000));
            PumpEvents(300);
        });
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_RETURN));
        PumpUntil([&] { return !institutionLines.empty(); }, 15000);
        PumpEvents(300);
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_ESCAPE));
        EXPECT_TRUE(PumpUntil([&] { return !dialog->IsModal(); }, 2000));
    });
    frame->ShowLhbLatestDialog();
    EXPECT_EQ(header, "股票: 贵州茅台  代码: 600519");
    EXPECT_TRUE(Contains(detailLines, "[最近一次上榜]")) << ::testing::PrintToString(detailLines);
    EXPECT_TRUE(Contains(branchLines, "[营业部统计]")) << ::testing::PrintToString(branchLines);
    EXPECT_TRUE(Contains(institutionLines, "[机构统计]")) << ::testing::PrintToString(institutionLines);
    // The branch statistics always ask for the year.
    const auto branches = api.RequestsTo("/api/sina/eastmoney/lhb/stock/600519/departments");
    ASSERT_EQ(branches.size(), 1u);
    // The stock detail has no cycle choice, yet its branch statistics request still sends
    // cycle=04.
    EXPECT_EQ(branches[0].Param("cycle"), "04");
}

TEST_F(LhbStandinTest, StockStatisticsShowTheSummaryAndOpenTheStockOnDoubleClick) {
    std::string header;
    InsideModal<LhbListDialog>([&](LhbListDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), U("龙虎榜个股统计"));
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetCount() == 10; }, 5000));
        EXPECT_EQ(Lines(dialog->list)[1],
                  "平安银行  000001 | 统计:上榜次数:2 净买额:8888889 周期:04 | 净额:888.89万");
        EXPECT_TRUE(SaveWindowScreenshot(dialog, "lhb_stock_stats_dialog.png"));
        // Cycle index 1 should send cycle=02, as the next assertion checks.
        Choose(dialog->cycleChoice, 1);
        Click(dialog->refreshButton);
        ASSERT_TRUE(PumpUntil([&] { return api.RequestsTo("/api/sina/eastmoney/lhb/stats").size() == 2; }, 5000));
        EXPECT_EQ(api.RequestsTo("/api/sina/eastmoney/lhb/stats")[1].Param("cycle"), "02");
        PumpEvents(300);
        InsideModal<LhbDetailDialog>([&](LhbDetailDialog* detail) {
            header = detail->header->GetLabel().utf8_string();
        });
        // Both the selection and the event's int carry row 1, so the stock 平安银行 opens whether the
        // handler reads one or the other.
        dialog->list->SetSelection(1);
        wxCommandEvent dclick(wxEVT_LISTBOX_DCLICK, dialog->list->GetId());
        dclick.SetEventObject(dialog->list);
        dclick.SetInt(1);
        dialog->list->ProcessWindowEvent(dclick);
    });
    frame->ShowLhbStockStatsDialog();
    EXPECT_EQ(header, "股票: 平安银行  代码: 000001");
}

TEST_F(LhbStandinTest, EveryDialogIsReadable) {
    // The three fields are enough for the row detail dialog opened last in the list below.
    LhbItem item;
    item.code = "600519";
    item.name = "贵州茅台";
    item.explain = "机构买入 成功率60%";
    struct Entry {
        const char* name;
        std::function<void()> open;
    } entries[] = {
        {"branch ranks", [&] { frame->ShowLhbBranchRanksDialog(); }},
        {"branch detail", [&] { frame->ShowLhbBranchDetailDialog("10012345", "中信证券上海溧阳路营业部"); }},
        {"latest", [&] { frame->ShowLhbLatestDialog(); }},
        {"stock stats", [&] { frame->ShowLhbStockStatsDialog(); }},
        {"stock detail", [&] { frame->ShowLhbStockDetailDialog("600519", "贵州茅台"); }},
        {"row detail", [&] { frame->ShowLhbDetailDialog(item); }},
    };
    for (const Entry& entry : entries) {
        // Each dialog is checked while modal, after 300 ms of pumping, so the check covers the
        // rows that arrived as well as the empty layout.
        auto problems = FindAccessibilityProblemsOfModal(entry.open, [](wxDialog*) { PumpEvents(300); });
        EXPECT_TRUE(problems.empty()) << entry.name << ":\n" << JoinProblems(problems);
    }
}

TEST_F(LhbStandinTest, RowDetailListsTheRowsFields) {
    LhbItem item;
    // These fields differ from those set in the previous test, and they are the ones the row
    // detail lines are built from.
    item.security_code = "600519";
    item.security_name = "贵州茅台";
    item.close_price = "42.126";
    item.explain = "机构买入 成功率60%";
    std::vector<std::string> lines;
    InsideModal<GenericListDialog>([&](GenericListDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), U("龙虎榜详情"));
        lines = Lines(dialog->list);
        EXPECT_TRUE(SaveWindowScreenshot(dialog, "lhb_row_detail_dialog.png"));
    });
    frame->ShowLhbDetailDialog(item);
    // The close price 42.126 is shown as 42.13. The explanation yields the title 机构买入 before its
    // space and 成功率60% after it, and also appears whole on its 说明 line.
    EXPECT_EQ(lines, (std::vector<std::string>{"股票,贵州茅台,600519", "榜单标题,机构买入", "成功率,成功率60%",
                                               "收盘价,42.13", "说明,机构买入 成功率60%"}));
    InsideModal<GenericListDialog>([&](GenericListDialog* dialog) { lines = Lines(dialog->list); });
    frame->ShowLhbDetailDialog(LhbItem{});
    // An item with no fields gives the single line 暂无数据.
    EXPECT_EQ(lines, std::vector<std::string>{"暂无数据"});
}

// Against a loopback server of scripted replies.
class LhbLoopbackTest : public LoopbackApiFrameTest {};

TEST_F(LhbLoopbackTest, FailuresSayWhatFailedAndAnEmptyListOpensNothing) {
    // The reply body carries the message busy, which must reach the announcement.
    server.Reply("GET", "/api/sina/eastmoney/lhb/departments/ranks", {{500, R"({"code":500,"msg":"busy"})"}});
    // The 500 marks the server down, and the frame's next good reply says on the status line that it is
    // back, which may come before the check: what was read out holds the failure either way.
    AnnouncementRecorder recorder;
    InsideModal<LhbListDialog>([&](LhbListDialog* dialog) {
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetCount() == 1; }, 8000));
        EXPECT_EQ(Lines(dialog->list), std::vector<std::string>{"暂无数据"});
        EXPECT_TRUE(recorder.AnnouncedEnding("获取营业部排行失败: 请求失败: busy")) << LastStatus();
        // Enter on the 暂无数据 line must not open a branch detail.
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_RETURN));
        PumpEvents(300);
        EXPECT_EQ(FindShownDialog<LhbDetailDialog>(), nullptr);
    });
    frame->ShowLhbBranchRanksDialog();

    // A branch without a code opens nothing and says why.
    server.Reply("GET", "/api/sina/eastmoney/lhb/departments/ranks",
                 {{200, R"({"code":0,"data":{"items":[{"operate_dept_name":"无名营业部","total_times":1}]}})"}});
    InsideModal<LhbListDialog>([&](LhbListDialog* dialog) {
        ASSERT_TRUE(PumpUntil([&] { return Lines(dialog->list) == std::vector<std::string>{"无名营业部 | 上榜:1"}; },
                              5000));
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_NUMPAD_ENTER));
        PumpEvents(300);
        EXPECT_EQ(FindShownDialog<LhbDetailDialog>(), nullptr);
        EXPECT_EQ(LastStatus(), "该营业部缺少代码，无法查看详情");
    });
    frame->ShowLhbBranchRanksDialog();

    // The stock detail shows its failure in the list; the two lists say theirs on the status line.
    server.Reply("GET", "/api/sina/eastmoney/lhb/stock/600519", {{200, R"({"code":1,"msg":"无此股票"})"}});
    server.Reply("GET", "/api/sina/eastmoney/lhb/stock/600519/departments", {{200, R"({"code":1,"msg":"暂无统计"})"}});
    server.Reply("GET", "/api/sina/eastmoney/lhb/stock/600519/institutions", {{200, R"({"code":1,"msg":"暂无席位"})"}});
    // The status text is set in advance, so the unchanged 开始 at the first check proves that the
    // stock detail's own failure stayed in its list.
    frame->ShowStatusMessage(U("开始"));
    InsideModal<LhbDetailDialog>([&](LhbDetailDialog* detail) {
        ASSERT_TRUE(PumpUntil([&] { return detail->list->GetCount() == 2; }, 5000));
        EXPECT_EQ(Lines(detail->list), (std::vector<std::string>{"获取失败", "无此股票"}));
        EXPECT_EQ(LastStatus(), "开始");
        Click(detail->branchesButton);
        // Each button reports its own failure on the status line, using the server's message.
        EXPECT_TRUE(PumpUntil([&] { return LastStatus() == "获取营业部统计失败: 暂无统计"; }, 5000)) << LastStatus();
        Click(detail->institutionsButton);
        EXPECT_TRUE(PumpUntil([&] { return LastStatus() == "获取机构席位失败: 暂无席位"; }, 5000)) << LastStatus();
        // Neither failed button opened a list dialog.
        EXPECT_EQ(FindShownDialog<GenericListDialog>(), nullptr);
    });
    frame->ShowLhbStockDetailDialog("600519", "");

    server.Reply("GET", "/api/sina/eastmoney/lhb/departments/10012345", {{200, R"({"code":1,"msg":"invalid_code"})"}});
    InsideModal<LhbDetailDialog>([&](LhbDetailDialog* detail) {
        // With no name given, the header holds only the branch code.
        EXPECT_EQ(detail->header->GetLabel(), U("营业部代码: 10012345"));
        ASSERT_TRUE(PumpUntil([&] { return detail->list->GetCount() == 2; }, 5000));
        // The server's invalid_code is turned into the message 股票代码无效, both in the list and on the
        // status line.
        EXPECT_EQ(Lines(detail->list), (std::vector<std::string>{"获取失败", "股票代码无效"}));
        EXPECT_EQ(LastStatus(), "获取营业部详情失败: 股票代码无效");
    });
    frame->ShowLhbBranchDetailDialog("10012345", "");
}

TEST_F(LhbLoopbackTest, ACodeIsEncodedOnceInTheUrl) {
    // The space, # and / must each be percent-encoded exactly once, as %20, %23 and %2F. A second
    // encoding would turn % into %25.
    const std::string code = "60 05#1/9";
    InsideModal<LhbDetailDialog>([&](LhbDetailDialog* detail) {
        // The first request is the detail's own load, and the two clicks bring the total to three.
        ASSERT_TRUE(server.WaitForRequests(1, 5s));
        Click(detail->branchesButton);
        Click(detail->institutionsButton);
        ASSERT_TRUE(server.WaitForRequests(3, 5s));
        PumpEvents(300);
    });
    frame->ShowLhbStockDetailDialog(code, "");
    std::vector<std::string> targets;
    // The frame's own health check may reach the server meanwhile; it is not the dialog's.
    for (const RecordedRequest& request : server.Requests()) {
        // Only the /healthz health check is left out, so every other request to the server counts.
        if (request.path != "/healthz") targets.push_back(request.target);
    }
    // The two buttons' requests run on workers of their own: their order on the wire is not fixed.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "/api/sina/eastmoney/lhb/stock/60%2005%231%2F9/departments?cycle=04&page=1&size=20",
                           "/api/sina/eastmoney/lhb/stock/60%2005%231%2F9/institutions?page=1&size=20",
                           "/api/sina/eastmoney/lhb/stock/60%2005%231%2F9?page=1&size=10"}));
}

TEST_F(LhbLoopbackTest, TheBranchStatisticsOpenEvenAfterTheStockDetailClosed) {
    // The 800 ms delay leaves time to close the stock detail before the statistics arrive.
    server.Reply("GET", "/api/sina/eastmoney/lhb/stock/600519/departments",
                 {ScriptedReply(200, R"({"code":0,"data":{"code":"600519"}})").Delay(800ms)});
    InsideModal<LhbDetailDialog>([&](LhbDetailDialog* detail) {
        Click(detail->branchesButton);
        ASSERT_TRUE(server.WaitForRequests(2, 5s));
        // The dialog closes once the statistics request is recorded, which is before its delayed
        // reply.
        detail->EndModal(kListDialogBackId);
    });
    frame->ShowLhbStockDetailDialog("600519", "贵州茅台");
    // The stock detail is already gone when the statistics reply comes in.
    EXPECT_EQ(FindShownDialog<LhbDetailDialog>(), nullptr);
    // The reply comes about 800 ms later and opens its list.
    std::string title;
    std::vector<std::string> lines;
    InsideModal<GenericListDialog>([&](GenericListDialog* list) {
        title = list->GetTitle().utf8_string();
        lines = Lines(list->list);
    }, 1500);
    // The title is set only when the lambda runs, so this waits for the late list dialog.
    EXPECT_TRUE(PumpUntil([&] { return !title.empty(); }, 5000));
    EXPECT_EQ(title, "龙虎榜营业部统计");
    // A reply whose data holds only a code yields that single line.
    EXPECT_EQ(lines, std::vector<std::string>{"股票代码: 600519"});
}

TEST_F(LhbLoopbackTest, ADialogClosedWhileItsReplyIsDelayedReceivesNothing) {
    server.Reply("GET", "/api/sina/eastmoney/lhb/details",
                 {ScriptedReply(500, R"({"code":500,"msg":"busy"})").Delay(1500ms)});
    wxListBox* closedList = nullptr;
    InsideModal<LhbListDialog>([&](LhbListDialog* dialog) {
        ASSERT_TRUE(server.WaitForRequests(1, 5s));
        closedList = dialog->list;
        // The dialog is ended as soon as its first request is recorded, well before the delayed
        // reply.
        dialog->EndModal(kListDialogBackId);
    }, 100);
    frame->ShowLhbLatestDialog();
    // A non-null pointer proves that the lambda ran and the dialog was closed from inside it.
    ASSERT_NE(closedList, nullptr);
    PumpEvents(100);
    EXPECT_EQ(FindShownDialog<LhbListDialog>(), nullptr);
    // Both attempts of the request (a failure is retried once) run out, and nothing reaches a window.
    ASSERT_TRUE(server.WaitForRequests(2, 5s));
    PumpEvents(2500);
    // Neither attempt's failure reached the status line once its dialog had closed.
    EXPECT_EQ(LastStatus().find("获取最新上榜失败"), std::string::npos) << LastStatus();
}

}  // namespace
