// The history, K-line, list, instrument, search, chip and capital-flow calls against loopback servers:
// the request each server sees and what the callback receives.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/api_client.h"
#include "core/endpoints.h"
#include "history_test_support.h"
#include "support/loopback_server.h"

using namespace std::chrono_literals;
using historytest::Collector;
using historytest::Fixture;
using historytest::HistoryEndpointTest;
using historytest::Item;

namespace {

// Holds the two ranges one chip delivery carries, in argument order: the first range goes to r90
// and the second to r70.
struct ChipPair {
    ChipDistRange r90;
    ChipDistRange r70;
};

// The chip callback takes two ranges and an error, which the generic Collector cannot hold, so
// deliveries are stored as tuples. The lambda captures its own copy of the shared_ptr, so the
// inbox stays alive for as long as the callback does, even after the collector itself is gone.
struct ChipCollector {
    std::shared_ptr<Inbox<std::tuple<ChipPair, std::string, std::thread::id>>> inbox =
        std::make_shared<Inbox<std::tuple<ChipPair, std::string, std::thread::id>>>();
    // Records the delivering thread along with the data. Refusals are expected on the calling
    // thread, and answers from a server on some other thread.
    auto Callback() {
        return [box = inbox](const ChipDistRange& a, const ChipDistRange& b, const std::string& e) {
            box->Put({ChipPair{a, b}, e, std::this_thread::get_id()});
        };
    }
};

}  // namespace

// --- service histories ---------------------------------------------------------------------------------

TEST_F(HistoryEndpointTest, KlineHistoryRequestAndBars) {
    // The reply is registered for the path alone. The recorded target below shows the dates and
    // the limit added as st, et and lt. The code "600000" with no market resolves to a lowercase
    // ".sh" suffix, and although "qfq" is passed, the path ends in "n".
    api.Reply("GET", "/api/stock/hsstock/history/600000.sh/d/n", {{200, Fixture("kline_history_600000_d.json")}});
    Collector<std::vector<TickEntry>> bars;
    client.FetchKlineHistory(Item("", "600000"), "d", "qfq", "20240101", "20240131", 750, bars.Callback());
    auto got = bars.One();
    EXPECT_EQ(got.error, "");
    ASSERT_EQ(got.value.size(), 3u);
    EXPECT_EQ(got.value[0].t, "2024-01-02");
    EXPECT_DOUBLE_EQ(got.value[2].c, 6.58);
    EXPECT_EQ(got.value[0].sf, -1);
    // A delivery on another thread shows the fetch ran asynchronously rather than inside the call.
    EXPECT_NE(got.thread, std::this_thread::get_id());

    RecordedRequest r = OnlyRequest(api);
    EXPECT_EQ(r.method, "GET");
    EXPECT_TRUE(r.tls);
    EXPECT_EQ(r.target, "/api/stock/hsstock/history/600000.sh/d/n?st=20240101&et=20240131&lt=750");
    EXPECT_EQ(r.Header("User-Agent"), "Mozilla/5.0");
    EXPECT_EQ(r.Header("Accept"), "*/*");
    EXPECT_EQ(r.body, "");
    // The total covers all four servers, so no other service family was contacted.
    EXPECT_EQ(RequestTotal(), 1u);
}

TEST_F(HistoryEndpointTest, RecentHistoryOfAnIndexAndAStock) {
    // The second row has no "c", and its "sf" is 1.0; the checks below expect it read as the
    // integer 1.
    api.Reply("GET", "/api/stock/hsindex/history/000300.SH/5",
              {{200, R"({"code":0,"data":[{"t":"2024-03-29 14:55","c":3540.1,"sf":0},{"t":"2024-03-29 15:00","sf":1.0}]})"}});
    Collector<std::vector<TickEntry>> index;
    client.FetchRecentHistory(Item("index", "000300.SH"), "1", "n", 60, index.Callback());
    auto got = index.One();
    EXPECT_EQ(got.error, "");
    ASSERT_EQ(got.value.size(), 2u);
    EXPECT_EQ(got.value[0].sf, 0);
    EXPECT_EQ(got.value[1].sf, 1);
    // For an index the path uses hsindex, turns period "1" into "5", carries no adjustment
    // segment, and the query holds only lt because no dates were given.
    EXPECT_EQ(OnlyRequest(api).target, "/api/stock/hsindex/history/000300.SH/5?lt=60");

    // Clearing the record lets OnlyRequest below see just the stock call.
    api.ClearRequests();
    // One-minute bars keep their adjustment; only the listed minute periods force "n".
    api.Reply("GET", "/api/stock/hsstock/latest/000001.sz/1/fr", {{200, R"([{"t":"09:31","c":10.1}])"}});
    Collector<std::vector<TickEntry>> stock;
    // For a stock with period "1" and no dates the call uses the "latest" path, and "fr" stays in
    // the path, unlike the index call above.
    client.FetchRecentHistory(Item("sz", "000001"), "1", "fr", 5, stock.Callback());
    EXPECT_EQ(stock.One().value.size(), 1u);
    EXPECT_EQ(OnlyRequest(api).target, "/api/stock/hsstock/latest/000001.sz/1/fr?lt=5");
}

