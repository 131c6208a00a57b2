/*
 * An in-memory fake of the account and watchlist HTTP API for tests, held behind a LoopbackServer
 * through Install. Each request goes through Answer: paths outside the auth, users/me and
 * watchlist prefixes get no answer here. A scripted failure queued by FailRequest answers if its
 * turn has come; otherwise Dispatch routes by path and method to handlers. The handlers parse the
 * JSON body and change users, tokens, SMS challenges, reset tokens, categories and items. Every
 * reply is a {code, msg, data} envelope. One mutex guards all of this: Answer holds it for the
 * handlers and the *Locked helpers, while the public setup methods lock it themselves.
 */
#include "support/account_server.h"

#include <algorithm>
#include <random>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

constexpr const char* kAuth = "/api/v1/auth/";
constexpr const char* kCategories = "/api/v1/watchlist/categories";
constexpr const char* kItems = "/api/v1/watchlist/items";
constexpr const char* kDefaultCategoryName = "默认分组";

// The length is passed explicitly, so the whole std::string is written, including any bytes after
// an embedded zero.
void Text(Writer& w, const std::string& s) { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); }

// data is a callable that writes the value of "data". For example, Fail(404, "x") gives HTTP 404
// with {"code":404,"msg":"x","data":null}.
template <typename Data>
ScriptedReply Envelope(int status, int code, const std::string& msg, Data data) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("code");
    w.Int(code);
    w.Key("msg");
    Text(w, msg);
    w.Key("data");
    data(w);
    w.EndObject();
    return ScriptedReply(status, std::string(buffer.GetString(), buffer.GetSize()));
}

template <typename Data>
ScriptedReply Ok(const std::string& msg, Data data) {
    // Success always means HTTP 200 and code 0.
    return Envelope(200, 0, msg, data);
}

ScriptedReply Fail(int status, const std::string& msg) {
    // Failures repeat the HTTP status as the code in the body.
    return Envelope(status, status, msg, [](Writer& w) { w.Null(); });
}

ScriptedReply Unauthorized() { return Fail(401, "invalid token"); }

// The request body as a JSON object; false when it is not one.
bool ParseBody(const RecordedRequest& request, rapidjson::Document& doc) {
    doc.Parse(request.body.data(), request.body.size());
    return !doc.HasParseError() && doc.IsObject();
}

// A text member; empty when missing or not a string.
std::string Member(const rapidjson::Value& obj, const char* key) {
    auto m = obj.FindMember(key);
    if (m == obj.MemberEnd() || !m->value.IsString()) return {};
    return std::string(m->value.GetString(), m->value.GetStringLength());
}

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A positive decimal id; 0 for anything else.
int32_t ParseId(const std::string& text) {
    // Nine digits at most keeps stoi within int32_t, since 999999999 < 2^31. Leading zeros are
    // accepted, so "007" gives 7, while "0" gives 0, the same as invalid input.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(text);
}

void WriteUser(Writer& w, const AccountServer::User& user) {
    w.StartObject();
    w.Key("id");
    w.Int(user.id);
    w.Key("phone");
    Text(w, user.phone);
    w.Key("nickname");
    Text(w, user.nickname);
    w.Key("hardwareCode");
    Text(w, user.hardwareCode);
    w.EndObject();
}

// sortOrder is not stored; the caller passes the entry's position in the reply.
void WriteCategory(Writer& w, const AccountServer::Category& c, int32_t order) {
    w.StartObject();
    w.Key("id");
    w.Int(c.id);
    w.Key("name");
    Text(w, c.name);
    w.Key("is_default");
    w.Bool(c.isDefault);
    w.Key("sortOrder");
    w.Int(order);
    w.EndObject();
}

void WriteItem(Writer& w, const AccountServer::Item& item, int32_t order) {
    w.StartObject();
    w.Key("id");
    w.Int(item.id);
    w.Key("stockCode");
    Text(w, item.stockCode);
    w.Key("stockName");
    Text(w, item.stockName);
    w.Key("categoryId");
    w.Int(item.categoryId);
    w.Key("sortOrder");
    w.Int(order);
    w.EndObject();
}

}  // namespace

