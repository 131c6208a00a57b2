#pragma once
// The shared shape of the program's read-only list dialogs: a title, a list box of prepared text lines
// read one by one with the arrow keys, and "返回". Views that build their own lines of labels and values
// hand them to ShowGenericListDialog; the market list dialogs reuse the close keys and the modal run.
#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/string.h>

class wxButton;
class wxListBox;

// Window id of "返回" and end code of the list dialogs.
inline constexpr int kListDialogBackId = 5101;

class GenericListDialog : public wxDialog {
public:
    // Lines are shown unchanged, empty ones included; no line at all shows "暂无数据".
    GenericListDialog(wxWindow* parent, const wxString& title, const wxArrayString& lines);

    wxListBox* list = nullptr;
    wxButton* backButton = nullptr;
};

// Selects the line and puts the list's keyboard cursor on it, so that the next arrow key moves on from
// that line (the toolkit's own selection leaves the cursor where it was).
void SelectListLine(wxListBox* list, int index);
// Ends the modal loop of `dialog` with `endCode` when `buttonId` is clicked.
void BindListDialogBackButton(wxDialog* dialog, int buttonId, int endCode);
// Runs the dialog modally, then destroys it unless it already went with its parent (a forced close of
// the program while the dialog was open). Returns the modal end code.
int RunListDialogModal(wxDialog* dialog);
// Builds a GenericListDialog over `parent` and runs it modally; returns when it is closed.
void ShowGenericListDialog(wxWindow* parent, const wxString& title, const wxArrayString& lines);
