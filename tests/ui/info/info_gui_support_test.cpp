// Helpers of the information views' GUI tests (the name ends in _test so that the test glob builds it).
#include "info_gui_support.h"

#include "app/gui_support.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include <wx/app.h>
#include <wx/textctrl.h>

#include "speech/accessible_naming.h"

namespace info_test {

namespace {

// Implements the helpers declared in info_gui_support.h on wxWidgets. RunSteps hands the steps to
// a self-deleting timer that polls each step's ready check every 20 ms and posts its act through
// CallAfter, so acts run from the event queue and the timer keeps ticking inside any modal loop an
// act opens. Lookups scan wxTopLevelWindows and walk child windows recursively. Key and button
// helpers build events and send them straight to the target's handlers instead of going through
// real input. Screenshots and accessible-name checks defer to app and speech helpers.
class StepDriver : public wxTimer {
public:
    StepDriver(std::vector<Step> steps, int timeoutMs) : steps(std::move(steps)), timeoutMs(timeoutMs) {
        stepStart = std::chrono::steady_clock::now();
        Start(20);
    }
    void Notify() override {
        // An act may open a modal dialog: it runs from the event queue, so that this timer keeps ticking
        // inside the dialog's loop.
        if (acting) return;
        if (next >= steps.size()) {
            Finish();
            return;
        }
        Step& step = steps[next];
        if (step.ready && !step.ready()) {
            // The limit is measured from when the previous act was posted (or from construction
            // for the first step), not from the start of the whole run.
            if (std::chrono::steady_clock::now() - stepStart > std::chrono::milliseconds(timeoutMs)) {
                ADD_FAILURE() << "step not ready in time: " << step.name;
                Finish();
                // Ending the modal loops lets any blocked ShowModal call return, so the test can
                // wind down after the failure.
                EndAllModalDialogs();
            }
            return;
        }
        // The index is advanced and acting set before posting, so later ticks neither rerun this
        // step nor judge the next one until the posted act has started.
        ++next;
        stepStart = std::chrono::steady_clock::now();
        acting = true;
        wxTheApp->CallAfter([this, act = step.act] {
            // acting is cleared before the act runs, because the act may block in ShowModal and
            // the timer has to resume inside that loop.
            acting = false;
            if (act) act();
        });
    }

private:
    void Finish() {
        Stop();
        // Deletion is deferred so the object is not destroyed while its own Notify is still on the
        // stack.
        wxTheApp->CallAfter([this] { delete this; });
    }
    std::vector<Step> steps;
    size_t next = 0;
    bool acting = false;
    int timeoutMs;
    std::chrono::steady_clock::time_point stepStart;
};

}  // namespace

// The driver owns itself and this returns at once; the steps only advance while an event loop is
// running.
void RunSteps(std::vector<Step> steps, int timeoutMs) { new StepDriver(std::move(steps), timeoutMs); }

wxDialog* ShownDialog(const std::string& title) {
    wxDialog* found = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        // The loop keeps overwriting found, so the last match in wxTopLevelWindows order wins.
        if (dialog && dialog->IsShown() && dialog->GetTitle().utf8_string() == title) found = dialog;
    }
    return found;
}

void EndAllModalDialogs() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    }
}

wxButton* FindButton(wxWindow* dialog, const std::string& label) {
    // The dialogs add an access key to each button label: "上一页(&A)".
    return FindChild<wxButton>(dialog, [&label](wxButton* b) {
        std::string shown = b->GetLabel().utf8_string();
        // rfind at position 0 is a prefix test: "上一页" matches "上一页(&A)" but not "上一页X".
        return shown == label || shown.rfind(label + "(", 0) == 0;
    });
}

std::vector<std::string> Rows(const wxListBox* list) {
    std::vector<std::string> rows;
    if (!list) return rows;
    for (unsigned i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetString(i).utf8_string());
    return rows;
}

std::vector<std::string> Rows(const wxListCtrl* list) {
    std::vector<std::string> rows;
    if (!list) return rows;
    for (long i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(i).utf8_string());
    return rows;
}

std::vector<std::string> DialogRows(const std::string& title) {
    wxDialog* dialog = ShownDialog(title);
    if (!dialog) return {};
    // A list box is preferred; with neither control, Rows gets null and returns no rows.
    if (auto* list = FindChild<wxListBox>(dialog)) return Rows(list);
    return Rows(FindChild<wxListCtrl>(dialog));
}

bool Loaded(const std::string& title) {
    auto rows = DialogRows(title);
    // An empty list counts as not loaded, as does a list whose first row is still the loading
    // text.
    return !rows.empty() && rows[0] != "加载中...";
}

void PressKey(wxWindow* target, int keyCode, wxEventType type) {
    if (!target) return;
    wxKeyEvent event(type);
    event.m_keyCode = keyCode;
    event.SetEventObject(target);
    // Handled synchronously by the target's handler; the default type is a char hook event.
    target->GetEventHandler()->ProcessEvent(event);
}

void Click(wxButton* button) {
    if (!button) return;
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

void SelectRow(wxListBox* list, int row) {
    // A programmatic selection; in wxWidgets SetSelection sends no selection event.
    if (list) list->SetSelection(row);
}

std::vector<std::string> UnnamedControls(wxWindow* dialog) {
    std::vector<std::string> problems;
    std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            // Hidden or unfocusable controls are not reported, but walk still descends into them
            // below.
            if (child->IsShown() && child->AcceptsFocus()) {
                wxString name = child->GetName();
                auto* button = dynamic_cast<wxButton*>(child);
                // A button counts as named when its label is not empty, even without a custom
                // window name.
                bool named = HasCustomWindowName(child) || (button && !button->GetLabel().empty());
                if (!named) problems.push_back(wxString(child->GetClassInfo()->GetClassName()).utf8_string() + " '" +
                                               name.utf8_string() + "'");
            }
            walk(child);
        }
    };
    walk(dialog);
    return problems;
}

bool SaveScreenshot(wxWindow* window, const std::string& name) { return SaveWindowPicture(window, name + ".png"); }

}  // namespace info_test
