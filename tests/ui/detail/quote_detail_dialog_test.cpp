// The quote detail dialog against the stand-in service: rows per market kind, the summary's colours,
// 刷新, the chart's periods, keys and readouts, and closing while a reply is still on its way.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>

#include "detail_test_support.h"
#include "gui_support/announcement_recorder.h"
#include "speech/accessible.h"

namespace {

using namespace detail_test;

// Holds the controls of one open detail dialog; every pointer stays nullptr when no such dialog is
// shown.
struct Opened {
    wxDialog* dialog = nullptr;
    WatchListControl* quotes = nullptr;
    wxListCtrl* summary = nullptr;
    MarketChartPanel* chart = nullptr;
    wxListCtrl* working = nullptr;
};

// Finds the dialog by its title. The working list is the first hidden wxListCtrl in the tree,
// which tells it apart from the shown 摘要 list.
Opened Find(MainFrame* frame) {
    Opened o;
    o.dialog = FindDialog(frame, "行情详情");
    if (!o.dialog) return o;
    o.quotes = FindNamed<WatchListControl>(o.dialog, "行情");
    o.summary = FindNamed<wxListCtrl>(o.dialog, "摘要");
    o.chart = FindChild<MarketChartPanel>(o.dialog);
    o.working = FindChild<wxListCtrl>(o.dialog, [](wxListCtrl* l) { return !l->IsShown(); });
    return o;
}

// Becomes true once real quote rows are in: the first row is the 股票 line and a 最新价 line exists.
bool QuoteArrived(const Opened& o) {
    return o.quotes && !o.quotes->rows.empty() && o.quotes->rows.front().text.rfind("股票：", 0) == 0 &&
           ContainsPrefix(RowTexts(o.quotes), "最新价：");
}

// Matches the label in column 0 and returns the text of column 1, or "?" when the label is absent.
std::string SummaryValue(wxListCtrl* summary, const char* label) {
    for (int i = 0; i < summary->GetItemCount(); ++i) {
        if (summary->GetItemText(i, 0) == U(label)) return summary->GetItemText(i, 1).utf8_string();
    }
    return "?";
}

wxColour SummaryColour(wxListCtrl* summary, int row) { return summary->GetItemTextColour(row); }

using DetailDialogTest = DetailTest;

// Each case runs inside the dialog's modal loop. ShowMarketDetailDialog blocks until Escape closes
// the dialog, so the checks inside RunLater store what they see in locals, which are asserted
// after it returns.
TEST_F(DetailDialogTest, OpensForEachMarketKindWithItsRows) {
    struct Case {
        StockItem stock;
        std::vector<std::string> lines;         // lines that must be there
        std::vector<std::string> actions;       // the rows after the field lines
        bool indicators;                        // daily indicator rows arrive
    };
    const std::vector<Case> cases = {
        {Stock("浦发银行", "600000", "sh"), {"股票：浦发银行，代码600000"},
         {"查看公告", "查看新闻", "查看研报", "查看资金流向", "查看均线系统", "概念板块", "加入自选"}, true},
        {Stock("深证成指", "399001", "index"), {"股票：深证成指，代码399001"}, {"查看均线系统", "加入自选"}, false},
        {Stock("阿里巴巴", "09988", "hk"), {"股票：阿里巴巴，代码09988"}, {"概念板块", "加入自选"}, false},
        {Stock("苹果", "AAPL", "us"), {"股票：苹果，代码AAPL"}, {"加入自选"}, false},
        {Stock("沪深300ETF", "510300", "fund"), {"股票：沪深300ETF，代码510300"},
         {"查看公告", "查看新闻", "查看研报", "查看资金流向", "查看均线系统", "概念板块", "加入自选"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock.code);
        std::vector<std::string> lines;
        std::string latest;
        int direction = 0;
        wxColour latestColour, percentColour;
        std::string closedWith;
        RunLater([&] {
            Opened o = Find(frame);
            ASSERT_NE(o.dialog, nullptr);
            ASSERT_TRUE(o.quotes && o.summary && o.chart && o.working);
            // Replies arrive asynchronously from the test server, so the rows are polled for up to
            // 8 seconds.
            EXPECT_TRUE(PumpUntil([&] { return QuoteArrived(o); }, 8000)) << ::testing::PrintToString(RowTexts(o.quotes));
            if (c.indicators) {
                EXPECT_TRUE(PumpUntil([&] { return ContainsPrefix(RowTexts(o.quotes), "日线MACD参考："); }, 8000));
            }
            // Gives replies still in flight time to land after the condition held.
            PumpEvents(300);
            lines = RowTexts(o.quotes);
            latest = SummaryValue(o.summary, "最新");
            const std::string percent = SummaryValue(o.summary, "涨跌幅");
            const double value = std::atof(percent.c_str());
            // "-" means no direction; otherwise the sign of the percent decides, so "-1.50%" gives
            // -1.
            direction = percent == "-" ? 0 : (value > 0 ? 1 : (value < 0 ? -1 : 0));
            // Summary rows 1 and 2 are coloured by direction, while row 0 always uses the neutral
            // colour.
            latestColour = SummaryColour(o.summary, 1);
            percentColour = SummaryColour(o.summary, 2);
            EXPECT_EQ(SummaryColour(o.summary, 0), wxColour(58, 66, 76));
            SendKey(o.quotes, WXK_ESCAPE);
        });
        frame->ShowMarketDetailDialog(c.stock, false, nullptr);
        for (const std::string& line : c.lines) EXPECT_TRUE(Contains(lines, line)) << line;
        ASSERT_GE(lines.size(), c.actions.size());
        // The action rows must be exactly the last lines, in this order.
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(c.actions.size()), lines.end()), c.actions)
            << ::testing::PrintToString(lines);
        EXPECT_NE(latest, "-");
        // One colour for a rise, another for a fall, and the neutral one for no change.
        const wxColour expected = direction > 0 ? wxColour(215, 59, 71)
                                                : direction < 0 ? wxColour(33, 167, 115) : wxColour(58, 66, 76);
        EXPECT_EQ(latestColour, expected);
        EXPECT_EQ(percentColour, expected);
        // Escape closed the dialog, so no shown detail dialog remains.
        EXPECT_FALSE(FindDialog(frame, "行情详情"));
    }
}

