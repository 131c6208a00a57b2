// Reply parsers of the service's quote objects: realtime quote, detail rows, order book, key metrics,
// US quote rows and the public batch reply.
#include <gtest/gtest.h>

#include "api/quotes/quote_parsers.h"
#include "quote_test_support.h"

using quotetest::AsPairs;
using quotetest::Reply;
using quotetest::Rows;
using quotetest::RowsResult;
using quotetest::TransportFailure;

namespace {

// Tests that pin how each quote reply parser turns an ApiResponse into a record or into
// label/value rows, and which error text reaches its callback. A reply is built with Reply or
// TransportFailure and run through a parser, and its callback is captured in QuoteResult through
// RunRealtime or in RowsResult. FormatQuoteFieldRows and FormatQuoteDetailRows are also called
// directly on the parsed JSON. The failure tables expect either a default record or no rows,
// together with a message, so a caller gets data or an error from one callback. The last tests
// cover merging the US stock list and building the US quote path.
struct QuoteResult {
    int calls = 0;
    QuoteData quote;
    std::string error;
};

// Runs ParseRealtimeQuote and keeps what its callback received. The check on calls makes every
// test also prove that the parser answers exactly once, on success and on failure alike; a second
// call would silently overwrite the kept quote and error.
QuoteResult RunRealtime(const ApiResponse& response) {
    QuoteResult result;
    ParseRealtimeQuote(response, [&](const QuoteData& q, const std::string& e) {
        ++result.calls;
        result.quote = q;
        result.error = e;
    });
    EXPECT_EQ(result.calls, 1);
    return result;
}

// Four reply shapes give the same record: the first element of a data array, a root array, a data
// object, and the root object itself. Numbers may be JSON numbers or numeric texts ("1.25" gives
// 1.25), and absent fields stay 0. Status becomes 1 once a quote object is found.
TEST(ParseRealtimeQuote, ReadsTheQuoteObjectWhereverTheReplyPutsIt) {
    auto r = RunRealtime(Reply(R"({"code":0,"data":[{"p":10.5,"pc":"1.25","t":"15:00:00"}]})"));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.quote.status, 1);
    EXPECT_DOUBLE_EQ(r.quote.p, 10.5);
    EXPECT_DOUBLE_EQ(r.quote.pc, 1.25);
    EXPECT_EQ(r.quote.t, "15:00:00");
    EXPECT_EQ(r.quote.ud, 0);
    EXPECT_EQ(r.quote.cje, 0);

    auto root = RunRealtime(Reply(R"([{"p":3000.5,"ud":1,"o":2,"h":3,"l":4,"yc":5,"v":6,"cje":7,"t":9}])"));
    EXPECT_EQ(root.error, "");
    EXPECT_DOUBLE_EQ(root.quote.p, 3000.5);
    EXPECT_DOUBLE_EQ(root.quote.cje, 7);
    EXPECT_EQ(root.quote.t, "");  // a number is no time text

    // Here p is the text "abc" but h is 12. One readable quote number is enough for status 1 and p
    // simply stays 0. The failure table below has a case where h is null as well, and there the
    // parser reports empty quote.
    auto object = RunRealtime(Reply(R"({"data":{"p":"abc","h":12}})"));
    EXPECT_EQ(object.error, "");
    EXPECT_EQ(object.quote.status, 1);
    EXPECT_EQ(object.quote.p, 0);
    EXPECT_DOUBLE_EQ(object.quote.h, 12);

    // The root object itself, when it carries the quote.
    auto bare = RunRealtime(Reply(R"({"p":"7.5","t":"10:00:00"})"));
    EXPECT_EQ(bare.error, "");
    EXPECT_DOUBLE_EQ(bare.quote.p, 7.5);
}

