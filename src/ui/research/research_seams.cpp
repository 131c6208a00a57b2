// Seams of the main window: members whose view is not built yet. Each keeps the shell's part (guards,
// focus, status) and otherwise says on the status line that the feature is not there yet; none of them
// pretends to have data. The view's own files replace these, one by one.
#include "app/main_frame.h"

namespace {
wxString U(const char* text) { return wxString::FromUTF8(text); }
}  // namespace

void MainFrame::ShowLhbLatestDialog() { OnMenuNotBuilt(U("最新上榜")); }
void MainFrame::ShowLhbStockStatsDialog() { OnMenuNotBuilt(U("个股统计")); }
void MainFrame::ShowLhbBranchRanksDialog() { OnMenuNotBuilt(U("营业部排行")); }
