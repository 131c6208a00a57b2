// Price alerts: the 2-second check, firing once (hit line, saved state, sound, popup), the add dialog,
// the manager and the alert list view of the main list.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/sound_cues.h"
#include "speech/utf8_text.h"
#include "watchlist/watch_list_control.h"

namespace {

// The manager's rows: the alerts, then the hit record; rowTask maps a row to its alert (-1 for none).
void FillAlertManagerList(wxListBox* list, std::vector<int32_t>& rowTask, const std::vector<AlertTask>& alerts,
                          const std::vector<std::string>& hits) {
    // rowTask is rebuilt alongside the rows, so list row i maps to rowTask[i].
    list->Clear();
    rowTask.clear();
    for (size_t i = 0; i < alerts.size(); ++i) {
        list->Append(Utf8ToWx(watch::AlertManagerRow(alerts[i])));
        // Each alert row stores its index in alerts. That index holds only until alerts changes,
        // so every handler that changes alerts refills the list right after.
        rowTask.push_back(static_cast<int32_t>(i));
    }
    if (!hits.empty()) {
        list->Append(U("---- 达标记录 ----"));
        // The separator and every hit line map to -1, so the remove handler ignores them.
        rowTask.push_back(-1);
        for (const std::string& hit : hits) {
            list->Append(Utf8ToWx(hit));
            rowTask.push_back(-1);
        }
    }
    if (list->GetCount() > 0) list->SetSelection(0);
}

}  // namespace

void MainFrame::OnAlertTimer(wxTimerEvent&) {
    // No quotes are fetched while closing, inactive, hidden or minimised, or when there are no
    // alerts.
    if (closing.load() || !frameActive || !IsShown() || IsIconized() || alerts.empty()) return;
    MainFrame* self = this;
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    for (const AlertTask& task : alerts) {
        // The id, target and direction are copied into the callback instead of a reference to the
        // task. The task may be erased, or the vector reallocated, before the answer arrives.
        const int32_t id = task.id;
        const double target = task.target;
        const bool up = task.is_up;
        apiClient.FetchRealtimeQuote(task.stock, [self, token, id, target, up](const QuoteData& quote,
                                                                              const std::string& error) {
            QueueToFrame(self, token, [self, id, target, up, quote, error] {
                self->HandleAlertQuote(id, target, up, quote, error);
            });
        });
    }
}

void MainFrame::HandleAlertQuote(int32_t alertId, double target, bool up, const QuoteData& quote,
                                 const std::string& error) {
    if (closing.load()) return;
    // The alert is found again by id, since it may have been deleted, already fired, or shifted by
    // an erase since the request.
    auto task = std::find_if(alerts.begin(), alerts.end(), [alertId](const AlertTask& t) { return t.id == alertId; });
    if (task == alerts.end()) return;
    // A failed request, a quote with status 0 or an already-triggered task produces nothing.
    if (!error.empty() || quote.status == 0 || task->triggered) return;
    if (!watch::AlertConditionHolds(up, quote.p, target)) return;

    // Copied before the erase, which invalidates task.
    const StockItem stock = task->stock;
    alertHits.push_back(watch::AlertHitLine(stock, quote.p));
    // Erasing the alert makes it fire once: later answers for the same id stop at the lookup
    // above. The hit line is saved together with the removal.
    alerts.erase(task);
    SaveAlertState();

    const wxString sound = U(watch::AlertSoundFile(up));
    AppSoundCues().PlaySoundFile(sound);
    std::weak_ptr<int32_t> token = lifetimeToken;
    MainFrame* self = this;
    // A one-shot heap timer plays the sound a second time after 50 ms. It deletes itself through
    // CallAfter rather than inside its own handler, and skips the sound once the token has expired
    // or closing is set.
    wxTimer* again = new wxTimer();
    again->Bind(wxEVT_TIMER, [again, self, token, sound](wxTimerEvent&) {
        wxTheApp->CallAfter([again] { delete again; });
        if (token.expired() || self->closing.load()) return;
        AppSoundCues().PlaySoundFile(sound);
    });
    again->StartOnce(50);

    // The popup comes last, after the state is saved, because ShowModal blocks until it is
    // dismissed.
    ShowAlertTriggeredDialog(U("预警提醒"), Utf8ToWx(watch::AlertTriggeredText(stock, up, target, quote.p)));
}

