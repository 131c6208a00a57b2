// The ranking and stock-change list dialogs against a loopback service: rows, count choice and refresh,
// Enter into the detail dialog, failures, close keys, and a reply that arrives after the dialog closed.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>

#include <chrono>

#include "app/frame_fixture.h"
#include "core/endpoints.h"
#include "gui_support/accessibility_check.h"
#include "gui_support/announcement_recorder.h"
#include "speech/utf8_text.h"
#include "support/loopback_server.h"
#include "ui/navigation/list_dialog.h"
#include "ui/navigation/list_dialogs_test_support.h"
#include "ui/navigation/ranking_dialogs.h"

namespace {

using namespace std::chrono_literals;

const char* const kHkReply = R"({"code":0,"data":{"items":[
  {"symbol":"00700","name":"腾讯控股","trade":"320.2","change_percent":"1.5","volume":"123","amount":"1234567890",
   "turnover_ratio":"0.15","amplitude":"2.1","open":"316","high":"322","low":"315","prev_close":"315.5"},
  {"symbol":"09988","name":"阿里巴巴-W","trade":"79.26","change_percent":"-0.5","amount":"56789"}]}})";

// change_ratio is a fraction: 0.0123 is shown as 1.23%.
const char* const kChangesReply = R"({"code":0,"data":{"items":[
  {"time":"09:31:02","symbol":"000001","name":"平安银行","type_name":"火箭发射","direction":"up","price":"12.34",
   "change_ratio":"0.0123","trigger_value":"1.0","volume":"1500","amount":"17458500","raw_info":"火箭发射 1.0%"}]}})";

class RankingDialogTest : public LoopbackApiFrameTest {};

TEST_F(RankingDialogTest, HongKongRankingShowsRowsRefreshesWithTheChosenCountAndOpensTheDetail) {
    // One scripted 200 reply for the HK ranking path.
    server.Reply("GET", "/api/sina/eastmoney/rankings/hk", {{200, kHkReply}});
    std::vector<std::string> detailLines;
    std::string detailTitle;
    InsideModal<MarketListDialog>([&](MarketListDialog* dialog) {
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetCount() == 2; }, 5000));
        EXPECT_EQ(Lines(dialog->list),
                  (std::vector<std::string>{
                      "腾讯控股 00700 | 价:320.2 | 涨跌幅:1.5% | 成交额:12.35亿 | 换手:0.15% | 振幅:2.1%",
                      "阿里巴巴-W 09988 | 价:79.26 | 涨跌幅:-0.5% | 成交额:5.68万"}));
        EXPECT_EQ(dialog->list->GetSelection(), 0);
        EXPECT_EQ(wxWindow::FindFocus(), dialog->list);
        // The frame's own health check goes to the same server: count the ranking's requests only.
        const auto asked = server.RequestsTo("/api/sina/eastmoney/rankings/hk");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Param("type"), "change_percent_desc");
        // The first load asks for 50 rows by default.
        EXPECT_EQ(asked[0].Param("size"), "50");
        EXPECT_EQ(dialog->countChoice->GetName(), U("条数"));
        EXPECT_EQ(dialog->list->GetName(), U("港股涨幅排行"));
        EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
        EXPECT_TRUE(SaveWindowScreenshot(dialog, "ranking_dialog.png"));

        // Choosing a count loads nothing; 刷新 asks for that many rows.
        dialog->countChoice->SetSelection(2);
        wxCommandEvent chosen(wxEVT_CHOICE, dialog->countChoice->GetId());
        // The choice event is sent by hand, because SetSelection alone does not raise it.
        dialog->countChoice->ProcessWindowEvent(chosen);
        PumpEvents(200);
        EXPECT_EQ(server.RequestsTo("/api/sina/eastmoney/rankings/hk").size(), 1u);
        wxCommandEvent click(wxEVT_BUTTON, dialog->refreshButton->GetId());
        click.SetEventObject(dialog->refreshButton);
        dialog->refreshButton->ProcessWindowEvent(click);
        ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/api/sina/eastmoney/rankings/hk").size() == 2; }, 5000));
        // Choice index 2 leads to size=100 on the refresh request.
        EXPECT_EQ(server.RequestsTo("/api/sina/eastmoney/rankings/hk")[1].Param("size"), "100");
        // Lets the refreshed reply fill the list before keys are pressed.
        PumpEvents(300);

        // Down then Enter opens the second row's detail once.
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_DOWN));
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetSelection() == 1; }, 2000));
        // The detail hook is set before Enter, because Enter runs the detail's modal loop nested
        // inside this one.
        InsideModal<ListDetailDialog>([&](ListDetailDialog* detail) {
            detailTitle = detail->GetTitle().utf8_string();
            detailLines = Lines(detail->list);
            EXPECT_EQ(detail->list->GetSelection(), 0);
            EXPECT_EQ(JoinProblems(FindAccessibilityProblems(detail)), "");
            // 查看行情 opens the trades of the row, which refuse a Hong Kong stock with their own message.
            wxCommandEvent quote(wxEVT_BUTTON, detail->quoteButton->GetId());
            quote.SetEventObject(detail->quoteButton);
            // 09988 is a Hong Kong code, whose realtime trades the program does not show.
            detail->quoteButton->ProcessWindowEvent(quote);
            // boxes records the message boxes the fixture intercepted. The refusal text must be
            // the latest one.
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back(), "提示: 该行情不支持港股");
            ASSERT_TRUE(PressRealKey(detail->list, WXK_ESCAPE));
            EXPECT_TRUE(PumpUntil([&] { return !detail->IsModal(); }, 2000));
            EXPECT_EQ(detail->GetReturnCode(), kListDialogBackId);
        });
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_RETURN));
        PumpUntil([&] { return !detailLines.empty(); }, 3000);
        PumpEvents(200);
        // After the detail closes, no detail dialog remains, so Enter opened exactly one.
        EXPECT_EQ(FindShownDialog<ListDetailDialog>(), nullptr);

        ASSERT_TRUE(PressRealKey(dialog->list, WXK_BACK));
        EXPECT_TRUE(PumpUntil([&] { return !dialog->IsModal(); }, 2000));
        EXPECT_EQ(dialog->GetReturnCode(), kListDialogBackId);
    });
    frame->ShowHkRankingDialog("change_percent_desc", U("港股涨幅排行"));
    // The detail title and first label say "基金" even for a Hong Kong row. Only the fields filled
    // in the second record appear.
    EXPECT_EQ(detailTitle, "基金榜单详情");
    EXPECT_EQ(detailLines, (std::vector<std::string>{"基金: 阿里巴巴-W", "代码: 09988", "最新价: 79.26",
                                                     "涨跌幅: -0.5%", "成交额: 5.68万"}));
}

