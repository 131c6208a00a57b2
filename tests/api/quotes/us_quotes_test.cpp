// US quotes for lists and the built-in US stock list, against a loopback API server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "api/quotes/quote_parsers.h"
#include "core/text_util.h"
#include "endpoint_fixture.h"

using namespace quotetest;

namespace {

// Symbols of a request, as sent ("usAAPL" ...).
std::vector<std::string> SentSymbols(const RecordedRequest& r) {
    // Splits the "symbols" query parameter at each comma; an empty parameter gives no symbols, and
    // a trailing comma gives a final empty symbol, because the loop runs once more while start
    // equals the size (for "a," it yields "a" and then ""). For "a,b", start goes 0 then 2 then 4,
    // which is past the size of 3, and the loop stops.
    std::vector<std::string> symbols;
    std::string list = r.Param("symbols");
    size_t start = 0;
    while (start <= list.size() && !list.empty()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        symbols.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return symbols;
}

// A reply naming every requested symbol, with a price per symbol.
ScriptedReply EchoQuotes(const RecordedRequest& r) {
    std::string items;
    for (const auto& s : SentSymbols(r)) {
        if (!items.empty()) items += ",";
        // The price is the length of the symbol as sent, so "usS0" gets latest "4". The name
        // carries the sent spelling, which is why a built-in stock reads "N-usAAPL".
        items += R"({"symbol":")" + s + R"(","name":"N-)" + s + R"(","latest":")" + std::to_string(s.size()) +
                 R"(","change":1,"change_pct":0.5,"trade_time":"16:00"})";
    }
    return ScriptedReply(200, R"({"code":0,"data":{"items":[)" + items + "]}}");
}

using UsQuotesTest = QuoteEndpointTest;

// An empty list calls back synchronously on the calling thread with no error and no rows, before
// any request is made.
TEST_F(UsQuotesTest, EmptyListAnswersAtOnce) {
    Collector<std::vector<RealtimeQuote>> c;
    client.FetchUsQuotes({}, c.Callback());
    auto d = c.Immediate();
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.thread, std::this_thread::get_id());
    EXPECT_EQ(api.RequestCount(), 0u);
}

// Of the 85 symbols, index 1 repeats S0 under the "us" spelling. All 85 are still sent, split 40 +
// 40 + 5, but the result keeps one row per code, hence 84.
TEST_F(UsQuotesTest, BatchesOfFortyAndOneRowPerSymbol) {
    api.Handle("GET", "/api/v3/quote/us", EchoQuotes);
    std::vector<std::string> symbols;
    for (int i = 0; i < 85; ++i) symbols.push_back("S" + std::to_string(i));
    symbols[1] = "usS0";  // the same stock twice
    Collector<std::vector<RealtimeQuote>> c;
    client.FetchUsQuotes(symbols, c.Callback());
    auto d = c.One();
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.value.size(), 84u);
    auto requests = api.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(SentSymbols(requests[0]).size(), 40u);
    EXPECT_EQ(SentSymbols(requests[1]).size(), 40u);
    EXPECT_EQ(SentSymbols(requests[2]).size(), 5u);
    // The sent symbols carry the "us" prefix and the commas between them are percent-encoded as
    // %2C.
    EXPECT_EQ(requests[0].target.substr(0, 42), "/api/v3/quote/us?symbols=usS0%2CusS0%2CusS");
    // Rows are keyed by the code without the "us" prefix; its price 4 comes from the length of
    // "usS0".
    auto s0 = std::find_if(d.value.begin(), d.value.end(), [](const RealtimeQuote& q) { return q.code == "S0"; });
    ASSERT_NE(s0, d.value.end());
    EXPECT_DOUBLE_EQ(s0->p, 4);
    EXPECT_DOUBLE_EQ(s0->ud, 1);
    EXPECT_DOUBLE_EQ(s0->pc, 0.5);
    EXPECT_EQ(s0->t, "16:00");
}

// "aapl", "usAAPL" and "AAPL.US" all become "usAAPL" when sent, and the blank entry is dropped
// before sending, so three symbols go out in one request and give one row.
TEST_F(UsQuotesTest, SpellingsOfOneSymbolGiveOneRow) {
    api.Handle("GET", "/api/v3/quote/us", EchoQuotes);
    Collector<std::vector<RealtimeQuote>> c;
    client.FetchUsQuotes({"aapl", "usAAPL", "AAPL.US", " "}, c.Callback());
    auto d = c.One();
    ASSERT_EQ(d.value.size(), 1u);
    EXPECT_EQ(d.value[0].code, "AAPL");
    ASSERT_EQ(api.RequestCount(), 1u);
    EXPECT_EQ(api.Requests()[0].Param("symbols"), "usAAPL,usAAPL,usAAPL");
}

