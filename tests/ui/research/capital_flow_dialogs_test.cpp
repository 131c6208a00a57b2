// The capital-flow dialogs of one stock against the stand-in: periods, the day list, a day's detail,
// the keys that move between them, failures and a reply that comes after its dialog closed.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include <wx/listbox.h>
#include <wx/stattext.h>

#include "app/api_errors.h"
#include "app/date_helpers.h"
#include "app/frame_fixture.h"
#include "core/endpoints.h"
#include "ui/info/info_gui_support.h"
#include "watchlist/watch_list_control.h"

namespace {

using namespace info_test;

// Sunday 7 January 2024, 15:00 in China.
std::time_t SundayAfternoon() {
    // tm_year counts from 1900, so 124 is 2024, and tm_mon counts from 0, so 0 is January.
    std::tm civil{};
    civil.tm_year = 124;
    civil.tm_mon = 0;
    civil.tm_mday = 7;
    civil.tm_hour = 15;
    // timegm reads the fields as UTC. Subtracting eight hours turns 15:00 China wall time into the
    // same instant, 07:00 UTC.
    return timegm(&civil) - 8 * 3600;
}

class CapitalFlowDialogs : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The clock is set before any dialog opens, so the first period computation already sees
        // the pinned Sunday.
        SetWallClock([] { return SundayAfternoon(); });
    }
    void TearDown() override {
        // Clears the clock override with an empty function before the base fixture's own teardown
        // runs.
        SetWallClock({});
        FrameTest::TearDown();
    }
    wxListBox* ListOf(const char* title) { return FindChild<wxListBox>(ShownDialog(title)); }
    std::string HeaderOf(const char* title) {
        auto* text = FindChild<wxStaticText>(ShownDialog(title));
        // Returns "" when the dialog has no static text, so a missing header fails the comparison
        // without dereferencing null.
        return text ? text->GetLabel().utf8_string() : std::string();
    }
    // This reference is bound in a default member initializer. It depends on standin, which
    // belongs to the FrameTest base, and base subobjects are built before the derived class's
    // members.
    LoopbackServer& api = standin.Server(service::kApi);
    const StockItem stock{"浦发银行", "600000", "sh"};
};

