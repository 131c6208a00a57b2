/*
 * Tests for the data folder and atomic file writes, all run in scratch directories. ScopedEnv
 * points the documents and home variables at those directories for the length of each test.
 * GetAppDataDir and GetClientDataDir must give the same ".../RadAzIruzor/apps/varnel" path, create
 * it only when asked, and give "" when the folder chain cannot be made. WriteFileAtomically must
 * replace whole files with mode 0600, leave no temporary file and keep concurrent writers apart.
 * RemoveStaleTempFiles must remove only the six-character temporary files of the paths it is
 * given.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/atomic_file.h"
#include "core/data_folder.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Sorted so the expected lists can be compared regardless of the order the directory iterator
// uses.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A failed read is recorded as a test failure, and whatever was read is still returned.
std::string Read(const std::string& path) {
    std::string s;
    EXPECT_TRUE(ReadWholeFile(path, s));
    return s;
}

}  // namespace

TEST(DataFolder, FreshProfileCreatesTheFolderChainBelowTheDocumentsFolder) {
    ScratchDir docs;
    ScopedEnv env("XDG_DOCUMENTS_DIR", docs.path());
    const std::string expected = docs.path() + "/RadAzIruzor/apps/varnel";

    EXPECT_EQ(GetAppDataDir(false), expected);
    EXPECT_FALSE(fs::exists(docs.path() + "/RadAzIruzor"));  // false never creates

    EXPECT_EQ(GetAppDataDir(true), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    // The client folder resolves to the same path as the app folder.
    EXPECT_EQ(GetClientDataDir(true), expected);

    // An existing folder is returned and left as it is.
    std::ofstream(expected + "/ui_prefs.ini") << "a=1\n";
    EXPECT_EQ(GetAppDataDir(true), expected);
    EXPECT_EQ(GetClientDataDir(true), expected);
    EXPECT_EQ(Entries(expected), std::vector<std::string>{"ui_prefs.ini"});
}

TEST(DataFolder, DocumentsFolderDefaultsToHomeDocuments) {
    ScratchDir home;
    ScopedEnv h("HOME", home.path());
    // std::nullopt unsets the variable, so the lookup must fall back to HOME.
    ScopedEnv d("XDG_DOCUMENTS_DIR", std::nullopt);
    ScopedEnv c("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(GetClientDataDir(true), home.path() + "/Documents/RadAzIruzor/apps/varnel");
    EXPECT_TRUE(fs::is_directory(home.path() + "/Documents/RadAzIruzor/apps/varnel"));
}

TEST(DataFolder, FileInPlaceOfTheFolderGivesAnEmptyPath) {
    ScratchDir docs;
    ScopedEnv env("XDG_DOCUMENTS_DIR", docs.path());
    fs::create_directories(docs.path() + "/RadAzIruzor/apps");
    std::ofstream(docs.path() + "/RadAzIruzor/apps/varnel") << "not a folder";
    EXPECT_EQ(GetAppDataDir(true), "");
    EXPECT_EQ(GetClientDataDir(true), "");
    // The regular file blocking the path is left untouched, not replaced by a folder.
    EXPECT_TRUE(fs::is_regular_file(docs.path() + "/RadAzIruzor/apps/varnel"));
}

TEST(DataFolder, ReadOnlyDocumentsFolderGivesAnEmptyPath) {
    // Root ignores the 0500 mode, so the test would not see a failure.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ScratchDir docs;
    ScopedEnv env("XDG_DOCUMENTS_DIR", docs.path());
    // Mode 0500 allows reading and listing but not creating the RadAzIruzor subfolder.
    chmod(docs.path().c_str(), 0500);
    EXPECT_EQ(GetAppDataDir(true), "");
    // Write permission is restored so ScratchDir can delete the folder.
    chmod(docs.path().c_str(), 0700);
}

TEST(AtomicFile, ReplacesWholeFilesAndLeavesNoTemporaryFile) {
    ScratchDir dir;
    const std::string path = dir.File("alert_state.json");
    ASSERT_TRUE(WriteFileAtomically(path, std::string(100000, 'L')));
    EXPECT_EQ(Read(path).size(), 100000u);
    // A short write after the 100000-byte one must leave no tail of the old content behind.
    ASSERT_TRUE(WriteFileAtomically(path, "{\"short\":true}"));
    EXPECT_EQ(Read(path), "{\"short\":true}");
    ASSERT_TRUE(WriteFileAtomically(path, ""));
    EXPECT_EQ(Read(path), "");
    // The length 8 is given explicitly so the embedded NUL and the 0xFF byte are part of the
    // content.
    ASSERT_TRUE(WriteFileAtomically(path, std::string("bin\0ary\xFF", 8)));
    EXPECT_EQ(Read(path), std::string("bin\0ary\xFF", 8));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"alert_state.json"});
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, FailedWriteLeavesTheOldFileAndNoLitter) {
    ScratchDir dir;
    // Missing parent folders are not created, so the write fails.
    EXPECT_FALSE(WriteFileAtomically(dir.File("missing/sub/x.json"), "x"));
    EXPECT_FALSE(WriteFileAtomically("", "x"));
    // A folder of that name cannot be replaced by a file.
    fs::create_directory(dir.File("taken"));
    std::ofstream(dir.File("taken/keep")) << "k";
    EXPECT_FALSE(WriteFileAtomically(dir.File("taken"), "x"));
    EXPECT_TRUE(fs::is_directory(dir.File("taken")));
    // Only "taken" remains, so the failed writes left no temporary file.
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"taken"});
}

TEST(AtomicFile, ConcurrentWritersNeverMixTheirContents) {
    ScratchDir dir;
    const std::string path = dir.File("ui_prefs.ini");
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w) {
        writers.emplace_back([&, w] {
            // Each writer's content has its own length and letter, so the final file shows which
            // writer won and whether any contents were mixed.
            const std::string content(50000 + w, static_cast<char>('a' + w));
            for (int i = 0; i < 20; ++i) EXPECT_TRUE(WriteFileAtomically(path, content));
        });
    }
    for (auto& t : writers) t.join();
    std::string final = Read(path);
    ASSERT_GE(final.size(), 50000u);
    // The final length gives the winning writer, e.g. a size of 50003 means w = 3 and the file
    // must be 50003 'd' characters.
    const int w = static_cast<int>(final.size() - 50000);
    EXPECT_EQ(final, std::string(50000 + w, static_cast<char>('a' + w)));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"ui_prefs.ini"});
}

TEST(AtomicFile, StaleTemporaryFilesOfTheNamedFilesAloneAreRemoved) {
    ScratchDir dir;
    ScratchDir outside;
    std::ofstream(outside.File("target")) << "t";
    // Kept names fail the pattern in some way: a wrong suffix length, a non-alphanumeric
    // character, a missing ".tmp." point, a file that was not named, or extra text after the
    // suffix.
    const char* kept[] = {
        "alert_state.json",            // the file itself
        "alert_state.json.tmp.ab12C",  // not six characters
        "alert_state.json.tmp.ab-12C",
        "alert_state.json.tmpXabc123",
        "other.json.tmp.abc123",  // a file that was not named
        "alert_state.json.tmp.abc123.bak",
    };
    for (const char* name : kept) std::ofstream(dir.File(name)) << "k";
    // Removed names are a named file plus ".tmp." plus exactly six letters or digits, of either
    // case.
    for (const char* name : {"alert_state.json.tmp.Ab12Cd", "alert_state.json.tmp.zzzzzz", "ui_prefs.ini.tmp.000000"}) {
        std::ofstream(dir.File(name)) << "{\"half";
    }
    fs::create_directory(dir.File("alert_state.json.tmp.folder"));
    // The symlink has a matching six-character suffix but must survive, and its outside target
    // must not be touched.
    fs::create_symlink(outside.File("target"), dir.File("alert_state.json.tmp.link01"));

    // A path in a missing folder and an empty path are passed too; they must not stop the other
    // paths from being cleaned.
    RemoveStaleTempFiles({dir.File("alert_state.json"), dir.File("ui_prefs.ini"), dir.File("missing/x.json"), ""});

    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    expected.push_back("alert_state.json.tmp.folder");
    expected.push_back("alert_state.json.tmp.link01");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(dir.path()), expected);
    EXPECT_TRUE(fs::exists(outside.File("target")));
}
