// The navigation list and the main list driven for real against the stand-in service.
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <thread>

#include "app/date_helpers.h"
#include "app/panels.h"
#include "ui/navigation/quote_phrasing.h"
#include "nav_fixture.h"

namespace {

// What an activated category entry leads to.
enum class Outcome { Rows, NavRows, Dialog, NotBuilt, Root, Category };

struct Entry {
    const char* category;
    const char* label;
    Outcome outcome;
};

const Entry kEntries[] = {
    {"A股自选", "地区板块", Outcome::Rows},        {"A股自选", "热点公告", Outcome::Rows},
    {"A股自选", "市场热点", Outcome::Rows},        {"A股自选", "24小时关注榜", Outcome::Rows},
    {"A股自选", "年报预约", Outcome::Dialog},    {"A股自选", "业绩预告", Outcome::Dialog},
    {"A股自选", "业绩快报", Outcome::Dialog},    {"A股自选", "财报披露", Outcome::Dialog},
    {"A股自选", "沪深涨幅排行", Outcome::Dialog}, {"A股自选", "沪深振幅排行", Outcome::Dialog},
    {"A股自选", "涨停榜", Outcome::Rows},          {"A股自选", "跌停榜", Outcome::Rows},
    {"A股自选", "强势榜", Outcome::Rows},          {"A股自选", "次新榜", Outcome::Rows},
    {"A股自选", "炸板榜", Outcome::Rows},          {"A股自选", "新股日历", Outcome::Rows},
    {"A股自选", "北交所", Outcome::Category},      {"北交所自选", "京市涨幅排行", Outcome::Dialog},
    {"港股自选", "港股涨幅排行", Outcome::Dialog}, {"美股自选", "美股自选", Outcome::Rows},
    {"美股自选", "美股成交额排行", Outcome::Dialog}, {"全部基金", "基金涨幅排行", Outcome::Dialog},
    {"全部基金", "返回", Outcome::Root},           {"外汇", "外汇跌幅排行", Outcome::Dialog},
    {"新闻", "宏观观察", Outcome::Rows},           {"新闻", "财经新闻", Outcome::Rows},
    {"新闻", "沪深A股资讯", Outcome::Rows},        {"新闻", "港股资讯", Outcome::Rows},
    {"新闻", "期货资讯", Outcome::Rows},           {"新闻", "市场快讯", Outcome::Rows},
    {"新闻", "财联社全球新闻", Outcome::Rows},     {"新闻", "财联社A股财经", Outcome::Rows},
    {"新闻", "话题-最新", Outcome::Rows},          {"新闻", "返回", Outcome::Root},
    {"龙虎榜", "最新上榜", Outcome::Dialog},       {"龙虎榜", "营业部排行", Outcome::Dialog},
    {"龙虎榜", "个股统计", Outcome::Dialog},
    {"龙虎榜", "返回", Outcome::Root},             {"股票异动", "全部异动", Outcome::Dialog},
    {"股票异动", "高台跳水", Outcome::Dialog},   {"股票异动", "返回", Outcome::Root},
    {"日内统计", "板块资金流", Outcome::Rows},     {"日内统计", "成交量分时", Outcome::Rows},
    {"日内统计", "涨停日K", Outcome::Rows},        {"日内统计", "涨停分时", Outcome::Rows},
    {"日内统计", "返回", Outcome::Root},           {"策略投研", "股票池", Outcome::NavRows},
    {"策略投研", "机构评级", Outcome::Rows},
};

// Ends the modal dialog that is shown when it runs; returns its title.
std::string EndShownModal() {
    std::string title;
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (dialog && dialog->IsModal()) {
            title = dialog->GetTitle().utf8_string();
            dialog->EndModal(wxID_CANCEL);
        }
    }
    return title;
}

TEST_F(NavFrameTest, EveryCategoryEntryShowsItsRowsOrOpensItsView) {
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(std::string(e.category) + " / " + e.label);
        frame->ShowWatchListView(false, false);
        ASSERT_TRUE(frame->watchList->rows.empty());
        frame->EnterNavCategory(e.category, true, false);
        frame->ShowStatusMessage("-");
        std::string dialogTitle;
        if (e.outcome == Outcome::Dialog) RunLater([&] { dialogTitle = EndShownModal(); }, 800);
        ASSERT_TRUE(Activate(e.label));
        switch (e.outcome) {
            case Outcome::Dialog:
                EXPECT_TRUE(PumpUntil([&] { return !dialogTitle.empty(); }, 3000)) << Explain();
                if (std::string(e.category) == "龙虎榜") {
                    EXPECT_EQ(dialogTitle, "龙虎榜" + std::string(e.label));
                } else {
                    EXPECT_EQ(dialogTitle, std::string(e.label) == "全部异动" ? "股票异动" : e.label);
                }
                break;
            case Outcome::Rows:
                // The rows arrive in the watch list area; the navigation list keeps the category.
                EXPECT_TRUE(PumpUntil([&] { return !frame->watchList->rows.empty(); }, 5000)) << Explain();
                EXPECT_EQ(StatusText().find("失败"), std::string::npos) << Explain();
                EXPECT_NE(frame->watchList->rows.front().text, "暂无数据");
                EXPECT_EQ(frame->listLevel, 1);
                EXPECT_EQ(frame->currentCategory.utf8_string(), e.label);
                break;
            case Outcome::NavRows:
                EXPECT_TRUE(PumpUntil([&] { return frame->listLevel == 2 && !frame->navList->rows.empty(); }, 5000)) << Explain();
                EXPECT_EQ(frame->listMode, 8);
                EXPECT_TRUE(frame->overlayActive);
                break;
            case Outcome::NotBuilt:
                EXPECT_EQ(StatusText().find("功能尚未接入"), StatusText().size() - std::string("功能尚未接入").size())
                    << Explain();
                break;
            case Outcome::Root:
                EXPECT_EQ(frame->listLevel, 0);
                EXPECT_EQ(frame->navList->rows.size(), 11u);
                EXPECT_EQ(StatusText(), std::string(e.category) == "新闻" || std::string(e.category) == "日内统计"
                                            ? "已返回导航"
                                            : "请选择左侧导航");
                break;
            case Outcome::Category:
                EXPECT_EQ(frame->nav.navCategory, "北交所自选");
                EXPECT_EQ(frame->navList->rows.size(), 5u);
                break;
        }
        if (frame->listLevel == 2) frame->RestoreNavList();
    }
}

