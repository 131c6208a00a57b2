// Sector tree, stock sectors, sector members, number texts and sector money flow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "board_test_support.h"

using namespace boards_test;

// Each case pins one reading rule: the leading number is read and anything after it ends the read,
// so "3-2" gives 3, "12-3" gives 12 and "1.2.3" gives 1.2. Leading spaces and comma separators are
// skipped, as " 7 万" and "1,234.5亿" show. A lone sign or dot, a bare exponent, an empty text, a
// unit alone and the overflowing "1e999" all fail.
TEST(NumberText, ReadsNumbersAmongUnitsAndSeparators) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12.5%", true, 12.5},     {"+3", true, 3},         {"1,234.5亿", true, 1234.5}, {"-3.2%", true, -3.2},
        {"3-2", true, 3},          {"1.2.3", true, 1.2},    {"12-3", true, 12},        {" 7 万", true, 7},
        {"1e3", true, 1000},       {"-", false, 0},         {"+", false, 0},           {"--", false, 0},
        {".", false, 0},           {"e5", false, 0},        {"abc", false, 0},         {"", false, 0},
        {"1e999", false, 0},       {"亿", false, 0},
    };
    for (const auto& c : cases) {
        // -42 is a sentinel that no case expects, so a failed read that wrote anything at all
        // would show up here.
        double value = -42;
        EXPECT_EQ(ParseJsonNumberText(c.text, value), c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, -42) << c.text << ": a failed read leaves the place untouched";
    }
    // A null text must fail like an empty one and leave the earlier value 1 in place.
    double value = 1;
    EXPECT_FALSE(ParseJsonNumberText(nullptr, value));
    EXPECT_EQ(value, 1);
}

// Node fields are only taken from JSON values of the expected kind. The level sent as text, the
// leaf flag sent as a double, a null and an integer too wide for 32 bits all fall back to 0 and
// are not converted.
TEST(SectorReply, TreeNodesTakeOnlyTheirOwnTypes) {
    Delivery<HszgNode> d;
    ParseSectorTree(Reply(Fixture("sector_tree.json")), Into(d));
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.items.size(), 3u);  // the node with a numeric code has no code and is dropped
    const HszgNode& bank = d.items[1];
    EXPECT_EQ(bank.name, "银行");
    EXPECT_EQ(bank.code, "hy001");
    EXPECT_EQ(bank.pcode, "hy");
    EXPECT_EQ(bank.pname, "行业");
    EXPECT_EQ(bank.level, 2);
    EXPECT_EQ(bank.isleaf, 1);
    EXPECT_EQ(bank.type1, 1);
    EXPECT_EQ(bank.type2, 2);
    // Index 2 is the node whose fields carry the wrong JSON kinds, so every one of its checked
    // numbers must be the default.
    const HszgNode& odd = d.items[2];
    EXPECT_EQ(odd.level, 0);  // the text "2"
    EXPECT_EQ(odd.isleaf, 0); // the number 1.0
    EXPECT_EQ(odd.type1, 0);  // null
    EXPECT_EQ(odd.type2, 0);  // beyond 32 bits
}

// Items are read from only two places: a root array or a "data" array. A nested data.list, a root
// "list", HTTP 500 without data, non-JSON and a transport failure give no items, each with its own
// error text. An error envelope that still carries a data array counts as success, and an empty
// data array is success with no items.
TEST(SectorReply, ItemArrayIsRootOrData) {
    struct Case {
        const char* what;
        ApiResponse reply;
        size_t nodes;
        std::string error;
    } cases[] = {
        {"root array", Reply(R"([{"code":"a"},{"code":"b"}])"), 2, ""},
        {"data array", Reply(R"({"data":[{"code":"a"}]})"), 1, ""},
        {"data.list", Reply(R"({"data":{"list":[{"code":"a"}]}})"), 0, "Invalid response"},
        {"root list", Reply(R"({"list":[{"code":"a"}]})"), 0, "Invalid response"},
        {"error envelope with data", Reply(R"({"code":1,"msg":"x","data":[{"code":"a"}]})"), 1, ""},
        {"error envelope, HTTP 500", Reply(R"({"code":500,"msg":"x"})", 500), 0, "Invalid response"},
        {"empty", Reply(R"({"data":[]})"), 0, ""},
        {"not JSON", Reply("<html>", 404), 0, "服务器返回数据格式异常"},
        {"transport", TransportFailure(), 0, kHttpErrSend},
    };
    for (const auto& c : cases) {
        // A fresh Delivery for each case keeps the items and error of an earlier case from leaking
        // in.
        Delivery<HszgNode> d;
        ParseSectorTree(c.reply, Into(d));
        EXPECT_EQ(d.items.size(), c.nodes) << c.what;
        EXPECT_EQ(d.error, c.error) << c.what;
    }
}

