/*
 * Keeps the table rows with any cell containing a lower-case filter, then stably sorts the kept
 * rows by the text of one column.
 */
#include "ui/navigation/table_rows.h"

#include <algorithm>

#include "app/text_helpers.h"

namespace {

const std::string& CellOf(const TableRow& row, size_t column) {
    // A static empty string lets a short row compare as empty without building a temporary string.
    static const std::string empty;
    return column < row.size() ? row[column] : empty;
}

}  // namespace

std::vector<TableRow> FilterAndSortTableRows(const std::vector<TableRow>& rows, const std::string& filter, int column,
                                             bool ascending) {
    std::vector<TableRow> kept;
    for (const TableRow& row : rows) {
        // Only the cells are lower-cased here, so the caller must pass a lower-case filter. The
        // row {"ABC", "x"} is kept for "bc".
        const bool match = filter.empty() || std::any_of(row.begin(), row.end(), [&filter](const std::string& cell) {
                               return ToLowerAscii(cell).find(filter) != std::string::npos;
                           });
        if (match) kept.push_back(row);
    }
    if (column >= 0) {
        const size_t index = static_cast<size_t>(column);
        // std::string compares as unsigned bytes, which keeps UTF-8 texts in code-point order.
        std::stable_sort(kept.begin(), kept.end(), [index, ascending](const TableRow& a, const TableRow& b) {
            // Descending swaps the arguments rather than reversing, so equal cells keep their
            // filtered order in both directions.
            return ascending ? CellOf(a, index) < CellOf(b, index) : CellOf(b, index) < CellOf(a, index);
        });
    }
    return kept;
}