// Every failure gives status 0 and p 0, and the message depends on where the reply breaks. An
// empty or non-object root gives empty quote. A body that is not JSON gives the format message,
// and a 502 with an HTML body gives the unavailable message. A transport error is passed through.
// A failed code with msg gives that msg even when data holds a quote, and a code written as the
// text "500" also counts as failed. An HTTP 500 or 404 with a JSON body but no msg gives empty
// quote, even when the body has p.
TEST(ParseRealtimeQuote, FailuresGiveADefaultRecord) {
    struct Case {
        ApiResponse response;
        const char* error;
    };
    const Case cases[] = {
        {Reply("[]"), "empty quote"},
        {Reply("[1,2]"), "empty quote"},
        {Reply("\"text\""), "empty quote"},
        {Reply("<html>oops</html>"), "服务器返回数据格式异常"},
        {Reply(502, "<html>bad gateway</html>"), "服务器暂不可用"},
        {TransportFailure("连接服务器失败"), "连接服务器失败"},
        // A reply that says it failed is no quote, whatever else it carries.
        {Reply(R"({"code":404,"msg":"股票不存在","data":{"p":1}})"), "股票不存在"},
        {Reply(R"({"code":1})"), "empty quote"},
        // No quote number in the object that was found: no quote of zeros.
        {Reply(R"({"code":0,"data":[]})"), "empty quote"},
        {Reply(R"({"code":0,"msg":"ok","data":{"p":"abc","h":null}})"), "empty quote"},
        {Reply(R"({"code":"500","msg":"内部错误"})"), "内部错误"},
        {Reply(500, R"({"detail":"internal"})"), "empty quote"},
        {Reply(404, R"({"p":1})"), "empty quote"},
    };
    // The raw body is streamed into each expectation so that a failing case can be told apart in
    // the test output.
    for (const auto& c : cases) {
        auto r = RunRealtime(c.response);
        EXPECT_EQ(r.error, c.error) << c.response.raw;
        EXPECT_EQ(r.quote.status, 0) << c.response.raw;
        EXPECT_EQ(r.quote.p, 0);
    }
}

// An index reply with only p and t still yields all fourteen rows in a fixed order. Name and code
// come from the StockItem, and 3000.5 is written with two decimals. Each missing number becomes
// "-", and percentage rows keep their "%" after the dash, so the set of rows does not depend on
// which keys the reply carries.
TEST(FormatQuoteFieldRows, IndexReplyWithFewMembers) {
    StockItem item;
    item.name = "上证指数";
    item.code = "sh000001";
    RowsResult result;
    ParseQuoteFieldRows(Reply(R"({"code":0,"data":{"p":3000.5,"t":"2024-05-06 15:00:00"}})"), item, result.Callback());
    EXPECT_EQ(result.error, "");
    Rows expected = {
        {"名称", "上证指数"}, {"代码", "sh000001"}, {"最新价", "3000.50"}, {"涨跌额", "-"},
        {"涨跌幅", "-%"},     {"开盘价", "-"},      {"最高价", "-"},       {"最低价", "-"},
        {"前收盘价", "-"},    {"成交总额", "-"},    {"成交总量", "-"},     {"原始成交总量", "-"},
        {"振幅", "-%"},       {"更新时间", "2024-05-06 15:00:00"},
    };
    EXPECT_EQ(AsPairs(result.rows), expected);
}

// Called on the JSON object alone, the formatter adds no name or code rows: twelve fixed rows
// remain, and the four optional keys pe, tr, pb_ratio and tv add rows 12 to 15. Worked numbers: ud
// -0.005 gives "-0.01", pc 1.234 gives "1.23%", cje 1e8 gives "100000000.00", and the numeric t
// 1715000000 comes out in short form as "1.715e+09". A present optional key adds its row even when
// its value is a text, so pe "12" shows as "-".
TEST(FormatQuoteFieldRows, OptionalRowsAndNumberTexts) {
    auto reply = Reply(R"({"p":1,"ud":-0.005,"pc":1.234,"o":1,"h":1,"l":1,"yc":1,"cje":1e8,"v":10,"pv":11,"zf":2,
                          "t":1715000000,"pe":"12","tr":0.5,"pb_ratio":1.1,"tv":99})");
    Rows rows = AsPairs(FormatQuoteFieldRows(*reply.json));
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows[1].second, "-0.01");
    EXPECT_EQ(rows[2].second, "1.23%");
    EXPECT_EQ(rows[7].second, "100000000.00");
    EXPECT_EQ(rows[11].second, "1.715e+09");
    EXPECT_EQ(rows[12], (std::pair<std::string, std::string>{"市盈率", "-"}));
    EXPECT_EQ(rows[13], (std::pair<std::string, std::string>{"换手率", "0.50%"}));
    EXPECT_EQ(rows[14], (std::pair<std::string, std::string>{"市净率", "1.10"}));
    EXPECT_EQ(rows[15], (std::pair<std::string, std::string>{"成交量", "99.00"}));
}

