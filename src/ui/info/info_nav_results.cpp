// The main list's news and forum pages that the navigation's requests bring back.
#include "app/api_errors.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "ui/info/info_dialogs.h"
#include "ui/info/info_forum.h"
#include "watchlist/watch_list_control.h"

void MainFrame::OnNavNewsLoaded(const std::vector<NewsItem>& items, const std::string& error) {
    if (!error.empty()) {
        const wxString text = U("获取失败: ") + Utf8ToWx(FormatApiErrorMessage(error));
        ShowStatusMessage(text);
        ShowListRows(text);
        return;
    }
    ShowNewsRows(items);
}

void MainFrame::OnNavGubaPostsLoaded(const std::vector<GubaPost>& posts, const std::string& error) {
    if (!error.empty()) {
        // The rows of the page on display stay: only the status line reports the failure.
        ShowStatusMessage(U("获取失败: ") + Utf8ToWx(FormatApiErrorMessage(error)));
        return;
    }
    nav.gubaRows = posts;
    SaveAndClearNavList();
    WatchListControl* list = ActiveContentList();
    if (!list) return;
    std::vector<WatchListRow> rows;
    for (const GubaPost& post : posts) {
        WatchListRow row;
        row.text = row.accessible_text = NavForumRowText(post);
        rows.push_back(std::move(row));
    }
    list->SetRows(std::move(rows));
    if (list->rows.empty()) return;
    list->SetSelection(0);
    list->SetFocus();
}
