// Company data pages, financial statements, the forum, the report calendar and the image article,
// opened for real against loopback servers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/date_helpers.h"
#include "app/frame_fixture.h"
#include "core/endpoints.h"
#include "gui_support/accessibility_check.h"
#include "info_gui_support.h"
#include "support/loopback_server.h"
#include "support/scratch_dir.h"
#include "watchlist/watch_list_control.h"
#include "app/watch_rows_fixture.h"

using namespace info_test;

namespace {

class InfoCompany : public FrameTest {
protected:
    // The F10 dialog reads the selected watch row, so each test that needs a stock first shows
    // exactly that one row.
    void SelectWatchStock(const StockItem& stock) {
        ShowWatchRowsForTest(*frame, {stock});
    }

    // Requests of this feature's paths (the frame's own requests go to the same stand-in).
    size_t InfoRequests() const {
        // Counts by prefix: rfind with position 0 matches only at the start of the path. Tests
        // expect 0 to show that a refused stock sent nothing.
        size_t n = 0;
        for (const RecordedRequest& r : api.Requests()) {
            if (r.path.rfind("/api/stock/hscp", 0) == 0 || r.path.rfind("/api/stock/hsstock/financial", 0) == 0) ++n;
        }
        return n;
    }

    LoopbackServer& api = standin.Server(service::kApi);
};

TEST_F(InfoCompany, F10PagesShowEveryFieldWithItsLabel) {
    // Only the two pages the test opens get replies: gsjj for the first title, and sdgd for the
    // title at index 12.
    api.Reply("GET", "/api/stock/hscp/gsjj/600519",
              {ScriptedReply(200, R"({"code":0,"data":{"name":"贵州茅台酒股份有限公司","addr":"贵州省仁怀市","pe":22.5,"listed":true}})")});
    api.Reply("GET", "/api/stock/hscp/sdgd/600519",
              {ScriptedReply(200, R"({"code":0,"data":[{"jzrq":"2024-03-31","sdgd":[{"mc":"中国贵州茅台酒厂","bl":54.07},{"mc":"香港中央结算"}]}]})")});
    // The code sh600519 is requested as 600519, while the header rows keep the code as given.
    SelectWatchStock(StockItem{"贵州茅台", "sh600519", ""});
    std::vector<std::string> titles, profile, holders, afterBack;
    // Starts non-empty so the final check fails if the titles step never ran, instead of passing
    // on an empty vector.
    std::vector<std::string> unnamed = {"not checked"};
    // The steps are registered before the dialog opens. ShowF10Dialog below returns only after the
    // last step presses Backspace on the title list, and the vectors filled by the steps are
    // checked after that.
    RunSteps({
        {"titles", [] { return ShownDialog("F10资料") != nullptr; },
         [&] {
             wxDialog* d = ShownDialog("F10资料");
             titles = DialogRows("F10资料");
             unnamed = UnnamedControls(d);
             PressKey(d, WXK_RETURN);
         }},
        {"profile", [] { return Loaded("F10资料") && DialogRows("F10资料")[0].rfind("股票", 0) == 0; },
         [&] {
             profile = DialogRows("F10资料");
             SaveScreenshot(ShownDialog("F10资料"), "info_f10_dialog");
             PressKey(ShownDialog("F10资料"), WXK_BACK);
         }},
        {"titles again", [] { return DialogRows("F10资料").size() == 16; },
         [&] {
             // Index 12 is the title whose page is requested from /sdgd/, and it shows as 项目: 十大股东
             // in the expected rows.
             FindChild<wxListBox>(ShownDialog("F10资料"))->SetSelection(12);
             PressKey(ShownDialog("F10资料"), WXK_RETURN);
         }},
        {"holders", [] { return Loaded("F10资料") && DialogRows("F10资料").size() > 3; },
         [&] {
             holders = DialogRows("F10资料");
             PressKey(ShownDialog("F10资料"), WXK_BACK);
         }},
        {"back", [] { return DialogRows("F10资料").size() == 16; },
         [&] {
             afterBack = DialogRows("F10资料");
             PressKey(ShownDialog("F10资料"), WXK_BACK);
         }},
    });
    // Runs the dialog while the steps above drive it.
    frame->ShowF10Dialog();
    ASSERT_EQ(titles.size(), 16u);
    EXPECT_EQ(titles[0], "公司简介");
    EXPECT_EQ(titles[15], "基金持股");
    EXPECT_TRUE(unnamed.empty()) << testing::PrintToString(unnamed);
    // Members come out in byte order of their keys: addr, listed, name, pe. Known keys get a
    // label, while listed stays raw with true shown as 1. Numbers print with six decimals, so 22.5
    // becomes 22.500000.
    EXPECT_EQ(profile, (std::vector<std::string>{"股票: 贵州茅台 sh600519", "项目: 公司简介", "--------------------",
                                                 "注册地址: 贵州省仁怀市", "listed: 1", "公司名称: 贵州茅台酒股份有限公司",
                                                 "发行市盈率: 22.500000", "--------------------"}));
    // An array of objects prints its 截止日期 row, then each inner item as "  - 项N" with its members
    // indented further. The second holder has no bl, so its block has only the mc row.
    EXPECT_EQ(holders, (std::vector<std::string>{"股票: 贵州茅台 sh600519", "项目: 十大股东", "--------------------",
                                                 "截止日期: 2024-03-31", "十大股东:", "  - 项1", "    mc: 中国贵州茅台酒厂",
                                                 "    bl: 54.070000", "  - 项2", "    mc: 香港中央结算",
                                                 "--------------------"}));
    // Going back must rebuild the same title list as the first opening.
    EXPECT_EQ(afterBack, titles);
}

TEST_F(InfoCompany, F10RefusesHongKongAndNeedsAWatchSelection) {
    // A category is set but no watch row is selected, so the dialog refuses with a status message
    // before any request.
    frame->currentCategory = wxString::FromUTF8("沪深A股");
    frame->ShowF10Dialog();
    EXPECT_NE(StatusText().find("请先在自选股中选中股票"), std::string::npos);
    // The five-digit code 00700 is refused with a message box, collected in boxes, not on the
    // status line.
    SelectWatchStock(StockItem{"腾讯控股", "00700", ""});
    frame->ShowF10Dialog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "提示: 对不起目前不支持港股查询");
    EXPECT_EQ(InfoRequests(), 0u);
}

