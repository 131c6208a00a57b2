// Reply readers of the forum, article-list, outside-source, board and express calls.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "api/news/news_parsers.h"
#include "news_test_util.h"

namespace {

// Home titles keep title and url only: code, update_time and reply_count stay empty even when
// present. Empty or non-string titles and non-objects are dropped. A root array is accepted, and
// data holding an object is refused.
TEST(ParseGubaPosts, HomeTitlesAndStockPosts) {
    InfoList<GubaPost> home = ParseGubaHomeTitles(Ok(R"({"code":1,"data":[
        {"title":"H","url":"http://g/news,a,1.html","code":"600000","update_time":"t","reply_count":3},
        {"title":""}, {"title":7}, "x"]})"));
    EXPECT_EQ(home.error, "");
    ASSERT_EQ(home.records.size(), 1u);
    EXPECT_EQ(home.records[0].link, "http://g/news,a,1.html");
    EXPECT_EQ(home.records[0].code, "");
    EXPECT_EQ(home.records[0].update_time, "");
    EXPECT_EQ(home.records[0].reply_count, "");
    EXPECT_EQ(ParseGubaHomeTitles(Ok(R"([{"title":"bare"}])")).records.at(0).title, "bare");
    EXPECT_EQ(ParseGubaHomeTitles(Ok(R"({"data":{"items":[]}})")).error, "Invalid response");

    // Items sit under data.items. An empty link falls back to url. An integer reply_count gets the
    // 评 suffix (15 gives "15评", -2 gives "-2评"), text is copied as-is, and a float or bool gives
    // "". The untitled {"code":"x"} is dropped, so 6 of the 7 remain.
    InfoList<GubaPost> stock = ParseGubaStockPosts(Ok(R"({"data":{"items":[
        {"title":"A","code":"600000","guba_code":"zssh600000","link":"L","url":"U","update_time":"u","reply_count":15},
        {"title":"B","link":"","url":"U","reply_count":"15"},
        {"title":"C","reply_count":15.5}, {"title":"D","reply_count":true}, {"title":"E","reply_count":-2},
        {"title":"only"}, {"code":"x"}]}})"));
    ASSERT_EQ(stock.records.size(), 6u);
    EXPECT_EQ(stock.records[0].guba_code, "zssh600000");
    EXPECT_EQ(stock.records[0].link, "L");
    EXPECT_EQ(stock.records[0].reply_count, "15评");
    EXPECT_EQ(stock.records[1].link, "U");
    EXPECT_EQ(stock.records[1].reply_count, "15");
    EXPECT_EQ(stock.records[2].reply_count, "");
    EXPECT_EQ(stock.records[3].reply_count, "");
    EXPECT_EQ(stock.records[4].reply_count, "-2评");
    EXPECT_EQ(stock.records[5].link, "");
    EXPECT_EQ(ParseGubaStockPosts(Ok(R"({"data":{}})")).error, "Invalid response");
    // This reader does not surface msg: a body with no data is "Invalid response" whatever its
    // code.
    EXPECT_EQ(ParseGubaStockPosts(Ok(R"({"code":500,"msg":"内部错误"})")).error, "Invalid response");
    EXPECT_EQ(ParseGubaStockPosts(TransportFailure()).error, "发送请求失败或服务器无响应");
}

