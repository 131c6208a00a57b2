// The screener against the stand-in: the pool from two screening passes, the scan one batch at a time,
// the results view's groups and filters; and the single-stock signal's input and result dialogs.
#include <wx/listbox.h>
#include <wx/stattext.h>

#include <atomic>

#include "analysis_fixture.h"

namespace {

// Both dialogs under test put the hit list first and the detail rows second, so callers index the
// result as [0] and [1] and depend on ChildrenOf keeping the window order.
std::vector<wxListBox*> Lists(wxDialog* dialog) { return ChildrenOf<wxListBox>(dialog); }

// Entries are converted to UTF-8 so they compare directly with the std::string literals, including
// the Chinese ones.
std::vector<std::string> Lines(wxListBox* list) {
    std::vector<std::string> lines;
    for (unsigned i = 0; i < list->GetCount(); ++i) lines.push_back(Utf8(list->GetString(i)));
    return lines;
}

std::string HitLabel(wxDialog* dialog) {
    for (wxStaticText* text : ChildrenOf<wxStaticText>(dialog)) {
        const std::string label = Utf8(text->GetLabel());
        // rfind with position 0 can only match at the start, so this is a prefix test; the first
        // static text starting with "命中:" wins.
        if (label.rfind("命中:", 0) == 0) return label;
    }
    // A readable sentinel makes a missing label show up in the failure message instead of an empty
    // string.
    return "<none>";
}

class ScreenerTest : public AnalysisTest {
protected:
    // Every expectation here reads the requests the fixture's "api" server recorded, in the order
    // they arrived.
    std::vector<RecordedRequest> RequestsTo(const char* path) { return standin.Server("api").RequestsTo(path); }
};

TEST_F(ScreenerTest, DefaultRunBuildsThePoolScansAndGroupsTheHits) {
    wxDialog* dialog = nullptr;
    // Each step pairs a condition, polled while a modal dialog runs, with the action taken once it
    // holds; the condition stores the dialog so the action can use it.
    ModalScript script({
        {"results",
         [&] {
             dialog = FindDialog("批量信号结果");
             return dialog != nullptr;
         },
         [&] {
             // Two passes of two markets each, A-share first; the second with the stricter conditions.
             const auto screens = RequestsTo("/api/v2/stock/screen");
             // Four requests: two passes times two markets.
             ASSERT_EQ(screens.size(), 4u);
             // Both markets in each pass (their replies may arrive in either order).
             for (size_t pass = 0; pass < 4; pass += 2) {
                 const std::string both = screens[pass].body + screens[pass + 1].body;
                 EXPECT_NE(both.find("\"market\":\"a\""), std::string::npos);
                 EXPECT_NE(both.find("\"market\":\"hk\""), std::string::npos);
             }
             // Only the first recorded request of each pass is checked for its figure: 100000000
             // in the primary pass, 300000000 in the second.
             EXPECT_NE(screens[0].body.find("100000000"), std::string::npos);
             EXPECT_NE(screens[2].body.find("300000000"), std::string::npos);
             const auto batches = RequestsTo("/api/v2/stock/signal/batch");
             // The default pool goes out as a single batch request.
             ASSERT_EQ(batches.size(), 1u);
             // No request of the run, screening or batch, may carry an Authorization header.
             for (const auto& request : screens) EXPECT_FALSE(request.HasHeader("Authorization"));
             EXPECT_FALSE(batches[0].HasHeader("Authorization"));
             EXPECT_NE(batches[0].body.find("600519"), std::string::npos);
             EXPECT_NE(batches[0].body.find("medium"), std::string::npos);

             auto lists = Lists(dialog);
             ASSERT_EQ(lists.size(), 2u);
             // Six hits under the default "信号" filter of "1"; the first is selected and is 600519,
             // whose detail rows fill the second list.
             EXPECT_EQ(lists[0]->GetCount(), 6u);
             EXPECT_EQ(HitLabel(dialog), "命中:6");
             EXPECT_EQ(lists[0]->GetSelection(), 0);
             EXPECT_NE(Lines(lists[0])[0].find("600519"), std::string::npos);
             EXPECT_GE(lists[1]->GetCount(), 2u);
             EXPECT_EQ(Utf8(ChildNamed<wxChoice>(dialog, "信号")->GetStringSelection()), "1");
             // An empty joined string means no accessibility problem was found.
             EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
             EXPECT_TRUE(SaveScreenshot(dialog, "batch_signal_results_dialog"));

             ChildNamed<wxChoice>(dialog, "显示条数")->SetSelection(1);  // 前3只
             // Nothing changes before 确定.
             EXPECT_EQ(lists[0]->GetCount(), 6u);
             Click(ButtonLabelled(dialog, "确定"));
             // After 确定 both the list and the hit label drop to three.
             EXPECT_EQ(lists[0]->GetCount(), 3u);
             EXPECT_EQ(HitLabel(dialog), "命中:3");
             // Another stock's rows on selection.
             const std::vector<std::string> first = Lines(lists[1]);
             // SetSelection does not send wxEVT_LISTBOX in wxWidgets, so the test builds the event
             // itself, with the index in SetInt, and hands it to the list so the dialog's handler
             // runs.
             lists[0]->SetSelection(2);
             wxCommandEvent select(wxEVT_LISTBOX, lists[0]->GetId());
             select.SetEventObject(lists[0]);
             select.SetInt(2);
             lists[0]->ProcessWindowEvent(select);
             EXPECT_NE(Lines(lists[1]), first);
             // The third of the three kept hits is 600000, so its rows replace the first stock's.
             EXPECT_NE(Lines(lists[1])[0].find("600000"), std::string::npos);
             // Escape ends the modal dialog, which lets the script finish and the scan report
             // completion.
             PressKey(dialog, WXK_ESCAPE);
         }},
    });
    // The status text is already set when the call returns, so it is read before any event is
    // pumped.
    frame->StartCandidateScreening();
    EXPECT_NE(StatusText().find("按默认条件拉取候选池..."), std::string::npos);
    // Pumps events until the script either completes or records a failure; false means the limit
    // ran out first.
    ASSERT_TRUE(PumpUntil([&] { return script.Finished() || !script.failure().empty(); }, 20000));
    EXPECT_TRUE(script.Finished()) << script.failure();
    // The completion status is only checked after the results dialog has been closed.
    EXPECT_NE(StatusText().find("批量信号扫描完成(默认参数)"), std::string::npos) << StatusText();
}

TEST_F(ScreenerTest, OneBatchInFlightAndTheStatusKeepsScanning) {
    // The counters are changed on the server's handler thread and read here, hence atomics.
    std::atomic<int> inFlight{0}, maxInFlight{0}, served{0};
    const std::string fixtures = standin.fixturesDir();
    standin.Handle("api", "POST", "/api/v2/stock/signal/batch", [&](const RecordedRequest& request) {
        const int now = ++inFlight;
        int seen = maxInFlight.load();
        // Raises maxInFlight to now unless it already holds at least that much; on failure
        // compare_exchange_weak reloads seen, so the loop re-tests against the latest value and
        // also survives spurious failures.
        while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {
        }
        // The 150 ms hold keeps each request open long enough that a second batch sent before the
        // first reply would push inFlight to 2.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ScriptedReply reply = StandinServer::FixtureReply(fixtures, "api", request);
        // inFlight drops before served rises, so once served reaches 3 no request is still counted
        // as open.
        --inFlight;
        ++served;
        return reply;
    });
    ScreenerScanSettings settings;
    // Eight codes in batches of three make batches of 3, 3 and 2, hence three requests.
    settings.batchSize = 3;
    std::vector<std::string> statuses;
    wxDialog* dialog = nullptr;
    ModalScript script({
        {"results",
         [&] {
             dialog = FindDialog("批量信号结果");
             return dialog != nullptr;
         },
         [&] {
             EXPECT_EQ(Lists(dialog)[0]->GetCount(), 18u);  // three replies of six stocks
             Click(ButtonLabelled(dialog, "关闭"));
         }},
    });
    frame->ScanCandidatePool(settings, {"600519", "000001", "600000", "300750", "601318", "000858", "600036", "002594"});
    // While the batches run, the status line keeps saying so.
    for (int i = 0; i < 200 && served.load() < 3 && script.failure().empty(); ++i) {
        PumpEvents(20);
        if (served.load() < 3 && FindDialog("批量信号结果") == nullptr) statuses.push_back(StatusText());
    }
    ASSERT_TRUE(PumpUntil([&] { return script.Finished() || !script.failure().empty(); }, 20000));
    EXPECT_TRUE(script.Finished()) << script.failure();
    // Exactly three batches were served and never two at once, so each batch waits for the
    // previous reply.
    EXPECT_EQ(served.load(), 3);
    EXPECT_EQ(maxInFlight.load(), 1);
    ASSERT_FALSE(statuses.empty());
    for (const std::string& status : statuses) EXPECT_NE(status.find("扫描中..."), std::string::npos) << status;
    const auto batches = standin.Server("api").RequestsTo("/api/v2/stock/signal/batch");
    ASSERT_EQ(batches.size(), 3u);
    // Sorted bytewise the pool is 000001, 000858, 002594 | 300750, 600000, 600036 | 600519,
    // 601318, so 600519 lands in the third batch although it was passed first.
    EXPECT_NE(batches[2].body.find("600519"), std::string::npos);  // the pool in byte order: 600519 last
}

// A run that ends without the results view says why on the status line and as the main list's rows,
// through the navigation's list views (the entry 量化选股 is the current category, as when it is chosen).
TEST_F(ScreenerTest, RunsWithoutResultsFillTheMainList) {
    // With this category current, ActiveContentList is the list the run writes its messages into.
    frame->currentCategory = U("量化选股");
    auto mainRows = [&] {
        std::vector<std::string> rows;
        // Rebuilt on every call so each comparison sees the list's current rows.
        for (const WatchListRow& row : frame->ActiveContentList()->rows) rows.push_back(row.text);
        return rows;
    };

    // Codes that are blank or whitespace leave an empty pool; the run ends at once, with no
    // pumping and no batch request.
    frame->ScanCandidatePool(ScreenerScanSettings{}, {"  ", ""});
    EXPECT_NE(StatusText().find("候选股票池为空"), std::string::npos);
    EXPECT_EQ(mainRows(), std::vector<std::string>{"候选股票池为空"});
    EXPECT_TRUE(standin.Server("api").RequestsTo("/api/v2/stock/signal/batch").empty());

    // No hit: the message, then the count and summary lines as text rows. A block below the minimum
    // strength is counted but no hit; a reply without blocks counts none.
    const struct {
        const char* reply;
        std::vector<std::string> rows;
    } noHits[] = {
        {R"({"code":0,"data":{"list":[]}})", {"候选池数量:1", "筛选条件: 信号强度>=1 命中:0/0"}},
        {R"({"code":0,"data":{"list":[{"symbol":"600519","result":{"symbol":"600519","name":"贵州茅台",)"
         R"("signal":"hold","strength":0.5}}]}})",
         {"候选池数量:1", "筛选条件: 信号强度>=1 命中:0/1"}},
    };
    for (const auto& c : noHits) {
        const std::string reply = c.reply;
        // The reply string is captured by value because the handler outlives this loop iteration.
        standin.Handle("api", "POST", "/api/v2/stock/signal/batch",
                       [reply](const RecordedRequest&) { return ScriptedReply(200, reply); });
        frame->ScanCandidatePool(ScreenerScanSettings{}, {"600519"});
        // The first case's empty list yields 0/0; the second's single hold block, at strength 0.5,
        // is below the minimum of 1 and counts as 0/1.
        ASSERT_TRUE(PumpUntil([&] { return mainRows() == c.rows; }, 10000))
            << ::testing::PrintToString(mainRows());
        EXPECT_NE(StatusText().find("当前筛选条件下无匹配信号"), std::string::npos) << StatusText();
        // Even the message rows get the first row selected.
        EXPECT_EQ(frame->ActiveContentList()->GetSelection(), 0);
        EXPECT_EQ(FindDialog("批量信号结果"), nullptr);
    }

    standin.Handle("api", "POST", "/api/v2/stock/signal/batch",
                   [](const RecordedRequest&) { return ScriptedReply(500, R"({"code":500})"); });
    frame->ScanCandidatePool(ScreenerScanSettings{}, {"600519"});
    // A 500 reply on the first batch ends the run with the batch number in both the status and the
    // one main-list row.
    ASSERT_TRUE(PumpUntil([&] { return StatusText().find("批量信号失败(批次1): ") != std::string::npos; }, 10000))
        << StatusText();
    ASSERT_EQ(mainRows().size(), 1u);
    EXPECT_EQ(mainRows()[0].rfind("批量信号失败(批次1): ", 0), 0u) << mainRows()[0];

    // A failed primary pass ends the run the same way, once.
    standin.Handle("api", "POST", "/api/v2/stock/screen",
                   [](const RecordedRequest&) { return ScriptedReply(500, R"({"code":500})"); });
    frame->StartCandidateScreening();
    ASSERT_TRUE(PumpUntil([&] { return StatusText().find("拉取候选池失败: ") != std::string::npos; }, 10000))
        << StatusText();
    // Both markets' screening requests fail; the extra pumping gives the second failure time to
    // arrive, and the list still holding one row shows the run ended only once.
    PumpEvents(300);
    ASSERT_EQ(mainRows().size(), 1u);
    EXPECT_EQ(mainRows()[0].rfind("拉取候选池失败: ", 0), 0u) << mainRows()[0];
    // The two requests are the primary pass's two markets; no second pass follows a failed one.
    EXPECT_EQ(standin.Server("api").RequestsTo("/api/v2/stock/screen").size(), 2u);
}

TEST_F(ScreenerTest, SingleStockSignal) {
    wxDialog* result = nullptr;
    // The steps run in order: the input dialog first, then the result dialog once it shows a line
    // other than "拉取中...".
    ModalScript script({
        {"input prefilled from the stock",
         [&] { return FindDialog("亮化选股单股信号") != nullptr; },
         [&] {
             wxDialog* input = FindDialog("亮化选股单股信号");
             // The code and the market "A股" are filled in from the stock passed in, whose market
             // field is "sz".
             EXPECT_EQ(Utf8(ChildNamed<wxTextCtrl>(input, "股票代码")->GetValue()), "300628");
             EXPECT_EQ(Utf8(ChildNamed<wxChoice>(input, "市场")->GetStringSelection()), "A股");
             EXPECT_EQ(JoinProblems(FindAccessibilityProblems(input)), "");
             EXPECT_TRUE(SaveScreenshot(input, "quant_signal_input_dialog"));
             // Index 2 of "风险等级" is sent as risk=high, and the second text control's " 5 " arrives
             // trimmed as stop_loss_pct=5; ChangeValue sets the text without a text-change event.
             ChildNamed<wxChoice>(input, "风险等级")->SetSelection(2);
             ChildrenOf<wxTextCtrl>(input).at(1)->ChangeValue(" 5 ");
             input->EndModal(wxID_OK);
         }},
        {"result lines",
         [&] {
             result = FindDialog("量化选股单股信号结果");
             // The first line is "拉取中..." until the reply arrives, so the step waits for the real
             // lines.
             return result && Lines(Lists(result)[0])[0] != "拉取中...";
         },
         [&] {
             const auto lines = Lines(Lists(result)[0]);
             EXPECT_GE(lines.size(), 2u);
             EXPECT_EQ(Lists(result)[0]->GetSelection(), 0);
             // back() takes the latest /api/v2/stock/signal request, the one this dialog sent.
             const RecordedRequest request = standin.Server("api").RequestsTo("/api/v2/stock/signal").back();
             EXPECT_EQ(request.Param("symbol"), "300628");
             EXPECT_EQ(request.Param("market"), "a");
             EXPECT_EQ(request.Param("risk"), "high");
             EXPECT_EQ(request.Param("stop_loss_pct"), "5");
             EXPECT_EQ(JoinProblems(FindAccessibilityProblems(result)), "");
             EXPECT_TRUE(SaveScreenshot(result, "quant_signal_result_dialog"));
             PressKey(result, WXK_ESCAPE);
         }},
    });
    StockItem stock = MakeStock("", "300628", "sz");
    // ShowQuantSignalDialog returns only after its modal dialogs have closed, so the script is
    // checked right after the call.
    frame->ShowQuantSignalDialog(&stock);
    EXPECT_TRUE(script.Finished()) << script.failure();
    // The status line keeps "拉取中..." after the result dialog closes.
    EXPECT_NE(StatusText().find("拉取中..."), std::string::npos);

    ModalScript invalid({
        {"bad code",
         [&] { return FindDialog("亮化选股单股信号") != nullptr; },
         [&] {
             wxDialog* input = FindDialog("亮化选股单股信号");
             EXPECT_EQ(Utf8(ChildNamed<wxTextCtrl>(input, "股票代码")->GetValue()), "00700");
             EXPECT_EQ(Utf8(ChildNamed<wxChoice>(input, "市场")->GetStringSelection()), "港股");
             // "60a000" holds a letter, so it fits neither the five-digit nor the six-digit form;
             // the message goes to the status line and becomes the main list's only row.
             ChildNamed<wxTextCtrl>(input, "股票代码")->ChangeValue("60a000");
             input->EndModal(wxID_OK);
         }},
    });
    StockItem hk = MakeStock("腾讯控股", "00700", "hk");
    frame->ShowQuantSignalDialog(&hk);
    EXPECT_TRUE(invalid.Finished()) << invalid.failure();
    EXPECT_NE(StatusText().find("股票代码格式无效，请输入5位港股或6位A股代码"), std::string::npos);
    ASSERT_EQ(frame->ActiveContentList()->rows.size(), 1u);
    EXPECT_EQ(frame->ActiveContentList()->rows[0].text, "股票代码格式无效，请输入5位港股或6位A股代码");
}

TEST_F(ScreenerTest, ClosedSignalDialogReceivesNothing) {
    std::atomic<int> served{0};
    const std::string fixtures = standin.fixturesDir();
    standin.Handle("api", "GET", "/api/v2/stock/signal", [&](const RecordedRequest& request) {
        // The 600 ms delay lets the result dialog be closed while its request is still open.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        ++served;
        return StandinServer::FixtureReply(fixtures, "api", request);
    });
    // wxWeakRef resets to null when the dialog is destroyed, which is checked below.
    wxWeakRef<wxDialog> result;
    ModalScript script({
        {"input", [&] { return FindDialog("亮化选股单股信号") != nullptr; },
         [&] { FindDialog("亮化选股单股信号")->EndModal(wxID_OK); }},
        {"result waiting", [&] { return FindDialog("量化选股单股信号结果") != nullptr; },
         [&] {
             result = FindDialog("量化选股单股信号结果");
             // Only the placeholder line shows, since the reply is still delayed.
             EXPECT_EQ(Lines(Lists(result.get())[0]), std::vector<std::string>{"拉取中..."});
             PressKey(result.get(), WXK_ESCAPE);
         }},
    });
    // With no stock the input dialog still opens and is accepted as it stands.
    frame->ShowQuantSignalDialog(nullptr);
    ASSERT_TRUE(script.Finished()) << script.failure();
    const std::string status = StatusText();
    // Waits until the server has answered the request that the closed dialog made.
    ASSERT_TRUE(PumpUntil([&] { return served.load() == 1; }, 5000));
    // Extra pumping gives the late reply time to be delivered; neither the destroyed dialog nor
    // the status line may change.
    PumpEvents(500);
    EXPECT_FALSE(result);
    EXPECT_EQ(StatusText(), status);
}

}  // namespace
