// The single-stock quant signal: an input dialog checks market and code, then a result dialog shows
// "拉取中..." until the service's signal lines arrive. The reply is queued with the frame's token and
// lands only while the result dialog is shown.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "analysis/dialogs/analysis_dialog_common.h"
#include "app/api_errors.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "core/code_rules.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"
#include "watchlist/watch_list_control.h"

namespace {

// A Hong Kong watch row whose code part has five characters.
bool IsFiveDigitHkStock(const StockItem& stock) {
    // size() counts the bytes of the code part.
    return LooksLikeHkStock(stock) && SplitStockCode(stock.code).size() == 5;
}

// Runs on the GUI thread; drops the reply if the result dialog is gone. An error wins over the
// lines, then an empty reply gets its own row; row 0 is selected in every case, but focus moves
// only when real lines arrive.
void OnQuantSignalLoaded(const std::shared_ptr<DialogHandles>& handles, const std::vector<std::string>& lines,
                         const std::string& error) {
    if (!handles->Alive()) return;
    // The cast holds because the only list put into these handles is the wxListBox of the result
    // dialog.
    auto* list = static_cast<wxListBox*>(handles->list.get());
    list->Clear();
    if (!error.empty()) {
        list->Append(U8("获取失败: " + FormatApiErrorMessage(error)));
        list->SetSelection(0);
        return;
    }
    if (lines.empty()) {
        list->Append(U("亮化选股单股信号暂无数据"));
        list->SetSelection(0);
        return;
    }
    wxArrayString rows;
    for (const std::string& line : lines) rows.Add(U8(line));
    list->Append(rows);
    list->SetSelection(0);
    list->SetFocus();
}

}  // namespace

void MainFrame::ShowQuantSignalDialog(const StockItem* stock) {
    // Lives on the stack: its controls are its children and go with it when the method returns.
    wxDialog input(this, wxID_ANY, U("亮化选股单股信号"), wxDefaultPosition, wxSize(420, 260),
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    auto* box = new wxBoxSizer(wxVERTICAL);
    // Each helper adds its label above the control, and the control gets the label as its
    // accessible name.
    auto addLabel = [&](const char* text) { box->Add(new wxStaticText(&input, wxID_ANY, U(text)), 0, wxLEFT | wxTOP, 8); };
    auto newChoice = [&](const char* label, std::initializer_list<const char*> items, int selection) {
        addLabel(label);
        wxArrayString entries;
        for (const char* item : items) entries.Add(U(item));
        auto* choice = new wxChoice(&input, wxID_ANY, wxDefaultPosition, wxDefaultSize, entries);
        choice->SetSelection(selection);
        ApplyAccessibleName(choice, U(label));
        box->Add(choice, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
        return choice;
    };
    auto newField = [&](const char* label, const wxString& value) {
        addLabel(label);
        auto* field = new wxTextCtrl(&input, wxID_ANY, value);
        ApplyAccessibleName(field, U(label));
        box->Add(field, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
        return field;
    };
    // The defaults are 港股 and 00700; the prefill below may change them.
    wxChoice* market = newChoice("市场", {"A股", "港股"}, 1);
    wxTextCtrl* code = newField("股票代码", "00700");
    wxChoice* risk = newChoice("风险等级", {"低风险", "中风险", "高风险"}, 0);
    wxTextCtrl* stopLoss = newField("止损比例(可选)", wxString());
    auto* confirm = new wxButton(&input, wxID_OK, U("确认"));
    auto* back = new wxButton(&input, wxID_CANCEL, U("返回"));
    // Enter in the code or stop-loss field confirms, as a click does.
    confirm->SetDefault();
    box->Add(NewButtonRow({confirm, back}), 0, wxEXPAND | wxALL, 4);
    input.SetSizer(box);
    box->Fit(&input);

    // Prefill: a five-digit Hong Kong stock of the watch list on display, then the given stock.
    if (currentCategory == U("自选股") && listMode == 0 && !watchStocks.empty() && watchList) {
        const StockItem* selected = SelectedWatchStock();
        if (selected && IsFiveDigitHkStock(*selected)) code->ChangeValue(U8(SplitStockCode(selected->code)));
        for (const StockItem& row : watchStocks) {
            if (code->GetValue() != "00700") break;
            if (IsFiveDigitHkStock(row)) code->ChangeValue(U8(SplitStockCode(row.code)));
        }
    }
    // A given stock overrides the watch-list prefill. The market turns to 港股 when its market word
    // is hk in any case, or when its code part has five characters.
    if (stock) {
        const std::string bare = SplitStockCode(stock->code);
        if (!bare.empty()) {
            code->ChangeValue(U8(bare));
            code->SetInsertionPointEnd();
        }
        std::string marketWord = stock->market;
        // The cast to unsigned char keeps std::tolower defined for bytes above 127.
        for (char& c : marketWord) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        market->SetSelection(marketWord == "hk" || bare.size() == 5 ? 1 : 0);
    }
    code->SetFocus();
    BindDialogCloseKeys(&input, wxID_CANCEL);
    // Closing or 返回 leaves without a request.
    if (input.ShowModal() != wxID_OK) return;

    // Validation gets the market as a Hong Kong flag and the code as UTF-8; a rejected input is
    // reported and no result dialog opens.
    const QuantSignalInput request = ValidateQuantSignalInput(market->GetSelection() == 1, code->GetValue().utf8_string());
    if (!request.ok) {
        ReportScreenerMessage(U8(request.error));
        return;
    }
    const std::string riskCode = QuantRiskCode(risk->GetSelection());
    // The stop-loss is optional, so an empty text is sent as is.
    const std::string stopLossText = TrimSpaces(stopLoss->GetValue().utf8_string());

    // Made on the heap and removed with Destroy after its modal loop ends.
    auto* result = new wxDialog(this, wxID_ANY, U("量化选股单股信号结果"), wxDefaultPosition, wxDefaultSize,
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    result->SetMinSize(wxSize(680, 460));
    auto* list = new wxListBox(result, wxID_ANY, wxDefaultPosition, wxSize(640, 420), 0, nullptr, wxLB_SINGLE);
    ApplyAccessibleName(list, U("量化选股单股信号"));
    auto* cancel = new wxButton(result, wxID_CANCEL, U("取消"));
    auto* resultBox = new wxBoxSizer(wxVERTICAL);
    resultBox->Add(list, 1, wxEXPAND | wxALL, 8);
    resultBox->Add(cancel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    result->SetSizer(resultBox);
    result->SetSize(700, 520);
    BindDialogCloseKeys(result, wxID_CANCEL);
    list->Append(U("拉取中..."));
    list->SetSelection(0);
    list->SetFocus();
    ShowStatusMessage(U("拉取中..."));

    // The handles are filled before the fetch, so the reply always finds the dialog and list to
    // test.
    auto handles = std::make_shared<DialogHandles>();
    handles->dialog = result;
    handles->list = list;
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    MainFrame* frame = this;
    apiClient.FetchStockSignal(request.market, request.code, riskCode, stopLossText,
                               [frame, token, handles](const std::vector<std::string>& lines, const std::string& error) {
                                   MainFrame::QueueToFrame(frame, token, [handles, lines, error] {
                                       OnQuantSignalLoaded(handles, lines, error);
                                   });
                               });
    // The reply is queued to the GUI thread, which is this thread, so it can only run once
    // ShowModal pumps events.
    result->ShowModal();
    result->Destroy();
}
