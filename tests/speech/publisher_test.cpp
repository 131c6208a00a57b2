// The accessible objects reach the screen reader only through the registered publisher.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "gui_test_support.h"
#include "speech/accessible.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"

namespace {

// Each call becomes one string in calls, so the test can compare the whole sequence, in order,
// against one expected list.
class RecordingPublisher : public AccessiblePublisher {
public:
    std::vector<std::string> calls;
    void PublishWindow(wxWindow* window, bool publishName) override {
        calls.push_back("publish " + window->GetName().utf8_string() + (publishName ? " with name" : ""));
    }
    void ForgetWindow(wxWindow* window) override { calls.push_back("forget " + window->GetName().utf8_string()); }
    void Announce(wxWindow*, const wxString& text) override { calls.push_back("announce " + text.utf8_string()); }
    void PassEvent(int eventType, wxWindow* window, int childId) override {
        calls.push_back("event " + std::to_string(eventType) + " " + window->GetName().utf8_string() + " " +
                        std::to_string(childId));
    }
};

TEST(AccessiblePublisherTest, NamingObjectsEventsAndAnnouncementsGoThroughTheRegisteredPublisher) {
    speech_test::EnsureToolkit();
    RecordingPublisher recording;
    // The previous publisher is kept so it can be put back at the end; the check there also shows
    // that the later null registration is what comes back.
    AccessiblePublisher* previous = SetAccessiblePublisher(&recording);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "publisher");
    auto* area = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, U("行情"));
    auto* button = new wxButton(area, wxID_ANY, U("刷新(&R)"));

    SetAccessibleWindowName(button, U("刷新"));
    SetWindowAccessible(area, std::make_unique<NamedWindowAccessible>(area, U("行情区"), ""));
    // Only an event on kAccObjIdClient reaches the publisher, with the event number and child id;
    // the call on object 0 passes nothing.
    NotifyAccessibleEvent(kAccEventFocus, area, kAccObjIdClient, 2);
    NotifyAccessibleEvent(kAccEventFocus, area, 0, 2);  // not the client area: nothing to pass
    AnnounceLiveText(area, U("拉取中..."));
    // Destroying the area makes the publisher forget it. It is logged by its window name 行情, not
    // by the accessible name 行情区.
    area->Destroy();

    // Setting a window name publishes "with name", while attaching an accessible object publishes
    // the window without its name.
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"publish 刷新 with name", "publish 行情", "event 32773 行情 2",
                                                        "announce 拉取中...", "forget 行情"}));
    // Without a publisher nothing is published and nothing fails.
    SetAccessiblePublisher(nullptr);
    // With no publisher registered, these calls record nothing and return normally.
    SetAccessibleWindowName(frame, U("框"));
    AnnounceLiveText(frame, U("x"));
    EXPECT_EQ(SetAccessiblePublisher(previous), nullptr);
    frame->Destroy();
    speech_test::RunEventsFor(20);
}

}  // namespace
