#pragma once
// Keys the toolkit would take for itself before the program's windows see them.

// Turns off the toolkit's menu-bar key (F10 opens the menu bar on GTK), so that F10 reaches the
// main window's key handler; the menu bar stays reachable through its access keys (Alt+letter).
// Call after the toolkit has started.
void DisableToolkitMenuBarKey();
