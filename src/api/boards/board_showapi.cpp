// The showapi family relayed by the service: the form POST road with its envelope, the Stock Connect
// feeds, the market calendar, the category tree and the stocks of a sector.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/boards/board_internal.h"
#include "api/boards/board_parsers.h"
#include "core/endpoints.h"
#include "core/json_readers.h"
#include "core/url_util.h"
#include "platform/http.h"

namespace {


// The checks every showapi reply parser makes first (the reply's code when asked, a body, the body's own
// return code); the body when they pass, else nullptr after the callback has been told.
const rapidjson::Value* ShowapiBodyOrFail(const ApiResponse& response, bool checkReplyCode,
                                          const BoardLinesCallback& callback) {
    // Only the category tree and sector stocks parsers pass true. The Connect feeds and the
    // calendar skip this check. Both 0 and 200 count as a good reply code.
    if (checkReplyCode && response.code != 0 && response.code != 200) {
        callback({}, ShowapiErrorText(response));
        return nullptr;
    }
    // FindShowapiBody falls back to the root object, so this fails only when the reply has no JSON
    // object at all.
    const rapidjson::Value* body = FindShowapiBody(response);
    if (!body) {
        callback({}, ShowapiErrorText(response));
        return nullptr;
    }
    int32_t retCode = 0;
    // A missing or unreadable ret_code counts as success. Only a code that is read and is nonzero
    // fails.
    if (GetShowapiRetCode(*body, &retCode) && retCode != 0) {
        callback({}, ShowapiErrorText(response));
        return nullptr;
    }
    return body;
}

// An empty result is reported as kNoData rather than as an empty success, unlike the sector
// parsers.
void Deliver(const std::vector<std::string>& lines, const BoardLinesCallback& callback) {
    if (lines.empty())
        callback({}, kNoData);
    else
        callback(lines, std::string());
}

// "?" before the first parameter written, "&" before every later one.
void AppendDateParam(std::string& path, bool& first, const char* key, const std::string& value) {
    // An empty value writes nothing and leaves first unchanged. So a path with only an end date
    // still opens its query with "?".
    if (value.empty()) return;
    path += first ? '?' : '&';
    first = false;
    path += key;
    path += '=';
    path += UrlEncode(value);
}

// A Stock Connect line: the first member bare (also when empty), then labelled parts.
struct ConnectPart {
    const char* label;  // nullptr for the bare first member
    // Member read with GetMemberText for this part.
    const char* key;
    // Added after the value, and only for a labelled part whose value is non-empty.
    const char* suffix = "";
};

// Takes the part table by array reference, so N is its exact length. A missing "list" gives
// kNoData. Each object entry yields one line, and that line is pushed even when every part is
// empty.
template <size_t N>
void ParseConnectList(const ApiResponse& response, const ConnectPart (&parts)[N], const BoardLinesCallback& callback) {
    const rapidjson::Value* body = ShowapiBodyOrFail(response, false, callback);
    if (!body) return;
    const rapidjson::Value* list = GetArrayMember(*body, "list");
    if (!list) {
        callback({}, kNoData);
        return;
    }
    std::vector<std::string> lines;
    lines.reserve(list->Size());
    for (const auto& e : list->GetArray()) {
        if (!e.IsObject()) continue;
        std::string line;
        for (const ConnectPart& part : parts) {
            std::string value = GetMemberText(e, part.key);
            // The bare first part is added even when empty. A labelled part appears only with a
            // value, so no dangling label is written. For example, {trade_date:"D",
            // buy_amount:"5"} with kDailyDealParts gives "D 买入额:5".
            if (!part.label) {
                line += value;
            } else if (!value.empty()) {
                line += part.label;
                line += value;
                line += part.suffix;
            }
        }
        lines.push_back(std::move(line));
    }
    Deliver(lines, callback);
}

// The order of each table is the order of the parts in the line.
constexpr ConnectPart kDailyDealParts[] = {
    {nullptr, "trade_date"}, {" 买入额:", "buy_amount"}, {" 卖出额:", "sell_amount"},
    {" 买入笔数:", "buy_volume"}, {" 卖出笔数:", "sell_volume"},
};
constexpr ConnectPart kNorthSouthParts[] = {
    {nullptr, "trade_date"}, {" 北向:", "north_money"}, {" 南向:", "south_money"},
    {" 沪股通:", "hgt"}, {" 深股通:", "sgt"},
};
constexpr ConnectPart kTopTradeParts[] = {
    {nullptr, "trade_date"}, {" ", "code"}, {" 市场:", "market"},
    {" 排名:", "rank"}, {" 净成交:", "net_amount"}, {" 成交:", "amount"},
};
// The "%" suffix turns a ratio of "3.2" into " 占比:3.2%".
constexpr ConnectPart kHoldingParts[] = {
    {nullptr, "trade_date"}, {" ", "code"}, {" 市场:", "market"},
    {" 持股数量:", "vol"}, {" 占比:", "ratio", "%"},
};
constexpr ConnectPart kConstituentParts[] = {
    {nullptr, "code"},
    {" 纳入日期:", "in_date"},
};

// member names an array in the reply body, and title is the header written before its entries.
struct CalendarSection {
    const char* member;
    const char* title;
};

// The sections are written in this order. One whose array is missing or empty gets no header.
constexpr CalendarSection kCalendarSections[] = {
    {"stopList", "停牌"},
    {"recoverList", "复牌"},
    {"startList", "首发上市"},
    {"newStockNetPublishList", "新股网上发行"},
    {"stockholderList", "股东资格登记"},
    {"addNewStockNetPublishList", "增发新股上市"},
    {"shareRegistList", "分红转增登记"},
    {"shareDividendList", "除权除息"},
    {"stockAlarmList", "退市风险警示"},
    {"rationedSharesRegList", "配股登记"},
    {"rationedSharesList", "配股上市"},
};

// "name(code)": the name or "-", the code in brackets when there is one.
std::string NameWithCode(const rapidjson::Value& e) {
    // A missing name shows as "-". A missing code adds no brackets, so {code:"X"} gives "-(X)".
    std::string name = GetMemberText(e, "name");
    std::string line = name.empty() ? std::string("-") : name;
    std::string code = GetMemberText(e, "code");
    if (!code.empty()) line += "(" + code + ")";
    return line;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Road and envelope

std::string BuildShowapiFormBody(const ApiClient::ShowapiForm& params) {
    // Both key and value are encoded, and the pairs are joined by '&'. An empty form gives an
    // empty body, which every Fetch member below sends.
    std::string body;
    for (const auto& [key, value] : params) {
        if (!body.empty()) body += '&';
        body += UrlEncode(key);
        body += '=';
        body += UrlEncode(value);
    }
    return body;
}

const rapidjson::Value* FindShowapiBody(const ApiResponse& response) {
    // A non-object root gives nullptr. A "showapi_res_body" object is preferred, and otherwise the
    // whole root serves as the body, so flat replies also work.
    if (!response.json || !response.json->IsObject()) return nullptr;
    const rapidjson::Value* body = FindMemberValue(*response.json, "showapi_res_body");
    if (body && body->IsObject()) return body;
    return response.json.get();
}

bool GetShowapiRetCode(const rapidjson::Value& body, int32_t* code) {
    if (!code || !body.IsObject()) return false;
    const rapidjson::Value* v = FindMemberValue(body, "ret_code");
    if (!v) return false;
    // Any integer that fits in int64 is cut to its low 32 bits through the unsigned casts, so
    // 4294967297 reads as 1. A floating-point ret_code matches neither branch and returns false.
    if (v->IsInt64()) {
        *code = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v->GetInt64())));
        return true;
    }
    if (v->IsString()) {
        // As a string-to-int conversion reads it: white space, a sign, the leading digits.
        std::string text(v->GetString(), v->GetStringLength());
        // errno is cleared first because strtol only sets it on overflow, and an earlier ERANGE
        // would otherwise be read as a failure here.
        errno = 0;
        char* end = nullptr;
        long parsed = std::strtol(text.c_str(), &end, 10);
        // "  -1abc" reads as -1. "abc" leaves end at the start and fails. Values outside the long
        // or int32 range also fail and leave *code unwritten.
        if (end == text.c_str() || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
        *code = static_cast<int32_t>(parsed);
        return true;
    }
    return false;
}

