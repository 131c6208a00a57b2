// The company data pages (F10) of the selected watch-list stock, and the financial statements flow.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "app/api_errors.h"
#include "app/date_helpers.h"
#include "app/dialog_keys.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "ui/navigation/code_rules.h"
#include "ui/info/info_company_data.h"
#include "ui/info/info_dialogs.h"
#include "watchlist/watch_list_control.h"

namespace {

// Each UTF-8 row is converted one to one into a display string, keeping the order.
std::vector<wxString> ToDisplay(const std::vector<std::string>& rows) {
    std::vector<wxString> shown;
    shown.reserve(rows.size());
    for (const std::string& row : rows) shown.push_back(Utf8ToWx(row));
    return shown;
}

// The key handler, the double-click handler and each page reply share this state. dataMode false
// means the list shows page titles; true means it shows a page's data or its loading row.
struct F10State {
    wxDialog* dialog = nullptr;
    wxListBox* list = nullptr;
    bool dataMode = false;
    // Each page request and each return to the titles takes a new number: a reply whose number is no
    // longer current belongs to a page the user has left and is dropped.
    int32_t request = 0;
    // bareCode is the code sent with each request, while stock goes whole to F10PageRows to build
    // the rows.
    std::string bareCode;
    StockItem stock;
};

// Returning to the titles also bumps request, so a page reply still in flight no longer matches
// and is dropped. FillListBox selects the first title again.
void FillF10PageList(F10State& s) {
    s.dataMode = false;
    ++s.request;
    std::vector<wxString> titles;
    for (const F10Page& page : GetF10Pages()) titles.push_back(Utf8ToWx(page.title));
    FillListBox(s.list, titles);
}

// An index outside the page list is ignored, for example -1 from a double-click without a
// selection. The page is copied by value so the reply lambda keeps its own copy. Example: the
// titles take request 1 and opening a page takes 2. Backspace takes 3 and opening another page
// takes 4. The late reply for number 2 then fails the check below.
void LoadF10Page(MainFrame* frame, const std::shared_ptr<F10State>& state, const std::weak_ptr<bool>& life, int32_t index) {
    const auto& pages = GetF10Pages();
    if (index < 0 || index >= static_cast<int32_t>(pages.size())) return;
    F10State& s = *state;
    s.dataMode = true;
    const int32_t request = ++s.request;
    FillListBox(s.list, {U("加载中...")});
    const F10Page page = pages[static_cast<size_t>(index)];
    std::weak_ptr<F10State> weak = state;
    auto token = frame->GetLifetimeToken();
    frame->apiClient.FetchFinancialStatements(
        page.path, s.bareCode, "", "",
        [frame, token, life, weak, page, request](const std::vector<FinancialRecord>& records, const std::string& error) {
            QueueToDialog(frame, token, life, [weak, page, request, records, error] {
                auto s = weak.lock();
                // A reply is dropped if the state has gone, the dialog is hidden, or a newer
                // request has taken the number.
                if (!s || !s->dialog->IsShown() || s->request != request) return;
                // An empty message tells F10PageRows the fetch succeeded; otherwise the formatted
                // error is shown in the rows.
                std::string message = error.empty() ? std::string() : FormatApiErrorMessage(error);
                FillListBox(s->list, ToDisplay(F10PageRows(s->stock, page, records, message)));
            });
        });
}

}  // namespace

