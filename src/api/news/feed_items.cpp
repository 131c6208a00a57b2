// CLS flash feeds: the shared feed item reader and the eleven feed calls.
#include <utility>

#include "api/news/news_json.h"
#include "api/news/news_parsers.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "core/json_readers.h"
#include "core/text_util.h"
#include "core/url_util.h"

using news_json::FirstStringMember;
using news_json::Member;
using news_json::StringMember;

namespace {

constexpr const char* kTitleKeys[] = {"title",        "name",         "stock_name",    "plate_name", "secu_name",
                                      "subject_name", "article_name", "article_title", "driver"};
constexpr const char* kContentKeys[] = {"description", "article_guide_text", "brief"};
constexpr const char* kImageKeys[] = {"img", "article_img", "subject_image", "list_img", "live_img"};
constexpr const char* kIntegerTimeKeys[] = {"modified_time", "time", "article_time", "create_time"};

// Figure line of an item that carries no text: price and change, or else the main-force money flow.
std::string FigureLine(const rapidjson::Value& item) {
    // The parse call sits before "|| any" so that each of the three fields is always read; with
    // "any ||" first, a parsed price would stop the other two from being read. any turns true when
    // at least one of the fields parses as a number.
    double price = 0, change = 0, percent = 0;
    bool any = ParseFeedNumber(item, "last_px", price);
    any = ParseFeedNumber(item, "change_value", change) || any;
    any = ParseFeedNumber(item, "change_px", percent) || any;
    std::string line;
    if (any) {
        // Zero figures are left out, and a space goes only between figures. If last_px parses to
        // 12.5, change_value to 0 and change_px to -1.2, the result is the price label, one space,
        // then the percent label with "%". The change label is absent.
        auto add = [&line](const char* label, double figure, const char* unit) {
            if (figure == 0) return;
            if (!line.empty()) line += ' ';
            line += label;
            line += FormatGeneral(figure);
            line += unit;
        };
        add("最新价:", price, "");
        add("涨跌额:", change, "");
        add("涨跌幅:", percent, "%");
        // Once any price field parses, the price line is returned even if every figure was zero
        // and the line is empty. The money flow is then never consulted.
        return line;
    }
    double flow = 0;
    // The money flow is read only for an item with no price fields at all. A flow of 0 gives an
    // empty line.
    if (ParseFeedNumber(item, "main_fund_diff", flow) && flow != 0) line = "主力资金:" + FormatGeneral(flow);
    return line;
}

// Time of an item given as a text holding a count of seconds.
std::string TimeFromSecondsText(const std::string& text) {
    // The leading digits of the text are read as seconds. Text that does not start with a number
    // gives an empty time instead of a formatted one.
    int64_t seconds = 0;
    if (!ParseLeadingInt64(text, seconds)) return {};
    return FormatUnixTime(seconds);
}

// Precedence goes like this. A string publish_date overrides an integer ctime, because it is read
// second. The integer keys are tried only when neither gave a time, in the order of
// kIntegerTimeKeys. After them come the text keys, which is how a "time" or "article_time" held as
// text is still read. ingested_at is returned as written, not reformatted.
std::string FeedTime(const rapidjson::Value& item) {
    std::string time;
    if (const rapidjson::Value* ctime = Member(item, "ctime"); ctime && ctime->IsInt64())
        time = FormatUnixTime(ctime->GetInt64());
    std::string published;
    if (StringMember(item, "publish_date", published)) time = published;
    if (!time.empty()) return time;
    for (const char* key : kIntegerTimeKeys) {
        const rapidjson::Value* v = Member(item, key);
        if (v && v->IsInt64()) return FormatUnixTime(v->GetInt64());
    }
    std::string text;
    if (StringMember(item, "ingested_at", text)) return text;
    if (StringMember(item, "time", text)) return TimeFromSecondsText(text);
    if (StringMember(item, "article_time", text)) return TimeFromSecondsText(text);
    return {};
}

// id is taken only as an int or a string. An id outside int range, or a double, leaves it empty.
// When "content" is empty, content falls back in turn to the content keys, then the image keys,
// then the figure line. This lets items that are only a quote or an image still show a body.
NewsItem FeedItem(const rapidjson::Value& item) {
    NewsItem news;
    if (const rapidjson::Value* id = Member(item, "id")) {
        if (id->IsInt())
            news.id = std::to_string(id->GetInt());
        else if (id->IsString())
            news.id = news_json::Text(*id);
    }
    // An item for which none of these keys yields a title keeps an empty title, and ParseFeedItems
    // drops it.
    FirstStringMember(item, kTitleKeys, news.title);
    StringMember(item, "brief", news.summary);
    StringMember(item, "content", news.content);
    if (news.content.empty()) FirstStringMember(item, kContentKeys, news.content);
    if (news.content.empty()) FirstStringMember(item, kImageKeys, news.content);
    if (news.content.empty()) news.content = FigureLine(item);
    StringMember(item, "author", news.author);
    StringMember(item, "url", news.url);
    news.time = FeedTime(item);
    return news;
}

// The callback is moved into the reply handler and parse is copied there. With a null callback the
// reply is still parsed, but the result is dropped.
template <typename Parse>
void FetchNewsItems(ApiClient& client, const std::string& url, ApiClient::NewsItemsCallback callback, Parse parse) {
    client.FetchJson(url, [callback = std::move(callback), parse](const ApiResponse& reply) {
        InfoList<NewsItem> result = parse(reply);
        if (callback) callback(result.records, result.error);
    });
}

// Fixed path plus "?limit=n" when the limit is above 0.
std::string WithLimit(std::string path, int32_t limit) {
    // A limit of 0 or less adds no query, so the service's own default count applies.
    if (limit > 0) path += "?limit=" + std::to_string(limit);
    return ServiceUrl(service::kApi, path);
}

}  // namespace

