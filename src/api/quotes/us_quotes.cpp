// US quotes from the service's US quote endpoint: one quote, key-metric rows, quotes for lists and the
// built-in US stock list. The list requests run inside their own pool task, one attempt per batch.
#include "api/quotes/quote_parsers.h"

#include <algorithm>
#include <map>

#include "core/client_text.h"
#include "core/endpoints.h"
#include "core/text_util.h"
#include "core/url_util.h"
#include "platform/http.h"

namespace {

// Error texts for an empty quote reply and an empty list.
constexpr const char* kUsQuotesEmpty = "美股行情为空";
constexpr const char* kUsListEmpty = "美股列表为空";
constexpr const char* kUsQuoteEndpoint = "/api/v3/quote/us";

std::string MessageOrInvalid(const ApiResponse& response) {
    return response.message.empty() ? std::string(kQuoteInvalidResponse) : response.message;
}

// The member's JSON value when it is a string, else null.
const JsonValue* StringMember(const JsonValue& object, const char* key) {
    auto it = object.FindMember(key);
    return (it != object.MemberEnd() && it->value.IsString()) ? &it->value : nullptr;
}

// The item's symbol, normalised: "symbol" when it is a text that keeps something, else "code".
std::string ItemSymbol(const JsonValue& item) {
    std::string symbol;
    // "code" is tried when "symbol" is missing, not a string, or normalises to empty.
    if (const JsonValue* s = StringMember(item, "symbol")) symbol = NormalizeUsSymbol(JsonStringValue(*s));
    if (symbol.empty()) {
        if (const JsonValue* c = StringMember(item, "code")) symbol = NormalizeUsSymbol(JsonStringValue(*c));
    }
    return symbol;
}

// A blocking request on the calling thread; this is why the list requests run inside posted tasks.
ApiResponse GetUsQuotes(const std::string& path) {
    return ParseApiResponse(HttpSimpleRequest(ServiceUrl(service::kApi, path)));
}

}  // namespace

// Expects symbols that are already normalised. Example: {"AAPL", "MSFT"} joins to "usAAPL,usMSFT",
// which is encoded as one query value. An empty list leaves "symbols=" without a value.
std::string UsQuotePath(const std::vector<std::string>& normalisedSymbols) {
    std::string joined;
    for (const auto& symbol : normalisedSymbols) {
        if (!joined.empty()) joined += ",";
        joined += "us" + symbol;
    }
    return std::string(kUsQuoteEndpoint) + "?symbols=" + UrlEncode(joined);
}

// Built once on first use; RequestUsStockList sends it in slices of kUsQuoteBatchSize, in this
// order.
const std::vector<std::string>& BuiltInUsSymbols() {
    // LLY stands twice; the second request simply answers it again and the rows keep it once.
    static const std::vector<std::string> symbols = {
        "AAPL", "MSFT", "NVDA", "AMZN", "GOOGL", "GOOG", "META", "TSLA", "BRK.B", "AVGO", "JPM",  "LLY",
        "V",    "XOM",  "UNH",  "MA",   "COST",  "JNJ",  "PG",   "HD",   "MRK",   "ABBV", "CVX",  "PEP",
        "KO",   "ADBE", "CRM",  "WMT",  "NFLX",  "CSCO", "BAC",  "AMD",  "TMO",   "ORCL", "MCD",  "ACN",
        "LIN",  "ABT",  "DHR",  "QCOM", "TXN",   "PM",   "INTU", "WFC",  "AMGN",  "IBM",  "DIS",  "CAT",
        "VZ",   "PFE",  "SPGI", "GS",   "RTX",   "MS",   "NOW",  "GE",   "BKNG",  "BLK",  "PLTR", "UBER",
        "SHOP", "SQ",   "PYPL", "INTC", "MU",    "PANW", "CRWD", "SNOW", "MDB",   "NET",  "TEAM", "DDOG",
        "ZS",   "OKTA", "TTD",  "ROKU", "RIVN",  "LCID", "NIO",  "XPEV", "BABA",  "PDD",  "JD",   "BIDU",
        "TCEHY", "NTES", "BILI", "LI",  "MARA",  "RIOT", "COIN", "HOOD", "SOFI",  "RBLX", "AFRM", "UPST",
        "SMCI", "ARM",  "ASML", "TSM",  "NVO",   "LLY",  "NKE",  "SBUX", "BA",    "F",    "GM",   "C",
        "SCHW", "DE",   "ADI",  "LRCX", "KLAC",  "AMAT", "MRVL", "GILD", "REGN",  "ISRG", "VRTX", "MDT",
        "ADP",  "CI",   "CB",   "ICE",  "MMC",   "USB",  "PNC",  "TFC",  "COP",   "SLB",  "EOG"};
    return symbols;
}

