// The bar source names the request it answers, also on failure and without a client.
#include <gtest/gtest.h>

#include "analysis/bar_series_source.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "support/inbox.h"
#include "support/loopback_server.h"

namespace {

using Answer = std::pair<BarSeries, std::string>;

StockItem Stock(const char* code, const char* market) {
    StockItem stock;
    stock.code = code;
    stock.market = market;
    return stock;
}

TEST(BarSeriesSource, WithoutClientAnswersAtOnce) {
    BarSeriesSource source(nullptr);
    bool called = false;
    source.FetchBarSeries(Stock("600000", "sh"), "30", "f", 120, [&](const BarSeries& series, const std::string& error) {
        called = true;
        EXPECT_EQ(series.code, "");
        EXPECT_EQ(series.period, "");
        EXPECT_TRUE(series.bars.empty());
        EXPECT_EQ(error, "api client is null");
    });
    EXPECT_TRUE(called);
}

TEST(BarSeriesSource, MapsTheRecentHistoryAndNamesTheRequest) {
    LoopbackServer server(LoopbackServer::Tls::Trusted);
    ScopedTrustedCa trust;
    ScopedConfig config(service::kApi, server);
    server.Reply("GET", "/api/stock/hsstock/history/600000.sh/d/f",
                 {{200, R"({"code":0,"data":[{"t":"2024-03-29 10:00","o":7.1,"h":7.3,"l":7.0,"c":7.2,"v":1000,"a":7200},)"
                        R"({"t":"2024-03-29 10:30","o":7.2,"h":7.4,"l":7.1,"c":7.3,"v":1100,"a":8030}]})"}});
    server.Reply("GET", "/api/stock/hsstock/history/600000.sh/30/n", {{500, "{}"}});
    Inbox<Answer> answers;
    {
        ApiClient client;
        BarSeriesSource source(&client);
        // The client normalises the code for its path; the series keeps the caller's.
        source.FetchBarSeries(Stock("sh600000", ""), "d", "f", 240,
                              [&](const BarSeries& s, const std::string& e) { answers.Put({s, e}); });
        ASSERT_TRUE(answers.WaitFor(1));
        source.FetchBarSeries(Stock("600000", "sh"), "30", "f", 120,
                              [&](const BarSeries& s, const std::string& e) { answers.Put({s, e}); });
        ASSERT_TRUE(answers.WaitFor(2));
    }
    const auto [ok, okError] = answers.At(0);
    EXPECT_EQ(okError, "");
    EXPECT_EQ(ok.code, "sh600000");
    EXPECT_EQ(ok.period, "d");
    EXPECT_EQ(ok.adjust, "f");
    ASSERT_EQ(ok.bars.size(), 2u);
    EXPECT_EQ(ok.bars[1].t, "2024-03-29 10:30");
    EXPECT_DOUBLE_EQ(ok.bars[1].c, 7.3);
    EXPECT_EQ(server.RequestsTo("/api/stock/hsstock/history/600000.sh/d/f").at(0).Param("lt"), "240");

    const auto [failed, error] = answers.At(1);
    EXPECT_NE(error, "");
    EXPECT_EQ(failed.code, "600000");
    EXPECT_EQ(failed.period, "30");
    EXPECT_EQ(failed.adjust, "f");
    EXPECT_TRUE(failed.bars.empty());
}

}  // namespace
