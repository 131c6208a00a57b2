// The stand-in service's fixtures answer every news and information call: each call, made with the
// arguments the views pass, gets records and no error from servers that serve the fixture folder by
// its mapping (family/path/GET.json).
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/api_client.h"
#include "core/endpoints.h"
#include "support/loopback_server.h"

namespace {

// Each family is a subfolder here, and a request path is looked up beneath it, so "/x/y" in family
// "api" reads api/x/y/GET.json.
const std::string kFixtures = std::string(KQ_TEST_DATA_DIR) + "/../../tools/standin/fixtures";

void ServeFixtures(LoopbackServer& server, const std::string& family) {
    // HandleOthers answers every request that no specific route takes. Because the file name is
    // fixed, the request method is never checked.
    server.HandleOthers([family](const RecordedRequest& r) {
        // A path containing ".." is refused before any file is opened, so a request cannot reach
        // files outside the family's folder.
        if (r.path.find("..") != std::string::npos) return ScriptedReply(404, "refused");
        std::ifstream in(kFixtures + "/" + family + r.path + "/GET.json", std::ios::binary);
        // A missing fixture becomes a 404 whose body names the path, so the failing request can be
        // identified from the server's reply.
        if (!in) return ScriptedReply(404, "no fixture for " + r.path);
        std::ostringstream body;
        body << in.rdbuf();
        return ScriptedReply(200, body.str());
    });
}

// Waits for one delivery and keeps what the check needs: a count of results and the error text.
class Outcome {
public:
    // Set may run on the client's delivery thread. It stores both values under the mutex before
    // raising done, so a waiter that wakes sees them together.
    void Set(size_t results, const std::string& error) {
        std::lock_guard<std::mutex> lock(mutex);
        count = results;
        text = error;
        done = true;
        changed.notify_all();
    }
    // Wait returns false only if no Set arrives within twenty seconds. done is never cleared, so
    // each Outcome serves exactly one delivery.
    bool Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return done; });
    }
    // Only read these after Wait has returned true; the mutex taken in Wait orders these reads
    // after the write in Set.
    size_t count = 0;
    std::string text;

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
};

struct Call {
    const char* name;
    std::function<void(ApiClient&, Outcome&)> start;
};

// List and Page hold the Outcome by reference, so the Outcome must still exist when the client
// delivers.
template <typename T>
auto List(Outcome& o) {
    return [&o](const std::vector<T>& items, const std::string& error) { o.Set(items.size(), error); };
}
template <typename T>
auto Page(Outcome& o) {
    // The int32_t passed to paged callbacks is ignored; only the number of items and the error
    // text are checked.
    return [&o](const std::vector<T>& items, int32_t, const std::string& error) { o.Set(items.size(), error); };
}