AccountServer::AccountServer() = default;

void AccountServer::Install(LoopbackServer& server) {
    // Whatever Answer leaves unanswered gets a 404 JSON body.
    server.HandleOthers([this](const RecordedRequest& request) {
        std::optional<ScriptedReply> reply = Answer(request);
        return reply ? *reply : ScriptedReply(404, R"({"code":404,"msg":"not found"})");
    });
}

std::optional<ScriptedReply> AccountServer::Answer(const RecordedRequest& request) {
    if (!StartsWith(request.path, kAuth) && !StartsWith(request.path, "/api/v1/users/me/") &&
        !StartsWith(request.path, "/api/v1/watchlist/"))
        return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex);
    // Every injection on this request counts it; the first whose turn it is answers.
    std::optional<ScriptedReply> injected;
    // Every injection for this method and path counts the request down, and those reaching zero
    // are removed. If two reach zero on the same request, the earlier one's reply is used and both
    // are gone. For example, FailRequest("GET", p, 2, r) lets the first GET of p through and
    // answers the second with r.
    for (auto it = injections.begin(); it != injections.end();) {
        if (it->method == request.method && it->path == request.path && --it->remaining <= 0) {
            if (!injected) injected = it->reply;
            it = injections.erase(it);
        } else {
            ++it;
        }
    }
    if (injected) return injected;
    return Dispatch(request);
}

ScriptedReply AccountServer::Dispatch(const RecordedRequest& request) {
    const std::string& path = request.path;
    const std::string& method = request.method;
    // All auth actions are POST only. The action is the path after "/api/v1/auth/".
    if (StartsWith(path, kAuth)) {
        if (method != "POST") return Fail(405, "method not allowed");
        std::string action = path.substr(std::string(kAuth).size());
        if (action == "login") return Login(request);
        if (action == "send-sms-code") return SendSms(request);
        if (action == "verify-sms-code") return VerifySms(request);
        if (action == "register") return Register(request);
        if (action == "forgot-password") return ForgotPassword(request);
        if (action == "reset-password") return ResetPassword(request);
        return Fail(404, "not found");
    }

    User* user = UserByToken(request);
    // An unknown bearer token that ExpireTokens moved aside gets "token expired". This check comes
    // before routing, so it wins over any method or path error.
    if (!user) {
        const std::string header = request.Header("Authorization");
        for (const std::string& expired : expiredTokens) {
            if (header == "Bearer " + expired) return Fail(401, "token expired");
        }
    }
    if (path == "/api/v1/users/me/password" || path == "/api/v1/users/me/nickname") {
        if (method != "PUT") return Fail(405, "method not allowed");
        if (!user) return Unauthorized();
        // The two paths differ in their last character: "password" ends in 'd', "nickname" in 'e'.
        return path.back() == 'd' ? ChangePassword(request, *user) : ChangeNickname(request, *user);
    }
    if (path == kCategories) {
        if (!user) return Unauthorized();
        if (method == "GET") return ListCategories(*user);
        if (method == "POST") return CreateCategory(request, *user);
        return Fail(405, "method not allowed");
    }
    if (StartsWith(path, std::string(kCategories) + "/")) {
        // Here the method is checked before the token, so a wrong method gets 405 even without a
        // login.
        if (method != "DELETE") return Fail(405, "method not allowed");
        if (!user) return Unauthorized();
        // An id that does not parse becomes 0, which DeleteCategory then reports as not found.
        return DeleteCategory(request, *user, ParseId(path.substr(std::string(kCategories).size() + 1)));
    }
    if (path == kItems) {
        if (!user) return Unauthorized();
        if (method == "GET") return ListItems(request, *user);
        if (method == "POST") return AddItemRequest(request, *user);
        return Fail(405, "method not allowed");
    }
    if (StartsWith(path, std::string(kItems) + "/")) {
        std::string rest = path.substr(std::string(kItems).size() + 1);
        size_t slash = rest.find('/');
        // With no slash, substr(0, npos) takes the whole rest as the id.
        int32_t id = ParseId(rest.substr(0, slash));
        if (slash == std::string::npos) {
            if (method != "DELETE") return Fail(405, "method not allowed");
            if (!user) return Unauthorized();
            return DeleteItem(*user, id);
        }
        std::string how = rest.substr(slash + 1);
        // An unknown move action gets 404 before method or token are checked.
        if (how != "move-up" && how != "move-down" && how != "move-top" && how != "move-bottom")
            return Fail(404, "not found");
        if (method != "POST") return Fail(405, "method not allowed");
        if (!user) return Unauthorized();
        return MoveItem(*user, id, how);
    }
    return Fail(404, "not found");
}

