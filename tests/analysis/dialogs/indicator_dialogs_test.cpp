// The indicator views against the stand-in service: the overview refetches on every choice and uses the
// defaults the settings view saved; the pattern and signal views copy to the clipboard and export CSV.
#include <wx/clipbrd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "analysis_fixture.h"
#include "app/watch_rows_fixture.h"

namespace {

// Returns nullptr when there is no list. ValueOf then gives "<missing>" and HasKey false, so a
// step polling an unbuilt dialog just waits.
wxDataViewListCtrl* ResultList(wxDialog* dialog) {
    auto lists = ChildrenOf<wxDataViewListCtrl>(dialog);
    return lists.empty() ? nullptr : lists.front();
}

// Depth-first order, which the tests index by position. In both overview and settings, 0 is
// period, 1 adjustment and 2 sample count; in the overview, 3 is the indicator category.
std::vector<wxChoice*> Choices(wxDialog* dialog) { return ChildrenOf<wxChoice>(dialog); }

class IndicatorDialogTest : public AnalysisTest {};

// Runs the same script for an A-share and an index, each selected in the watch list before the
// overview opens.
TEST_F(IndicatorDialogTest, OverviewLoadsAShareAndIndexAndRefetchesOnEveryChoice) {
    for (const StockItem& stock : {MakeStock("浦发银行", "600000", "sh"), MakeStock("沪深300", "000300.SH", "index")}) {
        SCOPED_TRACE(stock.code);
        SelectWatchStock(stock);
        wxDialog* dialog = nullptr;
        // Set in the first step, just before a choice changes, so the next step can show that the
        // change sent a request.
        size_t requestsBefore = 0;
        ModalScript script({
            {"trend rows",
             [&] {
                 dialog = FindDialog("指标分析");
                 return dialog && HasKey(ResultList(dialog), "MA5");
             },
             [&] {
                 wxDataViewListCtrl* list = ResultList(dialog);
                 // The overview opens on the 趋势 category.
                 EXPECT_EQ(ValueOf(list, "指标分类"), "趋势");
                 EXPECT_TRUE(HasKey(list, "最新收盘价"));
                 EXPECT_EQ(StatusText().find("指标分析更新完成") != std::string::npos, true) << StatusText();
                 EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
                 // The screenshot is saved only once, for the A-share.
                 if (stock.market == "sh") {
                     EXPECT_TRUE(SaveScreenshot(dialog, "indicator_analysis_dialog"));
                 }
                 requestsBefore = standin.Server("api").RequestCount();
                 // Selection 1 of the category choice is 动量.
                 Choose(Choices(dialog)[3], 1);  // 动量
                 // The list empties at once, before the answer.
                 EXPECT_EQ(list->GetItemCount(), 0);
             }},
            {"momentum rows", [&] { return HasKey(ResultList(dialog), "RSI14"); },
             [&] {
                 // MFI14 is shown as "-" for these bars.
                 EXPECT_EQ(ValueOf(ResultList(dialog), "MFI14"), "-");
                 EXPECT_GT(standin.Server("api").RequestCount(), requestsBefore);
                 // Selection 0 of the period choice is 5 minutes. The step waits on RSI14 again,
                 // because the category stays 动量.
                 Choose(Choices(dialog)[0], 0);  // period 5
             }},
            {"five-minute bars", [&] { return HasKey(ResultList(dialog), "RSI14"); },
             [&] {
                 // The frame's own health check may come after the bars: the last history request counts.
                 const auto requests = standin.Server("api").Requests();
                 // Searches from the newest request for the last path containing /history/.
                 auto bars = std::find_if(requests.rbegin(), requests.rend(), [](const RecordedRequest& r) {
                     return r.path.find("/history/") != std::string::npos;
                 });
                 ASSERT_NE(bars, requests.rend());
                 const std::string path = bars->path;
                 // The period is either a middle path segment or the last one, as when no
                 // adjustment segment follows.
                 EXPECT_TRUE(path.find("/5/") != std::string::npos || path.ends_with("/5")) << path;
                 PressKey(dialog, WXK_ESCAPE);
             }},
        });
        frame->ShowIndicatorAnalysisDialog();
        // Reached once Escape ends the modal loop.
        EXPECT_TRUE(script.Finished()) << script.failure();
    }
}

TEST_F(IndicatorDialogTest, OverviewRefusesWithoutASelectedWatchStock) {
    // With no watch stocks, the overview refuses through the status bar and opens no dialog, so no
    // script is needed.
    frame->watchStocks.clear();
    frame->ShowIndicatorAnalysisDialog();
    EXPECT_NE(StatusText().find("请先在自选股中加载并选中股票"), std::string::npos);
    // wxNOT_FOUND shows the row but selects none. The pattern view then refuses with its own
    // message.
    ShowWatchRowsForTest(*frame, {MakeStock("浦发银行", "600000", "sh")}, wxNOT_FOUND);
    frame->ShowCandlePatternDialog();
    EXPECT_NE(StatusText().find("请先在自选股中选中股票"), std::string::npos);
}

TEST_F(IndicatorDialogTest, SettingsSavedAreWhatTheOverviewFetchesWith) {
    SelectWatchStock(MakeStock("浦发银行", "600000", "sh"));
    // The settings view shows these as d and 120, so the uppercase period and an unlisted sample
    // count of 100 are mapped onto its own choices.
    frame->indicatorDefaults.period = "D";
    frame->indicatorDefaults.sampleCount = 100;
    // Requires about ten 20 ms ticks after the dialog is found, so it is painted before the
    // screenshot.
    int shownTicks = 0;  // painted before its screenshot
    ModalScript settings({
        {"settings shown", [&] { return FindDialog("指标 - 参数与复权") != nullptr && ++shownTicks > 10; },
         [&] {
             wxDialog* dialog = FindDialog("指标 - 参数与复权");
             auto choices = Choices(dialog);
             EXPECT_EQ(Utf8(choices[0]->GetStringSelection()), "d");
             EXPECT_EQ(Utf8(choices[2]->GetStringSelection()), "120");
             auto* engine = ChildNamed<wxTextCtrl>(dialog, "计算引擎");
             ASSERT_NE(engine, nullptr);
             EXPECT_EQ(Utf8(engine->GetValue()), "内置回退算法");
             EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
             EXPECT_TRUE(SaveScreenshot(dialog, "indicator_settings_dialog"));
             // SetSelection sends no events; 保存 reads the three choices when clicked.
             choices[0]->SetSelection(2);  // 30
             choices[1]->SetSelection(1);  // 前复权
             choices[2]->SetSelection(3);  // 500
             Click(ButtonLabelled(dialog, "保存"));
             EXPECT_NE(StatusText().find("TA默认参数已保存"), std::string::npos);
             PressKey(dialog, WXK_BACK);
         }},
    });
    frame->ShowIndicatorSettingsDialog();
    ASSERT_TRUE(settings.Finished()) << settings.failure();
    EXPECT_EQ(frame->indicatorDefaults.period, "30");
    // 前复权 is stored as "f".
    EXPECT_EQ(frame->indicatorDefaults.adjust, "f");
    EXPECT_EQ(frame->indicatorDefaults.sampleCount, 500);

    // Clearing means front() below is the overview's first request, made with the saved defaults.
    standin.Server("api").ClearRequests();
    ModalScript overview({
        {"overview with the saved defaults",
         [&] {
             wxDialog* dialog = FindDialog("指标分析");
             // Ready once the first request has reached the api server.
             return dialog && standin.Server("api").RequestCount() > 0;
         },
         [&] {
             wxDialog* dialog = FindDialog("指标分析");
             auto choices = Choices(dialog);
             EXPECT_EQ(Utf8(choices[0]->GetStringSelection()), "30");
             EXPECT_EQ(Utf8(choices[1]->GetStringSelection()), "前复权");
             EXPECT_EQ(Utf8(choices[2]->GetStringSelection()), "500");
             const RecordedRequest request = standin.Server("api").Requests().front();
             EXPECT_NE(request.path.find("/30/"), std::string::npos) << request.path;
             EXPECT_EQ(request.Param("lt"), "500");
             // Ends the overview directly, without any particular close button.
             dialog->EndModal(wxID_OK);
         }},
    });
    frame->ShowIndicatorAnalysisDialog();
    EXPECT_TRUE(overview.Finished()) << overview.failure();

    // 恢复默认 sets the built-in values at once, without 保存.
    ModalScript restore({
        {"restore", [&] { return FindDialog("指标 - 参数与复权") != nullptr; },
         [&] {
             wxDialog* dialog = FindDialog("指标 - 参数与复权");
             Click(ButtonLabelled(dialog, "恢复默认"));
             // 120 is the built-in sample count, set before any 保存. The defaults checked after the
             // dialog closes show period d and adjustment n as well.
             EXPECT_EQ(Utf8(Choices(dialog)[2]->GetStringSelection()), "120");
             EXPECT_NE(StatusText().find("已恢复默认参数"), std::string::npos);
             Click(ButtonLabelled(dialog, "关闭"));
         }},
    });
    frame->ShowIndicatorSettingsDialog();
    EXPECT_TRUE(restore.Finished()) << restore.failure();
    EXPECT_EQ(frame->indicatorDefaults.period, "d");
    EXPECT_EQ(frame->indicatorDefaults.adjust, "n");
    EXPECT_EQ(frame->indicatorDefaults.sampleCount, 120);
}

// Returns "<closed>" when the clipboard cannot be opened and "<no text>" when it holds no text, so
// a failing comparison shows which case happened.
std::string ClipboardText() {
    std::string text = "<closed>";
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        text = wxTheClipboard->GetData(data) ? Utf8(data.GetText()) : "<no text>";
        wxTheClipboard->Close();
    }
    return text;
}

