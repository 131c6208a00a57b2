#include "app/main_frame.h"

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/eventfilter.h>
#include <wx/sizer.h>
#include <wx/taskbar.h>

#include "app/kelvane_app.h"
#include "watchlist/watch_list_control.h"
#include "app/state_files.h"
#include "app/ui_prefs.h"
#include "platform/gui/global_hotkeys.h"
#include "platform/gui/toolkit_keys.h"
#include "speech/accessible_naming.h"
#include "speech/sound_cues.h"
#include "speech/speech_engines.h"
#include "speech/status_line.h"
#include "app/access_keys.h"
#include "app/timer_rhythm.h"

wxDEFINE_EVENT(EVT_KQ_GLOBAL_HOTKEY, wxKeyEvent);

namespace {

// Dialog initialisation does not travel from a dialog to its parent and the dialog's own default
// handler consumes it, so the frame watches every event before it is processed. The same watch sees each
// timer tick before its handler, for the rhythm of the timers paused while the window is inactive.
class DialogInitFilter : public wxEventFilter {
public:
    explicit DialogInitFilter(MainFrame* frame) : frame(frame) { wxEvtHandler::AddFilter(this); }
    ~DialogInitFilter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_INIT_DIALOG) {
            frame->OnDialogInit(static_cast<wxInitDialogEvent&>(event));
        } else if (event.GetEventType() == wxEVT_TIMER) {
            frame->NoteTimerTick(static_cast<wxTimerEvent&>(event));
        }
        return Event_Skip;
    }

private:
    MainFrame* frame;
};

}  // namespace

MainFrame::MainFrame()
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("凯澜行情"), wxDefaultPosition, wxSize(1200, 800)),
      statusLine(std::make_unique<StatusLine>()),
      speech(std::make_unique<SpeechEngines>(
          [this](const wxString& caption, const wxString& text) { ShowMessageBox(caption, text); })),
      hotKeys(std::make_unique<GlobalHotKeys>([this](int id) {
          wxKeyEvent event(EVT_KQ_GLOBAL_HOTKEY);
          event.SetId(id);
          event.SetEventObject(this);
          ProcessWindowEvent(event);
      })) {
    BuildMainLayout();

    dialogInitFilter = std::make_unique<DialogInitFilter>(this);
    // The layout has started these timers; their rhythm counts from now.
    for (wxTimer* timer : {&alertTimer, &watchRefreshTimer, &backgroundCheckTimer, &periodicTimer}) {
        pausableTimers.push_back(PausableTimer{timer, timer->GetInterval(), SteadyNowNs()});
    }

    // The listener runs on the reporting worker: it copies its values into a queued call that checks
    // the frame's token and closing flag on the GUI thread.
    {
        std::weak_ptr<int32_t> token = lifetimeToken;
        MainFrame* self = this;
        apiClient.SetStatusListener([self, token](bool online, const std::string& text) {
            QueueToFrame(self, token, [self, online, text] { self->OnServerStatusChanged(online, text); });
        });
    }

    Bind(wxEVT_CHAR_HOOK, &MainFrame::OnCharHook, this);
    DisableToolkitMenuBarKey();

    LoadLoginPrefs();
    LoadUiPrefs();
    // Every start turns the watch list refresh back on and writes the preferences.
    watchAutoRefresh = true;
    SaveUiPrefs();
    if (watchAutoRefresh && !watchRefreshTimer.IsRunning()) watchRefreshTimer.Start(watchRefreshIntervalMs);

    EnsureInstrumentLists([] {});
    LoadAlertState();
    LoadAutoBroadcastState();

    if (!loggedIn && loginPrefs.autoLogin && !loginPrefs.savedPhone.empty() && !loginPrefs.savedPassword.empty()) {
        StartLogin(loginPrefs.savedPhone, loginPrefs.savedPassword, loginPrefs.rememberPassword, loginPrefs.autoLogin);
    }
}