TEST_F(DetailDialogTest, RefreshReloadsAndAFailedRefreshKeepsTheRows) {
    // The index quote answers once, then fails. (The handler outlives the test body: it owns its state.)
    auto calls = std::make_shared<std::atomic<int>>(0);
    const std::string fixtures = standin.fixturesDir();
    standin.Handle("api", "GET", "/api/stock/hsindex/real/time/399001", [calls, fixtures](const RecordedRequest& request) {
        // The first request gets the fixture reply and every later one a 500.
        if ((*calls)++ == 0) return StandinServer::FixtureReply(fixtures, "api", request);
        return ScriptedReply(500, "{}");
    });
    std::vector<std::string> before, after;
    std::string failureStatus;
    RunLater([&] {
        Opened o = Find(frame);
        ASSERT_NE(o.dialog, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return QuoteArrived(o); }, 8000));
        before = RowTexts(o.quotes);
        auto* refresh = FindChild<wxButton>(o.dialog, [](wxButton* b) { return b->GetLabel().StartsWith(U("刷新")); });
        ASSERT_NE(refresh, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, refresh->GetId());
        click.SetEventObject(refresh);
        refresh->ProcessWindowEvent(click);
        // Refresh must not pull the focus over to the button.
        EXPECT_EQ(wxWindow::FindFocus(), o.quotes) << "the focus stays on the quote list";
        // Kept so the failure message can be told apart from the status at the click.
        const std::string atClick = StatusText();
        // Done once the refresh request was made and the status has changed.
        EXPECT_TRUE(PumpUntil([&] { return calls->load() >= 2 && StatusText() != atClick; }, 8000));
        PumpEvents(300);
        after = RowTexts(o.quotes);
        failureStatus = StatusText();
        // Backspace also closes the dialog; otherwise ShowMarketDetailDialog would not return.
        SendKey(o.quotes, WXK_BACK);
    });
    frame->ShowMarketDetailDialog(Stock("深证成指", "399001", "index"), false, nullptr);
    EXPECT_GE(calls->load(), 2);
    // The failed refresh left the earlier rows untouched.
    EXPECT_EQ(after, before);
    EXPECT_FALSE(failureStatus.empty());
}