// --- Account ----------------------------------------------------------------------------------------

ScriptedReply AccountServer::Login(const RecordedRequest& request) {
    rapidjson::Document body;
    if (!ParseBody(request, body)) return Fail(400, "请求格式错误");
    // A missing phone gives an empty string, which UserByPhone turns into nullptr.
    User* user = UserByPhone(Member(body, "phone"));
    if (!user || user->password != Member(body, "password")) return Fail(400, "手机号或密码错误");
    std::string device = Member(body, "hardwareCode");
    // The stored hardware code changes only when the login supplies one.
    if (!device.empty()) user->hardwareCode = device;
    std::string token = IssueTokenLocked(user->id);
    const User& u = *user;
    return Ok("登录成功", [&](Writer& w) {
        w.StartObject();
        w.Key("token");
        Text(w, token);
        w.Key("tokenExpiresAt");
        Text(w, "2099-12-31T23:59:59+08:00");
        w.Key("user");
        WriteUser(w, u);
        w.EndObject();
    });
}

ScriptedReply AccountServer::SendSms(const RecordedRequest& request) {
    rapidjson::Document body;
    if (!ParseBody(request, body)) return Fail(400, "请求格式错误");
    std::string phone = Member(body, "phone");
    if (phone.size() != 11 || !std::all_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Fail(400, "手机号格式错误");
    Challenge challenge;
    // The counter keeps each challenge id unique, and the random hex is added to it. The code is
    // the fixed one when SetFixedSmsCode set one, else six random digits.
    challenge.id = "ch-" + std::to_string(++counter) + "-" + RandomText(8, "0123456789abcdef");
    challenge.phone = phone;
    challenge.code = fixedSmsCode.empty() ? RandomText(6, "0123456789") : fixedSmsCode;
    challenges.push_back(challenge);
    return Ok("验证码已发送", [&](Writer& w) {
        w.StartObject();
        w.Key("challengeId");
        Text(w, challenge.id);
        w.EndObject();
    });
}

ScriptedReply AccountServer::VerifySms(const RecordedRequest& request) {
    rapidjson::Document body;
    if (!ParseBody(request, body)) return Fail(400, "请求格式错误");
    std::string id = Member(body, "challengeId");
    for (Challenge& c : challenges) {
        if (c.id != id) continue;
        // A matching challenge id with the wrong phone or code fails at once and is not searched
        // further.
        if (c.phone != Member(body, "phone") || c.code != Member(body, "code")) return Fail(400, "验证码错误");
        c.verified = true;
        return Ok("验证成功", [](Writer& w) {
            w.StartObject();
            w.Key("verified");
            w.Bool(true);
            w.EndObject();
        });
    }
    return Fail(400, "验证码已失效");
}

ScriptedReply AccountServer::Register(const RecordedRequest& request) {
    rapidjson::Document body;
    if (!ParseBody(request, body)) return Fail(400, "请求格式错误");
    std::string phone = Member(body, "phone");
    // Register matches the challenge again by id, phone and code. The challenge is erased only
    // after the password and duplicate-phone checks pass, so a rejected attempt can retry with it.
    auto challenge = std::find_if(challenges.begin(), challenges.end(), [&](const Challenge& c) {
        return c.id == Member(body, "challengeId") && c.phone == phone && c.code == Member(body, "code");
    });
    if (challenge == challenges.end()) return Fail(400, "验证码错误");
    if (Member(body, "password").empty()) return Fail(400, "密码不能为空");
    if (UserByPhone(phone)) return Fail(409, "手机号已注册");
    challenges.erase(challenge);
    int32_t id = AddUserLocked(phone, Member(body, "password"), Member(body, "nickname"),
                               Member(body, "securityAnswer"));
    // AddUserLocked returns only the id, so the new user is looked up by phone to set its hardware
    // code and write the reply.
    User* user = UserByPhone(phone);
    user->hardwareCode = Member(body, "hardwareCode");
    (void)id;
    return Ok("注册成功", [&](Writer& w) {
        w.StartObject();
        w.Key("user");
        WriteUser(w, *user);
        w.EndObject();
    });
}

ScriptedReply AccountServer::ForgotPassword(const RecordedRequest& request) {
    rapidjson::Document body;
    if (!ParseBody(request, body)) return Fail(400, "请求格式错误");
    User* user = UserByPhone(Member(body, "phone"));
    if (!user) return Fail(404, "用户不存在");
    // A user with no stored answer can never pass this check, even with an empty answer.
    if (user->securityAnswer.empty() || user->securityAnswer != Member(body, "securityAnswer"))
        return Fail(400, "密保答案错误");
    std::string token = "rst-" + RandomText(16, "0123456789abcdef");
    resetTokens.emplace_back(token, user->id);
    return Ok("ok", [&](Writer& w) {
        w.StartObject();
        w.Key("resetToken");
        Text(w, token);
        w.EndObject();
    });
}

ScriptedReply AccountServer::ResetPassword(const RecordedRequest& request) {
    rapidjson::Document body;
    if (!ParseBody(request, body)) return Fail(400, "请求格式错误");
    std::string token = Member(body, "resetToken");
    // A reset token can be used once. It is erased only after the new password is found non-empty,
    // so an empty password leaves the token usable.
    auto it = std::find_if(resetTokens.begin(), resetTokens.end(), [&](const auto& t) { return t.first == token; });
    if (it == resetTokens.end()) return Fail(400, "重置令牌无效");
    std::string password = Member(body, "newPassword");
    if (password.empty()) return Fail(400, "新密码不能为空");
    int32_t userId = it->second;
    resetTokens.erase(it);
    for (User& u : users)
        if (u.id == userId) u.password = password;
    return Ok("密码已重置", [](Writer& w) { w.Null(); });
}

ScriptedReply AccountServer::ChangePassword(const RecordedRequest& request, User& user) {
    rapidjson::Document body;
    if (!ParseBody(request, body)) return Fail(400, "请求格式错误");
    // The old password must match exactly before any change is made.
    if (Member(body, "oldPassword") != user.password) return Fail(400, "旧密码错误");
    std::string password = Member(body, "newPassword");
    if (password.empty()) return Fail(400, "新密码不能为空");
    user.password = password;
    return Ok("密码已修改", [](Writer& w) { w.Null(); });
}

ScriptedReply AccountServer::ChangeNickname(const RecordedRequest& request, User& user) {
    rapidjson::Document body;
    if (!ParseBody(request, body)) return Fail(400, "请求格式错误");
    std::string nickname = Member(body, "nickname");
    if (nickname.empty()) return Fail(400, "昵称不能为空");
    user.nickname = nickname;
    return Ok("昵称已修改", [&](Writer& w) {
        w.StartObject();
        w.Key("user");
        WriteUser(w, user);
        w.EndObject();
    });
}

// --- Watchlist --------------------------------------------------------------------------------------

ScriptedReply AccountServer::ListCategories(const User& user) {
    // Positions count only this user's categories, in the order they were stored.
    return Ok("ok", [&](Writer& w) {
        w.StartArray();
        int32_t order = 0;
        for (const Category& c : categories)
            if (c.userId == user.id) WriteCategory(w, c, order++);
        w.EndArray();
    });
}

ScriptedReply AccountServer::CreateCategory(const RecordedRequest& request, const User& user) {
    rapidjson::Document body;
    if (!ParseBody(request, body)) return Fail(400, "请求格式错误");
    std::string name = Member(body, "name");
    if (name.empty()) return Fail(400, "分类名称不能为空");
    // Names are unique per user; a duplicate gets 409.
    for (const Category& c : categories)
        if (c.userId == user.id && c.name == name) return Fail(409, "分类已存在");
    int32_t id = AddCategoryLocked(user.id, name, false);
    const Category& created = categories.back();
    (void)id;
    // The reply's sortOrder is the new category's index among the categories of all users.
    return Ok("ok", [&](Writer& w) { WriteCategory(w, created, static_cast<int32_t>(categories.size()) - 1); });
}

ScriptedReply AccountServer::DeleteCategory(const RecordedRequest& request, const User& user, int32_t id) {
    auto it = std::find_if(categories.begin(), categories.end(),
                           [&](const Category& c) { return c.id == id && c.userId == user.id; });
    if (it == categories.end()) return Fail(404, "分类不存在");
    if (it->isDefault) return Fail(400, "默认分类不能删除");
    // The default category is looked up before the erase. With migrateToDefault=1 the items move
    // there; otherwise the category's items are deleted with it.
    const bool migrate = request.Param("migrateToDefault") == "1";
    const int32_t home = DefaultCategoryLocked(user.id);
    categories.erase(it);
    if (migrate) {
        for (Item& item : items)
            if (item.userId == user.id && item.categoryId == id) item.categoryId = home;
    } else {
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const Item& item) { return item.userId == user.id && item.categoryId == id; }),
                    items.end());
    }
    return Ok("ok", [](Writer& w) { w.Null(); });
}