TEST_F(NavFrameTest, VeduShowsTheForumPageAndPagesWithLeftAndRight) {
    frame->ShowNavRoot(true);
    ASSERT_TRUE(Activate("vedu"));
    EXPECT_TRUE(PumpUntil([&] { return frame->listMode == 4 && !frame->watchList->rows.empty(); }, 5000)) << Explain();
    EXPECT_EQ(frame->nav.gubaPage, 1);
    frame->watchList->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->watchList; }, 2000)) << Explain();
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_LEFT));  // page 1 stays
    PumpEvents(100);
    EXPECT_EQ(frame->nav.gubaPage, 1);
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_RIGHT));
    EXPECT_TRUE(PumpUntil([&] { return frame->nav.gubaPage == 2; }, 2000)) << Explain();
    EXPECT_TRUE(PumpUntil([&] { return !frame->watchList->rows.empty(); }, 5000)) << Explain();
}

TEST_F(NavFrameTest, RiseAndFallRankingsListTheSnapshot) {
    frame->EnterNavCategory("A股自选", true, false);
    ASSERT_TRUE(Activate("上涨排行"));
    frame->RequestSnapshotRanking(false);
    ASSERT_TRUE(PumpUntil([&] { return frame->listMode == 0 && !frame->nav.stockRows.empty(); }, 5000)) << Explain();
    const std::vector<StockItem> rising = frame->nav.stockRows;
    auto codes = [](const std::vector<StockItem>& stocks) {
        std::vector<std::string> out;
        for (const StockItem& s : stocks) out.push_back(s.code);
        return out;
    };
    EXPECT_LE(rising.size(), 200u);
    auto percent = [&](const StockItem& s) { return frame->nav.quotedPrices.at(s.code).second; };
    for (size_t i = 1; i < rising.size(); ++i) EXPECT_GE(percent(rising[i - 1]), percent(rising[i]));
    EXPECT_NE(frame->watchList->rows.front().text.find(" 现价:"), std::string::npos);
    for (const StockItem& s : rising) {
        EXPECT_TRUE(s.market == "sh" || s.market == "sz" || s.market == "bj") << s.code << " " << s.market;
    }
    frame->RequestSnapshotRanking(true);
    ASSERT_TRUE(PumpUntil([&] { return codes(frame->nav.stockRows) != codes(rising); }, 5000)) << Explain();
    for (size_t i = 1; i < frame->nav.stockRows.size(); ++i) {
        EXPECT_LE(percent(frame->nav.stockRows[i - 1]), percent(frame->nav.stockRows[i]));
    }
}

TEST_F(NavFrameTest, KeysWalkTheTreeAndTheHeaderFollowsTheView) {
    frame->navList->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->navList; }, 2000)) << Explain();
    frame->ShowNavRoot(false);
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_DOWN));
    EXPECT_TRUE(PumpUntil([&] { return StatusText() == "已选择基金，回车进入"; }, 2000)) << Explain();
    EXPECT_EQ(frame->nav.rootSelection, 1);
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_UP));
    ASSERT_TRUE(PumpUntil([&] { return SelectedText(frame->navList) == "A股"; }, 2000)) << Explain();
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_RETURN));
    ASSERT_TRUE(PumpUntil([&] { return frame->nav.navCategory == "A股自选"; }, 2000)) << Explain();
    EXPECT_EQ(frame->navList->rows.size(), 24u);
    EXPECT_TRUE(Played("enter_list"));

    // Into 北交所 and back: Backspace returns to A股自选 with 北交所 selected, then to the root.
    frame->navList->SetSelection(RowOf(frame->navList, "北交所"));
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_RETURN));
    ASSERT_TRUE(PumpUntil([&] { return frame->nav.navCategory == "北交所自选"; }, 2000)) << Explain();
    EXPECT_EQ(Rows(frame->navList).front(), "京市涨幅排行");
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_BACK));
    ASSERT_TRUE(PumpUntil([&] { return frame->nav.navCategory == "A股自选"; }, 2000)) << Explain();
    EXPECT_EQ(SelectedText(frame->navList), "北交所");
    EXPECT_TRUE(Played("exit_list"));
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_BACK));
    ASSERT_TRUE(PumpUntil([&] { return frame->listLevel == 0; }, 2000)) << Explain();
    EXPECT_EQ(SelectedText(frame->navList), "A股");
    EXPECT_EQ(StatusText(), "请选择左侧导航");
    // Backspace at the root does nothing.
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_BACK));
    PumpEvents(100);
    EXPECT_EQ(frame->listLevel, 0);

    // Left and Right are swallowed on the navigation list.
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_RIGHT));
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_LEFT));
    PumpEvents(100);
    EXPECT_EQ(SelectedText(frame->navList), "A股");
    EXPECT_EQ(frame->nav.quoteMode, 1);

    // A news list: the title and the header follow the entry.
    frame->navList->SetSelection(RowOf(frame->navList, "新闻"));
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_RETURN));
    ASSERT_TRUE(PumpUntil([&] { return frame->nav.navCategory == "新闻"; }, 2000)) << Explain();
    frame->navList->SetSelection(RowOf(frame->navList, "沪深A股资讯"));
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_NUMPAD_ENTER));
    ASSERT_TRUE(PumpUntil([&] { return frame->listMode == 1 && !frame->nav.newsRows.empty(); }, 5000)) << Explain();
    EXPECT_EQ(frame->listTitleLabel->GetLabel().utf8_string(), "沪深A股资讯");
    EXPECT_EQ(frame->watchHeaderPanel->GetName().utf8_string(), "沪深A股资讯头部");
    EXPECT_FALSE(frame->sortChoice->IsShown());
    EXPECT_EQ(wxWindow::FindFocus(), frame->watchList);
    // Moving in the news list announces the row; Backspace goes back to the navigation list.
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_DOWN));
    const NewsItem second = frame->nav.newsRows.at(1);
    EXPECT_TRUE(PumpUntil([&] { return StatusText().rfind(second.title, 0) == 0; }, 2000)) << Explain();
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_BACK));
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->navList; }, 2000)) << Explain();

    // Tab from the navigation list shows the watch view again.
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_TAB, wxMOD_CONTROL));
    EXPECT_TRUE(PumpUntil([&] { return frame->currentCategory.utf8_string() == "自选股"; }, 2000)) << Explain();
    EXPECT_EQ(frame->watchHeaderPanel->GetName().utf8_string(), "自选股头部");
    EXPECT_TRUE(frame->sortChoice->IsShown());
}

