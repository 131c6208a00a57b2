// The forum's search, post text and reply paging, and the report calendar rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/info/info_forum.h"

namespace {

// Checks the formatting helpers behind the forum and earnings views: which posts a search keeps,
// the text built for a post from its list entry and its fetched detail, the main list's row text,
// the reply paging label and button states, and the earnings calendar rows filtered by market and
// report kind. Each test fills plain structs and compares the returned strings or indices, with no
// network or window involved.
TEST(ForumSearch, TitlesOnlyWithAsciiLettersFolded) {
    std::vector<GubaPost> posts(3);
    posts[0].title = "abc讨论";
    posts[1].title = "浦发ABC";
    posts[2].title = "今天放量";
    // Post 2 carries "abc" only in its link, so it shows whether the search looks beyond titles.
    posts[2].link = "abc";
    EXPECT_EQ(FilterGubaPostIndices(posts, ""), (std::vector<int32_t>{0, 1, 2}));
    // "Abc" matches both "abc讨论" and "浦发ABC", so ASCII letters compare without case; post 2 is
    // left out because only titles are searched.
    EXPECT_EQ(FilterGubaPostIndices(posts, "Abc"), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(FilterGubaPostIndices(posts, "放量"), std::vector<int32_t>{2});
    EXPECT_TRUE(FilterGubaPostIndices(posts, "xyz").empty());
}

TEST(ForumPost, TextFallsBackToTheListPost) {
    GubaPost post;
    post.title = "列表标题";
    post.update_time = "2024-01-02 14:30";
    post.reply_count = "15评";
    GubaPostDetail detail;
    // With an empty detail, the title, time and reply count come from the list post, the replies
    // section holds a placeholder, and every line ends in CRLF.
    EXPECT_EQ(GubaPostText(post, detail),
              "标题,列表标题\r\n时间,2024-01-02 14:30\r\n回复,15评\r\n\r\n楼层回复,\r\n暂无回复");
    detail.replies_error = "Request failed";
    // A replies error replaces the empty-replies placeholder with a failure line.
    EXPECT_EQ(GubaPostText(post, detail),
              "标题,列表标题\r\n时间,2024-01-02 14:30\r\n回复,15评\r\n\r\n楼层回复,\r\n回复加载失败");
    detail.replies_error.clear();
    detail.title = "帖子";
    detail.publish_time = "2024-01-02 14:00";
    detail.comment_count = "3";
    detail.ip_address = "上海";
    detail.content = "正文内容";
    detail.replies = {"- 老股民 同意", "- 新股民 路过"};
    // Once the detail has a title, its own publish time, comment count and IP location are used
    // instead of the list post's fields, a body section is added, and each reply gets its own
    // CRLF-ended line.
    EXPECT_EQ(GubaPostText(post, detail),
              "标题,帖子\r\n发布时间,2024-01-02 14:00\r\n回复数,3\r\nIP属地,上海\r\n\r\n正文,\r\n正文内容\r\n"
              "\r\n楼层回复,\r\n- 老股民 同意\r\n- 新股民 路过\r\n");
}

TEST(ForumPost, MainListRowsTakeTimeThenReplies) {
    struct Case {
        std::string time, replies, expected;
    } cases[] = {
        {"04-01 10:00", "15评", "帖子,04-01 10:00,15评"},
        {"", "15评", "帖子,15评"},
        {"04-01 10:00", "", "帖子,04-01 10:00"},
        {"", "", "帖子"},
    };
    // An empty field is dropped together with its comma, so no blank column is left between the
    // title and the next value.
    for (const Case& c : cases) {
        GubaPost post;
        post.title = "帖子";
        post.update_time = c.time;
        post.reply_count = c.replies;
        EXPECT_EQ(NavForumRowText(post), c.expected);
    }
}

TEST(ForumPost, ReplyPaging) {
    struct Case {
        int page, size, total;
        std::string label;
        bool previous, next;
    } cases[] = {
        {1, 10, 25, "回复页 1/3  共25条", false, true},
        {2, 10, 25, "回复页 2/3  共25条", true, true},
        {3, 10, 25, "回复页 3/3  共25条", true, false},
        {1, 10, 0, "回复页 1/1  共0条", false, false},
        {2, 0, 5, "回复页 2/2  共5条", true, true},
    };
    for (const Case& c : cases) {
        // Page 2 of size 10 with 25 replies gives 3 pages (25/10 rounded up); previous is on past
        // page 1 and next before the last page, and a total of 0 still reads 1/1.
        ReplyPaging p = ReplyPagingFor(c.page, c.size, c.total);
        EXPECT_EQ(p.label, c.label);
        EXPECT_EQ(p.previous, c.previous) << c.label;
        EXPECT_EQ(p.next, c.next) << c.label;
    }
}

// Builds a record whose name is "N" plus the code; every other field keeps its default.
EmFinancialReportItem Report(std::string code, std::string market) {
    EmFinancialReportItem r;
    r.code = std::move(code);
    r.name = "N" + r.code;
    r.trade_market = std::move(market);
    return r;
}

TEST(EarningsRows, MarketFilterDatesAndExtrasByKind) {
    std::vector<EmFinancialReportItem> records = {Report("830799", ""), Report("430047", ""),
                                                  Report("600000", "上交所"), Report("920001", "北交所")};
    // Under "bj" the 上交所 record is the one dropped, while the two records with an empty market and
    // the 北交所 one stay in input order.
    auto bj = FormatEarningsReportRow("disclosure", "bj", records);
    ASSERT_EQ(bj.size(), 3u);
    EXPECT_EQ(bj[0][1], "830799");
    EXPECT_EQ(bj[2][1], "920001");
    EXPECT_EQ(FormatEarningsReportRow("disclosure", "", records).size(), 4u);

    EmFinancialReportItem r = Report("600000", "上交所");
    r.report_date = "2023-12-31";
    r.update_date = "2024-01-05";
    r.has_residual_days = true;
    r.residual_days = 12;
    r.has_is_published = true;
    r.is_published = false;
    // For the appointment kind, column 3 shows the update date rather than the report date.
    EXPECT_EQ(FormatEarningsReportRow("appointment", "", {r})[0][3], "2024-01-05");
    EXPECT_EQ(FormatEarningsReportRow("appointment", "", {r})[0][4], "剩余:12天 待披露");
    r.residual_days = -3;
    r.is_published = true;
    EXPECT_EQ(FormatEarningsReportRow("appointment", "", {r})[0][4], "剩余:-3天 已披露");
    r.has_residual_days = false;
    r.has_is_published = false;
    // With both presence flags off, column 4 is empty even though residual_days and is_published
    // still hold values.
    EXPECT_EQ(FormatEarningsReportRow("appointment", "", {r})[0][4], "");
    r.predict_type = "预增";
    r.net_profit = "1亿";
    r.revenue = "10亿";
    // Forecast rows show the predict type then net profit, express rows revenue then net profit,
    // and any other kind leaves column 4 empty.
    EXPECT_EQ(FormatEarningsReportRow("forecast", "", {r})[0][4], "预增 净利润:1亿");
    EXPECT_EQ(FormatEarningsReportRow("express", "", {r})[0][4], "营收:10亿 净利润:1亿");
    EXPECT_EQ(FormatEarningsReportRow("other", "", {r})[0][4], "");

    EarningsRow row = {"浦发银行", "600000", "", "2024-04-27", "", "上交所"};
    // Cells are joined with " | ", so an empty cell leaves two spaces between separators.
    EXPECT_EQ(EarningsRowText(row), "浦发银行 | 600000 |  | 2024-04-27 |  | 上交所");
    EXPECT_EQ(EarningsReportTypeCode("半年报"), "half");
    EXPECT_EQ(EarningsReportTypeCode("全部"), "");
}

}  // namespace
