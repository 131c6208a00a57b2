// Any instrument a user picks shows data: the stand-in answers a stock that has no fixture of its own from
// every per-stock family, and the client's own readers accept the replies.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/api_client.h"
#include "standin/standin_server.h"
#include "standin_calls.h"
#include "support/inbox.h"
#include "support/loopback_server.h"

namespace {

class StandinGenerated : public StandinFixture {
protected:
    // Adapts paged list callbacks, which take the items, an int32_t and the error, to an Outcome
    // and drops the int32_t. CountInto's two-argument callback cannot serve FetchNewsList or
    // FetchNotices.
    template <class T>
    std::function<void(const std::vector<T>&, int32_t, const std::string&)> Page(Inbox<Outcome>& inbox) {
        return [&inbox](const std::vector<T>& items, int32_t, const std::string& error) {
            inbox.Put({items.size(), error});
        };
    }
    // Fetches one financial-statement path for a symbol, with both extra string arguments empty,
    // and blocks until the callback fires. On timeout it returns an empty list; the EXPECT has
    // already failed the test, and the caller's size check fails too.
    std::vector<FinancialRecord> Records(const std::string& path, const std::string& symbol) {
        Inbox<std::pair<std::vector<FinancialRecord>, std::string>> inbox;
        client.FetchFinancialStatements(path, symbol, "", "", [&inbox](const auto& records, const std::string& error) {
            inbox.Put({records, error});
        });
        EXPECT_TRUE(inbox.WaitFor(1)) << path << " " << symbol;
        // Needed because EXPECT_TRUE only records the failure and goes on. Without this guard,
        // At(0) would be read from an empty inbox.
        if (!inbox.Count()) return {};
        EXPECT_EQ(inbox.At(0).second, "") << path << " " << symbol;
        return inbox.At(0).first;
    }

    ApiClient client;  // last: destroyed first, after its tasks have drained
};

}  // namespace

// 比亚迪 (002594) and 深证成指 (399001.SZ) have no company data, statement, bar, indicator, trade, news or
// announcement fixture of their own.
TEST_F(StandinGenerated, AStockWithoutFixturesGetsAnAnswerFromEveryFamily) {
    // Neither instrument has its own fixtures, so every reply below has to be generated. The index
    // uses the "index" market and a code with an exchange suffix.
    const StockItem byd = Stock("sz", "002594");
    const StockItem index = Stock("index", "399001.SZ");
    std::vector<StandinCall> calls;
    // Each company-data page is asked as "hscp/<page>" with the bare code and no further
    // arguments. The pages get one entry each, so a failing page is named on its own.
    const char* const pages[] = {"gsjj", "sszs", "ljgg", "ljds", "ljjj", "jnfh", "jnzf", "jjxs",
                                 "jdlr", "jdxj", "yjyg", "cwzb", "sdgd", "ltgd", "gdbh", "jjcg"};
    for (const char* page : pages) {
        // `page` is captured by value. It points to a string literal, which stays valid after the
        // loop ends; `this` gives the lambda access to `client`.
        calls.push_back({std::string("company data ") + page, [this, page](auto& in) {
                             client.FetchFinancialStatements(std::string("hscp/") + page, "002594", "", "",
                                                             CountInto(in));
                         }});
    }
    // Statement types are asked under "hsstock/financial/" with the suffixed code "002594.sz" and
    // two date arguments. The company pages above use the bare code with empty arguments instead.
    const char* const statements[] = {"balance", "income", "cashflow", "pershareindex",
                                      "capital", "topholder", "flowholder", "hm"};
    for (const char* type : statements) {
        calls.push_back({std::string("statement ") + type, [this, type](auto& in) {
                             client.FetchFinancialStatements(std::string("hsstock/financial/") + type, "002594.sz",
                                                             "20230331", "20231231", CountInto(in));
                         }});
    }
    // The remaining per-stock families. Bars span four periods and several adjustment letters, and
    // the list also covers the indicator families, chips, capital flow, trades, news and
    // announcements.
    const std::vector<StandinCall> more = {
        {"day bars", [&](auto& in) { client.FetchKlineHistory(byd, "d", "f", "", "", 60, CountInto(in)); }},
        {"week bars", [&](auto& in) { client.FetchKlineHistory(byd, "w", "n", "", "", 60, CountInto(in)); }},
        {"month bars", [&](auto& in) { client.FetchKlineHistory(byd, "m", "f", "", "", 60, CountInto(in)); }},
        {"year bars", [&](auto& in) { client.FetchKlineHistory(byd, "y", "b", "", "", 60, CountInto(in)); }},
        {"minute bars", [&](auto& in) { client.FetchRecentHistory(byd, "1", "n", 20, CountInto(in)); }},
        {"index bars", [&](auto& in) { client.FetchKlineHistory(index, "d", "n", "", "", 60, CountInto(in)); }},
        {"ma", [&](auto& in) { client.FetchMaHistory(byd, "d", "n", "", "", 120, CountInto(in)); }},
        {"macd", [&](auto& in) { client.FetchMacdHistory(byd, "d", "n", "", "", 120, CountInto(in)); }},
        {"kdj", [&](auto& in) { client.FetchKdjHistory(byd, "d", "n", "", "", 120, CountInto(in)); }},
        {"boll", [&](auto& in) { client.FetchBollHistory(byd, "d", "n", "", "", 120, CountInto(in)); }},
        {"sina minute bars", [&](auto& in) { client.FetchSinaKline(byd, 5, 48, CountInto(in)); }},
        {"tencent day bars",
         [&](auto& in) { client.FetchTencentKline(byd, "2024-01-01", "2024-03-29", 60, "qfq", CountInto(in)); }},
        {"chips",
         [&](auto& in) {
             // The chip call delivers two ranges rather than a list. The count put is the number
             // of valid ranges, 0 to 2: with `a.valid` true and `b.valid` false it is 1, which
             // passes the "> 0" check.
             client.FetchChipDistribution("sz002594", "sz", "2024-03-29",
                                          [&in](const ChipDistRange& a, const ChipDistRange& b, const std::string& e) {
                                              in.Put({static_cast<size_t>(a.valid) + b.valid, e});
                                          });
         }},
        {"capital flow", [&](auto& in) { client.FetchCapitalFlowHistory("002594", "", "", 20, CountInto(in)); }},
        {"trades", [&](auto& in) { client.FetchTickTrades(byd, 20, CountInto(in)); }},
        {"news", [&](auto& in) { client.FetchNewsList("002594", 1, 20, Page<NewsItem>(in)); }},
        {"announcements", [&](auto& in) { client.FetchNotices("002594", 1, 20, Page<AnnouncementItem>(in)); }},
    };
    // Appended after the generated entries. The run order is therefore the company pages, then the
    // statements, then these calls.
    calls.insert(calls.end(), more.begin(), more.end());
    ExpectEveryCallAnswersWithData(calls);
}

