#pragma once
// Character-set conversion over the C library's iconv: the outside quote services answer in GBK
// (code page 936), the rest of the program works in UTF-8.
#include <string>
#include <string_view>

// Converts GBK text to UTF-8. A byte sequence that is not valid GBK becomes one U+FFFD per byte that
// cannot start a character, and the conversion goes on with the next byte, so a damaged reply loses
// only its damaged characters. Returns false (out untouched) only when the system has no GBK
// converter.
bool ConvertGbkToUtf8(std::string_view gbk, std::string& out);
