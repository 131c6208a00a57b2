#pragma once
// The one way the program's own dialogs close from the keyboard: Escape always, Backspace unless the
// focus is in a field where it edits text.
class wxDialog;
class wxCommandEvent;
class wxKeyEvent;

// True when the focused window is a text field, combo box or spin control (or derived from one).
bool IsTextInputFocused();
// The char-hook handler body: ends the modal dialog with endCode on Escape, and on Backspace outside
// text input; every other key goes on.
void OnDialogCloseKey(wxKeyEvent& event, wxDialog* dialog, int endCode);
// Binds OnDialogCloseKey on the dialog's char hook.
void BindDialogCloseKeys(wxDialog* dialog, int endCode);
// Binds a button so that its click ends the dialog with wxID_OK.
void BindDialogCloseButton(wxDialog* dialog, int buttonId);