ScriptedReply AccountServer::ListItems(const RecordedRequest& request, const User& user) {
    // An empty filter lists all of the user's items. A filter that does not parse becomes 0 and
    // matches only items whose categoryId is 0.
    const std::string filter = request.Param("categoryId");
    const int32_t categoryId = ParseId(filter);
    return Ok("ok", [&](Writer& w) {
        w.StartArray();
        int32_t order = 0;
        for (const Item& item : items) {
            if (item.userId != user.id) continue;
            if (!filter.empty() && item.categoryId != categoryId) continue;
            WriteItem(w, item, order++);
        }
        w.EndArray();
    });
}

ScriptedReply AccountServer::AddItemRequest(const RecordedRequest& request, const User& user) {
    rapidjson::Document body;
    if (!ParseBody(request, body)) return Fail(400, "请求格式错误");
    std::string code = Member(body, "stockCode");
    if (code.empty()) return Fail(400, "股票代码不能为空");
    auto category = body.FindMember("categoryId");
    // categoryId must be a JSON integer belonging to this user.
    if (category == body.MemberEnd() || !category->value.IsInt()) return Fail(400, "分类无效");
    int32_t categoryId = category->value.GetInt();
    if (std::none_of(categories.begin(), categories.end(),
                     [&](const Category& c) { return c.id == categoryId && c.userId == user.id; }))
        return Fail(404, "分类不存在");
    // A stock code may appear only once per user, across all categories.
    for (const Item& item : items)
        if (item.userId == user.id && item.stockCode == code) return Fail(409, "自选股已存在");
    items.push_back({nextItemId++, user.id, code, Member(body, "stockName"), categoryId});
    const Item& added = items.back();
    // The added item is reported with sortOrder 0 whatever its place in the list.
    return Ok("ok", [&](Writer& w) { WriteItem(w, added, 0); });
}

