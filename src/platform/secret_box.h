#pragma once
// Protection of a secret at rest for the current user: libsodium's secretbox under a random key that
// lives in a private file of the user's configuration folder. The sealed form is one line of standard
// Base64 (nonce followed by the ciphertext), so it fits a key=value settings line.
#include <string>

namespace secret_box {

// <config folder>/kelvane-quotes/secret.key; empty when no configuration folder is known.
std::string DefaultKeyPath();

// Seals `plain` with the key in keyPath, creating the key file (mode 0600) when it does not exist yet.
// An empty secret seals to an empty text. False (and `out` empty) on any failure, or a null `out`.
bool Seal(const std::string& plain, std::string* out, const std::string& keyPath);
bool Seal(const std::string& plain, std::string* out);

// Opens a sealed text. False (and `out` empty) when the text is empty, is not Base64, is too short,
// was changed, was sealed under another key, or when the key file is missing or damaged. Never
// creates a key file.
bool Open(const std::string& sealed, std::string* out, const std::string& keyPath);
bool Open(const std::string& sealed, std::string* out);

}  // namespace secret_box
