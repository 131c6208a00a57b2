// The realtime trades, big trades and chip distribution dialogs against the stand-in service.
#include <atomic>
#include <chrono>
#include <set>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>

#include "detail_test_support.h"
#include "ui/detail/trade_texts.h"

namespace {

using namespace detail_test;

using TradesDialogTest = DetailTest;

// Matching on the start of the label finds the button even when its label carries text after the
// given word.
wxButton* ButtonLabelled(wxWindow* dialog, const char* label) {
    return FindChild<wxButton>(dialog, [label](wxButton* b) { return b->GetLabel().StartsWith(U(label)); });
}

// Builds the same command event a real click would send and processes it on the button at once, so
// handlers run before the next line.
void Click(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Headings join the name and code with one space and drop whichever part is empty. LastUpdateTime
// takes the value of the last "更新时间" pair and gives "-" when there is none. Side codes 0, 1 and 2
// map to names, while -1 and 3 both give "-". In a big trade row the price gets two decimals and a
// volume of 1200.4 shows as "1200". Chip dates count back over weekdays only: from a Monday the
// second entry is the Friday before, and a Sunday starts at the Friday.
TEST(TradeTexts, HeadingsColumnsAndDates) {
    EXPECT_EQ(RealtimeTradesHeading(Stock("平安银行", "000001", "sz")), "平安银行 000001");
    EXPECT_EQ(RealtimeTradesHeading(Stock("平安银行", "", "sz")), "平安银行");
    EXPECT_EQ(RealtimeTradesHeading(Stock("", "000001", "sz")), "000001");
    EXPECT_EQ(LastUpdateTime({{"更新时间", "15:00:01"}, {"最新", "1"}, {"更新时间", "15:00:03"}}), "15:00:03");
    EXPECT_EQ(LastUpdateTime({{"最新", "1"}}), "-");
    struct Side {
        int32_t code;
        const char* text;
    };
    for (const Side& s : {Side{0, "中性盘"}, Side{1, "买入"}, Side{2, "卖出"}, Side{-1, "-"}, Side{3, "-"}}) {
        EXPECT_EQ(BigTradeColumns(TradeEntry{"09:30:01", 10.5, 1200, s.code, "2024-05-10"})[3], s.text);
    }
    EXPECT_EQ(BigTradeColumns(TradeEntry{"09:30:01", 10.5, 1200.4, 1, "2024-05-10"}),
              (std::vector<std::string>{"09:30:01", "10.50", "1200", "买入", "2024-05-10"}));
    const auto monday = OfferedChipDates(2024, 5, 13);
    ASSERT_EQ(monday.size(), 60u);
    EXPECT_EQ(monday[0], "2024-05-13");
    EXPECT_EQ(monday[1], "2024-05-10");
    // The sixty entries span exactly sixty weekdays, so only weekends are skipped. The leap day in
    // the two-entry case shows that month ends are walked day by day.
    EXPECT_EQ(monday.back(), "2024-02-20");
    EXPECT_EQ(OfferedChipDates(2024, 5, 12)[0], "2024-05-10");
    EXPECT_EQ(OfferedChipDates(2024, 3, 2, 2), (std::vector<std::string>{"2024-03-01", "2024-02-29"}));
    EXPECT_EQ(ChipStockRow("", "600000"), "股票: 600000");
    EXPECT_EQ(ChipStockRow("浦发银行", "600000"), "股票: 浦发银行 600000");
    // ChipStockRow omits an empty name, and it gives an empty row only when both name and code are
    // empty.
    EXPECT_EQ(ChipStockRow("", ""), "");
}

// Each reply to the trades request is delayed by 300 ms, so a refresh stays pending long enough
// for the second click and the disabled-button check.
TEST_F(TradesDialogTest, RealtimeTradesFillAndRefreshSendsOneRequest) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    const std::string fixtures = standin.fixturesDir();
    standin.Handle("api", "GET", "/api/stock/hsrl/ssjy/600000", [calls, fixtures](const RecordedRequest& request) {
        ++*calls;
        return StandinServer::FixtureReply(fixtures, "api", request).Delay(std::chrono::milliseconds(300));
    });
    std::vector<std::string> labels;
    std::string status, heading;
    int callsAfterDoubleRefresh = 0;
    bool closed = false;
    // The dialog is modal, so the checks run from a queued callback while ShowRealtimeTradesDialog
    // blocks. They copy what they read into locals that are asserted after it returns. A failed
    // ASSERT inside the lambda only leaves the lambda.
    RunLater([&] {
        wxDialog* dialog = FindDialog(frame, "实时交易行情");
        ASSERT_NE(dialog, nullptr);
        auto* list = FindChild<WatchListControl>(dialog);
        ASSERT_NE(list, nullptr);
        // Before any reply arrives, the list holds only the loading placeholder row.
        EXPECT_EQ(RowTexts(list), (std::vector<std::string>{"加载中..."}));
        EXPECT_TRUE(PumpUntil([&] { return list->rows.size() > 1; }, 8000));
        labels = RowTexts(list);
        PumpEvents(200);
        dialog->Update();
        SavePicture(dialog, "realtime_trades_dialog.png");
        auto* statusText = FindChild<wxStaticText>(dialog, [](wxStaticText* t) { return t->GetLabel().StartsWith(U("更新时间")); });
        ASSERT_NE(statusText, nullptr);
        status = statusText->GetLabel().utf8_string();
        // The heading is the first static text the search finds in the dialog.
        heading = FindChild<wxStaticText>(dialog)->GetLabel().utf8_string();
        wxButton* refresh = ButtonLabelled(dialog, "刷新");
        ASSERT_NE(refresh, nullptr);
        Click(refresh);
        Click(refresh);
        // The count checked at the end is 2: the first load and one refresh. That shows the second
        // click is dropped while the first refresh is still pending.
        EXPECT_FALSE(refresh->IsEnabled());
        PumpUntil([&] { return refresh->IsEnabled(); }, 8000);
        callsAfterDoubleRefresh = calls->load();
        // Escape ends the modal loop. If it did not, the show call would not return and the test
        // would hang.
        SendKey(list, WXK_ESCAPE);
        closed = true;
    });
    frame->ShowRealtimeTradesDialog(Stock("浦发银行", "600000", "sh"));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(ContainsPrefix(labels, "更新时间：")) << ::testing::PrintToString(labels);
    // The status label uses an ASCII colon, while the row checked above uses the full-width one.
    EXPECT_EQ(status.rfind("更新时间: ", 0), 0u);
    EXPECT_NE(status, "更新时间: -");
    EXPECT_EQ(heading, "浦发银行 600000");
    EXPECT_EQ(callsAfterDoubleRefresh, 2);
    EXPECT_EQ(FindDialog(frame, "实时交易行情"), nullptr);
}

// A refusal opens no dialog, so no callback is queued. Each refusal records one message in boxes.
TEST_F(TradesDialogTest, HongKongStocksAreRefused) {
    frame->ShowRealtimeTradesDialog(Stock("腾讯控股", "00700", "hk"));
    frame->ShowBigTradesDialog(Stock("腾讯控股", "00700", "hk"), 60);
    EXPECT_EQ(boxes, (std::vector<std::string>{"提示: 该行情不支持港股", "提示: 该行情不支持港股"}));
}

TEST_F(TradesDialogTest, BigTradesFill) {
    std::vector<WatchListRow> rows;
    RunLater([&] {
        wxDialog* dialog = FindDialog(frame, "当天主笔交易");
        ASSERT_NE(dialog, nullptr);
        auto* list = FindChild<WatchListControl>(dialog);
        ASSERT_NE(list, nullptr);
        // Waits until the first row is something other than the loading placeholder, which means a
        // reply has been applied.
        EXPECT_TRUE(PumpUntil([&] { return !list->rows.empty() && list->rows[0].text != "加载中..."; }, 8000));
        rows = list->rows;
        dialog->Update();
        SavePicture(dialog, "big_trades_dialog.png");
        // Backspace rather than Escape closes this dialog. The show call only returns if that key
        // also ends the modal.
        SendKey(list, WXK_BACK);
    });
    frame->ShowBigTradesDialog(Stock("浦发银行", "600000", "sh"), 60);
    ASSERT_FALSE(rows.empty());
    // The fixture carries trades, so the first row must not be the no-data row.
    EXPECT_EQ(rows[0].text.rfind("暂无数据", 0), std::string::npos) << rows[0].text;
    // Each row reads its five fields with their names.
    for (const WatchListRow& row : rows) {
        EXPECT_EQ(row.accessible_text.rfind("时间 ", 0), 0u) << row.accessible_text;
        // The side name sits between "，方向 " and the next full-width comma, and it must be one of
        // the names BigTradeColumns produces.
        const size_t side = row.accessible_text.find("，方向 ");
        ASSERT_NE(side, std::string::npos);
        const std::string rest = row.accessible_text.substr(side + std::string("，方向 ").size());
        const std::string name = rest.substr(0, rest.find("，"));
        EXPECT_TRUE(name == "中性盘" || name == "买入" || name == "卖出" || name == "-") << name;
    }
}

TEST_F(TradesDialogTest, BigTradesClosedBeforeTheReplyDropIt) {
    auto served = std::make_shared<std::atomic<int>>(0);
    const std::string fixtures = standin.fixturesDir();
    // The reply is delayed by 700 ms, so the dialog can be closed after the request arrives but
    // before the answer does.
    standin.Handle("api", "GET", "/api/stock/hsrl/zbjy/600000", [served, fixtures](const RecordedRequest& request) {
        ++*served;
        return StandinServer::FixtureReply(fixtures, "api", request).Delay(std::chrono::milliseconds(700));
    });
    RunLater([&] {
        wxDialog* dialog = FindDialog(frame, "当天主笔交易");
        ASSERT_NE(dialog, nullptr);
        // served rises when the handler is entered, so Escape is sent while the request is in
        // flight.
        ASSERT_TRUE(PumpUntil([&] { return served->load() > 0; }, 5000));
        SendKey(dialog, WXK_ESCAPE);
    });
    frame->ShowBigTradesDialog(Stock("浦发银行", "600000", "sh"), 60);
    PumpEvents(1500);  // the reply arrives for a dialog that is gone
    // One request in all shows that closing the dialog did not make it ask again.
    EXPECT_EQ(served->load(), 1);
    EXPECT_EQ(FindDialog(frame, "当天主笔交易"), nullptr);
}

TEST_F(TradesDialogTest, ChipDistributionStepsBackOverADayWithoutFigures) {
    auto dates = std::make_shared<std::vector<std::string>>();
    // The handler runs off the GUI thread, so the recorded dates are guarded both there and when
    // the test reads them after the dialog closes.
    auto guard = std::make_shared<std::mutex>();
    const std::string fixtures = standin.fixturesDir();
    standin.Handle("sina_quote", "GET", "/cn/api/openapi.php/ChipDistDataService.batchCost",
                   [dates, guard, fixtures](const RecordedRequest& request) {
                       std::lock_guard<std::mutex> lock(*guard);
                       dates->push_back(request.Param("date"));
                       // The newest day has no figures yet.
                       if (dates->size() == 1) return ScriptedReply(200, R"({"result":{"status":{"code":0},"data":{}}})");
                       return StandinServer::FixtureReply(fixtures, "sina_quote", request);
                   });
    std::vector<std::string> lines;
    std::string dateBoxText;
    RunLater([&] {
        wxDialog* dialog = FindDialog(frame, "臭筹码分布内容页");
        ASSERT_NE(dialog, nullptr);
        auto* list = FindChild<WatchListControl>(dialog);
        ASSERT_NE(list, nullptr);
        // More than two rows means the stock and date rows have been followed by figures.
        EXPECT_TRUE(PumpUntil([&] { return list->rows.size() > 2; }, 8000));
        lines = RowTexts(list);
        dateBoxText = FindChild<wxChoice>(dialog)->GetStringSelection().utf8_string();
        dialog->Update();
        SavePicture(dialog, "chip_distribution_dialog.png");
        SendKey(list, WXK_ESCAPE);
    });
    frame->ShowChipDistributionDialog(Stock("浦发银行", "600000", "sh"));
    std::vector<std::string> asked;
    {
        std::lock_guard<std::mutex> lock(*guard);
        asked = *dates;
    }
    ASSERT_GE(asked.size(), 2u);
    // The date box keeps the first date asked, while the date row names the second one. So the
    // list states the day its figures came from, not the day that was selected.
    EXPECT_EQ(dateBoxText, asked[0]);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "股票: 浦发银行 600000");
    EXPECT_EQ(lines[1], "日期: " + asked[1]);
    // Either the 90% block is shown or its no-data line is, depending on what the fixture day
    // carries.
    EXPECT_TRUE(ContainsPrefix(lines, "【90%筹码分布】") || Contains(lines, "90%筹码分布：暂无数据"));
    EXPECT_TRUE(ContainsPrefix(lines, "├─ 获利比例：")) << ::testing::PrintToString(lines);
}

// A stock on market "bj" is refused in the status bar, and no chip dialog is opened.
TEST_F(TradesDialogTest, ChipDistributionRefusesUncoveredStocks) {
    frame->ShowChipDistributionDialog(Stock("北交所股", "830799", "bj"));
    EXPECT_EQ(StatusText(), "当前股票不支持筹码分布");
    EXPECT_EQ(FindDialog(frame, "臭筹码分布内容页"), nullptr);
}

}  // namespace
