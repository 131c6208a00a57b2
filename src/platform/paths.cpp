/*
 * Works out the user's home, configuration and documents folders and creates folders. Each lookup
 * tries environment variables first, then a fallback: the password database for home,
 * $HOME/.config for configuration, and user-dirs.dirs and then $HOME/Documents for documents. The
 * documents lookup calls the home and configuration lookups. An empty string means the folder is
 * unknown.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

std::string GetHomeDir() {
    // An empty HOME counts as unset and falls through to the password database.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}

std::string GetConfigDir() {
    // A relative XDG_CONFIG_HOME is ignored, and the home-based default is used instead.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && xdg[0] == '/') return xdg;
    std::string home = GetHomeDir();
    return home.empty() ? std::string() : home + "/.config";
}

namespace {
// Reads XDG_DOCUMENTS_DIR="$HOME/..." from user-dirs.dirs, the way xdg-user-dirs writes it.
std::string DocumentsFromUserDirs(const std::string& home) {
    std::string config = GetConfigDir();
    if (config.empty()) return {};
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        // Lines not starting with the key are skipped, so a commented-out "#XDG_DOCUMENTS_DIR="
        // line never matches.
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // With home /home/a, "$HOME/Docs" becomes /home/a/Docs.
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        // A documents folder equal to the home folder means "not set".
        if (value.empty() || value[0] != '/' || value == home || value == home + "/") return {};
        return value;
    }
    return {};
}
}  // namespace

std::string GetDocumentsDir() {
    // This value is only checked for being absolute; unlike the file's value, it is not compared
    // with the home folder.
    if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && env[0] == '/') return env;
    std::string home = GetHomeDir();
    if (home.empty()) return {};
    std::string fromFile = DocumentsFromUserDirs(home);
    return fromFile.empty() ? home + "/Documents" : fromFile;
}

bool MakeDirs(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // The error is ignored; is_directory decides the result, so an existing folder gives true and
    // a plain file at the path gives false.
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}