void MainFrame::ShowF10Dialog() {
    if (!watchList) return;
    const StockItem* selected = SelectedWatchStock();
    if (!selected) {
        ShowStatusMessage(U("请先在自选股中选中股票"));
        return;
    }
    const StockItem stock = *selected;
    // The code is split at its first dot, with the suffix lowercased. For example, "00700.HK"
    // gives code "00700" and suffix "hk".
    std::string code = stock.code, suffix;
    size_t dot = code.find('.');
    if (dot != std::string::npos) {
        suffix = ToLowerAscii(code.substr(dot + 1));
        code = code.substr(0, dot);
    }
    // Any of three signs rejects the stock as Hong Kong: its market, its suffix, or a code part of
    // five characters.
    if (ToLowerAscii(stock.market) == "hk" || suffix == "hk" || code.size() == 5) {
        ShowMessageBox(U("提示"), U("对不起目前不支持港股查询"));
        return;
    }
    auto state = std::make_shared<F10State>();
    // The request code comes from SplitStockCode, independently of the split above. If it is
    // empty, the dialog is not opened.
    state->bareCode = SplitStockCode(stock.code);
    if (state->bareCode.empty()) {
        ShowStatusMessage(U("股票代码为空"));
        return;
    }
    state->stock = stock;
    auto* dialog = new wxDialog(this, wxID_ANY, U("F10资料"), wxDefaultPosition, wxSize(640, 480));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // A list box rather than the toolkit's self-drawn report list, whose rows a screen reader cannot reach.
    auto* list = new wxListBox(dialog, wxID_ANY, wxDefaultPosition, wxSize(580, 360));
    SetAccessibleWindowName(list, U("F10资料"));
    sizer->Add(list, 1, wxEXPAND | wxALL, 8);
    sizer->Add(new wxButton(dialog, wxID_CANCEL, U("返回")), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog->SetSizerAndFit(sizer);
    state->dialog = dialog;
    state->list = list;
    DialogLife life = MakeDialogLife();
    std::weak_ptr<bool> weakLife = life;
    MainFrame* frame = this;
    FillF10PageList(*state);
    // Backspace steps back: from a page's data it returns to the titles, and from the titles it
    // closes the dialog. Enter opens the selected page, or page 0 when nothing is selected, but
    // only in titles mode. In data mode, Enter is passed on.
    dialog->Bind(wxEVT_CHAR_HOOK, [frame, state, weakLife](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key == WXK_BACK) {
            if (state->dataMode) {
                FillF10PageList(*state);
            } else if (state->dialog->IsModal()) {
                state->dialog->EndModal(wxID_CANCEL);
            }
            return;
        }
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !state->dataMode) {
            const int index = state->list->GetSelection();
            LoadF10Page(frame, state, weakLife, index < 0 ? 0 : index);
            return;
        }
        event.Skip();
    });
    // A double-click loads a page only while titles are shown, so clicking a data row does
    // nothing.
    list->Bind(wxEVT_LISTBOX_DCLICK, [frame, state, weakLife](wxCommandEvent& event) {
        if (!state->dataMode) LoadF10Page(frame, state, weakLife, event.GetSelection());
    });
    list->SetFocus();
    RunModalWithLife(dialog, life);
}

