#pragma once
// Whole-file writes that a crash never leaves half done: a temporary file in the same folder,
// flushed, then renamed over the old one.
#include <string>
#include <string_view>
#include <vector>

// False when the file could not be written; the old file is then untouched.
bool WriteFileAtomically(const std::string& path, std::string_view contents);
// Reads a whole file; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& contents);

// Removes what writes cut short by a crash left behind: the temporary files of these files
// ("<name>.tmp." and the six characters that mkstemp chose, in the same folder). Only regular files of
// exactly that form go; everything else in the folders stays. Call it only while no write of these
// files can be under way.
void RemoveStaleTempFiles(const std::vector<std::string>& paths);
