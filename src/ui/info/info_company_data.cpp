/*
 * Turns company data (F10) and financial statement replies into list rows, and holds the fixed
 * page and statement tables and the chooser's date and range rules. Record values starting with
 * "[" or "{" are parsed with RapidJSON and expanded line by line; others show as "label: value".
 * Labels come from GetF10FieldLabels or FinancialFieldLabels, with unknown keys shown raw. A
 * non-empty error message short-circuits to a single failure row.
 */
#include "ui/info/info_company_data.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/text_helpers.h"
#include "core/text_util.h"
#include "ui/info/info_labels.h"

namespace {

// Ends the header and closes each record.
const char* const kSeparator = "--------------------";

// Every number is read as a double, so integers also get the six-decimal formatting; objects and
// arrays are written back as compact JSON.
std::string JsonValueText(const rapidjson::Value& value) {
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    if (value.IsNumber()) return FormatDecimal(value.GetDouble(), 6);
    if (value.IsBool()) return value.GetBool() ? "1" : "0";
    if (value.IsNull()) return std::string();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool ParseJson(const std::string& text, rapidjson::Document& doc) {
    // Iterative parsing avoids deep recursion on heavily nested input.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    return !doc.HasParseError();
}

}  // namespace

const std::vector<F10Page>& GetF10Pages() {
    static const std::vector<F10Page> pages = {
        {"公司简介", "hscp/gsjj"},         {"所属指数", "hscp/sszs"},       {"历届高管成员", "hscp/ljgg"},
        {"历届董事会成员", "hscp/ljds"},   {"历届监事会成员", "hscp/ljjj"}, {"近年分红", "hscp/jnfh"},
        {"近年增发", "hscp/jnzf"},         {"解禁限售", "hscp/jjxs"},       {"近一年各季度利润", "hscp/jdlr"},
        {"近一年各季度现金流", "hscp/jdxj"}, {"近年业绩预告", "hscp/yjyg"},   {"财务指标", "hscp/cwzb"},
        {"十大股东", "hscp/sdgd"},         {"十大流通股东", "hscp/ltgd"},   {"股东变化趋势", "hscp/gdbh"},
        {"基金持股", "hscp/jjcg"},
    };
    return pages;
}

std::string FormatCompanyInfoItem(const std::string& json) {
    rapidjson::Document doc;
    // Text that does not parse is returned unchanged.
    if (!ParseJson(json, doc)) return json;
    return JsonValueText(doc);
}

void FormatF10Records(const std::string& label, const std::string& value, std::vector<std::string>& rows) {
    rapidjson::Document doc;
    // Invalid JSON keeps the raw text on a single "label: value" row.
    if (!ParseJson(value, doc)) {
        rows.push_back(label + ": " + value);
        return;
    }
    if (doc.IsArray()) {
        rows.push_back(label + ":");
        int n = 0;
        for (const auto& element : doc.GetArray()) {
            // Items are numbered from 1 and indented two spaces, with their members indented four.
            rows.push_back("  - 项" + std::to_string(++n));
            if (element.IsObject()) {
                for (const auto& member : element.GetObject()) {
                    rows.push_back("    " + std::string(member.name.GetString(), member.name.GetStringLength()) + ": " +
                                   JsonValueText(member.value));
                }
            } else {
                rows.push_back("    " + JsonValueText(element));
            }
        }
        return;
    }
    if (doc.IsObject()) {
        rows.push_back(label + ":");
        for (const auto& member : doc.GetObject()) {
            rows.push_back("  " + std::string(member.name.GetString(), member.name.GetStringLength()) + ": " +
                           JsonValueText(member.value));
        }
        return;
    }
    // A valid scalar document falls back to the raw-text row.
    rows.push_back(label + ": " + value);
}

std::vector<std::string> F10PageRows(const StockItem& stock, const F10Page& page,
                                     const std::vector<FinancialRecord>& records, const std::string& errorMessage) {
    if (!errorMessage.empty()) return {"获取失败: " + errorMessage};
    std::vector<std::string> rows;
    // Gives "股票: 名称 代码", or "股票: 代码" when the name is empty.
    rows.push_back("股票: " + (stock.name.empty() ? std::string() : stock.name + " ") + stock.code);
    rows.push_back("项目: " + page.title);
    rows.push_back(kSeparator);
    if (records.empty()) {
        rows.push_back("暂无数据");
        return rows;
    }
    const auto& labels = GetF10FieldLabels(page.path);
    for (const FinancialRecord& record : records) {
        for (const auto& [key, value] : record) {
            auto found = labels.find(key);
            const std::string& label = found == labels.end() ? key : found->second;
            // Only values whose first character is a bracket go through JSON expansion.
            if (!value.empty() && (value[0] == '[' || value[0] == '{')) {
                FormatF10Records(label, value, rows);
            } else {
                rows.push_back(label + ": " + value);
            }
        }
        rows.push_back(kSeparator);
    }
    return rows;
}

const std::vector<F10Page>& FinancialStatementTypes() {
    static const std::vector<F10Page> types = {
        {"资产负债表", "hsstock/financial/balance"}, {"利润表", "hsstock/financial/income"},
        {"现金流量表", "hsstock/financial/cashflow"}, {"每股指标", "hsstock/financial/pershareindex"},
        {"股本结构", "hsstock/financial/capital"},   {"十大股东", "hsstock/financial/topholder"},
        {"流通股东", "hsstock/financial/flowholder"}, {"港美股", "hsstock/financial/hm"},
    };
    return types;
}

std::string FinancialStatementPath(int32_t choice) {
    const auto& types = FinancialStatementTypes();
    // Any out-of-range choice falls back to the first type, the balance sheet.
    if (choice < 0 || choice >= static_cast<int32_t>(types.size())) choice = 0;
    return types[static_cast<size_t>(choice)].path;
}

std::vector<std::string> FormatReportDate(int year, int month, int day) {
    static const int kEnds[4][2] = {{12, 31}, {9, 30}, {6, 30}, {3, 31}};
    // Dates compare as yyyymmdd integers: for 2024-05-10, today is 20240510, so 20240331 is kept
    // and 20240630 and later are dropped. The year and the 12 before give at most 52 dates.
    const int today = year * 10000 + month * 100 + day;
    std::vector<std::string> dates;
    for (int y = year; y >= year - 12; --y) {
        for (const auto& end : kEnds) {
            const int date = y * 10000 + end[0] * 100 + end[1];
            if (date <= today) dates.push_back(std::to_string(date));
        }
    }
    return dates;
}

std::string FinancialStatementRefusal(const StockItem& stock) {
    std::string market = stock.market;
    if (market.empty()) {
        const std::string& code = stock.code;
        // With no market, an "hk"/"HK" prefix or any five-character code counts as Hong Kong, 6 as
        // sh, and 0 or 3 as sz. Anything else stays empty and is refused below.
        if (code.rfind("hk", 0) == 0 || code.rfind("HK", 0) == 0 || code.size() == 5) {
            market = "hk";
        } else if (!code.empty() && code[0] == '6') {
            market = "sh";
        } else if (!code.empty() && (code[0] == '0' || code[0] == '3')) {
            market = "sz";
        }
    }
    // A given market is compared case-insensitively.
    market = ToLowerAscii(market);
    if (market == "hk") return "港股暂不支持财务报表";
    if (market != "sh" && market != "sz") return "仅支持沪深A股财务报表";
    return std::string();
}

void FinancialStatementRange(const std::string& startBox, const std::string& endBox, std::string& start,
                             std::string& end) {
    start = startBox == "全部" ? std::string() : startBox;
    end = endBox == "全部" ? std::string() : endBox;
    // Plain string comparison orders same-width date texts such as "20230331" < "20231231"; a
    // single bound is kept as it is.
    if (!start.empty() && !end.empty() && end < start) std::swap(start, end);
}

std::vector<std::string> FinancialStatementRows(const std::vector<FinancialRecord>& records,
                                                const std::string& errorMessage) {
    if (!errorMessage.empty()) return {"获取失败: " + errorMessage};
    if (records.empty()) return {"暂无财务数据"};
    const auto& labels = FinancialFieldLabels();
    std::vector<std::string> rows;
    for (const FinancialRecord& record : records) {
        for (const auto& [key, value] : record) {
            auto found = labels.find(key);
            // Unknown keys show under their raw name.
            rows.push_back((found == labels.end() ? key : found->second) + ": " + value);
        }
        rows.push_back(kSeparator);
    }
    return rows;
}