TEST_F(UsQuotesTest, FailuresAndPartialAnswers) {
    Collector<std::vector<RealtimeQuote>> blank;
    client.FetchUsQuotes({" ", ""}, blank.Callback());
    // A list with only blank entries fails with the empty-quotes message without contacting the
    // server.
    EXPECT_EQ(blank.One().error, "美股行情为空");
    EXPECT_EQ(api.RequestCount(), 0u);

    // The first batch fails, the second answers: its rows come with no error.
    std::atomic<int> calls{0};
    api.Handle("GET", "/api/v3/quote/us", [&](const RecordedRequest& r) {
        if (++calls == 1) return ScriptedReply(200, "<html>oops</html>", "text/html");
        return EchoQuotes(r);
    });
    // Forty "A" entries fill the first batch and "B" is alone in the second. The failed first
    // batch loses the A rows, yet the surviving B row is delivered with an empty error.
    std::vector<std::string> symbols(41, "A");
    symbols[40] = "B";
    Collector<std::vector<RealtimeQuote>> partial;
    client.FetchUsQuotes(symbols, partial.Callback());
    auto d = partial.One();
    EXPECT_EQ(d.error, "");
    ASSERT_EQ(d.value.size(), 1u);
    EXPECT_EQ(d.value[0].code, "B");

    // Nothing usable anywhere: the first error met.
    calls = 0;
    api.Handle("GET", "/api/v3/quote/us", [&](const RecordedRequest&) {
        // The first batch answers with no items and the second with HTML; the only error reported
        // is the second batch's "Invalid response".
        if (++calls == 1) return ScriptedReply(200, R"({"code":0,"data":{}})");
        return ScriptedReply(200, "<html>", "text/html");
    });
    Collector<std::vector<RealtimeQuote>> failed;
    client.FetchUsQuotes(symbols, failed.Callback());
    EXPECT_EQ(failed.One().error, "Invalid response");

    api.Handle("GET", "/api/v3/quote/us",
               [](const RecordedRequest&) { return ScriptedReply(200, R"({"data":{"items":[{"symbol":5}]}})"); });
    Collector<std::vector<RealtimeQuote>> noRows;
    client.FetchUsQuotes({"AAPL"}, noRows.Callback());
    EXPECT_EQ(noRows.One().error, "美股行情为空");
}

// Four requests ending with 11 symbols mean 3 × 40 + 11 = 131 built-in symbols are sent; LLY
// appears twice among them, which leaves 130 rows.
TEST_F(UsQuotesTest, StockListFromTheBuiltInSymbols) {
    api.Handle("GET", "/api/v3/quote/us", EchoQuotes);
    Collector<std::vector<StockItem>> c;
    client.FetchUsStockList(c.Callback());
    auto d = c.One();
    EXPECT_EQ(d.error, "");
    ASSERT_EQ(d.value.size(), 130u);  // LLY once
    EXPECT_EQ(d.value[0].code, "AAPL");
    EXPECT_EQ(d.value[0].name, "N-usAAPL");
    EXPECT_EQ(d.value[0].market, "us");
    EXPECT_EQ(d.value[8].code, "BRK.B");
    EXPECT_EQ(std::count_if(d.value.begin(), d.value.end(), [](const StockItem& s) { return s.code == "LLY"; }), 1);
    auto requests = api.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(SentSymbols(requests[0]).size(), 40u);
    EXPECT_EQ(SentSymbols(requests[3]).size(), 11u);
    EXPECT_EQ(SentSymbols(requests[0])[8], "usBRK.B");  // sent as stored
}

TEST_F(UsQuotesTest, StockListFallbackRequest) {
    api.Handle("GET", "/api/v3/quote/us", [](const RecordedRequest& r) {
        // Every batch request carries a query and gets an empty item list, so the client makes a
        // fifth request with no query. Its reply, a bare "data" array of objects with "code",
        // supplies the 20 stocks.
        if (!r.query.empty()) return ScriptedReply(200, R"({"code":0,"data":{"items":[]}})");
        std::string items;
        for (int i = 0; i < 20; ++i) items += std::string(i ? "," : "") + R"({"code":"usX)" + std::to_string(i) + R"("})";
        return ScriptedReply(200, R"({"data":[)" + items + "]}");
    });
    Collector<std::vector<StockItem>> c;
    client.FetchUsStockList(c.Callback());
    auto d = c.One();
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.value.size(), 20u);
    auto requests = api.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[4].target, "/api/v3/quote/us");

    api.ClearRequests();
    api.Handle("GET", "/api/v3/quote/us", [](const RecordedRequest& r) {
        // The batches get 502 and the query-less request gets "[]". The reported error is the
        // server-unavailable message from the batches, not the list-empty one.
        return r.query.empty() ? ScriptedReply(200, "[]") : ScriptedReply(502, "<html>");
    });
    Collector<std::vector<StockItem>> failed;
    client.FetchUsStockList(failed.Callback());
    EXPECT_EQ(failed.One().error, "服务器暂不可用");
    EXPECT_EQ(api.RequestCount(), 5u);  // one attempt per batch, then the fallback

    // An empty object from every request, fallback included, ends in the empty-list message.
    api.Handle("GET", "/api/v3/quote/us", [](const RecordedRequest&) { return ScriptedReply(200, "{}"); });
    Collector<std::vector<StockItem>> empty;
    client.FetchUsStockList(empty.Callback());
    EXPECT_EQ(empty.One().error, "美股列表为空");
}

}  // namespace
