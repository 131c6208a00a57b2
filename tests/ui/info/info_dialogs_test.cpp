// The news, research and announcement lists, their detail texts and the AI analysis, opened for real
// against loopback servers.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <wx/textctrl.h>

#include "app/frame_fixture.h"
#include "core/endpoints.h"
#include "info_gui_support.h"
#include "support/loopback_server.h"
#include "ui/navigation/list_dialogs_test_support.h"
#include "watchlist/watch_list_control.h"

using namespace info_test;

namespace {

// Builds one news page of count items named page-index. For example, page 2 item 1 gives
// article_code A2-1 and title 新闻2-1. total and size 20 let the dialog count pages.
std::string NewsPage(int page, int count, int total) {
    std::string items;
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(page) + "-" + std::to_string(i + 1);
        if (!items.empty()) items += ",";
        items += R"({"article_code":"A)" + n + R"(","title":"新闻)" + n + R"(","publish_time":"2024-03-01 09:30","media_name":"证券时报"})";
    }
    return R"({"code":0,"data":{"total":)" + std::to_string(total) + R"(,"size":20,"items":[)" + items + "]}}";
}

class InfoDialogs : public FrameTest {
protected:
    // Returns the full targets, path plus query, in the order received, so tests can check page
    // parameters and repeated requests.
    std::vector<std::string> Targets(const std::string& path) const {
        std::vector<std::string> out;
        for (const RecordedRequest& r : api.RequestsTo(path)) out.push_back(r.target);
        return out;
    }

    // The frame's stand-in service, with the replies of each test added to it.
    LoopbackServer& api = standin.Server(service::kApi);
    LoopbackServer& sina = standin.Server(service::kSinaQuote);
};

TEST_F(InfoDialogs, NewsListPagesWithItsButtonsAndEnterOpensTheDetail) {
    api.Handle("GET", "/api/sina/eastmoney/news/600000", [](const RecordedRequest& r) {
        // Page 3 has 5 items and the others 20, so a total of 45 makes 3 pages: 20 + 20 + 5.
        int page = std::stoi(r.Param("page"));
        return ScriptedReply(200, NewsPage(page, page == 3 ? 5 : 20, 45));
    });
    // The content holds a line break and a comma, which the detail turns into separate rows.
    api.Reply("GET", "/api/sina/eastmoney/news/detail/A2-1",
              {ScriptedReply(200, R"({"code":0,"data":{"article_code":"A2-1","title":"新闻2-1","content":"第一行\n第二行,带逗号"}})")});
    std::vector<std::string> page1, page2, page3, detail;
    bool previousAtStart = true, nextAtEnd = true;
    // Starts non-empty so the check fails if the first step never ran.
    std::vector<std::string> unnamed = {"not checked"};
    RunSteps({
        {"first page", [] { return Loaded("新闻"); },
         [&] {
             wxDialog* d = ShownDialog("新闻");
             page1 = DialogRows("新闻");
             // On the first page, Previous must be disabled.
             previousAtStart = FindButton(d, "上一页")->IsEnabled();
             unnamed = UnnamedControls(d);
             SaveScreenshot(d, "info_news_dialog");
             Click(FindButton(d, "下一页"));
         }},
        {"second page", [] { return Loaded("新闻") && DialogRows("新闻")[0] == "新闻2-1 | 2024-03-01 09:30 | 证券时报"; },
         [&] {
             page2 = DialogRows("新闻");
             Click(FindButton(ShownDialog("新闻"), "下一页"));
         }},
        {"third page", [] { return DialogRows("新闻").size() == 5; },
         [&] {
             wxDialog* d = ShownDialog("新闻");
             page3 = DialogRows("新闻");
             // On the last page, Next must be disabled.
             nextAtEnd = FindButton(d, "下一页")->IsEnabled();
             Click(FindButton(d, "上一页"));
         }},
        {"back on page two", [] { return DialogRows("新闻").size() == 20 && DialogRows("新闻")[0].rfind("新闻2-1", 0) == 0; },
         [&] {
             // Back on page two, Enter on its first row opens A2-1.
             auto* list = FindChild<wxListBox>(ShownDialog("新闻"));
             list->SetSelection(0);
             PressKey(list, WXK_RETURN, wxEVT_KEY_DOWN);
         }},
        {"detail", [] { return ShownDialog("新闻详情") != nullptr; },
         [&] {
             detail = DialogRows("新闻详情");
             SaveScreenshot(ShownDialog("新闻详情"), "info_news_detail_dialog");
             PressKey(ShownDialog("新闻详情"), WXK_ESCAPE);
         }},
        {"closed", [] { return ShownDialog("新闻详情") == nullptr; }, [] { PressKey(ShownDialog("新闻"), WXK_BACK); }},
    });
    frame->ShowNewsDialog("600000");

    ASSERT_EQ(page1.size(), 20u);
    EXPECT_EQ(page1[0], "新闻1-1 | 2024-03-01 09:30 | 证券时报");
    EXPECT_FALSE(previousAtStart);
    EXPECT_EQ(page2.size(), 20u);
    EXPECT_EQ(page3.size(), 5u);
    EXPECT_FALSE(nextAtEnd);
    EXPECT_TRUE(unnamed.empty()) << testing::PrintToString(unnamed);
    // A content line with a comma splits into label and value at the comma, so 第二行,带逗号 becomes
    // 第二行: 带逗号.
    EXPECT_EQ(detail, (std::vector<std::string>{"新闻", "标题: 新闻2-1", "时间: 2024-03-01 09:30", "来源: 证券时报",
                                                "内容: 第一行", "第二行: 带逗号"}));
    // Going back to page 2 requests it again, so four requests are sent for three distinct pages.
    EXPECT_EQ(Targets("/api/sina/eastmoney/news/600000"),
              (std::vector<std::string>{"/api/sina/eastmoney/news/600000?page=1&size=20&scope=all&sort=time",
                                        "/api/sina/eastmoney/news/600000?page=2&size=20&scope=all&sort=time",
                                        "/api/sina/eastmoney/news/600000?page=3&size=20&scope=all&sort=time",
                                        "/api/sina/eastmoney/news/600000?page=2&size=20&scope=all&sort=time"}));
}