// Each indicator call is registered on its own path. The four items exercise different code forms:
// an explicit market, an "sh" prefix with no market, an index code that already carries its
// suffix, and a bare code whose market is inferred.
TEST_F(HistoryEndpointTest, IndicatorHistoriesRequestTheirPaths) {
    api.Reply("GET", "/api/stock/hsstock/history/ma/600000.SH/d/f", {{200, Fixture("ma_history_600000.json")}});
    api.Reply("GET", "/api/stock/hsstock/history/macd/600000.SH/d/f",
              {{200, R"({"data":[{"t":"a","diff":0.1,"dea":0.2,"macd":0.3,"ema12":7,"ema26":7.1}]})"}});
    api.Reply("GET", "/api/stock/hsindex/history/kdj/000001.SH/5", {{200, R"({"data":[{"t":"a","k":50}]})"}});
    api.Reply("GET", "/api/stock/hsstock/history/boll/830799.BJ/w/b", {{200, R"({"data":[{"t":"a","d":9.5}]})"}});

    Collector<std::vector<HistoryMaEntry>> ma;
    Collector<std::vector<HistoryMacdEntry>> macd;
    Collector<std::vector<HistoryKdjEntry>> kdj;
    Collector<std::vector<HistoryBollEntry>> boll;
    client.FetchMaHistory(Item("sh", "600000"), "d", "f", "2024-01-01", "2024-03-31", 300, ma.Callback());
    // "sh600000" with an empty market still resolves to 600000.SH, and the adjustment "F" reaches
    // the path lowercased.
    client.FetchMacdHistory(Item("", "sh600000"), "d", "F", "", "", 120, macd.Callback());
    client.FetchKdjHistory(Item("index", "000001.SH"), "1", "f", "", "", 120, kdj.Callback());
    // "830799" with no market resolves to ".BJ". The start text's space is sent as %20, while the
    // empty end and the limit of 0 leave et and lt out of the query.
    client.FetchBollHistory(Item("", "830799"), "w", "b", "2024 01", "", 0, boll.Callback());

    auto gotMa = ma.One();
    ASSERT_EQ(gotMa.value.size(), 2u);
    EXPECT_TRUE(gotMa.value[1].has_ma5);
    auto gotMacd = macd.One();
    ASSERT_EQ(gotMacd.value.size(), 1u);
    EXPECT_DOUBLE_EQ(gotMacd.value[0].ema26, 7.1);
    auto gotKdj = kdj.One();
    ASSERT_EQ(gotKdj.value.size(), 1u);
    EXPECT_TRUE(gotKdj.value[0].has_k);
    // The kdj row carries only "k", so has_k is set and has_d is not; these flags separate an
    // absent member from a zero.
    EXPECT_FALSE(gotKdj.value[0].has_d);
    auto gotBoll = boll.One();
    ASSERT_EQ(gotBoll.value.size(), 1u);
    EXPECT_DOUBLE_EQ(gotBoll.value[0].d, 9.5);

    // Returns the target of the single request to that path, or the request count in parentheses.
    // A missing or duplicated request then shows up in the failure message instead of as an
    // out-of-range access.
    auto target = [&](const char* path) {
        auto requests = api.RequestsTo(path);
        return requests.size() == 1 ? requests[0].target : std::string("(") + std::to_string(requests.size()) + ")";
    };
    EXPECT_EQ(target("/api/stock/hsstock/history/ma/600000.SH/d/f"),
              "/api/stock/hsstock/history/ma/600000.SH/d/f?st=2024-01-01&et=2024-03-31&lt=300");
    EXPECT_EQ(target("/api/stock/hsstock/history/macd/600000.SH/d/f"),
              "/api/stock/hsstock/history/macd/600000.SH/d/f?lt=120");
    EXPECT_EQ(target("/api/stock/hsindex/history/kdj/000001.SH/5"), "/api/stock/hsindex/history/kdj/000001.SH/5?lt=120");
    EXPECT_EQ(target("/api/stock/hsstock/history/boll/830799.BJ/w/b"),
              "/api/stock/hsstock/history/boll/830799.BJ/w/b?st=2024%2001");
}