void MainFrame::ShowAlertTriggeredDialog(const wxString& title, const wxString& text) {
    // While one popup is open, later hits go to the status line instead of stacking modal dialogs.
    if (alertPopupOpen) {
        ShowStatusMessage(title + ": " + text);
        return;
    }
    // wxWeakRef becomes null if that window is destroyed while the dialog is open.
    wxWeakRef<wxWindow> previous = wxWindow::FindFocus();
    alertPopupOpen = true;
    std::weak_ptr<int32_t> token = lifetimeToken;
    try {
        wxDialog dialog(this, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* content = new wxTextCtrl(&dialog, wxID_ANY, text, wxDefaultPosition, wxSize(560, 240),
                                       wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
        content->SetName(U("预警提示内容"));
        sizer->Add(content, 1, wxEXPAND | wxALL, 8);
        auto* buttons = new wxStdDialogButtonSizer();
        buttons->AddButton(new wxButton(&dialog, wxID_OK, U("确定")));
        buttons->Realize();
        sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
        dialog.SetSizerAndFit(sizer);
        dialog.SetMinSize(wxSize(600, 360));
        content->SetInsertionPoint(0);
        content->SetFocus();
        BindDialogCloseKeys(&dialog, wxID_OK);
        dialog.ShowModal();
    } catch (...) {
        // If the frame's lifetime ended during the dialog, no frame member is touched afterwards.
        if (token.expired()) return;
        ShowStatusMessage(title + ": " + text);
    }
    if (token.expired()) return;
    alertPopupOpen = false;
    // Queued so it runs after the dialog is gone. Focus returns to the window that had it, or else
    // to the navigation list, provided each is shown and enabled.
    QueueOnGui([this, previous] {
        if (previous && previous->IsShownOnScreen() && previous->IsEnabled()) {
            previous->SetFocus();
        } else if (navList && navList->IsShownOnScreen() && navList->IsEnabled()) {
            navList->SetFocus();
        }
    });
}

void MainFrame::ShowAddAlertDialog(const StockItem& stock) {
    wxDialog dialog(this, wxID_ANY, U("添加预警"), wxDefaultPosition, wxSize(360, 200));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, U("预警价格")), 0, wxLEFT | wxTOP, 8);
    auto* price = new wxTextCtrl(&dialog, wxID_ANY, wxString());
    price->SetName(U("预警价格"));
    sizer->Add(price, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, U("方向(上涨/下跌)")), 0, wxLEFT | wxTOP, 8);
    wxString directions[] = {U("上涨"), U("下跌")};
    auto* direction = new wxChoice(&dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, directions);
    direction->SetName(U("方向"));
    direction->SetSelection(0);
    sizer->Add(direction, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer(1);
    auto* confirm = new wxButton(&dialog, wxID_OK, U("确认"));
    // Enter in the price field confirms, as a click does.
    confirm->SetDefault();
    row->Add(confirm, 0, wxALL, 4);
    row->Add(new wxButton(&dialog, wxID_CANCEL, U("取消")), 0, wxALL, 4);
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    dialog.SetSizerAndFit(sizer);
    price->SetFocus();
    BindDialogCloseKeys(&dialog, wxID_CANCEL);
    std::weak_ptr<int32_t> token = lifetimeToken;
    const int result = dialog.ShowModal();
    // Checked after ShowModal because the frame may be closing, or its lifetime may have ended,
    // while the dialog was running.
    if (token.expired() || closing.load() || result != wxID_OK) return;

    // Only a whole, finite number above 0 is a price: "12abc", "inf" or "nan" set no alert.
    double target = 0;
    if (!watch::ParseAlertPrice(price->GetValue().utf8_string(), &target)) {
        ShowStatusMessage(U("预警价格无效"));
        return;
    }
    AlertTask task;
    // nextAlertId only increases here, so ids handed out by this dialog are distinct, which
    // HandleAlertQuote relies on when it matches by id.
    task.id = nextAlertId++;
    task.stock = stock;
    task.target = target;
    // Choice 0 is "上涨"; any other selection makes a falling alert.
    task.is_up = direction->GetSelection() == 0;
    alerts.push_back(task);
    SaveAlertState();
    ShowStatusMessage(Utf8ToWx(watch::AlertAddedText(stock, task.is_up, target)));
}