TEST_F(InfoCompany, AReplyForAPageTheUserLeftIsDropped) {
    // The first page's reply is held 1200 ms, so it comes back after the user has left that page.
    ScriptedReply slow(200, R"({"code":0,"data":{"name":"迟到"}})");
    slow.Delay(std::chrono::milliseconds(1200));
    api.Reply("GET", "/api/stock/hscp/gsjj/600000", {slow});
    api.Reply("GET", "/api/stock/hscp/sszs/600000", {ScriptedReply(200, R"({"code":0,"data":[{"mc":"上证50"}]})")});
    // A code with a .SH suffix is requested as plain 600000, as the first step's condition shows.
    SelectWatchStock(StockItem{"浦发银行", "600000.SH", ""});
    std::vector<std::string> shown;
    RunSteps({
        {"titles", [] { return ShownDialog("F10资料") != nullptr; }, [] { PressKey(ShownDialog("F10资料"), WXK_RETURN); }},
        {"first asked", [this] { return api.RequestsTo("/api/stock/hscp/gsjj/600000").size() == 1; },
         [] {
             // Goes back, then chooses index 1, which is requested from /sszs/ while the gsjj
             // reply is still pending.
             PressKey(ShownDialog("F10资料"), WXK_BACK);
             FindChild<wxListBox>(ShownDialog("F10资料"))->SetSelection(1);
             PressKey(ShownDialog("F10资料"), WXK_RETURN);
         }},
        {"late reply arrived", [this] { return api.RequestsTo("/api/stock/hscp/gsjj/600000").size() == 1 &&
                                               std::chrono::steady_clock::now() - api.RequestsTo("/api/stock/hscp/gsjj/600000")[0].receivedAt >
                                                   std::chrono::milliseconds(2000); },
         [&] {
             // Reached only once 2000 ms have passed since the gsjj request was received, well
             // after its 1200 ms reply. The rows must still belong to the second page.
             shown = DialogRows("F10资料");
             PressKey(ShownDialog("F10资料"), WXK_ESCAPE);
         }},
    });
    frame->ShowF10Dialog();
    ASSERT_GE(shown.size(), 4u);
    // The late gsjj reply, whose name is 迟到, must not have replaced this page.
    EXPECT_EQ(shown[1], "项目: 所属指数");
    // On this page mc is labelled 指数名称, while the nested holder items on the 十大股东 page keep mc
    // raw.
    EXPECT_EQ(shown[3], "指数名称: 上证50");
}

