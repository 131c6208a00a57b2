// What reaches the running program from outside its focus: the hand-over messages of a second start,
// shell commands, the two global hot keys, the keys shared by the two main lists, and the tray icon.
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/taskbar.h>
#include <wx/textctrl.h>

#include "app/access_keys.h"
#include "app/main_frame.h"
#include "app/panels.h"
#include "speech/utf8_text.h"
#include "watchlist/watch_list_control.h"

// Answers messages sent from outside the process by id. Every case returns 0 except a shell
// command, which returns 1 when DispatchShellCommand accepted it.
long MainFrame::HandleInstanceMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
    switch (message) {
        case kMessageShow: {
            // A nonzero wParam is stored as hostReaderWindow, cut to 32 bits; zero keeps the
            // previous value.
            if (wParam != 0) hostReaderWindow = static_cast<uint32_t>(wParam);
            // An auto-started second instance leaves the window as it is.
            if (lParam == 1) return 0;
            // A hidden window goes through RestoreFromTray, which also removes the tray icon and
            // queues its own focus step.
            if (!IsShown()) {
                RestoreFromTray();
                return 0;
            }
            if (IsIconized()) Iconize(false);
            Raise();
            // Focus is queued rather than set at once, so it comes after the Raise. The watch list
            // is preferred, and the navigation list is used only when the watch list is not on
            // screen.
            QueueOnGui([this] {
                if (watchList && watchList->IsShownOnScreen()) {
                    watchList->SetFocus();
                } else if (navList && navList->IsShownOnScreen()) {
                    navList->SetFocus();
                }
            });
            return 0;
        }
        case kMessageClose:
            Close(true);
            return 0;
        case kMessageShellCommand:
            return DispatchShellCommand(static_cast<int>(wParam), lParam) ? 1 : 0;
        default:
            return 0;
    }
}

// Returns false while the frame is closing or for a command id outside 11 to 16; the second
// argument is not read. Commands 11 to 14 run at once, while 15 and 16 open dialogs through
// QueueOnGui.
bool MainFrame::DispatchShellCommand(int command, int64_t) {
    if (closing.load()) return false;
    switch (command) {
        case 11:
            SpeakSelectedWatchQuote(false);
            return true;
        case 12:
            ToggleQuoteMode(false);
            return true;
        case 13:
            ShowWatchListView(true, false);
            return true;
        case 14:
            ToggleTray();
            return true;
        case 15:
            QueueOnGui([this] { ShowAlertManagerDialog(); });
            return true;
        case 16:
            // The broadcast dialog is shown, then its queue list is refreshed, and after that it
            // is shown and raised only if autoBroadcastDialog is set.
            QueueOnGui([this] {
                ShowAutoBroadcastDialog();
                RefreshBroadcastQueueList();
                if (autoBroadcastDialog) {
                    autoBroadcastDialog->Show();
                    autoBroadcastDialog->Raise();
                }
            });
            return true;
        default:
            return false;
    }
}

// Hiding plays its cue before the window goes and installs the tray icon afterwards; showing goes
// through RestoreFromTray, which removes the icon again.
void MainFrame::ToggleTray() {
    if (IsShown()) {
        PlaySoundCue("hide_window");
        Hide();
        ShowTrayIcon();
    } else {
        PlaySoundCue("show_window");
        RestoreFromTray();
    }
}

// Both global hot keys arrive here and are told apart by event id; nothing runs once closing is
// set.
void MainFrame::OnGlobalHotKey(wxKeyEvent& event) {
    if (closing.load()) return;
    if (event.GetId() == frame_ids::kHotKeySpeakQuote) {
        SpeakSelectedWatchQuote(false);
    } else if (event.GetId() == frame_ids::kHotKeyTrayToggle) {
        ToggleTray();
    }
}

void MainFrame::OnFrameCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    wxWindow* focus = wxWindow::FindFocus();
    const bool inWatchView = currentCategory == U("自选股");

    // Checks run in a fixed order, and each return without Skip consumes the key. Tab without Ctrl
    // or Alt cycles the focus areas, and Shift+Tab cycles backwards; when there are no areas the
    // key falls through to the checks below.
    if (key == WXK_TAB && !event.ControlDown() && !event.AltDown()) {
        if (CycleFocusArea(!event.ShiftDown())) return;
    }
    // Stock shortcut keys get the first chance after Tab, ahead of every watch-list key below.
    if (HandleStockShortcutKey(event)) return;
    // Left and Right on the navigation list are consumed here, so they reach neither the list nor
    // HandleLeftRightKey.
    if ((key == WXK_LEFT || key == WXK_RIGHT) && focus == navList) return;

    // Watch-list keys apply only when the watch list has the focus and the current category is the
    // watch category.
    const bool watchFocused = watchList && focus == watchList && inWatchView;
    auto selectedWatchStock = [this] { return SelectedWatchStock(); };
    if (key == WXK_F2 && watchFocused) {
        if (const StockItem* stock = selectedWatchStock()) {
            ShowIntradayMaDialog(*stock);
        } else {
            ShowStatusMessage(U("请先选中自选股"));
        }
        return;
    }
    // The watch view's rule for Ctrl keys holds here too, before this hook acts on any of them: none acts
    // while a move is on its way, and each needs a session first. Ctrl alone is no combination.
    if (event.ControlDown() && key != WXK_CONTROL && watchFocused && IsWatchCategoryActive() && selectedWatchStock()) {
        // Returning here swallows the Ctrl key entirely, including Ctrl+J and Ctrl+C below.
        if (nav.watchMoveBusy) return;
        if (!EnsureLoggedIn()) return;
    }
    if ((key == 'J' || key == 'j') && event.ControlDown() && watchFocused) {
        if (const StockItem* stock = selectedWatchStock()) {
            ShowRealtimeTradesDialog(*stock);
        } else {
            ShowStatusMessage(U("请先选中自选股"));
        }
        return;
    }
    if ((key == 'C' || key == 'c') && event.ControlDown() && watchFocused) {
        if (const StockItem* stock = selectedWatchStock()) {
            // Nothing is copied when the code is empty or the clipboard cannot be opened; Flush
            // asks the system to keep the text after the program exits. With a stock selected the
            // key is consumed either way, while with none it falls through to Skip.
            if (!stock->code.empty() && wxTheClipboard->Open()) {
                wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(stock->code)));
                wxTheClipboard->Flush();
                wxTheClipboard->Close();
                ShowStatusMessage(U("已复制股票代码: ") + wxString::FromUTF8(stock->code));
            }
            return;
        }
    }
    // Any other Left or Right goes to HandleLeftRightKey; a key that nothing handled is skipped on
    // to normal processing.
    if ((key == WXK_LEFT || key == WXK_RIGHT) && HandleLeftRightKey(key)) return;
    event.Skip();
}

