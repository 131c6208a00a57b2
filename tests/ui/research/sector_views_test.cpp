// The sector views against the stand-in: the sector stocks dialog (pages, filter, sort, throttle,
// keys), the sector list that leads there, the region and index sector trees in the main list, the
// constituents' quotes and the concept sectors of a stock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/api_errors.h"
#include "app/frame_fixture.h"
#include "core/endpoints.h"
#include "ui/info/info_gui_support.h"
#include "watchlist/watch_list_control.h"

namespace {

using namespace info_test;

// Runs the sector views in the fixture frame against the API service's loopback server. Each modal
// dialog is scripted with RunSteps before the call that opens it, and the test asserts afterwards
// on what the steps captured and on the requests the server recorded. The fixture's helpers find
// controls in the 板块股票 dialog by position or by label prefix. They also fire choice events as a
// user's pick would, and read the rows of the main watch list. The throttle's two-second window
// means a case that reopens the same code and page at once would be refused. For that reason, the
// failure cases each use their own code.
class SectorViews : public FrameTest {
protected:
    wxListBox* TableList() { return FindChild<wxListBox>(ShownDialog("板块股票")); }
    // Returns the label of the first static text whose label starts with prefix, since
    // rfind(prefix, 0) is a prefix test. Returns an empty string when no label matches.
    std::string Label(const char* prefix) {
        auto* label = FindChild<wxStaticText>(ShownDialog("板块股票"), [prefix](wxStaticText* t) {
            return t->GetLabel().utf8_string().rfind(prefix, 0) == 0;
        });
        return label ? label->GetLabel().utf8_string() : std::string();
    }
    // Picks the index-th text control in FindChild's visiting order by counting calls to the
    // predicate. In the tests below, 0 is the code box and 1 is the filter box.
    wxTextCtrl* Box(int index) {
        int seen = 0;
        return FindChild<wxTextCtrl>(ShownDialog("板块股票"), [&seen, index](wxTextCtrl*) { return seen++ == index; });
    }
    wxChoice* ChoiceAt(int index) {
        int seen = 0;
        return FindChild<wxChoice>(ShownDialog("板块股票"), [&seen, index](wxChoice*) { return seen++ == index; });
    }
    // SetSelection alone does not emit wxEVT_CHOICE, so the event is built and processed by hand
    // to run the dialog's handler.
    void Choose(wxChoice* choice, int row) {
        choice->SetSelection(row);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(row);
        choice->ProcessWindowEvent(event);
    }
    // Lists each sector request as typeId#page, in the order in which the server recorded them.
    std::vector<std::string> SectorRequests() {
        std::vector<std::string> out;
        for (const RecordedRequest& r : api.RequestsTo("/api/showapi/131-61")) {
            out.push_back(r.Param("typeId") + "#" + r.Param("page"));
        }
        return out;
    }
    std::vector<std::string> MainRows() {
        std::vector<std::string> texts;
        for (const WatchListRow& row : frame->watchList->rows) texts.push_back(row.text);
        return texts;
    }
    LoopbackServer& api = standin.Server(service::kApi);
};

const std::string kHeader = "代码 | 名称 | 流通市值(万元) | 总市值(万元) | 市场";

// One session is scripted. The first step reads page 1, moves to page 2, tries an immediate
// refresh that the throttle refuses, goes back to page 1, and then filters and sorts. The second
// step checks that Backspace in the focused filter box edits the filter instead of closing the
// dialog, and then closes the dialog with Escape.
TEST_F(SectorViews, StocksDialogPagesFiltersSortsAndRefusesARepeatWithinTwoSeconds) {
    std::vector<std::string> first, second, filtered, none, sorted;
    std::string firstCount, firstPage, secondPage, throttled, noneCount, nonePage, codeText;
    bool previousEnabled = true, nextEnabled = false, nextEnabledOnLast = true;
    bool stillShownAfterBackspace = false;
    RunSteps({
        {"first page", [this] { return TableList() != nullptr; },
         [&] {
             codeText = Box(0)->GetValue().utf8_string();
             first = Rows(TableList());
             firstCount = Label("共");
             firstPage = Label("页码");
             previousEnabled = FindButton(ShownDialog("板块股票"), "上一页")->IsEnabled();
             nextEnabled = FindButton(ShownDialog("板块股票"), "下一页")->IsEnabled();
             SaveScreenshot(ShownDialog("板块股票"), "sector_stocks_dialog");
             Click(FindButton(ShownDialog("板块股票"), "下一页"));
             second = Rows(TableList());
             secondPage = Label("页码");
             nextEnabledOnLast = FindButton(ShownDialog("板块股票"), "下一页")->IsEnabled();
             // The same page again at once is refused; another page passes.
             Click(FindButton(ShownDialog("板块股票"), "刷新"));
             throttled = frame->statusLine->lastStatusText().utf8_string();
             // Page 1 differs from the last page sent, so it passes the throttle and becomes the
             // third recorded request.
             Click(FindButton(ShownDialog("板块股票"), "上一页"));
             Box(1)->SetValue(wxString::FromUTF8("茅台"));
             filtered = Rows(TableList());
             Box(1)->SetValue("ZZZ");
             none = Rows(TableList());
             noneCount = Label("共");
             nonePage = Label("页码");
             Box(1)->SetValue("");
             Choose(ChoiceAt(0), 3);  // 流通市值
             Choose(ChoiceAt(1), 1);  // 降序
             sorted = Rows(TableList());
             // Focus moves to the filter box so the next step can wait until the box really has
             // focus before Backspace is pressed.
             Box(1)->SetFocus();
         }},
        {"Backspace edits the filter", [this] { return wxWindow::FindFocus() == Box(1); },
         [&] {
             PressKey(ShownDialog("板块股票"), WXK_BACK);
             stillShownAfterBackspace = ShownDialog("板块股票") != nullptr;
             PressKey(ShownDialog("板块股票"), WXK_ESCAPE);
         }},
    });
    frame->ShowShowapiSectorStocksDialog("hy001");

    EXPECT_EQ(codeText, "hy001");
    // Seven rows: the header plus the six stocks counted by 共 6 条.
    ASSERT_EQ(first.size(), 7u);
    EXPECT_EQ(first[0], kHeader);
    EXPECT_EQ(first[1].rfind("600519 | 贵州茅台 | ", 0), 0u) << first[1];
    EXPECT_EQ(firstCount, "共 6 条");
    EXPECT_EQ(firstPage, "页码 1/2");
    EXPECT_FALSE(previousEnabled);
    EXPECT_TRUE(nextEnabled);
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second[1].rfind("600036 | 招商银行 | ", 0), 0u) << second[1];
    EXPECT_EQ(secondPage, "页码 2/2");
    EXPECT_FALSE(nextEnabledOnLast);
    EXPECT_EQ(throttled, "请求过于频繁，请 2 秒后重试");
    ASSERT_EQ(filtered.size(), 2u);
    EXPECT_EQ(filtered[1].rfind("600519 | 贵州茅台", 0), 0u);
    // A filter that matches nothing leaves only the header and a count of 0. The page label keeps
    // 1/2, because filtering sent no request.
    EXPECT_EQ(none, std::vector<std::string>{kHeader});
    EXPECT_EQ(noneCount, "共 0 条");
    EXPECT_EQ(nonePage, "页码 1/2");
    // Descending by the circulating value's text: 五粮液's 6172839 first although it is the smallest number,
    // 贵州茅台's 12345679 last.
    ASSERT_EQ(sorted.size(), 7u);
    EXPECT_NE(sorted[1].find("五粮液"), std::string::npos) << sorted[1];
    EXPECT_NE(sorted[6].find("贵州茅台"), std::string::npos) << sorted[6];
    EXPECT_TRUE(stillShownAfterBackspace);
    EXPECT_FALSE(ShownDialog("板块股票"));
    // Only three requests: the refused refresh, the filtering and the sorting sent nothing.
    EXPECT_EQ(SectorRequests(), (std::vector<std::string>{"hy001#1", "hy001#2", "hy001#1"}));
}

