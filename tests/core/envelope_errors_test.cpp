// Replies whose envelope says the service failed and that carry no data must reach the user as that
// failure, never as an empty list ("no data") or an empty record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/boards/board_parsers.h"
#include "api/quotes/history_parsers.h"
#include "api/quotes/quote_parsers.h"
#include "core/api_response.h"

namespace {

ApiResponse Reply(const std::string& body, int status = 200) {
    HttpResult result;
    result.status = status;
    result.body = body;
    return ParseApiResponse(result);
}

// What a parser made of a reply: the error it reported and how many records it delivered.
struct Outcome {
    std::string error;
    size_t records = 0;
};

template <class Row>
std::function<void(const std::vector<Row>&, const std::string&)> Into(Outcome& out) {
    return [&out](const std::vector<Row>& rows, const std::string& error) {
        out.records = rows.size();
        out.error = error;
    };
}

struct ParserCase {
    const char* name;
    std::function<Outcome(const ApiResponse&)> run;
};

const std::vector<ParserCase>& Parsers() {
    static const std::vector<ParserCase> parsers = {
        {"tick trades", [](const ApiResponse& r) { Outcome o; ParseTickTrades(r, Into<TradeEntry>(o)); return o; }},
        {"K-line history", [](const ApiResponse& r) { Outcome o; ParseKlineHistory(r, Into<TickEntry>(o)); return o; }},
        {"recent bars", [](const ApiResponse& r) { Outcome o; ParseRecentHistory(r, Into<TickEntry>(o)); return o; }},
        {"MA history", [](const ApiResponse& r) { Outcome o; ParseMaHistory(r, Into<HistoryMaEntry>(o)); return o; }},
        {"MACD history",
         [](const ApiResponse& r) { Outcome o; ParseMacdHistory(r, Into<HistoryMacdEntry>(o)); return o; }},
        {"capital flow",
         [](const ApiResponse& r) { Outcome o; ParseCapitalFlowHistory(r, Into<CapitalFlowRecord>(o)); return o; }},
        {"A-share list", [](const ApiResponse& r) { Outcome o; ParseAShareList(r, 100, Into<StockItem>(o)); return o; }},
        {"fund list", [](const ApiResponse& r) { Outcome o; ParseFundList(r, Into<StockItem>(o)); return o; }},
        {"search", [](const ApiResponse& r) { Outcome o; ParseSearchSuggestions(r, Into<StockItem>(o)); return o; }},
        {"sector members", [](const ApiResponse& r) { Outcome o; ParseSectorMembers(r, Into<StockItem>(o)); return o; }},
        {"quote field rows",
         [](const ApiResponse& r) { Outcome o; ParseQuoteFieldRows(r, StockItem{}, Into<QuoteDetailRow>(o)); return o; }},
        {"key-metric rows",
         [](const ApiResponse& r) { Outcome o; ParseKeyMetricRows(r, StockItem{}, Into<QuoteDetailRow>(o)); return o; }},
        {"realtime key metrics",
         [](const ApiResponse& r) {
             Outcome o;
             ParseRealtimeKeyMetrics(r, [&o](const RealtimeKeyMetrics& m, const std::string& e) {
                 o.records = m.ok ? 1 : 0;
                 o.error = e;
             });
             return o;
         }},
        {"chip distribution",
         [](const ApiResponse& r) {
             Outcome o;
             ParseChipDistribution(r, [&o](const ChipDistRange&, const ChipDistRange&, const std::string& e) { o.error = e; });
             return o;
         }},
    };
    return parsers;
}

const std::vector<ParserCase>& EmptyArrayParsers() {
    static const std::vector<ParserCase> parsers = {
        {"sector tree", [](const ApiResponse& r) { Outcome o; ParseSectorTree(r, Into<HszgNode>(o)); return o; }},
        {"stock sectors", [](const ApiResponse& r) { Outcome o; ParseStockSectors(r, Into<HszgNode>(o)); return o; }},
        {"limit-up pool", [](const ApiResponse& r) { Outcome o; ParseLimitUpPool(r, Into<std::string>(o)); return o; }},
        {"limit-down pool",
         [](const ApiResponse& r) { Outcome o; ParseLimitDownPool(r, Into<std::string>(o)); return o; }},
        {"broken-limit pool",
         [](const ApiResponse& r) { Outcome o; ParseBrokenLimitPool(r, Into<std::string>(o)); return o; }},
        {"strong stock pool",
         [](const ApiResponse& r) { Outcome o; ParseStrongStockPool(r, Into<std::string>(o)); return o; }},
        {"sub-new stock pool",
         [](const ApiResponse& r) { Outcome o; ParseSubNewStockPool(r, Into<std::string>(o)); return o; }},
        {"new stock list",
         [](const ApiResponse& r) { Outcome o; ParseNewStockList(r, 10, Into<std::string>(o)); return o; }},
        {"limit-up digest",
         [](const ApiResponse& r) { Outcome o; ParseLimitUpDigest(r, Into<std::string>(o)); return o; }},
        {"smart picks",
         [](const ApiResponse& r) {
             Outcome o;
             ParseSmartPicks(r, [&o](const std::string&, int, const std::vector<ZnxgItem>& items, const std::string& e) {
                 o.records = items.size();
                 o.error = e;
             });
             return o;
         }},
    };
    return parsers;
}

TEST(EnvelopeErrors, EveryParserReportsTheServiceFailureWhenNoDataCame) {
    const char* replies[] = {
        R"({"code":500,"msg":"内部错误","data":[]})",
        R"({"code":500,"msg":"内部错误","data":{}})",
        R"({"code":500,"msg":"内部错误","data":null})",
        R"({"code":500,"msg":"内部错误"})",
    };
    for (const auto& parser : Parsers()) {
        for (const char* body : replies) {
            SCOPED_TRACE(std::string(parser.name) + " <- " + body);
            Outcome o = parser.run(Reply(body));
            EXPECT_EQ(o.error, "内部错误");
            EXPECT_EQ(o.records, 0u);
        }
    }
}

// Parsers whose own texts cover a reply without its array ("Invalid response", "智能选股数据为空"): an
// error code with an empty array is the service's failure too, never an empty list.
TEST(EnvelopeErrors, AnEmptyArrayUnderAnErrorCodeIsTheServiceFailure) {
    for (const auto& parser : EmptyArrayParsers()) {
        SCOPED_TRACE(parser.name);
        Outcome o = parser.run(Reply(R"({"code":500,"msg":"内部错误","data":[]})"));
        EXPECT_EQ(o.error, "内部错误");
        EXPECT_EQ(o.records, 0u);
    }
}

TEST(EnvelopeErrors, WhatCountsAsAFailureWithoutData) {
    struct Case {
        const char* body;
        const char* failure;
    } cases[] = {
        {R"({"code":500,"msg":"内部错误","data":[]})", "内部错误"},
        {R"({"code":-3,"message":"busy"})", "busy"},
        {R"({"code":404,"data":null})", "Request failed"},
        // Data without records: empty lists, counts, flags, empty texts, at any depth.
        {R"({"code":401,"msg":"未登录","data":{"list":[]}})", "未登录"},
        {R"({"code":500,"msg":"内部错误","data":{"items":[],"total":0,"page":1,"more":false}})", "内部错误"},
        {R"({"code":500,"msg":"内部错误","data":{"page":{"rows":[],"name":""},"x":null}})", "内部错误"},
        {R"({"code":1,"msg":"x","data":{"a":1}})", "x"},
        {R"({"code":1,"msg":"x","data":0})", "x"},
        // An error code sent as text, in an envelope.
        {R"({"code":"500","msg":"内部错误"})", "内部错误"},
        {R"({"code":" 500 ","msg":"x","data":[]})", "x"},
        {R"({"code":"-1","data":{"list":[]}})", "Request failed"},
        // Records that came are used whatever the code, as the parsers that read them on purpose do.
        {R"({"code":500,"msg":"partial","data":[{"a":1}]})", ""},
        {R"({"code":1,"msg":"x","data":{"a":"1"}})", ""},
        {R"({"code":1,"msg":"x","data":{"page":{"rows":[0]}}})", ""},
        {R"({"code":"500","msg":"x","data":"text"})", ""},
        // Success codes, as integers or text: an empty list is an honest empty answer.
        {R"({"code":0,"msg":"ok","data":[]})", ""},
        {R"({"code":200,"data":[]})", ""},
        {R"({"code":"0","msg":"ok","data":{"items":[],"total":0}})", ""},
        {R"({"code":"200","msg":"ok","data":[]})", ""},
        // No envelope code: a text that is no integer, or a bare record's stock code.
        {R"({"code":"5x","msg":"x","data":[]})", ""},
        {R"({"code":"","msg":"x"})", ""},
        {R"({"code":"600519","name":"贵州茅台"})", ""},
        {R"({"code":1.5,"msg":"x"})", ""},
        {R"({"msg":"x","data":[]})", ""},
        {R"([])", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(EnvelopeFailureWithoutData(Reply(c.body)), c.failure);
    }
    // A root array under an error status has no envelope: the status is not read as its code.
    EXPECT_EQ(EnvelopeFailureWithoutData(Reply("[]", 500)), "");
}

TEST(EnvelopeErrors, ARefusedLoginPageIsAnExpiredLoginNotAMalformedReply) {
    HttpResult page;
    page.status = 401;
    page.body = "<html>Unauthorized</html>";
    ApiResponse response = ParseApiResponse(page);
    NormalizeResponseCode(response, page.status);
    EXPECT_EQ(response.code, 401);
    EXPECT_EQ(response.message, "");

    // A 401 with an envelope keeps the envelope's own code and text.
    page.body = R"({"code":401,"msg":"token expired"})";
    response = ParseApiResponse(page);
    NormalizeResponseCode(response, page.status);
    EXPECT_EQ(response.code, 400);  // the envelope repeats the status: the runners' rule
    EXPECT_EQ(response.message, "token expired");

    // Other statuses without an envelope keep the malformed-reply failure.
    page.status = 403;
    page.body = "<html>Forbidden</html>";
    response = ParseApiResponse(page);
    NormalizeResponseCode(response, page.status);
    EXPECT_EQ(response.code, -1);
}

}  // namespace
