// Text, number and date helpers: ASCII-only trimming, cleaning of reply texts, GBK input, locale-free
// numbers and China-time dates whatever the process zone.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <random>
#include <cstdlib>
#include <ctime>
#include <locale>
#include <string>
#include <tuple>
#include <vector>

#include "core/text_util.h"

TEST(TextUtil, TrimRemoveAndDigits) {
    EXPECT_EQ(TrimCopy(" \t\r\n\v\fabc d \n"), "abc d");
    EXPECT_EQ(TrimCopy("   "), "");
    EXPECT_EQ(TrimCopy(""), "");
    // Only ASCII white space is trimmed: a leading full-width space stays.
    EXPECT_EQ(TrimCopy("\u3000abc "), "\u3000abc");
    EXPECT_EQ(TrimWhitespace("  x "), "x");

    std::string text = " s h\t60 0\n000 ";
    RemoveWhitespace(text);
    EXPECT_EQ(text, "sh600000");

    EXPECT_EQ(ExtractDigits("SH 600-519"), "600519");
    EXPECT_EQ(ExtractDigits("无数字"), "");
}

TEST(TextUtil, TruncateNeverSplitsACharacter) {
    EXPECT_EQ(TruncateText("abcdef", 3), "abc");
    EXPECT_EQ(TruncateText("abc", 10), "abc");
    EXPECT_EQ(TruncateText("", 0), "");
    // "中文" is two three-byte characters: a cut inside the second keeps the first only.
    EXPECT_EQ(TruncateText("中文", 3), "中");
    EXPECT_EQ(TruncateText("中文", 4), "中");
    EXPECT_EQ(TruncateText("中文", 5), "中");
    EXPECT_EQ(TruncateText("中文", 6), "中文");
    EXPECT_EQ(TruncateText("a中", 2), "a");
    // Bytes that are not UTF-8 are cut where asked; there is no character to keep whole.
    EXPECT_EQ(TruncateText("\x80\x80\x80\x80", 2), "\x80\x80");
}

TEST(TextUtil, SanitizeText) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"zero-width space joins letters", "a\u200Bb", "ab"},
        {"nbsp and tab before a letter", "\u00A0\tA", "A"},
        {"lone 0xFF", "\xFF", ""},
        {"run of mixed spaces with a dropped character inside", "a \u3000\u200D\u2003b", "a b"},
        {"line breaks and bom dropped", "\xEF\xBB\xBFline1\r\nline2", "line1line2"},
        {"object replacement and del dropped", "x\uFFFC\x7Fy", "xy"},
        {"chinese kept", "  平安银行 ", "平安银行"},
        {"lead byte cut off at the end", "ab\xE4\xB8", "ab"},
        {"stray continuation byte", "a\x80" "b", "ab"},
        {"encoded surrogate cannot be written back", "a\xED\xA0\x80" "b", "ab"},
        {"value past U+10FFFF cannot be written back", "a\xF7\xBF\xBF\xBF" "b", "ab"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SanitizeText(c.in), c.out) << c.what;
}

TEST(TextUtil, CollapseWhitespace) {
    EXPECT_EQ(CollapseWhitespace("A\t\nB"), "A B");
    EXPECT_EQ(CollapseWhitespace("text  "), "text ");
    EXPECT_EQ(CollapseWhitespace("  lead"), " lead");
    EXPECT_EQ(CollapseWhitespace("a\u3000\u00A0b"), "a b");
    EXPECT_EQ(CollapseWhitespace("a \x01 b"), "a b");  // a dropped control does not end the run
    EXPECT_EQ(CollapseWhitespace("a\x01" "b"), "ab");
    EXPECT_EQ(CollapseWhitespace(""), "");
}

TEST(TextUtil, GbkToUtf8) {
    EXPECT_EQ(GbkToUtf8(""), "");
    EXPECT_EQ(GbkToUtf8("plain ASCII 123"), "plain ASCII 123");
    EXPECT_EQ(GbkToUtf8("\xC6\xBD\xB0\xB2"), "平安");
    // The text ends at its first zero byte.
    EXPECT_EQ(GbkToUtf8(std::string("\xC6\xBD\0\xB0\xB2", 5)), "平");
    EXPECT_EQ(GbkToUtf8("\xFF"), "\xEF\xBF\xBD");
}

