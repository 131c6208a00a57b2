// The realtime trades dialog ("实时交易行情") and the big trades dialog ("当天主笔交易"). Each reply reaches
// the GUI thread through the main window's queue and then checks the dialog's own lifetime token,
// which expires when the modal loop ends, so a reply for a closed dialog changes nothing. (Window
// pointers never travel through worker threads.)
#include <memory>

#include <wx/button.h>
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
#include "watchlist/watch_list_control.h"

namespace {

// The dialogs' lists are the program's owner-drawn list, whose rows a screen reader reads one by one;
// a row of several fields reads as one line.
WatchListRow TextRow(const std::string& text, const std::string& spoken = std::string()) {
    // When spoken is empty the screen reader gets the displayed text itself.
    WatchListRow row;
    row.text = text;
    row.accessible_text = spoken.empty() ? text : spoken;
    return row;
}

std::string LabelValue(const std::string& label, const std::string& value) {
    // An empty value leaves the label alone, e.g. ("暂无数据", "") gives just "暂无数据"; otherwise a
    // full-width colon joins them.
    return value.empty() ? label : label + "：" + value;
}

// Row 0 is selected only when rows exist; the refresh comes last so the drawn list matches the new
// rows and selection.
void ShowRows(WatchListControl* list, std::vector<WatchListRow> rows) {
    list->SetRows(std::move(rows));
    if (!list->rows.empty()) list->SetSelection(0);
    list->RefreshRows();
}

// The load of the realtime trades dialog, shared by its refresh button and its replies.
struct RealtimeTradesLoad : std::enable_shared_from_this<RealtimeTradesLoad> {
    MainFrame* frame = nullptr;
    // The main window's lifetime token, handed to QueueToFrame together with frame for each reply.
    std::weak_ptr<int32_t> frameToken;
    StockItem stock;
    std::shared_ptr<int> open = std::make_shared<int>(0);  // reset when the modal loop ends
    wxDialog* dialog = nullptr;
    WatchListControl* list = nullptr;
    wxStaticText* status = nullptr;
    wxButton* refresh = nullptr;
    // True from Load until Fill, so repeated refresh clicks while a request is pending start no
    // second request.
    bool loading = false;

    // Returns at once after the dialog closed (open reset) or while a request is pending; the
    // refresh button stays disabled until Fill enables it again.
    void Load() {
        if (!open) return;
        if (loading) return;
        loading = true;
        refresh->Disable();
        status->SetLabel(U("加载中..."));
        ShowRows(list, {TextRow("加载中...")});
        // self keeps the load alive inside the callback even after the dialog function has
        // returned; token, a weak copy of open, lets the queued task tell that the dialog has
        // closed.
        auto self = shared_from_this();
        std::weak_ptr<int> token = open;
        frame->apiClient.FetchKeyMetricRows(stock, [self, token](const std::vector<QuoteDetailRow>& rows,
                                                                 const std::string& error) {
            MainFrame::QueueToFrame(self->frame, self->frameToken, [self, token, rows, error] {
                // Checked on the GUI thread, where the modal loop may already have ended and reset
                // open.
                if (!token.expired()) self->Fill(rows, error);
            });
        });
    }

    void Fill(const std::vector<QuoteDetailRow>& rows, const std::string& error) {
        // A closed or hidden dialog leaves everything untouched, loading included.
        if (!open || !dialog->IsShown()) return;
        loading = false;
        refresh->Enable();
        // An empty reply without an error also takes the failure branch.
        if (error.empty() && !rows.empty()) {
            std::vector<WatchListRow> lines;
            for (const QuoteDetailRow& row : rows) lines.push_back(TextRow(LabelValue(row.label, row.value)));
            ShowRows(list, std::move(lines));
            // The status shows the last update time, or "-" when no row carries one.
            status->SetLabel(U("更新时间: ") + Utf8ToWx(LastUpdateTime(rows)));
        } else {
            ShowRows(list, {TextRow(LabelValue("暂无行情", FormatApiErrorMessage(error)))});
            status->SetLabel(U("获取失败"));
        }
        // The status text grew: the header gives it its new width.
        dialog->Layout();
    }
};

}  // namespace

