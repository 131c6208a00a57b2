// The stand-in service answers every call of the market boards client from its fixture files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/api_client.h"
#include "core/endpoints.h"
#include "standin/standin_server.h"
#include "support/inbox.h"
#include "support/loopback_server.h"

namespace {

struct Outcome {
    size_t count = 0;
    std::string error;
};

class StandinBoards : public ::testing::Test {
protected:
    StandinBoards() : standin({std::string(), std::string()}) {
        for (const std::string& family : standin.Families()) config.Set(family, standin.Base(family));
        config.Set("ca_file", standin.caFile());
    }

    template <class T>
    std::function<void(const std::vector<T>&, const std::string&)> To(Inbox<Outcome>& inbox) {
        return [&inbox](const std::vector<T>& items, const std::string& error) { inbox.Put({items.size(), error}); };
    }

    StandinServer standin;
    ScopedConfig config;
    ScopedTrustedCa trust{standin.caFile()};
    ApiClient client;
};

}  // namespace

TEST_F(StandinBoards, EveryBoardCallGetsData) {
    struct Call {
        const char* name;
        std::function<void(Inbox<Outcome>&)> start;
    };
    auto lines = [this](Inbox<Outcome>& inbox) { return To<std::string>(inbox); };
    const std::vector<ScreenCondition> conditions = {{"change_percent", ">=", {"2"}}, {"price", "between", {"5", "120"}}};
    const Call calls[] = {
        {"a-share rankings", [&](auto& in) { client.FetchRankings("a_share", "gainers", 50, To<EmFundRankingItem>(in)); }},
        {"bj rankings", [&](auto& in) { client.FetchRankings("bj", "gainers", 50, To<EmFundRankingItem>(in)); }},
        {"hk rankings", [&](auto& in) { client.FetchHkRankings("change_percent_desc", 50, To<EmFundRankingItem>(in)); }},
        {"us rankings", [&](auto& in) { client.FetchUsRankings("volume_desc", 50, To<EmFundRankingItem>(in)); }},
        {"fund rankings", [&](auto& in) { client.FetchFundRankings("amount_desc", 50, To<EmFundRankingItem>(in)); }},
        {"forex rankings", [&](auto& in) { client.FetchForexRankings("change_percent_asc", 50, To<EmFundRankingItem>(in)); }},
        {"stock changes", [&](auto& in) { client.FetchStockChanges("up", "8201", 50, To<EmStockChangeItem>(in)); }},
        {"lhb details", [&](auto& in) { client.FetchLhbDetails(50, To<LhbItem>(in)); }},
        {"lhb stats", [&](auto& in) { client.FetchLhbStats("04", 50, To<LhbItem>(in)); }},
        {"lhb branch ranks", [&](auto& in) { client.FetchLhbBranchRanks("04", 50, To<LhbBranchRankItem>(in)); }},
        {"lhb branch detail", [&](auto& in) { client.FetchLhbBranchDetail("10012345", lines(in)); }},
        {"lhb stock detail", [&](auto& in) { client.FetchLhbStockDetail("600000", lines(in)); }},
        {"lhb stock branches", [&](auto& in) { client.FetchLhbStockBranches("600000", "04", lines(in)); }},
        {"lhb stock institutions", [&](auto& in) { client.FetchLhbStockInstitutions("600000", lines(in)); }},
        {"limit-up pool", [&](auto& in) { client.FetchLimitUpPool("2024-01-15", lines(in)); }},
        {"limit-down pool", [&](auto& in) { client.FetchLimitDownPool("2024-01-15", lines(in)); }},
        {"broken-limit pool", [&](auto& in) { client.FetchBrokenLimitPool("2024-01-15", lines(in)); }},
        {"strong pool", [&](auto& in) { client.FetchStrongStockPool("2024-01-15", lines(in)); }},
        {"sub-new pool", [&](auto& in) { client.FetchSubNewStockPool("2024-01-15", lines(in)); }},
        {"new stocks", [&](auto& in) { client.FetchNewStockList(200, lines(in)); }},
        {"sector tree", [&](auto& in) { client.FetchSectorTree(To<HszgNode>(in)); }},
        {"stock sectors", [&](auto& in) { client.FetchStockSectors("sh600000", To<HszgNode>(in)); }},
        {"sector members", [&](auto& in) { client.FetchSectorMembers("hy001", To<StockItem>(in)); }},
        {"connect daily", [&](auto& in) { client.FetchConnectDailyDeals("20240101", "20240115", lines(in)); }},
        {"north-south", [&](auto& in) { client.FetchNorthSouthFlow("20240108", "20240115", lines(in)); }},
        {"connect top", [&](auto& in) { client.FetchConnectTopTrades("20240115", "20240115", lines(in)); }},
        {"connect holdings", [&](auto& in) { client.FetchConnectHoldings("300628", "20231215", "20240115", lines(in)); }},
        {"constituents sh", [&](auto& in) { client.FetchConnectConstituents("sh", lines(in)); }},
        {"constituents sz", [&](auto& in) { client.FetchConnectConstituents("sz", lines(in)); }},
        {"market calendar", [&](auto& in) { client.FetchShowapiMarketCalendar("20240115", lines(in)); }},
        {"category tree", [&](auto& in) { client.FetchShowapiCategoryTree(lines(in)); }},
        {"sector stocks", [&](auto& in) { client.FetchShowapiSectorStocks("hy001", 2, lines(in)); }},
        {"screen", [&](auto& in) { client.FetchScreenResults("a", "change_percent", "desc", 1, 50, conditions, lines(in)); }},
        {"screen symbols", [&](auto& in) { client.FetchScreenSymbols("hk", "change_percent", "desc", 1, 100, conditions, lines(in)); }},
        {"screen options", [&](auto& in) { client.FetchScreenOptions(lines(in)); }},
        {"signal", [&](auto& in) { client.FetchStockSignal("hk", "00700", "medium", "", lines(in)); }},
        {"signal batch", [&](auto& in) { client.FetchSignalBatch({"600519", "000001"}, "all", "medium", "", lines(in)); }},
        {"signal templates", [&](auto& in) { client.FetchSignalTemplates(lines(in)); }},
        {"hot stocks", [&](auto& in) { client.FetchHotStocks("a", "change_percent_desc", 1, 50, lines(in)); }},
        {"hot types", [&](auto& in) { client.FetchHotStockTypes(lines(in)); }},
        {"sina top widget", [&](auto& in) { client.FetchSinaTopWidget(lines(in)); }},
        {"sina hot widget", [&](auto& in) { client.FetchSinaHotWidget(lines(in)); }},
        {"money flow", [&](auto& in) { client.FetchSectorMoneyFlow(1, 80, "netamount", false, 0, lines(in)); }},
        {"smart picks", [&](auto& in) {
             client.FetchSmartPicks([&in](const std::string&, int, const std::vector<ZnxgItem>& items,
                                          const std::string& error) { in.Put({items.size(), error}); });
         }},
        {"institutional pool", [&](auto& in) { client.FetchInstitutionalStockPool(To<StockPoolItem>(in)); }},
        {"limit-up digest", [&](auto& in) { client.FetchLimitUpDigest(lines(in)); }},
        {"chart limit_up_minute", [&](auto& in) { client.FetchJqkaChartData("limit_up_minute", 240, lines(in)); }},
        {"chart limit_up_day", [&](auto& in) { client.FetchJqkaChartData("limit_up_day", 120, lines(in)); }},
        {"chart turnover_minute", [&](auto& in) { client.FetchJqkaChartData("turnover_minute", 240, lines(in)); }},
    };
    for (const Call& call : calls) {
        Inbox<Outcome> inbox;
        call.start(inbox);
        ASSERT_TRUE(inbox.WaitFor(1)) << call.name;
        EXPECT_EQ(inbox.At(0).error, "") << call.name;
        EXPECT_GT(inbox.At(0).count, 0u) << call.name;
    }
}