TEST(ParseGubaPost, HeaderFieldsAndBody) {
    GubaPostDetail d;
    std::string error;
    // post_title is present but empty and still wins over title, so d.title stays "". post_content
    // wins over content. <br> becomes a newline and &amp; becomes &.
    ASSERT_TRUE(ParseGubaPost(Ok(R"({"data":{"post_title":"","title":"T","author":"au","publish_time":"p",
        "last_time":"l","comment_count":12,"read_count":"99","from":"f","ip_address":"广东",
        "post_content":"a<br>b&amp;c","content":"ignored"}})"),
                              d, error));
    EXPECT_EQ(d.title, "");
    EXPECT_EQ(d.comment_count, "12");
    EXPECT_EQ(d.read_count, "99");
    EXPECT_EQ(d.ip_address, "广东");
    EXPECT_EQ(d.content, "a\nb&c");
    GubaPostDetail e;
    // A non-string post_title falls back to title. A float comment_count gives "". <p>x</p>
    // becomes "x\n".
    ASSERT_TRUE(ParseGubaPost(Ok(R"({"data":{"post_title":5,"title":"T","comment_count":12.5,"content":"<p>x</p>"}})"),
                              e, error));
    EXPECT_EQ(e.title, "T");
    EXPECT_EQ(e.comment_count, "");
    EXPECT_EQ(e.content, "x\n");
    GubaPostDetail f;
    EXPECT_FALSE(ParseGubaPost(Ok(R"({"data":[]})"), f, error));
    EXPECT_EQ(error, "Empty data");
    EXPECT_FALSE(ParseGubaPost(ReplyOf(503, ""), f, error));
    EXPECT_EQ(error, "服务器暂不可用");
    // A failing service's empty post is that failure, not a post without text; without a post object the
    // reply is "Empty data", whatever its envelope says.
    for (const auto& [body, text] : {std::pair{R"({"code":500,"msg":"内部错误","data":{}})", "内部错误"},
                                     std::pair{R"({"code":500,"msg":"内部错误"})", "Empty data"},
                                     std::pair{R"({"code":500})", "Empty data"},
                                     std::pair{R"({"code":500,"msg":"内部错误","data":null})", "Empty data"}}) {
        // error is cleared first, so each case's message comes from that call alone.
        GubaPostDetail g;
        error.clear();
        EXPECT_FALSE(ParseGubaPost(Ok(body), g, error)) << body;
        EXPECT_EQ(error, text) << body;
    }
}

TEST(ParseGubaReplies, CountersAndIndentedTree) {
    GubaPostDetail d;
    // Each reply is "- nick time ip content" with two spaces of indent per depth. Real children
    // are walked depth-first, then fake_child_replys at the same depth. A missing, empty or
    // non-object reply_user prints "股友". A non-string ip is dropped and content keeps its HTML. {}
    // still gives "- 股友", and the bare 5 gives nothing.
    EXPECT_EQ(ParseGubaReplies(Ok(R"({"data":{"page":3,"size":10,"total":25,"items":[
        {"reply_user":{"user_nickname":"甲"},"publish_time":"t1","ip_address":"北京","content":"<b>一</b>",
         "child_replys":[{"reply_user":{"user_nickname":"乙"},"content":"二",
                          "child_replys":[{"content":"三"}]}],
         "fake_child_replys":[{"reply_user":{"user_nickname":""},"publish_time":"t4"}]},
        {"reply_user":"not an object","content":"四","ip_address":7},
        {}, 5]}})"),
                               d),
              "");
    EXPECT_EQ(d.reply_page, 3);
    EXPECT_EQ(d.reply_page_size, 10);
    EXPECT_EQ(d.reply_total, 25);
    std::vector<std::string> expected = {
        "- 甲 t1 北京 <b>一</b>", "  - 乙 二", "    - 股友 三", "  - 股友 t4", "- 股友 四", "- 股友",
    };
    EXPECT_EQ(d.replies, expected);

    GubaPostDetail textPage;
    // A text page is ignored and stays at its default of 1, while total is still read.
    ParseGubaReplies(Ok(R"({"data":{"page":"3","total":25}})"), textPage);
    EXPECT_EQ(textPage.reply_page, 1);
    EXPECT_EQ(textPage.reply_total, 25);
    EXPECT_TRUE(textPage.replies.empty());
    GubaPostDetail empty;
    EXPECT_EQ(ParseGubaReplies(Ok(R"({"code":0,"data":{"page":1,"total":0,"items":[]}})"), empty), "");
    EXPECT_TRUE(empty.replies.empty());

    // Replies that could not be read say why, and leave the counters as they were.
    struct Failure {
        ApiResponse reply;
        const char* error;
    };
    const Failure failures[] = {
        {TransportFailure(), "发送请求失败或服务器无响应"},
        {Ok(R"({"code":500,"msg":"内部错误","data":{"items":[],"total":0}})"), "内部错误"},
        {Ok(R"({"code":0,"data":[]})"), "Empty data"},
    };
    // Each failure gives its message and leaves the defaults in place: page 1, size 10, total 0,
    // no lines.
    for (const Failure& f : failures) {
        GubaPostDetail failed;
        EXPECT_EQ(ParseGubaReplies(f.reply, failed), f.error);
        EXPECT_EQ(failed.reply_page, 1);
        EXPECT_EQ(failed.reply_page_size, 10);
        EXPECT_EQ(failed.reply_total, 0);
        EXPECT_TRUE(failed.replies.empty());
    }
}

