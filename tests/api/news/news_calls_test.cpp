// Every news and information call against loopback servers: the exact request, the records delivered,
// argument errors answered at once, the fallback chains with exactly one delivery.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/api_client.h"
#include "core/endpoints.h"
#include "support/loopback_server.h"
#include "support/time_budget.h"

namespace {

// Collects the deliveries of one callback, with the thread each ran on. The state is shared with the
// callback, so a late delivery never touches a finished test.
template <typename... Args>
class Deliveries {
public:
    // Each callback holds its own reference to the shared State, so it stays valid after this
    // Deliveries object is destroyed. Every delivery stores its arguments as one tuple and the
    // calling thread's id under the lock, then wakes any Wait.
    std::function<void(const Args&...)> Callback() {
        return [state = state](const Args&... args) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->calls.emplace_back(args...);
            state->threads.push_back(std::this_thread::get_id());
            state->changed.notify_all();
        };
    }
    // Returns true once at least n deliveries are recorded, or false when the budget runs out. The
    // predicate is checked under the lock before blocking, so a delivery that landed before the
    // call is seen at once.
    bool Wait(size_t n = 1) {
        std::unique_lock<std::mutex> lock(state->mutex);
        return state->changed.wait_for(lock, TestBudget(std::chrono::seconds(20)), [&] { return state->calls.size() >= n; });
    }
    // Takes no wait. Tests use it for calls that must answer inline: by the time the call returns,
    // the count is already final.
    size_t Count() {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->calls.size();
    }
    // Returns a copy of the i-th delivery. calls.at throws std::out_of_range when nothing arrived
    // at that index, and gtest reports that as a failure of the test.
    std::tuple<Args...> At(size_t i) {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->calls.at(i);
    }
    // Tests compare this with the test thread's id. An equal id means the call answered inline
    // with an argument error, and a different id means the delivery came from a worker.
    std::thread::id ThreadOf(size_t i) {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->threads.at(i);
    }

private:
    // Both vectors grow together under the mutex, so index i of threads belongs to the delivery at
    // index i of calls.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::tuple<Args...>> calls;
        std::vector<std::thread::id> threads;
    };
    // Created once per Deliveries object and shared by every callback that Callback hands out.
    std::shared_ptr<State> state = std::make_shared<State>();
};

using NewsDeliveries = Deliveries<std::vector<NewsItem>, std::string>;
using NewsPageDeliveries = Deliveries<std::vector<NewsItem>, int32_t, std::string>;
using NewsDetailDeliveries = Deliveries<NewsItem, std::string>;