void MainFrame::ShowRealtimeTradesDialog(const StockItem& stock) {
    // Hong Kong stocks are refused before any window is built.
    if (IsHkStock(stock)) {
        ShowMessageBox(U("提示"), U("该行情不支持港股"));
        return;
    }
    // The dialog lives on the stack; the sizers and child controls created with new belong to it
    // and go with it when this function returns.
    wxDialog dialog(this, wxID_ANY, U("实时交易行情"), wxDefaultPosition, wxSize(520, 360));
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    auto* title = new wxStaticText(&dialog, wxID_ANY, Utf8ToWx(RealtimeTradesHeading(stock)));
    auto* status = new wxStaticText(&dialog, wxID_ANY, U("加载中..."));
    header->Add(title, 1, wxALL, 6);
    header->Add(status, 0, wxALL, 6);
    top->Add(header, 0, wxEXPAND, 0);
    auto* list = new WatchListControl(&dialog, wxID_ANY);
    list->SetMinSize(wxSize(480, 240));
    SetAccessibleWindowName(list, U("实时交易行情"));
    ShowRows(list, {TextRow("加载中...")});
    top->Add(list, 1, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* refresh = new wxButton(&dialog, wxID_ANY, U("刷新"));
    auto* back = new wxButton(&dialog, wxID_OK, U("返回"));
    buttons->Add(refresh, 0, wxALL, 4);
    buttons->Add(back, 0, wxALL, 4);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 8);
    dialog.SetSizerAndFit(top);
    list->SetFocus();

    // Shared by the refresh binding and every pending reply, so it outlives this function until
    // the last copy is released.
    auto load = std::make_shared<RealtimeTradesLoad>();
    load->frame = this;
    load->frameToken = GetLifetimeToken();
    load->stock = stock;
    load->dialog = &dialog;
    load->list = list;
    load->status = status;
    load->refresh = refresh;
    refresh->Bind(wxEVT_BUTTON, [load](wxCommandEvent&) { load->Load(); });
    BindDialogCloseKeys(&dialog, wxID_OK);
    // The first request starts before ShowModal, so it runs while the dialog opens.
    load->Load();
    dialog.ShowModal();
    // ShowModal has returned; resetting open expires every token taken from it before the stack
    // dialog and its controls are destroyed, so late replies do nothing.
    load->open.reset();
}

namespace {

// Each trade becomes one row: the shown text separates the five columns by two spaces, while the
// spoken text names each field.
void OnTickTradesLoaded(wxDialog* dialog, WatchListControl* list, const std::vector<TradeEntry>& trades,
                        const std::string& error) {
    // A hidden dialog is left unchanged.
    if (!dialog->IsShown()) return;
    if (error.empty() && !trades.empty()) {
        std::vector<WatchListRow> rows;
        for (const TradeEntry& trade : trades) {
            const std::vector<std::string> c = BigTradeColumns(trade);
            // c holds time, price, volume, side and date in that order, as BigTradeColumns returns
            // them.
            rows.push_back(TextRow(c[0] + "  " + c[1] + "  " + c[2] + "  " + c[3] + "  " + c[4],
                                   "时间 " + c[0] + "，价格 " + c[1] + "，成交量(股) " + c[2] + "，方向 " + c[3] +
                                       "，日期 " + c[4]));
        }
        ShowRows(list, std::move(rows));
        return;
    }
    // An error or an empty list gives a single "暂无数据" row, with the formatted error appended when
    // that text is non-empty.
    ShowRows(list, {TextRow(LabelValue("暂无数据", FormatApiErrorMessage(error)))});
}

}  // namespace

// There is one request, with count passed straight to FetchTickTrades, and no refresh button.
void MainFrame::ShowBigTradesDialog(const StockItem& stock, int32_t count) {
    if (IsHkStock(stock)) {
        ShowMessageBox(U("提示"), U("该行情不支持港股"));
        return;
    }
    wxDialog dialog(this, wxID_ANY, U("当天主笔交易"), wxDefaultPosition, wxSize(520, 360));
    auto* top = new wxBoxSizer(wxVERTICAL);
    // One line per trade: time, price, volume (shares), side, date.
    auto* list = new WatchListControl(&dialog, wxID_ANY);
    list->SetMinSize(wxSize(480, 260));
    SetAccessibleWindowName(list, U("当天主笔交易"));
    ShowRows(list, {TextRow("加载中...")});
    top->Add(list, 1, wxEXPAND | wxALL, 8);
    top->Add(new wxButton(&dialog, wxID_OK, U("返回")), 0, wxALIGN_RIGHT | wxALL, 8);
    dialog.SetSizerAndFit(top);
    list->SetFocus();

    // open exists only as a lifetime marker; the raw pointers dialogPtr and list are used only
    // after dialogToken proves it still lives.
    auto open = std::make_shared<int>(0);
    std::weak_ptr<int> dialogToken = open;
    wxDialog* dialogPtr = &dialog;
    MainFrame* frame = this;
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    apiClient.FetchTickTrades(stock, count, [frame, token, dialogToken, dialogPtr, list](
                                                const std::vector<TradeEntry>& trades, const std::string& error) {
        QueueToFrame(frame, token, [dialogToken, dialogPtr, list, trades, error] {
            if (!dialogToken.expired()) OnTickTradesLoaded(dialogPtr, list, trades, error);
        });
    });
    BindDialogCloseKeys(&dialog, wxID_OK);
    dialog.ShowModal();
    // Expires dialogToken before the stack dialog is destroyed at return.
    open.reset();
}
