// Code forms and quote-object readers of the quote client.
#include <gtest/gtest.h>

#include "api/quotes/quote_parsers.h"
#include "quote_test_support.h"

using quotetest::Reply;

namespace {

// Table-driven checks of the pure helpers that turn typed codes into the forms each quote service
// expects, and of the readers that pull quote fields out of parsed JSON objects. Nothing here
// touches the network: each helper is called directly, and its return value or out-parameters are
// compared with the expected result. Each table test loops over its cases and streams the input
// into the failure message, so a failing row names itself. The JSON cases come from Reply in the
// test support, whose json member is dereferenced to give the reader under test a parsed value.
struct TextCase {
    const char* input;
    const char* expected;
};

// Letter prefixes in either case and a dotted suffix are dropped, and inner spaces are squeezed
// out. A dot ahead of the digits, as in HK.00700, or a code with no digits gives an empty string,
// not a partial code.
TEST(SplitCodeMarket, KeepsOnlyTheDigitsOfEveryCodeForm) {
    const TextCase cases[] = {
        {"600000.SH", "600000"}, {"sh600000", "600000"}, {"SH600000", "600000"}, {"hk00700", "00700"},
        {"KC688001", "688001"},  {"600 000", "600000"},  {"HK.00700", ""},       {"ABC", ""},
        {"fd510300", "510300"},  {"", ""},               {"bj830799.BJ", "830799"},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCodeMarket(c.input), c.expected) << c.input;
}

TEST(NormalizeMarket, TellsShanghaiAndShenzhenIndicesApart) {
    struct Case {
        const char* market;
        const char* code;
        bool index;
        const char* indexCode;
        const char* exchange;
    };
    // The index market also answers to ZS and idx and to the word padded with spaces. Without a
    // .sh or .sz suffix the exchange defaults to sz, so 000001 becomes 000001.sz while 600000
    // becomes 600000.sh. Codes with no digits, and markets other than the index ones, return
    // false.
    const Case cases[] = {
        {"index", "000001", true, "000001.sz", "sz"},
        {"index", "600000", true, "600000.sh", "sh"},
        {"index", "000001.SH", true, "000001.sh", "sh"},
        {"ZS", "399001.SZ", true, "399001.sz", "sz"},
        {"idx", "000300.sh", true, "000300.sh", "sh"},
        // A letter prefix is no exchange: only a "." suffix or a first digit 6 picks Shanghai.
        {"index", "sh000001", true, "000001.sz", "sz"},
        {" index ", "000016", true, "000016.sz", "sz"},
        {"index", "600000.", true, "600000.sh", "sh"},
        {"index", "HSI.hk", false, "", ""},
        {"index", ".sh", false, "", ""},
        {"fund", "000001", false, "", ""},
        {"", "000001", false, "", ""},
    };
    for (const auto& c : cases) {
        // The sentinels show that a false return leaves both out-parameters exactly as they were.
        std::string indexCode = "untouched";
        std::string exchange = "untouched";
        StockItem item;
        item.code = c.code;
        item.market = c.market;
        EXPECT_EQ(NormalizeMarket(item, indexCode, exchange), c.index) << c.market << " " << c.code;
        if (c.index) {
            EXPECT_EQ(indexCode, c.indexCode) << c.code;
            EXPECT_EQ(exchange, c.exchange) << c.code;
        } else {
            EXPECT_EQ(indexCode, "untouched");
            EXPECT_EQ(exchange, "untouched");
        }
    }
}

TEST(NormalizeUsSymbol, GivesTheBareUpperCaseTicker) {
    // The us prefix is dropped only in the all-lower or all-upper forms. "Us TSLA" keeps its
    // letters and just loses the space, giving USTSLA. Suffixes such as .us, .OQ and .SH are
    // removed, but a share-class part like .B or .1A and a bare trailing dot stay. Whitespace
    // alone yields an empty string.
    const TextCase cases[] = {
        {"usaapl", "AAPL"}, {"US AAPL", "AAPL"}, {"aapl.us", "AAPL"},   {"AAPL.OQ", "AAPL"},
        {"brk.b", "BRK.B"}, {"BRK.B", "BRK.B"},  {"Us TSLA", "USTSLA"}, {"600000.SH", "600000"},
        {"AAPL.", "AAPL."}, {"", ""},            {"   ", ""},          {"X.1A", "X.1A"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeUsSymbol(c.input), c.expected) << "[" << c.input << "]";
}

TEST(MapBatchQuoteCode, GivesTheBatchServiceForm) {
    // A-share and fund codes become six bare digits. Hong Kong digits are zero-padded to five and
    // given .HK, so HK700 becomes 00700.HK; a longer code such as 123456.HK is kept whole. US,
    // index, FX and forex codes, a trailing dot, a bare prefix and non-numeric HK input all map to
    // the empty string.
    const TextCase cases[] = {
        {"600000", "600000"},     {"sh600000", "600000"},   {"SZ000001", "000001"},   {"600000.SH", "600000"},
        {"bj830799", "830799"},   {"fd510300", "510300"},   {"  600 000 ", "600000"}, {"hk00700", "00700.HK"},
        {"HK700", "00700.HK"},    {"00700.HK", "00700.HK"}, {"700.hk", "00700.HK"},   {"123456.HK", "123456.HK"},
        {"usAAPL", ""},           {"AAPL", ""},             {"AAPL.US", ""},          {"000001.INDEX", ""},
        {"EURUSD.FX", ""},        {"USDCNH.FOREX", ""},     {"600000.", ""},          {"sh", ""},
        {"", ""},                 {"hkabc", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MapBatchQuoteCode(c.input), c.expected) << "[" << c.input << "]";
}

TEST(ParseQuoteIdentity, TakesTheFirstNonEmptyIdentity) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // A non-empty code wins, and an empty one falls through to symbol. A numeric code is turned
    // into text. api_code is joined with market only for HK, and unpadded, giving 700.HK; with
    // market sh it stays bare. No identity at all gives an empty string.
    const Case cases[] = {
        {R"({"code":"600000","symbol":"sh600000"})", "600000"},
        {R"({"code":"","symbol":"sh600000"})", "sh600000"},
        {R"({"code":600000})", "600000"},
        {R"({"api_code":"700","market":"HK"})", "700.HK"},
        {R"({"api_code":"600000","market":"sh"})", "600000"},
        {R"({"name":"x"})", ""},
    };
    for (const auto& c : cases) {
        auto reply = Reply(c.json);
        ASSERT_TRUE(reply.json);
        EXPECT_EQ(ParseQuoteIdentity(*reply.json), c.expected) << c.json;
    }
}

TEST(ReadQuoteFields, ReadsLongKeysAndLeavesMissingOnesAlone) {
    // The long keys map onto the short members (latest to p, change to ud, prev_close to yc,
    // amount to cje), and numeric strings such as "12.5" are accepted.
    auto reply = Reply(R"({"latest":"12.5","change":0.3,"change_pct":"abc","trade_time":"2024-05-06 16:00:00",
                          "open":12,"high":13,"low":11,"prev_close":12.2,"volume":1000,"amount":12500.5})");
    QuoteData quote;
    // change_pct is "abc" in this reply, so pc must still read 7 afterwards.
    quote.pc = 7;  // an unreadable member keeps what was there
    std::string time;
    ASSERT_TRUE(ReadQuoteFields(*reply.json, quote, &time));
    EXPECT_DOUBLE_EQ(quote.p, 12.5);
    EXPECT_DOUBLE_EQ(quote.ud, 0.3);
    EXPECT_DOUBLE_EQ(quote.pc, 7);
    EXPECT_DOUBLE_EQ(quote.o, 12);
    EXPECT_DOUBLE_EQ(quote.h, 13);
    EXPECT_DOUBLE_EQ(quote.l, 11);
    EXPECT_DOUBLE_EQ(quote.yc, 12.2);
    EXPECT_DOUBLE_EQ(quote.v, 1000);
    EXPECT_DOUBLE_EQ(quote.cje, 12500.5);
    EXPECT_EQ(quote.t, "");  // the time goes to the separate text only
    EXPECT_EQ(time, "2024-05-06 16:00:00");
    EXPECT_EQ(quote.status, 1);

    // A numeric trade_time is not copied into the time text. The object still counts as read, so
    // status is 1.
    auto numberTime = Reply(R"({"trade_time":20240506})");
    std::string untouched;
    QuoteData second;
    EXPECT_TRUE(ReadQuoteFields(*numberTime.json, second, &untouched));
    EXPECT_EQ(untouched, "");
    EXPECT_EQ(second.status, 1);

    // An array is not an object: the call returns false, status stays 0 and p stays 0. The time
    // pointer is left out here.
    auto array = Reply(R"([{"latest":1}])");
    QuoteData third;
    EXPECT_FALSE(ReadQuoteFields(*array.json, third));
    EXPECT_EQ(third.status, 0);
    EXPECT_EQ(third.p, 0);
}

TEST(ParseBatchQuoteItem, ReadsNestedQuotesAndTheChangePercentFallback) {
    // The fields are read from the nested quote object, and the price comes from a string. percent
    // is 0 there, so pc falls back to change_pct and becomes 1.5.
    auto nested = Reply(R"({"api_code":"700","market":"HK","quote":{"price":"350.2","percent":0,"change_pct":1.5,
                           "change":5.2,"trade_time":"16:08:00"}})");
    RealtimeQuote quote;
    ASSERT_TRUE(ParseBatchQuoteItem(*nested.json, quote));
    EXPECT_EQ(quote.code, "700.HK");
    EXPECT_DOUBLE_EQ(quote.p, 350.2);
    EXPECT_DOUBLE_EQ(quote.ud, 5.2);
    EXPECT_DOUBLE_EQ(quote.pc, 1.5);
    EXPECT_EQ(quote.t, "16:08:00");

    // A non-zero percent wins over change_pct, and time wins over trade_time.
    auto percentWins = Reply(R"({"code":"600000","percent":2,"change_pct":1.25,"time":"15:00:00","trade_time":"x"})");
    RealtimeQuote second;
    ASSERT_TRUE(ParseBatchQuoteItem(*percentWins.json, second));
    EXPECT_DOUBLE_EQ(second.pc, 2);
    EXPECT_EQ(second.t, "15:00:00");

    // With percent 0 and no change_pct to fall back on, pc stays 0 and the item is still accepted.
    auto zero = Reply(R"({"code":"600000","percent":0})");
    RealtimeQuote third;
    ASSERT_TRUE(ParseBatchQuoteItem(*zero.json, third));
    EXPECT_DOUBLE_EQ(third.pc, 0);

    // Without any identity the item is rejected, even though it has a price.
    auto noCode = Reply(R"({"price":1})");
    RealtimeQuote fourth;
    EXPECT_FALSE(ParseBatchQuoteItem(*noCode.json, fourth));

    // A non-object element is rejected and leaves the prior code in place.
    auto notObject = Reply(R"([1])");
    RealtimeQuote fifth;
    fifth.code = "kept";
    EXPECT_FALSE(ParseBatchQuoteItem((*notObject.json)[0], fifth));
    EXPECT_EQ(fifth.code, "kept");
}