// Reads the file in binary from the news folder under KQ_TEST_DATA_DIR. A missing or empty file
// yields empty text, and the EXPECT names the fixture but still lets the test go on.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(KQ_TEST_DATA_DIR) + "/news/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// A text as a JSON string body: newlines written as \\n (the text holds no quote or backslash).
std::string ReplaceNewlines(const std::string& text) {
    // The reserve covers the worst case, where every character is a newline and becomes two
    // characters.
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Keeps the items' order, so comparing with an expected vector also checks the order of delivery.
std::vector<std::string> Titles(const std::vector<NewsItem>& items) {
    std::vector<std::string> titles;
    for (const NewsItem& item : items) titles.push_back(item.title);
    return titles;
}

// The fixture gives each test four loopback servers and a fresh client. The client is the last
// member, so it is destroyed first, before any server it might still be talking to.
class NewsCalls : public ::testing::Test {
protected:
    // Routes each service the client knows to its own loopback server. A test can then tell from
    // the request logs which server a call reached.
    NewsCalls() {
        config.Point(service::kApi, api)
            .Point(service::kApi443, api443)
            .Point(service::kLegacy, legacy)
            .Point(service::kSinaQuote, sina);
    }

    // Registers a single scripted GET reply whose body is the named fixture file. The status
    // defaults to 200.
    void Serve(LoopbackServer& server, const std::string& path, const std::string& fixture, int status = 200) {
        server.Reply("GET", path, {ScriptedReply(status, Fixture(fixture))});
    }

    // The targets (path and query as sent) that a server received, in order.
    static std::vector<std::string> Targets(const LoopbackServer& server) {
        // Keeps the order of arrival, so assertions on it also check the order in which calls hit
        // the server.
        std::vector<std::string> targets;
        for (const RecordedRequest& r : server.Requests()) targets.push_back(r.target);
        return targets;
    }

    // Ends the client, which waits for every task in flight: after this no delivery can follow.
    void Finish() { client.reset(); }

    // The api, api443 and sina servers speak TLS with a trusted certificate, while legacy is
    // plain.
    LoopbackServer api{LoopbackServer::Tls::Trusted};
    LoopbackServer api443{LoopbackServer::Tls::Trusted};
    LoopbackServer legacy;
    LoopbackServer sina{LoopbackServer::Tls::Trusted};
    ScopedConfig config;
    // Held by pointer so that Finish can destroy it in the middle of a test.
    std::unique_ptr<ApiClient> client = std::make_unique<ApiClient>();
};

// Runs each feed in turn against the same api server. For each one it checks the exact request
// target, the titles delivered, and that the delivery ran off the test thread.
TEST_F(NewsCalls, ClsFeedsRequestTheirPathsAndReadTheItems) {
    // path is the route the server answers, and target is the exact path plus query the client
    // must send.
    struct Feed {
        std::function<void(ApiClient&, ApiClient::NewsItemsCallback)> call;
        std::string path;
        std::string target;
        std::string fixture;
        std::vector<std::string> titles;
    };
    // All four recommend feeds read the same fixture, so they share the expected titles.
    const std::vector<std::string> recommend = {"算力需求持续增长", "储能出海提速"};
    // The limit argument decides the query: 50 adds ?limit=50, while 0 and -1 send no limit at
    // all, as the targets show.
    std::vector<Feed> feeds = {
        {[](ApiClient& c, auto cb) { c.FetchClsGlobalLatest(50, cb); }, "/data/api/cls/global/latest",
         "/data/api/cls/global/latest?limit=50", "cls_global_latest.json", {"美联储维持利率不变", "欧洲股市开盘涨跌不一"}},
        {[](ApiClient& c, auto cb) { c.FetchClsAhLatest(0, cb); }, "/data/api/cls/ah/latest",
         "/data/api/cls/ah/latest", "cls_ah_latest.json", {"沪指午后翻红", "北向资金净买入超30亿元"}},
        {[](ApiClient& c, auto cb) { c.FetchClsTodayChances(50, cb); }, "/data/api/cls/subject/recommend/today_chances",
         "/data/api/cls/subject/recommend/today_chances?limit=50", "cls_recommend.json", recommend},
        {[](ApiClient& c, auto cb) { c.FetchClsTodayTuyeres(50, cb); }, "/data/api/cls/subject/recommend/today_tuyeres",
         "/data/api/cls/subject/recommend/today_tuyeres?limit=50", "cls_recommend.json", recommend},
        {[](ApiClient& c, auto cb) { c.FetchClsShortLatents(-1, cb); }, "/data/api/cls/subject/recommend/short_latents",
         "/data/api/cls/subject/recommend/short_latents", "cls_recommend.json", recommend},
        {[](ApiClient& c, auto cb) { c.FetchClsLongChances(50, cb); }, "/data/api/cls/subject/recommend/long_chances",
         "/data/api/cls/subject/recommend/long_chances?limit=50", "cls_recommend.json", recommend},
        {[](ApiClient& c, auto cb) { c.FetchClsQuoteIndex(cb); }, "/data/api/cls/finance/quote_index",
         "/data/api/cls/finance/quote_index", "cls_quote_index.json", {"上证指数", "深证成指"}},
        {[](ApiClient& c, auto cb) { c.FetchClsStockList(50, cb); }, "/data/api/cls/finance/stock_list",
         "/data/api/cls/finance/stock_list?limit=50", "cls_stock_list.json", {"贵州茅台", "停牌股"}},
        {[](ApiClient& c, auto cb) { c.FetchClsHotPlates(50, cb); }, "/data/api/cls/finance/hot_plate",
         "/data/api/cls/finance/hot_plate?limit=50", "cls_hot_plate.json", {"半导体", "白酒"}},
        {[](ApiClient& c, auto cb) { c.FetchClsHotSubjects("newest", 50, cb); }, "/data/api/cls/subject/hot_newest",
         "/data/api/cls/subject/hot_newest?list_type=newest&limit=50", "cls_hot_subjects.json", {"人工智能", "低空经济"}},
        {[](ApiClient& c, auto cb) { c.FetchClsInvestPro("research_list", 50, cb); },
         "/data/api/cls/investpro/research_list", "/data/api/cls/investpro/research_list?limit=50",
         "cls_investpro.json", {"新能源车产业链月度跟踪", "四季度策略展望"}},
    };
    // Serve comes first and ClearRequests after it, so Targets(api) holds only this iteration's
    // request and not the earlier feeds'.
    for (const Feed& feed : feeds) {
        Serve(api, feed.path, feed.fixture);
        api.ClearRequests();
        NewsDeliveries got;
        feed.call(*client, got.Callback());
        // The stream text names the failing feed, because a plain message would not tell the
        // iterations apart.
        ASSERT_TRUE(got.Wait()) << feed.target;
        auto [items, error] = got.At(0);
        EXPECT_EQ(error, "") << feed.target;
        EXPECT_EQ(Titles(items), feed.titles) << feed.target;
        EXPECT_EQ(Targets(api), std::vector<std::string>{feed.target});
        // A successful delivery runs on a worker thread, never on the caller's thread.
        EXPECT_NE(got.ThreadOf(0), std::this_thread::get_id());
    }
}

// Checks single fields parsed from three fixtures. All three calls are in flight at the same time.
TEST_F(NewsCalls, ClsRecordsCarryTimesFiguresAndContent) {
    Serve(api, "/data/api/cls/global/latest", "cls_global_latest.json");
    Serve(api, "/data/api/cls/finance/quote_index", "cls_quote_index.json");
    Serve(api, "/data/api/cls/investpro/list", "cls_investpro.json");
    NewsDeliveries global, index, invest;
    client->FetchClsGlobalLatest(50, global.Callback());
    client->FetchClsQuoteIndex(index.Callback());
    client->FetchClsInvestPro("list", 0, invest.Callback());
    // With && the later Waits are skipped if an earlier one times out, but the ASSERT fails either
    // way.
    ASSERT_TRUE(global.Wait() && index.Wait() && invest.Wait());
    // The .at(0) throws if the global feed delivered no items at all.
    NewsItem first = std::get<0>(global.At(0)).at(0);
    EXPECT_EQ(first.id, "1598001");
    EXPECT_EQ(first.time, "2023-11-15 06:13:20");
    EXPECT_EQ(first.summary, "美联储宣布维持联邦基金利率目标区间不变。");
    EXPECT_EQ(first.content, "【美联储维持利率不变】财联社讯，美联储宣布维持联邦基金利率目标区间不变。");
    EXPECT_EQ(first.url, "https://www.cls.cn/detail/1598001");
    std::vector<NewsItem> indexItems = std::get<0>(index.At(0));
    EXPECT_EQ(indexItems.at(0).content, "最新价:3050.12 涨跌额:12.5 涨跌幅:0.41%");
    EXPECT_EQ(indexItems.at(1).content, "最新价:9876.5 涨跌额:-20.1 涨跌幅:-0.2%");
    std::vector<NewsItem> investItems = std::get<0>(invest.At(0));
    // The investpro time arrives as raw epoch-seconds text and is not reformatted.
    EXPECT_EQ(investItems.at(0).time, "1700040000");
    EXPECT_EQ(investItems.at(0).author, "某证券研究所");
    // A record without an id is still delivered, with an empty id, rather than dropped.
    EXPECT_EQ(investItems.at(1).id, "");
}

// Any unserved path answers with an empty data list, so these calls exercise only how the request
// is built.
TEST_F(NewsCalls, ClsQueriesAndArgumentError) {
    api.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, R"({"data":[]})"); });
    NewsDeliveries a, b, c, d;
    // An empty list_type still requests hot_newest, and a limit of 0 drops the query entirely, per
    // the first two targets.
    client->FetchClsHotSubjects("", 50, a.Callback());
    ASSERT_TRUE(a.Wait());
    client->FetchClsHotSubjects("", 0, b.Callback());
    ASSERT_TRUE(b.Wait());
    // The name becomes a single path segment: "/" is encoded as %2F and the space as %20.
    client->FetchClsInvestPro("a/b c", 10, c.Callback());
    ASSERT_TRUE(c.Wait());
    EXPECT_EQ(Targets(api), (std::vector<std::string>{"/data/api/cls/subject/hot_newest?limit=50",
                                                      "/data/api/cls/subject/hot_newest",
                                                      "/data/api/cls/investpro/a%2Fb%20c?limit=10"}));
    // An empty path is refused inline: the count is checked without a Wait and the thread is the
    // test's own.
    client->FetchClsInvestPro("", 50, d.Callback());
    ASSERT_EQ(d.Count(), 1u);
    EXPECT_EQ(std::get<1>(d.At(0)), "path empty");
    EXPECT_EQ(d.ThreadOf(0), std::this_thread::get_id());
    // After Finish no request can still arrive, so a count of 3 proves the refused call sent
    // nothing.
    Finish();
    EXPECT_EQ(api.RequestCount(), 3u);
}