bool ApiClient::RequestUsQuote(const std::string& symbol, QuoteData& quote, std::string& tradeTime,
                               std::string& error) {
    // The symbol goes out as given; it is not normalised here.
    ApiResponse response = GetUsQuotes(UsQuotePath({symbol}));
    if (!response.json) {
        error = MessageOrInvalid(response);
        return false;
    }
    const JsonValue* items = FindItemsArray(*response.json);
    // Only the first item is read, and here the result of ReadQuoteFields is not checked, unlike
    // in ParseUsQuoteRows.
    if (items && !items->Empty() && (*items)[0].IsObject()) {
        ReadQuoteFields((*items)[0], quote, &tradeTime);
        return true;
    }
    error = kQuoteEmpty;
    return false;
}

void ParseUsQuoteRows(const ApiResponse& response, const StockItem& item, const std::string& symbol,
                      const QuoteRowsCallback& callback) {
    if (!response.json) {
        callback({}, MessageOrInvalid(response));
        return;
    }
    const JsonValue* items = FindItemsArray(*response.json);
    if (!items || items->Empty() || !(*items)[0].IsObject()) {
        callback({}, kQuoteEmpty);
        return;
    }
    QuoteData quote;
    std::string tradeTime;
    if (!ReadQuoteFields((*items)[0], quote, &tradeTime)) {
        callback({}, kQuoteInvalidResponse);
        return;
    }
    std::vector<QuoteDetailRow> rows;
    // The name row is added only when a name is known. Prices take two decimals and volume none,
    // in a fixed display order.
    if (!item.name.empty()) rows.push_back({"名称", item.name});
    rows.push_back({"代码", symbol});
    rows.push_back({"当前价格", FormatDecimal(quote.p, 2)});
    rows.push_back({"涨跌额", FormatDecimal(quote.ud, 2)});
    rows.push_back({"涨跌幅", FormatDecimal(quote.pc, 2) + "%"});
    rows.push_back({"开盘价", FormatDecimal(quote.o, 2)});
    rows.push_back({"最高价", FormatDecimal(quote.h, 2)});
    rows.push_back({"最低价", FormatDecimal(quote.l, 2)});
    rows.push_back({"昨日收盘价", FormatDecimal(quote.yc, 2)});
    rows.push_back({"成交量", FormatDecimal(quote.v, 0)});
    rows.push_back({"成交额", FormatDecimal(quote.cje, 2)});
    if (!tradeTime.empty()) rows.push_back({"更新时间", tradeTime});
    callback(RemoveJunkValues(rows), std::string());
}

// Appends to `rows` without clearing it, so results add up across batches. A code already present
// is skipped by a linear scan, and the first name seen for a code stays.
void ParseUsStockList(const JsonValue& root, std::vector<StockItem>& rows) {
    const JsonValue* items = FindItemsArray(root);
    if (!items) return;
    for (const auto& item : items->GetArray()) {
        if (!item.IsObject()) continue;
        std::string symbol = ItemSymbol(item);
        if (symbol.empty()) continue;
        bool known = false;
        for (const auto& row : rows) {
            if (row.code == symbol) {
                known = true;
                break;
            }
        }
        if (known) continue;
        StockItem stock;
        if (const JsonValue* name = StringMember(item, "name")) stock.name = JsonStringValue(*name);
        stock.code = std::move(symbol);
        stock.market = "us";
        rows.push_back(std::move(stock));
    }
}

