/*
 * Tests small text utilities: UTF-8 to wxString conversion with fallbacks for invalid bytes, ASCII
 * filters, lenient number parsing, mainland stock detection, and splitting and wrapping of lines,
 * paragraphs, words and key-value text.
 */
#include "app/text_helpers.h"

#include <gtest/gtest.h>

namespace {

// Invalid UTF-8 does not give an empty result. Each of the four bad bytes becomes '?' and the
// ASCII tail survives.
TEST(TextHelpersTest, Utf8ToWxFallsBackToQuestionMarks) {
    EXPECT_EQ(Utf8ToWx("平安银行").utf8_string(), "平安银行");
    EXPECT_EQ(Utf8ToWx(""), "");
    // The GBK bytes of "中文" followed by ABC.
    EXPECT_EQ(Utf8ToWx("\xD6\xD0\xCE\xC4" "ABC"), "????ABC");
    // An embedded NUL collapses the whole four-byte input to a single '?'.
    EXPECT_EQ(Utf8ToWx(std::string("\0abc", 4)), "?");
    // The OrAscii variant keeps only the printable ASCII instead, so the bad bytes and the control
    // byte \x01 disappear.
    EXPECT_EQ(Utf8ToWxOrAscii("\xD6\xD0\xCE\xC4" "A B\x01"), "A B");
    EXPECT_EQ(Utf8ToWxOrAscii("代码").utf8_string(), "代码");
}

TEST(TextHelpersTest, SmallFilters) {
    // Spaces, tabs, CR and LF are trimmed from both ends; inner spaces stay.
    EXPECT_EQ(TrimSpaces(" \t a b \r\n"), "a b");
    // Only ASCII letters are lowered; the multibyte characters pass through unchanged.
    EXPECT_EQ(ToLowerAscii("ABC平安Xy"), "abc平安xy");
    EXPECT_EQ(KeepDigits("2024-01-05"), "20240105");
    // DEL (0x7f) and tab are dropped, while ~ at the top of the visible range is kept.
    EXPECT_EQ(KeepPrintableAscii("a\x7f" "b\tc~"), "abc~");
    EXPECT_TRUE(IsAllDigits("000001"));
    // An empty string does not count as all digits.
    EXPECT_FALSE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("12a"));
}

// Commas and inner spaces are ignored ("1,234.5", "1 000") and outer spaces are trimmed. A
// trailing %, a lone comma and the out-of-range 1e999 all fail. On failure out keeps its sentinel
// 99, so the value is written only on success.
TEST(TextHelpersTest, TryParseNumber) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"1,234.5", true, 1234.5}, {" 12 ", true, 12},   {"12%", false, 0}, {"", false, 0},
                 {",", false, 0},           {"1e999", false, 0}, {"-0.5", true, -0.5}, {"1 000", true, 1000}};
    for (const Case& c : cases) {
        double out = 99;
        EXPECT_EQ(TryParseNumber(c.text, &out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : 99) << c.text;
    }
    // A null output pointer fails even for valid text.
    EXPECT_FALSE(TryParseNumber("1", nullptr));
}

// An explicit SH market qualifies whatever the code. Without a market the trimmed code decides:
// 600519 and 000001 pass, 830799 does not. An hk market with a five-digit code fails.
TEST(TextHelpersTest, IsMainlandStock) {
    EXPECT_TRUE(IsMainlandStock(StockItem{"", "x", "SH"}));
    EXPECT_TRUE(IsMainlandStock(StockItem{"", "600519", ""}));
    EXPECT_FALSE(IsMainlandStock(StockItem{"", "830799", ""}));
    EXPECT_TRUE(IsMainlandStock(StockItem{"", " 000001 ", ""}));
    EXPECT_FALSE(IsMainlandStock(StockItem{"", "00700", "hk"}));
}

TEST(TextHelpersTest, SplittingLinesAndParagraphs) {
    // Lines split on LF only, so the CR stays on its line. The empty middle line is kept, but the
    // trailing newline adds no empty last line.
    EXPECT_EQ(SplitLines("a\r\n\nb\n"), (std::vector<std::string>{"a\r", "", "b"}));
    EXPECT_TRUE(SplitLines("").empty());
    // A single newline inside a paragraph becomes a space, and a blank line starts a new
    // paragraph.
    EXPECT_EQ(SplitParagraphs("a\nb\n\nc"), (std::vector<std::string>{"a b", "c"}));
    // Unlike a lone LF, CR LF separates two paragraphs.
    EXPECT_EQ(SplitParagraphs("a\r\nb"), (std::vector<std::string>{"a", "b"}));
    // A leading newline becomes a leading space; it is not trimmed.
    EXPECT_EQ(SplitParagraphs("\nx"), (std::vector<std::string>{" x"}));
}

TEST(TextHelpersTest, WrapText) {
    // Words are packed greedily up to the width: "aaaa bbbb" is exactly 9. A word longer than the
    // width is cut into width-sized pieces. Runs of spaces collapse and the ends are trimmed.
    // Width counts characters, not bytes, so four Chinese characters fill a width of 4.
    EXPECT_EQ(WrapText("aaaa bbbb cc", 9), "aaaa bbbb\ncc");
    EXPECT_EQ(WrapText("abcdefghij", 4), "abcd\nefgh\nij");
    EXPECT_EQ(WrapText("  a   b  ", 10), "a b");
    EXPECT_EQ(WrapText("ab abcdefghij", 4), "ab\nabcd\nefgh\nij");
    EXPECT_EQ(WrapText(wxString::FromUTF8("平安银行 涨停"), 4).utf8_string(), "平安银行\n涨停");
}

TEST(TextHelpersTest, KeyValueLinesAndPrefix) {
    // A comma becomes ": " between key and value. Blank and whitespace-only lines are dropped.
    // Tabs and repeated spaces collapse to one space, with the ends trimmed.
    wxArrayString lines = SplitKeyValueLines(wxString::FromUTF8("名称,示例\n\n代码,000001\n  \t\n a\tb  c "));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].utf8_string(), "名称: 示例");
    EXPECT_EQ(lines[1].utf8_string(), "代码: 000001");
    EXPECT_EQ(lines[2], "a b c");
    std::vector<std::string> kv = {"a=1", "b=2"};
    EXPECT_EQ(ValueAfterPrefix(kv, "b="), "2");
    EXPECT_EQ(ValueAfterPrefix(kv, "c="), "");
    // An empty prefix matches the first entry and returns it whole.
    EXPECT_EQ(ValueAfterPrefix(kv, ""), "a=1");
    EXPECT_EQ(ValueAfterPrefix({}, "a"), "");
}

TEST(TextHelpersTest, SplitIntoWords) {
    using Words = std::vector<std::string>;
    const std::pair<const char*, Words> cases[] = {
        {"", {}},
        {" \t\r\n ", {}},
        {"沪股通 北向:12.5亿", {"沪股通", "北向:12.5亿"}},
        {"  a\t\tb  c\r\n", {"a", "b", "c"}},
        {"one", {"one"}},
    };
    // Splits on any run of spaces, tabs, CR or LF. Punctuation and multibyte text stay inside
    // their words.
    for (const auto& [text, words] : cases) EXPECT_EQ(SplitIntoWords(text), words) << text;
}

}  // namespace