// A 502 reply is retried once and then delivered as a readable text. A 200 reply with an HTML body
// is not retried and is delivered as a format error.
TEST_F(NewsCalls, FailedRepliesReachTheCallbackAsTexts) {
    api.Reply("GET", "/data/api/cls/global/latest", {ScriptedReply(502, "<html>bad gateway</html>", "text/html")});
    api.Reply("GET", "/data/api/cls/ah/latest", {ScriptedReply(200, "<html>ok</html>", "text/html")});
    NewsDeliveries bad, html;
    client->FetchClsGlobalLatest(50, bad.Callback());
    client->FetchClsAhLatest(50, html.Callback());
    ASSERT_TRUE(bad.Wait() && html.Wait());
    EXPECT_EQ(std::get<1>(bad.At(0)), "服务器暂不可用");
    EXPECT_EQ(std::get<1>(html.At(0)), "服务器返回数据格式异常");
    EXPECT_EQ(api.RequestsTo("/data/api/cls/global/latest").size(), 2u);  // retried once
    EXPECT_EQ(api.RequestsTo("/data/api/cls/ah/latest").size(), 1u);
}

// Covers the news list with its paging and clamping, the detail fetched by code or by row, and the
// inline refusals for blank codes.
TEST_F(NewsCalls, NewsListAndDetail) {
    Serve(api, "/api/sina/eastmoney/news/600000", "news_list.json");
    Serve(api, "/api/sina/eastmoney/news/detail/202401021234567890", "news_detail.json");
    NewsPageDeliveries list, clamped;
    client->FetchNewsList("600000", 2, 20, list.Callback());
    ASSERT_TRUE(list.Wait());
    // Page -3 and size 500 are clamped to page 1 and size 100, as the second target shows.
    client->FetchNewsList("600000", -3, 500, clamped.Callback());
    ASSERT_TRUE(clamped.Wait());
    auto [items, pages, error] = list.At(0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, "202401021234567890");
    EXPECT_EQ(items[0].url, "http://finance.eastmoney.com/a/202401021234567890.html");
    EXPECT_EQ(items[0].source, "证券时报");
    EXPECT_EQ(items[1].id, "1234");
    // The same fixture yields 3 pages at size 20 and 1 page at size 100, so the page count depends
    // on the requested size.
    EXPECT_EQ(std::get<1>(clamped.At(0)), 1);

    NewsDetailDeliveries byCode, byRow;
    // Spaces around the code are trimmed before it goes into the path.
    client->FetchNewsDetail("  202401021234567890 ", byCode.Callback());
    ASSERT_TRUE(byCode.Wait());
    // Passing a row takes the article code from its id, so this request matches the one made by
    // code.
    client->FetchNewsDetail(items[0], byRow.Callback());
    ASSERT_TRUE(byRow.Wait());
    for (auto* got : {&byCode, &byRow}) {
        auto [item, detailError] = got->At(0);
        EXPECT_EQ(detailError, "");
        EXPECT_EQ(item.content, "浦发银行1月2日晚间发布年度业绩快报。\n全年实现营业收入1734亿元。");
        // The detail fills content only and leaves summary empty.
        EXPECT_EQ(item.summary, "");
    }
    EXPECT_EQ(Targets(api), (std::vector<std::string>{
                                "/api/sina/eastmoney/news/600000?page=2&size=20&scope=all&sort=time",
                                "/api/sina/eastmoney/news/600000?page=1&size=100&scope=all&sort=time",
                                "/api/sina/eastmoney/news/detail/202401021234567890",
                                "/api/sina/eastmoney/news/detail/202401021234567890"}));

    // An empty row has no code, so the call answers inline, without a request and on the test
    // thread.
    NewsDetailDeliveries blank;
    client->FetchNewsDetail(NewsItem{}, blank.Callback());
    ASSERT_EQ(blank.Count(), 1u);
    EXPECT_EQ(std::get<1>(blank.At(0)), "missing article code");
    EXPECT_EQ(blank.ThreadOf(0), std::this_thread::get_id());
    // No Wait is needed here: a code that is all spaces is refused inline too, and becomes the
    // second delivery in the same collector.
    client->FetchNewsDetail("   ", blank.Callback());
    EXPECT_EQ(std::get<1>(blank.At(1)), "missing article code");
    Finish();
    // Four requests in total: the two blank-code calls never reached the server.
    EXPECT_EQ(api.RequestCount(), 4u);
}

// The research list and detail, plus the inline refusal when the info code is blank.
TEST_F(NewsCalls, ResearchListAndDetail) {
    Serve(api, "/api/sina/eastmoney/research/600000", "research_list.json");
    Serve(api, "/api/sina/eastmoney/research/detail/AP202401021234", "research_detail.json");
    NewsPageDeliveries list;
    client->FetchResearchReports("600000", 2, 20, list.Callback());
    ASSERT_TRUE(list.Wait());
    auto [items, pages, error] = list.At(0);
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(items.size(), 1u);
    // Several authors arrive joined by a comma, and summary carries the rating.
    EXPECT_EQ(items[0].author, "张三,李四");
    EXPECT_EQ(items[0].summary, "买入");
    NewsDetailDeliveries detail, blank;
    client->FetchResearchDetail(items[0], detail.Callback());
    ASSERT_TRUE(detail.Wait());
    // The detail's content joins the report text and a PDF line with a newline.
    EXPECT_EQ(std::get<0>(detail.At(0)).content,
              "维持买入评级。\nPDF,http://pdf.dfcfw.com/pdf/H3_AP202401021234_1.pdf");
    // " " trims to nothing, so the call is answered inline, which is why no Wait precedes At(0).
    client->FetchResearchDetail(" ", blank.Callback());
    EXPECT_EQ(std::get<1>(blank.At(0)), "missing info code");
    Finish();
    EXPECT_EQ(Targets(api), (std::vector<std::string>{"/api/sina/eastmoney/research/600000?page=2&size=20",
                                                      "/api/sina/eastmoney/research/detail/AP202401021234"}));
}

