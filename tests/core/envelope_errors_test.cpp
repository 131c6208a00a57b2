// Replies whose envelope says the service failed and that carry no data must reach the user as that
// failure, never as an empty list ("no data") or an empty record.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "api/boards/board_parsers.h"
#include "api/quotes/history_parsers.h"
#include "api/news/news_parsers.h"
#include "api/quotes/quote_parsers.h"
#include "api/quotes/snapshot_cache.h"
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

template <class Result>
Outcome FromList(const Result& result) {
    return {result.error, result.records.size()};
}

template <class Record>
Outcome FromDetail(const InfoDetail<Record>& result) {
    return {result.error, result.error.empty() ? 1u : 0u};
}

using Run = std::function<Outcome(const ApiResponse&)>;

// A parser with the usual (rows, error) callback: `parse` calls it with the reply and that callback.
template <class Row, class Parse>
Run Rows(Parse parse) {
    return [parse](const ApiResponse& r) {
        Outcome o;
        parse(r, Into<Row>(o));
        return o;
    };
}

template <class Row>
using RowsCallback = std::function<void(const std::vector<Row>&, const std::string&)>;

template <class Row>
Run Rows(void (*parse)(const ApiResponse&, const RowsCallback<Row>&)) {
    return Rows<Row>([parse](const ApiResponse& r, const RowsCallback<Row>& cb) { parse(r, cb); });
}

// Error replies without records, and what a parser that fails them with the envelope's text says.
struct Body {
    const char* body;
    const char* error;
};
constexpr size_t kBodies = 8;
constexpr Body kNoRecords[kBodies] = {
    {R"({"code":500,"msg":"内部错误","data":[]})", "内部错误"},
    {R"({"code":500,"msg":"内部错误","data":{}})", "内部错误"},
    {R"({"code":500,"msg":"内部错误","data":null})", "内部错误"},
    {R"({"code":500,"msg":"内部错误"})", "内部错误"},
    {R"({"code":401,"msg":"未登录","data":{"list":[]}})", "未登录"},
    {R"({"code":500,"msg":"内部错误","data":{"items":[],"total":0}})", "内部错误"},
    {R"({"code":"500","msg":"内部错误"})", "内部错误"},
    {R"({"code":"500","msg":"内部错误","data":[]})", "内部错误"},
};

// The text a parser fails each of kNoRecords with, in its order.
using Texts = std::array<const char*, kBodies>;
constexpr const char* kInner = "内部错误";
constexpr const char* kLogin = "未登录";
constexpr const char* kInvalid = "Invalid response";
constexpr const char* kEmptyQuote = "empty quote";
constexpr const char* kEmptyData = "Empty data";
constexpr const char* kNoPicks = "智能选股数据为空";

constexpr Texts All(const char* text) {
    Texts texts{};
    for (const char*& t : texts) t = text;
    return texts;
}

// The envelope's message.
constexpr Texts kEnvelopeText = {kInner, kInner, kInner, kInner, kLogin, kInner, kInner, kInner};
// Without the item array: "Invalid response"; an empty one under an error code: the envelope's message.
constexpr Texts kArrayElseInvalid = {kInner, kInvalid, kInvalid, kInvalid, kInvalid, kInvalid, kInvalid, kInner};
constexpr Texts kSmartPicksText = {kInner, kNoPicks, kNoPicks, kNoPicks, kNoPicks, kNoPicks, kNoPicks, kInner};
// A post stands in the object "data": without one, "Empty data"; an empty one is the envelope's failure.
constexpr Texts kForumPostText = {kEmptyData, kInner, kEmptyData, kEmptyData, kLogin, kInner, kEmptyData, kEmptyData};
// Posts stand in "data.items": only an empty one there is the envelope's failure.
constexpr Texts kForumPostsText = {kInvalid, kInvalid, kInvalid, kInvalid, kInvalid, kInner, kInvalid, kInvalid};
// Where these parsers find no records, they fail with their own text whatever the envelope says.
constexpr Texts kQuoteEmptyText = All(kEmptyQuote);
constexpr Texts kEmptyDataText = All(kEmptyData);
constexpr Texts kNoResultText = All(kInvalid);  // events stand in "result.data"