// When there is no quote object, the callback fires once with no rows. The error is the reply's
// msg when it has one, as with "无数据" under code 1, and "Invalid response" otherwise.
TEST(ParseQuoteFieldRows, NoQuoteObjectGivesTheMessage) {
    StockItem item;
    item.code = "000001";
    RowsResult noMessage;
    ParseQuoteFieldRows(Reply(R"({"code":0,"data":[]})"), item, noMessage.Callback());
    EXPECT_EQ(noMessage.calls, 1);
    EXPECT_EQ(noMessage.error, "Invalid response");
    EXPECT_TRUE(noMessage.rows.empty());

    RowsResult message;
    ParseQuoteFieldRows(Reply(R"({"code":1,"msg":"无数据","data":[]})"), item, message.Callback());
    EXPECT_EQ(message.error, "无数据");
}

// The name row is added only for a non-empty name. Both rows are inserted in front of the existing
// rows, name first, then code.
TEST(AddNameCodeRows, NameFirstThenCode) {
    std::vector<QuoteDetailRow> rows = {{"x", "1"}};
    StockItem item;
    item.code = "600000";
    AddNameCodeRows(rows, item);
    EXPECT_EQ(AsPairs(rows), (Rows{{"代码", "600000"}, {"x", "1"}}));
    item.name = "浦发银行";
    rows = {{"x", "1"}};
    AddNameCodeRows(rows, item);
    EXPECT_EQ(AsPairs(rows), (Rows{{"名称", "浦发银行"}, {"代码", "600000"}, {"x", "1"}}));
}

// From a QuoteData, prices get three decimals (1.2345 gives "1.234") and unset prices show as
// "0.000". The volume v 12345.6 rounds to the whole "12346", and the amount cje keeps two
// decimals, placed after the volume, which is the reverse of the field rows. A non-empty error is
// passed on with no rows. An empty error together with a status-0 quote becomes "Invalid
// response".
TEST(FormatQuoteDataRows, FixedDecimalsAndPassedErrors) {
    QuoteData quote;
    quote.p = 1.2345;
    quote.ud = 0.1;
    quote.pc = 1.5;
    quote.v = 12345.6;
    quote.cje = 1234.5;
    quote.status = 1;
    StockItem item;
    item.name = "某基金";
    item.code = "510300";
    RowsResult rows;
    FormatQuoteDataRows(quote, "", item, rows.Callback());
    EXPECT_EQ(rows.error, "");
    Rows expected = {
        {"名称", "某基金"},  {"代码", "510300"}, {"最新价", "1.234"},   {"涨跌额", "0.100"},    {"涨跌幅", "1.500%"},
        {"开盘价", "0.000"}, {"最高价", "0.000"}, {"最低价", "0.000"}, {"前收盘价", "0.000"}, {"成交总量", "12346"},
        {"成交总额", "1234.50"},
    };
    EXPECT_EQ(AsPairs(rows.rows), expected);

    RowsResult error;
    FormatQuoteDataRows(QuoteData{}, "empty quote", item, error.Callback());
    EXPECT_EQ(error.error, "empty quote");
    EXPECT_TRUE(error.rows.empty());

    RowsResult invalid;
    FormatQuoteDataRows(QuoteData{}, "", item, invalid.Callback());
    EXPECT_EQ(invalid.error, "Invalid response");
}

// Labels and values are trimmed first. A row is then dropped when its label is empty or its value
// is blank, "null", "None" or "N/A". The "-" placeholder is kept, so a missing number still shows
// as a row.
TEST(DeliverQuoteRows, DropsJunkButKeepsThePlaceholder) {
    RowsResult result;
    DeliverQuoteRows({{" a ", " 1 "}, {"b", "null"}, {"c", "None"}, {"d", "N/A"}, {"e", "  "}, {"f", "-"}, {"", "x"}},
                     result.Callback());
    EXPECT_EQ(AsPairs(result.rows), (Rows{{"a", "1"}, {"f", "-"}}));
}

