// What a screen reader gets from every dialog of the capital-flow and sector views.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/frame_fixture.h"
#include "gui_support/accessibility_check.h"
#include "ui/info/info_gui_support.h"
#include "ui/research/capital_flow_dialogs.h"

namespace {

using namespace info_test;

// Opens each capital-flow and sector dialog on the fixture frame and expects the accessibility
// check to report no problems. Top-level dialogs go straight to FindAccessibilityProblemsOfModal
// together with their opening call. The list and detail views only appear from inside the periods
// dialog. For those, RunSteps scripts Return presses through the parent dialogs, checks the nested
// dialog once it is shown, and then closes every dialog with Escape from the innermost outwards.
// The result is asserted only after the opening call returns.
class SectorAndCapitalFlowAccessibility : public FrameTest {};

TEST_F(SectorAndCapitalFlowAccessibility, EveryDialogIsReadable) {
    const StockItem stock{"浦发银行", "600000", "sh"};
    // The nested views open from inside their parent dialog: the parent is checked, then the child.
    auto openFromPeriods = [this, stock](const char* child) {
        return [this, stock, child] {
            RunSteps({{"periods", [] { return ShownDialog("资金流向") != nullptr; },
                       [] { PressKey(FindChild<wxListBox>(ShownDialog("资金流向")), WXK_RETURN, wxEVT_KEY_DOWN); }},
                      {"list", [] { return Loaded("资金流向列表"); },
                       [child] {
                           // Only the detail view needs a second Return, pressed in the list
                           // dialog. For the list view, this step does nothing once the list has
                           // loaded.
                           if (std::string(child) == "资金流向详情") {
                               PressKey(FindChild<wxListBox>(ShownDialog("资金流向列表")), WXK_RETURN, wxEVT_KEY_DOWN);
                           }
                       }}});
            frame->ShowCapitalFlowDialog(stock);
        };
    };
    struct Entry {
        std::string name;
        std::function<void()> open;
        const char* nestedTitle;  // the dialog to check when the view opens from another one
    } entries[] = {
        {"capital flow periods", [&] { frame->ShowCapitalFlowDialog(stock); }, nullptr},
        {"capital flow list", openFromPeriods("资金流向列表"), "资金流向列表"},
        {"capital flow detail", openFromPeriods("资金流向详情"), "资金流向详情"},
        {"sector stocks", [&] { frame->ShowShowapiSectorStocksDialog("hy001"); }, nullptr},
        {"sector list", [&] { frame->OnSectorListLoaded({"行业 [hy]", "银行 [hy001]"}, ""); }, nullptr},
        {"concept sectors", [&] { frame->ShowConceptSectorsDialog(stock); }, nullptr},
    };
    for (const Entry& entry : entries) {
        if (!entry.nestedTitle) {
            auto problems = FindAccessibilityProblemsOfModal(entry.open);
            EXPECT_TRUE(problems.empty()) << entry.name << ":\n" << JoinProblems(problems);
            continue;
        }
        // A nested dialog: checked once it is shown, then closed with Escape from the inside out.
        std::vector<std::string> problems = {"not checked"};
        const std::string title = entry.nestedTitle;
        // For the list dialog, the step waits until Loaded reports it filled. For any other title,
        // it waits only until the dialog is shown.
        std::vector<Step> steps = {{"nested", [title] { return title == "资金流向列表" ? Loaded(title) : ShownDialog(title) != nullptr; },
                                    [&problems, title] {
                                        problems = FindAccessibilityProblems(ShownDialog(title));
                                        PressKey(ShownDialog(title), WXK_ESCAPE);
                                    }}};
        std::string inner = title;
        // Adds one Escape step for each enclosing dialog, each waiting until the dialog inside it
        // has closed. For the list view, the loop skips the view's own title and only closes 资金流向.
        for (const char* outer : {"资金流向列表", "资金流向"}) {
            if (inner == outer) continue;
            steps.push_back({outer, [inner] { return !ShownDialog(inner); },
                             [outer] { PressKey(ShownDialog(outer), WXK_ESCAPE); }});
            inner = outer;
        }
        RunSteps(steps);
        entry.open();
        EXPECT_TRUE(problems.empty()) << entry.name << ":\n" << JoinProblems(problems);
    }
}

}  // namespace
