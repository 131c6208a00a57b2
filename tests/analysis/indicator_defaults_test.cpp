/*
 * Checks IndicatorDefaults' built-in period, adjustment and sample count, and that
 * AdjustCodeForEntry and AdjustIndexForCode map the five adjustment entries to their codes and
 * back to their positions.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis/indicator_defaults.h"

namespace {

TEST(IndicatorDefaults, BuiltInValues) {
    const IndicatorDefaults defaults;
    EXPECT_EQ(defaults.period, "d");
    EXPECT_EQ(defaults.adjust, "n");
    EXPECT_EQ(defaults.sampleCount, 120);
}

TEST(IndicatorDefaults, AdjustEntriesAndCodesCorrespondInOrder) {
    const std::pair<const char*, const char*> table[] = {
        {"不复权", "n"}, {"前复权", "f"}, {"后复权", "b"}, {"等比前复权", "fr"}, {"等比后复权", "br"},
    };
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(AdjustCodeForEntry(table[i].first), table[i].second);
        EXPECT_EQ(AdjustIndexForCode(table[i].second), i);
    }
    // Anything else means no adjustment.
    EXPECT_EQ(AdjustCodeForEntry(""), "n");
    // Matching is exact: a trailing space or a code in another case falls back to "n" or index 0.
    EXPECT_EQ(AdjustCodeForEntry("前复权 "), "n");
    EXPECT_EQ(AdjustIndexForCode("qfq"), 0);
    EXPECT_EQ(AdjustIndexForCode("F"), 0);
    EXPECT_EQ(AdjustIndexForCode(""), 0);
}

}  // namespace
