// Answers of the accessible objects, the events of list selection moves, and what the ATK side
// shows of them.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/cshelp.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <tuple>
#include <vector>

#include "gui_test_support.h"
#include "platform/gui/atk_bridge.h"
#include "speech/accessible.h"
#include "speech/utf8_text.h"
#include "test_row_list.h"

namespace {

// Builds a frame with a three-row TestRowList above a small plain panel, shows it and runs events
// so the widgets exist. It then records every accessible event raised afterwards as a tuple of
// (type, window, object id, child).
class Accessible : public ::testing::Test {
protected:
    void SetUp() override {
        speech_test::EnsureToolkit();
        frame = new wxFrame(nullptr, wxID_ANY, "accessible", wxDefaultPosition, wxSize(400, 400));
        panel = new wxPanel(frame);
        list = new TestRowList(panel, U("自选股"));
        list->SetRows({U("平安银行"), U("万科A"), U("招商银行")});
        other = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxSize(50, 50));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list, 1, wxEXPAND);
        sizer->Add(other, 0);
        panel->SetSizer(sizer);
        frame->Show();
        speech_test::RunEventsFor(100);
        // The observer is added after the first event run, so events raised while the frame was
        // being built are not recorded.
        observer = AddAccessibleEventObserver([this](int type, wxWindow* w, int obj, int child) {
            events.emplace_back(type, w, obj, child);
        });
    }
    void TearDown() override {
        RemoveAccessibleEventObserver(observer);
        // The event run after Destroy lets the frame actually go before the next test builds a new
        // one.
        frame->Destroy();
        speech_test::RunEventsFor(20);
    }

    bool FocusList() {
        list->SetFocus();
        // Returns whether the list gained the focus while events were run.
        return speech_test::RunEventsUntil([this] { return list->HasFocus(); });
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    TestRowList* list = nullptr;
    wxPanel* other = nullptr;
    int observer = 0;
    std::vector<std::tuple<int, wxWindow*, int, int>> events;
};

TEST_F(Accessible, NamedWindowFallsBackToHelpTextThenFixedName) {
    // Help texts are kept only where a help provider is installed, as the program does.
    delete wxHelpProvider::Set(new wxSimpleHelpProvider);
    // The name is taken from the window's own name, trimmed; failing that, from its help text,
    // trimmed; and failing that, from the fixed name. The shortcut is trimmed too.
    NamedWindowAccessible acc(other, U("内容区"), U(" Alt+S "));
    wxString name;
    other->SetName(U("  行情摘要 "));
    EXPECT_EQ(acc.GetName(0, &name), kAccOk);
    EXPECT_EQ(name.utf8_string(), "行情摘要");
    other->SetName("");
    other->SetHelpText(U(" 帮助 "));
    EXPECT_EQ(acc.GetName(0, &name), kAccOk);
    EXPECT_EQ(name.utf8_string(), "帮助");
    other->SetHelpText("");
    EXPECT_EQ(acc.GetName(0, &name), kAccOk);
    EXPECT_EQ(name.utf8_string(), "内容区");
    // Only child 0, the object itself, is answered; a null out-pointer gives kAccInvalidArg.
    EXPECT_EQ(acc.GetName(1, &name), kAccNotImplemented);
    EXPECT_EQ(acc.GetName(0, nullptr), kAccInvalidArg);

    // A blank fixed name, with no window name or help text, gives no name at all.
    NamedWindowAccessible empty(other, "  ", "");
    EXPECT_EQ(empty.GetName(0, &name), kAccNotImplemented);

    wxString shortcut;
    EXPECT_EQ(acc.GetKeyboardShortcut(0, &shortcut), kAccOk);
    EXPECT_EQ(shortcut, "Alt+S");
    EXPECT_EQ(empty.GetKeyboardShortcut(0, &shortcut), kAccNotImplemented);
    EXPECT_EQ(acc.GetKeyboardShortcut(2, &shortcut), kAccNotImplemented);
    EXPECT_EQ(acc.GetKeyboardShortcut(0, nullptr), kAccInvalidArg);
    // Operations it does not override answer "not implemented".
    AccRole role;
    EXPECT_EQ(acc.GetRole(0, &role), kAccNotImplemented);
}

