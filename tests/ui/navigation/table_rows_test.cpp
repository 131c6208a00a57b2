/*
 * Checks FilterAndSortTableRows on a fixed four-row table. The filter keeps the rows in which any
 * cell contains the text, with ASCII letters compared regardless of case. The sort orders rows
 * stably by one column's bytes, and a row that lacks that column counts as empty.
 */
#include "ui/navigation/table_rows.h"

#include <gtest/gtest.h>

namespace {

// The second row has no third cell, which tests the missing-cell case. Rows one and four share
// "10.5", so their relative order shows whether the sort is stable.
const std::vector<TableRow> kRows = {
    {"600000", "浦发银行", "10.5"},
    {"000001", "平安银行"},
    {"AAPL", "Apple", "9.8"},
    {"600036", "招商银行", "10.5"},
};

// Reduces each row to its first cell so that whole results compare as short lists. An empty row
// gives "" instead of indexing past its end.
std::vector<std::string> FirstCells(const std::vector<TableRow>& rows) {
    std::vector<std::string> cells;
    for (const TableRow& row : rows) cells.push_back(row.empty() ? "" : row[0]);
    return cells;
}

TEST(TableRowsTest, FilterKeepsOrderAndMatchesAnyCellIgnoringAsciiCase) {
    struct Case {
        std::string filter;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {"600000", "000001", "AAPL", "600036"}},
        {"银行", {"600000", "000001", "600036"}},
        {"apple", {"AAPL"}},
        {"aapl", {"AAPL"}},
        {"10.5", {"600000", "600036"}},
        {"不存在", {}},
    };
    // Column -1 leaves the filtered rows in their input order, as the empty-filter case shows.
    for (const Case& c : cases) EXPECT_EQ(FirstCells(FilterAndSortTableRows(kRows, c.filter, -1, true)), c.expected) << c.filter;
}

TEST(TableRowsTest, SortIsStableByteWiseAndAMissingCellIsEmpty) {
    // Column 2: the row without it sorts first ascending; equal prices keep their order both ways.
    EXPECT_EQ(FirstCells(FilterAndSortTableRows(kRows, "", 2, true)),
              (std::vector<std::string>{"000001", "600000", "600036", "AAPL"}));
    // Descending is not the ascending result reversed: the two "10.5" rows keep 600000 before
    // 600036 in both directions.
    EXPECT_EQ(FirstCells(FilterAndSortTableRows(kRows, "", 2, false)),
              (std::vector<std::string>{"AAPL", "600000", "600036", "000001"}));
    // Texts, not numbers: "9.8" sorts after "10.5".
    EXPECT_EQ(FirstCells(FilterAndSortTableRows(kRows, "银行", 0, false)),
              (std::vector<std::string>{"600036", "600000", "000001"}));
    // Empty input stays empty, whatever the filter.
    EXPECT_TRUE(FilterAndSortTableRows({}, "x", 0, true).empty());
}

}  // namespace
