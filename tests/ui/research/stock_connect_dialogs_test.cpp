// The structured-table versions of the Stock Connect data, the category tree and the market calendar
// against the stand-in: their prompts, the parameters sent, and the rows shown.
#include <functional>
#include <string>
#include <vector>

#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/textdlg.h>

#include "app/date_helpers.h"
#include "app/frame_fixture.h"
#include "gui_support/accessibility_check.h"
#include "speech/utf8_text.h"
#include "ui/navigation/list_dialog.h"
#include "ui/navigation/list_dialogs_test_support.h"
#include "ui/navigation/structured_table_dialog.h"
#include "ui/research/stock_connect_rows.h"

namespace {

bool HasLine(wxListBox* list, const std::string& line) {
    for (const std::string& shown : Lines(list)) {
        if (shown == line) return true;
    }
    return false;
}

// Fixture helpers queue answers for the modal dialogs before the frame opens a table, because the
// open call blocks inside those dialogs. Answers chain: each prompt handler registers the next
// step only after it has answered, and the last step reads the table. `prompts`, `title` and
// `shown` keep what the handlers saw, so the test body can check it once the open call returns.
class StockConnectDialogsTest : public FrameTest {
protected:
    // Answers the next text prompt with `value` once it is shown, after checking its caption and
    // default, then runs `next` (the next step of the test) from there.
    void AnswerTextPrompt(const std::string& caption, const std::string& expectedDefault, const std::string& value,
                          std::function<void()> next = {}) {
        // The handler runs after this call has returned, so `[=, this]` copies the caption,
        // default, answer and `next` into it.
        WhenModalRuns<wxTextEntryDialog>([=, this](wxTextEntryDialog* prompt) {
            if (!prompt) {
                ADD_FAILURE() << "no prompt for " << caption;
                return;
            }
            EXPECT_EQ(prompt->GetTitle().utf8_string(), caption);
            EXPECT_EQ(prompt->GetValue().utf8_string(), expectedDefault);
            // Recorded only when a prompt actually appears, so the size of `prompts` counts the
            // prompts that were answered.
            prompts.push_back(caption);
            prompt->SetValue(U(value.c_str()));
            prompt->EndModal(wxID_OK);
            // `next` is registered only after this prompt has ended, so the following handler
            // waits for the next modal and not this one.
            if (next) next();
        });
    }
    // Waits in the table dialog's modal loop until the line is shown, records the lines, and closes it.
    void ReadTable(const std::string& line) {
        InsideModal<StructuredTableDialog>([this, line](StructuredTableDialog* dialog) {
            // Waits at most 8000 ms. On a timeout the failure names the missing line, but the
            // title and lines are still recorded and the dialog still closes, so the open call in
            // the test body returns.
            EXPECT_TRUE(PumpUntil([&] { return HasLine(dialog->list, line); }, 8000)) << line;
            title = dialog->GetTitle().utf8_string();
            shown = Lines(dialog->list);
            dialog->EndModal(kListDialogBackId);
        });
    }

    // Captions of the answered text prompts, in the order they were shown.
    std::vector<std::string> prompts;
    std::string title;
    std::vector<std::string> shown;
};

TEST_F(StockConnectDialogsTest, CategoryTreeOpensWithoutAPrompt) {
    // Registered before the open call. The category tree shows no prompt, so the table dialog is
    // the first modal.
    ReadTable("3 | 锂电池 | hy00301");
    frame->OpenStockConnectTableDialog("港股板块");
    EXPECT_EQ(title, "港股板块");
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "层级 | 名称 | 编码");
    EXPECT_EQ(shown[1], "1 | 行业 | hy");
    EXPECT_EQ(shown[2], "2 | 银行 | hy001");
}

TEST_F(StockConnectDialogsTest, PeriodTablesAskBeginThenEndDate) {
    const std::string latest = LatestTradingDateYmd(CurrentWallTime());
    // The begin prompt offers the latest trading day and gets 20240110. The end prompt then offers
    // 20240110 as its default, and its answer 2024-01-15 is sent as 20240115.
    AnswerTextPrompt("日期参数", latest, "20240110",
                     [this] { AnswerTextPrompt("日期参数", "20240110", "2024-01-15", [this] { ReadTable("2024-01-15 | 600519 | sh | 1 | 523456789 | 2345678901"); }); });
    frame->OpenStockConnectTableDialog("成交TOP10");
    EXPECT_EQ(title, "成交TOP10");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "交易日 | 代码 | 市场 | 排名 | 净成交 | 成交额");
    // A single request to this path shows that the two prompts led to one fetch.
    const std::vector<RecordedRequest> sent = standin.Server("api").RequestsTo("/api/showapi/131-80");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Param("begin_date"), "20240110");
    EXPECT_EQ(sent[0].Param("end_date"), "20240115");

    // The north-south and daily tables ask the same way.
    AnswerTextPrompt("日期参数", latest, "20240101",
                     [this] { AnswerTextPrompt("日期参数", "20240101", "20240116", [this] { ReadTable("2024-01-09 | 35.6 | 21.3 | 20.1 | 15.5"); }); });
    frame->OpenStockConnectTableDialog("资金动向历史");
    EXPECT_EQ(shown.at(0), "交易日 | 北向资金 | 南向资金 | 沪股通 | 深股通");
    AnswerTextPrompt("日期参数", latest, "20240101",
                     [this] { AnswerTextPrompt("日期参数", "20240101", "20240116", [this] { ReadTable("2024-01-02 | 600 | 580 | 1200000 | 1150000"); }); });
    frame->OpenStockConnectTableDialog("每日统计");
    EXPECT_EQ(shown.at(0), "交易日 | 买入额 | 卖出额 | 买入笔数 | 卖出笔数");

    // Cancelling a prompt opens nothing.
    RunLater([] {
        if (auto* prompt = FindShownDialog<wxTextEntryDialog>()) prompt->EndModal(wxID_CANCEL);
    }, 200);
    // No table handler is queued here, so `shown` stays empty unless a table was read after the
    // cancel.
    shown.clear();
    frame->OpenStockConnectTableDialog("每日统计");
    EXPECT_TRUE(shown.empty());
}

