// The plain-text quote formats of the outside Tencent and Sina services (GBK bodies).
#include <gtest/gtest.h>

#include <algorithm>

#include "api/quotes/quote_parsers.h"
#include "core/client_text.h"
#include "quote_test_support.h"

using quotetest::AsPairs;
using quotetest::Fixture;
using quotetest::Rows;

namespace {

// Tests for the plain-text quote bodies: a quoted GBK body is decoded and split into fields, which
// then become QuoteData records or label rows, and the global index body is read into records,
// items and lines. Fields wraps SplitQuotedFields and also expects it to succeed, so a fixture
// that fails to parse shows up as a failed expectation plus an empty field list. Fixtures come
// from tests/data/quotes through Fixture, and most row tests pass the rows through
// RemoveJunkValues first. The last test pins the request paths and their percent-encoding.
std::vector<std::string> Fields(const std::string& body, char delimiter) {
    std::vector<std::string> fields;
    EXPECT_TRUE(SplitQuotedFields(body, delimiter, fields));
    return fields;
}

// Only the text between the opening double quote and its closing quote is split. A body with no
// quote, or one whose quote is never closed, fails, while an empty quoted value succeeds with no
// fields. The damaged body ends with "~" yet gives three fields, so a trailing delimiter adds no
// empty last field.
TEST(QuotedFields, DecodesGbkAndSplitsTheQuotedValue) {
    auto fields = Fields(Fixture("tencent_sh600519.txt"), '~');
    ASSERT_EQ(fields.size(), 50u);
    EXPECT_EQ(fields[1], "贵州茅台");
    EXPECT_EQ(fields[2], "600519");

    std::vector<std::string> none;
    EXPECT_FALSE(SplitQuotedFields("no quotes at all", '~', none));
    EXPECT_FALSE(SplitQuotedFields("v_x=\"1~2~3", '~', none));
    ASSERT_TRUE(SplitQuotedFields("v_x=\"\";", '~', none));
    EXPECT_TRUE(none.empty());
    // Bytes that are not GBK become replacement characters; the fields around them survive.
    auto damaged = Fields(std::string("v=\"1~\xFF~3~\";"), '~');
    ASSERT_EQ(damaged.size(), 3u);
    EXPECT_EQ(damaged[2], "3");
}

// The leading number of a field is written into the member, so " 12.5元" gives 12.5. An index past
// the end leaves the member untouched. "--", an empty text and the out-of-range "1e999" all set it
// to 0.
TEST(SetQuoteFieldFromText, ReadsLeadingNumbersAndLeavesMissingFields) {
    std::vector<std::string> fields(35);
    fields[3] = " 12.5元";
    fields[4] = "--";
    fields[5] = "";
    fields[6] = "1e999";
    double member = 7;
    SetQuoteFieldFromText(fields, 40, member);
    EXPECT_EQ(member, 7);
    SetQuoteFieldFromText(fields, 3, member);
    EXPECT_EQ(member, 12.5);
    SetQuoteFieldFromText(fields, 4, member);
    EXPECT_EQ(member, 0);
    member = 7;
    SetQuoteFieldFromText(fields, 5, member);
    EXPECT_EQ(member, 0);
    member = 7;
    SetQuoteFieldFromText(fields, 6, member);
    EXPECT_EQ(member, 0);
}

// Fields map to members by their position in the record. Status becomes 1, and t keeps the text's
// own date-time wording unchanged.
TEST(TencentQuote, RecordFromAFullReply) {
    QuoteData quote = TencentQuoteFromFields(Fields(Fixture("tencent_sh600519.txt"), '~'));
    EXPECT_EQ(quote.status, 1);
    EXPECT_DOUBLE_EQ(quote.p, 1688.00);
    EXPECT_DOUBLE_EQ(quote.yc, 1680.00);
    EXPECT_DOUBLE_EQ(quote.o, 1682.00);
    EXPECT_DOUBLE_EQ(quote.v, 23456);
    EXPECT_DOUBLE_EQ(quote.ud, 8.00);
    EXPECT_DOUBLE_EQ(quote.pc, 0.48);
    EXPECT_DOUBLE_EQ(quote.h, 1699.00);
    EXPECT_DOUBLE_EQ(quote.l, 1675.50);
    EXPECT_DOUBLE_EQ(quote.cje, 395000);  // in units of 10 000, as the text gives it
    EXPECT_EQ(quote.t, "2024年05月06日15时00分03秒");
}

// The amount is read from index 37. With 35 or 37 fields cje stays 0, and only the 38-field record
// takes "888". The resize calls pad the new fields with the given text, so the values at indexes
// 35 and 36 are never used for the amount.
TEST(TencentQuote, ShortRecordsLeaveTheAmountEmpty) {
    auto fields = Fields(Fixture("tencent_short35.txt"), '~');
    ASSERT_EQ(fields.size(), 35u);
    QuoteData quote = TencentQuoteFromFields(fields);
    EXPECT_DOUBLE_EQ(quote.p, 10.50);
    EXPECT_EQ(quote.cje, 0);
    fields.resize(37, "999");
    EXPECT_EQ(TencentQuoteFromFields(fields).cje, 0);
    fields.resize(38, "888");
    EXPECT_EQ(TencentQuoteFromFields(fields).cje, 888);
}

// Rows keep the text's own figures and decimals. Outer and inner volume share one row, and each
// order-book level joins its price and lots, so the labels and values carry ";" and "," inside
// them. Both market value rows get the "亿" unit.
TEST(TencentQuote, DetailRowsOfAFullReply) {
    Rows rows = AsPairs(RemoveJunkValues(TencentQuoteRows(Fields(Fixture("tencent_sh600519.txt"), '~'))));
    Rows expected = {
        {"股票名称", "贵州茅台"},
        {"股票代码", "600519"},
        {"最新", "1688.00"},
        {"涨跌", "8.00"},
        {"涨跌幅", "0.48%"},
        {"昨日收盘", "1680.00"},
        {"今日开盘", "1682.00"},
        {"最高", "1699.00"},
        {"最低", "1675.50"},
        {"涨停价", "1848.00"},
        {"跌停价", "1512.00"},
        {"市净率", "8.50"},
        {"市盈率", "25.10"},
        {"振幅", "1.40%"},
        {"换手率", "0.19%"},
        {"成交量(手)", "23456"},
        {"外盘;", "12000手,内盘;11456手"},
        {"买1;", "1687.99,买1手;3"},
        {"买2;", "1687.98,买2手;1"},
        {"买3;", "1687.50,买3手;2"},
        {"买4;", "1687.00,买4手;10"},
        {"买5;", "1686.88,买5手;5"},
        {"卖1;", "1688.00,卖1手;7"},
        {"卖2;", "1688.50,卖2手;2"},
        {"卖3;", "1689.00,卖3手;4"},
        {"卖4;", "1689.50,卖4手;1"},
        {"卖5;", "1690.00,卖5手;12"},
        {"流通市值", "21204.00亿"},
        {"总市值", "21204.00亿"},
        {"成交额(万)", "395000"},
        {"时间", "2024年05月06日15时00分03秒"},
    };
    EXPECT_EQ(rows, expected);
}

// In a 35-field record, absent fields still leave their unit ("%", "亿"). Such a value is not junk
// and stays, while rows whose value is fully empty are removed.
TEST(TencentQuote, RowsOfAShortRecordDropEmptyValues) {
    Rows rows = AsPairs(RemoveJunkValues(TencentQuoteRows(Fields(Fixture("tencent_short35.txt"), '~'))));
    auto value = [&](const std::string& label) -> std::string {
        for (const auto& [l, v] : rows)
            if (l == label) return v;
        return "<none>";
    };
    EXPECT_EQ(value("振幅"), "%");
    EXPECT_EQ(value("换手率"), "%");
    EXPECT_EQ(value("流通市值"), "亿");
    EXPECT_EQ(value("总市值"), "亿");
    for (const char* dropped : {"涨停价", "跌停价", "市净率", "市盈率", "成交额(万)"}) {
        EXPECT_EQ(value(dropped), "<none>") << dropped;
    }
    EXPECT_EQ(value("股票名称"), "平安银行");
    EXPECT_EQ(value("买1;"), "10.49,买1手;300");
    EXPECT_EQ(value("时间"), "2024年05月06日15时00分03秒");
    EXPECT_EQ(rows.size(), 9u + 12u + 4u + 1u);  // rows 1-9, volume to ask 5, four unit-only rows, time
}

// The comma record fills price, change, percent and the four prices, but v, cje and t stay empty
// in the record even though the rows show volume, amount and time. Rows write prices with three
// decimals, keep volume and amount as integer texts, take the code from the argument, and join
// date and time into one 时间 row.
TEST(SinaHkQuote, RecordAndRows) {
    auto fields = Fields(Fixture("sina_hk00700.txt"), ',');
    QuoteData quote = SinaHkQuoteFromFields(fields);
    EXPECT_EQ(quote.status, 1);
    EXPECT_DOUBLE_EQ(quote.p, 374.2);
    EXPECT_DOUBLE_EQ(quote.ud, 3.8);
    EXPECT_DOUBLE_EQ(quote.pc, 1.026);
    EXPECT_DOUBLE_EQ(quote.o, 372.0);
    EXPECT_DOUBLE_EQ(quote.h, 375.8);
    EXPECT_DOUBLE_EQ(quote.l, 369.6);
    EXPECT_DOUBLE_EQ(quote.yc, 370.4);
    EXPECT_EQ(quote.v, 0);
    EXPECT_EQ(quote.cje, 0);
    EXPECT_EQ(quote.t, "");

    Rows rows = AsPairs(RemoveJunkValues(SinaHkQuoteRows(fields, "00700")));
    Rows expected = {
        {"股票名称", "腾讯控股"}, {"股票代码", "00700"},   {"最新", "374.200"},     {"涨跌", "3.800"},
        {"涨跌幅", "1.026%"},     {"昨日收盘", "370.400"}, {"今日开盘", "372.000"}, {"最高", "375.800"},
        {"最低", "369.600"},      {"买1", "374.000"},      {"卖1", "374.200"},      {"成交量", "18234567"},
        {"成交额", "6812345678"}, {"市盈率", "24.560"},    {"52周最高", "417.800"},
        {"52周最低", "260.200"},  {"时间", "2024/05/06 16:08:00"},
    };
    EXPECT_EQ(rows, expected);
}

// The last row depends on the date at index 17 and the time at index 18: a date alone gives a 日期
// row, a time alone gives a 时间 row, and with neither, 52周最低 stays last.
TEST(SinaHkQuote, DateAndTimeRowVariants) {
    std::vector<std::string> fields(19, "1");
    fields[13] = "";
    auto last = [&](const std::vector<std::string>& f) { return AsPairs(SinaHkQuoteRows(f, "00700")).back(); };
    fields[17] = "2024/05/06";
    fields[18] = "";
    EXPECT_EQ(last(fields), (std::pair<std::string, std::string>{"日期", "2024/05/06"}));
    fields[17] = "";
    fields[18] = "16:08:00";
    EXPECT_EQ(last(fields), (std::pair<std::string, std::string>{"时间", "16:08:00"}));
    fields[18] = "";
    EXPECT_EQ(last(fields), (std::pair<std::string, std::string>{"52周最低", "1"}));
    // The record has no turnover rate: no row pretends to show one.
    Rows rows = AsPairs(SinaHkQuoteRows(fields, "00700"));
    for (const auto& row : rows) EXPECT_NE(row.first, "换手率");
}

// Each record becomes one item and one line. Changes keep their sign, and the percent is stored
// without "%" while the line adds it back.
TEST(GlobalIndexText, RecordsItemsAndLines) {
    auto records = ReadGlobalIndexRecords(Fixture("global_indices.txt"));
    ASSERT_EQ(records.size(), 9u);
    auto items = GlobalIndexItemsFromRecords(records);
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0].name, "上证指数");
    EXPECT_EQ(items[0].code, "000001");
    EXPECT_EQ(items[0].price, "3150.25");
    EXPECT_EQ(items[0].change, "12.30");
    EXPECT_EQ(items[0].change_percent, "0.39");
    EXPECT_EQ(items[1].change, "-20.02");
    EXPECT_EQ(items[5].name, "恒生指数");
    EXPECT_EQ(items[8].code, ".INX");

    auto lines = GlobalIndexLinesFromRecords(records);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "上证指数(000001) 最新:3150.25 涨跌:12.30 涨幅:0.39%");
}

