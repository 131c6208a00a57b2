#pragma once
// Helpers of the list dialog tests: the lines of a list box and the dialog shown in a modal loop. The
// wait until real key events reach a control is WaitForKeyboardFocus (app/gui_support.h).
#include <chrono>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include "app/gui_support.h"

inline std::vector<std::string> Lines(wxListBox* list) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < list->GetCount(); ++i) out.push_back(list->GetString(i).utf8_string());
    return out;
}

// The shown top-level window of type T (the dialog a modal call opened), or null.
template <class T>
T* FindShownDialog() {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<T*>(w);
        if (dialog && dialog->IsShown() && !dialog->IsBeingDeleted()) return dialog;
    }
    return nullptr;
}

// The shown dialog with that title, or null.
inline wxDialog* FindShownDialogTitled(const wxString& title) {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (dialog && dialog->IsShown() && !dialog->IsBeingDeleted() && dialog->GetTitle() == title) return dialog;
    }
    return nullptr;
}

// Saves a picture of the shown window under build/artifacts; false when it could not be taken.
inline bool SaveWindowScreenshot(wxWindow* window, const std::string& fileName) {
    window->Raise();
    PumpEvents(300);
    return SaveWindowPicture(window, fileName);
}

// The dialog of type T whose modal loop runs (not one that has just been ended), or null.
template <class T>
T* FindModalDialog() {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<T*>(w);
        if (dialog && dialog->IsShown() && dialog->IsModal() && !dialog->IsBeingDeleted()) return dialog;
    }
    return nullptr;
}

// Runs `fn` with the modal dialog of type T as soon as one runs, looking first after `delayMs` and then
// again on each timer turn until the ceiling; with null if none opened by then. A dialog that a reply
// or a click opens can come late on a loaded machine. Looks from timers, never by pumping: the modal
// loop of the awaited dialog must run in the caller's loop, not inside this wait.
template <class T, class Fn>
void WhenModalRuns(Fn fn, int delayMs = 50,
                   std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point{}) {
    if (deadline == std::chrono::steady_clock::time_point{})
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs + Ceiling(10000));
    RunLater([fn, deadline]() mutable {
        if (T* dialog = FindModalDialog<T>()) {
            fn(dialog);
        } else if (std::chrono::steady_clock::now() < deadline) {
            WhenModalRuns<T>(std::move(fn), 20, deadline);
        } else {
            fn(nullptr);
        }
    }, delayMs);
}

// Runs `inside` with the dialog of type T once a modal call has opened it; ends the dialog's modal
// loop afterwards if `inside` left it open (a failed check must not hang the test).
template <class T, class Fn>
void InsideModal(Fn inside, int delayMs = 200) {
    WhenModalRuns<T>([inside](T* dialog) mutable {
        if (!dialog) {
            ADD_FAILURE() << "no dialog was shown";
            return;
        }
        wxWeakRef<T> ref(dialog);
        inside(dialog);
        if (ref && ref->IsModal()) ref->EndModal(wxID_CANCEL);
    }, delayMs);
}
