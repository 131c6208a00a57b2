// Reply-parser text helpers: junk detail values, fund codes, fixed decimals, one-line excerpts and
// the splitting of plain-text quote replies.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "core/client_text.h"

// Text that is blank after trimming counts as junk, as do null, none and N/A in any case, and the
// words ReadData and QueryDataAvailable. A lone 0, a dash, nan or real text is kept.
TEST(ClientText, JunkValues) {
    for (const char* junk : {"", "   ", " N/A ", "NULL", "none", "ReadData", "QueryDataAvailable", "\tnull\n"}) {
        EXPECT_TRUE(IsJunkValue(junk)) << "[" << junk << "]";
    }
    for (const char* value : {"0", "-", "nan", "12.30", "不适用"}) {
        EXPECT_FALSE(IsJunkValue(value)) << "[" << value << "]";
    }
}

// Both label and value are trimmed, and a row is dropped when either is empty or junk, so only
// three of these six rows survive, in input order.
TEST(ClientText, RemoveJunkValuesTrimsAndKeepsOrder) {
    std::vector<QuoteDetailRow> rows = {
        {"  最高 ", "12.30 "},
        {"", "5"},
        {"最低", "none"},
        {" 成交量", "-"},
        {"   ", "1"},
        {"换手", " 1.2% "},
    };
    auto kept = RemoveJunkValues(rows);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].label, "最高");
    EXPECT_EQ(kept[0].value, "12.30");
    EXPECT_EQ(kept[1].label, "成交量");
    EXPECT_EQ(kept[1].value, "-");
    EXPECT_EQ(kept[2].label, "换手");
    EXPECT_EQ(kept[2].value, "1.2%");
    EXPECT_TRUE(RemoveJunkValues({}).empty());
}

// Accepted forms include an sh or sz prefix in either case, a .SH suffix, inner spaces, and an fd
// prefix, even without digits. A bare 600000, a wrong length, an hk prefix or a leading dot are
// rejected.
TEST(ClientText, FundCodes) {
    for (const char* fund : {"510300", "SH510300", "sz 159915", "fd000001", "510300.SH", " 1 59915 ", "FDabc"}) {
        EXPECT_TRUE(IsFundCode(fund)) << fund;
    }
    for (const char* other : {"600000", "51030", "sh600519", "5103000", "", "hk510300", "51030a", ".510300"}) {
        EXPECT_FALSE(IsFundCode(other)) << other;
    }
}

// Only JSON numbers are formatted, to the given number of decimals. A numeric string or null gives
// "-", and a large integer prints in full.
TEST(ClientText, FormatFixedPrecision) {
    rapidjson::Document doc;
    doc.Parse(R"({"pi":3.14159,"two":2,"text":"3.1","big":12345678901234,"neg":-0.125,"null":null})");
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_EQ(FormatFixedPrecision(doc["pi"], 2), "3.14");
    EXPECT_EQ(FormatFixedPrecision(doc["two"], 2), "2.00");
    EXPECT_EQ(FormatFixedPrecision(doc["text"], 2), "-");
    EXPECT_EQ(FormatFixedPrecision(doc["null"], 2), "-");
    EXPECT_EQ(FormatFixedPrecision(doc["big"], 0), "12345678901234");
    EXPECT_EQ(FormatFixedPrecision(doc["neg"], 2), "-0.12");  // nearest, ties to even as the stream does
    EXPECT_EQ(FormatFixedPrecision(doc["pi"], 0), "3");
}

// Each CR, LF and tab becomes one space, so CRLF gives two spaces, and trailing whitespace is
// trimmed.
TEST(ClientText, ToSingleLine) {
    EXPECT_EQ(ToSingleLine("a\r\nb", 160), "a  b");
    EXPECT_EQ(ToSingleLine("a\tb \n", 160), "a b");
    EXPECT_EQ(ToSingleLine("", 160), "");

    // At limit 160, the newline at index 10 becomes a space and the space at 159 is trimmed from
    // the 160-byte cut, leaving 159 bytes plus "...".
    std::string body(200, 'x');
    body[10] = '\n';
    body[159] = ' ';
    std::string expected(159, 'x');
    expected[10] = ' ';
    EXPECT_EQ(ToSingleLine(body, 160), expected + "...");

    // Exactly at the limit: nothing was cut, so no ellipsis.
    EXPECT_EQ(ToSingleLine(std::string(160, 'y'), 160), std::string(160, 'y'));

    // A cut inside a character leaves the whole character out, so the excerpt stays UTF-8.
    std::string chinese = "错误错误";  // 12 bytes
    // Each character here is three bytes, so limit 7 falls inside the third character and limit 6
    // ends on a boundary. Both keep two characters and add "..." since text was dropped.
    EXPECT_EQ(ToSingleLine(chinese, 7), "错误...");
    EXPECT_EQ(ToSingleLine(chinese, 6), "错误...");
}

// A single trailing empty field is dropped, and an empty string gives no fields. Leading and inner
// empty fields are kept, so a lone separator gives one empty field.
TEST(ClientText, SplitText) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitText("a~~b~", '~'), (V{"a", "", "b"}));
    EXPECT_EQ(SplitText("", '~'), V{});
    EXPECT_EQ(SplitText("~", '~'), V{""});
    EXPECT_EQ(SplitText("~a", '~'), (V{"", "a"}));
    EXPECT_EQ(SplitText("abc", '~'), V{"abc"});
    EXPECT_EQ(SplitText("1,2,,", ','), (V{"1", "2", ""}));
}