MainFrame::~MainFrame() {
    closing.exchange(true);
    lifetimeToken.reset();
    alertTimer.Stop();
    broadcastTimer.Stop();
    watchRefreshTimer.Stop();
    backgroundCheckTimer.Stop();
    searchTimer.Stop();
    exitTimer.Stop();
    periodicTimer.Stop();
    RemoveTrayIcon();
    apiClient.SetStatusListener(nullptr);
    // The keys go back to the desktop before the wait below, which may last a while.
    if (hotKeys) hotKeys->UnregisterAll();
    // Stops the reads in flight and drops every callback before any other member of the frame goes. A
    // write the user asked for (a watchlist change, an account change) first runs to its end within its
    // budget, or a move cut off half-way could drop a stock from the watchlist: the window is hidden and
    // the instance lock released, so nobody waits for it, and the program ends when the last write ends.
    apiClient.Shutdown();
    UnloadBoyCtrl();
    UnloadZdsrApi();
    dialogInitFilter.reset();
    delete trayIcon;
    trayIcon = nullptr;
    // The status line points at child windows that the toolkit destroys after the members.
    if (statusLine) statusLine->SetWindows(nullptr, nullptr, nullptr, nullptr);
    // The broadcast dialog forgets its controls in the frame when it goes: it must go while the frame is
    // still whole, not with the toolkit's children after this destructor.
    if (wxWindow* broadcast = autoBroadcastDialog) delete broadcast;
}

// ---------------------------------------------------------------------------------------------
// Status line, message box, speech, sound, naming

void MainFrame::ShowStatusMessage(const wxString& text) { statusLine->ShowStatusMessage(text); }

void MainFrame::SetAccessibleStatusText(const wxString& text) { statusLine->SetAccessibleStatusText(text); }

void MainFrame::ShowMessageBox(const wxString& caption, const wxString& text) {
    statusLine->ShowMessageBox(caption, text);
}

void MainFrame::OnServerStatusChanged(bool online, const std::string& text) {
    if (closing.load() || !lifetimeToken) return;
    statusLine->OnServerStatusChanged(online, text);
}

void MainFrame::SpeakText(const wxString& text, bool interrupt) { speech->SpeakText(text, interrupt); }
bool MainFrame::LoadBoyCtrl() { return speech->LoadBoyCtrl(); }
bool MainFrame::LoadZdsrApi() { return speech->LoadZdsrApi(); }
void MainFrame::UnloadBoyCtrl() {
    if (speech) speech->UnloadBoyCtrl();
}
void MainFrame::UnloadZdsrApi() {
    if (speech) speech->UnloadZdsrApi();
}

void MainFrame::PlaySoundCue(const wxString& name) { ::PlaySoundCue(name); }

void MainFrame::NameAccessibleAreas(wxWindow* window) { ::NameAccessibleAreas(window); }

void MainFrame::ApplyAccessibleName(wxWindow* window, const wxString& label) { ::ApplyAccessibleName(window, label); }

namespace {

// The access keys lengthen the labels after the dialog was fitted: it grows to what its content
// needs now, so no label is cut off and no widget gets less room than its minimum.
void FitDialogToContent(wxDialog* dialog) {
    wxSizer* sizer = dialog->GetSizer();
    if (!sizer) return;
    const wxSize needed = sizer->ComputeFittingWindowSize(dialog);
    wxSize size = dialog->GetSize();
    size.IncTo(needed);
    dialog->SetMinSize(needed);
    if (size != dialog->GetSize()) dialog->SetSize(size);
    dialog->Layout();
}

}  // namespace

void MainFrame::OnDialogInit(wxInitDialogEvent& event) {
    if (auto* dialog = dynamic_cast<wxDialog*>(event.GetEventObject())) {
        AssignButtonAccessKeys(dialog);
        NameAccessibleAreas(dialog);
        FitDialogToContent(dialog);
    }
    event.Skip();
}

// ---------------------------------------------------------------------------------------------
// Settings and state files

void MainFrame::LoadLoginPrefs() { ::LoadLoginPrefs(loginPrefs); }

void MainFrame::SaveLoginPrefs(const std::string& phone, const std::string& password, bool remember,
                               bool autoLogin) {
    ::SaveLoginPrefs(loginPrefs, phone, password, remember, autoLogin);
}

