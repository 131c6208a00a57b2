// The cloud watchlist endpoints against the in-memory account service on a loopback HTTPS server.
#include <gtest/gtest.h>

#include <map>

#include "account_test_util.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "support/account_server.h"
#include "support/loopback_server.h"
#include "support/pool_blocker.h"

namespace {

// Paths the account server serves; the request trails below are checked against these.
constexpr const char* kItems = "/api/v1/watchlist/items";
constexpr const char* kCategories = "/api/v1/watchlist/categories";

// Each test gets a loopback HTTPS server with the in-memory account service installed and the API
// address pointed at it. It also gets one user with a token, plus that user's default category.
class WatchlistEndpoints : public ::testing::Test {
protected:
    LoopbackServer server{LoopbackServer::Tls::Trusted};
    ScopedConfig config{service::kApi, server};
    AccountServer accounts;
    // Held by pointer, so Drain can destroy it in the middle of a test.
    std::unique_ptr<ApiClient> client = std::make_unique<ApiClient>();
    // Records the status events the client reports, as pairs of a success flag and a message.
    StatusLog status;
    int32_t user = 0;
    std::string token;
    int32_t home = 0;  // the default category

    // Installs the account service before any request is made. The user starts with one default
    // category and no items.
    void SetUp() override {
        accounts.Install(server);
        status.Attach(*client);
        user = accounts.AddUser("13800138000", "pw");
        token = accounts.IssueToken(user);
        home = accounts.DefaultCategory(user);
    }
    // Tests call this before counting status events or requests, so the counts include everything
    // the client has done.
    void Drain() { client.reset(); }

    // Codes of the user's items in list order, with their category ids.
    std::vector<std::pair<std::string, int32_t>> Items() {
        std::vector<std::pair<std::string, int32_t>> out;
        for (const auto& item : accounts.Items(user)) out.emplace_back(item.stockCode, item.categoryId);
        return out;
    }
    // Codes only, in list order, for checking moves and removals.
    std::vector<std::string> Codes() {
        std::vector<std::string> out;
        for (const auto& item : accounts.Items(user)) out.push_back(item.stockCode);
        return out;
    }
    // "METHOD path?query" of every request so far.
    std::vector<std::string> RequestTrail() {
        std::vector<std::string> out;
        for (const RecordedRequest& r : server.Requests())
            out.push_back(r.method + " " + r.path + (r.query.empty() ? "" : "?" + r.query));
        return out;
    }
    // For example, id 7 with "/move-up" gives /api/v1/watchlist/items/7/move-up.
    std::string ItemPath(int32_t id, const char* suffix = "") {
        return std::string(kItems) + "/" + std::to_string(id) + suffix;
    }
};

using Trail = std::vector<std::string>;

TEST_F(WatchlistEndpoints, CategoriesListCreateAndDelete) {
    Replies created;
    // The name contains quotes, which must arrive escaped in the JSON body.
    client->CreateWatchCategory(user, token, "港股\"A\"", 0, created.Callback());
    ASSERT_EQ(created.First().code, 200);
    RecordedRequest post = server.Requests()[0];
    EXPECT_EQ(post.body, "{\"name\":\"港股\\\"A\\\"\"}");
    EXPECT_EQ(post.Header("Content-Type"), "application/json");
    EXPECT_EQ(post.Header("Authorization"), "Bearer " + token);
    // The new category is the last one in the list.
    const int32_t hk = accounts.Categories(user).back().id;

    Replies dup, empty;
    client->CreateWatchCategory(user, token, "港股\"A\"", 0, dup.Callback());
    EXPECT_EQ(dup.First().code, 400);
    EXPECT_EQ(dup.First().message, "分类已存在");
    // An empty name is still sent, and the service refuses it.
    client->CreateWatchCategory(user, token, "", 0, empty.Callback());
    EXPECT_EQ(empty.First().code, 400);
    EXPECT_EQ(server.Requests().back().body, R"({"name":""})");

    Replies listed;
    client->FetchWatchCategories(user, token, listed.Callback());
    ApiResponse list = listed.First();
    ASSERT_EQ(list.code, 200);
    RecordedRequest get = server.Requests().back();
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.path, kCategories);
    EXPECT_EQ(get.query, "");
    EXPECT_EQ(get.Header("Authorization"), "Bearer " + token);
    // A GET carries no body, so no Content-Type is sent.
    EXPECT_FALSE(get.HasHeader("Content-Type"));
    const auto& data = (*list.json)["data"];
    ASSERT_EQ(data.Size(), 2u);
    // The default category comes first and is flagged is_default.
    EXPECT_EQ(data[0]["id"].GetInt(), home);
    EXPECT_TRUE(data[0]["is_default"].GetBool());
    EXPECT_EQ(std::string(data[1]["name"].GetString()), "港股\"A\"");