TEST_F(DetailDialogTest, FirstLoadFailureIsShown) {
    standin.Handle("api", "GET", "/api/stock/hsindex/real/time/399001",
                   [](const RecordedRequest&) { return ScriptedReply(404, "not here", "text/plain"); });
    std::vector<std::string> lines;
    RunLater([&] {
        Opened o = Find(frame);
        ASSERT_NE(o.dialog, nullptr);
        // The 404 shows up as a 暂无行情 line in the quote list.
        EXPECT_TRUE(PumpUntil([&] { return ContainsPrefix(RowTexts(o.quotes), "暂无行情："); }, 8000));
        lines = RowTexts(o.quotes);
        SendKey(o.quotes, WXK_ESCAPE);
    });
    frame->ShowMarketDetailDialog(Stock("深证成指", "399001", "index"), false, nullptr);
    EXPECT_TRUE(ContainsPrefix(lines, "暂无行情：")) << ::testing::PrintToString(lines);
}

TEST_F(DetailDialogTest, ChartPeriodsOverlaysKeysAndReadouts) {
    // Read when the dialog opens, so the chart starts on the daily period with sub-indicator 1.
    frame->detailChartPeriodSelection = 1;  // 日K
    frame->detailChartSubIndicatorSelection = 1;
    std::vector<std::string> statuses;
    std::string titleAfterSwitches, statusAfterSwitches;
    size_t monthBars = 0;
    RunLater([&] {
        Opened o = Find(frame);
        ASSERT_NE(o.dialog, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return !o.chart->chart.bars.empty(); }, 8000));
        EXPECT_EQ(o.chart->chart.title, "日K");
        EXPECT_EQ(o.chart->chart.subIndicator, 1);
        EXPECT_TRUE(o.chart->chart.drawData);
        const int32_t last = static_cast<int32_t>(o.chart->chart.bars.size()) - 1;
        // The selection starts on the newest bar.
        EXPECT_EQ(o.chart->chart.selectedBar, last);
        // Every overlay choice paints.
        auto* period = FindNamed<wxChoice>(o.dialog, "周期");
        auto* mainChoice = FindNamed<wxChoice>(o.dialog, "主图");
        auto* subChoice = FindNamed<wxChoice>(o.dialog, "副图");
        ASSERT_TRUE(period && mainChoice && subChoice);
        auto choose = [](wxChoice* choice, int index) {
            choice->SetSelection(index);
            wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
            event.SetEventObject(choice);
            event.SetInt(index);
            choice->ProcessWindowEvent(event);
        };
        // Two main overlays times five sub-indicators, with Update forcing a paint for each pair.
        for (int main = 0; main < 2; ++main) {
            choose(mainChoice, main);
            for (int sub = 0; sub < 5; ++sub) {
                choose(subChoice, sub);
                o.chart->Update();
                EXPECT_EQ(o.chart->chart.mainIndicator, main);
                EXPECT_EQ(o.chart->chart.subIndicator, sub);
            }
        }
        EXPECT_GT(o.chart->plotRect().w, 0);
        // Keys move the selection; the readout reaches the status line; Space speaks it.
        o.chart->SetFocus();
        // A known status before the key makes the change to the readout visible.
        frame->ShowStatusMessage(U("就绪"));
        // Left moves one bar back and puts the short readout on the status line.
        SendKey(o.chart, WXK_LEFT);
        EXPECT_EQ(o.chart->chart.selectedBar, last - 1);
        statuses.push_back(StatusText());
        EXPECT_EQ(StatusText(), DescribeSelectedBarBrief(o.chart->chart));
        SendKey(o.chart, WXK_RIGHT);
        // From last-1, the first Right reaches the last bar and the second cannot go further.
        SendKey(o.chart, WXK_RIGHT);  // the last bar: nothing moves
        EXPECT_EQ(o.chart->chart.selectedBar, last);
        // Space puts the full readout on the status line, and the spoken line checked after the
        // dialog closes is expected to come from it.
        SendKey(o.chart, WXK_SPACE);
        EXPECT_EQ(StatusText(), DescribeSelectedBar(o.chart->chart));
        // A click selects the bar under the pointer.
        const ChartRect plot = o.chart->plotRect();
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        // The click lands just inside the plot's left edge but below the plot, and still selects
        // by its x position: the first bar.
        click.SetPosition(wxPoint(plot.x + 1, plot.y + plot.h + 20));
        click.SetEventObject(o.chart);
        o.chart->ProcessWindowEvent(click);
        EXPECT_EQ(o.chart->chart.selectedBar, 0);

        // Minute chart: the full readout on the status line.
        choose(period, 0);
        ASSERT_TRUE(PumpUntil([&] { return o.chart->chart.minute && !o.chart->chart.bars.empty(); }, 8000));
        SendKey(o.chart, WXK_RIGHT);
        EXPECT_EQ(StatusText(), DescribeSelectedBar(o.chart->chart));
        // On the minute chart, Right shows the full readout on the status line, while the brief
        // form is only this fixed text.
        EXPECT_EQ(DescribeSelectedBarBrief(o.chart->chart), "分时点已定位");
        o.chart->Update();
        SavePicture(o.dialog, "detail_dialog_minute.png");

        // Two quick switches: the week answer is held back, the month answer wins.
        auto held = std::make_shared<std::atomic<int>>(0);
        const std::string fixtures = standin.fixturesDir();
        standin.Handle("tencent_kline", "GET", "/appstock/app/fqkline/get", [held, fixtures](const RecordedRequest& request) {
            ScriptedReply reply = StandinServer::FixtureReply(fixtures, "tencent_kline", request);
            if ((*held)++ == 0) reply.Delay(std::chrono::milliseconds(1500));
            return reply;
        });
        choose(period, 2);
        choose(period, 3);
        // Waits for the month chart to finish loading.
        PumpUntil([&] { return !o.chart->chart.bars.empty() && o.chart->chart.title == "月K" &&
                               o.chart->chart.status != "图表加载中..."; }, 8000);
        // Longer than the 1.5 s delay, so the late week reply has arrived by now and must not
        // replace the month bars.
        PumpEvents(2000);  // the week answer arrives now and is dropped
        titleAfterSwitches = o.chart->chart.title;
        statusAfterSwitches = o.chart->chart.status;
        monthBars = o.chart->chart.bars.size();

        // Back to the daily period, so the preference checked at the end is 1.
        choose(period, 1);
        PumpUntil([&] { return o.chart->chart.status == "日K已加载，左右键浏览"; }, 8000);
        // The picture shows the default overlays: moving averages over volume columns.
        choose(mainChoice, 0);
        choose(subChoice, 0);
        o.chart->Update();
        SavePicture(o.dialog, "detail_dialog_daily.png");
        // Escape on the chart closes the dialog.
        SendKey(o.chart, WXK_ESCAPE);
    });
    frame->ShowMarketDetailDialog(Stock("浦发银行", "600000", "sh"), false, nullptr);
    EXPECT_EQ(titleAfterSwitches, "月K");
    EXPECT_EQ(statusAfterSwitches, "月K已加载，左右键浏览");
    EXPECT_EQ(monthBars, 3u);  // January to March 2024
    const auto spoken = SpokenLines();
    ASSERT_FALSE(spoken.empty());
    // The last spoken line is the daily readout from Space, for the bar dated 2024-03-25.
    EXPECT_NE(spoken.back().find("日K 2024-03-25"), std::string::npos) << spoken.back();
    EXPECT_EQ(frame->detailChartPeriodSelection, 1);
    std::string prefs;
    // The period choice is found in ui_prefs.ini once the dialog has closed.
    std::ifstream in(DataFile("ui_prefs.ini"));
    prefs.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(prefs.find("detail_chart_period_selection=1"), std::string::npos) << prefs;
}