TEST(ParseGubaReplyTree, DeepNestingWithinTheReplyDepthCap) {
    // 120 levels of children: below the JSON nesting cap, so every level becomes a line.
    std::string json;
    for (int i = 0; i < 120; ++i) json += R"([{"content":"c","child_replys":)";
    json += "[]";
    for (int i = 0; i < 120; ++i) json += "}]";
    GubaPostDetail d;
    ParseGubaReplies(Ok(R"({"data":{"items":)" + json + "}}"), d);
    ASSERT_EQ(d.replies.size(), 120u);
    // Depth d is indented by 2·d spaces, so the 120th level, at depth 119, has 238 spaces.
    EXPECT_EQ(d.replies.back(), std::string(119 * 2, ' ') + "- 股友 c");
    // Nesting beyond the cap is refused by the reply parser, so the tree is never walked.
    std::string deep(100000, '[');
    ApiResponse tooDeep = Ok(R"({"data":{"items":)" + deep);
    EXPECT_FALSE(tooDeep.json);
    GubaPostDetail none;
    ParseGubaReplies(tooDeep, none);
    EXPECT_TRUE(none.replies.empty());
    std::vector<std::string> lines;
    // A non-array node writes nothing, and an empty array is accepted with a null output.
    ParseGubaReplyTree(rapidjson::Value(rapidjson::kObjectType), 0, &lines);
    ParseGubaReplyTree(rapidjson::Value(rapidjson::kArrayType), 0, nullptr);
    EXPECT_TRUE(lines.empty());
}

// macro picks ParseMacroArticles over ParseArticleList. body "<transport>" stands for a transport
// failure.
struct ArticleCase {
    const char* name;
    std::string body;
    bool macro;
    bool ok;
    std::string error;
};

class ArticleListCases : public ::testing::TestWithParam<ArticleCase> {};