TEST_F(InfoCompany, FinancialStatementsAskForTheChosenTypeAndRange) {
    // The stock given as code 600000 and market SH is requested as 600000.sh.
    api.Reply("GET", "/api/stock/hsstock/financial/income/600000.sh",
              {ScriptedReply(200, R"({"code":0,"data":[{"jzrq":"2023-12-31","jlr":100,"yysr":"1707.48","zzz":"x"},{"jzrq":"2023-09-30","jlr":80}]})")});
    std::vector<std::string> rows;
    std::string startDefault, endDefault, resultProblems = "not checked";
    RunSteps({
        {"chooser", [] { return ShownDialog("选择财务报表") != nullptr; },
         [&] {
             wxDialog* d = ShownDialog("选择财务报表");
             // Index 1 of the statement choice leads to the /income/ request below.
             FindChild<wxChoice>(d)->SetSelection(1);
             // The callback returns false, so FindChild visits every combo box and boxes collects
             // both: index 0 is the start date, index 1 is the end date.
             std::vector<wxComboBox*> boxes;
             FindChild<wxComboBox>(d, [&boxes](wxComboBox* b) {
                 boxes.push_back(b);
                 return false;
             });
             startDefault = boxes[0]->GetValue().utf8_string();
             endDefault = boxes[1]->GetValue().utf8_string();
             // The start box gets the later date and the end box the earlier one. The expected
             // request still carries st=20230331&et=20240331, so the two dates are put in order
             // before asking.
             boxes[0]->SetValue("20240331");
             boxes[1]->SetValue("20230331");
             SaveScreenshot(d, "info_statements_chooser");
             // Ending with wxID_OK accepts the chooser, which then opens the result dialog.
             d->EndModal(wxID_OK);
         }},
        {"result", [] { return Loaded("财务报表"); },
         [&] {
             rows = DialogRows("财务报表");
             // The result dialog opens only through the chooser, so it is checked here rather than in the table.
             resultProblems = JoinProblems(FindAccessibilityProblems(ShownDialog("财务报表")));
             SaveScreenshot(ShownDialog("财务报表"), "info_statements_dialog");
             PressKey(ShownDialog("财务报表"), WXK_ESCAPE);
         }},
    });
    frame->ShowFinancialStatementsDialog(StockItem{"浦发银行", "600000", "SH"});
    // Members in byte order of their keys: jlr, jzrq, yysr, then the unlabelled zzz under its own name.
    EXPECT_EQ(rows, (std::vector<std::string>{"净利润: 100.000000", "截止日期: 2023-12-31", "营业收入: 1707.48", "zzz: x",
                                              "--------------------", "净利润: 80.000000", "截止日期: 2023-09-30",
                                              "--------------------"}));
    // An empty string means no accessibility problems. The initial "not checked" makes this fail
    // if the step never ran.
    EXPECT_EQ(resultProblems, "");
    std::tm today = ChinaTime(CurrentWallTime());
    // tm_mon counts from 0, so the end default falls in the previous year until 31 March. On 15
    // March (tm_mon 2, tm_mday 15) the year before is expected; on 31 March or later, the current
    // year.
    EXPECT_EQ(endDefault.substr(0, 4), std::to_string(today.tm_year + 1900 - (today.tm_mon < 2 || (today.tm_mon == 2 && today.tm_mday < 31) ? 1 : 0)));
    // Compared as strings, which follows date order for equal-length yyyymmdd values.
    EXPECT_LT(startDefault, endDefault);
    auto requests = api.RequestsTo("/api/stock/hsstock/financial/income/600000.sh");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/api/stock/hsstock/financial/income/600000.sh?st=20230331&et=20240331");
}

