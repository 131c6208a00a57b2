/*
 * Tests the navigation model's free functions with inputs built inline. The areas covered are root
 * and category entry lists, clamping of a remembered row, previous-weekday date arithmetic, and
 * collecting and sorting ranking rows from a quote snapshot. Also checked are the display and
 * spoken texts for stock, news, pool, forum and alert rows, and the children of nodes in a region
 * tree. The only thing the tests share is the Row helper, which builds quotes for the ranking
 * test.
 */
#include "ui/navigation/nav_model.h"

#include <gtest/gtest.h>

namespace {

// Checks that the root list has eleven labels and that each category's entry list has the expected
// count and last entry.
TEST(NavModelTest, RootAndCategoryLists) {
    ASSERT_EQ(NavRootLabels().size(), 11u);
    EXPECT_EQ(NavRootLabels()[6], "vedu");
    EXPECT_EQ(NavRootLabels()[10], "策略投研");
    // The riseFall flag changes the list. For A股自选 it gives 24 entries ending in 下跌排行, while
    // without it there are 22 entries ending in 炸板榜.
    struct Case {
        const char* category;
        bool riseFall;
        size_t count;
        const char* last;
    } cases[] = {
        {"A股自选", true, 24, "下跌排行"},   {"A股自选", false, 22, "炸板榜"},  {"港股自选", true, 8, "港股与沪深通"},
        {"美股自选", false, 5, "美股成交额排行"}, {"全部基金", false, 7, "返回"}, {"外汇", false, 2, "外汇跌幅排行"},
        {"北交所自选", true, 5, "京市换手率排行"}, {"新闻", false, 10, "返回"},  {"龙虎榜", false, 4, "返回"},
        {"股票异动", false, 8, "返回"},      {"日内统计", false, 5, "返回"},    {"策略投研", false, 3, "机构评级"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> entries = NavCategoryEntries(c.category, c.riseFall);
        ASSERT_EQ(entries.size(), c.count) << c.category;
        EXPECT_EQ(entries.back(), c.last) << c.category;
    }
    // Category lookup is case-sensitive, so the lowercase a股自选 matches nothing and yields an empty
    // list.
    EXPECT_TRUE(NavCategoryEntries("a股自选", true).empty());
    // Every root entry but vedu opens a category that has entries.
    for (const std::string& label : NavRootLabels()) {
        // Each label maps to a category name, and vedu is the only label that maps to an empty
        // one.
        const std::string category = NavCategoryOfRootLabel(label);
        EXPECT_EQ(category.empty(), label == "vedu") << label;
        if (!category.empty()) {
            EXPECT_FALSE(NavCategoryEntries(category, false).empty()) << label;
        }
    }
}

// ValidRowOr0 keeps a row only when 0 <= row < count. Otherwise it returns 0: -1 and 11 with count
// 11 both fall back, and count 0 always gives 0.
TEST(NavModelTest, RememberedRows) {
    EXPECT_EQ(ValidRowOr0(-1, 11), 0);
    EXPECT_EQ(ValidRowOr0(11, 11), 0);
    EXPECT_EQ(ValidRowOr0(10, 11), 10);
    EXPECT_EQ(ValidRowOr0(0, 0), 0);
}

// The cases walk back over weekends and across a leap day. Unpadded input such as 2024-1-2 still
// gives zero-padded output.
TEST(NavModelTest, PreviousWeekday) {
    struct Case {
        const char* date;
        const char* previous;
    } cases[] = {{"2024-04-01", "2024-03-29"},  // Monday -> Friday
                 {"2024-04-03", "2024-04-02"},  // Wednesday -> Tuesday
                 {"2024-04-07", "2024-04-05"},  // Sunday -> Saturday -> Friday
                 {"2024-03-01", "2024-02-29"},  // leap day
                 {"2024-1-2", "2024-01-01"}};
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(PreviousWeekdayText(c.date, &out)) << c.date;
        EXPECT_EQ(out, c.previous) << c.date;
    }
    // The sentinel shows that a failed parse, of undashed or empty text, leaves the output string
    // untouched.
    std::string untouched = "x";
    EXPECT_FALSE(PreviousWeekdayText("20240401", &untouched));
    EXPECT_FALSE(PreviousWeekdayText("", &untouched));
    EXPECT_EQ(untouched, "x");
}

// Only code, name, price, previous close and percent are set; every other FullQuote field keeps
// its default.
FullQuote Row(const char* dm, const char* mc, double p, double yc, double pc) {
    FullQuote q;
    q.dm = dm;
    q.mc = mc;
    q.p = p;
    q.yc = yc;
    q.pc = pc;
    return q;
}

TEST(NavModelTest, RiseAndFallRankings) {
    // Row 000001 has pc 0, so its percent comes from price and close: (11 - 10) / 10 * 100 = 10.
    const std::vector<FullQuote> snapshot = {
        Row("600000", "浦发银行", 10.12, 10, 1.5), Row("000001", "平安银行", 11, 10, 0),  // pc computed: 10
        Row("sz300750", "", 200, 210, -4.76),      Row("830799", "艾融软件", 20, 19, 2),
        Row("00700", "腾讯", 300, 290, 3),        Row("688981", "中芯国际", 0, 50, 9),   // no price
        Row("", "空", 1, 1, 1),                   Row("430047", "诺思兰德", 8, 8.5, -5.88)};
    StockItem indexed{"招商银行", "600000", "sh"};
    auto lookup = [&](const std::string& key) -> const StockItem* { return key == "600000" ? &indexed : nullptr; };

    std::vector<RankedStock> ranked = CollectRankingStocks(snapshot, "A股自选", lookup);
    ASSERT_EQ(ranked.size(), 5u);  // Hong Kong, priceless and codeless rows are dropped
    // With false the sort is descending by percent: 10, 2, 1.5, -4.76, -5.88. The limit of 200
    // exceeds the five rows, so none are cut.
    SortRankingStocks(ranked, false, 200);
    std::vector<std::string> order;
    for (const RankedStock& r : ranked) order.push_back(r.stock.code);
    EXPECT_EQ(order, (std::vector<std::string>{"000001", "830799", "600000", "300750", "430047"}));
    EXPECT_EQ(ranked[2].stock.name, "招商银行");  // the catalogue's name wins
    // The sz300750 code has its prefix split off into the market field.
    EXPECT_EQ(ranked[3].stock.name, "300750");    // no name: the bare code
    EXPECT_EQ(ranked[3].stock.market, "sz");
    EXPECT_DOUBLE_EQ(ranked[0].changePercent, 10.0);

    // With true the order is ascending, and the limit 2 keeps only -5.88 (430047) and -4.76
    // (300750).
    SortRankingStocks(ranked, true, 2);
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked[0].stock.code, "430047");
    EXPECT_EQ(ranked[1].stock.code, "300750");

