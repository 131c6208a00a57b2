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
void MainFrame::OnSortModeChoice(wxCommandEvent&) {}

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