TEST_F(InfoDialogs, ResearchRowsCarryTheRatingAndAnEmptyListOpensNothing) {
    api.Reply("GET", "/api/sina/eastmoney/research/600000",
              {ScriptedReply(200, R"({"code":0,"data":{"total":1,"items":[{"info_code":"AP1","title":"资产质量稳中向好","publish_date":"2024-01-02","org_name":"某证券","rating_name":"买入"}]}})")});
    // The second stock gets an empty page with a total of 0.
    api.Reply("GET", "/api/sina/eastmoney/research/000001",
              {ScriptedReply(200, R"({"code":0,"data":{"total":0,"items":[]}})")});
    std::vector<std::string> rows, empty;
    bool nextEnabled = false;
    RunSteps({
        {"rows", [] { return Loaded("研报"); },
         [&] {
             rows = DialogRows("研报");
             SaveScreenshot(ShownDialog("研报"), "info_research_dialog");
             PressKey(ShownDialog("研报"), WXK_ESCAPE);
         }},
    });
    frame->ShowResearchReportsDialog("600000");
    RunSteps({
        {"empty", [] { return Loaded("研报"); },
         [&] {
             wxDialog* d = ShownDialog("研报");
             empty = DialogRows("研报");
             nextEnabled = FindButton(d, "下一页")->IsEnabled();
             // Enter on the placeholder row, which stands for no item.
             PressKey(FindChild<wxListBox>(d), WXK_RETURN, wxEVT_KEY_DOWN);
         }},
        {"nothing opened", nullptr, [] { PressKey(ShownDialog("研报"), WXK_ESCAPE); }},
    });
    // The step named "nothing opened" has no condition and closes the list. The last check
    // confirms that Enter did not request AP1, the first item of the earlier dialog.
    frame->ShowResearchReportsDialog("000001");
    // A row reads title | org | 评级:rating | date.
    EXPECT_EQ(rows, std::vector<std::string>{"资产质量稳中向好 | 某证券 | 评级:买入 | 2024-01-02"});
    EXPECT_EQ(empty, std::vector<std::string>{"暂无数据"});
    EXPECT_TRUE(nextEnabled);  // a total of 0 gives no page count
    EXPECT_TRUE(api.RequestsTo("/api/sina/eastmoney/research/detail/AP1").empty());
}