const rapidjson::Value* GetArrayMember(const rapidjson::Value& value, const char* name) {
    const rapidjson::Value* member = FindMemberValue(value, name);
    return member && member->IsArray() ? member : nullptr;
}

// Tries the sources in a fixed order: the transport message, the body's "remark", then a non-empty
// "showapi_res_error" string. kFetchFailed is used only when all three are empty.
std::string ShowapiErrorText(const ApiResponse& reply) {
    if (!reply.message.empty()) return reply.message;
    if (const rapidjson::Value* body = FindShowapiBody(reply)) {
        std::string remark = GetMemberText(*body, "remark");
        if (!remark.empty()) return remark;
    }
    if (reply.json && reply.json->IsObject()) {
        const rapidjson::Value* error = FindMemberValue(*reply.json, "showapi_res_error");
        if (error && error->IsString() && error->GetStringLength() > 0)
            return std::string(error->GetString(), error->GetStringLength());
    }
    return kFetchFailed;
}

// The body is encoded on the calling thread, and the request runs later through PostTask. The task
// captures this, so the client must outlive it.
void ApiClient::PostShowapiForm(const std::string& url, const ShowapiForm& params, JsonCallback handler) {
    std::string body = BuildShowapiFormBody(params);
    PostTask([this, url, body = std::move(body), handler = std::move(handler)] {
        RequestShowapiForm(url, body, kShowapiFormHeaders, handler);
    });
}