TEST_F(CapitalFlowDialogs, PeriodListDayListAndDetailWithTheirKeys) {
    std::vector<std::string> periods, days, detail;
    int periodSelection = -1;
    std::string periodHeader, listHeader;
    wxListBox* periodList = nullptr;
    wxListBox* dayList = nullptr;
    std::chrono::steady_clock::time_point shownAt;
    // The steps act on dialogs that only ShowCapitalFlowDialog opens further down. Each step's
    // action runs once its condition holds, in the listed order, so every captured value is read
    // before the expectations after that call.
    RunSteps({
        {"period dialog", [] { return ShownDialog("资金流向") != nullptr; },
         [&] {
             periodList = ListOf("资金流向");
             periods = Rows(periodList);
             // Records the default selection, which is index 1 (最近30天), before any key moves it.
             periodSelection = periodList->GetSelection();
             periodHeader = HeaderOf("资金流向");
             // Starts the 400 ms wait that the next step needs before taking the screenshot.
             shownAt = std::chrono::steady_clock::now();
         }},
        // The pictures are taken once the dialog has drawn what it holds.
        {"period picture", [&] { return std::chrono::steady_clock::now() - shownAt > std::chrono::milliseconds(400); },
         [&] {
             SaveScreenshot(ShownDialog("资金流向"), "capital_flow_period_dialog");
             // PressRealKey goes through the toolkit, so the dialog is raised and the list focused
             // first. The next step holds off until GTK itself reports the focus.
             ShownDialog("资金流向")->Raise();
             periodList->SetFocus();
         }},
        // Real keys once the toolkit's focus is on the list: up from 最近30天 to 最近7天, then Enter.
        {"keyboard focus", [&] { return gtk_widget_has_focus(periodList->GetConnectWidget()); },
         [&] { EXPECT_TRUE(PressRealKey(periodList, WXK_UP)); }},
        {"moved up", [&] { return periodList->GetSelection() == 0; },
         [&] { EXPECT_TRUE(PressRealKey(periodList, WXK_RETURN)); }},
        {"day list", [] { return Loaded("资金流向列表"); },
         [&] {
             dayList = ListOf("资金流向列表");
             days = Rows(dayList);
             listHeader = HeaderOf("资金流向列表");
             shownAt = std::chrono::steady_clock::now();
         }},
        {"list picture", [&] { return std::chrono::steady_clock::now() - shownAt > std::chrono::milliseconds(400); },
         [&] {
             SaveScreenshot(ShownDialog("资金流向列表"), "capital_flow_list_dialog");
             // Index 1 is the 2024-03-22 row, which is the record whose detail lines are checked
             // at the end.
             dayList->SetSelection(1);
             // The numpad Enter, sent as a key-down, must open the detail just as the main Enter
             // key does.
             PressKey(dayList, WXK_NUMPAD_ENTER, wxEVT_KEY_DOWN);
         }},
        {"detail", [] { return ShownDialog("资金流向详情") != nullptr; },
         [&] {
             detail = DialogRows("资金流向详情");
             // Escape closes only the detail. The next step requires the focus to land back on the
             // day list.
             PressKey(ShownDialog("资金流向详情"), WXK_ESCAPE);
         }},
        {"focus back on the day list", [&] { return !ShownDialog("资金流向详情") && wxWindow::FindFocus() == dayList; },
         [&] { PressKey(ShownDialog("资金流向列表"), WXK_BACK); }},
        {"focus back on the periods", [&] { return !ShownDialog("资金流向列表") && wxWindow::FindFocus() == periodList; },
         [&] { PressKey(ShownDialog("资金流向"), WXK_ESCAPE); }},
    });
    frame->ShowCapitalFlowDialog(stock);

    EXPECT_EQ(periods, (std::vector<std::string>{"最近7天", "最近30天", "最近90天", "今年以来", "全部"}));
    EXPECT_EQ(periodSelection, 1);
    EXPECT_EQ(periodHeader, "浦发银行 600000");
    // The header names 最近7天, the period reached by moving up from the default, so it reflects the
    // chosen row and not the default one.
    EXPECT_EQ(listHeader, "浦发银行 600000 | 最近7天 | 默认20条");
    // Twenty rows match the lt=20 limit in the query.
    ASSERT_EQ(days.size(), 20u);
    EXPECT_EQ(days[0], "2024-03-25 | 大单差分 0.00 | 大单动向 0.00");
    EXPECT_EQ(days[1], "2024-03-22 | 大单差分 0.48 | 大单动向 2.69");
    // The record's texts as the quote client made them.
    EXPECT_EQ(detail, (std::vector<std::string>{"日期: 2024-03-22", "大单动向: 2.69", "涨跌动因: 1.13", "大单差分: 0.48",
                                                "主买特大单额: 12310000.00", "主卖特大单额: 11270000.00",
                                                "主买大单额: 30510000.00", "主卖大单额: 29490000.00"}));
    // Sunday: the week back from Friday 5 January starts on Friday 29 December; 20 rows at most.
    auto requests = api.RequestsTo("/api/stock/hsstock/history/transaction/600000");
    // Exactly one request, so returning from the detail to the list and then to the periods
    // fetched nothing again.
    ASSERT_EQ(requests.size(), 1u);
    // With 15:00 on Sunday 7 January pinned, the end is 20240105 and the start is 20231229, which
    // is the week counted back from that Friday.
    EXPECT_EQ(requests[0].query, "st=20231229&et=20240105&lt=20");
    // The final Escape on the period dialog has left no capital-flow dialog on screen.
    EXPECT_FALSE(ShownDialog("资金流向"));
}

