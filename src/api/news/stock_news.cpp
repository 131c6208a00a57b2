// A stock's news and research reports: paged lists and the text of one article or report.
#include <utility>

#include "api/news/news_json.h"
#include "api/news/news_parsers.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "core/json_readers.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// For example, a page of 0 becomes 1, and a size of 250 becomes 100 while 0 becomes 1.
int32_t ClampPage(int32_t page) { return page < 1 ? 1 : page; }
int32_t ClampSize(int32_t size) { return size > 100 ? 100 : (size < 1 ? 1 : size); }

// The detail flag chooses which text is filled. A detail fills "content", while a list entry fills
// "summary", so each record carries only one of them.
NewsItem ArticleFromJson(const rapidjson::Value& obj, bool detail) {
    NewsItem item;
    item.id = GetMemberText(obj, "article_code");
    item.title = GetMemberText(obj, "title");
    item.url = FixUrlScheme(GetMemberText(obj, "url"));
    item.time = GetMemberText(obj, "publish_time");
    item.source = GetMemberText(obj, "media_name");
    if (detail)
        item.content = GetMemberText(obj, "content");
    else
        item.summary = GetMemberText(obj, "summary");
    return item;
}

// In both modes the summary holds the rating name. For a detail, the PDF link is appended to the
// content as a "PDF," line.
NewsItem ReportFromJson(const rapidjson::Value& obj, bool detail) {
    NewsItem item;
    item.id = GetMemberText(obj, "info_code");
    item.title = GetMemberText(obj, "title");
    item.url = FixUrlScheme(GetMemberText(obj, "detail_link"));
    item.time = GetMemberText(obj, "publish_date");
    item.source = GetMemberText(obj, "org_name");
    item.author = GetMemberText(obj, "researchers");
    item.summary = GetMemberText(obj, "rating_name");
    if (detail) {
        item.content = GetMemberText(obj, "content");
        std::string pdf = FixUrlScheme(GetMemberText(obj, "pdf_url"));
        if (!pdf.empty()) {
            // The newline is added only when there is already content. So "abc" becomes
            // "abc\nPDF,<url>", while empty content becomes just "PDF,<url>".
            if (!item.content.empty()) item.content += '\n';
            item.content += "PDF," + pdf;
        }
    }
    return item;
}

// The paged-list reading shared by news and research: envelope, result object, "items", "total".
template <typename Fill>
InfoPage<NewsItem> ReadPagedList(const ApiResponse& reply, int32_t size, Fill fill) {
    InfoPage<NewsItem> page;
    page.error = EnvelopeFailure(reply);
    if (!page.error.empty()) return page;
    // The list lives under the object FindQuoteObject finds, and it must have an "items" array. A
    // missing "total" gives 0, which makes the page count 0.
    const rapidjson::Value* result = FindQuoteObject(reply);
    const rapidjson::Value* items = result ? news_json::ArrayMember(*result, "items") : nullptr;
    if (!items) {
        page.error = kInvalidResponse;
        return page;
    }
    int32_t total = GetIntMember(*result, "total", 0);
    page.records.reserve(items->Size());
    for (const rapidjson::Value& obj : items->GetArray()) {
        if (!obj.IsObject()) continue;
        NewsItem item = fill(obj, false);
        // Entries with neither an id nor a title are dropped.
        if (!item.id.empty() || !item.title.empty()) page.records.push_back(std::move(item));
    }
    // The page count always uses the size the caller requested, never a size sent by the server.
    page.pages = PageCount(total, size);
    return page;
}

// Shares the envelope and object checks of the list reader, then fills a single record in detail
// mode.
template <typename Fill>
InfoDetail<NewsItem> ReadDetail(const ApiResponse& reply, Fill fill) {
    InfoDetail<NewsItem> detail;
    detail.error = EnvelopeFailure(reply);
    if (!detail.error.empty()) return detail;
    const rapidjson::Value* result = FindQuoteObject(reply);
    if (!result || !result->IsObject()) {
        detail.error = kInvalidResponse;
        return detail;
    }
    detail.record = fill(*result, true);
    return detail;
}

// The parser is passed as a function pointer and captured along with the size, so news and
// research share one request path.
void RequestPage(ApiClient& client, const std::string& url, int32_t size, ApiClient::NewsPageCallback callback,
                 InfoPage<NewsItem> (*parse)(const ApiResponse&, int32_t)) {
    client.FetchJson(url, [callback = std::move(callback), size, parse](const ApiResponse& reply) {
        InfoPage<NewsItem> page = parse(reply, size);
        if (callback) callback(page.records, page.pages, page.error);
    });
}