void MainFrame::ShowAlertManagerDialog() {
    wxDialog dialog(this, wxID_ANY, U("预警管理"), wxDefaultPosition, wxSize(520, 420));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* list = new wxListBox(&dialog, wxID_ANY);
    list->SetName(U("预警列表"));
    // Fitting the dialog keeps room for the rows.
    list->SetMinSize(dialog.FromDIP(wxSize(480, 280)));
    sizer->Add(list, 1, wxEXPAND | wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* remove = new wxButton(&dialog, wxID_ANY, U("删除选中预警"));
    auto* clearAll = new wxButton(&dialog, wxID_ANY, U("清空全部预警"));
    auto* clearHits = new wxButton(&dialog, wxID_ANY, U("清空达标记录"));
    auto* back = new wxButton(&dialog, wxID_OK, U("返回"));
    row->Add(remove, 0, wxALL, 4);
    row->Add(clearAll, 0, wxALL, 4);
    row->Add(clearHits, 0, wxALL, 4);
    row->AddStretchSpacer(1);
    row->Add(back, 0, wxALL, 4);
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    dialog.SetSizerAndFit(sizer);

    // Shared by the three button handlers, so each refill is seen by the next remove.
    auto rowTask = std::make_shared<std::vector<int32_t>>();
    FillAlertManagerList(list, *rowTask, alerts, alertHits);
    remove->Bind(wxEVT_BUTTON, [this, list, rowTask](wxCommandEvent&) {
        const int s = list->GetSelection();
        // No selection, or a row beyond the map, leaves everything as it is.
        if (s == wxNOT_FOUND || static_cast<size_t>(s) >= rowTask->size()) return;
        const int32_t task = (*rowTask)[static_cast<size_t>(s)];
        // Separator and hit rows (-1) and indices past alerts remove nothing.
        if (task < 0 || static_cast<size_t>(task) >= alerts.size()) return;
        alerts.erase(alerts.begin() + task);
        SaveAlertState();
        FillAlertManagerList(list, *rowTask, alerts, alertHits);
    });
    clearAll->Bind(wxEVT_BUTTON, [this, list, rowTask](wxCommandEvent&) {
        // Clears the hit records as well as the alerts.
        ClearAllAlerts();
        FillAlertManagerList(list, *rowTask, alerts, alertHits);
    });
    clearHits->Bind(wxEVT_BUTTON, [this, list, rowTask](wxCommandEvent&) {
        alertHits.clear();
        SaveAlertState();
        FillAlertManagerList(list, *rowTask, alerts, alertHits);
    });
    back->Bind(wxEVT_BUTTON, [&dialog](wxCommandEvent&) { dialog.EndModal(wxID_OK); });
    BindDialogCloseKeys(&dialog, wxID_OK);
    dialog.ShowModal();
}

void MainFrame::ClearAllAlerts() {
    alerts.clear();
    alertHits.clear();
    SaveAlertState();
}

// The alerts as rows of the content list (list mode 6).
void MainFrame::ShowAlertListView() {
    // Without a watch list, the list mode is not switched.
    if (!watchList) return;
    listMode = kListModeAlerts;
    nav.stockRows.clear();
    UpdateListHeaderLabel();
    SaveAndClearNavList();
    // Rows go to the navigation list while the overlay is shown, otherwise to the watch list.
    WatchListControl* target = overlayActive && navList ? navList : watchList;
    for (const AlertTask& task : alerts) {
        target->AppendTextRow(task.stock.name + " " + task.stock.code + (task.is_up ? " 上涨预警 " : " 下跌预警 ") +
                              watch::FormatPrice(task.target));
    }
    // With no alerts the list stays empty and focus is not moved.
    if (target->GetRowCount() > 0) {
        target->SetSelection(0);
        target->SetFocus();
    }
}
