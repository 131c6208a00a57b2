#pragma once
// The program's texts are UTF-8; the toolkit's display strings are wxString. One conversion for every view.
#include <string>

#include <wx/string.h>

inline wxString U(const char* text) { return wxString::FromUTF8(text); }
inline wxString U(const std::string& text) { return wxString::FromUTF8(text); }
