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

void MainFrame::SendSavedLogin(const std::string&, const std::string&, bool, bool) { OnMenuNotBuilt(U("登录")); }
void MainFrame::ShowLoginDialog() { OnMenuNotBuilt(U("会员登录")); }
void MainFrame::ShowAccountCenterDialog() { OnMenuNotBuilt(U("会员中心")); }
bool MainFrame::PromptLoginExpired(const ApiResponse&) { return false; }
