/*
 * Tests the readers and request helpers for the outside minute and day chart services.
 * ResolveOutsideKlineSymbol turns an item into a prefixed symbol and a Hong Kong flag, or an error
 * word. The path helpers put that symbol into the request path and clamp or default the count and
 * adjustment. Three readers then turn each service's reply into MinuteKline rows: ParseSinaCnKline
 * for the mainland, ParseSinaHkKline for Hong Kong, and ParseTencentKline for day bars, which also
 * takes the symbol and adjustment it asked for. TryParseDouble is the shared number reader, and it
 * accepts numbers given as text.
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

using Bars = std::vector<MinuteKline>;

// Each of the three helpers runs one reader and checks that it called back exactly once before
// returning.
Captured<Bars> SinaCn(const ApiResponse& r) {
    Captured<Bars> out;
    ParseSinaCnKline(r, out.Callback());
    EXPECT_EQ(out.calls, 1);
    return out;
}
Captured<Bars> SinaHk(const ApiResponse& r) {
    Captured<Bars> out;
    ParseSinaHkKline(r, out.Callback());
    EXPECT_EQ(out.calls, 1);
    return out;
}
// The symbol and adjustment are passed again because this reader uses them to pick the instrument
// entry and the bar member in the reply.
Captured<Bars> Tencent(const ApiResponse& r, const std::string& symbol, const std::string& adjust) {
    Captured<Bars> out;
    ParseTencentKline(r, symbol, adjust, out.Callback());
    EXPECT_EQ(out.calls, 1);
    return out;
}

}  // namespace

TEST(OutsideKlineSymbol, MarketResolution) {
    struct Case {
        std::string code, market, symbol;
        bool hongKong;
        std::string error;
    };
    // Six-digit codes take sh or sz from their first digit. A suffix turns into a prefix, as in
    // "000001.SZ" to "sz000001". Codes of up to five digits are padded to five and sent to hk,
    // whatever the market says, as in "700" to "hk00700" and "12345" with sh to "hk12345". An "hk"
    // prefix beats the market, and spaces are dropped. The bj, fund, index and us markets are
    // refused, letters give invalid_code, and an empty code gives missing_code.
    const Case cases[] = {
        {"600000", "", "sh600000", false, ""},
        {"300628", "", "sz300628", false, ""},
        {"000001.SZ", "", "sz000001", false, ""},
        {"sh600000", "sh", "sh600000", false, ""},
        {"sh600000", "", "", false, "unsupported_market"},
        {"00700", "", "hk00700", true, ""},
        {"700", "hk", "hk00700", true, ""},
        {"700", "HK", "hk00700", true, ""},
        {"hk00700", "sz", "hk00700", true, ""},
        {"HK00700", "", "hk00700", true, ""},
        {"0700.HK", "", "hk00700", true, ""},
        {"12345", "sh", "hk12345", true, ""},
        {"00700", "sz", "hk00700", true, ""},
        {"123456", "hk", "hk123456", true, ""},
        {" 6000 00 ", "", "sh600000", false, ""},
        {"830799", "bj", "", false, "unsupported_market"},
        {"510300", "fund", "", false, "unsupported_market"},
        {"000300", "index", "", false, "unsupported_market"},
        {"AAPL", "us", "", false, "unsupported_market"},
        {"hk", "", "", false, "invalid_code"},
        {"abc", "sh", "", false, "invalid_code"},
        {"", "sh", "", false, "missing_code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.code + "' '" + c.market + "'");
        std::string symbol;
        std::string error;
        bool hongKong = false;
        // The symbol and the flag are checked only on success; the error word must be empty
        // exactly then.
        bool ok = ResolveOutsideKlineSymbol(Item(c.market, c.code), symbol, hongKong, error);
        EXPECT_EQ(ok, c.error.empty());
        EXPECT_EQ(error, c.error);
        if (ok) {
            EXPECT_EQ(symbol, c.symbol);
            EXPECT_EQ(hongKong, c.hongKong);
        }
    }
}

TEST(OutsideKlineSymbol, RequestPaths) {
    // The mainland path adds "ma=no", and the Hong Kong path uses another service with no "ma".
    // Scale and length are written as given, even when negative or zero.
    EXPECT_EQ(SinaKlinePath("sh600000", false, 1, 241),
              "/cn/api/json_v2.php/CN_MarketData.getKLineData?symbol=sh600000&scale=1&ma=no&datalen=241");
    EXPECT_EQ(SinaKlinePath("hk00700", true, 5, 1023),
              "/hk/api/openapi.php/HK_MinKLineService.getKLineData?symbol=hk00700&scale=5&datalen=1023");
    EXPECT_EQ(SinaKlinePath("sz000001", false, -5, 0),
              "/cn/api/json_v2.php/CN_MarketData.getKLineData?symbol=sz000001&scale=-5&ma=no&datalen=0");

    // A count of zero or below becomes 500, and counts above 1000 are capped at 1000.
    EXPECT_EQ(TencentKlineCount(0), 500);
    EXPECT_EQ(TencentKlineCount(-1), 500);
    EXPECT_EQ(TencentKlineCount(750), 750);
    EXPECT_EQ(TencentKlineCount(5000), 1000);
    // An empty adjustment becomes "qfq". Any other word is kept.
    EXPECT_EQ(TencentKlineAdjust(""), "qfq");
    EXPECT_EQ(TencentKlineAdjust("n"), "n");
    // The param value joins symbol, "day", start, end, count and adjustment with commas, and empty
    // dates leave empty fields. Each value is percent-encoded, so a comma, "&" or "=" cannot add a
    // field or a query member.
    EXPECT_EQ(TencentKlinePath("sh600000", "2023-01-01", "2024-01-01", 750, "qfq"),
              "/appstock/app/fqkline/get?param=sh600000,day,2023-01-01,2024-01-01,750,qfq");
    EXPECT_EQ(TencentKlinePath("hk00700", "", "", 500, "a,b"),
              "/appstock/app/fqkline/get?param=hk00700,day,,,500,a%2Cb");
    EXPECT_EQ(TencentKlinePath("sh600000", "2024 01", "x&y=1", 1, "hfq"),
              "/appstock/app/fqkline/get?param=sh600000,day,2024%2001,x%26y%3D1,1,hfq");
}

TEST(SinaKlineReply, MainlandBars) {
    // Text numbers such as "10.50" are read, while "--" gives 0.
    auto out = SinaCn(Reply(Fixture("sina_cn_sh600000_1.json")));
    EXPECT_EQ(out.error, "");
    ASSERT_EQ(out.value.size(), 3u);
    EXPECT_EQ(out.value[0].day, "2024-03-29 09:31:00");
    EXPECT_DOUBLE_EQ(out.value[0].open, 7.13);
    EXPECT_DOUBLE_EQ(out.value[0].high, 7.15);
    EXPECT_DOUBLE_EQ(out.value[0].low, 7.12);
    EXPECT_DOUBLE_EQ(out.value[0].close, 7.14);
    EXPECT_DOUBLE_EQ(out.value[0].volume, 1283400);
    EXPECT_DOUBLE_EQ(out.value[0].amount, 9163476);
    EXPECT_DOUBLE_EQ(out.value[1].open, 10.5);  // text "10.50"
    EXPECT_EQ(out.value[2].open, 0);             // text "--"
    EXPECT_EQ(out.value[2].day, "2024-03-29 09:33:00");

    // Rows under "data" are found too. The number is dropped and the empty object is kept, giving
    // 2 rows.
    auto data = SinaCn(Reply(R"({"data":[{"day":"d"},1,{}]})"));
    EXPECT_EQ(data.value.size(), 2u);

    // A null body, even with surrounding whitespace, is an empty success like "[]".
    for (const char* body : {"null", "  null\n", "\r\nnull  "}) {
        auto none = SinaCn(Reply(body));
        EXPECT_TRUE(none.value.empty());
        EXPECT_EQ(none.error, "") << body;
    }
    auto empty = SinaCn(Reply("[]"));
    EXPECT_EQ(empty.error, "");

    // An object with no row array gives "Invalid response" with no excerpt, or its "msg" when one
    // is present.
    auto object = SinaCn(Reply(R"({"result":{"status":{"code":0}}})"));
    EXPECT_EQ(object.error, "Invalid response");
    auto withMsg = SinaCn(Reply(R"({"msg":"symbol error"})"));
    EXPECT_EQ(withMsg.error, "symbol error");
    // A body that is almost "null" is still not JSON, so it gives kBadReplyFormat.
    auto garbage = SinaCn(Reply(200, "nulll"));
    EXPECT_EQ(garbage.error, kBadReplyFormat);
    auto transport = SinaCn(TransportFailure("Operation timed out after 15000 milliseconds"));
    EXPECT_EQ(transport.error, "Operation timed out after 15000 milliseconds");
}

TEST(SinaKlineReply, HongKongBarsAndStatus) {
    auto out = SinaHk(Reply(Fixture("sina_hk_hk00700_5.json")));
    EXPECT_EQ(out.error, "");
    ASSERT_EQ(out.value.size(), 2u);
    EXPECT_EQ(out.value[0].day, "2024-03-28 09:35:00");
    EXPECT_DOUBLE_EQ(out.value[0].close, 286.4);
    EXPECT_DOUBLE_EQ(out.value[1].volume, 812300);

    // A root "data" array is accepted, and the text "1" is read as 1.
    auto rootData = SinaHk(Reply(R"({"data":[{"day":"x","open":"1"}]})"));
    ASSERT_EQ(rootData.value.size(), 1u);
    EXPECT_EQ(rootData.value[0].open, 1);

    // A status code given as text with a leading space still counts as zero.
    auto textZero = SinaHk(Reply(R"({"result":{"status":{"code":" 0"},"data":[{"day":"x"}]}})"));
    EXPECT_EQ(textZero.value.size(), 1u);

    struct Case {
        const char* name;
        std::string body;
        std::string reason;
    };
    // Each failure gives its reason, then ": " and the body. A non-zero or unreadable status gives
    // Status error. A missing data array gives No data. An empty array, or one with no object
    // rows, gives No valid kline row.
    const Case failures[] = {
        {"status 13", R"({"result":{"status":{"code":13,"msg":"no right"},"data":[{"day":"x"}]}})", "Status error"},
        {"status text 1", R"({"result":{"status":{"code":"1"}}})", "Status error"},
        {"status text without a number", R"({"result":{"status":{"code":"bad"},"data":[{"day":"x"}]}})",
         "Status error"},
        {"no data", R"({"result":{"status":{"code":0}}})", "No data"},
        {"empty data", R"({"result":{"status":{"code":0},"data":[]}})", "No valid kline row"},
        {"no object rows", R"({"result":{"data":[1,"x"]}})", "No valid kline row"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        auto failed = SinaHk(Reply(c.body));
        EXPECT_TRUE(failed.value.empty());
        EXPECT_EQ(failed.error, c.reason + ": " + c.body);
    }

    std::string longBody = R"({"result":{"status":{"code":13},"note":")" + std::string(200, 'q') + "\"}}";
    auto cut = SinaHk(Reply(longBody));
    // Long bodies are cut to 160 characters plus "...", as in the other readers.
    EXPECT_EQ(cut.error, "Status error: " + longBody.substr(0, 160) + "...");

    // A root array is not the expected object, so it gives "Invalid response" with no excerpt.
    auto array = SinaHk(Reply("[]"));
    EXPECT_EQ(array.error, "Invalid response");
    auto transport = SinaHk(TransportFailure("Connection refused"));
    EXPECT_EQ(transport.error, "Connection refused");
}

TEST(TencentKlineReply, AdjustedDayBars) {
    auto out = Tencent(Reply(Fixture("tencent_sh600000_qfq.json")), "sh600000", "qfq");
    EXPECT_EQ(out.error, "");
    ASSERT_EQ(out.value.size(), 2u);
    EXPECT_EQ(out.value[0].day, "2024-03-28");
    EXPECT_DOUBLE_EQ(out.value[0].open, 7.10);
    EXPECT_DOUBLE_EQ(out.value[0].close, 7.12);
    EXPECT_DOUBLE_EQ(out.value[0].high, 7.16);
    EXPECT_DOUBLE_EQ(out.value[0].low, 7.08);
    EXPECT_DOUBLE_EQ(out.value[0].volume, 356121);
    // These day bars carry no amount, so it stays 0.
    EXPECT_EQ(out.value[0].amount, 0);
    EXPECT_EQ(out.value[1].amount, 0);

    // "hfq" reads "hfqday", other words "day" first.
    auto hfq = Tencent(Reply(Fixture("tencent_sh600000_qfq.json")), "sh600000", "hfq");
    ASSERT_EQ(hfq.value.size(), 1u);
    EXPECT_DOUBLE_EQ(hfq.value[0].open, 90.1);
    auto plain = Tencent(Reply(Fixture("tencent_sh600000_qfq.json")), "sh600000", "n");
    ASSERT_EQ(plain.value.size(), 1u);
    EXPECT_DOUBLE_EQ(plain.value[0].open, 7.0);

    // Each bar is read by position: day, open, close, high, low, volume. So "10.1" is the open and
    // "10.3" the close. With "qfqday" absent, "day" is used.
    const std::string onlyDay = R"({"code":0,"data":{"sz000001":{"day":[["2024-01-02","10.1","10.3","10.5","10.0","12345.0"]]}}})";
    auto fallback = Tencent(Reply(onlyDay), "sz000001", "qfq");
    ASSERT_EQ(fallback.value.size(), 1u);
    EXPECT_DOUBLE_EQ(fallback.value[0].open, 10.1);
    EXPECT_DOUBLE_EQ(fallback.value[0].close, 10.3);
    EXPECT_DOUBLE_EQ(fallback.value[0].high, 10.5);
    EXPECT_DOUBLE_EQ(fallback.value[0].low, 10.0);
    EXPECT_DOUBLE_EQ(fallback.value[0].volume, 12345);

    const std::string noDay = R"({"data":{"sh600000":{"qfqday":[["a",1,2,3,4,5]],"hfqday":[["b",1,2,3,4,5]]}}})";
    // With neither the requested member nor "day" present, the first bar member present is used,
    // here "qfqday".
    auto firstPresent = Tencent(Reply(noDay), "sh600000", "other");
    ASSERT_EQ(firstPresent.value.size(), 1u);
    EXPECT_EQ(firstPresent.value[0].day, "a");
}

TEST(TencentKlineReply, InstrumentEntryAndBarRules) {
    // The entry is also found under the code without its "hk" prefix.
    const std::string stripped = R"({"data":{"00700":{"qfqday":[["2024-01-02",300,301,305,299,1000]]}}})";
    auto hk = Tencent(Reply(stripped), "hk00700", "qfq");
    ASSERT_EQ(hk.value.size(), 1u);
    EXPECT_DOUBLE_EQ(hk.value[0].close, 301);

    // When no entry matches the symbol, the first object entry is used, and "x" is skipped.
    const std::string other = R"({"data":{"x":1,"sz000002":{"day":[["d",1,2,3,4,5]]}}})";
    auto first = Tencent(Reply(other), "sh600000", "n");
    EXPECT_EQ(first.value.size(), 1u);

    const std::string rows = R"({"data":{"sh600000":{"qfqday":[
        ["short",1,2,3,4],
        ["bad close",1,"abc",3,4,5],
        ["bad volume",1,2,3,4,"abc",6,7],
        ["empty high",1,2,"",4,5],
        "not an array",
        [20240102,"1.5",2,3,4,5]]}}})";
    // Rows shorter than six, non-arrays, and rows with an unreadable close or an empty high are
    // dropped. An unreadable volume only zeroes that member, and extra members are ignored. A
    // number as the day gives an empty day, so 2 rows are kept.
    auto kept = Tencent(Reply(rows), "sh600000", "qfq");
    ASSERT_EQ(kept.value.size(), 2u);
    EXPECT_EQ(kept.value[0].day, "bad volume");
    EXPECT_EQ(kept.value[0].volume, 0);
    EXPECT_EQ(kept.value[1].day, "");  // a day that is no text
    EXPECT_DOUBLE_EQ(kept.value[1].open, 1.5);
}

TEST(TencentKlineReply, Failures) {
    struct Case {
        const char* name;
        std::string body;
        std::string reason;
    };
    // A message with an empty data array gives the message. A non-object or empty data, or an
    // entry that is no object, gives Invalid response. A missing or non-array bar member gives No
    // day data. Only short rows give No valid kline row. Each reason is followed by the body.
    const Case cases[] = {
        {"message with empty data", R"({"code":-1,"msg":"param error","data":[]})", "param error"},
        {"data not an object", R"({"code":0,"data":"x"})", "Invalid response"},
        {"no object entry", R"({"code":0,"data":{"sh600000":[1]}})", "Invalid response"},
        {"empty data object", R"({"code":0,"data":{}})", "Invalid response"},
        {"no bar array", R"({"data":{"sh600000":{"qt":{}}}})", "No day data"},
        {"bar member not an array", R"({"data":{"sh600000":{"qfqday":{}}}})", "No day data"},
        {"only short bars", R"({"data":{"sh600000":{"qfqday":[["d",1,2,3,4]]}}})", "No valid kline row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = Tencent(Reply(c.body), "sh600000", "qfq");
        EXPECT_TRUE(out.value.empty());
        EXPECT_EQ(out.error, c.reason + ": " + c.body);
    }
    // A message with a non-empty "data" array is no failure by itself; the array is not an object.
    auto msgArray = Tencent(Reply(R"({"msg":"x","data":[1]})"), "sh600000", "qfq");
    EXPECT_EQ(msgArray.error, R"(Invalid response: {"msg":"x","data":[1]})");

    // A root array gets no body excerpt, and a non-JSON body gives kBadReplyFormat.
    auto notObject = Tencent(Reply("[1,2]"), "sh600000", "qfq");
    EXPECT_EQ(notObject.error, "Invalid response");
    auto garbage = Tencent(Reply(200, "<html>"), "sh600000", "qfq");
    EXPECT_EQ(garbage.error, kBadReplyFormat);
    auto transport = Tencent(TransportFailure("Could not resolve host: web.ifzq.gtimg.cn"), "sh600000", "qfq");
    EXPECT_EQ(transport.error, "Could not resolve host: web.ifzq.gtimg.cn");
}

TEST(TencentKlineReply, NumberReader) {
    rapidjson::Document doc;
    // The array holds one JSON value of each kind that the number reader must handle.
    doc.Parse(R"([1.5,"2.25","  3x","abc","",null,true,[1]])");
    struct Case {
        double value;
        bool ok;
    };
    // A number and numeric text are read. "  3x" gives its leading 3 with success. Other text,
    // empty text, null, a bool and an array give 0 and failure.
    const Case expected[] = {{1.5, true}, {2.25, true}, {3, true}, {0, false},
                             {0, false},  {0, false},   {0, false}, {0, false}};
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
        // The flag is seeded true, so a false result must be written by the reader.
        bool ok = true;
        EXPECT_EQ(TryParseDouble(doc[i], ok), expected[i].value) << i;
        EXPECT_EQ(ok, expected[i].ok) << i;
    }
}
