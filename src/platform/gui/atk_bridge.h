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

// Relates a static text to the control it is about, as the control's label or its description
// (both directions), so that a screen reader reads it with that control and not as a loose text of
// every area the focus passes. A choice is related through the widget that takes its focus.
enum class TextRelation { kLabel, kDescription };
void RelateText(wxWindow* text, wxWindow* control, TextRelation relation);
// The access key of a static text reaches control, and the text no longer labels the window the
// toolkit gave it (the one created after it, whatever that is).
void SetAccessKeyTarget(wxWindow* text, wxWindow* control);

// Buttons and check boxes read their own text: this static text, when it has no access key of its own,
// never becomes the label of the button the toolkit hands it to (the one created after it).
void KeepFromLabellingButtons(wxWindow* text);

// The window is going away: forget its widget.
void ForgetWindow(wxWindow* window);

}  // namespace atk_bridge
