// The AI analysis text of one stock, one paragraph per row.
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include "app/api_errors.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "ui/navigation/code_rules.h"
#include "ui/info/info_dialogs.h"
#include "ui/info/info_text.h"

namespace {

// The text goes through UTF-8 for AiAnalysisRows and back, one list row per returned string, and
// focus moves to the list after every fill.
void FillAiAnalysisList(wxListBox* list, const wxString& text) {
    std::vector<wxString> rows;
    for (const std::string& row : AiAnalysisRows(text.utf8_string())) rows.push_back(Utf8ToWx(row));
    FillListBox(list, rows, U("暂无数据"));
    list->SetFocus();
}

}  // namespace

void MainFrame::ShowAiAnalysisDialog(const StockItem& stock) {
    // A heap dialog whose lifetime RunModalWithLife manages together with life.
    auto* dialog = new wxDialog(this, wxID_ANY, U("AI分析"), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* list = new wxListBox(dialog, wxID_ANY);
    list->SetMinSize(wxSize(640, 420));
    SetAccessibleWindowName(list, U("AI分析"));
    sizer->Add(list, 1, wxEXPAND | wxALL, 8);
    sizer->Add(new wxButton(dialog, wxID_OK, U("返回")), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog->SetSizer(sizer);
    dialog->SetMinSize(wxSize(680, 460));
    dialog->SetSize(700, 520);
    // The placeholder shows until the reply arrives.
    FillAiAnalysisList(list, U("加载中..."));

    const bool hk = IsHkStock(stock);
    // Hong Kong uses the zero-padded five-character code; others use the exchange prefix plus
    // code, e.g. "600000" becomes "sh600000". The market argument is "hk" or "cn" to match.
    const std::string symbol = hk ? PadHkCode(stock) : GuessMarketPrefix(stock);
    DialogLife life = MakeDialogLife();
    std::weak_ptr<bool> weakLife = life;
    auto token = GetLifetimeToken();
    MainFrame* frame = this;
    wxDialog* shown = dialog;
    apiClient.FetchStockExpress(symbol, hk ? "hk" : "cn", [frame, token, weakLife, list, shown](const std::string& text,
                                                                                             const std::string& error) {
        // Only the weak life is captured, so a pending reply does not keep the dialog's life
        // alive; the task still returns if the dialog is no longer shown.
        QueueToDialog(frame, token, weakLife, [list, shown, text, error] {
            if (!shown->IsShown()) return;
            // An error wins over text; empty text without an error shows "暂无数据".
            if (!error.empty()) {
                FillAiAnalysisList(list, U("获取失败: ") + Utf8ToWx(FormatApiErrorMessage(error)));
            } else if (text.empty()) {
                FillAiAnalysisList(list, U("暂无数据"));
            } else {
                FillAiAnalysisList(list, JoinTextBlocks(text, 50));
            }
        });
    });
    // Escape or Backspace ends the modal loop with wxID_OK, but only while it is modal; all other
    // keys go on through Skip.
    dialog->Bind(wxEVT_CHAR_HOOK, [shown](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE || event.GetKeyCode() == WXK_BACK) {
            if (shown->IsModal()) shown->EndModal(wxID_OK);
            return;
        }
        event.Skip();
    });
    RunModalWithLife(dialog, life);
}
