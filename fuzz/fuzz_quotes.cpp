// The quote replies: realtime quotes, detail and key-metric rows, order book, batch and US quotes and the
// whole-market snapshot. One answer each; a quote comes with its error or was read, never both.
#include <cmath>

#include "api/quotes/quote_parsers.h"
#include "api/quotes/snapshot_cache.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ApiResponse response = fuzz::Reply(data, size);
    using fuzz::Counting;
    fuzz::Once([&](fuzz::Calls& c) {
        ParseRealtimeQuote(response, [&c](const QuoteData& quote, const std::string& error) {
            c.Hit();
            if (error.empty())
                fuzz::Require(quote.status == 1 && std::isfinite(quote.p), "a quote without an error was read");
            else
                fuzz::Require(quote.status == 0 && quote.p == 0 && quote.t.empty(),
                              "a failed quote is a default record");
        });
    });
    const StockItem item{"浦发银行", "600000", "sh"};
    fuzz::Once([&](fuzz::Calls& c) { ParseQuoteFieldRows(response, item, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseQuoteDetailRows(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseFiveLevelQuote(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseKeyMetricRows(response, item, Counting(c)); });
    const StockItem us{"苹果", "AAPL", "us"};
    fuzz::Once([&](fuzz::Calls& c) { ParseUsQuoteRows(response, us, "AAPL", Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseRealtimeKeyMetrics(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseBatchQuotes(response, Counting(c)); });
    // Beijing and STAR replies without a quote object end in an error; the fund road would ask the
    // network again, which a fuzz target must not do.
    static ApiClient client;
    for (const char* market : {"bj", "kc"})
        fuzz::Once([&](fuzz::Calls& c) {
            ParseFundQuoteRows(response, client, StockItem{"", "830799", market}, market, Counting(c));
        });
    if (response.json) {
        std::vector<StockItem> stocks;
        ParseUsStockList(*response.json, stocks);
        for (size_t i = 0; i < stocks.size(); ++i)
            for (size_t k = i + 1; k < stocks.size(); ++k)
                fuzz::Require(stocks[i].code != stocks[k].code, "a US stock is listed once");
    }
    // A snapshot reply into a cache of its own, without the cache file.
    FullQuotesCache cache;
    fuzz::Once([&](fuzz::Calls& c) {
        ParseFullQuotes(response, cache, FullQuotesRequest{Counting(c), 0, ""});
    });
    return 0;
}
