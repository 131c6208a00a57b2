/*
 * Gives the parsers and views ASCII byte helpers, UTF-8 cutting and cleaning, GBK conversion,
 * locale-free number formatting and parsing, and China-time date formatting. The UTF-8 functions
 * share the lead-byte and decoding helpers of the first anonymous namespace; SanitizeText
 * re-encodes what it keeps, while CollapseWhitespace copies accepted bytes through. Numbers go out
 * through std::to_chars and come in through std::from_chars or a hand-written integer loop, so no
 * locale is consulted. Dates turn seconds into a civil day count with the arithmetic helpers and
 * add a fixed +8 hour offset, or +9 inside the listed summer-time spans.
 */
#include "core/text_util.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/encoding.h"

bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string AsciiLower(std::string text) {
    for (char& c : text) {
        // Only A to Z change, so the bytes of multibyte UTF-8 characters pass through untouched.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string TrimCopy(std::string text) {
    size_t begin = 0;
    while (begin < text.size() && IsAsciiSpace(text[begin])) ++begin;
    // end stops at begin, so an empty or all-space text yields an empty string rather than a
    // negative length.
    size_t end = text.size();
    while (end > begin && IsAsciiSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string TrimWhitespace(std::string text) { return TrimCopy(std::move(text)); }

void RemoveWhitespace(std::string& text) {
    // Compacts in place: out never passes the read position, so each kept byte overwrites one
    // already read, and resize then drops the leftover tail.
    size_t out = 0;
    for (char c : text) {
        if (!IsAsciiSpace(c)) text[out++] = c;
    }
    text.resize(out);
}

std::string ExtractDigits(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the UTF-8 sequence a lead byte announces; 0 for a byte that starts none.
size_t LeadLength(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 0;
}

// The caller passes a code point IsEncodable accepts; each branch writes the fewest bytes for its
// range, e.g. U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsEncodable(uint32_t cp) { return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

// Strict decoder: a well-formed sequence (no overlong forms, no surrogates, nothing past U+10FFFF)
// yields its code point and length; anything else yields false.
bool DecodeStrict(std::string_view text, size_t pos, uint32_t& cp, size_t& len) {
    auto b0 = static_cast<unsigned char>(text[pos]);
    len = LeadLength(b0);
    if (len == 0 || pos + len > text.size()) return false;
    if (len == 1) {
        cp = b0;
        return true;
    }
    // The lead byte carries 7 - len payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3 and
    // 4.
    cp = b0 & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        auto b = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(b)) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms: C0 80 decodes to 0, below the two-byte minimum of 0x80, so the
    // sequence fails.
    static constexpr uint32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    return cp >= kMinForLength[len] && IsEncodable(cp);
}

bool IsUnicodeWhiteSpace(uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

}  // namespace

size_t Utf8SafeCut(std::string_view text, size_t n) {
    if (n >= text.size()) return text.size();
    // A cut in front of a byte that is not a continuation byte already falls on a character
    // boundary.
    if (!IsContinuation(static_cast<unsigned char>(text[n]))) return n;
    size_t lead = n;
    while (lead > 0 && n - lead < 3 && IsContinuation(static_cast<unsigned char>(text[lead - 1]))) --lead;
    if (lead == 0) return n;  // only continuation bytes before the cut: nothing well-formed to keep whole
    --lead;
    size_t length = LeadLength(static_cast<unsigned char>(text[lead]));
    // Only a multibyte lead whose sequence reaches past n is dropped whole: for "aé" (61 C3 A9)
    // and n = 2 the lead sits at 1 with length 2, and 1 + 2 > 2 moves the cut to 1.
    if (length >= 2 && lead + length > n) return lead;
    return n;
}

std::string TruncateText(std::string_view text, size_t n) {
    return std::string(text.substr(0, Utf8SafeCut(text, n)));
}

std::string SanitizeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool lastWasSpace = false;
    size_t pos = 0;
    while (pos < text.size()) {
        auto b0 = static_cast<unsigned char>(text[pos]);
        size_t len = LeadLength(b0);
        if (len == 0 || pos + len > text.size()) {
            ++pos;  // a stray byte, or a sequence cut off by the end of the text
            continue;
        }
        // Following bytes are taken as they come, as the services' texts have always been read.
        uint32_t cp = len == 1 ? b0 : (b0 & (0x7F >> len));
        // Same lead-byte mask as DecodeStrict; each following byte adds its low six bits.
        for (size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
        pos += len;

        // Drops C0 controls including tab and newline, DEL, the byte-order mark, zero-width
        // characters and the object replacement character; none of them starts or ends a space
        // run.
        if (cp < 0x20 || cp == 0x7F || cp == 0xFEFF || cp == 0x200B || cp == 0x200C || cp == 0x200D ||
            cp == 0x2060 || cp == 0xFFFC) {
            continue;
        }
        // A surrogate or a value past U+10FFFF cannot be written back as UTF-8.
        if (!IsEncodable(cp)) continue;
        // A run of any mix of these, e.g. U+3000 followed by two spaces, becomes a single ASCII
        // space.
        bool spaceLike = cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
                         cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
        if (spaceLike) {
            if (!lastWasSpace) out += ' ';
            lastWasSpace = true;
            continue;
        }
        AppendUtf8(out, cp);
        lastWasSpace = false;
    }
    // Runs already leave at most one space at each end, so trimming only needs the first and last
    // non-space positions; an all-space result becomes empty.
    size_t begin = out.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    size_t end = out.find_last_not_of(' ');
    return out.substr(begin, end - begin + 1);
}

std::string CollapseWhitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool lastWasSpace = false;
    size_t pos = 0;
    while (pos < text.size()) {
        uint32_t cp = 0;
        size_t len = 0;
        // Malformed, overlong or truncated sequences fail here and are copied one byte at a time;
        // such a byte also ends a space run.
        if (!DecodeStrict(text, pos, cp, len)) {
            out += text[pos++];  // not UTF-8: passed through untouched
            lastWasSpace = false;
            continue;
        }
        // Tested before the control branch, so tab, newline, \v, \f and \r count as white space
        // while the other C0 controls are dropped.
        if (IsUnicodeWhiteSpace(cp)) {
            if (!lastWasSpace) out += ' ';
            lastWasSpace = true;
        } else if (cp < 0x20) {
            // dropped; does not end a run
        } else {
            // Copies the original bytes instead of re-encoding them; DecodeStrict has already
            // checked that they are well-formed.
            out.append(text.substr(pos, len));
            lastWasSpace = false;
        }
        pos += len;
    }
    return out;
}

std::string GbkToUtf8(std::string_view gbk) {
    // Stops at the first zero byte, so a fixed-size buffer padded with zeros converts only its
    // text.
    size_t zero = gbk.find('\0');
    if (zero != std::string_view::npos) gbk = gbk.substr(0, zero);
    if (gbk.empty()) return {};
    std::string utf8;
    // When conversion fails or yields nothing, the GBK bytes come back as they are.
    if (!ConvertGbkToUtf8(gbk, utf8) || utf8.empty()) return std::string(gbk);
    return utf8;
}

std::string FormatDecimal(double value, int32_t decimals) {
    // Streams treat a negative precision as their default of six; a huge one only pads noise digits.
    if (decimals < 0) decimals = 6;
    if (decimals > 100) decimals = 100;
    // The longest fixed output is a sign, 309 integer digits, a point and 100 decimals, 411
    // characters, which fits.
    char buffer[420];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return {};
    return std::string(buffer, result.ptr);
}

std::string FormatGeneral(double value) {
    char buffer[64];
    // Most reply numbers (prices, percentages, volumes) have a short exact form that "%g" prints
    // unchanged: the shortest fixed form is several times cheaper to find than a 6-digit rounding.
    const double magnitude = value < 0 ? -value : value;
    // Zero and magnitudes from 1e-4 up to 1e6 are where six-digit general notation prints plain
    // digits, so only there can the shortest fixed form replace it.
    if (magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e6)) {
        auto shortest = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
        if (shortest.ec == std::errc()) {
            int significant = 0;
            bool leading = true;
            // Counts significant digits, skipping sign, point and leading zeros: 0.0125 gives 3,
            // and 120 gives 3 because trailing zeros count.
            for (const char* c = buffer; c != shortest.ptr; ++c) {
                if (*c < '0' || *c > '9') continue;
                if (leading && *c == '0') continue;
                leading = false;
                ++significant;
            }
            // With six or fewer the shortest form is returned as it is, e.g. 0.1 gives "0.1";
            // 3.14159265 has nine and falls through.
            if (significant <= 6) return std::string(buffer, shortest.ptr);
        }
    }
    // std::to_chars chooses fixed or exponent form itself: 3.14159265 gives "3.14159" and
    // 1234567.0 gives "1.23457e+06".
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
    if (result.ec != std::errc()) return {};
    return std::string(buffer, result.ptr);
}

namespace {

// Skips leading white space and one sign; returns the position of the number's first character.
size_t SkipSpaceAndSign(std::string_view text, bool& negative) {
    size_t pos = 0;
    while (pos < text.size() && IsAsciiSpace(text[pos])) ++pos;
    negative = false;
    // Only one sign is consumed; a second one is left for the callers to refuse.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    return pos;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool ParseLeadingDouble(std::string_view text, double& out) {
    bool negative = false;
    size_t pos = SkipSpaceAndSign(text, negative);
    // A second sign is refused because std::from_chars accepts a leading "-": without this, "--5"
    // would read as -5 and then be negated to 5.
    if (pos >= text.size() || text[pos] == '+' || text[pos] == '-') return false;
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    auto format = std::chars_format::general;
    // std::from_chars takes hexadecimal only with chars_format::hex and never with a "0x" prefix,
    // so the prefix is stripped when a hex digit follows: "0x1A" reads as 26, while "0x" alone
    // reads as 0.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') && IsHexDigit(first[2])) {
        first += 2;
        format = std::chars_format::hex;
    }
    double value = 0;
    auto result = std::from_chars(first, last, value, format);
    // Fails when no digits start the text and on out-of-range values such as "1e999".
    if (result.ec != std::errc()) return false;
    // "NaN" and "inf" texts are how some relays write a missing figure; as numbers they would poison
    // every average and chart scale downstream, so they read as no number.
    if (!std::isfinite(value)) return false;
    out = negative ? -value : value;
    return true;
}

bool ParseLeadingInt64(std::string_view text, int64_t& out) {
    bool negative = false;
    size_t pos = SkipSpaceAndSign(text, negative);
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
    // Accumulate as a negative number so that the most negative value fits.
    int64_t value = 0;
    constexpr int64_t kMin = INT64_MIN;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        int digit = text[pos] - '0';
        // The overflow test comes before multiplying, and (kMin + digit) / 10 truncates toward
        // zero: for 9223372036854775809 the last step sees -922337203685477580 against a limit of
        // -922337203685477579 and fails, while a final 8 reaches INT64_MIN exactly.
        if (value < (kMin + digit) / 10) return false;
        value = value * 10 - digit;
    }
    if (!negative) {
        // INT64_MIN has no positive counterpart, so 9223372036854775808 without a minus sign is
        // out of range.
        if (value == kMin) return false;
        value = -value;
    }
    out = value;
    return true;
}