    // Any other category keeps the Beijing market only.
    std::vector<RankedStock> beijing = CollectRankingStocks(snapshot, "北交所自选", lookup);
    ASSERT_EQ(beijing.size(), 2u);
    // Collected rows keep snapshot order, so 830799 comes before 430047.
    EXPECT_EQ(beijing[0].stock.market, "bj");

    std::vector<StockItem> stocks;
    QuotePriceMap prices;
    QuoteCodeMap codes;
    // RankingRowsOf fills the three outputs that StockRowText needs to append price and percent
    // with two decimals.
    RankingRowsOf(beijing, &stocks, &prices, &codes);
    EXPECT_EQ(StockRowText(stocks[0], true, prices, codes), "艾融软件 830799.bj 现价:20.00 涨幅:2.00%");
}

TEST(NavModelTest, StockRowTexts) {
    QuotePriceMap prices = {{"600000", {10.12, 1.5}}};
    QuoteCodeMap codes = {{"600000", "600000.sh"}};
    EXPECT_EQ(StockRowText({"示例", "600000", "sh"}, true, prices, codes), "示例 600000.sh 现价:10.12 涨幅:1.50%");
    // With the quote flag false, only name and code are shown, even when a price is available.
    EXPECT_EQ(StockRowText({"示例", "SH600000", ""}, false, prices, codes), "示例 SH600000");
    // An empty name falls back to the code. The code and market are lowercased into a code.market
    // suffix even when there is no price.
    EXPECT_EQ(StockRowText({"", "AAPL", "US"}, true, {}, {}), "AAPL aapl.us");
    EXPECT_EQ(StockRowText({"x", "830799", ""}, true, {}, {}), "x 830799");
    // An empty code leaves only the name.
    EXPECT_EQ(StockRowText({"x", "", ""}, false, {}, {}), "x");
}