// A record may end at ";" or at its line end. The edited body, and then the same body with every
// LF turned into CRLF, must give the same nine records as the intact fixture.
TEST(GlobalIndexText, ALineWithoutItsSemicolonEndsAtItsLineEnd) {
    const std::string whole = Fixture("global_indices.txt");
    std::string body = whole;
    // The second and the last record lose their ";" (the last one also its line end).
    body.erase(body.find(";\n", body.find("v_s_sz399001")), 1);
    body.erase(body.rfind(';'));
    const auto expected = ReadGlobalIndexRecords(whole);
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(ReadGlobalIndexRecords(body), expected);
    // Windows line ends as well.
    std::string crlf;
    for (char c : body) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadGlobalIndexRecords(crlf), expected);
}

// Records with too few fields are dropped while reading. A record without a name still gives a
// line but no item, and a record without a percent gives a line without its 涨幅 part. A body with
// no records in it, such as an HTML page or an empty text, gives no records.
TEST(GlobalIndexText, SkipsShortRecordsAndKeepsLinesWithoutName) {
    // Five fields only, no name, no percent, a piece without marker, an unclosed quote.
    const std::string body = Fixture("global_indices_damaged.txt");
    auto records = ReadGlobalIndexRecords(body);
    ASSERT_EQ(records.size(), 2u);
    auto items = GlobalIndexItemsFromRecords(records);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "沪深300");
    auto lines = GlobalIndexLinesFromRecords(records);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "(399001) 最新:9700.11 涨跌:-20.02 涨幅:-0.21%");
    EXPECT_EQ(lines[1], "沪深300(000300) 最新:3600.00 涨跌:10.00");

    EXPECT_TRUE(ReadGlobalIndexRecords("<html>error</html>").empty());
    EXPECT_TRUE(ReadGlobalIndexRecords("").empty());
}

// Space, "&" and "=" in a code are percent-encoded, so the parts of "007&list=x" stay inside the
// single list value, and plain codes pass unchanged. The index path is a fixed list of nine codes.
TEST(TextPaths, CodesArePercentEncodedAndWellFormedOnesUnchanged) {
    EXPECT_EQ(TencentQuotePath("sh600519"), "/q=sh600519");
    EXPECT_EQ(TencentQuotePath("sz1 2&x=3"), "/q=sz1%202%26x%3D3");
    EXPECT_EQ(SinaHkQuotePath("00700"), "/?list=rt_hk00700");
    EXPECT_EQ(SinaHkQuotePath("007&list=x"), "/?list=rt_hk007%26list%3Dx");
    EXPECT_EQ(GlobalIndexPath(),
              "/qt?app=tengxuncaijing&q=s_sh000001,s_sz399001,s_sz399006,s_sh000688,s_sh000300,"
              "s_hkHSI,s_usDJI,s_usIXIC,s_usINX");
}

}  // namespace
