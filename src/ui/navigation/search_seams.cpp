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

void MainFrame::OnSearchText(wxCommandEvent&) {}

void MainFrame::OnSearchTextEnter(wxCommandEvent&) {}

void MainFrame::OnSearchKeyDown(wxKeyEvent& event) { event.Skip(); }

void MainFrame::OnCandidateListSelected(wxCommandEvent&) {}

void MainFrame::OnCandidateListDClick(wxCommandEvent&) {}

void MainFrame::OnCandidateListKeyDown(wxKeyEvent& event) { event.Skip(); }

void MainFrame::OnSearchTimer(wxTimerEvent&) {}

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

void MainFrame::EnsureInstrumentLists(std::function<void()>) {}

void MainFrame::StartFullQuotesDownload() {
    if (closing.load() || !frameActive || !IsShown() || IsIconized()) return;
    // The whole-market snapshot is requested by the market lists once they exist.
}

void MainFrame::ShowGlobalIndicesDialog() { OnMenuNotBuilt(U("全球指数")); }

void MainFrame::ShowMainIndicesDialog() { OnMenuNotBuilt(U("沪深主要指数")); }
