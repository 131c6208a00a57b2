// Stock data tables (financial statements, company-data pages) and the periodic-report lists.
#include <utility>

#include "api/news/news_json.h"
#include "api/news/news_parsers.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "core/json_readers.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

std::string RecordValueText(const rapidjson::Value& v) {
    if (v.IsString()) return news_json::Text(v);
    if (v.IsNumber()) return FormatDecimal(v.GetDouble(), 6);
    if (v.IsBool()) return v.GetBool() ? "1" : "0";
    if (v.IsObject() || v.IsArray()) return JsonToText(v);
    return {};
}

// Whether a root object holds a field of a row beside its envelope's code and message.
bool HoldsRowFields(const rapidjson::Value& root) {
    for (const auto& member : root.GetObject()) {
        const std::string key = news_json::Text(member.name);
        if (key == "code" || key == "msg" || key == "message" || key == "mesage" || key == "data") continue;
        if (!RecordValueText(member.value).empty()) return true;
    }
    return false;
}

// A root object that is a refusal rather than a table row: an envelope code other than 0 with a
// message, or, without an envelope code, an HTTP error status. Read as data it would show the error
// envelope as a row of the table and hide the failure. A code 200 beside the fields of a row is that row,
// as the other parsers read records that came under it.
bool IsRefusal(const ApiResponse& reply) {
    const rapidjson::Value& root = *reply.json;
    int32_t code = 0;
    if (!EnvelopeCode(reply, code)) return reply.code >= 400;  // the HTTP status, there being no envelope code
    if (code == 0 || (code == 200 && HoldsRowFields(root))) return false;
    for (const char* key : {"msg", "message", "mesage"}) {
        const rapidjson::Value* m = news_json::Member(root, key);
        if (m && m->IsString()) return true;
    }
    return false;
}

// Whether an envelope's "data" brings table rows. A row is a set of figures: a flat object holding a
// number is one even without any text, while counts beside an empty list ({"items":[],"total":0}) are
// an empty page.
bool DataHoldsRows(const rapidjson::Value& data) {
    if (HoldsRecords(data)) return true;
    if (!data.IsObject()) return false;
    bool figure = false;
    for (const auto& member : data.GetObject()) {
        if (member.value.IsObject() || member.value.IsArray()) return false;
        figure = figure || member.value.IsNumber();
    }
    return figure;
}

}  // namespace

void FormatRecordValues(std::vector<FinancialRecord>& records, const rapidjson::Value& row) {
    if (!row.IsObject()) return;
    FinancialRecord record;
    for (const auto& member : row.GetObject()) {
        std::string value = RecordValueText(member.value);
        if (value.empty()) continue;
        record[news_json::Text(member.name)] = std::move(value);
    }
    records.push_back(std::move(record));
}

InfoList<FinancialRecord> ParseFinancialStatements(const ApiResponse& reply) {
    InfoList<FinancialRecord> result;
    // A bare record may carry a "code" of its own (a stock code): only an envelope's data is judged.
    const rapidjson::Value* data = reply.json ? news_json::Member(*reply.json, "data") : nullptr;
    if (std::string failure = data ? EnvelopeFailureWithoutRecords(reply, DataHoldsRows(*data)) : std::string();
        !failure.empty()) {
        result.error = failure;
        return result;
    }
    if (!reply.json) {
        result.error = reply.message;
        return result;
    }
    const rapidjson::Value& root = *reply.json;
    const rapidjson::Value* rows = nullptr;
    if (root.IsArray()) {
        rows = &root;
    } else if (root.IsObject()) {
        const rapidjson::Value* data = news_json::Member(root, "data");
        if (data && data->IsArray()) {
            rows = data;
        } else if (data && data->IsObject()) {
            FormatRecordValues(result.records, *data);
            return result;
        } else {
            if (IsRefusal(reply)) {
                result.error = reply.message.empty() ? std::string(kRequestFailed) : reply.message;
                return result;
            }
            FormatRecordValues(result.records, root);
            return result;
        }
    } else {
        result.error = kInvalidResponse;
        return result;
    }
    result.records.reserve(rows->Size());
    for (const rapidjson::Value& row : rows->GetArray()) FormatRecordValues(result.records, row);
    return result;
}