// Relayed keys map to rows in a fixed order, and numbers are written in short form rather than
// with fixed decimals, so 189 stays "189". The JSON integer 123456789 keeps every digit, while
// 123456789.0 is a double and comes out as "1.23457e+08". Levels are numbered over object elements
// only: the empty object still uses 买2 but gives no row, while the text "x" is skipped without
// using a number, so the last bid is 买5. The blank ask volume is dropped, and a trade without time
// leaves out its time part.
TEST(FormatQuoteDetailRows, WritesOutTheRelayedObject) {
    auto reply = Reply(R"({"name":"Apple","code":"AAPL","last_price":190.5,"change_amount":"1.2","change_percent":1.5,
        "open_price":189,"high_price":191,"low_price":188,"prev_close":189.3,"amplitude":"-","volume":123456789,
        "amount":123456789.0,"session_phase":"盘后","session_inferred":false,"updated_at":"2024-05-06 16:00:00",
        "total_market_cap":"2.9万亿",
        "bid_levels":[{"price":190.4,"volume":100},{},{"price":190.2},{"volume":5},"x",{"price":190.0,"volume":1}],
        "ask_levels":[{"price":190.6,"volume":" "}],
        "recent_trades":[{"time":"09:30:01","price":12.5,"volume":300,"side":"B"},{"price":12.5,"volume":300,"side":"B"}]})");
    Rows rows = AsPairs(FormatQuoteDetailRows(*reply.json));
    Rows expected = {
        {"名称", "Apple"},
        {"代码", "AAPL"},
        {"最新价", "190.5"},
        {"涨跌额", "1.2"},
        {"涨跌幅", "1.5%"},
        {"开盘价", "189"},
        {"最高价", "191"},
        {"最低价", "188"},
        {"昨收价", "189.3"},
        {"振幅", "-%"},
        {"成交量", "123456789"},
        {"成交额", "1.23457e+08"},
        {"交易阶段", "盘后"},
        {"交易阶段推断", "false"},
        {"更新时间", "2024-05-06 16:00:00"},
        {"总市值", "2.9万亿"},
        {"买1", "190.4 / 量:100"},
        {"买3", "190.2"},
        {"买4", "/ 量:5"},
        {"买5", "190 / 量:1"},
        {"卖1", "190.6"},
        {"成交1", "09:30:01 / 价:12.5 / 量:300 / 方向:B"},
        {"成交2", "价:12.5 / 量:300 / 方向:B"},
    };
    EXPECT_EQ(rows, expected);
}

// Trades are numbered over object elements and capped at ten, so twelve price objects plus a bare
// 7 give 成交1 to 成交10, priced 1 to 10. The text "true" for session_inferred and a null
// change_percent add no rows, which is why only the ten trade rows remain.
TEST(FormatQuoteDetailRows, AtMostTenTradesAndNothingFromAnEmptyObject) {
    std::string trades;
    for (int i = 1; i <= 12; ++i) {
        if (i == 3) trades += "7,";  // not an object: skipped, not counted
        trades += R"({"price":)" + std::to_string(i) + "},";
    }
    trades.pop_back();
    auto reply = Reply(R"({"recent_trades":[)" + trades + R"(],"session_inferred":"true","change_percent":null})");
    Rows rows = AsPairs(FormatQuoteDetailRows(*reply.json));
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front(), (std::pair<std::string, std::string>{"成交1", "价:1"}));
    EXPECT_EQ(rows.back(), (std::pair<std::string, std::string>{"成交10", "价:10"}));

    auto empty = Reply("{}");
    EXPECT_TRUE(FormatQuoteDetailRows(*empty.json).empty());
}

