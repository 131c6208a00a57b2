// GBK replies of the outside quote services: valid text converts exactly, damaged text loses only
// its damaged bytes, and no input can stall the conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/encoding.h"

namespace {

// Strict UTF-8 check: well-formed sequences only (no overlongs, surrogates or values past U+10FFFF).
bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length. A continuation byte (10xxxxxx) or
        // 0xF8–0xFF in lead position gives 0, which is rejected on the next line.
        size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        // 0x7F >> len keeps only the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three and 0x07 for four. A one-byte sequence is its own code point.
        uint32_t cp = len == 1 ? b : (b & (0x7F >> len));
        for (size_t k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is indexed by length and holds the smallest code point each length may carry, which
        // rejects overlong forms. For example, C0 80 decodes to 0, which is below kMin[2] = 0x80,
        // so it fails.
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::string Convert(const std::string& gbk) {
    // The output starts non-empty, so the "empty" case proves that the conversion replaces the
    // output rather than appending to it or leaving it alone.
    std::string out = "stale";
    EXPECT_TRUE(ConvertGbkToUtf8(gbk, out));
    return out;
}

const std::string kFffd = "\xEF\xBF\xBD";

}  // namespace

TEST(GbkToUtf8Conversion, TableOfValidAndDamagedInput) {
    struct Case {
        const char* what;
        std::string gbk;
        std::string utf8;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"quote text with a GBK name", "v_s_sh600000=\"1~\xC6\xD6\xB7\xA2\";", "v_s_sh600000=\"1~浦发\";"},
        {"two hanzi", "\xD6\xD0\xCE\xC4", "中文"},
        {"code page 936 euro sign", "\x80", "€"},
        {"stray 0xFF between letters", "A\xFF" "B", "A" + kFffd + "B"},
        {"lead byte with an ASCII trail keeps the ASCII", "\x81 A", kFffd + " A"},
        {"lead byte cut off at the end", "\xC6\xBD\xB0", "平" + kFffd},
        {"embedded zero byte is kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Convert(c.gbk), c.utf8) << c.what;
    }
}

TEST(GbkToUtf8Conversion, LongTextCrossesTheInternalBuffer) {
    std::string gbk;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        gbk += "\xD6\xD0";
        expected += "中";
        // Every 97th pair (i = 0, 97, 194, …) adds a stray byte, so replacement characters land at
        // many offsets across the 5000 pairs.
        if (i % 97 == 0) {
            gbk += "\xFF";
            expected += kFffd;
        }
    }
    EXPECT_EQ(Convert(gbk), expected);
}

TEST(GbkToUtf8Conversion, ArbitraryBytesAlwaysFinishAsValidUtf8) {
    std::mt19937 random(20240102);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 300; ++round) {
        std::string garbage;
        // Lengths cycle through 0..63, so rounds 0, 64, 128, 192 and 256 convert empty input.
        int length = round % 64;
        for (int i = 0; i < length; ++i) garbage += static_cast<char>(byte(random));
        std::string out = Convert(garbage);
        EXPECT_TRUE(IsValidUtf8(out)) << "round " << round;
        // Non-empty input must never convert to nothing, and empty input must convert to empty
        // output.
        EXPECT_EQ(garbage.empty(), out.empty());
    }
    // Each of the 256 byte values is also converted alone, including lead bytes that have no trail
    // byte.
    for (int b = 0; b < 256; ++b) {
        EXPECT_TRUE(IsValidUtf8(Convert(std::string(1, static_cast<char>(b))))) << b;
    }
}