    // An item in the category about to be deleted shows whether the deletion moves it to the
    // default.
    accounts.AddItem(user, "00700", "腾讯控股", hk);
    Replies deleted;
    client->DeleteWatchCategory(user, token, hk, deleted.Callback());
    EXPECT_EQ(deleted.First().code, 200);
    RecordedRequest del = server.Requests().back();
    EXPECT_EQ(del.method, "DELETE");
    // Deletion sends migrateToDefault=1 and no body.
    EXPECT_EQ(del.target, std::string(kCategories) + "/" + std::to_string(hk) + "?migrateToDefault=1");
    EXPECT_EQ(del.body, "");
    EXPECT_EQ(accounts.Categories(user).size(), 1u);
    EXPECT_EQ(Items(), (std::vector<std::pair<std::string, int32_t>>{{"00700", home}}))
        << "the stocks went to the default category";

    Replies negative;
    // A negative id is sent as it is, and the service refuses it.
    client->DeleteWatchCategory(user, token, -3, negative.Callback());
    EXPECT_EQ(negative.First().code, 400);
    EXPECT_EQ(negative.First().message, "分类不存在");
    EXPECT_EQ(server.Requests().back().target, std::string(kCategories) + "/-3?migrateToDefault=1");
}

// The watch view takes a reply for a success only with code 200: an error code sent as text must not
// become one and show empty categories.
TEST_F(WatchlistEndpoints, AnErrorCodeSentAsTextIsNoSuccess) {
    // HTTP 200, but the code is given as the string "500".
    server.Reply("GET", kCategories, {ScriptedReply(200, R"({"code":"500","msg":"内部错误","data":[]})")});
    Replies listed;
    client->FetchWatchCategories(user, token, listed.Callback());
    // The client reports this as a failure with code 400 and the service's msg.
    EXPECT_EQ(listed.First().code, 400);
    EXPECT_EQ(listed.First().message, "内部错误");
}

TEST_F(WatchlistEndpoints, DefaultCategoryIdComesFromTheListOrIsZero) {
    // RequestDefaultCategoryId answers directly, and gives 0 when the token is wrong.
    EXPECT_EQ(client->RequestDefaultCategoryId(token), home);
    EXPECT_EQ(client->RequestDefaultCategoryId("wrong"), 0);
    EXPECT_EQ(server.Requests().back().Header("Authorization"), "Bearer wrong");
    // The default is also found under "categories", with a string id and the flag "TRUE".
    server.Reply("GET", kCategories, {{200, R"({"code":0,"categories":[{"id":"12","isDefault":"TRUE"}]})"}});
    EXPECT_EQ(client->RequestDefaultCategoryId(token), 12);
    // A body that names a default is ignored when the status is 500.
    server.Reply("GET", kCategories, {{500, R"({"data":[{"id":3,"is_default":true}]})"}});
    EXPECT_EQ(client->RequestDefaultCategoryId(token), 0) << "an error status is no list";
    Drain();
    EXPECT_TRUE(status.Events().empty()) << "the default-category lookup reports no status";
}

