// The content list's context menu and the commands it carries out on the selected stock: feature
// dialogs, alerts and broadcast entries, and the changes of the cloud watchlist with their results.
#include <wx/choicdlg.h>
#include <wx/menu.h>

#include "app/access_keys.h"
#include "app/api_errors.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "speech/utf8_text.h"
#include "ui/navigation/code_rules.h"
#include "ui/navigation/nav_model.h"
#include "ui/navigation/search_logic.h"
#include "app/text_helpers.h"
#include "watchlist/watch_list_control.h"
#include "watchlist/watch_menu.h"

namespace {

// A reply counts as a success only with code 200 and a parsed JSON body. A 200 whose body did not
// parse is treated as a failure, and a successful add can still carry a duplicate message, which
// is checked separately.
bool IsSuccess(const ApiResponse& reply) { return reply.code == 200 && reply.json != nullptr; }

// The label is UTF-8 and goes through U. A disabled item still shows, greyed, so both menu
// variants keep the same layout for indices.
void AddItem(wxMenu* menu, int id, const char* label, bool disabled = false) {
    menu->Append(id, U(label), wxString());
    if (disabled) menu->Enable(id, false);
}

}  // namespace

// The caller owns the returned top menu. Submenus added with AppendSubMenu belong to their parent,
// so one delete frees the whole tree.
wxMenu* BuildWatchContextMenu(bool watchVariant, bool isIndex, bool broadcasting) {
    auto* menu = new wxMenu;
    // Builds a new submenu on each call, because a wxMenu can hang under one parent only. It
    // carries the alert commands as well as the broadcast ones. The toggle label shows the
    // broadcast state as it was when the menu was built.
    auto broadcastMenu = [broadcasting] {
        auto* sub = new wxMenu;
        AddItem(sub, watch_menu::kAddToBroadcast, "加入播报队列");
        AddItem(sub, watch_menu::kBroadcastSettings, "播报设置");
        AddItem(sub, watch_menu::kBroadcastToggle,
                broadcasting ? "自动播报开关(当前:开启)" : "自动播报开关(当前:关闭)");
        AddItem(sub, watch_menu::kAddAlert, "增加预警");
        AddItem(sub, watch_menu::kAlertManager, "预警管理");
        AddItem(sub, watch_menu::kClearAlerts, "清空全部预警");
        return sub;
    };
    // Chip distribution is added only for the watch variant (withChips true). Capital flow is
    // present in both but disabled for an index.
    auto maMenu = [isIndex](bool withChips) {
        auto* sub = new wxMenu;
        AddItem(sub, watch_menu::kCapitalFlow, "资金流向", isIndex);
        if (withChips) AddItem(sub, watch_menu::kChipDistribution, "筹码分布");
        AddItem(sub, watch_menu::kIntradayMaSub, "分时均线");
        AddItem(sub, watch_menu::kMovingAverage, "移动平均线");
        AddItem(sub, watch_menu::kHistoryMa, "历史均线");
        AddItem(sub, watch_menu::kHistoryIndicators, "历史分时指标");
        return sub;
    };
    // The watch variant offers reordering, category moves and removal. The list variant offers
    // adding instead. Both share the trades, intraday, moving-average, broadcast, financial and
    // vedu entries.
    if (watchVariant) {
        auto* signal = new wxMenu;
        AddItem(signal, watch_menu::kQuantSignal, "单股信号", isIndex);
        menu->AppendSubMenu(signal, U("量化选股单股信号"));
        AddItem(menu, watch_menu::kAnnouncements, "公告", isIndex);
        AddItem(menu, watch_menu::kAiAnalysis, "AI分析", isIndex);
        menu->AppendSeparator();
        AddItem(menu, watch_menu::kRealtimeTrades, "实时交易数据", isIndex);
        AddItem(menu, watch_menu::kBigTrades, "逐笔交易", isIndex);
        AddItem(menu, watch_menu::kIntradayData, "分时数据");
        menu->AppendSubMenu(maMenu(true), U("均线"));
        menu->AppendSubMenu(broadcastMenu(), U("自动播报"));
        AddItem(menu, watch_menu::kFinancialStatements, "财务报表");
        AddItem(menu, watch_menu::kGuba, "vedu");
        AddItem(menu, watch_menu::kMoveUp, "上移");
        AddItem(menu, watch_menu::kMoveDown, "下移");
        AddItem(menu, watch_menu::kMoveTop, "置顶");
        AddItem(menu, watch_menu::kMoveBottom, "置底");
        AddItem(menu, watch_menu::kMoveToCategory, "移动到分类");
        AddItem(menu, watch_menu::kMoveToDefault, "移到默认分类");
        AddItem(menu, watch_menu::kRemove, "删除自选");
    } else {
        AddItem(menu, watch_menu::kRealtimeTrades, "实时交易数据", isIndex);
        AddItem(menu, watch_menu::kBigTrades, "逐笔交易", isIndex);
        AddItem(menu, watch_menu::kIntradayData, "分时数据");
        menu->AppendSubMenu(maMenu(false), U("均线"));
        menu->AppendSubMenu(broadcastMenu(), U("自动播报"));
        AddItem(menu, watch_menu::kFinancialStatements, "财务报表");
        AddItem(menu, watch_menu::kGuba, "vedu");
        AddItem(menu, watch_menu::kAdd, "加入自选");
        AddItem(menu, watch_menu::kAddAndMove, "加入自选并移动到分类");
        AddItem(menu, watch_menu::kAnnouncements, "公告", isIndex);
        AddItem(menu, watch_menu::kAiAnalysis, "AI分析", isIndex);
    }
    // Runs after every item and submenu is in place, so all labels get their access keys.
    AssignSubmenuAccessKeys(menu);
    return menu;
}