TEST_F(NavFrameTest, AltShortcutsOnTheContentListComeBeforeTheAccelerators) {
    // A stock list in the content list with its first row selected.
    frame->EnterNavCategory("美股自选", false, false);
    ASSERT_TRUE(Activate("美股自选"));
    ASSERT_TRUE(PumpUntil([&] { return frame->listMode == 0 && !frame->nav.stockRows.empty(); }, 5000)) << Explain();
    frame->watchList->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->watchList; }, 2000)) << Explain();
    struct Case {
        int key;
        const char* status;  // the status the key leaves, or null when it opens a modal window
        const char* title;   // the modal window's title, or null for the analysis windows' own
    } cases[] = {{'W', nullptr, "添加预警"}, {'Q', "已加入播报队列", nullptr}, {'F', nullptr, nullptr},
                 {'E', nullptr, nullptr},   {'1', nullptr, "预警管理"}};
    for (const Case& c : cases) {
        frame->ShowStatusMessage("-");
        // Alt+F and Alt+E open the analysis windows of the selected stock: a modal window, or its status.
        std::string title;
        if (!c.status) RunLater([&] { title = EndShownModal(); }, 800);
        ASSERT_TRUE(PressRealKey(frame->watchList, c.key, wxMOD_ALT));
        if (c.status) {
            EXPECT_TRUE(PumpUntil([&] { return StatusText() == c.status; }, 2000)) << static_cast<char>(c.key) << Explain();
        } else if (c.title) {
            EXPECT_TRUE(PumpUntil([&] { return title == c.title; }, 3000)) << static_cast<char>(c.key) << title;
        } else {
            EXPECT_TRUE(PumpUntil([&] { return !title.empty() || StatusText() != "-"; }, 3000)) << static_cast<char>(c.key);
            PumpEvents(900);
        }
        EXPECT_NE(frame->currentCategory.utf8_string(), "自选股");
    }
    // Alt+Z shows the broadcast queue beside the window.
    ASSERT_TRUE(PressRealKey(frame->watchList, 'Z', wxMOD_ALT));
    EXPECT_TRUE(PumpUntil([&] { return frame->autoBroadcastDialog && frame->autoBroadcastDialog->IsShown(); }, 2000)) << Explain();
    if (frame->autoBroadcastDialog) frame->autoBroadcastDialog->Hide();
    frame->watchList->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->watchList; }, 2000)) << Explain();
    // Without a selected row the stock shortcuts say so.
    frame->watchList->SetSelection(wxNOT_FOUND);
    ASSERT_TRUE(PressRealKey(frame->watchList, 'W', wxMOD_ALT));
    EXPECT_TRUE(PumpUntil([&] { return StatusText() == "请先选中股票"; }, 2000)) << Explain();
    // Elsewhere Alt+W is the accelerator that returns to the watch view.
    frame->navList->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->navList; }, 2000)) << Explain();
    ASSERT_TRUE(PressRealKey(frame->navList, 'W', wxMOD_ALT));
    EXPECT_TRUE(PumpUntil([&] { return frame->currentCategory.utf8_string() == "自选股"; }, 2000)) << Explain();
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->watchList; }, 2000)) << Explain();
    // Alt+S focuses the search box from the list.
    ASSERT_TRUE(PressRealKey(frame->watchList, 'S', wxMOD_ALT));
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->searchCtrl; }, 2000)) << Explain();
}

TEST_F(NavFrameTest, FunctionKeysAndSlashWhateverHasTheFocus) {
    frame->navList->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->navList; }, 2000)) << Explain();
    struct Case {
        int key;
        int modifiers;
        const char* title;
    } cases[] = {{WXK_F1, wxMOD_NONE, "全球指数"},
                 {WXK_F3, wxMOD_NONE, "沪深主要指数"},
                 {WXK_F10, wxMOD_NONE, nullptr},
                 {WXK_F1, wxMOD_SHIFT, "全球指数"}};
    for (const Case& c : cases) {
        frame->ShowStatusMessage("-");
        // Each key opens its modal window (F10 without a selected stock may answer on the status line).
        std::string title;
        RunLater([&] { title = EndShownModal(); }, 800);
        ASSERT_TRUE(PressRealKey(frame->navList, c.key, c.modifiers));
        if (c.title) {
            EXPECT_TRUE(PumpUntil([&] { return title == c.title; }, 3000)) << c.key << " " << title;
        } else {
            EXPECT_TRUE(PumpUntil([&] { return !title.empty() || StatusText() != "-"; }, 3000)) << c.key;
        }
        PumpEvents(900);
    }
    ASSERT_TRUE(PressRealKey(frame->navList, '/'));
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->searchCtrl; }, 2000)) << Explain();
    EXPECT_EQ(StatusText(), "搜索已就绪，输入代码、名称或首字母");
    // In the search box "/" is typed and Shift+Q opens the broadcast instead of typing.
    ASSERT_TRUE(PressRealKey(frame->searchCtrl, '/'));
    EXPECT_TRUE(PumpUntil([&] { return frame->searchCtrl->GetValue() == "/"; }, 2000)) << Explain();
    ASSERT_TRUE(PressRealKey(frame->searchCtrl, 'q', wxMOD_SHIFT));
    EXPECT_TRUE(PumpUntil([&] { return frame->autoBroadcastDialog && frame->autoBroadcastDialog->IsShown(); }, 2000)) << Explain();
    EXPECT_EQ(frame->searchCtrl->GetValue(), "/");
    if (frame->autoBroadcastDialog) frame->autoBroadcastDialog->Hide();
}

