/*
 * Makes a uniquely named folder below the system's temporary folder with mkdtemp, throwing if that
 * fails, and removes it recursively on destruction, ignoring errors.
 */
#include "support/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

ScratchDir::ScratchDir() {
    std::string base = std::filesystem::temp_directory_path().string() + "/kq-test-XXXXXX";
    std::vector<char> tmpl(base.begin(), base.end());
    tmpl.push_back('\0');
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir = tmpl.data();
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