TEST_P(ArticleListCases, AcceptOrGiveTheReason) {
    const ArticleCase& c = GetParam();
    std::vector<NewsItem> items;
    // error starts as "untouched", so a success must leave it unchanged.
    std::string error = "untouched";
    ApiResponse reply = c.body == "<transport>" ? TransportFailure() : Ok(c.body);
    // ParseArticleList ignores code. For macro articles only an integer code is checked: 20 and
    // 200 pass and 0 fails, while text or fractional codes pass. A root array is "Invalid
    // response"; no data array, or one with only untitled entries, is "Empty data".
    bool ok = c.macro ? ParseMacroArticles(reply, items, error) : ParseArticleList(reply, items, error);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(error, c.ok ? "untouched" : c.error);
    if (c.ok) {
        EXPECT_FALSE(items.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArticleListCases,
    ::testing::Values(
        ArticleCase{"Titled", R"({"data":[{"title":"T"}]})", false, true, ""},
        ArticleCase{"StatusIgnored", R"({"code":500,"data":[{"title":"T"}]})", false, true, ""},
        ArticleCase{"NoJson", "<transport>", false, false, "发送请求失败或服务器无响应"},
        ArticleCase{"RootArray", R"([{"title":"T"}])", false, false, "Invalid response"},
        ArticleCase{"NoData", R"({"list":[]})", false, false, "Empty data"},
        ArticleCase{"DataObject", R"({"data":{"title":"T"}})", false, false, "Empty data"},
        ArticleCase{"OnlyUntitled", R"({"data":[{"title":""},{"title":3},{"url":"u"},"s"]})", false, false,
                    "Empty data"},
        ArticleCase{"MacroCode20", R"({"code":20,"data":[{"title":"T"}]})", true, true, ""},
        ArticleCase{"MacroCode200", R"({"code":200,"data":[{"title":"T"}]})", true, true, ""},
        ArticleCase{"MacroCode0", R"({"code":0,"data":[{"title":"T"}]})", true, false, "Macro fetch failed"},
        ArticleCase{"MacroCodeText", R"({"code":"500","data":[{"title":"T"}]})", true, true, ""},
        ArticleCase{"MacroCodeFraction", R"({"code":1.5,"data":[{"title":"T"}]})", true, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseArticleList, KeyFallbacks) {
    std::vector<NewsItem> items;
    std::string error;
    // An empty publish_date still wins over publish_time, so time is "". A numeric source falls to
    // news_source, and a numeric article_id gives "". abstract wins over summary and content over
    // body, each only when present.
    ASSERT_TRUE(ParseArticleList(Ok(R"({"data":[
        {"article_id":"a1","title":"T","url":"u","publish_date":"","publish_time":"p","source":5,"news_source":"ns",
         "author":"au","editor":"ed","summary":"s","body":"b","scrape_time":"st"},
        {"article_id":9,"title":"U","date":"d","abstract":"ab","summary":"s2","content":"c","body":"b2"}]})"),
                                 items, error));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, "a1");
    EXPECT_EQ(items[0].time, "");
    EXPECT_EQ(items[0].source, "ns");
    EXPECT_EQ(items[0].editor, "ed");
    EXPECT_EQ(items[0].summary, "s");
    EXPECT_EQ(items[0].content, "b");
    EXPECT_EQ(items[0].scrape_time, "st");
    EXPECT_EQ(items[1].id, "");
    EXPECT_EQ(items[1].time, "d");
    EXPECT_EQ(items[1].summary, "ab");
    EXPECT_EQ(items[1].content, "c");
}

TEST(ParseSinaDataBySource, ItemsSourceAndLimit) {
    std::string many;
    // Eighty titled items follow one untitled item.
    for (int i = 0; i < 80; ++i) many += (i ? "," : "") + std::string(R"({"title":"t)") + std::to_string(i) + "\"}";
    // The untitled first item is skipped before counting, so limit 50 keeps t0 to t49. The empty
    // source_name falls back to the given key "a_share". A limit of 0 keeps all 80.
    InfoList<NewsItem> r = ParseSinaDataBySource(Ok(R"({"code":0,"data":{"source_name":"","items":[{"title":""},)" +
                                                    many + "]}}"),
                                                 "a_share", 50);
    ASSERT_EQ(r.records.size(), 50u);
    EXPECT_EQ(r.records[0].title, "t0");
    EXPECT_EQ(r.records[49].title, "t49");
    EXPECT_EQ(r.records[0].source, "a_share");
    EXPECT_EQ(ParseSinaDataBySource(Ok(R"({"data":{"items":[)" + many + "]}}"), "x", 0).records.size(), 80u);

    // An inner data object with its own source_name wins over the outer one. Unlike article lists,
    // an empty published_at falls back to publish_time here. link becomes url, and an integer time
    // prints raw.
    InfoList<NewsItem> inner = ParseSinaDataBySource(Ok(R"({"data":{"source_name":"outer","data":{"source_name":"港股",
        "items":[{"title":"T","summary":"S","content":"C","published_at":"","publish_time":"p","link":"L"},
                 {"title":"U","time":1700000000}]}}})"),
                                                     "hk_stock", 50);
    ASSERT_EQ(inner.records.size(), 2u);
    EXPECT_EQ(inner.records[0].source, "港股");
    EXPECT_EQ(inner.records[0].time, "p");
    EXPECT_EQ(inner.records[0].url, "L");
    EXPECT_EQ(inner.records[0].summary, "S");
    EXPECT_EQ(inner.records[1].time, "1700000000");

    struct Failure {
        ApiResponse reply;
        const char* error;
    } failures[] = {
        {Ok(R"({"code":500,"msg":"维护中","data":{"items":[{"title":"T"}]}})"), "维护中"},
        {Ok(R"({"code":500,"data":{"items":[{"title":"T"}]}})"), "获取失败"},
        {TransportFailure(), "发送请求失败或服务器无响应"},
        {Ok(R"([{"title":"T"}])"), "返回格式异常"},
        {Ok(R"({"data":[]})"), "无数据"},
        {Ok(R"({"data":{"items":{}}})"), "无数据"},
        {Ok(R"({"data":{"items":[{"title":""}]}})"), "无数据"},
    };
    // Every failure leaves no records. A non-zero code gives msg or else "获取失败", a root array
    // "返回格式异常", and no usable items "无数据".
    for (const Failure& f : failures) {
        InfoList<NewsItem> result = ParseSinaDataBySource(f.reply, "a_share", 50);
        EXPECT_EQ(result.error, f.error);
        EXPECT_TRUE(result.records.empty());
    }
}

