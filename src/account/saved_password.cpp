/*
 * Wraps secret_box Seal and Open for the remembered password, clearing `out` first and again on
 * failure, so a caller never sees partial text.
 */
#include "account/saved_password.h"

#include "platform/secret_box.h"

bool ProtectSavedPassword(const std::string& plain, std::string* out) {
    if (!out) return false;
    out->clear();
    if (plain.empty()) return true;
    if (!secret_box::Seal(plain, out)) {
        out->clear();
        return false;
    }
    return true;
}

bool UnprotectSavedPassword(const std::string& protectedText, std::string* out) {
    if (!out) return false;
    out->clear();
    if (!secret_box::Open(protectedText, out)) {
        out->clear();
        return false;
    }
    return true;
}
