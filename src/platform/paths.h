#pragma once
#include <string>

// The user's documents folder: XDG_DOCUMENTS_DIR (from the environment or user-dirs.dirs),
// else $HOME/Documents. Empty when no home folder is known.
std::string GetDocumentsDir();
// The user's home folder ($HOME, else the password database); empty when unknown.
std::string GetHomeDir();
// The user's configuration folder ($XDG_CONFIG_HOME, else $HOME/.config); empty when unknown.
std::string GetConfigDir();
// Creates the folder and its missing parents; true when it exists as a folder afterwards.
bool MakeDirs(const std::string& path);
