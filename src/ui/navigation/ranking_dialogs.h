#pragma once
// The market list dialogs that the navigation opens: the ranking and stock-change lists with their
// count choice and refresh, and the detail dialog of one row. The main window's members build and run
// them (ranking_dialogs.cpp); tests reach the controls through these classes.
#include <memory>

#include <wx/dialog.h>

class wxButton;
class wxChoice;
class wxListBox;

// A ranking or stock-change list: "条数" with 20/50/100, "刷新", the list and "返回" (5101).
class MarketListDialog : public wxDialog {
public:
    MarketListDialog(wxWindow* parent, const wxString& title);
    ~MarketListDialog() override;

    wxChoice* countChoice = nullptr;
    wxButton* refreshButton = nullptr;
    wxListBox* list = nullptr;
    wxButton* backButton = nullptr;
    // True until the window is destroyed; every pending request holds it, and a reply that finds it
    // false is dropped.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// The fields of one row as label and value lines, with "查看行情" and "返回" (5101).
class ListDetailDialog : public wxDialog {
public:
    ListDetailDialog(wxWindow* parent, const wxString& title, const wxArrayString& lines);

    wxListBox* list = nullptr;
    wxButton* quoteButton = nullptr;
    wxButton* backButton = nullptr;
};
