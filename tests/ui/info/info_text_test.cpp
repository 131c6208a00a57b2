// Text shaping of the information views, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/text_helpers.h"
#include "ui/info/info_text.h"

namespace {

// Converts to UTF-8 so EXPECT_EQ compares byte strings against the UTF-8 literals in this file,
// and a failure prints readable text.
std::string S(const wxString& text) { return text.utf8_string(); }
// Splits with SplitKeyValueLines and converts each part, so the tests below check both the number
// of lines and their order.
std::vector<std::string> Lines(const wxString& text) {
    std::vector<std::string> out;
    for (const wxString& line : SplitKeyValueLines(text)) out.push_back(S(line));
    return out;
}

// Each case traces one rule. Whitespace-only input gives "". A run with no space is cut hard at
// the width: 100 → 40 + 40 + 20. A single line break joins as a space, and any run of blank lines
// (CRLF too) becomes one blank line. "aa bb" is exactly 5 wide, so it still fits. Width counts
// characters, not UTF-8 bytes: the four-character names fit width 4. Tab runs collapse to one
// space.
TEST(JoinTextBlocks, WrapsParagraphsAndSeparatesThemWithABlankLine) {
    const std::string hundred(100, 'a');
    struct Case {
        std::string text;
        int width;
        std::string expected;
    } cases[] = {
        {" \n\t \r\n  ", 40, ""},
        {hundred, 40, std::string(40, 'a') + "\n" + std::string(40, 'a') + "\n" + std::string(20, 'a')},
        {"one\ntwo", 40, "one two"},
        {"one\n\ntwo", 40, "one\n\ntwo"},
        {"one\r\n\r\n\r\ntwo", 40, "one\n\ntwo"},
        {"aa bb cc", 5, "aa bb\ncc"},
        {"贵州茅台 营业收入", 4, "贵州茅台\n营业收入"},
        {"a\t\tb", 10, "a b"},
    };
    for (const Case& c : cases) {
        // Streaming the input text labels which case failed.
        EXPECT_EQ(S(JoinTextBlocks(c.text, c.width)), c.expected) << c.text;
    }
}

TEST(ChipDistribution, RowsOfAValidAndAMissingRange) {
    // Traced values: winner 0.8312 prints as 83.12% and jzd 0.1 as 10.00%, so both are scaled by
    // 100 with two decimals. low, high and cost50 print with two decimals: 10.20, 12.45 and 11.00.
    ChipDistRange range;
    range.winner = 0.8312;
    range.low = 10.2;
    range.high = 12.45;
    range.jzd = 0.1;
    range.cost50 = 11;
    range.valid = true;
    // The caller's list and running index: each row lands at the index, which grows by one.
    std::vector<std::string> rows{"股票: 浦发银行", "日期: 2024-03-01"};
    int rowIndex = 2;
    // Inserting at the running index rather than appending checks that the formatter hands rows to
    // add in order. Here they land after the two rows the caller already had.
    auto add = [&](const wxString& row) { rows.insert(rows.begin() + rowIndex++, S(row)); };
    FormatChipDistributionText(add, wxString::FromUTF8("70%筹码分布"), range);
    EXPECT_EQ(rows, (std::vector<std::string>{"股票: 浦发银行", "日期: 2024-03-01", "【70%筹码分布】",
                                              "├─ 获利比例：83.12%", "├─ 价格区间：10.20~12.45",
                                              "├─ 集中度：10.00%", "└─ 成本中位数：11.00"}));
    // A default-constructed range adds a single "label：暂无数据" row, with no bracketed header and no
    // tree rows.
    FormatChipDistributionText(add, wxString::FromUTF8("90%筹码分布"), ChipDistRange{});
    // 2 starting rows + 5 for the valid range + 1 for the empty one = 8.
    EXPECT_EQ(rowIndex, 8);
    EXPECT_EQ(rows.back(), "90%筹码分布：暂无数据");
}

// Parts are joined with " | " only when they are filled, so a title alone gives just "T". The
// research row uses a different order (title, source, rating from summary, time).
TEST(ListRows, NewsResearchAndAnnouncementRowTexts) {
    NewsItem news;
    news.title = "T";
    EXPECT_EQ(NewsPageRowText(news), "T");
    news.time = "2024-03-01";
    news.source = "S";
    EXPECT_EQ(NewsPageRowText(news), "T | 2024-03-01 | S");
    news.summary = "买入";
    EXPECT_EQ(ResearchRowText(news), "T | S | 评级:买入 | 2024-03-01");

    AnnouncementItem a;
    a.title = "年报";
    EXPECT_EQ(AnnouncementRowText(a), "年报");
    // Only the date part of notice_date is kept, and it always comes last.
    a.notice_date = "2024-03-01 00:00:00";
    EXPECT_EQ(AnnouncementRowText(a), "年报 2024-03-01");
    // The "/" appears as soon as a page count is set, even with an empty notice type, which gives
    // "年报 /页数 3".
    a.page_count_text = "页数 3";
    EXPECT_EQ(AnnouncementRowText(a), "年报 /页数 3 2024-03-01");
    a.notice_type = "定期报告";
    EXPECT_EQ(AnnouncementRowText(a), "年报 定期报告/页数 3 2024-03-01");
}

// A count of 0 leaves next always on, and previous is on only past page 1. With a count of 3, next
// goes off at page 3 and stays off past the end (page 4).
TEST(PageButtons, FollowThePageAndThePageCount) {
    struct Case {
        int page, count;
        bool previous, next;
    } cases[] = {{1, 0, false, true}, {2, 0, true, true}, {1, 3, false, true}, {3, 3, true, false}, {4, 3, true, false}};
    for (const Case& c : cases) {
        PageButtons b = PageButtonsFor(c.page, c.count);
        EXPECT_EQ(b.previous, c.previous) << c.page << "/" << c.count;
        EXPECT_EQ(b.next, c.next) << c.page << "/" << c.count;
    }
}

TEST(AnnouncementDetail, MergedDetailGoesToTheRowWithTheSameCode) {
    std::vector<AnnouncementItem> items(3);
    items[0].art_code = "AN1";
    items[1].art_code = "AN2";
    items[2].art_code = "AN3";
    items[1].title = "old";
    AnnouncementItem reply;
    reply.art_code = "AN2";
    reply.title = "";
    reply.content = "body";
    reply.pdf_url = "http://x/a.pdf";
    // The reply's empty title does not overwrite the row's "old" title, while content and pdf_url
    // are taken from the reply.
    AnnouncementItem merged = MergeAnnouncementDetail(items[1], reply);
    EXPECT_EQ(merged.title, "old");
    EXPECT_EQ(merged.content, "body");
    EXPECT_EQ(merged.pdf_url, "http://x/a.pdf");

    // The list has reloaded meanwhile: the row moved from index 1 to index 0.
    std::swap(items[0], items[1]);
    // The write-back finds the row by art_code, not by its former index. The content lands at
    // index 0, and the row now at index 1 (AN1) stays untouched.
    EXPECT_TRUE(WriteBackAnnouncement(items, merged));
    EXPECT_EQ(items[0].content, "body");
    EXPECT_EQ(items[1].content, "");
    std::vector<AnnouncementItem> other(1);
    other[0].art_code = "AN9";
    // If no row has the code, the call returns false and the list is left unchanged.
    EXPECT_FALSE(WriteBackAnnouncement(other, merged));
    EXPECT_EQ(other[0].content, "");
}

TEST(DetailTexts, NewsRatingAnnouncementAndPoolLines) {
    NewsItem news;
    // An empty item still yields the "新闻" header line.
    EXPECT_EQ(Lines(NewsDetailText(news)), std::vector<std::string>{"新闻"});
    news.title = "A";
    news.time = "2024-03-01 09:30";
    news.source = "B";
    news.url = "http://x";
    EXPECT_EQ(Lines(NewsDetailText(news)),
              (std::vector<std::string>{"新闻", "标题: A", "时间: 2024-03-01 09:30", "来源: B", "链接: http://x"}));
    // Once content is set, the link line is replaced by a content line.
    news.content = "第一段，说明";
    EXPECT_EQ(Lines(NewsDetailText(news)),
              (std::vector<std::string>{"新闻", "标题: A", "时间: 2024-03-01 09:30", "来源: B", "内容: 第一段，说明"}));

    NewsItem rating;
    EXPECT_EQ(RatingDetailRows(rating)[0].utf8_string(), "暂无数据");
    rating.title = "评级";
    // Each "key,value" line is trimmed and shown as "key: value", and blank lines are skipped.
    rating.content = "  收盘价,12.30 \n\n目标价,\t15";
    std::vector<std::string> rows;
    for (const wxString& r : RatingDetailRows(rating)) rows.push_back(S(r));
    EXPECT_EQ(rows, (std::vector<std::string>{"标题: 评级", "收盘价: 12.30", "目标价: 15"}));

    AnnouncementItem a;
    // An empty item with no body and no error gives no lines at all.
    EXPECT_TRUE(Lines(AnnouncementDetailText(a, "", "")).empty());
    a.name = "浦发银行";
    a.detail_link = "http://x/d";
    // With an error, the three lines are name, link and reason. Only the "原因: " prefix is checked,
    // so the exact reason wording is not fixed.
    auto failed = Lines(AnnouncementDetailText(a, "", "Request failed"));
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_EQ(failed[1], "详情链接: http://x/d");
    EXPECT_EQ(failed[2].rfind("原因: ", 0), 0u);
    // The body wraps at 40 with "内容: " in front of the first line only, and that prefix does not
    // count toward the width. With a body and no error, the link line is not shown.
    auto body = Lines(AnnouncementDetailText(a, std::string(100, 'x'), ""));
    EXPECT_EQ(body, (std::vector<std::string>{"名称: 浦发银行", "内容: " + std::string(40, 'x'), std::string(40, 'x'),
                                              std::string(20, 'x')}));

    StockPoolItem pool;
    // The "股票: " line stays even when the name is empty. A code is appended after another ": ".
    EXPECT_EQ(Lines(StockPoolDetailText(pool)), std::vector<std::string>{"股票: "});
    pool.stock_name = "浦发";
    EXPECT_EQ(Lines(StockPoolDetailText(pool))[0], "股票: 浦发");
    pool.stock_code = "600000";
    pool.recommend_reason = "低估";
    EXPECT_EQ(Lines(StockPoolDetailText(pool)), (std::vector<std::string>{"股票: 浦发: 600000", "推荐理由: 低估"}));
}

TEST(AiAnalysis, MarksRemovedAndParagraphsAsRows) {
    // Only the '#' signs of "## " are dropped, so the row keeps the leading space. "**" pairs are
    // removed, and each paragraph becomes one row.
    wxString joined = JoinTextBlocks("## 标题\n\n**重点**说明", 50);
    auto marks = AiAnalysisRows(S(joined));
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0], " 标题");
    EXPECT_EQ(TrimSpaces(marks[1]), "重点说明");
    std::string run(120, 'x');
    // JoinTextBlocks wraps 120 characters into lines of 50, 50 and 20. AiAnalysisRows joins the
    // lines of one paragraph back with spaces, so a single row comes out.
    auto rows = AiAnalysisRows(S(JoinTextBlocks(run, 50)));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::string(50, 'x') + " " + std::string(50, 'x') + " " + std::string(20, 'x'));
    EXPECT_TRUE(AiAnalysisRows(S(JoinTextBlocks(" \n \t ", 50))).empty());
}

