// FetchQuoteDetail against loopback servers: routes, rows of every source, the fund fallback.
#include <gtest/gtest.h>

#include "api/quotes/quote_parsers.h"
#include "endpoint_fixture.h"

using namespace quotetest;

namespace {

// Drives client.FetchQuoteDetail against the fixture's three loopback servers, api, tencent and
// sina. The tests check which server and path each market and code pair reaches, which argument
// errors stop a fetch before any request goes out, and the rows built from each kind of reply. The
// constructor installs catch-all handlers: tencent and sina serve recorded text fixtures, and api
// answers paths under the relay prefix with a relayed quote and every other path with a small
// realtime object. Individual tests replace these handlers when a case needs a different reply.
// Detail runs one fetch and returns its single delivery.
class QuoteDetailTest : public QuoteEndpointTest {
protected:
    QuoteDetailTest() {
        tencent.HandleOthers(
            [](const RecordedRequest&) { return ScriptedReply(200, Fixture("tencent_sh600519.txt"), "text/plain"); });
        sina.HandleOthers(
            [](const RecordedRequest&) { return ScriptedReply(200, Fixture("sina_hk00700.txt"), "text/plain"); });
        api.HandleOthers([](const RecordedRequest& r) {
            // rfind with position 0 only matches at the start, so this is a starts-with test on
            // the path.
            if (r.path.rfind("/api/sina/eastmoney/", 0) == 0)
                return ScriptedReply(200, R"({"code":0,"data":{"name":"Apple","code":"AAPL","last_price":190.5}})");
            return ScriptedReply(200, R"({"code":0,"data":{"p":1.234,"pc":0.5,"t":"15:00:00"}})");
        });
    }

