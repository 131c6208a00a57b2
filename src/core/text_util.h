#pragma once
// Text, number and date helpers shared by the reply parsers and the views. Pure functions, safe on
// any thread. White space means the six ASCII characters space, \t, \n, \v, \f and \r; bytes of 0x80
// and above never count. Numbers never depend on the process locale, and dates are China times
// (Asia/Shanghai) whatever zone the machine is set to.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

bool IsAsciiSpace(char c);
std::string AsciiLower(std::string text);

std::string TrimCopy(std::string text);
// The name the views use for TrimCopy.
std::string TrimWhitespace(std::string text);
void RemoveWhitespace(std::string& text);
std::string ExtractDigits(std::string_view text);

// At most n bytes of the text. The cut never splits a UTF-8 character: when byte n falls inside one,
// the whole character is left out (a half character would turn the line into invalid UTF-8).
std::string TruncateText(std::string_view text, size_t n);
// Length of the longest prefix of text[0, n) that does not end inside a well-formed UTF-8 sequence.
size_t Utf8SafeCut(std::string_view text, size_t n);

// Cleans a name or free text of a reply: drops control and zero-width characters, turns every run of
// space-like characters into one space, trims. The result is always valid UTF-8.
std::string SanitizeText(std::string_view text);
// Each run of Unicode white space becomes one space; other characters below U+0020 are dropped
// without ending a run; nothing is trimmed. UTF-8 in and out (the views convert at display time).
std::string CollapseWhitespace(std::string_view text);

// GBK (code page 936) to UTF-8, up to the first zero byte. Invalid bytes become U+FFFD; the input is
// returned unchanged when the system cannot convert at all.
std::string GbkToUtf8(std::string_view gbk);

// Fixed notation with that many decimals, rounded to nearest (2.5, 2 -> "2.50"; 1234.5678, 0 -> "1235").
// A negative count means the stream default of six.
std::string FormatDecimal(double value, int32_t decimals);
// Default stream form of a double: six significant digits, the shorter of plain and exponent notation.
std::string FormatGeneral(double value);

// Locale-free decimal readers in the manner of strtod / strtol: leading white space and a sign are
// allowed, the longest leading number is taken and the rest ignored. False when no number starts the
// text, the value is out of range, or the text spells NaN or infinity.
bool ParseLeadingDouble(std::string_view text, double& out);
bool ParseLeadingInt64(std::string_view text, int64_t& out);

// "YYYYMMDD" -> "YYYY-MM-DD"; any other length unchanged.
std::string FormatCompactDate(const std::string& text);
// "YYYYMMDDhhmmss..." -> "YYYY年MM月DD日hh时mm分ss秒"; shorter texts unchanged.
std::string FormatCompactDateTime(const std::string& text);
// "2024-01-02T15:04:05+08:00" -> "2024-01-02 15:04:05".
std::string FormatIsoTimestamp(std::string text);

// China wall-clock time of a moment, independent of the process zone. False for moments outside the
// years 1970 to 3000.
bool ToChinaTime(int64_t secondsSinceEpoch, std::tm& out);
// "%Y-%m-%d %H:%M:%S" in China time; empty for 0, negative values and moments outside 1970..3000
// (a millisecond count passed by mistake gives no text rather than a date in the year 55000).
std::string FormatUnixTime(int64_t secondsSinceEpoch);

// "eastmoney" -> "东方财富" and the like; other words trimmed as written.
std::string DataSourceDisplayName(std::string source);