void ApiClient::RequestUsQuotes(const std::vector<std::string>& symbols, const RealtimeQuotesCallback& callback) {
    std::vector<RealtimeQuote> rows;
    std::string error;
    // An answer is owed even when the work breaks; the callback itself runs outside the guard, once.
    try {
        std::map<std::string, RealtimeQuote> bySymbol;
        std::string firstError;
        // Each batch covers kUsQuoteBatchSize input positions before normalisation, so symbols
        // dropped as empty make a batch smaller rather than shifting the next one.
        for (size_t start = 0; start < symbols.size(); start += kUsQuoteBatchSize) {
            std::vector<std::string> batch;
            for (size_t i = start; i < symbols.size() && i < start + kUsQuoteBatchSize; ++i) {
                std::string symbol = NormalizeUsSymbol(symbols[i]);
                if (!symbol.empty()) batch.push_back(std::move(symbol));
            }
            // A batch whose symbols all normalise to empty sends no request.
            if (batch.empty()) continue;
            ApiResponse response = GetUsQuotes(UsQuotePath(batch));
            // A failed batch does not stop the rest. Only the first error is kept, and it is
            // reported only when no quote arrives at all.
            if (!response.json) {
                if (firstError.empty()) firstError = MessageOrInvalid(response);
                continue;
            }
            const JsonValue* items = FindItemsArray(*response.json);
            if (!items) {
                if (firstError.empty()) firstError = kQuoteInvalidResponse;
                continue;
            }
            for (const auto& item : items->GetArray()) {
                if (!item.IsObject()) continue;
                std::string key = ItemSymbol(item);
                if (key.empty()) continue;
                QuoteData quote;
                std::string tradeTime;
                // The result is not checked, so an item whose fields fail to read still yields a
                // row with QuoteData's defaults.
                ReadQuoteFields(item, quote, &tradeTime);
                RealtimeQuote row;
                row.code = key;
                row.p = quote.p;
                row.ud = quote.ud;
                row.pc = quote.pc;
                row.t = tradeTime;
                // Keyed by normalised symbol: a later duplicate replaces the earlier one, and the
                // output comes in std::map order, sorted by symbol, not in request order.
                bySymbol[key] = std::move(row);
            }
        }
        // A partial success delivers the rows it has with an empty error.
        if (bySymbol.empty()) {
            error = firstError.empty() ? std::string(kUsQuotesEmpty) : firstError;
        } else {
            rows.reserve(bySymbol.size());
            for (auto& entry : bySymbol) rows.push_back(std::move(entry.second));
        }
    } catch (...) {
        // Any exception discards the partial rows, so the caller gets either the rows or the
        // error.
        rows.clear();
        error = kClientException;
    }
    DeliverOnce(callback, rows, error);
}

void ApiClient::RequestUsStockList(const UsStockListCallback& callback) {
    std::vector<StockItem> rows;
    std::string error;
    try {
        const auto& symbols = BuiltInUsSymbols();
        std::string firstError;
        // Every response goes through ParseUsStockList into the same `rows`, so duplicates across
        // batches collapse.
        auto read = [&](const std::string& path) {
            ApiResponse response = GetUsQuotes(path);
            if (response.json) {
                ParseUsStockList(*response.json, rows);
            } else if (firstError.empty()) {
                firstError = MessageOrInvalid(response);
            }
        };
        for (size_t start = 0; start < symbols.size(); start += kUsQuoteBatchSize) {
            size_t end = std::min(symbols.size(), start + kUsQuoteBatchSize);
            // A contiguous slice of the built-in list; these symbols are not normalised first.
            read(UsQuotePath(std::vector<std::string>(symbols.begin() + static_cast<std::ptrdiff_t>(start),
                                                      symbols.begin() + static_cast<std::ptrdiff_t>(end))));
        }
        if (rows.empty()) {
            // The fallback has a budget of its own: batches that dripped may have spent the call's.
            SeparateCallBudget ownBudget;
            // Only when no batch yielded a stock: one request to the bare endpoint, without a
            // symbol list.
            read(kUsQuoteEndpoint);
        }
        if (rows.empty()) error = firstError.empty() ? std::string(kUsListEmpty) : firstError;
    } catch (...) {
        rows.clear();
        error = kClientException;
    }
    DeliverOnce(callback, rows, error);
}

void ApiClient::FetchUsQuotes(const std::vector<std::string>& symbols, RealtimeQuotesCallback callback) {
    // An empty list is answered at once on the caller's thread, with no rows and no error, and no
    // task is posted.
    if (symbols.empty()) {
        callback({}, std::string());
        return;
    }
    // The symbols are copied into the task, so the caller's vector need not outlive it; `this`
    // must outlive the task.
    PostTask([this, symbols, callback = std::move(callback)] { RequestUsQuotes(symbols, callback); });
}

void ApiClient::FetchUsStockList(UsStockListCallback callback) {
    PostTask([this, callback = std::move(callback)] { RequestUsStockList(callback); });
}
