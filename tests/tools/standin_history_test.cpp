// The stand-in service answers every history, K-line, list, instrument, search, chip and capital-flow
// call from its fixture files, with records the readers accept.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/api_client.h"
#include "core/endpoints.h"
#include "standin/standin_server.h"
#include "standin_calls.h"
#include "support/inbox.h"
#include "support/loopback_server.h"

namespace {

// One delivery of a list callback.
template <class T>
struct Rows {
    // One inbox per Rows. Get reads only the first delivery, so each Rows serves a single request.
    Inbox<std::pair<std::vector<T>, std::string>> inbox;
    auto Callback() {
        // The callback captures `this`, so a Rows must outlive any delivery. That is why every
        // test declares its Rows before its ApiClient, which is then destroyed first.
        return [this](const std::vector<T>& rows, const std::string& error) { inbox.Put({rows, error}); };
    }
    // The rows; fails the test on an error or when nothing came.
    std::vector<T> Get() {
        EXPECT_TRUE(inbox.WaitFor(1));
        if (!inbox.Count()) return {};
        // Copies the pair out of the inbox. The rows returned do not depend on the inbox's
        // storage.
        auto [rows, error] = inbox.At(0);
        EXPECT_EQ(error, "");
        // A reply with no error but no rows still fails the test.
        EXPECT_FALSE(rows.empty());
        return rows;
    }
};

// Has no members. Each test builds its own ApiClient after its Rows, for the destruction order
// described above.
class StandinHistoryTest : public StandinFixture {};

}  // namespace

TEST_F(StandinHistoryTest, ServiceHistoriesAndIndicators) {
    Rows<TickEntry> stockBars, indexBars, recent, latest, indexMinutes;
    Rows<HistoryMaEntry> ma, ma5;
    Rows<HistoryMacdEntry> macd;
    Rows<HistoryKdjEntry> kdj;
    Rows<HistoryBollEntry> boll;
    ApiClient client;  // last: destroyed first, after its tasks have drained
    // All five history requests are in flight before any Get blocks. Each Get then waits for its
    // own reply in turn.
    client.FetchKlineHistory(Stock("", "600000"), "d", "n", "", "", 60, stockBars.Callback());
    client.FetchKlineHistory(Stock("index", "000300.SH"), "d", "n", "", "", 320, indexBars.Callback());
    // The same minute request with counts 20 and 5. The replies must hold exactly 20 and 5 bars,
    // so the count trims the reply.
    client.FetchRecentHistory(Stock("", "600000"), "1", "n", 20, recent.Callback());
    client.FetchRecentHistory(Stock("", "600000"), "1", "n", 5, latest.Callback());
    client.FetchKlineHistory(Stock("index", "000001.SH"), "5", "n", "", "", 48, indexMinutes.Callback());
    EXPECT_EQ(stockBars.Get().size(), 60u);
    EXPECT_EQ(indexBars.Get().size(), 60u);
    auto minutes = recent.Get();
    ASSERT_EQ(minutes.size(), 20u);
    EXPECT_EQ(minutes[0].sf, 0);
    EXPECT_EQ(latest.Get().size(), 5u);
    EXPECT_EQ(indexMinutes.Get().size(), 48u);

    // Asks for 300 daily MA rows. The first row must mark a 60-period average present and a
    // 250-period one absent.
    client.FetchMaHistory(Stock("sh", "600000"), "d", "n", "", "", 300, ma.Callback());
    client.FetchMaHistory(Stock("sh", "600000"), "5", "n", "", "", 120, ma5.Callback());
    client.FetchMacdHistory(Stock("sh", "600000"), "d", "n", "", "", 120, macd.Callback());
    client.FetchKdjHistory(Stock("sh", "600000"), "d", "n", "", "", 120, kdj.Callback());
    client.FetchBollHistory(Stock("sh", "600000"), "d", "n", "", "", 120, boll.Callback());
    auto maRows = ma.Get();
    ASSERT_FALSE(maRows.empty());
    EXPECT_TRUE(maRows[0].has_ma60);
    EXPECT_FALSE(maRows[0].has_ma250);
    EXPECT_FALSE(ma5.Get().empty());
    // Calling `at(0)` turns an empty reply, which Get has already flagged, into a thrown exception
    // that gtest reports. Plain indexing would be undefined behaviour.
    EXPECT_TRUE(macd.Get().at(0).has_dea);
    EXPECT_TRUE(kdj.Get().at(0).has_j);
    EXPECT_TRUE(boll.Get().at(0).has_d);
}

