// Seams of the main window: members whose view is not built yet. Each keeps the shell's part (guards,
// focus, status) and otherwise says on the status line that the feature is not there yet; none of them
// pretends to have data. The view's own files replace these, one by one.
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "app/main_frame.h"
#include "app/panels.h"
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

void MainFrame::OnWatchListSelected(wxCommandEvent&) {}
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