// The generated reply names the instrument and draws its figures from its code: the same code always
// gives the same figures, another code others.
TEST_F(StandinGenerated, RepliesNameTheInstrumentAndFollowItsCode) {
    auto profile = Records("hscp/gsjj", "000001");
    ASSERT_EQ(profile.size(), 1u);
    EXPECT_EQ(profile[0]["name"], "平安银行");
    EXPECT_EQ(profile[0]["market"], "深圳证券交易所");

    // Returns the close of each daily bar asked for a code with an empty market, 60 bars and
    // adjustment "n". It returns an empty vector if no reply came.
    auto closes = [this](const std::string& code) {
        Inbox<std::pair<std::vector<TickEntry>, std::string>> inbox;
        client.FetchKlineHistory(Stock("", code), "d", "n", "", "", 60,
                                 [&inbox](const std::vector<TickEntry>& bars, const std::string& e) { inbox.Put({bars, e}); });
        EXPECT_TRUE(inbox.WaitFor(1)) << code;
        std::vector<double> out;
        if (inbox.Count()) {
            for (const TickEntry& bar : inbox.At(0).first) out.push_back(bar.c);
        }
        return out;
    };
    // 600000 is the template the other codes' bars are generated from, so its series is the
    // reference for the length and ratio checks.
    const auto template600000 = closes("600000");
    const auto byd = closes("002594");
    // Generated bars follow the template bar for bar, so both series have the same length.
    ASSERT_EQ(byd.size(), template600000.size());
    ASSERT_FALSE(byd.empty());
    // Three determinism checks: the prices differ from the template, asking for the same code
    // twice gives identical closes, and a different code (300750) gives different ones.
    EXPECT_NE(byd, template600000);
    EXPECT_EQ(closes("002594"), byd);
    EXPECT_NE(closes("300750"), byd);
    // Prices keep their shape: each bar moves like the template's bar.
    EXPECT_NEAR(byd.back() / byd.front(), template600000.back() / template600000.front(), 0.01);
}
