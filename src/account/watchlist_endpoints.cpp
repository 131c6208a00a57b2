// Cloud watchlist requests: categories and items.
#include <optional>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "account/account_json.h"
#include "account/watch_items.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "platform/http.h"

namespace {

constexpr const char* kItemNotFound = "未找到自选项";
constexpr const char* kItemsPath = "/api/v1/watchlist/items";
constexpr int32_t kFallbackCategoryId = 1;

std::string WatchUrl(const std::string& path) { return ServiceUrl(service::kApi, path); }

ApiResponse MadeUpReply(int32_t code, const char* message) {
    ApiResponse reply;
    reply.code = code;
    reply.message = message;
    return reply;
}

std::string ItemBody(const std::string& code, const std::string& name, int32_t categoryId) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("stockCode");
    writer.String(code.data(), static_cast<rapidjson::SizeType>(code.size()));
    writer.Key("stockName");
    writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    writer.Key("categoryId");
    writer.Int(categoryId);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string ItemUrl(int32_t id, const char* suffix = "") {
    return WatchUrl(std::string(kItemsPath) + "/" + std::to_string(id) + suffix);
}

// The item lookup of the remove and the moves. Either the item was found, or `failure` is the answer
// the caller gets: the list reply itself when it is not a readable list (no JSON object, or an error
// code such as an expired login, which must reach the caller as what it is), else (400, "未找到自选项").
struct Lookup {
    WatchItemRef item;
    ApiResponse failure;
};

Lookup LookUpItem(const std::string& token, const std::string& code, WatchMatchRule rule) {
    Lookup lookup;
    ApiResponse list = NormalisedExchange("GET", WatchUrl(kItemsPath), nullptr, BearerAuthHeader(token));
    if (!list.json || !list.json->IsObject() || list.code != 200) {
        lookup.failure = std::move(list);
        return lookup;
    }
    auto data = list.json->FindMember("data");
    if (data != list.json->MemberEnd() && data->value.IsArray())
        lookup.item = FindWatchItem(data->value, code, rule, true);
    if (!lookup.item.found) lookup.failure = MadeUpReply(400, kItemNotFound);
    return lookup;
}

// The answer of an item task that failed itself; the server status is left alone.
void AnswerClientException(const ApiClient::JsonCallback& callback) {
    DeliverOnce(callback, ClientExceptionResponse());
}

// The task of the remove and the moves: looks the item up, answers the lookup's failure when it is not
// there, else hands the item and the one-time answer to `step`.
template <class Step>
void RunOnWatchItem(const std::string& token, const std::string& code, WatchMatchRule rule,
                    const ApiClient::JsonCallback& callback, Step step) {
    RunGuardedTask(
        callback,
        [&](const auto& answer) {
            Lookup lookup = LookUpItem(token, code, rule);
            if (!lookup.item.found) {
                answer(lookup.failure);
                return;
            }
            step(lookup.item, answer);
        },
        AnswerClientException);
}

}  // namespace

// --- Categories -------------------------------------------------------------------------------------

void ApiClient::FetchWatchCategories(int32_t /*userId*/, const std::string& token, JsonCallback callback) {
    PostAuthorizedGet(WatchUrl("/api/v1/watchlist/categories"), BearerAuthHeader(token), std::move(callback));
}

void ApiClient::CreateWatchCategory(int32_t /*userId*/, const std::string& token, const std::string& name,
                                    int32_t /*reserved*/, JsonCallback callback) {
    PostAuthorizedPost(WatchUrl("/api/v1/watchlist/categories"), JsonTextObject({{"name", name}}),
                       JsonAuthHeaders(token), std::move(callback));
}

void ApiClient::DeleteWatchCategory(int32_t /*userId*/, const std::string& token, int32_t categoryId,
                                    JsonCallback callback) {
    PostAuthorizedDelete(
        WatchUrl("/api/v1/watchlist/categories/" + std::to_string(categoryId) + "?migrateToDefault=1"),
        BearerAuthHeader(token), std::move(callback));
}

int32_t ApiClient::RequestDefaultCategoryId(const std::string& token) {
    ApiResponse list =
        NormalisedExchange("GET", WatchUrl("/api/v1/watchlist/categories"), nullptr, BearerAuthHeader(token));
    if (list.code != 200 || !list.json || !list.json->IsObject()) return 0;
    return FindDefaultCategoryId(*list.json);
}

// --- Items --------------------------------------------------------------------------------------------

void ApiClient::FetchWatchItems(int32_t /*userId*/, const std::string& token, int32_t categoryId,
                                JsonCallback callback) {
    std::string path = kItemsPath;
    if (categoryId > 0) path += "?categoryId=" + std::to_string(categoryId);
    PostAuthorizedGet(WatchUrl(path), BearerAuthHeader(token), std::move(callback));
}