// Accepts a JSON number, or a string that ParseLeadingDouble accepts. On every false return, value
// is left as the caller set it, so callers can preset a default.
bool ParseFeedNumber(const rapidjson::Value& item, const char* key, double& value) {
    const rapidjson::Value* v = Member(item, key);
    if (!v) return false;
    if (v->IsNumber()) {
        value = v->GetDouble();
        return true;
    }
    if (v->IsString()) {
        double parsed = 0;
        if (!ParseLeadingDouble(news_json::Text(*v), parsed)) return false;
        value = parsed;
        return true;
    }
    return false;
}

// out is cleared first, so a non-array input yields an empty list rather than stale records.
// Size() is only an upper bound, since non-object and untitled entries are skipped.
void ParseFeedItems(const rapidjson::Value& items, std::vector<NewsItem>& out) {
    out.clear();
    if (!items.IsArray()) return;
    out.reserve(items.Size());
    for (const rapidjson::Value& item : items.GetArray()) {
        if (!item.IsObject()) continue;
        NewsItem news = FeedItem(item);
        if (!news.title.empty()) out.push_back(std::move(news));
    }
}

// The envelope failure is checked first, then a missing JSON body, which reports the transport
// message. A body whose data is not an array is kInvalidResponse.
InfoList<NewsItem> ParseClsFeed(const ApiResponse& reply) {
    InfoList<NewsItem> result;
    if (std::string failure = EnvelopeFailureWithoutData(reply); !failure.empty()) {
        result.error = failure;
        return result;
    }
    if (!reply.json) {
        result.error = reply.message;
        return result;
    }
    const rapidjson::Value* items = GetDataArray(reply);
    if (!items) {
        result.error = kInvalidResponse;
        return result;
    }
    ParseFeedItems(*items, result.records);
    return result;
}