std::string FormatCompactDate(const std::string& text) {
    // Any eight bytes are split, digits or not.
    if (text.size() != 8) return text;
    return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
}

std::string FormatCompactDateTime(const std::string& text) {
    if (text.size() < 14) return text;
    // Only a digit run is a compact time; cutting other text at byte positions could split a character.
    for (size_t i = 0; i < 14; ++i)
        if (text[i] < '0' || text[i] > '9') return text;
    // Bytes past the fourteenth, such as milliseconds, are dropped.
    return text.substr(0, 4) + "年" + text.substr(4, 2) + "月" + text.substr(6, 2) + "日" + text.substr(8, 2) + "时" +
           text.substr(10, 2) + "分" + text.substr(12, 2) + "秒";
}

std::string FormatIsoTimestamp(std::string text) {
    if (text.empty()) return text;
    size_t t = text.find('T');
    if (t != std::string::npos) text[t] = ' ';
    // Cuts at the first "+", or else at the first "Z": "2024-01-02T15:04:05Z" becomes "2024-01-02
    // 15:04:05".
    size_t cut = text.find('+');
    if (cut == std::string::npos) cut = text.find('Z');
    if (cut != std::string::npos) text.resize(cut);
    return TrimCopy(std::move(text));
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counts years from March so that February, with its leap day, ends the year; the constant
    // 719468 moves the origin so that 1970-01-01 yields 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    // Inverse of DaysFromCivil: day 0 gives 1970, month 1, day 1.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

constexpr int64_t UtcSeconds(int64_t y, unsigned m, unsigned d, int hour) {
    return DaysFromCivil(y, m, d) * 86400 + hour * 3600;
}

// China has kept UTC+8 since 1970 except for summer time from 1986 to 1991 (UTC+9). Each pair is the
// UTC moment summer time began (02:00 standard time) and ended (02:00 summer time).
struct SummerTime {
    int64_t begin;
    int64_t end;
};
// A begin of 18:00 UTC is 02:00 UTC+8 on the next day (1986-05-04); an end of 17:00 UTC is 02:00
// UTC+9 on the next day.
constexpr SummerTime kChinaSummerTime[] = {
    {UtcSeconds(1986, 5, 3, 18), UtcSeconds(1986, 9, 13, 17)},
    {UtcSeconds(1987, 4, 11, 18), UtcSeconds(1987, 9, 12, 17)},
    {UtcSeconds(1988, 4, 16, 18), UtcSeconds(1988, 9, 10, 17)},
    {UtcSeconds(1989, 4, 15, 18), UtcSeconds(1989, 9, 16, 17)},
    {UtcSeconds(1990, 4, 14, 18), UtcSeconds(1990, 9, 15, 17)},
    {UtcSeconds(1991, 4, 13, 18), UtcSeconds(1991, 9, 14, 17)},
};

void AppendPadded(std::string& out, int64_t value, int width) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // Pads with zeros up to width; wider values are written in full.
    for (int pad = width - static_cast<int>(result.ptr - buffer); pad > 0; --pad) out += '0';
    out.append(buffer, result.ptr);
}

}  // namespace

