/*
 * Text helpers for reply parsing: they filter placeholder values out of label/value rows,
 * recognise fund codes, format JSON numbers, flatten reply bodies into one bounded line and split
 * delimited text. Each one is stateless and works on copies of its input.
 */
#include "core/client_text.h"

#include "core/text_util.h"

bool IsJunkValue(const std::string& text) {
    std::string value = AsciiLower(TrimCopy(text));
    return value.empty() || value == "readdata" || value == "querydataavailable" || value == "null" ||
           value == "n/a" || value == "none";
}

std::vector<QuoteDetailRow> RemoveJunkValues(const std::vector<QuoteDetailRow>& rows) {
    std::vector<QuoteDetailRow> kept;
    kept.reserve(rows.size());
    for (const auto& row : rows) {
        std::string label = TrimCopy(row.label);
        std::string value = TrimCopy(row.value);
        // A row is dropped when its trimmed label is empty or its value is a placeholder; kept
        // rows are stored trimmed.
        if (label.empty() || IsJunkValue(value)) continue;
        kept.push_back(QuoteDetailRow{std::move(label), std::move(value)});
    }
    return kept;
}

bool IsFundCode(const std::string& code) {
    // Example: " SZ159915.x" loses its space, is lowered to "sz159915.x", is cut at the dot to
    // "sz159915", drops "sz" and leaves "159915": six digits starting with 1, so it is a fund.
    std::string text = code;
    RemoveWhitespace(text);
    text = AsciiLower(std::move(text));
    size_t dot = text.find('.');
    if (dot != std::string::npos) text.resize(dot);
    if (text.rfind("fd", 0) == 0) return true;
    if (text.rfind("sh", 0) == 0 || text.rfind("sz", 0) == 0 || text.rfind("bj", 0) == 0 ||
        text.rfind("kc", 0) == 0) {
        text.erase(0, 2);
    }
    if (text.size() != 6) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return text[0] == '1' || text[0] == '5';
}

std::string FormatFixedPrecision(const rapidjson::Value& value, int32_t decimals) {
    if (!value.IsNumber()) return "-";
    return FormatDecimal(value.GetDouble(), decimals);
}

std::string ToSingleLine(const std::string& text, size_t limit) {
    // Cut on a character boundary: an excerpt ending in half a character is no longer UTF-8 and the
    // whole error text would be lost when shown.
    size_t cut = Utf8SafeCut(text, limit);
    std::string line;
    // Three extra bytes are reserved for the "..." that may follow.
    line.reserve(cut + 3);
    for (size_t i = 0; i < cut; ++i) {
        char c = text[i];
        line += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    }
    while (!line.empty() && IsAsciiSpace(line.back())) line.pop_back();
    if (text.size() > limit) line += "...";
    return line;
}

std::vector<std::string> SplitText(const std::string& text, char delimiter) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Example with ',': "a,,b," gives "a", "", "b"; the final delimiter moves start to the end and
    // the loop stops.
    while (start < text.size()) {
        size_t pos = text.find(delimiter, start);
        if (pos == std::string::npos) {
            fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
    return fields;
}
