#pragma once
// Conversions between the UTF-8 texts the program carries and the display strings of the toolkit,
// and small text and number helpers shared by the views.
#include <string>
#include <string_view>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/records.h"

// UTF-8 to a display string; bytes that are not valid UTF-8 make every non-ASCII byte a "?".
wxString Utf8ToWx(std::string_view text);
// UTF-8 to a display string; invalid UTF-8 keeps only its printable ASCII bytes.
wxString Utf8ToWxOrAscii(std::string_view text);

std::string TrimSpaces(std::string_view text);
std::string ToLowerAscii(std::string text);
std::string KeepDigits(std::string_view text);
std::string KeepPrintableAscii(std::string_view text);
bool IsAllDigits(std::string_view text);
// Reads a number written with thousands separators; false (out untouched) when anything else is left.
bool TryParseNumber(std::string_view text, double* out);
// A Shanghai or Shenzhen stock by its market, else by a six-digit code starting with 6, 0 or 3.
bool IsMainlandStock(const StockItem& stock);

// Lines as line-by-line reading gives them: "\r" stays, no empty line after a final "\n".
std::vector<std::string> SplitLines(std::string_view text);
// A single line break joins lines with a space; two or more end a paragraph.
std::vector<std::string> SplitParagraphs(std::string_view text);
// Greedy word wrap at spaces, counting characters; over-long words are cut.
wxString WrapText(const wxString& text, int maxWidth);
// One "field: value" line per non-empty input line (commas become ": ").
wxArrayString SplitKeyValueLines(const wxString& text);
// The words of a text: runs of white space separate, no word is empty.
std::vector<std::string> SplitIntoWords(std::string_view text);
// The rest of the first line that starts with the prefix; empty when none does.
std::string ValueAfterPrefix(const std::vector<std::string>& lines, std::string_view prefix);