// The notice list with paging, then details: with trimmed ids, with an encoded id and no code
// query, and refused for a blank id.
TEST_F(NewsCalls, NoticeListAndDetail) {
    Serve(api, "/api/sina/eastmoney/notices/600000", "notices.json");
    Serve(api, "/api/sina/eastmoney/notice/AN202401021234", "notice_detail.json");
    // The clamped call's path is not served, so this catch-all answers it with an empty data
    // object.
    api.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, R"({"code":0,"data":{}})"); });
    Deliveries<std::vector<AnnouncementItem>, int32_t, std::string> list, clamped;
    client->FetchNotices("600000", 1, 20, list.Callback());
    ASSERT_TRUE(list.Wait());
    // Page 0 and size -5 both clamp to 1 (see the second target). The empty data object then
    // yields "Invalid response".
    client->FetchNotices("00700", 0, -5, clamped.Callback());
    ASSERT_TRUE(clamped.Wait());
    auto [items, pages, error] = list.At(0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].display_time, "2024-01-02 17:20:00");
    EXPECT_EQ(items[0].detail_link, "http://data.eastmoney.com/notices/detail/600000/AN202401021234.html");
    EXPECT_EQ(std::get<2>(clamped.At(0)), "Invalid response");

    Deliveries<AnnouncementItem, std::string> detail, encoded, blank;
    // Both arguments are trimmed, and the stock code is sent as the code query.
    client->FetchNoticeDetail(" AN202401021234 ", " 600000 ", detail.Callback());
    ASSERT_TRUE(detail.Wait());
    AnnouncementItem notice = std::get<0>(detail.At(0));
    EXPECT_EQ(notice.page_count_text, "页数 4");
    EXPECT_EQ(notice.content_source_text, "东财正文接口");
    EXPECT_EQ(notice.pdf_url, "https://pdf.dfcfw.com/pdf/H2_AN202401021234_1.pdf");
    // "/" and "&" in the art code are encoded. A blank stock code trims to nothing and leaves out
    // the code query.
    client->FetchNoticeDetail("AN/1&x", "  ", encoded.Callback());
    ASSERT_TRUE(encoded.Wait());
    // A blank art code is refused inline, so no Wait is used.
    client->FetchNoticeDetail("  ", "600000", blank.Callback());
    EXPECT_EQ(std::get<1>(blank.At(0)), "missing art_code");
    EXPECT_EQ(blank.ThreadOf(0), std::this_thread::get_id());
    Finish();
    EXPECT_EQ(Targets(api), (std::vector<std::string>{"/api/sina/eastmoney/notices/600000?page=1&size=20",
                                                      "/api/sina/eastmoney/notices/00700?page=1&size=1",
                                                      "/api/sina/eastmoney/notice/AN202401021234?code=600000",
                                                      "/api/sina/eastmoney/notice/AN%2F1%26x"}));
}

// Table calls: the route and symbol form the path, and optional st/et queries come from the start
// and end dates.
TEST_F(NewsCalls, FinancialStatementsAndStockTables) {
    Serve(api, "/api/stock/hsstock/financial/balance/600000", "financial_balance.json");
    Serve(api, "/api/stock/hscp/gsjj/600000", "company_profile_page.json");
    // Any unserved route answers with code 500 and a message but no data.
    api.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, R"({"code":500,"msg":"无数据"})"); });
    using TableDeliveries = Deliveries<std::vector<FinancialRecord>, std::string>;
    TableDeliveries balance, profile, endOnly, blankSymbol, empty;
    // Both dates are given, so both st and et appear in the query.
    client->FetchFinancialStatements("hsstock/financial/balance", "600000", "20230101", "20231231",
                                     balance.Callback());
    ASSERT_TRUE(balance.Wait());
    client->FetchFinancialStatements("hscp/gsjj", "600000", "", "", profile.Callback());
    ASSERT_TRUE(profile.Wait());
    // Only the end date is given, so only et is sent.
    client->FetchFinancialStatements("hsstock/financial/income", "600000", "", "20231231", endOnly.Callback());
    ASSERT_TRUE(endOnly.Wait());
    // A symbol of one space is not trimmed here: it is sent as %20. Only a truly empty symbol is
    // refused, inline.
    client->FetchFinancialStatements("hsstock/financial/capital", " ", "", "", blankSymbol.Callback());
    ASSERT_TRUE(blankSymbol.Wait());
    client->FetchFinancialStatements("hsstock/financial/capital", "", "", "", empty.Callback());
    EXPECT_EQ(std::get<1>(empty.At(0)), "symbol empty");
    Finish();

    std::vector<FinancialRecord> rows = std::get<0>(balance.At(0));
    ASSERT_EQ(rows.size(), 2u);
    // The values in the expected row are strings. Numbers from the fixture appear with six
    // decimals and text values as they were.
    FinancialRecord expected = {{"fzhj", "8200000000000.000000"}, {"gdqyhj", "7000亿"}, {"jzrq", "2023-09-30"},
                                {"sfsj", "1"}, {"zczj", "8900000000000.000000"}};
    EXPECT_EQ(rows[0], expected);
    EXPECT_EQ(rows[1].at("sfsj"), "0");
    std::vector<FinancialRecord> page = std::get<0>(profile.At(0));
    ASSERT_EQ(page.size(), 1u);
    // A JSON array value is kept as its compact JSON text rather than split into rows.
    EXPECT_EQ(page[0].at("jyfw"), R"(["吸收公众存款","发放贷款"])");
    EXPECT_EQ(page[0].at("zczb"), "2935208.040000");
    // The row's first key is gsmc, which also checks the order of the record's keys.
    EXPECT_EQ(page[0].begin()->first, "gsmc");
    // A refusal without data is a failure, not a table row.
    EXPECT_TRUE(std::get<0>(endOnly.At(0)).empty());
    EXPECT_EQ(std::get<1>(endOnly.At(0)), "无数据");
    EXPECT_EQ(Targets(api), (std::vector<std::string>{
                                "/api/stock/hsstock/financial/balance/600000?st=20230101&et=20231231",
                                "/api/stock/hscp/gsjj/600000",
                                "/api/stock/hsstock/financial/income/600000?et=20231231",
                                "/api/stock/hsstock/financial/capital/%20"}));
}

