// Stock forum: front-page titles, a stock's posts, and one post with a page of its reply tree.
#include <utility>

#include "api/news/news_json.h"
#include "api/news/news_parsers.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "core/json_readers.h"
#include "core/url_util.h"

using news_json::ArrayMember;
using news_json::Member;
using news_json::ObjectMember;
using news_json::StringMember;

namespace {

// "?page=p&size=s", each pair only for a value above 0.
std::string PagingQuery(int32_t page, int32_t size) {
    // For example, (2, 20) gives "?page=2&size=20", (0, 20) gives "?size=20", and (0, 0) gives an
    // empty string.
    std::string query;
    if (page > 0) query = "?page=" + std::to_string(page);
    if (size > 0) {
        query += query.empty() ? '?' : '&';
        query += "size=";
        query += std::to_string(size);
    }
    return query;
}

// An integer count gets the "评" suffix, and a text count is passed through as written. Any other
// JSON type gives an empty string.
std::string ReplyCountText(const rapidjson::Value& obj) {
    const rapidjson::Value* v = Member(obj, "reply_count");
    if (!v) return {};
    if (v->IsInt64()) return std::to_string(v->GetInt64()) + "评";
    if (v->IsString()) return news_json::Text(*v);
    return {};
}

// A counter given as an integer or as a text.
std::string CountText(const rapidjson::Value& obj, const char* key) {
    const rapidjson::Value* v = Member(obj, key);
    if (!v) return {};
    if (v->IsInt64()) return std::to_string(v->GetInt64());
    if (v->IsString()) return news_json::Text(*v);
    return {};
}

// Like the feed fetchers, a null callback means the parsed result is discarded.
void DeliverPosts(ApiClient& client, const std::string& url, ApiClient::GubaPostsCallback callback,
                  InfoList<GubaPost> (*parse)(const ApiResponse&)) {
    client.FetchJson(url, [callback = std::move(callback), parse](const ApiResponse& reply) {
        InfoList<GubaPost> result = parse(reply);
        if (callback) callback(result.records, result.error);
    });
}

// The caller locates items and checks the envelope beforehand, so this only maps rows. A missing
// body yields the transport message, and null items yields kInvalidResponse. fill decides which
// fields a post gets, and posts whose fill left no title are dropped.
template <typename Fill>
InfoList<GubaPost> ReadPosts(const ApiResponse& reply, const rapidjson::Value* items, Fill fill) {
    InfoList<GubaPost> result;
    if (!reply.json) {
        result.error = reply.message;
        return result;
    }
    if (!items) {
        result.error = kInvalidResponse;
        return result;
    }
    result.records.reserve(items->Size());
    for (const rapidjson::Value& obj : items->GetArray()) {
        if (!obj.IsObject()) continue;
        GubaPost post;
        fill(obj, post);
        if (!post.title.empty()) result.records.push_back(std::move(post));
    }
    return result;
}

}  // namespace

// The "data" array is preferred. A root that is itself an array is the fallback.
InfoList<GubaPost> ParseGubaHomeTitles(const ApiResponse& reply) {
    const rapidjson::Value* items = nullptr;
    if (reply.json) {
        items = ArrayMember(*reply.json, "data");
        if (!items && reply.json->IsArray()) items = reply.json.get();
    }
    // An error code with an empty title array is the service's failure, not a quiet front page.
    if (std::string failure = items ? EnvelopeFailureWithoutRecords(reply, HoldsRecords(*items)) : std::string();
        !failure.empty())
        return {{}, failure};
    // Front-page entries carry only a title and a link.
    return ReadPosts(reply, items, [](const rapidjson::Value& obj, GubaPost& post) {
        StringMember(obj, "title", post.title);
        StringMember(obj, "url", post.link);
    });
}

