#pragma once
// The dragon-tiger dialogs' two shapes. A list dialog: optional "周期", "条数", "刷新", the list and
// "返回" (5101). A detail dialog: a header line with "刷新", the list, and "返回" (5101), with
// "营业部统计" and "机构席位" before it for a stock. The main window's members build, load and run them
// (lhb_dialog.cpp); tests reach the controls through these classes.
#include <memory>

#include <wx/dialog.h>

class wxButton;
class wxChoice;
class wxListBox;
class wxStaticText;

class LhbListDialog : public wxDialog {
public:
    LhbListDialog(wxWindow* parent, const wxString& title, const wxSize& size, bool withCycle);
    ~LhbListDialog() override;

    wxChoice* cycleChoice = nullptr;  // null without 周期
    wxChoice* countChoice = nullptr;
    wxButton* refreshButton = nullptr;
    wxListBox* list = nullptr;
    wxButton* backButton = nullptr;
    // True until the window is destroyed; every pending load holds it, and a result that finds it false
    // is dropped.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class LhbDetailDialog : public wxDialog {
public:
    LhbDetailDialog(wxWindow* parent, const wxString& title, const wxSize& size, const wxSize& minSize,
                    const wxString& headerText, bool withStockButtons);
    ~LhbDetailDialog() override;

    wxStaticText* header = nullptr;
    wxButton* refreshButton = nullptr;
    wxListBox* list = nullptr;
    wxButton* branchesButton = nullptr;      // 营业部统计; stock detail only
    wxButton* institutionsButton = nullptr;  // 机构席位; stock detail only
    wxButton* backButton = nullptr;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
