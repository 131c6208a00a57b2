// The navigation list: the root and category lists, the one handler behind every selection and
// activation, and what each entry does.
#include <stdexcept>

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "app/date_helpers.h"
#include "app/main_frame.h"
#include "app/panels.h"
#include "speech/status_line.h"
#include "speech/utf8_text.h"
#include "watchlist/watch_list_control.h"

namespace {

WatchListRow TextRow(const std::string& label) {
    // Navigation entries show and announce the same label.
    WatchListRow row;
    row.text = label;
    row.accessible_text = label;
    return row;
}

// Selects a row without raising a selection event.
void SelectQuietly(WatchListControl* list, int row) {
    // Out-of-range rows are ignored rather than passed on; this includes -1 and any row of an
    // empty list.
    if (!list || row < 0 || static_cast<size_t>(row) >= list->rows.size()) return;
    list->SetSelection(row);
    list->Refresh();
}

}  // namespace

// Returns false when there is no status line; otherwise the connection state comes from it.
bool MainFrame::IsServerConnected() const { return statusLine && statusLine->serverOnline(); }

void MainFrame::ShowNavRoot(bool restoreSelection) {
    if (!navList) return;
    // Before leaving a category, its current row is stored under the category name. Entering the
    // category again with restoreSelection then lands on the same entry.
    if (listLevel == kNavLevelCategory && !nav.navCategory.empty()) {
        nav.categorySelections[nav.navCategory] = navList->GetSelection();
    }
    listLevel = kNavLevelRoot;
    nav.navCategory.clear();
    nav.navSaved = false;
    std::vector<WatchListRow> rows;
    for (const std::string& label : NavRootLabels()) rows.push_back(TextRow(label));
    navList->SetRows(std::move(rows));
    // With restoreSelection, the root row last selected is chosen, or 0 when it no longer fits the
    // list.
    SelectQuietly(navList, restoreSelection ? ValidRowOr0(nav.rootSelection, navList->rows.size()) : 0);
    ShowStatusMessage(U("请选择左侧导航"));
}

void MainFrame::EnterNavCategory(const std::string& category, bool withRiseFallRows, bool restoreSelection) {
    if (!navList) return;
    // The root row is recorded only when coming from the root. Moving between categories, such as
    // from A股自选 into 北交所自选, keeps the root row of the first entry.
    if (listLevel == kNavLevelRoot) nav.rootSelection = navList->GetSelection();
    listLevel = kNavLevelCategory;
    nav.navCategory = category;
    nav.navSaved = false;
    std::vector<WatchListRow> rows;
    for (const std::string& label : NavCategoryEntries(category, withRiseFallRows)) rows.push_back(TextRow(label));
    navList->SetRows(std::move(rows));
    // The first entry is selected when restoreSelection is off or no row is remembered. A
    // remembered row beyond the new list's size also falls back to 0.
    int32_t row = 0;
    if (restoreSelection) {
        auto it = nav.categorySelections.find(category);
        if (it != nav.categorySelections.end()) row = ValidRowOr0(it->second, navList->rows.size());
    }
    SelectQuietly(navList, row);
}

bool MainFrame::OpenListRowDetail(int row) {
    // Returns true for every mode it handles, even when the row is out of range and nothing opens,
    // so the caller's fallback runs only for other modes such as alerts. The forum row is passed
    // to OpenGubaPost unchecked.
    auto valid = [row](size_t size) { return row >= 0 && static_cast<size_t>(row) < size; };
    switch (listMode) {
        case kListModeStocks:
            if (valid(nav.stockRows.size())) ShowMarketDetailDialog(nav.stockRows[static_cast<size_t>(row)], false, nullptr);
            return true;
        case kListModeNews:
            if (valid(nav.newsRows.size())) ShowInfoDetailDialog(nav.newsRows[static_cast<size_t>(row)]);
            return true;
        case kListModeForum:
            OpenGubaPost(row);
            return true;
        case kListModeStockPool:
            if (valid(nav.poolRows.size())) ShowStockPoolDetail(nav.poolRows[static_cast<size_t>(row)]);
            return true;
        default:
            return false;
    }
}

void MainFrame::ActivateListRow(int row) {
    // Region sectors open their own list instead of a dialog. Modes without a detail view fall
    // back to reading the selected watch quote.
    if (listMode == kListModeRegionSectors) {
        OpenRegionSector(row);
    } else if (!OpenListRowDetail(row)) {
        SpeakSelectedWatchQuote(false);
    }
}

