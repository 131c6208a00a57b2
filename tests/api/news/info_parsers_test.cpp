// Reply readers of the stock news, research, announcement, table and report calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/news/news_parsers.h"
#include "news_test_util.h"

namespace {

// Wraps a data payload in a success reply with code 0, the shape the list and detail parsers here
// read.
std::string Envelope(const std::string& data) { return R"({"code":0,"msg":"ok","data":)" + data + "}"; }

// One page-count case: requestedSize is what the caller asked for, pages the expected count.
struct PageCase {
    const char* name;
    std::string totalAndSize;  // members of the result object besides "items"
    int32_t requestedSize;
    int32_t pages;
};

class NewsPageCounts : public ::testing::TestWithParam<PageCase> {};

TEST_P(NewsPageCounts, ComeFromTheTotalAndTheRequestedSize) {
    const PageCase& c = GetParam();
    // The body holds one item plus the case's members, so only those members drive the page count.
    std::string body = Envelope(R"({"items":[{"title":"t"}])" + c.totalAndSize + "}");
    InfoPage<NewsItem> page = ParseNewsList(Ok(body), c.requestedSize);
    EXPECT_EQ(page.error, "");
    EXPECT_EQ(page.pages, c.pages);
    // The research list must derive pages the same way from the same body.
    EXPECT_EQ(ParseResearchList(Ok(body), c.requestedSize).pages, c.pages);
}

// Pages are the ceiling of total over the requested size: 45/20 gives 3, 41/20 gives 3, 40/20
// gives 2. A zero, negative, missing, non-numeric or fractional total such as 45.0 gives 0, while
// the text "45" counts. 450/100 gives 5, and a server "size" does not change the divisor.
INSTANTIATE_TEST_SUITE_P(Cases, NewsPageCounts,
                         ::testing::Values(PageCase{"Total45", R"(,"total":45)", 20, 3},
                                           PageCase{"Total40", R"(,"total":40)", 20, 2},
                                           PageCase{"Total41", R"(,"total":41)", 20, 3},
                                           PageCase{"Total0", R"(,"total":0)", 20, 0},
                                           PageCase{"Negative", R"(,"total":-5)", 20, 0},
                                           PageCase{"Missing", "", 20, 0},
                                           PageCase{"Text45", R"(,"total":"45")", 20, 3},
                                           PageCase{"TextAbc", R"(,"total":"abc")", 20, 0},
                                           PageCase{"Fractional", R"(,"total":45.0)", 20, 0},
                                           PageCase{"ClampedSize", R"(,"total":450)", 100, 5},
                                           PageCase{"ServerSizeIgnored", R"(,"total":45,"size":5)", 20, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseNewsList, ItemsAndFailures) {
    // Of four items, only the full one and the title-only one are kept; the one with only "rating"
    // and the bare string are dropped. A numeric article_code becomes "1234", a "//" url gains
    // "http:", content is not read in a list, and a total of 3 over 20 makes one page.
    InfoPage<NewsItem> page = ParseNewsList(Ok(Envelope(R"({"total":3,"items":[
        {"article_code":1234,"title":"T","url":"//news.example/a.html","publish_time":"2024-01-02 10:00",
         "media_name":"M","summary":"S","content":"ignored"},
        {"rating":"x"}, {"title":"only title"}, "str"]})")),
                                            20);
    ASSERT_EQ(page.records.size(), 2u);
    const NewsItem& a = page.records[0];
    EXPECT_EQ(a.id, "1234");
    EXPECT_EQ(a.url, "http://news.example/a.html");
    EXPECT_EQ(a.time, "2024-01-02 10:00");
    EXPECT_EQ(a.source, "M");
    EXPECT_EQ(a.summary, "S");
    EXPECT_EQ(a.content, "");
    EXPECT_EQ(page.records[1].id, "");
    EXPECT_EQ(page.pages, 1);

    // Each failure must give its error text with no records and zero pages.
    struct Failure {
        ApiResponse reply;
        const char* error;
    } failures[] = {
        {Ok(R"({"code":200,"data":{"items":[]}})"), "Request failed"},
        {Ok(R"({"code":5,"msg":"限流","data":{"items":[{"title":"x"}]}})"), "限流"},
        {ReplyOf(404, R"({"message":"not found"})"), "not found"},
        {Ok(Envelope(R"({"items":{"title":"x"}})")), "Invalid response"},
        {Ok(Envelope("7")), "Invalid response"},
        {TransportFailure(), "发送请求失败或服务器无响应"},
        {ReplyOf(502, "<html/>"), "服务器暂不可用"},
    };
    // A nonzero body code wins over items that came with it: its "msg" becomes the error, or
    // "Request failed" without one. An HTTP error takes "message". Non-array items and non-object
    // data give "Invalid response". No reply and a non-JSON 502 each get their own fixed text.
    for (const Failure& f : failures) {
        InfoPage<NewsItem> r = ParseNewsList(f.reply, 20);
        EXPECT_EQ(r.error, f.error);
        EXPECT_TRUE(r.records.empty());
        EXPECT_EQ(r.pages, 0);
    }
}

TEST(ParseNewsDetail, FillsContentNotSummary) {
    InfoDetail<NewsItem> d = ParseNewsDetail(Ok(Envelope(
        R"({"article_code":"A1","title":"T","url":"htp://x/y","publish_time":"p","media_name":"m","summary":"s","content":"正文"})")));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.record.id, "A1");
    EXPECT_EQ(d.record.url, "http://x/y");
    EXPECT_EQ(d.record.summary, "");
    EXPECT_EQ(d.record.content, "正文");
    // An empty object is a valid detail, but an array is not.
    EXPECT_EQ(ParseNewsDetail(Ok(Envelope("{}"))).error, "");
    EXPECT_EQ(ParseNewsDetail(Ok(Envelope("[]"))).error, "Invalid response");
    // A failing code discards the data, so the title stays empty.
    InfoDetail<NewsItem> failed = ParseNewsDetail(Ok(R"({"code":1,"msg":"gone","data":{"title":"x"}})"));
    EXPECT_EQ(failed.error, "gone");
    EXPECT_EQ(failed.record.title, "");
}

TEST(ParseResearch, ReportFieldsAndPdfLine) {
    // rating_name goes into summary, researchers into author and org_name into source; the second
    // item, with only a rating, is dropped.
    InfoPage<NewsItem> page = ParseResearchList(Ok(Envelope(R"({"total":1,"items":[
        {"info_code":"R1","title":"T","detail_link":"//r/1","publish_date":"d","org_name":"O","researchers":"A,B",
         "rating_name":"买入"}, {"rating_name":"增持"}]})")),
                                                20);
    ASSERT_EQ(page.records.size(), 1u);
    const NewsItem& r = page.records[0];
    EXPECT_EQ(r.id, "R1");
    EXPECT_EQ(r.url, "http://r/1");
    EXPECT_EQ(r.time, "d");
    EXPECT_EQ(r.source, "O");
    EXPECT_EQ(r.author, "A,B");
    EXPECT_EQ(r.summary, "买入");

    struct PdfCase {
        std::string members;
        std::string content;
    } cases[] = {
        {R"("content":"text","pdf_url":"https://p/1.pdf")", "text\nPDF,https://p/1.pdf"},
        {R"("content":"","pdf_url":"https://p/1.pdf")", "PDF,https://p/1.pdf"},
        {R"("content":"text","pdf_url":"")", "text"},
        {R"("content":"text")", "text"},
        {R"("pdf_url":"//p/2.pdf")", "PDF,http://p/2.pdf"},
    };
    // Detail content is the text, a newline, then "PDF," and the pdf link. The newline is left out
    // when the text is empty, and the PDF line when the link is empty or missing. A "//" link
    // gains "http:".
    for (const PdfCase& c : cases) {
        InfoDetail<NewsItem> d = ParseResearchDetail(Ok(Envelope("{" + c.members + "}")));
        EXPECT_EQ(d.record.content, c.content) << c.members;
    }
}

TEST(ParseNotices, PagesFromTheServersSize) {
    // Notices divide by the server's "size": 45 over 10 gives 5. A size of 0, text like "abc", or
    // no size falls back to the requested 20, so 45 gives 3. The total follows the news-list
    // rules, so 45.0, negative and missing give 0.
    struct Case {
        std::string members;
        int32_t pages;
    } cases[] = {
        {R"("total":45,"size":20)", 3}, {R"("total":40,"size":20)", 2}, {R"("total":0,"size":20)", 0},
        {R"("size":20)", 0},            {R"("total":-3,"size":20)", 0}, {R"("total":"45","size":20)", 3},
        {R"("total":45.0,"size":20)", 0}, {R"("total":45,"size":0)", 3}, {R"("total":45,"size":"abc")", 3},
        {R"("total":45)", 3},           {R"("total":45,"size":10)", 5},
    };
    for (const Case& c : cases) {
        InfoPage<AnnouncementItem> page = ParseNotices(Ok(Envelope("{" + c.members + R"(,"items":[]})")), 20);
        EXPECT_EQ(page.error, "") << c.members;
        EXPECT_TRUE(page.records.empty());
        EXPECT_EQ(page.pages, c.pages) << c.members;
    }
}

TEST(ParseNotices, ListFields) {
    // Only the first two items survive: "hk " alone, empty art_code and title, the number and the
    // string are all dropped. is_hk needs exactly "hk", so "HK" is false. A list leaves pdf_url,
    // content and page_count_text empty even when sent.
    InfoPage<AnnouncementItem> page = ParseNotices(Ok(Envelope(R"({"total":4,"items":[
        {"art_code":"AN1","market":"hk","code":"00700","name":"腾讯","title":"T","notice_date":"2024-01-02",
         "display_time":"10:00","notice_type":"年报","detail_link":"//d/1","pdf_url":"x","content":"y","page_count":3},
        {"title":"only","market":"HK"}, {"market":"hk "}, {"art_code":"","title":""}, 5, "s"]})")),
                                                   20);
    ASSERT_EQ(page.records.size(), 2u);
    const AnnouncementItem& a = page.records[0];
    EXPECT_EQ(a.art_code, "AN1");
    EXPECT_EQ(a.stock_code, "00700");
    EXPECT_TRUE(a.is_hk);
    EXPECT_EQ(a.display_time, "10:00");
    EXPECT_EQ(a.notice_type, "年报");
    EXPECT_EQ(a.detail_link, "http://d/1");
    EXPECT_EQ(a.pdf_url, "");
    EXPECT_EQ(a.content, "");
    EXPECT_EQ(a.page_count_text, "");
    EXPECT_FALSE(page.records[1].is_hk);
    EXPECT_EQ(page.records[1].art_code, "");
    // Items must sit under "items" in a data object; a "list" key or array data gives "Invalid
    // response".
    EXPECT_EQ(ParseNotices(Ok(R"({"code":0,"data":{"list":[]}})"), 20).error, "Invalid response");
    EXPECT_EQ(ParseNotices(Ok(R"({"code":0,"data":[{"items":[]}]})"), 20).error, "Invalid response");
}

TEST(ParseNoticeDetail, LabelsAndPageCount) {
    // A page count of 0, as a number or text, gives no label; 12 and "00" follow the prefix as
    // written. Only the two lowercase source keys map to fixed labels; other text passes through,
    // and null gives empty.
    struct Case {
        std::string members;
        std::string pageCount;
        std::string source;
    } cases[] = {
        {R"("page_count":0,"content_source":"pdf_extract")", "", "PDF正文提取"},
        {R"("page_count":"0","content_source":"eastmoney_cnotice")", "", "东财正文接口"},
        {R"("page_count":12,"content_source":"PDF_EXTRACT")", "页数 12", "PDF_EXTRACT"},
        {R"("page_count":"00","content_source":"")", "页数 00", ""},
        {R"("content_source":null)", "", ""},
    };
    for (const Case& c : cases) {
        InfoDetail<AnnouncementItem> d = ParseNoticeDetail(Ok(Envelope("{" + c.members + "}")));
        EXPECT_EQ(d.record.page_count_text, c.pageCount) << c.members;
        EXPECT_EQ(d.record.content_source_text, c.source) << c.members;
    }
    InfoDetail<AnnouncementItem> d = ParseNoticeDetail(Ok(Envelope(
        R"({"art_code":"A","code":"600000","market":"sh","pdf_url":"//p.pdf","detail_link":"https:/d","content":"正文","display_time":"x","notice_type":"y"})")));
    EXPECT_EQ(d.record.stock_code, "600000");
    EXPECT_EQ(d.record.pdf_url, "http://p.pdf");
    EXPECT_EQ(d.record.detail_link, "https://d");
    EXPECT_EQ(d.record.content, "正文");
    EXPECT_EQ(d.record.display_time, "");
    EXPECT_EQ(d.record.notice_type, "");
    EXPECT_FALSE(d.record.is_hk);
    // A failing code without msg gives "Request failed"; code 0 with no data gives "Invalid
    // response".
    EXPECT_EQ(ParseNoticeDetail(Ok(R"({"code":3})")).error, "Request failed");
    EXPECT_EQ(ParseNoticeDetail(Ok(R"({"code":0})")).error, "Invalid response");
}

// Parses a successful reply and returns its rows; the error is copied out only when a pointer is
// given.
std::vector<FinancialRecord> Rows(const std::string& body, std::string* error = nullptr) {
    InfoList<FinancialRecord> r = ParseFinancialStatements(Ok(body));
    if (error) *error = r.error;
    return r.records;
}

TEST(ParseFinancialStatements, ValuesAndKeyOrder) {
    std::vector<FinancialRecord> rows =
        Rows(R"({"data":[{"z":1,"a":"x","b":null,"c":"","d":true,"e":[1,2],"f":{"k":"v"},"g":false,
                          "h":1.25,"i":3,"j":-2,"k":12345678901234}]})");
    ASSERT_EQ(rows.size(), 1u);
    using Fields = std::vector<std::pair<std::string, std::string>>;
    Fields expected = {
        {"a", "x"},          {"d", "1"},        {"e", "[1,2]"},     {"f", R"({"k":"v"})"},
        {"g", "0"},          {"h", "1.250000"}, {"i", "3.000000"},  {"j", "-2.000000"},
        {"k", "12345678901234.000000"}, {"z", "1.000000"}};
    EXPECT_EQ(Fields(rows[0].begin(), rows[0].end()), expected);
}

TEST(ParseFinancialStatements, RowShapes) {
    // Rows come from a "data" array, a bare top-level array (non-objects skipped), or a single
    // "data" object. With code 0 and null data, the whole reply becomes the row minus the null
    // member, and an object without "data" is itself the row. A top-level string or number gives
    // "Invalid response".
    EXPECT_EQ(Rows(R"({"data":[{"a":1},{"b":2},{"c":3}]})").size(), 3u);
    EXPECT_EQ(Rows(R"([{"a":1},7,{"b":2}])").size(), 2u);
    EXPECT_EQ(Rows(R"({"data":{"a":1}})").size(), 1u);
    EXPECT_EQ(Rows(R"({"data":[]})").size(), 0u);
    std::vector<FinancialRecord> envelope = Rows(R"({"code":0,"data":null})");
    ASSERT_EQ(envelope.size(), 1u);
    EXPECT_EQ(envelope[0], (FinancialRecord{{"code", "0.000000"}}));
    EXPECT_EQ(Rows(R"({"name":"平安银行","code":"000001"})").at(0).at("name"), "平安银行");
    EXPECT_EQ(Rows(R"([{}])").at(0).size(), 0u);
    std::string error;
    EXPECT_TRUE(Rows(R"("text")", &error).empty());
    EXPECT_EQ(error, "Invalid response");
    EXPECT_TRUE(Rows("42", &error).empty());
    EXPECT_EQ(error, "Invalid response");
}

TEST(ParseFinancialStatements, RefusalIsReportedNotShownAsARow) {
    std::string error;
    // A failing code with no data reports its msg, and an empty message falls back to "Request
    // failed". HTTP 404 reads "message", not "detail", so it too falls back. A non-JSON 200 gets
    // its own fixed text.
    EXPECT_TRUE(Rows(R"({"code":500,"msg":"服务异常","data":null})", &error).empty());
    EXPECT_EQ(error, "服务异常");
    EXPECT_TRUE(Rows(R"({"code":404,"message":""})", &error).empty());
    EXPECT_EQ(error, "Request failed");
    // A failing code with a payload still shows the payload.
    EXPECT_EQ(Rows(R"({"code":500,"msg":"partial","data":[{"a":1}]})", &error).size(), 1u);
    EXPECT_EQ(error, "");
    InfoList<FinancialRecord> notFound = ParseFinancialStatements(ReplyOf(404, R"({"detail":"Not Found"})"));
    EXPECT_TRUE(notFound.records.empty());
    EXPECT_EQ(notFound.error, "Request failed");
    InfoList<FinancialRecord> refused = ParseFinancialStatements(ReplyOf(503, R"({"message":"维护中"})"));
    EXPECT_EQ(refused.error, "维护中");
    // A row whose own "code" member is an integer is still a row when nothing else marks a refusal.
    EXPECT_EQ(Rows(R"({"code":600000,"name":"浦发银行"})", &error).size(), 1u);
    EXPECT_EQ(error, "");
    InfoList<FinancialRecord> r = ParseFinancialStatements(ReplyOf(200, "not json"));
    EXPECT_EQ(r.error, "服务器返回数据格式异常");
}

TEST(ParseFinancialReports, RowsFlagsAndPages) {
    // Pages use the server's size: 101 over 50 gives 3. Three of seven items are dropped: the one
    // with empty code and name, the string and the number.
    InfoPage<EmFinancialReportItem> page = ParseFinancialReports(Ok(Envelope(R"({"total":101,"size":50,"items":[
        {"kind":"appointment","code":"600000","name":"浦发银行","residual_days":12,"is_published":" Yes ",
         "basic_eps":0.1234567,"revenue":15000000000,"net_profit":"1.5e10","roe":1.5e10},
        {"name":"only name","residual_days":"12","is_published":"published"},
        {"code":"1","residual_days":null,"is_published":2},
        {"code":"2","residual_days":"abc","is_published":false},
        {"code":"","name":""}, "x", 4]})")),
                                                                 20);
    EXPECT_EQ(page.error, "");
    EXPECT_EQ(page.pages, 3);
    ASSERT_EQ(page.records.size(), 4u);
    const EmFinancialReportItem& a = page.records[0];
    EXPECT_EQ(a.kind, "appointment");
    EXPECT_EQ(a.residual_days, 12);
    EXPECT_TRUE(a.has_residual_days);
    EXPECT_TRUE(a.is_published);
    EXPECT_TRUE(a.has_is_published);
    // basic_eps comes out with six significant digits and a double roe as "1.5e+10", while integer
    // revenue prints whole and text net_profit is kept as written.
    EXPECT_EQ(a.basic_eps, "0.123457");
    EXPECT_EQ(a.revenue, "15000000000");
    EXPECT_EQ(a.net_profit, "1.5e10");
    EXPECT_EQ(a.roe, "1.5e+10");
    // residual_days accepts the text "12". is_published accepts " Yes ", but "published" counts as
    // absent. A null or unparseable residual_days still sets has_residual_days, with 0 for null.
    // The number 2 counts as published, and false as present but unpublished. Only missing members
    // clear both has_ flags.
    EXPECT_EQ(page.records[1].residual_days, 12);
    EXPECT_FALSE(page.records[1].is_published);
    EXPECT_FALSE(page.records[1].has_is_published);
    EXPECT_EQ(page.records[2].residual_days, 0);
    EXPECT_TRUE(page.records[2].has_residual_days);
    EXPECT_TRUE(page.records[2].is_published);
    EXPECT_TRUE(page.records[3].has_residual_days);
    EXPECT_FALSE(page.records[3].is_published);
    EXPECT_TRUE(page.records[3].has_is_published);

    EmFinancialReportItem missing = ParseFinancialReports(Ok(Envelope(R"({"items":[{"code":"9"}]})")), 20).records.at(0);
    EXPECT_FALSE(missing.has_residual_days);
    EXPECT_FALSE(missing.has_is_published);
    // A text total "101" and a server size of 0 both fall back to the requested 50, giving 3
    // pages.
    EXPECT_EQ(ParseFinancialReports(Ok(Envelope(R"({"total":"101","items":[]})")), 50).pages, 3);
    EXPECT_EQ(ParseFinancialReports(Ok(Envelope(R"({"total":101,"size":0,"items":[]})")), 50).pages, 3);
    EXPECT_EQ(ParseFinancialReports(Ok(Envelope(R"({"items":[]})")), 50).pages, 0);
    EXPECT_EQ(ParseFinancialReports(Ok(Envelope(R"({"items":{}})")), 50).error, "Invalid response");
    EXPECT_EQ(ParseFinancialReports(Ok(R"({"code":-1,"msg":"no"})"), 50).error, "no");
}

// An error code with no data is the service's failure, never an empty list (the feeds and the forum
// titles read data whatever the code where data came). The forum titles fail so only where their array
// came empty; without one, "Invalid response".
TEST(InfoParsersEnvelope, AnErrorCodeWithoutDataIsTheFailure) {
    // An empty array, an empty object and null under code 500 each count as no data.
    for (const char* body : {R"({"code":500,"msg":"内部错误","data":[]})", R"({"code":500,"msg":"内部错误","data":{}})",
                             R"({"code":500,"msg":"内部错误","data":null})"}) {
        SCOPED_TRACE(body);
        const ApiResponse reply = Ok(body);
        const InfoList<FinancialRecord> statements = ParseFinancialStatements(reply);
        EXPECT_EQ(statements.error, "内部错误");
        EXPECT_TRUE(statements.records.empty());
        // Both feed parsers must report the msg with no rows.
        for (const InfoList<NewsItem>& feed : {ParseClsFeed(reply), ParseClsInvestPro(reply)}) {
            EXPECT_EQ(feed.error, "内部错误");
            EXPECT_TRUE(feed.records.empty());
        }
        EXPECT_EQ(ParseGubaHomeTitles(reply).error, (*reply.json)["data"].IsArray() ? "内部错误" : "Invalid response");
    }
    // Data that came under an error code is still read.
    const InfoList<GubaPost> titles = ParseGubaHomeTitles(Ok(R"({"code":500,"msg":"x","data":[{"title":"帖子","url":"u"}]})"));
    EXPECT_EQ(titles.error, "");
    ASSERT_EQ(titles.records.size(), 1u);
    EXPECT_EQ(titles.records[0].title, "帖子");
}

}  // namespace