void ApiClient::AddWatchItem(int32_t /*userId*/, const std::string& token, const std::string& code,
                             const std::string& name, JsonCallback callback) {
    PostTask([this, token, code, name, callback = std::move(callback)] {
        RequestAddWatchItem(token, code, name, callback);
    }, CallKind::Write);
}

void ApiClient::RequestAddWatchItem(const std::string& token, const std::string& code, const std::string& name,
                                    const JsonCallback& callback) {
    std::string url, body, headers;
    try {
        int32_t categoryId = RequestDefaultCategoryId(token);
        if (categoryId <= 0) categoryId = kFallbackCategoryId;
        url = WatchUrl(kItemsPath);
        body = ItemBody(code, name, categoryId);
        headers = JsonAuthHeaders(token);
    } catch (...) {
        DeliverOnce(callback, ReportClientException());
        return;
    }
    RunAuthorized("POST", url, &body, headers, callback);
}

void ApiClient::RemoveWatchItem(int32_t /*userId*/, const std::string& token, const std::string& code,
                                JsonCallback callback) {
    PostTask([this, token, code, callback = std::move(callback)] { RequestRemoveWatchItem(token, code, callback); },
             CallKind::Write);
}

void ApiClient::RequestRemoveWatchItem(const std::string& token, const std::string& code,
                                       const JsonCallback& callback) {
    RunOnWatchItem(token, code, WatchMatchRule::Remove, callback, [&](const WatchItemRef& item, const auto& answer) {
        answer(NormalisedExchange("DELETE", ItemUrl(item.id), nullptr, BearerAuthHeader(token)));
    });
}

void ApiClient::FetchWatchItemExists(int32_t /*userId*/, const std::string& token, const std::string& code,
                                     WatchExistsCallback callback) {
    PostTask([this, token, code, callback = std::move(callback)] { RequestWatchItemExists(token, code, callback); });
}

void ApiClient::RequestWatchItemExists(const std::string& token, const std::string& code,
                                       const WatchExistsCallback& callback) {
    RunGuardedTask(
        callback,
        [&](const auto& answer) {
            ApiResponse list = NormalisedExchange("GET", WatchUrl(kItemsPath), nullptr, BearerAuthHeader(token));
            if (list.code != 200 || !list.json || !list.json->IsObject()) {
                answer(false, list.message.empty() ? std::string("获取自选失败") : list.message);
                return;
            }
            for (const char* key : {"data", "list", "items", "watch"}) {
                auto m = list.json->FindMember(key);
                if (m == list.json->MemberEnd() || !m->value.IsArray()) continue;
                answer(FindWatchItem(m->value, code, WatchMatchRule::Remove, false).found, std::string());
                return;
            }
            answer(false, std::string());
        },
        [](const WatchExistsCallback& failed) { DeliverOnce(failed, false, std::string(kClientException)); });
}

void ApiClient::MoveWatchItemUp(int32_t /*userId*/, const std::string& token, const std::string& code,
                                JsonCallback callback) {
    PostTask([this, token, code, callback = std::move(callback)] { RequestMoveWatchItemUp(token, code, callback); },
             CallKind::Write);
}

void ApiClient::MoveWatchItemDown(int32_t /*userId*/, const std::string& token, const std::string& code,
                                  JsonCallback callback) {
    PostTask([this, token, code, callback = std::move(callback)] { RequestMoveWatchItemDown(token, code, callback); },
             CallKind::Write);
}

void ApiClient::MoveWatchItemToTop(int32_t /*userId*/, const std::string& token, const std::string& code,
                                   JsonCallback callback) {
    PostTask([this, token, code, callback = std::move(callback)] { RequestMoveWatchItemToTop(token, code, callback); },
             CallKind::Write);
}

void ApiClient::MoveWatchItemToBottom(int32_t /*userId*/, const std::string& token, const std::string& code,
                                      JsonCallback callback) {
    PostTask(
        [this, token, code, callback = std::move(callback)] { RequestMoveWatchItemToBottom(token, code, callback); },
        CallKind::Write);
}

void ApiClient::RequestMoveWatchItemUp(const std::string& token, const std::string& code,
                                       const JsonCallback& callback) {
    RequestMoveWatchItem(token, code, "/move-up", callback);
}

void ApiClient::RequestMoveWatchItemDown(const std::string& token, const std::string& code,
                                         const JsonCallback& callback) {
    RequestMoveWatchItem(token, code, "/move-down", callback);
}

void ApiClient::RequestMoveWatchItemToTop(const std::string& token, const std::string& code,
                                          const JsonCallback& callback) {
    RequestMoveWatchItem(token, code, "/move-top", callback);
}

