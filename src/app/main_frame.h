#pragma once
// The program's one main window. It owns the API client, the window content, the timers, the
// status line, speech and sound, the settings and state files, and closes in two phases: the close
// request hides the window at once; the frame is destroyed right away (forced close) or 2 s later.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "account/login_prefs.h"
#include "app/ui_prefs.h"
#include "core/api_client.h"
#include "core/records.h"
#include "ui/navigation/nav_frame_types.h"
#include "ui/navigation/search_frame_types.h"
#include "watchlist/watch_frame_types.h"
#include "account/dialogs/account_frame_types.h"
#include "ui/detail/detail_frame_types.h"
#include "ui/research/research_frame_types.h"
#include "ui/info/info_frame_types.h"
#include "analysis/dialogs/analysis_frame_types.h"

class GlobalHotKeys;
class QuoteColumnsHeaderPanel;
class RoundedPanel;
class SearchFieldPanel;
class SpeechEngines;
class StatusLine;
class WatchListControl;
class wxChoice;
class wxDialog;
class wxEventFilter;
class wxInitDialogEvent;
class wxMenuBar;
class wxPanel;
class wxStaticText;
class wxTaskBarIcon;
class wxTextCtrl;

// The global hot keys arrive as key events of this type, with the hot key's id.
wxDECLARE_EVENT(EVT_KQ_GLOBAL_HOTKEY, wxKeyEvent);

// Fixed ids of the main window.
namespace frame_ids {
inline constexpr int kMenuAccountCenter = 3001;
inline constexpr int kMenuSettings = 3002;
inline constexpr int kMenuExit = 3003;
inline constexpr int kMenuHelp = 3004;
inline constexpr int kMenuGlobalIndices = 3005;
inline constexpr int kMenuMainIndices = 3006;
inline constexpr int kMenuF10 = 3007;
inline constexpr int kMenuIntradayMa = 3008;
inline constexpr int kMenuMovingAverage = 3009;
inline constexpr int kMenuHistoryMa = 3010;
inline constexpr int kMenuIndicatorOverview = 3011;
inline constexpr int kMenuCandlePatterns = 3012;
inline constexpr int kMenuStrategySignals = 3013;
inline constexpr int kMenuIndicatorSettings = 3014;
inline constexpr int kAccelFocusSearch = 6001;
inline constexpr int kAccelFocusNav = 6002;
inline constexpr int kAccelWatchView = 6003;
inline constexpr int kAccelFocusWatch = 6004;
inline constexpr int kHotKeySpeakQuote = 6200;
inline constexpr int kHotKeyTrayToggle = 6201;
inline constexpr int kAlertTimer = 6202;
inline constexpr int kBroadcastTimer = 6203;
inline constexpr int kWatchRefreshTimer = 6204;
inline constexpr int kBackgroundCheckTimer = 6205;
inline constexpr int kSearchTimer = 6206;
inline constexpr int kExitTimer = 6207;
inline constexpr int kTrayShow = 6208;
inline constexpr int kTrayExit = 6209;
}  // namespace frame_ids

// Messages a second start of the program (or another program of the same user) sends.
inline constexpr uint32_t kMessageShow = 0x8001;
inline constexpr uint32_t kMessageClose = 0x8002;
inline constexpr uint32_t kMessageShellCommand = 0x8003;

class MainFrame : public wxFrame {
public:
    MainFrame();
    ~MainFrame() override;

    // ---- lifetime and hand-off to the GUI thread
    std::weak_ptr<int32_t> GetLifetimeToken() const { return lifetimeToken; }
    bool IsClosing() const { return closing.load(); }
    // Queues fn onto the GUI thread; it runs only while the frame's lifetime token is alive and the
    // frame is not closing. Called on the GUI thread; worker threads use QueueToFrame with a token
    // copied while still on the GUI thread.
    template <class Fn>
    void QueueOnGui(Fn fn) {
        QueueToFrame(this, lifetimeToken, std::move(fn));
    }
    template <class Fn>
    static void QueueToFrame(MainFrame* frame, std::weak_ptr<int32_t> token, Fn fn) {
        wxTheApp->CallAfter([frame, token = std::move(token), fn = std::move(fn)]() mutable {
            if (token.expired() || frame->closing.load()) return;
            fn();
        });
    }

