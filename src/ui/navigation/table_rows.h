#pragma once
// Filtering and ordering of the rows of a table view: plain cells of text, no numbers read.
#include <string>
#include <vector>

using TableRow = std::vector<std::string>;

// The rows of which at least one cell, lower-cased (ASCII letters), contains `filter` (all rows when it
// is empty), in their order; then stably sorted by the text of column `column` when it is 0 or more,
// byte by byte, a missing cell counting as empty.
std::vector<TableRow> FilterAndSortTableRows(const std::vector<TableRow>& rows, const std::string& filter, int column,
                                             bool ascending);
