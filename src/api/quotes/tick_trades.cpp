// The latest tick-by-tick trades of one instrument.
#include "api/quotes/history_parsers.h"
#include "api/quotes/quote_parsers.h"
#include "core/url_util.h"

void ApiClient::FetchTickTrades(const StockItem& item, int32_t count, TickTradesCallback callback) {
    if (item.code.empty()) {
        callback({}, kCodeEmpty);
        return;
    }
    // The code goes into the path percent-encoded: a well-formed code is unchanged, anything else cannot
    // reach another path or add a query.
    std::string url = StockApiUrl("hsrl/zbjy/" + UrlEncode(item.code));
    if (count > 0) url += "?lt=" + std::to_string(count);
    FetchJson(url, [callback = std::move(callback)](const ApiResponse& response) { ParseTickTrades(response, callback); });
}
