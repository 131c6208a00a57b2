// The stand-in service answers every call of the market boards client from its fixture files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/api_client.h"
#include "core/endpoints.h"
#include "standin/standin_server.h"
#include "standin_calls.h"
#include "support/inbox.h"
#include "support/loopback_server.h"

namespace {

class StandinBoards : public StandinFixture {
protected:
    ApiClient client;
};

}  // namespace

// Runs each board call in the table through ExpectEveryCallAnswersWithData. A failure is reported
// under the entry's label, so a broken call is named without checking each reply by hand.
TEST_F(StandinBoards, EveryBoardCallGetsData) {
    // The filter list shared by both screen calls. Each condition is a field, an operator and its
    // values: one value for ">=", two for "between".
    const std::vector<ScreenCondition> conditions = {{"change_percent", ">=", {"2"}}, {"price", "between", {"5", "120"}}};
    // Each entry pairs a label with a lambda that captures `client` and `conditions` by reference.
    // The lambdas only run inside ExpectEveryCallAnswersWithData, below, while both are still
    // alive. Most of them pass CountInto's callback, which shrinks the reply to a record count and
    // the error text.
    const std::vector<StandinCall> calls = {
        {"a-share rankings", [&](auto& in) { client.FetchRankings("a_share", "gainers", 50, CountInto(in)); }},
        {"bj rankings", [&](auto& in) { client.FetchRankings("bj", "gainers", 50, CountInto(in)); }},
        {"hk rankings", [&](auto& in) { client.FetchHkRankings("change_percent_desc", 50, CountInto(in)); }},
        {"us rankings", [&](auto& in) { client.FetchUsRankings("volume_desc", 50, CountInto(in)); }},
        {"fund rankings", [&](auto& in) { client.FetchFundRankings("amount_desc", 50, CountInto(in)); }},
        {"forex rankings", [&](auto& in) { client.FetchForexRankings("change_percent_asc", 50, CountInto(in)); }},
        {"stock changes", [&](auto& in) { client.FetchStockChanges("up", "8201", 50, CountInto(in)); }},
        {"lhb details", [&](auto& in) { client.FetchLhbDetails(50, CountInto(in)); }},
        {"lhb stats", [&](auto& in) { client.FetchLhbStats("04", 50, CountInto(in)); }},
        {"lhb branch ranks", [&](auto& in) { client.FetchLhbBranchRanks("04", 50, CountInto(in)); }},
        {"lhb branch detail", [&](auto& in) { client.FetchLhbBranchDetail("10012345", CountInto(in)); }},
        {"lhb stock detail", [&](auto& in) { client.FetchLhbStockDetail("600000", CountInto(in)); }},
        {"lhb stock branches", [&](auto& in) { client.FetchLhbStockBranches("600000", "04", CountInto(in)); }},
        {"lhb stock institutions", [&](auto& in) { client.FetchLhbStockInstitutions("600000", CountInto(in)); }},
        {"limit-up pool", [&](auto& in) { client.FetchLimitUpPool("2024-01-15", CountInto(in)); }},
        {"limit-down pool", [&](auto& in) { client.FetchLimitDownPool("2024-01-15", CountInto(in)); }},
        {"broken-limit pool", [&](auto& in) { client.FetchBrokenLimitPool("2024-01-15", CountInto(in)); }},
        {"strong pool", [&](auto& in) { client.FetchStrongStockPool("2024-01-15", CountInto(in)); }},
        {"sub-new pool", [&](auto& in) { client.FetchSubNewStockPool("2024-01-15", CountInto(in)); }},
        {"new stocks", [&](auto& in) { client.FetchNewStockList(200, CountInto(in)); }},
        {"sector tree", [&](auto& in) { client.FetchSectorTree(CountInto(in)); }},
        {"stock sectors", [&](auto& in) { client.FetchStockSectors("sh600000", CountInto(in)); }},
        {"sector members", [&](auto& in) { client.FetchSectorMembers("hy001", CountInto(in)); }},
        {"connect daily", [&](auto& in) { client.FetchConnectDailyDeals("20240101", "20240115", CountInto(in)); }},
        {"north-south", [&](auto& in) { client.FetchNorthSouthFlow("20240108", "20240115", CountInto(in)); }},
        {"connect top", [&](auto& in) { client.FetchConnectTopTrades("20240115", "20240115", CountInto(in)); }},
        {"connect holdings", [&](auto& in) { client.FetchConnectHoldings("300628", "20231215", "20240115", CountInto(in)); }},
        {"constituents sh", [&](auto& in) { client.FetchConnectConstituents("sh", CountInto(in)); }},
        {"constituents sz", [&](auto& in) { client.FetchConnectConstituents("sz", CountInto(in)); }},
        {"market calendar", [&](auto& in) { client.FetchShowapiMarketCalendar("20240115", CountInto(in)); }},
        {"category tree", [&](auto& in) { client.FetchShowapiCategoryTree(CountInto(in)); }},
        {"sector stocks", [&](auto& in) { client.FetchShowapiSectorStocks("hy001", 2, CountInto(in)); }},
        {"screen", [&](auto& in) { client.FetchScreenResults("a", "change_percent", "desc", 1, 50, conditions, CountInto(in)); }},
        {"screen symbols", [&](auto& in) { client.FetchScreenSymbols("hk", "change_percent", "desc", 1, 100, conditions, CountInto(in)); }},
        {"screen options", [&](auto& in) { client.FetchScreenOptions(CountInto(in)); }},
        {"signal", [&](auto& in) { client.FetchStockSignal("hk", "00700", "medium", "", CountInto(in)); }},
        {"signal batch", [&](auto& in) { client.FetchSignalBatch({"600519", "000001"}, "all", "medium", "", CountInto(in)); }},
        {"signal templates", [&](auto& in) { client.FetchSignalTemplates(CountInto(in)); }},
        {"hot stocks", [&](auto& in) { client.FetchHotStocks("a", "change_percent_desc", 1, 50, CountInto(in)); }},
        {"hot types", [&](auto& in) { client.FetchHotStockTypes(CountInto(in)); }},
        {"sina top widget", [&](auto& in) { client.FetchSinaTopWidget(CountInto(in)); }},
        {"sina hot widget", [&](auto& in) { client.FetchSinaHotWidget(CountInto(in)); }},
        {"money flow", [&](auto& in) { client.FetchSectorMoneyFlow(1, 80, "netamount", false, 0, CountInto(in)); }},
        {"smart picks", [&](auto& in) {
             // FetchSmartPicks calls back with a string and an int before the items and the error,
             // so CountInto's two-argument callback cannot bind. This lambda ignores the first two
             // and puts the items' size and the error itself.
             client.FetchSmartPicks([&in](const std::string&, int, const std::vector<ZnxgItem>& items,
                                          const std::string& error) { in.Put({items.size(), error}); });
         }},
        {"institutional pool", [&](auto& in) { client.FetchInstitutionalStockPool(CountInto(in)); }},
        {"limit-up digest", [&](auto& in) { client.FetchLimitUpDigest(CountInto(in)); }},
        {"chart limit_up_minute", [&](auto& in) { client.FetchJqkaChartData("limit_up_minute", 240, CountInto(in)); }},
        {"chart limit_up_day", [&](auto& in) { client.FetchJqkaChartData("limit_up_day", 120, CountInto(in)); }},
        {"chart turnover_minute", [&](auto& in) { client.FetchJqkaChartData("turnover_minute", 240, CountInto(in)); }},
    };
    // The calls run one at a time, each with a fresh inbox. If one fails to answer, the ASSERT
    // returns from the helper, so the entries after it are not run.
    ExpectEveryCallAnswersWithData(calls);
}
