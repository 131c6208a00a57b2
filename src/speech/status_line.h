#pragma once
// The main window's status line, the spoken line of the search area, the message box and the GUI
// side of the server status. The frame owns one StatusLine and forwards its ShowStatusMessage,
// SetAccessibleStatusText, ShowMessageBox and OnServerStatusChanged to it. GUI thread only.
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class wxWindow;

inline constexpr int64_t kStatusRepeatWindowNs = 1'200'000'000;
inline constexpr const char* kServerFailurePrefix = "[服务器异常]";

// Steady-clock time in nanoseconds.
int64_t SteadyNowNs();

// True when text repeats the last shown text within the repeat window (negative gaps included).
bool IsRepeatedStatus(const wxString& lastText, int64_t lastTimeNs, const wxString& text, int64_t nowNs);

// The text as the status line shows it: prefixed with the failure prefix, the failure text and
// " | " while the server is unreachable.
wxString ComposeStatusDisplayText(const wxString& text, bool serverOnline,
                                  const std::string& serverStatusTextUtf8);

class StatusLine {
public:
    using ClockFn = std::function<int64_t()>;
    // Shows one modal information box and returns when it is closed; may throw when it cannot be shown.
    using ModalBoxFn = std::function<void(wxWindow* parent, const wxString& caption, const wxString& text)>;
    // Hands a call to the GUI thread for later. The owning frame passes its own queue, which drops the
    // call once the frame is gone or closing; without one the call is queued on the frame window.
    using GuiQueueFn = std::function<void(std::function<void()>)>;

    StatusLine();

    // The windows it writes to; any may be null. The pointers must be cleared (or the StatusLine
    // destroyed) before the windows go; the frame owns both, so that holds.
    void SetWindows(wxWindow* frame, wxWindow* statusLabel, wxWindow* searchHintLabel, wxWindow* navList);
    void SetClock(ClockFn clock);        // tests
    void SetModalBox(ModalBoxFn modal);  // tests; the default shows a wxMessageDialog
    void SetGuiQueue(GuiQueueFn queue);

    void ShowStatusMessage(const wxString& text);
    void SetAccessibleStatusText(const wxString& text);
    void ShowMessageBox(const wxString& caption, const wxString& text);
    // The frame calls this from its queued server-status call after checking its lifetime token and
    // closing flag.
    void OnServerStatusChanged(bool online, const std::string& textUtf8);

    const wxString& lastStatusText() const { return lastStatusText_; }
    int64_t lastStatusTime() const { return lastStatusTime_; }
    const wxString& statusDisplayText() const { return statusDisplayText_; }
    bool serverOnline() const { return serverOnline_; }
    const std::string& serverStatusText() const { return serverStatusText_; }
    bool messageBoxOpen() const { return messageBoxOpen_; }

private:
    wxString lastStatusText_;
    int64_t lastStatusTime_ = 0;
    wxString statusDisplayText_;
    bool serverOnline_ = true;
    std::string serverStatusText_;
    bool messageBoxOpen_ = false;

    wxWindow* frame_ = nullptr;
    wxWindow* statusLabel_ = nullptr;
    wxWindow* searchHintLabel_ = nullptr;
    wxWindow* navList_ = nullptr;
    ClockFn clock_;
    ModalBoxFn modalBox_;
    GuiQueueFn guiQueue_;
    // Expires with this object: the owner may be destroyed while a modal box runs its own loop.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The default box: wxMessageDialog with OK labelled "确认" and an information icon.
void ShowModalInformationBox(wxWindow* parent, const wxString& caption, const wxString& text);
