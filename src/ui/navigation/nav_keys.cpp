// The keys of the main window: one window-level hook sees every key first, the two main lists handle
// what it lets through.
#include <chrono>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "app/main_frame.h"
#include "speech/speech_engines.h"
#include "speech/utf8_text.h"
#include "ui/navigation/code_rules.h"
#include "watchlist/watch_list_control.h"

namespace {

// Main and numeric keypad Enter are treated alike.
bool IsEnterKey(int key) { return key == WXK_RETURN || key == WXK_NUMPAD_ENTER; }

// The steady clock is used so that changes to the system time cannot disturb the Tab debounce in
// OnCharHook.
int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The order matches the failure messages indexed by direction in OnWatchMoveResult.
enum MoveDirection { kMoveUp, kMoveDown, kMoveTop, kMoveBottom };

}  // namespace

// Walks from the focused window up through its parents, stopping at the top-level window. Focus on
// a child of a combo box or spin control therefore still counts as text input.
bool MainFrame::IsTextInputFocused() const {
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus) return false;
    for (wxWindow* w = focus; w; w = w->GetParent()) {
        if (dynamic_cast<wxTextCtrl*>(w) || dynamic_cast<wxComboBox*>(w) || dynamic_cast<wxSpinCtrl*>(w) ||
            dynamic_cast<wxSpinCtrlDouble*>(w)) {
            return true;
        }
        if (w->IsTopLevel()) break;
    }
    return false;
}

bool MainFrame::IsWatchCategoryActive() const {
    return currentCategory == U("自选股") && !overlayActive && listMode == kListModeStocks;
}

// At the content level, a candidate detail is tried first. Without a server connection only a
// status message appears. The mark is set only around the call, so OnNavListSelected can tell a
// key activation from a selection change.
void MainFrame::ActivateNavListByKey() {
    if (listLevel == kNavLevelContent && OpenCandidateIfListShown()) return;
    if (!IsServerConnected()) {
        ShowStatusMessage(U("服务器未连接，正在等待恢复，请稍后再试"));
        return;
    }
    navActivationMark = true;
    wxCommandEvent event(wxEVT_NULL);
    OnNavListSelected(event);
    navActivationMark = false;
}