TEST_F(DetailDialogTest, ChartStatusChangesAreReadOutWhileTheKeyboardIsInTheDialog) {
    frame->detailChartPeriodSelection = 1;  // 日K
    // With this kline endpoint answering 500, the daily chart still loads here while the minute
    // chart fails.
    standin.Handle("sina_quote", "GET", "/cn/api/json_v2.php/CN_MarketData.getKLineData",
                   [](const RecordedRequest&) { return ScriptedReply(500, "down", "text/plain"); });
    // Records the accessibility announcements made while the dialog runs.
    AnnouncementRecorder recorder;
    std::vector<std::string> chartAnnouncements;
    RunLater([&] {
        Opened o = Find(frame);
        ASSERT_NE(o.dialog, nullptr);
        // The focus is on the quote list, not the chart, and the chart's status must still be
        // announced.
        o.quotes->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return o.chart->chart.status == "日K已加载，左右键浏览"; }, 8000));
        // The status label is found by its current text.
        auto* status = FindChild<wxStaticText>(
            o.dialog, [](wxStaticText* t) { return t->GetLabel() == U("日K已加载，左右键浏览"); });
        ASSERT_NE(status, nullptr);
        // The daily chart's announcements are dropped, so only the minute chart's are compared.
        recorder.announced.clear();
        // The minute chart fails: the chart passes its keys on, only the status says why.
        auto* period = FindNamed<wxChoice>(o.dialog, "周期");
        ASSERT_NE(period, nullptr);
        period->SetSelection(0);
        wxCommandEvent event(wxEVT_CHOICE, period->GetId());
        event.SetEventObject(period);
        event.SetInt(0);
        period->ProcessWindowEvent(event);
        EXPECT_TRUE(PumpUntil([&] { return o.chart->chart.status == "分时图获取失败"; }, 8000));
        // Only announcements from the status label count.
        for (const auto& [source, text] : recorder.announced)
            if (source == status) chartAnnouncements.push_back(text);
        SendKey(o.quotes, WXK_ESCAPE);
    });
    frame->ShowMarketDetailDialog(Stock("浦发银行", "600000", "sh"), false, nullptr);
    // Expects the loading notice, then the failure, and nothing else.
    EXPECT_EQ(chartAnnouncements, (std::vector<std::string>{"图表加载中...", "分时图获取失败"}));
}

