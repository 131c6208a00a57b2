// The generic list dialog: prepared lines shown unchanged, the empty-list line, and the close keys.
#include <wx/button.h>
#include <wx/listbox.h>

#include "app/frame_fixture.h"
#include "gui_support/accessibility_check.h"
#include "speech/utf8_text.h"
#include "ui/navigation/list_dialog.h"
#include "ui/navigation/list_dialogs_test_support.h"

namespace {

// Opens the dialog through the frame and runs `inside` in its modal loop once it is shown.
template <class Fn>
void WithGenericDialog(MainFrame* frame, const wxString& title, const wxArrayString& lines, Fn inside) {
    // The hook is set first because ShowGenericListDialog runs the modal loop and returns only
    // after the dialog has ended.
    InsideModal<GenericListDialog>(inside);
    frame->ShowGenericListDialog(title, lines);
}

// A closed dialog may still be waiting for deferred destruction, so one already being deleted does
// not count as left over.
bool AnyGenericDialogLeft() {
    for (wxWindow* w : wxTopLevelWindows) {
        if (dynamic_cast<GenericListDialog*>(w) && !w->IsBeingDeleted()) return true;
    }
    return false;
}

TEST_F(FrameTest, GenericListDialogShowsLinesUnchangedAndClosesWithBackspace) {
    wxArrayString lines;
    lines.Add(U("代码: 600000"));
    // The empty line must stay as a line of its own; the dialog neither drops nor replaces it.
    lines.Add(wxString());
    lines.Add(U("—— 买入 ——"));
    int closedWith = 0;
    WithGenericDialog(frame, U("龙虎榜详情"), lines, [&](GenericListDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), U("龙虎榜详情"));
        EXPECT_EQ(Lines(dialog->list), (std::vector<std::string>{"代码: 600000", "", "—— 买入 ——"}));
        EXPECT_EQ(dialog->list->GetSelection(), 0);
        EXPECT_EQ(wxWindow::FindFocus(), dialog->list);
        // The list is named after the title, so assistive tools announce the dialog's topic on the
        // list.
        EXPECT_EQ(dialog->list->GetName(), U("龙虎榜详情"));
        EXPECT_EQ(dialog->backButton->GetId(), kListDialogBackId);
        EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
        // Down moves through the lines; Backspace closes even from the list.
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_DOWN));
        PumpUntil([&] { return dialog->list->GetSelection() == 1; }, 1000);
        EXPECT_EQ(dialog->list->GetSelection(), 1);
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_BACK));
        PumpUntil([&] { return !dialog->IsModal(); }, 1000);
        // The return code is read inside the modal callback, while the dialog is still known to
        // exist.
        closedWith = dialog->GetReturnCode();
    });
    EXPECT_EQ(closedWith, kListDialogBackId);
    // Pumping lets pending deletions run before checking that no dialog remains.
    PumpEvents(50);
    EXPECT_FALSE(AnyGenericDialogLeft());
}

TEST_F(FrameTest, GenericListDialogWithoutLinesShowsTheEmptyLineAndClosesWithEscapeOrBack) {
    WithGenericDialog(frame, U("资金流向详情"), {}, [&](GenericListDialog* dialog) {
        // An empty array still shows one selected "暂无数据" line, so the list is never empty.
        EXPECT_EQ(Lines(dialog->list), std::vector<std::string>{"暂无数据"});
        EXPECT_EQ(dialog->list->GetSelection(), 0);
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_ESCAPE));
        EXPECT_TRUE(PumpUntil([&] { return !dialog->IsModal(); }, 1000));
        EXPECT_EQ(dialog->GetReturnCode(), kListDialogBackId);
    });
    WithGenericDialog(frame, U("资金流向详情"), {}, [&](GenericListDialog* dialog) {
        wxCommandEvent click(wxEVT_BUTTON, kListDialogBackId);
        click.SetEventObject(dialog->backButton);
        // ProcessWindowEvent handles the click at once, so the dialog is no longer modal without
        // pumping any events.
        dialog->backButton->ProcessWindowEvent(click);
        EXPECT_FALSE(dialog->IsModal());
        EXPECT_EQ(dialog->GetReturnCode(), kListDialogBackId);
    });
    PumpEvents(50);
    EXPECT_FALSE(AnyGenericDialogLeft());
}

}  // namespace