// Any exception becomes the ReportClientException response. In every path, the handler gets the
// response through DeliverOnce.
void ApiClient::RequestShowapiForm(const std::string& url, const std::string& body, const std::string& headers,
                                   const JsonCallback& handler) {
    ApiResponse response;
    try {
        HttpResult result;
        for (int attempt = 1; attempt <= kGetAttempts; ++attempt) {
            result = HttpRequest(url, "POST", &body, headers);
            // Stops on a result that should not be retried, or after kGetAttempts tries. There is
            // no pause after the last try.
            if (!ShouldRetryExchange(result) || attempt == kGetAttempts) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
        }
        response = ParseApiResponse(result);
        // Server status is reported once per request, from the final attempt only.
        if (IsServerFailure(response))
            ReportServerStatus(false, ErrorText(result, response));
        else
            ReportServerStatus(true, {});
    } catch (...) {
        response = ReportClientException();
    }
    DeliverOnce(handler, response);
}

// ---------------------------------------------------------------------------------------------
// Stock Connect feeds

std::string ConnectDateRangePath(const std::string& path, const std::string& beginDate, const std::string& endDate) {
    std::string url = path;
    // first starts true because the given path has no query yet.
    bool first = true;
    AppendDateParam(url, first, "begin_date", beginDate);
    AppendDateParam(url, first, "end_date", endDate);
    return url;
}

std::string ConnectHoldingsPath(const std::string& code, const std::string& beginDate, const std::string& endDate) {
    std::string url = "/api/showapi/131-81?code=" + UrlEncode(code);
    // first starts false because "?code=" has already opened the query, so dates follow with "&".
    bool first = false;
    AppendDateParam(url, first, "begin_date", beginDate);
    AppendDateParam(url, first, "end_date", endDate);
    return url;
}

std::string ConnectConstituentsPath(const std::string& market) {
    return "/api/showapi/131-78?market=" + UrlEncode(market);
}

// Each feed reuses ParseConnectList and differs only in its part table.
void ParseConnectDailyDeals(const ApiResponse& response, const BoardLinesCallback& callback) {
    ParseConnectList(response, kDailyDealParts, callback);
}
void ParseNorthSouthFlow(const ApiResponse& response, const BoardLinesCallback& callback) {
    ParseConnectList(response, kNorthSouthParts, callback);
}
void ParseConnectTopTrades(const ApiResponse& response, const BoardLinesCallback& callback) {
    ParseConnectList(response, kTopTradeParts, callback);
}
void ParseConnectHoldings(const ApiResponse& response, const BoardLinesCallback& callback) {
    ParseConnectList(response, kHoldingParts, callback);
}
void ParseConnectConstituents(const ApiResponse& response, const BoardLinesCallback& callback) {
    ParseConnectList(response, kConstituentParts, callback);
}

// ---------------------------------------------------------------------------------------------
// Market calendar, category tree, sector stocks

std::string ShowapiMarketCalendarPath(const std::string& date) { return "/api/showapi/131-57?date=" + UrlEncode(date); }