ScriptedReply AccountServer::DeleteItem(const User& user, int32_t id) {
    auto it = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.id == id && i.userId == user.id; });
    if (it == items.end()) return Fail(404, "自选项不存在");
    items.erase(it);
    return Ok("ok", [](Writer& w) { w.Null(); });
}

ScriptedReply AccountServer::MoveItem(const User& user, int32_t id, const std::string& how) {
    auto it = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.id == id && i.userId == user.id; });
    if (it == items.end()) return Fail(404, "自选项不存在");
    // The order is kept per category: moves pass over the items of other users and categories.
    const int32_t categoryId = it->categoryId;
    // peers holds the indices of the user's items in the same category, in stored order. The item
    // is moved within that sequence and written back into the same slots. For example, with peers
    // at indices 1, 3 and 4 holding A, B and C, moving C up gives at = 2 and to = 1, and slots 1,
    // 3 and 4 become A, C and B.
    std::vector<size_t> peers;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].userId == user.id && items[i].categoryId == categoryId) peers.push_back(i);
    const size_t self = static_cast<size_t>(it - items.begin());
    const size_t at = static_cast<size_t>(std::find(peers.begin(), peers.end(), self) - peers.begin());
    std::vector<Item> order;
    for (size_t i : peers) order.push_back(items[i]);
    Item moving = order[at];
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(at));
    size_t to = at;
    if (how == "move-up") to = at == 0 ? 0 : at - 1;
    // After the erase order.size() equals the count minus one, so moving the last item down leaves
    // it last.
    if (how == "move-down") to = std::min(at + 1, order.size());
    if (how == "move-top") to = 0;
    if (how == "move-bottom") to = order.size();
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), moving);
    for (size_t k = 0; k < peers.size(); ++k) items[peers[k]] = order[k];
    return Ok("ok", [](Writer& w) { w.Null(); });
}