TEST_F(RankingDialogTest, AShareFailureNamesTheTitleAndAnEmptyLineOpensNothing) {
    // The reply's msg "busy" is carried into the announced failure text below.
    server.Reply("GET", "/api/sina/eastmoney/rankings/a_share", {{500, R"({"code":500,"msg":"busy"})"}});
    // The 500 marks the server down, and the frame's next good reply says on the status line that it is
    // back, which may come before the check: what was read out holds the failure either way.
    AnnouncementRecorder recorder;
    InsideModal<MarketListDialog>([&](MarketListDialog* dialog) {
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetCount() == 1; }, 8000));
        // On failure, the list shows the title followed by "暂无数据" instead of staying empty.
        EXPECT_EQ(Lines(dialog->list), std::vector<std::string>{"沪深涨幅排行暂无数据"});
        EXPECT_TRUE(recorder.AnnouncedEnding("沪深涨幅排行获取失败: 请求失败: busy")) << LastStatus();
        // Enter on the placeholder line must not open a detail.
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_RETURN));
        PumpEvents(300);
        EXPECT_EQ(FindShownDialog<ListDetailDialog>(), nullptr);
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_ESCAPE));
        EXPECT_TRUE(PumpUntil([&] { return !dialog->IsModal(); }, 2000));
    });
    // True means the category and title pair mapped to a ranking: A-share gainers here.
    EXPECT_TRUE(frame->OpenMarketRanking(U("A股自选"), U("沪深涨幅排行")));
    const auto asked = server.RequestsTo("/api/sina/eastmoney/rankings/a_share");
    ASSERT_GE(asked.size(), 1u);
    // Only the first request is checked, because the failure may be retried.
    EXPECT_EQ(asked[0].Param("type"), "gainers");
    // Beijing has no amplitude list, and other categories open nothing.
    EXPECT_FALSE(frame->OpenMarketRanking(U("北交所自选"), U("京市振幅排行")));
    EXPECT_FALSE(frame->OpenMarketRanking(U("港股自选"), U("沪深涨幅排行")));
}

