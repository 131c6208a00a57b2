#pragma once
// The toolkit for the GUI tests of this folder: one application object for the test program, an
// active event loop, and helpers that let queued calls, timers and idle work run.
#include <functional>
#include <string>

class wxWindow;

// Runs the toolkit's pending events, timers and idle work for about `ms` milliseconds.
void PumpEvents(int ms);
// Pumps until the condition holds or the time is up; the condition's last value.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs);
// Runs fn once on the GUI thread after `ms` milliseconds, also inside a modal dialog's loop.
void RunLater(std::function<void()> fn, int ms = 50);
// Saves what the shown window draws as build/artifacts/<fileName> (a PNG); false when it could not be
// taken. Callers settle the window first as they need (raise it, let its rows paint).
bool SaveWindowPicture(wxWindow* window, const std::string& fileName);
