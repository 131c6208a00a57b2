// Seams of the main window: members whose view is not built yet. Each keeps the shell's part (guards,
// focus, status) and otherwise says on the status line that the feature is not there yet; none of them
// pretends to have data. The view's own files replace these, one by one.
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/main_frame.h"
#include "app/panels.h"
#include "app/text_helpers.h"
#include "ui/navigation/quote_phrasing.h"
#include "watchlist/watch_list_control.h"

namespace {
wxString U(const char* text) { return wxString::FromUTF8(text); }
}  // namespace

void MainFrame::OnNavListSelected(wxCommandEvent&) {}
void MainFrame::OnListSetFocus(wxFocusEvent& event) { event.Skip(); }
void MainFrame::OnListKeyDown(wxKeyEvent& event) { event.Skip(); }
void MainFrame::OnNavigationKey(wxNavigationKeyEvent& event) { event.Skip(); }
// The window-level key hook: so far only the function keys of the market views, whatever modifiers
// are held. The navigation keys come with the navigation view.
void MainFrame::OnCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_F10:
            ShowF10Dialog();
            return;
        case WXK_F1:
            ShowGlobalIndicesDialog();
            return;
        case WXK_F3:
            ShowMainIndicesDialog();
            return;
        default:
            event.Skip();
    }
}
void MainFrame::OnSortModeChoice(wxCommandEvent&) {
    const int selection = sortChoice ? sortChoice->GetSelection() : 0;
    watchSortMode = selection >= 1 && selection <= 4 ? selection : 0;
    RefreshMainList();
    ShowStatusMessage(GetWatchSortModeName());
}

void MainFrame::ShowNavRoot(bool) {}

void MainFrame::ShowWatchListView(bool focusCategory, bool reload) {
    // The shell's part: the watch view becomes current, loads when it is not shown yet or a reload is
    // asked for, and takes the focus.
    if (listLevel == 2) RestoreNavList();
    overlayActive = false;
    pendingWatchFocus = focusCategory;
    if (!reload && currentCategory == U("自选股") && listMode == 0 && watchList) {
        RestoreWatchSelection();
        if (pendingWatchFocus && categoryChoice && categoryChoice->IsShown() && categoryChoice->IsEnabled()) {
            ApplyPendingWatchFocus();
        } else {
            pendingWatchFocus = false;
            watchList->SetFocus();
        }
        return;
    }
    currentCategory = U("自选股");
    // Returning to the watch view while logged out shows it empty; a forced reload asks for the login.
    if (reload || (userId > 0 && !sessionToken.empty())) LoadWatchCategories();
    if (!pendingWatchFocus && watchList) watchList->SetFocus();
}

void MainFrame::UpdateListHeaderLabel() {
    if (!watchHeaderPanel) return;
    wxString category = currentCategory.empty() ? U("自选股") : currentCategory;
    watchHeaderPanel->SetName(category + U("头部"));
}

void MainFrame::RefreshMainList() {
    // The least the watch view needs: sorted quote rows, updated in place while the row count stays,
    // the selection kept by stock code. Summary line and header are the navigation's.
    if (closing.load()) return;
    SortWatchRows();
    if (overlayActive || !watchList || listMode != 0 || contextMenuOpen) return;
    const bool wasRefreshing = mainListRefreshing;
    mainListRefreshing = true;
    const int selected = watchList->GetSelection();
    watchList->Freeze();
    std::vector<WatchListRow> rows;
    rows.reserve(watchStocks.size());
    for (const StockItem& stock : watchStocks) {
        RealtimeQuote quote;
        const bool found = watch::FindQuoteInCache(watchQuoteCache, stock, &quote);
        rows.push_back(FormatWatchRowQuote(stock, found ? &quote : nullptr));
    }
    if (rows.size() == watchList->rows.size()) {
        // In place: a row keeps the text the screen reader last got, so a refresh announces nothing.
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string kept = watchList->rows[i].accessible_text;
            rows[i].accessible_text = kept.empty() ? AppendQuotePhrase(rows[i]).utf8_string() : kept;
            watchList->rows[i] = std::move(rows[i]);
        }
        watchList->RefreshAll();
    } else {
        for (WatchListRow& row : rows) row.accessible_text = AppendQuotePhrase(row).utf8_string();
        watchList->ClearRows();
        watchList->SetRows(std::move(rows));
    }
    if (watchList->GetRowCount() > 0) {
        if (selected != wxNOT_FOUND) rememberedWatchIndex = selected;
        RestoreWatchSelection();
    }
    watchList->Thaw();
    mainListRefreshing = wasRefreshing;
}

void MainFrame::UpdateQuoteHeaderVisibility() {
    if (!categoryChoice) return;
    const bool show = currentCategory == U("自选股") && !watchCategories.empty() && categoriesLoaded;
    categoryChoice->Show(show);
    if (categoryLabel) categoryLabel->Show(show);
    if (wxWindow* parent = categoryChoice->GetParent()) parent->Layout();
}

void MainFrame::AnnounceSelectedRow(int row) {
    if (listMode == 0 && row >= 0 && static_cast<size_t>(row) < watchStocks.size()) {
        const StockItem& stock = watchStocks[static_cast<size_t>(row)];
        ShowStatusMessage(Utf8ToWx(stock.name + " " + stock.code));
    }
}

// The instrument catalogue is not loaded by anything yet: no code is known.
const StockItem* MainFrame::LookupWatchInstrument(const std::string&) const { return nullptr; }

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
