/*
 * Keeps the main window's status text and pushes it to a label and to the accessibility layer. The
 * same text is dropped if it comes back within the repeat window, and each text gets a failure
 * prefix while the server is reported offline. Modal boxes never nest: a second request while one
 * is open becomes a status message. Time, the modal box and the GUI queue are function objects
 * that tests can replace. The last text and time, the server flags and messageBoxOpen_ form the
 * state the methods share.
 */
#include "speech/status_line.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <chrono>

#include "speech/accessible.h"

int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool IsRepeatedStatus(const wxString& lastText, int64_t lastTimeNs, const wxString& text, int64_t nowNs) {
    // The same text at 1.0 s and 2.1 s has a gap of 1.1e9 ns, below 1.2e9, so the second is
    // dropped; at 2.3 s it shows again. A last time of 0 means nothing was shown yet. A clock that
    // goes backwards gives a negative gap, which also drops the text.
    return !lastText.empty() && lastText == text && lastTimeNs != 0 && nowNs - lastTimeNs < kStatusRepeatWindowNs;
}

wxString ComposeStatusDisplayText(const wxString& text, bool serverOnline, const std::string& serverStatusTextUtf8) {
    if (serverOnline) return text;
    // Offline with status text "timeout" and text "Saved" gives the prefix, then " timeout |
    // Saved".
    wxString out = wxString::FromUTF8(kServerFailurePrefix);
    if (!serverStatusTextUtf8.empty()) out += " " + wxString::FromUTF8(serverStatusTextUtf8);
    out += " | ";
    out += text;
    return out;
}

void ShowModalInformationBox(wxWindow* parent, const wxString& caption, const wxString& text) {
    wxMessageDialog dialog(parent, text, caption, wxOK | wxICON_INFORMATION);
    dialog.SetOKLabel(wxString::FromUTF8("确认"));
    dialog.ShowModal();
}

StatusLine::StatusLine() : clock_(SteadyNowNs), modalBox_(ShowModalInformationBox) {}

void StatusLine::SetWindows(wxWindow* frame, wxWindow* statusLabel, wxWindow* searchHintLabel, wxWindow* navList) {
    frame_ = frame;
    statusLabel_ = statusLabel;
    searchHintLabel_ = searchHintLabel;
    navList_ = navList;
}

void StatusLine::SetClock(ClockFn clock) { clock_ = std::move(clock); }
void StatusLine::SetModalBox(ModalBoxFn modal) { modalBox_ = std::move(modal); }
void StatusLine::SetGuiQueue(GuiQueueFn queue) { guiQueue_ = std::move(queue); }

void StatusLine::ShowStatusMessage(const wxString& text) {
    const int64_t now = clock_();
    // The time is stored only for texts that are shown. Calls at 0, 1.0 and 2.0 s therefore show
    // the first and third, since the window counts from the last shown call.
    if (IsRepeatedStatus(lastStatusText_, lastStatusTime_, text, now)) return;
    lastStatusText_ = text;
    lastStatusTime_ = now;
    statusDisplayText_ = ComposeStatusDisplayText(text, serverOnline_, serverStatusText_);
    // The texts are stored even when neither label exists.
    wxWindow* target = statusLabel_ ? statusLabel_ : searchHintLabel_;
    if (!target) return;
    target->SetLabel(statusDisplayText_);
    // A label that changes away from the focus is not read by itself on this platform.
    AnnounceLiveText(target, statusDisplayText_);
}

void StatusLine::SetAccessibleStatusText(const wxString& text) {
    if (!searchHintLabel_) return;
    searchHintLabel_->SetLabel(text);
    // Both a name change and a value change are sent, and the text is also announced as live text.
    NotifyAccessibleEvent(kAccEventNameChange, searchHintLabel_, kAccObjIdClient, 0);
    NotifyAccessibleEvent(kAccEventValueChange, searchHintLabel_, kAccObjIdClient, 0);
    AnnounceLiveText(searchHintLabel_, text);
}

void StatusLine::ShowMessageBox(const wxString& caption, const wxString& text) {
    // A second box requested while one is open, for example from inside its own loop, becomes a
    // status message.
    if (messageBoxOpen_) {
        ShowStatusMessage(caption + ": " + text);
        return;
    }
    // A weak reference, so a focused window destroyed while the box is open reads as null
    // afterwards.
    wxWeakRef<wxWindow> focused(wxWindow::FindFocus());
    messageBoxOpen_ = true;
    const std::weak_ptr<int> alive = alive_;
    // A copy: the box function must outlive its own call even when this object does not.
    const ModalBoxFn modal = modalBox_;
    bool shown = true;
    try {
        modal(frame_, caption, text);
    } catch (...) {
        // A box that throws counts as not shown, and its text goes to the status line below.
        shown = false;
    }
    // The frame, and this object with it, can be destroyed while the box's loop runs.
    if (alive.expired()) return;
    messageBoxOpen_ = false;
    // The flag is cleared first, so this status message is not treated as coming from inside an
    // open box.
    if (!shown) ShowStatusMessage(caption + ": " + text);

    // The focus goes back once the box has really gone, unless its windows are gone by then.
    wxWeakRef<wxWindow> nav(navList_);
    auto restore = [focused, nav]() {
        auto usable = [](wxWindow* w) { return w && w->IsShownOnScreen() && w->IsEnabled(); };
        if (usable(focused.get())) {
            focused->SetFocus();
        } else if (usable(nav.get())) {
            nav->SetFocus();
        }
    };
    // The focus is restored later rather than now. The queue of the owning frame is preferred,
    // then the frame window, then the application; with none of them the focus is left as it is.
    if (guiQueue_)
        guiQueue_(restore);
    else if (frame_)
        frame_->CallAfter(restore);
    else if (wxTheApp)
        wxTheApp->CallAfter(restore);
}

void StatusLine::OnServerStatusChanged(bool online, const std::string& textUtf8) {
    const bool wasOnline = serverOnline_;
    serverOnline_ = online;
    serverStatusText_ = textUtf8;
    if (wasOnline != online) {
        ShowStatusMessage(wxString::FromUTF8(online ? "服务器连接已恢复" : "服务器连接异常，已自动重试"));
        return;
    }
    // Still offline, but the shown line lacks the prefix, for example because it was shown while
    // online. It is shown again so that it gains the prefix and the current failure text.
    if (!online && !statusDisplayText_.Contains(wxString::FromUTF8(kServerFailurePrefix)))
        ShowStatusMessage(statusDisplayText_);
}