void MainFrame::OnWatchListContextMenu(wxContextMenuEvent&) {
    if (closing.load() || !watchList) return;
    StockItem stock;
    // No selection, or a stock row with an empty code, means no menu is shown.
    if (!GetContextMenuStock(watchList->GetSelection(), &stock)) return;
    const bool watchVariant = GetCurrentListTitle() == U("自选股");
    // The unique_ptr frees the menu once PopupMenu returns. The popup is modal, so the menu
    // outlives every command it dispatches to OnWatchMenuCommand.
    std::unique_ptr<wxMenu> menu(BuildWatchContextMenu(watchVariant, IsIndexItem(stock), broadcastRunning));
    menu->Bind(wxEVT_MENU, &MainFrame::OnWatchMenuCommand, this);
    contextMenuOpen = true;
    // contextMenuOpen stays true only while the popup is shown. If PopupMenu throws, the flag is
    // reset before the exception is rethrown, so it never stays stuck on.
    try {
        PopupMenu(menu.get());
    } catch (...) {
        contextMenuOpen = false;
        throw;
    }
    contextMenuOpen = false;
    // The frame may have started closing while the modal popup was open, so nothing further is
    // touched.
    if (closing.load()) return;
    // Quotes that were held back while the menu was open are refreshed for the watch view in list
    // mode 0.
    if (GetCurrentListTitle() == U("自选股") && listMode == 0) RefreshWatchQuotes();
}

