/*
 * Parses and normalises stock codes into the forms the information requests use: a bare code with
 * its market, a zero-padded Hong Kong code, "code.market" and "marketcode". SplitStockCode is the
 * common splitter under PadHkCode and GuessMarketPrefix. NormalizeSymbolLower and
 * GuessMarketPrefix prefer the item's market field, then fall back to the code's own suffix or
 * prefix, then to its first digit.
 */
#include "ui/info/info_codes.h"

#include "app/text_helpers.h"

namespace info_codes {

std::string SplitStockCode(const std::string& code, std::string* market) {
    std::string text = ToLowerAscii(TrimSpaces(code));
    std::string found;
    std::string bare = text;
    size_t dot = text.find('.');
    if (dot != std::string::npos) {
        bare = text.substr(0, dot);
        found = text.substr(dot + 1);
    } else {
        // Only without a dot: a leading prefix is cut whatever follows, e.g. "SH600000" gives
        // "600000" with market "sh".
        for (const char* prefix : {"sh", "sz", "bj", "kc"}) {
            if (text.rfind(prefix, 0) == 0) {
                bare = text.substr(2);
                found = prefix;
                break;
            }
        }
    }
    if (market) *market = found;
    return bare;
}

bool IsHkStock(const StockItem& stock) { return ToLowerAscii(TrimSpaces(stock.market)) == "hk"; }

std::string PadHkCode(const StockItem& stock) {
    std::string code = SplitStockCode(stock.code);
    // "700" becomes "00700"; codes of five or more characters and empty codes stay as they are.
    if (!code.empty() && code.size() < 5) code.insert(0, 5 - code.size(), '0');
    return code;
}

std::string NormalizeSymbolLower(const StockItem& stock) {
    std::string code = TrimSpaces(stock.code);
    std::string suffix;
    size_t dot = code.find('.');
    // Only the market part is lower-cased; the code keeps its case.
    if (dot != std::string::npos) {
        suffix = code.substr(dot + 1);
        code = code.substr(0, dot);
    }
    std::string market = ToLowerAscii(TrimSpaces(stock.market));
    if (market.empty()) market = ToLowerAscii(suffix);
    // Only 6 (sh) and 0 or 3 (sz) are guessed here; other codes without a market stay bare, e.g.
    // "830000" gives "830000".
    if (market.empty() && !code.empty()) {
        if (code[0] == '6') market = "sh";
        if (code[0] == '0' || code[0] == '3') market = "sz";
    }
    return market.empty() ? code : code + "." + market;
}

std::string GuessMarketPrefix(const StockItem& stock) {
    std::string market;
    std::string bare = SplitStockCode(stock.code, &market);
    std::string own = ToLowerAscii(TrimSpaces(stock.market));
    // The item's market overrides the code's prefix only when it is sh, sz or bj.
    if (own == "sh" || own == "sz" || own == "bj") market = own;
    // Any other market, "kc" included, is guessed from the first digit: "kc688001" gives bare
    // "688001", then "6" gives "sh688001". An empty bare code yields an empty result.
    if (market != "sh" && market != "sz" && market != "bj") {
        market.clear();
        if (!bare.empty()) {
            if (bare[0] == '6' || bare[0] == '9' || bare[0] == '5') market = "sh";
            else if (bare[0] == '4' || bare[0] == '8') market = "bj";
            else market = "sz";
        }
    }
    return market + bare;
}

std::string NormalizeCodeDigits(const std::string& code) { return KeepDigits(code); }

}  // namespace info_codes