TEST_F(StandinHistoryTest, CodeListsInstrumentsAndSearch) {
    Rows<StockItem> ashare, fund, index, bj, hk, search;
    Inbox<std::pair<StockInstrumentInfo, std::string>> info;
    ApiClient client;
    // All six list requests run concurrently. Each check then reads the first entry's market word,
    // which must match its own list.
    client.FetchAShareList(0, ashare.Callback());
    client.FetchFundList(fund.Callback());
    client.FetchIndexList(index.Callback());
    client.FetchBjStockList(bj.Callback());
    client.FetchHkStockList(hk.Callback());
    // The search for "pf" must give at least two suggestions, and the second must be in the
    // "index" market.
    client.FetchSearchSuggestions("pf", search.Callback());
    EXPECT_EQ(ashare.Get().at(0).market, "sh");
    EXPECT_EQ(fund.Get().at(0).market, "fund");
    EXPECT_EQ(index.Get().at(0).market, "index");
    EXPECT_EQ(bj.Get().at(0).market, "bj");
    EXPECT_EQ(hk.Get().at(0).market, "hk");
    auto suggestions = search.Get();
    ASSERT_GE(suggestions.size(), 2u);
    EXPECT_EQ(suggestions[1].market, "index");

    // Instrument info is asked one code at a time, and each lambda appends its reply to the shared
    // `info` inbox.
    const char* codes[] = {"600000", "000001", "600519"};
    for (size_t i = 0; i < std::size(codes); ++i) {
        client.FetchInstrumentInfo(Stock("", codes[i]),
                                   [&](const StockInstrumentInfo& r, const std::string& e) { info.Put({r, e}); });
        // The inbox keeps earlier replies, so the i-th code waits for i+1 deliveries and reads
        // At(i). The third code, for example, waits for a count of 3.
        ASSERT_TRUE(info.WaitFor(i + 1)) << codes[i];
        EXPECT_EQ(info.At(i).second, "") << codes[i];
        EXPECT_TRUE(info.At(i).first.valid) << codes[i];
        EXPECT_EQ(info.At(i).first.ii, codes[i]);
    }
}

TEST_F(StandinHistoryTest, OutsideKlinesChipsAndCapitalFlow) {
    Rows<MinuteKline> sinaCn, sinaHk, tencent, tencentHk;
    Inbox<std::tuple<ChipDistRange, ChipDistRange, std::string>> chips;
    Rows<CapitalFlowRecord> flow;
    ApiClient client;
    client.FetchSinaKline(Stock("", "600000"), 1, 241, sinaCn.Callback());
    client.FetchSinaKline(Stock("hk", "00700"), 5, 1023, sinaHk.Callback());
    client.FetchTencentKline(Stock("", "600000"), "2024-01-01", "2024-03-29", 750, "qfq", tencent.Callback());
    // The HK code is given as "700", not "00700" as in the call above.
    client.FetchTencentKline(Stock("hk", "700"), "", "", 0, "hfq", tencentHk.Callback());
    EXPECT_EQ(sinaCn.Get().size(), 20u);
    EXPECT_EQ(sinaHk.Get().size(), 30u);
    EXPECT_EQ(tencent.Get().size(), 60u);
    EXPECT_EQ(tencentHk.Get().size(), 60u);

    // The code goes in with its market prefix ("sh600000") and also as a separate market "sh",
    // plus a date.
    client.FetchChipDistribution("sh600000", "sh", "2024-03-29",
                                 [&](const ChipDistRange& a, const ChipDistRange& b, const std::string& e) {
                                     chips.Put({a, b, e});
                                 });
    ASSERT_TRUE(chips.WaitFor(1));
    auto [r90, r70, error] = chips.At(0);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(r90.valid && r70.valid);
    EXPECT_DOUBLE_EQ(r90.winner, 0.653);

    client.FetchCapitalFlowHistory("600000", "", "", 20, flow.Callback());
    auto days = flow.Get();
    ASSERT_EQ(days.size(), 20u);
    EXPECT_EQ(days[0].t.size(), 10u);  // YYYY-MM-DD
    EXPECT_NE(days[0].zmbtdcje, "-");
}