TEST_F(WatchlistEndpoints, ItemListAsksForACategoryOnlyAboveZero) {
    const int32_t funds = accounts.AddCategory(user, "基金");
    accounts.AddItem(user, "600000", "浦发银行", home);
    accounts.AddItem(user, "510300", "沪深300ETF", funds);
    // 0 and -1 send no categoryId and list both items. A positive id filters to that category's
    // one item.
    for (int32_t id : {0, -1, funds}) {
        Replies replies;
        client->FetchWatchItems(user, token, id, replies.Callback());
        ApiResponse r = replies.First();
        ASSERT_EQ(r.code, 200);
        RecordedRequest get = server.Requests().back();
        EXPECT_EQ(get.path, kItems);
        EXPECT_EQ(get.query, id > 0 ? "categoryId=" + std::to_string(id) : "");
        EXPECT_EQ(get.Header("Authorization"), "Bearer " + token);
        EXPECT_EQ((*r.json)["data"].Size(), id > 0 ? 1u : 2u);
    }
}

TEST_F(WatchlistEndpoints, AddFilesTheStockInTheDefaultCategory) {
    // A second category exists, so the POST has to pick the default and not just any category.
    const int32_t other = accounts.AddCategory(user, "其他");
    (void)other;
    Replies added;
    client->AddWatchItem(user, token, "600000", "浦发银行", added.Callback());
    EXPECT_EQ(added.First().code, 200);
    // Adding first lists the categories to learn the default, then posts the item.
    EXPECT_EQ(RequestTrail(), (Trail{"GET " + std::string(kCategories), "POST " + std::string(kItems)}));
    RecordedRequest post = server.Requests()[1];
    EXPECT_EQ(post.body, R"({"stockCode":"600000","stockName":"浦发银行","categoryId":)" + std::to_string(home) + "}");
    EXPECT_EQ(post.Header("Content-Type"), "application/json");
    EXPECT_EQ(post.Header("Authorization"), "Bearer " + token);
    EXPECT_EQ(Items(), (std::vector<std::pair<std::string, int32_t>>{{"600000", home}}));

    Replies again;
    // A second add of the same stock is refused with the service's message and adds nothing.
    client->AddWatchItem(user, token, "600000", "浦发银行", again.Callback());
    EXPECT_EQ(again.First().code, 400);
    EXPECT_EQ(again.First().message, "自选股已存在");
    EXPECT_EQ(Codes().size(), 1u);
}

TEST_F(WatchlistEndpoints, AddWithoutAKnownDefaultSendsCategoryOne) {
    const ScriptedReply noDefault(200, R"({"code":0,"data":[{"id":4,"is_default":false}]})");
    const ScriptedReply failed(500, R"({"code":500,"msg":"busy"})");
    // Whether the list names no default or the listing fails, the add still posts, with categoryId
    // 1.
    for (const ScriptedReply& categories : {noDefault, failed}) {
        // Cleared each round, so the last request is this round's POST.
        server.ClearRequests();
        server.Reply("GET", kCategories, {categories});
        server.Reply("POST", kItems, {{200, R"({"code":0})"}});
        Replies added;
        client->AddWatchItem(user, token, "AAPL", "", added.Callback());
        EXPECT_EQ(added.First().code, 200);
        EXPECT_EQ(server.Requests().back().body, R"({"stockCode":"AAPL","stockName":"","categoryId":1})");
    }
}

TEST_F(WatchlistEndpoints, AddReportsTheServerStatus) {
    // A plain-text 503 has no JSON to read.
    server.Reply("POST", kItems, {{503, "down", "text/plain"}});
    Replies added;
    client->AddWatchItem(user, token, "600000", "浦发银行", added.Callback());
    // The client answers -1 with its own message, and reports the same failure once as a status
    // event.
    EXPECT_EQ(added.First().code, -1);
    EXPECT_EQ(added.First().message, "服务器暂不可用");
    Drain();
    auto events = status.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(false, std::string("服务器暂不可用")));
}