// Reads in binary mode so the CSV's \r\n endings reach the comparison unchanged. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// Export goes through the frame's save prompt, replaced here by one that checks the title and
// suggested name and returns a path under the test's documents directory.
TEST_F(IndicatorDialogTest, PatternsCopyAndExportTheirRows) {
    const std::string csv = documents.path() + "/patterns.csv";
    frame->analysisSavePrompt = [&](wxWindow*, const wxString& title, const wxString& name) {
        EXPECT_EQ(Utf8(title), "导出形态结果");
        EXPECT_EQ(Utf8(name), "ta_patterns.csv");
        return csv;
    };
    for (const StockItem& stock : {MakeStock("浦发银行", "600000", "sh"), MakeStock("上证指数", "000001.SH", "index")}) {
        SCOPED_TRACE(stock.code);
        SelectWatchStock(stock);
        wxDialog* dialog = nullptr;
        ModalScript script({
            {"pattern rows",
             [&] {
                 dialog = FindDialog("指标 - K线形态");
                 // 结构判定 marks the first complete answer.
                 return dialog && HasKey(ResultList(dialog), "结构判定");
             },
             [&] {
                 wxDataViewListCtrl* list = ResultList(dialog);
                 EXPECT_TRUE(HasKey(list, "最新K线时间"));
                 // The view lists numbered patterns, or a single 形态识别 verdict when there are none.
                 EXPECT_TRUE(HasKey(list, "Pattern1") || HasKey(list, "形态识别"));
                 EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
                 if (stock.market == "sh") {
                     EXPECT_TRUE(SaveScreenshot(dialog, "candle_pattern_dialog"));
                 }
                 Click(ButtonLabelled(dialog, "复制结果"));
                 EXPECT_NE(StatusText().find("形态结果已复制"), std::string::npos);
                 std::string expected;
                 // The clipboard holds one "key: value" line per row, in list order.
                 for (const auto& [k, v] : RowsOf(list)) expected += k + ": " + v + "\n";
                 EXPECT_EQ(ClipboardText(), expected);

                 Click(ButtonLabelled(dialog, "导出CSV"));
                 EXPECT_NE(StatusText().find("形态结果已导出"), std::string::npos);
                 std::string file = "字段,值\r\n";
                 // The CSV starts with a 字段,值 header, then one "key,value" line per row, each
                 // ending in \r\n.
                 for (const auto& [k, v] : RowsOf(list)) file += k + "," + v + "\r\n";
                 EXPECT_EQ(ReadFile(csv), file);

                 // A strength of 101 keeps no pattern; the filter refetches on Enter.
                 auto* strength = ChildNamed<wxTextCtrl>(dialog, "最小强度");
                 ASSERT_NE(strength, nullptr);
                 // ChangeValue sends no text event, so only the Enter event below triggers the
                 // refetch.
                 strength->ChangeValue("101");
                 wxCommandEvent enter(wxEVT_TEXT_ENTER, strength->GetId());
                 enter.SetEventObject(strength);
                 strength->ProcessWindowEvent(enter);
             }},
            {"filtered rows", [&] { return HasKey(ResultList(dialog), "形态识别"); },
             [&] {
                 const std::string verdict = ValueOf(ResultList(dialog), "形态识别");
                 // Either verdict counts, depending on whether any pattern was found before
                 // filtering.
                 EXPECT_TRUE(verdict == "当前筛选条件下无结果" || verdict == "未识别到显著形态") << verdict;
                 EXPECT_FALSE(HasKey(ResultList(dialog), "Pattern1"));
                 PressKey(dialog, WXK_ESCAPE);
             }},
        });
        frame->ShowCandlePatternDialog();
        EXPECT_TRUE(script.Finished()) << script.failure();
    }
}

