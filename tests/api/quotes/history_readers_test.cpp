/*
 * Tests the reply readers that turn an ApiResponse into bar, indicator and tick-trade lists. Every
 * reader takes the response and a callback, and calls it exactly once with a list and an error
 * text, even on failure. The cases follow where the readers look for the row array, how they treat
 * members of the wrong JSON type, and which error text each kind of failure gives: the transport
 * message, a bad-format constant, the envelope's message, or "Invalid response" with or without a
 * body excerpt. Captured counts the callback calls and keeps the last value and error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/quotes/history_parsers.h"
#include "history_test_support.h"

using historytest::Captured;
using historytest::Fixture;
using historytest::Reply;
using historytest::TransportFailure;

namespace {

// Runs the recent or the full bar reader and checks that it called back exactly once before
// returning.
Captured<std::vector<TickEntry>> Bars(const ApiResponse& response, bool recent) {
    Captured<std::vector<TickEntry>> out;
    if (recent)
        ParseRecentHistory(response, out.Callback());
    else
        ParseKlineHistory(response, out.Callback());
    EXPECT_EQ(out.calls, 1);
    return out;
}

}  // namespace

// --- bar histories ---------------------------------------------------------------------------------

TEST(HistoryBarReply, RealisticReplyGivesEveryBarInOrder) {
    // The fixture holds three bars, and the first is checked member by member.
    auto out = Bars(Reply(Fixture("kline_history_600000_d.json")), false);
    EXPECT_EQ(out.error, "");
    ASSERT_EQ(out.value.size(), 3u);
    const TickEntry& first = out.value[0];
    EXPECT_EQ(first.t, "2024-01-02");
    EXPECT_DOUBLE_EQ(first.o, 6.56);
    EXPECT_DOUBLE_EQ(first.h, 6.60);
    EXPECT_DOUBLE_EQ(first.l, 6.52);
    EXPECT_DOUBLE_EQ(first.c, 6.55);
    EXPECT_DOUBLE_EQ(first.v, 235611);
    EXPECT_DOUBLE_EQ(first.a, 154316823.0);
    EXPECT_DOUBLE_EQ(first.pc, -0.3);
    EXPECT_EQ(first.sf, -1);  // the bar history never reads "sf", even when sent
    EXPECT_EQ(out.value[2].t, "2024-01-04");
}

TEST(HistoryBarReply, ArrayLocationsAndMemberTypes) {
    struct Case {
        const char* name;
        std::string body;
        size_t bars;
    };
    // The row array is found at the root, under "data", under "data.items", under "rows", or
    // inside "data" given as JSON text, which is parsed a second time. Non-object elements are
    // dropped, and an empty array is a success with no bars.
    const Case cases[] = {
        {"root array", R"([{"t":"a"},{"t":"b"}])", 2},
        {"data array", R"({"code":0,"data":[{"t":"a"}]})", 1},
        {"data.items", R"({"data":{"items":[{"t":"a"},{"t":"b"},{"t":"c"}]}})", 3},
        {"data as JSON text", R"({"data":"[{\"t\":\"a\"},{\"t\":\"b\"}]"})", 2},
        {"rows at the root", R"({"rows":[{"t":"a"}]})", 1},
        {"non-objects skipped", R"([{"t":"a"},3,{"t":"b"},"x",{"t":"c"},null])", 3},
        {"empty data", R"({"code":0,"data":[]})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = Bars(Reply(c.body), false);
        EXPECT_EQ(out.error, "");
        EXPECT_EQ(out.value.size(), c.bars);
    }

    // Members of the wrong JSON type stay at zero rather than being converted, whether they are
    // text, a bool or null. An empty object still yields an entry.
    auto typed = Bars(Reply(R"([{"c":"10.5","o":true,"h":11,"pc":null}, {}])"), false);
    ASSERT_EQ(typed.value.size(), 2u);
    EXPECT_EQ(typed.value[0].c, 0);  // a number given as text is not read
    EXPECT_EQ(typed.value[0].o, 0);
    EXPECT_EQ(typed.value[0].h, 11);
    EXPECT_EQ(typed.value[1].t, "");  // a bar without members is kept
    EXPECT_EQ(typed.value[1].sf, -1);
}

TEST(HistoryBarReply, SuspensionFlagOfRecentBars) {
    struct Case {
        const char* sf;
        int32_t flag;
    };
    // Numbers are truncated toward zero, so -2.7 gives -2 and 1.0 gives 1. A bool, quoted text,
    // null or 1e12 gives -1; 1e12 does not fit an int32.
    const Case cases[] = {{"1", 1}, {"1.0", 1}, {"-2.7", -2}, {"0", 0}, {"true", -1}, {"\"1\"", -1},
                          {"null", -1}, {"1e12", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sf);
        // The raw JSON text of each case is spliced in, so each case gives "sf" a different JSON
        // type.
        std::string body = std::string(R"([{"t":"09:31","sf":)") + c.sf + "}]";
        auto recent = Bars(Reply(body), true);
        ASSERT_EQ(recent.value.size(), 1u);
        EXPECT_EQ(recent.value[0].sf, c.flag);
        // The same body read as a full history leaves the flag at -1 in every case.
        auto history = Bars(Reply(body), false);
        ASSERT_EQ(history.value.size(), 1u);
        EXPECT_EQ(history.value[0].sf, -1);
    }
    auto missing = Bars(Reply(R"([{"t":"09:31"}])"), true);
    ASSERT_EQ(missing.value.size(), 1u);
    EXPECT_EQ(missing.value[0].sf, -1);
}

TEST(HistoryBarReply, FailuresCarryTheMessageOrAnExcerpt) {
    // The transport message is passed through unchanged, with an empty list.
    auto transport = Bars(TransportFailure("Couldn't connect to server"), false);
    EXPECT_TRUE(transport.value.empty());
    EXPECT_EQ(transport.error, "Couldn't connect to server");

    // A 200 reply whose body is not JSON gives kBadReplyFormat.
    auto html = Bars(Reply(200, "<html>oops</html>"), true);
    EXPECT_EQ(html.error, kBadReplyFormat);

    // An envelope with a non-zero code gives its "msg" as the error.
    auto envelope = Bars(Reply(R"({"code":500,"msg":"数据源异常","data":null})"), false);
    EXPECT_TRUE(envelope.value.empty());
    EXPECT_EQ(envelope.error, "数据源异常");

    // When no array is found, the error is "Invalid response: " followed by the body, with its
    // newline turned into a space.
    auto bare = Bars(Reply("{\"code\":0,\n\"data\":{\"x\":1}}"), false);
    EXPECT_EQ(bare.error, "Invalid response: {\"code\":0, \"data\":{\"x\":1}}");

    // A body of 300-odd characters is cut to its first 160 characters, followed by "...".
    std::string longBody = R"({"code":0,"note":")" + std::string(300, 'z') + R"("})";
    auto cut = Bars(Reply(longBody), true);
    ASSERT_EQ(cut.error.rfind("Invalid response: ", 0), 0u);
    EXPECT_EQ(cut.error, "Invalid response: " + longBody.substr(0, 160) + "...");

    // A JSON string at the root is no array either, so it also gets the excerpt.
    auto text = Bars(Reply("\"just text\""), false);
    EXPECT_EQ(text.error, "Invalid response: \"just text\"");
}

// --- indicator histories ---------------------------------------------------------------------------

TEST(IndicatorHistoryReply, MovingAveragesWithPresenceFlags) {
    // Each value of a moving-average row comes with a has_ flag that tells whether the member was
    // present.
    Captured<std::vector<HistoryMaEntry>> out;
    ParseMaHistory(Reply(Fixture("ma_history_600000.json")), out.Callback());
    ASSERT_EQ(out.calls, 1);
    EXPECT_EQ(out.error, "");
    ASSERT_EQ(out.value.size(), 2u);
    const HistoryMaEntry& row = out.value[0];
    EXPECT_EQ(row.t, "2024-03-29");
    EXPECT_DOUBLE_EQ(row.ma3, 7.11);
    EXPECT_TRUE(row.has_ma3);
    EXPECT_DOUBLE_EQ(row.ma250, 7.02);
    EXPECT_TRUE(row.has_ma250);
    // The second row has only ma5 (as text) and ma10.
    const HistoryMaEntry& sparse = out.value[1];
    // The moving-average reader accepts a number given as text, which the bar readers do not.
    EXPECT_DOUBLE_EQ(sparse.ma5, 10.5);
    EXPECT_TRUE(sparse.has_ma5);
    EXPECT_DOUBLE_EQ(sparse.ma10, 10.25);
    EXPECT_TRUE(sparse.has_ma10);
    for (bool flag : {sparse.has_ma3, sparse.has_ma15, sparse.has_ma20, sparse.has_ma30, sparse.has_ma60,
                      sparse.has_ma120, sparse.has_ma200, sparse.has_ma250}) {
        EXPECT_FALSE(flag);
    }
    // An absent member stays at 0 with its flag false.
    EXPECT_EQ(sparse.ma3, 0);
    EXPECT_EQ(sparse.ma250, 0);
}

TEST(IndicatorHistoryReply, MacdKdjAndBollMembers) {
    Captured<std::vector<HistoryMacdEntry>> macd;
    // The text "0.12" is read as a number, while "N/A" and null leave the value at 0 and the flag
    // false.
    ParseMacdHistory(Reply(R"({"data":[{"t":"2024-01-02","diff":-0.05,"dea":"0.12","macd":0.3,
        "ema12":"N/A","ema26":null}]})"),
                     macd.Callback());
    ASSERT_EQ(macd.value.size(), 1u);
    EXPECT_DOUBLE_EQ(macd.value[0].diff, -0.05);
    EXPECT_DOUBLE_EQ(macd.value[0].dea, 0.12);
    EXPECT_TRUE(macd.value[0].has_dea);
    EXPECT_TRUE(macd.value[0].has_macd);
    EXPECT_FALSE(macd.value[0].has_ema12);
    EXPECT_EQ(macd.value[0].ema12, 0);
    EXPECT_FALSE(macd.value[0].has_ema26);

    // "d" is D in a KDJ row and the lower band in a BOLL row.
    const std::string body = R"({"data":{"list":[{"t":"x","k":null,"d":20.5,"j":"7","u":12.0,"m":11.0}]}})";
    // Both readers find the rows under "data.list". A null member clears its flag, and the text
    // "7" is read as 7.
    Captured<std::vector<HistoryKdjEntry>> kdj;
    ParseKdjHistory(Reply(body), kdj.Callback());
    ASSERT_EQ(kdj.value.size(), 1u);
    EXPECT_FALSE(kdj.value[0].has_k);
    EXPECT_DOUBLE_EQ(kdj.value[0].d, 20.5);
    EXPECT_DOUBLE_EQ(kdj.value[0].j, 7);
    Captured<std::vector<HistoryBollEntry>> boll;
    // The BOLL reader reads the same "d" member as its own field and sets has_d.
    ParseBollHistory(Reply(body), boll.Callback());
    ASSERT_EQ(boll.value.size(), 1u);
    EXPECT_DOUBLE_EQ(boll.value[0].u, 12.0);
    EXPECT_DOUBLE_EQ(boll.value[0].m, 11.0);
    EXPECT_DOUBLE_EQ(boll.value[0].d, 20.5);
    EXPECT_TRUE(boll.value[0].has_d);
}

TEST(IndicatorHistoryReply, ArraysAndFailures) {
    Captured<std::vector<HistoryKdjEntry>> mixed;
    // The number 7 is dropped. The object without "k" is kept with has_k false.
    ParseKdjHistory(Reply(R"([{"t":"a","k":1},7,{"t":"b"}])"), mixed.Callback());
    ASSERT_EQ(mixed.value.size(), 2u);
    EXPECT_EQ(mixed.value[1].t, "b");
    EXPECT_FALSE(mixed.value[1].has_k);

    Captured<std::vector<HistoryBollEntry>> embedded;
    // "data" is JSON text holding a whole envelope, whose own "data" array is used.
    ParseBollHistory(Reply(R"({"data":"{\"data\":[{\"t\":\"a\",\"u\":1}]}"})"), embedded.Callback());
    ASSERT_EQ(embedded.value.size(), 1u);
    EXPECT_TRUE(embedded.value[0].has_u);

    Captured<std::vector<HistoryMaEntry>> empty;
    // An empty array still calls back once, with no error.
    ParseMaHistory(Reply(R"({"code":0,"data":[]})"), empty.Callback());
    EXPECT_EQ(empty.calls, 1);
    EXPECT_TRUE(empty.value.empty());
    EXPECT_EQ(empty.error, "");

    // Unlike the bar histories, no body excerpt.
    Captured<std::vector<HistoryMaEntry>> noArray;
    ParseMaHistory(Reply(R"({"code":0,"data":{"x":1}})"), noArray.Callback());
    EXPECT_EQ(noArray.error, "Invalid response");
    Captured<std::vector<HistoryMacdEntry>> message;
    // The envelope's message is the error here as well.
    ParseMacdHistory(Reply(R"({"code":404,"msg":"no such code"})"), message.Callback());
    EXPECT_EQ(message.error, "no such code");
    Captured<std::vector<HistoryMacdEntry>> transport;
    // A transport failure is delivered exactly once, with its message.
    ParseMacdHistory(TransportFailure("Timeout was reached"), transport.Callback());
    EXPECT_EQ(transport.calls, 1);
    EXPECT_EQ(transport.error, "Timeout was reached");
}

// --- tick trades -------------------------------------------------------------------------------------

TEST(TickTradeReply, TradesAndTheirSides) {
    // The fixture holds four trades. The last gives its side and price as text, so both keep their
    // defaults.
    Captured<std::vector<TradeEntry>> out;
    ParseTickTrades(Reply(Fixture("tick_trades_600000.json")), out.Callback());
    ASSERT_EQ(out.calls, 1);
    EXPECT_EQ(out.error, "");
    ASSERT_EQ(out.value.size(), 4u);
    EXPECT_EQ(out.value[0].t, "14:56:57");
    EXPECT_DOUBLE_EQ(out.value[0].p, 7.15);
    EXPECT_DOUBLE_EQ(out.value[0].v, 1200);
    EXPECT_EQ(out.value[0].ts, kTradeSideBuy);
    EXPECT_EQ(out.value[0].d, "2024-03-29");
    // A side given as a number with a fraction, 2.0, is still read.
    EXPECT_EQ(out.value[1].ts, kTradeSideSell);  // 2.0
    EXPECT_EQ(out.value[2].ts, kTradeSideNeutral);
    EXPECT_EQ(out.value[3].ts, kTradeSideAbsent);  // given as text
    EXPECT_EQ(out.value[3].p, 0);                  // a price given as text is not read

    Captured<std::vector<TradeEntry>> root;
    // The number 1 is dropped. A trade without "ts" gets kTradeSideAbsent.
    ParseTickTrades(Reply(R"([{"t":"09:30:00"},1,{"ts":1}])"), root.Callback());
    ASSERT_EQ(root.value.size(), 2u);
    EXPECT_EQ(root.value[0].ts, kTradeSideAbsent);
}

TEST(TickTradeReply, Failures) {
    struct Case {
        const char* name;
        ApiResponse response;
        std::string error;
    };
    // Unlike the other readers, a non-JSON body here, sent with status 502, gives
    // kServerUnavailable. "data.list" is not searched. The three envelope cases differ only in the
    // type of "data", and they expect different texts.
    const Case cases[] = {
        {"transport", TransportFailure("Could not resolve host: x"), "Could not resolve host: x"},
        {"not JSON", Reply(502, "Bad Gateway"), kServerUnavailable},
        {"data.list", Reply(R"({"data":{"list":[{"t":"a"}]}})"), "Invalid response"},
        {"error envelope", Reply(R"({"code":1,"msg":"参数错误","data":null})"), "参数错误"},
        {"error envelope with data of no records", Reply(R"({"code":1,"msg":"参数错误","data":{"x":1}})"), "参数错误"},
        {"error envelope with data", Reply(R"({"code":1,"msg":"参数错误","data":{"x":"1"}})"), "Invalid response"},
        {"empty", Reply(R"({"data":[]})"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Captured<std::vector<TradeEntry>> out;
        ParseTickTrades(c.response, out.Callback());
        EXPECT_EQ(out.calls, 1);
        // Every failure, and the empty reply, delivers an empty list exactly once.
        EXPECT_TRUE(out.value.empty());
        EXPECT_EQ(out.error, c.error);
    }
}