InfoPage<EmFinancialReportItem> ParseFinancialReports(const ApiResponse& reply, int32_t requestedSize) {
    InfoPage<EmFinancialReportItem> page;
    page.error = EnvelopeFailure(reply);
    if (!page.error.empty()) return page;
    const rapidjson::Value* items = reply.json ? GetDataItemsArray(*reply.json) : nullptr;
    if (!items) {
        page.error = kInvalidResponse;
        return page;
    }
    const rapidjson::Value& data = *GetDataMember(*reply.json);
    int32_t total = GetIntMember(data, "total", 0);
    int32_t size = GetIntMember(data, "size", requestedSize);
    if (size <= 0) size = requestedSize;
    page.pages = PageCount(total, size);
    page.records.reserve(items->Size());
    for (const rapidjson::Value& obj : items->GetArray()) {
        if (!obj.IsObject()) continue;
        EmFinancialReportItem row;
        row.kind = GetMemberText(obj, "kind");
        row.code = GetMemberText(obj, "code");
        row.secu_code = GetMemberText(obj, "secu_code");
        row.name = GetMemberText(obj, "name");
        row.trade_market = GetMemberText(obj, "trade_market");
        row.security_type = GetMemberText(obj, "security_type");
        row.report_date = GetMemberText(obj, "report_date");
        row.report_type = GetMemberText(obj, "report_type");
        row.report_year = GetMemberText(obj, "report_year");
        row.data_type = GetMemberText(obj, "data_type");
        row.notice_date = GetMemberText(obj, "notice_date");
        row.update_date = GetMemberText(obj, "update_date");
        row.appoint_publish_date = GetMemberText(obj, "appoint_publish_date");
        row.actual_publish_date = GetMemberText(obj, "actual_publish_date");
        if (news_json::Member(obj, "residual_days")) {
            row.residual_days = GetIntMember(obj, "residual_days", 0);
            row.has_residual_days = true;
        }
        row.basic_eps = GetMemberText(obj, "basic_eps");
        row.deduct_basic_eps = GetMemberText(obj, "deduct_basic_eps");
        row.revenue = GetMemberText(obj, "revenue");
        row.revenue_yoy = GetMemberText(obj, "revenue_yoy");
        row.net_profit = GetMemberText(obj, "net_profit");
        row.net_profit_yoy = GetMemberText(obj, "net_profit_yoy");
        row.roe = GetMemberText(obj, "roe");
        row.bps = GetMemberText(obj, "bps");
        row.assign_desc = GetMemberText(obj, "assign_desc");
        row.industry_name = GetMemberText(obj, "industry_name");
        row.predict_finance = GetMemberText(obj, "predict_finance");
        row.predict_type = GetMemberText(obj, "predict_type");
        row.predict_content = GetMemberText(obj, "predict_content");
        row.predict_amt_lower = GetMemberText(obj, "predict_amt_lower");
        row.predict_amt_upper = GetMemberText(obj, "predict_amt_upper");
        row.predict_ratio_lower = GetMemberText(obj, "predict_ratio_lower");
        row.predict_ratio_upper = GetMemberText(obj, "predict_ratio_upper");
        row.change_reason = GetMemberText(obj, "change_reason");
        row.forecast_state = GetMemberText(obj, "forecast_state");
        row.is_published = TryGetBoolMember(obj, "is_published", &row.has_is_published);
        if (!row.code.empty() || !row.name.empty()) page.records.push_back(std::move(row));
    }
    return page;
}

void ApiClient::FetchFinancialStatements(const std::string& path, const std::string& symbol,
                                         const std::string& startDate, const std::string& endDate,
                                         FinancialRecordsCallback callback) {
    if (symbol.empty()) {
        if (callback) callback({}, "symbol empty");
        return;
    }
    // The table path is one of the views' fixed page paths; its slashes stay path separators.
    std::string url = ServiceUrl(service::kApi, "/api/stock/" + path + "/" + UrlEncode(symbol));
    if (!startDate.empty()) url += "?st=" + UrlEncode(startDate);
    if (!endDate.empty()) url += std::string(startDate.empty() ? "?" : "&") + "et=" + UrlEncode(endDate);
    FetchJson(url, [callback = std::move(callback)](const ApiResponse& reply) {
        InfoList<FinancialRecord> result = ParseFinancialStatements(reply);
        if (callback) callback(result.records, result.error);
    });
}

void ApiClient::FetchFinancialReports(const std::string& kind, const std::string& code, const std::string& year,
                                      const std::string& reportType, int32_t page, int32_t size,
                                      FinancialReportsCallback callback) {
    std::string k = TrimCopy(kind);
    if (k.empty()) k = "appointment";
    std::string c = TrimCopy(code), y = TrimCopy(year), t = TrimCopy(reportType);
    if (page < 1) page = 1;
    if (size > 100) size = 100;
    if (size < 1) size = 1;
    std::string url = ServiceUrl(service::kApi, "/api/sina/eastmoney/reports/" + UrlEncode(k)) +
                      "?page=" + std::to_string(page) + "&size=" + std::to_string(size);
    if (!c.empty()) url += "&code=" + UrlEncode(c);
    if (!y.empty()) url += "&year=" + UrlEncode(y);
    if (!t.empty()) url += "&report_type=" + UrlEncode(t);
    FetchJson(url, [callback = std::move(callback), size](const ApiResponse& reply) {
        InfoPage<EmFinancialReportItem> result = ParseFinancialReports(reply, size);
        if (callback) callback(result.records, result.pages, result.error);
    });
}
