// The finance news and macro observation feeds of the legacy plain-HTTP server, each with a second
// server behind it. Every call ends in exactly one delivery.
#include <utility>

#include "api/news/news_json.h"
#include "api/news/news_parsers.h"
#include "core/api_client.h"
#include "core/endpoints.h"

using news_json::FirstStringMember;
using news_json::StringMember;

namespace {

// Each key list is passed to FirstStringMember as the alternatives for a single NewsItem field.
constexpr const char* kTimeKeys[] = {"publish_date", "publish_time", "time", "date", "create_time"};
constexpr const char* kSourceKeys[] = {"source_tag", "source", "news_source"};
constexpr const char* kSummaryKeys[] = {"abstract", "summary"};
constexpr const char* kContentKeys[] = {"content", "body"};

// Shared by both parsers; `checkMacroCode` adds the macro feed's own envelope test.
bool ReadArticles(const ApiResponse& reply, std::vector<NewsItem>& items, std::string& error, bool checkMacroCode) {
    // With no parsed JSON, the transport message is used, or "Empty response" when that message is
    // blank.
    if (!reply.json) {
        error = reply.message.empty() ? "Empty response" : reply.message;
        return false;
    }
    const rapidjson::Value& root = *reply.json;
    if (!root.IsObject()) {
        error = kInvalidResponse;
        return false;
    }
    if (checkMacroCode) {
        const rapidjson::Value* code = news_json::Member(root, "code");
        // Only an integer code other than 200 and 20 fails; an absent or non-integer code passes.
        // Example: code 500 gives "Macro fetch failed".
        if (code && code->IsInt() && code->GetInt() != 200 && code->GetInt() != 20) {
            error = "Macro fetch failed";
            return false;
        }
    }
    const rapidjson::Value* data = news_json::ArrayMember(root, "data");
    if (!data) {
        error = "Empty data";
        return false;
    }
    // items is cleared only after the envelope checks pass, so on the earlier failures the
    // caller's vector keeps its previous contents.
    items.clear();
    items.reserve(data->Size());
    for (const rapidjson::Value& obj : data->GetArray()) {
        if (!obj.IsObject()) continue;
        NewsItem item;
        StringMember(obj, "article_id", item.id);
        StringMember(obj, "title", item.title);
        StringMember(obj, "url", item.url);
        FirstStringMember(obj, kTimeKeys, item.time);
        FirstStringMember(obj, kSourceKeys, item.source);
        StringMember(obj, "author", item.author);
        StringMember(obj, "editor", item.editor);
        FirstStringMember(obj, kSummaryKeys, item.summary);
        FirstStringMember(obj, kContentKeys, item.content);
        StringMember(obj, "scrape_time", item.scrape_time);
        // Entries without a title are dropped, so data made up only of untitled entries ends as
        // "Empty data".
        if (!item.title.empty()) items.push_back(std::move(item));
    }
    if (items.empty()) {
        error = "Empty data";
        return false;
    }
    return true;
}

using ArticleParser = bool (*)(const ApiResponse&, std::vector<NewsItem>&, std::string&);

// Delivers the result of the last request of a chain: the articles, or the parser's error.
void DeliverArticles(const ApiResponse& reply, ArticleParser parse, const ApiClient::NewsItemsCallback& callback) {
    std::vector<NewsItem> items;
    std::string error;
    // The reply is parsed even when there is no callback; a null callback means nothing is
    // delivered.
    bool ok = parse(reply, items, error);
    if (!callback) return;
    if (ok)
        callback(items, std::string());
    else
        callback(std::vector<NewsItem>(), error);
}

}  // namespace

bool ParseArticleList(const ApiResponse& reply, std::vector<NewsItem>& items, std::string& error) {
    return ReadArticles(reply, items, error, false);
}

bool ParseMacroArticles(const ApiResponse& reply, std::vector<NewsItem>& items, std::string& error) {
    return ReadArticles(reply, items, error, true);
}

void ApiClient::FetchLegacyNews(int32_t limit, NewsItemsCallback callback) {
    // A limit of zero or less sends no query string. The same query goes to both the first and the
    // second server.
    std::string query = limit > 0 ? "?limit=" + std::to_string(limit) : std::string();
    std::string fallbackUrl = ServiceUrl(service::kApi, "/data/api/nbd/latest" + query);
    FetchJson(ServiceUrl(service::kLegacy, "/api/get_ful_data.php" + query),
              [this, callback = std::move(callback), fallbackUrl](const ApiResponse& reply) {
                  std::vector<NewsItem> items;
                  std::string error;
                  // On success the first server's items are delivered and no second request is
                  // made.
                  if (ParseArticleList(reply, items, error)) {
                      if (callback) callback(items, std::string());
                      return;
                  }
                  // The second server has a budget of its own: the first may have spent the call's.
                  SeparateCallBudget ownBudget;
                  // Only the second server's outcome reaches the callback; the first server's
                  // error text is discarded.
                  FetchJson(fallbackUrl, [callback](const ApiResponse& second) {
                      DeliverArticles(second, ParseArticleList, callback);
                  });
              });
}

void ApiClient::FetchMacroData(NewsItemsCallback callback) {
    FetchJson(ServiceUrl(service::kLegacy, "/api/macro.php"),
              [this, callback = std::move(callback)](const ApiResponse& reply) {
                  std::vector<NewsItem> items;
                  std::string error;
                  if (ParseMacroArticles(reply, items, error)) {
                      if (callback) callback(items, std::string());
                      return;
                  }
                  SeparateCallBudget ownBudget;  // as the finance feed's second server
                  // The fallback asks kApi443 for the same path and applies the same macro code
                  // check through ParseMacroArticles.
                  FetchJson(ServiceUrl(service::kApi443, "/api/macro.php"), [callback](const ApiResponse& second) {
                      DeliverArticles(second, ParseMacroArticles, callback);
                  });
              });
}