TEST(StandinFixtures, AnswerEveryCallTheViewsMake) {
    ASSERT_TRUE(std::filesystem::is_directory(kFixtures)) << kFixtures;
    // Three servers use trusted TLS and the legacy one does not. Each family gets its own server
    // so that a request routed to the wrong service finds no fixture.
    LoopbackServer api(LoopbackServer::Tls::Trusted), api443(LoopbackServer::Tls::Trusted),
        sina(LoopbackServer::Tls::Trusted), legacy;
    ServeFixtures(api, "api");
    ServeFixtures(api443, "api443");
    ServeFixtures(sina, "sina_quote");
    ServeFixtures(legacy, "legacy");
    // The config maps each service key to the matching loopback server for the length of this
    // test.
    ScopedConfig config;
    config.Point(service::kApi, api).Point(service::kApi443, api443).Point(service::kSinaQuote, sina).Point(
        service::kLegacy, legacy);

    // Each entry pairs a label, used in failure messages, with one client call and the arguments
    // the views pass.
    std::vector<Call> calls = {
        {"cls global", [](ApiClient& c, Outcome& o) { c.FetchClsGlobalLatest(50, List<NewsItem>(o)); }},
        {"cls ah", [](ApiClient& c, Outcome& o) { c.FetchClsAhLatest(50, List<NewsItem>(o)); }},
        {"cls newest", [](ApiClient& c, Outcome& o) { c.FetchClsHotSubjects("newest", 50, List<NewsItem>(o)); }},
        {"cls hot", [](ApiClient& c, Outcome& o) { c.FetchClsHotSubjects("hot", 50, List<NewsItem>(o)); }},
        {"cls chances", [](ApiClient& c, Outcome& o) { c.FetchClsTodayChances(50, List<NewsItem>(o)); }},
        {"cls tuyeres", [](ApiClient& c, Outcome& o) { c.FetchClsTodayTuyeres(50, List<NewsItem>(o)); }},
        {"cls latents", [](ApiClient& c, Outcome& o) { c.FetchClsShortLatents(50, List<NewsItem>(o)); }},
        {"cls long", [](ApiClient& c, Outcome& o) { c.FetchClsLongChances(50, List<NewsItem>(o)); }},
        {"cls invest list", [](ApiClient& c, Outcome& o) { c.FetchClsInvestPro("list", 50, List<NewsItem>(o)); }},
        {"cls invest research",
         [](ApiClient& c, Outcome& o) { c.FetchClsInvestPro("research_list", 50, List<NewsItem>(o)); }},
        {"cls invest strategy",
         [](ApiClient& c, Outcome& o) { c.FetchClsInvestPro("strategy_list", 50, List<NewsItem>(o)); }},
        {"cls index", [](ApiClient& c, Outcome& o) { c.FetchClsQuoteIndex(List<NewsItem>(o)); }},
        {"cls stocks", [](ApiClient& c, Outcome& o) { c.FetchClsStockList(50, List<NewsItem>(o)); }},
        {"cls plates", [](ApiClient& c, Outcome& o) { c.FetchClsHotPlates(50, List<NewsItem>(o)); }},
        {"news", [](ApiClient& c, Outcome& o) { c.FetchNewsList("600000", 1, 20, Page<NewsItem>(o)); }},
        {"news detail 1",
         [](ApiClient& c, Outcome& o) {
             // A detail result counts as one record only when its content is non-empty, so the
             // later EXPECT_GT requires a body and not just an empty item.
             c.FetchNewsDetail("202401021234567890", [&o](const NewsItem& n, const std::string& e) {
                 o.Set(n.content.empty() ? 0 : 1, e);
             });
         }},
        {"news detail 2",
         [](ApiClient& c, Outcome& o) {
             // The bool from !empty() converts to 0 or 1, the same rule as the call above.
             c.FetchNewsDetail("1234", [&o](const NewsItem& n, const std::string& e) { o.Set(!n.content.empty(), e); });
         }},
        {"research", [](ApiClient& c, Outcome& o) { c.FetchResearchReports("600000", 1, 20, Page<NewsItem>(o)); }},
        {"research detail",
         [](ApiClient& c, Outcome& o) {
             c.FetchResearchDetail("AP202401021234",
                                   [&o](const NewsItem& n, const std::string& e) { o.Set(!n.content.empty(), e); });
         }},
        {"notices", [](ApiClient& c, Outcome& o) { c.FetchNotices("600000", 1, 20, Page<AnnouncementItem>(o)); }},
        {"notice 1",
         [](ApiClient& c, Outcome& o) {
             c.FetchNoticeDetail("AN202401021234", "600000", [&o](const AnnouncementItem& n, const std::string& e) {
                 o.Set(!n.content.empty(), e);
             });
         }},
        {"notice 2",
         [](ApiClient& c, Outcome& o) {
             c.FetchNoticeDetail("AN202312281111", "600000", [&o](const AnnouncementItem& n, const std::string& e) {
                 o.Set(!n.content.empty(), e);
             });
         }},
        {"reports appointment",
         [](ApiClient& c, Outcome& o) {
             // The report kinds differ only in their filter arguments. Every one must still come
             // back with at least one record.
             c.FetchFinancialReports("appointment", "", "2023", "", 1, 50, Page<EmFinancialReportItem>(o));
         }},
        {"reports forecast",
         [](ApiClient& c, Outcome& o) {
             c.FetchFinancialReports("forecast", "", "", "annual", 1, 50, Page<EmFinancialReportItem>(o));
         }},
        {"reports express",
         [](ApiClient& c, Outcome& o) {
             c.FetchFinancialReports("express", "", "", "", 1, 50, Page<EmFinancialReportItem>(o));
         }},
        {"reports disclosure",
         [](ApiClient& c, Outcome& o) {
             c.FetchFinancialReports("disclosure", "", "", "", 1, 50, Page<EmFinancialReportItem>(o));
         }},
        {"guba home", [](ApiClient& c, Outcome& o) { c.FetchGubaHomeTitles(1, 20, List<GubaPost>(o)); }},
        {"guba stock", [](ApiClient& c, Outcome& o) { c.FetchGubaStockPosts("600000", 1, 20, List<GubaPost>(o)); }},
        {"legacy news", [](ApiClient& c, Outcome& o) { c.FetchLegacyNews(50, List<NewsItem>(o)); }},
        {"macro", [](ApiClient& c, Outcome& o) { c.FetchMacroData(List<NewsItem>(o)); }},
        {"a_share", [](ApiClient& c, Outcome& o) { c.FetchSinaDataBySource("a_share", 50, List<NewsItem>(o)); }},
        {"hk_stock", [](ApiClient& c, Outcome& o) { c.FetchSinaDataBySource("hk_stock", 50, List<NewsItem>(o)); }},
        {"futures", [](ApiClient& c, Outcome& o) { c.FetchSinaDataBySource("futures", 50, List<NewsItem>(o)); }},
        {"flash_news",
         [](ApiClient& c, Outcome& o) { c.FetchSinaDataBySource("flash_news", 50, List<NewsItem>(o)); }},
        {"reviews", [](ApiClient& c, Outcome& o) { c.FetchStockReviews(50, List<NewsItem>(o)); }},
        {"boards", [](ApiClient& c, Outcome& o) { c.FetchCompanyBoards("600000", List<std::string>(o)); }},
        {"express",
         [](ApiClient& c, Outcome& o) {
             // Here the count is the length of the returned text, so any non-empty text passes.
             c.FetchStockExpress("sh600000", "cn",
                                 [&o](const std::string& t, const std::string& e) { o.Set(t.size(), e); });
         }},
    };
    // This adds eight statement tables, each under hsstock/financial/ and queried with the
    // suffixed code "600000.sh".
    for (const char* table : {"balance", "income", "cashflow", "pershareindex", "capital", "topholder", "flowholder",
                              "hm"}) {
        std::string path = std::string("hsstock/financial/") + table;
        // path is captured by value because the loop's std::string is rebuilt on each pass.
        calls.push_back({"statement", [path](ApiClient& c, Outcome& o) {
                             c.FetchFinancialStatements(path, "600000.sh", "", "", List<FinancialRecord>(o));
                         }});
    }
    // This adds sixteen company pages under hscp/, each queried with the bare code.
    for (const char* page : {"gsjj", "cwzb", "gdbh", "jdlr", "jdxj", "jjcg", "jjxs", "jnfh", "jnzf", "ljds", "ljgg",
                             "ljjj", "ltgd", "sdgd", "sszs", "yjyg"}) {
        std::string path = std::string("hscp/") + page;
        calls.push_back({"company page", [path](ApiClient& c, Outcome& o) {
                             c.FetchFinancialStatements(path, "600000", "", "", List<FinancialRecord>(o));
                         }});
    }

    // One client serves every call in turn. Each call is waited on before the next starts, so no
    // two requests overlap.
    ApiClient client;
    for (const Call& call : calls) {
        Outcome outcome;
        call.start(client, outcome);
        // ASSERT stops the test at the first call that never answers; later checks would wait out
        // their own timeouts.
        ASSERT_TRUE(outcome.Wait()) << call.name;
        EXPECT_EQ(outcome.text, "") << call.name;
        EXPECT_GT(outcome.count, 0u) << call.name;
    }

    // Every post the forum lists can be opened, with its replies.
    std::vector<GubaPost> posts;
    Outcome listed;
    // posts is assigned before Set, so it is complete once Wait returns.
    client.FetchGubaHomeTitles(1, 20, [&](const std::vector<GubaPost>& p, const std::string& e) {
        posts = p;
        listed.Set(p.size(), e);
    });
    ASSERT_TRUE(listed.Wait());
    ASSERT_FALSE(posts.empty());
    for (const GubaPost& post : posts) {
        Outcome opened;
        // Every listed post is opened by its link, page 1 with 10 per page. It passes only if it
        // has at least one reply.
        client.FetchGubaPostDetail(post.link, 1, 10, [&opened](const GubaPostDetail& d, const std::string& e) {
            opened.Set(d.replies.size(), e);
        });
        ASSERT_TRUE(opened.Wait()) << post.link;
        EXPECT_EQ(opened.text, "") << post.link;
        EXPECT_GT(opened.count, 0u) << post.link;
    }
    // A count of zero means that none of the calls above, the macro one included, sent a request
    // to this server.
    EXPECT_EQ(api443.RequestCount(), 0u);  // the legacy macro fixture is accepted first
}

}  // namespace
