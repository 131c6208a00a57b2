// Rows replaced under the focus are read: after the list's rows are replaced and a row is selected
// without an event, the screen reader hears the selected row (or the list itself when nothing is
// selected), while a refresh that keeps the rows and the selection stays silent. Read through ATK.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

#include "app/gui_support.h"
#include "watchlist/watch_list_control.h"

namespace {

std::vector<WatchListRow> TextRows(const std::vector<std::string>& texts) {
    std::vector<WatchListRow> rows;
    for (const std::string& text : texts) {
        WatchListRow row;
        row.text = text;
        rows.push_back(row);
    }
    return rows;
}

class ReplacedRows : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "rows", wxDefaultPosition, wxSize(400, 300));
        list = new WatchListControl(frame, wxID_ANY);
        list->SetName(wxString::FromUTF8("导航"));
        other = new WatchListControl(frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list, 1, wxEXPAND);
        sizer->Add(other, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        list->SetRows(TextRows({"A股", "基金", "港股"}));
        list->SetFocus();
        ASSERT_TRUE(PumpUntil([this] { return list->HasFocus(); }, 2000));
        list->SelectRow(0, false);
        PumpEvents(50);
        atkList = gtk_widget_get_accessible(list->GetConnectWidget());
        firstRow = atk_object_ref_accessible_child(atkList, 0);
        handlers.push_back(g_signal_connect(atkList, "active-descendant-changed", G_CALLBACK(OnActiveRow), this));
        handlers.push_back(g_signal_connect(atkList, "state-change::focused", G_CALLBACK(OnListFocused), this));
    }
    static void OnActiveRow(AtkObject*, gpointer row, gpointer data) {
        auto* self = static_cast<ReplacedRows*>(data);
        self->read.push_back(atk_object_get_name(ATK_OBJECT(row)));
        self->readObjects.push_back(ATK_OBJECT(row));
    }
    static void OnListFocused(AtkObject*, gchar*, gboolean on, gpointer data) {
        if (on) static_cast<ReplacedRows*>(data)->read.push_back("(list)");
    }
    void TearDown() override {
        for (gulong handler : handlers) g_signal_handler_disconnect(atkList, handler);
        if (firstRow) g_object_unref(firstRow);
        frame->Destroy();
        PumpEvents(20);
    }

    wxFrame* frame = nullptr;
    WatchListControl* list = nullptr;
    WatchListControl* other = nullptr;
    AtkObject* atkList = nullptr;
    std::vector<gulong> handlers;
    AtkObject* firstRow = nullptr;  // the row read before each test
    std::vector<std::string> read;
    std::vector<AtkObject*> readObjects;
};

TEST_F(ReplacedRows, TheSelectedRowOfNewRowsIsReadOnce) {
    // As a category is entered from the first root entry: new rows, the first selected without an
    // event. The row is a new object: a screen reader does not read the active row it read already,
    // nor should it read the status text announced on the old row with the new one.
    AnnounceLiveText(list, wxString::FromUTF8("已选择A股，回车进入"));
    list->SetRows(TextRows({"沪深A股", "创业板", "返回"}));
    list->SetSelection(0);
    PumpEvents(100);
    EXPECT_EQ(read, std::vector<std::string>({"沪深A股"}));
    ASSERT_EQ(readObjects.size(), 1u);
    EXPECT_NE(readObjects[0], firstRow);
    const gchar* description = atk_object_get_description(readObjects[0]);
    EXPECT_EQ(std::string(description ? description : ""), "");

    // Rows whose selected row is then selected with its own event are read by that event only.
    read.clear();
    list->SetRows(TextRows({"基金涨幅排行", "基金跌幅排行"}));
    list->SelectRow(1, false);
    PumpEvents(100);
    EXPECT_EQ(read, std::vector<std::string>({"基金跌幅排行"}));

    // A list rendered into its rows directly, of another count ("加载中..." giving way to the lines).
    read.clear();
    list->rows = TextRows({"股票：浦发银行，代码600000", "最新价：7.12", "涨跌：+0.05"});
    list->SetItemCount(list->rows.size());
    list->SetSelection(0);
    PumpEvents(100);
    EXPECT_EQ(read, std::vector<std::string>({"股票：浦发银行，代码600000"}));
}

TEST_F(ReplacedRows, ARefreshOfTheSameRowsAndSelectionIsSilent) {
    // The rows as they were, set again or rewritten in place (new prices of the same rows).
    list->SetRows(TextRows({"A股", "基金", "港股"}));
    list->rows[1].accessible_text = "基金，刷新后";
    list->RefreshRows();
    // Rows of another count whose selected row reads as it did: the list grew under it.
    list->SetRows(TextRows({"A股", "基金", "港股", "美股"}));
    list->SetSelection(0);
    PumpEvents(100);
    EXPECT_EQ(read, std::vector<std::string>());
}

TEST_F(ReplacedRows, WithoutASelectionTheListItselfIsRead) {
    list->SetRows({});
    PumpEvents(100);
    EXPECT_EQ(read, std::vector<std::string>({"(list)"}));
}

TEST_F(ReplacedRows, AListWithoutTheFocusSaysNothingAndReadsItsRowWhenTheFocusReturns) {
    other->SetFocus();
    ASSERT_TRUE(PumpUntil([this] { return other->HasFocus(); }, 2000));
    read.clear();
    list->SetRows(TextRows({"沪深A股", "创业板"}));
    list->SetSelection(0);
    PumpEvents(100);
    EXPECT_EQ(read, std::vector<std::string>());
    list->SetFocus();
    ASSERT_TRUE(PumpUntil([this] { return list->HasFocus(); }, 2000));
    list->NotifyWatchSelection();
    EXPECT_EQ(read, std::vector<std::string>({"沪深A股"}));
}

}  // namespace