TEST_F(IndicatorDialogTest, SignalsScoreCopyAndExportWithTheTransformedCells) {
    const std::string csv = documents.path() + "/signals.csv";
    frame->analysisSavePrompt = [&](wxWindow*, const wxString&, const wxString& name) {
        EXPECT_EQ(Utf8(name), "ta_signals.csv");
        return csv;
    };
    for (const StockItem& stock : {MakeStock("浦发银行", "600000", "sh"), MakeStock("沪深300", "000300.SH", "index")}) {
        SCOPED_TRACE(stock.code);
        SelectWatchStock(stock);
        wxDialog* dialog = nullptr;
        ModalScript script({
            {"signal rows",
             [&] {
                 dialog = FindDialog("指标 - 策略信号");
                 return dialog && HasKey(ResultList(dialog), "综合得分");
             },
             [&] {
                 wxDataViewListCtrl* list = ResultList(dialog);
                 // The parameters row shows the default thresholds and MA periods, with one
                 // decimal on the thresholds.
                 EXPECT_EQ(ValueOf(list, "参数"), "RSI(30.0/70.0) MA(5/20)");
                 EXPECT_TRUE(HasKey(list, "策略结论"));
                 EXPECT_TRUE(HasKey(list, "评分项1"));
                 EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
                 if (stock.market == "sh") {
                     EXPECT_TRUE(SaveScreenshot(dialog, "strategy_signal_dialog"));
                 }
                 Click(ButtonLabelled(dialog, "复制结果"));
                 EXPECT_NE(StatusText().find("信号结果已复制"), std::string::npos);
                 EXPECT_NE(ClipboardText().find("综合得分: "), std::string::npos);
                 // A scored item with a comma and a negative score: the cells come back transformed.
                 for (auto [key, value] : {std::pair{"=HYPERLINK(1)", "a,b\nc"}, std::pair{"-0.52%", "-25"}}) {
                     // The row is appended straight to the list; export reads the list's rows, so
                     // it must transform these cells too.
                     wxVector<wxVariant> row;
                     row.push_back(wxVariant(U(key)));
                     row.push_back(wxVariant(U(value)));
                     list->AppendItem(row);
                 }
                 Click(ButtonLabelled(dialog, "导出CSV"));
                 const std::string file = ReadFile(csv);
                 EXPECT_EQ(file.rfind("字段,值\r\n参数,RSI(30.0/70.0) MA(5/20)\r\n", 0), 0u) << file;
                 // "=HYPERLINK(1)" gains a leading apostrophe, and "a,b\nc" becomes "a;b;c", with
                 // both the comma and the newline turned into ';'. "-0.52%" and "-25" are written
                 // as they are.
                 EXPECT_NE(file.find("\r\n'=HYPERLINK(1),a;b;c\r\n-0.52%,-25\r\n"), std::string::npos) << file;
                 // Thresholds 70/30: the fields are read again on Enter.
                 auto* low = ChildNamed<wxTextCtrl>(dialog, "RSI超卖阈值");
                 // 25.56 appears as 25.6 in the next 参数 row, which is rounded to one decimal.
                 low->ChangeValue("25.56");
                 // 刷新 reads the threshold fields again and refetches.
                 Click(ButtonLabelled(dialog, "刷新"));
             }},
            {"new parameters", [&] { return ValueOf(ResultList(dialog), "参数") == "RSI(25.6/70.0) MA(5/20)"; },
             [&] { Click(ButtonLabelled(dialog, "关闭")); }},
        });
        frame->ShowStrategySignalDialog();
        EXPECT_TRUE(script.Finished()) << script.failure();
    }
}

