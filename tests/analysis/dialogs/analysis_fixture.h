#pragma once
// A real main frame against the stand-in service, with helpers to drive the analysis dialogs while
// their modal loops run: a script of steps that each wait for a condition, then act.
#include <gtk/gtk.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/dataview.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "app/frame_fixture.h"
#include "gui_support/accessibility_check.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"
#include "standin/standin_server.h"
#include "support/loopback_server.h"
#include "watchlist/watch_list_control.h"
#include "app/watch_rows_fixture.h"

inline std::string Utf8(const wxString& text) { return text.utf8_string(); }

// The shown dialog with this title, or nullptr.
inline wxDialog* FindDialog(const char* title) {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsShown() && dialog->IsModal() && dialog->GetTitle() == U(title)) return dialog;
    }
    return nullptr;
}

template <class T>
std::vector<T*> ChildrenOf(wxWindow* parent) {
    std::vector<T*> found;
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
        for (T* inner : ChildrenOf<T>(child)) found.push_back(inner);
    }
    return found;
}

template <class T>
T* ChildNamed(wxWindow* parent, const char* name) {
    for (T* child : ChildrenOf<T>(parent)) {
        if (child->GetName() == U(name)) return child;
    }
    return nullptr;
}

inline wxButton* ButtonLabelled(wxWindow* parent, const char* label) {
    for (wxButton* button : ChildrenOf<wxButton>(parent)) {
        wxString text = button->GetLabel();
        text.Replace("&", "");
        if (text.StartsWith(U(label))) return button;
    }
    return nullptr;
}

inline void Click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

inline void Choose(wxChoice* choice, int index) {
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->ProcessWindowEvent(event);
}

inline void PressKey(wxWindow* target, int key) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetEventObject(target);
    target->ProcessWindowEvent(event);
}

// key: value of every row of a two-column list.
inline std::vector<std::pair<std::string, std::string>> RowsOf(wxDataViewListCtrl* list) {
    std::vector<std::pair<std::string, std::string>> rows;
    if (!list) return rows;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        rows.emplace_back(Utf8(list->GetTextValue(i, 0)), Utf8(list->GetTextValue(i, 1)));
    }
    return rows;
}

inline std::string ValueOf(wxDataViewListCtrl* list, const char* key) {
    for (const auto& [k, v] : RowsOf(list)) {
        if (k == key) return v;
    }
    return "<missing>";
}

inline bool HasKey(wxDataViewListCtrl* list, const char* key) { return ValueOf(list, key) != "<missing>"; }

// A PNG of the dialog under build/artifacts.
inline bool SaveScreenshot(wxWindow* window, const std::string& name) {
    GdkWindow* gdk = gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle()));
    if (!gdk) return false;
    // Rows that have just arrived are painted first (without running other events).
    window->Refresh();
    window->Update();
    gdk_display_sync(gdk_window_get_display(gdk));
    return SaveWindowPicture(window, name + ".png");
}

// Steps run one after another from a timer, also inside modal loops: each waits until its condition
// holds, then acts. When a step does not become ready in time, the script records the failure and ends
// every shown modal dialog so that the test goes on.
class ModalScript : public wxTimer {
public:
    struct Step {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit ModalScript(std::vector<Step> steps, int stepTimeoutMs = 8000)
        : steps_(std::move(steps)), timeout_(stepTimeoutMs) {
        stepStart_ = std::chrono::steady_clock::now();
        Start(20);
    }
    ~ModalScript() override { Stop(); }
    void Notify() override {
        if (next_ >= steps_.size()) {
            Stop();
            return;
        }
        Step& step = steps_[next_];
        if (step.ready()) {
            ++next_;
            stepStart_ = std::chrono::steady_clock::now();
            step.act();
            return;
        }
        if (std::chrono::steady_clock::now() - stepStart_ > std::chrono::milliseconds(timeout_)) {
            failure_ = "step '" + step.what + "' never became ready";
            next_ = steps_.size();
            Stop();
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<wxDialog*>(window);
                if (dialog && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
            }
        }
    }
    bool Finished() const { return next_ >= steps_.size() && failure_.empty(); }
    const std::string& failure() const { return failure_; }

private:
    std::vector<Step> steps_;
    int timeout_;
    size_t next_ = 0;
    std::chrono::steady_clock::time_point stepStart_;
    std::string failure_;
};

inline StockItem MakeStock(const char* name, const char* code, const char* market) {
    StockItem stock;
    stock.name = name;
    stock.code = code;
    stock.market = market;
    return stock;
}

class AnalysisTest : public FrameTest {
protected:
    AnalysisTest() : standin(StandinServer::Options{}), trust(standin.caFile()) {
        for (const std::string& family : standin.Families()) config.Set(family, standin.Base(family));
        config.Set("ca_file", standin.caFile());
    }

    // One watch row, selected, as the indicator views take their stock from.
    void SelectWatchStock(const StockItem& stock) {
        ShowWatchRowsForTest(*frame, {stock});
    }

    StandinServer standin;
    ScopedTrustedCa trust;
    ScopedConfig config;
};
