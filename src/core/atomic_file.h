#pragma once
// Whole-file writes that a crash never leaves half done: a temporary file in the same folder,
// flushed, then renamed over the old one.
#include <string>
#include <string_view>

// False when the file could not be written; the old file is then untouched.
bool WriteFileAtomically(const std::string& path, std::string_view contents);
// Reads a whole file; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& contents);
