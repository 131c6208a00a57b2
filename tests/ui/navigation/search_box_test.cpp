// The search box of the real main window against the stand-in: the catalogue loads once, typed keys
// show candidates with their announcements, the service's search supplements them, and a candidate opens.
#include <memory>

#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "speech/utf8_text.h"
#include "ui/navigation/code_rules.h"
#include "ui/navigation/list_dialogs_standin_fixture.h"
#include "ui/navigation/list_dialogs_test_support.h"
#include "ui/navigation/quote_phrasing.h"
#include "watchlist/watch_list_control.h"

namespace {

using namespace std::chrono_literals;

// Ends the modal dialog with this title once a call has opened it, and notes that it opened.
void EndDialogWhenShown(std::shared_ptr<bool> opened, const char* title, int tries = 100) {
    RunLater([opened, title, tries] {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(w);
            if (dialog && dialog->IsModal() && dialog->GetTitle() == wxString::FromUTF8(title)) {
                *opened = true;
                dialog->EndModal(wxID_OK);
                return;
            }
        }
        if (tries > 0) EndDialogWhenShown(opened, title, tries - 1);
    }, 100);
}

class SearchBoxTest : public StandinFrameTest {
protected:
    std::string Hint() const { return frame->searchHintLabel->GetLabel().utf8_string(); }
    std::vector<std::string> CandidateCodes() const {
        std::vector<std::string> out;
        for (const StockItem& c : frame->search.searchCandidates) out.push_back(c.code);
        return out;
    }
    size_t SearchRequests() { return standin.Server("api").RequestsTo("/search").size(); }
};

TEST_F(SearchBoxTest, TypingShowsCandidatesThatTheServiceSupplementsAndEnterOpensOne) {
    ASSERT_TRUE(PumpUntil([&] { return frame->search.instrumentsLoaded; }, 10000));
    const size_t catalogued = frame->search.catalogue.List().size();
    EXPECT_GE(catalogued, 20u);
    ASSERT_TRUE(TypeRealText(frame->searchCtrl, "600"));
    ASSERT_TRUE(PumpUntil([&] { return frame->searchCtrl->GetValue() == "600"; }, 3000));
    // Local matches first, then the service's results appended behind them once the debounce ran out.
    ASSERT_TRUE(PumpUntil([&] { return frame->search.searchCandidates.size() > 2; }, 5000)) << Hint();
    const std::vector<std::string> codes = CandidateCodes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], "600000");
    EXPECT_EQ(codes[1], "600519");
    EXPECT_TRUE(frame->candidateList->IsShown());
    EXPECT_EQ(frame->candidateList->rows.size(), codes.size());
    EXPECT_EQ(Hint().rfind("输入 600，候选 浦发银行，贵州茅台，", 0), 0u) << Hint();
    EXPECT_GE(SearchRequests(), 1u);
    EXPECT_EQ(standin.Server("api").RequestsTo("/search").back().Param("q"), "600");
    // Each candidate row reads as a whole for the screen reader.
    EXPECT_EQ(frame->candidateList->GetRowAccessibleText(0).utf8_string().rfind("浦发银行", 0), 0u);
    // The catalogue was fetched once, however many keys were typed.
    EXPECT_EQ(standin.Server("api").RequestsTo("/api/stock/hslt/list").size(), 1u);

    // Down moves into the list, on the second candidate.
    ASSERT_TRUE(PressRealKey(frame->searchCtrl, WXK_DOWN));
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->candidateList; }, 2000));
    EXPECT_EQ(frame->candidateList->GetSelection(), 1);
    EXPECT_EQ(Hint(), "当前候选 贵州茅台");
    // A letter typed in the list edits the search text.
    ASSERT_TRUE(PressRealKey(frame->candidateList, '1'));
    ASSERT_TRUE(PumpUntil([&] { return frame->searchCtrl->GetValue() == "6001"; }, 2000));
    EXPECT_EQ(wxWindow::FindFocus(), frame->searchCtrl);

    frame->searchCtrl->SetValue("600519");
    ASSERT_TRUE(PumpUntil([&] { return !frame->search.searchCandidates.empty(); }, 3000));
    auto detailOpened = std::make_shared<bool>(false);
    EndDialogWhenShown(detailOpened, "行情详情");
    ASSERT_TRUE(PressRealKey(frame->searchCtrl, WXK_RETURN));
    ASSERT_TRUE(PumpUntil([&] { return *detailOpened; }, 5000)) << "the quote detail dialog opens";
    EXPECT_EQ(frame->searchCtrl->GetValue(), FormatCurrentItemText(StockItem{"贵州茅台", "600519", "sh"}));
    EXPECT_TRUE(frame->search.searchCandidates.empty());
    EXPECT_FALSE(frame->candidateList->IsShown());
}