// The envelope is checked first. A failed code gives its msg, or "Request failed" when there is
// none, and a transport error passes through. A data array gives "Invalid response", and a data
// object without any known key gives "empty quote". The last case keeps name and last_price as two
// rows and drops prev_close, because its text "null" is junk.
TEST(ParseQuoteDetailRows, FailedEnvelopeNoObjectAndNoRows) {
    struct Case {
        ApiResponse response;
        const char* error;
        size_t rows;
    };
    const Case cases[] = {
        {Reply(R"({"code":500,"msg":"上游超时"})"), "上游超时", 0},
        {Reply(R"({"code":3})"), "Request failed", 0},
        {TransportFailure("连接服务器失败"), "连接服务器失败", 0},
        {Reply(R"({"code":0,"data":[]})"), "Invalid response", 0},
        {Reply(R"({"code":0,"data":{"foo":1}})"), "empty quote", 0},
        {Reply(R"({"code":0,"data":{"name":"欧元美元","last_price":1.08,"prev_close":"null"}})"), "", 2},
    };
    for (const auto& c : cases) {
        RowsResult result;
        ParseQuoteDetailRows(c.response, result.Callback());
        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.error, c.error) << c.response.raw;
        EXPECT_EQ(result.rows.size(), c.rows) << c.response.raw;
    }
}

// The summary rows come first: 委买价, 委买量 and 委卖价 from the first element of pb, vb and ps where
// present. Then come level rows, bid before ask, level by level. A level row reads
// "price,量:volume" and leaves out either part when its array has no element at that index, so an
// empty vs adds nothing.
TEST(ParseFiveLevelQuote, RowsInLevelOrder) {
    RowsResult result;
    ParseFiveLevelQuote(Reply(R"({"pb":[10.5,10.49],"vb":[300,120],"ps":["10.51"],"vs":[]})"), result.Callback());
    EXPECT_EQ(result.error, "");
    Rows expected = {{"委买价", "10.5"}, {"委买量", "300"},          {"委卖价", "10.51"},
                     {"买1", "10.5,量:300"}, {"卖1", "10.51"}, {"买2", "10.49,量:120"}};
    EXPECT_EQ(AsPairs(result.rows), expected);
}

// Numbers are written in short form, so 1e-7 gives "1e-07", and a volume alone gives "量:500".
// Levels stop at five, so seven bid prices end at 买5. In ps, " 9 " is trimmed to "9", while null
// and true give no rows. That makes eight rows: two summary rows, then 买1, 卖1, and 买2 to 买5.
TEST(ParseFiveLevelQuote, ElementTextsAndEdges) {
    RowsResult tiny;
    ParseFiveLevelQuote(Reply(R"({"pb":[1e-7]})"), tiny.Callback());
    EXPECT_EQ(AsPairs(tiny.rows), (Rows{{"委买价", "1e-07"}, {"买1", "1e-07"}}));

    RowsResult lone;
    ParseFiveLevelQuote(Reply(R"({"vb":[500]})"), lone.Callback());
    EXPECT_EQ(AsPairs(lone.rows), (Rows{{"委买量", "500"}, {"买1", "量:500"}}));

    RowsResult longArrays;
    ParseFiveLevelQuote(Reply(R"({"pb":[1,2,3,4,5,6,7],"ps":[" 9 ",null,true]})"), longArrays.Callback());
    Rows rows = AsPairs(longArrays.rows);
    EXPECT_EQ(rows.back(), (std::pair<std::string, std::string>{"买5", "5"}));
    EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"买1", "1"}));
    EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"卖1", "9"}));
    EXPECT_EQ(rows.size(), 2u + 6u);

    // Empty arrays are no failure: the callback fires once with no rows and an empty error, unlike
    // the failures below.
    RowsResult emptyArrays;
    ParseFiveLevelQuote(Reply(R"({"pb":[],"vb":[],"ps":[],"vs":[]})"), emptyArrays.Callback());
    EXPECT_EQ(emptyArrays.calls, 1);
    EXPECT_EQ(emptyArrays.error, "");
    EXPECT_TRUE(emptyArrays.rows.empty());

    struct Case {
        ApiResponse response;
        const char* error;
    };
    // The order book is read only from the root object. The same arrays under data or inside a
    // root array give "empty quote", and so does pb given as a text. A body that is not JSON gives
    // the format message.
    const Case failures[] = {
        {Reply(R"({"data":{"pb":[1]}})"), "empty quote"},
        {Reply(R"([{"pb":[1]}])"), "empty quote"},
        {Reply(R"({"pb":"1"})"), "empty quote"},
        {Reply("garbage"), "服务器返回数据格式异常"},
        {TransportFailure("发送请求失败或服务器无响应"), "发送请求失败或服务器无响应"},
    };
    for (const auto& c : failures) {
        RowsResult r;
        ParseFiveLevelQuote(c.response, r.Callback());
        EXPECT_EQ(r.error, c.error) << c.response.raw;
        EXPECT_TRUE(r.rows.empty());
    }
}