TEST_F(InfoDialogs, AnnouncementBodyIsWrappedAndReadOnceThenFromTheCache) {
    // 100 characters, which the detail wraps into rows of 40, 40 and 20.
    const std::string body(100, 'x');
    // The stock is given as 700 with market hk, yet the request goes to 00700, padded to five
    // digits.
    api.Reply("GET", "/api/sina/eastmoney/notices/00700",
              {ScriptedReply(200, R"({"code":0,"data":{"total":2,"size":20,"items":[
                  {"art_code":"AN1","market":"hk","code":"00700","name":"腾讯控股","title":"年度业绩公告","notice_date":"2024-03-01 00:00:00","notice_type":"财务报告"},
                  {"art_code":"AN2","market":"hk","code":"00700","name":"腾讯控股","title":"董事会会议通告","notice_date":"2024-02-20"}]}})")});
    // content_source is shown under a label of its own in the 来源 row.
    api.Reply("GET", "/api/sina/eastmoney/notice/AN1",
              {ScriptedReply(200, R"({"code":0,"data":{"art_code":"AN1","code":"00700","name":"腾讯控股","title":"年度业绩公告","content":")" +
                                      body + R"(","page_count":4,"content_source":"eastmoney_cnotice"}})")});
    std::vector<std::string> rows, detail, second;
    RunSteps({
        {"rows", [] { return Loaded("公告"); },
         [&] {
             wxDialog* d = ShownDialog("公告");
             rows = DialogRows("公告");
             SaveScreenshot(d, "info_announcements_dialog");
             auto* list = FindChild<wxListBox>(d);
             list->SetSelection(0);
             PressKey(list, WXK_RETURN, wxEVT_KEY_DOWN);
         }},
        {"detail", [] { return ShownDialog("公告详情") != nullptr; },
         [&] {
             detail = DialogRows("公告详情");
             // Backspace closes the detail and returns to the list.
             PressKey(ShownDialog("公告详情"), WXK_BACK);
         }},
        {"again", [] { return ShownDialog("公告详情") == nullptr; },
         [&] { PressKey(FindChild<wxListBox>(ShownDialog("公告")), WXK_RETURN, wxEVT_KEY_DOWN); }},
        {"from the stored row", [] { return ShownDialog("公告详情") != nullptr; },
         [&] {
             second = DialogRows("公告详情");
             PressKey(ShownDialog("公告详情"), WXK_ESCAPE);
         }},
        {"close", [] { return ShownDialog("公告详情") == nullptr; }, [] { PressKey(ShownDialog("公告"), WXK_ESCAPE); }},
    });
    frame->ShowAnnouncementsDialog(StockItem{"腾讯控股", "700", "hk"});
    // List rows keep only the date part, 2024-03-01, and AN2 has no notice_type, so its row has no
    // type.
    EXPECT_EQ(rows, (std::vector<std::string>{"年度业绩公告 财务报告 2024-03-01", "董事会会议通告 2024-02-20"}));
    // The first content row carries the 内容: prefix before its 40 characters, then come 40 and the
    // remaining 20.
    EXPECT_EQ(detail, (std::vector<std::string>{"名称: 腾讯控股", "代码: 00700", "标题: 年度业绩公告",
                                                "公告日期: 2024-03-01 00:00:00", "类型: 财务报告/页数 4",
                                                "来源: 东财正文接口", "内容: " + std::string(40, 'x'),
                                                std::string(40, 'x'), std::string(20, 'x')}));
    EXPECT_EQ(second, detail);
    // One request only: the second opening reads the body stored in announcementBodies under AN1.
    EXPECT_EQ(api.RequestsTo("/api/sina/eastmoney/notice/AN1").size(), 1u);
    EXPECT_EQ(frame->info.announcementBodies["AN1"], body);
}

