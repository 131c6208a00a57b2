/*
 * Keeps the saved login in login_prefs.ini. SaveLoginPrefs first updates the in-memory struct and
 * applies the remember and auto-login rules; it then protects the password through
 * ProtectSavedPassword and writes the whole file atomically in the form built by FormatPrefs.
 * LoadLoginPrefs splits the file into lines, resets the struct and reads the known keys. It then
 * settles the password: a protected one is opened; a clear-text one from the older form is saved
 * again in protected form. Where the password is not saved again, the file is rewritten without
 * the clear line. Every buffer that held a password is zeroed with libsodium before it is
 * released.
 */
#include "account/login_prefs.h"

#include <string_view>
#include <vector>

#include <sodium.h>

#include "account/saved_password.h"
#include "core/atomic_file.h"
#include "core/data_folder.h"

namespace {

constexpr const char* kFileName = "login_prefs.ini";

// Overwrites a text that held a password before it is released.
void Wipe(std::string& text) {
    // sodium_memzero is not removed by the optimiser, unlike a plain loop over memory that is
    // about to be freed.
    if (!text.empty()) sodium_memzero(text.data(), text.size());
    text.clear();
}

// Wipes the referenced text on every way out of the scope, early returns included.
struct WipeOnExit {
    std::string& text;
    ~WipeOnExit() { Wipe(text); }
};

std::string FormatPrefs(const std::string& phone, const std::string& protectedPassword, bool remember,
                        bool autoLogin) {
    std::string text = "version=2\n";
    text += "phone=" + phone + "\n";
    // The protected password is written only while remembering is on and there is protected text;
    // the remember and autologin lines are always written.
    if (remember && !protectedPassword.empty()) text += "password_enc=" + protectedPassword + "\n";
    text += std::string("remember=") + (remember ? "1" : "0") + "\n";
    text += std::string("autologin=") + (autoLogin ? "1" : "0") + "\n";
    return text;
}

// The file's lines without their line feed and without a carriage return before it.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // The views point into `text`, which must outlive them. For example, "a=1\r\nb=2\n" gives
    // "a=1" and "b=2"; a final line feed adds no empty line, because the loop ends once `start`
    // reaches the end.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

}  // namespace

std::string LoginPrefsPath(bool create) {
    std::string dir = GetAppDataDir(create);
    // No data folder gives an empty path, and both callers then skip the file.
    return dir.empty() ? std::string() : dir + "/" + kFileName;
}

void SaveLoginPrefs(LoginPrefs& prefs, const std::string& phone, const std::string& password, bool remember,
                    bool autoLogin) {
    // The arguments may be the members themselves: take copies before anything changes.
    std::string newPhone = phone;
    std::string newPassword = password;
    prefs.savedPhone = std::move(newPhone);
    prefs.savedPassword = std::move(newPassword);
    prefs.rememberPassword = remember;
    prefs.autoLogin = autoLogin;

    std::string protectedText;
    if (remember) {
        bool kept = false;
        // An empty password counts as not protected. For example, remember on with "" clears
        // remembering and auto-login and writes remember=0 with no password line.
        if (!prefs.savedPassword.empty())
            kept = ProtectSavedPassword(prefs.savedPassword, &protectedText) && !protectedText.empty();
        if (!kept) {
            // A password that cannot be protected is not remembered at all.
            Wipe(prefs.savedPassword);
            protectedText.clear();
            prefs.rememberPassword = false;
            prefs.autoLogin = false;
        }
    } else {
        Wipe(prefs.savedPassword);
        prefs.autoLogin = false;
        // Auto-login asked for without remembering still keeps the phone for the next login.
        if (!autoLogin) prefs.savedPhone.clear();
    }

    std::string path = LoginPrefsPath(true);
    if (path.empty()) return;
    // The file is built from the struct after the rules have run, not from the arguments.
    WriteFileAtomically(path, FormatPrefs(prefs.savedPhone, protectedText, prefs.rememberPassword, prefs.autoLogin));
}

void LoadLoginPrefs(LoginPrefs& prefs) {
    std::string path = LoginPrefsPath(true);
    if (path.empty()) return;
    std::string contents;
    WipeOnExit wipeContents{contents};
    // A missing or unreadable file returns before the reset, leaving `prefs` as it was.
    if (!ReadWholeFile(path, contents)) return;

    prefs.savedPhone.clear();
    Wipe(prefs.savedPassword);
    prefs.rememberPassword = false;
    prefs.autoLogin = false;

    std::string protectedText;
    bool hasProtected = false;
    std::string legacyPassword;
    WipeOnExit wipeLegacy{legacyPassword};
    bool legacyInClear = false;
    const std::vector<std::string_view> lines = SplitLines(contents);
    for (std::string_view line : lines) {
        size_t eq = line.find('=');
        // Lines without '=' and unknown keys are skipped; a repeated key takes its last value, and
        // an earlier clear password is wiped before it is replaced.
        if (line.empty() || eq == std::string_view::npos) continue;
        std::string_view key = line.substr(0, eq);
        std::string_view value = line.substr(eq + 1);
        if (key == "phone") {
            prefs.savedPhone = value;
        } else if (key == "password_enc") {
            protectedText = value;
            hasProtected = true;
        } else if (key == "password") {
            Wipe(legacyPassword);
            legacyPassword = value;
            if (!value.empty()) legacyInClear = true;
        } else if (key == "remember") {
            prefs.rememberPassword = value == "1";
        } else if (key == "autologin") {
            prefs.autoLogin = value == "1";
        }
    }

    bool rewritten = false;
    // Remembering decides what happens to the password. Off: auto-login off. On with only a clear
    // password: it is saved again in protected form. On with nothing: remembering is dropped. On
    // with a protected password: it is opened.
    if (!prefs.rememberPassword) {
        prefs.autoLogin = false;
    } else if (!hasProtected) {
        if (!legacyPassword.empty()) {
            SaveLoginPrefs(prefs, prefs.savedPhone, legacyPassword, true, prefs.autoLogin);
            rewritten = true;
        } else {
            prefs.rememberPassword = false;
            prefs.autoLogin = false;
        }
    } else {
        std::string password;
        // A protected password that cannot be opened forgets the whole saved login: the save with
        // remembering and auto-login off also clears the phone and rewrites the file.
        if (UnprotectSavedPassword(protectedText, &password) && !password.empty()) {
            prefs.savedPassword = std::move(password);
        } else {
            Wipe(password);
            prefs.rememberPassword = false;
            prefs.autoLogin = false;
            SaveLoginPrefs(prefs, prefs.savedPhone, std::string(), false, false);
            rewritten = true;
        }
    }

    // A clear-text password left in the file by the older form is never kept on disk, even where the
    // rest of the file stays as it is: the file is written again without that line.
    if (legacyInClear && !rewritten) {
        // Every other line is kept in its order with a line feed; only the exact key "password" is
        // dropped, so "password_enc" stays.
        std::string kept;
        WipeOnExit wipeKept{kept};
        for (std::string_view line : lines) {
            size_t eq = line.find('=');
            if (eq != std::string_view::npos && line.substr(0, eq) == "password") continue;
            kept.append(line);
            kept += '\n';
        }
        WriteFileAtomically(path, kept);
    }
}
