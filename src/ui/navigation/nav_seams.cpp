// Seams of the main window: members whose view is not built yet. Each keeps the shell's part (guards,
// focus, status) and otherwise says on the status line that the feature is not there yet; none of them
// pretends to have data. The view's own files replace these, one by one.
#include "app/main_frame.h"


void MainFrame::ShowHkRankingDialog(const std::string&, const wxString& title) { OnMenuNotBuilt(title); }
void MainFrame::ShowUsRankingDialog(const std::string&, const wxString& title) { OnMenuNotBuilt(title); }
void MainFrame::ShowFundRankingDialog(const std::string&, const wxString& title) { OnMenuNotBuilt(title); }
void MainFrame::ShowForexRankingDialog(const std::string&, const wxString& title) { OnMenuNotBuilt(title); }
void MainFrame::ShowAShareRankingDialog(const std::string&, const std::string&, const wxString& title) {
    OnMenuNotBuilt(title);
}
void MainFrame::ShowStockChangesDialog(const std::string&, const std::string&, const wxString& title) {
    OnMenuNotBuilt(title);
}

// The instrument index of the catalogue: nothing is known until the catalogue is built.
const StockItem* MainFrame::FindIndexedInstrument(const std::string&) const { return nullptr; }