TEST_F(WatchlistEndpoints, RemoveLooksTheItemUpThenDeletesIt) {
    accounts.AddItem(user, "SH600000", "浦发银行", home);
    const int32_t id = accounts.AddItem(user, "SZ000002", "万科A", home);
    Replies removed;
    // Lower-case sz000002 finds SZ000002, because removal compares codes without case.
    client->RemoveWatchItem(user, token, "sz000002", removed.Callback());
    EXPECT_EQ(removed.First().code, 200);
    // Removal lists the items, then deletes by the id it found. Both requests carry the token and
    // no body.
    EXPECT_EQ(RequestTrail(), (Trail{"GET " + std::string(kItems), "DELETE " + ItemPath(id)}));
    for (const RecordedRequest& r : server.Requests()) {
        EXPECT_EQ(r.Header("Authorization"), "Bearer " + token);
        EXPECT_EQ(r.body, "");
    }
    EXPECT_EQ(Codes(), (std::vector<std::string>{"SH600000"}));

    Replies missing;
    // Once SZ000002 is gone, 000002 matches nothing. The client answers from the lookup alone,
    // with no raw body and no DELETE, so the third request is the GET.
    client->RemoveWatchItem(user, token, "000002", missing.Callback());
    EXPECT_EQ(missing.First().code, 400);
    EXPECT_EQ(missing.First().message, "未找到自选项");
    EXPECT_EQ(missing.First().raw, "");
    EXPECT_EQ(server.RequestCount(), 3u);
    Drain();
    EXPECT_TRUE(status.Events().empty()) << "the lookup-based tasks report no status";
}

TEST_F(WatchlistEndpoints, ExistsCheck) {
    accounts.AddItem(user, "SH600000", "浦发银行", home);
    struct Case {
        std::string token;
        const char* code;
        bool exists;
        const char* error;
    };
    // A market-prefixed code and bare digits find SH600000, but a dotted code does not. A wrong
    // token yields the service's error, with exists false.
    const Case cases[] = {
        {token, "sh600000", true, ""},
        {token, "600000", true, ""},
        {token, "600000.SH", false, ""},
        {token, "000001", false, ""},
        {"wrong", "600000", false, "invalid token"},
    };
    for (const Case& c : cases) {
        ExistsReplies replies;
        client->FetchWatchItemExists(user, c.token, c.code, replies.Callback());
        ExistsAnswer a = replies.First();
        EXPECT_EQ(a.exists, c.exists) << c.code;
        EXPECT_EQ(a.error, c.error) << c.code;
    }
    // With "data" an object, the array under "watch" is searched instead.
    server.Reply("GET", kItems, {{200, R"({"code":0,"data":{"x":1},"watch":[{"stockCode":"AAPL"}]})"}});
    ExistsReplies other;
    client->FetchWatchItemExists(user, token, "AAPL", other.Callback());
    EXPECT_TRUE(other.First().exists);
    // A 404 with an empty message gives the client's own error text.
    server.Reply("GET", kItems, {{404, R"({"message":""})"}});
    ExistsReplies failed;
    client->FetchWatchItemExists(user, token, "AAPL", failed.Callback());
    EXPECT_FALSE(failed.First().exists);
    EXPECT_EQ(failed.First().error, "获取自选失败");
}

