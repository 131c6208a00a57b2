#include "api/news/html_text.h"

#include <cstring>
#include <utility>

namespace {

bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Length of a line-break tag "<br", blanks, an optional "/", ">" (letters without case) at `at`, or 0.
size_t LineBreakTagLength(std::string_view s, size_t at) {
    size_t i = at + 1;
    if (i + 1 >= s.size() || LowerAscii(s[i]) != 'b' || LowerAscii(s[i + 1]) != 'r') return 0;
    i += 2;
    while (i < s.size() && IsAsciiSpace(s[i])) ++i;
    if (i < s.size() && s[i] == '/') ++i;
    if (i < s.size() && s[i] == '>') return i + 1 - at;
    return 0;
}

// Length of a paragraph end "</p", blanks, ">" (letters without case) at `at`, or 0.
size_t ParagraphEndLength(std::string_view s, size_t at) {
    size_t i = at + 1;
    if (i + 1 >= s.size() || s[i] != '/' || LowerAscii(s[i + 1]) != 'p') return 0;
    i += 2;
    while (i < s.size() && IsAsciiSpace(s[i])) ++i;
    if (i < s.size() && s[i] == '>') return i + 1 - at;
    return 0;
}

// Every step below only ever shortens the text, so each one rewrites it in place: the write
// position never passes the read position, and no step allocates.

// Copies [from, from + n) to `to` (to <= from) and returns the position after the copy.
size_t MoveDown(std::string& s, size_t to, size_t from, size_t n) {
    if (n && to != from) std::memmove(s.data() + to, s.data() + from, n);
    return to + n;
}

// Replaces every line break "<br", blanks, an optional "/", ">" by "\n".
void LineBreaksToNewlines(std::string& s) {
    size_t read = 0, write = 0;
    while (read < s.size()) {
        const void* hit = std::memchr(s.data() + read, '<', s.size() - read);
        if (!hit) break;
        size_t lt = static_cast<const char*>(hit) - s.data();
        write = MoveDown(s, write, read, lt - read);
        if (size_t len = LineBreakTagLength(s, lt)) {
            s[write++] = '\n';
            read = lt + len;
        } else {
            s[write++] = '<';
            read = lt + 1;
        }
    }
    write = MoveDown(s, write, read, s.size() - read);
    s.resize(write);
}

// Turns paragraph ends into "\n" and then drops every "<", one or more characters other than ">",
// ">" of the text so made (newlines included), in one scan. A tag's close is looked for as the
// paragraph step leaves the text: a paragraph end inside the tag has no ">" of its own any more.
// (Line breaks run in a pass of their own before: the newline of one can complete a paragraph end.)
void StripTags(std::string& in) {
    const char* data = in.data();
    const size_t size = in.size();
    size_t pos = 0, write = 0;
    bool closeAhead = true;  // false once no ">" follows anywhere: later "<" only become newlines
    while (pos < size) {
        const void* hit = std::memchr(data + pos, '<', size - pos);
        if (!hit) break;
        size_t lt = static_cast<const char*>(hit) - data;
        write = MoveDown(in, write, pos, lt - pos);
        if (size_t len = ParagraphEndLength(in, lt)) {
            in[write++] = '\n';
            pos = lt + len;
            continue;
        }
        size_t close = std::string::npos;
        if (closeAhead) {
            // The first ">" closes the tag unless a paragraph end that starts before it owns it;
            // each stretch is searched once, so the scan stays linear.
            size_t i = lt + 1;
            const char* gt = static_cast<const char*>(std::memchr(data + i, '>', size - i));
            while (gt) {
                const char* next = static_cast<const char*>(std::memchr(data + i, '<', gt - (data + i)));
                if (!next) {
                    close = gt - data;
                    break;
                }
                size_t at = next - data;
                size_t len = ParagraphEndLength(in, at);
                if (!len) {
                    i = at + 1;
                    continue;
                }
                i = at + len;  // that tag ends at this ">"; look for the next one
                gt = static_cast<const char*>(std::memchr(data + i, '>', size - i));
            }
            if (close == std::string::npos) closeAhead = false;
        }
        if (close == std::string::npos || close == lt + 1) {
            in[write++] = '<';  // no tag here; "<>" keeps its ">" with the text after it
            pos = lt + 1;
        } else {
            pos = close + 1;
        }
    }
    write = MoveDown(in, write, pos, size - pos);
    in.resize(write);
}

bool StartsWith(const char* p, const char* end, std::string_view word) {
    return static_cast<size_t>(end - p) >= word.size() && std::memcmp(p, word.data(), word.size()) == 0;
}

// Decodes &nbsp; &amp; &lt; &gt; &quot; &#183; as six replacements one after the other would, and
// makes every run of three or more newlines two, in one pass. Only the &amp; step makes an "&", and
// the later steps then read it with the text after it; decoding never makes or removes a newline.
void DecodeEntitiesAndSqueeze(std::string& in) {
    char* out = in.data();  // write position; never ahead of p
    const char* p = in.data();
    const char* end = p + in.size();
    auto put = [&out](const char* text, size_t n) {
        std::memmove(out, text, n);
        out += n;
    };
    // The entities that may follow an "&", the one made by &amp; included: what they become and their
    // length after the "&", or null.
    auto laterEntity = [&](const char* q, size_t& length) -> const char* {
        static constexpr std::pair<std::string_view, const char*> kLater[] = {
            {"lt;", "<"}, {"gt;", ">"}, {"quot;", "\""}, {"#183;", "\xC2\xB7"}};
        for (const auto& [name, decoded] : kLater) {
            if (StartsWith(q, end, name)) {
                length = name.size();
                return decoded;
            }
        }
        return nullptr;
    };
    while (p < end) {
        const char* run = p;
        while (p < end && *p != '&' && *p != '\n') ++p;
        put(run, p - run);
        if (p == end) break;
        if (*p == '\n') {
            const char* start = p;
            while (p < end && *p == '\n') ++p;
            size_t n = p - start >= 3 ? 2 : static_cast<size_t>(p - start);
            for (size_t k = 0; k < n; ++k) *out++ = '\n';
            continue;
        }
        const char* q = p + 1;  // after the "&"
        size_t length = 0;
        if (StartsWith(q, end, "nbsp;")) {
            *out++ = ' ';
            p = q + 5;
        } else if (StartsWith(q, end, "amp;")) {
            const char* after = q + 4;
            if (const char* decoded = laterEntity(after, length)) {
                put(decoded, std::strlen(decoded));
                p = after + length;
            } else {
                *out++ = '&';
                p = after;
            }
        } else if (const char* decoded = laterEntity(q, length)) {
            put(decoded, std::strlen(decoded));
            p = q + length;
        } else {
            *out++ = '&';
            p = q;
        }
    }
    in.resize(out - in.data());
}

}  // namespace

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    size_t hit = text.find(from);
    if (hit == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (hit != std::string::npos) {
        out.append(text, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
        hit = text.find(from, pos);
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string HtmlToText(std::string html) {
    LineBreaksToNewlines(html);
    StripTags(html);
    DecodeEntitiesAndSqueeze(html);
    return html;
}

bool ParseGubaPostUrl(std::string_view link, std::string* forumCode, std::string* postId) {
    // Each candidate start scans only up to its own next comma and digit run, so the whole search
    // stays linear in the length of the link.
    static constexpr std::string_view kPrefix = "news,";
    static constexpr std::string_view kSuffix = ".html";
    auto startsWithNoCase = [&](size_t at, std::string_view word) {
        if (at + word.size() > link.size()) return false;
        for (size_t k = 0; k < word.size(); ++k)
            if (LowerAscii(link[at + k]) != word[k]) return false;
        return true;
    };
    for (size_t start = 0; start + kPrefix.size() <= link.size(); ++start) {
        if (!startsWithNoCase(start, kPrefix)) continue;
        size_t codeBegin = start + kPrefix.size();
        size_t comma = link.find(',', codeBegin);
        if (comma == std::string_view::npos) return false;  // no later start can find its comma either
        if (comma == codeBegin) continue;
        size_t idBegin = comma + 1;
        size_t idEnd = idBegin;
        while (idEnd < link.size() && link[idEnd] >= '0' && link[idEnd] <= '9') ++idEnd;
        if (idEnd == idBegin || !startsWithNoCase(idEnd, kSuffix)) continue;
        if (forumCode) forumCode->assign(link.substr(codeBegin, comma - codeBegin));
        if (postId) postId->assign(link.substr(idBegin, idEnd - idBegin));
        return true;
    }
    return false;
}
