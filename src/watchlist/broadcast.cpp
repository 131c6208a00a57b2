// The auto-broadcast: a queue of stocks whose quotes are spoken one per tick, in interval mode or when
// their price changed, and its modeless dialog "自动播报".
#include <ctime>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/utf8_text.h"
#include "ui/navigation/quote_phrasing.h"

// An empty code is ignored. A code already queued only gets a status message. A new code gets a
// task holding the stock, with its two following values zero, and is appended to broadcastOrder,
// which keeps the order of adding that the lookup by code in broadcastTasks does not. The closing
// check comes after the message box, so nothing restarts once shutdown has begun while the box was
// up. For a new or a duplicate stock, a broadcast marked running whose timer is stopped is started
// again.
void MainFrame::AddToBroadcastQueue(const StockItem& stock) {
    if (stock.code.empty()) return;
    if (broadcastTasks.count(stock.code)) {
        ShowStatusMessage(U("播报队列已存在"));
    } else {
        broadcastTasks[stock.code] = BroadcastTask{stock, 0, 0};
        broadcastOrder.push_back(stock.code);
        SaveAutoBroadcastState();
        ShowStatusMessage(U("已加入播报队列"));
        ShowMessageBox(U("加入播报队列"), Utf8ToWx(watch::StockLabel(stock) + " 添加成功，请确认"));
        if (closing.load()) return;
    }
    if (broadcastRunning && !broadcastTimer.IsRunning()) StartAutoBroadcast();
}

void MainFrame::ShowAutoBroadcastDialog() {
    // The dialog is built once and afterwards only hidden. While it exists this returns at once
    // and leaves showing it to the callers.
    if (autoBroadcastDialog) return;
    auto* dialog = new wxDialog(this, wxID_ANY, U("自动播报"), wxDefaultPosition, wxSize(520, 420));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(dialog, wxID_ANY, U("播报方式")), 0, wxLEFT | wxTOP, 8);
    wxString modes[] = {U("按间隔时间"), U("按价格变化")};
    // Choice index 0 is interval mode and 1 is price-change mode, the same values broadcastMode
    // holds.
    broadcastModeChoice = new wxChoice(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, modes);
    broadcastModeChoice->SetName(U("播报方式"));
    sizer->Add(broadcastModeChoice, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(new wxStaticText(dialog, wxID_ANY, U("间隔秒数")), 0, wxLEFT | wxTOP, 8);
    broadcastIntervalText = new wxTextCtrl(dialog, wxID_ANY, wxString::Format("%d", broadcastIntervalSeconds));
    broadcastIntervalText->SetName(U("间隔秒数"));
    sizer->Add(broadcastIntervalText, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(new wxStaticText(dialog, wxID_ANY, U("播报队列")), 0, wxLEFT | wxTOP, 8);
    broadcastQueueList = new wxListBox(dialog, wxID_ANY);
    broadcastQueueList->SetName(U("播报队列"));
    broadcastQueueList->SetMinSize(dialog->FromDIP(wxSize(480, 220)));
    sizer->Add(broadcastQueueList, 1, wxEXPAND | wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The label reflects broadcastRunning at build time; UpdateBroadcastButtonLabel keeps it in
    // step after each start and stop.
    broadcastStartButton = new wxButton(dialog, wxID_ANY, broadcastRunning ? U("停止播报") : U("开始播报"));
    auto* remove = new wxButton(dialog, wxID_ANY, U("移除选中"));
    auto* clear = new wxButton(dialog, wxID_ANY, U("清空队列"));
    auto* close = new wxButton(dialog, wxID_ANY, U("关闭"));
    row->Add(broadcastStartButton, 0, wxALL, 4);
    row->Add(remove, 0, wxALL, 4);
    row->Add(clear, 0, wxALL, 4);
    row->AddStretchSpacer(1);
    row->Add(close, 0, wxALL, 4);
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    dialog->SetSizerAndFit(sizer);
    autoBroadcastDialog = dialog;

    // A new mode is applied and saved at once. A running broadcast is started again, so the timer
    // takes the period BroadcastTimerMs gives for that mode and a tick follows right away.
    broadcastModeChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        ApplyAutoBroadcastSettings();
        if (broadcastRunning) StartAutoBroadcast();
    });
    broadcastStartButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (broadcastRunning) {
            StopAutoBroadcast();
        } else {
            StartAutoBroadcast();
        }
    });
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveSelectedBroadcastItem(); });
    // Both containers are emptied together, so no ordered code is left without a task.
    // StopAutoBroadcast then clears the rotation and saves once more.
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        broadcastTasks.clear();
        broadcastOrder.clear();
        SaveAutoBroadcastState();
        StopAutoBroadcast();
        RefreshBroadcastQueueList();
    });
    // Hiding rather than destroying keeps the dialog and its member pointers for the next open.
    // The interval typed so far is read and saved first.
    auto hide = [this] {
        ApplyAutoBroadcastSettings();
        if (autoBroadcastDialog) autoBroadcastDialog->Hide();
    };
    close->Bind(wxEVT_BUTTON, [hide](wxCommandEvent&) { hide(); });
    // This handler does not skip the event, so closing from the title bar also only hides the
    // dialog.
    dialog->Bind(wxEVT_CLOSE_WINDOW, [hide](wxCloseEvent&) { hide(); });
    // Shift+Q inside the dialog reaches OpenAutoBroadcastDialog, which hides the shown dialog;
    // every other key goes on to normal handling.
    dialog->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (event.ShiftDown() && (key == 'Q' || key == 'q')) {
            OpenAutoBroadcastDialog();
            return;
        }
        event.Skip();
    });
    // Destroy events of the dialog's child controls also arrive here, because the event
    // propagates. Only the dialog's own event clears the pointers, which every other method tests
    // before use.
    dialog->Bind(wxEVT_DESTROY, [this, dialog](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == dialog) {
            autoBroadcastDialog = nullptr;
            broadcastModeChoice = nullptr;
            broadcastIntervalText = nullptr;
            broadcastQueueList = nullptr;
            broadcastStartButton = nullptr;
        }
        event.Skip();
    });
}