TEST_F(WatchlistEndpoints, TheFourMoves) {
    const int32_t a = accounts.AddItem(user, "A1", "", home);
    const int32_t b = accounts.AddItem(user, "B2", "", home);
    const int32_t c = accounts.AddItem(user, "C3", "", home);
    const std::map<std::string, int32_t> ids{{"A1", a}, {"B2", b}, {"C3", c}};
    struct Step {
        // Every move method has this signature, so one table drives all four.
        void (ApiClient::*move)(int32_t, const std::string&, const std::string&, ApiClient::JsonCallback);
        const char* code;
        const char* suffix;
        std::vector<std::string> after;
    };
    // Each step starts from the order the step before left behind. A1,B2,C3 becomes B2,A1,C3, then
    // B2,C3,A1, then A1,B2,C3, then B2,C3,A1.
    const Step steps[] = {
        {&ApiClient::MoveWatchItemUp, "B2", "/move-up", {"B2", "A1", "C3"}},
        {&ApiClient::MoveWatchItemDown, "A1", "/move-down", {"B2", "C3", "A1"}},
        {&ApiClient::MoveWatchItemToTop, "A1", "/move-top", {"A1", "B2", "C3"}},
        {&ApiClient::MoveWatchItemToBottom, "A1", "/move-bottom", {"B2", "C3", "A1"}},
    };
    for (const Step& s : steps) {
        server.ClearRequests();
        Replies moved;
        (client.get()->*s.move)(user, token, s.code, moved.Callback());
        EXPECT_EQ(moved.First().code, 200) << s.suffix;
        const int32_t id = ids.at(s.code);
        // A move lists the items, then posts to the item path with the move's suffix and no body.
        EXPECT_EQ(RequestTrail(), (Trail{"GET " + std::string(kItems), "POST " + ItemPath(id, s.suffix)})) << s.suffix;
        EXPECT_EQ(server.Requests()[1].body, "");
        EXPECT_EQ(server.Requests()[1].Header("Authorization"), "Bearer " + token);
        EXPECT_EQ(Codes(), s.after) << s.suffix;
    }
    Replies missing;
    // An unknown code fails at the lookup, and no move is sent.
    client->MoveWatchItemUp(user, token, "ZZ", missing.Callback());
    EXPECT_EQ(missing.First().code, 400);
    EXPECT_EQ(missing.First().message, "未找到自选项");
}

TEST_F(WatchlistEndpoints, MoveToAnotherCategoryRefilesTheStock) {
    const int32_t tech = accounts.AddCategory(user, "科技");
    const int32_t id = accounts.AddItem(user, "SH600000", "浦发银行", home);
    accounts.AddItem(user, "SZ000001", "平安银行", home);
    Replies moved;
    // Bare digits find SH600000. The re-posted item keeps the listed code and name, not the code
    // the caller gave.
    client->MoveWatchItemToCategory(user, token, "600000", tech, moved.Callback());
    EXPECT_EQ(moved.First().code, 200);
    const std::string body = R"({"stockCode":"SH600000","stockName":"浦发银行","categoryId":)" + std::to_string(tech) + "}";
    // The move lists the items, posts the item into the new category, deletes the old item, then
    // posts it again.
    EXPECT_EQ(RequestTrail(), (Trail{"GET " + std::string(kItems), "POST " + std::string(kItems), "DELETE " + ItemPath(id),
                              "POST " + std::string(kItems)}));
    auto requests = server.Requests();
    EXPECT_EQ(requests[1].body, body);
    // Both POSTs send the same body.
    EXPECT_EQ(requests[3].body, body);
    EXPECT_EQ(requests[3].Header("Content-Type"), "application/json");
    // The re-added item ends up last in the list, in the new category.
    EXPECT_EQ(Items(), (std::vector<std::pair<std::string, int32_t>>{{"SZ000001", home}, {"SH600000", tech}}));

    // Back to the default category: the default is looked up first.
    server.ClearRequests();
    Replies back;
    client->MoveWatchItemToDefaultCategory(user, token, "SH600000", back.Callback());
    EXPECT_EQ(back.First().code, 200);
    // After the item list, the default is looked up before the POST, which therefore becomes the
    // third request.
    EXPECT_EQ(RequestTrail()[1], "GET " + std::string(kCategories));
    EXPECT_EQ(server.Requests()[2].body,
              R"({"stockCode":"SH600000","stockName":"浦发银行","categoryId":)" + std::to_string(home) + "}");
    EXPECT_EQ(Items().back(), std::make_pair(std::string("SH600000"), home));
}

