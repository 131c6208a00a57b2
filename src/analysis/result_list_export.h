#pragma once
// The copy text and the CSV file of the two-column result lists (patterns, strategy signals).
#include <string>

#include "analysis/result_rows.h"

// One line per row: key, ": ", value, line feed. An empty list gives an empty text.
std::string ResultListCopyText(const ResultRows& rows);

// One cell as written to the CSV file: commas and line breaks become ";", nothing is quoted, and a text
// that a spreadsheet would take for a formula (starting with =, +, - or @ and not wholly a decimal
// number, optionally with a trailing %) gets a leading apostrophe.
std::string ResultListCsvCell(const std::string& text);

// The whole file: header "字段,值", then key,value per row; every line ends with CR LF; UTF-8 without BOM.
std::string ResultListCsvText(const ResultRows& rows);

// Writes the file whole (temporary file, then rename); false when it cannot be written.
bool WriteResultListCsv(const std::string& path, const ResultRows& rows);
