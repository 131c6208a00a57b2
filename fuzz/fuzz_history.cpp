// K-lines of the service and the outside services, code lists, tick trades, capital flow, chip
// distribution and indicator histories: one answer each.
#include "api/quotes/history_parsers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One reply, built with status 200, is shared by every parser below, and each must answer its
    // callback exactly once, whether it reads records or fails.
    const ApiResponse response = fuzz::Reply(data, size);
    using fuzz::Counting;
    // Once hands each lambda a fresh Calls counter, and Counting(c) turns it into a callback that
    // only counts; Done aborts the run when a parser answers zero times or more than once.
    fuzz::Once([&](fuzz::Calls& c) { ParseKlineHistory(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseRecentHistory(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseTickTrades(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseCapitalFlowHistory(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseMaHistory(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseMacdHistory(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseKdjHistory(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseBollHistory(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseSinaCnKline(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseSinaHkKline(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseAShareList(response, 100, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseSearchSuggestions(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseFundList(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseIndexList(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseBjStockList(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseHkStockList(response, Counting(c)); });
    // The code and the other text arguments are fixed; only the reply varies with the input.
    fuzz::Once([&](fuzz::Calls& c) { ParseTencentKline(response, "sh600000", "qfq", Counting(c)); });
    // These two parsers call back with parameter lists other than Counting's one result and error
    // text, so they get their own lambdas that hit the same counter.
    fuzz::Once([&](fuzz::Calls& c) {
        ParseChipDistribution(response, [&c](const ChipDistRange&, const ChipDistRange&, const std::string&) { c.Hit(); });
    });
    fuzz::Once([&](fuzz::Calls& c) {
        ParseInstrumentInfo(response, [&c](const StockInstrumentInfo&, const std::string&) { c.Hit(); });
    });
    return 0;
}
