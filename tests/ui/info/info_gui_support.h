#pragma once
// Driving the information views' modal dialogs in tests: steps that run inside whatever modal loop
// is current, finding shown dialogs and their controls, keys and button presses, screenshots.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

namespace info_test {

struct Step {
    std::string name;
    std::function<bool()> ready;  // waited for; empty means at once
    std::function<void()> act;
};

// Runs the steps in turn from a timer, so they also run inside modal loops. A step that is not ready
// within the time limit fails the test and ends every modal dialog.
void RunSteps(std::vector<Step> steps, int timeoutMs = 15000);

// The shown dialog with that title, the last one opened when several match; null when none.
wxDialog* ShownDialog(const std::string& title);
void EndAllModalDialogs();

template <class T>
T* FindChild(wxWindow* parent, const std::function<bool(T*)>& match = {}) {
    if (!parent) return nullptr;
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* typed = dynamic_cast<T*>(child); typed && (!match || match(typed))) return typed;
        if (T* found = FindChild<T>(child, match)) return found;
    }
    return nullptr;
}
wxButton* FindButton(wxWindow* dialog, const std::string& label);

std::vector<std::string> Rows(const wxListBox* list);
std::vector<std::string> Rows(const wxListCtrl* list);
std::vector<std::string> DialogRows(const std::string& title);
// The dialog is shown and its list holds more than the loading row.
bool Loaded(const std::string& title);

void PressKey(wxWindow* target, int keyCode, wxEventType type = wxEVT_CHAR_HOOK);
void Click(wxButton* button);
void SelectRow(wxListBox* list, int row);

// Every focusable control of the dialog carries an accessible name; the offenders' descriptions.
std::vector<std::string> UnnamedControls(wxWindow* dialog);
// A picture of the window under build/artifacts/<name>.png; false when it could not be taken.
bool SaveScreenshot(wxWindow* window, const std::string& name);

}  // namespace info_test
