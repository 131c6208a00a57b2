/*
 * Formats numbers for result rows with printf in the C locale and appends rows to a list;
 * AddNumberRow leaves out NaN values.
 */
#include "analysis/result_rows.h"

#include <locale.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

std::string VFormatC(const char* format, va_list args) {
    // The zh_CN locale the program selects must not change how numbers read; uselocale only affects
    // the calling thread.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // Switches this thread to the C locale only for the two formatting calls and restores the
    // previous locale before returning.
    const locale_t previous = uselocale(cLocale);
    va_list measure;
    // vsnprintf consumes the argument list, so the measuring pass uses a copy and the writing pass
    // the original.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string out;
    if (length > 0) {
        // One extra byte for the terminator vsnprintf writes, trimmed afterwards; a zero or
        // negative length gives an empty string.
        out.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(length));
    }
    uselocale(previous);
    return out;
}

}  // namespace

std::string FormatC(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = VFormatC(format, args);
    va_end(args);
    return out;
}

void AddResultRow(ResultRows& rows, std::string key, std::string value) {
    rows.push_back({std::move(key), std::move(value)});
}

void AddNumberRow(ResultRows& rows, std::string key, double value, const char* format) {
    if (std::isnan(value)) return;
    AddResultRow(rows, std::move(key), FormatC(format, value));
}
