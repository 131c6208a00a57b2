#pragma once
// Keyboard access keys for menu titles, menu items, buttons and check boxes: "(&X)" appended to the
// label, the letter taken from a table of command words, else the label's first free Latin letter,
// else the first free letter of the alphabet. Letters are unique within one scope.
#include <array>

#include <wx/string.h>

class wxDialog;
class wxMenu;
class wxMenuBar;
class wxWindow;

// One flag per letter A to Z; a fresh set per scope.
using AccessKeySet = std::array<bool, 26>;

// The label with an access key, the set updated; unchanged when it is empty, already holds "&" or
// every letter is taken.
wxString AddAccessKey(const wxString& label, AccessKeySet& used);

// Titles of the bar share one set; the items of each menu (and each submenu) get a fresh one.
void AssignMenuAccessKeys(wxMenuBar* bar);
void AssignSubmenuAccessKeys(wxMenu* menu);
// Buttons and check boxes among the direct children of each window level, recursively.
void AssignButtonAccessKeys(wxWindow* window);
// Labels (and accessible names) of the dialog's OK (5100) and Cancel (5101) buttons, one set for both.
void SetDialogButtonLabels(wxDialog* dialog, const wxString& okLabel, const wxString& cancelLabel);
