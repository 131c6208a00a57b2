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

void MainFrame::ShowF10Dialog() { OnMenuNotBuilt(U("F10个股资料")); }
void MainFrame::ShowInfoDetailDialog(const NewsItem&) { OnMenuNotBuilt(U("资讯详情")); }
void MainFrame::ShowStockPoolDetail(const StockPoolItem&) { OnMenuNotBuilt(U("股票池详情")); }
void MainFrame::ShowGubaPostDialog(const GubaPost&) { OnMenuNotBuilt(U("股吧详情")); }
void MainFrame::ShowEarningsReportsDialog(const std::string&, const wxString& title, const std::string&) {
    OnMenuNotBuilt(title);
}