TEST_F(RankingDialogTest, ForexEnterOpensNothing) {
    server.Reply("GET", "/api/sina/eastmoney/rankings/forex", {{200, kHkReply}});
    InsideModal<MarketListDialog>([&](MarketListDialog* dialog) {
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetCount() == 2; }, 5000));
        // Forex rows omit turnover and amount but keep amplitude, even though the reply is the
        // same as for Hong Kong.
        EXPECT_EQ(Lines(dialog->list)[0], "腾讯控股 00700 | 价:320.2 | 涨跌幅:1.5% | 振幅:2.1%");
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_RETURN));
        PumpEvents(300);
        EXPECT_EQ(FindShownDialog<ListDetailDialog>(), nullptr);
    });
    frame->ShowForexRankingDialog("change_percent_desc", U("外汇涨幅排行"));
}

TEST_F(RankingDialogTest, StockChangesShowTheirRowAndDetail) {
    server.Reply("GET", "/api/sina/eastmoney/changes", {{200, kChangesReply}});
    std::vector<std::string> detailLines;
    InsideModal<MarketListDialog>([&](MarketListDialog* dialog) {
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetCount() == 1; }, 5000));
        EXPECT_EQ(Lines(dialog->list)[0], "09:31:02 | 火箭发射 | 平安银行 000001 | 价:12.34 | 变:1.23%");
        InsideModal<ListDetailDialog>([&](ListDetailDialog* detail) {
            EXPECT_EQ(detail->GetTitle(), U("股票异动详情"));
            detailLines = Lines(detail->list);
        });
        // A double click with item 0 opens the detail as Enter would.
        wxCommandEvent dclick(wxEVT_LISTBOX_DCLICK, dialog->list->GetId());
        dclick.SetEventObject(dialog->list);
        dclick.SetInt(0);
        dialog->list->ProcessWindowEvent(dclick);
    });
    frame->ShowStockChangesDialog("up", "8201", U("火箭发射"));
    const auto asked = server.RequestsTo("/api/sina/eastmoney/changes");
    ASSERT_GE(asked.size(), 1u);
    // The side and types parameters come straight from the first two arguments of
    // ShowStockChangesDialog.
    EXPECT_EQ(asked[0].Param("side"), "up");
    EXPECT_EQ(asked[0].Param("types"), "8201");
    // Only change_ratio is converted to a percentage here; volume and amount appear as delivered.
    EXPECT_EQ(detailLines, (std::vector<std::string>{"股票: 平安银行", "代码: 000001", "异动时间: 09:31:02",
                                                     "异动类型: 火箭发射", "方向: up", "触发价格: 12.34",
                                                     "变化比例: 1.23%", "触发值: 1.0", "成交量: 1500",
                                                     "成交额: 17458500", "原始信息: 火箭发射 1.0%"}));
}

TEST_F(RankingDialogTest, AReplyForAClosedDialogLeavesNoTrace) {
    // The failing reply is held back 1500 ms so that it arrives after the dialog has closed.
    server.Reply("GET", "/api/sina/eastmoney/rankings/us",
                 {ScriptedReply(500, R"({"code":500,"msg":"busy"})").Delay(1500ms)});
    InsideModal<MarketListDialog>([&](MarketListDialog* dialog) {
        ASSERT_TRUE(PumpUntil([&] { return !server.RequestsTo("/api/sina/eastmoney/rankings/us").empty(); }, 5000));
        // Closing as soon as the request is seen leaves the reply still pending.
        dialog->EndModal(kListDialogBackId);
    }, 100);
    frame->ShowUsRankingDialog("volume_desc", U("美股成交量排行"));
    PumpEvents(100);
    EXPECT_EQ(FindShownDialog<MarketListDialog>(), nullptr);
    // Both attempts of the request (the failure is retried once) run out, and nothing reaches the window.
    PumpEvents(4000);
    // A failure that reached the frame would have shown this text on the status line.
    EXPECT_EQ(LastStatus().find("获取美股榜单失败"), std::string::npos) << LastStatus();
}

}  // namespace