TEST_F(WatchlistEndpoints, MoveToCategoryAcceptedAtOnceOrRefusedOtherwise) {
    const int32_t id = accounts.AddItem(user, "600000", "浦发银行", home);
    (void)id;
    struct Case {
        ScriptedReply post;
        int32_t code;
        size_t requests;
    };
    // Any answer to the first POST other than a conflict ends the move after two requests. A
    // success passes through, and any other refusal is reported.
    const Case cases[] = {
        {{200, R"({"code":0})"}, 200, 2},
        {{400, R"({"code":400,"msg":"Exists"})"}, 400, 2},     // a capital initial is no conflict
        {{400, R"({"code":400,"msg":"分类不存在"})"}, 400, 2},
    };
    for (const Case& c : cases) {
        server.ClearRequests();
        server.Reply("POST", kItems, {c.post});
        Replies moved;
        // The scripted POST replies decide the outcome, whatever category 77 is.
        client->MoveWatchItemToCategory(user, token, "600000", 77, moved.Callback());
        EXPECT_EQ(moved.First().code, c.code) << c.post.body;
        EXPECT_EQ(server.RequestCount(), c.requests) << c.post.body;
    }
    // No case removes the item.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"600000"}));
}

TEST_F(WatchlistEndpoints, MoveToCategoryWhoseDeleteFailsLeavesTheItem) {
    const int32_t tech = accounts.AddCategory(user, "科技");
    const int32_t id = accounts.AddItem(user, "600000", "浦发银行", home);
    // Only the first DELETE of this item fails.
    accounts.FailRequest("DELETE", ItemPath(id), 1, ScriptedReply(500, R"({"code":500,"msg":"删除失败"})"));
    Replies moved;
    client->MoveWatchItemToCategory(user, token, "600000", tech, moved.Callback());
    // The delete's message reaches the caller. With no second POST, the item stays in its
    // category.
    EXPECT_EQ(moved.First().code, 400);
    EXPECT_EQ(moved.First().message, "删除失败");
    EXPECT_EQ(server.RequestCount(), 3u) << "no second POST";
    EXPECT_EQ(Items(), (std::vector<std::pair<std::string, int32_t>>{{"600000", home}}));
}

TEST_F(WatchlistEndpoints, FailedMoveAfterTheDeletePutsTheStockBack) {
    const int32_t tech = accounts.AddCategory(user, "科技");
    const int32_t mine = accounts.AddCategory(user, "我的");
    // The item starts in a category other than the default, so the restore has to use the category
    // found by the lookup.
    accounts.AddItem(user, "600000", "浦发银行", mine);
    // The first POST conflicts (the stock is there); the second, after the DELETE, fails.
    accounts.FailRequest("POST", kItems, 2, ScriptedReply(500, R"({"code":500,"msg":"写入失败"})"));
    Replies moved;
    client->MoveWatchItemToCategory(user, token, "600000", tech, moved.Callback());
    ApiResponse r = moved.First();
    EXPECT_EQ(r.code, 400);
    EXPECT_EQ(r.message, "写入失败") << "the caller hears that the move failed";
    // Drained before counting, so the restoring request is included.
    Drain();
    auto requests = server.Requests();
    // The five requests are the GET, the conflicting POST, the DELETE, the failing POST, and a
    // fifth POST that re-adds the stock to its old category.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[4].method, "POST");
    EXPECT_EQ(requests[4].body, R"({"stockCode":"600000","stockName":"浦发银行","categoryId":)" + std::to_string(mine) + "}");
    EXPECT_EQ(Items(), (std::vector<std::pair<std::string, int32_t>>{{"600000", mine}})) << "back where it was";
}

TEST_F(WatchlistEndpoints, LetterTickersAndSameDigitsNeverTouchAnotherStock) {
    accounts.AddItem(user, "AAPL", "苹果", home);
    accounts.AddItem(user, "MSFT", "微软", home);
    accounts.AddItem(user, "sh000001", "上证指数", home);
    accounts.AddItem(user, "sz000001", "平安银行", home);

    Replies up;
    // Moving MSFT up swaps it with AAPL alone, even though neither code has digits.
    client->MoveWatchItemUp(user, token, "MSFT", up.Callback());
    EXPECT_EQ(up.First().code, 200);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"MSFT", "AAPL", "sh000001", "sz000001"}));

    Replies removed;
    // Removing sz000001 leaves sh000001, which shares its digits.
    client->RemoveWatchItem(user, token, "sz000001", removed.Callback());
    EXPECT_EQ(removed.First().code, 200);
    Replies removedTicker;
    client->RemoveWatchItem(user, token, "AAPL", removedTicker.Callback());
    EXPECT_EQ(removedTicker.First().code, 200);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"MSFT", "sh000001"}));

    Replies absent;
    client->RemoveWatchItem(user, token, "TSLA", absent.Callback());
    EXPECT_EQ(absent.First().message, "未找到自选项");
    ExistsReplies notThere;
    // The exists check for the removed sz000001 is false, although sh000001 remains.
    client->FetchWatchItemExists(user, token, "sz000001", notThere.Callback());
    EXPECT_FALSE(notThere.First().exists) << "the index does not stand in for the stock";
    EXPECT_EQ(Codes(), (std::vector<std::string>{"MSFT", "sh000001"}));
}

