// Percent-encoding of request values, repair of reply links and instrument-kind words.
#include <gtest/gtest.h>

#include "core/url_util.h"

TEST(UrlUtil, UrlEncode) {
    // Each UTF-8 byte of non-ASCII text is encoded on its own, with upper-case hex digits.
    EXPECT_EQ(UrlEncode("平安"), "%E5%B9%B3%E5%AE%89");
    EXPECT_EQ(UrlEncode("a-b_c.d~e"), "a-b_c.d~e");
    EXPECT_EQ(UrlEncode(" "), "%20");
    EXPECT_EQ(UrlEncode("a+b/c&d=e%f?"), "a%2Bb%2Fc%26d%3De%25f%3F");
    // The input is never treated as already encoded, so its percent sign becomes %25.
    EXPECT_EQ(UrlEncode("%20"), "%2520");
    // The string is built with an explicit length so that the NUL byte stays in it; both 0x00 and
    // 0xFF are encoded.
    EXPECT_EQ(UrlEncode(std::string("\0\xff", 2)), "%00%FF");
    EXPECT_EQ(UrlEncode(""), "");
}

TEST(UrlUtil, FixUrlScheme) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"htp://a", "http://a"},
        {"htps://a", "https://a"},
        {"http:/a", "http://a"},
        {"https:/a", "https://a"},
        {"//a/b", "http://a/b"},
        {"a/b.html", "http://a/b.html"},
        {"http://a", "http://a"},
        {"https://a", "https://a"},
        {"ftp://x", "ftp://x"},
        {"HTTP://x", "HTTP://x"},
        {"http:x", "http://http:x"},
        {"www.example.cn/Path?Q=1", "http://www.example.cn/Path?Q=1"},
    };
    for (const auto& c : cases) EXPECT_EQ(FixUrlScheme(c.in), c.out) << c.in;
}

TEST(UrlUtil, NormalizeSecurityType) {
    EXPECT_EQ(NormalizeSecurityType("ETF"), "fund");
    EXPECT_EQ(NormalizeSecurityType("jj"), "fund");
    EXPECT_EQ(NormalizeSecurityType("LOF"), "fund");
    EXPECT_EQ(NormalizeSecurityType("ZS"), "index");
    EXPECT_EQ(NormalizeSecurityType("idx"), "index");
    EXPECT_EQ(NormalizeSecurityType("Stock"), "stock");
    // An unknown word, including a known one with a trailing space, comes back unchanged rather
    // than trimmed or lower-cased.
    EXPECT_EQ(NormalizeSecurityType("zs "), "zs ");
    EXPECT_EQ(NormalizeSecurityType(""), "");
}