TEST_F(NavFrameTest, StockPoolRowsReplaceTheEntriesAndBackspaceRestoresThem) {
    frame->EnterNavCategory("策略投研", false, false);
    ASSERT_TRUE(Activate("股票池"));
    ASSERT_TRUE(PumpUntil([&] { return frame->listLevel == 2 && !frame->nav.poolRows.empty(); }, 5000)) << Explain();
    EXPECT_EQ(Rows(frame->navList).front(), StockPoolRowText(frame->nav.poolRows.front()));
    frame->navList->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->navList; }, 2000)) << Explain();
    if (frame->navList->rows.size() > 1) {
        ASSERT_TRUE(PressRealKey(frame->navList, WXK_DOWN));
        EXPECT_TRUE(PumpUntil(
            [&] { return StatusText() == StockPoolRowAnnouncement(frame->nav.poolRows.at(1)); }, 2000))
            << Explain();
    }
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_BACK));
    ASSERT_TRUE(PumpUntil([&] { return frame->listLevel == 1; }, 2000)) << Explain();
    EXPECT_EQ(Rows(frame->navList), NavCategoryEntries("策略投研", false));
    EXPECT_EQ(SelectedText(frame->navList), "股票池");
    EXPECT_FALSE(frame->overlayActive);
}

TEST_F(NavFrameTest, ResultsAfterTheWatchViewCameBackAreDroppedAndAClosedFrameGetsNone) {
    // A news result that arrives in the watch view changes nothing.
    frame->ShowWatchListView(false, false);
    const auto rowsBefore = frame->watchList->rows.size();
    NewsItem item;
    item.title = "迟到";
    frame->ApplyNewsRowsResult({item}, "");
    EXPECT_EQ(frame->watchList->rows.size(), rowsBefore);
    EXPECT_TRUE(frame->nav.newsRows.empty());

    // A reply whose request started before the frame went away never runs its step.
    ScopedConfig slow;
    LoopbackServer server;
    server.Handle("GET", "/api/sina/data/futures", [](const RecordedRequest&) {
        ScriptedReply reply;
        reply.body = R"({"code":0,"data":[]})";
        reply.delay = std::chrono::milliseconds(800);
        return reply;
    });
    slow.Point("api", server);
    bool ran = false;
    {
        auto poster = frame->NavResultPoster();
        frame->apiClient.FetchSinaDataBySource("futures", 50, [poster, &ran](const std::vector<NewsItem>&, const std::string&) {
            poster([&ran](MainFrame*) { ran = true; });
        });
    }
    frame->Destroy();
    PumpUntil([this] { return !frameRef; }, 3000);
    PumpEvents(1200);
    EXPECT_FALSE(ran);
}

}  // namespace

namespace {

TEST_F(NavFrameTest, RegionSectorsDrillDownToConstituentsAndBackspaceClimbsBack) {
    frame->EnterNavCategory("A股自选", true, false);
    ASSERT_TRUE(Activate("地区板块"));
    // The region list starts at the region node below 沪深股市.
    ASSERT_TRUE(PumpUntil([&] { return frame->listMode == 2 && !frame->watchList->rows.empty(); }, 5000)) << Explain();
    EXPECT_EQ(Rows(frame->watchList), (std::vector<std::string>{"北京板块", "广东板块", "上海板块"}));
    EXPECT_EQ(wxWindow::FindFocus(), frame->watchList);
    // An empty sector says so and keeps the region list.
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_RETURN));
    EXPECT_TRUE(PumpUntil([&] { return StatusText() == "该板块暂无成分股"; }, 5000)) << Explain();
    EXPECT_EQ(frame->listMode, 2);
    EXPECT_FALSE(frame->showingSectorConstituents);
    frame->watchList->SetSelection(2);
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_RETURN));
    ASSERT_TRUE(PumpUntil([&] { return frame->listMode == 0 && !frame->nav.stockRows.empty(); }, 5000)) << Explain();
    EXPECT_TRUE(frame->showingSectorConstituents);
    EXPECT_EQ(frame->nav.stockRows.front().name, "贵州茅台");
    // The snapshot gives the constituents it lists their prices (浦发银行 600000 is among them).
    EXPECT_TRUE(PumpUntil([&] { return RowOf(frame->watchList, "浦发银行 600000.sh 现价:70.38 涨幅:8.66%") >= 0; }, 5000))
        << frame->watchList->rows.at(1).text;
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_BACK));
    ASSERT_TRUE(PumpUntil([&] { return frame->listMode == 2; }, 2000)) << Explain();
    EXPECT_EQ(Rows(frame->watchList).size(), 3u);
    EXPECT_FALSE(frame->showingSectorConstituents);
    // At the top of the region tree Backspace hands the focus back to the navigation list.
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_BACK));
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->navList; }, 2000)) << Explain();
}

TEST_F(NavFrameTest, ConceptBoardListRows) {
    WatchListControl list(frame, wxID_ANY);
    frame->ShowSectorListResult(&list, {"人工智能", "芯片概念"}, "");
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[1].text, "芯片概念");
    EXPECT_EQ(list.rows[1].accessible_text, "板块，芯片概念");
    EXPECT_EQ(list.GetSelection(), 0);
    frame->ShowSectorListResult(&list, {}, "timeout");
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0].text, "加载失败：timeout");
    frame->ShowSectorListResult(&list, {}, "");
    EXPECT_EQ(list.rows[0].accessible_text, "暂无板块数据");
    frame->ShowSectorListResult(nullptr, {"x"}, "");
}

}  // namespace

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <filesystem>

namespace {

TEST_F(NavFrameTest, ScreenshotOfANavigationList) {
    frame->SetSize(1200, 800);
    frame->EnterNavCategory("新闻", false, false);
    ASSERT_TRUE(Activate("财经新闻"));
    ASSERT_TRUE(PumpUntil([&] { return frame->listMode == 1 && !frame->nav.newsRows.empty(); }, 5000)) << Explain();
    frame->Raise();
    PumpEvents(500);
    ASSERT_TRUE(SaveWindowPicture(frame, "main_window_navigation.png"));
    EXPECT_GT(std::filesystem::file_size(std::string(KQ_BIN_DIR) + "/../artifacts/main_window_navigation.png"), 10000u);
}

}  // namespace