std::string ShowapiSectorStocksPath(const std::string& sectorCode, int page) {
    // A page of 0 or less becomes 1. Unlike the money flow page size, there is no upper bound.
    return "/api/showapi/131-61?typeId=" + UrlEncode(sectorCode) + "&page=" + std::to_string(page <= 0 ? 1 : page);
}

// Writes an optional date line, then a 【title】 line for each non-empty section, followed by one
// name(code) line per entry with its reason.
void ParseShowapiMarketCalendar(const ApiResponse& response, const BoardLinesCallback& callback) {
    const rapidjson::Value* body = ShowapiBodyOrFail(response, false, callback);
    if (!body) return;
    std::vector<std::string> lines;
    std::string date = GetMemberText(*body, "date");
    if (!date.empty()) lines.push_back("日期:" + date);
    for (const CalendarSection& section : kCalendarSections) {
        const rapidjson::Value* list = GetArrayMember(*body, section.member);
        if (!list || list->Empty()) continue;
        lines.push_back(std::string("【") + section.title + "】");
        for (const auto& e : list->GetArray()) {
            if (!e.IsObject()) continue;
            std::string line = NameWithCode(e);
            AppendPart(line, " 原因:", GetMemberText(e, "reason"));
            lines.push_back(std::move(line));
        }
    }
    Deliver(lines, callback);
}

void BuildShowapiCategoryLines(std::vector<std::string>& lines, const rapidjson::Value& nodes, int depth) {
    // Recursion stops past kMaxCategoryDepth, and a non-array input writes nothing.
    if (!nodes.IsArray() || depth > kMaxCategoryDepth) return;
    // Two spaces per level, so depth 2 indents by four. A negative depth is not indented.
    const size_t indent = depth > 0 ? static_cast<size_t>(depth) * 2 : 0;
    for (const auto& node : nodes.GetArray()) {
        if (!node.IsObject()) continue;
        std::string name = GetMemberText(node, "name");
        std::string line(indent, ' ');
        // A node {name:"", code:"X"} becomes "- [X]" at its indent.
        line += name.empty() ? std::string("-") : name;
        std::string code = GetMemberText(node, "code");
        if (!code.empty()) line += " [" + code + "]";
        lines.push_back(std::move(line));
        const rapidjson::Value* children = GetArrayMember(node, "childList");
        // Children go one level deeper. A negative depth is treated as 0, so its children are at
        // depth 1.
        if (children && !children->Empty()) BuildShowapiCategoryLines(lines, *children, (depth < 0 ? 0 : depth) + 1);
    }
}

void ParseShowapiCategoryTree(const ApiResponse& response, const BoardLinesCallback& callback) {
    const rapidjson::Value* body = ShowapiBodyOrFail(response, true, callback);
    if (!body) return;
    // Only a "list" array is walked, and an empty one ends as kNoData through Deliver.
    const rapidjson::Value* list = GetArrayMember(*body, "list");
    if (!list) {
        callback({}, kNoData);
        return;
    }
    std::vector<std::string> lines;
    BuildShowapiCategoryLines(lines, *list, 0);
    Deliver(lines, callback);
}

void ParseShowapiSectorStocks(const ApiResponse& response, const BoardLinesCallback& callback) {
    const rapidjson::Value* body = ShowapiBodyOrFail(response, true, callback);
    if (!body) return;
    // The stocks sit inside a "pagebean" object. A missing pagebean or contentlist gives kNoData.
    const rapidjson::Value* page = FindMemberValue(*body, "pagebean");
    if (!page || !page->IsObject()) {
        callback({}, kNoData);
        return;
    }
    const rapidjson::Value* stocks = GetArrayMember(*page, "contentlist");
    if (!stocks) {
        callback({}, kNoData);
        return;
    }
    std::vector<std::string> lines;
    std::string name = GetMemberText(*page, "name");
    std::string current = GetMemberText(*page, "currentPage");
    std::string count = GetMemberText(*page, "allPages");
    // A header is written only when at least one of the three fields is present. For example, name
    // "N" and currentPage "2" give "N 页码:2", and then allPages is passed to AppendPart with "/" as
    // its label.
    if (!name.empty() || !current.empty() || !count.empty()) {
        std::string header = name;
        if (!current.empty()) {
            if (!header.empty()) header += ' ';
            header += "页码:" + current;
        }
        AppendPart(header, "/", count);
        lines.push_back(std::move(header));
    }
    for (const auto& e : stocks->GetArray()) {
        if (!e.IsObject()) continue;
        std::string line = NameWithCode(e);
        AppendPart(line, " 流通市值:", GetMemberText(e, "currcapital_val"));
        AppendPart(line, " 总市值:", GetMemberText(e, "totalcapital_val"));
        AppendPart(line, " 市场:", GetMemberText(e, "market"));
        lines.push_back(std::move(line));
    }
    Deliver(lines, callback);
}