void MainFrame::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    wxWindow* focus = wxWindow::FindFocus();
    const bool navFocused = navList && focus == navList;
    const bool watchFocused = watchList && focus == watchList;
    const bool watchView = currentCategory == U("自选股");

    // Plain and Shift Tab go to CycleFocusArea first. Only when it declines do the Tab rules
    // further down apply.
    if (key == WXK_TAB && !event.ControlDown() && !event.AltDown()) {
        if (CycleFocusArea(!event.ShiftDown())) return;
    }
    // Alt shortcuts and "/" are checked before the list-specific keys, so they work wherever the
    // hook sees them.
    if (HandleStockShortcutKey(event)) return;
    if (key == '/' && !event.ControlDown() && !event.ShiftDown() && !event.AltDown() && searchCtrl &&
        focus != searchCtrl) {
        searchCtrl->SetFocus();
        searchCtrl->SelectAll();
        ShowStatusMessage(U("搜索已就绪，输入代码、名称或首字母"));
        return;
    }
    if (key == WXK_TAB && !event.ShiftDown() && !event.AltDown()) {
        if (navFocused) {
            const int64_t now = SteadyNanos();
            // 150000000 ns is 150 ms: a Tab within 150 ms of the last switch is swallowed. A
            // stored time of 0 means no switch has happened yet.
            if (nav.lastWatchSwitchTime != 0 && now - nav.lastWatchSwitchTime < 150000000) return;
            nav.lastWatchSwitchTime = now;
            ShowWatchListView(true, false);
            if (currentCategory == U("自选股") && categoryChoice && categoryChoice->IsShown() &&
                categoryChoice->IsEnabled()) {
                categoryChoice->SetFocus();
            } else if (!nav.pendingWatchFocus && watchList) {
                watchList->SetFocus();
            }
            return;
        }
        // Tab on the watch list outside the watch view goes to default handling.
        if (watchFocused && !watchView) {
            event.Skip();
            return;
        }
    }
    if (key == WXK_F10 || key == WXK_F1 || key == WXK_F3) {
        if (key == WXK_F10) ShowF10Dialog();
        if (key == WXK_F1) ShowGlobalIndicesDialog();
        if (key == WXK_F3) ShowMainIndicesDialog();
        return;
    }
    if ((key == 'Q' || key == 'q') && event.ShiftDown() && !event.ControlDown() && !event.AltDown()) {
        OpenAutoBroadcastDialog();
        return;
    }
    // Left and Right are swallowed on the navigation list. If HandleLeftRightKey declines on the
    // watch list, the key continues to the watch list handling below.
    if (key == WXK_LEFT || key == WXK_RIGHT) {
        if (navFocused) return;
        if (watchFocused && HandleLeftRightKey(key)) return;
    }
    if (key == WXK_BACK) {
        auto backToRegionList = [this](const std::string& parent) {
            nav.regionParentKey = parent;
            ShowRegionSectorList(parent);
        };
        // Backspace on a category goes back to the root, except that "北交所自选" returns to the "A股自选"
        // category.
        if (navFocused) {
            if (listLevel == kNavLevelCategory) {
                PlaySoundCue("exit_list");
                if (nav.navCategory == "北交所自选") {
                    EnterNavCategory("A股自选", true, true);
                } else {
                    ShowNavRoot(true);
                }
                navList->SetFocus();
                return;
            }
            // From content, sector constituents go back to their region list, and region sectors
            // pop one parent. Any other content restores the saved navigation.
            if (listLevel == kNavLevelContent) {
                PlaySoundCue("exit_list");
                if (showingSectorConstituents) {
                    showingSectorConstituents = false;
                    backToRegionList(nav.sectorReturnKey);
                } else if (listMode == kListModeRegionSectors && !nav.regionParentStack.empty()) {
                    std::string parent = nav.regionParentStack.back();
                    nav.regionParentStack.pop_back();
                    backToRegionList(parent);
                } else {
                    RestoreNavList();
                }
                navList->SetFocus();
                return;
            }
        } else if (watchFocused) {
            if (showingSectorConstituents) {
                PlaySoundCue("exit_list");
                showingSectorConstituents = false;
                backToRegionList(nav.sectorReturnKey);
                return;
            }
            if (listMode == kListModeRegionSectors && !nav.regionParentStack.empty()) {
                PlaySoundCue("exit_list");
                std::string parent = nav.regionParentStack.back();
                nav.regionParentStack.pop_back();
                backToRegionList(parent);
                return;
            }
            // Outside the watch view, Backspace on the content list moves focus back to the
            // navigation list.
            if (!watchView && navList) {
                navList->SetFocus();
                return;
            }
        }
    }
    if (IsEnterKey(key) && navFocused) {
        ActivateNavListByKey();
        return;
    }
    // Everything below applies only while the watch list has the focus.
    if (!watchFocused) {
        event.Skip();
        return;
    }

    const int selection = watchList->GetSelection();
    const bool validStock = selection >= 0 && static_cast<size_t>(selection) < nav.stockRows.size();
    // The key is taken before the login check and dialog, from the row selected when Delete was
    // pressed. An invalid row passes the key on, and cancelling only shows a message.
    if (key == WXK_DELETE && watchView) {
        if (!validStock) {
            event.Skip();
            return;
        }
        const StockItem stock = nav.stockRows[static_cast<size_t>(selection)];
        const std::string watchKey = ComparableStockCode(stock);
        if (!EnsureLoggedIn()) return;
        wxMessageDialog box(this, U("确认要删除 ") + wxString::FromUTF8(stock.name.empty() ? stock.code : stock.name) +
                                      U(" 吗？"),
                            U("删除自选"), wxOK | wxCANCEL | wxICON_WARNING);
        box.SetOKCancelLabels(U("确认"), U("取消"));
        if (box.ShowModal() != wxID_OK) {
            ShowStatusMessage(U("已取消删除"));
            return;
        }
        auto poster = NavResultPoster();
        apiClient.RemoveWatchItem(static_cast<int32_t>(userId), sessionToken, watchKey,
                                  [poster, watchKey](const ApiResponse& response) {
                                      poster([watchKey, response](MainFrame* frame) {
                                          frame->OnWatchRemoveResult(watchKey, response);
                                      });
                                  });
        return;
    }
    // Ctrl pressed on its own is no combination: screen readers take it to silence speech, and it must
    // not open the login window.
    if (event.ControlDown() && watchView && key != WXK_CONTROL) {
        // While a move is in flight, further Ctrl keys on the list are swallowed.
        if (nav.watchMoveBusy) return;
        if (!validStock) {
            event.Skip();
            return;
        }
        const std::string watchKey = ComparableStockCode(nav.stockRows[static_cast<size_t>(selection)]);
        // Every Ctrl key on a watch row needs a session, whatever the key turns out to be.
        if (!EnsureLoggedIn()) return;
        using MoveCall = void (ApiClient::*)(int32_t, const std::string&, const std::string&,
                                             std::function<void(const ApiResponse&)>);
        // A member-function pointer picks the move call. Ctrl with any key other than the four
        // arrows and Home or End continues below.
        MoveCall call = nullptr;
        int direction = 0;
        switch (key) {
            case WXK_UP: call = &ApiClient::MoveWatchItemUp; direction = kMoveUp; break;
            case WXK_DOWN: call = &ApiClient::MoveWatchItemDown; direction = kMoveDown; break;
            case WXK_HOME: call = &ApiClient::MoveWatchItemToTop; direction = kMoveTop; break;
            case WXK_END: call = &ApiClient::MoveWatchItemToBottom; direction = kMoveBottom; break;
            default: break;
        }
        if (call) {
            // The busy flag is set before the request and cleared in OnWatchMoveResult.
            nav.watchMoveBusy = true;
            auto poster = NavResultPoster();
            (apiClient.*call)(static_cast<int32_t>(userId), sessionToken, watchKey,
                              [poster, direction](const ApiResponse& response) {
                                  poster([direction, response](MainFrame* frame) {
                                      frame->OnWatchMoveResult(direction, response);
                                  });
                              });
            return;
        }
    }
    // Reached when HandleLeftRightKey declined. In the forum, Left stops at page 1 and Right
    // always asks for the next page.
    if (key == WXK_LEFT) {
        if (listMode == kListModeForum) {
            if (nav.gubaPage > 1) {
                --nav.gubaPage;
                StartGubaPageFetch();
            }
        } else {
            ToggleQuoteMode(false);
        }
        return;
    }
    if (key == WXK_RIGHT) {
        if (listMode == kListModeForum) {
            ++nav.gubaPage;
            StartGubaPageFetch();
        } else {
            SpeakSelectedWatchQuote(false);
        }
        return;
    }
    // Region sectors open the selected sector. Otherwise the row's detail opens, and the quote is
    // spoken when no detail was opened.
    if (IsEnterKey(key)) {
        if (listMode == kListModeRegionSectors) {
            OpenSelectedRegionSector();
        } else if (!OpenListRowDetail(selection)) {
            SpeakSelectedWatchQuote(false);
        }
        return;
    }
    event.Skip();
}

