// Whatever instrument a user opens, the stand-in's per-stock information roads answer about that
// instrument: its static data, boards, research, forum, announcements and adjusted week, month and year
// indicators, asked through the client's own calls for instruments that have no such fixture of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/api_client.h"
#include "standin_calls.h"
#include "support/inbox.h"

namespace {

enum Kind : unsigned { kShStock = 1, kSzStock = 2, kIndex = 4, kFund = 8, kHkStock = 16 };
constexpr unsigned kMainland = kShStock | kSzStock;
constexpr unsigned kSixDigit = kMainland | kFund;  // the detail window's information actions

// The values every road expects back for one instrument, each held in the form that road compares
// against.
struct Instrument {
    Kind kind;
    StockItem item;
    std::string code;    // bare code, as the information calls send it
    std::string name;    // as the stand-in's lists name it
    std::string market;  // of its announcements
    std::string board;   // the board of its exchange
};

// None of them has a fixture of its own for these roads.
const std::vector<Instrument> kInstruments = {
    {kShStock, Stock("sh", "600036"), "600036", "招商银行", "sh", "上海板块"},
    {kSzStock, Stock("sz", "002594"), "002594", "比亚迪", "sz", "深圳板块"},
    {kIndex, Stock("index", "399001.SZ"), "399001", "深证成指", "", ""},
    {kFund, Stock("fund", "510300"), "510300", "沪深300ETF", "sh", "上海板块"},
    {kHkStock, Stock("hk", "03690"), "03690", "美团-W", "hk", "港股"},
};

// Starts a client call with a callback that puts its result; returns the result once it came.
template <class Result, class Start>
Result Await(Start start) {
    // Blocks for one delivery through a local inbox. On timeout the EXPECT has already failed, and
    // a value-initialised Result is returned, so callers see empty fields rather than reading a
    // missing entry.
    Inbox<Result> inbox;
    // The callback takes its Result by value and moves it into the inbox. Callers therefore build
    // the Result with braces, as in `put({i, e})`.
    start([&inbox](Result result) { inbox.Put(std::move(result)); });
    EXPECT_TRUE(inbox.WaitFor(1));
    return inbox.Count() ? inbox.At(0) : Result{};
}

// A list reply plus its error text, filled by brace initialisation from each list callback.
template <class T>
struct Listed {
    std::vector<T> items;
    std::string error;
};

// The texts a road answered with speak of the instrument, not of the template 浦发银行 (600000).
void ExpectOwnTexts(const Instrument& instrument, const std::vector<std::string>& texts) {
    // Being an ASSERT in a void function, this returns early on an empty list, and no name check
    // is made.
    ASSERT_FALSE(texts.empty());
    // The name has to appear in at least one text. Neither the template's name fragment nor its
    // code may appear in any text: a title naming the instrument passes only if no text mentions
    // the template.
    bool named = false;
    for (const std::string& text : texts) {
        named = named || text.find(instrument.name) != std::string::npos;
        EXPECT_EQ(text.find("浦发"), std::string::npos) << text;
        EXPECT_EQ(text.find("600000"), std::string::npos) << text;
    }
    EXPECT_TRUE(named);
}

class StandinInstrumentInfo : public StandinFixture {
protected:
    // Fetches instrument info and expects an empty error. The info is returned even when an error
    // came, so later field checks fail too.
    StockInstrumentInfo Info(const StockItem& item) {
        auto [info, error] = Await<std::pair<StockInstrumentInfo, std::string>>([&](auto put) {
            client.FetchInstrumentInfo(item,
                                       [put](const StockInstrumentInfo& i, const std::string& e) { put({i, e}); });
        });
        EXPECT_EQ(error, "");
        return info;
    }
    // Returns the closes of 60 unadjusted daily bars. The error is not checked here; a failed call
    // shows up as an empty vector, which callers assert against.
    std::vector<double> DayCloses(const StockItem& item) {
        auto bars = Await<Listed<TickEntry>>([&](auto put) {
            client.FetchKlineHistory(item, "d", "n", "", "", 60,
                                     [put](const std::vector<TickEntry>& b, const std::string& e) { put({b, e}); });
        });
        std::vector<double> closes;
        for (const TickEntry& bar : bars.items) closes.push_back(bar.c);
        return closes;
    }
    // Returns the board names of the company profile for a bare code.
    std::vector<std::string> Boards(const std::string& code) {
        auto boards = Await<Listed<std::string>>([&](auto put) {
            client.FetchCompanyBoards(code,
                                      [put](const std::vector<std::string>& n, const std::string& e) { put({n, e}); });
        });
        EXPECT_EQ(boards.error, "");
        return boards.items;
    }
    // Maps the sector nodes to their names, so the result can be compared directly with Boards.
    std::vector<std::string> Sectors(const std::string& code) {
        auto nodes = Await<Listed<HszgNode>>([&](auto put) {
            client.FetchStockSectors(code,
                                     [put](const std::vector<HszgNode>& n, const std::string& e) { put({n, e}); });
        });
        EXPECT_EQ(nodes.error, "");
        std::vector<std::string> names;
        for (const HszgNode& node : nodes.items) names.push_back(node.name);
        return names;
    }
    // Fetches 60 MA rows for a period and adjustment letter. An error is reported together with
    // both values, to tell the combinations apart.
    std::vector<HistoryMaEntry> Ma(const StockItem& item, const std::string& period, const std::string& adjust) {
        auto rows = Await<Listed<HistoryMaEntry>>([&](auto put) {
            client.FetchMaHistory(item, period, adjust, "", "", 60,
                                  [put](const std::vector<HistoryMaEntry>& r, const std::string& e) { put({r, e}); });
        });
        EXPECT_EQ(rows.error, "") << period << " " << adjust;
        return rows.items;
    }

