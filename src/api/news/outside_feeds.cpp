// Outside-source news feeds relayed by the service, and the institutional stock rating reviews.
#include <utility>

#include "api/news/news_json.h"
#include "api/news/news_parsers.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "core/json_readers.h"
#include "core/url_util.h"

namespace {

// This is the error text used when the reply has no usable data member or items, or when no record
// survives the filtering.
constexpr const char* kNoData = "无数据";

// Steps common to both readers: the reply code, then a JSON object root. An error code sent as text
// fails as the integer would where no records came.
const rapidjson::Value* RootObject(const ApiResponse& reply, std::string& error) {
    // The reply fails when its code is neither 0 nor 200, or when EnvelopeFailureWithoutData
    // reports an error. The reply's own message is preferred over the generic text.
    if ((reply.code != 0 && reply.code != 200) || !EnvelopeFailureWithoutData(reply).empty()) {
        error = reply.message.empty() ? "获取失败" : reply.message;
        return nullptr;
    }
    if (!reply.json || !reply.json->IsObject()) {
        error = "返回格式异常";
        return nullptr;
    }
    return reply.json.get();
}

// Builds one "label,value" line for each non-empty field, in the fixed order of the table. The
// free "content" text comes last, without a trailing newline. For example, a stock_name of "X" and
// a close_price of "10.5" give "名称,X\n收盘价,10.5\n".
std::string ReviewText(const rapidjson::Value& review) {
    static constexpr std::pair<const char*, const char*> kLines[] = {
        {"名称,", "stock_name"},  {"代码,", "stock_code"},       {"日期,", "trade_date"},
        {"收盘价,", "close_price"}, {"涨跌额,", "change_amount"}, {"涨跌幅,", "change_percent"},
        {"开盘价,", "open_price"},  {"昨收价,", "prev_close"},    {"最高价,", "high_price"},
        {"最低价,", "low_price"},   {"评级摘要,", "analysis"},
    };
    std::string text;
    for (const auto& [label, key] : kLines) {
        std::string value = GetMemberText(review, key);
        if (!value.empty()) text += label + value + "\n";
    }
    std::string content = GetMemberText(review, "content");
    if (!content.empty()) text += "详细内容," + content;
    return text;
}

}  // namespace

// The path is root object, then "data", then an optional inner "data", then the "items" array. The
// reply's "source_name" takes priority over the requested source as the name stamped on every
// record.
InfoList<NewsItem> ParseSinaDataBySource(const ApiResponse& reply, const std::string& source, int32_t limit) {
    InfoList<NewsItem> result;
    const rapidjson::Value* root = RootObject(reply, result.error);
    if (!root) return result;
    const rapidjson::Value* data = news_json::ObjectMember(*root, "data");
    if (!data) {
        result.error = kNoData;
        return result;
    }
    // Unwraps one extra level of nesting when the server sends the payload as data.data. Otherwise
    // the outer object is used as is.
    if (const rapidjson::Value* inner = news_json::ObjectMember(*data, "data")) data = inner;
    const rapidjson::Value* items = news_json::ArrayMember(*data, "items");
    if (!items) {
        result.error = kNoData;
        return result;
    }
    std::string sourceName = GetMemberText(*data, "source_name");
    if (sourceName.empty()) sourceName = source;
    result.records.reserve(items->Size());
    for (const rapidjson::Value& obj : items->GetArray()) {
        if (!obj.IsObject()) continue;
        NewsItem item;
        item.title = GetMemberText(obj, "title");
        item.summary = GetMemberText(obj, "summary");
        item.content = GetMemberText(obj, "content");
        // The time comes from the first non-empty field among "published_at", "publish_time" and
        // "time".
        item.time = GetMemberText(obj, "published_at");
        if (item.time.empty()) item.time = GetMemberText(obj, "publish_time");
        if (item.time.empty()) item.time = GetMemberText(obj, "time");
        item.url = GetMemberText(obj, "link");
        item.source = sourceName;
        // Untitled items are dropped after being filled, and they do not count toward the limit.
        if (item.title.empty()) continue;
        result.records.push_back(std::move(item));
        // A limit of 0 or less means no cap. Otherwise reading stops once that many records are
        // kept; for example, a limit of 5 stops at the fifth titled item.
        if (limit > 0 && static_cast<int64_t>(result.records.size()) >= limit) break;
    }
    // An empty result counts as an error even when the reply itself succeeded.
    if (result.records.empty()) result.error = kNoData;
    return result;
}

// Reviews are read from a "data" array on the root object. Each object becomes one record, titled
// from the stock name and code, with the rating summary as its summary and the labelled lines of
// ReviewText as its content.
InfoList<NewsItem> ParseStockReviews(const ApiResponse& reply, int32_t limit) {
    InfoList<NewsItem> result;
    const rapidjson::Value* root = RootObject(reply, result.error);
    if (!root) return result;
    const rapidjson::Value* data = news_json::ArrayMember(*root, "data");
    if (!data) {
        result.error = kNoData;
        return result;
    }
    result.records.reserve(data->Size());
    for (const rapidjson::Value& review : data->GetArray()) {
        if (!review.IsObject()) continue;
        std::string name = GetMemberText(review, "stock_name");
        std::string code = GetMemberText(review, "stock_code");
        NewsItem item;
        // A name of "A" and a code of "600000" give "A 600000". Either one alone is used by
        // itself, and when both are empty the review is skipped.
        item.title = name.empty() ? code : (code.empty() ? name : name + " " + code);
        if (item.title.empty()) continue;
        item.time = GetMemberText(review, "trade_date");
        item.source = "机构评级";
        item.summary = GetMemberText(review, "analysis");
        item.content = ReviewText(review);
        result.records.push_back(std::move(item));
        if (limit > 0 && static_cast<int64_t>(result.records.size()) >= limit) break;
    }
    if (result.records.empty()) result.error = kNoData;
    return result;
}

// An empty source is reported without a request. The source is captured so that the parser can
// fall back to it when the reply has no "source_name".
void ApiClient::FetchSinaDataBySource(const std::string& source, int32_t limit, NewsItemsCallback callback) {
    if (source.empty()) {
        if (callback) callback({}, "缺少数据源");
        return;
    }
    FetchJson(ServiceUrl(service::kApi, "/api/sina/data/" + UrlEncode(source)),
              [callback = std::move(callback), source, limit](const ApiResponse& reply) {
                  InfoList<NewsItem> result = ParseSinaDataBySource(reply, source, limit);
                  if (callback) callback(result.records, result.error);
              });
}

// The limit is applied only while parsing, so the request itself is the same for any limit.
void ApiClient::FetchStockReviews(int32_t limit, NewsItemsCallback callback) {
    FetchJson(ServiceUrl(service::kApi, "/api/sina/data/qian_gu_qian_ping"),
              [callback = std::move(callback), limit](const ApiResponse& reply) {
                  InfoList<NewsItem> result = ParseStockReviews(reply, limit);
                  if (callback) callback(result.records, result.error);
              });
}
