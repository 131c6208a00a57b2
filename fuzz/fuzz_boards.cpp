// The market boards' parsers: one answer each.
#include "api/boards/board_parsers.h"
#include "fuzz_support.h"

#include <string>
#include <utility>
#include <vector>

// The fuzz bytes become one reply through fuzz::Reply. Every board parser then reads that same
// reply, and each one's callbacks are counted by its own Calls. Returns 0 whatever the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ApiResponse response = fuzz::Reply(data, size);
    // Runs one parser with a callback that only records hits. Done comes after the parser returns,
    // so the count it sees covers every callback that parser made.
    auto lines = [&](void (*parse)(const ApiResponse&, const BoardLinesCallback&)) {
        fuzz::Calls calls;
        parse(response, [&calls](const std::vector<std::string>&, const std::string&) { calls.Hit(); });
        calls.Done();
    };
    // All these parsers take (ApiResponse, BoardLinesCallback). That shared signature lets the
    // brace list deduce one function-pointer type, so a parser with any other signature would not
    // compile in this list.
    for (auto parse : {ParseLhbBranchDetail, ParseLhbStockDetail, ParseLimitUpPool, ParseConnectDailyDeals,
                       ParseShowapiMarketCalendar, ParseShowapiSectorStocks, ParseScreenOptions, ParseStockSignal,
                       ParseHotStocks, ParseSinaTopWidget, ParseSectorMoneyFlow, ParseLhbStockBranches,
                       ParseLhbStockInstitutions, ParseLimitDownPool, ParseBrokenLimitPool, ParseStrongStockPool,
                       ParseSubNewStockPool, ParseNorthSouthFlow, ParseConnectTopTrades, ParseConnectHoldings,
                       ParseConnectConstituents, ParseShowapiCategoryTree, ParseSignalTemplates,
                       ParseHotStockTypes, ParseSinaHotWidget, ParseLimitUpDigest})
        lines(parse);
    using fuzz::Counting;
    // Tries both a zero limit and a small positive one against the same reply.
    for (int limit : {0, 3}) fuzz::Once([&](fuzz::Calls& c) { ParseNewStockList(response, limit, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseJqkaChartData(response, 30, Counting(c)); });
    for (auto parse : {ParseHkRankings, ParseUsRankings, ParseFundRankings, ParseForexRankings})
        fuzz::Once([&](fuzz::Calls& c) { parse(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseStockChanges(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseLhbStats(response, "01", Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseLhbBranchRanks(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseStockSectors(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) { ParseInstitutionalStockPool(response, Counting(c)); });
    fuzz::Once([&](fuzz::Calls& c) {
        ParseSmartPicks(response, [&c](const std::string&, int, const std::vector<ZnxgItem>&, const std::string&) {
            c.Hit();
        });
    });
    // The rankings as the client reads them (decimals kept as their text, parsed in place) give the same
    // records and the same error as the plain reading.
    std::vector<EmFundRankingItem> plainRows, textRows;
    std::string plainError, textError;
    fuzz::Calls rankings;
    // The plain reading: the copies of rows and error are what the text reading below must
    // reproduce.
    ParseRankings(response, [&](const std::vector<EmFundRankingItem>& rows, const std::string& error) {
        rankings.Hit();
        plainRows = rows;
        plainError = error;
    });
    rankings.Done();
    // A second envelope is built from the same raw bytes, again as status 200, but it keeps
    // decimals as text.
    HttpResult delivered;
    delivered.status = 200;
    delivered.body.assign(reinterpret_cast<const char*>(data), size);
    const ApiResponse asText = ParseApiResponse(std::move(delivered), JsonNumbers::DecimalsAsText);
    fuzz::Calls textRankings;
    ParseRankings(asText, [&](const std::vector<EmFundRankingItem>& rows, const std::string& error) {
        textRankings.Hit();
        textRows = rows;
        textError = error;
    });
    textRankings.Done();
    // The envelope's code and message must not depend on how decimals are kept.
    fuzz::Require(asText.code == response.code && asText.message == response.message,
                  "decimals kept as text read the same envelope");
    // The error and row count must match before any row is compared.
    fuzz::Require(textError == plainError && textRows.size() == plainRows.size(),
                  "decimals kept as text give the same rankings");
    for (size_t i = 0; i < plainRows.size(); ++i) {
        const EmFundRankingItem& a = plainRows[i];
        const EmFundRankingItem& b = textRows[i];
        // Every field is compared with exact ==, so a decimal read in place from its text must
        // equal the plain reading exactly.
        fuzz::Require(a.symbol == b.symbol && a.name == b.name && a.trade == b.trade &&
                          a.change_percent == b.change_percent && a.volume == b.volume && a.amount == b.amount &&
                          a.turnover_ratio == b.turnover_ratio && a.amplitude == b.amplitude && a.open == b.open &&
                          a.high == b.high && a.low == b.low && a.prev_close == b.prev_close,
                      "decimals kept as text give the same ranking rows");
    }
    // The last three parsers have their own callback types, so each gets a separate Calls and
    // Done.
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
