// The status text of a feature that is not built yet; each feature's seams file uses it.
#include "app/main_frame.h"

void MainFrame::OnMenuNotBuilt(const wxString& feature) {
    ShowStatusMessage(wxString::FromUTF8("「") + feature + wxString::FromUTF8("」功能尚未接入"));
}