void MainFrame::OnNavListSelected(wxCommandEvent&) {
    // A modal dialog opened by an action dispatches events of its own; a selection arriving then is dropped.
    if (nav.navBusy || !navList) return;
    nav.navBusy = true;
    // Release resets navBusy on every return path, and also when an exception reaches the catch
    // below. An early return therefore cannot leave the list locked.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{nav.navBusy};
    try {
        navList->SetFocus();
        // Enter counts as held when the activation mark is set or either Enter key is down at the
        // moment the event is handled.
        const bool enterHeld =
            navActivationMark || wxGetKeyState(WXK_RETURN) || wxGetKeyState(WXK_NUMPAD_ENTER);
        // A left mouse button also activates, but only at category level. At the root a click only
        // selects, and content rows need Enter.
        const bool activated = enterHeld || (listLevel == kNavLevelCategory && wxGetMouseState().LeftIsDown());
        if (activated) PlaySoundCue("enter_list");
        const int row = navList->GetSelection();
        // A selection outside the rows, including -1 for none, is ignored after the cue has
        // played.
        if (row < 0 || static_cast<size_t>(row) >= navList->rows.size()) return;
        // For content rows, Enter opens the row; any other selection just has it read out.
        if (listLevel == kNavLevelContent) {
            if (enterHeld) {
                ActivateListRow(row);
            } else {
                AnnounceSelectedRow(row);
            }
            return;
        }
        // The label is copied because the branches below can rebuild navList's rows while it is
        // still in use.
        const std::string label = navList->rows[static_cast<size_t>(row)].text;
        currentCategory = U(label);
        nav.pendingWatchFocus = false;
        UpdateQuoteHeaderVisibility();
        if (watchHeaderPanel) watchHeaderPanel->Layout();
        // The connection check applies only to activations; a plain selection still updates the
        // header.
        if (activated && !IsServerConnected()) {
            ShowStatusMessage(U("服务器未连接，正在等待恢复，请稍后再试"));
            return;
        }
        if (listLevel == kNavLevelRoot) {
            nav.rootSelection = row;
            // At the root, a selection without Enter only remembers the row and prompts; entering
            // needs Enter.
            if (!enterHeld) {
                ShowStatusMessage(U("已选择") + U(label) + U("，回车进入"));
                return;
            }
            RunRootEntry(label);
            return;
        }
        // The category row is remembered before the activation check, so a row selected without
        // activating still becomes the restored row.
        if (!nav.navCategory.empty()) nav.categorySelections[nav.navCategory] = row;
        if (!activated) {
            ShowStatusMessage(U("已选择") + U(label) + U("，回车加载数据"));
            return;
        }
        // Overlay state is cleared before every category entry runs; the stock-pool entry sets it
        // again.
        overlayActive = false;
        RunCategoryEntry(nav.navCategory, label);
    } catch (...) {
        // Any exception from an entry's handler ends here with a status message, and Release still
        // clears navBusy.
        ShowStatusMessage(U("导航处理异常，请稍后重试"));
    }
}

void MainFrame::RunRootEntry(const std::string& label) {
    if (label == "vedu") {
        // vedu always starts from the first page.
        nav.gubaPage = 1;
        StartGubaPageFetch();
        return;
    }
    // 策略投研 is checked before the category lookup so the risk confirmation comes first, although
    // NavCategoryOfRootLabel also maps it.
    if (label == "策略投研") {
        ConfirmStrategyResearch();
        return;
    }
    const std::string category = NavCategoryOfRootLabel(label);
    // Only the A股 entry gets the rise and fall rows; a label without a category does nothing.
    if (!category.empty()) EnterNavCategory(category, label == "A股", true);
}

void MainFrame::ConfirmStrategyResearch() {
    wxMessageDialog box(this,
                        U("本功能为模拟实验，仅供参考，盈亏同源。\n股市有风险，入市需谨慎。\n"
                          "因使用本功能产生的任何收益或损失，均与本软件及相关方无关。"),
                        U("风险提示"), wxOK | wxCANCEL | wxICON_WARNING);
    box.SetOKCancelLabels(U("确认"), U("取消"));
    // ShowModal runs a nested event loop. Selections arriving meanwhile are dropped, because
    // navBusy is still set by OnNavListSelected.
    if (box.ShowModal() == wxID_OK) {
        EnterNavCategory("策略投研", false, true);
    } else {
        ShowStatusMessage(U("已取消进入策略投研"));
    }
}

