// K-lines of the service and the outside services, code lists, tick trades, capital flow, chip
// distribution and indicator histories: one answer each.
#include "api/quotes/history_parsers.h"
#include "fuzz_support.h"

namespace {
template <class Row>
std::function<void(const std::vector<Row>&, const std::string&)> Count(fuzz::Calls& calls) {
    return [&calls](const std::vector<Row>&, const std::string&) { calls.Hit(); };
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ApiResponse response = fuzz::Reply(data, size);
    auto once = [](auto parse) {
        fuzz::Calls calls;
        parse(calls);
        calls.Done();
    };
    once([&](fuzz::Calls& c) { ParseKlineHistory(response, Count<TickEntry>(c)); });
    once([&](fuzz::Calls& c) { ParseRecentHistory(response, Count<TickEntry>(c)); });
    once([&](fuzz::Calls& c) { ParseTickTrades(response, Count<TradeEntry>(c)); });
    once([&](fuzz::Calls& c) { ParseCapitalFlowHistory(response, Count<CapitalFlowRecord>(c)); });
    once([&](fuzz::Calls& c) { ParseMaHistory(response, Count<HistoryMaEntry>(c)); });
    once([&](fuzz::Calls& c) { ParseMacdHistory(response, Count<HistoryMacdEntry>(c)); });
    once([&](fuzz::Calls& c) { ParseKdjHistory(response, Count<HistoryKdjEntry>(c)); });
    once([&](fuzz::Calls& c) { ParseBollHistory(response, Count<HistoryBollEntry>(c)); });
    once([&](fuzz::Calls& c) { ParseSinaCnKline(response, Count<MinuteKline>(c)); });
    once([&](fuzz::Calls& c) { ParseSinaHkKline(response, Count<MinuteKline>(c)); });
    once([&](fuzz::Calls& c) { ParseAShareList(response, 100, Count<StockItem>(c)); });
    once([&](fuzz::Calls& c) { ParseSearchSuggestions(response, Count<StockItem>(c)); });
    once([&](fuzz::Calls& c) { ParseFundList(response, Count<StockItem>(c)); });
    once([&](fuzz::Calls& c) { ParseIndexList(response, Count<StockItem>(c)); });
    once([&](fuzz::Calls& c) { ParseBjStockList(response, Count<StockItem>(c)); });
    once([&](fuzz::Calls& c) { ParseHkStockList(response, Count<StockItem>(c)); });
    once([&](fuzz::Calls& c) { ParseTencentKline(response, "sh600000", "qfq", Count<MinuteKline>(c)); });
    once([&](fuzz::Calls& c) {
        ParseChipDistribution(response, [&c](const ChipDistRange&, const ChipDistRange&, const std::string&) { c.Hit(); });
    });
    once([&](fuzz::Calls& c) {
        ParseInstrumentInfo(response, [&c](const StockInstrumentInfo&, const std::string&) { c.Hit(); });
    });
    return 0;
}
