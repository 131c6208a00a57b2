// Company announcements: one page of a stock's list, and one announcement with its text.
#include <utility>

#include "api/news/news_json.h"
#include "api/news/news_parsers.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "core/json_readers.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// Maps the two known content-source tags to their display labels. Any other tag, including an
// empty one, is returned unchanged.
std::string ContentSourceLabel(const std::string& source) {
    if (source == "eastmoney_cnotice") return "东财正文接口";
    if (source == "pdf_extract") return "PDF正文提取";
    return source;
}

}  // namespace

// The envelope is checked first, so a failed reply never reaches the item reading. Records come
// from the items array that GetDataItemsArray finds. Elements that are not objects are skipped,
// and the page count uses the reply's "total" together with the page size.
InfoPage<AnnouncementItem> ParseNotices(const ApiResponse& reply, int32_t requestedSize) {
    InfoPage<AnnouncementItem> page;
    page.error = EnvelopeFailure(reply);
    if (!page.error.empty()) return page;
    const rapidjson::Value* items = reply.json ? GetDataItemsArray(*reply.json) : nullptr;
    if (!items) {
        page.error = kInvalidResponse;
        return page;
    }
    // This is read only after the items array was found, and it supplies the "total" and "size"
    // that sit next to the items.
    const rapidjson::Value& data = *GetDataMember(*reply.json);
    int32_t total = GetIntMember(data, "total", 0);
    int32_t size = GetIntMember(data, "size", requestedSize);
    // A missing, zero or negative server size falls back to the requested size. For example, with
    // a server size of 0, a requested size of 20 and a total of 45, the result is 3 pages.
    if (size <= 0) size = requestedSize;
    page.records.reserve(items->Size());
    for (const rapidjson::Value& obj : items->GetArray()) {
        if (!obj.IsObject()) continue;
        AnnouncementItem item;
        item.art_code = GetMemberText(obj, "art_code");
        item.market = GetMemberText(obj, "market");
        item.code = GetMemberText(obj, "code");
        item.name = GetMemberText(obj, "name");
        item.title = GetMemberText(obj, "title");
        item.notice_date = GetMemberText(obj, "notice_date");
        item.display_time = GetMemberText(obj, "display_time");
        item.notice_type = GetMemberText(obj, "notice_type");
        item.stock_code = item.code;
        item.detail_link = FixUrlScheme(GetMemberText(obj, "detail_link"));
        item.is_hk = item.market == "hk";
        // An announcement is kept when it has an art_code or a title. An element with neither is
        // dropped, but it was still counted in the reserve above.
        if (!item.art_code.empty() || !item.title.empty()) page.records.push_back(std::move(item));
    }
    page.pages = PageCount(total, size);
    return page;
}

// The announcement object comes from FindQuoteObject and must be a JSON object, otherwise
// kInvalidResponse is returned. The record is then filled field by field from that object, with
// both links passed through FixUrlScheme.
InfoDetail<AnnouncementItem> ParseNoticeDetail(const ApiResponse& reply) {
    InfoDetail<AnnouncementItem> detail;
    detail.error = EnvelopeFailure(reply);
    if (!detail.error.empty()) return detail;
    const rapidjson::Value* obj = FindQuoteObject(reply);
    if (!obj || !obj->IsObject()) {
        detail.error = kInvalidResponse;
        return detail;
    }
    AnnouncementItem& item = detail.record;
    item.art_code = GetMemberText(*obj, "art_code");
    item.code = GetMemberText(*obj, "code");
    item.name = GetMemberText(*obj, "name");
    item.title = GetMemberText(*obj, "title");
    item.notice_date = GetMemberText(*obj, "notice_date");
    item.detail_link = FixUrlScheme(GetMemberText(*obj, "detail_link"));
    item.pdf_url = FixUrlScheme(GetMemberText(*obj, "pdf_url"));
    item.content = GetMemberText(*obj, "content");
    item.market = GetMemberText(*obj, "market");
    item.stock_code = item.code;
    item.is_hk = item.market == "hk";
    std::string pages = GetMemberText(*obj, "page_count");
    // A page count of "12" becomes "页数 12". An empty count or "0" leaves page_count_text
    // untouched.
    if (!pages.empty() && pages != "0") item.page_count_text = "页数 " + pages;
    item.content_source_text = ContentSourceLabel(GetMemberText(*obj, "content_source"));
    return detail;
}

// The page is raised to at least 1 and the size is held in 1..100 before the URL is built. For
// example, a size of 500 is requested as 100.
void ApiClient::FetchNotices(const std::string& code, int32_t page, int32_t size, NoticePageCallback callback) {
    if (page < 1) page = 1;
    if (size > 100) size = 100;
    if (size < 1) size = 1;
    std::string url = ServiceUrl(service::kApi, "/api/sina/eastmoney/notices/" + UrlEncode(code)) +
                      "?page=" + std::to_string(page) + "&size=" + std::to_string(size);
    // The clamped size is captured, so ParseNotices falls back to the size that was actually
    // requested. The callback is called only when one was given.
    FetchJson(url, [callback = std::move(callback), size](const ApiResponse& reply) {
        InfoPage<AnnouncementItem> result = ParseNotices(reply, size);
        if (callback) callback(result.records, result.pages, result.error);
    });
}

// Both codes are trimmed. A blank art_code reports "missing art_code" at once without any request,
// and the stock code is added as a query only when it is non-empty.
void ApiClient::FetchNoticeDetail(const std::string& artCode, const std::string& code,
                                  NoticeDetailCallback callback) {
    std::string art = TrimCopy(artCode);
    std::string stock = TrimCopy(code);
    if (art.empty()) {
        if (callback) callback(AnnouncementItem{}, "missing art_code");
        return;
    }
    std::string url = ServiceUrl(service::kApi, "/api/sina/eastmoney/notice/" + UrlEncode(art));
    if (!stock.empty()) url += "?code=" + UrlEncode(stock);
    FetchJson(url, [callback = std::move(callback)](const ApiResponse& reply) {
        InfoDetail<AnnouncementItem> result = ParseNoticeDetail(reply);
        if (callback) callback(result.record, result.error);
    });
}
