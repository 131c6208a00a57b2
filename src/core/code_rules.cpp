/*
 * Turns instrument code texts into bare codes, market words and the keys and symbols used by the
 * catalogue, the watch list, quotes and chip requests. Most functions build on SplitStockCode.
 * Where an item's own market and the word taken from its code disagree, the functions differ in
 * which one wins: MakeInstrumentKey, ExchangeTagOf and ToChipSymbol prefer the item's market,
 * while GuessMarketPrefix prefers the word.
 */
#include "core/code_rules.h"

#include "core/text_util.h"

namespace {

std::string Lower(std::string text) { return AsciiLower(std::move(text)); }

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// `firsts` is a set of allowed first characters, not a prefix: "603" accepts codes starting with
// 6, 0 or 3, and "15" accepts codes starting with 1 or 5.
bool IsSixDigitsStartingWith(const std::string& code, const char* firsts) {
    if (code.size() != 6) return false;
    for (char c : code) {
        if (!IsDigit(c)) return false;
    }
    return std::string(firsts).find(code[0]) != std::string::npos;
}

// The Hong Kong form of the chip symbol: an "hk"/"HK" prefix and every non-digit dropped, one to four
// digits padded to five.
std::string HkChipDigits(std::string code) {
    // Example: "hk700" becomes "700" and is padded to "00700"; five or more digits are kept as
    // they are, and a text with no digits gives an empty string.
    if (StartsWith(code, "hk") || StartsWith(code, "HK")) code.erase(0, 2);
    std::string digits = ExtractDigits(code);
    if (!digits.empty() && digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    return digits;
}

}  // namespace

std::string SplitStockCode(const std::string& code, std::string* market) {
    std::string s = Lower(TrimCopy(code));
    std::string word;
    std::string bare;
    // A point takes precedence over a prefix: "sh600000.x" gives bare "sh600000" and word "x".
    // Likewise " 600000.SH " gives "600000" and "sh", while "hk00700" has no known prefix and
    // stays whole.
    size_t point = s.find('.');
    if (point != std::string::npos) {
        bare = s.substr(0, point);
        word = s.substr(point + 1);
    } else if (s.size() >= 2 && (StartsWith(s, "sh") || StartsWith(s, "sz") || StartsWith(s, "bj") ||
                                 StartsWith(s, "kc"))) {
        word = s.substr(0, 2);
        bare = s.substr(2);
    } else {
        bare = s;
    }
    if (market) *market = word;
    return bare;
}

std::string NormalizeStockCode(const std::string& code) {
    std::string word;
    std::string bare = SplitStockCode(code, &word);
    if (bare.empty()) return {};
    // Only sh and sz get the upper-case suffix: "sz000001" gives "000001.SZ", while "00700.hk"
    // gives "00700".
    if (word == "sh" || word == "sz") return bare + "." + Upper(word);
    return bare;
}

std::string MakeInstrumentKey(const StockItem& item) {
    std::string word;
    std::string code = SplitStockCode(item.code, &word);
    // A text that is only a prefix, like "sh", leaves an empty bare code; the whole lowered text
    // is then used as the code.
    if (code.empty()) code = Lower(TrimCopy(item.code));
    std::string market = Lower(item.market.empty() ? word : item.market);
    if (market == "index") return word.empty() ? code + ".index" : code + "." + word + ".index";
    return market.empty() ? code : code + "." + market;
}

std::string ComparableStockCode(const StockItem& item) {
    // An index keeps its upper-case exchange suffix, so the index "sh000001" compares as
    // "000001.SH" while a stock with the same digits compares as "000001".
    std::string result =
        Lower(item.market) == "index" ? NormalizeStockCode(item.code) : SplitStockCode(item.code);
    return result.empty() ? TrimCopy(item.code) : result;
}

std::string WatchKeyOfCode(const std::string& code) {
    std::string text = Lower(TrimCopy(code));
    // A dotted text is kept whole in lower case, which keeps index keys like "000001.sh" apart
    // from stock keys like "000001".
    if (text.find('.') != std::string::npos) return text;
    std::string bare = SplitStockCode(text);
    return bare.empty() ? text : bare;
}

bool MatchesWatchKey(const StockItem& item, const std::string& watchKey) {
    return WatchKeyOfCode(ComparableStockCode(item)) == watchKey;
}

std::string DisplayCodeOf(const StockItem& item) {
    std::string bare = SplitStockCode(item.code);
    if (Lower(item.market) == "index") return bare;
    return bare.empty() ? TrimCopy(item.code) : bare;
}

std::string ExchangeTagOf(const StockItem& item) {
    std::string word;
    SplitStockCode(item.code, &word);
    std::string market = Lower(item.market.empty() ? word : item.market);
    // An index is tagged only by an sh or sz word in its code; the market "index" itself gives no
    // tag.
    if (market == "index") return (word == "sh" || word == "sz") ? Upper(word) : std::string();
    if (market == "sh" || market == "sz" || market == "bj" || market == "hk" || market == "us") return Upper(market);
    return {};
}

std::string GuessMarketPrefix(const StockItem& item) {
    std::string word;
    std::string code = SplitStockCode(item.code, &word);
    std::string market = Lower(word.empty() ? item.market : word);
    if (market.empty()) {
        if (code.empty()) return {};
        // A code that starts with a letter is returned unchanged, without a prefix. A digit code
        // gets a guessed exchange: 6 is sh, 8 is bj and anything else is sz, so "600000" gives
        // "sh600000".
        if (!IsDigit(code[0])) return code;
        market = code[0] == '6' ? "sh" : code[0] == '8' ? "bj" : "sz";
    }
    return market + code;
}

std::string PadHkCode(const StockItem& item) {
    std::string code = SplitStockCode(item.code);
    if (!code.empty() && code.size() < 5) code.insert(0, 5 - code.size(), '0');
    return code;
}

std::string ToChipSymbol(const StockItem& item, std::string* symbolMarket) {
    std::string code = item.code;
    std::string suffix;
    size_t point = code.find('.');
    if (point != std::string::npos) {
        suffix = code.substr(point + 1);
        code.erase(point);
    }
    std::string market = Lower(item.market.empty() ? suffix : item.market);
    auto setMarket = [&](const char* value) {
        if (symbolMarket) *symbolMarket = value;
    };
    if (market == "hk") {
        setMarket("hk");
        return HkChipDigits(code);
    }
    if (market == "sh" || market == "sz") {
        setMarket("cn");
        return market + code;
    }
    // Without a known market, a code with an hk prefix or of four or five characters is taken as a
    // Hong Kong code: "0700" gives "00700" with market "hk". The code is neither trimmed nor
    // lowered here.
    if (StartsWith(code, "hk") || StartsWith(code, "HK") || code.size() == 4 || code.size() == 5) {
        setMarket("hk");
        return HkChipDigits(code);
    }
    if (code.empty()) {
        setMarket("");
        return {};
    }
    // Example: "600000" gives "sh600000" and "000001" gives "sz000001", both with market "cn".
    // Anything else, such as an already prefixed "sh600000", comes back unchanged with an empty
    // market.
    if (code[0] == '6') {
        setMarket("cn");
        return "sh" + code;
    }
    if (code[0] == '0' || code[0] == '3') {
        setMarket("cn");
        return "sz" + code;
    }
    setMarket("");
    return code;
}

std::string NormalizeSymbolLower(const StockItem& item) {
    std::string code = item.code;
    std::string suffix;
    size_t point = code.find('.');
    if (point != std::string::npos) {
        suffix = code.substr(point + 1);
        code.erase(point);
    }
    std::string market = item.market.empty() ? suffix : item.market;
    if (market.empty() && !code.empty()) {
        if (code[0] == '6') market = "sh";
        else if (code[0] == '0' || code[0] == '3') market = "sz";
    }
    market = Lower(market);
    return market.empty() ? code : code + "." + market;
}

std::string JoinCodeAndMarket(const std::string& code, const std::string& market) {
    return market.empty() ? code : code + "." + Lower(market);
}

std::string NormalizeCodeDigits(const std::string& text) { return ExtractDigits(text); }

bool IsHkStock(const StockItem& item) {
    if (Lower(item.market) == "hk") return true;
    std::string word;
    std::string bare = SplitStockCode(item.code, &word);
    if (word == "hk") return true;
    std::string trimmed = TrimCopy(item.code);
    if (StartsWith(trimmed, "hk") || StartsWith(trimmed, "HK")) return true;
    return bare.size() == 5 && std::all_of(bare.begin(), bare.end(), IsDigit);
}

bool IsHuShenStock(const StockItem& item) {
    std::string market = Lower(item.market);
    if (market == "sh" || market == "sz") return true;
    std::string word;
    std::string bare = SplitStockCode(item.code, &word);
    if (word == "sh" || word == "sz") return true;
    return IsSixDigitsStartingWith(bare, "603");
}

bool IsIndexItem(const StockItem& item) {
    std::string market = Lower(item.market);
    if (market == "index") return true;
    if (!market.empty()) return false;
    // With no market, an item is an index only when its code carries an sh or sz word, so that the
    // normalised code has a point, and its name contains the fixed text checked here.
    return NormalizeStockCode(item.code).find('.') != std::string::npos &&
           item.name.find("指数") != std::string::npos;
}

bool IsFundItem(const StockItem& item) {
    std::string market = Lower(item.market);
    if (market == "fund" || market == "fd" || market == "jj" || market == "etf" || market == "lof") return true;
    std::string word;
    std::string bare = SplitStockCode(item.code, &word);
    if (word == "fund" || word == "fd") return true;
    return IsSixDigitsStartingWith(bare, "15");
}

bool IsUsStock(const StockItem& item) {
    if (Lower(item.market) == "us") return true;
    std::string word;
    std::string bare = SplitStockCode(item.code, &word);
    if (word == "us") return true;
    std::string trimmed = TrimCopy(item.code);
    if (StartsWith(trimmed, "us") || StartsWith(trimmed, "US")) return true;
    // A bare code made only of letters, such as "aapl", counts as a US code; bare codes are lower
    // case at this point.
    return !bare.empty() && std::all_of(bare.begin(), bare.end(), IsLetter);
}
