/*
 * Converts between UTF-8 byte strings and wxString for display, and provides byte-level text
 * helpers for the views. Both converters first try a strict UTF-8 decode. When wxString gives back
 * an empty result, they fall back to an ASCII-only form. SplitLines, SplitParagraphs and
 * SplitIntoWords work on bytes, while WrapText counts wxString characters. SplitKeyValueLines
 * chains SplitLines, TrimSpaces and Utf8ToWx before cleaning each line.
 */
#include "app/text_helpers.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// These are the same six bytes that isspace accepts in the C locale, but the test does not depend
// on the process locale.
bool IsSpaceByte(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Text up to the first zero byte, as a C string conversion would see it.
std::string_view UpToNul(std::string_view text) {
    auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

}  // namespace

// Text after a zero byte is dropped first. An empty FromUTF8 result means the bytes failed to
// decode, so each non-ASCII byte then becomes "?". For example, the bytes "A", 0xFF, "B" give
// "A?B". A text that starts with a zero byte converts to nothing and falls through to the final
// "?".
wxString Utf8ToWx(std::string_view text) {
    if (text.empty()) return wxString();
    std::string_view head = UpToNul(text);
    wxString converted = wxString::FromUTF8(head.data(), head.size());
    if (!converted.empty()) return converted;
    std::string ascii(head);
    for (char& c : ascii) {
        if (static_cast<unsigned char>(c) >= 128) c = '?';
    }
    converted = wxString::FromUTF8(ascii.data(), ascii.size());
    return converted.empty() ? wxString("?") : converted;
}

// Unlike Utf8ToWx, zero bytes are not cut off first. Invalid input keeps only bytes 32 to 126, so
// the result can be empty.
wxString Utf8ToWxOrAscii(std::string_view text) {
    if (text.empty()) return wxString();
    wxString converted = wxString::FromUTF8(text.data(), text.size());
    if (!converted.empty()) return converted;
    std::string ascii = KeepPrintableAscii(text);
    return wxString::FromUTF8(ascii.data(), ascii.size());
}

// A text made only of spaces gives an empty string, because begin reaches end.
std::string TrimSpaces(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpaceByte(text[begin])) ++begin;
    while (end > begin && IsSpaceByte(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string ToLowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string KeepDigits(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9') out.push_back(c);
    }
    return out;
}

std::string KeepPrintableAscii(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b <= 126) out.push_back(c);
    }
    return out;
}

// An empty text does not count as all digits.
bool IsAllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Commas and white space anywhere are removed before parsing, so "1, 234.5" reads as 1234.5.
// strtod must then consume every remaining byte, and a value out of range is refused through
// ERANGE.
bool TryParseNumber(std::string_view text, double* out) {
    if (!out) return false;
    std::string cleaned;
    for (char c : text) {
        if (c != ',' && !IsSpaceByte(c)) cleaned.push_back(c);
    }
    if (cleaned.empty()) return false;
    // strtod follows LC_NUMERIC; the GUI runs under zh_CN whose decimal point is ".", and tests run
    // under "C", so the result does not depend on the process locale here.
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(cleaned.c_str(), &end);
    // end equal to the start means nothing was read. A leftover byte, as in "12abc", also refuses
    // the text.
    if (end == cleaned.c_str() || errno == ERANGE || *end != '\0') return false;
    *out = value;
    return true;
}

// The market is compared without regard to case, so "SH" matches. Only when the market is neither
// is the trimmed code checked: "600000" with an empty market counts, while "60000" does not.
bool IsMainlandStock(const StockItem& stock) {
    std::string market = ToLowerAscii(stock.market);
    if (market == "sh" || market == "sz") return true;
    std::string code = TrimSpaces(stock.code);
    return code.size() == 6 && (code[0] == '6' || code[0] == '0' || code[0] == '3');
}