TEST_F(IndicatorDialogTest, ClosingWhileTheServerDelaysLeavesNothingBehind) {
    // Atomic because it is read by the PumpUntil predicate while the handler counts served
    // replies.
    std::atomic<int> served{0};
    const std::string fixtures = standin.fixturesDir();
    // Replaces the handler for daily unadjusted history with the fixture reply delayed 800 ms, so
    // the dialog closes while the request is still pending.
    standin.Handle("api", "GET", "/api/stock/hsstock/history/600000.sh/d/n", [&](const RecordedRequest& request) {
        ScriptedReply reply = StandinServer::FixtureReply(fixtures, "api", request);
        reply.Delay(std::chrono::milliseconds(800));
        ++served;
        return reply;
    });
    SelectWatchStock(MakeStock("浦发银行", "600000", "sh"));
    // A wxWeakRef becomes null once the dialog is destroyed, which the last check relies on.
    wxWeakRef<wxDialog> closed;
    ModalScript script({
        {"request sent", [&] { return FindDialog("指标分析") && standin.Server("api").RequestCount() > 0; },
         [&] {
             closed = FindDialog("指标分析");
             PressKey(closed.get(), WXK_ESCAPE);
         }},
    });
    frame->ShowIndicatorAnalysisDialog();
    ASSERT_TRUE(script.Finished()) << script.failure();
    const std::string statusAfterClose = StatusText();
    // Closing leaves the fetching message in the status bar.
    EXPECT_NE(statusAfterClose.find("指标分析拉取中..."), std::string::npos);
    // Waits up to 5 s for the delayed reply to be served, then pumps 1.5 s more so any late
    // completion has had its chance to run.
    PumpUntil([&] { return served.load() > 0; }, 5000);
    PumpEvents(1500);
    // An unchanged status shows the late reply updated nothing after the dialog was gone.
    EXPECT_EQ(StatusText(), statusAfterClose);
    // The weak reference is null, so the dialog was destroyed and not kept alive by the pending
    // request.
    EXPECT_FALSE(closed);
}

}  // namespace
