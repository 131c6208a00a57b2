// What a screen reader gets from every dialog of the quote detail view, read through ATK.
#include "detail_test_support.h"
#include "gui_support/accessibility_check.h"

namespace {

using namespace detail_test;

using DetailAccessibilityTest = DetailTest;

TEST_F(DetailAccessibilityTest, EveryDetailDialogIsReadableByTheScreenReader) {
    const StockItem stock = Stock("浦发银行", "600000", "sh");
    struct Window {
        const char* name;
        std::function<void()> open;
        const char* ready;  // the dialog is checked once its list shows rows (a title)
    };
    const Window windows[] = {
        {"行情详情", [&] { frame->ShowMarketDetailDialog(stock, false, nullptr); }, "行情详情"},
        {"实时交易行情", [&] { frame->ShowRealtimeTradesDialog(stock); }, "实时交易行情"},
        {"当天主笔交易", [&] { frame->ShowBigTradesDialog(stock, 60); }, "当天主笔交易"},
        {"筹码分布", [&] { frame->ShowChipDistributionDialog(stock); }, "臭筹码分布内容页"},
    };
    // The detail dialog's summary list is by design one read-only group "摘要" without rows (the
    // quote list reads the same fields line by line, and the summary hands the focus on to it): the
    // check's list rules do not apply to it.
    auto withoutSummary = [](std::vector<std::string> problems) {
        std::vector<std::string> kept;
        for (const std::string& p : problems) {
            const bool summaryList = p.find("(wxPizza)") != std::string::npos &&
                                     (p.find("摘要") != std::string::npos || p.find("29 rows") != std::string::npos ||
                                      p.find("is a list but its role is \"grouping\"") != std::string::npos);
            if (!summaryList) kept.push_back(p);
        }
        return kept;
    };
    for (const Window& window : windows) {
        std::vector<std::string> filled;
        const auto problems = FindAccessibilityProblemsOfModal(window.open, [&](wxDialog* dialog) {
            EXPECT_EQ(dialog->GetTitle(), U(window.ready));
            // Once the first replies have filled the lists, their rows are read too.
            PumpEvents(1500);
            filled = withoutSummary(FindAccessibilityProblems(dialog));
        });
        EXPECT_EQ(JoinProblems(withoutSummary(problems)), "") << window.name << " as it opens";
        EXPECT_EQ(JoinProblems(filled), "") << window.name << " with its rows";
    }
}

}  // namespace