// An empty text gives no lines. "a\n\nb\n" gives "a", "" and "b", because the loop stops once
// start reaches the end.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// The length of a run of line-break bytes is counted, so a lone "\r\n" counts as 2 and ends a
// paragraph just as a blank line does. For example, "a\nb\n\nc" gives "a b" and "c".
std::vector<std::string> SplitParagraphs(std::string_view text) {
    std::vector<std::string> paragraphs;
    std::string current;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            size_t run = 0;
            while (i < text.size() && (text[i] == '\r' || text[i] == '\n')) {
                ++run;
                ++i;
            }
            if (run == 1) {
                current.push_back(' ');
            } else {
                if (!current.empty()) paragraphs.push_back(current);
                current.clear();
            }
            continue;
        }
        current.push_back(c);
        ++i;
    }
    if (!current.empty()) paragraphs.push_back(current);
    return paragraphs;
}

// Words are separated only by spaces. A word that does not fit starts a new line, and a word
// longer than maxWidth is cut into maxWidth pieces on lines of their own. For example, width 4 and
// "ab cdefghij" give "ab", "cdef" and "ghij".
wxString WrapText(const wxString& text, int maxWidth) {
    if (maxWidth < 1) maxWidth = 1;
    const size_t width = static_cast<size_t>(maxWidth);
    wxString result;
    size_t lineLength = 0;
    auto placeOnEmptyLine = [&](const wxString& word) {
        if (word.length() <= width) {
            result += word;
            lineLength = word.length();
            return;
        }
        size_t pos = 0;
        while (pos < word.length()) {
            if (pos > 0) result += '\n';
            wxString piece = word.Mid(pos, width);
            result += piece;
            lineLength = piece.length();
            pos += width;
        }
    };
    size_t pos = 0;
    const size_t n = text.length();
    while (pos < n) {
        while (pos < n && text[pos] == ' ') ++pos;
        if (pos >= n) break;
        size_t end = pos;
        while (end < n && text[end] != ' ') ++end;
        wxString word = text.Mid(pos, end - pos);
        pos = end;
        // Only the very first word takes this branch. After a cut word, lineLength is the length
        // of its last piece, so a short word that follows can join that piece's line.
        if (lineLength == 0 && result.empty()) {
            placeOnEmptyLine(word);
        } else if (lineLength + 1 + word.length() <= width) {
            result += ' ';
            result += word;
            lineLength += 1 + word.length();
        } else {
            result += '\n';
            lineLength = 0;
            placeOnEmptyLine(word);
        }
    }
    return result;
}

// Each line is trimmed and converted, and its commas become ": ". Runs of white space then
// collapse to one space, and other characters below 0x20 are dropped, so "price,12.5" becomes
// "price: 12.5". Lines left empty are skipped.
wxArrayString SplitKeyValueLines(const wxString& text) {
    wxArrayString out;
    std::string utf8 = text.utf8_string();
    for (const std::string& rawLine : SplitLines(utf8)) {
        std::string line = TrimSpaces(rawLine);
        if (line.empty()) continue;
        wxString shown = Utf8ToWx(line);
        shown.Replace(",", ": ");
        shown.Replace("\t", " ");
        shown.Replace("\r", " ");
        shown.Replace("\n", " ");
        wxString collapsed;
        bool inSpace = false;
        for (wxUniChar ch : shown) {
            wxUint32 v = ch.GetValue();
            bool space = v == ' ' || v == '\t' || v == '\n' || v == '\v' || v == '\f' || v == '\r';
            if (space) {
                if (!inSpace) collapsed += ' ';
                inSpace = true;
                continue;
            }
            inSpace = false;
            if (v < 0x20) continue;
            collapsed += ch;
        }
        if (!collapsed.empty()) out.Add(collapsed);
    }
    return out;
}

// Uses std::isspace, which follows the current C locale, unlike IsSpaceByte.
std::vector<std::string> SplitIntoWords(std::string_view text) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        const size_t start = pos;
        while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        if (pos > start) words.emplace_back(text.substr(start, pos - start));
    }
    return words;
}

// The first matching line wins. An empty prefix matches the first line and returns it whole.
std::string ValueAfterPrefix(const std::vector<std::string>& lines, std::string_view prefix) {
    for (const std::string& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    }
    return std::string();
}