TEST_F(WatchlistEndpoints, FailedLookupReportsItsOwnFailure) {
    accounts.AddItem(user, "600000", "浦发银行", home);
    // An expired login: the service's own answer reaches the caller, so the expired-login path sees it.
    Replies expired;
    // With an expired token, the lookup's own failure is passed on, not a missing-item message.
    client->RemoveWatchItem(user, "expired", "600000", expired.Callback());
    EXPECT_EQ(expired.First().message, "invalid token");
    EXPECT_NE(expired.First().code, 200);

    // A 401 with neither code nor msg keeps the HTTP status as the code.
    server.Reply("GET", kItems, {{401, R"({"error":"unauthorized"})"}});
    Replies bare401;
    client->MoveWatchItemToTop(user, token, "600000", bare401.Callback());
    EXPECT_EQ(bare401.First().code, 401);

    server.Reply("GET", kItems, {{502, R"({"code":502,"msg":"网关错误"})"}});
    Replies serverError;
    client->MoveWatchItemToCategory(user, token, "600000", 3, serverError.Callback());
    EXPECT_EQ(serverError.First().message, "网关错误");

    // Points the API at a closed port while this object lives, so the request cannot be sent.
    ScopedConfig closed(service::kApi, "https://127.0.0.1:" + std::to_string(ClosedLoopbackPort()));
    Replies noAnswer;
    client->MoveWatchItemDown(user, token, "600000", noAnswer.Callback());
    EXPECT_EQ(noAnswer.First().code, -1);
    EXPECT_EQ(noAnswer.First().message, kHttpErrSend);
    // None of these failed lookups changed the list.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"600000"}));
}

TEST_F(WatchlistEndpoints, EmptyTokenSendsNoAuthorization) {
    Replies list, add, remove;
    // The service refuses the missing token, so the listing fails.
    client->FetchWatchItems(user, "", 0, list.Callback());
    EXPECT_EQ(list.First().code, 400);
    EXPECT_EQ(list.First().message, "invalid token");
    client->AddWatchItem(user, "", "600000", "浦发银行", add.Callback());
    // Waits for each reply before making the next call.
    add.First();
    client->RemoveWatchItem(user, "", "600000", remove.Callback());
    remove.First();
    Drain();
    // Four requests in all: the item list, the add's category list and POST, and the remove's item
    // list, which ends without a DELETE.
    ASSERT_EQ(server.RequestCount(), 4u);
    for (const RecordedRequest& r : server.Requests()) EXPECT_FALSE(r.HasHeader("Authorization")) << r.path;
    // The third request is the add's POST, still sent as JSON.
    EXPECT_EQ(server.Requests()[2].Header("Content-Type"), "application/json");
}

TEST_F(WatchlistEndpoints, ThrowingCallbackOfALookupTaskIsCalledOnce) {
    accounts.AddItem(user, "600000", "", home);
    Replies replies;
    // The callback records the reply, then throws.
    client->MoveWatchItemUp(user, token, "600000", [cb = replies.Callback()](const ApiResponse& r) {
        cb(r);
        throw std::runtime_error("handler failed");
    });
    replies.WaitFor(1);
    // Waits for running tasks to finish, so the count below would include any second call.
    WaitForRunningTasks();
    auto all = replies.All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].code, 200);
    // The throw produces no status event.
    EXPECT_TRUE(status.Events().empty());
}

}  // namespace
