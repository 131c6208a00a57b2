#include "api/news/html_text.h"

#include <cstring>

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

// Replaces every tag that `match` recognises at a "<" by a newline, in one pass.
template <typename Match>
std::string TagsToNewlines(const std::string& in, Match match) {
    std::string out;
    out.reserve(in.size());
    size_t pos = 0;
    while (pos < in.size()) {
        const void* hit = std::memchr(in.data() + pos, '<', in.size() - pos);
        if (!hit) break;
        size_t lt = static_cast<const char*>(hit) - in.data();
        out.append(in, pos, lt - pos);
        if (size_t len = match(in, lt)) {
            out.push_back('\n');
            pos = lt + len;
        } else {
            out.push_back('<');
            pos = lt + 1;
        }
    }
    out.append(in, pos, std::string::npos);
    return out;
}

// Drops every "<", one or more characters other than ">", ">" (newlines included), in one pass.
std::string DropTags(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    size_t pos = 0;
    const char* data = in.data();
    while (pos < in.size()) {
        const void* hit = std::memchr(data + pos, '<', in.size() - pos);
        if (!hit) break;
        size_t lt = static_cast<const char*>(hit) - data;
        const void* close = std::memchr(data + lt + 1, '>', in.size() - lt - 1);
        if (!close) break;  // no ">" after this "<": nothing later is a tag either
        size_t gt = static_cast<const char*>(close) - data;
        out.append(in, pos, lt - pos);
        if (gt == lt + 1) {
            out.push_back('<');  // "<>" is no tag; the ">" is copied with the text that follows
            pos = lt + 1;
        } else {
            pos = gt + 1;
        }
    }
    out.append(in, pos, std::string::npos);
    return out;
}

// Every run of three or more newlines becomes exactly two.
std::string SqueezeNewlines(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    size_t pos = 0;
    const char* data = in.data();
    while (pos < in.size()) {
        const void* hit = std::memchr(data + pos, '\n', in.size() - pos);
        if (!hit) break;
        size_t start = static_cast<const char*>(hit) - data;
        size_t end = start;
        while (end < in.size() && data[end] == '\n') ++end;
        out.append(in, pos, start - pos);
        out.append(end - start >= 3 ? 2 : end - start, '\n');
        pos = end;
    }
    out.append(in, pos, std::string::npos);
    return out;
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
    std::string text = TagsToNewlines(html, LineBreakTagLength);
    text = TagsToNewlines(text, ParagraphEndLength);
    text = DropTags(text);
    if (text.find('&') != std::string::npos) {
        text = ReplaceAll(std::move(text), "&nbsp;", " ");
        text = ReplaceAll(std::move(text), "&amp;", "&");
        text = ReplaceAll(std::move(text), "&lt;", "<");
        text = ReplaceAll(std::move(text), "&gt;", ">");
        text = ReplaceAll(std::move(text), "&quot;", "\"");
        text = ReplaceAll(std::move(text), "&#183;", "\xC2\xB7");
    }
    return SqueezeNewlines(text);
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
