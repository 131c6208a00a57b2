/*
 * Classifies and rewrites the codes of StockItem records, and holds no state between calls.
 * SplitStockCode is the shared first step for most of the rules: it trims and lowercases a code
 * and separates a market word, taken after the first dot or from a leading sh, sz, bj or kc, from
 * the bare code. The market tests and ComparableStockCode combine that split with the record's
 * market field. ToChipSymbol instead reads the raw code with its case kept. KeepBarsOfDay filters
 * tick entries by the day part of their time text.
 */
#include "ui/detail/pending_code_rules.h"

#include <algorithm>
#include <cctype>

#include "core/text_util.h"

namespace {
// False for the empty string, so an empty bare code never counts as numeric.
bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}
// Returns the text before the first space, or the whole text when it has none; for example "a b"
// gives "a".
std::string Cut(const std::string& t) {
    const size_t sp = t.find(' ');
    return sp == std::string::npos ? t : t.substr(0, sp);
}
}  // namespace

// Examples: " SZ000001 " becomes "sz000001", whose prefix gives market "sz" and bare "000001";
// "600000.SH" gives bare "600000" and market "sh". Only the first dot splits. The bare part comes
// back lowercased, and the market is empty when neither form matches.
std::string SplitStockCode(const std::string& code, std::string* market) {
    std::string s = AsciiLower(TrimWhitespace(code));
    std::string word, bare;
    if (const size_t dot = s.find('.'); dot != std::string::npos) {
        bare = s.substr(0, dot);
        word = s.substr(dot + 1);
    } else if (s.size() >= 2 && (s.rfind("sh", 0) == 0 || s.rfind("sz", 0) == 0 || s.rfind("bj", 0) == 0 ||
                                 s.rfind("kc", 0) == 0)) {
        word = s.substr(0, 2);
        bare = s.substr(2);
    } else {
        bare = s;
    }
    if (market) *market = word;
    return bare;
}

// For indexes an sh or sz word returns as an upper-case suffix, so "sh000001" gives "000001.SH".
// Any other word is dropped. An empty bare part falls back to the trimmed original code, with its
// case kept.
std::string ComparableStockCode(const StockItem& item) {
    std::string word;
    const std::string bare = SplitStockCode(item.code, &word);
    if (AsciiLower(item.market) == "index") {
        if (bare.empty()) return TrimWhitespace(item.code);
        if (word == "sh" || word == "sz") return bare + (word == "sh" ? ".SH" : ".SZ");
        return bare;
    }
    return bare.empty() ? TrimWhitespace(item.code) : bare;
}

// A non-empty market field decides on its own. Only an empty market falls back to the test of an
// sh or sz code together with a name containing "指数".
bool IsIndexItem(const StockItem& item) {
    const std::string market = AsciiLower(item.market);
    if (market == "index") return true;
    if (!market.empty()) return false;
    std::string word;
    SplitStockCode(item.code, &word);
    return (word == "sh" || word == "sz") && item.name.find("指数") != std::string::npos;
}

// Any one test suffices, so a five-digit bare code counts as Hong Kong whatever its market field
// or prefix.
bool IsHkStock(const StockItem& item) {
    std::string word;
    const std::string bare = SplitStockCode(item.code, &word);
    const std::string trimmed = TrimWhitespace(item.code);
    return AsciiLower(item.market) == "hk" || word == "hk" || trimmed.rfind("hk", 0) == 0 ||
           trimmed.rfind("HK", 0) == 0 || (bare.size() == 5 && AllDigits(bare));
}

// Six-digit codes starting with 6, 0 or 3 qualify even when the record has no market.
bool IsHuShenStock(const StockItem& item) {
    std::string word;
    const std::string bare = SplitStockCode(item.code, &word);
    const std::string market = AsciiLower(item.market);
    return market == "sh" || market == "sz" || word == "sh" || word == "sz" ||
           (bare.size() == 6 && AllDigits(bare) && (bare[0] == '6' || bare[0] == '0' || bare[0] == '3'));
}

// A bare code made only of letters, for example "aapl", counts as US without any market marker.
bool IsUsStock(const StockItem& item) {
    std::string word;
    const std::string bare = SplitStockCode(item.code, &word);
    const std::string trimmed = TrimWhitespace(item.code);
    return AsciiLower(item.market) == "us" || word == "us" || trimmed.rfind("us", 0) == 0 ||
           trimmed.rfind("US", 0) == 0 ||
           (!bare.empty() && std::all_of(bare.begin(), bare.end(), [](unsigned char c) { return std::isalpha(c); }));
}

// The market field wins; the suffix after the first dot is used only when that field is empty. The
// market kind is written through out ("hk", "cn" or cleared), so out must not be null. Examples:
// code "700" with market "hk" returns "00700"; "600519" with no market returns "sh600519" with
// kind "cn".
std::string ToChipSymbol(const StockItem& item, std::string* out) {
    std::string code = item.code, suffix;
    if (const size_t dot = code.find('.'); dot != std::string::npos) {
        suffix = code.substr(dot + 1);
        code = code.substr(0, dot);
    }
    const std::string market = AsciiLower(item.market.empty() ? suffix : item.market);
    auto hk = [&](std::string c) {
        if (c.rfind("hk", 0) == 0 || c.rfind("HK", 0) == 0) c = c.substr(2);
        // Pads the digits to five with leading zeros, so "700" becomes "00700"; when no digits are
        // found the result stays empty.
        std::string digits = ExtractDigits(c);
        while (!digits.empty() && digits.size() < 5) digits.insert(0, "0");
        *out = "hk";
        return digits;
    };
    if (market == "hk") return hk(code);
    if (market == "sh" || market == "sz") {
        *out = "cn";
        return market + code;
    }
    // Without a market, any four- or five-character code is taken as Hong Kong, whatever its
    // characters.
    if (code.rfind("hk", 0) == 0 || code.rfind("HK", 0) == 0 || code.size() == 4 || code.size() == 5) return hk(code);
    if (code.empty()) {
        out->clear();
        return {};
    }
    if (code[0] == '6') {
        *out = "cn";
        return "sh" + code;
    }
    if (code[0] == '0' || code[0] == '3') {
        *out = "cn";
        return "sz" + code;
    }
    out->clear();
    return code;
}

// Keeps only the bars whose time text before the first space equals day. A time text without a
// space is compared whole.
void KeepBarsOfDay(std::vector<TickEntry>& bars, const std::string& day) {
    bars.erase(std::remove_if(bars.begin(), bars.end(), [&](const TickEntry& b) { return Cut(b.t) != day; }), bars.end());
}