// Entries with only a name are kept, with an empty code. Item 2 has a code but no parent or level,
// and comes back with an empty parent code and level 0.
TEST(SectorReply, StockSectorsKeepCodeOrName) {
    Delivery<HszgNode> d;
    ParseStockSectors(Reply(Fixture("stock_sectors.json")), Into(d));
    ASSERT_EQ(d.items.size(), 3u);
    EXPECT_EQ(d.items[0].code, "hy001");
    EXPECT_EQ(d.items[1].name, "上海板块");
    EXPECT_EQ(d.items[1].code, "");
    EXPECT_EQ(d.items[2].code, "gn009");
    EXPECT_EQ(d.items[2].pcode, "");
    EXPECT_EQ(d.items[2].level, 0);
}

// The market comes from the exchange field when that field is a known exchange word, and otherwise
// from the code's digits. For example, 430047 maps to bj. A code with letters such as HK00700 gets
// no market. A code already prefixed with sh keeps its prefix in the code and still gets sh.
TEST(SectorReply, MembersGetTheirExchange) {
    Delivery<StockItem> d;
    ParseSectorMembers(Reply(Fixture("sector_members.json")), Into(d));
    ASSERT_EQ(d.error, "");
    struct Expected {
        std::string code, name, market;
    } expected[] = {
        {"600519", "贵州茅台", "sh"},
        {"000001", "平安银行", "sz"},
        {"430047", "诺思兰德", "bj"},
        {"HK00700", "腾讯控股", ""},
        {"sh600036", "招商银行", "sh"},
    };
    ASSERT_EQ(d.items.size(), std::size(expected));
    for (size_t i = 0; i < d.items.size(); ++i) {
        EXPECT_EQ(d.items[i].code, expected[i].code) << i;
        EXPECT_EQ(d.items[i].name, expected[i].name) << i;
        EXPECT_EQ(d.items[i].market, expected[i].market) << i;
    }
    // A trailing space or an unknown exchange name makes the exchange field unusable. The six
    // digits then decide: 688001 maps to sh and 830001 to bj, whatever the field held.
    Delivery<StockItem> trailing;
    ParseSectorMembers(Reply(R"([{"dm":"688001","jys":"sh "},{"dm":"830001","jys":"NASDAQ"},{"dm":"12345"}])"),
                       Into(trailing));
    ASSERT_EQ(trailing.items.size(), 3u);
    EXPECT_EQ(trailing.items[0].market, "sh");  // "sh " is no exchange word: the digits decide
    EXPECT_EQ(trailing.items[1].market, "bj");
    EXPECT_EQ(trailing.items[2].market, "");    // five digits tell nothing
    EXPECT_EQ(trailing.items[2].code, "12345");
}

// Numbers are printed with four decimals, so 15 becomes 15.0000. A numeric string passes through
// unchanged, and null, booleans and objects become "-".
TEST(MoneyFlow, FieldTexts) {
    rapidjson::Document doc;
    doc.Parse(R"({"a":15,"b":1234.5,"c":"1234.5","d":null,"e":true,"f":{},"g":-0.00001})");
    EXPECT_EQ(FormatFixedNumber(doc["a"]), "15.0000");
    EXPECT_EQ(FormatFixedNumber(doc["b"]), "1234.5000");
    EXPECT_EQ(FormatFixedNumber(doc["c"]), "1234.5");
    EXPECT_EQ(FormatFixedNumber(doc["d"]), "-");
    EXPECT_EQ(FormatFixedNumber(doc["e"]), "-");
    EXPECT_EQ(FormatFixedNumber(doc["f"]), "-");
}