TEST_F(CapitalFlowDialogs, AllPeriodsAskWithoutDatesAndDoubleClickOpensTheList) {
    RunSteps({
        {"period dialog", [] { return ShownDialog("资金流向") != nullptr; },
         [&] {
             wxListBox* list = ListOf("资金流向");
             // Index 4 is 全部, the last of the five periods listed in the first test.
             list->SetSelection(4);  // 全部
             wxCommandEvent click(wxEVT_LISTBOX_DCLICK, list->GetId());
             click.SetEventObject(list);
             // ProcessWindowEvent hands the synthesized double-click straight to the list's
             // handlers, with no real mouse involved.
             list->ProcessWindowEvent(click);
         }},
        {"day list", [] { return Loaded("资金流向列表"); }, [&] { PressKey(ShownDialog("资金流向列表"), WXK_ESCAPE); }},
        {"periods", [] { return !ShownDialog("资金流向列表"); }, [&] { PressKey(ShownDialog("资金流向"), WXK_BACK); }},
    });
    frame->ShowCapitalFlowDialog(stock);
    auto requests = api.RequestsTo("/api/stock/hsstock/history/transaction/600000");
    ASSERT_EQ(requests.size(), 1u);
    // 全部 sends only the row limit, without st and et.
    EXPECT_EQ(requests[0].query, "lt=20");
}

TEST_F(CapitalFlowDialogs, FailuresAndEmptyListsOpenNoDetail) {
    struct Case {
        const char* what;
        StockItem stock;
        std::vector<ScriptedReply> replies;
        std::string row;
    } cases[] = {
        // No code: the client refuses at once with "missing_code".
        {"no code", {"无代码", "", ""}, {}, "获取失败：" + FormatApiErrorMessage("missing_code")},
        {"no records", {"浦发银行", "600001", "sh"}, {ScriptedReply(200, R"({"code":0,"data":[]})")}, "暂无数据"},
        {"server failure", {"浦发银行", "600002", "sh"}, {ScriptedReply(500, "")},
         "获取失败：" + FormatApiErrorMessage("服务器暂不可用")},
    };
    for (const Case& c : cases) {
        // Only cases that have replies script the server. The no-code case must fail before any
        // request is made. Each case uses its own code, so the scripts sit on separate paths and
        // cannot answer one another.
        if (!c.replies.empty()) api.Reply("GET", "/api/stock/hsstock/history/transaction/" + c.stock.code, c.replies);
        std::vector<std::string> rows;
        bool detailOpened = false;
        std::string header;
        RunSteps({
            {"periods", [] { return ShownDialog("资金流向") != nullptr; },
             [&] {
                 header = HeaderOf("资金流向");
                 // Enter on the period list opens the day list for the default period.
                 PressKey(ListOf("资金流向"), WXK_RETURN, wxEVT_KEY_DOWN);
             }},
            {"row", [] { return Loaded("资金流向列表"); },
             [&] {
                 rows = DialogRows("资金流向列表");
                 // Enter on the single message row is the action that must not open a detail, and
                 // detailOpened is read right after the key.
                 PressKey(ListOf("资金流向列表"), WXK_RETURN, wxEVT_KEY_DOWN);
                 detailOpened = ShownDialog("资金流向详情") != nullptr;
                 PressKey(ShownDialog("资金流向列表"), WXK_ESCAPE);
             }},
            {"close", [] { return !ShownDialog("资金流向列表"); }, [&] { PressKey(ShownDialog("资金流向"), WXK_ESCAPE); }},
        });
        frame->ShowCapitalFlowDialog(c.stock);
        // Each failure appears as exactly one row in the day list, with the formatted error or
        // 暂无数据 as its text.
        EXPECT_EQ(rows, std::vector<std::string>{c.row}) << c.what;
        EXPECT_FALSE(detailOpened) << c.what;
        // Only the no-code stock has its header checked, where the name stands alone.
        if (c.stock.code.empty()) {
            EXPECT_EQ(header, "无代码") << c.what;
        }
    }
}

