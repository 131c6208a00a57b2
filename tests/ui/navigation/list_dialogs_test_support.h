#pragma once
// Helpers of the list dialog tests: the lines of a list box, the dialog shown in a modal loop, and
// waiting until real key events reach a control.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <filesystem>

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

// A freshly shown window takes the toolkit's keyboard focus a moment after it maps; key events sent
// earlier reach the control but its own key bindings ignore them. On a loaded machine the window's
// activation can arrive after the focus was set and hand it back to the control that had it last, so
// the wait also asks for an active window and sets the focus again until it stays.
inline bool WaitForKeyboardFocus(wxWindow* control) {
    wxWindow* top = wxGetTopLevelParent(control);
    top->Raise();
    GtkWindow* window = GTK_WINDOW(top->GetHandle());
    return PumpUntil(
        [control, window] {
            if (!gtk_widget_has_focus(control->GetConnectWidget())) control->SetFocus();
            return gtk_window_is_active(window) && gtk_widget_has_focus(control->GetConnectWidget());
        },
        5000);
}

// Runs `inside` with the shown dialog of type T once a modal call has opened it; ends the dialog's
// modal loop afterwards if `inside` left it open (a failed check must not hang the test).
template <class T, class Fn>
void InsideModal(Fn inside, int delayMs = 200) {
    RunLater([inside]() mutable {
        T* dialog = FindShownDialog<T>();
        if (!dialog) {
            ADD_FAILURE() << "no dialog was shown";
            return;
        }
        wxWeakRef<T> ref(dialog);
        inside(dialog);
        if (ref && ref->IsModal()) ref->EndModal(wxID_CANCEL);
    }, delayMs);
}