TEST_F(DetailDialogTest, ClosingWhileTheServerDelaysDropsTheReply) {
    // Counted in a shared_ptr because the handler outlives the test body.
    auto served = std::make_shared<std::atomic<int>>(0);
    const std::string fixtures = standin.fixturesDir();
    standin.Handle("api", "GET", "/api/stock/hsindex/real/time/399001", [served, fixtures](const RecordedRequest& request) {
        ScriptedReply reply = StandinServer::FixtureReply(fixtures, "api", request);
        // Each reply is held for 800 ms, so the dialog closes before the reply arrives.
        reply.Delay(std::chrono::milliseconds(800));
        ++*served;
        return reply;
    });
    RunLater([&] {
        Opened o = Find(frame);
        ASSERT_NE(o.dialog, nullptr);
        // Escape is sent once the request has reached the server, so its reply is still pending.
        ASSERT_TRUE(PumpUntil([&] { return served->load() > 0; }, 5000));
        SendKey(o.quotes, WXK_ESCAPE);
    });
    frame->ShowMarketDetailDialog(Stock("深证成指", "399001", "index"), false, nullptr);
    const std::string atClose = StatusText();
    // The delayed reply arrives now, and no fallback request follows for a closed dialog.
    PumpEvents(4500);
    // A single request means the closed dialog sent no follow-up when its reply came in.
    EXPECT_EQ(served->load(), 1);
    // Only the shell's own server-status notices may show up meanwhile.
    if (StatusText() != atClose) {
        EXPECT_EQ(StatusText().rfind("服务器", 0), 0u) << StatusText();
    }
    EXPECT_EQ(FindDialog(frame, "行情详情"), nullptr);
}