TEST_F(StockConnectDialogsTest, HoldingsAskTheCodeFirstAndRefuseAnEmptyOne) {
    // The answer is spaces only, so it is empty once trimmed. No date prompts follow, and none are
    // queued.
    AnswerTextPrompt("日持股变化", "300628", "   ");
    frame->OpenStockConnectTableDialog("日持股变化");
    EXPECT_EQ(LastStatus(), "股票代码不能为空");
    // Only the code prompt was shown: the refusal comes before any date prompt.
    EXPECT_EQ(prompts.size(), 1u);

    const std::string latest = LatestTradingDateYmd(CurrentWallTime());
    // The code goes to the client as typed (trimmed): the client encodes it once.
    AnswerTextPrompt("日持股变化", "300628", " 3006 28&x=1 ", [this, latest] {
        AnswerTextPrompt("日期参数", latest, "20240101", [this] {
            AnswerTextPrompt("日期参数", "20240101", "20240131",
                             [this] { ReadTable("2024-01-02 | 300628 | sz | 12345000 | 12.5%"); });
        });
    });
    frame->OpenStockConnectTableDialog("日持股变化");
    EXPECT_EQ(shown.at(0), "交易日 | 代码 | 市场 | 持股数量 | 占比(%)");
    const std::vector<RecordedRequest> sent = standin.Server("api").RequestsTo("/api/showapi/131-81");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Param("code"), "3006 28&x=1");
    // An empty `x` shows that `&x=1` stayed inside the code value and was not read as a separate
    // parameter.
    EXPECT_EQ(sent[0].Param("x"), "");
    EXPECT_EQ(sent[0].Param("end_date"), "20240131");
}

TEST_F(StockConnectDialogsTest, ConstituentsAskTheMarketAndCalendarTheDate) {
    // The market choice is answered from a delayed run 200 ms after the open call starts waiting
    // in it.
    RunLater([this] {
        auto* choice = FindShownDialog<wxSingleChoiceDialog>();
        if (!choice) {
            ADD_FAILURE() << "no market choice";
            return;
        }
        EXPECT_EQ(choice->GetTitle(), U("沪深通标的"));
        EXPECT_EQ(choice->GetSelection(), 0);
        // Selection 1 is the second market. The check after the open call expects every data row
        // to begin with "sz".
        choice->SetSelection(1);
        // "确定" as the user presses it: the dialog takes the list's selection then.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        choice->ProcessWindowEvent(ok);
        // Queued from inside the choice handler, so it is in place before the table dialog opens.
        ReadTable("sz | 000001 | 2016-12-05");
    }, 200);
    frame->OpenStockConnectTableDialog("沪深通标的");
    EXPECT_EQ(shown.at(0), "市场 | 股票代码 | 纳入日期");
    // `rfind(..., 0) == 0` checks each data row for the "sz | " prefix. Row 0, the header, is
    // skipped.
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i].rfind("sz | ", 0), 0u) << shown[i];

    const std::string latest = LatestTradingDateYmd(CurrentWallTime());
    // This table asks for one date under its own caption and then shows the table.
    AnswerTextPrompt("停复牌除权", latest, "20240115", [this] { ReadTable("停牌 | 000001 | 平安银行 | 重大事项"); });
    frame->OpenStockConnectTableDialog("停复牌除权");
    EXPECT_EQ(shown.at(0), "分类 | 代码 | 名称 | 原因");
    const std::vector<RecordedRequest> sent = standin.Server("api").RequestsTo("/api/showapi/131-57");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Param("date"), "20240115");
}

TEST_F(StockConnectDialogsTest, PromptsAndTheTableReadWellWithAScreenReader) {
    struct Case {
        const char* label;
    };
    // The labels cover a market choice, a code prompt, a date prompt and a table without a prompt.
    // An empty joined string means the check found no problem in the first modal each one shows.
    for (const Case& c : {Case{"沪深通标的"}, Case{"日持股变化"}, Case{"停复牌除权"}, Case{"港股板块"}}) {
        EXPECT_EQ(JoinProblems(FindAccessibilityProblemsOfModal([&] { frame->OpenStockConnectTableDialog(c.label); })), "")
            << c.label;
    }
}

}  // namespace