// This runs in two modal stages. A chooser picks the statement type and the date range, then a
// result dialog shows the fetched rows. A stock with a refusal text gets only a status message.
void MainFrame::ShowFinancialStatementsDialog(const StockItem& stock) {
    std::string refusal = FinancialStatementRefusal(stock);
    if (!refusal.empty()) {
        ShowStatusMessage(Utf8ToWx(refusal));
        return;
    }
    // The chooser: statement type and the range of report dates.
    auto* chooser = new wxDialog(this, wxID_ANY, U("选择财务报表"), wxDefaultPosition, wxSize(420, 260));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(chooser, wxID_ANY, U("报表类型")), 0, wxLEFT | wxTOP, 8);
    wxArrayString typeLabels;
    for (const F10Page& type : FinancialStatementTypes()) typeLabels.Add(Utf8ToWx(type.title));
    auto* typeChoice = new wxChoice(chooser, wxID_ANY, wxDefaultPosition, wxDefaultSize, typeLabels);
    typeChoice->SetSelection(0);
    SetAccessibleWindowName(typeChoice, U("报表类型"));
    sizer->Add(typeChoice, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    std::tm today = ChinaTime(CurrentWallTime());
    // The end date defaults to the first date and the start date to the fifth, or to the last if
    // there are fewer than five. With three dates, the start is dates[2]. With no dates, both stay
    // "全部".
    std::vector<std::string> dates = FormatReportDate(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    wxArrayString dateItems;
    dateItems.Add(U("全部"));
    for (const std::string& date : dates) dateItems.Add(Utf8ToWx(date));
    auto addBox = [&](const char* label, const wxString& value) {
        sizer->Add(new wxStaticText(chooser, wxID_ANY, U(label)), 0, wxLEFT | wxTOP, 8);
        auto* box = new wxComboBox(chooser, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, dateItems);
        SetAccessibleWindowName(box, U(label));
        KeepComboFocusInEntry(box);
        sizer->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
        return box;
    };
    wxString startValue = U("全部"), endValue = U("全部");
    if (!dates.empty()) {
        endValue = Utf8ToWx(dates.front());
        startValue = Utf8ToWx(dates.size() >= 5 ? dates[4] : dates.back());
    }
    wxComboBox* startBox = addBox("开始日期", startValue);
    wxComboBox* endBox = addBox("结束日期", endValue);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* confirm = new wxButton(chooser, wxID_OK, U("确认"));
    // Enter in a date field confirms, as a click does.
    confirm->SetDefault();
    buttons->Add(confirm, 0, wxALL, 4);
    buttons->Add(new wxButton(chooser, wxID_CANCEL, U("取消")), 0, wxALL, 4);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 4);
    chooser->SetSizerAndFit(sizer);
    typeChoice->SetFocus();
    BindDialogCloseKeys(chooser, wxID_CANCEL);
    wxWeakRef<wxDialog> chooserAlive(chooser);
    const int chosen = chooser->ShowModal();
    // If the chooser was destroyed during its loop, nothing more is done, because its widgets can
    // no longer be read.
    if (!chooserAlive) return;
    // The type and date texts are read before Destroy, since these widgets die with the chooser.
    // Cancel is checked only after the chooser is destroyed.
    const std::string path = FinancialStatementPath(typeChoice->GetSelection());
    std::string start, end;
    // FinancialStatementRange turns the two typed texts into the start and end passed to the
    // request.
    FinancialStatementRange(startBox->GetValue().utf8_string(), endBox->GetValue().utf8_string(), start, end);
    chooser->Destroy();
    if (chosen != wxID_OK) return;
    const std::string symbol = NormalizeSymbolLower(stock);

    auto* result = new wxDialog(this, wxID_ANY, U("财务报表"), wxDefaultPosition, wxSize(700, 520));
    auto* resultSizer = new wxBoxSizer(wxVERTICAL);
    auto* list = new wxListBox(result, wxID_ANY, wxDefaultPosition, wxSize(650, 420));
    SetAccessibleWindowName(list, U("财务报表"));
    resultSizer->Add(list, 1, wxEXPAND | wxALL, 8);
    resultSizer->Add(new wxButton(result, wxID_CANCEL, U("取消")), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    result->SetSizerAndFit(resultSizer);
    FillListBox(list, {U("加载中...")});
    DialogLife life = MakeDialogLife();
    std::weak_ptr<bool> weakLife = life;
    auto token = GetLifetimeToken();
    MainFrame* frame = this;
    wxDialog* shown = result;
    apiClient.FetchFinancialStatements(
        path, symbol, start, end,
        [frame, token, weakLife, shown, list](const std::vector<FinancialRecord>& records, const std::string& error) {
            QueueToDialog(frame, token, weakLife, [shown, list, records, error] {
                // Besides the life flag, a reply also needs the result dialog to still be shown
                // before it fills the list.
                if (!shown->IsShown()) return;
                std::string message = error.empty() ? std::string() : FormatApiErrorMessage(error);
                FillListBox(list, ToDisplay(FinancialStatementRows(records, message)));
            });
        });
    BindDialogCloseKeys(result, wxID_CANCEL);
    list->SetFocus();
    RunModalWithLife(result, life);
}
