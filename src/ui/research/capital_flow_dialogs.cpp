// The capital flow of one stock: the period dialog, the day list of a period and one day's detail.
#include "ui/research/capital_flow_dialogs.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/api_errors.h"
#include "app/date_helpers.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"
#include "ui/navigation/list_dialog.h"
#include "ui/research/capital_flow_rows.h"

namespace {

// Back id of the day list dialog; the period dialog uses kListDialogBackId.
constexpr int kBackOkId = 5100;

// The layout both dialogs share: the header, the list taking the height, "返回" with `backId`.
struct HeaderListDialog {
    wxDialog* dialog = nullptr;
    wxListBox* list = nullptr;
};

// The minimum size is the starting size, so the dialog cannot shrink below it. SetSize runs after
// Layout so the sizer does not override the size.
HeaderListDialog BuildHeaderListDialog(wxWindow* parent, const wxString& title, const wxSize& size, long style,
                                       const wxString& header, int backId) {
    HeaderListDialog out;
    out.dialog = new wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, style);
    out.dialog->SetMinSize(size);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(out.dialog, wxID_ANY, header), 0, wxEXPAND | wxALL, 8);
    out.list = new wxListBox(out.dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    // The list is read under the dialog's title and the stock it is about.
    ApplyAccessibleName(out.list, title + U(" ") + header);
    sizer->Add(out.list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    sizer->Add(new wxButton(out.dialog, backId, U("返回")), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    out.dialog->SetSizer(sizer);
    out.dialog->Layout();
    out.dialog->SetSize(size);
    // The "返回" button and the close keys both act on backId.
    BindListDialogBackButton(out.dialog, backId, backId);
    BindDialogCloseKeys(out.dialog, backId);
    return out;
}

// Enter and keypad Enter on the list, and a double-click, run `open`; other keys go on.
template <class Fn>
void BindListOpen(wxListBox* list, Fn open) {
    // Enter is consumed once open runs, while every other key is skipped on so the list still
    // moves.
    list->Bind(wxEVT_KEY_DOWN, [open](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
            open();
            return;
        }
        event.Skip();
    });
    list->Bind(wxEVT_LISTBOX_DCLICK, [open](wxCommandEvent&) { open(); });
}

// Replaces the whole list with one selected line; the failure and empty answers use it.
void ShowSingleRow(wxListBox* list, const wxString& text) {
    list->Clear();
    list->Append(text);
    SelectListLine(list, 0);
}

}  // namespace

void MainFrame::ShowCapitalFlowDialog(const StockItem& stock) {
    HeaderListDialog built = BuildHeaderListDialog(this, U("资金流向"), wxSize(560, 420), wxDEFAULT_DIALOG_STYLE,
                                                   Utf8ToWx(CapitalFlowHeaderText(stock)), kListDialogBackId);
    wxArrayString labels;
    for (const std::string& label : CapitalFlowPeriodLabels()) labels.Add(Utf8ToWx(label));
    built.list->InsertItems(labels, 0);
    SelectListLine(built.list, 1);
    built.list->SetFocus();

    CapitalFlowPeriodContext context{this, built.dialog, built.list, stock};
    // The context is captured by value, and the day list reads whatever period is selected when
    // Enter or a double-click comes.
    BindListOpen(built.list, [context] { context.frame->ShowCapitalFlowListDialog(context); });
    RunListDialogModal(built.dialog);
}

void MainFrame::ShowCapitalFlowListDialog(const CapitalFlowPeriodContext& period) {
    if (!period.list) return;
    const int selected = period.list->GetSelection();
    if (selected == wxNOT_FOUND) return;
    const std::string label = period.list->GetString(static_cast<unsigned>(selected)).utf8_string();
    // The date range comes from the selected label and today's date.
    const CapitalFlowRange range = CapitalFlowPeriodRange(label, CapitalFlowToday(CurrentWallTime()));

    HeaderListDialog built = BuildHeaderListDialog(
        this, U("资金流向列表"), wxSize(760, 520), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
        Utf8ToWx(CapitalFlowListHeaderText(period.stock, label)), kBackOkId);
    // The loading line sits at index 0 while records is still empty, so the detail handler ignores
    // it.
    built.list->Append(U("加载中..."));
    SelectListLine(built.list, 0);
    built.list->SetFocus();

    CapitalFlowLoadContext context;
    context.frame = this;
    context.dialogAlive = std::make_shared<bool>(true);
    context.dialog = built.dialog;
    context.list = built.list;
    context.records = std::make_shared<std::vector<CapitalFlowRecord>>();
    // Only the destroy event for the dialog itself clears the flag, which OnCapitalFlowLoaded
    // checks before it touches the list.
    built.dialog->Bind(wxEVT_DESTROY, [alive = context.dialogAlive, dialog = built.dialog](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == dialog) *alive = false;
        event.Skip();
    });

    // The answer is queued to the frame under its lifetime token, with the records copied into the
    // queued call.
    apiClient.FetchCapitalFlowHistory(
        period.stock.code, FormatQueryDate(range.start), FormatQueryDate(range.end), kCapitalFlowRowLimit,
        [context, token = GetLifetimeToken()](const std::vector<CapitalFlowRecord>& records, const std::string& error) {
            QueueToFrame(context.frame, token, [context, records, error] {
                context.frame->OnCapitalFlowLoaded(context, records, error);
            });
        });

    // records is shared, so this handler sees the rows that OnCapitalFlowLoaded stores later.
    BindListOpen(built.list, [context] { context.frame->ShowCapitalFlowDetailDialog(context); });
    RunListDialogModal(built.dialog);
    // Focus returns to the period list once the day list closes.
    if (period.list) period.list->SetFocus();
}

void MainFrame::OnCapitalFlowLoaded(const CapitalFlowLoadContext& context, const std::vector<CapitalFlowRecord>& records,
                                    const std::string& error) {
    // An answer that arrives after the dialog is destroyed or hidden is dropped.
    if (!context.dialogAlive || !*context.dialogAlive || !context.dialog->IsShown()) return;
    wxListBox* list = context.list;
    list->Clear();
    if (!error.empty()) {
        ShowSingleRow(list, U("获取失败：") + Utf8ToWx(FormatApiErrorMessage(error)));
        return;
    }
    *context.records = records;
    if (records.empty()) {
        ShowSingleRow(list, U("暂无数据"));
        return;
    }
    wxArrayString rows;
    for (const CapitalFlowRecord& record : records) rows.Add(Utf8ToWx(CapitalFlowRowText(record)));
    // Rows are listed in record order, so a list index is also a record index, which the detail
    // dialog relies on.
    list->InsertItems(rows, 0);
    SelectListLine(list, 0);
    list->SetFocus();
}

void MainFrame::ShowCapitalFlowDetailDialog(const CapitalFlowLoadContext& context) {
    if (!context.list || !context.records) return;
    const int selected = context.list->GetSelection();
    // The placeholder rows ("加载中...", "暂无数据", the failure) lie beyond the records and open nothing.
    if (selected < 0 || static_cast<size_t>(selected) >= context.records->size()) return;
    wxArrayString lines;
    for (const std::string& line : CapitalFlowDetailLines((*context.records)[static_cast<size_t>(selected)])) {
        lines.Add(Utf8ToWx(line));
    }
    ::ShowGenericListDialog(this, U("资金流向详情"), lines);
    // Focus goes back to the day list after the detail dialog closes.
    context.list->SetFocus();
}