void MainFrame::OnWatchMenuCommand(wxCommandEvent& event) {
    if (closing.load() || !watchList) return;
    StockItem stock;
    // The selection is read again when the command arrives, and the stock is resolved the same way
    // as when the menu opened.
    if (!GetContextMenuStock(watchList->GetSelection(), &stock)) return;
    const std::string code = ComparableStockCode(stock);
    const int id = event.GetId();
    using namespace watch_menu;

    // The range 2001 to 2006 covers remove, the four reorders and add; kAddAlert (2007) is outside
    // it. Only these commands and the category moves need a login. If the login is refused, the
    // command ends here.
    const bool changesWatchlist = (id >= kRemove && id <= kAdd) || id == kAddAndMove || id == kMoveToDefault ||
                                  id == kMoveToCategory;
    if (changesWatchlist && !EnsureLoggedIn()) return;

    MainFrame* self = this;
    std::weak_ptr<int32_t> token = lifetimeToken;
    const int32_t user = static_cast<int32_t>(userId);
    // Builds the reply callback for a change. The reply is handed to the frame through
    // QueueToFrame with the lifetime token. removeLocally says whether the stock should also drop
    // out of the shown list on success.
    auto changeResult = [self, token, id, code](bool removeLocally) {
        return [self, token, id, code, removeLocally](const ApiResponse& reply) {
            QueueToFrame(self, token, [self, reply, id, code, removeLocally] {
                self->HandleWatchChangeResult(reply, id, code, removeLocally);
            });
        };
    };

    switch (id) {
        case kQuantSignal: ShowQuantSignalDialog(&stock); break;
        case kAnnouncements: ShowAnnouncementsDialog(stock); break;
        case kAiAnalysis: ShowAiAnalysisDialog(stock); break;
        case kRealtimeTrades: ShowRealtimeTradesDialog(stock); break;
        case kBigTrades: ShowBigTradesDialog(stock, 60); break;
        case kIntradayData:
        // The intraday data item and the intraday moving-average item open the same dialog.
        case kIntradayMaSub: ShowIntradayMaDialog(stock); break;
        case kCapitalFlow: ShowCapitalFlowDialog(stock); break;
        case kChipDistribution: ShowChipDistributionDialog(stock); break;
        case kMovingAverage: ShowMovingAverageDialog(stock); break;
        case kHistoryMa: ShowHistoryMaStatsDialog(stock); break;
        case kHistoryIndicators: ShowHistoryIndicatorsDialogSafe(stock); break;
        case kFinancialStatements: ShowFinancialStatementsDialog(stock); break;
        case kGuba: ShowGubaDialog(stock); break;
        case kAddToBroadcast:
            if (!stock.code.empty()) AddToBroadcastQueue(stock);
            break;
        case kBroadcastSettings: OpenBroadcastQueueDialog(); break;
        // Starting can fail and leave broadcastRunning false. In that case no "broadcasting"
        // status is shown.
        case kBroadcastToggle:
            if (broadcastRunning) {
                StopAutoBroadcast();
                ShowStatusMessage(U("当前自动播报关闭"));
            } else {
                StartAutoBroadcast();
                if (broadcastRunning) ShowStatusMessage(U("当前自动播报中"));
            }
            break;
        case kAddAlert: ShowAddAlertDialog(stock); break;
        case kAlertManager: ShowAlertManagerDialog(); break;
        case kClearAlerts:
            ClearAllAlerts();
            ShowStatusMessage(U("已清空全部预警"));
            break;
        case kMoveUp: apiClient.MoveWatchItemUp(user, sessionToken, code, changeResult(false)); break;
        case kMoveDown: apiClient.MoveWatchItemDown(user, sessionToken, code, changeResult(false)); break;
        case kMoveTop: apiClient.MoveWatchItemToTop(user, sessionToken, code, changeResult(false)); break;
        case kMoveBottom: apiClient.MoveWatchItemToBottom(user, sessionToken, code, changeResult(false)); break;
        case kMoveToDefault:
            apiClient.MoveWatchItemToDefaultCategory(user, sessionToken, code, changeResult(false));
            break;
        // Removal is the only plain command that also removes the row locally before the reload.
        case kRemove: apiClient.RemoveWatchItem(user, sessionToken, code, changeResult(true)); break;
        case kMoveToCategory: {
            bool chosen = false;
            const int32_t category = ChooseWatchCategory(U("移动到分类"), &chosen);
            // A cancelled category dialog sends nothing.
            if (!chosen) break;
            // Into the default category the stock leaves the shown list only when another one is shown.
            const bool leaves = category != 0 || currentCategoryId > 0;
            // Example: shown category 0 and chosen 0 gives leaves false. Shown 5 and chosen 0
            // gives true. Any chosen id other than 0 gives true, even when it equals the shown
            // one.
            if (category == 0) {
                apiClient.MoveWatchItemToDefaultCategory(user, sessionToken, code, changeResult(leaves));
            } else {
                apiClient.MoveWatchItemToCategory(user, sessionToken, code, category, changeResult(leaves));
            }
            break;
        }
        case kAdd:
            // The stock is captured by value so the result handler can insert it locally.
            apiClient.AddWatchItem(user, sessionToken, code, stock.name,
                                   [self, token, stock](const ApiResponse& reply) {
                                       QueueToFrame(self, token,
                                                    [self, reply, stock] { self->HandleAddWatchResult(reply, stock); });
                                   });
            break;
        case kAddAndMove: {
            bool chosen = false;
            // The category is chosen before the add is sent. The move happens only after the add
            // succeeds, in HandleAddWatchThenMoveResult.
            const int32_t category = ChooseWatchCategory(U("加入并移动到分类"), &chosen);
            if (!chosen) break;
            apiClient.AddWatchItem(user, sessionToken, code, stock.name,
                                   [self, token, stock, code, category](const ApiResponse& reply) {
                                       QueueToFrame(self, token, [self, reply, stock, code, category] {
                                           self->HandleAddWatchThenMoveResult(reply, stock, code, category);
                                       });
                                   });
            break;
        }
        default: break;
    }
}