TEST_F(DetailDialogTest, AccessibleNamesAndSummaryFocus) {
    std::vector<std::string> unnamed;
    bool focusMoved = false;
    RunLater([&] {
        Opened o = Find(frame);
        ASSERT_NE(o.dialog, nullptr);
        // The summary, the quote list and the chart each carry a name a screen reader can use.
        for (wxWindow* w : std::vector<wxWindow*>{o.summary, o.quotes, o.chart}) EXPECT_FALSE(w->GetName().empty());
        EXPECT_EQ(o.chart->GetName(), U("行情图表"));
        for (const char* name : {"周期", "主图", "副图", "复权"}) EXPECT_NE(FindNamed<wxChoice>(o.dialog, name), nullptr) << name;
        // A key in the summary list sends the focus to the quote list.
        o.summary->SetFocus();
        // Down in the summary hands the focus on to the quote list.
        SendKey(o.summary, WXK_DOWN);
        focusMoved = wxWindow::FindFocus() == o.quotes;
        SendKey(o.quotes, WXK_ESCAPE);
    });
    frame->ShowMarketDetailDialog(Stock("浦发银行", "600000", "sh"), false, nullptr);
    EXPECT_TRUE(focusMoved);
}

}  // namespace

// The action rows open the views they name, each over the detail dialog, and the quote list has the
// focus again once the view is closed.
namespace {

using detail_test::DetailTest;
using DetailActionTest = DetailTest;

TEST_F(DetailActionTest, ActionRowsOpenTheirViews) {
    struct Case {
        const char* row;
        const char* title;  // the view that opens over the detail dialog
    };
    const Case cases[] = {
        {"查看公告", "公告"},
        {"查看新闻", "新闻"},
        {"查看研报", "研报"},
        {"查看均线系统", "历史分时指标"},
        {"查看资金流向", "资金流向"},
        {"概念板块", "概念板块"},
    };
    std::vector<std::string> opened;
    std::vector<bool> refocused;
    std::vector<std::string> statuses;
    RunLater([&] {
        Opened o = Find(frame);
        ASSERT_NE(o.dialog, nullptr);
        // The action rows appear together with the quote rows.
        ASSERT_TRUE(PumpUntil([&] { return QuoteArrived(o) && Contains(RowTexts(o.quotes), "查看公告"); }, 8000));
        for (const Case& c : cases) {
            const std::vector<std::string> rows = RowTexts(o.quotes);
            const auto at = std::find(rows.begin(), rows.end(), c.row);
            ASSERT_NE(at, rows.end()) << c.row;
            // Selects the row by its index in the quote list before Enter is pressed.
            o.quotes->SetSelection(static_cast<int>(at - rows.begin()));
            o.quotes->SetFocus();
            // The view runs its own modal loop; it is looked for and ended from inside that loop.
            RunLater([&, c] {
                wxDialog* view = nullptr;
                PumpUntil([&] { return (view = FindDialog(frame, c.title)) != nullptr; }, 5000);
                // A missing view is recorded under its row name, so the comparison below shows
                // which one failed.
                opened.push_back(view ? c.title : std::string("nothing for ") + c.row);
                if (view) {
                    PumpEvents(300);
                    // Ending the view returns control to the Enter handling below.
                    view->EndModal(wxID_CANCEL);
                }
            }, 100);
            wxKeyEvent enter(wxEVT_KEY_DOWN);
            enter.m_keyCode = WXK_RETURN;
            enter.SetEventObject(o.quotes);
            o.quotes->ProcessWindowEvent(enter);
            PumpEvents(100);
            // Once the view is gone, the quote list must have the focus again.
            refocused.push_back(wxWindow::FindFocus() == o.quotes);
            statuses.push_back(StatusText());
        }
        SendKey(o.quotes, WXK_ESCAPE);
    });
    frame->ShowMarketDetailDialog(Stock("浦发银行", "600000", "sh"), false, nullptr);
    ASSERT_EQ(opened.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(opened[i], cases[i].title);
        EXPECT_TRUE(refocused[i]) << cases[i].row;
        // No row may report that its function is unavailable.
        EXPECT_EQ(statuses[i].find("功能尚未接入"), std::string::npos) << statuses[i];
    }
}

}  // namespace

