/*
 * Tests the saved login file: where it lives, what SaveLoginPrefs writes for each pairing of
 * remember and auto-login, and how LoadLoginPrefs reads, repairs and rewrites it. The password is
 * kept on disk only in protected form. A fixture points HOME and XDG_CONFIG_HOME at a scratch
 * folder, so each test starts with no file and no key, and restores both variables afterwards.
 * Tests write raw files, load them into a fresh LoginPrefs, and compare both the members and the
 * exact bytes left on disk. The expected texts therefore fix the key order, the line endings and
 * which lines are dropped.
 */
#include "account/login_prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "account/saved_password.h"
#include "platform/secret_box.h"
#include "support/scratch_dir.h"

namespace {

// Points HOME and the configuration folder at a scratch folder for one test.
class LoginPrefsTest : public ::testing::Test {
protected:
    // Records each variable's old value, or that it was unset, before overriding it, so TearDown
    // can put back exactly what was there. The expected file path is then built beneath the new
    // HOME.
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", dir.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir.path() + "/.config").c_str(), 1);
        path = dir.path() + "/Documents/RadAzIruzor/apps/varnel/login_prefs.ini";
    }
    // A variable that was unset before the test is unset again rather than left set to an empty
    // value.
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // Creates the folders first, because a test may write the file before any save has made them.
    // Binary mode keeps the CR LF cases byte for byte.
    void WriteFile(const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Reads in binary so comparisons see the exact bytes on disk; a missing file reads as empty.
    std::string ReadFile() {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool FileExists() { return std::filesystem::exists(path); }
    // Protects a password through the same call the program uses and fails the test if protection
    // is impossible. This lets expected file text be built with a real protected value.
    std::string Protect(const std::string& plain) {
        std::string text;
        EXPECT_TRUE(ProtectSavedPassword(plain, &text));
        return text;
    }
    // The password_enc value of the file, empty when there is none.
    std::string ProtectedInFile() {
        std::istringstream in(ReadFile());
        std::string line;
        // 13 is the length of "password_enc=", so the rest of the first such line is returned.
        while (std::getline(in, line))
            if (line.rfind("password_enc=", 0) == 0) return line.substr(13);
        return {};
    }

    ScratchDir dir;
    std::string path;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// The expected path is the one the fixture built beneath the scratch HOME.
TEST_F(LoginPrefsTest, PathIsInTheDataFolder) {
    EXPECT_EQ(LoginPrefsPath(false), path);
}

// With both switches on, the members keep their values and the file gets five lines in a fixed
// order. The protected value stands in place of the password. Loading it back must recover the
// plain password, including its non-ASCII part.
TEST_F(LoginPrefsTest, SaveRememberedLoginWritesProtectedPasswordAndReadsItBack) {
    LoginPrefs prefs;
    SaveLoginPrefs(prefs, "13800138000", "s3cret密码", true, true);
    EXPECT_EQ(prefs.savedPhone, "13800138000");
    EXPECT_EQ(prefs.savedPassword, "s3cret密码");
    EXPECT_TRUE(prefs.rememberPassword);
    EXPECT_TRUE(prefs.autoLogin);

    const std::string text = ReadFile();
    const std::string enc = ProtectedInFile();
    ASSERT_FALSE(enc.empty());
    EXPECT_EQ(text, "version=2\nphone=13800138000\npassword_enc=" + enc + "\nremember=1\nautologin=1\n");
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    // 0077 masks the group and other permission bits; any of them being set fails the check.
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the file is the user's private data";

    LoginPrefs loaded;
    LoadLoginPrefs(loaded);
    EXPECT_EQ(loaded.savedPhone, "13800138000");
    EXPECT_EQ(loaded.savedPassword, "s3cret密码");
    EXPECT_TRUE(loaded.rememberPassword);
    EXPECT_TRUE(loaded.autoLogin);
    // A load whose protected value was readable must leave the file byte for byte as it was.
    EXPECT_EQ(ReadFile(), text) << "a readable protected password is not rewritten";
}

// Each case starts from empty prefs and the phone 139. A remembered password is kept only when it
// is non-empty. An empty password turns remember and auto-login off but keeps the phone.
// Auto-login without remember is dropped. Turning both off, as a logout does, also forgets the
// phone.
TEST_F(LoginPrefsTest, SaveRules) {
    struct Case {
        const char* what;
        const char* password;
        bool remember, autoLogin;
        const char* phoneAfter;
        bool rememberAfter, autoAfter;
        bool passwordKept;
    };
    const Case cases[] = {
        {"remember, no auto-login", "pw", true, false, "139", true, false, true},
        {"remember with an empty password keeps the phone", "", true, true, "139", false, false, false},
        {"remember with an empty password, no auto-login", "", true, false, "139", false, false, false},
        {"auto-login without remember keeps the phone", "pw", false, true, "139", false, false, false},
        {"neither (logout) forgets the phone", "pw", false, false, "", false, false, false},
    };
    for (const Case& c : cases) {
        LoginPrefs prefs;
        SaveLoginPrefs(prefs, "139", c.password, c.remember, c.autoLogin);
        EXPECT_EQ(prefs.savedPhone, c.phoneAfter) << c.what;
        EXPECT_EQ(prefs.rememberPassword, c.rememberAfter) << c.what;
        EXPECT_EQ(prefs.autoLogin, c.autoAfter) << c.what;
        EXPECT_EQ(prefs.savedPassword, c.passwordKept ? c.password : "") << c.what;
        std::string expected = std::string("version=2\nphone=") + c.phoneAfter + "\n";
        // The password_enc line appears only when the password is kept. Its value is read back
        // from the file rather than computed, so only its presence and place are checked.
        if (c.passwordKept) expected += "password_enc=" + ProtectedInFile() + "\n";
        expected += std::string("remember=") + (c.rememberAfter ? "1" : "0") + "\nautologin=" +
                    (c.autoAfter ? "1" : "0") + "\n";
        EXPECT_EQ(ReadFile(), expected) << c.what;
    }
}

// The phone and password arguments are references to the very members being overwritten. A save
// that cleared a member before reading its argument would fail this test.
TEST_F(LoginPrefsTest, ArgumentsMayBeTheMembersThemselves) {
    LoginPrefs prefs;
    prefs.savedPhone = "13700000000";
    prefs.savedPassword = "pw";
    SaveLoginPrefs(prefs, prefs.savedPhone, prefs.savedPassword, true, false);
    EXPECT_EQ(prefs.savedPhone, "13700000000");
    EXPECT_EQ(prefs.savedPassword, "pw");
    EXPECT_TRUE(prefs.rememberPassword);
}

TEST_F(LoginPrefsTest, PasswordThatCannotBeProtectedIsNotRemembered) {
    // A directory where the key file belongs makes the protection fail.
    std::filesystem::create_directories(secret_box::DefaultKeyPath());
    LoginPrefs prefs;
    // Although both switches are asked for, failed protection is expected to turn remember and
    // auto-login off and write no password line. The phone is still saved.
    SaveLoginPrefs(prefs, "139", "pw", true, true);
    EXPECT_EQ(prefs.savedPassword, "");
    EXPECT_FALSE(prefs.rememberPassword);
    EXPECT_FALSE(prefs.autoLogin);
    EXPECT_EQ(prefs.savedPhone, "139");
    EXPECT_EQ(ReadFile(), "version=2\nphone=139\nremember=0\nautologin=0\n");
}

// With no file, every member must keep its earlier value and no file may be created.
TEST_F(LoginPrefsTest, NoFileLeavesMembersAndCreatesNothing) {
    LoginPrefs prefs;
    prefs.savedPhone = "keep";
    prefs.rememberPassword = true;
    LoadLoginPrefs(prefs);
    EXPECT_EQ(prefs.savedPhone, "keep");
    EXPECT_TRUE(prefs.rememberPassword);
    EXPECT_FALSE(FileExists());
}

// Each case writes a raw file and loads it into prefs holding a stale password, which the load
// must replace. Only the exact line remember=1 turns remembering on, and without it or a readable
// password, both switches load as off. Keys are matched case-sensitively and untrimmed, the last
// line for a key wins, and the value is everything after the first "=". CR LF line ends and a
// missing final newline are accepted.
TEST_F(LoginPrefsTest, ReadingRules) {
    const std::string enc = Protect("pw");
    struct Case {
        const char* what;
        std::string file;
        const char* phone;
        const char* password;
        bool remember, autoLogin;
    };
    const Case cases[] = {
        {"remember=true counts as off", "version=2\nphone=1\npassword_enc=" + enc + "\nremember=true\nautologin=1\n",
         "1", "", false, false},
        {"remember=0 with a protected password", "version=2\nphone=1\npassword_enc=" + enc + "\nremember=0\nautologin=1\n",
         "1", "", false, false},
        {"carriage returns", "version=2\r\nphone=1\r\npassword_enc=" + enc + "\r\nremember=1\r\nautologin=1\r\n", "1",
         "pw", true, true},
        {"last line of a key wins, no final line feed", "phone=1\nphone=2\nremember=0\nremember=1\nautologin=1\npassword_enc=" + enc,
         "2", "pw", true, true},
        {"keys are case-sensitive and untrimmed", "Phone=9\nphone =8\nphone=7\npassword_enc=" + enc + "\nremember= 1\n",
         "7", "", false, false},
        {"remember on without any password", "version=2\nphone=1\nremember=1\nautologin=1\n", "1", "", false, false},
        {"lines without = and unknown keys are skipped", "junk\n\nother=x\nversion=99\nphone=5=6\nremember=0\n", "5=6",
         "", false, false},
    };
    for (const Case& c : cases) {
        WriteFile(c.file);
        LoginPrefs prefs;
        prefs.savedPassword = "stale";
        LoadLoginPrefs(prefs);
        EXPECT_EQ(prefs.savedPhone, c.phone) << c.what;
        EXPECT_EQ(prefs.savedPassword, c.password) << c.what;
        EXPECT_EQ(prefs.rememberPassword, c.remember) << c.what;
        EXPECT_EQ(prefs.autoLogin, c.autoLogin) << c.what;
        // None of these files may be rewritten, even when the loaded switches differ from what the
        // file says.
        EXPECT_EQ(ReadFile(), c.file) << c.what << ": the file stays as it was";
    }
}

// Any unreadable value costs the whole saved login: an empty one, one that is not base64, a short
// base64 one, one sealed under another key, or a valid one with an extra character. The phone is
// forgotten too. The file is rewritten with an empty phone, no password line and both switches at
// 0.
TEST_F(LoginPrefsTest, UnreadableProtectedPasswordCostsTheSavedLogin) {
    std::string sealedElsewhere;
    // Seals with a separate key file in the scratch folder, so the default key is expected not to
    // open the value.
    ASSERT_TRUE(secret_box::Seal("pw", &sealedElsewhere, dir.path() + "/other.key"));
    const std::string values[] = {"", "not base64!", "AAAA", sealedElsewhere, Protect("pw") + "A"};
    for (const std::string& value : values) {
        WriteFile("version=2\nphone=13800138000\npassword_enc=" + value + "\nremember=1\nautologin=1\n");
        LoginPrefs prefs;
        LoadLoginPrefs(prefs);
        EXPECT_EQ(prefs.savedPhone, "") << value;
        EXPECT_EQ(prefs.savedPassword, "") << value;
        EXPECT_FALSE(prefs.rememberPassword) << value;
        EXPECT_FALSE(prefs.autoLogin) << value;
        EXPECT_EQ(ReadFile(), "version=2\nphone=\nremember=0\nautologin=0\n") << value;
    }
}

// A file with only the older clear password line and no version line loads as a remembered login.
// It is rewritten at once in version 2 form with the password protected, and unprotecting the new
// value must give back the old password.
TEST_F(LoginPrefsTest, LegacyClearPasswordIsConvertedOnFirstLoad) {
    WriteFile("phone=13800138000\npassword=old pw\nremember=1\nautologin=1\n");
    LoginPrefs prefs;
    LoadLoginPrefs(prefs);
    EXPECT_EQ(prefs.savedPhone, "13800138000");
    EXPECT_EQ(prefs.savedPassword, "old pw");
    EXPECT_TRUE(prefs.rememberPassword);
    EXPECT_TRUE(prefs.autoLogin);
    const std::string enc = ProtectedInFile();
    ASSERT_FALSE(enc.empty());
    EXPECT_EQ(ReadFile(), "version=2\nphone=13800138000\npassword_enc=" + enc + "\nremember=1\nautologin=1\n");
    std::string back;
    ASSERT_TRUE(UnprotectSavedPassword(enc, &back));
    EXPECT_EQ(back, "old pw");
}

TEST_F(LoginPrefsTest, ClearPasswordNeverStaysOnDisk) {
    // The older form with the password in clear but nothing remembered: the settings keep their
    // meaning, only the clear-text line goes.
    WriteFile("version=1\nphone=139\npassword=old pw\nremember=0\nautologin=1\n");
    LoginPrefs prefs;
    LoadLoginPrefs(prefs);
    EXPECT_EQ(prefs.savedPhone, "139");
    EXPECT_EQ(prefs.savedPassword, "");
    EXPECT_FALSE(prefs.rememberPassword);
    EXPECT_FALSE(prefs.autoLogin);
    // The version line stays as written and is not raised to 2; only the clear password line is
    // removed.
    EXPECT_EQ(ReadFile(), "version=1\nphone=139\nremember=0\nautologin=1\n");

    // A protected password beside a stale clear one: the protected one is used, the clear one dropped.
    const std::string enc = Protect("new pw");
    WriteFile("version=2\nphone=139\npassword=old pw\npassword_enc=" + enc + "\nremember=1\nautologin=0\n");
    LoadLoginPrefs(prefs);
    EXPECT_EQ(prefs.savedPassword, "new pw");
    EXPECT_EQ(ReadFile(), "version=2\nphone=139\npassword_enc=" + enc + "\nremember=1\nautologin=0\n");
}

// Saving the loaded values back with both switches off must leave an empty phone and both switches
// at 0. A fresh load then sees no remembered login.
TEST_F(LoginPrefsTest, LogoutForgetsPasswordAndPhone) {
    LoginPrefs prefs;
    SaveLoginPrefs(prefs, "139", "pw", true, true);
    SaveLoginPrefs(prefs, prefs.savedPhone, prefs.savedPassword, false, false);
    EXPECT_EQ(ReadFile(), "version=2\nphone=\nremember=0\nautologin=0\n");
    LoginPrefs loaded;
    LoadLoginPrefs(loaded);
    EXPECT_EQ(loaded.savedPhone, "");
    EXPECT_FALSE(loaded.rememberPassword);
}

// A long existing file must be replaced entirely, not overwritten in place. Asking for auto-login
// with an empty password brings both switches out as 0.
TEST_F(LoginPrefsTest, WriteReplacesTheWholeFileAtomically) {
    WriteFile(std::string(10000, 'x'));
    LoginPrefs prefs;
    SaveLoginPrefs(prefs, "139", "", false, true);
    EXPECT_EQ(ReadFile(), "version=2\nphone=139\nremember=0\nautologin=0\n");
    // No temporary file is left in the folder.
    int files = 0;
    // Any entry beyond the prefs file itself, such as a leftover from the replacement, makes the
    // count exceed 1.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

}  // namespace