TEST_F(HistoryEndpointTest, RefusedInstrumentsAreAnsweredAtOnceAndSendNothing) {
    // Four items are refused by all six history calls: hk, us, a non-digit code, and "900901" with
    // no market.
    for (const StockItem& item : {Item("hk", "00700"), Item("us", "AAPL"), Item("", "abc"), Item("", "900901")}) {
        SCOPED_TRACE(item.market + " " + item.code);
        Collector<std::vector<TickEntry>> kline, recent;
        Collector<std::vector<HistoryMaEntry>> ma;
        Collector<std::vector<HistoryMacdEntry>> macd;
        Collector<std::vector<HistoryKdjEntry>> kdj;
        Collector<std::vector<HistoryBollEntry>> boll;
        client.FetchKlineHistory(item, "d", "n", "", "", 10, kline.Callback());
        client.FetchRecentHistory(item, "d", "n", 10, recent.Callback());
        client.FetchMaHistory(item, "d", "n", "", "", 10, ma.Callback());
        client.FetchMacdHistory(item, "d", "n", "", "", 10, macd.Callback());
        client.FetchKdjHistory(item, "d", "n", "", "", 10, kdj.Callback());
        client.FetchBollHistory(item, "d", "n", "", "", 10, boll.Callback());
        // Generic lambda, because the six collectors hold different value types.
        auto check = [](const auto& got) {
            EXPECT_EQ(got.error, "market empty");
            EXPECT_TRUE(got.value.empty());
            // The refusal arrives on the calling thread before the fetch returns; that is also why
            // Immediate, not One, is used.
            EXPECT_EQ(got.thread, std::this_thread::get_id());
        };
        check(kline.Immediate());
        check(recent.Immediate());
        check(ma.Immediate());
        check(macd.Immediate());
        check(kdj.Immediate());
        check(boll.Immediate());
    }
    // The pause gives any stray asynchronous request time to reach a server before the total is
    // checked against zero.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(RequestTotal(), 0u);
}

TEST_F(HistoryEndpointTest, HistoryFailuresReachTheCallback) {
    // A server error is tried twice, then its message is delivered.
    api.Reply("GET", "/api/stock/hsstock/history/600000.sh/d/n", {{500, R"({"code":500,"msg":"维护中"})"}});
    Collector<std::vector<TickEntry>> failed;
    client.FetchKlineHistory(Item("", "600000"), "d", "n", "", "", 0, failed.Callback());
    auto got = failed.One();
    EXPECT_TRUE(got.value.empty());
    EXPECT_EQ(got.error, "维护中");
    // Two requests for one call: the 500 was retried once.
    EXPECT_EQ(api.RequestCount(), 2u);

    api.ClearRequests();
    // A 404 whose body is HTML produces the fixed format-error text, and only one request is made,
    // so this status is not retried.
    api.Reply("GET", "/api/stock/hsstock/history/ma/600000.SH/d/n", {{404, "<html>not here</html>", "text/html"}});
    Collector<std::vector<HistoryMaEntry>> notFound;
    client.FetchMaHistory(Item("", "600000"), "d", "n", "", "", 0, notFound.Callback());
    EXPECT_EQ(notFound.One().error, "服务器返回数据格式异常");
    EXPECT_EQ(api.RequestCount(), 1u);

    // A minute period of "5" with adjustment "f" goes to the history path with "n" in the last
    // segment. A "data" object where an array is expected yields "Invalid response: " followed by
    // the raw body.
    api.Reply("GET", "/api/stock/hsstock/history/600000.sh/5/n", {{200, "{\"code\":0,\"data\":{}}"}});
    Collector<std::vector<TickEntry>> noArray;
    client.FetchRecentHistory(Item("", "600000"), "5", "f", 30, noArray.Callback());
    EXPECT_EQ(noArray.One().error, "Invalid response: {\"code\":0,\"data\":{}}");
}

