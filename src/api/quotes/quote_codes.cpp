// Code forms of the quote client and the readers of the service's quote objects.
#include "api/quotes/quote_parsers.h"

#include "core/client_text.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// Case-sensitive prefix test, since rfind from position 0 can only match at the start.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Empty text is not "all digits", so "" never passes as a bare numeric code.
bool IsAllDigitsText(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Only ASCII a–z change, so bytes of multibyte text pass through untouched.
std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Digits left-padded to five and ".HK"; empty when there is no digit.
std::string HongKongBatchForm(const std::string& text) {
    std::string digits = ExtractDigits(text);
    if (digits.empty()) return {};
    // Short codes are zero-padded: "700" -> "00700.HK". Longer ones are kept whole: "1234567" ->
    // "1234567.HK".
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    return digits + ".HK";
}

}  // namespace

std::string SplitCodeMarket(std::string code) {
    size_t dot = code.find('.');
    if (dot != std::string::npos) code.resize(dot);
    std::string lower = AsciiLower(code);
    // The prefix is tested on a lower-case copy but erased from `code`, so "SH600000" loses "SH"
    // too. At most one prefix is removed.
    for (const char* prefix : {"sh", "sz", "bj", "kc", "fd", "hk"}) {
        if (StartsWith(lower, prefix)) {
            code.erase(0, 2);
            break;
        }
    }
    return ExtractDigits(code);
}

bool NormalizeMarket(const StockItem& item, std::string& indexCode, std::string& exchange) {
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
    market = AsciiLower(market);
    suffix = AsciiLower(suffix);
    if (market == "zs" || market == "idx") market = "index";
    if (market != "index") return false;
    std::string word = suffix;
    // Without a suffix the exchange comes from the first character: "000300" with market "zs" ->
    // "000300.sz". A suffix such as "bj" fails the next test, and on failure neither output is
    // written.
    if (word.empty()) word = (!code.empty() && code[0] == '6') ? "sh" : "sz";
    if (word != "sh" && word != "sz") return false;
    std::string digits = ExtractDigits(code);
    if (digits.empty()) return false;
    indexCode = digits + "." + word;
    exchange = word;
    return true;
}

std::string NormalizeUsSymbol(std::string symbol) {
    RemoveWhitespace(symbol);
    if (StartsWith(symbol, "us") || StartsWith(symbol, "US")) symbol.erase(0, 2);
    size_t dot = symbol.find('.');
    if (dot != std::string::npos && dot + 1 < symbol.size()) {
        std::string after = symbol.substr(dot + 1);
        // A one-letter suffix is kept as a share class ("brk.b" -> "BRK.B"). A trailing "." is not
        // cut at all, because the test above needs a character after it.
        bool lettersOnly = after.size() >= 2;
        for (char c : after) lettersOnly = lettersOnly && IsAsciiLetter(c);
        if (lettersOnly) symbol.resize(dot);
    }
    return AsciiUpper(std::move(symbol));
}

std::string MapBatchQuoteCode(const std::string& code) {
    std::string text = TrimCopy(code);
    if (text.empty()) return {};
    std::string market;
    size_t dot = text.find('.');
    // A suffix counts only when something follows the dot. "600000." keeps its dot, is then not
    // all digits, and maps to "".
    if (dot != std::string::npos && dot + 1 < text.size()) {
        market = AsciiLower(text.substr(dot + 1));
        text.resize(dot);
    }
    const std::string key = AsciiLower(text);
    // Any "us"-prefixed code is outside this service; so are the suffix markets on the next lines.
    if (StartsWith(key, "us")) return {};
    if (StartsWith(key, "hk")) {
        if (market.empty()) market = "hk";
        text.erase(0, 2);
    } else if (key.size() >= 2) {
        const std::string head = key.substr(0, 2);
        if (head == "sh" || head == "sz" || head == "bj" || head == "kc" || head == "fd") {
            if (market.empty()) market = head;
            text.erase(0, 2);
        }
    }
    RemoveWhitespace(text);
    if (text.empty()) return {};
    // A suffix naming an index, US or forex market rules the code out even when its rest is
    // numeric.
    if (market == "index" || market == "us" || market == "fx" || market == "forex") return {};
    if (market == "hk") return HongKongBatchForm(text);
    // Plain numeric A-share forms map to bare digits: "sh600000" and "600000.SH" both give
    // "600000". Non-numeric text such as "AAPL" falls through to "".
    if (IsAllDigitsText(text)) return text;
    // Only an hk-prefixed code whose suffix named another market and whose rest has non-digits
    // gets here; its digits are still given the Hong Kong form.
    if (StartsWith(key, "hk")) return HongKongBatchForm(text);
    return {};
}

