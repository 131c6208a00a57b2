#pragma once
// Shapes shared by the information dialogs: the dialog's own lifetime token for late replies, the
// hand-off of a reply to the GUI thread, and list filling.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "app/main_frame.h"
#include "speech/utf8_text.h"

class wxDialog;
class wxListBox;
class wxWindow;

// True while the dialog's modal loop runs; set false before the dialog is destroyed. Requests hold
// it weakly, so a reply for a closed dialog finds it expired or false and is dropped.
using DialogLife = std::shared_ptr<bool>;
inline DialogLife MakeDialogLife() { return std::make_shared<bool>(true); }

// Runs fn on the GUI thread while the frame lives, is not closing, and the dialog is still open.
// Call on any thread; the frame token must have been copied on the GUI thread.
template <class Fn>
void QueueToDialog(MainFrame* frame, const std::weak_ptr<int32_t>& frameToken, const std::weak_ptr<bool>& life, Fn fn) {
    MainFrame::QueueToFrame(frame, frameToken, [life, fn = std::move(fn)]() mutable {
        DialogLife open = life.lock();
        if (!open || !*open) return;
        fn();
    });
}

// Runs the dialog (made with new) modally, clears its life flag when the loop ends, and destroys it.
int RunModalWithLife(wxDialog* dialog, const DialogLife& life);

// Replaces the rows of a list box; "暂无数据" instead of no rows when emptyRow is not empty. Selects
// row 0 when there are rows.
void FillListBox(wxListBox* list, const std::vector<wxString>& rows, const wxString& emptyRow = wxString());
// An editable combo box whose keyboard focus stays in its entry: the toolkit's drop-down arrow would
// otherwise be a focus stop without a name (the list still opens with Alt+Down).
void KeepComboFocusInEntry(class wxComboBox* box);