// One body feeds both the RealtimeKeyMetrics record and the rows. Percent fields are kept as texts
// with two decimals and "%", so zdf60 12.3456 gives "12.35%"; a missing zdfnc is "-", and the
// numeric t becomes "1.715e+09". In the rows, large amounts are scaled: cje 123456789 gives
// "1.23亿", lt 99999999.999, just under 1e8, gives "1.00亿", and sz 56789 gives "5.68万".
TEST(KeyMetrics, RecordAndRows) {
    const std::string body = R"({"code":0,"data":[{"p":12,"ud":0.5,"pc":4.35,"o":11.5,"h":12.1,"l":11.4,"yc":11.5,
        "v":123456,"cje":123456789,"zf":6.09,"zs":0.2,"fm":-0.1,"hs":1.23,"lb":1.5,"lt":99999999.999,"sz":56789,
        "pe":"15","sjl":1.1,"zdf60":12.3456,"t":1715000000}]})";
    RealtimeKeyMetrics metrics;
    std::string error = "unset";
    ParseRealtimeKeyMetrics(Reply(body), [&](const RealtimeKeyMetrics& m, const std::string& e) {
        metrics = m;
        error = e;
    });
    EXPECT_EQ(error, "");
    EXPECT_TRUE(metrics.ok);
    EXPECT_EQ(metrics.fm, "-0.10%");
    EXPECT_EQ(metrics.zs, "0.20%");
    EXPECT_EQ(metrics.zdf60, "12.35%");
    EXPECT_EQ(metrics.zdfnc, "-");
    EXPECT_EQ(metrics.t, "1.715e+09");

    // With an empty name, the rows open with the code row only.
    StockItem item;
    item.code = "600000";
    RowsResult rows;
    ParseKeyMetricRows(Reply(body), item, rows.Callback());
    Rows expected = {
        {"代码", "600000"},    {"当前价格", "12.00"},     {"涨跌额", "0.50"},       {"涨跌幅", "4.35%"},
        {"开盘价", "11.50"},   {"最高价", "12.10"},       {"最低价", "11.40"},      {"昨日收盘价", "11.50"},
        {"成交量(手)", "123456.00"}, {"成交额", "1.23亿"}, {"振幅", "6.09%"},       {"涨速", "0.20%"},
        {"五分钟涨跌幅", "-0.10%"}, {"换手", "1.23%"},    {"量比", "1.50%"},        {"流通市值", "1.00亿"},
        {"总市值", "5.68万"},  {"市盈率", "-"},           {"市净率", "1.10"},       {"60日涨跌幅", "12.35%"},
        {"年初至今涨跌幅", "-"}, {"更新时间", "1.715e+09"},
    };
    EXPECT_EQ(AsPairs(rows.rows), expected);

    // A text t is kept exactly as given. An empty StockItem adds neither name nor code row, so the
    // price row comes first.
    RowsResult textTime;
    ParseKeyMetricRows(Reply(R"({"p":12,"t":"2024-05-06 15:00:00"})"), StockItem{}, textTime.Callback());
    EXPECT_EQ(textTime.rows.back().value, "2024-05-06 15:00:00");
    EXPECT_EQ(textTime.rows.front().label, "当前价格");
}

// Without a quote object, the metrics callback gets a record whose ok is false, replacing the true
// set before the call, together with "Invalid response". The rows parser instead reports the
// reply's msg for a failed code.
TEST(KeyMetrics, NoQuoteObject) {
    RealtimeKeyMetrics metrics;
    metrics.ok = true;
    std::string error;
    ParseRealtimeKeyMetrics(Reply(R"({"code":0})"), [&](const RealtimeKeyMetrics& m, const std::string& e) {
        metrics = m;
        error = e;
    });
    EXPECT_FALSE(metrics.ok);
    EXPECT_EQ(error, "Invalid response");

    RowsResult rows;
    ParseKeyMetricRows(Reply(R"({"code":7,"msg":"停牌"})"), StockItem{}, rows.Callback());
    EXPECT_EQ(rows.error, "停牌");
    EXPECT_TRUE(rows.rows.empty());
}