    // Returns the one delivery the collector recorded, carrying the rows, the error text and the
    // thread that ran the callback.
    Delivered<std::vector<QuoteDetailRow>> Detail(const StockItem& item) {
        RowsCollector c;
        client.FetchQuoteDetail(item, c.Callback());
        return c.One();
    }
};

TEST_F(QuoteDetailTest, EachMarketGoesToItsSource) {
    struct Case {
        const char* market;
        const char* code;
        const char* target;
    };
    // A five-digit code or an .HK suffix goes to sina even under market sh, but hk with the
    // three-digit 700 goes to tencent as sz700. With 000001, tencent's prefix comes from the code
    // (sz), not from the sh market. 510300 under sh still takes the fund route. US and forex
    // symbols are upper-cased after their prefixes are removed. An unknown market falls back to
    // tencent with sz.
    const Case cases[] = {
        {"", "00700", "sina GET /?list=rt_hk00700"},
        {"", "hk00700", "sina GET /?list=rt_hk00700"},
        {"sh", "00700.HK", "sina GET /?list=rt_hk00700"},
        {"hk", "700", "tencent GET /q=sz700"},
        {"", "600000.SH", "tencent GET /q=sh600000"},
        {"", "sz000001", "tencent GET /q=sz000001"},
        {"sh", "000001", "tencent GET /q=sz000001"},
        {"sh", "510300", "api GET /api/stock/fd/real/time/510300"},
        {"index", "000001.SH", "api GET /api/stock/hsindex/real/time/000001"},
        {"index", "000300", "api GET /api/stock/hsindex/real/time/000300"},
        {"us", "aapl.us", "api GET /api/sina/eastmoney/us/quote/AAPL"},
        {"", "usAAPL", "api GET /api/sina/eastmoney/us/quote/AAPL"},
        {"fx", "fx_usdcny", "api GET /api/sina/eastmoney/forex/quote/USDCNY"},
        {"forex", "USDCNY", "api GET /api/sina/eastmoney/forex/quote/USDCNY"},
        {"bj", "830799", "api GET /api/stock/bj/stock/real/time/830799"},
        {"bj", "bj830799", "api GET /api/stock/bj/stock/real/time/830799"},
        {"kc", "688001", "api GET /api/stock/kc/real/time/688001"},
        {"lof", "161725", "api GET /api/stock/fd/real/time/161725"},
        {"xyz", "123", "tencent GET /q=sz123"},
        // A code no rule knows goes to the text service as it stands, percent-encoded.
        {"xyz", "1 2&q=3", "tencent GET /q=sz1%202%26q%3D3"},
    };
    for (const auto& c : cases) {
        // All three servers are cleared so that Targets lists only this case's requests.
        api.ClearRequests();
        tencent.ClearRequests();
        sina.ClearRequests();
        auto d = Detail(Item(c.market, c.code));
        EXPECT_EQ(d.error, "") << c.market << " " << c.code;
        EXPECT_FALSE(d.value.empty()) << c.code;
        // Exactly one request per case: no fallback or retry fires when the default handlers
        // answer.
        EXPECT_EQ(Targets(), std::vector<std::string>{c.target}) << c.market << " " << c.code;
    }
}

TEST_F(QuoteDetailTest, ArgumentErrors) {
    struct Case {
        const char* market;
        const char* code;
        const char* error;
    };
    // An empty code is missing_code. Whitespace alone, an index code with no digits, and letters
    // after the bj prefix are invalid_code.
    const Case cases[] = {
        {"sh", "", "missing_code"},
        {"us", "   ", "invalid_code"},
        {"index", ".sh", "invalid_code"},
        {"bj", "bjabc", "invalid_code"},
    };
    for (const auto& c : cases) {
        auto d = Detail(Item(c.market, c.code));
        EXPECT_EQ(d.error, c.error) << c.market << " " << c.code;
        EXPECT_TRUE(d.value.empty());
        // Even a refusal is delivered on another thread, unlike the five-level call, which refuses
        // on the caller's thread.
        EXPECT_NE(d.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(RequestTotal(), 0u);
}

TEST_F(QuoteDetailTest, RowsOfTheTextSources) {
    auto hk = AsPairs(Detail(Item("", "hk00700")).value);
    // The sina record yields 17 rows, starting with the name and code taken from the text itself.
    ASSERT_EQ(hk.size(), 17u);  // no turnover row: the record has no turnover rate
    EXPECT_EQ(hk[0], (std::pair<std::string, std::string>{"股票名称", "腾讯控股"}));
    EXPECT_EQ(hk[1], (std::pair<std::string, std::string>{"股票代码", "00700"}));

    auto sh = AsPairs(Detail(Item("sh", "600519", "贵州茅台")).value);
    ASSERT_EQ(sh.size(), 31u);  // the text's own name and code rows; none added from the request
    EXPECT_EQ(sh[0], (std::pair<std::string, std::string>{"股票名称", "贵州茅台"}));
    // The last row carries the record's timestamp written out in full date-time form.
    EXPECT_EQ(sh.back(), (std::pair<std::string, std::string>{"时间", "2024年05月06日15时00分03秒"}));

    // Eighteen fields are too few for the detail rows.
    sina.HandleOthers([](const RecordedRequest&) {
        return ScriptedReply(200, "var x=\"E,名,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\";");
    });
    // A record with only eighteen fields is rejected as "Invalid response".
    EXPECT_EQ(Detail(Item("", "00700")).error, "Invalid response");
    // For this scope the tencent service points at a closed loopback port, so the send failure
    // text comes straight through as the error.
    ScopedConfig down(service::kTencentQuote, "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()));
    EXPECT_EQ(Detail(Item("sh", "600000")).error, kHttpErrSend);
}

TEST_F(QuoteDetailTest, IndexRowsCarryTheRequestedNameAndCode) {
    api.HandleOthers([](const RecordedRequest&) {
        return ScriptedReply(200, R"({"code":0,"data":{"p":3000.5,"t":"2024-05-06 15:00:00"}})");
    });
    auto d = Detail(Item("index", "sh000001", "上证指数"));
    EXPECT_EQ(d.error, "");
    auto rows = AsPairs(d.value);
    // Index rows echo the requested name and code as given, sh000001 unchanged, and show the price
    // with two decimals.
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"名称", "上证指数"}));
    EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"代码", "sh000001"}));
    EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"最新价", "3000.50"}));
    // pc is absent from this reply, so the percent row shows "-%".
    EXPECT_EQ(rows[4], (std::pair<std::string, std::string>{"涨跌幅", "-%"}));

    api.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, R"({"code":0,"data":[]})"); });
    // An empty data array counts as "Invalid response" for an index.
    EXPECT_EQ(Detail(Item("index", "000001")).error, "Invalid response");
}