void MainFrame::LoadUiPrefs() {
    UiPrefs prefs = LoadUiPrefsFile(UiPrefsPath(true));
    watchAutoRefresh = prefs.watchAutoRefresh;
    watchQuoteDetailsVisible = prefs.watchQuoteDetailsVisible;
    speech->speechEngine = prefs.speechEngine;
    speech->speechUseIndependentChannel = prefs.speechUseIndependentChannel;
    speech->speechFailureReported = false;
    detailChartPeriodSelection = prefs.detailChartPeriodSelection;
    detailChartShowMa = prefs.detailChartShowMa;
    detailChartMainIndicatorSelection = prefs.detailChartMainIndicatorSelection;
    detailChartSubIndicatorSelection = prefs.detailChartSubIndicatorSelection;
    detailChartAdjustSelection = prefs.detailChartAdjustSelection;
}

void MainFrame::SaveUiPrefs() {
    UiPrefs prefs;
    prefs.watchAutoRefresh = watchAutoRefresh;
    prefs.watchQuoteDetailsVisible = watchQuoteDetailsVisible;
    prefs.speechEngine = speech->speechEngine;
    prefs.speechUseIndependentChannel = speech->speechUseIndependentChannel;
    prefs.detailChartPeriodSelection = detailChartPeriodSelection;
    prefs.detailChartShowMa = detailChartShowMa;
    prefs.detailChartMainIndicatorSelection = detailChartMainIndicatorSelection;
    prefs.detailChartSubIndicatorSelection = detailChartSubIndicatorSelection;
    prefs.detailChartAdjustSelection = detailChartAdjustSelection;
    SaveUiPrefsFile(UiPrefsPath(true), prefs);
}

void MainFrame::LoadAlertState() {
    AlertState state{nextAlertId, alerts, alertHits};
    if (!LoadAlertStateFile(AlertStatePath(true), state)) return;
    nextAlertId = state.nextAlertId;
    alerts = std::move(state.alerts);
    alertHits = std::move(state.alertHits);
}

void MainFrame::LoadAutoBroadcastState() {
    BroadcastState state{broadcastMode,  broadcastIntervalSeconds, broadcastTasks,
                         broadcastOrder, broadcastPosition,        broadcastRotation};
    if (!LoadAutoBroadcastStateFile(AutoBroadcastStatePath(true), state)) return;
    broadcastMode = state.mode;
    broadcastIntervalSeconds = state.intervalSeconds;
    broadcastTasks = std::move(state.tasks);
    broadcastOrder = std::move(state.order);
    broadcastPosition = state.position;
    broadcastRotation = std::move(state.rotation);
}

void MainFrame::SaveAlertState() {
    AlertState state{nextAlertId, alerts, alertHits};
    SaveAlertStateFile(AlertStatePath(true), state);
}

void MainFrame::SaveAutoBroadcastState() {
    BroadcastState state{broadcastMode,  broadcastIntervalSeconds, broadcastTasks,
                         broadcastOrder, broadcastPosition,        broadcastRotation};
    SaveAutoBroadcastStateFile(AutoBroadcastStatePath(true), state);
}

// ---------------------------------------------------------------------------------------------
// Predicates

bool MainFrame::IsWatchListActive() const {
    return !overlayActive && watchList && listMode == 0 && !watchStocks.empty();
}

bool MainFrame::EnsureLoggedIn() {
    if (IsLoginUsable()) return true;
    ShowLoginDialog();
    return IsLoginUsable();
}