TEST(TextUtil, FormatDecimalAndGeneral) {
    EXPECT_EQ(FormatDecimal(2.5, 2), "2.50");
    EXPECT_EQ(FormatDecimal(1234.5678, 0), "1235");
    EXPECT_EQ(FormatDecimal(-0.004, 2), "-0.00");
    EXPECT_EQ(FormatDecimal(1.005, 2), "1.00");  // 1.005 is stored just below; nearest wins
    EXPECT_EQ(FormatDecimal(3.14159, -1), "3.141590");
    EXPECT_EQ(FormatGeneral(12), "12");
    EXPECT_EQ(FormatGeneral(3.14159265), "3.14159");
    EXPECT_EQ(FormatGeneral(1234567), "1.23457e+06");
    EXPECT_EQ(FormatGeneral(0.0001), "0.0001");
    EXPECT_EQ(FormatGeneral(0.00001), "1e-05");
}

TEST(TextUtil, LeadingNumberReaders) {
    double d = -1;
    EXPECT_TRUE(ParseLeadingDouble(" 3.5", d));
    EXPECT_EQ(d, 3.5);
    EXPECT_TRUE(ParseLeadingDouble("12.5abc", d));
    EXPECT_EQ(d, 12.5);
    EXPECT_TRUE(ParseLeadingDouble("+.5", d));
    EXPECT_EQ(d, 0.5);
    EXPECT_TRUE(ParseLeadingDouble("-1e3x", d));
    EXPECT_EQ(d, -1000);
    EXPECT_TRUE(ParseLeadingDouble("0x10", d));
    EXPECT_EQ(d, 16);
    d = 7;
    for (const char* bad : {"", "abc", "-", "+-1", " .", "1e999", "NaN", "-inf", "Infinity"}) {
        EXPECT_FALSE(ParseLeadingDouble(bad, d)) << bad;
        EXPECT_EQ(d, 7) << bad;
    }

    int64_t i = 0;
    EXPECT_TRUE(ParseLeadingInt64("  -42xyz", i));
    EXPECT_EQ(i, -42);
    EXPECT_TRUE(ParseLeadingInt64("+9223372036854775807", i));
    EXPECT_EQ(i, INT64_MAX);
    EXPECT_TRUE(ParseLeadingInt64("-9223372036854775808", i));
    EXPECT_EQ(i, INT64_MIN);
    for (const char* bad : {"", "x1", "- 1", "9223372036854775808", "-9223372036854775809"}) {
        EXPECT_FALSE(ParseLeadingInt64(bad, i)) << bad;
    }
}

TEST(TextUtil, NumbersIgnoreTheProcessLocale) {
    // zh_CN groups thousands with ","; nothing here may pick that up.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "zh_CN.utf8")) GTEST_SKIP() << "zh_CN.utf8 locale not installed";
    std::locale savedGlobal = std::locale::global(std::locale("zh_CN.utf8"));

    EXPECT_EQ(FormatDecimal(1234567.5, 1), "1234567.5");
    EXPECT_EQ(FormatGeneral(1234.5), "1234.5");
    double d = 0;
    EXPECT_TRUE(ParseLeadingDouble("1234.5", d));
    EXPECT_EQ(d, 1234.5);

    std::locale::global(savedGlobal);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(TextUtil, CompactAndIsoDates) {
    EXPECT_EQ(FormatCompactDate("20240102"), "2024-01-02");
    EXPECT_EQ(FormatCompactDate("2024-1-1"), "2024--1--1");
    EXPECT_EQ(FormatCompactDate("2024010"), "2024010");
    EXPECT_EQ(FormatCompactDate(""), "");
    EXPECT_EQ(FormatCompactDateTime("20240102150405"), "2024年01月02日15时04分05秒");
    EXPECT_EQ(FormatCompactDateTime("20240102150405123"), "2024年01月02日15时04分05秒");
    EXPECT_EQ(FormatCompactDateTime("202401021504"), "202401021504");
    // Not a digit run: left as it came, never cut inside a character.
    EXPECT_EQ(FormatCompactDateTime("2024年01月02日15时"), "2024年01月02日15时");
    EXPECT_EQ(FormatIsoTimestamp("2024-01-02T15:04:05+08:00"), "2024-01-02 15:04:05");
    EXPECT_EQ(FormatIsoTimestamp("2024-01-02T15:04:05Z"), "2024-01-02 15:04:05");
    EXPECT_EQ(FormatIsoTimestamp("2024-01-02T15:04:05-05:00"), "2024-01-02 15:04:05-05:00");
    EXPECT_EQ(FormatIsoTimestamp(" 2024-01-02 "), "2024-01-02");
    EXPECT_EQ(FormatIsoTimestamp(""), "");
}

TEST(TextUtil, FormatUnixTimeRange) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},
        {-1, ""},
        {1, "1970-01-01 08:00:01"},
        {1704182645, "2024-01-02 16:04:05"},
        {1704182645000, ""},  // milliseconds passed as seconds: no date in the year 55970
        {32535187199, "3000-12-31 23:59:59"},
        {32535187200, ""},
        {INT64_MAX, ""},
        {INT64_MIN, ""},
        {516142800, "1986-05-11 06:00:00"},  // summer time: UTC+9
    };
    for (const auto& c : cases) EXPECT_EQ(FormatUnixTime(c.seconds), c.text) << c.seconds;
}

