// The history and moving-average views against the stand-in: each loads an A-share and an index,
// refetches when a choice changes, and sends the adjustment the user chose.
#include <wx/listbox.h>
#include <wx/stattext.h>

#include "analysis_fixture.h"

namespace {

// Precondition: the dialog holds at least one wxDataViewListCtrl. ChildrenOf walks children depth
// first, so this returns the first list met in that order.
wxDataViewListCtrl* ReportList(wxDialog* dialog) { return ChildrenOf<wxDataViewListCtrl>(dialog).front(); }
// Like ReportList, but for the first wxListBox, which holds the history and statistics lines. It
// assumes such a list exists.
wxListBox* LineList(wxDialog* dialog) { return ChildrenOf<wxListBox>(dialog).front(); }
// Matches the control's window name, not a visible label, and returns nullptr when no wxChoice
// carries that name.
wxChoice* ChoiceNamed(wxDialog* dialog, const char* name) { return ChildNamed<wxChoice>(dialog, name); }

std::string Line(wxListBox* list, unsigned index) {
    return index < list->GetCount() ? Utf8(list->GetString(index)) : std::string("<none>");
}

// Adds queries over what the standin server's families recorded, so tests can check the exact URL
// a choice produced.
class HistoryDialogTest : public AnalysisTest {
protected:
    // The last request the family's server received to a path starting with the prefix.
    RecordedRequest LastRequest(const char* family, const std::string& prefix) {
        // A default RecordedRequest has an empty path; Asked treats that as "no request with this
        // prefix".
        RecordedRequest found;
        for (const RecordedRequest& request : standin.Server(family).Requests()) {
            // rfind(prefix, 0) == 0 is a starts-with test. The loop keeps overwriting found, so
            // the latest matching request wins.
            if (request.path.rfind(prefix, 0) == 0) found = request;
        }
        return found;
    }
    bool Asked(const char* family, const std::string& prefix) { return !LastRequest(family, prefix).path.empty(); }
};

// Drives one A-share through the MACD and MA views, a minute period and back to daily; then an
// index through KDJ; then a Hong Kong stock, which is refused.
TEST_F(HistoryDialogTest, IndicatorHistoriesFollowEveryChoice) {
    wxDialog* dialog = nullptr;
    // The script's timer fires inside the modal loop started at the
    // ShowHistoryIndicatorsDialogSafe call below. The dialog pointer is shared by every step
    // through the capture.
    ModalScript script({
        {"MACD rows",
         [&] {
             // FindDialog is called again on each tick until the modal dialog is shown.
             dialog = FindDialog("历史分时指标");
             return dialog && Line(LineList(dialog), 0).find("DIFF") != std::string::npos;
         },
         [&] {
             wxListBox* list = LineList(dialog);
             // The first line starts out selected.
             EXPECT_EQ(list->GetSelection(), 0);
             // Delivered newest first, listed oldest first.
             EXPECT_LT(Line(list, 0), Line(list, list->GetCount() - 1));
             // Each line starts with a year beginning "20" and contains 年, so the date is written
             // out in words rather than as raw digits.
             EXPECT_EQ(Line(list, 0).rfind("20", 0), 0u);
             EXPECT_NE(Line(list, 0).find("年"), std::string::npos);
             EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
             EXPECT_TRUE(SaveScreenshot(dialog, "history_indicators_dialog"));
             // SetSelection sends no event, so nothing is fetched yet. The next Choose on 查看内容
             // triggers the refetch, which picks up this adjustment; the next step checks it as
             // the "/f" suffix.
             ChoiceNamed(dialog, "价格处理")->SetSelection(1);
             Choose(ChoiceNamed(dialog, "查看内容"), 1);  // 均线
         }},
        {"MA rows", [&] { return Line(LineList(dialog), 0).find("，MA5 ") != std::string::npos; },
         [&] {
             // Code 600000.SH, period d and adjustment f: the f comes from the 价格处理 choice set in
             // the previous step.
             EXPECT_EQ(LastRequest("api", "/api/stock/hsstock/history/ma/").path,
                       "/api/stock/hsstock/history/ma/600000.SH/d/f");
             // A 60-minute period takes no adjustment. The choice is disabled and reset to 0, and
             // the request path ends in /60/n.
             Choose(ChoiceNamed(dialog, "查看周期"), 3);  // 60分钟
             EXPECT_FALSE(ChoiceNamed(dialog, "价格处理")->IsEnabled());
             EXPECT_EQ(ChoiceNamed(dialog, "价格处理")->GetSelection(), 0);
         }},
        {"minute MA rows", [&] { return Asked("api", "/api/stock/hsstock/history/ma/600000.SH/60/n"); },
         [&] {
             // Going back to daily re-enables 价格处理 but leaves it at 0. The earlier f is not
             // restored.
             Choose(ChoiceNamed(dialog, "查看周期"), 4);  // 日线 again
             EXPECT_TRUE(ChoiceNamed(dialog, "价格处理")->IsEnabled());
             EXPECT_EQ(ChoiceNamed(dialog, "价格处理")->GetSelection(), 0);
         }},
        {"daily again", [&] { return Line(LineList(dialog), 0).find("，MA5 ") != std::string::npos; },
         [&] { PressKey(LineList(dialog), WXK_BACK); }},
    });
    // This blocks in the dialog's modal loop until the last step's Backspace closes it, or until a
    // step times out and the script ends the dialog with cancel.
    frame->ShowHistoryIndicatorsDialogSafe(MakeStock("浦发银行", "600000", "sh"));
    // Finished is false after a timeout, and failure() names the step that never became ready.
    EXPECT_TRUE(script.Finished()) << script.failure();

    // A second script for the index run. The first script has already stopped its timer, so only
    // this one drives the new dialog.
    ModalScript index({
        {"index KDJ",
         [&] {
             dialog = FindDialog("历史分时指标");
             return dialog && Line(LineList(dialog), 0).find("DIFF") != std::string::npos;
         },
         [&] {
             // For an index, price adjustment is disabled from the moment the dialog opens.
             EXPECT_FALSE(ChoiceNamed(dialog, "价格处理")->IsEnabled());
             // Selection 3 of 查看内容 switches to KDJ, whose lines carry "，K ".
             Choose(ChoiceNamed(dialog, "查看内容"), 3);
         }},
        {"KDJ rows", [&] { return Line(LineList(dialog), 0).find("，K ") != std::string::npos; },
         [&] {
             // Index data comes from the hsindex path. The code is kept as given, with no
             // adjustment segment after the period d.
             EXPECT_TRUE(Asked("api", "/api/stock/hsindex/history/kdj/000300.SH/d"));
             PressKey(dialog, WXK_ESCAPE);
         }},
    });
    // The index code already carries its ".SH" suffix, unlike the A-share's bare code plus market.
    frame->ShowHistoryIndicatorsDialogSafe(MakeStock("沪深300", "000300.SH", "index"));
    EXPECT_TRUE(index.Finished()) << index.failure();

    // No dialog opens for a Hong Kong stock, so no script is needed; the call returns once its
    // prompt is recorded.
    frame->ShowHistoryIndicatorsDialogSafe(MakeStock("腾讯控股", "00700", "hk"));
    // This is exactly one prompt over the whole test, so the A-share and index runs above must
    // have raised none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "提示: 该功能仅支持沪深A股和沪深指数");
}

// The statistics dialog opens empty and computes only on 统计. Stocks use tencent_kline day bars;
// indexes use hsindex history from the api family.
TEST_F(HistoryDialogTest, MovingAverageStatisticsForAStockAndAnIndex) {
    std::vector<std::string> shownBoxes;
    // Prompts are recorded instead of shown, so no second modal loop opens. Their count is what
    // the later steps wait on. Warnings are joined with " ! " and others with " : ".
    frame->analysisMessageBox = [&](wxWindow*, const wxString& caption, const wxString& text, bool warning) {
        shownBoxes.push_back(Utf8(caption) + (warning ? " ! " : " : ") + Utf8(text));
    };
    wxDialog* dialog = nullptr;
    ModalScript script({
        {"dialog waits for 统计",
         [&] {
             // Readiness only needs the dialog, because nothing is fetched before 统计 is clicked.
             dialog = FindDialog("历史均线");
             return dialog != nullptr;
         },
         [&] {
             EXPECT_EQ(LineList(dialog)->GetCount(), 0u);
             // The default adjustment is 前复权.
             EXPECT_EQ(Utf8(ChoiceNamed(dialog, "复权")->GetStringSelection()), "前复权");
             EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
             Click(ButtonLabelled(dialog, "统计"));
         }},
        {"five lines", [&] { return shownBoxes.size() == 1; },
         [&] {
             // Five lines come back, and the last one (index 4) is selected.
             wxListBox* list = LineList(dialog);
             EXPECT_EQ(list->GetCount(), 5u);
             EXPECT_EQ(list->GetSelection(), 4);
             // The first prompt is a non-warning: caption 历史均线统计, text starting with the 5日统计
             // block.
             EXPECT_EQ(shownBoxes[0].rfind("历史均线统计 : 5日统计\n区间高点: ", 0), 0u) << shownBoxes[0];
             // The last tencent_kline request asks for 60 bars, qfq for 前复权.
             const RecordedRequest request = standin.Server("tencent_kline").Requests().back();
             const std::string param = request.Param("param");
             EXPECT_NE(param.find(",60,qfq"), std::string::npos) << param;
             EXPECT_TRUE(SaveScreenshot(dialog, "history_ma_stats_dialog"));
             // Selection 0 is 不复权. It is set without an event; the next 统计 click reads it.
             ChoiceNamed(dialog, "复权")->SetSelection(0);
             Click(ButtonLabelled(dialog, "统计"));
         }},
        {"plain bars asked for", [&] { return shownBoxes.size() == 2; },
         [&] {
             // This waits on the second prompt, which guarantees the second request has been
             // recorded.
             const std::string param = standin.Server("tencent_kline").Requests().back().Param("param");
             // 不复权 asks for the plain day bars, not the empty word the chart call turns into qfq.
             EXPECT_NE(param.find(",60,n"), std::string::npos) << param;
             PressKey(dialog, WXK_ESCAPE);
         }},
    });
    // Blocks until Escape in the last step ends the modal loop.
    frame->ShowHistoryMaStatsDialog(MakeStock("浦发银行", "600000", "sh"));
    EXPECT_TRUE(script.Finished()) << script.failure();

    ModalScript index({
        {"index statistics",
         [&] {
             dialog = FindDialog("历史均线");
             return dialog != nullptr;
         },
         [&] {
             // Indexes offer no adjustment.
             EXPECT_FALSE(ChoiceNamed(dialog, "复权")->IsEnabled());
             Click(ButtonLabelled(dialog, "统计"));
         }},
        {"index lines", [&] { return shownBoxes.size() == 3; },
         [&] {
             // The prompt count is now 3, because the two stock runs recorded two.
             EXPECT_EQ(LineList(dialog)->GetCount(), 5u);
             const RecordedRequest request = LastRequest("api", "/api/stock/hsindex/history/000300.SH/d");
             // Only the length of st is checked, so the assertion does not depend on its date
             // value.
             EXPECT_EQ(request.Param("st").size(), 8u);
             // lt 60 matches the 60 bars the stock run asked tencent_kline for.
             EXPECT_EQ(request.Param("lt"), "60");
             Click(ButtonLabelled(dialog, "关闭"));
         }},
    });
    frame->ShowHistoryMaStatsDialog(MakeStock("沪深300", "000300.SH", "index"));
    EXPECT_TRUE(index.Finished()) << index.failure();
}

// The report opens on 5-minute bars. Changing the period or adjustment refetches, and the 周期类型 row
// tells which answer has arrived.
TEST_F(HistoryDialogTest, MovingAverageSystemFollowsPeriodAndAdjustment) {
    wxDialog* dialog = nullptr;
    ModalScript script({
        {"five-minute report",
         [&] {
             dialog = FindDialog("移动平均线");
             // The 周期类型 row is the marker that the first report has filled in.
             return dialog && ValueOf(ReportList(dialog), "周期类型") == "5分钟";
         },
         [&] {
             EXPECT_EQ(ValueOf(ReportList(dialog), "提示均线周期"), "20");
             EXPECT_TRUE(HasKey(ReportList(dialog), "KDJ"));
             EXPECT_TRUE(HasKey(ReportList(dialog), "老鸭头形态"));
             // Minute periods take no adjustment, so 复权 is disabled.
             EXPECT_FALSE(ChoiceNamed(dialog, "复权")->IsEnabled());
             // The minute path uses a lowercase ".sh" market, unlike the uppercase ".SH" of the
             // history view; lt asks for 750 bars.
             EXPECT_EQ(LastRequest("api", "/api/stock/hsstock/history/600000.sh/5/n").Param("lt"), "750");
             EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
             EXPECT_TRUE(SaveScreenshot(dialog, "moving_average_dialog"));
             // Selection 4 of 周期类型 is daily, which enables 复权.
             Choose(ChoiceNamed(dialog, "周期类型"), 4);  // 日线
             EXPECT_TRUE(ChoiceNamed(dialog, "复权")->IsEnabled());
         }},
        {"daily report", [&] { return ValueOf(ReportList(dialog), "周期类型") == "日线"; },
         [&] {
             // Daily stock bars come from tencent_kline with 750 bars and no adjustment ("n").
             const std::string param = standin.Server("tencent_kline").Requests().back().Param("param");
             EXPECT_NE(param.find(",750,n"), std::string::npos) << param;
             // Selection 2 asks for back adjustment. The report's period row stays 日线, so the next
             // step waits on the request suffix ",hfq" instead.
             Choose(ChoiceNamed(dialog, "复权"), 2);
         }},
        {"back-adjusted", [&] { return standin.Server("tencent_kline").Requests().back().Param("param").ends_with(",hfq"); },
         [&] { Choose(ChoiceNamed(dialog, "周期类型"), 5); }},
        {"weekly report", [&] { return ValueOf(ReportList(dialog), "周期类型") == "周线"; },
         [&] { Click(ButtonLabelled(dialog, "返回")); }},
    });
    // Blocks until 返回 closes the dialog in the last step.
    frame->ShowMovingAverageDialog(MakeStock("浦发银行", "600000", "sh"));
    EXPECT_TRUE(script.Finished()) << script.failure();

    // Index run: it also opens on 5 minutes, then switches to weekly.
    ModalScript index({
        {"index report",
         [&] {
             dialog = FindDialog("移动平均线");
             return dialog && ValueOf(ReportList(dialog), "周期类型") == "5分钟";
         },
         [&] { Choose(ChoiceNamed(dialog, "周期类型"), 5); }},
        {"index weekly", [&] { return ValueOf(ReportList(dialog), "周期类型") == "周线"; },
         [&] {
             // Index bars keep 复权 disabled even for weekly.
             EXPECT_FALSE(ChoiceNamed(dialog, "复权")->IsEnabled());
             // Weekly index bars use the /w period on hsindex, with the same 750-bar limit.
             const RecordedRequest request = LastRequest("api", "/api/stock/hsindex/history/000300.SH/w");
             EXPECT_EQ(request.Param("st").size(), 8u);
             EXPECT_EQ(request.Param("lt"), "750");
             // Backspace closes the dialog, as Escape and 返回 do elsewhere.
             PressKey(dialog, WXK_BACK);
         }},
    });
    frame->ShowMovingAverageDialog(MakeStock("沪深300", "000300.SH", "index"));
    EXPECT_TRUE(index.Finished()) << index.failure();
}

// Minute averages for today only by default. The stock's bars are of another day, so they are
// filtered away; the index keeps its last bar's day, and 10 minutes pairs 5-minute bars.
TEST_F(HistoryDialogTest, IntradayAveragesOfAStockAndAnIndex) {
    wxDialog* dialog = nullptr;
    ModalScript script({
        {"today only",
         [&] {
             dialog = FindDialog("分时均线");
             // "加载中..." is the placeholder row; once it is gone, the answer has been handled.
             return dialog && !HasKey(ReportList(dialog), "加载中...");
         },
         [&] {
             // The stand-in's minute bars are of another day than today.
             EXPECT_EQ(ValueOf(ReportList(dialog), "暂无数据"), "当日无分时K线");
             // Stock minute bars are asked from sina_quote at scale 5 with up to 1023 points.
             const RecordedRequest request = standin.Server("sina_quote").Requests().back();
             EXPECT_EQ(request.Param("scale"), "5");
             EXPECT_EQ(request.Param("datalen"), "1023");
             EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
             // Selection 0 of 数据范围 drops the today-only filter.
             Choose(ChoiceNamed(dialog, "数据范围"), 0);
         }},
        {"all bars", [&] { return HasKey(ReportList(dialog), "记录条数"); },
         [&] {
             wxDataViewListCtrl* list = ReportList(dialog);
             // The list holds four rows besides one row per bar. For example, 100 bars give 104
             // rows, and 记录条数 reads "100".
             EXPECT_EQ(ValueOf(list, "记录条数"), std::to_string(list->GetItemCount() - 4));
             // The first bar has no earlier bars for a 5-period mean. The first "5周期均价:" in its
             // row must be followed by "-", so both finds return the same position.
             EXPECT_EQ(ValueOf(list, "1").find("5周期均价:-"), ValueOf(list, "1").find("5周期均价:"));
             EXPECT_TRUE(SaveScreenshot(dialog, "intraday_ma_dialog"));
             PressKey(dialog, WXK_ESCAPE);
         }},
    });
    // Blocks until Escape closes the dialog.
    frame->ShowIntradayMaDialog(MakeStock("浦发银行", "600000", "sh"));
    EXPECT_TRUE(script.Finished()) << script.failure();

    ModalScript index({
        {"index today",
         [&] {
             dialog = FindDialog("分时均线");
             // Ready when 记录条数 appears, because the index's bars are not filtered away as the
             // stock's were.
             return dialog && HasKey(ReportList(dialog), "记录条数");
         },
         [&] {
             // An index's day is that of its last bar.
             EXPECT_EQ(ValueOf(ReportList(dialog), "记录条数"), "48");
             // Selection 1 of 分时 is 10 minutes.
             Choose(ChoiceNamed(dialog, "分时"), 1);  // 10分钟
         }},
        {"paired bars", [&] { return ValueOf(ReportList(dialog), "分时周期") == "10分钟"; },
         [&] {
             // The 48 five-minute bars are paired into 24 ten-minute bars.
             EXPECT_EQ(ValueOf(ReportList(dialog), "记录条数"), "24");
             // Even at 10 minutes, the index still fetches 5-minute history and pairs the bars
             // locally.
             EXPECT_TRUE(Asked("api", "/api/stock/hsindex/history/000001.SH/5"));
             Click(ButtonLabelled(dialog, "返回"));
         }},
    });
    // Blocks until 返回 closes the dialog.
    frame->ShowIntradayMaDialog(MakeStock("上证指数", "000001.SH", "index"));
    EXPECT_TRUE(index.Finished()) << index.failure();
}

}  // namespace
