// Seams of the main window: members whose view is not built yet. Each keeps the shell's part (guards,
// focus, status) and otherwise says on the status line that the feature is not there yet; none of them
// pretends to have data. The view's own files replace these, one by one.
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "app/main_frame.h"
#include "app/panels.h"
#include "ui/navigation/code_rules.h"
#include "watchlist/watch_list_control.h"

namespace {
wxString U(const char* text) { return wxString::FromUTF8(text); }
}  // namespace

void MainFrame::OnAlertTimer(wxTimerEvent&) {
    if (closing.load() || !frameActive || !IsShown() || IsIconized()) return;
}

void MainFrame::OnBroadcastTimer(wxTimerEvent&) {}

void MainFrame::OnWatchRefreshTimer(wxTimerEvent&) {
    if (closing.load() || !frameActive || !IsShown() || IsIconized()) return;
}

// The shell's part of the watch list's selection: the selected row is announced.
void MainFrame::OnWatchListSelected(wxCommandEvent&) {
    if (!watchList) return;
    const int selection = watchList->GetSelection();
    if (selection != wxNOT_FOUND) AnnounceSelectedRow(selection);
}
void MainFrame::OpenSelectedListItem() {}
void MainFrame::OnWatchCategoryChoice(wxCommandEvent&) {}
void MainFrame::OnWatchListContextMenu(wxContextMenuEvent& event) { event.Skip(); }
void MainFrame::OnWatchListSetFocus(wxFocusEvent& event) { event.Skip(); }
void MainFrame::RefreshWatchQuotes() {}
void MainFrame::ShowAlertManagerDialog() { OnMenuNotBuilt(U("预警管理")); }
void MainFrame::ShowAutoBroadcastDialog() { OnMenuNotBuilt(U("自动播报")); }
void MainFrame::RefreshBroadcastQueueList() {}
void MainFrame::ShowCategoryManagerDialog() { OnMenuNotBuilt(U("分类管理")); }

void MainFrame::PromptSelectWatchStock(const std::function<void(const StockItem&)>& callback) {
    if (!watchList || watchStocks.empty()) {
        ShowStatusMessage(U("请先在自选股中加载并选中股票"));
        return;
    }
    int selection = watchList->GetSelection();
    if (selection < 0 || selection >= static_cast<int>(watchStocks.size())) {
        ShowStatusMessage(U("请先在自选股中选中股票"));
        return;
    }
    if (callback) callback(watchStocks[static_cast<size_t>(selection)]);
}

void MainFrame::OpenBroadcastQueueDialog() { OnMenuNotBuilt(U("播报队列")); }
void MainFrame::AddToBroadcastQueue(const StockItem&) { OnMenuNotBuilt(U("加入播报")); }
void MainFrame::ShowAddAlertDialog(const StockItem&) { OnMenuNotBuilt(U("添加预警")); }
void MainFrame::RememberWatchSelection() {}
void MainFrame::RestoreWatchSelection() {}

void MainFrame::ApplyPendingWatchFocus() {
    nav.pendingWatchFocus = false;
    if (categoryChoice && categoryChoice->IsShown() && categoryChoice->IsEnabled()) categoryChoice->SetFocus();
}

// The shell's part of the watch view: the stocks held, in their own order, without a reload.
void MainFrame::LoadWatchCategories() {
    listMode = 0;
    RefreshMainList();
}
void MainFrame::SortWatchRows() { nav.stockRows = watchStocks; }
void MainFrame::ReloadWatchItems() { RefreshMainList(); }

void MainFrame::RemoveLocalWatchItem(const std::string& watchKey) {
    watchStocks.erase(RemoveIfStockItems(watchStocks.begin(), watchStocks.end(), watchKey), watchStocks.end());
}

void MainFrame::HandleUsListQuotesResult(const std::vector<StockItem>& stocks, const std::vector<RealtimeQuote>&,
                                         const std::string&) {
    ShowStockRows(stocks);
    OnMenuNotBuilt(U("美股自选报价"));
}