TEST_F(InfoCompany, FinancialStatementsRefuseOtherMarkets) {
    // The code 830799 with no market gets the A-share-only refusal, and 00700 gets the Hong Kong
    // refusal.
    frame->ShowFinancialStatementsDialog(StockItem{"某北交所股", "830799", ""});
    EXPECT_NE(StatusText().find("仅支持沪深A股财务报表"), std::string::npos);
    frame->ShowFinancialStatementsDialog(StockItem{"腾讯控股", "00700", ""});
    EXPECT_NE(StatusText().find("港股暂不支持财务报表"), std::string::npos);
    EXPECT_EQ(InfoRequests(), 0u);
}

std::string PostsPage(int page) {
    // Page 1 has three posts and any other page has one. Only the second post of a page is titled
    // ABC讨论, which the "abc" search picks out.
    std::string items;
    for (int i = 1; i <= (page == 1 ? 3 : 1); ++i) {
        std::string n = std::to_string(page) + "-" + std::to_string(i);
        if (!items.empty()) items += ",";
        // The link's last number is 14000000 followed by page*10+i. For example, page 1 item 1
        // gives 1400000011, the post id the post and replies handlers answer to.
        items += R"({"code":"600000","title":")" + std::string(i == 2 ? "ABC讨论" : "帖子") + n +
                 R"(","link":"http://guba.test/news,600000,14000000)" + std::to_string(page * 10 + i) +
                 R"(.html","update_time":"2024-01-02 14:30","reply_count":15})";
    }
    return R"({"code":0,"data":{"items":[)" + items + "]}}";
}

