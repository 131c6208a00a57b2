/*
 * These tests check the request paths and reply parsing for chip distribution and capital flow
 * history. The chip tests build query paths with ChipDistributionPath and feed crafted replies to
 * ParseChipDistribution, which must call back exactly once with a 90 range, a 70 range and an
 * error. The capital flow tests build paths with CapitalFlowPath and check that
 * ParseCapitalFlowHistory turns each record into display text. The helpers hide the callback
 * plumbing and assert the single delivery.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "api/quotes/history_parsers.h"
#include "core/endpoints.h"
#include "history_test_support.h"
#include "support/loopback_server.h"

using historytest::Captured;
using historytest::Fixture;
using historytest::Reply;
using historytest::TransportFailure;

namespace {

// calls counts callback invocations so that Chip can insist on exactly one.
struct ChipResult {
    int calls = 0;
    ChipDistRange r90;
    ChipDistRange r70;
    std::string error;
};

// The parser runs synchronously here: the callback fires before ParseChipDistribution returns, and
// its first range is stored as r90, its second as r70.
ChipResult Chip(const ApiResponse& response) {
    ChipResult out;
    ParseChipDistribution(response, [&](const ChipDistRange& a, const ChipDistRange& b, const std::string& e) {
        ++out.calls;
        out.r90 = a;
        out.r70 = b;
        out.error = e;
    });
    EXPECT_EQ(out.calls, 1);
    return out;
}

// This is the all-zero, invalid range that every failure path is expected to deliver.
void ExpectEmpty(const ChipDistRange& r) {
    EXPECT_FALSE(r.valid);
    EXPECT_EQ(r.winner, 0);
    EXPECT_EQ(r.high, 0);
    EXPECT_EQ(r.low, 0);
    EXPECT_EQ(r.jzd, 0);
    EXPECT_EQ(r.cost50, 0);
}

// One range record as the service writes it, under "90".
ChipDistRange Range90(const std::string& record) {
    // The record is wrapped in a status code of 0 and a one-element "90" array, so only its fields
    // decide the result.
    ChipResult out = Chip(Reply(R"({"result":{"status":{"code":0},"data":{"90":[)" + record + "]}}}"));
    EXPECT_EQ(out.error, "");
    return out.r90;
}

Captured<std::vector<CapitalFlowRecord>> Flow(const ApiResponse& response) {
    Captured<std::vector<CapitalFlowRecord>> out;
    ParseCapitalFlowHistory(response, out.Callback());
    EXPECT_EQ(out.calls, 1);
    return out;
}

}  // namespace

// --- chip distribution ----------------------------------------------------------------------------------

TEST(ChipDistributionRequest, QueryOfMainlandAndHongKong) {
    // A mainland market keeps the symbol as given. Market "hk" prefixes "hk" to the symbol and
    // changes chwm, dtype and version.
    EXPECT_EQ(ChipDistributionPath("sh600000", "sh", "2024-03-29"),
              "/cn/api/openapi.php/ChipDistDataService.batchCost?asc=1&n=90,70&market=sh&date=2024-03-29"
              "&symbol=sh600000&pageIndex=1&pageSize=20&from=3186620597&wm=b122&chwm=33800_0002&dtype="
              "&deviceid=7c0d91e4f2a8b6d3&version=8.19.0.1&type=qfq");
    EXPECT_EQ(ChipDistributionPath("00700", "hk", "2024-03-28"),
              "/cn/api/openapi.php/ChipDistDataService.batchCost?asc=1&n=90,70&market=hk&date=2024-03-28"
              "&symbol=hk00700&pageIndex=1&pageSize=20&from=3186620597&wm=b122&chwm=34010_0001"
              "&dtype=min15kline&deviceid=7c0d91e4f2a8b6d3&version=8.17.0.1&type=qfq");
    // "HK" is not Hong Kong here: mainland values, symbol unchanged.
    const std::string upper = ChipDistributionPath("00700", "HK", "2024-03-28");
    // The market match is case-sensitive, so "HK" takes the mainland values.
    EXPECT_NE(upper.find("&symbol=00700&"), std::string::npos);
    EXPECT_NE(upper.find("&chwm=33800_0002&dtype=&"), std::string::npos);
    // A symbol that already starts with "HK" is left as given.
    EXPECT_NE(ChipDistributionPath("HK00700", "hk", "d").find("&symbol=HK00700&"), std::string::npos);
    // The caller's texts cannot add parameters.
    EXPECT_NE(ChipDistributionPath("sh600000&type=x", "sh", "2024 03/29").find(
                  "&date=2024%2003%2F29&symbol=sh600000%26type%3Dx&"),
              std::string::npos);
}

TEST(ChipDistributionRequest, FixedIdentifiersAreSettings) {
    ScopedConfig config;
    // The from and deviceid values come from these settings when they are set.
    config.Set("chip_dist_from", "1234567890").Set("chip_dist_deviceid", "0123456789abcdef");
    const std::string path = ChipDistributionPath("sh600000", "sh", "2024-03-29");
    EXPECT_NE(path.find("&from=1234567890&"), std::string::npos);
    EXPECT_NE(path.find("&deviceid=0123456789abcdef&"), std::string::npos);
}

TEST(ChipDistributionReply, BothRanges) {
    ChipResult out = Chip(Reply(Fixture("chip_sh600000.json")));
    EXPECT_EQ(out.error, "");
    EXPECT_TRUE(out.r90.valid);
    EXPECT_DOUBLE_EQ(out.r90.winner, 0.653);
    EXPECT_DOUBLE_EQ(out.r90.high, 7.86);
    EXPECT_DOUBLE_EQ(out.r90.low, 6.42);
    EXPECT_DOUBLE_EQ(out.r90.jzd, 0.101);
    EXPECT_DOUBLE_EQ(out.r90.cost50, 7.05);
    EXPECT_TRUE(out.r70.valid);
    EXPECT_DOUBLE_EQ(out.r70.winner, 0.612);
    EXPECT_DOUBLE_EQ(out.r70.high, 7.44);
    EXPECT_DOUBLE_EQ(out.r70.low, 6.81);
    EXPECT_DOUBLE_EQ(out.r70.jzd, 0.0442);
    EXPECT_DOUBLE_EQ(out.r70.cost50, 7.06);
}

TEST(ChipDistributionReply, NumbersAndRatios) {
    // Ratios above 1 are read as percentages: 65.3 gives 0.653 and 100 gives 1.0, while 0.653 and
    // 1.0 stay as they are.
    EXPECT_DOUBLE_EQ(Range90(R"({"winner":65.3})").winner, 0.653);
    EXPECT_DOUBLE_EQ(Range90(R"({"winner":0.653})").winner, 0.653);
    EXPECT_DOUBLE_EQ(Range90(R"({"winner":1.0})").winner, 1.0);
    EXPECT_DOUBLE_EQ(Range90(R"({"winner":100})").winner, 1.0);
    // A percent sign also divides by 100: "12.5%" gives 0.125. Thousands commas and a trailing
    // unit are dropped, so "1,234.5元" gives 1234.5.
    EXPECT_DOUBLE_EQ(Range90(R"({"jzd":"12.5%"})").jzd, 0.125);
    EXPECT_DOUBLE_EQ(Range90(R"({"cost50":"1,234.5元"})").cost50, 1234.5);
    EXPECT_DOUBLE_EQ(Range90(R"({"pricelist":{"high":"7.9","low":6}})").high, 7.9);
    EXPECT_DOUBLE_EQ(Range90(R"({"pricelist":{"high":"7.9","low":6}})").low, 6);

    // Dash and sign-only texts read as 0, and so does a pricelist given as an array, yet the range
    // stays valid.
    ChipDistRange dashes = Range90(R"({"cost50":"--","winner":"-","jzd":"+","pricelist":[1,2]})");
    EXPECT_TRUE(dashes.valid);  // a record was found, even though nothing in it could be read
    EXPECT_EQ(dashes.cost50, 0);
    EXPECT_EQ(dashes.winner, 0);
    EXPECT_EQ(dashes.jzd, 0);
    EXPECT_EQ(dashes.high, 0);

    // The first "90" element is not an object, so that range is empty. For "70" only the first
    // object (0.4) is read.
    ChipResult second = Chip(Reply(R"({"result":{"data":{"90":[5,{"winner":0.5}],"70":[{"winner":0.4},{"winner":0.9}]}}})"));
    ExpectEmpty(second.r90);
    EXPECT_DOUBLE_EQ(second.r70.winner, 0.4);  // only the first element is read
    EXPECT_EQ(second.error, "");

    // An empty "90" array gives an empty range but no error, while "70" is still read.
    ChipResult emptyNinety = Chip(Reply(R"({"result":{"data":{"90":[],"70":[{"cost50":7}]}}})"));
    ExpectEmpty(emptyNinety.r90);
    EXPECT_TRUE(emptyNinety.r70.valid);
    EXPECT_EQ(emptyNinety.error, "");
}

TEST(ChipDistributionReply, Failures) {
    struct Case {
        const char* name;
        ApiResponse response;
        std::string error;
    };
    // Every failure row, from a transport error to data given as an array, must leave both ranges
    // empty. A status code of 1 fails even when data is present.
    const Case cases[] = {
        {"transport", TransportFailure("Connection reset by peer"), "Connection reset by peer"},
        {"not JSON", Reply(200, "<html>"), kBadReplyFormat},
        {"root array", Reply("[]"), "Invalid response"},
        {"no result", Reply(R"({"status":{"code":0}})"), "Invalid response"},
        {"result not an object", Reply(R"({"result":[]})"), "Invalid response"},
        {"status 1", Reply(R"({"result":{"status":{"code":1,"msg":"x"},"data":{"90":[{}]}}})"), "request_failed"},
        {"no data", Reply(R"({"result":{"status":{"code":0}}})"), "Empty data"},
        {"data an array", Reply(R"({"result":{"data":[]}})"), "Empty data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipResult out = Chip(c.response);
        EXPECT_EQ(out.error, c.error);
        ExpectEmpty(out.r90);
        ExpectEmpty(out.r70);
    }
    // A status code given as text is not tested.
    ChipResult text = Chip(Reply(R"({"result":{"status":{"code":"1"},"data":{"90":[{"winner":0.2}]}}})"));
    EXPECT_EQ(text.error, "");
    EXPECT_DOUBLE_EQ(text.r90.winner, 0.2);
}

// --- capital flow ----------------------------------------------------------------------------------------

TEST(CapitalFlowRequest, PathAndQuery) {
    const std::string base = "hsstock/history/transaction/";
    // st, et and lt are added only when set: lt of 0 or -5 is left out, and with nothing set there
    // is no "?".
    EXPECT_EQ(CapitalFlowPath("600000", "", "", 20), base + "600000?lt=20");
    EXPECT_EQ(CapitalFlowPath("600000", "2024-01-01", "", 0), base + "600000?st=2024-01-01");
    EXPECT_EQ(CapitalFlowPath("600000", "20240101", "20240131", 20), base + "600000?st=20240101&et=20240131&lt=20");
    EXPECT_EQ(CapitalFlowPath("600000", "", "20240131", -5), base + "600000?et=20240131");
    EXPECT_EQ(CapitalFlowPath("600000", "", "", 0), base + "600000");
    // The code and dates are percent-encoded, so "/" and "?" in a code cannot change the path or
    // start a query.
    EXPECT_EQ(CapitalFlowPath("600 000.SH", "a b", "", 0), base + "600%20000.SH?st=a%20b");
    EXPECT_EQ(CapitalFlowPath("../x?y", "", "", 0), base + "..%2Fx%3Fy");
}

TEST(CapitalFlowReply, DisplayTexts) {
    // Numbers are shown with two decimals (1234.5 gives "1234.50"); text or a missing field gives
    // "-".
    auto out = Flow(Reply(Fixture("capital_flow_600000.json")));
    EXPECT_EQ(out.error, "");
    ASSERT_EQ(out.value.size(), 2u);
    const CapitalFlowRecord& first = out.value[0];
    EXPECT_EQ(first.t, "2024-03-29");
    EXPECT_EQ(first.dddx, "1234.50");
    EXPECT_EQ(first.zddy, "-0.13");
    EXPECT_EQ(first.ddcf, "0.00");
    EXPECT_EQ(first.zmbtdcje, "12345678.00");
    EXPECT_EQ(first.zmstdcje, "9876543.21");
    EXPECT_EQ(first.zmbddcje, "-");  // given as text
    EXPECT_EQ(first.zmsddcje, "-");  // missing
    EXPECT_EQ(out.value[1].t, "2024-03-28");

    struct DayCase {
        const char* json;
        const char* text;
    };
    // An eight-digit day, as a number or as text, gets dashes. Six digits and 2024.5 stay as
    // given, true prints as "true", and empty, null or object gives "-".
    const DayCase days[] = {
        {"20240105", "2024-01-05"}, {"\"20240105\"", "2024-01-05"}, {"\"2024-01-05\"", "2024-01-05"},
        {"240105", "240105"},        {"\"\"", "-"},                  {"null", "-"},
        {"true", "true"},            {"2024.5", "2024.5"},           {"{}", "-"},
    };
    for (const DayCase& d : days) {
        auto one = Flow(Reply(std::string(R"([{"t":)") + d.json + "}]"));
        ASSERT_EQ(one.value.size(), 1u);
        EXPECT_EQ(one.value[0].t, d.text) << d.json;
        EXPECT_EQ(one.value[0].dddx, "-");
    }
    // A root object with "list" is also accepted, and non-object entries are skipped, so three
    // entries give two records.
    auto missing = Flow(Reply(R"({"list":[{"dddx":1.5},"x",{}]})"));
    ASSERT_EQ(missing.value.size(), 2u);
    EXPECT_EQ(missing.value[0].t, "-");
    EXPECT_EQ(missing.value[0].dddx, "1.50");
}

TEST(CapitalFlowReply, Failures) {
    EXPECT_EQ(Flow(TransportFailure("Connection refused")).error, "Connection refused");
    // A 503 maps to kServerUnavailable, and a non-zero code passes its msg through.
    EXPECT_EQ(Flow(Reply(503, "busy")).error, kServerUnavailable);
    EXPECT_EQ(Flow(Reply(R"({"code":1,"msg":"无数据","data":null})")).error, "无数据");
    // Data given as an object is an invalid reply, while an empty data array gives no records and
    // no error.
    EXPECT_EQ(Flow(Reply(R"({"data":{"rows":[]}})")).error, "Invalid response");
    auto empty = Flow(Reply(R"({"data":[]})"));
    EXPECT_TRUE(empty.value.empty());
    EXPECT_EQ(empty.error, "");
}