TEST_F(Accessible, PassiveSummaryIsAChildlessGroup) {
    PassiveSummaryAccessible acc(other, U("自选股涨跌统计，上涨、下跌、平盘概览"), "");
    other->SetName("");
    wxString name;
    EXPECT_EQ(acc.GetName(0, &name), kAccOk);
    EXPECT_EQ(name.utf8_string(), "自选股涨跌统计，上涨、下跌、平盘概览");
    int count = -1;
    EXPECT_EQ(acc.GetChildCount(&count), kAccOk);
    EXPECT_EQ(count, 0);
    AccRole role = kAccRoleNone;
    EXPECT_EQ(acc.GetRole(0, &role), kAccOk);
    EXPECT_EQ(role, kAccRoleGrouping);
    // The numeric value is checked as well as the constant, so a change to the numbering shows up
    // here.
    EXPECT_EQ(static_cast<int>(role), 27);
    EXPECT_EQ(acc.GetRole(1, &role), kAccNotImplemented);
    long state = -1;
    EXPECT_EQ(acc.GetState(0, &state), kAccOk);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(acc.GetState(1, &state), kAccNotImplemented);
    EXPECT_EQ(acc.GetChildCount(nullptr), kAccInvalidArg);
    EXPECT_EQ(acc.GetRole(0, nullptr), kAccInvalidArg);
    EXPECT_EQ(acc.GetState(0, nullptr), kAccInvalidArg);
}

TEST_F(Accessible, ListNamesRolesAndRowStates) {
    auto* acc = GetWindowAccessible(list);
    ASSERT_NE(acc, nullptr);
    wxString name;
    EXPECT_EQ(acc->GetName(0, &name), kAccOk);
    EXPECT_EQ(name.utf8_string(), "自选股列表");
    list->SetName(U("自选股列表"));
    EXPECT_EQ(acc->GetName(0, &name), kAccOk);
    EXPECT_EQ(name.utf8_string(), "自选股列表");
    list->SetName(" ");
    EXPECT_EQ(acc->GetName(0, &name), kAccOk);
    // A blank window name falls back to the bare 列表.
    EXPECT_EQ(name.utf8_string(), "列表");
    // Child ids count the rows from 1: child 2 is the second row, 万科A, and 9 is past the three
    // rows.
    EXPECT_EQ(acc->GetName(2, &name), kAccOk);
    EXPECT_EQ(name.utf8_string(), "万科A");
    EXPECT_EQ(acc->GetName(9, &name), kAccNotImplemented);
    EXPECT_EQ(acc->GetName(0, nullptr), kAccInvalidArg);

    int count = 0;
    EXPECT_EQ(acc->GetChildCount(&count), kAccOk);
    EXPECT_EQ(count, 3);
    AccRole role;
    EXPECT_EQ(acc->GetRole(0, &role), kAccOk);
    EXPECT_EQ(static_cast<int>(role), 32);
    // Any child id gets the row role, even 7, which has no row; unlike GetName and GetState,
    // GetRole makes no range check.
    EXPECT_EQ(acc->GetRole(7, &role), kAccOk);
    EXPECT_EQ(static_cast<int>(role), 33);

    ASSERT_TRUE(FocusList()) << "the list did not get the keyboard focus";
    list->SetSelection(1);
    long state = 0;
    EXPECT_EQ(acc->GetState(0, &state), kAccOk);
    // With the focus, child 0 carries 0x1000 on top of the 0x800 it keeps without the focus, as
    // checked below.
    EXPECT_EQ(state, 0x800 | 0x1000);
    // SetSelection takes a 0-based row, so row 1 is child 2. Child 2 carries extra bits compared
    // with child 1, which is not selected.
    EXPECT_EQ(acc->GetState(1, &state), kAccOk);
    EXPECT_EQ(state, 0x400800);
    EXPECT_EQ(acc->GetState(2, &state), kAccOk);
    EXPECT_EQ(state, 0x400800 | 0x801000);
    // Child 4 is past the three rows.
    EXPECT_EQ(acc->GetState(4, &state), kAccNotImplemented);
    EXPECT_EQ(acc->GetState(0, nullptr), kAccInvalidArg);

    other->SetFocus();
    speech_test::RunEventsUntil([this] { return !list->HasFocus(); });
    EXPECT_EQ(acc->GetState(0, &state), kAccOk);
    EXPECT_EQ(state, 0x800);

    // A list object on a window that is no virtual list box answers failure, except for its role.
    WatchListAccessible wrong(other);
    EXPECT_EQ(wrong.GetName(0, &name), kAccFail);
    EXPECT_EQ(wrong.GetChildCount(&count), kAccFail);
    EXPECT_EQ(wrong.GetState(0, &state), kAccFail);
    // GetRole answers even on the wrong window, because it does not depend on the list.
    EXPECT_EQ(wrong.GetRole(0, &role), kAccOk);
}