// Entry 0 of the dialog is the default category, and entry i maps to watchCategories[i-1].
// Cancelling, or the frame closing, returns 0 with *chosen false.
int32_t MainFrame::ChooseWatchCategory(const wxString& caption, bool* chosen) {
    *chosen = false;
    wxArrayString choices;
    choices.Add(U("默认分类"));
    for (const WatchCategory& category : watchCategories) choices.Add(Utf8ToWx(category.name));
    wxSingleChoiceDialog dialog(this, U("选择分类"), caption, choices);
    dialog.SetSelection(0);
    // Room for the list and its scroll bar with few entries.
    dialog.SetSize(dialog.FromDIP(wxSize(360, 360)));
    SetDialogButtonLabels(&dialog, U("确认"), U("取消"));
    BindDialogCloseKeys(&dialog, wxID_CANCEL);
    if (dialog.ShowModal() != wxID_OK || closing.load()) return 0;
    *chosen = true;
    const int s = dialog.GetSelection();
    // Example: with categories [id 7, id 9], selection 2 returns 9. A selection of 0, or one
    // outside the list, returns 0, the default category.
    if (s >= 1 && static_cast<size_t>(s) <= watchCategories.size()) {
        return watchCategories[static_cast<size_t>(s - 1)].id;
    }
    return 0;
}

void MainFrame::HandleWatchChangeResult(const ApiResponse& reply, int command, const std::string& watchCode,
                                        bool removeLocally) {
    // An expired login is prompted for and ends the handling; no failure text is shown.
    if (PromptLoginExpired(reply)) return;
    if (IsSuccess(reply)) {
        // The local removal shows the change at once. The reload then brings the list in line with
        // the server.
        if (removeLocally) RemoveLocalWatchItem(watchCode);
        QueueWatchItemsReload();
        return;
    }
    // Moves to a category and to the default category keep this generic text.
    const char* text = "移动失败";
    switch (command) {
        case watch_menu::kRemove: text = "删除失败"; break;
        case watch_menu::kMoveUp: text = "上移失败"; break;
        case watch_menu::kMoveDown: text = "下移失败"; break;
        case watch_menu::kMoveTop: text = "置顶失败"; break;
        case watch_menu::kMoveBottom: text = "置底失败"; break;
        default: break;
    }
    ShowStatusMessage(U(text));
}