TEST_F(SearchBoxTest, EnterWithoutCandidatesAsksTheServiceAndEscapeClears) {
    ASSERT_TRUE(PumpUntil([&] { return frame->search.instrumentsLoaded; }, 10000));
    // Nothing local matches: Enter asks the service and opens its first result, resolved locally.
    frame->searchCtrl->ChangeValue("zzz");
    wxCommandEvent enter;
    auto detailOpened = std::make_shared<bool>(false);
    EndDialogWhenShown(detailOpened, "行情详情");
    frame->OnSearchTextEnter(enter);
    EXPECT_EQ(LastStatus(), "搜索中...");
    ASSERT_TRUE(PumpUntil([&] { return *detailOpened; }, 8000)) << "the quote detail dialog opens";
    EXPECT_EQ(frame->searchCtrl->GetValue(), FormatCurrentItemText(StockItem{"浦发银行", "600000", "sh"}));

    ASSERT_TRUE(WaitForKeyboardFocus(frame->searchCtrl));
    frame->searchCtrl->SetValue(U("银行"));
    ASSERT_TRUE(PumpUntil([&] { return frame->candidateList->IsShown(); }, 3000));
    ASSERT_TRUE(PressRealKey(frame->searchCtrl, WXK_ESCAPE));
    EXPECT_TRUE(PumpUntil([&] { return !frame->candidateList->IsShown(); }, 2000));
    EXPECT_TRUE(frame->search.searchCandidates.empty());
    EXPECT_EQ(frame->searchCtrl->GetValue(), U("银行"));
    // An emptied field clears and prompts.
    frame->searchCtrl->SetValue("");
    EXPECT_EQ(Hint(), "提示: 请输入股票代码或名称，输入时会显示候选");
}

TEST_F(SearchBoxTest, IndexAndStockCandidatesFetchTheirRowDataOnce) {
    ASSERT_TRUE(PumpUntil([&] { return frame->search.instrumentsLoaded; }, 10000));
    frame->searchCtrl->SetValue(U("上证指数"));
    ASSERT_FALSE(frame->search.searchCandidates.empty());
    const std::string key = MakeInstrumentKey(frame->search.searchCandidates[0]);
    ASSERT_TRUE(PumpUntil([&] { return frame->search.candidateQuoteCache.count(key) > 0; }, 5000));
    EXPECT_NE(frame->candidateList->rows[0].text.find("最新"), std::string::npos) << frame->candidateList->rows[0].text;
    auto indexQuoteRequests = [&] {
        size_t n = 0;
        for (const RecordedRequest& r : standin.Server("api").Requests()) {
            if (r.path.find("/hsindex/real/time/") != std::string::npos) ++n;
        }
        return n;
    };
    const size_t asked = indexQuoteRequests();
    EXPECT_GE(asked, 1u);
    frame->searchCtrl->SetValue("");
    frame->searchCtrl->SetValue(U("上证指数"));
    // The cached quote is shown at once and not asked for again.
    EXPECT_NE(frame->candidateList->rows[0].text.find("最新"), std::string::npos);
    PumpEvents(500);
    EXPECT_EQ(indexQuoteRequests(), asked);
}

}  // namespace