bool ToChinaTime(int64_t secondsSinceEpoch, std::tm& out) {
    // Bounds of the years 1970 to 3000 in China time, checked before any arithmetic can overflow.
    constexpr int64_t kFirst = UtcSeconds(1970, 1, 1, 0) - 8 * 3600;
    constexpr int64_t kLast = UtcSeconds(3001, 1, 1, 0) - 8 * 3600 - 1;
    if (secondsSinceEpoch < kFirst || secondsSinceEpoch > kLast) return false;

    bool summer = false;
    for (const auto& period : kChinaSummerTime) {
        // The begin moment counts as summer time and the end moment does not.
        if (secondsSinceEpoch >= period.begin && secondsSinceEpoch < period.end) summer = true;
    }
    const int64_t offset = summer ? 9 * 3600 : 8 * 3600;
    const int64_t local = secondsSinceEpoch + offset;
    // Splits the local seconds into a day number and a second of the day: 28801 gives day 0 at
    // 08:00:01.
    int64_t days = local / 86400;
    int64_t secondOfDay = local % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);

    // Zeroed first so that any std::tm field not set below holds zero.
    std::memset(&out, 0, sizeof(out));
    out.tm_year = static_cast<int>(year - 1900);
    out.tm_mon = static_cast<int>(month - 1);
    out.tm_mday = static_cast<int>(day);
    out.tm_hour = static_cast<int>(secondOfDay / 3600);
    out.tm_min = static_cast<int>(secondOfDay / 60 % 60);
    out.tm_sec = static_cast<int>(secondOfDay % 60);
    out.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    // Days since January 1 of the same local year, counted from 0 as std::tm requires.
    out.tm_yday = static_cast<int>(days - DaysFromCivil(year, 1, 1));
    out.tm_isdst = summer ? 1 : 0;
    return true;
}