    ApiClient client;  // last: destroyed first, after its tasks have drained
};

using Check = std::function<void(const Instrument&)>;

// One information road: a label, the kind mask it applies to, and the check run for each matching
// instrument.
struct Road {
    std::string name;
    unsigned kinds;
    Check check;
};

}  // namespace

TEST_F(StandinInstrumentInfo, EveryInformationRoadAnswersAboutTheInstrumentAsked) {
    // The template's info and closes are fetched first. The roads compare each generated reply
    // against them.
    const StockItem templateStock = Stock("sh", "600000");
    const StockInstrumentInfo templateInfo = Info(templateStock);
    const std::vector<double> templateCloses = DayCloses(templateStock);
    // The instrument-data road divides by `templateInfo.pc`, so it must be present.
    ASSERT_TRUE(templateInfo.has_pc);
    ASSERT_FALSE(templateCloses.empty());

    const std::vector<Road> roads = {
        {"instrument data (hsstock/instrument)", kMainland,
         [&](const Instrument& in) {
             const StockInstrumentInfo info = Info(in.item);
             EXPECT_EQ(info.ii, in.code);
             EXPECT_EQ(info.name, in.name);
             // Only mainland kinds run this road, so the market is either "sh", giving "SH", or
             // "sz", giving "SZ".
             EXPECT_EQ(info.ei, in.market == "sh" ? "SH" : "SZ");
             ASSERT_TRUE(info.has_pc && info.has_up && info.has_dp);
             EXPECT_NE(info.pc, templateInfo.pc);
             // The previous close stands to the instrument's bars as the template's to its bars, and the
             // price limits are the main board's 10 % of it.
             const std::vector<double> closes = DayCloses(in.item);
             ASSERT_FALSE(closes.empty());
             // The ratio of previous close to last close must match the template's within 0.01.
             // For example, a template ratio of 10.0/10.2 ≈ 0.980 lets the instrument's lie
             // between 0.970 and 0.990.
             EXPECT_NEAR(info.pc / closes.back(), templateInfo.pc / templateCloses.back(), 0.01);
             // The upper limit is pc times 110, rounded, divided by 100, and the lower uses 90.
             // With pc 12.34 that gives 1357.4 → 1357 → 13.57 and 1110.6 → 1111 → 11.11. The
             // 0.0101 tolerance allows one cent of rounding difference.
             EXPECT_NEAR(info.up, std::round(info.pc * 110.0) / 100.0, 0.0101);
             EXPECT_NEAR(info.dp, std::round(info.pc * 90.0) / 100.0, 0.0101);
         }},
        {"company boards (profile)", kSixDigit | kHkStock,
         [&](const Instrument& in) {
             const std::vector<std::string> boards = Boards(in.code);
             ASSERT_FALSE(boards.empty());
             // The instrument's own exchange board must be among its boards.
             EXPECT_NE(std::find(boards.begin(), boards.end(), in.board), boards.end());
             // The template's concept boards are not another company's.
             EXPECT_EQ(std::find(boards.begin(), boards.end(), "上证50"), boards.end());
             // The same boards as the sector list of the detail window.
             if (in.kind != kHkStock) EXPECT_EQ(boards, Sectors(in.code));
         }},
        {"sector list (hszg/zg)", kSixDigit,
         [&](const Instrument& in) {
             const std::vector<std::string> sectors = Sectors(in.code);
             EXPECT_NE(std::find(sectors.begin(), sectors.end(), in.board), sectors.end());
         }},
        {"research reports and a report", kSixDigit,
         [&](const Instrument& in) {
             // Takes page 1 of 20 research reports and checks the first title. It then opens that
             // item's detail and checks the detail's title too.
             auto page = Await<Listed<NewsItem>>([&](auto put) {
                 client.FetchResearchReports(
                     in.code, 1, 20,
                     [put](const std::vector<NewsItem>& items, int32_t, const std::string& e) { put({items, e}); });
             });
             ASSERT_EQ(page.error, "");
             ASSERT_FALSE(page.items.empty());
             ExpectOwnTexts(in, {page.items[0].title});
             auto report = Await<std::pair<NewsItem, std::string>>([&](auto put) {
                 client.FetchResearchDetail(page.items[0],
                                            [put](const NewsItem& item, const std::string& e) { put({item, e}); });
             });
             EXPECT_EQ(report.second, "");
             ExpectOwnTexts(in, {report.first.title});
         }},
        {"news article", kSixDigit,
         [&](const Instrument& in) {
             // Unlike the research road, the news list's error is not asserted, only that the list
             // is non-empty. The article's title and content are both checked.
             auto page = Await<Listed<NewsItem>>([&](auto put) {
                 client.FetchNewsList(
                     in.code, 1, 20,
                     [put](const std::vector<NewsItem>& items, int32_t, const std::string& e) { put({items, e}); });
             });
             ASSERT_FALSE(page.items.empty());
             auto article = Await<std::pair<NewsItem, std::string>>([&](auto put) {
                 client.FetchNewsDetail(page.items[0],
                                        [put](const NewsItem& item, const std::string& e) { put({item, e}); });
             });
             EXPECT_EQ(article.second, "");
             ExpectOwnTexts(in, {article.first.title, article.first.content});
         }},
        {"forum (guba stock, post and replies)", kSixDigit | kIndex | kHkStock,
         [&](const Instrument& in) {
             // The forum road also runs for the index. Each post's code must be the bare code, and
             // the post's title and link together must name the instrument.
             auto posts = Await<Listed<GubaPost>>([&](auto put) {
                 client.FetchGubaStockPosts(
                     in.code, 1, 20, [put](const std::vector<GubaPost>& p, const std::string& e) { put({p, e}); });
             });
             ASSERT_EQ(posts.error, "");
             ASSERT_FALSE(posts.items.empty());
             EXPECT_EQ(posts.items[0].code, in.code);
             ExpectOwnTexts(in, {posts.items[0].title, posts.items[0].link});
             // Opens the first post through its link, asking for page 1 of 10 replies. The replies
             // must load without a reply error.
             auto post = Await<std::pair<GubaPostDetail, std::string>>([&](auto put) {
                 client.FetchGubaPostDetail(posts.items[0].link, 1, 10,
                                            [put](const GubaPostDetail& d, const std::string& e) { put({d, e}); });
             });
             EXPECT_EQ(post.second, "");
             EXPECT_EQ(post.first.replies_error, "");
             EXPECT_FALSE(post.first.replies.empty());
             ExpectOwnTexts(in, {post.first.title});
         }},
        {"announcements and an announcement", kSixDigit | kHkStock,
         [&](const Instrument& in) {
             // Every listed announcement must carry the instrument's market, code and name, not
             // just the first one.
             auto page = Await<Listed<AnnouncementItem>>([&](auto put) {
                 client.FetchNotices(in.code, 1, 20,
                                     [put](const std::vector<AnnouncementItem>& items, int32_t, const std::string& e) {
                                         put({items, e});
                                     });
             });
             ASSERT_EQ(page.error, "");
             ASSERT_FALSE(page.items.empty());
             for (const AnnouncementItem& item : page.items) {
                 EXPECT_EQ(item.market, in.market);
                 EXPECT_EQ(item.code, in.code);
                 EXPECT_EQ(item.name, in.name);
             }
             auto notice = Await<std::pair<AnnouncementItem, std::string>>([&](auto put) {
                 // The detail is asked by the first item's art_code together with the bare code.
                 client.FetchNoticeDetail(page.items[0].art_code, in.code,
                                          [put](const AnnouncementItem& a, const std::string& e) { put({a, e}); });
             });
             EXPECT_EQ(notice.second, "");
             EXPECT_EQ(notice.first.market, in.market);
             EXPECT_EQ(notice.first.code, in.code);
             ExpectOwnTexts(in, {notice.first.name, notice.first.title});
         }},
        // The client's history calls refuse the fund list's market word ("market empty") before asking.
        {"week, month and year indicators of every adjustment", kMainland,
         [&](const Instrument& in) {
             // For each period, one MA reply is collected per adjustment letter in the order n, f,
             // b, fr, br. So `byAdjustment[1]` is "f" and `byAdjustment[2]` is "b".
             for (const char* period : {"w", "m", "y"}) {
                 SCOPED_TRACE(period);
                 std::vector<std::vector<HistoryMaEntry>> byAdjustment;
                 for (const char* adjust : {"n", "f", "b", "fr", "br"}) {
                     byAdjustment.push_back(Ma(in.item, period, adjust));
                     // A failing ASSERT leaves this road's lambda for the current instrument,
                     // skipping the periods still to come. The main loop then moves on to the next
                     // road.
                     ASSERT_FALSE(byAdjustment.back().empty()) << adjust;
                     // Runs one indicator call with the current arguments and returns the row
                     // count, or 0 when an error came. The "> 0" checks therefore fail on an error
                     // as well as on an empty reply.
                     auto count = [&](auto fetch) {
                         return Await<size_t>([&](auto put) {
                             fetch(in.item, period, adjust, "", "", 60, [put](const auto& rows, const std::string& e) {
                                 put(e.empty() ? rows.size() : 0);
                             });
                         });
                     };
                     // Each wrapper forwards the seven arguments to one indicator call, so `count`
                     // treats MACD, KDJ and BOLL the same way.
                     EXPECT_GT(count([&](auto&&... a) { client.FetchMacdHistory(a...); }), 0u) << adjust;
                     EXPECT_GT(count([&](auto&&... a) { client.FetchKdjHistory(a...); }), 0u) << adjust;
                     EXPECT_GT(count([&](auto&&... a) { client.FetchBollHistory(a...); }), 0u) << adjust;
                 }
                 // The instrument's own figures, and back-adjusted ones above the forward-adjusted as the
                 // template's are.
                 const auto templateF = Ma(Stock("sh", "600000"), period, "f");
                 const auto templateB = Ma(Stock("sh", "600000"), period, "b");
                 const auto& f = byAdjustment[1];
                 const auto& b = byAdjustment[2];
                 ASSERT_FALSE(templateF.empty() || templateB.empty());
                 // The forward-adjusted figures must differ from the template's. The back/forward
                 // ratio must match the template's within 0.01: a template ratio of 12.0/10.0 =
                 // 1.2 lets the instrument's lie between 1.19 and 1.21.
                 EXPECT_NE(f[0].ma5, templateF[0].ma5);
                 EXPECT_NEAR(b[0].ma5 / f[0].ma5, templateB[0].ma5 / templateF[0].ma5, 0.01);
             }
         }},
        {"index week, month and year indicators", kIndex,
         [&](const Instrument& in) {
             // For each period, the index's forward-adjusted MA must differ from that of index
             // 000001.SH. The figures are its own, not a copy of another index.
             for (const char* period : {"w", "m", "y"}) {
                 const auto own = Ma(in.item, period, "f");
                 const auto shanghai = Ma(Stock("index", "000001.SH"), period, "f");
                 ASSERT_FALSE(own.empty() || shanghai.empty()) << period;
                 EXPECT_NE(own[0].ma5, shanghai[0].ma5) << period;
             }
         }},
    };

    // Runs every road whose mask includes the instrument's kind. SCOPED_TRACE tags each failure
    // with the name, the code and the road.
    for (const Instrument& instrument : kInstruments) {
        for (const Road& road : roads) {
            // For example, a fund (8) skips roads masked kMainland (3 & 8 = 0) but runs those
            // masked kSixDigit (11 & 8 = 8).
            if (!(road.kinds & instrument.kind)) continue;
            SCOPED_TRACE(instrument.name + " " + instrument.code + ": " + road.name);
            road.check(instrument);
        }
    }
}

// The same code always gets the same generated reply.
TEST_F(StandinInstrumentInfo, AnInstrumentGetsTheSameDataEveryTime) {
    // The same code asked twice must give the same previous close, and another code a different
    // one. The boards of one HK code must also repeat exactly.
    const StockInstrumentInfo first = Info(Stock("sz", "002594"));
    const StockInstrumentInfo again = Info(Stock("sz", "002594"));
    const StockInstrumentInfo other = Info(Stock("sz", "000002"));
    EXPECT_EQ(again.pc, first.pc);
    EXPECT_NE(other.pc, first.pc);
    EXPECT_EQ(Boards("03690"), Boards("03690"));
}
