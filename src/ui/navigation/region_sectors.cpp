// The two content lists with a drill-down of their own: forum posts, and the region sectors of the
// sector tree down to a sector's constituent stocks.
#include "app/api_errors.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/utf8_text.h"
#include "ui/navigation/code_rules.h"
#include "watchlist/watch_list_control.h"

// Rejects negative indexes and indexes past nav.gubaRows before reading. A post without a link
// only gets a status message and opens no dialog.
void MainFrame::OpenGubaPost(int row) {
    if (row < 0 || static_cast<size_t>(row) >= nav.gubaRows.size()) return;
    const GubaPost post = nav.gubaRows[static_cast<size_t>(row)];
    if (post.link.empty()) {
        ShowStatusMessage(U("缺少帖子链接"));
        return;
    }
    ShowStatusMessage(U("打开股吧详情..."));
    ShowGubaPostDialog(post);
}

void MainFrame::OpenSelectedGubaPost() {
    WatchListControl* list = ActiveContentList();
    if (list) OpenGubaPost(list->GetSelection());
}

// Enters region-sector mode and drops the stock and news rows. It stores the parent key so that
// OpenRegionSector can rebuild the same child list. Row i is the i-th index returned by
// RegionChildren, so a row number maps straight back to a tree node. The enter cue plays only when
// FillContentList reports success.
void MainFrame::ShowRegionSectorList(const std::string& parent) {
    listMode = kListModeRegionSectors;
    showingSectorConstituents = false;
    nav.stockRows.clear();
    nav.newsRows.clear();
    SaveAndClearNavList();
    nav.regionParentKey = parent;
    std::vector<WatchListRow> rows;
    for (size_t index : RegionChildren(nav.regionTree, parent)) {
        WatchListRow row;
        row.text = RegionRowText(nav.regionTree[index]);
        row.accessible_text = row.text;
        rows.push_back(std::move(row));
    }
    if (FillContentList(std::move(rows))) PlayEnterListCue();
}

void MainFrame::OpenRegionSector(int row) {
    // Recomputed from the stored parent key, so the row number matches the list that
    // ShowRegionSectorList built.
    const std::vector<size_t> children = RegionChildren(nav.regionTree, nav.regionParentKey);
    if (row < 0 || static_cast<size_t>(row) >= children.size()) return;
    const HszgNode child = nav.regionTree[children[static_cast<size_t>(row)]];
    // A leaf (isleaf == 1) has no sub-sectors, so its member stocks are fetched. Any other node is
    // opened as the next level of the sector tree.
    if (child.isleaf == 1) {
        ShowStatusMessage(U("拉取中..."));
        auto poster = NavResultPoster();
        // Copied by value so the reply carries the level the request came from, even if the user
        // has moved on since.
        const std::string parent = nav.regionParentKey;
        apiClient.FetchSectorMembers(child.code, [poster, parent](const std::vector<StockItem>& members,
                                                                  const std::string& error) {
            poster([parent, members, error](MainFrame* frame) {
                frame->ShowSectorConstituents(parent, members, error);
            });
        });
        return;
    }
    // The current level is pushed before descending, so the stack holds the chain of parent keys
    // above the shown level.
    nav.regionParentStack.push_back(nav.regionParentKey);
    ShowRegionSectorList(child.code);
}

void MainFrame::OpenSelectedRegionSector() {
    WatchListControl* list = ActiveContentList();
    // wxNOT_FOUND is filtered here; OpenRegionSector also rejects any other out-of-range row.
    if (list && list->GetSelection() != wxNOT_FOUND) OpenRegionSector(list->GetSelection());
}

void MainFrame::ShowSectorConstituents(const std::string& parent, const std::vector<StockItem>& members,
                                          const std::string& error) {
    // On an error or an empty member list the sector list stays as it is, with only a status
    // message. Neither case sets showingSectorConstituents.
    if (!error.empty()) {
        ShowStatusMessage(U("获取失败: ") + Utf8ToWx(FormatApiErrorMessage(error)));
        return;
    }
    if (members.empty()) {
        ShowStatusMessage(U("该板块暂无成分股"));
        return;
    }
    showingSectorConstituents = true;
    // The parent key of the sector list is kept as the place that leads back out of the
    // constituents.
    nav.sectorReturnKey = parent;
    // The members are shown at once. The full-quote fetch below fills in their figures when its
    // reply arrives through the poster.
    ShowStockRows(members);
    auto poster = NavResultPoster();
    apiClient.FetchFullQuotes([poster, members](const std::vector<FullQuote>& quotes, const std::string& error) {
        poster([members, quotes, error](MainFrame* frame) { frame->FillSectorConstituentsList(members, quotes, error); });
    });
}

void MainFrame::ShowSectorListResult(WatchListControl* list, const std::vector<std::string>& names,
                                     const std::string& error) {
    if (!list) return;
    std::vector<WatchListRow> rows;
    auto add = [&rows](const std::string& text, const std::string& spoken) {
        WatchListRow row;
        row.text = text;
        row.accessible_text = spoken;
        rows.push_back(std::move(row));
    };
    // Exactly one row is always produced in the error and empty cases, so SetSelection(0) below
    // always points at a row.
    if (!error.empty()) {
        add("加载失败：" + error, "加载失败：" + error);
    } else if (names.empty()) {
        add("暂无板块数据", "暂无板块数据");
    } else {
        // The visible text is the bare name, while the spoken text adds the "板块，" prefix.
        for (const std::string& name : names) add(name, "板块，" + name);
    }
    list->SetRows(std::move(rows));
    list->SetSelection(0);
    list->Refresh();
}