// Builds periodic-report requests from trimmed and defaulted arguments, then checks the parsed
// presence flags.
TEST_F(NewsCalls, PeriodicReports) {
    Serve(api, "/api/sina/eastmoney/reports/forecast", "financial_reports.json");
    Serve(api, "/api/sina/eastmoney/reports/appointment", "financial_reports.json");
    using ReportDeliveries = Deliveries<std::vector<EmFinancialReportItem>, int32_t, std::string>;
    ReportDeliveries forecast, appointment;
    // " forecast " is trimmed, size 150 is clamped to 100, the empty code is omitted, and year and
    // report_type become queries.
    client->FetchFinancialReports(" forecast ", "", "2023", "annual", 1, 150, forecast.Callback());
    ASSERT_TRUE(forecast.Wait());
    // A blank report name falls back to appointment. Page 0 and size 0 clamp to 1, the code is
    // trimmed, and a blank year or report_type is left out.
    client->FetchFinancialReports("  ", " 600000 ", "", " ", 0, 0, appointment.Callback());
    ASSERT_TRUE(appointment.Wait());
    Finish();
    auto [rows, pages, error] = forecast.At(0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(rows.size(), 2u);
    // Each has_ flag records that its field was present, so a false is_published is told apart
    // from a missing one.
    EXPECT_EQ(rows[0].residual_days, 12);
    EXPECT_TRUE(rows[0].has_residual_days);
    EXPECT_FALSE(rows[0].is_published);
    EXPECT_TRUE(rows[0].has_is_published);
    EXPECT_EQ(rows[1].residual_days, 5);
    EXPECT_TRUE(rows[1].is_published);
    EXPECT_EQ(rows[1].trade_market, "北交所");
    EXPECT_EQ(Targets(api),
              (std::vector<std::string>{
                  "/api/sina/eastmoney/reports/forecast?page=1&size=100&year=2023&report_type=annual",
                  "/api/sina/eastmoney/reports/appointment?page=1&size=1&code=600000"}));
}

// Home titles with every mix of page and size, then stock posts with a trimmed, an encoded and an
// empty code.
TEST_F(NewsCalls, ForumListsTakeStockOrForumCodes) {
    Serve(api, "/guba/home/titles", "guba_home.json");
    Serve(api, "/api/sina/eastmoney/guba/stock/600000", "guba_stock.json");
    api.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, R"({"data":{"items":[]}})"); });
    using PostDeliveries = Deliveries<std::vector<GubaPost>, std::string>;
    PostDeliveries home, sizeOnly, pageOnly, bare, stock, spaced, blank;
    // Page and size are each sent only when positive: 0 or -1 drops that query, and -1,-1 sends
    // none.
    client->FetchGubaHomeTitles(1, 20, home.Callback());
    ASSERT_TRUE(home.Wait());
    client->FetchGubaHomeTitles(0, 20, sizeOnly.Callback());
    ASSERT_TRUE(sizeOnly.Wait());
    client->FetchGubaHomeTitles(2, 0, pageOnly.Callback());
    ASSERT_TRUE(pageOnly.Wait());
    client->FetchGubaHomeTitles(-1, -1, bare.Callback());
    ASSERT_TRUE(bare.Wait());
    // The forum dialog passes the code's digits as the forum code; the navigation passes the stock code.
    client->FetchGubaStockPosts("600000", 3, 20, stock.Callback());
    ASSERT_TRUE(stock.Wait());
    // A code of one space is encoded as %20 and sent, while the empty code is refused inline as
    // "code empty".
    client->FetchGubaStockPosts(" ", 1, 20, spaced.Callback());
    ASSERT_TRUE(spaced.Wait());
    client->FetchGubaStockPosts("", 1, 20, blank.Callback());
    EXPECT_EQ(std::get<1>(blank.At(0)), "code empty");
    EXPECT_EQ(blank.ThreadOf(0), std::this_thread::get_id());
    Finish();

    std::vector<GubaPost> homePosts = std::get<0>(home.At(0));
    ASSERT_EQ(homePosts.size(), 2u);
    // The link is built from the forum code and the post id. A missing reply count stays empty.
    EXPECT_EQ(homePosts[1].link, "http://guba.eastmoney.com/news,600000,1400000002.html");
    EXPECT_EQ(homePosts[1].reply_count, "");
    std::vector<GubaPost> posts = std::get<0>(stock.At(0));
    ASSERT_EQ(posts.size(), 2u);
    // A reply count is kept as the text the server gave, unit included.
    EXPECT_EQ(posts[0].reply_count, "15评");
    EXPECT_EQ(posts[0].guba_code, "600000");
    EXPECT_EQ(posts[1].link, "http://guba.eastmoney.com/news,600000,1400000002.html");
    EXPECT_EQ(posts[1].reply_count, "3");
    EXPECT_EQ(Targets(api), (std::vector<std::string>{"/guba/home/titles?page=1&size=20", "/guba/home/titles?size=20",
                                                      "/guba/home/titles?page=2", "/guba/home/titles",
                                                      "/api/sina/eastmoney/guba/stock/600000?page=3&size=20",
                                                      "/api/sina/eastmoney/guba/stock/%20?page=1&size=20"}));
}

using PostDetailDeliveries = Deliveries<GubaPostDetail, std::string>;

