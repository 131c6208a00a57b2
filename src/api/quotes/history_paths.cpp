// Instrument resolution and request URLs of the service's bar and indicator histories.
#include "api/quotes/history_parsers.h"
#include "api/quotes/quote_parsers.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// Uses rfind starting at position 0, so it can only match at the very start of the text. That
// makes it a prefix test that never scans the rest of the string.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Matches exact strings only. Callers pass an already lower-cased period, and "1" is not a minute
// period here.
bool IsMinutePeriod(const std::string& period) {
    return period == "5" || period == "15" || period == "30" || period == "60";
}

// Gives the path segment of an indicator kind with its trailing slash. Kline gives an empty
// segment, so the bar history path runs straight from "history/" into the route.
const char* KindWord(HistoryKind kind) {
    switch (kind) {
    case HistoryKind::Ma:
        return "ma/";
    case HistoryKind::Macd:
        return "macd/";
    case HistoryKind::Kdj:
        return "kdj/";
    case HistoryKind::Boll:
        return "boll/";
    case HistoryKind::Kline:
        break;
    }
    return "";
}

// The code, period and adjustment segments of a history path, by route. The indicator histories
// upper-case the stock code's exchange word too; the bar histories keep it lower-case.
struct HistoryRoute {
    // Set when NormalizeMarket accepted the item. RoutePath then leaves out the adjust segment.
    bool index = false;
    std::string code;
    std::string period;
    std::string adjust;
};

// The index route is tried first, so an item that NormalizeMarket accepts never reaches the stock
// normalization. The index route always upper-cases the suffix, normalizes the period, and leaves
// adjust empty. Returns false only when both normalizations fail, and in that case route is left
// untouched.
bool ResolveHistoryRoute(const StockItem& item, const std::string& period, const std::string& adjust,
                         bool upperStockSuffix, HistoryRoute& route) {
    std::string code;
    std::string exchange;
    if (NormalizeMarket(item, code, exchange)) {
        route.index = true;
        route.code = UpperCaseSuffix(code);
        route.period = NormalizeKlinePeriod(period);
        return true;
    }
    if (!NormalizeHistoryCode(item, code, exchange)) return false;
    route.index = false;
    // For example, "600000.sh" becomes "600000.SH" for the indicator histories and stays
    // "600000.sh" for the bar history.
    route.code = upperStockSuffix ? UpperCaseSuffix(code) : code;
    // The stock route sends the caller's period as it is; only its bytes are kept from changing the path.
    route.period = UrlEncode(period);
    // Built from the caller's raw period, so a minute period such as "15" forces "n" even though
    // the period segment itself is only URL-encoded.
    route.adjust = NormalizeHistoryOption(period, adjust);
    return true;
}

// Index example: "000001.SH/d". Stock example: "600000.sh/5/n". The adjust segment is appended
// only off the index route.
std::string RoutePath(const HistoryRoute& route) {
    std::string path = route.code + "/" + route.period;
    if (!route.index) path += "/" + route.adjust;
    return path;
}

// Puts "&" only between parts, never before the first one.
void AppendQueryPart(std::string& query, const std::string& part) {
    if (!query.empty()) query += "&";
    query += part;
}

}  // namespace

// Whitespace is removed first, then anything after the first "." is split off as a suffix.
// Example: code "sh600000" with an empty market has no dot, so the "sh" prefix sets the market and
// is erased, giving "600000.sh". Example: "600000.SH" with an empty market takes the suffix "SH"
// as its market, which is lowered to "sh".
bool NormalizeHistoryCode(const StockItem& item, std::string& historyCode, std::string& exchange) {
    std::string code = item.code;
    std::string market = item.market;
    RemoveWhitespace(code);
    RemoveWhitespace(market);
    std::string suffix;
    size_t dot = code.find('.');
    if (dot != std::string::npos) {
        suffix = code.substr(dot + 1);
        code.resize(dot);
    }
    // A non-empty item.market wins over the suffix. The suffix is used only when the market is
    // empty.
    if (market.empty() && !suffix.empty()) market = suffix;
    market = AsciiLower(market);
    if (market.empty()) {
        // Only the all-lower and all-upper spellings are prefixes.
        static constexpr const char* kPrefixes[][2] = {{"sh", "SH"}, {"sz", "SZ"}, {"bj", "BJ"}};
        // Prefix stripping runs only while the market is still unknown. Only the first matching
        // prefix is erased.
        for (const auto& prefix : kPrefixes) {
            if (StartsWith(code, prefix[0]) || StartsWith(code, prefix[1])) {
                market = std::string(prefix[0]);
                code.erase(0, 2);
                break;
            }
        }
    }
    // The last guess comes from the leading digit. Any other first character leaves the market
    // empty, and the check below then rejects the item.
    if (market.empty() && !code.empty()) {
        switch (code[0]) {
        case '6':
            market = "sh";
            break;
        case '0':
        case '3':
            market = "sz";
            break;
        case '8':
        case '4':
            market = "bj";
            break;
        default:
            break;
        }
    }
    // Any market outside these three, such as "hk", returns false with historyCode and exchange
    // unchanged.
    if (market != "sh" && market != "sz" && market != "bj") return false;
    std::string digits = ExtractDigits(code);
    if (digits.empty()) return false;
    // The output is the digits, then ".", then the lower-case market, for example "000001.sz".
    historyCode = digits + "." + market;
    exchange = market;
    return true;
}