TEST_F(InfoCompany, ForumListSearchesPagesAndOpensAPostWithItsReplies) {
    // Handle answers any page number by calling PostsPage with the request's page parameter,
    // rather than from a fixed reply queue.
    api.Handle("GET", "/api/sina/eastmoney/guba/stock/600000",
               [](const RecordedRequest& r) { return ScriptedReply(200, PostsPage(std::stoi(r.Param("page")))); });
    // post_title is empty, so the detail's 标题 row must come from the list row's title, 帖子1-1.
    api.Reply("GET", "/api/sina/eastmoney/guba/post/600000/1400000011",
              {ScriptedReply(200, R"({"code":0,"data":{"post_title":"","author":"价值投资者","comment_count":25,"read_count":"1024","post_content":"今天成交量放大"}})")});
    // Each reply page echoes its number in the content, so the steps can tell which page is shown.
    // A total of 25 at size 10 gives 3 pages.
    api.Handle("GET", "/api/sina/eastmoney/guba/replies/600000/1400000011", [](const RecordedRequest& r) {
        std::string page = r.Param("page");
        return ScriptedReply(200, R"({"code":0,"data":{"page":)" + page + R"(,"size":10,"total":25,"items":[{"reply_user":{"user_nickname":"老股民"},"content":"第)" +
                                      page + R"(页回复"}]}})");
    });
    std::vector<std::string> page1, filtered, page2;
    std::string text1, label1, label3;
    // Each flag starts opposite to its expected value, so a step that never ran fails the test.
    bool nextReplyOn1 = false, previousReplyOn1 = true, nextReplyOn3 = true;
    RunSteps({
        {"posts", [] { return ShownDialog("vedu") && DialogRows("vedu").size() == 3; },
         [&] {
             wxDialog* d = ShownDialog("vedu");
             page1 = DialogRows("vedu");
             SaveScreenshot(d, "info_forum_dialog");
             // wxTextCtrl::SetValue sends a text event, which filters the list. "abc" matches
             // ABC讨论1-2 regardless of case.
             FindChild<wxTextCtrl>(d)->SetValue("abc");
         }},
        {"filtered", [] { return DialogRows("vedu").size() == 1; },
         [&] {
             filtered = DialogRows("vedu");
             // The filter is cleared before paging, so page 2's single row shows unfiltered.
             FindChild<wxTextCtrl>(ShownDialog("vedu"))->SetValue("");
             Click(FindButton(ShownDialog("vedu"), "下一页"));
         }},
        {"second page", [] { return DialogRows("vedu").size() == 1 && DialogRows("vedu")[0] == "帖子2-1"; },
         [&] {
             page2 = DialogRows("vedu");
             Click(FindButton(ShownDialog("vedu"), "上一页"));
         }},
        {"first page again", [] { return DialogRows("vedu").size() == 3; },
         [&] {
             auto* list = FindChild<wxListBox>(ShownDialog("vedu"));
             list->SetSelection(0);
             // Enter is sent as a key-down to the list itself and opens the selected post, whose
             // link gives post id 1400000011.
             PressKey(list, WXK_RETURN, wxEVT_KEY_DOWN);
         }},
        {"post", [] {
             wxDialog* d = ShownDialog("vedu详情");
             // Waits until the text no longer reads 加载中..., the loading placeholder.
             return d && FindChild<wxTextCtrl>(d)->GetValue() != wxString::FromUTF8("加载中...");
         },
         [&] {
             wxDialog* d = ShownDialog("vedu详情");
             text1 = FindChild<wxTextCtrl>(d)->GetValue().utf8_string();
             label1 = FindChild<wxStaticText>(d)->GetLabel().utf8_string();
             nextReplyOn1 = FindButton(d, "下一页回复")->IsEnabled();
             previousReplyOn1 = FindButton(d, "上一页回复")->IsEnabled();
             SaveScreenshot(d, "info_forum_post_dialog");
             Click(FindButton(d, "下一页回复"));
         }},
        {"reply page 2", [] { return FindChild<wxTextCtrl>(ShownDialog("vedu详情"))->GetValue().Contains(wxString::FromUTF8("第2页回复")); },
         [&] { Click(FindButton(ShownDialog("vedu详情"), "下一页回复")); }},
        {"reply page 3", [] { return FindChild<wxTextCtrl>(ShownDialog("vedu详情"))->GetValue().Contains(wxString::FromUTF8("第3页回复")); },
         [&] {
             wxDialog* d = ShownDialog("vedu详情");
             label3 = FindChild<wxStaticText>(d)->GetLabel().utf8_string();
             nextReplyOn3 = FindButton(d, "下一页回复")->IsEnabled();
             PressKey(d, WXK_ESCAPE);
         }},
        {"post closed", [] { return ShownDialog("vedu详情") == nullptr; }, [] { PressKey(ShownDialog("vedu"), WXK_BACK); }},
    });
    frame->ShowGubaDialog(StockItem{"浦发银行", "sh600000", "sh"});
    EXPECT_EQ(page1, (std::vector<std::string>{"帖子1-1", "ABC讨论1-2", "帖子1-3"}));
    EXPECT_EQ(filtered, std::vector<std::string>{"ABC讨论1-2"});
    EXPECT_EQ(page2, std::vector<std::string>{"帖子2-1"});
    // Rows are "label,value" lines joined with CRLF. 时间 comes from the list row's update_time, and
    // 回复数 comes from the post's comment_count 25, not the list's reply_count 15.
    EXPECT_EQ(text1, "标题,帖子1-1\r\n作者,价值投资者\r\n时间,2024-01-02 14:30\r\n阅读,1024\r\n回复数,25\r\n"
                     "\r\n正文,\r\n今天成交量放大\r\n\r\n楼层回复,\r\n- 老股民 第1页回复\r\n");
    // 25 replies at 10 per page make 3 pages, so the label reads 1/3 here and 3/3 later.
    EXPECT_EQ(label1, "回复页 1/3  共25条");
    EXPECT_TRUE(nextReplyOn1);
    EXPECT_FALSE(previousReplyOn1);
    EXPECT_EQ(label3, "回复页 3/3  共25条");
    EXPECT_FALSE(nextReplyOn3);
}