TEST_F(CapitalFlowDialogs, ReplyAfterTheListClosedIsDropped) {
    // The reply is held back 1500 ms, so the day list is still loading when the next step closes
    // it.
    api.Reply("GET", "/api/stock/hsstock/history/transaction/600000",
              {ScriptedReply(200, R"({"code":0,"data":[{"t":20240105,"dddx":1,"ddcf":2}]})").Delay(std::chrono::milliseconds(1500))});
    std::vector<std::string> rowsAtClose;
    wxListBox* periodList = nullptr;
    bool focusBack = false;
    RunSteps({
        {"periods", [] { return ShownDialog("资金流向") != nullptr; },
         [&] {
             periodList = ListOf("资金流向");
             PressKey(periodList, WXK_RETURN, wxEVT_KEY_DOWN);
         }},
        {"list loading", [] { return ShownDialog("资金流向列表") != nullptr; },
         [&] {
             // At this point the list shows only its loading placeholder, because the scripted
             // reply is still held back.
             rowsAtClose = DialogRows("资金流向列表");
             PressKey(ShownDialog("资金流向列表"), WXK_ESCAPE);
         }},
        {"reply arrived", [&] { return api.RequestsTo("/api/stock/hsstock/history/transaction/600000").size() == 1; },
         [&] { focusBack = wxWindow::FindFocus() == periodList; }},
        {"wait past the reply", [start = std::chrono::steady_clock::now()] {
             // The 2500 ms are counted from when this lambda was created, well past the 1500 ms
             // delay. The late reply therefore has had time to arrive before the last Escape.
             return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(2500);
         },
         [&] { PressKey(ShownDialog("资金流向"), WXK_ESCAPE); }},
    });
    frame->ShowCapitalFlowDialog(stock);
    EXPECT_EQ(rowsAtClose, std::vector<std::string>{"加载中..."});
    // Closing the loading list returned the focus to the period list without waiting for the
    // reply.
    EXPECT_TRUE(focusBack);
    // The late reply did not reopen or refill a day list.
    EXPECT_FALSE(ShownDialog("资金流向列表"));
    EXPECT_FALSE(ShownDialog("资金流向"));
}

}  // namespace

namespace {

// The quote detail dialog's actions open the capital flow and the concept sectors of its stock.
TEST_F(CapitalFlowDialogs, DetailActionsOpenTheViewsOfTheStock) {
    // Selects the action row whose text matches exactly in the detail's WatchListControl named 行情,
    // then presses Enter. If no row matches, it records a non-fatal failure instead of pressing
    // anything.
    auto chooseAction = [](const char* text) {
        auto* list = FindChild<WatchListControl>(ShownDialog("行情详情"),
                                                 [](WatchListControl* l) { return l->GetName() == wxString::FromUTF8("行情"); });
        for (size_t i = 0; list && i < list->rows.size(); ++i) {
            if (list->rows[i].text == text) {
                list->SetSelection(static_cast<int>(i));
                PressKey(list, WXK_RETURN, wxEVT_KEY_DOWN);
                return;
            }
        }
        ADD_FAILURE() << "no action row " << text;
    };
    // The action rows appear only with the 概念板块 row, so its presence is the sign that the actions
    // can be chosen.
    auto actionsShown = [] {
        auto* list = FindChild<WatchListControl>(ShownDialog("行情详情"),
                                                 [](WatchListControl* l) { return l->GetName() == wxString::FromUTF8("行情"); });
        if (!list) return false;
        for (const WatchListRow& row : list->rows) {
            if (row.text == "概念板块") return true;
        }
        return false;
    };
    std::string flowHeader;
    bool conceptShown = false;
    RunSteps({
        {"detail", actionsShown, [&] { chooseAction("查看资金流向"); }},
        {"capital flow", [] { return ShownDialog("资金流向") != nullptr; },
         [&] {
             flowHeader = HeaderOf("资金流向");
             PressKey(ShownDialog("资金流向"), WXK_ESCAPE);
         }},
        {"back in the detail", [] { return !ShownDialog("资金流向"); }, [&] { chooseAction("概念板块"); }},
        {"concept sectors", [] { return ShownDialog("概念板块") != nullptr; },
         [&] {
             conceptShown = true;
             PressKey(ShownDialog("概念板块"), WXK_ESCAPE);
         }},
        {"close the detail", [] { return !ShownDialog("概念板块"); },
         [] { PressKey(ShownDialog("行情详情"), WXK_ESCAPE); }},
    }, 20000);
    frame->ShowMarketDetailDialog(stock, false, nullptr);
    // The capital flow opened from the quote detail carries the same stock header as when it is
    // opened directly.
    EXPECT_EQ(flowHeader, "浦发银行 600000");
    EXPECT_TRUE(conceptShown);
    // Escape on each of the three dialogs unwinds back to the frame, leaving no quote detail open.
    EXPECT_FALSE(ShownDialog("行情详情"));
}

}  // namespace
