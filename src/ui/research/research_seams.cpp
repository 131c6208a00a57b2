// Seams of the main window: members whose view is not built yet. Each keeps the shell's part (guards,
// focus, status) and otherwise says on the status line that the feature is not there yet; none of them
// pretends to have data. The view's own files replace these, one by one.
#include "app/main_frame.h"

void MainFrame::ShowStockConnectTable(const std::string& label) { OnMenuNotBuilt(wxString::FromUTF8(label)); }