// Each case scripts one reply and opens the dialog with its own code. An empty content list shows
// the header and the 暂无数据 placeholder under 共 1 条, with 拉取中... left on the status line. A ret_code
// of -1 shows a 获取失败 placeholder row and the same text on the status line.
TEST_F(SectorViews, StocksDialogFailuresEmptyCodeAndOneEncoding) {
    struct Case {
        const char* what;
        std::string code;
        std::vector<ScriptedReply> replies;
        std::string status;
        std::vector<std::string> rows;
    } cases[] = {
        {"no stocks", "empty1", {ScriptedReply(200, R"({"showapi_res_code":0,"showapi_res_body":{"ret_code":0,"pagebean":{"currentPage":1,"allPages":1,"contentlist":[]}}})")},
         "拉取中...", {kHeader, "- | 暂无数据 |  |  | "}},
        {"service failure", "fail1", {ScriptedReply(200, R"({"showapi_res_code":0,"showapi_res_body":{"ret_code":-1,"remark":"内部错误"}})")},
         "", {}},
    };
    for (const Case& c : cases) {
        api.Reply("POST", "/api/showapi/131-61", c.replies);
        std::vector<std::string> rows;
        std::string status, count;
        RunSteps({{"shown", [this] { return TableList() != nullptr; },
                   [&] {
                       rows = Rows(TableList());
                       status = frame->statusLine->lastStatusText().utf8_string();
                       count = Label("共");
                       PressKey(ShownDialog("板块股票"), WXK_ESCAPE);
                   }}});
        frame->ShowShowapiSectorStocksDialog(c.code);
        if (!c.rows.empty()) {
            EXPECT_EQ(rows, c.rows) << c.what;
            EXPECT_EQ(status, c.status) << c.what;
            EXPECT_EQ(count, "共 1 条") << c.what;
        } else {
            // The failure is said on the status line and as the placeholder row.
            ASSERT_EQ(rows.size(), 2u) << c.what;
            EXPECT_EQ(rows[1].rfind("- | 获取失败: ", 0), 0u) << rows[1];
            EXPECT_EQ(status.rfind("获取失败: ", 0), 0u) << status;
        }
    }

    // An emptied code box sends nothing; a code that needs encoding is encoded once.
    api.ClearRequests();
    // After ClearRequests, only this session's requests count. The blank code box is refused with
    // 板块编码不能为空, so the single recorded request is the one made on opening.
    std::string emptyStatus;
    RunSteps({{"shown", [this] { return TableList() != nullptr; },
               [&] {
                   Box(0)->SetValue("  ");
                   Click(FindButton(ShownDialog("板块股票"), "刷新"));
                   emptyStatus = frame->statusLine->lastStatusText().utf8_string();
                   PressKey(ShownDialog("板块股票"), WXK_ESCAPE);
               }}});
    // A code containing a blank, &, / and a non-ASCII character has to arrive intact as typeId.
    frame->ShowShowapiSectorStocksDialog("a b&c/板");
    EXPECT_EQ(emptyStatus, "板块编码不能为空");
    auto requests = api.RequestsTo("/api/showapi/131-61");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Param("typeId"), "a b&c/板");
    // No %25 in the target means no percent sign was escaped again, which shows the code was
    // encoded only once.
    EXPECT_EQ(requests[0].target.find("%25"), std::string::npos) << requests[0].target;
}

