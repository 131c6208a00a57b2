#pragma once
// The global and the Shanghai/Shenzhen main index dialogs: a list loaded once per opening and "返回"
// (5100). The main window's members build and run them (index_lists.cpp).
#include <memory>

#include <wx/dialog.h>

class wxButton;
class wxListBox;

inline constexpr int kIndexDialogBackId = 5100;

class IndexListDialog : public wxDialog {
public:
    IndexListDialog(wxWindow* parent, const wxString& title);
    ~IndexListDialog() override;

    wxListBox* list = nullptr;
    wxButton* backButton = nullptr;
    // True until the window is destroyed; the pending list request holds it.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
