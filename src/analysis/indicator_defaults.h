#pragma once
// The K-line period, price adjustment and bar count with which the indicator views fetch their bars.
// They live in memory only: every start begins with the built-in values, and only the indicator
// settings view changes them (GUI thread).
#include <cstdint>
#include <string>

struct IndicatorDefaults {
    std::string period = "d";  // "5", "15", "30", "60" (minutes) or "d"
    std::string adjust = "n";  // an adjustment code of kAdjustOptions
    int32_t sampleCount = 120;
};

// The periods and bar counts the views offer.
inline constexpr const char* kIndicatorPeriods[] = {"5", "15", "30", "60", "d"};
inline constexpr int32_t kIndicatorSampleCounts[] = {60, 120, 240, 500};

// The adjustment choice entries and the codes of the history requests, one to one, in choice order.
struct AdjustOption {
    const char* entry;
    const char* code;
};
inline constexpr AdjustOption kAdjustOptions[] = {
    {"不复权", "n"}, {"前复权", "f"}, {"后复权", "b"}, {"等比前复权", "fr"}, {"等比后复权", "br"},
};

// The code of a choice entry; any other text is "n" (no adjustment).
std::string AdjustCodeForEntry(const std::string& entry);
// The choice index of a code; any other code selects 0 (不复权).
int32_t AdjustIndexForCode(const std::string& code);