// Moves focus one step through CollectFocusableControls, wrapping at both ends. With areas
// [search, nav, watch] and focus on watch, forward goes to search and backward goes to nav. Focus
// outside the list goes to the first area forward or the last area backward.
bool MainFrame::CycleFocusArea(bool forward) {
    std::vector<wxWindow*> areas = CollectFocusableControls();
    if (areas.empty()) return false;
    wxWindow* current = wxWindow::FindFocus();
    // The candidate list counts as the search field, so Tab from a suggestion moves on from the
    // search field's place.
    if (current && current == candidateList) current = searchCtrl;
    auto it = std::find(areas.begin(), areas.end(), current);
    wxWindow* target = nullptr;
    if (it == areas.end()) {
        target = forward ? areas.front() : areas.back();
    } else if (forward) {
        target = (it + 1 == areas.end()) ? areas.front() : *(it + 1);
    } else {
        target = (it == areas.begin()) ? areas.back() : *(it - 1);
    }
    // Entering the navigation list first shows its root, and entering the watch list shows the
    // watch view, before the target gets focus.
    if (target == navList) {
        ShowNavRoot(false);
    } else if (target == watchList) {
        ShowWatchListView(false, false);
    }
    // Leaving for any area other than the search field clears the search candidates.
    if (target != searchCtrl) ClearSearchCandidates();
    target->SetFocus();
    return true;
}

void MainFrame::FocusSearchField() {
    if (!searchCtrl) return;
    searchCtrl->SetFocus();
    // The caret goes to the end so typing adds to the existing text.
    searchCtrl->SetInsertionPointEnd();
}

// ---------------------------------------------------------------------------------------------
// Tray icon

void MainFrame::CreateTrayIcon() {
    // The wxTaskBarIcon is created once and kept; later calls only reuse it. Its menu ids and
    // clicks are bound on the icon itself, where the popup menu's events go.
    if (trayIcon) return;
    trayIcon = new wxTaskBarIcon();
    trayIcon->Bind(wxEVT_MENU, [this](wxCommandEvent&) { RestoreFromTray(); }, frame_ids::kTrayShow);
    trayIcon->Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(true); }, frame_ids::kTrayExit);
    trayIcon->Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) { RestoreFromTray(); });
    trayIcon->Bind(wxEVT_TASKBAR_RIGHT_UP, [this](wxTaskBarIconEvent&) { OnTrayIconMenu(); });
}

void MainFrame::OnTrayIconMenu() {
    if (!trayIcon) return;
    // A fresh menu is built on the stack for each right click; its items send kTrayShow and
    // kTrayExit, which CreateTrayIcon bound on the icon.
    wxMenu menu;
    menu.Append(frame_ids::kTrayShow, U("显示窗口"));
    menu.AppendSeparator();
    menu.Append(frame_ids::kTrayExit, U("退出软件"));
    AssignSubmenuAccessKeys(&menu);
    trayIcon->PopupMenu(&menu);
}

void MainFrame::ShowTrayIcon() {
    CreateTrayIcon();
    if (!trayIcon || trayIconInstalled) return;
    wxIcon icon = LoadAppIcon();
    // trayIconInstalled is set only when an icon loaded and SetIcon succeeded, so a failed attempt
    // is tried again on the next call.
    if (icon.IsOk() && trayIcon->SetIcon(icon, U("凯澜行情"))) trayIconInstalled = true;
}

void MainFrame::RestoreFromTray() {
    Show();
    if (IsIconized()) Iconize(false);
    Raise();
    // The watch list gets the focus later, and only if the window is still shown by then.
    QueueOnGui([this] {
        if (IsShown() && watchList && watchList->IsShownOnScreen()) watchList->SetFocus();
    });
    RemoveTrayIcon();
}

void MainFrame::RemoveTrayIcon() {
    if (trayIconInstalled && trayIcon) {
        // The wxTaskBarIcon object stays alive after RemoveIcon, so ShowTrayIcon can install it
        // again.
        trayIcon->RemoveIcon();
        trayIconInstalled = false;
    }
}