TEST_F(QuoteDetailTest, EmptyFundReplyFallsBackToTheRealtimeQuote) {
    int fundCalls = 0;
    api.Handle("GET", "/api/stock/fd/real/time/510300", [&](const RecordedRequest&) {
        // The detail path has nothing; the realtime route, asked next, has the quote.
        if (++fundCalls == 1) return ScriptedReply(200, R"({"code":0,"data":[]})");
        return ScriptedReply(200, R"({"code":0,"data":{"p":3.512,"ud":0.1,"pc":2.93,"v":12345.6,"cje":1234.5,"t":"15:00"}})");
    });
    auto d = Detail(Item("fund", "510300", "沪深300ETF"));
    EXPECT_EQ(d.error, "");
    // In the fallback rows, prices use three decimals and absent fields show 0.000. The volume is
    // rounded to a whole number (12345.6 gives 12346) and the amount uses two decimals.
    Rows expected = {
        {"名称", "沪深300ETF"}, {"代码", "510300"},    {"最新价", "3.512"},  {"涨跌额", "0.100"},
        {"涨跌幅", "2.930%"},    {"开盘价", "0.000"},   {"最高价", "0.000"},  {"最低价", "0.000"},
        {"前收盘价", "0.000"},   {"成交总量", "12346"}, {"成交总额", "1234.50"}, {"更新时间", "15:00"},
    };
    EXPECT_EQ(AsPairs(d.value), expected);
    // Two calls to the same fund path: the empty detail reply first, then the realtime quote.
    EXPECT_EQ(api.RequestCount(), 2u);

    // Beijing has no such fallback.
    api.Handle("GET", "/api/stock/bj/stock/real/time/830799",
               [](const RecordedRequest&) { return ScriptedReply(200, R"({"code":0,"msg":"","data":[]})"); });
    // The same empty data that triggers the fund fallback is a plain "Invalid response" here.
    EXPECT_EQ(Detail(Item("bj", "830799")).error, "Invalid response");

    // A fallback quote that fails passes its error on.
    api.Handle("GET", "/api/stock/fd/real/time/159915",
               [](const RecordedRequest&) { return ScriptedReply(200, R"({"code":9,"msg":"基金不存在"})"); });
    // The fallback's non-zero code turns its msg into the delivered error.
    EXPECT_EQ(Detail(Item("fund", "159915")).error, "基金不存在");
}

TEST_F(QuoteDetailTest, RelayedUsQuoteRowsAndFailures) {
    auto rows = AsPairs(Detail(Item("us", "AAPL")).value);
    // The relayed quote gives three rows, and the price stays as the reply wrote it, 190.5,
    // without a second decimal.
    EXPECT_EQ(rows, (Rows{{"名称", "Apple"}, {"代码", "AAPL"}, {"最新价", "190.5"}}));

    // A non-zero code in the relay reply delivers msg as the error.
    api.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, R"({"code":500,"msg":"上游超时"})"); });
    EXPECT_EQ(Detail(Item("us", "AAPL")).error, "上游超时");
    // data without any quote field is reported as "empty quote".
    api.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, R"({"code":0,"data":{"x":1}})"); });
    EXPECT_EQ(Detail(Item("fx", "EURUSD")).error, "empty quote");
}

}  // namespace