InfoList<GubaPost> ParseGubaStockPosts(const ApiResponse& reply) {
    const rapidjson::Value* items = reply.json ? GetDataItemsArray(*reply.json) : nullptr;
    // An error code with an empty item array is the service's failure, not a forum without posts.
    if (std::string failure = items ? EnvelopeFailureWithoutRecords(reply, HoldsRecords(*items)) : std::string();
        !failure.empty())
        return {{}, failure};
    return ReadPosts(reply, items, [](const rapidjson::Value& obj, GubaPost& post) {
        StringMember(obj, "code", post.code);
        StringMember(obj, "guba_code", post.guba_code);
        StringMember(obj, "title", post.title);
        StringMember(obj, "link", post.link);
        // "url" is read only when "link" gave nothing.
        if (post.link.empty()) StringMember(obj, "url", post.link);
        StringMember(obj, "update_time", post.update_time);
        post.reply_count = ReplyCountText(obj);
    });
}

// Returns false with error set, leaving detail partly filled only on the success path. A reply
// with no data member reports "Empty data" before the envelope code is looked at.
bool ParseGubaPost(const ApiResponse& reply, GubaPostDetail& detail, std::string& error) {
    if (!reply.json) {
        error = reply.message;
        return false;
    }
    const rapidjson::Value* data = GetDataMember(*reply.json);
    if (!data) {
        error = "Empty data";
        return false;
    }
    // An empty post under an error code is the service's failure, not a post without text.
    if (std::string failure = EnvelopeFailureWithoutData(reply); !failure.empty()) {
        error = failure;
        return false;
    }
    // "post_title" wins over "title", and "post_content" over "content" below.
    if (!StringMember(*data, "post_title", detail.title)) StringMember(*data, "title", detail.title);
    StringMember(*data, "author", detail.author);
    StringMember(*data, "publish_time", detail.publish_time);
    StringMember(*data, "last_time", detail.last_time);
    detail.comment_count = CountText(*data, "comment_count");
    detail.read_count = CountText(*data, "read_count");
    StringMember(*data, "from", detail.from);
    StringMember(*data, "ip_address", detail.ip_address);
    std::string body;
    // HtmlToText turns line breaks and paragraph ends into newlines, strips other tags, decodes
    // the listed entities and squeezes runs of three or more newlines to two.
    if (!StringMember(*data, "post_content", body)) StringMember(*data, "content", body);
    detail.content = HtmlToText(std::move(body));
    return true;
}

// Returns the error text, or an empty string on success; the caller stores it as replies_error.
std::string ParseGubaReplies(const ApiResponse& reply, GubaPostDetail& detail) {
    // A missing body with no transport message still yields a non-empty error, so failure is never
    // mistaken for success.
    if (!reply.json) return reply.message.empty() ? std::string(kInvalidResponse) : reply.message;
    const rapidjson::Value* data = GetDataMember(*reply.json);
    if (!data) {
        std::string failure = EnvelopeFailureWithoutData(reply);
        return failure.empty() ? std::string("Empty data") : failure;
    }
    // The page's own counters, under an error code too: the page label reads what the reply says.
    if (const rapidjson::Value* v = Member(*data, "page"); v && v->IsInt()) detail.reply_page = v->GetInt();
    if (const rapidjson::Value* v = Member(*data, "size"); v && v->IsInt()) detail.reply_page_size = v->GetInt();
    if (const rapidjson::Value* v = Member(*data, "total"); v && v->IsInt()) detail.reply_total = v->GetInt();
    if (std::string failure = EnvelopeFailureWithoutData(reply); !failure.empty()) return failure;
    // A data object without an "items" array is a success with no reply lines.
    if (const rapidjson::Value* items = ArrayMember(*data, "items")) ParseGubaReplyTree(*items, 0, &detail.replies);
    return {};
}

std::string ReadReplyTextField(const rapidjson::Value& reply, const char* key) {
    return news_json::StringOrEmpty(reply, key);
}

