// The watch list's decisions without a window: reply reading, batch classification, sort orders and
// their ties, selection memory, alert checks and texts, broadcast rotation and interval, category rows.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <thread>

#include "watchlist/watch_frame_types.h"
#include "watchlist/watch_list_control.h"
#include "watchlist/watch_logic.h"

namespace {

// Parses the text and records a failure naming it when it does not parse. The document is returned
// anyway, so the test goes on and fails on its own checks.
rapidjson::Document Json(const char* text) {
    rapidjson::Document doc;
    doc.Parse(text);
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

// Reduces stocks to their codes in order, so a sort or selection result compares as one vector and
// a failure prints the whole order.
std::vector<std::string> Codes(const std::vector<StockItem>& stocks) {
    std::vector<std::string> out;
    for (const StockItem& s : stocks) out.push_back(s.code);
    return out;
}

// Default flags are read strictly. Only the integer 1 and the string "TRUE" mark a default here,
// so "True" and 1.0 leave ids 3 and 4 as ordinary categories. "7x" reads as 7 and " -2" as -2. The
// id 0 entry and the non-object element land in neither list.
TEST(WatchReplies, CategoriesSplitDefaultsByEveryFlagForm) {
    auto doc = Json(R"({"data":[
        {"id":1,"name":"默认","is_default":1},
        {"id":"7x","name":"关注","isDefault":"TRUE"},
        {"id":3,"name":"科技","is_default":"True"},
        {"id":4,"name":"银行","is_default":1.0},
        {"id":" -2","name":"负","isDefault":false},
        "not an object",
        {"id":0,"name":"零","is_default":true}]})");
    watch::ParsedCategories parsed = watch::ParseWatchCategories(doc);
    EXPECT_EQ(parsed.defaultIds, (std::vector<int32_t>{1, 7}));
    ASSERT_EQ(parsed.categories.size(), 3u);
    EXPECT_EQ(parsed.categories[0].name, "科技");
    EXPECT_EQ(parsed.categories[1].name, "银行");
    EXPECT_EQ(parsed.categories[2].id, -2);
}

// Both key spellings give the same item: "SH" and "sh" both end as "sh", and the category id "3"
// given as a string reads as 3.
TEST(WatchReplies, ItemsReadEveryKeyFormAndDropNonDigitCodes) {
    auto a = Json(R"({"list":[{"stock_code":"600000","stock_name":"浦发","market":"SH","category_id":3}]})");
    auto b = Json(R"({"list":[{"stockCode":"600000","stockName":"浦发","jys":"sh","categoryId":"3"}]})");
    for (auto* doc : {&a, &b}) {
        watch::ParsedWatchItems parsed = watch::ParseWatchItems(*doc, nullptr);
        ASSERT_EQ(parsed.items.size(), 1u);
        EXPECT_EQ(parsed.items[0].categoryId, 3);
        EXPECT_EQ(parsed.items[0].stock.code, "600000");
        EXPECT_EQ(parsed.items[0].stock.market, "sh");
    }
    // "AAPL" has non-digit characters and is dropped. "510300" with market "ETF" becomes market
    // "fund". "00700" has no market, so its name and market come from the lookup callback.
    // elementCount still counts all three elements.
    auto mixed = Json(R"({"data":[{"code":"AAPL","market":"us"},{"code":"510300","market":"ETF"},{"code":"00700"}]})");
    watch::ParsedWatchItems parsed = watch::ParseWatchItems(mixed, [](const std::string& code) -> const StockItem* {
        static const StockItem tencent{"腾讯控股", "00700", "hk"};
        return code == "00700" ? &tencent : nullptr;
    });
    EXPECT_EQ(parsed.elementCount, 3u);
    ASSERT_EQ(parsed.items.size(), 2u);
    EXPECT_EQ(parsed.items[0].stock.market, "fund");
    EXPECT_EQ(parsed.items[1].stock.name, "腾讯控股");
    EXPECT_EQ(parsed.items[1].stock.market, "hk");
    // Items under a "rows" key are not looked for, so the reply reports no array at all; the keys
    // shown to work are "list" and "data".
    EXPECT_FALSE(watch::ParseWatchItems(Json(R"({"rows":[]})"), nullptr).arrayFound);
}

