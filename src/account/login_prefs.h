#pragma once
// login_prefs.ini in the data folder: the account's phone number, the "记住密码" and "下次自动登录"
// switches and, only while the password is remembered, the password in its protected form.
//
//   version=2
//   phone=<phone>
//   password_enc=<protected password>   (only when remembered)
//   remember=1|0
//   autologin=1|0
//
// An older form kept the password in clear ("password=<text>"); it is converted when found.
#include <string>

// The saved login as the main window keeps it. Invariants after a load or save: autoLogin is never on
// while rememberPassword is off; while rememberPassword is on, savedPassword is not empty.
struct LoginPrefs {
    std::string savedPhone;
    std::string savedPassword;  // in memory only, never written in clear
    bool rememberPassword = false;
    bool autoLogin = false;
};

// Full path of login_prefs.ini in the data folder; empty when there is no data folder.
std::string LoginPrefsPath(bool create);

// Reads the file into `prefs`. No file (or no data folder): `prefs` stays as it is. May rewrite the
// file: a clear-text password is converted or dropped, and a protected password that cannot be read
// back costs the saved login (phone included). Every failure is silent.
void LoadLoginPrefs(LoginPrefs& prefs);

// Stores the four values into `prefs`, applies the remember and auto-login rules and writes the file
// whole (a crash never leaves half a file). Logout passes remember and autoLogin off, which forgets the
// password and the phone. Every failure is silent.
void SaveLoginPrefs(LoginPrefs& prefs, const std::string& phone, const std::string& password, bool remember,
                    bool autoLogin);
