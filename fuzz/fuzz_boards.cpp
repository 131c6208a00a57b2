// The market boards' parsers: one answer each.
#include "api/boards/board_parsers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ApiResponse response = fuzz::Reply(data, size);
    auto lines = [&](void (*parse)(const ApiResponse&, const BoardLinesCallback&)) {
        fuzz::Calls calls;
        parse(response, [&calls](const std::vector<std::string>&, const std::string&) { calls.Hit(); });
        calls.Done();
    };
    for (auto parse : {ParseLhbBranchDetail, ParseLhbStockDetail, ParseLimitUpPool, ParseConnectDailyDeals,
                       ParseShowapiMarketCalendar, ParseShowapiSectorStocks, ParseScreenOptions, ParseStockSignal,
                       ParseHotStocks, ParseSinaTopWidget, ParseSectorMoneyFlow})
        lines(parse);
    fuzz::Calls rankings;
    ParseRankings(response, [&](const std::vector<EmFundRankingItem>&, const std::string&) { rankings.Hit(); });
    rankings.Done();
    fuzz::Calls lhb;
    ParseLhbDetails(response, [&](const std::vector<LhbItem>&, const std::string&) { lhb.Hit(); });
    lhb.Done();
    fuzz::Calls sectors;
    ParseSectorTree(response, [&](const std::vector<HszgNode>&, const std::string&) { sectors.Hit(); });
    sectors.Done();
    fuzz::Calls members;
    ParseSectorMembers(response, [&](const std::vector<StockItem>&, const std::string&) { members.Hit(); });
    members.Done();
    return 0;
}
