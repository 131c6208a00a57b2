// The main window's list dialogs: the generic one, and the market lists that open from the navigation.
#include "app/main_frame.h"
#include "ui/navigation/list_dialog.h"

void MainFrame::ShowGenericListDialog(const wxString& title, const wxArrayString& lines) {
    ::ShowGenericListDialog(this, title, lines);
}