// --- State ------------------------------------------------------------------------------------------

AccountServer::User* AccountServer::UserByToken(const RecordedRequest& request) {
    const std::string header = request.Header("Authorization");
    const std::string prefix = "Bearer ";
    if (!StartsWith(header, prefix)) return nullptr;
    const std::string token = header.substr(prefix.size());
    // tokens pairs each token with a user id. A token whose user is not found gives nullptr.
    for (const auto& [t, userId] : tokens) {
        if (t != token) continue;
        for (User& u : users)
            if (u.id == userId) return &u;
    }
    return nullptr;
}

AccountServer::User* AccountServer::UserByPhone(const std::string& phone) {
    if (phone.empty()) return nullptr;
    for (User& u : users)
        if (u.phone == phone) return &u;
    return nullptr;
}

std::string AccountServer::RandomText(size_t digits, const char* alphabet) {
    // One generator per thread, seeded once from random_device.
    static thread_local std::mt19937_64 rng(std::random_device{}());
    const std::string chars(alphabet);
    std::uniform_int_distribution<size_t> pick(0, chars.size() - 1);
    std::string text;
    for (size_t i = 0; i < digits; ++i) text += chars[pick(rng)];
    return text;
}

int32_t AccountServer::AddUserLocked(const std::string& phone, const std::string& password,
                                     const std::string& nickname, const std::string& securityAnswer) {
    User user;
    user.id = nextUserId++;
    user.phone = phone;
    user.password = password;
    user.nickname = nickname;
    user.securityAnswer = securityAnswer;
    users.push_back(user);
    // Every user created here starts with a default category named kDefaultCategoryName.
    AddCategoryLocked(user.id, kDefaultCategoryName, true);
    return user.id;
}

int32_t AccountServer::AddCategoryLocked(int32_t userId, const std::string& name, bool isDefault) {
    categories.push_back({nextCategoryId++, userId, name, isDefault});
    return categories.back().id;
}

int32_t AccountServer::DefaultCategoryLocked(int32_t userId) const {
    for (const Category& c : categories)
        if (c.userId == userId && c.isDefault) return c.id;
    // 0 means the user has no default category.
    return 0;
}