TEST(TextUtil, ChinaTimeMatchesTheZoneDatabase) {
    // The test main runs in Asia/Shanghai, so the C library's local time is the reference, including
    // the summer-time years 1986 to 1991 and their switch-over seconds.
    std::vector<int64_t> moments;
    for (int64_t t = 1; t < 4102444800; t += 7654321) moments.push_back(t);
    // Every hour of 1985 to 1992 and the second before it: the switches fall on whole UTC hours.
    for (int64_t hour = 473356800; hour < 725846400; hour += 3600) {
        moments.push_back(hour - 1);
        moments.push_back(hour);
    }
    for (int64_t t : moments) {
        std::tm mine{};
        ASSERT_TRUE(ToChinaTime(t, mine)) << t;
        std::time_t tt = static_cast<std::time_t>(t);
        std::tm ref{};
        ASSERT_NE(localtime_r(&tt, &ref), nullptr);
        EXPECT_EQ(std::make_tuple(mine.tm_year, mine.tm_mon, mine.tm_mday, mine.tm_hour, mine.tm_min, mine.tm_sec,
                                  mine.tm_wday, mine.tm_yday, mine.tm_isdst),
                  std::make_tuple(ref.tm_year, ref.tm_mon, ref.tm_mday, ref.tm_hour, ref.tm_min, ref.tm_sec,
                                  ref.tm_wday, ref.tm_yday, ref.tm_isdst))
            << t;
    }
}

TEST(TextUtil, ChinaTimeDoesNotFollowTheProcessZone) {
    std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
    setenv("TZ", "America/New_York", 1);
    tzset();
    std::string text = FormatUnixTime(1704182645);
    setenv("TZ", saved.c_str(), 1);
    tzset();
    EXPECT_EQ(text, "2024-01-02 16:04:05");
}

TEST(TextUtil, DataSourceDisplayName) {
    EXPECT_EQ(DataSourceDisplayName(" Sina "), "新浪");
    EXPECT_EQ(DataSourceDisplayName("EASTMONEY"), "东方财富");
    EXPECT_EQ(DataSourceDisplayName("tencent"), "腾讯");
    EXPECT_EQ(DataSourceDisplayName("ths"), "同花顺");
    EXPECT_EQ(DataSourceDisplayName("TongHuaShun"), "同花顺");
    EXPECT_EQ(DataSourceDisplayName(" Wind "), "Wind");
    EXPECT_EQ(DataSourceDisplayName(""), "");
}

// The short-form shortcut must print exactly what "%g" prints, for the kinds of numbers replies carry
// (prices with two decimals, ratios, volumes) and for random doubles across the magnitudes.
TEST(FormatGeneral, MatchesPrintfG) {
    std::mt19937_64 rng(20241214);
    std::uniform_int_distribution<int> cents(-10000000, 10000000);
    std::uniform_int_distribution<int> exponent(-8, 9);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    char expected[64];
    for (int i = 0; i < 200000; ++i) {
        double values[] = {cents(rng) / 100.0, cents(rng) / 1000.0, static_cast<double>(cents(rng)),
                           mantissa(rng) * std::pow(10.0, exponent(rng)), 999999.5, 999999.4, 0.0001, 0.00009999995,
                           -0.0, 100000, 123456.5, 0.1 + 0.2};
        for (double v : values) {
            std::snprintf(expected, sizeof expected, "%g", v);
            ASSERT_EQ(FormatGeneral(v), expected) << v;
        }
    }
}