void MainFrame::RunCategoryEntry(const std::string& category, const std::string& label) {
    // Every asynchronous result here goes through poster, so the named frame handlers run on the
    // frame rather than inside the API callback.
    auto poster = NavResultPoster();
    auto fetching = [this] { ShowStatusMessage(U("拉取中...")); };
    // Results of the text-line feeds; the intraday statistics report failures with their own prefix.
    auto textLines = [poster](const char* failurePrefix) {
        return [poster, failurePrefix](const std::vector<std::string>& lines, const std::string& error) {
            poster([lines, error, failurePrefix](MainFrame* frame) {
                frame->ApplyTextRowsResult(lines, error, failurePrefix);
            });
        };
    };
    // newsLoaded and newsRows differ only in the frame handler they post to: OnNavNewsLoaded or
    // ApplyNewsRowsResult.
    auto newsLoaded = [poster](const std::vector<NewsItem>& items, const std::string& error) {
        poster([items, error](MainFrame* frame) { frame->OnNavNewsLoaded(items, error); });
    };
    auto newsRows = [poster](const std::vector<NewsItem>& items, const std::string& error) {
        poster([items, error](MainFrame* frame) { frame->ApplyNewsRowsResult(items, error); });
    };
    // Returns to the root with its remembered row; only some categories announce the return.
    auto back = [this](bool announce) {
        ShowNavRoot(true);
        if (announce) ShowStatusMessage(U("已返回导航"));
    };

    // A market-ranking entry of either category is handled first, and nothing below runs when
    // OpenMarketRanking takes the label. A 北交所自选 label it does not take matches no later branch
    // and does nothing.
    if (category == "A股自选" || category == "北交所自选") {
        if (OpenMarketRanking(U(category), U(label))) return;
    }
    if (category == "A股自选") {
        // The report kind strings are passed unchanged to the earnings dialog, with an empty third
        // argument.
        static const std::map<std::string, std::string> reportKinds = {
            {"年报预约", "appointment"}, {"业绩预告", "forecast"}, {"业绩快报", "express"}, {"财报披露", "disclosure"}};
        using PoolCall = void (ApiClient::*)(const std::string&, ApiClient::BoardLinesCallback);
        // Each pool name maps to an ApiClient member with the same signature, which is called
        // through a member pointer.
        static const std::map<std::string, PoolCall> pools = {{"涨停榜", &ApiClient::FetchLimitUpPool},
                                                              {"跌停榜", &ApiClient::FetchLimitDownPool},
                                                              {"强势榜", &ApiClient::FetchStrongStockPool},
                                                              {"次新榜", &ApiClient::FetchSubNewStockPool},
                                                              {"炸板榜", &ApiClient::FetchBrokenLimitPool}};
        if (auto kind = reportKinds.find(label); kind != reportKinds.end()) {
            ShowEarningsReportsDialog(kind->second, U(label), "");
        } else if (auto pool = pools.find(label); pool != pools.end()) {
            fetching();
            PoolCall call = pool->second;
            // The fetcher captures the member pointer, so the one-time retry in
            // ApplyStockPoolResult calls the same pool with the earlier date.
            FetchStockPoolByDate(GetLatestTradingDate(),
                                 [this, call](const std::string& date, ApiClient::BoardLinesCallback callback) {
                                     (apiClient.*call)(date, std::move(callback));
                                 });
        } else if (label == "地区板块") {
            fetching();
            // 地区板块 and 指数行业概念 fetch the same tree but hand it to different handlers.
            apiClient.FetchSectorTree([poster](const std::vector<HszgNode>& nodes, const std::string& error) {
                poster([nodes, error](MainFrame* frame) { frame->OnRegionSectorTreeLoaded(nodes, error); });
            });
        } else if (label == "指数行业概念") {
            // The whole index, industry and concept tree, from its top level.
            fetching();
            apiClient.FetchSectorTree([poster](const std::vector<HszgNode>& nodes, const std::string& error) {
                poster([nodes, error](MainFrame* frame) { frame->OnRegionSectorsLoaded(nodes, error); });
            });
        } else if (label == "热点公告") {
            fetching();
            apiClient.FetchLimitUpDigest(textLines("获取失败: "));
        } else if (label == "市场热点") {
            fetching();
            apiClient.FetchSinaHotWidget(textLines("获取失败: "));
        } else if (label == "24小时关注榜") {
            fetching();
            apiClient.FetchSinaTopWidget(textLines("获取失败: "));
        } else if (label == "新股日历") {
            fetching();
            apiClient.FetchNewStockList(200, textLines("获取失败: "));
        } else if (label == "北交所") {
            // 北交所 opens its own category instead of fetching, and the root row stays that of A股.
            EnterNavCategory("北交所自选", false, true);
        } else if (label == "上涨排行" || label == "下跌排行") {
            fetching();
            const bool falling = label == "下跌排行";
            // The instrument lists are ensured first, so the catalogue lookup in
            // CollectRankingStocks can resolve names and markets when the snapshot arrives.
            EnsureInstrumentLists([this, falling] { RequestSnapshotRanking(falling); });
        }
        // Any other A股自选 label ends here without an action.
        return;
    }
    if (category == "港股自选") {
        static const std::map<std::string, std::string> types = {
            {"港股涨幅排行", "change_percent_desc"}, {"港股跌幅排行", "change_percent_asc"},
            {"港股成交额排行", "amount_desc"},       {"港股振幅排行", "amplitude_desc"},
            {"港股换手排行", "turnover_desc"},       {"港股量比排行", "volume_ratio_desc"}};
        // The sort keys are passed unchanged to the Hong Kong ranking dialog. 板块股票 and 港股与沪深通 are
        // the only other labels acted on.
        if (auto it = types.find(label); it != types.end()) {
            ShowHkRankingDialog(it->second, U(label));
        } else if (label == "板块股票") {
            // The sector list asks which sector's stocks to page through.
            fetching();
            apiClient.FetchShowapiCategoryTree([poster](const std::vector<std::string>& lines, const std::string& error) {
                poster([lines, error](MainFrame* frame) { frame->OnSectorListLoaded(lines, error); });
            });
        } else if (label == "港股与沪深通") {
            // The Stock Connect tables have no place of their own in the tree: they sit one level below Hong Kong.
            EnterNavCategory("港股与沪深通", false, true);
        }
        return;
    }
    if (category == "美股自选") {
        static const std::map<std::string, std::string> types = {{"美股涨幅排行", "change_percent_desc"},
                                                                 {"美股跌幅排行", "change_percent_asc"},
                                                                 {"美股成交量排行", "volume_desc"},
                                                                 {"美股成交额排行", "amount_desc"}};
        // The 美股自选 entry inside its own category loads the list; the other labels open a ranking
        // dialog.
        if (label == "美股自选") {
            fetching();
            apiClient.FetchUsStockList([poster](const std::vector<StockItem>& stocks, const std::string& error) {
                poster([stocks, error](MainFrame* frame) { frame->ApplyUsWatchList(stocks, error); });
            });
        } else if (auto it = types.find(label); it != types.end()) {
            ShowUsRankingDialog(it->second, U(label));
        }
        return;
    }
    if (category == "全部基金") {
        static const std::map<std::string, std::string> types = {
            {"基金涨幅排行", "change_percent_desc"}, {"基金跌幅排行", "change_percent_asc"},
            {"基金振幅排行", "amplitude_desc"},      {"基金换手排行", "turnover_desc"},
            {"基金量比排行", "volume_ratio_desc"},   {"基金成交额排行", "amount_desc"}};
        // Going back from funds is silent, unlike the 新闻 and 日内统计 entries, which announce it.
        if (label == "返回") {
            back(false);
        } else if (auto it = types.find(label); it != types.end()) {
            ShowFundRankingDialog(it->second, U(label));
        }
        return;
    }
    if (category == "外汇") {
        if (label == "外汇涨幅排行") ShowForexRankingDialog("change_percent_desc", U(label));
        if (label == "外汇跌幅排行") ShowForexRankingDialog("change_percent_asc", U(label));
        return;
    }
    if (category == "新闻") {
        static const std::map<std::string, std::string> sources = {
            {"沪深A股资讯", "a_share"}, {"港股资讯", "hk_stock"}, {"期货资讯", "futures"}, {"市场快讯", "flash_news"}};
        // 返回 is checked before fetching(), so going back never shows the loading message.
        if (label == "返回") {
            back(true);
            return;
        }
        fetching();
        // The first four feeds go to OnNavNewsLoaded and the three 财联社 feeds go to
        // ApplyNewsRowsResult.
        if (label == "宏观观察") {
            apiClient.FetchMacroData(newsLoaded);
        } else if (label == "财经新闻") {
            apiClient.FetchLegacyNews(50, newsLoaded);
        } else if (auto it = sources.find(label); it != sources.end()) {
            apiClient.FetchSinaDataBySource(it->second, 50, newsLoaded);
        } else if (label == "财联社全球新闻") {
            apiClient.FetchClsGlobalLatest(50, newsRows);
        } else if (label == "财联社A股财经") {
            apiClient.FetchClsAhLatest(50, newsRows);
        } else if (label == "话题-最新") {
            apiClient.FetchClsHotSubjects("newest", 50, newsRows);
        }
        return;
    }
    if (category == "龙虎榜") {
        if (label == "最新上榜") ShowLhbLatestDialog();
        else if (label == "个股统计") ShowLhbStockStatsDialog();
        else if (label == "营业部排行") ShowLhbBranchRanksDialog();
        else if (label == "返回") back(false);
        return;
    }
    if (category == "股票异动") {
        struct Change {
            const char* side;
            const char* types;
            const char* title;
        };
        // Side, types and title go to the dialog as they are; the three broad entries pass an
        // empty types string.
        static const std::map<std::string, Change> changes = {
            {"全部异动", {"all", "", "股票异动"}},    {"上涨异动", {"up", "", "上涨异动"}},
            {"下跌异动", {"down", "", "下跌异动"}},   {"火箭发射", {"up", "8201", "火箭发射"}},
            {"快速反弹", {"up", "8202", "快速反弹"}}, {"大笔买入", {"up", "8193", "大笔买入"}},
            {"高台跳水", {"down", "8203", "高台跳水"}}};
        if (label == "返回") {
            back(false);
        } else if (auto it = changes.find(label); it != changes.end()) {
            ShowStockChangesDialog(it->second.side, it->second.types, U(it->second.title));
        }
        return;
    }
    if (category == "日内统计") {
        // Each chart name is paired with the count passed to FetchJqkaChartData.
        static const std::map<std::string, std::pair<const char*, int>> charts = {
            {"成交量分时", {"turnover_minute", 240}}, {"涨停日K", {"limit_up_day", 120}}, {"涨停分时", {"limit_up_minute", 240}}};
        if (label == "返回") {
            back(true);
        } else if (label == "板块资金流") {
            fetching();
            // Both intraday feeds report failures with 拉取失败 instead of the 获取失败 the other feeds
            // use.
            apiClient.FetchSectorMoneyFlow(1, 80, "netamount", false, 0, textLines("拉取失败: "));
        } else if (auto it = charts.find(label); it != charts.end()) {
            fetching();
            apiClient.FetchJqkaChartData(it->second.first, it->second.second, textLines("拉取失败: "));
        }
        return;
    }
    if (category == "港股与沪深通") {
        static const char* const tables[] = {"沪深通标的", "成交TOP10", "资金动向历史", "每日统计", "日持股变化"};
        // 返回 here leads back to 港股自选, the category this one is entered from, not to the root.
        if (label == "返回") EnterNavCategory("港股自选", false, true);
        // The label is matched against the five table names; any other label does nothing.
        for (const char* table : tables) {
            if (label == table) ShowStockConnectTable(label);
        }
        return;
    }
    if (category == "策略投研") {
        if (label == "股票池") {
            fetching();
            // Only this entry sets overlayActive, after the dispatch in OnNavListSelected has
            // cleared it.
            overlayActive = true;
            apiClient.FetchInstitutionalStockPool(
                [poster](const std::vector<StockPoolItem>& items, const std::string& error) {
                    poster([items, error](MainFrame* frame) { frame->ApplyStockPoolRowsResult(items, error); });
                });
        } else if (label == "量化选股") {
            StartCandidateScreening();
        } else if (label == "机构评级") {
            fetching();
            apiClient.FetchStockReviews(50, newsLoaded);
        }
        return;
    }
}