std::string FormatUnixTime(int64_t secondsSinceEpoch) {
    // 1 gives "1970-01-01 08:00:01", always 19 characters.
    if (secondsSinceEpoch <= 0) return {};
    std::tm tm{};
    if (!ToChinaTime(secondsSinceEpoch, tm)) return {};
    std::string out;
    out.reserve(19);
    AppendPadded(out, tm.tm_year + 1900, 4);
    out += '-';
    AppendPadded(out, tm.tm_mon + 1, 2);
    out += '-';
    AppendPadded(out, tm.tm_mday, 2);
    out += ' ';
    AppendPadded(out, tm.tm_hour, 2);
    out += ':';
    AppendPadded(out, tm.tm_min, 2);
    out += ':';
    AppendPadded(out, tm.tm_sec, 2);
    return out;
}

std::string DataSourceDisplayName(std::string source) {
    std::string trimmed = TrimCopy(std::move(source));
    // Matching ignores case and surrounding white space; an unknown word comes back trimmed but in
    // its own case.
    std::string word = AsciiLower(trimmed);
    if (word == "eastmoney") return "东方财富";
    if (word == "tencent") return "腾讯";
    if (word == "sina") return "新浪";
    if (word == "ths" || word == "tonghuashun") return "同花顺";
    return trimmed;
}