namespace {

TEST_F(NavFrameTest, StockPoolAsksTheWeekdayBeforeOnceAndFreesItsStateAfterwards) {
    frame->EnterNavCategory("A股自选", true, false);
    ASSERT_TRUE(Activate("次新榜"));  // the content list belongs to a pool entry
    ASSERT_TRUE(PumpUntil([&] { return !frame->watchList->rows.empty(); }, 5000)) << Explain();

    auto sentinel = std::make_shared<int>(0);
    std::vector<std::string> dates;
    frame->FetchStockPoolByDate("2024-04-01", [sentinel, &dates](const std::string& date,
                                                                 ApiClient::BoardLinesCallback callback) {
        dates.push_back(date);
        std::thread([callback] { callback({}, ""); }).detach();
    });
    EXPECT_TRUE(PumpUntil([&] { return dates.size() == 2 && frame->watchList->rows.size() == 1; }, 3000)) << Explain();
    EXPECT_EQ(dates, (std::vector<std::string>{"2024-04-01", "2024-03-29"}));
    EXPECT_EQ(frame->watchList->rows.front().text, "暂无数据");
    // The state and the fetcher it holds are gone once the last reply has been shown.
    EXPECT_TRUE(PumpUntil([&] { return sentinel.use_count() == 1; }, 2000)) << sentinel.use_count();

    // A day with lines shows them without a retry; an unreadable date falls back to the latest trading day.
    dates.clear();
    frame->FetchStockPoolByDate("20240403", [&dates](const std::string& date, ApiClient::BoardLinesCallback callback) {
        dates.push_back(date);
        std::vector<std::string> lines;
        if (dates.size() == 2) lines = {"第一行", "第二行"};
        std::thread([callback, lines] { callback(lines, ""); }).detach();
    });
    EXPECT_TRUE(PumpUntil([&] { return frame->watchList->rows.size() == 2; }, 3000)) << Explain();
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[1], GetLatestTradingDate());
    EXPECT_EQ(Rows(frame->watchList), (std::vector<std::string>{"第一行", "第二行"}));
}

TEST_F(NavFrameTest, SpokenQuoteOfTheSelectedWatchStockFillsTheQuoteCacheAndTheRow) {
    // The watch view as a load leaves it, without a session to load with.
    frame->ShowWatchListView(false, false);
    frame->watchStocks = {StockItem{"浦发银行", "600000", "sh"}};
    frame->RefreshMainList();
    ASSERT_EQ(frame->watchList->rows.size(), 1u);
    EXPECT_EQ(frame->watchList->rows[0].text, "浦发银行 600000");
    EXPECT_EQ(frame->watchSummaryLabel->GetLabel().utf8_string(), "1 只，等待行情");
    frame->watchList->SetSelection(0);
    frame->SpeakSelectedWatchQuote(false);
    RealtimeQuote cached;
    ASSERT_TRUE(PumpUntil([&] { return frame->FindCachedQuote(frame->watchStocks[0], &cached); }, 5000)) << Explain();
    EXPECT_GT(cached.p, 0);
    frame->RefreshMainList();
    EXPECT_NE(frame->watchList->rows[0].text.find(" 最新"), std::string::npos) << frame->watchList->rows[0].text;
    // Updated in place, the row keeps the accessible text it had; the watch list refines the selected row's.
    EXPECT_EQ(frame->watchList->rows[0].accessible_text, "浦发银行，600000");
    EXPECT_EQ(frame->watchSummaryLabel->GetLabel().utf8_string().find("1 只，"), 0u);
    EXPECT_EQ(frame->watchSummaryLabel->GetLabel().utf8_string().find("等待行情"), std::string::npos);

    // The quote mode toggles between its two words; without a selection the spoken quote says so.
    frame->ToggleQuoteMode(false);
    EXPECT_EQ(StatusText(), "报价模式：最新");
    frame->ToggleQuoteMode(false);
    EXPECT_EQ(StatusText(), "报价模式：详细行情");
    frame->watchList->SetSelection(wxNOT_FOUND);
    const size_t cachedBefore = frame->nav.spokenQuoteRequests.size();
    frame->SpeakSelectedWatchQuote(false);
    EXPECT_EQ(frame->nav.spokenQuoteRequests.size(), cachedBefore);
}

}  // namespace

namespace {

// A message box answered from inside its loop: what it showed.
struct AnsweredBox {
    bool answered = false;
    std::string title;
    std::string text;
};

// Looks for a shown message box every 50 ms while `leftMs` lasts, and answers the first one it finds.
// A box the test expects gets a ceiling (the default); a box that must not come, a short time.
void AnswerMessageBoxWhenShown(const std::shared_ptr<AnsweredBox>& box, int response, int leftMs) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !box->answered; w = w->next) {
        if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        const char* title = gtk_window_get_title(GTK_WINDOW(w->data));
        gchar* text = nullptr;
        g_object_get(G_OBJECT(w->data), "text", &text, nullptr);
        box->title = title ? title : "";
        box->text = text ? text : "";
        g_free(text);
        box->answered = true;
        gtk_dialog_response(GTK_DIALOG(w->data), response);
    }
    g_list_free(windows);
    if (box->answered || leftMs <= 0) return;
    RunLater([box, response, leftMs] { AnswerMessageBoxWhenShown(box, response, leftMs - 50); }, 50);
}

std::shared_ptr<AnsweredBox> AnswerNextMessageBox(int response, int withinMs = Ceiling(5000)) {
    auto box = std::make_shared<AnsweredBox>();
    RunLater([box, response, withinMs] { AnswerMessageBoxWhenShown(box, response, withinMs); }, 50);
    return box;
}

TEST_F(NavFrameTest, StrategyResearchAsksForTheRiskConfirmationFirst) {
    frame->ShowNavRoot(false);
    auto box = AnswerNextMessageBox(GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(Activate("策略投研"));
    EXPECT_EQ(box->title, "风险提示");
    EXPECT_EQ(StatusText(), "已取消进入策略投研");
    EXPECT_EQ(frame->listLevel, 0);
    EXPECT_EQ(SelectedText(frame->navList), "策略投研");

    box = AnswerNextMessageBox(GTK_RESPONSE_OK);
    ASSERT_TRUE(Activate("策略投研"));
    EXPECT_EQ(box->title, "风险提示");
    EXPECT_EQ(frame->nav.navCategory, "策略投研");
    EXPECT_EQ(Rows(frame->navList), NavCategoryEntries("策略投研", false));
}

TEST_F(NavFrameTest, StockConnectEntriesOpenTheirTables) {
    // Reached from the Hong Kong entries, and 返回 leads back there.
    frame->EnterNavCategory("港股自选", false, false);
    frame->RunCategoryEntry("港股自选", "港股与沪深通");
    EXPECT_EQ(Rows(frame->navList), (std::vector<std::string>{"沪深通标的", "成交TOP10", "资金动向历史", "每日统计",
                                                              "日持股变化", "返回"}));
    frame->RunCategoryEntry("港股与沪深通", "返回");
    EXPECT_EQ(frame->nav.navCategory, "港股自选");
    for (const char* label : {"沪深通标的", "成交TOP10", "资金动向历史", "每日统计", "日持股变化"}) {
        frame->RunCategoryEntry("港股与沪深通", label);
        EXPECT_EQ(LastStatus(), "拉取中...") << label;
    }
}

}  // namespace

