#pragma once
// The toolkit for the GUI tests of this folder: one application object for the test program, an
// active event loop, and helpers that let queued calls, timers and idle work run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/time_budget.h"

class wxWindow;

// Runs the toolkit's pending events, timers and idle work for about `ms` milliseconds.
void PumpEvents(int ms);
// Pumps until the condition holds or its ceiling is up (Ceiling(timeoutMs): `timeoutMs` is what the wait
// takes at most in an optimised build on a quiet machine); the condition's last value. It is for what a
// test expects to happen: a wait that shows something does not happen pumps for a set time (PumpEvents).
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs);
// Waits until the top-level window of `window` can take keys: shown, mapped (its show event handled),
// holding the X input focus (raised again while it does not) and active for GTK and wx. Keys sent with
// wxUIActionSimulator go to the X input focus, not to the control the toolkit thinks has the focus.
::testing::AssertionResult WaitForActiveWindow(wxWindow* window);
// Waits until real key presses reach `control`: its window is active (above), then the focus is set on
// it until wx, GTK and the X server agree and it stays there across several event-loop turns, in which
// everything queued meanwhile runs (a dialog's own focus move after it is shown, a late activation).
::testing::AssertionResult WaitForKeyboardFocus(wxWindow* control);
// Where the keyboard focus of the top-level window of `window` is, for the X server, GTK and wx.
std::string DescribeFocus(wxWindow* window);
// Presses `key` (a wx key code: WXK_DOWN, 'J', '/'...) with `modifiers` (wxMOD_CONTROL...) as a user
// does, through the X server, and returns once the program has received the press. With a control, its
// window first takes keys (WaitForKeyboardFocus; for a top-level window: it is active and the focus is in
// it) and GTK must hand the press to that control. Without one (an open menu, a native message box, a
// hot key of the whole display) the press must reach the program. Either way it must come with its
// modifiers. A press that the X server handled without sending it to the program is sent again; one that
// arrived never is. `times` presses go out back to back, all before the program handles the first.
::testing::AssertionResult PressRealKey(wxWindow* control, int key, int modifiers = 0, int times = 1);
// Types `text` (ASCII) into `control`, one PressRealKey a character.
::testing::AssertionResult TypeRealText(wxWindow* control, const std::string& text);
// Runs fn once on the GUI thread after `ms` milliseconds, also inside a modal dialog's loop.
void RunLater(std::function<void()> fn, int ms = 50);
// Saves what the shown window draws as build/artifacts/<fileName> (a PNG); false when it could not be
// taken. Callers settle the window first as they need (raise it, let its rows paint).
bool SaveWindowPicture(wxWindow* window, const std::string& fileName);