// Rows come from the first element of data.items. The code row shows the display code passed in
// ("AAPL"), not the item's usAAPL. Prices keep two decimals, so -0.004 gives "-0.00" and the text
// "189" gives "189.00". Volume 1234567.6 rounds to the whole "1234568", and the amount 1.5e9 is
// written out in full.
TEST(ParseUsQuoteRows, RowsOfTheFirstItem) {
    StockItem item;
    item.name = "苹果";
    item.code = "usAAPL";
    RowsResult rows;
    ParseUsQuoteRows(Reply(R"({"code":0,"data":{"items":[{"symbol":"usAAPL","latest":190.123,"change":-0.004,
        "change_pct":-0.004,"open":"189","high":191,"low":188,"prev_close":190.2,"volume":1234567.6,"amount":1.5e9,
        "trade_time":"2024-05-06 16:00:00"}]}})"),
                     item, "AAPL", rows.Callback());
    Rows expected = {
        {"名称", "苹果"},       {"代码", "AAPL"},       {"当前价格", "190.12"}, {"涨跌额", "-0.00"},
        {"涨跌幅", "-0.00%"},   {"开盘价", "189.00"},   {"最高价", "191.00"},   {"最低价", "188.00"},
        {"昨日收盘价", "190.20"}, {"成交量", "1234568"}, {"成交额", "1500000000.00"},
        {"更新时间", "2024-05-06 16:00:00"},
    };
    EXPECT_EQ(AsPairs(rows.rows), expected);

    // Here data is a bare array. The name "N/A" yields no name row, and missing numbers are
    // written as zeros rather than dropped. The numeric trade_time gives no time row, which leaves
    // ten rows: code, price and eight zero rows.
    RowsResult textOnly;
    StockItem junkName;
    junkName.name = "N/A";
    ParseUsQuoteRows(Reply(R"({"data":[{"latest":"12.5","trade_time":5}]})"), junkName, "BRK.B", textOnly.Callback());
    Rows onlyPrice = AsPairs(textOnly.rows);
    ASSERT_EQ(onlyPrice.size(), 10u);
    EXPECT_EQ(onlyPrice[0], (std::pair<std::string, std::string>{"代码", "BRK.B"}));
    EXPECT_EQ(onlyPrice[1], (std::pair<std::string, std::string>{"当前价格", "12.50"}));
    EXPECT_EQ(onlyPrice[2].second, "0.00");
}

// An empty items list, an empty data object, or a data array whose first element is not an object
// all give "empty quote" with no rows. The later object in the array is not searched for.
TEST(ParseUsQuoteRows, EmptyAndBrokenReplies) {
    struct Case {
        ApiResponse response;
        const char* error;
    };
    const Case cases[] = {
        {Reply(R"({"data":{"items":[]}})"), "empty quote"},
        {Reply(R"({"data":["AAPL",{"latest":1}]})"), "empty quote"},
        {Reply(R"({"data":{}})"), "empty quote"},
        {Reply("<html></html>"), "服务器返回数据格式异常"},
        {TransportFailure("连接服务器失败"), "连接服务器失败"},
    };
    for (const auto& c : cases) {
        RowsResult r;
        ParseUsQuoteRows(c.response, StockItem{}, "AAPL", r.Callback());
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.error, c.error) << c.response.raw;
        EXPECT_TRUE(r.rows.empty());
    }
}