// The tree is written out in pre-order. Each reply's line comes before its child_replys and then
// its fake_child_replys, each one level deeper. A line is two spaces per depth, "- ", the nickname
// or "股友", then publish_time, ip_address and content, each preceded by a space and skipped when
// empty. A null output or a non-array input writes nothing.
void ParseGubaReplyTree(const rapidjson::Value& replies, int depth, std::vector<std::string>* lines) {
    if (!lines || !replies.IsArray()) return;
    for (const rapidjson::Value& reply : replies.GetArray()) {
        if (!reply.IsObject()) continue;
        std::string nickname;
        if (const rapidjson::Value* user = ObjectMember(reply, "reply_user"))
            nickname = ReadReplyTextField(*user, "user_nickname");
        // At depth 2 this is four spaces before "- ".
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        line += "- ";
        line += nickname.empty() ? "股友" : nickname;
        for (const char* key : {"publish_time", "ip_address", "content"}) {
            std::string part = ReadReplyTextField(reply, key);
            if (!part.empty()) line += " " + part;
        }
        lines->push_back(std::move(line));
        // Nesting is bounded by the reply parser's depth cap, so this recursion stays shallow.
        if (const rapidjson::Value* children = ArrayMember(reply, "child_replys"))
            ParseGubaReplyTree(*children, depth + 1, lines);
        if (const rapidjson::Value* more = ArrayMember(reply, "fake_child_replys"))
            ParseGubaReplyTree(*more, depth + 1, lines);
    }
}

// Front-page titles go through the same posts path as a stock's forum, only with a different
// parser.
void ApiClient::FetchGubaHomeTitles(int32_t page, int32_t size, GubaPostsCallback callback) {
    DeliverPosts(*this, ServiceUrl(service::kApi, "/guba/home/titles" + PagingQuery(page, size)),
                 std::move(callback), ParseGubaHomeTitles);
}

// An empty stock code is answered at once with "code empty", and no request is made.
void ApiClient::FetchGubaStockPosts(const std::string& code, int32_t page, int32_t size,
                                    GubaPostsCallback callback) {
    if (code.empty()) {
        if (callback) callback({}, "code empty");
        return;
    }
    DeliverPosts(*this,
                 ServiceUrl(service::kApi, "/api/sina/eastmoney/guba/stock/" + UrlEncode(code) +
                                               PagingQuery(page, size)),
                 std::move(callback), ParseGubaStockPosts);
}

// Makes two requests in sequence. The replies page is fetched only after the post itself parsed,
// so a failed post never costs a second request. The client is captured as this, so it must still
// exist when the post reply arrives.
void ApiClient::FetchGubaPostDetail(const std::string& link, int32_t replyPage, int32_t replySize,
                                    GubaPostDetailCallback callback) {
    if (link.empty()) {
        if (callback) callback(GubaPostDetail{}, "url empty");
        return;
    }
    std::string forumCode, postId;
    // The link must hold "news,<forum code>,<digits>.html", with the letters matched without case.
    // Any other link is refused before a request.
    if (!ParseGubaPostUrl(link, &forumCode, &postId)) {
        if (callback) callback(GubaPostDetail{}, "invalid guba url");
        return;
    }
    // A replyPage or replySize of 0 or less falls back to page 1 of 10 replies.
    if (replyPage <= 0) replyPage = 1;
    if (replySize <= 0) replySize = 10;
    // Both parts come from a link of a reply; encoded, they cannot change the path they go into.
    std::string ids = UrlEncode(forumCode) + "/" + UrlEncode(postId);
    std::string postUrl = ServiceUrl(service::kApi, "/api/sina/eastmoney/guba/post/" + ids);
    std::string repliesUrl = ServiceUrl(service::kApi, "/api/sina/eastmoney/guba/replies/" + ids) +
                             "?page=" + std::to_string(replyPage) + "&size=" + std::to_string(replySize);
    FetchJson(postUrl, [this, callback = std::move(callback), repliesUrl](const ApiResponse& reply) {
        GubaPostDetail detail;
        std::string error;
        if (!ParseGubaPost(reply, detail, error)) {
            if (callback) callback(GubaPostDetail{}, error);
            return;
        }
        FetchJson(repliesUrl, [callback, detail = std::move(detail)](const ApiResponse& replies) {
            // The post was read: it is delivered whatever became of its replies, with the reason beside it
            // when they failed, so that it never reads as a post nobody answered.
            GubaPostDetail full = detail;
            // The handler's captures are const, so the detail is copied before the reply fields
            // are added. The callback's own error stays empty, and a replies failure rides in
            // replies_error.
            full.replies_error = ParseGubaReplies(replies, full);
            if (callback) callback(full, std::string());
        });
    });
}