TEST_F(Accessible, SelectRowRaisesEventsAndTheSelectionCommand) {
    std::vector<int> commands;
    list->Bind(wxEVT_LISTBOX, [&](wxCommandEvent& e) { commands.push_back(e.GetInt()); });
    // SelectRow takes a 0-based row, so row 2 appears in the events as child 3. The move raises a
    // selection event on the list, then focus and selection on the row, and sends one
    // wxEVT_LISTBOX command carrying the row.
    list->SelectRow(2, false);
    EXPECT_EQ(list->GetSelection(), 2);
    EXPECT_EQ(commands, std::vector<int>({2}));
    using E = std::tuple<int, wxWindow*, int, int>;
    EXPECT_EQ(events, (std::vector<E>{E{kAccEventSelection, list, kAccObjIdClient, 0},
                                      E{kAccEventFocus, list, kAccObjIdClient, 3},
                                      E{kAccEventSelection, list, kAccObjIdClient, 3}}));

    events.clear();
    list->SelectRow(2, false);  // same row, not asked to announce
    list->SelectRow(3, true);   // beyond the rows
    list->SelectRow(-1, true);
    // None of these calls raises events: the same row without an announce request, a row past the
    // end, and a negative row.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(commands.size(), 1u);

    list->SelectRow(2, true);  // same row, read again
    // Re-reading the same row raises a name change where a real move raised the child-0 selection
    // event, and sends no new command.
    EXPECT_EQ(events, (std::vector<E>{E{kAccEventNameChange, list, kAccObjIdClient, 3},
                                      E{kAccEventFocus, list, kAccObjIdClient, 3},
                                      E{kAccEventSelection, list, kAccObjIdClient, 3}}));
    EXPECT_EQ(commands.size(), 1u);

    events.clear();
    list->SetSelection(wxNOT_FOUND);
    int updates = 0;
    // With nothing selected, NotifyListSelection raises no event and never runs the update
    // callback.
    NotifyListSelection(list, [&] { ++updates; });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(updates, 0);
}