struct ParserCase {
    const char* name;
    Run run;
    // Null for the few parsers of outside formats with an envelope rule of their own: they fail with
    // some text of their own.
    const Texts* texts = &kEnvelopeText;
};

// Every parser that judges the envelope of a reply.
const std::vector<ParserCase>& Parsers() {
    static const StockItem item{"浦发银行", "600000", "sh"};
    static const std::vector<ParserCase> parsers = {
        // Quotes
        {"realtime quote",
         [](const ApiResponse& r) {
             Outcome o;
             ParseRealtimeQuote(r, [&o](const QuoteData& q, const std::string& e) {
                 o.records = q.status;
                 o.error = e;
             });
             return o;
         }},
        {"quote field rows", Rows<QuoteDetailRow>([](const ApiResponse& r, const QuoteRowsCallback& cb) { ParseQuoteFieldRows(r, item, cb); })},
        {"quote detail rows", Rows<QuoteDetailRow>(ParseQuoteDetailRows)},
        {"order book", Rows<QuoteDetailRow>(ParseFiveLevelQuote), &kQuoteEmptyText},
        {"key-metric rows", Rows<QuoteDetailRow>([](const ApiResponse& r, const QuoteRowsCallback& cb) { ParseKeyMetricRows(r, item, cb); })},
        {"US quote rows",
         Rows<QuoteDetailRow>([](const ApiResponse& r, const QuoteRowsCallback& cb) { ParseUsQuoteRows(r, item, "usAAPL", cb); }),
         &kQuoteEmptyText},
        {"realtime key metrics",
         [](const ApiResponse& r) {
             Outcome o;
             ParseRealtimeKeyMetrics(r, [&o](const RealtimeKeyMetrics& m, const std::string& e) {
                 o.records = m.ok ? 1 : 0;
                 o.error = e;
             });
             return o;
         }},
        {"batch quotes", Rows<RealtimeQuote>(ParseBatchQuotes), nullptr},
        {"whole-market snapshot",
         [](const ApiResponse& r) {
             Outcome o;
             FullQuotesCache cache;
             cache.loaded = true;  // no cache file to read
             FullQuotesRequest request;
             request.callback = Into<FullQuote>(o);
             ParseFullQuotes(r, cache, request);
             return o;
         }},
        {"tick trades", Rows<TradeEntry>(ParseTickTrades)},
        {"capital flow", Rows<CapitalFlowRecord>(ParseCapitalFlowHistory)},
        {"chip distribution",
         [](const ApiResponse& r) {
             Outcome o;
             ParseChipDistribution(r, [&o](const ChipDistRange&, const ChipDistRange&, const std::string& e) { o.error = e; });
             return o;
         }},
        {"instrument info",
         [](const ApiResponse& r) {
             Outcome o;
             ParseInstrumentInfo(r, [&o](const StockInstrumentInfo& info, const std::string& e) {
                 o.records = info.name.empty() ? 0 : 1;
                 o.error = e;
             });
             return o;
         }},
        // Histories and K-lines
        {"K-line history", Rows<TickEntry>(ParseKlineHistory)},
        {"recent bars", Rows<TickEntry>(ParseRecentHistory)},
        {"MA history", Rows<HistoryMaEntry>(ParseMaHistory)},
        {"MACD history", Rows<HistoryMacdEntry>(ParseMacdHistory)},
        {"KDJ history", Rows<HistoryKdjEntry>(ParseKdjHistory)},
        {"BOLL history", Rows<HistoryBollEntry>(ParseBollHistory)},
        {"Sina K-lines", Rows<MinuteKline>(ParseSinaCnKline)},
        // Code lists and search
        {"A-share list", Rows<StockItem>([](const ApiResponse& r, const StockItemsHandler& cb) { ParseAShareList(r, 100, cb); })},
        {"fund list", Rows<StockItem>(ParseFundList)},
        {"index list", Rows<StockItem>(ParseIndexList)},
        {"Beijing list", Rows<StockItem>(ParseBjStockList)},
        {"Hong Kong list", Rows<StockItem>(ParseHkStockList)},
        {"search", Rows<StockItem>(ParseSearchSuggestions)},
        // Boards
        {"rankings", Rows<EmFundRankingItem>(ParseRankings)},
        {"Hong Kong rankings", Rows<EmFundRankingItem>(ParseHkRankings)},
        {"US rankings", Rows<EmFundRankingItem>(ParseUsRankings)},
        {"fund rankings", Rows<EmFundRankingItem>(ParseFundRankings)},
        {"forex rankings", Rows<EmFundRankingItem>(ParseForexRankings)},
        {"stock changes", Rows<EmStockChangeItem>(ParseStockChanges)},
        {"dragon-tiger details", Rows<LhbItem>(ParseLhbDetails)},
        {"dragon-tiger stats", Rows<LhbItem>([](const ApiResponse& r, const ApiClient::LhbCallback& cb) { ParseLhbStats(r, "1m", cb); })},
        {"branch ranks", Rows<LhbBranchRankItem>(ParseLhbBranchRanks)},
        {"branch detail", Rows<std::string>(ParseLhbBranchDetail)},
        {"stock detail", Rows<std::string>(ParseLhbStockDetail)},
        {"stock branches", Rows<std::string>(ParseLhbStockBranches)},
        {"stock institutions", Rows<std::string>(ParseLhbStockInstitutions)},
        {"limit-up pool", Rows<std::string>(ParseLimitUpPool)},
        {"limit-down pool", Rows<std::string>(ParseLimitDownPool)},
        {"broken-limit pool", Rows<std::string>(ParseBrokenLimitPool)},
        {"strong stock pool", Rows<std::string>(ParseStrongStockPool)},
        {"sub-new stock pool", Rows<std::string>(ParseSubNewStockPool)},
        {"new stock list", Rows<std::string>([](const ApiResponse& r, const BoardLinesCallback& cb) { ParseNewStockList(r, 10, cb); })},
        {"sector tree", Rows<HszgNode>(ParseSectorTree), &kArrayElseInvalid},
        {"stock sectors", Rows<HszgNode>(ParseStockSectors), &kArrayElseInvalid},
        {"sector members", Rows<StockItem>(ParseSectorMembers), &kArrayElseInvalid},
        {"sector money flow", Rows<std::string>(ParseSectorMoneyFlow)},
        {"connect daily deals", Rows<std::string>(ParseConnectDailyDeals), nullptr},
        {"north-south flow", Rows<std::string>(ParseNorthSouthFlow), nullptr},
        {"connect top trades", Rows<std::string>(ParseConnectTopTrades), nullptr},
        {"connect holdings", Rows<std::string>(ParseConnectHoldings), nullptr},
        {"connect constituents", Rows<std::string>(ParseConnectConstituents), nullptr},
        {"screen options", Rows<std::string>(ParseScreenOptions)},
        {"stock signal", Rows<std::string>(ParseStockSignal)},
        {"signal templates", Rows<std::string>(ParseSignalTemplates)},
        {"hot stocks", Rows<std::string>(ParseHotStocks)},
        {"hot stock types", Rows<std::string>(ParseHotStockTypes)},
        {"limit-up digest", Rows<std::string>(ParseLimitUpDigest), &kArrayElseInvalid},
        {"market chart", Rows<std::string>([](const ApiResponse& r, const BoardLinesCallback& cb) { ParseJqkaChartData(r, 10, cb); }), nullptr},
        {"institutional pool", Rows<StockPoolItem>(ParseInstitutionalStockPool)},
        {"smart picks",
         [](const ApiResponse& r) {
             Outcome o;
             ParseSmartPicks(r, [&o](const std::string&, int, const std::vector<ZnxgItem>& items, const std::string& e) {
                 o.records = items.size();
                 o.error = e;
             });
             return o;
         }, &kSmartPicksText},
        // News and company data
        {"news list", [](const ApiResponse& r) { return FromList(ParseNewsList(r, 20)); }},
        {"news detail", [](const ApiResponse& r) { return FromDetail(ParseNewsDetail(r)); }},
        {"research list", [](const ApiResponse& r) { return FromList(ParseResearchList(r, 20)); }},
        {"research detail", [](const ApiResponse& r) { return FromDetail(ParseResearchDetail(r)); }},
        {"notices", [](const ApiResponse& r) { return FromList(ParseNotices(r, 20)); }},
        {"notice detail", [](const ApiResponse& r) { return FromDetail(ParseNoticeDetail(r)); }},
        {"financial statements", [](const ApiResponse& r) { return FromList(ParseFinancialStatements(r)); }},
        {"financial reports", [](const ApiResponse& r) { return FromList(ParseFinancialReports(r, 20)); }},
        {"forum home titles", [](const ApiResponse& r) { return FromList(ParseGubaHomeTitles(r)); }, &kArrayElseInvalid},
        {"forum stock posts", [](const ApiResponse& r) { return FromList(ParseGubaStockPosts(r)); }, &kForumPostsText},
        {"forum post",
         [](const ApiResponse& r) {
             GubaPostDetail detail;
             Outcome o;
             o.records = ParseGubaPost(r, detail, o.error) ? 1 : 0;
             return o;
         }, &kForumPostText},
        {"forum replies",
         [](const ApiResponse& r) {
             GubaPostDetail detail;
             Outcome o;
             o.error = ParseGubaReplies(r, detail);
             o.records = detail.replies.size();
             return o;
         }},
        {"article list",
         [](const ApiResponse& r) {
             std::vector<NewsItem> items;
             Outcome o;
             ParseArticleList(r, items, o.error);
             o.records = items.size();
             return o;
         }, &kEmptyDataText},
        {"macro articles",
         [](const ApiResponse& r) {
             std::vector<NewsItem> items;
             Outcome o;
             ParseMacroArticles(r, items, o.error);
             o.records = items.size();
             return o;
         }, nullptr},
        {"stock reviews", [](const ApiResponse& r) { return FromList(ParseStockReviews(r, 20)); }, },
        {"outside news feed", [](const ApiResponse& r) { return FromList(ParseSinaDataBySource(r, "a_share", 20)); }},
        {"company boards", [](const ApiResponse& r) { return FromList(ParseCompanyBoards(r)); }},
        {"stock express",
         [](const ApiResponse& r) {
             InfoText text = ParseStockExpress(r);
             return Outcome{text.error, text.text.empty() ? 0u : 1u};
         }, &kNoResultText},
    };
    return parsers;
}

