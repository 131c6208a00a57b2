/*
 * Turns result rows into clipboard text and CSV text. ResultListCsvText runs each key and value
 * through ResultListCsvCell, which flattens separators and guards formula-like cells, and
 * WriteResultListCsv hands the finished text to WriteFileAtomically.
 */
#include "analysis/result_list_export.h"

#include <cctype>

#include "core/atomic_file.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "-0.52%", "+3", "12.", ".5": a sign, digits with at most one full stop, and an optional "%".
bool IsDecimalNumber(const std::string& text) {
    // Examples: "-0.52%" and "+.5" pass; "-" and "-%" fail for lack of a digit, and "-1e5" fails
    // because the 'e' is left over.
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            ++digits;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < text.size() && text[i] == '%') ++i;
    return i == text.size();
}

}  // namespace

std::string ResultListCopyText(const ResultRows& rows) {
    std::string text;
    for (const ResultRow& row : rows) text += row.key + ": " + row.value + "\n";
    return text;
}

std::string ResultListCsvCell(const std::string& text) {
    std::string cell;
    cell.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CR LF pair becomes a single ';' rather than two.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            cell += ';';
            ++i;
        } else if (c == ',' || c == '\r' || c == '\n') {
            cell += ';';
        } else {
            cell += c;
        }
    }
    // Tested on the already-replaced cell. Example: "=SUM(A1)" becomes "'=SUM(A1)" while "-3.5%"
    // stays as written.
    if (!cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@') &&
        !IsDecimalNumber(cell)) {
        cell.insert(cell.begin(), '\'');
    }
    return cell;
}

std::string ResultListCsvText(const ResultRows& rows) {
    std::string text = "字段,值\r\n";
    for (const ResultRow& row : rows) text += ResultListCsvCell(row.key) + "," + ResultListCsvCell(row.value) + "\r\n";
    return text;
}

bool WriteResultListCsv(const std::string& path, const ResultRows& rows) {
    return WriteFileAtomically(path, ResultListCsvText(rows));
}