namespace {

TEST_F(NavFrameTest, ContentSettersKeepTheirRulesOnErrorsAndEmptyResults) {
    frame->EnterNavCategory("新闻", false, false);
    ASSERT_TRUE(Activate("沪深A股资讯"));
    ASSERT_TRUE(PumpUntil([&] { return !frame->nav.newsRows.empty(); }, 5000)) << Explain();
    const std::vector<std::string> shown = Rows(frame->watchList);

    // A failed request leaves the rows and says why on the status line.
    frame->ApplyNewsRowsResult({}, "Empty data");
    EXPECT_EQ(Rows(frame->watchList), shown);
    EXPECT_EQ(StatusText().rfind("获取失败: ", 0), 0u) << Explain();
    frame->ApplyTextRowsResult({}, "Status error", "拉取失败: ");
    EXPECT_EQ(StatusText().rfind("拉取失败: ", 0), 0u) << Explain();
    EXPECT_EQ(Rows(frame->watchList), shown);

    // A ranking text puts its explanation on the status line; nothing left gives one "暂无数据" row.
    frame->ShowTextRows({" 涨幅排行 ", "说明: 按 涨幅从高到低"});
    EXPECT_EQ(StatusText(), "说明: 按 涨幅从高到低");
    EXPECT_EQ(Rows(frame->watchList), std::vector<std::string>{"暂无数据"});
    frame->ShowTextRows({"涨幅排行", "说明: 按 涨幅", "一", "二"});
    EXPECT_EQ(Rows(frame->watchList), (std::vector<std::string>{"一", "二"}));
    ASSERT_EQ(frame->nav.newsRows.size(), 2u);
    frame->AnnounceSelectedRow(1);
    EXPECT_EQ(StatusText(), "二\n二\n");

    // An empty US list says so and shows an empty stock list; an empty pool leaves the list empty.
    frame->ApplyUsWatchList({}, "");
    EXPECT_EQ(StatusText(), "美股列表为空");
    EXPECT_TRUE(frame->watchList->rows.empty());
    EXPECT_EQ(frame->listMode, 0);
    frame->ApplyStockPoolRowsResult({}, "");
    EXPECT_EQ(frame->listMode, 8);
    EXPECT_TRUE(frame->watchList->rows.empty());
    frame->ApplyStockPoolRowsResult({}, "Invalid response");
    EXPECT_EQ(StatusText().rfind("股票池获取失败: ", 0), 0u) << Explain();

    // The news view's own failure also shows as the only row.
    frame->OnNavNewsLoaded({}, "Empty data");
    ASSERT_EQ(frame->watchList->rows.size(), 1u);
    EXPECT_EQ(frame->watchList->rows[0].text, StatusText());

    // Alert rows (list mode 6) announce the alert.
    AlertTask alert;
    alert.stock = {"浦发银行", "600000", "sh"};
    alert.target = 8;
    frame->alerts = {alert};
    frame->listMode = 6;
    frame->AnnounceSelectedRow(0);
    EXPECT_EQ(StatusText(), "浦发银行 600000 上涨预警 8.00");
    frame->AnnounceSelectedRow(1);
    EXPECT_EQ(StatusText(), "浦发银行 600000 上涨预警 8.00");
}

// Ctrl with Up, Down, Home or End on a watch row moves the stock in the account's list. Logged out, every
// Ctrl key offers the login (declined here) and sends nothing; logged in, each key sends one move and the
// reload shows the new order, and a second press while a move is in flight sends nothing.
TEST_F(NavFrameTest, CtrlKeysOnAWatchRowNeedASessionAndSendOneMoveAtATime) {
    // Without a session every Ctrl key offers the login first, whatever the key, and sends nothing.
    ShowRowsLoggedOut();
    const int offered = loginDecliner.declined;
    // Ctrl alone (a screen reader's key to silence speech) is no combination and asks for nothing.
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_CONTROL));
    PumpEvents(300);
    EXPECT_EQ(loginDecliner.declined, offered);
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_DOWN, wxMOD_CONTROL));
    EXPECT_TRUE(PumpUntil([&] { return loginDecliner.declined == offered + 1 && !ModalShown(); }, 3000)) << Explain();
    FocusWatchRow(0);
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_PAGEDOWN, wxMOD_CONTROL));
    EXPECT_TRUE(PumpUntil([&] { return loginDecliner.declined == offered + 2 && !ModalShown(); }, 3000)) << Explain();
    PumpEvents(200);
    EXPECT_EQ(MoveRequestCount(), 0u);
    EXPECT_FALSE(frame->nav.watchMoveBusy);

    ShowRealRows();
    const std::string first = "600000";
    const std::string second = "000001";

    // Two quick presses: the second is swallowed while the first move is in flight.
    FocusWatchRow(0);
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_DOWN, wxMOD_CONTROL, 2));
    EXPECT_TRUE(PumpUntil([&] { return ShowsCodes({second, first}); }, 8000)) << Explain();
    PumpEvents(300);
    EXPECT_EQ(ItemRequests("POST", "/move-down").size(), 1u);
    EXPECT_EQ(MoveRequestCount(), 1u);
    EXPECT_FALSE(frame->nav.watchMoveBusy);

    // Each reordering key sends its own move for the selected stock, and the reload shows the new order.
    struct Move {
        int key;
        const char* path;
        std::vector<std::string> order;
    };
    const Move moves[] = {{WXK_UP, "/move-up", {first, second}},
                          {WXK_END, "/move-bottom", {second, first}},
                          {WXK_HOME, "/move-top", {first, second}}};
    for (const Move& move : moves) {
        SCOPED_TRACE(move.path);
        const size_t before = MoveRequestCount();
        FocusWatchRow(RowOfCode(first));
        ASSERT_TRUE(PressRealKey(frame->watchList, move.key, wxMOD_CONTROL));
        EXPECT_TRUE(PumpUntil([&] { return ShowsCodes(move.order); }, 8000)) << Explain();
        EXPECT_EQ(ItemRequests("POST", move.path).size(), 1u);
        EXPECT_EQ(MoveRequestCount(), before + 1);
    }
    EXPECT_EQ(loginDecliner.declined, offered + 2);
}

