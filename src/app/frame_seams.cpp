// Members of the main window whose work belongs to views that are not part of the shell: the
// navigation tree and search, the account, the watch list with alerts and broadcast, the detail view,
// company data and analysis. Each keeps the shell's part (guards, focus, status) and otherwise says on
// the status line that the feature is not there yet; none of them pretends to have data.
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "app/main_frame.h"
#include "app/panels.h"
#include "app/watch_list_control.h"

namespace {
wxString U(const char* text) { return wxString::FromUTF8(text); }
}  // namespace

void MainFrame::OnMenuNotBuilt(const wxString& feature) {
    ShowStatusMessage(U("「") + feature + U("」功能尚未接入"));
}

// ---- navigation, lists and search

void MainFrame::OnNavListSelected(wxCommandEvent&) {}
void MainFrame::OnListSetFocus(wxFocusEvent& event) { event.Skip(); }
void MainFrame::OnListKeyDown(wxKeyEvent& event) { event.Skip(); }
void MainFrame::OnNavigationKey(wxNavigationKeyEvent& event) { event.Skip(); }
void MainFrame::OnCharHook(wxKeyEvent& event) { event.Skip(); }
void MainFrame::OnSearchText(wxCommandEvent&) {}
void MainFrame::OnSearchTextEnter(wxCommandEvent&) {}
void MainFrame::OnSearchKeyDown(wxKeyEvent& event) { event.Skip(); }
void MainFrame::OnCandidateListSelected(wxCommandEvent&) {}
void MainFrame::OnCandidateListDClick(wxCommandEvent&) {}
void MainFrame::OnCandidateListKeyDown(wxKeyEvent& event) { event.Skip(); }
void MainFrame::OnSearchTimer(wxTimerEvent&) {}
void MainFrame::OnSortModeChoice(wxCommandEvent&) {}

void MainFrame::ClearSearchCandidates() {
    searchTimer.Stop();
    if (!candidateList) return;
    candidateList->SetRows({});
    if (candidateList->IsShown()) {
        candidateList->Hide();
        if (searchArea) searchArea->Layout();
    }
}

bool MainFrame::OpenSelectedCandidateDetail(WatchListControl*) { return false; }

void MainFrame::ShowNavRoot(bool) {}

void MainFrame::ShowWatchListView(bool focusCategory, bool) {
    // The shell's part: the watch view becomes current and takes the focus. Loading the categories
    // and rows belongs to the watch list.
    overlayActive = false;
    currentCategory = U("自选股");
    if (focusCategory && categoryChoice && categoryChoice->IsShown() && categoryChoice->IsEnabled()) {
        categoryChoice->SetFocus();
    } else if (watchList) {
        watchList->SetFocus();
    }
}

void MainFrame::UpdateListHeaderLabel() {
    if (!watchHeaderPanel) return;
    wxString category = currentCategory.empty() ? U("自选股") : currentCategory;
    watchHeaderPanel->SetName(category + U("头部"));
}

void MainFrame::RefreshMainList() {
    if (!watchList) return;
    watchList->detailsVisible = watchQuoteDetailsVisible;
    watchList->RefreshRows();
}

void MainFrame::SpeakSelectedWatchQuote(bool interrupt) {
    int selection = watchList ? watchList->GetSelection() : wxNOT_FOUND;
    if (selection < 0 || selection >= static_cast<int>(watchStocks.size())) {
        SpeakText(U("请先选中自选股"), interrupt);
        return;
    }
    OnMenuNotBuilt(U("行情播报"));
}

void MainFrame::ToggleQuoteMode(bool) { OnMenuNotBuilt(U("报价模式")); }
bool MainFrame::HandleStockShortcutKey(wxKeyEvent&) { return false; }
bool MainFrame::HandleLeftRightKey(int) { return false; }
void MainFrame::EnsureInstrumentLists(std::function<void()>) {}

void MainFrame::StartFullQuotesDownload() {
    if (closing.load() || !frameActive || !IsShown() || IsIconized()) return;
    // The whole-market snapshot is requested by the market lists once they exist.
}

void MainFrame::ShowGlobalIndicesDialog() { OnMenuNotBuilt(U("全球指数")); }
void MainFrame::ShowMainIndicesDialog() { OnMenuNotBuilt(U("沪深主要指数")); }

// ---- watch list, alerts, broadcast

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

// ---- account

void MainFrame::SendSavedLogin(const std::string&, const std::string&, bool, bool) { OnMenuNotBuilt(U("登录")); }
void MainFrame::ShowLoginDialog() { OnMenuNotBuilt(U("会员登录")); }
void MainFrame::ShowAccountCenterDialog() { OnMenuNotBuilt(U("会员中心")); }

// ---- detail view, company data, analysis

void MainFrame::ShowRealtimeTradesDialog(const StockItem&) { OnMenuNotBuilt(U("实时成交")); }
void MainFrame::ShowMarketDetailDialog(const StockItem&) { OnMenuNotBuilt(U("行情详情")); }
void MainFrame::ShowF10Dialog() { OnMenuNotBuilt(U("F10个股资料")); }
void MainFrame::ShowIntradayMaDialog(const StockItem&) { OnMenuNotBuilt(U("分时均线")); }
void MainFrame::ShowMovingAverageDialog(const StockItem&) { OnMenuNotBuilt(U("移动平均线")); }
void MainFrame::ShowHistoryMaStatsDialog(const StockItem&) { OnMenuNotBuilt(U("历史均线")); }
void MainFrame::ShowIndicatorAnalysisDialog() { OnMenuNotBuilt(U("指标总览")); }
void MainFrame::ShowCandlePatternDialog() { OnMenuNotBuilt(U("K线形态")); }
void MainFrame::ShowStrategySignalDialog() { OnMenuNotBuilt(U("策略信号")); }
void MainFrame::ShowIndicatorSettingsDialog() { OnMenuNotBuilt(U("参数与复权")); }
