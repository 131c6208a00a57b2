// The rows of a report list control reach the screen reader: the toolkit draws them and gives them
// to no one, so the naming pass gives the list an object of ours.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <string>

#include "gui_support/accessibility_check.h"
#include "gui_test_support.h"
#include "speech/accessible.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"

namespace {

TEST(ListCtrlRows, RowsAreNamedChildrenThatFollowTheCursor) {
    speech_test::EnsureToolkit();
    auto* frame = new wxFrame(nullptr, wxID_ANY, U("成交"), wxDefaultPosition, wxSize(500, 400));
    auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, U("成交"));
    new wxStaticText(panel, wxID_ANY, U("成交明细："));
    auto* list = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(400, 300), wxLC_REPORT | wxLC_SINGLE_SEL);
    list->AppendColumn(U("时间"));
    list->AppendColumn(U("价格"));
    list->AppendColumn(U("成交量"));
    const char* rows[][3] = {{"09:30:01", "10.50", "100"}, {"09:30:04", "10.51", ""}};
    for (long i = 0; i < 2; ++i) {
        list->InsertItem(i, U(rows[i][0]));
        list->SetItem(i, 1, U(rows[i][1]));
        list->SetItem(i, 2, U(rows[i][2]));
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* child : panel->GetChildren()) sizer->Add(child, 0, wxALL, 4);
    panel->SetSizer(sizer);
    frame->Show();
    speech_test::RunEventsFor(100);

    // Before the naming pass the check sees a list without rows for the screen reader.
    const std::string before = JoinProblems(FindAccessibilityProblems(frame));
    EXPECT_NE(before.find("shows 2 rows but has 0 accessible children"), std::string::npos) << before;

    NameAccessibleAreas(panel);
    EXPECT_EQ(JoinProblems(FindAccessibilityProblems(frame)), "");
    wxWindow* inner = nullptr;
    for (wxWindow* child : list->GetChildren())
        if (child->AcceptsFocus()) inner = child;
    ASSERT_NE(inner, nullptr);
    AtkObject* atkList = gtk_widget_get_accessible(inner->GetConnectWidget());
    EXPECT_STREQ(atk_object_get_name(atkList), "成交明细列表");
    EXPECT_EQ(atk_object_get_role(atkList), ATK_ROLE_LIST);
    ASSERT_EQ(atk_object_get_n_accessible_children(atkList), 2);
    AtkObject* second = atk_object_ref_accessible_child(atkList, 1);
    EXPECT_STREQ(atk_object_get_name(second), "时间 09:30:04，价格 10.51");

    // The keyboard cursor moving to a row makes it the active, selected row.
    std::string active;
    auto onActive = +[](AtkObject*, gpointer row, gpointer data) {
        *static_cast<std::string*>(data) = atk_object_get_name(ATK_OBJECT(row));
    };
    const gulong handler = g_signal_connect(atkList, "active-descendant-changed", G_CALLBACK(onActive), &active);
    inner->SetFocus();
    list->SetItemState(1, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    speech_test::RunEventsFor(50);
    EXPECT_EQ(active, "时间 09:30:04，价格 10.51");
    EXPECT_TRUE(atk_selection_is_child_selected(ATK_SELECTION(atkList), 1));
    g_signal_handler_disconnect(atkList, handler);
    g_object_unref(second);
    frame->Destroy();
    speech_test::RunEventsFor(20);
}

}  // namespace