TEST_F(NavFrameTest, DeleteOnAWatchRowAsksFirst) {
    // Without a session Delete offers the login and asks nothing.
    ShowRowsLoggedOut();
    const int offered = loginDecliner.declined;
    auto unexpected = AnswerNextMessageBox(GTK_RESPONSE_CANCEL, 1500);
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_DELETE));
    EXPECT_TRUE(PumpUntil([&] { return loginDecliner.declined == offered + 1 && !ModalShown(); }, 3000)) << Explain();
    PumpEvents(1600);  // the time the box had to come
    EXPECT_FALSE(unexpected->answered) << unexpected->title;

    ShowRealRows();
    FocusWatchRow(RowOfCode("600000"));
    auto box = AnswerNextMessageBox(GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_DELETE));
    EXPECT_TRUE(PumpUntil([&] { return box->answered && LastStatus() == "已取消删除"; }, 5000)) << Explain();
    EXPECT_EQ(box->title, "删除自选");
    EXPECT_EQ(box->text, "确认要删除 浦发银行 吗？");
    EXPECT_TRUE(ItemRequests("DELETE", "").empty());

    box = AnswerNextMessageBox(GTK_RESPONSE_OK);
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_DELETE));
    EXPECT_TRUE(PumpUntil([&] { return box->answered && ShowsCodes({"000001"}); }, 8000)) << Explain();
    EXPECT_EQ(ItemRequests("DELETE", "").size(), 1u);
    EXPECT_TRUE(std::none_of(frame->watchStocks.begin(), frame->watchStocks.end(),
                             [](const StockItem& s) { return s.code.find("600000") != std::string::npos; }));
    EXPECT_EQ(loginDecliner.declined, offered + 1);

    // The suite's stand-in is shared: the account gets its stock back.
    auto restored = std::make_shared<bool>(false);
    frame->apiClient.AddWatchItem(frame->userId, frame->sessionToken, "600000", "浦发银行",
                                  [restored](const ApiResponse&) { wxTheApp->CallAfter([restored] { *restored = true; }); });
    EXPECT_TRUE(PumpUntil([restored] { return *restored; }, 5000)) << Explain();
}

}  // namespace

// The spoken quote of the selected row, the list title, the navigation list put back, and what a click
// or a double click on a row of the content list opens.
namespace {

class SpokenQuoteTest : public NavFrameTest {
protected:
    SpokenQuoteTest() { recordSpeech = true; }

    void Focus(wxWindow* window) {
        window->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == window; }, 2000)) << Explain();
    }
};

TEST_F(SpokenQuoteTest, TheQuoteOfTheSelectedRowOfTheListInUse) {
    const StockItem pf{"浦发银行", "600000", "sh"}, pa{"平安银行", "000001", "sz"}, mt{"贵州茅台", "600519", "sh"};
    auto showRanking = [&](const std::vector<StockItem>& stocks, int selection) {
        frame->currentCategory = wxString::FromUTF8("上涨排行");
        frame->ShowStockRows(stocks);
        frame->watchList->SetSelection(selection);
    };
    struct Case {
        const char* what;
        std::function<void()> show;  // rows on display, a selection and the focus
        const char* spoken;          // the name the quote begins with; null: the stock is asked for
    };
    const Case cases[] = {
        {"the watch view", [&] { ShowWatchRowsForTest(*frame, {pf, pa}, 1); Focus(frame->watchList); }, "平安银行"},
        {"a ranking list", [&] { showRanking({mt, pf}, 0); Focus(frame->watchList); }, "贵州茅台"},
        {"the navigation list at level 1 has the focus: the content list's row",
         [&] {
             frame->EnterNavCategory("A股自选", true, false);
             showRanking({pa, pf}, 1);
             Focus(frame->navList);
         },
         "浦发银行"},
        {"no row selected",
         [&] {
             showRanking({pf}, 0);
             Focus(frame->watchList);
             frame->watchList->SetSelection(wxNOT_FOUND);
         },
         nullptr},
        {"a news row",
         [&] {
             frame->currentCategory = wxString::FromUTF8("财经新闻");
             frame->ShowNewsRows({NewsItem{"1", "浦发银行 600000 公告"}});
             Focus(frame->watchList);
         },
         nullptr},
        {"stock rows in the navigation list at level 2 with the focus",
         [&] {
             frame->EnterNavCategory("A股自选", true, false);
             frame->currentCategory = wxString::FromUTF8("股票池");
             frame->overlayActive = true;
             frame->ShowStockRows({pa, mt});
             ASSERT_EQ(frame->listLevel, 2);
             frame->navList->SetSelection(1);
             Focus(frame->navList);
         },
         "贵州茅台"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        frame->ShowStatusMessage("-");
        const size_t before = SpokenLines().size();
        frame->SpeakSelectedWatchQuote(false);
        ASSERT_TRUE(PumpUntil([&] { return SpokenLines().size() == before + 1; }, 5000)) << Explain();
        const std::string line = SpokenLines().back();
        if (c.spoken) {
            EXPECT_NE(line.find(std::string(c.spoken) + "，最新 "), std::string::npos) << line;
        } else {
            EXPECT_NE(line.find("请先选中自选股"), std::string::npos) << line;
            EXPECT_EQ(StatusText(), "请先选中自选股");
        }
    }
}

TEST_F(NavFrameTest, TheListTitleFallsBackToTheCategoryEntered) {
    struct Case {
        const char* listName;
        const char* category;
        const char* title;
    } cases[] = {
        {"", "", "内容"},
        {"", "策略投研", "策略投研"},
        {"机构评级", "策略投研", "机构评级"},
    };
    frame->listMode = 1;
    for (const Case& c : cases) {
        frame->currentCategory = wxString::FromUTF8(c.listName);
        frame->nav.navCategory = c.category;
        EXPECT_EQ(frame->GetCurrentListTitle().utf8_string(), c.title) << c.listName << "/" << c.category;
    }
    ShowWatchRowsForTest(*frame, {StockItem{"浦发银行", "600000", "sh"}});
    EXPECT_EQ(frame->GetCurrentListTitle().utf8_string(), "自选股");
}

TEST_F(NavFrameTest, TheNavigationListComesBackWithItsSelectionOrTheFirstRow) {
    // A saved selection past the saved rows selects the first one.
    for (int saved : {2, 5, -1}) {
        SCOPED_TRACE(saved);
        frame->EnterNavCategory("策略投研", false, false);
        const std::vector<std::string> entries = Rows(frame->navList);
        ASSERT_GE(entries.size(), 3u);
        frame->currentCategory = wxString::FromUTF8("股票池");
        frame->overlayActive = true;
        frame->ShowStockRows({StockItem{"浦发银行", "600000", "sh"}});
        ASSERT_EQ(frame->listLevel, 2);
        frame->nav.savedNavSelection = saved;
        frame->RestoreNavList();
        EXPECT_EQ(frame->listLevel, 1);
        EXPECT_FALSE(frame->overlayActive);
        EXPECT_EQ(Rows(frame->navList), entries);
        EXPECT_EQ(frame->navList->GetSelection(), saved == 2 ? 2 : 0);
    }
}

// Ends the first modal dialog shown within `leftMs` (looked for every 50 ms) and keeps its title.
void EndModalWhenShown(const std::shared_ptr<std::string>& title, int leftMs, std::function<void()> before = {}) {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (!dialog || !dialog->IsModal()) continue;
        *title = dialog->GetTitle().utf8_string();
        if (before) before();
        dialog->EndModal(wxID_CANCEL);
        return;
    }
    if (leftMs > 0) RunLater([title, leftMs, before] { EndModalWhenShown(title, leftMs - 50, before); }, 50);
}

