// The chip distribution dialog: the cost spread of one stock on one of the last 60 weekdays, stepping
// back a weekday by itself when a day has no figures.
#include <ctime>
#include <memory>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/api_errors.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"
#include "ui/navigation/code_rules.h"
#include "ui/detail/trade_texts.h"
#include "ui/info/info_text.h"
#include "watchlist/watch_list_control.h"

namespace {

WatchListRow TextRow(const wxString& text) {
    WatchListRow row;
    // The same UTF-8 text serves as both the shown text and the text the screen reader gets.
    row.text = row.accessible_text = text.utf8_string();
    return row;
}

void ShowRows(WatchListControl* list, std::vector<WatchListRow> rows) {
    list->SetRows(std::move(rows));
    // Selects the first row only when rows exist, so an empty list is left with no selection.
    if (!list->rows.empty()) list->SetSelection(0);
    list->RefreshRows();
}

// The load chain of one open dialog; replies hold it and may run it again for an older date.
struct ChipLoad : std::enable_shared_from_this<ChipLoad> {
    MainFrame* frame = nullptr;
    std::weak_ptr<int32_t> frameToken;
    // The dialog is open while this pointer is set. Replies hold only a weak copy, so once it is
    // reset after the modal loop they expire and drop their result.
    std::shared_ptr<int> open = std::make_shared<int>(0);  // reset when the modal loop ends
    wxDialog* dialog = nullptr;
    WatchListControl* list = nullptr;
    std::string symbol, market, name, code;
    std::vector<std::string> dates;

    void Load(size_t index) {
        // No request is made once the dialog has closed.
        if (!open) return;
        // Stepping past the oldest offered date ends the chain with a no-data row.
        if (index >= dates.size()) {
            ShowRows(list, {TextRow(U("暂无数据"))});
            return;
        }
        ShowRows(list, {TextRow(U("加载中..."))});
        // The reply holds a strong reference, so the chain outlives this call until its answer
        // arrives. The frame token keeps the queued work off a frame that is gone.
        auto self = shared_from_this();
        std::weak_ptr<int> token = open;
        frame->apiClient.FetchChipDistribution(
            symbol, market, dates[index],
            [self, token, index](const ChipDistRange& band90, const ChipDistRange& band70, const std::string& error) {
                MainFrame::QueueToFrame(self->frame, self->frameToken, [self, token, index, band90, band70, error] {
                    if (!token.expired()) self->Fill(index, band90, band70, error);
                });
            });
    }

    void Fill(size_t index, const ChipDistRange& band90, const ChipDistRange& band70, const std::string& error) {
        // Checked again on the frame's thread, because the dialog may have closed while the
        // request was out.
        if (!open || !dialog->IsShown()) return;
        // A day where neither band is valid triggers a request for the next older date, and this
        // happens before the error check. An error with no valid band therefore still steps back
        // while older dates remain.
        if (!band90.valid && !band70.valid && index + 1 < dates.size()) {
            Load(index + 1);
            return;
        }
        if (!error.empty()) {
            ShowRows(list, {TextRow(U("获取失败: ") + Utf8ToWx(FormatApiErrorMessage(error)))});
            return;
        }
        std::vector<WatchListRow> rows;
        const std::string stockRow = ChipStockRow(name, code);
        if (!stockRow.empty()) rows.push_back(TextRow(Utf8ToWx(stockRow)));
        rows.push_back(TextRow(U("日期: ") + Utf8ToWx(dates[index])));
        // The information views' chip rows, added to this dialog's own list.
        const ChipRowAdder add = [&rows](const wxString& line) { rows.push_back(TextRow(line)); };
        FormatChipDistributionText(add, U("90%筹码分布"), band90);
        FormatChipDistributionText(add, U("70%筹码分布"), band70);
        ShowRows(list, std::move(rows));
    }
};

}  // namespace

void MainFrame::ShowChipDistributionDialog(const StockItem& stock) {
    std::string chipMarket;
    const std::string symbol = ToChipSymbol(stock, &chipMarket);
    if (chipMarket.empty()) {
        ShowStatusMessage(U("当前股票不支持筹码分布"));
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    // tm counts years from 1900 and months from 0, hence the +1900 and +1 when passing today's
    // date.
    localtime_r(&now, &today);
    const std::vector<std::string> dates = OfferedChipDates(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);

    wxDialog dialog(this, wxID_ANY, U("臭筹码分布内容页"), wxDefaultPosition, wxSize(520, 360));
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* dateRow = new wxBoxSizer(wxHORIZONTAL);
    dateRow->Add(new wxStaticText(&dialog, wxID_ANY, U("日期")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // The dates are picked from the list (typing one was never acted on); a choice reads its current
    // date to the screen reader, which an entry combo box's drop-down button does not.
    auto* dateBox = new wxChoice(&dialog, wxID_ANY);
    for (const std::string& date : dates) dateBox->Append(Utf8ToWx(date));
    dateBox->SetSelection(0);
    SetAccessibleWindowName(dateBox, U("日期"));
    dateRow->Add(dateBox, 1, wxEXPAND, 0);
    top->Add(dateRow, 0, wxEXPAND | wxALL, 8);
    auto* list = new WatchListControl(&dialog, wxID_ANY);
    list->SetMinSize(wxSize(460, 240));
    SetAccessibleWindowName(list, U("内容"));
    ShowRows(list, {TextRow(U("加载中..."))});
    top->Add(list, 1, wxEXPAND | wxALL, 8);
    top->Add(new wxButton(&dialog, wxID_CANCEL, U("关闭")), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog.SetSizerAndFit(top);

    // The load chain is shared so that the choice handler and pending replies can all reach it
    // after this function returns.
    auto load = std::make_shared<ChipLoad>();
    load->frame = this;
    load->frameToken = GetLifetimeToken();
    load->dialog = &dialog;
    load->list = list;
    load->symbol = symbol;
    load->market = chipMarket;
    load->name = stock.name;
    load->code = stock.code;
    load->dates = dates;
    dateBox->Bind(wxEVT_CHOICE, [load, dateBox](wxCommandEvent&) {
        const std::string text = dateBox->GetStringSelection().utf8_string();
        // A selection that matches no offered date falls back to the newest date, at index 0.
        size_t index = 0;
        for (size_t i = 0; i < load->dates.size(); ++i) {
            if (load->dates[i] == text) {
                index = i;
                break;
            }
        }
        load->Load(index);
    });
    BindDialogCloseKeys(&dialog, wxID_CANCEL);
    // The first request goes out before the modal loop starts, so it runs while the dialog is
    // shown.
    load->Load(0);
    dialog.ShowModal();
    // ShowModal returns only after the dialog closes. Resetting here makes any reply that arrives
    // later skip the stack-held dialog, which is about to be destroyed.
    load->open.reset();
}