TEST(NumberFieldTexts, TwoDecimalsUnitsAndPercent) {
    // FormatJsonNumberField rounds to two decimals (12.346 gives 12.35, 7 gives 7.00) and shows
    // "-" for strings, null or a missing key. FormatAmountWithUnit divides 123456789 by 1e8 to get
    // 1.23亿 and 56789 by 1e4 to get 5.68万. It leaves 9999.994 and the negative value plainly
    // formatted. The value just below 1e8 comes out as 1.00亿, not in the 万 form.
    auto reply = Reply(R"({"a":12.346,"b":7,"c":"12.3","d":null,"cje1":123456789,"cje2":56789,"cje3":9999.994,
                          "cje4":-200000000,"lt":99999999.999,"lb":1.5})");
    const JsonValue& o = *reply.json;
    EXPECT_EQ(FormatJsonNumberField(o, "a"), "12.35");
    EXPECT_EQ(FormatJsonNumberField(o, "b"), "7.00");
    EXPECT_EQ(FormatJsonNumberField(o, "c"), "-");
    EXPECT_EQ(FormatJsonNumberField(o, "d"), "-");
    EXPECT_EQ(FormatJsonNumberField(o, "missing"), "-");
    EXPECT_EQ(FormatAmountWithUnit(o, "cje1"), "1.23亿");
    EXPECT_EQ(FormatAmountWithUnit(o, "cje2"), "5.68万");
    EXPECT_EQ(FormatAmountWithUnit(o, "cje3"), "9999.99");
    EXPECT_EQ(FormatAmountWithUnit(o, "cje4"), "-200000000.00");
    EXPECT_EQ(FormatAmountWithUnit(o, "lt"), "1.00亿");
    EXPECT_EQ(FormatAmountWithUnit(o, "missing"), "-");
    EXPECT_EQ(FormatPercentField(o, "lb"), "1.50%");
    EXPECT_EQ(FormatPercentField(o, "missing"), "-");
}

}  // namespace
