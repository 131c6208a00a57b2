/*
 * Writes whole files through a temporary file next to them that is flushed and then renamed,
 * removes temporaries that an interrupted write left behind, and reads files back whole.
 * WriteFileAtomically and IsTempFileOf agree on the temporary name: the target path, ".tmp." and
 * six characters chosen by mkstemp. A live write's temporary looks the same as a stale one.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <vector>

bool WriteFileAtomically(const std::string& path, std::string_view contents) {
    if (path.empty()) return false;
    // The template is the target path plus the suffix, so the temporary lands in the same folder
    // and the later rename stays within one file system.
    std::vector<char> tmpl(path.begin(), path.end());
    const char suffix[] = ".tmp.XXXXXX";
    tmpl.insert(tmpl.end(), suffix, suffix + sizeof(suffix));  // keeps the terminating zero
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return false;
    std::string tmp(tmpl.data());
    // mkstemp creates the file 0600: the data folder's files are the user's private data.
    size_t done = 0;
    bool ok = true;
    while (done < contents.size()) {
        // A write may take only part of the bytes, so the loop resumes at `done`; an interrupted
        // call is retried and any other error abandons the file. Empty contents skip the loop and
        // give an empty file.
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // fsync comes before the rename; without it a crash could leave the new name pointing at data
    // that is not yet on disk.
    if (ok && fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    // On any failure the temporary is removed and the target keeps its old contents.
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

namespace {

// The name mkstemp gives a temporary file of `name`: the name, ".tmp." and six letters or digits.
bool IsTempFileOf(const std::string& entry, const std::string& name) {
    const std::string prefix = name + ".tmp.";
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

void RemoveStaleTempFiles(const std::vector<std::string>& paths) {
    namespace fs = std::filesystem;
    // The files' names by folder: each folder is read once, however many of the files it holds.
    std::map<std::string, std::vector<std::string>> namesByFolder;
    for (const std::string& path : paths) {
        const size_t slash = path.rfind('/');
        if (path.empty() || slash == std::string::npos || slash + 1 == path.size()) continue;
        namesByFolder[path.substr(0, slash + 1)].push_back(path.substr(slash + 1));
    }
    for (const auto& [folder, names] : namesByFolder) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            const bool stale = std::any_of(names.begin(), names.end(),
                                           [&entry](const std::string& name) { return IsTempFileOf(entry, name); });
            if (!stale) continue;
            std::error_code statError;
            // symlink_status does not follow links, so a link named like a temporary stays. A
            // folder that cannot be read is passed over without a report.
            if (fs::is_regular_file(it->symlink_status(statError)) && !statError) ::unlink(it->path().c_str());
        }
    }
}

bool ReadWholeFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    contents = ss.str();
    return true;
}
