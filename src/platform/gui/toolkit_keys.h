#pragma once
// Keys the toolkit would take for itself before the program's windows see them.

// Turns off the toolkit's menu-bar key (F10 opens the menu bar on GTK), so that F10 reaches the
// main window's key handler; the menu bar stays reachable through its access keys (Alt+letter).
// Call after the toolkit has started.
void DisableToolkitMenuBarKey();

class wxWindow;

// Arrow keys that no widget of the window uses stay where they are: the toolkit would otherwise move
// the focus to the nearest widget in that direction (a panel among them), which a user who cannot
// see the screen cannot follow. Tab and the program's own keys are untouched.
// Call once the window's fields exist.
void KeepArrowKeysFromMovingFocus(wxWindow* topLevel);