bool MainFrame::HandleStockShortcutKey(wxKeyEvent& event) {
    // Only Alt combinations without Ctrl or Meta are considered. Alt alone, key code 0 and Alt+F4
    // pass through, so closing the window still works.
    if (!event.AltDown() || event.ControlDown() || event.MetaDown()) return false;
    const int key = event.GetKeyCode();
    if (key == 0 || key == WXK_ALT || key == WXK_F4) return false;
    // Lower-case letters are folded to upper case, so Alt+s and Alt+S match alike.
    const int letter = (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
    if (letter == 'S') {
        if (searchCtrl) {
            searchCtrl->SetFocus();
            searchCtrl->SelectAll();
        }
        ShowStatusMessage(U("请输入股票代码或名称后回车搜索"));
        return true;
    }
    // Alt+S works from anywhere; the other shortcuts need the focus on the watch list.
    if (!watchList || wxWindow::FindFocus() != watchList) return false;
    if (letter == 'Z') {
        OpenBroadcastQueueDialog();
        return true;
    }
    if (letter == '1' || key == WXK_NUMPAD1) {
        ShowAlertManagerDialog();
        return true;
    }
    if (letter != 'Q' && letter != 'W' && letter != 'F' && letter != 'E') return false;
    const int selection = watchList->GetSelection();
    // Q, W, F and E need a valid stock row. Without one, a prompt appears and the key is still
    // consumed.
    if (selection < 0 || static_cast<size_t>(selection) >= nav.stockRows.size()) {
        ShowStatusMessage(U("请先选中股票"));
        return true;
    }
    const StockItem stock = nav.stockRows[static_cast<size_t>(selection)];
    if (letter == 'Q') AddToBroadcastQueue(stock);
    if (letter == 'W') ShowAddAlertDialog(stock);
    if (letter == 'F') ShowIntradayMaDialog(stock);
    if (letter == 'E') ShowMovingAverageDialog(stock);
    return true;
}

bool MainFrame::HandleLeftRightKey(int keyCode) {
    // A selection in either list is enough to proceed. Otherwise the caller handles the key.
    const bool navSelected = listLevel == kNavLevelContent && navList && navList->GetSelection() != wxNOT_FOUND;
    const bool watchSelected = watchList && watchList->GetSelection() != wxNOT_FOUND;
    if (!navSelected && !watchSelected) return false;
    // Speech interrupts only when the independent channel is enabled and the focused watch list
    // shows the watch stocks.
    const bool interrupt = speech && speech->speechUseIndependentChannel && currentCategory == U("自选股") &&
                           listMode == kListModeStocks && watchList && wxWindow::FindFocus() == watchList;
    if (listMode == kListModeForum) {
        if (keyCode == WXK_LEFT) {
            // Left on forum page 1 returns false, leaving the key to the caller.
            if (nav.gubaPage <= 1) return false;
            --nav.gubaPage;
        } else {
            ++nav.gubaPage;
        }
        StartGubaPageFetch();
        return true;
    }
    if (keyCode == WXK_LEFT) {
        ShowStatusMessage(U("左键: 切换播报方式"));
        ToggleQuoteMode(interrupt);
    } else {
        ShowStatusMessage(U("右键: 执行播报"));
        SpeakSelectedWatchQuote(interrupt);
    }
    return true;
}

void MainFrame::OnListKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    wxWindow* focus = wxWindow::FindFocus();
    const bool navFocused = navList && focus == navList;
    // Plain Tab on the navigation list is swallowed even when CycleFocusArea declines. Other Tab
    // combinations fall through to default handling.
    if (key == WXK_TAB) {
        if (!event.ControlDown() && !event.AltDown() && !event.ShiftDown()) {
            if (CycleFocusArea(true)) return;
            if (navFocused) return;
        } else if (event.ShiftDown() && !event.ControlDown() && !event.AltDown()) {
            if (CycleFocusArea(false)) return;
        }
        event.Skip();
        return;
    }
    if (IsEnterKey(key)) {
        if (navFocused) {
            ActivateNavListByKey();
            return;
        }
        // The row is resolved by list mode, and each mode checks the index against its own vector.
        // Anything unmatched falls back to speaking the selected quote.
        const int selection = watchList ? watchList->GetSelection() : wxNOT_FOUND;
        auto valid = [selection](size_t size) { return selection >= 0 && static_cast<size_t>(selection) < size; };
        if (listMode == kListModeRegionSectors) {
            if (selection != wxNOT_FOUND) OpenRegionSector(selection);
        } else if (listMode == kListModeNews && valid(nav.newsRows.size())) {
            ShowInfoDetailDialog(nav.newsRows[static_cast<size_t>(selection)]);
        } else if (listMode == kListModeStocks && valid(nav.stockRows.size())) {
            ShowMarketDetailDialog(nav.stockRows[static_cast<size_t>(selection)], false, nullptr);
        } else if (listMode == kListModeStockPool && valid(nav.poolRows.size())) {
            ShowStockPoolDetail(nav.poolRows[static_cast<size_t>(selection)]);
        } else if (listMode == kListModeForum) {
            OpenSelectedGubaPost();
        } else {
            SpeakSelectedWatchQuote(false);
        }
        return;
    }
    if (key == WXK_LEFT || key == WXK_RIGHT) {
        if (navFocused) return;
        if (HandleLeftRightKey(key)) return;
    }
    event.Skip();
}