TEST_F(InfoCompany, AForumPostWhoseRepliesFailedSaysSoOnTheStatusLine) {
    api.Reply("GET", "/api/sina/eastmoney/guba/post/600000/1400000011",
              {ScriptedReply(200, R"({"code":0,"data":{"post_title":"放量","post_content":"今天成交量放大"}})")});
    api.Handle("GET", "/api/sina/eastmoney/guba/replies/600000/1400000011", [](const RecordedRequest&) {
        // A code of 500 inside a 200 reply is a failure carried in the body, and its msg is what
        // the status line repeats.
        return ScriptedReply(200, R"({"code":500,"msg":"内部错误","data":{"items":[],"total":0}})");
    });
    std::string text, status;
    RunSteps({
        {"post", [this] {
             wxDialog* d = ShownDialog("vedu详情");
             return d && FindChild<wxTextCtrl>(d)->GetValue() != wxString::FromUTF8("加载中...") &&
                    LastStatus().find("回复加载失败") != std::string::npos;
         },
         [&] {
             wxDialog* d = ShownDialog("vedu详情");
             text = FindChild<wxTextCtrl>(d)->GetValue().utf8_string();
             status = LastStatus();
             PressKey(d, WXK_ESCAPE);
         }},
    });
    // Opened directly, without the forum list. The post id 1400000011 is taken from the last
    // number in link.
    GubaPost post;
    post.title = "放量";
    post.link = "http://guba.test/news,600000,1400000011.html";
    frame->ShowGubaPostDialog(post);
    EXPECT_NE(text.find("正文,\r\n今天成交量放大"), std::string::npos);  // the post is shown
    EXPECT_EQ(status, "回复加载失败: 内部错误");
}

TEST_F(InfoCompany, EarningsCalendarAsksForTheChosenYearAndReport) {
    // The second item lacks report_type, appoint_publish_date and residual_days, and the expected
    // rows show how each gap is filled.
    api.Reply("GET", "/api/sina/eastmoney/reports/appointment",
              {ScriptedReply(200, R"({"code":0,"data":{"total":2,"items":[
                  {"code":"600000","name":"浦发银行","trade_market":"上交所主板","report_type":"annual","report_date":"2023-12-31","appoint_publish_date":"2024-04-27","residual_days":12,"is_published":false},
                  {"code":"430047","name":"诺思兰德","trade_market":"北交所","report_date":"2023-12-31","is_published":true}]}})")});
    std::vector<std::string> rows, refreshed;
    std::string count;
    RunSteps({
        {"rows", [] { return DialogRows("年报预约").size() == 2; },
         [&] {
             wxDialog* d = ShownDialog("年报预约");
             rows = DialogRows("年报预约");
             // The callback picks the static text whose label starts with 共, the count label.
             count = FindChild<wxStaticText>(d, [](wxStaticText* t) { return t->GetLabel().StartsWith(wxString::FromUTF8("共")); })
                         ->GetLabel()
                         .utf8_string();
             SaveScreenshot(d, "info_earnings_dialog");
             // Collects every choice in child order, since the callback returns false. Index 0 and
             // index 2 are set below.
             std::vector<wxChoice*> choices;
             FindChild<wxChoice>(d, [&choices](wxChoice* c) {
                 choices.push_back(c);
                 return false;
             });
             // After these selections the refresh request has no year and size=100, while
             // report_type stays annual, as the second expected target shows.
             choices[0]->SetSelection(0);
             choices[2]->SetSelection(2);
             Click(FindButton(d, "刷新"));
         }},
        {"refreshed", [this] { return api.RequestsTo("/api/sina/eastmoney/reports/appointment").size() == 2; }, [] {}},
        {"close", [] { return DialogRows("年报预约").size() == 2; }, [] { PressKey(ShownDialog("年报预约"), WXK_ESCAPE); }},
    });
    frame->ShowEarningsReportsDialog("appointment", wxString::FromUTF8("年报预约"), "");
    // When is_published is false, residual_days 12 gives 剩余:12天 待披露; when true, the row reads 已披露.
    // A missing report_type leaves an empty column, and a missing appoint_publish_date falls back
    // to report_date.
    EXPECT_EQ(rows, (std::vector<std::string>{"浦发银行 | 600000 | annual | 2024-04-27 | 剩余:12天 待披露 | 上交所主板",
                                              "诺思兰德 | 430047 |  | 2023-12-31 | 已披露 | 北交所"}));
    EXPECT_EQ(count, "共 2 条");
    auto requests = api.RequestsTo("/api/sina/eastmoney/reports/appointment");
    ASSERT_EQ(requests.size(), 2u);
    // The first request asks for the previous year in China time, for example 2023 when run in
    // 2024.
    const int year = ChinaTime(CurrentWallTime()).tm_year + 1900;
    EXPECT_EQ(requests[0].target, "/api/sina/eastmoney/reports/appointment?page=1&size=50&year=" + std::to_string(year - 1) +
                                      "&report_type=annual");
    EXPECT_EQ(requests[1].target, "/api/sina/eastmoney/reports/appointment?page=1&size=100&report_type=annual");
}