// Each parser fails such a reply with the text it gives for that case: where it finds no place for its
// records, its own text (the reply's message only where it says so); where the place is empty, the
// envelope's message, else "Request failed".
TEST(EnvelopeErrors, EveryParserReportsTheServiceFailureWhenNoRecordsCame) {
    for (const auto& parser : Parsers()) {
        for (size_t i = 0; i < kBodies; ++i) {
            const Body& b = kNoRecords[i];
            SCOPED_TRACE(std::string(parser.name) + " <- " + b.body);
            Outcome o = parser.run(Reply(b.body));
            if (parser.texts)
                EXPECT_EQ(o.error, (*parser.texts)[i]);
            else
                EXPECT_NE(o.error, "");
            EXPECT_EQ(o.records, 0u);
        }
    }
    // The shared texts are those of a parser that simply passes the envelope on.
    for (size_t i = 0; i < kBodies; ++i) EXPECT_STREQ(kEnvelopeText[i], kNoRecords[i].error);
}

const ParserCase& Parser(const char* name) {
    for (const ParserCase& p : Parsers())
        if (std::strcmp(p.name, name) == 0) return p;
    ADD_FAILURE() << "no parser " << name;
    return Parsers().front();
}

// Without a message, the text a parser gives where it finds no place for its records, or "Request failed"
// where that place is empty.
TEST(EnvelopeErrors, WithoutAMessageEachParserFailsWithItsOwnText) {
    struct Case {
        const char* parser;
        const char* noPlace;  // {"code":500,"data":null}
        const char* emptyPlace;  // {"code":500,"data":[]}
    } cases[] = {
        {"Sina K-lines", kInvalid, "Request failed"},
        {"sector money flow", kInvalid, "Request failed"},
        {"sector tree", kInvalid, "Request failed"},
        {"limit-up digest", kInvalid, "Request failed"},
        {"smart picks", kNoPicks, "Request failed"},
        {"forum stock posts", kInvalid, kInvalid},
        {"order book", kEmptyQuote, kEmptyQuote},
        {"US quote rows", kEmptyQuote, kEmptyQuote},
        {"article list", kEmptyData, kEmptyData},
        {"stock express", kInvalid, kInvalid},
        {"stock reviews", "获取失败", "获取失败"},
        {"outside news feed", "获取失败", "获取失败"},
        {"financial statements", "Request failed", "Request failed"},
        {"sector members", kInvalid, "Request failed"},
        {"forum home titles", kInvalid, "Request failed"},
        {"forum post", kEmptyData, kEmptyData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parser);
        Outcome noPlace = Parser(c.parser).run(Reply(R"({"code":500,"data":null})"));
        EXPECT_EQ(noPlace.error, c.noPlace);
        EXPECT_EQ(noPlace.records, 0u);
        Outcome emptyPlace = Parser(c.parser).run(Reply(R"({"code":500,"data":[]})"));
        EXPECT_EQ(emptyPlace.error, c.emptyPlace);
        EXPECT_EQ(emptyPlace.records, 0u);
    }
}