void MainFrame::OnListSetFocus(wxFocusEvent& event) {
    // Skip lets the default focus handling run after the selection is remembered.
    RememberWatchSelection();
    event.Skip();
}

void MainFrame::OnNavigationKey(wxNavigationKeyEvent& event) {
    // Only Tab navigation goes to CycleFocusArea, and forward direction maps to true.
    if (event.IsFromTab() && CycleFocusArea(event.GetDirection())) return;
    event.Skip();
}

void MainFrame::OnWatchMoveResult(int direction, const ApiResponse& response) {
    // The busy flag is cleared before any other check, so Ctrl moves work again even after a login
    // prompt.
    nav.watchMoveBusy = false;
    if (PromptLoginExpired(response)) return;
    // Success needs parsed JSON with code 200. The reload is skipped while the window is closing.
    if (response.json && response.code == 200) {
        if (!closing.load()) ReloadWatchItems();
        return;
    }
    static const char* const failures[] = {"上移失败", "下移失败", "置顶失败", "置底失败"};
    // An out-of-range direction falls back to the first message.
    ShowStatusMessage(U(failures[direction >= 0 && direction < 4 ? direction : 0]));
}

void MainFrame::OnWatchRemoveResult(const std::string& watchKey, const ApiResponse& response) {
    if (PromptLoginExpired(response)) return;
    if (response.json && response.code == 200) {
        // The item is removed locally first, and the flag is set before the reload starts.
        RemoveLocalWatchItem(watchKey);
        nav.watchItemJustRemoved = true;
        if (!closing.load()) ReloadWatchItems();
        return;
    }
    ShowStatusMessage(U("删除失败"));
}