void ApiClient::RequestMoveWatchItemToBottom(const std::string& token, const std::string& code,
                                             const JsonCallback& callback) {
    RequestMoveWatchItem(token, code, "/move-bottom", callback);
}

void ApiClient::RequestMoveWatchItem(const std::string& token, const std::string& code, const char* pathSuffix,
                                     const JsonCallback& callback) {
    RunOnWatchItem(token, code, WatchMatchRule::Move, callback, [&](const WatchItemRef& item, const auto& answer) {
        const std::string empty;
        answer(NormalisedExchange("POST", ItemUrl(item.id, pathSuffix), &empty, BearerAuthHeader(token)));
    });
}

void ApiClient::MoveWatchItemToCategory(int32_t /*userId*/, const std::string& token, const std::string& code,
                                        int32_t categoryId, JsonCallback callback) {
    PostTask([this, token, code, categoryId, callback = std::move(callback)] {
        RequestMoveWatchItemToCategory(token, code, categoryId, callback);
    }, CallKind::Write);
}

void ApiClient::MoveWatchItemToDefaultCategory(int32_t userId, const std::string& token, const std::string& code,
                                               JsonCallback callback) {
    MoveWatchItemToCategory(userId, token, code, 0, std::move(callback));
}

void ApiClient::RequestMoveWatchItemToCategory(const std::string& token, const std::string& code,
                                               int32_t categoryId, const JsonCallback& callback) {
    RunOnWatchItem(token, code, WatchMatchRule::Move, callback, [&](const WatchItemRef& item, const auto& answer) {
        const std::string& stockCode = item.stockCode.empty() ? code : item.stockCode;
        int32_t target = categoryId;
        if (target <= 0) {
            target = RequestDefaultCategoryId(token);
            if (target <= 0) target = kFallbackCategoryId;
        }
        const std::string body = ItemBody(stockCode, item.stockName, target);
        const std::string jsonHeaders = JsonAuthHeaders(token);
        HttpResult result;
        ApiResponse filed = NormalisedExchange("POST", WatchUrl(kItemsPath), &body, jsonHeaders, &result);
        if (filed.code == 200 || !IsWatchItemConflict(result.status, filed)) {
            answer(filed);
            return;
        }
        HttpResult deletion;
        ApiResponse removed =
            NormalisedExchange("DELETE", ItemUrl(item.id), nullptr, BearerAuthHeader(token), &deletion);
        // A DELETE refused with a reply left the item where it was. One whose reply never came (a time-out,
        // a dropped connection), or that a gateway answered in the service's place (a 5xx page that is no
        // JSON object), may have removed it all the same: the second POST files the stock in its new
        // category then, and answers the conflict when the item is still there. It has a budget of its
        // own, for the DELETE may have spent the move's.
        const bool answeredByGateway = deletion.status >= 500 && deletion.status <= 599 &&
                                       !(removed.json && removed.json->IsObject());
        const bool deleteReplyLost = !deletion.error.empty() || deletion.status == 0 || answeredByGateway;
        if (removed.code != 200 && !deleteReplyLost) {
            answer(removed);
            return;
        }
        std::optional<SeparateCallBudget> afterLostReply;
        if (removed.code != 200) afterLostReply.emplace(SeparateCallBudget::OnClose::RunOn);
        HttpResult refiling;
        ApiResponse refiled = NormalisedExchange("POST", WatchUrl(kItemsPath), &body, jsonHeaders, &refiling);
        if (removed.code != 200 && (refiled.code == 200 || IsWatchItemConflict(refiling.status, refiled))) {
            // Filed in its new category, or still in its old one: either way nothing was lost, and the
            // caller hears what the DELETE gave when the move did not happen.
            answer(refiled.code == 200 ? refiled : removed);
            return;
        }
        if (refiled.code != 200) {
            // The old entry is gone and the new one was refused: file the stock back where it was, so a
            // failed move never drops it from the watchlist. The caller still hears that the move failed.
            // The move's budget may be what refused it, and the client may be closing: the restore has a
            // budget of its own and is sent whatever happens to the client.
            SeparateCallBudget restoreBudget(SeparateCallBudget::OnClose::RunOn);
            int32_t home = item.categoryId;
            if (home <= 0) {
                home = RequestDefaultCategoryId(token);
                if (home <= 0) home = kFallbackCategoryId;
            }
            try {
                const std::string restoreBody = ItemBody(stockCode, item.stockName, home);
                NormalisedExchange("POST", WatchUrl(kItemsPath), &restoreBody, jsonHeaders);
            } catch (...) {
                // The failed move is still what the caller hears.
            }
        }
        answer(refiled);
    });
}