TEST_F(NavFrameTest, DoubleClickOpensTheRowOfEachListThatHasADetail) {
    auto doubleClick = [&] {
        auto title = std::make_shared<std::string>();
        EndModalWhenShown(title, 5000);
        wxCommandEvent event(wxEVT_LISTBOX_DCLICK, frame->watchList->GetId());
        event.SetEventObject(frame->watchList);
        frame->watchList->ProcessWindowEvent(event);
        PumpUntil([&] { return !title->empty(); }, 5000);
        return *title;
    };
    frame->currentCategory = wxString::FromUTF8("财经新闻");
    frame->ShowNewsRows({NewsItem{"1", "央行公开市场操作", "", "2024-04-01 09:30"}});
    EXPECT_EQ(doubleClick(), "新闻详情");

    StockPoolItem pool;
    pool.stock_code = "600000";
    pool.stock_name = "浦发银行";
    pool.stock_title = "稳健";
    frame->currentCategory = wxString::FromUTF8("股票池");
    frame->ShowStockPoolRows({pool});
    EXPECT_EQ(doubleClick(), "股票池详情");

    frame->ShowNavRoot(true);
    ASSERT_TRUE(Activate("vedu"));
    ASSERT_TRUE(PumpUntil([&] { return frame->listMode == 4 && !frame->nav.gubaRows.empty(); }, 5000)) << Explain();
    frame->watchList->SetSelection(0);
    EXPECT_EQ(doubleClick(), "vedu详情");

    // A region-sector row has no double-click action; nor has a list without a selection.
    frame->EnterNavCategory("A股自选", true, false);
    ASSERT_TRUE(Activate("地区板块"));
    ASSERT_TRUE(PumpUntil([&] { return frame->listMode == 2 && !frame->watchList->rows.empty(); }, 5000)) << Explain();
    frame->watchList->SetSelection(0);
    const size_t rows = frame->watchList->rows.size();
    auto title = std::make_shared<std::string>();
    EndModalWhenShown(title, 600);
    frame->OpenSelectedListItem();
    PumpEvents(700);
    EXPECT_EQ(*title, "");
    EXPECT_EQ(frame->listMode, 2);
    EXPECT_EQ(frame->watchList->rows.size(), rows);
}

TEST_F(NavFrameTest, AClickOnAnInstitutionalRatingOpensItAndTheKeyboardOnlyAnnouncesIt) {
    frame->EnterNavCategory("策略投研", false, false);
    ASSERT_TRUE(Activate("机构评级"));
    ASSERT_TRUE(PumpUntil([&] { return frame->listMode == 1 && !frame->nav.newsRows.empty(); }, 5000)) << Explain();
    frame->watchList->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->watchList; }, 2000)) << Explain();

    // Moving to the rating from the program (as the keys do) announces it and opens nothing.
    auto title = std::make_shared<std::string>();
    EndModalWhenShown(title, 600);
    frame->watchList->SetSelection(wxNOT_FOUND);
    frame->ShowStatusMessage("-");
    frame->watchList->SelectRow(0, false);
    PumpEvents(700);
    EXPECT_EQ(*title, "");
    EXPECT_EQ(StatusText(), NewsRowAnnouncement(frame->nav.newsRows[0]));

    // Pressing the mouse button on it opens its detail. The pointer's way there selects nothing.
    frame->watchList->SetSelection(wxNOT_FOUND);
    frame->watchList->keyGuardDeadline = SteadyNowNs() + 60'000'000'000;
    const wxRect row = frame->watchList->GetItemRect(0);
    wxUIActionSimulator sim;
    sim.MouseMove(frame->watchList->ClientToScreen(row.GetPosition() + wxPoint(20, row.GetHeight() / 2)));
    PumpEvents(200);
    EndModalWhenShown(title, 5000, [&sim] { sim.MouseUp(); });
    sim.MouseDown();
    ASSERT_TRUE(PumpUntil([&] { return !title->empty(); }, 5000)) << Explain();
    EXPECT_EQ(*title, "机构评级详情");
    EXPECT_EQ(frame->watchList->GetSelection(), 0);
}

}  // namespace