TEST(MarketCalendar, ReasonRowsTakeTheSectionAsCategory) {
    // "【…】" lines set the category for the rows after them. The date line and blank lines yield no
    // row. "-" is kept as a name, and a line without "(code)" gives a name only.
    std::vector<std::string> lines = {"日期:20240301", "【停牌】", "浦发银行(600000) 原因:重大事项", "", "【复牌】",
                                      "-(000001) 原因:刊登公告", "平安银行"};
    std::vector<CalendarRow> rows;
    // The non-empty start value proves the callback ran and wrote an empty error.
    std::string error = "x";
    ParseAnnouncementReasons([&](const std::vector<CalendarRow>& r, const std::string& e) { rows = r, error = e; },
                             lines, "");
    EXPECT_EQ(error, "");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (CalendarRow{"停牌", "600000", "浦发银行", "重大事项"}));
    EXPECT_EQ(rows[1], (CalendarRow{"复牌", "000001", "-", "刊登公告"}));
    EXPECT_EQ(rows[2], (CalendarRow{"复牌", "", "平安银行", ""}));
    // A non-empty error argument yields no rows, and the error is passed through unchanged.
    ParseAnnouncementReasons([&](const std::vector<CalendarRow>& r, const std::string& e) { rows = r, error = e; },
                             lines, "缺少日期");
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(error, "缺少日期");
}

}  // namespace