// 加入自选 on the detail dialog: the watch row reads "检查自选状态..." while the add runs, so a second
// Enter asks for the membership again instead of sending a second add.
namespace {

using detail_test::DetailTest;
using DetailWatchActionTest = DetailTest;

TEST_F(DetailWatchActionTest, TheWatchRowChecksWhileTheAddRunsAndASecondEnterSendsNoSecondAdd) {
    // The add is sent as a logged-in user.
    LogIn();
    // Counts the POST requests to the watch list items endpoint, which are the add requests.
    auto addRequests = [&] {
        size_t n = 0;
        for (const RecordedRequest& r : standin.Server("api").RequestsTo("/api/v1/watchlist/items")) {
            if (r.method == "POST") ++n;
        }
        return n;
    };
    // Taken before the dialog opens, so only its own adds are compared.
    const size_t addsBefore = addRequests();
    std::vector<std::string> rowsWhileAdding;
    std::string selectedWhileAdding;
    RunLater([&] {
        Opened o = Find(frame);
        ASSERT_NE(o.dialog, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return QuoteArrived(o) && Contains(RowTexts(o.quotes), "加入自选"); }, 8000))
            << StatusText();
        const std::vector<std::string> rows = RowTexts(o.quotes);
        o.quotes->SetSelection(static_cast<int>(std::find(rows.begin(), rows.end(), "加入自选") - rows.begin()));
        o.quotes->SetFocus();
        auto enter = [&] {
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = WXK_RETURN;
            key.SetEventObject(o.quotes);
            o.quotes->ProcessWindowEvent(key);
        };
        // Both Enters come before the reply can be handled: nothing runs between them.
        enter();
        // Captured right after the first Enter, before any reply can be handled.
        rowsWhileAdding = RowTexts(o.quotes);
        // The selection stays on the watch row, which now reads 检查自选状态....
        selectedWhileAdding = o.quotes->GetRowText(static_cast<unsigned>(o.quotes->GetSelection()));
        // This second Enter hits the checking row, so it asks for the membership instead of adding
        // again.
        enter();
        // A successful add ends the dialog.
        if (!PumpUntil([&] { return !FindDialog(frame, "行情详情"); }, 8000)) SendKey(o.quotes, WXK_ESCAPE);
    });
    bool changed = false;
    // changed is written through its pointer, and the add is expected to set it.
    frame->ShowMarketDetailDialog(Stock("中国平安", "601318", "sh"), false, &changed);
    EXPECT_TRUE(Contains(rowsWhileAdding, "检查自选状态...")) << ::testing::PrintToString(rowsWhileAdding);
    EXPECT_FALSE(Contains(rowsWhileAdding, "加入自选"));
    EXPECT_EQ(selectedWhileAdding, "检查自选状态...");
    EXPECT_TRUE(changed) << "the add went through and ended the dialog";
    PumpEvents(300);
    // Exactly one add reached the server.
    EXPECT_EQ(addRequests(), addsBefore + 1);
}

}  // namespace