std::vector<wxWindow*> MainFrame::CollectFocusableControls() const {
    std::vector<wxWindow*> out;
    auto add = [&out](wxWindow* w) {
        if (w && w->IsShownOnScreen() && w->IsEnabled()) out.push_back(w);
    };
    add(searchCtrl);
    add(navList);
    if (currentCategory == wxString::FromUTF8("自选股")) {
        add(categoryChoice);
        add(sortChoice);
    }
    add(watchList);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Activation, timers, closing

void MainFrame::OnFrameActivate(wxActivateEvent& event) {
    if (closing.load()) {
        event.Skip();
        return;
    }
    frameActive = event.GetActive();
    if (frameActive) {
        ResumeIdleTimers();
    } else {
        PauseIdleTimers();
    }
    if (frameActive && IsWatchListActive()) {
        try {
            RefreshMainList();
            RefreshWatchQuotes();
        } catch (...) {
            // A refresh that fails leaves the list as it was; the next activation tries again.
        }
    }
    event.Skip();
}

// Each tick would return at once, yet wake the program and run the toolkit's idle pass over every window.
void MainFrame::PauseIdleTimers() {
    for (PausableTimer& t : pausableTimers) {
        if (!t.timer->IsRunning()) continue;
        t.timer->Stop();
        t.paused = true;
    }
}

// The first tick comes when it would have come had the timer kept running (ticks that fell while the
// window was inactive did nothing), so a window switched to and from more often than a timer's interval
// still gets that timer's work. The watch refresh stays off when the settings turned it off meanwhile.
void MainFrame::ResumeIdleTimers() {
    const int64_t now = SteadyNowNs();
    for (PausableTimer& t : pausableTimers) {
        if (!t.paused) continue;
        t.paused = false;
        t.resuming = false;
        if (t.timer == &watchRefreshTimer && !watchAutoRefresh) continue;
        if (t.timer->IsRunning()) continue;
        const int32_t delay = NextTickDelayMs(t.lastTickNs, now, t.intervalMs);
        if (delay >= t.intervalMs) {
            t.timer->Start(t.intervalMs, wxTIMER_CONTINUOUS);
            t.lastTickNs = now;
        } else {
            t.timer->StartOnce(delay);
            t.resuming = true;
        }
    }
}

// Runs before the tick's handler.
void MainFrame::NoteTimerTick(wxTimerEvent& event) {
    for (PausableTimer& t : pausableTimers) {
        if (&event.GetTimer() != t.timer) continue;
        t.lastTickNs = SteadyNowNs();
        if (t.resuming) {
            t.resuming = false;
            if (!closing.load()) t.timer->Start(t.intervalMs, wxTIMER_CONTINUOUS);
        } else {
            t.intervalMs = t.timer->GetInterval();
        }
        return;
    }
}

void MainFrame::OnBackgroundRefreshTimer(wxTimerEvent&) {
    if (closing.load() || !frameActive || !IsShown() || IsIconized() || backgroundCheckBusy) return;
    backgroundCheckBusy = true;
    std::weak_ptr<int32_t> token = lifetimeToken;
    MainFrame* self = this;
    apiClient.CheckServerHealth([self, token](bool, const std::string&) {
        QueueToFrame(self, token, [self] { self->backgroundCheckBusy = false; });
    });
}

void MainFrame::OnPeriodicTimer(wxTimerEvent&) {
    if (closing.load() || !frameActive || !IsShown() || IsIconized()) return;
    try {
        StartFullQuotesDownload();
    } catch (...) {
        // The next tick tries again.
    }
}

void MainFrame::OnFrameClose(wxCloseEvent& event) {
    if (exitPending) {
        if (event.CanVeto()) {
            event.Veto();
        } else {
            event.Skip();
        }
        return;
    }
    bool wasClosing = closing.exchange(true);
    alertTimer.Stop();
    broadcastTimer.Stop();
    watchRefreshTimer.Stop();
    backgroundCheckTimer.Stop();
    searchTimer.Stop();
    periodicTimer.Stop();
    apiClient.SetStatusListener(nullptr);
    if (wasClosing) {
        event.Skip();
        return;
    }
    // A new start may become the running instance while this one still plays its closing cue.
    if (auto* app = dynamic_cast<KelvaneApp*>(wxTheApp)) app->ReleaseInstanceLock();
    exitPending = true;
    CloseChildWindows();
    RemoveTrayIcon();
    Hide();
    PlaySoundCue("close_ap");
    exitTimer.StartOnce(2000);
    if (event.CanVeto()) {
        event.Veto();
    } else {
        event.Skip();
    }
}

void MainFrame::CloseChildWindows() {
    std::vector<wxTopLevelWindow*> children;
    for (wxWindow* window : wxTopLevelWindows) {
        if (window != this && window->GetParent() == this) children.push_back(static_cast<wxTopLevelWindow*>(window));
    }
    for (wxTopLevelWindow* window : children) {
        if (window == autoBroadcastDialog) autoBroadcastDialog = nullptr;
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal()) {
            // The code that showed it destroys it when its ShowModal returns.
            dialog->EndModal(wxID_CANCEL);
            continue;
        }
        if (!window->IsBeingDeleted()) window->Destroy();
    }
}

void MainFrame::OnExitTimer(wxTimerEvent&) {
    exitPending = false;
    if (!IsBeingDeleted()) Destroy();
}