// Every case with a choice dialog sees the three well-formed lines, trimmed, with the hk_hshy800
// entry preselected at index 2. When no usable line remains, or the load failed, no choice dialog
// appears and hk_hshy800 opens directly. Cancelling opens nothing.
TEST_F(SectorViews, SectorListChoosesTheSectorOrOpensTheDefault) {
    const std::vector<std::string> lines = {"行业 [hy]", "  银行 [hy001]  ", "港股 [hk_hshy800]", "坏行 ]x["};
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string error;
        int choose;  // -2: the choice dialog is cancelled; -1: no choice dialog is expected
        std::string opened;
    } cases[] = {
        {"chosen", lines, "", 1, "hy001"},
        {"cancelled", lines, "", -2, ""},
        {"no usable line", {"坏行 ]x["}, "", -1, "hk_hshy800"},
        // The failure goes to the status line, which the loading page then overwrites with "拉取中...".
        {"failure", {}, "timeout", -1, "hk_hshy800"},
    };
    for (const Case& c : cases) {
        // Resets the status line, so one case's message cannot carry over into the next.
        frame->ShowStatusMessage("-");
        std::vector<std::string> choices;
        int preselected = -1;
        std::string opened;
        std::vector<Step> steps;
        // The choice step is queued only when the case expects the 选择板块 dialog.
        if (c.choose != -1) {
            steps.push_back({"choice", [] { return ShownDialog("选择板块") != nullptr; }, [&] {
                                 auto* dialog = dynamic_cast<wxSingleChoiceDialog*>(ShownDialog("选择板块"));
                                 auto* list = FindChild<wxListBox>(dialog);
                                 choices = Rows(list);
                                 preselected = dialog->GetSelection();
                                 if (c.choose < 0) {
                                     PressKey(dialog, WXK_ESCAPE);
                                     return;
                                 }
                                 list->SetSelection(c.choose);
                                 Click(dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK)));
                             }});
        }
        // The stocks step records the code box to show which sector opened. It closes the dialog,
        // which the check after the call relies on.
        if (!c.opened.empty()) {
            steps.push_back({"stocks", [this] { return TableList() != nullptr; }, [&] {
                                 opened = Box(0)->GetValue().utf8_string();
                                 PressKey(ShownDialog("板块股票"), WXK_ESCAPE);
                             }});
        }
        RunSteps(steps);
        frame->OnSectorListLoaded(c.lines, c.error);
        EXPECT_EQ(opened, c.opened) << c.what;
        if (c.choose != -1) {
            EXPECT_EQ(choices, (std::vector<std::string>{"行业 [hy]", "银行 [hy001]", "港股 [hk_hshy800]"})) << c.what;
            EXPECT_EQ(preselected, 2) << c.what;
        }
        EXPECT_FALSE(ShownDialog("板块股票")) << c.what;
    }
}

