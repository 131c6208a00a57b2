#pragma once
// Request values, reply links and instrument-kind words.
#include <string>

// Percent-encodes every byte except ASCII letters, digits and "-", "_", ".", "~" (a space becomes
// %20, "%" becomes %25: already encoded text is encoded again).
std::string UrlEncode(const std::string& text);
// Repairs the mistyped or missing schemes of the links in news and announcement replies:
// "htp:/" and "htps:/", a single slash after the scheme, "//host", and links with no scheme at all.
std::string FixUrlScheme(const std::string& link);
// Lower-cases the word; "jj", "etf", "lof" become "fund" and "zs", "idx" become "index".
std::string NormalizeSecurityType(std::string word);
