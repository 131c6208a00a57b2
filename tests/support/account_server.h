#pragma once
// A working account and cloud watchlist service in memory, answering the requests of the account and
// watchlist API: users with passwords, SMS challenges, reset tokens and bearer tokens; categories with
// one default per user; items with ids, categories and an order. Used by the account tests on a
// loopback server and by the stand-in service.
//
//   LoopbackServer server(LoopbackServer::Tls::Trusted);
//   AccountServer accounts;
//   accounts.Install(server);
//   int32_t user = accounts.AddUser("13800138000", "pw");
//   std::string token = accounts.IssueToken(user);
//
// Replies use the service's envelope {"code": 0, "msg": ..., "data": ...}. A missing or unknown bearer
// token gets HTTP 401 {"code":401,"msg":"invalid token"} (an expired one "token expired"); an item or category that already exists gets
// HTTP 409. State is guarded by one mutex: requests may arrive on several server threads.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/loopback_server.h"

class AccountServer {
public:
    struct User {
        int32_t id = 0;
        std::string phone;
        std::string password;
        std::string nickname;
        std::string securityAnswer;
        std::string hardwareCode;
    };
    struct Category {
        int32_t id = 0;
        int32_t userId = 0;
        std::string name;
        bool isDefault = false;
    };
    struct Item {
        int32_t id = 0;
        int32_t userId = 0;
        std::string stockCode;
        std::string stockName;
        int32_t categoryId = 0;
    };

    AccountServer();

    // The reply to a request of the account or watchlist API; nothing for any other path.
    std::optional<ScriptedReply> Answer(const RecordedRequest& request);
    // Sends every request of `server` that no script of its own answers through Answer (404 for other
    // paths).
    void Install(LoopbackServer& server);

    // --- Set-up and inspection -------------------------------------------------------------------
    // A user with a default category "默认分组"; returns the user id.
    int32_t AddUser(const std::string& phone, const std::string& password, const std::string& nickname = {},
                    const std::string& securityAnswer = {});
    std::optional<User> FindUser(const std::string& phone) const;
    std::string IssueToken(int32_t userId);
    void RevokeToken(const std::string& token);
    // Every token of the user with this phone expires: its next request to the watchlist or the
    // account gets HTTP 401 {"code":401,"msg":"token expired"}, as the service answers a login that
    // ran out or was replaced. Returns how many tokens expired.
    int ExpireTokens(const std::string& phone);
    int32_t AddCategory(int32_t userId, const std::string& name, bool isDefault = false);
    int32_t DefaultCategory(int32_t userId) const;
    int32_t AddItem(int32_t userId, const std::string& code, const std::string& name, int32_t categoryId);
    std::vector<Category> Categories(int32_t userId) const;
    // The user's items in list order.
    std::vector<Item> Items(int32_t userId) const;
    // The code of the last SMS sent to the phone; empty when none.
    std::string LastSmsCode(const std::string& phone) const;
    // Every SMS then carries this code instead of a random one (for a person trying the stand-in).
    void SetFixedSmsCode(const std::string& code);

    // The `nth` (1 = the next) request of method + path from now on gets `reply` instead of its answer;
    // nothing else about it happens.
    void FailRequest(const std::string& method, const std::string& path, int nth, ScriptedReply reply);

private:
    struct Challenge {
        std::string id;
        std::string phone;
        std::string code;
        bool verified = false;
    };
    struct Injection {
        std::string method;
        std::string path;
        int remaining;
        ScriptedReply reply;
    };

    ScriptedReply Dispatch(const RecordedRequest& request);
    // Each of these runs with the mutex held.
    ScriptedReply Login(const RecordedRequest& request);
    ScriptedReply SendSms(const RecordedRequest& request);
    ScriptedReply VerifySms(const RecordedRequest& request);
    ScriptedReply Register(const RecordedRequest& request);
    ScriptedReply ForgotPassword(const RecordedRequest& request);
    ScriptedReply ResetPassword(const RecordedRequest& request);
    ScriptedReply ChangePassword(const RecordedRequest& request, User& user);
    ScriptedReply ChangeNickname(const RecordedRequest& request, User& user);
    ScriptedReply ListCategories(const User& user);
    ScriptedReply CreateCategory(const RecordedRequest& request, const User& user);
    ScriptedReply DeleteCategory(const RecordedRequest& request, const User& user, int32_t id);
    ScriptedReply ListItems(const RecordedRequest& request, const User& user);
    ScriptedReply AddItemRequest(const RecordedRequest& request, const User& user);
    ScriptedReply DeleteItem(const User& user, int32_t id);
    ScriptedReply MoveItem(const User& user, int32_t id, const std::string& how);

    User* UserByToken(const RecordedRequest& request);
    User* UserByPhone(const std::string& phone);
    int32_t AddUserLocked(const std::string& phone, const std::string& password, const std::string& nickname,
                          const std::string& securityAnswer);
    int32_t AddCategoryLocked(int32_t userId, const std::string& name, bool isDefault);
    int32_t DefaultCategoryLocked(int32_t userId) const;
    std::string IssueTokenLocked(int32_t userId);
    std::string RandomText(size_t digits, const char* alphabet);

    mutable std::mutex mutex;
    std::vector<User> users;
    std::vector<std::pair<std::string, int32_t>> tokens;      // bearer token -> user id
    std::vector<std::string> expiredTokens;
    std::vector<std::pair<std::string, int32_t>> resetTokens; // one-shot reset token -> user id
    std::vector<Challenge> challenges;
    std::vector<Category> categories;
    std::vector<Item> items;  // list order of every user
    std::vector<Injection> injections;
    std::string fixedSmsCode;
    int32_t nextUserId = 1;
    int32_t nextCategoryId = 1;
    int32_t nextItemId = 1;
    uint64_t counter = 0;
};