TEST(ParseStockReviews, TitleAndReviewText) {
    // Each record titles itself "name code" and carries a fixed source. Content is "label,value"
    // lines for the fields present, with numbers in six significant digits (12345.678 gives
    // 12345.7). The empty prev_close and null high_price are skipped. An item with neither name
    // nor code is dropped.
    InfoList<NewsItem> r = ParseStockReviews(Ok(R"({"code":200,"data":[
        {"stock_name":"平安银行","stock_code":"000001","trade_date":"2024-01-02","analysis":"维持买入",
         "content":"详情","close_price":12.5,"change_amount":"0.1","change_percent":-1.23,"open_price":12345.678,
         "prev_close":"","high_price":null},
        {"stock_code":"600000"}, {"stock_name":"名"}, {"analysis":"无名"}]})"),
                                             0);
    ASSERT_EQ(r.records.size(), 3u);
    const NewsItem& a = r.records[0];
    EXPECT_EQ(a.title, "平安银行 000001");
    EXPECT_EQ(a.time, "2024-01-02");
    EXPECT_EQ(a.source, "机构评级");
    EXPECT_EQ(a.summary, "维持买入");
    EXPECT_EQ(a.content,
              "名称,平安银行\n代码,000001\n日期,2024-01-02\n收盘价,12.5\n涨跌额,0.1\n涨跌幅,-1.23\n开盘价,12345.7\n"
              "评级摘要,维持买入\n详细内容,详情");
    EXPECT_EQ(r.records[1].title, "600000");
    EXPECT_EQ(r.records[1].content, "代码,600000\n");
    EXPECT_EQ(r.records[2].title, "名");
    // A limit of 1 keeps the first record, while 0 above kept all three. Data holding an object,
    // or no usable item, gives "无数据".
    EXPECT_EQ(ParseStockReviews(Ok(R"({"data":[{"stock_code":"1"},{"stock_code":"2"}]})"), 1).records.size(), 1u);
    EXPECT_EQ(ParseStockReviews(Ok(R"({"data":{}})"), 1).error, "无数据");
    EXPECT_EQ(ParseStockReviews(Ok(R"({"data":[{}]})"), 1).error, "无数据");
}

TEST(ParseCompanyBoards, FirstSeenOrderWithoutRepeats) {
    // The baseinfo board comes first, then concept boards in first-seen order with repeats
    // removed. Empty names and non-objects are skipped, and a numeric name 12 becomes "12".
    InfoList<std::string> r = ParseCompanyBoards(Ok(R"({"code":0,"data":{"baseinfo":{"board_name":"A"},
        "concept_boards":[{"board_name":"A"},{"board_name":"B"},{"board_name":"A"},{"board_name":""},{},7,
                          {"board_name":12}]}})"));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.records, (std::vector<std::string>{"A", "B", "12"}));
    // A baseinfo array, or a concept_boards object, is ignored. Data given as an array is read
    // through its element.
    EXPECT_EQ(ParseCompanyBoards(Ok(R"({"code":0,"data":{"baseinfo":[{"board_name":"X"}],
        "concept_boards":[{"board_name":"Y"}]}})")).records,
              (std::vector<std::string>{"Y"}));
    EXPECT_EQ(ParseCompanyBoards(Ok(R"({"code":0,"data":{"baseinfo":{"board_name":"X"},"concept_boards":{}}})")).records,
              (std::vector<std::string>{"X"}));
    EXPECT_EQ(ParseCompanyBoards(Ok(R"({"code":0,"data":[{"baseinfo":{"board_name":"F"}}]})")).records,
              (std::vector<std::string>{"F"}));
    // Empty data gives no records and no error. A non-zero code gives msg, and HTTP 403 gives
    // "Request failed" even with a JSON body.
    InfoList<std::string> empty = ParseCompanyBoards(Ok(R"({"code":0,"data":{}})"));
    EXPECT_TRUE(empty.records.empty());
    EXPECT_EQ(empty.error, "");
    EXPECT_EQ(ParseCompanyBoards(Ok(R"({"code":0,"data":"x"})")).error, "Invalid response");
    EXPECT_EQ(ParseCompanyBoards(Ok(R"({"code":2,"msg":"无此股票"})")).error, "无此股票");
    EXPECT_EQ(ParseCompanyBoards(ReplyOf(403, R"({"data":{}})")).error, "Request failed");
}

struct ExpressCase {
    const char* name;
    std::string body;
    std::string text;
    std::string error;
};

class StockExpressCases : public ::testing::TestWithParam<ExpressCase> {};