TEST_F(InfoDialogs, AClosedDialogNeverReceivesItsDelayedPage) {
    ScriptedReply slow(200, R"({"code":0,"data":{"total":1,"items":[{"art_code":"AN1","title":"迟到的公告"}]}})");
    // Delayed 1500 ms, so the reply comes after the dialog has been closed.
    slow.Delay(std::chrono::milliseconds(1500));
    api.Reply("GET", "/api/sina/eastmoney/notices/600000", {slow});
    RunSteps({
        {"request sent", [this] { return !api.RequestsTo("/api/sina/eastmoney/notices/600000").empty(); },
         [] { PressKey(ShownDialog("公告"), WXK_ESCAPE); }},
    });
    frame->ShowAnnouncementsDialog(StockItem{"浦发银行", "600000", "sh"});
    // 2500 ms lets the delayed reply arrive and be handled with no dialog open.
    PumpEvents(2500);
    // The late page must not be stored, and the page count stays 0.
    EXPECT_TRUE(frame->info.announcementItems.empty());
    EXPECT_EQ(frame->info.announcementPageCount, 0);
}

TEST_F(InfoDialogs, FailedAnnouncementBodyShowsTheLinkAndTheReason) {
    api.Reply("GET", "/api/sina/eastmoney/notices/600000",
              {ScriptedReply(200, R"({"code":0,"data":{"total":1,"items":[{"art_code":"AN9","code":"600000","title":"公告","detail_link":"https://x.test/AN9.html"}]}})")});
    // The body request fails with 500 while the list loads.
    api.Reply("GET", "/api/sina/eastmoney/notice/AN9", {ScriptedReply(500, "{}")});
    std::vector<std::string> detail;
    RunSteps({
        {"rows", [] { return Loaded("公告"); },
         [] { PressKey(FindChild<wxListBox>(ShownDialog("公告")), WXK_RETURN, wxEVT_KEY_DOWN); }},
        {"detail", [] { return ShownDialog("公告详情") != nullptr; },
         [&] {
             detail = DialogRows("公告详情");
             PressKey(ShownDialog("公告详情"), WXK_ESCAPE);
         }},
        {"close", [] { return ShownDialog("公告详情") == nullptr; }, [] { PressKey(ShownDialog("公告"), WXK_ESCAPE); }},
    });
    frame->ShowAnnouncementsDialog(StockItem{"浦发银行", "600000", "sh"});
    ASSERT_GE(detail.size(), 2u);
    // On a failed body, the last two rows are the detail link and the reason.
    EXPECT_EQ(detail[detail.size() - 2], "详情链接: https://x.test/AN9.html");
    EXPECT_EQ(detail.back().rfind("原因: ", 0), 0u);
}

TEST_F(InfoDialogs, RatingAndPoolDetailsAndTheItemList) {
    NewsItem rating;
    // The source names the detail dialog, here 机构评级详情.
    rating.source = "机构评级";
    rating.title = "买入评级";
    // Each "label,value" line becomes a "label: value" row after the title row.
    rating.content = "收盘价,12.30\n目标价,15.00";
    std::vector<std::string> ratingRows, poolRows, itemRows;
    std::string itemName;
    RunSteps({{"rating", [] { return ShownDialog("机构评级详情") != nullptr; },
               [&] {
                   ratingRows = DialogRows("机构评级详情");
                   PressKey(ShownDialog("机构评级详情"), WXK_ESCAPE);
               }}});
    frame->ShowInfoDetailDialog(rating);
    StockPoolItem pool;
    pool.stock_name = "浦发银行";
    pool.recommender = "张三";
    RunSteps({{"pool", [] { return ShownDialog("股票池详情") != nullptr; },
               [&] {
                   poolRows = DialogRows("股票池详情");
                   PressKey(ShownDialog("股票池详情"), WXK_ESCAPE);
               }}});
    // Only the fields that are set produce rows.
    frame->ShowStockPoolDetail(pool);
    WatchListControl* created = nullptr;
    RunSteps({{"items", [] { return ShownDialog("概念板块") != nullptr; },
               [&] {
                   auto* list = FindChild<WatchListControl>(ShownDialog("概念板块"));
                   for (const WatchListRow& row : list->rows) itemRows.push_back(row.text);
                   itemName = list->GetName().utf8_string();
                   SaveScreenshot(ShownDialog("概念板块"), "info_item_list_dialog");
                   PressKey(ShownDialog("概念板块"), WXK_BACK);
               }}});
    // An empty item array gives the single 暂无数据 row, and the callback receives the list the dialog
    // created.
    frame->ShowItemListDialog(wxString::FromUTF8("概念板块"), wxArrayString(),
                              [&created](WatchListControl* list) { created = list; });
    EXPECT_EQ(ratingRows, (std::vector<std::string>{"标题: 买入评级", "收盘价: 12.30", "目标价: 15.00"}));
    EXPECT_EQ(poolRows, (std::vector<std::string>{"股票: 浦发银行", "推荐人: 张三"}));
    EXPECT_EQ(itemRows, std::vector<std::string>{"暂无数据"});
    EXPECT_EQ(itemName, "概念板块");
    EXPECT_NE(created, nullptr);
}

TEST_F(InfoDialogs, TheMainListsForumPageAndNewsFeed) {
    GubaPost first, second;
    first.title = "今天大盘怎么看？";
    first.update_time = "04-01 10:00";
    first.reply_count = "8评";
    first.link = "http://guba.test/news,600000,1.html";
    second.title = "银行股的机会来了";
    // The main list shows a navigation view, not the watch list (whose view drops late results).
    frame->currentCategory = wxString::FromUTF8("新闻");
    frame->listMode = 4;
    // Called directly, as if the forum page had loaded with no error text.
    frame->OnNavGubaPostsLoaded({first, second}, "");
    std::vector<std::string> rows;
    for (const WatchListRow& row : frame->watchList->rows) rows.push_back(row.text);
    // A row joins title, time and replies with commas. The second post has only a title, so its
    // row is just the title.
    EXPECT_EQ(rows, (std::vector<std::string>{"今天大盘怎么看？,04-01 10:00,8评", "银行股的机会来了"}));
    // The first row is selected after loading.
    EXPECT_EQ(frame->watchList->GetSelection(), 0);
    ASSERT_EQ(frame->nav.gubaRows.size(), 2u);
    EXPECT_EQ(frame->nav.gubaRows[0].link, first.link);

    // A failed page keeps the rows on display and says why on the status line only.
    frame->OnNavGubaPostsLoaded({}, "Empty data");
    EXPECT_EQ(StatusText().rfind("获取失败: ", 0), 0u) << StatusText();
    EXPECT_EQ(frame->watchList->rows.size(), 2u);
    EXPECT_EQ(frame->nav.gubaRows.size(), 2u);
    // A page past the end leaves the list without rows and nothing to open.
    frame->OnNavGubaPostsLoaded({}, "");
    EXPECT_TRUE(frame->watchList->rows.empty());
    EXPECT_TRUE(frame->nav.gubaRows.empty());

    // The news feeds: rows through the news view; a failure is the status and the only row.
    NewsItem news;
    news.title = "要闻";
    // Loading news changes the frame's listMode to 1 and stores the item in newsRows.
    frame->OnNavNewsLoaded({news}, "");
    EXPECT_EQ(frame->listMode, 1);
    ASSERT_EQ(frame->nav.newsRows.size(), 1u);
    EXPECT_EQ(frame->watchList->rows.size(), 1u);
    // An empty feed with no error text leaves one row reading 暂无数据.
    frame->OnNavNewsLoaded({}, "");
    ASSERT_EQ(frame->watchList->rows.size(), 1u);
    EXPECT_EQ(frame->watchList->rows[0].text, "暂无数据");
}

TEST_F(InfoDialogs, AiAnalysisShowsOneRowPerParagraph) {
    sina.Reply("GET", "/hq/api/openapi.php/StockExpressService.getList",
               {ScriptedReply(200, R"({"result":{"status":{"code":0},"data":[{"type":1,"ai_content":{"Q":"**看点**","A":"营收同比下降"}}]}})")});
    std::vector<std::string> rows;
    std::vector<std::string> unnamed = {"not checked"};
    RunSteps({{"rows", [] { return Loaded("AI分析"); },
               [&] {
                   wxDialog* d = ShownDialog("AI分析");
                   rows = DialogRows("AI分析");
                   unnamed = UnnamedControls(d);
                   SaveScreenshot(d, "info_ai_analysis_dialog");
                   PressKey(d, WXK_ESCAPE);
               }}});
    frame->ShowAiAnalysisDialog(StockItem{"浦发银行", "600000", "sh"});
    ASSERT_EQ(rows.size(), 1u);
    // The ** markers around 看点 are removed from the shown text.
    EXPECT_EQ(rows[0].find("**"), std::string::npos);
    EXPECT_NE(rows[0].find("看点"), std::string::npos);
    EXPECT_TRUE(unnamed.empty()) << testing::PrintToString(unnamed);
    auto requests = sina.RequestsTo("/hq/api/openapi.php/StockExpressService.getList");
    ASSERT_EQ(requests.size(), 1u);
    // The symbol joins market and code as sh600000, and market is cn.
    EXPECT_EQ(requests[0].Param("symbol"), "sh600000");
    EXPECT_EQ(requests[0].Param("market"), "cn");
}

// While a page loads, or after a page failed, the list shows a placeholder row that stands for no
// item: Enter on it opens nothing, not the first item of the page shown before.
TEST_F(InfoDialogs, EnterOnALoadingOrFailedPageRowOpensNothing) {
    api.Handle("GET", "/api/sina/eastmoney/news/600000", [](const RecordedRequest& r) {
        const int page = std::stoi(r.Param("page"));
        // Page 2 is delayed 800 ms, so the loading row stays up long enough for Enter to be
        // pressed on it.
        ScriptedReply reply(200, NewsPage(page, 20, 45));
        if (page == 2) reply.Delay(std::chrono::milliseconds(800));
        return reply;
    });
    api.Handle("GET", "/api/sina/eastmoney/notices/600000", [](const RecordedRequest& r) {
        // Page 2 fails with 500. The other pages return one item with a total of 30, so Next is
        // available.
        if (r.Param("page") == "2") return ScriptedReply(500, "{}");
        return ScriptedReply(200, R"({"code":0,"data":{"total":30,"size":20,"items":[{"art_code":"AN1","code":"600000","title":"第一页公告","content":"正文"}]}})");
    });
    std::vector<std::string> loadingRows, failedRows, afterLoad;
    bool newsDetailShown = true, announcementDetailShown = true;
    RunSteps({
        {"news page one", [] { return Loaded("新闻"); }, [] { Click(FindButton(ShownDialog("新闻"), "下一页")); }},
        {"news page two loading", [] { return DialogRows("新闻") == std::vector<std::string>{"加载中..."}; },
         [&] {
             loadingRows = DialogRows("新闻");
             auto* list = FindChild<wxListBox>(ShownDialog("新闻"));
             list->SetSelection(0);
             // Enter on the loading placeholder, which must not open the first item of page one.
             PressKey(list, WXK_RETURN, wxEVT_KEY_DOWN);
         }},
        {"news page two", [] { return Loaded("新闻"); },
         [&] {
             afterLoad = DialogRows("新闻");
             // If a detail opened anyway, it is closed so the test can go on, and the flag fails
             // the check below.
             newsDetailShown = ShownDialog("新闻详情") != nullptr;
             if (newsDetailShown) ShownDialog("新闻详情")->EndModal(wxID_OK);
         }},
        {"close", [] { return ShownDialog("新闻详情") == nullptr; }, [] { PressKey(ShownDialog("新闻"), WXK_ESCAPE); }},
    });
    frame->ShowNewsDialog("600000");
    RunSteps({
        {"announcements page one", [] { return Loaded("公告"); }, [] { Click(FindButton(ShownDialog("公告"), "下一页")); }},
        {"announcements page two failed", [] { return DialogRows("公告")[0].rfind("获取失败: ", 0) == 0; },
         [&] {
             failedRows = DialogRows("公告");
             PressKey(FindChild<wxListBox>(ShownDialog("公告")), WXK_RETURN, wxEVT_KEY_DOWN);
         }},
        {"nothing opened", nullptr,
         [&] {
             announcementDetailShown = ShownDialog("公告详情") != nullptr;
             if (announcementDetailShown) ShownDialog("公告详情")->EndModal(wxID_OK);
         }},
        {"close", [] { return ShownDialog("公告详情") == nullptr; }, [] { PressKey(ShownDialog("公告"), WXK_ESCAPE); }},
    });
    frame->ShowAnnouncementsDialog(StockItem{"浦发银行", "600000", "sh"});
    // Handles any remaining events before the checks.
    PumpEvents(300);

    EXPECT_EQ(loadingRows, std::vector<std::string>{"加载中..."});
    ASSERT_FALSE(afterLoad.empty());
    EXPECT_EQ(afterLoad[0].rfind("新闻2-1", 0), 0u);
    // Enter on the loading row sent no detail request for A1-1, the first item of page one.
    EXPECT_TRUE(api.RequestsTo("/api/sina/eastmoney/news/detail/A1-1").empty());
    ASSERT_EQ(failedRows.size(), 1u);
    EXPECT_EQ(frame->info.announcementItems.size(), 1u);  // the stored page stays as it was
    EXPECT_FALSE(newsDetailShown);
    EXPECT_FALSE(announcementDetailShown);
}

// Backspace in the forum's search field takes back a typed letter; on the post list it closes the dialog.
TEST_F(InfoDialogs, ForumBackspaceEditsTheSearchFieldAndClosesElsewhere) {
    std::string typed, corrected;
    bool openAfterCorrection = false;
    RunSteps({
        {"posts", [] { return Loaded("vedu"); },
         [&] {
             wxDialog* d = ShownDialog("vedu");
             auto* search = FindChild<wxTextCtrl>(d);
             // Real key input. A failed ASSERT here ends only this step's action, not the test.
             ASSERT_TRUE(TypeRealText(search, "ab"));
             PumpUntil([search] { return search->GetValue() == "ab"; }, 2000);
             typed = search->GetValue().utf8_string();
             ASSERT_TRUE(PressRealKey(search, WXK_BACK));
             // Waits up to 2000 for the real Backspace to reach the field.
             PumpUntil([search] { return search->GetValue() == "a"; }, 2000);
             corrected = search->GetValue().utf8_string();
             // The dialog must still be modal after Backspace in the search field.
             openAfterCorrection = d->IsModal();
             // Backspace on the post list closes the dialog.
             ASSERT_TRUE(PressRealKey(FindChild<wxListBox>(d), WXK_BACK));
         }},
        {"closed from the list", [] { return ShownDialog("vedu") == nullptr; }, nullptr},
    });
    frame->ShowGubaDialog(StockItem{"浦发银行", "600000", "sh"});
    EXPECT_EQ(typed, "ab");
    EXPECT_EQ(corrected, "a");
    EXPECT_TRUE(openAfterCorrection);
    // Once the Show call has returned, no forum dialog is left open.
    EXPECT_EQ(ShownDialog("vedu"), nullptr);
}

}  // namespace