// ---------------------------------------------------------------------------------------------
// ApiClient members (every parameter travels in the URL; the form is empty)

namespace {
// Adapts a parser function and its callback into the JsonCallback that PostShowapiForm expects.
// The callback moves into the closure.
ApiClient::JsonCallback LinesHandler(void (*parse)(const ApiResponse&, const BoardLinesCallback&),
                                     BoardLinesCallback callback) {
    return [parse, callback = std::move(callback)](const ApiResponse& r) { parse(r, callback); };
}
}  // namespace

void ApiClient::FetchConnectDailyDeals(const std::string& beginDate, const std::string& endDate,
                                       BoardLinesCallback callback) {
    // Empty dates are left out of the URL. The form is empty because every parameter is in the
    // path.
    PostShowapiForm(ServiceUrl(service::kApi, ConnectDateRangePath("/api/showapi/131-82", beginDate, endDate)), {},
                    LinesHandler(ParseConnectDailyDeals, std::move(callback)));
}

void ApiClient::FetchNorthSouthFlow(const std::string& beginDate, const std::string& endDate,
                                    BoardLinesCallback callback) {
    PostShowapiForm(ServiceUrl(service::kApi, ConnectDateRangePath("/api/showapi/131-79", beginDate, endDate)), {},
                    LinesHandler(ParseNorthSouthFlow, std::move(callback)));
}

void ApiClient::FetchConnectTopTrades(const std::string& beginDate, const std::string& endDate,
                                      BoardLinesCallback callback) {
    PostShowapiForm(ServiceUrl(service::kApi, ConnectDateRangePath("/api/showapi/131-80", beginDate, endDate)), {},
                    LinesHandler(ParseConnectTopTrades, std::move(callback)));
}

void ApiClient::FetchConnectHoldings(const std::string& code, const std::string& beginDate,
                                     const std::string& endDate, BoardLinesCallback callback) {
    // A holdings request needs a code. The callback is checked before the early call.
    if (code.empty()) {
        if (callback) callback({}, "缺少股票代码");
        return;
    }
    PostShowapiForm(ServiceUrl(service::kApi, ConnectHoldingsPath(code, beginDate, endDate)), {},
                    LinesHandler(ParseConnectHoldings, std::move(callback)));
}

void ApiClient::FetchConnectConstituents(const std::string& market, BoardLinesCallback callback) {
    if (market.empty()) {
        if (callback) callback({}, "缺少市场参数");
        return;
    }
    PostShowapiForm(ServiceUrl(service::kApi, ConnectConstituentsPath(market)), {},
                    LinesHandler(ParseConnectConstituents, std::move(callback)));
}

void ApiClient::FetchShowapiMarketCalendar(const std::string& date, BoardLinesCallback callback) {
    if (date.empty()) {
        if (callback) callback({}, "缺少日期");
        return;
    }
    PostShowapiForm(ServiceUrl(service::kApi, ShowapiMarketCalendarPath(date)), {},
                    LinesHandler(ParseShowapiMarketCalendar, std::move(callback)));
}

// The category tree takes no input, so there is no early check.
void ApiClient::FetchShowapiCategoryTree(BoardLinesCallback callback) {
    PostShowapiForm(ServiceUrl(service::kApi, "/api/showapi/131-60"), {},
                    LinesHandler(ParseShowapiCategoryTree, std::move(callback)));
}

void ApiClient::FetchShowapiSectorStocks(const std::string& sectorCode, int page, BoardLinesCallback callback) {
    // The sector code is checked only for emptiness. The page is clamped in
    // ShowapiSectorStocksPath.
    if (sectorCode.empty()) {
        if (callback) callback({}, "缺少板块编码");
        return;
    }
    PostShowapiForm(ServiceUrl(service::kApi, ShowapiSectorStocksPath(sectorCode, page)), {},
                    LinesHandler(ParseShowapiSectorStocks, std::move(callback)));
}