TEST(MoneyFlow, PercentageRule) {
    struct Case {
        const char* value;
        std::string text;
    } cases[] = {
        {"0.0532", "5.32%"}, {"\"0.0532\"", "5.32%"}, {"2.1", "2.10%"},   {"1", "1.00%"},
        {"-1", "-1.00%"},    {"-0.5", "-50.00%"},    {"0", "0.00%"},     {"3.5", "3.50%"},
        {"\"3.2%\"", "3.2%"}, {"\"abc\"", "abc"},     {"null", "-"},      {"\"\"", "-"},
        {"\" 0.1 \"", "10.00%"}, {"\"-\"", "-"},
    };
    for (const auto& c : cases) {
        rapidjson::Document doc;
        // Each value is spliced into a one-member object, so every case goes through the same
        // field lookup as a real reply.
        doc.Parse((std::string(R"({"ts_changeratio":)") + c.value + "}").c_str());
        ASSERT_FALSE(doc.HasParseError()) << c.value;
        EXPECT_EQ(ReadMoneyFlowField(doc, "ts_changeratio"), c.text) << c.value;
    }
    rapidjson::Document empty;
    empty.Parse("{}");
    EXPECT_EQ(ReadMoneyFlowField(empty, "ts_changeratio"), "-");
}

// A page below 1 becomes 1. The count is held between 1 and 200, so 500 gives 200 and 0 gives 1.
// An empty sort falls back to netamount, the ascending flag becomes 0 or 1, and a negative
// category becomes 0. The sort key is percent-encoded as UTF-8 bytes, with the space as %20.
TEST(MoneyFlow, PathClamps) {
    EXPECT_EQ(SectorMoneyFlowPath(1, 80, "netamount", false, 0),
              "/quotes_service/api/json_v2.php/MoneyFlow.ssl_bkzj_bk?page=1&num=80&sort=netamount&asc=0&fenlei=0");
    EXPECT_EQ(SectorMoneyFlowPath(0, 500, "", true, -3),
              "/quotes_service/api/json_v2.php/MoneyFlow.ssl_bkzj_bk?page=1&num=200&sort=netamount&asc=1&fenlei=0");
    EXPECT_EQ(SectorMoneyFlowPath(3, 0, "净 额", false, 1),
              "/quotes_service/api/json_v2.php/MoneyFlow.ssl_bkzj_bk?page=3&num=1&sort=%E5%87%80%20%E9%A2%9D&asc=0&fenlei=1");
}

TEST(MoneyFlow, Lines) {
    // Each row becomes one line. Missing fields show "-", a row without a representative stock
    // shows "-(-)", and values follow the FieldTexts and PercentageRule readings.
    auto d = ParseLinesOf(ParseSectorMoneyFlow, Reply(Fixture("money_flow.json")));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.items, (std::vector<std::string>{
                           "板块:银行 净流入:1234.5000 净流入率:0.0123 成交额(亿):15.0000 代表股:浦发银行(sh600000) "
                           "代表股涨跌幅:5.32%",
                           "板块:只有名称 净流入:- 净流入率:- 成交额(亿):- 代表股:-(-) 代表股涨跌幅:-",
                           "板块:文本 净流入:1234.5 净流入率:- 成交额(亿):- 代表股:-(-) 代表股涨跌幅:3.2%",
                           "板块:数字 净流入:- 净流入率:- 成交额(亿):- 代表股:-(-) 代表股涨跌幅:-50.00%",
                       }));
    // An empty result array is an invalid response, and a reply carrying only "msg" surfaces that
    // message as the error. A "data" array is accepted as the row list.
    EXPECT_EQ(ParseLinesOf(ParseSectorMoneyFlow, Reply(R"({"result":[]})")).error, "Invalid response");
    EXPECT_EQ(ParseLinesOf(ParseSectorMoneyFlow, Reply(R"({"msg":"参数错误"})")).error, "参数错误");
    auto wrapped = ParseLinesOf(ParseSectorMoneyFlow, Reply(R"({"data":[{"name":"a"}]})"));
    EXPECT_EQ(wrapped.items.size(), 1u);
    EXPECT_EQ(ParseLinesOf(ParseSectorMoneyFlow, TransportFailure()).error, kHttpErrSend);
}

// ---------------------------------------------------------------------------------------------

class SectorCalls : public BoardServerTest {};