// Toggles the dialog: a shown dialog is hidden after its settings are applied, and a hidden one is
// filled from the current state and brought to the front.
void MainFrame::OpenAutoBroadcastDialog() {
    ShowAutoBroadcastDialog();
    if (!autoBroadcastDialog) return;
    if (autoBroadcastDialog->IsShown()) {
        ApplyAutoBroadcastSettings();
        autoBroadcastDialog->Hide();
        return;
    }
    RefreshBroadcastQueueList();
    autoBroadcastDialog->Show();
    autoBroadcastDialog->Raise();
}

// Unlike OpenAutoBroadcastDialog this never hides; a dialog already shown is refreshed and raised
// again.
void MainFrame::OpenBroadcastQueueDialog() {
    ShowAutoBroadcastDialog();
    if (!autoBroadcastDialog) return;
    RefreshBroadcastQueueList();
    autoBroadcastDialog->Show();
    autoBroadcastDialog->Raise();
}

void MainFrame::RefreshBroadcastQueueList() {
    if (!autoBroadcastDialog) return;
    // The controls are set from the members, not the reverse. ChangeValue sets the text without
    // sending a text event.
    if (broadcastModeChoice) broadcastModeChoice->SetSelection(broadcastMode != 0 ? 1 : 0);
    if (broadcastIntervalText) broadcastIntervalText->ChangeValue(wxString::Format("%d", broadcastIntervalSeconds));
    if (broadcastQueueList) {
        broadcastQueueList->Clear();
        // Rows follow broadcastOrder and skip codes without a task. RemoveSelectedBroadcastItem
        // relies on row n being broadcastOrder[n], which holds while each ordered code has its
        // task.
        for (const std::string& code : broadcastOrder) {
            auto task = broadcastTasks.find(code);
            if (task != broadcastTasks.end()) broadcastQueueList->Append(Utf8ToWx(watch::BroadcastRowText(task->second)));
        }
        if (broadcastQueueList->GetCount() > 0) broadcastQueueList->SetSelection(0);
    }
    UpdateBroadcastButtonLabel();
}

void MainFrame::UpdateBroadcastButtonLabel() {
    if (broadcastStartButton) broadcastStartButton->SetLabel(broadcastRunning ? U("停止播报") : U("开始播报"));
}

void MainFrame::ApplyAutoBroadcastSettings() {
    if (!autoBroadcastDialog) return;
    // Any nonzero choice becomes mode 1, so from here broadcastMode is only 0 or 1.
    if (broadcastModeChoice) broadcastMode = broadcastModeChoice->GetSelection() != 0 ? 1 : 0;
    if (broadcastIntervalText) {
        broadcastIntervalSeconds =
            watch::ParseBroadcastInterval(broadcastIntervalText->GetValue().utf8_string(), broadcastIntervalSeconds);
    }
    // State is saved on every apply, even when nothing changed.
    SaveAutoBroadcastState();
}

void MainFrame::RemoveSelectedBroadcastItem() {
    if (!broadcastQueueList) return;
    const int s = broadcastQueueList->GetSelection();
    // No selection, or an index past the end of broadcastOrder, removes nothing.
    if (s == wxNOT_FOUND || static_cast<size_t>(s) >= broadcastOrder.size()) return;
    // The map entry is erased through the code before the vector loses that code.
    broadcastTasks.erase(broadcastOrder[static_cast<size_t>(s)]);
    broadcastOrder.erase(broadcastOrder.begin() + s);
    SaveAutoBroadcastState();
    RefreshBroadcastQueueList();
}

