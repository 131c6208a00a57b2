// Detail texts of one information item, read as a list of labelled lines.
#include <wx/dialog.h>
#include <wx/sizer.h>

#include "app/dialog_keys.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "ui/info/info_dialogs.h"
#include "ui/info/info_image_text.h"
#include "ui/info/info_text.h"
#include "ui/navigation/list_dialog.h"
#include "watchlist/watch_list_control.h"

// Image content wins over the rating check: an item whose content passes IsImageUrl opens the
// article dialog with that content, even if its source is "机构评级". Only then do rating items get
// their own rows, and every other item has its news text split into key-value lines.
void MainFrame::ShowInfoDetailDialog(const NewsItem& item) {
    if (!item.content.empty() && IsImageUrl(item.content)) {
        ShowNewsArticleDialog(item, item.content);
        return;
    }
    if (item.source == "机构评级") {
        ::ShowGenericListDialog(this, U("机构评级详情"), RatingDetailRows(item));
        return;
    }
    ::ShowGenericListDialog(this, U("新闻详情"), SplitKeyValueLines(NewsDetailText(item)));
}

void MainFrame::ShowAnnouncementDetailDialog(const AnnouncementItem& item, const std::string& body,
                                             const std::string& reason) {
    ::ShowGenericListDialog(this, U("公告详情"), SplitKeyValueLines(AnnouncementDetailText(item, body, reason)));
}

void MainFrame::ShowStockPoolDetail(const StockPoolItem& item) {
    ::ShowGenericListDialog(this, U("股票池详情"), SplitKeyValueLines(StockPoolDetailText(item)));
}

// Every line becomes one row, with the same text shown and read aloud. The dialog keeps a fixed
// 560x420 size because the minimum size matches the initial one.
void MainFrame::ShowItemListDialog(const wxString& title, const wxArrayString& lines,
                                   const std::function<void(WatchListControl*)>& onCreated) {
    auto* dialog = new wxDialog(this, wxID_ANY, title, wxDefaultPosition, wxSize(560, 420), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog->SetMinSize(wxSize(560, 420));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* list = new WatchListControl(dialog, wxID_ANY);
    list->detailsVisible = true;
    SetAccessibleWindowName(list, title);
    sizer->Add(list, 1, wxEXPAND | wxALL, 8);
    dialog->SetSizer(sizer);
    std::vector<WatchListRow> rows;
    // With no lines, a single "暂无数据" row is added, so the selection at 0 and the focus always land
    // on a row.
    if (lines.empty()) {
        WatchListRow row;
        row.text = row.accessible_text = "暂无数据";
        rows.push_back(row);
    }
    for (const wxString& line : lines) {
        WatchListRow row;
        row.text = row.accessible_text = line.utf8_string();
        rows.push_back(std::move(row));
    }
    list->SetRows(std::move(rows));
    list->SetSelection(0);
    list->SetFocus();
    BindDialogCloseKeys(dialog, wxID_CANCEL);
    // onCreated gets the list after its rows are set but before the modal loop, which blocks until
    // the dialog closes. A caller can keep the list from here to fill it later.
    if (onCreated) onCreated(list);
    RunListDialogModal(dialog);
}
