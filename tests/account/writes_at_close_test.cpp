// Watchlist and account changes in flight when the client closes, or when their budget runs out: each
// reaches the in-memory account service, unheard, and a move never loses the stock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "account_test_util.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "platform/http.h"
#include "support/account_server.h"
#include "support/inbox.h"
#include "support/loopback_server.h"
#include "support/scoped_http_limits.h"
#include "support/pool_blocker.h"
#include "support/time_budget.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kItems = "/api/v1/watchlist/items";
const ScriptedReply kRefused(500, R"({"code":500,"msg":"写入失败"})");

class WritesAtClose : public ::testing::Test {
protected:
    LoopbackServer server{LoopbackServer::Tls::Trusted};
    ScopedConfig config{service::kApi, server};
    AccountServer accounts;
    std::unique_ptr<ApiClient> client = std::make_unique<ApiClient>();
    std::atomic<int> heard{0};  // callbacks that ran
    int32_t user = 0;
    std::string token;
    int32_t home = 0;

    void SetUp() override {
        accounts.Install(server);
        user = accounts.AddUser("13800138000", "pw", "老王");
        token = accounts.IssueToken(user);
        home = accounts.DefaultCategory(user);
    }
    ApiClient::JsonCallback Heard() {
        return [this](const ApiResponse&) { ++heard; };
    }
    // Closes the client on another thread, as the window's destructor does; the close is under way (the
    // client marked closed) once this returns while the close waits for the writes.
    std::future<void> StartClose() {
        auto closed = std::async(std::launch::async, [this] { client.reset(); });
        EXPECT_EQ(closed.wait_for(200ms), std::future_status::timeout) << "the close waits for the writes";
        return closed;
    }
    // A user of its own, with the stock in a category "我的" and an empty category "科技", and a fresh client.
    struct Mover {
        int32_t mine = 0, tech = 0, item = 0;
    };
    Mover FreshMover(const std::string& phone) {
        user = accounts.AddUser(phone, "pw");
        token = accounts.IssueToken(user);
        Mover m;
        m.mine = accounts.AddCategory(user, "我的");
        m.tech = accounts.AddCategory(user, "科技");
        m.item = accounts.AddItem(user, "600000", "浦发银行", m.mine);
        client = std::make_unique<ApiClient>();
        return m;
    }
    std::vector<std::pair<std::string, int32_t>> Items() {
        std::vector<std::pair<std::string, int32_t>> out;
        for (const auto& item : accounts.Items(user)) out.emplace_back(item.stockCode, item.categoryId);
        return out;
    }
};

}  // namespace

// Every worker is busy when the user asks for the changes, and the program closes before any starts:
// the writes still reach the service, the read queued with them never starts, and nobody is answered.
TEST_F(WritesAtClose, QueuedWritesReachTheServiceAndQueuedReadsDoNot) {
    accounts.AddItem(user, "600000", "浦发银行", home);
    accounts.AddItem(user, "600519", "贵州茅台", home);
    struct Case {
        const char* name;
        std::function<void()> ask;
        std::function<bool()> done;  // what the service holds once the write arrived
    };
    auto hasCode = [this](const std::string& code) {
        for (const auto& item : accounts.Items(user))
            if (item.stockCode == code) return true;
        return false;
    };
    const Case cases[] = {
        {"add", [&] { client->AddWatchItem(user, token, "000001", "平安银行", Heard()); },
         [&] { return hasCode("000001"); }},
        {"remove", [&] { client->RemoveWatchItem(user, token, "600519", Heard()); },
         [&] { return !hasCode("600519"); }},
        {"new_category", [&] { client->CreateWatchCategory(user, token, "科技", 0, Heard()); },
         [&] { return accounts.Categories(user).size() == 2; }},
        {"nickname", [&] { client->ChangeNickname(token, "小王", Heard()); },
         [&] { return accounts.FindUser("13800138000")->nickname == "小王"; }},
        {"password", [&] { client->ChangePassword(token, "pw", "pw2", Heard()); },
         [&] { return accounts.FindUser("13800138000")->password == "pw2"; }},
    };
    std::future<void> closed;
    {
        PoolBlocker blocker;
        for (const Case& c : cases) c.ask();
        client->PostAuthorizedGet(server.Url("/read"), "", Heard());
        closed = StartClose();
    }
    ASSERT_EQ(closed.wait_for(TestBudget(10s)), std::future_status::ready);
    for (const Case& c : cases) EXPECT_TRUE(c.done()) << c.name;
    EXPECT_TRUE(server.RequestsTo("/read").empty()) << "a queued read starts after the close";
    EXPECT_EQ(heard.load(), 0) << "a callback ran after the close";
}