// What a named parser makes of a reply: its error text and how many records it delivered.
struct ParserReply {
    const char* parser;
    const char* body;
    size_t records;
    const char* error;
};

void ExpectEachParser(std::initializer_list<ParserReply> cases) {
    for (const ParserReply& c : cases) {
        SCOPED_TRACE(std::string(c.parser) + " <- " + c.body);
        Outcome o = Parser(c.parser).run(Reply(c.body));
        EXPECT_EQ(o.error, c.error);
        EXPECT_EQ(o.records, c.records);
    }
}

// A parser that keeps its records outside the root's "data" reads them there under an error code too,
// and an empty place there is the service's failure.
TEST(EnvelopeErrors, RecordsAreLookedForWhereTheParserReadsThem) {
    ExpectEachParser({
        {"order book", R"({"code":500,"msg":"x","pb":["10.5"],"vb":[300]})", 3, ""},
        {"order book", R"({"code":"500","msg":"x","ps":[10.51]})", 2, ""},
        {"order book", R"({"code":500,"msg":"x","pb":[],"vb":[],"ps":[],"vs":[]})", 0, "x"},
        {"order book", R"({"code":0,"pb":[],"vb":[],"ps":[],"vs":[]})", 0, ""},
        {"stock express", R"({"code":500,"msg":"x","result":{"data":[{"ai_content":{"Q":"q","A":"a"}}]}})", 1, ""},
        {"stock express", R"({"code":500,"msg":"x","result":{"data":[]}})", 0, "x"},
        {"stock express", R"({"code":0,"result":{"data":[]}})", 1, ""},  // 暂无数据
        {"sector money flow", R"({"code":500,"msg":"x","list":[{"name":"半导体"}]})", 1, ""},
        {"sector money flow", R"({"code":500,"msg":"x","list":[]})", 0, "x"},
        {"sector money flow", R"({"code":500,"list":[]})", 0, "Request failed"},
        {"Sina K-lines", R"({"code":500,"msg":"x","data":[{"day":"2024-01-02 09:31:00","close":"10.5"}]})", 1, ""},
        {"forum stock posts", R"({"code":500,"msg":"x","data":{"items":[{"title":"t"}]}})", 1, ""},
        {"smart picks", R"({"code":500,"msg":"x","data":[{"stock_code":"600000"}]})", 1, ""},
        // Statement rows are figures: numbers alone are a row, read as data whatever the code.
        {"financial statements", R"({"code":500,"msg":"x","data":{"revenue":1.5,"eps":0.3}})", 1, ""},
        {"financial statements", R"({"code":"500","msg":"x","data":{"total_assets":12}})", 1, ""},
        {"financial statements", R"({"code":500,"msg":"x","data":[{"revenue":1.5}]})", 1, ""},
        {"financial statements", R"({"code":500,"msg":"x","data":{"page":{"total":3}}})", 0, "x"},
    });
    // The row is the data as sent.
    InfoList<FinancialRecord> rows =
        ParseFinancialStatements(Reply(R"({"code":500,"msg":"x","data":{"revenue":1.5,"eps":0.3}})"));
    ASSERT_EQ(rows.records.size(), 1u);
    EXPECT_EQ(rows.records[0], (FinancialRecord{{"eps", "0.300000"}, {"revenue", "1.500000"}}));
}

