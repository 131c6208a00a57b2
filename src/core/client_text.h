#pragma once
// Small text helpers of the reply parsers: junk values of detail rows, fund codes, fixed-precision
// JSON numbers, one-line excerpts of reply bodies, and splitting of plain-text quote replies.
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "core/records.h"

// True for texts that carry no value: empty after trimming, or (any case) "readdata",
// "querydataavailable", "null", "n/a", "none". "0" and "-" are values.
bool IsJunkValue(const std::string& text);
// Trimmed rows, without those whose label is empty or whose value is junk; order kept.
std::vector<QuoteDetailRow> RemoveJunkValues(const std::vector<QuoteDetailRow>& rows);
// Fund codes: "fd..." or six digits starting with 1 or 5, after dropping white space, a market
// prefix (sh, sz, bj, kc) and anything from the first ".".
bool IsFundCode(const std::string& code);
// A JSON number in fixed notation with that many decimals; "-" for anything that is not a number.
std::string FormatFixedPrecision(const rapidjson::Value& value, int32_t decimals);
// Line breaks and tabs become spaces, the text is cut at `limit` bytes (never inside a UTF-8
// character), trailing white space removed, and "..." appended when something was cut.
std::string ToSingleLine(const std::string& text, size_t limit);
// Fields between delimiters, empty ones kept; a trailing delimiter adds no empty field and an empty
// text gives none.
std::vector<std::string> SplitText(const std::string& text, char delimiter);