// Upper-cases only the ASCII letters after the first dot, for example "000001.sh" becomes
// "000001.SH". Text without a dot is returned as it is.
std::string UpperCaseSuffix(const std::string& text) {
    std::string out = text;
    size_t dot = out.find('.');
    if (dot == std::string::npos) return out;
    for (size_t i = dot + 1; i < out.size(); ++i) {
        if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
    }
    return out;
}

// The period is lower-cased first, so "W" becomes "w". "1" is raised to "5". Any other unknown
// word, including "120" or an empty period, falls back to "d".
std::string NormalizeKlinePeriod(const std::string& period) {
    std::string p = AsciiLower(period);
    if (p == "1") return "5";
    for (const char* word : {"5", "15", "30", "60", "d", "w", "m", "y"}) {
        if (p == word) return p;
    }
    return "d";
}

// Examples: period "15" with adjust "f" gives "n"; period "D" with adjust "FR" gives "fr"; adjust
// "x" gives "n". An empty adjust gives "n" before the word list is consulted.
std::string NormalizeHistoryOption(const std::string& period, const std::string& adjust) {
    std::string p = AsciiLower(period);
    std::string a = AsciiLower(adjust);
    if (a.empty() || IsMinutePeriod(p)) return "n";
    for (const char* word : {"n", "f", "b", "fr", "br"}) {
        if (a == word) return a;
    }
    return "n";
}

// Returns an empty string when the item resolves to neither route, and callers treat that as a
// refusal. Only the bar history (Kline) keeps the stock suffix lower-case.
std::string BuildHistoryUrl(const std::string& stockApiBase, HistoryKind kind, const StockItem& item,
                            const std::string& period, const std::string& adjust, const std::string& start,
                            const std::string& end, int32_t count) {
    const bool indicator = kind != HistoryKind::Kline;
    HistoryRoute route;
    if (!ResolveHistoryRoute(item, period, adjust, indicator, route)) return {};
    // Example: base + "hsstock/history/macd/600000.SH/d/n".
    std::string url = stockApiBase + (route.index ? "hsindex/history/" : "hsstock/history/") + KindWord(kind) +
                      RoutePath(route);
    // The bar history sends its dates as the caller wrote them; the indicator histories encode them.
    std::string query;
    if (!start.empty()) AppendQueryPart(query, "st=" + (indicator ? UrlEncode(start) : start));
    if (!end.empty()) AppendQueryPart(query, "et=" + (indicator ? UrlEncode(end) : end));
    // A count of zero or below adds no "lt" part. The "?" is added only when at least one part
    // exists.
    if (count > 0) AppendQueryPart(query, "lt=" + std::to_string(count));
    if (!query.empty()) url += "?" + query;
    return url;
}

// Always uses the lower-case stock suffix. A count above 5 chooses "history", otherwise "latest".
// Example: count 3 gives base + "hsstock/latest/600000.sh/d/n?lt=3". A count of 0 or below gives
// "latest" with no query.
std::string BuildRecentHistoryUrl(const std::string& stockApiBase, const StockItem& item, const std::string& period,
                                  const std::string& adjust, int32_t count) {
    HistoryRoute route;
    if (!ResolveHistoryRoute(item, period, adjust, false, route)) return {};
    const char* word = count > 5 ? "history" : "latest";
    std::string url = stockApiBase + (route.index ? "hsindex/" : "hsstock/") + word + "/" + RoutePath(route);
    if (count > 0) url += "?lt=" + std::to_string(count);
    return url;
}
