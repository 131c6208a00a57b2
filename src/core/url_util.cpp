/*
 * Builds request values and repairs reply links: UrlEncode percent-encodes bytes, FixUrlScheme
 * repairs schemes in a fixed order of steps, and NormalizeSecurityType maps instrument-kind
 * aliases after lower-casing them with AsciiLower.
 */
#include "core/url_util.h"

#include "core/text_util.h"

std::string UrlEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Reserves the worst case, every byte becoming three characters.
    out.reserve(text.size() * 3);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '~';
        if (keep) {
            out += ch;
        } else {
            out += '%';
            // High nibble first, in upper-case hex: a space (0x20) gives %20 and byte 0xE4 gives
            // %E4.
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

namespace {
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
}  // namespace

std::string FixUrlScheme(const std::string& link) {
    std::string url = link;
    if (StartsWith(url, "htp:/")) url.replace(0, 5, "http:");
    if (StartsWith(url, "htps:/")) url.replace(0, 6, "https:");
    if (StartsWith(url, "http:/") && !StartsWith(url, "http://")) {
        url.replace(0, 6, "http://");
    } else if (StartsWith(url, "https:/") && !StartsWith(url, "https://")) {
        url.replace(0, 7, "https://");
    }
    if (StartsWith(url, "//")) url.insert(0, "http:");
    if (StartsWith(url, "http://") || StartsWith(url, "https://")) return url;
    if (url.find("://") != std::string::npos) return url;
    if (url.empty()) return url;
    return "http://" + url;
}

std::string NormalizeSecurityType(std::string word) {
    word = AsciiLower(std::move(word));
    if (word == "jj" || word == "etf" || word == "lof") return "fund";
    if (word == "zs" || word == "idx") return "index";
    return word;
}
