// Smart picks, the institutional stock pool, the limit-up digest and the market charts.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "api/boards/board_internal.h"
#include "api/boards/board_parsers.h"
#include "core/client_text.h"
#include "core/endpoints.h"
#include "core/json_readers.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

std::string StringMember(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* v = FindMemberValue(object, key);
    // A missing or non-string member gives an empty string rather than an error.
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

double NumberMember(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* v = FindMemberValue(object, key);
    // A missing or non-numeric member reads as 0.0, so a price sent as a string also reads as 0.0.
    return v && v->IsNumber() ? v->GetDouble() : 0.0;
}

// The leading integer of a text as atoi reads it (blanks, a sign, digits; 0 without digits), but
// without atoi's undefined overflow: a number beyond 32 bits gives -1, which is no success code.
int32_t LeadingInt(const char* text) {
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    // Text with no digits gives 0, as atoi would.
    if (end == text) return 0;
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return -1;
    return static_cast<int32_t>(value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Smart picks

void ParseSmartPicks(const ApiResponse& response, const ApiClient::SmartPicksCallback& callback) {
    if (!response.json || !response.json->IsObject()) {
        // Without a JSON object the response's own message is reported, or the invalid-response
        // text when that message is empty.
        callback(std::string(), 0, {}, response.message.empty() ? std::string(kInvalidResponse) : response.message);
        return;
    }
    const rapidjson::Document& root = *response.json;
    std::string asOf = StringMember(root, "as_of");
    const rapidjson::Value* countValue = FindMemberValue(root, "count");
    // A count that is missing or not an int reads as 0 and is replaced below by the number of kept
    // entries.
    int count = countValue && countValue->IsInt() ? countValue->GetInt() : 0;
    const rapidjson::Value* data = FindMemberValue(root, "data");
    if (!data || !data->IsArray()) {
        // The as_of text already read is still passed along with this error.
        callback(asOf, 0, {}, "智能选股数据为空");
        return;
    }
    // An error code with an empty array is the service's failure, not an empty list.
    if (std::string failure = EnvelopeFailureWithoutRecords(response, HoldsRecords(*data)); !failure.empty()) {
        callback(asOf, 0, {}, failure);
        return;
    }
    std::vector<ZnxgItem> items;
    items.reserve(data->Size());
    for (const auto& e : data->GetArray()) {
        if (!e.IsObject()) continue;
        ZnxgItem item;
        item.strategy_code = StringMember(e, "strategy_code");
        item.strategy_name = StringMember(e, "strategy_name");
        item.stock_code = StringMember(e, "stock_code");
        item.stock_name = StringMember(e, "stock_name");
        item.latest_price = NumberMember(e, "latest_price");
        item.change_pct = NumberMember(e, "change_pct");
        item.change_amount = NumberMember(e, "change_amount");
        item.open_price = NumberMember(e, "open_price");
        item.prev_close = NumberMember(e, "prev_close");
        item.pre_high = NumberMember(e, "pre_high");
        item.continuous_days = NumberMember(e, "continuous_days");
        item.continuous_change_pct = NumberMember(e, "continuous_change_pct");
        item.data_date = StringMember(e, "data_date");
        item.pre_date = StringMember(e, "pre_date");
        // Entries with neither a code nor a name are dropped; other missing fields stay empty or
        // 0.0.
        if (!item.stock_code.empty() || !item.stock_name.empty()) items.push_back(std::move(item));
    }
    // With no usable count and 12 kept entries the callback gets 12; a count the service does give
    // is passed unchanged even when entries were dropped.
    if (count == 0) count = static_cast<int>(items.size());
    callback(asOf, count, items, std::string());
}

// ---------------------------------------------------------------------------------------------
// Institutional stock pool

void ParseInstitutionalStockPool(const ApiResponse& response, const ApiClient::StockPoolCallback& callback) {
    if (!response.json) {
        // A missing document reports the response's message as it stands, even when it is empty.
        callback({}, response.message);
        return;
    }
    const rapidjson::Document& root = *response.json;
    if (!root.IsObject()) {
        callback({}, kInvalidResponse);
        return;
    }
    // The status may arrive as a number or as text; when absent it stays -1 and counts as failure,
    // since only 200 is success.
    int32_t code = -1;
    if (const rapidjson::Value* c = FindMemberValue(root, "code")) {
        if (c->IsInt())
            code = c->GetInt();
        else if (c->IsString())
            code = LeadingInt(c->GetString());
    }
    std::string msg = StringMember(root, "msg");
    if (code != 200) {
        // error_detail is preferred over msg, and kFetchFailed stands in when both are empty.
        std::string detail = StringMember(root, "error_detail");
        if (!detail.empty())
            callback({}, detail);
        else
            callback({}, msg.empty() ? std::string(kFetchFailed) : msg);
        return;
    }
    const rapidjson::Value* data = FindMemberValue(root, "data");
    if (!data || !data->IsArray()) {
        callback({}, kNoData);
        return;
    }
    std::vector<StockPoolItem> items;
    items.reserve(data->Size());
    for (const auto& e : data->GetArray()) {
        if (!e.IsObject()) continue;
        StockPoolItem item;
        item.id = StringMember(e, "id");
        item.stock_code = StringMember(e, "stock_code");
        item.stock_name = StringMember(e, "stock_name");
        item.stock_title = StringMember(e, "stock_title");
        item.recommender = StringMember(e, "recommender");
        item.recommend_reason = StringMember(e, "recommend_reason");
        item.recommend_time = StringMember(e, "recommend_time");
        // Unlike smart picks, entries are kept here even when every field is empty.
        items.push_back(std::move(item));
    }
    callback(items, std::string());
}

// ---------------------------------------------------------------------------------------------
// Limit-up digest

std::string SplitReasonText(const std::string& text, const std::string& startMarker, const std::string& endMarker) {
    // Takes the text between the start marker and the end marker, or up to the end when the end
    // marker is empty or absent; for "行业原因：A公司原因：B" the industry call gives "A" and the company
    // call "B". Without the start marker the result is empty.
    if (text.empty()) return std::string();
    size_t start = text.find(startMarker);
    if (start == std::string::npos) return std::string();
    start += startMarker.size();
    // The end marker is searched only after the start marker, so an earlier occurrence is ignored.
    size_t end = endMarker.empty() ? std::string::npos : text.find(endMarker, start);
    std::string reason = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return TruncateText(SanitizeText(reason), 80);
}

void ParseLimitUpDigest(const ApiResponse& response, const BoardLinesCallback& callback) {
    if (!response.json) {
        callback({}, response.message);
        return;
    }
    const rapidjson::Document& root = *response.json;
    const rapidjson::Value* items = nullptr;
    // The answer may be a bare array or an object holding a data array; anything else is reported
    // as invalid.
    if (root.IsArray()) {
        items = &root;
    } else if (const rapidjson::Value* data = FindMemberValue(root, "data"); data && data->IsArray()) {
        items = data;
    }
    if (!items) {
        callback({}, kInvalidResponse);
        return;
    }
    // An error code with an empty array is the service's failure, not an empty list.
    if (items->Empty()) {
        if (std::string failure = EnvelopeFailureWithoutData(response); !failure.empty()) {
            callback({}, failure);
            return;
        }
    }
    // A missing member reads as "-", the placeholder used throughout the line.
    auto text = [](const rapidjson::Value& object, const char* key) {
        const rapidjson::Value* v = FindMemberValue(object, key);
        return v ? JsonValueToText(*v) : std::string("-");
    };
    std::vector<std::string> lines;
    lines.reserve(items->Size());
    for (const auto& item : items->GetArray()) {
        if (!item.IsObject()) continue;
        std::string code = SanitizeText(text(item, "code"));
        std::string name = SanitizeText(text(item, "name"));
        std::string rate = SanitizeText(text(item, "rate"));
        std::string run = SanitizeText(text(item, "jtjb"));

        std::string sectors;
        // Up to three sector names are joined with '/'; entries without a usable name do not count
        // toward the three.
        const rapidjson::Value* sectorList = FindMemberValue(item, "data");
        if (sectorList && sectorList->IsArray()) {
            int counted = 0;
            for (const auto& s : sectorList->GetArray()) {
                if (counted >= 3) break;
                const rapidjson::Value* sectorName = FindMemberValue(s, "name");
                if (!sectorName) continue;
                std::string n = JsonValueToText(*sectorName);
                if (n.empty() || n == "-") continue;
                if (!sectors.empty()) sectors += '/';
                sectors += SanitizeText(n);
                ++counted;
            }
        }
        if (sectors.empty()) sectors = "-";

        // These placeholders stay when the item has no news object or the object lacks the field.
        std::string title = "暂无标题";
        std::string summary = "暂无摘要";
        std::string date = "-";
        std::string industryReason;
        std::string companyReason;
        const rapidjson::Value* news = FindMemberValue(item, "news");
        if (news && news->IsObject()) {
            if (const rapidjson::Value* t = FindMemberValue(*news, "title")) title = JsonValueToText(*t);
            if (const rapidjson::Value* s = FindMemberValue(*news, "summ")) {
                std::string full = JsonValueToText(*s);
                summary = TruncateText(full, 100);
                // Both reasons are cut from the full summary, not the truncated one, so markers
                // past the truncation point are still found.
                industryReason = SplitReasonText(full, "行业原因：", "公司原因：");
                companyReason = SplitReasonText(full, "公司原因：", std::string());
            }
            if (const rapidjson::Value* d = FindMemberValue(*news, "date")) date = JsonValueToText(*d);
        }
        title = SanitizeText(title);
        summary = SanitizeText(summary);
        date = SanitizeText(date);
        // A reason cut inside a character loses the broken end here.
        industryReason = SanitizeText(industryReason);
        companyReason = SanitizeText(companyReason);
        // A rate without a percent sign gets one, so "9.98" shows as "9.98%"; an empty rate or "-"
        // stays "-".
        if (rate.empty() || rate == "-")
            rate = "-";
        else if (rate.find('%') == std::string::npos)
            rate += '%';

        std::string line = name + "(" + code + ")";
        line += " 涨幅:" + rate;
        line += " 连板:" + run;
        line += " 板块:" + sectors;
        line += " 题材:" + title;
        // The date appears only when present; a company reason takes the summary's place, so the
        // summary shows only without one.
        if (!date.empty() && date != "-") line += " 日期:" + date;
        if (!industryReason.empty()) line += " 行业原因:" + industryReason;
        if (!companyReason.empty())
            line += " 公司原因:" + companyReason;
        else if (!summary.empty())
            line += " 摘要:" + summary;
        // The joined line is sanitized once more as a whole.
        lines.push_back(SanitizeText(line));
    }
    callback(lines, std::string());
}

// ---------------------------------------------------------------------------------------------
// Market charts

std::string JqkaChartPath(const std::string& chartKey) {
    // The chart key is URL-encoded so characters such as '&' or spaces cannot break the query.
    return "/fuyao/market_analysis_api/chart/v1/get_chart_data?chart_key=" + UrlEncode(chartKey);
}

std::string FormatMinuteTime(int64_t milliseconds) {
    // Zero or negative times, failed conversions and an empty strftime result all give "-".
    if (milliseconds <= 0) return "-";
    // Market times are China times whatever the machine's zone.
    std::tm parts{};
    // Milliseconds are divided down to whole seconds, dropping the sub-second part.
    if (!ToChinaTime(milliseconds / 1000, parts)) return "-";
    char buffer[64];
    size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &parts);
    return n ? std::string(buffer, n) : std::string("-");
}

std::string FormatChartValue(const rapidjson::Value& value) {
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    // Integers print exactly; only other numbers go through FormatFixedPrecision with precision 4,
    // and booleans, nulls, arrays and objects become "-".
    if (value.IsInt64()) return std::to_string(value.GetInt64());
    if (value.IsUint64()) return std::to_string(value.GetUint64());
    if (value.IsNumber()) return FormatFixedPrecision(value, 4);
    return "-";
}

void ParseJqkaChartData(const ApiResponse& response, int points, const BoardLinesCallback& callback) {
    if (!response.json || !response.json->IsObject()) {
        callback({}, response.message.empty() ? std::string(kInvalidResponse) : response.message);
        return;
    }
    const rapidjson::Value* data = FindMemberValue(*response.json, "data");
    const rapidjson::Value* charts = data && data->IsObject() ? FindMemberValue(*data, "charts") : nullptr;
    if (!charts || !charts->IsObject()) {
        callback({}, kInvalidResponse);
        return;
    }
    const rapidjson::Value* pointList = FindMemberValue(*charts, "point_list");
    if (!pointList || !pointList->IsArray()) {
        callback({}, "No point_list");
        return;
    }
    std::vector<std::string> columns;
    if (const rapidjson::Value* header = FindMemberValue(*charts, "header"); header && header->IsArray()) {
        for (const auto& h : header->GetArray()) {
            if (!h.IsObject()) continue;
            // A header's string name is the column label; without one its string key is used, and
            // without either the label is "v".
            std::string column = StringMember(h, "name");
            const rapidjson::Value* name = FindMemberValue(h, "name");
            if (!(name && name->IsString())) {
                const rapidjson::Value* key = FindMemberValue(h, "key");
                column = key && key->IsString() ? std::string(key->GetString(), key->GetStringLength()) : "v";
            }
            columns.push_back(std::move(column));
        }
    }
    std::vector<std::string> lines;
    if (const rapidjson::Value* name = FindMemberValue(*charts, "name"); name && name->IsString())
        lines.push_back("名称:" + std::string(name->GetString(), name->GetStringLength()));

    const size_t count = pointList->Size();
    // Only the last points entries are kept, 240 when points is not positive; with 300 entries and
    // points 0 the loop covers indices 60 to 299.
    const size_t wanted = points > 0 ? static_cast<size_t>(points) : 240;
    const size_t first = count > wanted ? count - wanted : 0;
    lines.reserve(lines.size() + count - first);
    for (size_t i = first; i < count; ++i) {
        const rapidjson::Value& point = (*pointList)[static_cast<rapidjson::SizeType>(i)];
        // Non-array entries are skipped, so fewer lines than entries can result.
        if (!point.IsArray()) continue;
        std::string line;
        rapidjson::SizeType start = 0;
        // A leading integer above 100000000000 is read as a millisecond time and printed as 时间;
        // the values after it then line up with header column 0 onward.
        if (!point.Empty() && point[0].IsInt64() && point[0].GetInt64() > 100000000000LL) {
            line = "时间:" + FormatMinuteTime(point[0].GetInt64());
            start = 1;
        }
        for (rapidjson::SizeType j = start; j < point.Size(); ++j) {
            size_t k = j - start;
            if (!line.empty()) line += ' ';
            // Values past the header get positional labels: with the single header "price" and
            // values 3.2 and 5 the line reads "price:3.2 v2:5".
            if (k < columns.size()) {
                line += columns[k];
            } else {
                line += 'v';
                line += std::to_string(k + 1);
            }
            line += ':';
            line += FormatChartValue(point[j]);
        }
        lines.push_back(std::move(line));
    }
    callback(lines, std::string());
}

// ---------------------------------------------------------------------------------------------
// ApiClient members

void ApiClient::FetchSmartPicks(SmartPicksCallback callback) {
    // The callback is moved into the request's completion lambda, which parses the response and
    // hands the result to it.
    FetchJson(ServiceUrl(service::kApi, "/data/api/znxg/today"),
              [callback = std::move(callback)](const ApiResponse& r) { ParseSmartPicks(r, callback); });
}

void ApiClient::FetchInstitutionalStockPool(StockPoolCallback callback) {
    FetchJson(ServiceUrl(service::kApi443, "/api/institutional_stock_pool.php"),
              [callback = std::move(callback)](const ApiResponse& r) { ParseInstitutionalStockPool(r, callback); });
}

void ApiClient::FetchLimitUpDigest(BoardLinesCallback callback) {
    FetchJson(ServiceUrl(service::kThsOpen, "/open/api/wencai/zhangting5.txt"),
              [callback = std::move(callback)](const ApiResponse& r) { ParseLimitUpDigest(r, callback); });
}

void ApiClient::FetchJqkaChartData(const std::string& chartKey, int points, BoardLinesCallback callback) {
    if (chartKey.empty()) {
        // An empty key is reported at once without any request, and only when a callback is set.
        if (callback) callback({}, "chart_key empty");
        return;
    }
    FetchJson(ServiceUrl(service::kThsMarket, JqkaChartPath(chartKey)),
              [callback = std::move(callback), points](const ApiResponse& r) {
                  // points is captured by value, so the parse trims to the count asked for when
                  // the fetch was started.
                  ParseJqkaChartData(r, points, callback);
              });
}