// A batch reply must be a root array. Each object element with a text code becomes one quote, so
// the numeric dm 600001 does not count but code "000001" does. The {"p":1} without a code and the
// bare 5 are skipped, which leaves three quotes. Here p accepts only JSON numbers.
TEST(ParseBatchQuotes, RootArrayOfShortKeyQuotes) {
    std::vector<RealtimeQuote> quotes;
    std::string error = "unset";
    auto callback = [&](const std::vector<RealtimeQuote>& q, const std::string& e) {
        quotes = q;
        error = e;
    };
    ParseBatchQuotes(Reply(R"([{"dm":"600000","p":10.5,"ud":0.1,"pc":0.96,"t":"15:00:00"},
                               {"dm":600001,"code":"000001","p":"10.5"},{"p":1},5,{"code":"300750","pc":-1}])"),
                     callback);
    EXPECT_EQ(error, "");
    ASSERT_EQ(quotes.size(), 3u);
    EXPECT_EQ(quotes[0].code, "600000");
    EXPECT_DOUBLE_EQ(quotes[0].p, 10.5);
    EXPECT_DOUBLE_EQ(quotes[0].pc, 0.96);
    EXPECT_EQ(quotes[0].t, "15:00:00");
    EXPECT_EQ(quotes[1].code, "000001");
    EXPECT_EQ(quotes[1].p, 0);  // a numeric text is not taken here
    EXPECT_EQ(quotes[2].code, "300750");
    EXPECT_DOUBLE_EQ(quotes[2].pc, -1);

    // An object root is no batch reply, even when it carries a msg: the callback gets an empty
    // list and "Invalid response". An empty root array succeeds with no quotes.
    ParseBatchQuotes(Reply(R"({"code":401,"msg":"未登录"})"), callback);
    EXPECT_EQ(error, "Invalid response");
    EXPECT_TRUE(quotes.empty());
    ParseBatchQuotes(TransportFailure("连接服务器失败"), callback);
    EXPECT_EQ(error, "连接服务器失败");
    ParseBatchQuotes(Reply("[]"), callback);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(quotes.empty());
}

// Each call appends to the same list and skips codes already in it. Symbols are normalised: a
// leading us or a trailing .US is removed and lower case is raised, so usAAPL repeats AAPL and the
// later usBRK.B repeats BRK.B. A non-text symbol falls back to code. Items are read from
// data.items or from a data array, never from data.list, and an empty symbol with an empty code
// gives no row.
TEST(ParseUsStockList, NormalisedSymbolsOnceEach) {
    std::vector<StockItem> rows;
    auto first = Reply(R"({"data":{"items":[{"symbol":"usBRK.B","name":"伯克希尔"},{"symbol":"AAPL.US","name":"苹果"},
                           {"symbol":5,"code":"msft"},{"symbol":"","code":""},{"code":"usAAPL","name":"again"}]}})");
    ParseUsStockList(*first.json, rows);
    auto second = Reply(R"({"data":[{"symbol":"usBRK.B","name":"dup"},{"symbol":"LLY"}]})");
    ParseUsStockList(*second.json, rows);
    auto noItems = Reply(R"({"data":{"list":[{"symbol":"X"}]}})");
    ParseUsStockList(*noItems.json, rows);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "伯克希尔");
    EXPECT_EQ(rows[0].code, "BRK.B");
    EXPECT_EQ(rows[0].market, "us");
    EXPECT_EQ(rows[1].code, "AAPL");
    EXPECT_EQ(rows[2].code, "MSFT");
    EXPECT_EQ(rows[2].name, "");
    EXPECT_EQ(rows[3].code, "LLY");
}

// Each symbol gets the us prefix, and the joining comma is percent-encoded as %2C while the dot in
// BRK.B stays. The built-in list holds 131 entries and keeps LLY at both index 11 and index 101.
TEST(UsQuotePath, SymbolsJoinedAndEncoded) {
    EXPECT_EQ(UsQuotePath({"AAPL", "MSFT"}), "/api/v3/quote/us?symbols=usAAPL%2CusMSFT");
    EXPECT_EQ(UsQuotePath({"BRK.B"}), "/api/v3/quote/us?symbols=usBRK.B");
    const auto& builtIn = BuiltInUsSymbols();
    ASSERT_EQ(builtIn.size(), 131u);
    EXPECT_EQ(builtIn[8], "BRK.B");
    EXPECT_EQ(builtIn[11], "LLY");
    EXPECT_EQ(builtIn[101], "LLY");
    EXPECT_EQ(builtIn.back(), "EOG");
}

}  // namespace