// The stock code "sz000001" reaches the path as its six digits only. Each answer's item count
// matches the direct parse tests of the same fixtures.
TEST_F(SectorCalls, TreeStockSectorsAndMembersRequests) {
    server.Reply("GET", "/api/stock/hszg/list", {{200, Fixture("sector_tree.json")}});
    server.Reply("GET", "/api/stock/hszg/zg/000001", {{200, Fixture("stock_sectors.json")}});
    server.Reply("GET", "/api/stock/hszg/gg/hy001", {{200, Fixture("sector_members.json")}});
    Inbox<Delivery<HszgNode>> nodes;
    Inbox<Delivery<StockItem>> members;
    client.FetchSectorTree(To(nodes));
    // Waiting for each answer before the next call keeps the recorded request order equal to the
    // call order.
    ASSERT_TRUE(nodes.WaitFor(1));
    client.FetchStockSectors("sz000001", To(nodes));
    ASSERT_TRUE(nodes.WaitFor(2));
    client.FetchSectorMembers("hy001", To(members));
    ASSERT_TRUE(members.WaitFor(1));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/api/stock/hszg/list");
    EXPECT_EQ(requests[1].target, "/api/stock/hszg/zg/000001");
    EXPECT_EQ(requests[2].target, "/api/stock/hszg/gg/hy001");
    EXPECT_EQ(nodes.At(0).items.size(), 3u);
    EXPECT_EQ(nodes.At(1).items.size(), 3u);
    EXPECT_EQ(members.At(0).items.size(), 5u);
}

TEST_F(SectorCalls, StockCodeDigitsAndArgumentAnswers) {
    server.Reply("GET", "/api/stock/hszg/zg/600519", {{200, "[]"}});
    Inbox<Delivery<HszgNode>> nodes;
    // Prefixes, exchange suffixes and inner spaces are all stripped to the digits, so all three
    // spellings reach the same path.
    for (const char* code : {"sh600519", "600519.SH", "60 05 19"}) client.FetchStockSectors(code, To(nodes));
    ASSERT_TRUE(nodes.WaitFor(3));
    for (const auto& r : server.Requests()) EXPECT_EQ(r.target, "/api/stock/hszg/zg/600519");

    Delivery<HszgNode> empty, letters;
    // An empty code and a code with no digits are answered without a request, which is why the
    // count below stays at the three requests sent by the loop.
    client.FetchStockSectors("", Into(empty));
    client.FetchStockSectors("SH", Into(letters));
    EXPECT_EQ(empty.error, "code empty");
    EXPECT_EQ(letters.error, "invalid_code");
    // The argument check answers on the caller's thread before the fetch returns, which is why the
    // plain Into deliveries can be read at once without waiting.
    EXPECT_EQ(letters.thread, std::this_thread::get_id());
    Delivery<StockItem> noSector;
    client.FetchSectorMembers("", Into(noSector));
    // A single call shows that the empty-code answer is delivered exactly once.
    EXPECT_EQ(noSector.calls, 1);
    EXPECT_EQ(noSector.error, "code empty");
    EXPECT_EQ(server.RequestCount(), 3u);
}

// The sector code comes from the server's tree; it must stay one path segment whatever it holds.
TEST_F(SectorCalls, SectorCodeIsEncodedInThePath) {
    // HandleOthers answers any path, so the encoded targets are recorded rather than rejected as
    // unknown routes.
    server.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, "[]"); });
    Inbox<Delivery<StockItem>> inbox;
    client.FetchSectorMembers(" hy 001", To(inbox));
    ASSERT_TRUE(inbox.WaitFor(1));
    client.FetchSectorMembers("../../account?x=1#y", To(inbox));
    ASSERT_TRUE(inbox.WaitFor(2));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Spaces become %20, and '/', '?', '=' and '#' are percent-encoded. The code therefore stays
    // one segment and cannot add a query or a fragment, as the empty query confirms.
    EXPECT_EQ(requests[0].target, "/api/stock/hszg/gg/%20hy%20001");
    EXPECT_EQ(requests[1].target, "/api/stock/hszg/gg/..%2F..%2Faccount%3Fx%3D1%23y");
    EXPECT_EQ(requests[1].query, "");
}

// Money flow is a GET to its own service path, with the same query that SectorMoneyFlowPath builds
// for these arguments, and it carries no Referer header.
TEST_F(SectorCalls, MoneyFlowGoesToTheMoneyFlowService) {
    server.Reply("GET", "/quotes_service/api/json_v2.php/MoneyFlow.ssl_bkzj_bk", {{200, Fixture("money_flow.json")}});
    Inbox<Lines> inbox;
    client.FetchSectorMoneyFlow(1, 80, "netamount", false, 0, To(inbox));
    auto d = Await(inbox);
    auto request = OnlyRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target,
              "/quotes_service/api/json_v2.php/MoneyFlow.ssl_bkzj_bk?page=1&num=80&sort=netamount&asc=0&fenlei=0");
    EXPECT_FALSE(request.HasHeader("Referer"));
    EXPECT_EQ(d.items.size(), 4u);
}