// A move to another category files the stock anew by DELETE then POST. One of its steps is held by the
// service, while the client closes or while the move's budget runs out: the stock ends in the new
// category or, when the POST is refused, back in its old one, by a restore that has a budget of its own.
TEST_F(WritesAtClose, AMoveCutOffHalfWayKeepsTheStock) {
    enum Ends { InNewCategory, InOldCategory };
    struct Case {
        const char* name;
        bool holdDelete;  // else the second POST is held, then refused
        bool close;       // else the budget runs out while the POST is held
        Ends ends;
    };
    const Case cases[] = {
        {"close_between_delete_and_post", true, true, InNewCategory},
        {"close_while_the_post_is_held", false, true, InOldCategory},
        {"budget_spent_while_the_post_is_held", false, false, InOldCategory},
    };
    const auto budget = TestBudget(1500ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [mine, tech, id] = FreshMover("1390000000" + std::to_string(&c - cases));
        auto gate = std::make_shared<Gate>();
        auto heldAt = std::make_shared<Inbox<int>>();
        auto posts = std::make_shared<std::atomic<int>>(0);
        server.Handle("DELETE", std::string(kItems) + "/" + std::to_string(id), [&, gate, heldAt](const RecordedRequest& r) {
            ScriptedReply reply = *accounts.Answer(r);  // the service has removed the entry
            if (c.holdDelete) {
                heldAt->Put(1);
                gate->Wait();
            }
            return reply;
        });
        server.Handle("POST", kItems, [&, gate, heldAt, posts](const RecordedRequest& r) {
            if (++*posts != 2 || c.holdDelete) return *accounts.Answer(r);
            heldAt->Put(2);
            if (c.close) {
                gate->Wait();
                return kRefused;
            }
            return ScriptedReply(kRefused).Delay(budget);
        });
        ScopedHttpLimits limits(c.close ? GetHttpDeadlineMs() : static_cast<long>(budget.count()),
                                GetHttpMaxBodyBytes());

        Inbox<ApiResponse> answers;
        client->MoveWatchItemToCategory(user, token, "600000", tech, [&](const ApiResponse& r) { answers.Put(r); });
        ASSERT_TRUE(heldAt->WaitFor(1));
        if (c.close) {
            std::future<void> closed = StartClose();
            gate->Open();
            ASSERT_EQ(closed.wait_for(TestBudget(10s)), std::future_status::ready);
            EXPECT_EQ(answers.Count(), 0u) << "the move's callback ran after the close";
        } else {
            ASSERT_TRUE(answers.WaitFor(1));
            EXPECT_NE(answers.At(0).code, 200) << "the caller hears that the move failed";
            client.reset();
        }
        const int32_t endsIn = c.ends == InNewCategory ? tech : mine;
        EXPECT_EQ(Items(), (std::vector<std::pair<std::string, int32_t>>{{"600000", endsIn}}));
        gate->Open();
    }
}

// A move whose DELETE brings no reply within the budget, or only a gateway's error page: the server may
// have removed the entry all the same, so the second POST is sent, with a budget of its own. Where the
// entry went, the stock is filed in its new category; where it stayed, that POST answers the conflict and
// nothing changes, and the caller hears the DELETE's failure. A DELETE the service itself refused, with its
// own reply, still ends the move.
TEST_F(WritesAtClose, AMoveWhoseDeleteReplyIsLostKeepsTheStock) {
    enum class Delete { PerformedThenStalled, StalledUnperformed, PerformedThenGatewayPage, RefusedWithAReply,
                        RefusedWhileBusy };
    enum Ends { InNewCategory, InOldCategory };
    struct Case {
        const char* name;
        Delete deletion;
        Ends ends;
        int32_t code;         // of the answer
        const char* message;  // of the answer
        int posts;            // POSTs the move sent
    };
    const Case cases[] = {
        {"performed_then_stalled", Delete::PerformedThenStalled, InNewCategory, 200, "ok", 2},
        {"stalled_unperformed", Delete::StalledUnperformed, InOldCategory, -1, kHttpErrSend, 2},
        {"performed_then_a_gateway_page", Delete::PerformedThenGatewayPage, InNewCategory, 200, "ok", 2},
        {"refused_with_a_reply", Delete::RefusedWithAReply, InOldCategory, 400, "删除失败", 1},
        {"refused_by_the_busy_service", Delete::RefusedWhileBusy, InOldCategory, 400, "服务繁忙", 1},
    };
    const auto budget = TestBudget(1500ms);
    ScopedHttpLimits limits(static_cast<long>(budget.count()), GetHttpMaxBodyBytes());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [mine, tech, id] = FreshMover("1370000000" + std::to_string(&c - cases));
        server.Handle("DELETE", std::string(kItems) + "/" + std::to_string(id), [&](const RecordedRequest& r) {
            switch (c.deletion) {
                case Delete::PerformedThenStalled: return ScriptedReply(*accounts.Answer(r)).Delay(budget * 2);
                case Delete::StalledUnperformed: return ScriptedReply(200, R"({"code":0})").Delay(budget * 2);
                case Delete::PerformedThenGatewayPage:
                    accounts.Answer(r);
                    return ScriptedReply(504, "<html><body><h1>504 Gateway Time-out</h1></body></html>", "text/html");
                case Delete::RefusedWhileBusy: return ScriptedReply(503, R"({"code":503,"msg":"服务繁忙"})");
                case Delete::RefusedWithAReply: break;
            }
            return ScriptedReply(500, R"({"code":500,"msg":"删除失败"})");
        });
        server.ClearRequests();

        Inbox<ApiResponse> answers;
        const auto start = std::chrono::steady_clock::now();
        client->MoveWatchItemToCategory(user, token, "600000", tech, [&](const ApiResponse& r) { answers.Put(r); });
        ASSERT_TRUE(answers.WaitFor(1));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * budget + TestBudget(1000ms));
        EXPECT_EQ(answers.At(0).code, c.code);
        EXPECT_EQ(answers.At(0).message, c.message);
        int posts = 0;
        for (const RecordedRequest& r : server.RequestsTo(kItems)) posts += r.method == "POST";
        EXPECT_EQ(posts, c.posts) << "POSTs of the move";
        const int32_t endsIn = c.ends == InNewCategory ? tech : mine;
        EXPECT_EQ(Items(), (std::vector<std::pair<std::string, int32_t>>{{"600000", endsIn}}));
        client.reset();
    }
}