// What the ATK side shows: the list's accessible has the rows as children, each with its text,
// role and state, and a move of the selection is signalled with the new row.
TEST_F(Accessible, AtkListShowsRowsAndSignalsMoves) {
    GtkWidget* widget = list->GetConnectWidget();
    AtkObject* atkList = gtk_widget_get_accessible(widget);
    ASSERT_NE(atkList, nullptr);
    EXPECT_STREQ(atk_object_get_name(atkList), "自选股列表");
    EXPECT_EQ(atk_object_get_role(atkList), ATK_ROLE_LIST);
    ASSERT_EQ(atk_object_get_n_accessible_children(atkList), 3);
    AtkObject* row1 = atk_object_ref_accessible_child(atkList, 1);
    ASSERT_NE(row1, nullptr);
    EXPECT_STREQ(atk_object_get_name(row1), "万科A");
    EXPECT_EQ(atk_object_get_role(row1), ATK_ROLE_LIST_ITEM);
    EXPECT_EQ(atk_object_get_index_in_parent(row1), 1);
    EXPECT_EQ(atk_object_get_parent(row1), atkList);
    ASSERT_TRUE(ATK_IS_COMPONENT(row1));
    gint x, y, w, h;
    atk_component_get_extents(ATK_COMPONENT(row1), &x, &y, &w, &h, ATK_XY_WINDOW);
    // Each row reports a height of 24 and a non-zero width.
    EXPECT_EQ(h, 24);
    EXPECT_GT(w, 0);

    ASSERT_TRUE(FocusList());
    std::vector<std::string> descendants;
    int selectionChanges = 0;
    // The unary + turns the captureless lambda into a plain function pointer, which G_CALLBACK
    // needs.
    auto onDescendant = +[](AtkObject*, gpointer child, gpointer data) {
        static_cast<std::vector<std::string>*>(data)->push_back(atk_object_get_name(ATK_OBJECT(child)));
    };
    auto onSelection = +[](AtkObject*, gpointer data) { ++*static_cast<int*>(data); };
    const gulong h1 = g_signal_connect(atkList, "active-descendant-changed", G_CALLBACK(onDescendant), &descendants);
    const gulong h2 = g_signal_connect(atkList, "selection-changed", G_CALLBACK(onSelection), &selectionChanges);

    list->SelectRow(1, false);
    EXPECT_EQ(descendants, std::vector<std::string>({"万科A"}));
    AtkStateSet* states = atk_object_ref_state_set(row1);
    EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_SELECTED));
    EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_FOCUSED));
    EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_SELECTABLE));
    // atk_object_ref_state_set returns a new reference, which must be released.
    g_object_unref(states);
    ASSERT_TRUE(ATK_IS_SELECTION(atkList));
    EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(atkList)), 1);
    EXPECT_TRUE(atk_selection_is_child_selected(ATK_SELECTION(atkList), 1));

    list->SelectRow(2, false);
    EXPECT_EQ(descendants, std::vector<std::string>({"万科A", "招商银行"}));
    // At least one selection-changed signal per move; more than one is allowed.
    EXPECT_GE(selectionChanges, 2);
    states = atk_object_ref_state_set(row1);
    EXPECT_FALSE(atk_state_set_contains_state(states, ATK_STATE_SELECTED));
    g_object_unref(states);

    // Reading the same row again announces it again.
    list->SelectRow(2, true);
    EXPECT_EQ(descendants.size(), 3u);
    EXPECT_EQ(descendants.back(), "招商银行");

    // Rows follow the list's contents; a client that read a row's name hears of the new one
    // when the selection lands on it.
    AtkObject* row0 = atk_object_ref_accessible_child(atkList, 0);
    EXPECT_STREQ(atk_object_get_name(row0), "平安银行");
    int renamed = 0;
    auto onRename = +[](GObject*, GParamSpec*, gpointer data) { ++*static_cast<int*>(data); };
    const gulong h3 = g_signal_connect(row0, "notify::accessible-name", G_CALLBACK(onRename), &renamed);
    list->SetRows({U("贵州茅台")});
    EXPECT_EQ(atk_object_get_n_accessible_children(atkList), 1);
    ASSERT_EQ(list->GetSelection(), 0);  // the list kept its selection within the new rows
    list->SelectRow(0, true);
    // Exactly one name notification, raised when the selection lands on the changed row.
    EXPECT_EQ(renamed, 1);
    EXPECT_STREQ(atk_object_get_name(row0), "贵州茅台");
    EXPECT_EQ(descendants.back(), "贵州茅台");
    g_signal_handler_disconnect(row0, h3);

    g_signal_handler_disconnect(atkList, h1);
    g_signal_handler_disconnect(atkList, h2);
    // Releases the references taken by atk_object_ref_accessible_child.
    g_object_unref(row0);
    g_object_unref(row1);
}

