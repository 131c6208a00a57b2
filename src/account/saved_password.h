#pragma once
// The protected form of the remembered password, as stored under "password_enc" in login_prefs.ini:
// one line of Base64, readable only with this user's secret key (platform/secret_box.h).
#include <string>

// True with the protected text in `out`; an empty password gives true and an empty text. False with
// `out` empty when the protection fails, and false for a null `out`.
bool ProtectSavedPassword(const std::string& plain, std::string* out);

// The way back. False with `out` empty when the text is empty, damaged, or was protected for another
// user or under another key.
bool UnprotectSavedPassword(const std::string& protectedText, std::string* out);