TEST_F(InfoCompany, EarningsCalendarOfTheBeijingCategoryAndAFailure) {
    // The two replies are used in order: the first load gets the item list, and the refresh gets
    // the 503.
    api.Reply("GET", "/api/sina/eastmoney/reports/forecast",
              {ScriptedReply(200, R"({"code":0,"data":{"items":[
                  {"code":"600000","name":"浦发银行","trade_market":"上交所"},
                  {"code":"830799","name":"艾融软件","predict_type":"预增","net_profit":"1.2亿"}]}})"),
               ScriptedReply(503, "{}")});
    std::vector<std::string> rows, afterError;
    // The 20000 passed after the steps raises RunSteps' wait limit for this test.
    RunSteps({
        {"rows", [] { return DialogRows("业绩预告").size() == 1; },
         [&] {
             // With category bj only the 830799 item is shown; the 600000 item is dropped.
             rows = DialogRows("业绩预告");
             Click(FindButton(ShownDialog("业绩预告"), "刷新"));
         }},
        {"error", [] { return DialogRows("业绩预告").empty(); },
         [&] {
             afterError = DialogRows("业绩预告");
             PressKey(ShownDialog("业绩预告"), WXK_BACK);
         }},
    }, 20000);
    frame->ShowEarningsReportsDialog("forecast", wxString::FromUTF8("业绩预告"), "bj");
    // The missing date columns and the market column stay empty, and predict_type and net_profit
    // join as 预增 净利润:1.2亿.
    EXPECT_EQ(rows, std::vector<std::string>{"艾融软件 | 830799 |  |  | 预增 净利润:1.2亿 | "});
    EXPECT_TRUE(afterError.empty());
    // The status line may lead with the server's offline mark after the failed reply.
    EXPECT_NE(StatusText().find("获取财报列表失败: "), std::string::npos) << StatusText();
    // The forecast request carries no report_type value.
    EXPECT_TRUE(api.RequestsTo("/api/sina/eastmoney/reports/forecast")[0].Param("report_type").empty());
}

