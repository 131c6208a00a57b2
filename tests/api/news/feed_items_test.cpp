// CLS feed items: key fallbacks, content stages, figure lines and times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/news/news_parsers.h"
#include "news_test_util.h"

namespace {

// The output is seeded with a stale item, so every case also checks that ParseFeedItems empties
// the vector before filling it. NonArrayClearsOutput shows a non-array root empties it too.
std::vector<NewsItem> Items(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    NewsItem stale;
    stale.title = "stale";
    std::vector<NewsItem> out{stale};
    ParseFeedItems(doc, out);
    return out;
}

// kept says whether the single element survives. The strings are the expected title, content,
// summary and time, and "" means empty.
struct FeedCase {
    const char* name;
    std::string item;  // one JSON object
    bool kept;
    std::string title, content, summary, time;
};

class FeedItemCases : public ::testing::TestWithParam<FeedCase> {};

// Title: the first string key wins even when empty, which drops the item, while a numeric title
// falls to the next key. Content: non-empty content, else description, and an empty description
// ends that stage. brief alone fills both content and summary. An image link comes before figures.
// Figures print as price, change and percent in %g style, text figures keep their leading number,
// and a zero price gives no line. Money flow prints only without figures. Time: a text time is
// parsed from its digits, "soon" ends the search, the first integer key ends it even at 0, and
// milliseconds, negative or far-future seconds give none.
TEST_P(FeedItemCases, FillsTitleContentSummaryAndTime) {
    const FeedCase& c = GetParam();
    std::vector<NewsItem> items = Items("[" + c.item + "]");
    ASSERT_EQ(items.size(), c.kept ? 1u : 0u);
    if (!c.kept) return;
    EXPECT_EQ(items[0].title, c.title);
    EXPECT_EQ(items[0].content, c.content);
    EXPECT_EQ(items[0].summary, c.summary);
    EXPECT_EQ(items[0].time, c.time);
    EXPECT_EQ(items[0].source, "");
    EXPECT_EQ(items[0].editor, "");
    EXPECT_EQ(items[0].scrape_time, "");
}

// 1700000000 is 2023-11-14 22:13:20 UTC, 06:13:20 the next morning in China.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedItemCases,
    ::testing::Values(
        FeedCase{"EmptyTitleWinsOverName", R"({"title":"","name":"N"})", false, "", "", "", ""},
        FeedCase{"DriverOnly", R"({"driver":"D"})", true, "D", "", "", ""},
        FeedCase{"NumericTitleSkipped", R"({"title":5,"secu_name":"S"})", true, "S", "", "", ""},
        FeedCase{"ChangeValue", R"({"plate_name":"P","change_value":1.5})", true, "P", "涨跌额:1.5", "", ""},
        FeedCase{"ChangeAndPercent", R"({"plate_name":"P","change_value":1.5,"change_px":2.25})", true, "P",
                 "涨跌额:1.5 涨跌幅:2.25%", "", ""},
        FeedCase{"AllThreeFigures", R"({"plate_name":"P","change_value":1.5,"change_px":2.25,"last_px":10})", true,
                 "P", "最新价:10 涨跌额:1.5 涨跌幅:2.25%", "", ""},
        FeedCase{"FiguresAsText", R"({"secu_name":"S","last_px":" 12.50abc","change_px":"-0.00001"})", true, "S",
                 "最新价:12.5 涨跌幅:-1e-05%", "", ""},
        FeedCase{"ZeroPriceStopsMoneyFlow", R"({"secu_name":"S","last_px":0,"main_fund_diff":5})", true, "S", "",
                 "", ""},
        FeedCase{"MoneyFlow", R"({"plate_name":"P","main_fund_diff":2000000})", true, "P", "主力资金:2e+06", "", ""},
        FeedCase{"UnreadableFiguresGiveNoLine", R"({"plate_name":"P","last_px":"n/a","main_fund_diff":"x"})", true,
                 "P", "", "", ""},
        FeedCase{"BriefIsSummaryAndContent", R"({"title":"T","brief":"B"})", true, "T", "B", "B", ""},
        FeedCase{"EmptyDescriptionEndsStageTwo", R"({"title":"T","description":"","brief":"B"})", true, "T", "",
                 "B", ""},
        FeedCase{"ContentFirst", R"({"title":"T","content":"C","description":"D"})", true, "T", "C", "", ""},
        FeedCase{"EmptyContentFallsToDescription", R"({"title":"T","content":"","description":"D"})", true, "T",
                 "D", "", ""},
        FeedCase{"ImageLink", R"({"title":"T","article_img":"http://img/x.png"})", true, "T", "http://img/x.png",
                 "", ""},
        FeedCase{"ImageBeforeFigures", R"({"title":"T","list_img":"i","last_px":3})", true, "T", "i", "", ""},
        FeedCase{"IntegerCtime", R"({"title":"T","ctime":1700000000})", true, "T", "", "",
                 "2023-11-15 06:13:20"},
        FeedCase{"PublishDateReplacesCtime", R"({"title":"T","ctime":1700000000,"publish_date":"昨天"})", true, "T",
                 "", "", "昨天"},
        FeedCase{"EmptyPublishDateFallsThrough",
                 R"({"title":"T","ctime":1700000000,"publish_date":"","create_time":1700000060})", true, "T", "",
                 "", "2023-11-15 06:14:20"},
        FeedCase{"FractionalCtimeIgnored", R"({"title":"T","ctime":1700000000.5,"time":1700000000})", true, "T",
                 "", "", "2023-11-15 06:13:20"},
        FeedCase{"FirstIntegerKeyEndsSearch", R"({"title":"T","modified_time":0,"create_time":1700000000})",
                 true, "T", "", "", ""},
        FeedCase{"MillisecondsGiveNoTime", R"({"title":"T","ctime":1700000000000})", true, "T", "", "", ""},
        FeedCase{"NegativeCtimeGivesNoTime", R"({"title":"T","ctime":-1})", true, "T", "", "", ""},
        FeedCase{"FarFutureGivesNoTime", R"({"title":"T","time":"99999999999"})", true, "T", "", "", ""},
        FeedCase{"HugeTextGivesNoTime", R"({"title":"T","time":"99999999999999999999999"})", true, "T", "", "", ""},
        FeedCase{"IngestedAtText", R"({"title":"T","ingested_at":"2024-01-02 03:04:05","time":"1700000000"})",
                 true, "T", "", "", "2024-01-02 03:04:05"},
        FeedCase{"TimeAsSecondsText", R"({"title":"T","time":" 1700000000s"})", true, "T", "", "",
                 "2023-11-15 06:13:20"},
        FeedCase{"TimeTextWithoutDigits", R"({"title":"T","time":"soon","article_time":"1700000000"})", true, "T",
                 "", "", ""},
        FeedCase{"ArticleTimeText", R"({"title":"T","article_time":"1700000000"})", true, "T", "", "",
                 "2023-11-15 06:13:20"}),
    [](const auto& info) { return std::string(info.param.name); });