std::string ParseQuoteIdentity(const JsonValue& item) {
    if (!item.IsObject()) return {};
    std::string code = GetMemberText(item, "code");
    if (!code.empty()) return code;
    std::string symbol = GetMemberText(item, "symbol");
    if (!symbol.empty()) return symbol;
    std::string apiCode = GetMemberText(item, "api_code");
    if (apiCode.empty()) return {};
    // Only the api_code form gets a suffix: "00700" with a market that normalises to "hk" becomes
    // "00700.HK".
    if (NormalizeSecurityType(GetMemberText(item, "market")) == "hk") return apiCode + ".HK";
    return apiCode;
}

bool ReadQuoteFields(const JsonValue& value, QuoteData& quote, std::string* tradeTime) {
    if (!value.IsObject()) return false;
    TryGetDoubleMember(value, "latest", &quote.p);
    TryGetDoubleMember(value, "change", &quote.ud);
    TryGetDoubleMember(value, "change_pct", &quote.pc);
    TryGetDoubleMember(value, "open", &quote.o);
    TryGetDoubleMember(value, "high", &quote.h);
    TryGetDoubleMember(value, "low", &quote.l);
    TryGetDoubleMember(value, "prev_close", &quote.yc);
    TryGetDoubleMember(value, "volume", &quote.v);
    TryGetDoubleMember(value, "amount", &quote.cje);
    if (tradeTime) {
        auto it = value.FindMember("trade_time");
        if (it != value.MemberEnd() && it->value.IsString()) *tradeTime = JsonStringValue(it->value);
    }
    // `status` is set for every object, even one where no member could be read.
    quote.status = 1;
    return true;
}

bool ParseBatchQuoteItem(const JsonValue& item, RealtimeQuote& quote) {
    if (!item.IsObject()) return false;
    quote.code = ParseQuoteIdentity(item);
    const JsonValue* source = &item;
    auto nested = item.FindMember("quote");
    // A nested "quote" object replaces the item as the source of price, change and time, while the
    // code is always read from the outer item.
    if (nested != item.MemberEnd() && nested->value.IsObject()) source = &nested->value;
    TryGetDoubleMember(*source, "price", &quote.p);
    TryGetDoubleMember(*source, "change", &quote.ud);
    TryGetDoubleMember(*source, "percent", &quote.pc);
    // A missing or zero "percent" falls back to "change_pct". A true zero with no "change_pct"
    // stays 0.
    if (quote.pc == 0) TryGetDoubleMember(*source, "change_pct", &quote.pc);
    // "time" wins over "trade_time"; without either, `quote.t` is left as it was.
    auto time = source->FindMember("time");
    if (time != source->MemberEnd() && time->value.IsString()) {
        quote.t = JsonStringValue(time->value);
    } else {
        auto tradeTime = source->FindMember("trade_time");
        if (tradeTime != source->MemberEnd() && tradeTime->value.IsString()) quote.t = JsonStringValue(tradeTime->value);
    }
    // Fields may already be written when this returns false for an item without a code.
    return !quote.code.empty();
}

std::string FormatJsonNumberField(const JsonValue& object, const char* key) {
    // A non-object or a missing key gives "-"; a present member is formatted to two decimals by
    // FormatFixedPrecision.
    if (!object.IsObject()) return "-";
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return "-";
    return FormatFixedPrecision(it->value, 2);
}

std::string FormatPercentField(const JsonValue& object, const char* key) {
    std::string text = FormatJsonNumberField(object, key);
    // "-" and "" are passed on without the "%" sign.
    if (text.empty() || text == "-") return text;
    return text + "%";
}

std::string FormatAmountWithUnit(const JsonValue& object, const char* key) {
    std::string text = FormatJsonNumberField(object, key);
    if (text.empty() || text == "-") return text;
    // Scaled from the two-decimal text, so a value just under a unit that rounds up to it is shown in it.
    double x = 0;
    // Text that does not read as a number is returned as formatted, without a unit.
    if (!ParseLeadingDouble(text, x)) return text;
    // Scaling example: "123456789.00" is divided by 100000000 and given two decimals with 亿;
    // "25000.00" is divided by 10000 and given 万. Values below 10000 keep two decimals with no
    // unit.
    if (x >= 100000000.0) return FormatDecimal(x / 100000000.0, 2) + "亿";
    if (x >= 10000.0) return FormatDecimal(x / 10000.0, 2) + "万";
    return FormatDecimal(x, 2);
}