TEST(WatchReplies, CategorySelection) {
    std::vector<watch::ParsedWatchItem> items = {
        {0, {"a", "1", ""}}, {5, {"b", "2", ""}}, {9, {"c", "3", ""}}, {5, {"d", "4", ""}}};
    // Selection keeps server order: category 5 yields "2" then "4". For category 0 with default id
    // 9, items of both 0 and 9 are kept, giving "1" and "3". Category -1 yields nothing.
    EXPECT_EQ(Codes(watch::SelectCategoryItems(items, 5, {})), (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(Codes(watch::SelectCategoryItems(items, 0, {9})), (std::vector<std::string>{"1", "3"}));
    EXPECT_TRUE(watch::SelectCategoryItems(items, -1, {}).empty());
    // The default entry with no default id known and no item of category 0 shows everything.
    std::vector<watch::ParsedWatchItem> elsewhere = {{4, {"a", "1", ""}}, {6, {"b", "2", ""}}};
    EXPECT_EQ(watch::SelectCategoryItems(elsewhere, 0, {}).size(), 2u);
    // Once a default id is known, category 0 takes only items of 0 and that id. Here neither
    // exists, so the list is empty rather than everything.
    EXPECT_TRUE(watch::SelectCategoryItems(elsewhere, 0, {1}).empty());
}

// Which stocks go into the batch request. A prefixed code like "sh600000" or a market of "sz"
// qualifies. A bare "600000" with no market does not, and a six-digit code under "hk" is refused
// where five digits pass. "ETF", "index", a five-digit "cn" code and an empty code all stay out.
TEST(WatchReplies, BatchClassification) {
    struct Case {
        StockItem stock;
        bool batch;
    } cases[] = {
        {{"", "000001", "sz"}, true},   {{"", "00700", "hk"}, true},   {{"", "007000", "hk"}, false},
        {{"", "510300", "ETF"}, false}, {{"", "sh600000", ""}, true},  {{"", "600000", ""}, false},
        {{"", "", "sh"}, false},        {{"", "000300", "index"}, false}, {{"", "60000", "cn"}, false},
    };
    // Streaming code and market names the failing case.
    for (const Case& c : cases) EXPECT_EQ(watch::ClassifyWatchCode(c.stock), c.batch) << c.stock.code << c.stock.market;
}

TEST(WatchReplies, DetailAddAndRemoveOutcomes) {
    auto reply = [](int32_t code, const char* message, bool json) {
        ApiResponse r;
        r.code = code;
        r.message = message;
        if (json) r.json = std::make_shared<rapidjson::Document>();
        return r;
    };
    // An add counts when a 200 reply carries JSON, when the reply is 106 even without JSON, or
    // when a 409 says "already exists". A bare 200 without JSON does not count, nor does -1.
    EXPECT_TRUE(watch::DetailAddCountsAsAdded(reply(200, "", true)));
    EXPECT_TRUE(watch::DetailAddCountsAsAdded(reply(106, "", false)));
    EXPECT_TRUE(watch::DetailAddCountsAsAdded(reply(409, "already exists", true)));
    EXPECT_FALSE(watch::DetailAddCountsAsAdded(reply(200, "", false)));
    EXPECT_FALSE(watch::DetailAddCountsAsAdded(reply(-1, "timeout", false)));
    using watch::RemoveOutcome;
    struct Case {
        ApiResponse reply;
        RemoveOutcome outcome;
    } cases[] = {
        {reply(200, "", true), RemoveOutcome::Removed},
        {reply(400, "未找到自选项", false), RemoveOutcome::NotInWatchlist},
        {reply(404, "not found", true), RemoveOutcome::NotInWatchlist},
        {reply(-1, "not found", false), RemoveOutcome::Failed},  // no answer came
        {reply(502, "not found", false), RemoveOutcome::Failed},
        {reply(500, "未找到自选", true), RemoveOutcome::Failed},
        {reply(400, "bad request", true), RemoveOutcome::Failed},
    };
    for (const Case& c : cases) EXPECT_EQ(watch::ClassifyRemoveReply(c.reply), c.outcome) << c.reply.code << c.reply.message;
}

TEST(WatchSort, ChangeModesPutQuotedFirstAndBreakTiesByCode) {
    std::vector<StockItem> stocks = {{"n1", "600003", ""}, {"n2", "600001", ""}, {"n3", "600002", ""},
                                     {"n4", "000009", ""}, {"n5", "000002", ""}};
    // Two stocks tie at 1.5, one is quoted at -2.0, and 600001 and 000002 have no quote.
    std::map<std::string, double> change = {{"600003", 1.5}, {"600002", 1.5}, {"000009", -2.0}};
    // Returning false marks the stock as unquoted; otherwise the change is written through pc.
    auto lookup = [&change](const StockItem& s, double* pc) {
        auto it = change.find(s.code);
        if (it == change.end()) return false;
        *pc = it->second;
        return true;
    };
    auto desc = stocks;
    watch::SortWatchStocks(desc, watch::kSortChangeDesc, lookup);
    // Descending: the 1.5 tie is broken by ascending code (600002 before 600003), then -2.0
    // follows. Unquoted stocks come last, in code order.
    EXPECT_EQ(Codes(desc), (std::vector<std::string>{"600002", "600003", "000009", "000002", "600001"}));
    auto asc = stocks;
    watch::SortWatchStocks(asc, watch::kSortChangeAsc, lookup);
    // Ascending puts -2.0 first, but the tie is still broken by ascending code and unquoted stocks
    // still come last.
    EXPECT_EQ(Codes(asc), (std::vector<std::string>{"000009", "600002", "600003", "000002", "600001"}));
}

TEST(WatchSort, CodeAndNameModesAreStable) {
    std::vector<StockItem> stocks = {{"Beta", "sz000002", "sz"}, {"alpha", "600000", "sh"}, {"", "000002", "bj"},
                                     {"ALPHA", "600001", "sh"}};
    auto byCode = stocks;
    watch::SortWatchStocks(byCode, watch::kSortCode, nullptr);
    // "sz000002" sorts as 000002, tying with the bare "000002". It stays ahead of it by input
    // order, and both come before the 600000 codes.
    EXPECT_EQ(Codes(byCode), (std::vector<std::string>{"sz000002", "000002", "600000", "600001"}));
    auto byName = stocks;
    watch::SortWatchStocks(byName, watch::kSortName, nullptr);
    // The empty name sorts by its code; "alpha" and "ALPHA" are equal and keep server order.
    EXPECT_EQ(Codes(byName), (std::vector<std::string>{"000002", "600000", "600001", "sz000002"}));
    auto unchanged = stocks;
    // The default mode leaves server order untouched.
    watch::SortWatchStocks(unchanged, watch::kSortDefault, nullptr);
    EXPECT_EQ(Codes(unchanged), Codes(stocks));
}

TEST(WatchSelection, RestoreTargetFollowsTheCodeThenTheIndex) {
    std::vector<StockItem> stocks = {{"", "1", ""}, {"", "2", ""}, {"", "3", ""}};
    // The saved code wins when it is still listed (index 2). Otherwise the saved index is used if
    // it is below the count (1). An out-of-range index falls back to 0, and so does a missing one.
    // An empty list gives -1.
    EXPECT_EQ(watch::RestoreTarget(stocks, 3, "3", 0), 2);
    EXPECT_EQ(watch::RestoreTarget(stocks, 3, "gone", 1), 1);
    EXPECT_EQ(watch::RestoreTarget(stocks, 3, "gone", 5), 0);
    EXPECT_EQ(watch::RestoreTarget(stocks, 3, "", -1), 0);
    EXPECT_EQ(watch::RestoreTarget({}, 0, "1", 0), -1);
}

TEST(WatchQuotes, CacheLookupFindsOtherCodeForms) {
    std::map<std::string, RealtimeQuote> cache = {{"600000", {"600000", 7.1, 0.1, 1.2, "t"}}};
    RealtimeQuote out;
    // The cache is keyed by the bare code, yet "sh600000" finds the 600000 quote.
    EXPECT_TRUE(watch::FindQuoteInCache(cache, {"", "sh600000", "sh"}, &out));
    EXPECT_DOUBLE_EQ(out.p, 7.1);
    EXPECT_FALSE(watch::FindQuoteInCache(cache, {"", "600001", "sh"}, &out));
    EXPECT_FALSE(watch::FindQuoteInCache(cache, {"", "600000", ""}, nullptr));
}

// The replies of a pass arrive on several workers at once: exactly the one that completes the pass hands
// over, and the hand-off finds every reply.
TEST(WatchQuotes, OnlyTheReplyThatCompletesAPassHandsOver) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 50;
    WatchQuotePass pass;
    // The expected count is set before any reply arrives: 8 workers × 50 replies = 400.
    pass.Expect(kThreads * kPerThread);
    std::atomic<int> handOvers{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&pass, &handOvers, t] {
            for (int i = 0; i < kPerThread; ++i) {
                WatchQuoteReply reply;
                reply.stock.code = std::to_string(t * kPerThread + i);
                if (pass.Arrive(std::move(reply))) handOvers.fetch_add(1);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    // All 400 arrivals race, but only one of them returns true.
    EXPECT_EQ(handOvers.load(), 1);
    std::vector<WatchQuoteReply> replies = pass.TakeArrived();
    ASSERT_EQ(replies.size(), static_cast<size_t>(kThreads * kPerThread));
    std::set<std::string> codes;
    for (const WatchQuoteReply& reply : replies) codes.insert(reply.stock.code);
    // Distinct codes show that no reply was lost or stored twice.
    EXPECT_EQ(codes.size(), replies.size());
    // Taking empties the store, so a second take finds nothing.
    EXPECT_TRUE(pass.TakeArrived().empty());

    // A pass of one: its only reply hands over; a reply short of the count does not.
    WatchQuotePass single;
    single.Expect(1);
    EXPECT_TRUE(single.Arrive({}));
    WatchQuotePass pair;
    pair.Expect(2);
    // With two expected, the first arrival is short of the count and returns false.
    EXPECT_FALSE(pair.Arrive({}));
    EXPECT_TRUE(pair.Arrive({}));
}

TEST(WatchListRows, Normalisation) {
    WatchListRow nameOnly;
    nameOnly.name = "名称";
    // An empty text is filled from the name.
    EXPECT_EQ(NormaliseWatchListRow(nameOnly).text, "名称");
    WatchListRow both;
    both.text = "标题";
    both.detail_line1 = "一";
    both.detail_line2 = "二";
    // The accessible text joins the text and the non-empty detail lines with "，", so an empty
    // first detail line is skipped.
    EXPECT_EQ(NormaliseWatchListRow(both).accessible_text, "标题，一，二");
    WatchListRow second;
    second.text = "标题";
    second.detail_line2 = "二";
    EXPECT_EQ(NormaliseWatchListRow(second).accessible_text, "标题，二");
    WatchListRow given = both;
    given.accessible_text = "自有";
    // An accessible text that is already set is kept as given.
    EXPECT_EQ(NormaliseWatchListRow(given).accessible_text, "自有");
    WatchListRow text;
    text.text = "只有文字";
    text.detail_line1 = "细节";
    // Zero, a rise of 3 and a fall of 1 each get their own colour.
    EXPECT_EQ(TrendColour(0), wxColour(130, 136, 146));
    EXPECT_EQ(TrendColour(3), wxColour(230, 57, 70));
    EXPECT_EQ(TrendColour(-1), wxColour(42, 157, 143));
}

// Surrounding spaces and exponents are accepted. Zero, negatives, inf, nan, trailing text, an
// overflowing 1e999 and empty input are refused.
TEST(Alerts, PriceInputAcceptsOnlyWholeFiniteNumbersAboveZero) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"12.5", true, 12.5}, {" 8 ", true, 8},    {"0", false, 0},     {"-5", false, 0},
                 {"", false, 0},       {"inf", false, 0},   {"nan", false, 0},   {"12abc", false, 0},
                 {"1e3", true, 1000},    {"1e999", false, 0}, {"abc", false, 0},   {"0.01", true, 0.01}};
    for (const Case& c : cases) {
        // Starting at -1 shows that an accepted parse really wrote the value. Refused cases leave
        // it unchecked.
        double value = -1;
        EXPECT_EQ(watch::ParseAlertPrice(c.text, &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

TEST(Alerts, ConditionAndTexts) {
    // Rising alerts hold when the price reaches or passes the target, and falling alerts when it
    // reaches or drops below it. A NaN price never triggers.
    EXPECT_TRUE(watch::AlertConditionHolds(true, 10.0, 10.0));
    EXPECT_FALSE(watch::AlertConditionHolds(true, 9.99, 10.0));
    EXPECT_TRUE(watch::AlertConditionHolds(false, 10.0, 10.0));
    EXPECT_FALSE(watch::AlertConditionHolds(false, 10.01, 10.0));
    EXPECT_FALSE(watch::AlertConditionHolds(true, std::nan(""), 10.0));
    StockItem noName{"", "000001", "sz"};
    // An empty name falls back to the code, so the code appears twice. Prices print with two
    // decimals.
    EXPECT_EQ(watch::AlertHitLine(noName, 10.5), "000001 000001 触发 10.50");
    // 9 prints as 9.00 and 8.756 rounds to 8.76. false selects the falling direction.
    EXPECT_EQ(watch::AlertTriggeredText({"平安银行", "000001", "sz"}, false, 9, 8.756),
              "预警触发\n股票: 平安银行 000001\n方向: 下跌\n触发价: 9.00\n当前价: 8.76\n状态: 已自动从预警管理移除");
    AlertTask task;
    task.stock = noName;
    task.target = 12.5;
    // The empty name leaves a leading space, and a default-built task prints the same direction
    // word that true gives in AlertAddedText.
    EXPECT_EQ(watch::AlertManagerRow(task), " 000001 上涨 12.50");
    EXPECT_EQ(watch::AlertAddedText({"平安银行", "000001", ""}, true, 12.5), "已添加预警: 平安银行 上涨 12.50");
    // Each direction has its own sound file.
    EXPECT_STREQ(watch::AlertSoundFile(true), "sous/sz.wav");
    EXPECT_STREQ(watch::AlertSoundFile(false), "sous/xdyd.wav");
}

TEST(Broadcast, RotationsAndIntervals) {
    std::map<std::string, BroadcastTask> tasks;
    for (const char* code : {"C", "A", "B"}) tasks[code] = BroadcastTask{{code, code, ""}, 0, 0};
    // The given order is kept and codes with no task ("gone") are dropped. An empty order falls
    // back to the map's key order.
    EXPECT_EQ(watch::BuildIntervalRotation({"C", "A", "gone", "B"}, tasks), (std::deque<std::string>{"C", "A", "B"}));
    EXPECT_EQ(watch::BuildIntervalRotation({}, tasks), (std::deque<std::string>{"A", "B", "C"}));
    EXPECT_EQ(watch::BuildChangeRotation(tasks), (std::deque<std::string>{"A", "B", "C"}));

    struct Case {
        const char* text;
        int32_t result;
    } intervals[] = {{"15", 15}, {"0", 10}, {"-3", 10}, {"abc", 10}, {"5s", 10}, {"", 10},
                     {"99999999999", watch::kMaxBroadcastIntervalSeconds}, {"2147484", watch::kMaxBroadcastIntervalSeconds}};
    for (const Case& c : intervals) EXPECT_EQ(watch::ParseBroadcastInterval(c.text, 10), c.result) << c.text;
    // A first argument of 1 gives 2000 ms whatever the interval. With 0, the interval in seconds
    // is multiplied by 1000, so 10 becomes 10000.
    EXPECT_EQ(watch::BroadcastTimerMs(1, 10), 2000);
    EXPECT_EQ(watch::BroadcastTimerMs(0, 10), 10000);
    // Even the largest interval yields a positive millisecond count.
    EXPECT_GT(watch::BroadcastTimerMs(0, watch::kMaxBroadcastIntervalSeconds), 0);
}

TEST(Broadcast, PriceChangeAnnouncements) {
    struct Case {
        double last;
        int64_t announced;
        double price;
        int64_t now;
        bool speak;
    } cases[] = {
        {0, 0, 10, 100, true},         // first quote
        {10, 90, 10, 100, false},      // unchanged
        {10, 90, 10.1, 100, true},     // changed, gap passed
        {10, 99, 10.1, 100, false},    // changed within the 2 s gap
        {10, 98, 10.1, 100, true},     // exactly the gap
        {10, 0, std::nan(""), 100, true},  // not a number counts as changed
    };
    // With a gap of 2, a change speaks only when now minus the last announcement is at least 2:
    // 100-98 speaks, 100-99 stays silent. A last price of 0 always speaks.
    for (const Case& c : cases) {
        EXPECT_EQ(watch::ShouldAnnouncePriceChange(c.last, c.announced, c.price, c.now, 2), c.speak)
            << c.last << " " << c.price << " " << c.now - c.announced;
    }
}

TEST(CategoryManager, ManageableRowsAndDeleteFailureText) {
    auto doc = Json(R"({"categories":[{"id":1,"name":"默认分组","isDefault":true},{"id":2,"name":"关注"},
        {"id":3,"name":""},{"id":1.5,"name":"小数"},{"id":"4","name":"文本"}]})");
    // The default category, the empty name and the fractional id 1.5 are left out. A string id "4"
    // is read as 4.
    std::vector<WatchCategory> rows = watch::ParseManageableCategories(doc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(watch::CategoryManagerRow(rows[0]), "关注  (ID:2)");
    EXPECT_EQ(rows[1].id, 4);
    // A top-level array gives no rows.
    EXPECT_TRUE(watch::ParseManageableCategories(Json("[1,2]")).empty());
    // A message containing "Undefined Method" is replaced by fixed advice text. Any other message
    // passes through unchanged.
    EXPECT_EQ(watch::CategoryDeleteFailureText("Undefined Method foo"),
              "服务器端未更新删除分类接口，请先发布最新版 api.php / membership_app.php");
    EXPECT_EQ(watch::CategoryDeleteFailureText("删除分类失败"), "删除分类失败");
}

}  // namespace