// ai_content prints Q then A, then its other members in order, as "key: value". Numbers, true and
// objects print as compact JSON, while "-", "" and null are skipped. No printable member gives
// "暂无AI分析". Events are separated by a blank line. Type 5, integer or text, is skipped, and no
// remaining event gives "暂无数据". Only an integer non-zero status is "Status not ok". A missing
// result, or data that is not an array, is "Invalid response".
TEST_P(StockExpressCases, TextOrError) {
    InfoText r = ParseStockExpress(Ok(GetParam().body));
    EXPECT_EQ(r.text, GetParam().text);
    EXPECT_EQ(r.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StockExpressCases,
    ::testing::Values(
        ExpressCase{"QuestionAndAnswer", R"({"result":{"data":[{"ai_content":{"Q":"问","A":"答"}}]}})",
                    "Q: 问\nA: 答\n", ""},
        ExpressCase{"DashAndEmptySkipped",
                    R"({"result":{"data":[{"ai_content":{"Q":"-","A":"","x":null,"y":"-"}}]}})", "暂无AI分析\n", ""},
        ExpressCase{"NoAiContent", R"({"result":{"data":[{"type":1}]}})", "暂无AI分析\n", ""},
        ExpressCase{"FurtherMembers",
                    R"({"result":{"data":[{"ai_content":{"score":3.5,"tags":{"a":[1,2]},"ok":true,"A":7}}]}})",
                    "A: 7\nscore: 3.5\ntags: {\"a\":[1,2]}\nok: true\n", ""},
        ExpressCase{"TypeFiveSkipped",
                    R"({"result":{"data":[{"type":5,"ai_content":{"Q":"a"}},{"type":"5","ai_content":{"Q":"b"}},
                        {"type":"6","ai_content":{"Q":"c"}}]}})",
                    "Q: c\n", ""},
        ExpressCase{"OnlyTypeFive", R"({"result":{"data":[{"type":5}]}})", "暂无数据", ""},
        ExpressCase{"EmptyData", R"({"result":{"status":{"code":0},"data":[]}})", "暂无数据", ""},
        ExpressCase{"TwoEvents", R"({"result":{"data":[{"ai_content":{"Q":"1"}},{"ai_content":{"A":"2"}}]}})",
                    "Q: 1\n\nA: 2\n", ""},
        ExpressCase{"StatusRefused", R"({"result":{"status":{"code":1},"data":[{"ai_content":{"Q":"x"}}]}})", "",
                    "Status not ok"},
        ExpressCase{"StatusCodeTextAccepted", R"({"result":{"status":{"code":"1"},"data":[]}})", "暂无数据", ""},
        ExpressCase{"NoResult", R"({"data":[]})", "", "Invalid response"},
        ExpressCase{"NoDataArray", R"({"result":{"data":{}}})", "", "Invalid response"},
        ExpressCase{"RootArray", R"([1])", "", "Invalid response"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseStockExpress, TransportFailureGivesItsText) {
    // A transport failure leaves text empty and gives the send-failure message.
    InfoText r = ParseStockExpress(TransportFailure());
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.error, "发送请求失败或服务器无响应");
}

TEST(Readers, WrongMemberTypesNeverFail) {
    // Every member of the wrong type: each reader gives empty fields or its error, never a crash.
    const std::string hostile = R"({"code":0,"msg":[],"data":{"items":[{"title":{},"url":[],"article_code":null,
        "total":{},"reply_user":[],"child_replys":"x","ai_content":[],"baseinfo":"y","concept_boards":7}],
        "total":[],"size":{},"page":"x","source_name":[],"data":5,"baseinfo":[],"concept_boards":"z"}})";
    ApiResponse reply = Ok(hostile);
    EXPECT_TRUE(ParseNewsList(reply, 20).records.empty());
    EXPECT_EQ(ParseNewsList(reply, 20).pages, 0);
    EXPECT_TRUE(ParseNotices(reply, 20).records.empty());
    EXPECT_TRUE(ParseFinancialReports(reply, 20).records.empty());
    // The statements reader still yields one record from this body.
    EXPECT_EQ(ParseFinancialStatements(reply).records.size(), 1u);
    EXPECT_TRUE(ParseGubaStockPosts(reply).records.empty());
    EXPECT_EQ(ParseSinaDataBySource(reply, "s", 5).error, "无数据");
    EXPECT_TRUE(ParseCompanyBoards(reply).records.empty());
    EXPECT_EQ(ParseStockExpress(reply).error, "Invalid response");
    GubaPostDetail d;
    // The single item reads as a reply: the array reply_user and the string child_replys are
    // ignored, so it prints "- 股友". The page "x" leaves reply_page at 1.
    ParseGubaReplies(reply, d);
    EXPECT_EQ(d.replies, std::vector<std::string>{"- 股友"});
    EXPECT_EQ(d.reply_page, 1);
}

}  // namespace
