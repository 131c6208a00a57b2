#pragma once
// What a screen reader gets from a shown top-level window, read in process through ATK (the same
// objects the accessibility bus serves): every problem a user of a screen reader would meet.
#include <functional>
#include <string>
#include <vector>

class wxWindow;

// Walks the GTK widget tree of the shown window and each widget's accessible object. Each problem
// is one readable line: where (widget path and type), what is wrong, and the name found. Empty when
// the window is fine. Looked for:
// - a focusable or focused object without a name, or with a toolkit default name ("check",
//   "choice", "button", "text", "panel", "frame", "toggle button", "staticLine", ...);
// - a control whose name is not its visible label cleaned by the naming rules (buttons and check
//   boxes by their label, fields and choices by the static text before them or their hint, or the
//   name the program gave the window);
// - a dialog whose role is not dialog (a native message box may be an alert);
// - an owner-drawn list whose rows are not its children, each with its text;
// - a widget that can take the focus but is not reachable in the accessible tree;
// - the inner widget that takes a choice's focus without reading its current item (description).
std::vector<std::string> FindAccessibilityProblems(wxWindow* topLevel);

// The problems joined one per line (for test messages).
std::string JoinProblems(const std::vector<std::string>& problems);

class wxDialog;

// Runs open(), which shows a modal window and returns once it has closed (a dialog of the program
// or a native message box), checks the window with FindAccessibilityProblems once it is shown and
// its focus has settled, calls whileShown (may be empty) and then closes it with Cancel. Reports
// "no modal window opened" when none opens within five seconds.
std::vector<std::string> FindAccessibilityProblemsOfModal(const std::function<void()>& open,
                                                          const std::function<void(wxDialog*)>& whileShown = {});