// The non-objects 1, "text" and null are dropped. An id is kept from a string or an integer, but
// 4294967296, just past the 32-bit unsigned range, and 1.5 both give "".
TEST(ParseFeedItems, IdAuthorLinkAndSkippedElements) {
    std::vector<NewsItem> items = Items(R"([1, "text", {"title":"A","id":42,"author":"au","url":"u"},
        {"title":"B","id":"x-1"}, {"title":"C","id":4294967296}, {"title":"D","id":1.5}, null])");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, "42");
    EXPECT_EQ(items[0].author, "au");
    EXPECT_EQ(items[0].url, "u");
    EXPECT_EQ(items[1].id, "x-1");
    EXPECT_EQ(items[2].id, "");
    EXPECT_EQ(items[3].id, "");
}

// A non-array root leaves the vector empty, even of the stale seed.
TEST(ParseFeedItems, NonArrayClearsOutput) {
    EXPECT_TRUE(Items(R"({"title":"x"})").empty());
}

// Leading spaces are skipped and the numeric prefix read ("  7.25x" gives 7.25). Letters, bool,
// null, text overflowing a double ("1e999") and a missing key give false and leave v at 99.
TEST(ParseFeedNumber, ReadsNumbersAndNumericTexts) {
    rapidjson::Document doc;
    doc.Parse(R"({"i":3,"d":-2.5,"t":"  7.25x","bad":"abc","b":true,"n":null,"huge":"1e999"})");
    double v = 99;
    EXPECT_TRUE(ParseFeedNumber(doc, "i", v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(ParseFeedNumber(doc, "d", v));
    EXPECT_EQ(v, -2.5);
    EXPECT_TRUE(ParseFeedNumber(doc, "t", v));
    EXPECT_EQ(v, 7.25);
    v = 99;
    for (const char* key : {"bad", "b", "n", "huge", "missing"}) {
        EXPECT_FALSE(ParseFeedNumber(doc, key, v)) << key;
        EXPECT_EQ(v, 99) << key;
    }
}

// The item array may be the root, "list" or "data". A code of 500 beside a data array is not an
// error, and an empty array gives no records and no error. Data holding an object is "Invalid
// response". The HTML bodies are told apart by status: 502 gives the unavailable text and 200 the
// format text.
TEST(ParseClsFeed, LocatesTheItemArray) {
    auto titles = [](const InfoList<NewsItem>& r) {
        std::string s;
        for (const auto& n : r.records) s += n.title + ";";
        return s;
    };
    InfoList<NewsItem> r = ParseClsFeed(Ok(R"([{"title":"root"}])"));
    EXPECT_EQ(titles(r), "root;");
    r = ParseClsFeed(Ok(R"({"list":[{"title":"L"}]})"));
    EXPECT_EQ(titles(r), "L;");
    EXPECT_EQ(r.error, "");
    r = ParseClsFeed(Ok(R"({"code":500,"msg":"busy","data":[{"title":"D"}]})"));
    EXPECT_EQ(titles(r), "D;");
    EXPECT_EQ(r.error, "");
    r = ParseClsFeed(Ok(R"({"code":0,"data":[]})"));
    EXPECT_TRUE(r.records.empty());
    EXPECT_EQ(r.error, "");
    r = ParseClsFeed(Ok(R"({"data":{"items":[{"title":"x"}]}})"));
    EXPECT_EQ(r.error, "Invalid response");
    r = ParseClsFeed(ReplyOf(502, "<html>bad gateway</html>"));
    EXPECT_EQ(r.error, "服务器暂不可用");
    r = ParseClsFeed(ReplyOf(200, "<html>ok</html>"));
    EXPECT_EQ(r.error, "服务器返回数据格式异常");
    r = ParseClsFeed(TransportFailure());
    EXPECT_EQ(r.error, "发送请求失败或服务器无响应");
}

// The id is kept only as a string, so 7 gives "". organizer becomes author and category becomes
// summary. An integer time prints raw, -5 included, while the text "1700000000" gives "". The
// empty title and the number 3 are dropped, and "list" is not looked at.
TEST(ParseClsInvestPro, ReadsItsOwnKeys) {
    InfoList<NewsItem> r = ParseClsInvestPro(Ok(R"({"data":[
        {"id":"r1","title":"T","organizer":"O","time":1700000000,"category":"策略"},
        {"id":7,"title":"U","time":"1700000000"}, {"title":""}, 3]})"));
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].id, "r1");
    EXPECT_EQ(r.records[0].author, "O");
    EXPECT_EQ(r.records[0].time, "1700000000");
    EXPECT_EQ(r.records[0].summary, "策略");
    EXPECT_EQ(r.records[1].id, "");
    EXPECT_EQ(r.records[1].time, "");
    EXPECT_EQ(ParseClsInvestPro(Ok(R"({"list":[{"title":"T"}]})")).error, "Invalid response");
    EXPECT_EQ(ParseClsInvestPro(Ok(R"([{"title":"T","time":-5}])")).records.at(0).time, "-5");
}

}  // namespace
