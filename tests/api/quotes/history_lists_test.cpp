/*
 * Runs the reply readers directly on prepared ApiResponse values, with no servers involved: the
 * five code-list readers, InstrumentInfoSymbol, ParseInstrumentInfo and ParseSearchSuggestions.
 * Captured records each handler call's value, error and call count, and every reader is expected
 * to call back exactly once. The kReaders table lets the same bodies run through all five list
 * readers, each paired with the market word it must stamp, so the family rules and failure texts
 * are compared side by side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/quotes/history_parsers.h"
#include "history_test_support.h"

using historytest::Captured;
using historytest::Fixture;
using historytest::Item;
using historytest::Reply;
using historytest::TransportFailure;

namespace {

using Items = std::vector<StockItem>;
using ListReader = void (*)(const ApiResponse&, const StockItemsHandler&);

// Runs one list reader, checks that it called back exactly once, and returns what was captured.
Captured<Items> ReadList(ListReader reader, const ApiResponse& response) {
    Captured<Items> out;
    reader(response, out.Callback());
    EXPECT_EQ(out.calls, 1);
    return out;
}

// Adapts ParseAShareList to the ListReader signature. A limit of 0 keeps every entry, as the limit
// test shows.
void AShare0(const ApiResponse& r, const StockItemsHandler& cb) { ParseAShareList(r, 0, cb); }

struct NamedReader {
    const char* name;
    ListReader reader;
    const char* market;  // null: from "jys"
};

// A null market marks the A-share reader, whose market comes from each entry's "jys".
const NamedReader kReaders[] = {
    {"A-share", &AShare0, nullptr},     {"fund", &ParseFundList, "fund"}, {"index", &ParseIndexList, "index"},
    {"Beijing", &ParseBjStockList, "bj"}, {"Hong Kong", &ParseHkStockList, "hk"},
};

}  // namespace

// --- code lists ---------------------------------------------------------------------------------------

TEST(CodeListReply, AShareListReadsExchangeWordAndLimit) {
    auto out = ReadList(&AShare0, Reply(Fixture("ashare_list.json")));
    EXPECT_EQ(out.error, "");
    ASSERT_EQ(out.value.size(), 4u);
    EXPECT_EQ(out.value[0].code, "600000");
    EXPECT_EQ(out.value[0].name, "浦发银行");
    EXPECT_EQ(out.value[0].market, "sh");
    EXPECT_EQ(out.value[1].market, "sz");
    EXPECT_EQ(out.value[3].market, "");  // no "jys"

    Captured<Items> limited;
    // A limit of 2 keeps the first two entries in reply order.
    ParseAShareList(Reply(Fixture("ashare_list.json")), 2, limited.Callback());
    ASSERT_EQ(limited.value.size(), 2u);
    EXPECT_EQ(limited.value[1].code, "000001");

    std::string many = "[";
    // Builds 5000 entries with codes 600000 through 604999. A limit of 200 keeps the first 200, so
    // the last one kept is 600000 + 199 = 600199.
    for (int i = 0; i < 5000; ++i) many += std::string(i ? "," : "") + R"({"dm":")" + std::to_string(600000 + i) + R"("})";
    many += "]";
    Captured<Items> first200;
    ParseAShareList(Reply(many), 200, first200.Callback());
    ASSERT_EQ(first200.value.size(), 200u);
    EXPECT_EQ(first200.value.back().code, "600199");
    // A limit of 0 or -1 keeps all 5000 entries; 300 keeps 300.
    for (int limit : {0, -1, 300}) {
        Captured<Items> all;
        ParseAShareList(Reply(many), limit, all.Callback());
        EXPECT_EQ(all.value.size(), limit == 300 ? 300u : 5000u) << limit;
    }
}

TEST(CodeListReply, FamilyRules) {
    const std::string body =
        R"({"code":500,"data":[{"dm":"000001","mc":"示例","jys":"SH"},{"dm":600000,"mc":"x"},7,{"mc":""},{"dm":""}]})";
    for (const NamedReader& r : kReaders) {
        SCOPED_TRACE(r.name);
        auto out = ReadList(r.reader, Reply(body));
        EXPECT_EQ(out.error, "");  // the envelope's code is not looked at
        const bool index = std::string(r.name) == "index";
        ASSERT_EQ(out.value.size(), index ? 2u : 1u);
        EXPECT_EQ(out.value[0].code, "000001");
        EXPECT_EQ(out.value[0].name, "示例");
        // The A-share reader lowercases "SH" to "sh".
        EXPECT_EQ(out.value[0].market, r.market ? r.market : "sh");  // a fixed market word wins over "jys"
        if (index) {
            EXPECT_EQ(out.value[1].code, "");  // a numeric code is no text
            EXPECT_EQ(out.value[1].name, "x");
        }
    }
}

TEST(CodeListReply, ArrayPlacesAndFailures) {
    for (const NamedReader& r : kReaders) {
        SCOPED_TRACE(r.name);
        const bool index = std::string(r.name) == "index";
        // Only the index reader reads a "list" member; the others answer "Invalid response". A
        // root array, and an empty one, are accepted by all five.
        auto list = ReadList(r.reader, Reply(R"({"list":[{"dm":"000001"}]})"));
        EXPECT_EQ(list.value.size(), index ? 1u : 0u);
        EXPECT_EQ(list.error, index ? "" : "Invalid response");

        auto root = ReadList(r.reader, Reply(R"([{"dm":"1"},{"dm":"2"}])"));
        EXPECT_EQ(root.value.size(), 2u);

        auto empty = ReadList(r.reader, Reply("[]"));
        EXPECT_TRUE(empty.value.empty());
        EXPECT_EQ(empty.error, "");

        // A "data" object rather than an array is "Invalid response", even with a "msg" present. A
        // transport failure's text passes through unchanged, and an HTML body gives
        // kBadReplyFormat.
        auto object = ReadList(r.reader, Reply(R"({"code":401,"msg":"请登录","data":{"dm":"1"}})"));
        EXPECT_TRUE(object.value.empty());
        EXPECT_EQ(object.error, "Invalid response");

        auto transport = ReadList(r.reader, TransportFailure("Connection refused"));
        EXPECT_EQ(transport.error, "Connection refused");
        auto html = ReadList(r.reader, Reply(200, "<html></html>"));
        EXPECT_EQ(html.error, kBadReplyFormat);
    }
}

// --- instrument info ------------------------------------------------------------------------------------

TEST(InstrumentInfoRequest, SymbolOfShanghaiAndShenzhenOnly) {
    struct Case {
        std::string market, code, symbol, error;
    };
    // Only six-digit codes mapping to SH or SZ get a symbol, as in 600000 to SH and 300628 to SZ.
    // "830799", a five-digit code and the other market words give unsupported_market, and
    // non-digit or empty codes give invalid_code.
    const Case cases[] = {
        {"", "600000", "600000.SH", ""},
        {"", "300628", "300628.SZ", ""},
        {"sz", "sz000001", "000001.SZ", ""},
        {"SZ", "000001", "000001.SZ", ""},
        {"", " 600000.SH ", "600000.SH", ""},
        {"", "830799", "", "unsupported_market"},
        {"bj", "830799", "", "unsupported_market"},
        {"hk", "00700", "", "unsupported_market"},
        {"fund", "510300", "", "unsupported_market"},
        {"etf", "510300", "", "unsupported_market"},
        {"index", "000300", "", "unsupported_market"},
        {"", "60000", "", "unsupported_market"},
        {"sh", "abc", "", "invalid_code"},
        {"", "", "", "invalid_code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.market + " " + c.code);
        // Starting from "untouched" shows the function writes the error on success as well,
        // clearing it to "".
        std::string error = "untouched";
        EXPECT_EQ(InstrumentInfoSymbol(Item(c.market, c.code), error), c.symbol);
        EXPECT_EQ(error, c.error);
    }
}

TEST(InstrumentInfoReply, RecordFromTheDataObject) {
    Captured<StockInstrumentInfo> out;
    ParseInstrumentInfo(Reply(Fixture("instrument_600000.json")), out.Callback());
    ASSERT_EQ(out.calls, 1);
    EXPECT_EQ(out.error, "");
    const StockInstrumentInfo& info = out.value;
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.ei, "SH");
    EXPECT_EQ(info.ii, "600000");
    EXPECT_EQ(info.name, "浦发银行");
    EXPECT_EQ(info.od, "19991110");
    EXPECT_DOUBLE_EQ(info.pc, 7.15);
    EXPECT_DOUBLE_EQ(info.up, 7.87);
    EXPECT_DOUBLE_EQ(info.dp, 6.44);
    EXPECT_DOUBLE_EQ(info.fv, 29352174040.0);
    EXPECT_DOUBLE_EQ(info.tv, 29352174040.0);
    EXPECT_DOUBLE_EQ(info.pk, 0.01);
    EXPECT_TRUE(info.has_pc && info.has_up && info.has_dp && info.has_fv && info.has_tv && info.has_pk);
    EXPECT_EQ(info.is, 0);
}

TEST(InstrumentInfoReply, ShapesAndMemberReading) {
    Captured<StockInstrumentInfo> example;
    // Only "pc" is present, so only has_pc is set, yet the record is still valid.
    ParseInstrumentInfo(Reply(R"({"code":0,"data":{"name":"示例","pc":10.50,"is":1}})"), example.Callback());
    EXPECT_EQ(example.value.name, "示例");
    EXPECT_DOUBLE_EQ(example.value.pc, 10.5);
    EXPECT_TRUE(example.value.has_pc);
    EXPECT_FALSE(example.value.has_up || example.value.has_dp || example.value.has_fv || example.value.has_tv ||
                 example.value.has_pk);
    EXPECT_EQ(example.value.is, 1);
    EXPECT_TRUE(example.value.valid);

    Captured<StockInstrumentInfo> texts;
    // "pc" given as text still parses and sets has_pc, and the numeric "ii" becomes the text
    // "600000". "od" 20240101.5 is rendered with six significant digits as "2.02401e+07", and "up"
    // "x" is not a number, so has_up stays false.
    ParseInstrumentInfo(Reply(R"({"data":{"ei":"SH","pc":"10.5","ii":600000,"od":20240101.5,"up":"x"}})"),
                        texts.Callback());
    EXPECT_EQ(texts.value.ei, "SH");
    EXPECT_EQ(texts.value.ii, "600000");
    EXPECT_EQ(texts.value.od, "2.02401e+07");
    EXPECT_DOUBLE_EQ(texts.value.pc, 10.5);
    EXPECT_TRUE(texts.value.has_pc);
    EXPECT_FALSE(texts.value.has_up);

    // {"data":[]} has no data object: the root itself is read.
    Captured<StockInstrumentInfo> rootRead;
    ParseInstrumentInfo(Reply(R"({"data":[]})"), rootRead.Callback());
    EXPECT_EQ(rootRead.error, "");
    EXPECT_TRUE(rootRead.value.valid);
    EXPECT_EQ(rootRead.value.name, "");

    Captured<StockInstrumentInfo> array;
    // With a root array, the first element is read as the record.
    ParseInstrumentInfo(Reply(R"([{"name":"甲","is":3}])"), array.Callback());
    EXPECT_EQ(array.value.name, "甲");
    EXPECT_EQ(array.value.is, 3);

    struct IsCase {
        const char* value;
        int32_t is;
    };
    // A numeric "is" is truncated toward zero: 2.9 gives 2 and -2.5 gives -2. Text, booleans, and
    // 1e20 (beyond int32) leave it at 0.
    for (const IsCase& c : {IsCase{"2.9", 2}, IsCase{"-1", -1}, IsCase{"\"1\"", 0}, IsCase{"true", 0},
                            IsCase{"-2.5", -2}, IsCase{"1e20", 0}}) {
        Captured<StockInstrumentInfo> out;
        ParseInstrumentInfo(Reply(std::string(R"({"data":{"is":)") + c.value + "}}"), out.Callback());
        EXPECT_EQ(out.value.is, c.is) << c.value;
    }
}

TEST(InstrumentInfoReply, FailuresGiveADefaultRecord) {
    struct Case {
        const char* name;
        ApiResponse response;
        std::string error;
    };
    // Every failure delivers one callback with a default, invalid record. A non-zero envelope code
    // with a "msg" uses that text, as does an HTTP error with "message". An HTTP error carrying
    // only "error" gives "Invalid response".
    const Case cases[] = {
        {"transport", TransportFailure("Connection timed out"), "Connection timed out"},
        {"not JSON", Reply(200, "oops"), kBadReplyFormat},
        {"empty root array", Reply("[]"), "Invalid response"},
        {"number first", Reply("[1,{\"name\":\"x\"}]"), "Invalid response"},
        {"a text", Reply("\"x\""), "Invalid response"},
        // A failure envelope is a failure, not an instrument of zeros.
        {"error envelope", Reply(R"({"code":404,"msg":"代码不存在","data":{}})"), "代码不存在"},
        {"error code, no text", Reply(R"({"code":1})"), "Invalid response"},
        {"HTTP error without envelope", Reply(500, R"({"error":"internal"})"), "Invalid response"},
        {"HTTP 404 with a message", Reply(404, R"({"message":"not found"})"), "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Captured<StockInstrumentInfo> out;
        ParseInstrumentInfo(c.response, out.Callback());
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.error, c.error);
        EXPECT_FALSE(out.value.valid);
        EXPECT_EQ(out.value.name, "");
        EXPECT_FALSE(out.value.has_pc);
    }
}

// --- search suggestions ---------------------------------------------------------------------------------

TEST(SearchSuggestionReply, MarketsAreCompletedAndNormalised) {
    auto out = Captured<Items>();
    ParseSearchSuggestions(Reply(Fixture("search_pf.json")), out.Callback());
    ASSERT_EQ(out.calls, 1);
    EXPECT_EQ(out.error, "");
    struct Expected {
        std::string name, code, market;
    };
    const Expected expected[] = {
        {"上证指数", "000001.SH", "index"},   // "dm", "jys" sh and a name with 指数
        {"浦发银行", "600000.SH", "index"},   // suffix SH as the market, then the index rule
        {"浦发银行指数", "600000", "sh"},     // no "." in the code: no index rule, even with 指数
        {"证券ETF", "512880", "fund"},        // six digits starting with 5, no market
        {"华夏上证50ETF", "510050", "fund"},  // market ETF
        {"沪深300", "000300", "index"},       // market ZS
        {"腾讯控股", "00700", "hk"},          // market HK
        {"平安银行", "000001", ""},           // no market, not a fund code
        {"新名", "300750.SZ", "index"},       // stock_name and stock_code win over mc and dm
    };
    // Suggestions keep reply order, one per fixture entry.
    ASSERT_EQ(out.value.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out.value[i].name, expected[i].name);
        EXPECT_EQ(out.value[i].code, expected[i].code);
        EXPECT_EQ(out.value[i].market, expected[i].market);
    }
}

TEST(SearchSuggestionReply, ShapesAndFailures) {
    Captured<Items> root;
    // A root array is accepted, and the "market" word "SH" is lowercased.
    ParseSearchSuggestions(Reply(R"([{"stock_code":"600519","stock_name":"贵州茅台","market":"SH"}])"),
                           root.Callback());
    ASSERT_EQ(root.value.size(), 1u);
    EXPECT_EQ(root.value[0].market, "sh");

    Captured<Items> dropped;
    // Entries with a numeric "dm", no code, or no object at all are dropped silently, giving an
    // empty list with no error.
    ParseSearchSuggestions(Reply(R"({"data":[{"dm":600000,"mc":"x"},{"mc":"y"},"z"]})"), dropped.Callback());
    EXPECT_EQ(dropped.calls, 1);
    EXPECT_TRUE(dropped.value.empty());
    EXPECT_EQ(dropped.error, "");

    Captured<Items> list;
    // A "data" object holding a "list" is not read; the result is "Invalid response".
    ParseSearchSuggestions(Reply(R"({"data":{"list":[{"dm":"600000"}]}})"), list.Callback());
    EXPECT_TRUE(list.value.empty());
    EXPECT_EQ(list.error, "Invalid response");

    Captured<Items> transport;
    // The transport failure text is delivered unchanged.
    ParseSearchSuggestions(TransportFailure("SSL peer certificate or SSH remote key was not OK"), transport.Callback());
    EXPECT_EQ(transport.error, "SSL peer certificate or SSH remote key was not OK");
}