TEST(NavModelTest, RowTextsAndAnnouncements) {
    NewsItem news;
    news.title = "标题";
    news.time = "10:00";
    news.source = "来源";
    news.content = "正文";
    // The row shows title and time separated by a comma.
    EXPECT_EQ(NewsRowText(news), "标题,10:00");
    EXPECT_EQ(NewsRowAnnouncement(news), "标题\n10:00\n来源\n正文\n");
    news.summary = "摘要";
    // The spoken text puts each field on its own newline-terminated line and prefers the summary
    // over the content.
    EXPECT_EQ(NewsRowAnnouncement(news), "标题\n10:00\n来源\n摘要\n");
    NewsItem line;
    line.title = line.content = "一行";
    // Empty time and source produce no lines of their own.
    EXPECT_EQ(NewsRowAnnouncement(line), "一行\n一行\n");

    StockPoolItem pool;
    pool.stock_name = "浦发银行";
    pool.stock_code = "600000";
    EXPECT_EQ(StockPoolRowText(pool), "浦发银行 600000");
    pool.stock_title = "低估值";
    pool.recommend_time = "2024-04-01";
    // Title and recommend time are appended with commas in the row, but joined by newlines with no
    // trailing newline in the announcement.
    EXPECT_EQ(StockPoolRowText(pool), "浦发银行 600000,低估值,2024-04-01");
    EXPECT_EQ(StockPoolRowAnnouncement(pool), "浦发银行 600000\n低估值\n2024-04-01");

    GubaPost post;
    post.title = "帖子";
    EXPECT_EQ(GubaRowAnnouncement(post), "帖子");
    post.update_time = "04-01 10:00";
    // The update time is added on its own line only once it is set.
    EXPECT_EQ(GubaRowAnnouncement(post), "帖子\n04-01 10:00");

    AlertTask alert;
    alert.stock = {"浦发银行", "600000", "sh"};
    alert.target = 10.5;
    // A default alert reads as a rise alert. The target is shown with two decimals, and a trigger
    // time, once set, goes on a new line.
    EXPECT_EQ(AlertRowAnnouncement(alert), "浦发银行 600000 上涨预警 10.50");
    alert.is_up = false;
    alert.trigger_time = "10:31:00";
    EXPECT_EQ(AlertRowAnnouncement(alert), "浦发银行 600000 下跌预警 10.50\n10:31:00");
    EXPECT_EQ(StockRowAnnouncement({"浦发银行", "600000", "sh"}), "浦发银行 600000");
}

TEST(NavModelTest, RankingTextAndSummaries) {
    // Only the first case passes: a padded ranking title followed by a 说明 line. A lone title
    // fails, as do a non-ranking title and a bare 说明:按 line.
    EXPECT_TRUE(IsRankingText({" 涨幅排行 ", " 说明: 按 涨幅排序", "a"}));
    EXPECT_FALSE(IsRankingText({"涨幅排行"}));
    EXPECT_FALSE(IsRankingText({"新股日历", "说明: 按 日期"}));
    EXPECT_FALSE(IsRankingText({"涨幅排行", "说明:按"}));

    // Zero stocks, stocks with all counts zero, and nonzero counts each produce a different
    // phrase.
    EXPECT_EQ(WatchSummaryText(0, 0, 0, 0), "0 只，暂无股票");
    EXPECT_EQ(WatchSummaryText(3, 0, 0, 0), "3 只，等待行情");
    EXPECT_EQ(WatchSummaryText(3, 1, 0, 1), "3 只，上涨 1，下跌 0，平盘 1");
    EXPECT_EQ(WatchSortModeName(0), "默认");
    EXPECT_EQ(WatchSortModeName(4), "名称↑");
    // An out-of-range mode falls back to the default name.
    EXPECT_EQ(WatchSortModeName(-1), "默认");
}

TEST(NavModelTest, RegionTree) {
    auto node = [](const char* name, const char* code, const char* pcode, int level, int leaf) {
        HszgNode n;
        n.name = name;
        n.code = code;
        n.pcode = pcode;
        n.level = level;
        n.isleaf = leaf;
        return n;
    };
    std::vector<HszgNode> tree = {node("沪深股市", "hsgs", "", 0, 0),
                                  node("行业板块", "hangye", "hsgs", 1, 0),
                                  node("地域板块", "diyu", "hsgs", 1, 0),
                                  node("A股-地域板块-广东板块", "diyu_gd", "diyu", 2, 1),
                                  node("北京板块", "diyu_bj", "diyu", 2, 1),
                                  node("其他", "other", "", 0, 0)};
    EXPECT_EQ(RegionChildren(tree, ""), (std::vector<size_t>{0, 5}));
    // Under hsgs only index 2 (diyu) is returned; its sibling hangye is not.
    EXPECT_EQ(RegionChildren(tree, "hsgs"), (std::vector<size_t>{2}));
    EXPECT_EQ(RegionChildren(tree, "diyu"), (std::vector<size_t>{4, 3}));  // by code: diyu_bj < diyu_gd
    EXPECT_TRUE(RegionChildren(tree, "diyu_bj").empty());
    // Text before the last dash is dropped, and names without a dash pass through unchanged.
    EXPECT_EQ(RegionRowText(tree[3]), "广东板块");
    EXPECT_EQ(RegionRowText(tree[4]), "北京板块");
}

}  // namespace