// One call parses the forum code and post id from the link, fetches the post, then its replies,
// and delivers once with both.
TEST_F(NewsCalls, ForumPostThenItsReplies) {
    Serve(api, "/api/sina/eastmoney/guba/post/600000/1400000001", "guba_post.json");
    Serve(api, "/api/sina/eastmoney/guba/replies/600000/1400000001", "guba_replies.json");
    PostDetailDeliveries got;
    // Page 0 and size -5 become page 1 and size 10 in the replies query.
    client->FetchGubaPostDetail("http://guba.eastmoney.com/news,600000,1400000001.html", 0, -5, got.Callback());
    ASSERT_TRUE(got.Wait());
    Finish();
    ASSERT_EQ(got.Count(), 1u);
    auto [detail, error] = got.At(0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(detail.title, "浦发今天放量了");
    EXPECT_EQ(detail.comment_count, "3");
    EXPECT_EQ(detail.read_count, "1024");
    EXPECT_EQ(detail.content, "今天成交量明显放大 ，\n值得关注&跟踪。\n\n");
    // Each reply is a line: "- ", then author, time, optional place and text. A nested reply is
    // indented by two spaces, and markup inside a reply is kept as is.
    std::vector<std::string> replies = {"- 老股民 2024-01-02 15:00:00 江苏 同意楼主",
                                        "  - 新股民 2024-01-02 15:10:00 <b>怎么说？</b>",
                                        "  - 股友 2024-01-02 15:20:00 浙江 路过"};
    EXPECT_EQ(detail.replies, replies);
    // reply_total matches the three replies returned.
    EXPECT_EQ(detail.reply_total, 3);
    EXPECT_EQ(Targets(api), (std::vector<std::string>{"/api/sina/eastmoney/guba/post/600000/1400000001",
                                                      "/api/sina/eastmoney/guba/replies/600000/1400000001?page=1&size=10"}));
}

// The catch-all answers posts (data null when the target holds "nodata") and fails every replies
// request with 500.
TEST_F(NewsCalls, ForumPostFailuresAndEncodedIds) {
    api.HandleOthers([](const RecordedRequest& r) {
        // rfind with position 0 only matches at the start, so this is a prefix test.
        if (r.path.rfind("/api/sina/eastmoney/guba/post/", 0) == 0) {
            if (r.target.find("nodata") != std::string::npos) return ScriptedReply(200, R"({"code":0,"data":null})");
            return ScriptedReply(200, R"({"data":{"title":"T","content":"x"}})");
        }
        return ScriptedReply(500, R"({"code":500,"msg":"回复服务异常"})");
    });
    PostDetailDeliveries encoded, nodata, url, invalid;
    // "NEWS" and ".HTML" are accepted in upper case. The forum code "a/b&c" is encoded, and page
    // 50 with size 50 passes through.
    client->FetchGubaPostDetail("x/NEWS,a/b&c,77.HTML", 50, 50, encoded.Callback());
    ASSERT_TRUE(encoded.Wait());
    // A post with null data is delivered as "Empty data", and no replies request follows (see the
    // targets).
    client->FetchGubaPostDetail("news,nodata,1.html", 1, 10, nodata.Callback());
    ASSERT_TRUE(nodata.Wait());
    // An empty link and an ".htm" link are both refused inline, so their At(0) needs no Wait.
    client->FetchGubaPostDetail("", 1, 10, url.Callback());
    client->FetchGubaPostDetail("news,abc,12.htm", 1, 10, invalid.Callback());
    EXPECT_EQ(std::get<1>(url.At(0)), "url empty");
    EXPECT_EQ(std::get<1>(invalid.At(0)), "invalid guba url");
    Finish();
    // The replies failed (twice, retried): the post still arrives, without replies, counters reset, and
    // the reason beside it.
    auto [detail, error] = encoded.At(0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(detail.title, "T");
    EXPECT_EQ(detail.replies_error, "回复服务异常");
    EXPECT_TRUE(detail.replies.empty());
    // Although 50 and 50 were asked for, the failed replies leave page 1, size 10 and total 0.
    EXPECT_EQ(detail.reply_page, 1);
    EXPECT_EQ(detail.reply_page_size, 10);
    EXPECT_EQ(detail.reply_total, 0);
    EXPECT_EQ(std::get<1>(nodata.At(0)), "Empty data");
    EXPECT_EQ(std::get<0>(nodata.At(0)).title, "");
    // Each of the two posts was delivered exactly once, even with the replies failing.
    EXPECT_EQ(encoded.Count() + nodata.Count(), 2u);
    EXPECT_EQ(Targets(api), (std::vector<std::string>{"/api/sina/eastmoney/guba/post/a%2Fb%26c/77",
                                                      "/api/sina/eastmoney/guba/replies/a%2Fb%26c/77?page=50&size=50",
                                                      "/api/sina/eastmoney/guba/replies/a%2Fb%26c/77?page=50&size=50",
                                                      "/api/sina/eastmoney/guba/post/nodata/1"}));
}

// A post always arrives. Any failure of its replies, even inside a 200 reply, only fills
// replies_error.
TEST_F(NewsCalls, ForumPostWhoseRepliesFailedIsNoPostWithoutReplies) {
    struct Case {
        ScriptedReply replies;
        const char* error;
    };
    // The cases are a numeric 500 code with data, a string "500" code, a body cut after 20 bytes
    // (a send error), and a true empty page, which must leave replies_error empty.
    const Case cases[] = {
        {ScriptedReply(200, R"({"code":500,"msg":"回复服务异常","data":{"items":[],"total":0}})"), "回复服务异常"},
        {ScriptedReply(200, R"({"code":"500","msg":"回复服务异常"})"), "回复服务异常"},
        {ScriptedReply(200, R"({"code":0,"data":{"page":1,"size":10,"total":25,"items":[{"content":"x"}]}})").DropAfter(20),
         kHttpErrSend},
        // An honest page without replies is no failure.
        {ScriptedReply(200, R"({"code":0,"data":{"page":1,"size":10,"total":0,"items":[]}})"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The handler is replaced each time the loop runs, so it only answers this iteration's
        // case.
        api.HandleOthers([&c](const RecordedRequest& r) {
            if (r.path.rfind("/api/sina/eastmoney/guba/post/", 0) == 0)
                return ScriptedReply(200, R"({"code":0,"data":{"title":"T","content":"x"}})");
            return c.replies;
        });
        PostDetailDeliveries got;
        client->FetchGubaPostDetail("http://g/news,600000,9.html", 1, 10, got.Callback());
        ASSERT_TRUE(got.Wait());
        auto [detail, error] = got.At(0);
        EXPECT_EQ(error, "");
        EXPECT_EQ(detail.title, "T");
        EXPECT_EQ(detail.replies_error, c.error);
        EXPECT_TRUE(detail.replies.empty());
    }
}

TEST_F(NewsCalls, HostileRepliesAreReadOnWorkersWithoutHarm) {
    // A 5 MB post body (a 1 MB tag, a 1 MB run of newlines, markup) and a 100 KB forum link.
    std::string markup;
    while (markup.size() < (3u << 20)) markup += "<p>段落&amp;</p>";
    // 1 << 20 is 1,048,576: one run of x's inside the tag and one of newlines.
    std::string body = "<div " + std::string(1 << 20, 'x') + ">head" + std::string(1 << 20, '\n') + "tail" + markup;
    // Escaping keeps the JSON string valid. Each newline grows to two characters, adding about 1
    // MB.
    std::string escaped = ReplaceNewlines(body);
    // A 100 KB forum code, used for the long link below.
    std::string code(100 * 1024, 'c');
    api.HandleOthers([&](const RecordedRequest& r) {
        if (r.path.rfind("/api/sina/eastmoney/guba/post/", 0) == 0)
            return ScriptedReply(200, R"({"data":{"title":"T","post_content":")" + escaped + R"("}})");
        if (r.path.rfind("/api/sina/eastmoney/guba/replies/", 0) == 0)
            return ScriptedReply(200, R"({"data":{"items":[{"content":"x"}]}})");
        // Nesting far beyond the reply parser's cap, and members of the wrong types.
        if (r.path == "/data/api/cls/global/latest") return ScriptedReply(200, std::string(200000, '[') + "1");
        // items is a number, total an array and title an array, where the reader expects other
        // types.
        return ScriptedReply(200, R"({"data":{"items":7,"total":[]},"list":{"title":[]}})");
    });
    PostDetailDeliveries post, longLink;
    auto start = std::chrono::steady_clock::now();
    client->FetchGubaPostDetail("http://g/news,600000,9.html", 1, 10, post.Callback());
    ASSERT_TRUE(post.Wait());
    auto [detail, error] = post.At(0);
    EXPECT_EQ(error, "");
    // The 17 bytes are "head", two newlines, "tail", "段落" (6 bytes in UTF-8) and "&". So the tag
    // is removed, the newline run is cut to two newlines and &amp; is decoded.
    EXPECT_EQ(detail.content.substr(0, 17), "head\n\ntail段落&");
    // A reply with only content gets the default name 股友 and no time or place.
    EXPECT_EQ(detail.replies, std::vector<std::string>{"- 股友 x"});
    // Parsing the 5 MB body must finish within the budget.
    EXPECT_LT(std::chrono::steady_clock::now() - start, TestBudget(std::chrono::seconds(10)));
    // The link is read at once; the server refuses a request target that long, and that refusal is
    // what the one delivery reports.
    client->FetchGubaPostDetail("http://g/news," + code + ",9.html", 1, 10, longLink.Callback());
    ASSERT_TRUE(longLink.Wait());
    EXPECT_EQ(std::get<1>(longLink.At(0)), "服务器返回数据格式异常");
    EXPECT_EQ(std::get<0>(longLink.At(0)).title, "");

    NewsDeliveries nested, wrongTypes;
    NewsPageDeliveries page;
    // Three calls run at once, each meeting a malformed reply.
    client->FetchClsGlobalLatest(50, nested.Callback());
    client->FetchClsAhLatest(50, wrongTypes.Callback());
    client->FetchNewsList("600000", 1, 20, page.Callback());
    ASSERT_TRUE(nested.Wait() && wrongTypes.Wait() && page.Wait());
    // Deep nesting is reported as a format error, while wrong member types give "Invalid response"
    // for both feeds.
    EXPECT_EQ(std::get<1>(nested.At(0)), "服务器返回数据格式异常");
    EXPECT_EQ(std::get<1>(wrongTypes.At(0)), "Invalid response");
    EXPECT_EQ(std::get<2>(page.At(0)), "Invalid response");
}

// A valid legacy reply is delivered as is, and the api server is never asked.
TEST_F(NewsCalls, LegacyNewsFromTheLegacyServerWithoutFallback) {
    Serve(legacy, "/api/get_ful_data.php", "legacy_news.json");
    NewsDeliveries got;
    client->FetchLegacyNews(50, got.Callback());
    ASSERT_TRUE(got.Wait());
    Finish();
    ASSERT_EQ(got.Count(), 1u);
    auto [items, error] = got.At(0);
    EXPECT_EQ(error, "");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, "n1001");
    EXPECT_EQ(items[0].source, "每经网");
    EXPECT_EQ(items[0].editor, "编辑乙");
    EXPECT_EQ(items[0].summary, "央行今日开展1000亿元逆回购操作。");
    // scrape_time is one of the legacy-only fields checked here.
    EXPECT_EQ(items[0].scrape_time, "2024-01-02 09:25");
    EXPECT_EQ(Targets(legacy), std::vector<std::string>{"/api/get_ful_data.php?limit=50"});
    EXPECT_EQ(api.RequestCount(), 0u);
}

TEST_F(NewsCalls, LegacyNewsFallsBackOnceWithOneDelivery) {
    // The only item has an empty title, which counts as a failure and triggers the fallback.
    legacy.Reply("GET", "/api/get_ful_data.php", {ScriptedReply(200, R"({"data":[{"title":""}]})")});
    Serve(api, "/data/api/nbd/latest", "nbd_latest.json");
    NewsDeliveries got;
    // With a limit of 0 neither request has a query.
    client->FetchLegacyNews(0, got.Callback());
    ASSERT_TRUE(got.Wait());
    Finish();
    // The fallback produced one delivery, not one per server.
    ASSERT_EQ(got.Count(), 1u);
    auto [items, error] = got.At(0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(Titles(items), std::vector<std::string>{"每经早参：隔夜外盘"});
    EXPECT_EQ(items[0].content, "正文内容。");
    EXPECT_EQ(Targets(legacy), std::vector<std::string>{"/api/get_ful_data.php"});
    EXPECT_EQ(Targets(api), std::vector<std::string>{"/data/api/nbd/latest"});
}

// When both fail, the error delivered is the fallback's ("Empty data"), not the legacy 404.
TEST_F(NewsCalls, LegacyNewsDeliversTheSecondErrorWhenBothFail) {
    legacy.Reply("GET", "/api/get_ful_data.php", {ScriptedReply(404, "<html>missing</html>", "text/html")});
    api.Reply("GET", "/data/api/nbd/latest", {ScriptedReply(200, R"({"code":0,"data":"none"})")});
    NewsDeliveries got;
    client->FetchLegacyNews(20, got.Callback());
    ASSERT_TRUE(got.Wait());
    Finish();
    ASSERT_EQ(got.Count(), 1u);
    EXPECT_TRUE(std::get<0>(got.At(0)).empty());
    EXPECT_EQ(std::get<1>(got.At(0)), "Empty data");
    // The limit of 20 appears on the fallback request.
    EXPECT_EQ(Targets(api), std::vector<std::string>{"/data/api/nbd/latest?limit=20"});
}

// The legacy server replies 200 with code 0, yet the call still moves on to api443. The result
// comes from api443.
TEST_F(NewsCalls, MacroFeedRefusedCodeGoesToTheSecondServer) {
    legacy.Reply("GET", "/api/macro.php", {ScriptedReply(200, R"({"code":0,"data":[{"title":"旧"}]})")});
    Serve(api443, "/api/macro.php", "macro.json");
    NewsDeliveries got;
    client->FetchMacroData(got.Callback());
    ASSERT_TRUE(got.Wait());
    Finish();
    ASSERT_EQ(got.Count(), 1u);
    auto [items, error] = got.At(0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(Titles(items), std::vector<std::string>{"12月制造业PMI为49.0%"});
    EXPECT_EQ(items[0].source, "国家统计局");
    EXPECT_EQ(Targets(legacy), std::vector<std::string>{"/api/macro.php"});
    EXPECT_EQ(Targets(api443), std::vector<std::string>{"/api/macro.php"});
}

TEST_F(NewsCalls, MacroFeedAcceptedFirstAndBothFailing) {
    // An accepted first reply ends the call there: api443 receives nothing.
    Serve(legacy, "/api/macro.php", "macro.json");
    NewsDeliveries first;
    client->FetchMacroData(first.Callback());
    ASSERT_TRUE(first.Wait());
    EXPECT_EQ(api443.RequestCount(), 0u);

    // The replies are replaced: legacy now fails with 503 and api443 with code 1.
    legacy.Reply("GET", "/api/macro.php", {ScriptedReply(503, "down")});
    api443.Reply("GET", "/api/macro.php", {ScriptedReply(200, R"({"code":1,"data":[{"title":"x"}]})")});
    NewsDeliveries both;
    client->FetchMacroData(both.Callback());
    ASSERT_TRUE(both.Wait());
    Finish();
    // The first call was delivered once only, even after the second call ran.
    EXPECT_EQ(first.Count(), 1u);
    ASSERT_EQ(both.Count(), 1u);
    // When both servers fail, the call delivers an empty list with a fixed message.
    EXPECT_EQ(std::get<1>(both.At(0)), "Macro fetch failed");
    EXPECT_TRUE(std::get<0>(both.At(0)).empty());
}

TEST_F(NewsCalls, FallbackNeverRunsAfterTheClientIsGone) {
    // The first reply is slow; the client ends while it is in flight. The fallback it would post
    // is skipped, and its callback never runs.
    legacy.Reply("GET", "/api/get_ful_data.php",
                 {ScriptedReply(200, R"({"data":[]})").Delay(std::chrono::milliseconds(300))});
    Serve(api, "/data/api/nbd/latest", "nbd_latest.json");
    NewsDeliveries got;
    client->FetchLegacyNews(50, got.Callback());
    // Waiting for the first request to reach the server makes sure the client ends with that call
    // in flight.
    ASSERT_TRUE(legacy.WaitForRequests(1));
    Finish();
    // No delivery arrived and the fallback server was never asked.
    EXPECT_EQ(got.Count(), 0u);
    EXPECT_EQ(api.RequestCount(), 0u);
}

// Outside data by source name, stock reviews, an encoded source, and an inline refusal for an
// empty source.
TEST_F(NewsCalls, OutsideSourcesAndReviews) {
    Serve(api, "/api/sina/data/a_share", "sina_data_source.json");
    Serve(api, "/api/sina/data/qian_gu_qian_ping", "stock_reviews.json");
    api.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, R"({"code":0,"data":{}})"); });
    NewsDeliveries source, reviews, encoded, blank;
    // Neither limit, 1 or 50, appears as a query in the targets.
    client->FetchSinaDataBySource("a_share", 1, source.Callback());
    ASSERT_TRUE(source.Wait());
    client->FetchStockReviews(50, reviews.Callback());
    ASSERT_TRUE(reviews.Wait());
    client->FetchSinaDataBySource("a b/c", 50, encoded.Callback());
    ASSERT_TRUE(encoded.Wait());
    // An empty source is refused inline on the test thread.
    client->FetchSinaDataBySource("", 50, blank.Callback());
    EXPECT_EQ(std::get<1>(blank.At(0)), "缺少数据源");
    EXPECT_EQ(blank.ThreadOf(0), std::this_thread::get_id());
    Finish();
    std::vector<NewsItem> items = std::get<0>(source.At(0));
    ASSERT_EQ(items.size(), 1u);
    // source is set to the data source name that was requested.
    EXPECT_EQ(items[0].source, "a_share");
    EXPECT_EQ(items[0].time, "2024-01-02 15:05:00");
    EXPECT_EQ(items[0].url, "https://finance.sina.com.cn/a/1.shtml");
    std::vector<NewsItem> rated = std::get<0>(reviews.At(0));
    ASSERT_EQ(rated.size(), 1u);
    EXPECT_EQ(rated[0].title, "浦发银行 600000");
    // A review's content is one "label,value" line per field, in the order shown.
    EXPECT_EQ(rated[0].content,
              "名称,浦发银行\n代码,600000\n日期,2024-01-02\n收盘价,7.05\n涨跌额,0.03\n涨跌幅,0.43\n开盘价,7.02\n"
              "昨收价,7.02\n最高价,7.08\n最低价,7\n评级摘要,维持增持评级\n详细内容,资产质量改善。");
    // The catch-all's empty data object is delivered as the error 无数据.
    EXPECT_EQ(std::get<1>(encoded.At(0)), "无数据");
    EXPECT_EQ(Targets(api), (std::vector<std::string>{"/api/sina/data/a_share", "/api/sina/data/qian_gu_qian_ping",
                                                      "/api/sina/data/a%20b%2Fc"}));
}

TEST_F(NewsCalls, CompanyBoards) {
    Serve(api, "/api/sina/eastmoney/profile/600000", "company_profile.json");
    Deliveries<std::vector<std::string>, std::string> got, blank;
    // The code is trimmed. A code of only spaces is refused inline with "missing code".
    client->FetchCompanyBoards("  600000 ", got.Callback());
    ASSERT_TRUE(got.Wait());
    client->FetchCompanyBoards("   ", blank.Callback());
    EXPECT_EQ(std::get<1>(blank.At(0)), "missing code");
    EXPECT_EQ(blank.ThreadOf(0), std::this_thread::get_id());
    Finish();
    // The boards arrive as plain names, in the server's order.
    EXPECT_EQ(std::get<0>(got.At(0)), (std::vector<std::string>{"银行", "上证50", "破净股"}));
    EXPECT_EQ(Targets(api), std::vector<std::string>{"/api/sina/eastmoney/profile/600000"});
}

TEST_F(NewsCalls, StockExpressFromTheQuoteService) {
    Serve(sina, "/hq/api/openapi.php/StockExpressService.getList", "stock_express.json");
    Deliveries<std::string, std::string> got, hk;
    // The symbol and market go into the query, followed by expressType=1 and an empty eventType.
    client->FetchStockExpress("sh600000", "cn", got.Callback());
    ASSERT_TRUE(got.Wait());
    client->FetchStockExpress("00700", "hk", hk.Callback());
    ASSERT_TRUE(hk.Wait());
    Finish();
    // The text is Q, A and a risk line, a blank line, then the fallback text when no AI analysis
    // is present.
    EXPECT_EQ(std::get<0>(got.At(0)),
              "Q: 浦发银行业绩快报有何看点？\nA: 营收同比下降，资产质量改善。\n风险提示: 仅供参考\n\n暂无AI分析\n");
    EXPECT_EQ(std::get<1>(got.At(0)), "");
    EXPECT_EQ(Targets(sina), (std::vector<std::string>{
                                 "/hq/api/openapi.php/StockExpressService.getList?symbol=sh600000&market=cn&expressType=1&eventType=",
                                 "/hq/api/openapi.php/StockExpressService.getList?symbol=00700&market=hk&expressType=1&eventType="}));
    // The call reaches only the sina quote server.
    EXPECT_EQ(api.RequestCount(), 0u);
}

}  // namespace