// Unlike the other feeds, these items are read field by field instead of through FeedItem. The id
// must be a string, and an integer time is kept as its raw seconds text, not formatted. category
// becomes the summary.
InfoList<NewsItem> ParseClsInvestPro(const ApiResponse& reply) {
    InfoList<NewsItem> result;
    if (std::string failure = EnvelopeFailureWithoutData(reply); !failure.empty()) {
        result.error = failure;
        return result;
    }
    if (!reply.json) {
        result.error = reply.message;
        return result;
    }
    const rapidjson::Value& root = *reply.json;
    // The list may be the root array itself or the root's "data" array. Anything else is rejected
    // as kInvalidResponse.
    const rapidjson::Value* items = root.IsArray() ? &root : news_json::ArrayMember(root, "data");
    if (!items) {
        result.error = kInvalidResponse;
        return result;
    }
    result.records.reserve(items->Size());
    for (const rapidjson::Value& item : items->GetArray()) {
        if (!item.IsObject()) continue;
        NewsItem news;
        StringMember(item, "id", news.id);
        StringMember(item, "title", news.title);
        StringMember(item, "organizer", news.author);
        if (const rapidjson::Value* time = Member(item, "time"); time && time->IsInt64())
            news.time = std::to_string(time->GetInt64());
        StringMember(item, "category", news.summary);
        if (!news.title.empty()) result.records.push_back(std::move(news));
    }
    return result;
}

void ApiClient::FetchClsGlobalLatest(int32_t limit, NewsItemsCallback callback) {
    FetchNewsItems(*this, WithLimit("/data/api/cls/global/latest", limit), std::move(callback), ParseClsFeed);
}

void ApiClient::FetchClsAhLatest(int32_t limit, NewsItemsCallback callback) {
    FetchNewsItems(*this, WithLimit("/data/api/cls/ah/latest", limit), std::move(callback), ParseClsFeed);
}

// For example, listType "hot" and limit 5 give "?list_type=hot&limit=5". An empty listType with
// limit 0 gives no query at all.
void ApiClient::FetchClsHotSubjects(const std::string& listType, int32_t limit, NewsItemsCallback callback) {
    std::string query;
    if (!listType.empty()) query = "list_type=" + UrlEncode(listType);
    if (limit > 0) {
        if (!query.empty()) query += '&';
        query += "limit=";
        query += std::to_string(limit);
    }
    std::string path = "/data/api/cls/subject/hot_newest";
    if (!query.empty()) path += "?" + query;
    FetchNewsItems(*this, ServiceUrl(service::kApi, path), std::move(callback), ParseClsFeed);
}

void ApiClient::FetchClsTodayChances(int32_t limit, NewsItemsCallback callback) {
    FetchNewsItems(*this, WithLimit("/data/api/cls/subject/recommend/today_chances", limit), std::move(callback),
                   ParseClsFeed);
}

void ApiClient::FetchClsTodayTuyeres(int32_t limit, NewsItemsCallback callback) {
    FetchNewsItems(*this, WithLimit("/data/api/cls/subject/recommend/today_tuyeres", limit), std::move(callback),
                   ParseClsFeed);
}

void ApiClient::FetchClsShortLatents(int32_t limit, NewsItemsCallback callback) {
    FetchNewsItems(*this, WithLimit("/data/api/cls/subject/recommend/short_latents", limit), std::move(callback),
                   ParseClsFeed);
}

void ApiClient::FetchClsLongChances(int32_t limit, NewsItemsCallback callback) {
    FetchNewsItems(*this, WithLimit("/data/api/cls/subject/recommend/long_chances", limit), std::move(callback),
                   ParseClsFeed);
}

// An empty list path is answered at once with "path empty", and no request is made.
void ApiClient::FetchClsInvestPro(const std::string& listPath, int32_t limit, NewsItemsCallback callback) {
    if (listPath.empty()) {
        if (callback) callback({}, "path empty");
        return;
    }
    FetchNewsItems(*this, WithLimit("/data/api/cls/investpro/" + UrlEncode(listPath), limit), std::move(callback),
                   ParseClsInvestPro);
}

// This feed takes no limit, so no query is built.
void ApiClient::FetchClsQuoteIndex(NewsItemsCallback callback) {
    FetchNewsItems(*this, ServiceUrl(service::kApi, "/data/api/cls/finance/quote_index"), std::move(callback),
                   ParseClsFeed);
}

void ApiClient::FetchClsStockList(int32_t limit, NewsItemsCallback callback) {
    FetchNewsItems(*this, WithLimit("/data/api/cls/finance/stock_list", limit), std::move(callback), ParseClsFeed);
}

void ApiClient::FetchClsHotPlates(int32_t limit, NewsItemsCallback callback) {
    FetchNewsItems(*this, WithLimit("/data/api/cls/finance/hot_plate", limit), std::move(callback), ParseClsFeed);
}
