// Every analysis dialog as the screen reader gets it, through the shared check: once as it opens and
// once its list has the rows of the stand-in's reply.
#include "analysis_fixture.h"

namespace {

using AnalysisAccessibilityTest = AnalysisTest;

TEST_F(AnalysisAccessibilityTest, EveryAnalysisDialogIsReadableByTheScreenReader) {
    const StockItem stock = MakeStock("浦发银行", "600000", "sh");
    const StockItem index = MakeStock("上证指数", "000001", "index");
    SelectWatchStock(stock);
    // The strongest hit first, then one below it: the results view lists both.
    const std::vector<std::string> scan = {"候选池数量:2",    "筛选条件: 信号强度>=1 命中:2/2",
                                           "600519 贵州茅台 买入 强度:80", "理由: 量价配合", "----------------",
                                           "000001 平安银行 观望 强度:60", "----------------"};
    struct Window {
        const char* title;
        std::function<void()> open;
    };
    const Window windows[] = {
        {"指标分析", [&] { frame->ShowIndicatorAnalysisDialog(); }},
        {"指标 - 参数与复权", [&] { frame->ShowIndicatorSettingsDialog(); }},
        {"指标 - K线形态", [&] { frame->ShowCandlePatternDialog(); }},
        {"指标 - 策略信号", [&] { frame->ShowStrategySignalDialog(); }},
        {"历史分时指标", [&] { frame->ShowHistoryIndicatorsDialogSafe(stock); }},
        {"历史分时指标", [&] { frame->ShowHistoryIndicatorsDialogSafe(index); }},
        {"历史均线", [&] { frame->ShowHistoryMaStatsDialog(stock); }},
        {"移动平均线", [&] { frame->ShowMovingAverageDialog(stock); }},
        {"移动平均线", [&] { frame->ShowMovingAverageDialog(index); }},
        {"分时均线", [&] { frame->ShowIntradayMaDialog(stock); }},
        {"亮化选股单股信号", [&] { frame->ShowQuantSignalDialog(&stock); }},
        {"批量信号结果", [&] { frame->ShowBatchSignalResultsDialog(scan, 1); }},
    };
    for (const Window& window : windows) {
        std::vector<std::string> filled;
        const auto problems = FindAccessibilityProblemsOfModal(window.open, [&](wxDialog* dialog) {
            EXPECT_EQ(Utf8(dialog->GetTitle()), window.title);
            // Once the reply has filled the list, its rows are read too.
            PumpEvents(1000);
            filled = FindAccessibilityProblems(dialog);
        });
        EXPECT_EQ(JoinProblems(problems), "") << window.title << " as it opens";
        EXPECT_EQ(JoinProblems(filled), "") << window.title << " with its rows";
    }
}

}  // namespace