// The id is trimmed. A blank id reports missingText without a request; otherwise the URL is the
// path followed by the URL-encoded id.
void RequestDetail(ApiClient& client, const std::string& path, const std::string& id, const char* missingText,
                   ApiClient::NewsDetailCallback callback, InfoDetail<NewsItem> (*parse)(const ApiResponse&)) {
    std::string code = TrimCopy(id);
    if (code.empty()) {
        if (callback) callback(NewsItem{}, missingText);
        return;
    }
    client.FetchJson(ServiceUrl(service::kApi, path + UrlEncode(code)),
                     [callback = std::move(callback), parse](const ApiResponse& reply) {
                         InfoDetail<NewsItem> detail = parse(reply);
                         if (callback) callback(detail.record, detail.error);
                     });
}

}  // namespace

std::string EnvelopeFailure(const ApiResponse& reply) {
    // Without an integer envelope code only the status 200 counts as success.
    return FailureText(reply, reply.code == 200 ? 200 : -1);
}

// This is a ceiling division done in 64 bits, so that total + size - 1 cannot overflow int32. For
// example, a total of 45 at size 20 gives 64 / 20 = 3 pages, and a total of 40 gives 59 / 20 = 2.
int32_t PageCount(int32_t total, int32_t size) {
    if (total <= 0 || size <= 0) return 0;
    return static_cast<int32_t>((static_cast<int64_t>(total) + size - 1) / size);
}

// Unlike ParseNotices, this never reads a page size from the reply.
InfoPage<NewsItem> ParseNewsList(const ApiResponse& reply, int32_t requestedSize) {
    return ReadPagedList(reply, requestedSize, ArticleFromJson);
}

InfoDetail<NewsItem> ParseNewsDetail(const ApiResponse& reply) { return ReadDetail(reply, ArticleFromJson); }

InfoPage<NewsItem> ParseResearchList(const ApiResponse& reply, int32_t requestedSize) {
    return ReadPagedList(reply, requestedSize, ReportFromJson);
}

InfoDetail<NewsItem> ParseResearchDetail(const ApiResponse& reply) { return ReadDetail(reply, ReportFromJson); }

// The news request always asks for all scopes sorted by time; the research request below sends
// only page and size.
void ApiClient::FetchNewsList(const std::string& code, int32_t page, int32_t size, NewsPageCallback callback) {
    page = ClampPage(page);
    size = ClampSize(size);
    std::string url = ServiceUrl(service::kApi, "/api/sina/eastmoney/news/" + UrlEncode(code)) +
                      "?page=" + std::to_string(page) + "&size=" + std::to_string(size) + "&scope=all&sort=time";
    RequestPage(*this, url, size, std::move(callback), ParseNewsList);
}

void ApiClient::FetchNewsDetail(const std::string& articleCode, NewsDetailCallback callback) {
    RequestDetail(*this, "/api/sina/eastmoney/news/detail/", articleCode, "missing article code",
                  std::move(callback), ParseNewsDetail);
}

// Only the item's id is used, so an item with a blank id gets the "missing article code" error.
void ApiClient::FetchNewsDetail(const NewsItem& item, NewsDetailCallback callback) {
    FetchNewsDetail(item.id, std::move(callback));
}

void ApiClient::FetchResearchReports(const std::string& code, int32_t page, int32_t size,
                                     NewsPageCallback callback) {
    page = ClampPage(page);
    size = ClampSize(size);
    std::string url = ServiceUrl(service::kApi, "/api/sina/eastmoney/research/" + UrlEncode(code)) +
                      "?page=" + std::to_string(page) + "&size=" + std::to_string(size);
    RequestPage(*this, url, size, std::move(callback), ParseResearchList);
}

void ApiClient::FetchResearchDetail(const std::string& infoCode, NewsDetailCallback callback) {
    RequestDetail(*this, "/api/sina/eastmoney/research/detail/", infoCode, "missing info code", std::move(callback),
                  ParseResearchDetail);
}

// Only the item's id is used, so an item with a blank id gets the "missing info code" error.
void ApiClient::FetchResearchDetail(const NewsItem& item, NewsDetailCallback callback) {
    FetchResearchDetail(item.id, std::move(callback));
}