std::string AccountServer::IssueTokenLocked(int32_t userId) {
    // The user id and the running counter make each token distinct even before the random part.
    std::string token = "tok-" + std::to_string(userId) + "-" + std::to_string(++counter) + "-" +
                        RandomText(16, "0123456789abcdef");
    tokens.emplace_back(token, userId);
    return token;
}

int32_t AccountServer::AddUser(const std::string& phone, const std::string& password, const std::string& nickname,
                               const std::string& securityAnswer) {
    // The public methods take the lock and call the *Locked version, which must only run with the
    // lock held.
    std::lock_guard<std::mutex> lock(mutex);
    return AddUserLocked(phone, password, nickname, securityAnswer);
}

std::optional<AccountServer::User> AccountServer::FindUser(const std::string& phone) const {
    std::lock_guard<std::mutex> lock(mutex);
    for (const User& u : users)
        if (u.phone == phone) return u;
    return std::nullopt;
}

std::string AccountServer::IssueToken(int32_t userId) {
    std::lock_guard<std::mutex> lock(mutex);
    return IssueTokenLocked(userId);
}

void AccountServer::RevokeToken(const std::string& token) {
    std::lock_guard<std::mutex> lock(mutex);
    tokens.erase(std::remove_if(tokens.begin(), tokens.end(), [&](const auto& t) { return t.first == token; }),
                 tokens.end());
}

// The user's tokens stop working, and Dispatch then answers them with "token expired" instead of
// "invalid token". Returns how many were moved; 0 for an unknown phone.
int AccountServer::ExpireTokens(const std::string& phone) {
    std::lock_guard<std::mutex> lock(mutex);
    const User* user = UserByPhone(phone);
    if (!user) return 0;
    int count = 0;
    for (auto it = tokens.begin(); it != tokens.end();) {
        if (it->second == user->id) {
            expiredTokens.push_back(it->first);
            it = tokens.erase(it);
            ++count;
        } else {
            ++it;
        }
    }
    return count;
}

int32_t AccountServer::AddCategory(int32_t userId, const std::string& name, bool isDefault) {
    std::lock_guard<std::mutex> lock(mutex);
    return AddCategoryLocked(userId, name, isDefault);
}

int32_t AccountServer::DefaultCategory(int32_t userId) const {
    std::lock_guard<std::mutex> lock(mutex);
    return DefaultCategoryLocked(userId);
}

int32_t AccountServer::AddItem(int32_t userId, const std::string& code, const std::string& name, int32_t categoryId) {
    std::lock_guard<std::mutex> lock(mutex);
    items.push_back({nextItemId++, userId, code, name, categoryId});
    return items.back().id;
}

std::vector<AccountServer::Category> AccountServer::Categories(int32_t userId) const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Category> out;
    for (const Category& c : categories)
        if (c.userId == userId) out.push_back(c);
    return out;
}

std::vector<AccountServer::Item> AccountServer::Items(int32_t userId) const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Item> out;
    for (const Item& i : items)
        if (i.userId == userId) out.push_back(i);
    return out;
}

std::string AccountServer::LastSmsCode(const std::string& phone) const {
    std::lock_guard<std::mutex> lock(mutex);
    // The scan runs from the newest challenge, so the code sent last to this phone is returned.
    // Empty when none was sent.
    for (auto it = challenges.rbegin(); it != challenges.rend(); ++it)
        if (it->phone == phone) return it->code;
    return {};
}

void AccountServer::SetFixedSmsCode(const std::string& code) {
    std::lock_guard<std::mutex> lock(mutex);
    fixedSmsCode = code;
}

void AccountServer::FailRequest(const std::string& method, const std::string& path, int nth, ScriptedReply reply) {
    std::lock_guard<std::mutex> lock(mutex);
    // nth counts the matching requests from now on; Answer consumes the injection when it fires.
    injections.push_back({method, path, nth, std::move(reply)});
}
