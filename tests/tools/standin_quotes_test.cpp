// The stand-in service answers every call of the quote client from its fixture files: each call, made
// with arguments the views pass, gets records and no error.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "api/quotes/quote_test_support.h"
#include "api/quotes/snapshot_cache.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "support/inbox.h"
#include "standin/standin_server.h"
#include "support/loopback_server.h"

namespace fs = std::filesystem;

namespace {

// What each call reports back: a count that must be above zero and the error text, which must be
// empty. List calls give their row count; calls that return one record give their status or ok
// flag cast to size_t.
struct Outcome {
    size_t count = 0;
    std::string error;
};

// Builds the instrument a call is asked about. Several cases below pass an empty market, with
// either a bare code or a prefixed one such as hk00700, and still expect records.
StockItem Item(const std::string& market, const std::string& code, const std::string& name = "名称") {
    StockItem item;
    item.name = name;
    item.code = code;
    item.market = market;
    return item;
}

TEST(QuoteStandinFixtures, AnswerEveryQuoteCall) {
    quotetest::ScopedDocumentsDir documents;
    StandinServer standin({std::string(), std::string()});
    ScopedConfig config;
    for (const std::string& family : standin.Families()) config.Set(family, standin.Base(family));
    config.Set("ca_file", standin.caFile());
    ScopedTrustedCa trust{standin.caFile()};
    ResetFullQuotesCache();
    fs::remove(FullQuotesCachePath());

    using Start = std::function<void(ApiClient&, Inbox<Outcome>&)>;
    // Each maker copies the item into the Start it returns, so the item lives until the call is
    // started.
    auto quote = [](StockItem item) -> Start {
        return [item](ApiClient& c, Inbox<Outcome>& o) {
            // Status becomes the count, so a quote answered with status 0 fails the
            // greater-than-zero check even when the error is empty.
            c.FetchRealtimeQuote(item, [&o](const QuoteData& q, const std::string& e) { o.Put({size_t(q.status), e}); });
        };
    };
    auto detail = [](StockItem item) -> Start {
        return [item](ApiClient& c, Inbox<Outcome>& o) {
            c.FetchQuoteDetail(item, [&o](const auto& rows, const std::string& e) { o.Put({rows.size(), e}); });
        };
    };
    // Shared callback for every call whose answer is a list; the count is the number of rows.
    auto list = [](Inbox<Outcome>& o) { return [&o](const auto& rows, const std::string& e) { o.Put({rows.size(), e}); }; };
    const std::vector<std::pair<std::string, Start>> calls = {
        {"quote sh600519", quote(Item("sh", "600519"))},
        {"quote 000001", quote(Item("", "000001"))},
        {"quote 688001", quote(Item("", "688001"))},
        {"quote kc 688001", quote(Item("kc", "688001"))},
        {"quote hk00700", quote(Item("", "hk00700"))},
        {"quote us AAPL", quote(Item("us", "AAPL"))},
        {"quote bj 830799", quote(Item("bj", "830799"))},
        {"quote fund 510300", quote(Item("fund", "510300"))},
        {"quote index 000001.SH", quote(Item("index", "000001.SH"))},
        {"detail sh600000", detail(Item("sh", "600000"))},
        {"detail 300750", detail(Item("", "300750"))},
        {"detail hk 09988", detail(Item("hk", "09988"))},
        {"detail index 399001", detail(Item("index", "399001"))},
        {"detail fund 159915", detail(Item("fund", "159915"))},
        {"detail kc 688001", detail(Item("kc", "688001"))},
        {"detail bj 830799", detail(Item("bj", "830799"))},
        {"detail us AAPL", detail(Item("us", "AAPL"))},
        {"detail fx USDCNY", detail(Item("fx", "USDCNY"))},
        {"five levels", [&](ApiClient& c, Inbox<Outcome>& o) { c.FetchFiveLevelQuote(Item("sh", "600519"), list(o)); }},
        {"key metrics", [&](ApiClient& c, Inbox<Outcome>& o) {
             // The ok flag becomes the count, so a metrics answer with ok false fails the count
             // check.
             c.FetchRealtimeKeyMetrics(Item("sz", "000001"), [&o](const RealtimeKeyMetrics& m, const std::string& e) {
                 o.Put({size_t(m.ok), e});
             });
         }},
        {"key metric rows", [&](ApiClient& c, Inbox<Outcome>& o) { c.FetchKeyMetricRows(Item("sh", "600000"), list(o)); }},
        {"key metric rows us", [&](ApiClient& c, Inbox<Outcome>& o) { c.FetchKeyMetricRows(Item("us", "TSLA"), list(o)); }},
        {"batch public", [&](ApiClient& c, Inbox<Outcome>& o) { c.FetchBatchQuotes({"600000", "000001"}, "", "", list(o)); }},
        {"batch signed in", [&](ApiClient& c, Inbox<Outcome>& o) {
             c.FetchBatchQuotes({"sh600000", "hk00700"}, "login-token", "device-1", list(o));
         }},
        {"us quotes", [&](ApiClient& c, Inbox<Outcome>& o) { c.FetchUsQuotes({"AAPL", "usMSFT", "BRK.B"}, list(o)); }},
        {"us stock list", [&](ApiClient& c, Inbox<Outcome>& o) { c.FetchUsStockList(list(o)); }},
        {"global indices", [&](ApiClient& c, Inbox<Outcome>& o) { c.FetchGlobalIndices(list(o)); }},
        {"global index lines", [&](ApiClient& c, Inbox<Outcome>& o) { c.FetchGlobalIndexLines(list(o)); }},
        {"snapshot", [&](ApiClient& c, Inbox<Outcome>& o) { c.FetchFullQuotes(list(o)); }},
        {"tick trades", [&](ApiClient& c, Inbox<Outcome>& o) { c.FetchTickTrades(Item("sh", "600000"), 20, list(o)); }},
    };
    // One client serves every call in turn, and each call waits for its answer before the next one
    // starts.
    ApiClient client;
    for (const auto& [name, start] : calls) {
        Inbox<Outcome> outcome;
        start(client, outcome);
        // ASSERT stops the test at the first call that gives no outcome, so At(0) below never
        // reads an empty inbox.
        ASSERT_TRUE(outcome.WaitFor(1)) << name;
        EXPECT_EQ(outcome.At(0).error, "") << name;
        EXPECT_GT(outcome.At(0).count, 0u) << name;
    }
    ResetFullQuotesCache();
    fs::remove(FullQuotesCachePath());
}

}  // namespace
