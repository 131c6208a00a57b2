// The global (F1) and main (F3) index dialogs against the stand-in service.
#include <wx/button.h>
#include <wx/listbox.h>

#include "gui_support/accessibility_check.h"
#include "speech/utf8_text.h"
#include "ui/navigation/index_lists.h"
#include "ui/navigation/list_dialogs_standin_fixture.h"
#include "ui/navigation/list_dialogs_test_support.h"

namespace {

TEST_F(StandinFrameTest, GlobalIndicesLoadAndRightSpeaksTheSelectedIndex) {
    // The hook is registered before ShowGlobalIndicesDialog, whose modal loop blocks until the
    // dialog closes.
    InsideModal<IndexListDialog>([&](IndexListDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), U("全球指数"));
        EXPECT_EQ(dialog->backButton->GetId(), kIndexDialogBackId);
        // Rows arrive asynchronously, and until then the list holds a single line. The failure
        // message prints that line.
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetCount() > 1; }, 8000)) << Lines(dialog->list)[0];
        const std::vector<std::string> lines = Lines(dialog->list);
        EXPECT_EQ(lines[0], "上证指数 000001 最新:3150.25 涨跌:12.30 涨幅:0.39%");
        EXPECT_EQ(lines.size(), 9u);
        EXPECT_EQ(dialog->list->GetSelection(), 0);
        EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
        EXPECT_TRUE(SaveWindowScreenshot(dialog, "global_indices_dialog.png"));
        // The window starts in the detailed quote mode; Left switches it and says so.
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_RIGHT));
        EXPECT_TRUE(PumpUntil([&] { return LastStatus() == "上证指数,最新价,3150.25,涨跌点数,12.30,涨跌幅,0.39%"; }, 2000))
            << LastStatus();
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_LEFT));
        EXPECT_TRUE(PumpUntil([&] { return LastStatus() == "报价模式：最新"; }, 2000)) << LastStatus();
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_RIGHT));
        EXPECT_TRUE(PumpUntil([&] { return LastStatus() == "上证指数,最新价,3150.25"; }, 2000)) << LastStatus();
        // The text must also have gone to speech output, not only to the status line.
        EXPECT_NE(Spoken().find("上证指数,最新价,3150.25"), std::string::npos) << Spoken();
        // Enter opens nothing here; Backspace closes.
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_RETURN));
        PumpEvents(200);
        // Backspace still closing the list dialog shows that Enter opened no child dialog over it.
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_BACK));
        EXPECT_TRUE(PumpUntil([&] { return !dialog->IsModal(); }, 2000));
        EXPECT_EQ(dialog->GetReturnCode(), kIndexDialogBackId);
    });
    frame->ShowGlobalIndicesDialog();
    // After the show call returns, no index dialog is left shown.
    EXPECT_EQ(FindShownDialog<IndexListDialog>(), nullptr);
}

TEST_F(StandinFrameTest, MainIndicesSpeakTheQuoteOnRight) {
    InsideModal<IndexListDialog>([&](IndexListDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), U("沪深主要指数"));
        ASSERT_TRUE(PumpUntil([&] { return dialog->list->GetCount() > 1; }, 8000)) << Lines(dialog->list)[0];
        // Main index rows are the name and the code with its exchange suffix, without quote
        // values.
        EXPECT_EQ(Lines(dialog->list)[0], "上证指数 000001.SH");
        EXPECT_EQ(JoinProblems(FindAccessibilityProblems(dialog)), "");
        EXPECT_TRUE(SaveWindowScreenshot(dialog, "main_indices_dialog.png"));
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_RIGHT));
        // Here the quote is loaded only when Right is pressed, hence the longer wait.
        EXPECT_TRUE(PumpUntil([&] { return Spoken().find("上证指数,最新价,") != std::string::npos; }, 8000)) << Spoken();
        ASSERT_TRUE(PressRealKey(dialog->list, WXK_ESCAPE));
        EXPECT_TRUE(PumpUntil([&] { return !dialog->IsModal(); }, 2000));
    });
    frame->ShowMainIndicesDialog();
}

}  // namespace