    // ---- status line, message box, speech, sound, naming
    void ShowStatusMessage(const wxString& text);
    void SetAccessibleStatusText(const wxString& text);
    void ShowMessageBox(const wxString& caption, const wxString& text);
    void OnServerStatusChanged(bool online, const std::string& text);
    void SpeakText(const wxString& text, bool interrupt);
    bool LoadBoyCtrl();
    bool LoadZdsrApi();
    void UnloadBoyCtrl();
    void UnloadZdsrApi();
    void PlaySoundCue(const wxString& name);
    void NameAccessibleAreas(wxWindow* window);
    void ApplyAccessibleName(wxWindow* window, const wxString& label);
    void OnDialogInit(wxInitDialogEvent& event);

    // ---- window messages, hot keys, shell commands, keys
    // The frame's message procedure for the hand-over messages; 0 for anything it does not handle.
    long HandleInstanceMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    bool DispatchShellCommand(int command, int64_t lParam);
    void OnGlobalHotKey(wxKeyEvent& event);
    void OnFrameCharHook(wxKeyEvent& event);
    bool CycleFocusArea(bool forward);
    void FocusSearchField();
    void ToggleTray();

    // ---- tray icon
    void CreateTrayIcon();
    void ShowTrayIcon();
    void RestoreFromTray();
    void RemoveTrayIcon();

    // ---- settings and state files
    void LoadLoginPrefs();
    void SaveLoginPrefs(const std::string& phone, const std::string& password, bool remember, bool autoLogin);
    void LoadUiPrefs();
    void SaveUiPrefs();
    void LoadAlertState();
    void LoadAutoBroadcastState();
    void SaveAlertState();
    void SaveAutoBroadcastState();

    // ---- dialogs of the shell
    void ShowSettingsDialog();
    void SelectSpeechEngine(int selection, class wxCheckBox* channelBox);
    void SetSpeechChannel(bool on);
    void ShowAboutDialog();
    std::string PromptDateYmd(const wxString& caption, const wxString& prompt, const std::string& defaultValue);

    // ---- predicates
    bool IsWatchListActive() const;
    bool EnsureLoggedIn();
    std::vector<wxWindow*> CollectFocusableControls() const;
    void PromptSelectWatchStock(const std::function<void(const StockItem&)>& callback);

    // ---- closing
    void OnFrameClose(wxCloseEvent& event);
    void OnExitTimer(wxTimerEvent& event);
    void OnPeriodicTimer(wxTimerEvent& event);
    void OnBackgroundRefreshTimer(wxTimerEvent& event);
    void OnFrameActivate(wxActivateEvent& event);
    void CloseChildWindows();

    // ---- members (the API client first: it exists before anything else of the frame and is
    //      destroyed last, waiting for the tasks in flight)
    ApiClient apiClient;
    int32_t alertIntervalMs = 2000;
    int32_t watchRefreshIntervalMs = 3000;
    bool exitPending = false;
    std::atomic<bool> closing{false};
    bool frameActive = true;
    bool backgroundCheckBusy = false;
    std::shared_ptr<int32_t> lifetimeToken = std::make_shared<int32_t>(1);
    wxTimer alertTimer{this, frame_ids::kAlertTimer};
    wxTimer broadcastTimer{this, frame_ids::kBroadcastTimer};
    wxTimer watchRefreshTimer{this, frame_ids::kWatchRefreshTimer};
    wxTimer backgroundCheckTimer{this, frame_ids::kBackgroundCheckTimer};
    wxTimer searchTimer{this, frame_ids::kSearchTimer};
    wxTimer exitTimer{this, frame_ids::kExitTimer};
    wxTimer periodicTimer;
    // The timers whose work is skipped while the window is inactive (the alert check, the watch refresh,
    // the background check and the periodic snapshot) do not run then: they stop when the window becomes
    // inactive and start again when it becomes active, in the rhythm they would have kept.
    struct PausableTimer {
        wxTimer* timer = nullptr;
        int32_t intervalMs = 0;
        int64_t lastTickNs = 0;  // steady clock: its last tick, or its start
        bool paused = false;     // stopped because the window became inactive
        bool resuming = false;   // started once for the rest of its interval; repeats again from that tick
    };
    std::vector<PausableTimer> pausableTimers;
    void PauseIdleTimers();
    void ResumeIdleTimers();
    void NoteTimerTick(wxTimerEvent& event);

