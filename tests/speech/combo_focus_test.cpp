// Choices and combo boxes: the widget that really takes the keyboard focus is named, in the tree,
// and a choice's reads its current item.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui_support/accessibility_check.h"
#include "gui_test_support.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"

namespace {

TEST(ComboFocus, ChoicesAndComboBoxesHaveNoUnnamedStops) {
    speech_test::EnsureToolkit();
    auto* frame = new wxFrame(nullptr, wxID_ANY, U("选择"), wxDefaultPosition, wxSize(400, 300));
    auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, U("选择"));
    new wxStaticText(panel, wxID_ANY, U("周期："));
    const wxString periods[] = {U("日线"), U("周线")};
    auto* choice = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, periods);
    choice->SetSelection(0);
    new wxStaticText(panel, wxID_ANY, U("日期："));
    const wxString dates[] = {U("20240105"), U("20240104")};
    new wxComboBox(panel, wxID_ANY, dates[0], wxDefaultPosition, wxDefaultSize, 2, dates, wxCB_READONLY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* child : panel->GetChildren()) sizer->Add(child, 0, wxALL, 4);
    panel->SetSizer(sizer);
    frame->Show();
    speech_test::RunEventsFor(100);

    NameAccessibleAreas(panel);
    EXPECT_EQ(JoinProblems(FindAccessibilityProblems(frame)), "");
    // A change of the item is read on the focus widget.
    choice->SetSelection(1);
    EXPECT_EQ(JoinProblems(FindAccessibilityProblems(frame)), "");
    frame->Destroy();
    speech_test::RunEventsFor(20);
}

}  // namespace