// A PNG of the text drawn with the CJK font, large enough for the OCR program.
std::string RenderTextPng(const std::string& text) {
    // The static initializer registers the PNG handler on the first call only. The void cast keeps
    // the otherwise unused flag from raising a warning.
    static const bool handlers = [] {
        wxImage::AddHandler(new wxPNGHandler);
        return true;
    }();
    (void)handlers;
    wxBitmap bitmap(900, 120, 24);
    {
        // The DC is scoped so it releases the bitmap before ConvertToImage reads it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        wxFont font(wxFontInfo(40).FaceName("Noto Sans CJK SC"));
        dc.SetFont(font);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(wxString::FromUTF8(text), 20, 30);
    }
    wxMemoryOutputStream out;
    bitmap.ConvertToImage().SaveFile(out, wxBITMAP_TYPE_PNG);
    // Copies the encoded stream into a byte string of exactly its size.
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

std::string WithoutSpaces(const std::vector<std::string>& rows) {
    // Joins all rows and removes ASCII spaces and tabs, since recognised text may space the words
    // differently. UTF-8 bytes of CJK characters are never equal to ' ' or '\t', so they survive.
    std::string joined;
    for (const std::string& row : rows) joined += row;
    joined.erase(std::remove_if(joined.begin(), joined.end(), [](char c) { return c == ' ' || c == '\t'; }),
                 joined.end());
    return joined;
}

class ImageArticle : public FrameTest {
protected:
    LoopbackServer images;
};

TEST_F(ImageArticle, TheImageTextIsRecognisedAndReadAfterTitleAndTime) {
    images.Reply("GET", "/article/page.png", {ScriptedReply(200, RenderTextPng("贵州茅台 2024年营业收入"), "image/png")});
    NewsItem item;
    item.title = "图片快讯";
    item.time = "2024-03-01 09:30";
    // The content is the image URL, so the detail must fetch the image and recognise its text.
    item.content = images.Url("/article/page.png");
    std::vector<std::string> rows;
    RunSteps({{"recognised", [] { return Loaded("新闻详情"); },
               [&] {
                   rows = DialogRows("新闻详情");
                   SaveScreenshot(ShownDialog("新闻详情"), "info_article_dialog");
                   PressKey(ShownDialog("新闻详情"), WXK_ESCAPE);
               }}},
             70000);
    // Recognition can take long, which is why the steps above get a 70000 wait limit.
    frame->ShowInfoDetailDialog(item);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], "标题: 图片快讯");
    EXPECT_EQ(rows[1], "时间: 2024-03-01 09:30");
    // rfind at 0 checks the prefix, since the recognised text after 内容: can vary.
    EXPECT_EQ(rows[2].rfind("内容: ", 0), 0u);
    // Compared with spaces removed, so the drawn "贵州茅台 2024年营业收入" matches however the words are
    // spaced.
    EXPECT_NE(WithoutSpaces(rows).find("贵州茅台2024年营业收入"), std::string::npos) << WithoutSpaces(rows);
}

TEST_F(ImageArticle, WithoutTheOcrProgramTheReasonIsRead) {
    images.Reply("GET", "/a.png", {ScriptedReply(200, RenderTextPng("abc"), "image/png")});
    ScratchDir emptyPath;
    // getenv returns null when PATH is unset, and a std::string must not be built from null.
    const std::string previous = std::getenv("PATH") ? std::getenv("PATH") : "";
    // PATH names only an empty scratch directory, so the OCR program cannot be found.
    setenv("PATH", emptyPath.path().c_str(), 1);
    std::vector<std::string> rows;
    RunSteps({{"failed", [] { return Loaded("新闻详情"); },
               [&] {
                   rows = DialogRows("新闻详情");
                   PressKey(ShownDialog("新闻详情"), WXK_ESCAPE);
               }}});
    frame->ShowNewsArticleDialog(NewsItem{}, images.Url("/a.png"));
    // Restored after the dialog closes. An unset PATH comes back as an empty one.
    setenv("PATH", previous.c_str(), 1);
    EXPECT_EQ(rows, (std::vector<std::string>{"内容获取失败: " + images.Url("/a.png"),
                                              "原因: 图片文字识别失败(未安装tesseract)"}));
}

}  // namespace
