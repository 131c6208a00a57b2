#pragma once
// Publishes the program's accessible objects on the GTK widgets through ATK, exposes the rows of
// owner-drawn lists as accessible children and turns the program's accessibility events into the
// ATK signals that screen readers follow. The only place that touches ATK. GUI thread only.
#include <wx/string.h>

class AccessiblePublisher;
class wxWindow;

namespace atk_bridge {

// The bridge as the accessible objects' publisher (speech/accessible.h).
AccessiblePublisher& Publisher();

// Registers the bridge as the publisher and installs the accessible types of the toolkit's drawing
// widget (so that lists can expose rows) and of choices. Call once at start-up, after the toolkit is
// initialised and before windows are shown; later calls do nothing more. The types are also
// installed when first needed.
void Install();
// Only the accessible types (for programs and tests that register their own publisher).
void InstallTypes();

// Sets name, role and description of the window's widget from its accessible object, else from the
// window name when publishName is true. Values are compared before they are set.
void PublishWindow(wxWindow* window, bool publishName);

// Translates one event (name-change, focus, selection, value-change for child 0 or a row).
void HandleEvent(int eventType, wxWindow* window, int childId);

// Reads a text through the focused object's description (what screen readers speak for a
// description change on the focus).
void AnnounceText(wxWindow* source, const wxString& text);

// The window is going away: forget its widget.
void ForgetWindow(wxWindow* window);

}  // namespace atk_bridge
