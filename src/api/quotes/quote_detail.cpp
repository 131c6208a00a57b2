// Quote detail rows of one instrument: market resolution and one source per market.
#include "api/quotes/quote_parsers.h"

#include <optional>

#include "core/client_text.h"
#include "core/endpoints.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// Set only while a quote-detail task runs on this worker; a call made there works at once.
thread_local bool inQuoteDetailTask = false;

bool IsFiveDigits(const std::string& text) {
    if (text.size() != 5) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string MarketOfFirstCharacter(char first) {
    if (first == '6') return "sh";
    if (first == '0' || first == '3') return "sz";
    if (first == '8' || first == '4' || first == '9') return "bj";
    return {};
}

// The code before its first "." and without a leading bj, kc or fd mark.
std::string WithoutSuffixAndPathPrefix(std::string code) {
    size_t dot = code.find('.');
    if (dot != std::string::npos) code.resize(dot);
    for (const char* prefix : {"bj", "BJ", "kc", "KC", "fd", "FD"}) {
        if (code.rfind(prefix, 0) == 0) {
            code.erase(0, 2);
            break;
        }
    }
    return code;
}

std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

void ApiClient::FetchQuoteDetail(const StockItem& item, QuoteRowsCallback callback) {
    if (!inQuoteDetailTask) {
        PostTask([this, item, callback = std::move(callback)] { RunFetchQuoteDetailTask(item, callback); });
        return;
    }
    if (item.code.empty()) {
        DeliverQuoteError(kMissingCode, callback);
        return;
    }

    std::string code = item.code;
    std::string market = AsciiLower(item.market);
    size_t dot = code.find('.');
    if (dot != std::string::npos) {
        if (market.empty() && dot + 1 < code.size()) market = AsciiLower(code.substr(dot + 1));
        code.resize(dot);
    }
    if (market.empty() && code.size() > 2) {
        std::string prefix = AsciiLower(code.substr(0, 2));
        for (const char* word : {"sh", "sz", "bj", "kc", "fd", "hk", "us"}) {
            if (prefix == word) {
                market = word;
                code.erase(0, 2);
                break;
            }
        }
    }
    if (code.rfind("hk", 0) == 0 || code.rfind("HK", 0) == 0 || IsFiveDigits(code)) {
        RequestSinaHkQuoteRows(code, callback);
        return;
    }
    bool isIndex = false;
    std::string indexCode;
    std::string exchange;
    if (NormalizeMarket(item, indexCode, exchange)) {
        isIndex = true;
        market = "index";
        code = indexCode;
    }
    if (market.empty() && !code.empty()) market = MarketOfFirstCharacter(code[0]);
    market = NormalizeSecurityType(market);
    if ((market == "a" || market == "hs") && !code.empty()) market = MarketOfFirstCharacter(code[0]);
    if ((market == "sh" || market == "sz" || market.empty()) && IsFundCode(code)) market = "fund";

    if (market == "us" && !code.empty()) {
        std::string symbol = NormalizeUsSymbol(code);
        if (symbol.empty()) {
            DeliverQuoteError(kInvalidCode, callback);
            return;
        }
        FetchJson(ServiceUrl(service::kApi, "/api/sina/eastmoney/us/quote/" + UrlEncode(symbol)),
                  [callback](const ApiResponse& response) { ParseQuoteDetailRows(response, callback); });
    } else if ((market == "forex" || market == "fx") && !code.empty()) {
        std::string symbol = AsciiUpper(code);
        if (symbol.rfind("FX_", 0) == 0) symbol.erase(0, 3);
        FetchJson(ServiceUrl(service::kApi, "/api/sina/eastmoney/forex/quote/" + UrlEncode(symbol)),
                  [callback](const ApiResponse& response) { ParseQuoteDetailRows(response, callback); });
    } else if ((market == "sh" || market == "sz") && !code.empty() && !isIndex) {
        RequestTencentQuoteRows(code, callback);
    } else if (market == "index") {
        std::string index = WithoutSuffixAndPathPrefix(code);
        if (index.empty()) {
            DeliverQuoteError(kInvalidCode, callback);
            return;
        }
        FetchJson(StockApiUrl("hsindex/real/time/" + UrlEncode(index)),
                  [item, callback](const ApiResponse& response) { ParseQuoteFieldRows(response, item, callback); });
    } else if (market == "fund" || market == "fd" || market == "bj" || market == "kc") {
        std::string digits = ExtractDigits(WithoutSuffixAndPathPrefix(code));
        if (digits.empty()) {
            DeliverQuoteError(kInvalidCode, callback);
            return;
        }
        const char* path = market == "bj" ? "bj/stock/real/time/" : market == "kc" ? "kc/real/time/" : "fd/real/time/";
        // A fund missing from the fund path takes the realtime road, by the item's own market and code.
        // Where that road asks the same fund path it shares the call's budget, so a path that stalled is
        // not waited on a second time; a road to another server has a budget of its own.
        const bool asksSamePath = RealtimeQuoteAsksFundPath(item, digits);
        FetchJson(StockApiUrl(path + UrlEncode(digits)),
                  [this, item, market, asksSamePath, callback](const ApiResponse& response) {
                      std::optional<SeparateCallBudget> ownBudget;
                      if (!asksSamePath) ownBudget.emplace();
                      ParseFundQuoteRows(response, *this, item, market, callback);
                  });
    } else {
        // No other rule knows the instrument: the Tencent text service is asked as a last resort.
        RequestTencentQuoteRows(code, callback);
    }
}

void ApiClient::RunFetchQuoteDetailTask(const StockItem& item, const QuoteRowsCallback& callback) {
    auto once = MakeOnceCallback(callback);
    try {
        inQuoteDetailTask = true;
        FetchQuoteDetail(item, once);
        inQuoteDetailTask = false;
    } catch (...) {
        inQuoteDetailTask = false;
        if (!once.Called()) {
            ReportClientException();
            try {
                DeliverQuoteError(kClientException, callback);
            } catch (...) {
            }
        }
    }
}