// A parser that reads its record whatever the envelope's code reads it beside an integer code 200 too, as
// `EnvelopeFailureWithoutRecords` lets 200 through; without the record, 200 keeps failing.
TEST(EnvelopeErrors, ACode200BesideItsRecordIsRead) {
    ExpectEachParser({
        {"realtime quote", R"({"code":200,"data":{"p":10.5}})", 1, ""},
        {"realtime quote", R"({"code":200,"msg":"成功","data":[{"p":10.5,"yc":10}]})", 1, ""},
        {"realtime quote", R"({"code":200,"msg":"成功"})", 0, "成功"},
        {"realtime quote", R"({"code":200,"data":{}})", 0, kEmptyQuote},
        {"instrument info", R"({"code":200,"msg":"成功","data":{"name":"浦发银行","pc":10.5}})", 1, ""},
        {"instrument info", R"({"code":200,"msg":"成功"})", 0, "成功"},
        {"financial statements", R"({"code":200,"msg":"成功","name":"abc"})", 1, ""},
        {"financial statements", R"({"code":200,"msg":"成功"})", 0, "成功"},
        {"financial statements", R"({"code":500,"msg":"内部错误","name":"abc"})", 0, "内部错误"},
    });
    QuoteData quote;
    ParseRealtimeQuote(Reply(R"({"code":200,"data":{"p":10.5}})"),
                       [&quote](const QuoteData& q, const std::string&) { quote = q; });
    EXPECT_DOUBLE_EQ(quote.p, 10.5);
    InfoList<FinancialRecord> row = ParseFinancialStatements(Reply(R"({"code":200,"msg":"成功","name":"abc"})"));
    ASSERT_EQ(row.records.size(), 1u);
    EXPECT_EQ(row.records[0].at("name"), "abc");
}

// The forum's reply page reads its own counters, under an error code too, so the page label says what
// the reply gave; the failure stays beside them.
TEST(EnvelopeErrors, ForumRepliesKeepTheirCountersUnderAnErrorCode) {
    struct Case {
        const char* body;
        int32_t page, size, total;
        const char* error;
    } cases[] = {
        {R"({"code":500,"msg":"x","data":{"page":3,"size":20,"total":45,"items":[]}})", 3, 20, 45, "x"},
        {R"({"code":500,"data":{"page":2,"total":0}})", 2, 10, 0, "Request failed"},
        {R"({"code":0,"data":{"page":4,"size":10,"total":38,"items":[]}})", 4, 10, 38, ""},
        {R"({"code":500,"msg":"x"})", 1, 10, 0, "x"},
        {R"({"code":0})", 1, 10, 0, "Empty data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        GubaPostDetail detail;
        EXPECT_EQ(ParseGubaReplies(Reply(c.body), detail), c.error);
        EXPECT_EQ(detail.reply_page, c.page);
        EXPECT_EQ(detail.reply_page_size, c.size);
        EXPECT_EQ(detail.reply_total, c.total);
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
