// The realtime quote of one instrument: market resolution and one source per market.
#include "api/quotes/quote_parsers.h"

#include "core/client_text.h"
#include "core/endpoints.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// Set only while a realtime-quote task runs on this worker; a call made there works at once.
thread_local bool inRealtimeQuoteTask = false;

bool StartsWithEither(const std::string& text, const char* lower, const char* upper) {
    return text.rfind(lower, 0) == 0 || text.rfind(upper, 0) == 0;
}

bool IsAllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Market of a six-digit A-share code by its first digit; empty when the digit names none.
std::string AShareMarketOf(char first) {
    if (first == '6') return "sh";
    if (first == '0' || first == '3') return "sz";
    if (first == '8' || first == '4' || first == '9') return "bj";
    return {};
}

// The market and code whose source gives the realtime quote of `item`.
void ResolveRealtimeMarket(const StockItem& item, std::string& market, std::string& code) {
    market = item.market;
    code = item.code;
    if (market.empty()) {
        if (StartsWithEither(code, "hk", "HK")) {
            market = "hk";
            code.erase(0, 2);
        } else if (StartsWithEither(code, "us", "US")) {
            market = "us";
            code.erase(0, 2);
        } else if (IsAllDigits(code)) {
            if (code.size() == 6) {
                const char first = code[0];
                market = (first == '1' || first == '5') ? std::string("fund") : AShareMarketOf(first);
            } else if (code.size() <= 5) {
                market = "hk";
            }
        }
    }
    market = NormalizeSecurityType(market);
    if ((market == "a" || market == "hs") && code.size() == 6 && IsAllDigits(code)) {
        std::string resolved = AShareMarketOf(code[0]);
        if (!resolved.empty()) market = resolved;
    }
    if (market.empty() && IsFundCode(item.code)) market = "fund";
    std::string indexCode;
    std::string exchange;
    if (NormalizeMarket(item, indexCode, exchange)) {
        market = "index";
        code = indexCode;
    }
}

}  // namespace

bool RealtimeQuoteAsksFundPath(const StockItem& item, const std::string& digits) {
    std::string market;
    std::string code;
    ResolveRealtimeMarket(item, market, code);
    return (market == "fund" || market == "fd") && SplitCodeMarket(code) == digits;
}

void ApiClient::FetchRealtimeQuote(const StockItem& item, QuoteCallback callback) {
    if (!inRealtimeQuoteTask) {
        PostTask([this, item, callback = std::move(callback)] { RunFetchRealtimeQuoteTask(item, callback); });
        return;
    }
    if (item.code.empty()) {
        callback(QuoteData{}, kCodeEmpty);
        return;
    }

    std::string market;
    std::string code;
    ResolveRealtimeMarket(item, market, code);

    auto parse = [callback](const ApiResponse& response) { ParseRealtimeQuote(response, callback); };

    if (market == "sh" || market == "sz") {
        std::string digits = SplitCodeMarket(code);
        if (digits.empty()) {
            callback(QuoteData{}, kInvalidCode);
            return;
        }
        RequestTencentQuote((market == "sh" ? "sh" : "sz") + digits, callback);
    } else if (market == "hk") {
        RequestSinaHkQuote(code, callback);
    } else if (market == "us") {
        std::string symbol = NormalizeUsSymbol(code);
        if (symbol.empty()) {
            callback(QuoteData{}, kInvalidCode);
            return;
        }
        QuoteData quote;
        std::string tradeTime;
        std::string error;
        bool ok = RequestUsQuote(symbol, quote, tradeTime, error);
        size_t dot = symbol.find('.');
        if (!ok && dot != std::string::npos && dot > 0) {
            // A share-class symbol (BRK.B) may be known to the service only by its base ticker. The
            // second try has a budget of its own: a first one that dripped may have spent the call's.
            quote = QuoteData{};
            tradeTime.clear();
            error.clear();
            SeparateCallBudget ownBudget;
            ok = RequestUsQuote(symbol.substr(0, dot), quote, tradeTime, error);
        }
        if (!ok) {
            callback(QuoteData{}, error.empty() ? std::string(kQuoteEmpty) : error);
            return;
        }
        quote.t = tradeTime;
        callback(quote, std::string());
    } else if (market.empty() || market == "kc") {
        FetchJson(ServiceUrl(service::kApi, "/hsrl/ssjy_more?stock_codes=" + UrlEncode(code)), parse);
    } else if (market == "bj" || market == "fund" || market == "fd") {
        std::string digits = SplitCodeMarket(code);
        if (digits.empty()) {
            callback(QuoteData{}, kInvalidCode);
            return;
        }
        FetchJson(StockApiUrl((market == "bj" ? "bj/stock/real/time/" : "fd/real/time/") + digits), parse);
    } else if (market == "index") {
        if (code.empty()) {
            callback(QuoteData{}, kInvalidCode);
            return;
        }
        FetchJson(StockApiUrl("hsindex/real/time/" + UrlEncode(code)), parse);
    } else {
        callback(QuoteData{}, kUnsupportedMarketSpaced);
    }
}

void ApiClient::RunFetchRealtimeQuoteTask(const StockItem& item, const QuoteCallback& callback) {
    auto once = MakeOnceCallback(callback);
    try {
        inRealtimeQuoteTask = true;
        FetchRealtimeQuote(item, once);
        inRealtimeQuoteTask = false;
    } catch (...) {
        inRealtimeQuoteTask = false;
        // A callback that threw was answered already; only the task's own failure is reported.
        if (!once.Called()) {
            ReportClientException();
            DeliverOnce(callback, QuoteData{}, std::string(kClientException));
        }
    }
}
