/*
 * Builds and queries the local instrument catalogue, and parses stock codes out of free text.
 * IndexInstrumentList fills three structures together: a key map that finds an entry under several
 * spellings, a list of distinct instruments deduplicated by instrument key, and one lower-cased
 * NUL-separated text buffer with per-entry start offsets, which CollectCandidates scans with a
 * substring search. RankLocalCandidates resolves a delivered item against the key map in a fixed
 * key order. ParseStockQuery takes the first token that reads as a code and makes the text before
 * it the name; StockNamedInText then completes that item from the catalogue.
 */
#include "ui/navigation/search_logic.h"

#include <algorithm>

#include "app/text_helpers.h"
#include "ui/navigation/code_rules.h"

namespace {

// ASCII only, so the bytes of a multi-byte UTF-8 character never count as token characters.
bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string UpperAscii(std::string text) {
    for (char& c : text) {
        // Only ASCII letters change; other bytes, including UTF-8 names, pass through unchanged.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The market of a bare six-digit code without any market word.
std::string MarketOfSixDigits(const std::string& code) {
    // The first digit picks the exchange: "600000" gives "sh", "000001" and "300750" give "sz",
    // "830799" gives "bj"; any other start or length leaves the market empty.
    if (code.size() != 6) return {};
    switch (code[0]) {
        case '6': return "sh";
        case '0':
        case '3': return "sz";
        case '4':
        case '8': return "bj";
        default: return {};
    }
}

std::string NormalizeMarketAlias(const std::string& lowerMarket) {
    // Alias words fold into "fund" or "index"; any other lower-case market passes through as it
    // is.
    if (lowerMarket == "of" || lowerMarket == "etf" || lowerMarket == "lof" || lowerMarket == "jj") return "fund";
    if (lowerMarket == "zs" || lowerMarket == "idx") return "index";
    return lowerMarket;
}

// The code and market one token of a free text stands for; false when it is none.
bool CodeOfToken(const std::string& token, std::string& code, std::string& market) {
    // The forms are tried in order: dotted, "hk" prefix, "us" prefix, bare digits. For example
    // "00700.HK" gives "00700" and "hk", "600000.sh" gives "600000" and "a", and "aapl.us" gives
    // "AAPL" and "us".
    const std::string low = ToLowerAscii(token);
    const size_t dot = low.find('.');
    // A dot at the start or end is not a dotted form, so such a token falls through to the prefix
    // checks.
    if (dot != std::string::npos && dot > 0 && dot + 1 < low.size()) {
        const std::string left = low.substr(0, dot), right = low.substr(dot + 1);
        if (IsAllDigits(left) && (right == "hk" || right == "sh" || right == "sz" || right == "bj")) {
            code = left;
            market = right == "hk" ? "hk" : "a";
            return true;
        }
        if (right == "us") {
            code = UpperAscii(left);
            market = "us";
            return true;
        }
        // A dotted token with any other suffix is rejected outright, without trying the prefix
        // forms.
        return false;
    }
    // Exactly "hk" plus five digits, for example "hk00700" gives "00700".
    if (low.size() == 7 && low.rfind("hk", 0) == 0 && IsAllDigits(low.substr(2))) {
        code = low.substr(2);
        market = "hk";
        return true;
    }
    // Any token that starts with "us" and has more after it is read as a US ticker, for example
    // "usaapl" gives "AAPL".
    if (low.rfind("us", 0) == 0 && low.size() > 2) {
        code = UpperAscii(low.substr(2));
        market = "us";
        return true;
    }
    // Five digits are read as Hong Kong and six as A-share; other digit counts are not codes.
    if (IsAllDigits(low) && (low.size() == 5 || low.size() == 6)) {
        code = low;
        market = low.size() == 5 ? "hk" : "a";
        return true;
    }
    return false;
}

}  // namespace

// Records whose split code is empty are skipped. The record's own market wins over the one split
// from the code, and a six-digit guess comes last.
void InstrumentCatalogue::IndexInstrumentList(const std::vector<StockItem>& records) {
    for (const StockItem& record : records) {
        std::string splitMarket;
        const std::string code = SplitStockCode(record.code, &splitMarket);
        if (code.empty()) continue;
        std::string market = record.market.empty() ? splitMarket : record.market;
        if (market.empty()) market = MarketOfSixDigits(code);
        StockItem entry{record.name, code, ToLowerAscii(market)};
        // An index is never stored under its bare code, so a stock with the same digits keeps that
        // key. Its code becomes the normalised form when that is non-empty, and that form then
        // feeds its instrument key.
        if (entry.market == "index") {
            const std::string normalized = NormalizeStockCode(record.code);
            if (!normalized.empty()) entry.code = normalized;
        } else {
            instrumentIndex[code] = entry;
        }
        // Map assignment lets a later record replace an earlier one under the same key, while the
        // list below keeps the first.
        if (!entry.market.empty()) instrumentIndex[MakeInstrumentKey(entry)] = entry;
        const std::string delivered = ToLowerAscii(record.code);
        if (!delivered.empty()) instrumentIndex[delivered] = entry;
        const std::string key = MakeInstrumentKey(entry);
        // Only the first record with a given instrument key is appended. Its start offset is
        // pushed before its text, so loweredStarts stays ascending and loweredStarts[i] always
        // points at instrumentList[i]'s code.
        if (instrumentKeys.insert(key).second) {
            loweredStarts.push_back(loweredText.size());
            for (const std::string* field : {&entry.code, &entry.name, &entry.market}) {
                loweredText += ToLowerAscii(*field);
                loweredText += '\0';
            }
            instrumentList.push_back(std::move(entry));
        }
    }
}

const StockItem* InstrumentCatalogue::Find(const std::string& key) const {
    auto it = instrumentIndex.find(key);
    return it == instrumentIndex.end() ? nullptr : &it->second;
}

// Keys are tried in order and the first hit wins: the index key for sh/sz names holding "指数", the
// trimmed code as delivered, code.market, then the bare code. Without a hit the item is returned
// with its split code and normalised market, so a market of "ETF" becomes "fund".
StockItem InstrumentCatalogue::RankLocalCandidates(const StockItem& item) const {
    std::string exchange;
    const std::string code = SplitStockCode(item.code, &exchange);
    const std::string market = NormalizeMarketAlias(ToLowerAscii(item.market.empty() ? exchange : item.market));
    // A Shanghai or Shenzhen index shares its digits with a stock, which holds the bare code: the index
    // key is tried before the code as delivered, or 上证指数 would resolve to 平安银行.
    if (!code.empty() && (market == "sh" || market == "sz") && item.name.find("指数") != std::string::npos) {
        if (const StockItem* hit = Find(code + "." + market + ".index")) return *hit;
    }
    const std::string whole = ToLowerAscii(TrimSpaces(item.code));
    if (!whole.empty()) {
        if (const StockItem* hit = Find(whole)) return *hit;
    }
    if (!code.empty()) {
        if (!market.empty()) {
            if (const StockItem* hit = Find(code + "." + market)) return *hit;
        }
        if (const StockItem* hit = Find(code)) return *hit;
    }
    StockItem out = item;
    if (!code.empty()) out.code = code;
    if (!market.empty()) out.market = market;
    return out;
}

std::vector<StockItem> InstrumentCatalogue::CollectCandidates(const std::string& lowerKeyword, size_t limit) const {
    std::vector<StockItem> out;
    // A keyword without NUL cannot match across the separators, so a hit belongs to one field.
    if (lowerKeyword.empty() || lowerKeyword.find('\0') != std::string::npos) return out;
    // After each hit the search resumes at the next entry's start, so an entry is listed at most
    // once however often the keyword occurs in it.
    size_t from = 0;
    while (out.size() < limit) {
        const size_t hit = loweredText.find(lowerKeyword, from);
        if (hit == std::string::npos) break;
        // upper_bound gives the first entry starting after the hit, and the entry before it holds
        // the hit. With starts {0, 20, 45} and a hit at 30, upper_bound lands on index 2, so the
        // entry is 1.
        const size_t entry =
            static_cast<size_t>(std::upper_bound(loweredStarts.begin(), loweredStarts.end(), hit) - loweredStarts.begin()) - 1;
        out.push_back(instrumentList[entry]);
        // The last entry has nothing after it to resume from.
        if (entry + 1 >= loweredStarts.size()) break;
        from = loweredStarts[entry + 1];
    }
    return out;
}

bool MatchesSearchKeyword(const StockItem& item, const std::string& lowerKeyword) {
    if (lowerKeyword.empty()) return false;
    for (const std::string* field : {&item.code, &item.name, &item.market}) {
        if (ToLowerAscii(*field).find(lowerKeyword) != std::string::npos) return true;
    }
    return false;
}

bool WantsRemoteSearch(const std::string& trimmedKeyword, size_t localCandidates) {
    // Fewer than five local hits always go remote, and so does an empty keyword, because the loop
    // does not run. With 8 hits, "中国" stays local, while "60" with 12 hits still goes remote.
    if (localCandidates < 5) return true;
    for (char c : trimmedKeyword) {
        if (!IsAsciiAlnum(c)) return false;
    }
    return true;
}

std::string CandidateNames(const std::vector<StockItem>& candidates, size_t count) {
    std::string out;
    for (size_t i = 0; i < candidates.size() && i < count; ++i) {
        if (i > 0) out += "，";
        out += candidates[i].name.empty() ? candidates[i].code : candidates[i].name;
    }
    return out;
}

bool ParseStockQuery(const std::string& text, StockItem* out) {
    if (!out) return false;
    *out = StockItem{};
    const std::string t = TrimSpaces(text);
    if (t.empty()) return false;
    size_t i = 0;
    // Tokens are runs of ASCII letters, digits and dots; every other byte is skipped. A token
    // CodeOfToken rejects is passed over, and the scan goes on after it.
    while (i < t.size()) {
        const auto inToken = [&](size_t at) { return IsAsciiAlnum(t[at]) || t[at] == '.'; };
        if (!inToken(i)) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < t.size() && inToken(i)) ++i;
        std::string code, market;
        if (!CodeOfToken(t.substr(start, i - start), code, market)) continue;
        // In "Tencent 00700", "Tencent" is rejected as a code, then "00700" is accepted, and the
        // name becomes "Tencent". Trailing separators are stripped, so "平安银行: 000001" gives the
        // name "平安银行".
        std::string name = TrimSpaces(t.substr(0, start));
        while (!name.empty()) {
            const char last = name.back();
            if (last != ':' && last != ',' && last != ';' && last != '|' && last != ' ' && last != '\t' &&
                last != '\r' && last != '\n' && last != '\v' && last != '\f') {
                break;
            }
            name.pop_back();
        }
        *out = StockItem{name, code, market};
        return true;
    }
    return false;
}

bool StockNamedInText(const std::string& text, const InstrumentCatalogue& catalogue, StockItem* out) {
    if (!ParseStockQuery(text, out)) return false;
    // An empty split result keeps the parsed code; the catalogue is looked up under the
    // lower-cased split code.
    const std::string bare = SplitStockCode(out->code);
    if (!bare.empty()) out->code = bare;
    if (const StockItem* hit = catalogue.Find(ToLowerAscii(bare))) {
        if (out->name.empty()) out->name = hit->name;
        if (out->market.empty()) out->market = hit->market;
    }
    if (out->name.empty()) out->name = out->code;
    return !out->code.empty();
}

void SplitNameAndCode(const std::string& text, std::string* name, std::string* code) {
    if (!name || !code) return;
    name->clear();
    code->clear();
    // The last '(' and the last ')' are used: "平安银行(000001)" gives "平安银行" and "000001". Text after
    // the ')' is dropped. When ')' comes before '(', the whole text becomes the name.
    const size_t open = text.rfind('('), close = text.rfind(')');
    if (open != std::string::npos && close != std::string::npos && open < close) {
        *name = text.substr(0, open);
        *code = text.substr(open + 1, close - open - 1);
        return;
    }
    *name = text;
}
