#pragma once
// Rows of the two-column result lists of the analysis views (key, value), built without a window so the
// dialogs only have to show them. Numbers print with a '.' whatever the process locale.
#include <functional>
#include <string>
#include <vector>

struct ResultRow {
    std::string key;
    std::string value;

    bool operator==(const ResultRow&) const = default;
};

using ResultRows = std::vector<ResultRow>;

// Maps an API error text to the user's message; the shell's error mapping is passed in by the view.
using ErrorMessageFormatter = std::function<std::string(const std::string& error)>;

// printf-style formatting in the C locale.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends one row at the end.
void AddResultRow(ResultRows& rows, std::string key, std::string value);

// Appends the value printed with a format holding one floating-point conversion; a NaN adds nothing.
void AddNumberRow(ResultRows& rows, std::string key, double value, const char* format);
