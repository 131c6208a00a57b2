// The owner-drawn list's layout and drawing: a refresh with rows of other heights lays the list out again,
// a refresh of rows as they were only repaints, and a font set later reaches the drawing of every row.
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

#include "app/gui_support.h"
#include "watchlist/watch_list_control.h"

namespace {

// The list with its drawing reachable from the test.
class DrawnList : public WatchListControl {
public:
    using WatchListControl::WatchListControl;
    wxImage DrawRow(size_t n) const {
        wxBitmap bitmap(600, 48);
        {
            wxMemoryDC memory(bitmap);
            wxGCDC dc(memory);
            const wxRect rect(0, 0, 600, 48);
            OnDrawBackground(dc, rect, n);
            OnDrawItem(dc, rect, n);
        }
        return bitmap.ConvertToImage();
    }
};

WatchListRow QuoteRow(const std::string& code, bool quote) {
    WatchListRow row;
    row.name = "Stock " + code;
    row.code = code;
    row.text = row.name;
    row.price_text = "12.34";
    row.change_text = "+0.12";
    row.change_percent_text = "+0.98%";
    row.is_quote_row = quote ? 1 : 0;
    return row;
}

class WatchListLayout : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(600, 320));
        list = new DrawnList(frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        PumpEvents(100);
    }
    void TearDown() override {
        frame->Destroy();
        PumpEvents(20);
    }
    void FillRows(bool quote) {
        for (size_t i = 0; i < list->rows.size(); ++i) list->rows[i] = QuoteRow(std::to_string(600000 + i), quote);
    }

    wxFrame* frame = nullptr;
    DrawnList* list = nullptr;
};

TEST_F(WatchListLayout, RowsOfOtherHeightsAreLaidOutAgainAtTheSameCount) {
    list->rows.resize(60);
    FillRows(false);
    list->RefreshRows();
    PumpEvents(50);
    const int plainPage = list->GetScrollThumb(wxVERTICAL);
    ASSERT_GT(plainPage, 0);

    // The same rows again: the page stays.
    list->RefreshRows();
    PumpEvents(50);
    EXPECT_EQ(list->GetScrollThumb(wxVERTICAL), plainPage);

    // Taller rows at the same count: fewer fit on a page.
    FillRows(true);
    list->RefreshRows();
    PumpEvents(50);
    const int quotePage = list->GetScrollThumb(wxVERTICAL);
    EXPECT_LT(quotePage, plainPage);

    // Through SetRows, and after the count was set from outside: back to the short rows.
    std::vector<WatchListRow> shortRows;
    for (size_t i = 0; i < 60; ++i) shortRows.push_back(QuoteRow(std::to_string(600000 + i), false));
    list->SetItemCount(60);
    list->SetRows(shortRows);
    PumpEvents(50);
    EXPECT_EQ(list->GetScrollThumb(wxVERTICAL), plainPage);
    EXPECT_EQ(list->GetItemCount(), 60u);
}

TEST_F(WatchListLayout, AFontSetLaterReachesTheRows) {
    list->SetRows({QuoteRow("600000", true)});
    const wxImage before = list->DrawRow(0);
    // Same size, other style: the sizes and weights the rows derive stay the same, the font does not.
    wxFont italic = list->GetFont();
    italic.SetStyle(wxFONTSTYLE_ITALIC);
    list->SetFont(italic);
    const wxImage after = list->DrawRow(0);
    ASSERT_EQ(before.GetWidth(), after.GetWidth());
    ASSERT_EQ(before.GetHeight(), after.GetHeight());
    const size_t bytes = static_cast<size_t>(before.GetWidth()) * static_cast<size_t>(before.GetHeight()) * 3;
    EXPECT_NE(std::string(reinterpret_cast<const char*>(before.GetData()), bytes),
              std::string(reinterpret_cast<const char*>(after.GetData()), bytes));
    // Drawing again with the font unchanged gives the same picture.
    const wxImage again = list->DrawRow(0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.GetData()), bytes),
              std::string(reinterpret_cast<const char*>(again.GetData()), bytes));
}

}  // namespace