    // Status line, speech and sound.
    std::unique_ptr<StatusLine> statusLine;
    std::unique_ptr<SpeechEngines> speech;
    std::unique_ptr<GlobalHotKeys> hotKeys;
    std::unique_ptr<wxEventFilter> dialogInitFilter;

    // Window content.
    wxPanel* rootPanel = nullptr;
    RoundedPanel* summaryPanel = nullptr;
    RoundedPanel* searchArea = nullptr;
    wxPanel* contentPanel = nullptr;
    RoundedPanel* navArea = nullptr;
    RoundedPanel* watchArea = nullptr;
    wxPanel* statusBarPanel = nullptr;
    wxStaticText* summaryCountLabel = nullptr;
    wxStaticText* summaryUpLabel = nullptr;
    wxStaticText* summaryDownLabel = nullptr;
    wxStaticText* summaryFlatLabel = nullptr;
    SearchFieldPanel* searchFieldPanel = nullptr;
    wxTextCtrl* searchCtrl = nullptr;
    WatchListControl* candidateList = nullptr;
    wxStaticText* searchHintLabel = nullptr;
    WatchListControl* navList = nullptr;
    wxStaticText* categoryCaption = nullptr;
    wxChoice* categoryChoice = nullptr;
    wxChoice* sortChoice = nullptr;
    WatchListControl* watchList = nullptr;
    wxStaticText* statusLabel = nullptr;
    wxStaticText* listTitleLabel = nullptr;
    wxStaticText* watchSummaryLabel = nullptr;
    wxStaticText* watchStatusLabel = nullptr;
    wxStaticText* sortLabel = nullptr;
    wxStaticText* categoryLabel = nullptr;
    RoundedPanel* watchHeaderPanel = nullptr;
    QuoteColumnsHeaderPanel* quoteColumnsHeader = nullptr;
    wxMenuBar* menuBar = nullptr;

    // Tray icon.
    wxTaskBarIcon* trayIcon = nullptr;
    bool trayIconInstalled = false;
    uint32_t hostReaderWindow = 0;

    // UI preferences (ui_prefs.ini) and the saved login (login_prefs.ini).
    bool watchAutoRefresh = true;
    bool watchQuoteDetailsVisible = true;
    int32_t detailChartPeriodSelection = 0;
    bool detailChartShowMa = true;
    int32_t detailChartMainIndicatorSelection = 0;
    int32_t detailChartSubIndicatorSelection = 0;
    int32_t detailChartAdjustSelection = 0;
    LoginPrefs loginPrefs;

    // ---- the features' members, each declared in its own folder
#include "ui/navigation/nav_frame_members.inc"
#include "ui/navigation/search_frame_members.inc"
#include "watchlist/watch_frame_members.inc"
#include "account/dialogs/account_frame_members.inc"
#include "ui/detail/detail_frame_members.inc"
#include "ui/research/research_frame_members.inc"
#include "ui/info/info_frame_members.inc"
#include "analysis/dialogs/analysis_frame_members.inc"

private:
    void BuildMainLayout();
    void WireMainLayout();
    void BuildMenuBar();
    void BuildAcceleratorTable();
    void AnnounceFocusedPanel(wxFocusEvent& event);
    void OnTrayIconMenu();
};