void MainFrame::HandleAddWatchResult(const ApiResponse& reply, const StockItem& stock) {
    if (PromptLoginExpired(reply)) return;
    if (IsSuccess(reply)) {
        // The server can report success for a stock that is already in the watchlist. This is
        // shown both as a status and as a message box.
        if (IsDuplicateError(reply.message)) {
            ShowStatusMessage(U("该股票已存在自选"));
            ShowMessageBox(U("添加自选结果"), U("该股票已存在自选"));
            return;
        }
        ShowStatusMessage(U("已加入自选"));
        if (GetCurrentListTitle() == U("自选股")) {
            // The row is inserted locally only when the default category is shown; other
            // categories wait for the reload.
            if (currentCategoryId == 0) AddLocalWatchItem(stock);
            QueueWatchItemsReload();
        }
        return;
    }
    // The server's message is mapped for display; an empty message falls back to the generic
    // failure text.
    const wxString text = reply.message.empty() ? U("加入自选失败") : Utf8ToWx(FormatApiErrorMessage(reply.message));
    ShowStatusMessage(text);
    ShowMessageBox(U("添加自选结果"), text);
}

void MainFrame::HandleAddWatchThenMoveResult(const ApiResponse& reply, const StockItem& stock,
                                             const std::string& watchCode, int32_t categoryId) {
    if (PromptLoginExpired(reply)) return;
    // A failed or duplicate add, or a target of the default category (id 0 or less), sends no
    // move. The reply is reported as a plain add, so a duplicate stock stays where it was.
    if (!IsSuccess(reply) || IsDuplicateError(reply.message) || categoryId <= 0) {
        HandleAddWatchResult(reply, stock);
        return;
    }
    MainFrame* self = this;
    std::weak_ptr<int32_t> token = lifetimeToken;
    apiClient.MoveWatchItemToCategory(
        static_cast<int32_t>(userId), sessionToken, watchCode, categoryId, [self, token](const ApiResponse& moved) {
            QueueToFrame(self, token, [self, moved] {
                // If the move fails after the add succeeded, the stock remains in the watchlist
                // but only "move failed" is shown.
                if (IsSuccess(moved)) {
                    self->ShowStatusMessage(U("已加入自选"));
                    if (self->GetCurrentListTitle() == U("自选股")) self->QueueWatchItemsReload();
                } else {
                    self->ShowStatusMessage(U("移动失败"));
                }
            });
        });
}

bool MainFrame::GetContextMenuStock(int row, StockItem* out) const {
    // A null output, a missing list or a negative row (no selection) yields no stock.
    if (!out || !watchList || row < 0) return false;
    const size_t index = static_cast<size_t>(row);
    // A row within the stock rows resolves to that stock, but only when its code is not empty.
    if (index < nav.stockRows.size()) {
        *out = nav.stockRows[index];
        return !out->code.empty();
    }
    // A news row concerns the stock its title (else its content) names.
    if (listMode != kListModeNews || index >= nav.newsRows.size()) return false;
    const NewsItem& news = nav.newsRows[index];
    std::string text = TrimSpaces(news.title);
    if (text.empty()) text = TrimSpaces(news.content);
    StockItem stock;
    // The stock is searched for in the catalogue. A text that names no stock gives no menu.
    if (!StockNamedInText(text, search.catalogue, &stock)) return false;
    *out = stock;
    return true;
}

// Any stock row of the content list will do: a ranking or market list as well as the watch view.
void MainFrame::PromptSelectWatchStock(const std::function<void(const StockItem&)>& callback) {
    // An empty stock list or no valid selection shows a status message, and the callback is not
    // called.
    if (!watchList || nav.stockRows.empty()) {
        ShowStatusMessage(U("请先在自选股中加载并选中股票"));
        return;
    }
    const int selection = watchList->GetSelection();
    if (selection < 0 || static_cast<size_t>(selection) >= nav.stockRows.size()) {
        ShowStatusMessage(U("请先在自选股中选中股票"));
        return;
    }
    if (callback) callback(nav.stockRows[static_cast<size_t>(selection)]);
}

// A double click opens what the row stands for; region sectors and the other lists have no such action.
void MainFrame::OpenSelectedListItem() {
    // The selection is passed as it is, so OpenListRowDetail receives the negative value when
    // nothing is selected.
    if (watchList) OpenListRowDetail(watchList->GetSelection());
}