TEST_F(HistoryEndpointTest, UnreachableServiceGivesTheTransportError) {
    // Points the API family at a loopback port that nothing listens on, for this test's scope
    // only. The transport error text comes from the platform, so only its presence and its
    // equality across two calls are checked.
    ScopedConfig unreachable(service::kApi, "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()));
    Collector<std::vector<TickEntry>> bars;
    client.FetchKlineHistory(Item("", "600000"), "d", "n", "", "", 10, bars.Callback());
    auto got = bars.One();
    EXPECT_TRUE(got.value.empty());
    EXPECT_FALSE(got.error.empty());
    Collector<std::vector<CapitalFlowRecord>> flow;
    client.FetchCapitalFlowHistory("600000", "", "", 20, flow.Callback());
    EXPECT_EQ(flow.One().error, got.error);
    // After the transport failure the client reports itself offline.
    EXPECT_FALSE(client.IsOnline());
}

// --- code lists, instrument data, search -----------------------------------------------------------------

TEST_F(HistoryEndpointTest, CodeListsRequestTheirPaths) {
    // The five lists arrive in different shapes: a root array, a "list" object, and "data" arrays.
    api.Reply("GET", "/api/stock/hslt/list", {{200, Fixture("ashare_list.json")}});
    api.Reply("GET", "/api/stock/fd/list/all", {{200, R"([{"dm":"510300","mc":"沪深300ETF"}])"}});
    api.Reply("GET", "/api/stock/hsindex/list", {{200, R"({"list":[{"dm":"000300","mc":"沪深300"}]})"}});
    // The Beijing entry carries "jys" "sh", yet the reader stamps "bj", as checked below.
    api.Reply("GET", "/api/stock/bj/list/all", {{200, R"({"data":[{"dm":"830799","mc":"艾融软件","jys":"sh"}]})"}});
    api.Reply("GET", "/api/stock/hk/list/all", {{200, R"({"data":[{"dm":"00700","mc":"腾讯控股"}]})"}});

    Collector<std::vector<StockItem>> ashare, fund, index, bj, hk;
    // The limit of 3 is applied while reading the reply; the request itself has no query.
    client.FetchAShareList(3, ashare.Callback());
    client.FetchFundList(fund.Callback());
    client.FetchIndexList(index.Callback());
    client.FetchBjStockList(bj.Callback());
    client.FetchHkStockList(hk.Callback());

    auto a = ashare.One();
    ASSERT_EQ(a.value.size(), 3u);
    EXPECT_EQ(a.value[2].code, "300750");
    // The third entry's market "sz" comes from the fixture.
    EXPECT_EQ(a.value[2].market, "sz");
    auto f = fund.One();
    ASSERT_EQ(f.value.size(), 1u);
    EXPECT_EQ(f.value[0].market, "fund");
    auto i = index.One();
    ASSERT_EQ(i.value.size(), 1u);
    EXPECT_EQ(i.value[0].market, "index");
    auto b = bj.One();
    ASSERT_EQ(b.value.size(), 1u);
    EXPECT_EQ(b.value[0].market, "bj");
    auto h = hk.One();
    ASSERT_EQ(h.value.size(), 1u);
    EXPECT_EQ(h.value[0].name, "腾讯控股");
    EXPECT_EQ(h.value[0].market, "hk");

    for (const char* path : {"/api/stock/hslt/list", "/api/stock/fd/list/all", "/api/stock/hsindex/list",
                             "/api/stock/bj/list/all", "/api/stock/hk/list/all"}) {
        auto requests = api.RequestsTo(path);
        ASSERT_EQ(requests.size(), 1u) << path;
        EXPECT_EQ(requests[0].target, path);  // no query
        EXPECT_EQ(requests[0].method, "GET");
    }
}

TEST_F(HistoryEndpointTest, InstrumentInfoRequestRecordAndRefusals) {
    api.Reply("GET", "/api/stock/hsstock/instrument/600000.SH", {{200, Fixture("instrument_600000.json")}});
    // HTTP 200 with an envelope code of 404: the envelope's "msg" becomes the error, and the
    // record stays invalid.
    api.Reply("GET", "/api/stock/hsstock/instrument/000001.SZ", {{200, R"({"code":404,"msg":"代码不存在"})"}});
    Collector<StockInstrumentInfo> info, missing;
    // Spaces and the "sh" prefix are stripped, giving the path suffix 600000.SH.
    client.FetchInstrumentInfo(Item("", " sh600000 "), info.Callback());
    // An uppercase market word is accepted and maps to ".SZ".
    client.FetchInstrumentInfo(Item("SZ", "000001"), missing.Callback());
    auto got = info.One();
    EXPECT_EQ(got.error, "");
    EXPECT_TRUE(got.value.valid);
    EXPECT_EQ(got.value.name, "浦发银行");
    EXPECT_DOUBLE_EQ(got.value.pk, 0.01);
    auto none = missing.One();
    EXPECT_EQ(none.error, "代码不存在");
    EXPECT_FALSE(none.value.valid);
    EXPECT_EQ(api.RequestsTo("/api/stock/hsstock/instrument/600000.SH").at(0).target,
              "/api/stock/hsstock/instrument/600000.SH");

    api.ClearRequests();
    // A non-digit code gives invalid_code. Hong Kong, and a bare "830799", give
    // unsupported_market. Each refusal is delivered on the calling thread.
    for (const auto& [item, error] : {std::pair{Item("", "abc"), "invalid_code"},
                                      std::pair{Item("hk", "00700"), "unsupported_market"},
                                      std::pair{Item("", "830799"), "unsupported_market"}}) {
        Collector<StockInstrumentInfo> refused;
        client.FetchInstrumentInfo(item, refused.Callback());
        auto r = refused.Immediate();
        EXPECT_EQ(r.error, error);
        EXPECT_FALSE(r.value.valid);
        EXPECT_EQ(r.thread, std::this_thread::get_id());
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(api.RequestCount(), 0u);
}

TEST_F(HistoryEndpointTest, SearchSuggestionsEncodeTheText) {
    api.Reply("GET", "/search", {{200, Fixture("search_pf.json")}});
    Collector<std::vector<StockItem>> found;
    // The text is sent as percent-encoded UTF-8 with the space as %20 and "&" as %26, and limit=5
    // is appended. Param decodes q back to the original text.
    client.FetchSearchSuggestions("浦发 a&b", found.Callback());
    auto got = found.One();
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.value.size(), 9u);
    RecordedRequest r = OnlyRequest(api);
    EXPECT_EQ(r.target, "/search?q=%E6%B5%A6%E5%8F%91%20a%26b&limit=5");
    EXPECT_EQ(r.Param("q"), "浦发 a&b");

    api.ClearRequests();
    Collector<std::vector<StockItem>> empty;
    client.FetchSearchSuggestions("", empty.Callback());
    // The empty text is not refused. A count of zero straight after the call shows the answer
    // comes asynchronously, and One then waits for it.
    EXPECT_EQ(empty.inbox->Count(), 0u);  // an empty text is sent as well, and answered later
    empty.One();
    EXPECT_EQ(OnlyRequest(api).target, "/search?q=&limit=5");
}

// --- outside K-lines ----------------------------------------------------------------------------------------

TEST_F(HistoryEndpointTest, SinaKlinesOfBothInterfaces) {
    sina.Reply("GET", "/cn/api/json_v2.php/CN_MarketData.getKLineData", {{200, Fixture("sina_cn_sh600000_1.json")}});
    sina.Reply("GET", "/hk/api/openapi.php/HK_MinKLineService.getKLineData", {{200, Fixture("sina_hk_hk00700_5.json")}});
    Collector<std::vector<MinuteKline>> cn, hk;
    // An A-share code goes to the cn interface as "sh600000" with ma=no, and scale and datalen
    // pass through unchanged.
    client.FetchSinaKline(Item("", "600000"), 1, 241, cn.Callback());
    auto gotCn = cn.One();
    EXPECT_EQ(gotCn.error, "");
    EXPECT_EQ(gotCn.value.size(), 3u);
    // Market "hk" with code "700" is padded to "hk00700", and the hk interface query has no "ma".
    client.FetchSinaKline(Item("hk", "700"), 5, 1023, hk.Callback());
    auto gotHk = hk.One();
    EXPECT_EQ(gotHk.error, "");
    EXPECT_EQ(gotHk.value.size(), 2u);

    auto cnRequests = sina.RequestsTo("/cn/api/json_v2.php/CN_MarketData.getKLineData");
    ASSERT_EQ(cnRequests.size(), 1u);
    EXPECT_EQ(cnRequests[0].query, "symbol=sh600000&scale=1&ma=no&datalen=241");
    EXPECT_EQ(cnRequests[0].Header("User-Agent"), "Mozilla/5.0");
    auto hkRequests = sina.RequestsTo("/hk/api/openapi.php/HK_MinKLineService.getKLineData");
    ASSERT_EQ(hkRequests.size(), 1u);
    EXPECT_EQ(hkRequests[0].query, "symbol=hk00700&scale=5&datalen=1023");
    // Only the server for this family was contacted.
    EXPECT_EQ(api.RequestCount() + tencent.RequestCount(), 0u);
}

TEST_F(HistoryEndpointTest, SinaKlineFailures) {
    sina.Reply("GET", "/hk/api/openapi.php/HK_MinKLineService.getKLineData",
               {{200, R"({"result":{"status":{"code":13}}})"}});
    Collector<std::vector<MinuteKline>> status;
    // "00700" with no market goes to the hk interface. A result status code of 13 becomes "Status
    // error: " followed by the body.
    client.FetchSinaKline(Item("", "00700"), 5, 10, status.Callback());
    EXPECT_EQ(status.One().error, R"(Status error: {"result":{"status":{"code":13}}})");

    // A body of "null" yields an empty list with no error.
    sina.Reply("GET", "/cn/api/json_v2.php/CN_MarketData.getKLineData", {{200, "null\n", "text/plain"}});
    Collector<std::vector<MinuteKline>> none;
    client.FetchSinaKline(Item("", "000001"), 1, 241, none.Callback());
    auto got = none.One();
    EXPECT_TRUE(got.value.empty());
    EXPECT_EQ(got.error, "");

    sina.ClearRequests();
    // The same three items are refused identically and at once by both K-line calls: an empty
    // code, a non-digit code, and the bj market.
    for (const auto& [item, error] : {std::pair{Item("sh", ""), "missing_code"}, std::pair{Item("sh", "abc"), "invalid_code"},
                                      std::pair{Item("bj", "830799"), "unsupported_market"}}) {
        Collector<std::vector<MinuteKline>> refused;
        client.FetchSinaKline(item, 1, 241, refused.Callback());
        EXPECT_EQ(refused.Immediate().error, error);
        Collector<std::vector<MinuteKline>> tencentRefused;
        client.FetchTencentKline(item, "", "", 0, "", tencentRefused.Callback());
        EXPECT_EQ(tencentRefused.Immediate().error, error);
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(RequestTotal(), 0u);
}

TEST_F(HistoryEndpointTest, TencentKlineRequestAndBars) {
    tencent.Reply("GET", "/appstock/app/fqkline/get", {{200, Fixture("tencent_sh600000_qfq.json")}});
    Collector<std::vector<MinuteKline>> bars;
    // The empty adjustment goes out as "qfq", and the limit of 0 appears as 500 in the param list.
    client.FetchTencentKline(Item("", "600000"), "2023-03-29", "2024-03-29", 0, "", bars.Callback());
    auto got = bars.One();
    EXPECT_EQ(got.error, "");
    ASSERT_EQ(got.value.size(), 2u);  // the empty adjustment goes out as "qfq" and reads "qfqday"
    EXPECT_EQ(got.value[1].day, "2024-03-29");
    RecordedRequest r = OnlyRequest(tencent);
    EXPECT_EQ(r.target, "/appstock/app/fqkline/get?param=sh600000,day,2023-03-29,2024-03-29,500,qfq");

    tencent.ClearRequests();
    tencent.Reply("GET", "/appstock/app/fqkline/get", {{200, R"({"code":0,"data":{"hk00700":{"day":[]}}})"}});
    Collector<std::vector<MinuteKline>> hk;
    // "hk700" becomes "hk00700", empty dates leave empty fields, and the limit of 5000 appears as
    // 1000. An empty "day" array yields "No valid kline row: " followed by the body.
    client.FetchTencentKline(Item("", "hk700"), "", "", 5000, "hfq", hk.Callback());
    EXPECT_EQ(hk.One().error, R"(No valid kline row: {"code":0,"data":{"hk00700":{"day":[]}}})");
    EXPECT_EQ(OnlyRequest(tencent).target, "/appstock/app/fqkline/get?param=hk00700,day,,,1000,hfq");
}

// --- chip distribution, capital flow ----------------------------------------------------------------------------

TEST_F(HistoryEndpointTest, ChipDistributionRequestAndRanges) {
    sina.Reply("GET", "/cn/api/openapi.php/ChipDistDataService.batchCost", {{200, Fixture("chip_sh600000.json")}});
    ChipCollector chips;
    // Symbol, market and date are passed through. "n=90,70" in the query corresponds to the two
    // ranges delivered.
    client.FetchChipDistribution("sh600000", "sh", "2024-03-29", chips.Callback());
    ASSERT_TRUE(chips.inbox->WaitFor(1));
    auto [pair, error, thread] = chips.inbox->At(0);
    EXPECT_EQ(error, "");
    EXPECT_DOUBLE_EQ(pair.r90.winner, 0.653);
    EXPECT_DOUBLE_EQ(pair.r70.cost50, 7.06);
    EXPECT_NE(thread, std::this_thread::get_id());
    RecordedRequest r = OnlyRequest(sina);
    // The query is compared verbatim, including the fixed parameters that follow the page fields.
    EXPECT_EQ(r.query,
              "asc=1&n=90,70&market=sh&date=2024-03-29&symbol=sh600000&pageIndex=1&pageSize=20&from=3186620597"
              "&wm=b122&chwm=33800_0002&dtype=&deviceid=7c0d91e4f2a8b6d3&version=8.19.0.1&type=qfq");

    // An empty symbol, market or date alone is enough for missing_params, delivered at once with
    // both ranges invalid.
    for (const auto& [symbol, market, day] : {std::tuple{"", "sh", "d"}, std::tuple{"s", "", "d"},
                                              std::tuple{"s", "sh", ""}}) {
        ChipCollector refused;
        client.FetchChipDistribution(symbol, market, day, refused.Callback());
        ASSERT_EQ(refused.inbox->Count(), 1u);
        auto [p, e, t] = refused.inbox->At(0);
        EXPECT_EQ(e, "missing_params");
        EXPECT_FALSE(p.r90.valid || p.r70.valid);
        EXPECT_EQ(t, std::this_thread::get_id());
    }
    std::this_thread::sleep_for(50ms);
    // The count stays at the one request from the first call.
    EXPECT_EQ(sina.RequestCount(), 1u);
}

TEST_F(HistoryEndpointTest, CapitalFlowRequestAndRecords) {
    api.Reply("GET", "/api/stock/hsstock/history/transaction/600000", {{200, Fixture("capital_flow_600000.json")}});
    Collector<std::vector<CapitalFlowRecord>> flow;
    // The code goes into the path as given, with no market suffix, and the dates and limit become
    // st, et and lt.
    client.FetchCapitalFlowHistory("600000", "20240301", "20240329", 20, flow.Callback());
    auto got = flow.One();
    EXPECT_EQ(got.error, "");
    ASSERT_EQ(got.value.size(), 2u);
    EXPECT_EQ(got.value[0].t, "2024-03-29");
    // dddx is kept as text, trailing zero included.
    EXPECT_EQ(got.value[0].dddx, "1234.50");
    EXPECT_EQ(OnlyRequest(api).target, "/api/stock/hsstock/history/transaction/600000?st=20240301&et=20240329&lt=20");

    api.ClearRequests();
    Collector<std::vector<CapitalFlowRecord>> refused;
    // An empty code is refused on the calling thread with missing_code.
    client.FetchCapitalFlowHistory("", "", "", 20, refused.Callback());
    auto r = refused.Immediate();
    EXPECT_EQ(r.error, "missing_code");
    EXPECT_EQ(r.thread, std::this_thread::get_id());

    // A code from outside cannot leave its path segment.
    api.Reply("GET", "/api/stock/hsstock/history/transaction/6 0/x", {{200, "[]"}});
    Collector<std::vector<CapitalFlowRecord>> odd;
    client.FetchCapitalFlowHistory("6 0/x", "", "", 0, odd.Callback());
    EXPECT_EQ(odd.One().error, "");
    EXPECT_EQ(OnlyRequest(api).target, "/api/stock/hsstock/history/transaction/6%200%2Fx");
}