void MainFrame::StartAutoBroadcast() {
    // An empty queue is refused before broadcastRunning is set, so the button keeps its start
    // label.
    if (broadcastTasks.empty()) {
        ShowStatusMessage(U("播报队列为空"));
        return;
    }
    // Settings are read from the dialog first, so the timer period below uses the mode and
    // interval shown there.
    ApplyAutoBroadcastSettings();
    broadcastRunning = true;
    // A fetch left pending by an earlier run no longer blocks ticks; its late reply is still
    // handled by the announcement methods.
    broadcastFetchInFlight = false;
    broadcastTimer.Start(watch::BroadcastTimerMs(broadcastMode, broadcastIntervalSeconds), wxTIMER_CONTINUOUS);
    SaveAutoBroadcastState();
    ShowStatusMessage(U("已开启自动播报"));
    UpdateBroadcastButtonLabel();
    // The first stock is fetched right away instead of one period later. The check covers a stop
    // that happens before the queued call runs.
    QueueOnGui([this] {
        if (!broadcastRunning) return;
        wxTimerEvent tick(broadcastTimer);
        OnBroadcastTimer(tick);
    });
}

void MainFrame::StopAutoBroadcast() {
    broadcastRunning = false;
    broadcastFetchInFlight = false;
    // Emptying the rotation makes the next start build it afresh for the mode then in force.
    broadcastRotation.clear();
    broadcastTimer.Stop();
    SaveAutoBroadcastState();
    ShowStatusMessage(U("已关闭自动播报"));
    UpdateBroadcastButtonLabel();
}

void MainFrame::OnBroadcastTimer(wxTimerEvent&) {
    // While a fetch is in flight, ticks do nothing, so the broadcast has at most one quote request
    // out at a time.
    if (closing.load() || !broadcastRunning || broadcastTasks.empty() || broadcastFetchInFlight) return;
    if (broadcastRotation.empty()) {
        // A rotation is built only when the previous one is used up: interval mode builds it from
        // broadcastOrder and the tasks, change mode from the tasks alone.
        broadcastRotation = broadcastMode == 0 ? watch::BuildIntervalRotation(broadcastOrder, broadcastTasks)
                                               : watch::BuildChangeRotation(broadcastTasks);
    }
    if (broadcastRotation.empty()) return;
    const std::string code = broadcastRotation.front();
    broadcastRotation.pop_front();
    auto task = broadcastTasks.find(code);
    // A code removed from the queue since the rotation was built uses up this tick without a
    // request.
    if (task == broadcastTasks.end()) return;
    broadcastFetchInFlight = true;
    // The stock and code are copied into the request, because the task may be erased before the
    // reply comes.
    const StockItem stock = task->second.stock;
    // The mode is fixed at request time, so a reply goes to the announcer of the mode it was
    // fetched for, even if the mode changed meanwhile.
    const bool changeMode = broadcastMode != 0;
    MainFrame* self = this;
    std::weak_ptr<int32_t> token = lifetimeToken;
    apiClient.FetchRealtimeQuote(stock, [self, token, stock, code, changeMode](const QuoteData& quote,
                                                                            const std::string& error) {
        QueueToFrame(self, token, [self, stock, code, changeMode, quote, error] {
            if (changeMode) {
                self->AnnounceBroadcastPriceChange(stock, code, quote, error);
            } else {
                self->AnnounceBroadcastQuote(stock, code, quote, error);
            }
        });
    });
}

void MainFrame::AnnounceBroadcastQuote(const StockItem& stock, const std::string& code, const QuoteData& quote,
                                       const std::string& error) {
    if (closing.load()) return;
    // The in-flight flag is cleared before any other check, so a reply arriving after a stop or a
    // failure never leaves ticks blocked.
    broadcastFetchInFlight = false;
    if (!broadcastRunning) return;
    // A failed request, or a quote with status 0, gives a status message and no speech.
    if (!error.empty() || quote.status == 0) {
        ShowStatusMessage(Utf8ToWx(stock.name + " 暂无行情"));
        return;
    }
    auto task = broadcastTasks.find(code);
    if (task == broadcastTasks.end()) return;
    // The price is kept so that price-change mode, if chosen later, compares against the last
    // quote heard.
    task->second.last_price = quote.p;
    SpeakText(FormatQuoteSpeech(nav.quoteMode, stock, quote), false);
}

void MainFrame::AnnounceBroadcastPriceChange(const StockItem& stock, const std::string& code,
                                             const QuoteData& quote, const std::string& error) {
    if (closing.load()) return;
    broadcastFetchInFlight = false;
    // In price-change mode, failures stay silent and leave last_price as it was.
    if (!broadcastRunning || !error.empty() || quote.status == 0) return;
    auto task = broadcastTasks.find(code);
    if (task == broadcastTasks.end()) return;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // ShouldAnnouncePriceChange weighs the last price, the last announcement time, the new price,
    // the current time and broadcastMinGapSeconds. Only a yes speaks and stamps last_announced.
    if (watch::ShouldAnnouncePriceChange(task->second.last_price, task->second.last_announced, quote.p, now,
                                         broadcastMinGapSeconds)) {
        task->second.last_announced = now;
        SpeakText(FormatQuoteSpeech(nav.quoteMode, stock, quote), false);
    }
    // The price is updated after every good reply, spoken or not, so each comparison is with the
    // previous quote rather than the previous announcement.
    task->second.last_price = quote.p;
}