TEST_F(Accessible, PublishedNamesAndAnnouncementsReachAtk) {
    // SetWindowAccessible takes ownership of the object through the unique_ptr.
    SetWindowAccessible(other, std::make_unique<PassiveSummaryAccessible>(other, U("自选股控制区"), ""));
    AtkObject* atkOther = gtk_widget_get_accessible(other->GetConnectWidget());
    other->SetName("");
    NotifyAccessibleEvent(kAccEventNameChange, other, kAccObjIdClient, 0);
    EXPECT_STREQ(atk_object_get_name(atkOther), "自选股控制区");
    EXPECT_EQ(atk_object_get_role(atkOther), ATK_ROLE_GROUPING);
    EXPECT_EQ(atk_object_get_n_accessible_children(atkOther), 0);

    // Plain named windows are published by the naming pass.
    auto* area = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    new wxStaticText(panel, wxID_ANY, U("资金栏"));
    auto* later = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    panel->SetName(U("行情"));
    NameAccessibleAreas(panel);
    // The panel with no label before it takes the parent's name plus 区域, while the panel created
    // after the static text takes that text as its name.
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(area->GetConnectWidget())), "行情区域");
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(later->GetConnectWidget())), "资金栏");

    // A status text is announced through the description of what has the focus: the active row.
    ASSERT_TRUE(FocusList());
    list->SelectRow(0, false);
    AtkObject* atkList = gtk_widget_get_accessible(list->GetConnectWidget());
    AtkObject* row0 = atk_object_ref_accessible_child(atkList, 0);
    std::vector<std::string> described;
    auto onNotify = +[](GObject* obj, GParamSpec*, gpointer data) {
        const gchar* d = atk_object_get_description(ATK_OBJECT(obj));
        static_cast<std::vector<std::string>*>(data)->push_back(d ? d : "");
    };
    const gulong h = g_signal_connect(row0, "notify::accessible-description", G_CALLBACK(onNotify), &described);
    AnnounceLiveText(other, U("拉取中..."));
    AnnounceLiveText(other, U("拉取中..."));
    // Announcing the same text twice clears the description in between, so the repeat is a change
    // as well: three notifications in all.
    EXPECT_EQ(described, std::vector<std::string>({"拉取中...", "", "拉取中..."}));
    g_signal_handler_disconnect(row0, h);

    // Once the focus leaves the list the text is gone, not read again when the focus comes back.
    auto* field = new wxTextCtrl(panel, wxID_ANY);
    field->SetFocus();
    ASSERT_TRUE(speech_test::RunEventsUntil([field] { return field->HasFocus(); }));
    // The description is cleared once the focus leaves the list and stays empty when the focus
    // returns.
    EXPECT_STREQ(atk_object_get_description(row0), "");
    ASSERT_TRUE(FocusList());
    EXPECT_STREQ(atk_object_get_description(row0), "");
    g_object_unref(row0);
}

TEST_F(Accessible, ObjectsGoWithTheirWindows) {
    auto* temp = new wxPanel(panel);
    SetWindowAccessible(temp, std::make_unique<NamedWindowAccessible>(temp, U("临时"), ""));
    ASSERT_NE(GetWindowAccessible(temp), nullptr);
    temp->Destroy();
    // The accessible object goes with its window: once the panel is destroyed, the lookup by that
    // pointer finds nothing.
    EXPECT_EQ(GetWindowAccessible(temp), nullptr);
}

}  // namespace