// Goes through the navigation entry, so the sector lines come from the loopback server. PumpUntil
// then waits until the stocks step has captured the opened code.
TEST_F(SectorViews, NavigationEntryListsTheStandinSectors) {
    frame->EnterNavCategory("港股自选", false, false);
    std::vector<std::string> choices;
    std::string opened;
    RunSteps({{"choice", [] { return ShownDialog("选择板块") != nullptr; },
               [&] {
                   auto* dialog = dynamic_cast<wxSingleChoiceDialog*>(ShownDialog("选择板块"));
                   auto* list = FindChild<wxListBox>(dialog);
                   choices = Rows(list);
                   SaveScreenshot(dialog, "sector_list_choice_dialog");
                   list->SetSelection(1);
                   Click(dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK)));
               }},
              {"stocks", [this] { return TableList() != nullptr; },
               [&] {
                   opened = Box(0)->GetValue().utf8_string();
                   PressKey(ShownDialog("板块股票"), WXK_ESCAPE);
               }}});
    frame->RunCategoryEntry("港股自选", "板块股票");
    ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); }, 10000));
    ASSERT_GE(choices.size(), 2u);
    EXPECT_EQ(choices[0], "行业 [hy]");
    EXPECT_EQ(choices[1], "银行 [hy001]");
    EXPECT_EQ(opened, "hy001");
}

// Opening 地区板块 starts from the region node found below hsgs, here diyu, and lists its children.
// 指数行业概念 starts at the top, with the region parent key and stack cleared. A failed reload reports
// 获取失败 with the formatted error and keeps both the rows and the stored tree.
TEST_F(SectorViews, RegionAndIndexTreesInTheMainList) {
    frame->EnterNavCategory("A股自选", true, false);
    frame->RunCategoryEntry("A股自选", "地区板块");
    // The region node below hsgs is where the region list starts.
    ASSERT_TRUE(PumpUntil([&] { return frame->listMode == 2 && !frame->watchList->rows.empty(); }, 5000));
    EXPECT_EQ(MainRows(), (std::vector<std::string>{"北京板块", "广东板块", "上海板块"}));
    EXPECT_EQ(frame->nav.regionParentKey, "diyu");

    // Clears the rows first, so the following wait sees the second entry's rows and not the
    // first's.
    frame->watchList->SetRows({});
    frame->RunCategoryEntry("A股自选", "指数行业概念");
    ASSERT_TRUE(PumpUntil([&] { return frame->listMode == 2 && !frame->watchList->rows.empty(); }, 5000));
    EXPECT_EQ(MainRows(), std::vector<std::string>{"沪深股市"});
    EXPECT_EQ(frame->nav.regionParentKey, "");
    EXPECT_TRUE(frame->nav.regionParentStack.empty());

    // A failed tree keeps the list and the stored tree.
    const size_t nodes = frame->nav.regionTree.size();
    frame->OnRegionSectorsLoaded({}, "timeout");
    EXPECT_EQ(frame->statusLine->lastStatusText().utf8_string(), "获取失败: " + FormatApiErrorMessage("timeout"));
    EXPECT_EQ(MainRows(), std::vector<std::string>{"沪深股市"});
    EXPECT_EQ(frame->nav.regionTree.size(), nodes);
}

// Quotes are applied only when the constituents are still being shown, listMode is 0 rather than
// 2, the load did not fail and at least one quote came in. Otherwise quotedList stays false.
TEST_F(SectorViews, ConstituentQuotesOnlyWhileTheConstituentsAreShown) {
    const std::vector<StockItem> members = {{"浦发银行", "600000", "sh"}, {"平安银行", "000001", "sz"}};
    FullQuote quote;
    quote.dm = "600000";
    quote.p = 11;
    quote.yc = 10;
    struct Case {
        const char* what;
        bool showing;
        int32_t listMode;
        std::vector<FullQuote> quotes;
        std::string error;
        bool quoted;
    } cases[] = {
        {"shown", true, 0, {quote}, "", true},
        {"left meanwhile", false, 0, {quote}, "", false},
        {"back in the region list", true, 2, {quote}, "", false},
        {"failed snapshot", true, 0, {quote}, "timeout", false},
        {"no quotes", true, 0, {}, "", false},
    };
    for (const Case& c : cases) {
        // Every case restarts from the same rows with the quote state cleared, so a quoted result
        // cannot leak from one case into the next.
        frame->ShowStockRows(members);
        frame->nav.quotedList = false;
        frame->nav.quotedPrices.clear();
        frame->showingSectorConstituents = c.showing;
        frame->listMode = c.listMode;
        frame->FillSectorConstituentsList(members, c.quotes, c.error);
        EXPECT_EQ(frame->nav.quotedList, c.quoted) << c.what;
        if (c.quoted) {
            ASSERT_EQ(frame->nav.quotedPrices.count("600000"), 1u);
            // The second value is the change percent worked out from p 11 and yc 10, which gives
            // 10.
            EXPECT_DOUBLE_EQ(frame->nav.quotedPrices["600000"].second, 10);
            EXPECT_EQ(frame->nav.quotedCodes["600000"], "600000.sh");
        }
    }
}

// The concept dialog lists board names only and speaks each as 板块，followed by the name. The
// profile is requested with the stock code stripped of blanks, and a Hong Kong code padded to five
// digits.
TEST_F(SectorViews, ConceptSectorsListBoardNamesOnly) {
    std::vector<std::string> rows, spoken;
    std::chrono::steady_clock::time_point shownAt;
    // Waits until the list holds real rows, because 加载中... marks the loading state.
    RunSteps({{"boards", [] {
                   auto* list = FindChild<WatchListControl>(ShownDialog("概念板块"));
                   return list && !list->rows.empty() && list->rows[0].text != "加载中...";
               },
               [&] {
                   auto* list = FindChild<WatchListControl>(ShownDialog("概念板块"));
                   for (const WatchListRow& row : list->rows) {
                       rows.push_back(row.text);
                       spoken.push_back(row.accessible_text);
                   }
                   shownAt = std::chrono::steady_clock::now();
               }},
              {"picture", [&] { return std::chrono::steady_clock::now() - shownAt > std::chrono::milliseconds(400); },
               [&] {
                   SaveScreenshot(ShownDialog("概念板块"), "concept_sectors_dialog");
                   PressKey(ShownDialog("概念板块"), WXK_BACK);
               }}});
    frame->ShowConceptSectorsDialog({"浦发银行", " 600000 ", "sh"});
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "银行");
    EXPECT_EQ(spoken[0], "板块，银行");
    // A single request for 600000 shows that the blanks around " 600000 " were removed before the
    // path was built.
    EXPECT_EQ(api.RequestsTo("/api/sina/eastmoney/profile/600000").size(), 1u);

    // A Hong Kong code is asked for with five digits.
    std::string hkFirst;
    RunSteps({{"hk", [] {
                   auto* list = FindChild<WatchListControl>(ShownDialog("概念板块"));
                   return list && !list->rows.empty() && list->rows[0].text != "加载中...";
               },
               [&] {
                   hkFirst = FindChild<WatchListControl>(ShownDialog("概念板块"))->rows[0].text;
                   PressKey(ShownDialog("概念板块"), WXK_ESCAPE);
               }}});
    frame->ShowConceptSectorsDialog({"腾讯控股", "700", "hk"});
    EXPECT_EQ(api.RequestsTo("/api/sina/eastmoney/profile/00700").size(), 1u);
    EXPECT_EQ(hkFirst, "互联网");
}

}  // namespace
