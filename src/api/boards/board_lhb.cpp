// Dragon-tiger list: listings, statistics, branch ranking (records) and the detail texts (lines).
#include <string>
#include <utility>
#include <vector>

#include "api/boards/board_internal.h"
#include "api/boards/board_parsers.h"
#include "core/endpoints.h"
#include "core/json_readers.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// Fills in a default page size and caps it: zero or a negative count becomes 20, and anything
// above 100 becomes 100. For example, -5 gives 20, 37 stays 37, and 250 gives 100.
int ClampCount(int count) {
    if (count <= 0) count = 20;
    return count > 100 ? 100 : count;
}

// The item array of a dragon-tiger list reply: root "data" object, its "items" array. The envelope
// failure comes first; nullptr after the callback has been told.
template <class Callback>
const rapidjson::Value* LhbItems(const ApiResponse& response, const Callback& callback) {
    // The envelope check runs first so that a server error reaches the callback with its own text
    // instead of as kInvalidResponse. On a nullptr return the callback has already been called
    // with an empty list, so the caller must return without calling it again.
    std::string failure = BoardFailureText(response);
    if (!failure.empty()) {
        callback({}, failure);
        return nullptr;
    }
    // A reply with no parsed document, a non-object "data", or a missing or non-array "items"
    // counts as invalid. An empty "items" array still returns non-null, so the parser then reports
    // an empty list with an empty error.
    const rapidjson::Value* data = response.json ? FindMemberValue(*response.json, "data") : nullptr;
    const rapidjson::Value* items = data && data->IsObject() ? FindMemberValue(*data, "items") : nullptr;
    if (!items || !items->IsArray()) {
        callback({}, kInvalidResponse);
        return nullptr;
    }
    return items;
}

// A row of parts: the finished text trimmed; nothing for an empty row.
void AddRow(std::vector<std::string>& lines, const std::string& row) {
    // Trimming removes the leading space that AppendPart leaves when a row's first part is empty.
    // For example, an empty branch name with buy "100" builds " 买:100", and this keeps "买:100".
    std::string trimmed = TrimCopy(row);
    if (!trimmed.empty()) lines.push_back(std::move(trimmed));
}

// An empty value adds nothing, so a label never appears on a line by itself.
void AddLabelled(std::vector<std::string>& lines, const char* label, const std::string& value) {
    if (!value.empty()) lines.push_back(label + value);
}

// A section of rows, one per object element; at most `limit` non-empty rows (0: no limit).
template <class RowFn>
void AddRows(std::vector<std::string>& lines, const rapidjson::Value& array, size_t limit, RowFn row) {
    // The count only goes up when AddRow actually pushed a line. Non-object elements and rows that
    // trim to empty therefore do not use up the limit. With limit 5 and eight objects of which two
    // yield empty rows, five rows are taken from the other six. A limit of 0 makes the break test
    // always false.
    size_t added = 0;
    for (const auto& element : array.GetArray()) {
        if (limit && added >= limit) break;
        if (!element.IsObject()) continue;
        size_t before = lines.size();
        AddRow(lines, row(element));
        if (lines.size() > before) ++added;
    }
}

// Returns null when the member is missing or is not an array. An empty array comes back non-null,
// so callers that only test for null still write their blank line and header with no rows under
// it.
const rapidjson::Value* ArrayMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* v = FindMemberValue(object, name);
    return v && v->IsArray() ? v : nullptr;
}

// Rows "周期:cycle 上榜:times 净买:amount" of the institution summaries.
std::string InstitutionSummaryRow(const rapidjson::Value& e) {
    // Shared by the stock detail's "institution_summary" and the institutions reply's "summary".
    // If the cycle is missing, the row starts with a space that AddRow trims.
    std::string row;
    AppendPart(row, "周期:", GetMemberText(e, "statistics_cycle"));
    AppendPart(row, " 上榜:", GetMemberText(e, "on_list_times"));
    AppendPart(row, " 净买:", GetMemberText(e, "net_buy_amount"));
    return row;
}

// Follows the same order as LhbItems: the envelope failure first, then the payload as found by
// GetPayloadObject. `data` may be assigned even when false is returned, so callers must return on
// false without reading it. The callback has been called exactly once in that case.
template <class Callback>
bool DetailObject(const ApiResponse& response, const Callback& callback, const rapidjson::Value*& data) {
    std::string failure = BoardFailureText(response);
    if (!failure.empty()) {
        callback({}, failure);
        return false;
    }
    data = GetPayloadObject(response);
    if (!data || !data->IsObject()) {
        callback({}, kInvalidResponse);
        return false;
    }
    return true;
}

}  // namespace

// The same defaulting is applied to the paths and to the cycle captured by FetchLhbStats. This
// makes the stats summary show the cycle that was actually requested.
std::string LhbCycleOrDefault(const std::string& cycle) { return cycle.empty() ? std::string("04") : cycle; }

std::string LhbDetailsPath(int count) {
    // Always asks for the first page. The page size is the clamped count.
    return "/api/sina/eastmoney/lhb/details?page=1&size=" + std::to_string(ClampCount(count));
}

std::string LhbStatsPath(const std::string& cycle, int count) {
    // The cycle is percent-encoded so that a caller's value stays inside this one query parameter.
    return "/api/sina/eastmoney/lhb/stats?cycle=" + UrlEncode(LhbCycleOrDefault(cycle)) +
           "&page=1&size=" + std::to_string(ClampCount(count));
}

std::string LhbBranchRanksPath(const std::string& cycle, int count) {
    return "/api/sina/eastmoney/lhb/departments/ranks?cycle=" + UrlEncode(LhbCycleOrDefault(cycle)) +
           "&page=1&size=" + std::to_string(ClampCount(count));
}

// Each object with a non-empty "code" becomes one record; other elements are skipped. The reserve
// uses the array size, so the list may end up shorter. The code, name and trade date are each
// copied into a second field (security_code, security_name, date).
void ParseLhbDetails(const ApiResponse& response, const ApiClient::LhbCallback& callback) {
    const rapidjson::Value* items = LhbItems(response, callback);
    if (!items) return;
    std::vector<LhbItem> list;
    list.reserve(items->Size());
    for (const auto& e : items->GetArray()) {
        if (!e.IsObject()) continue;
        LhbItem item;
        item.code = GetMemberText(e, "code");
        item.security_code = item.code;
        item.name = GetMemberText(e, "name");
        item.security_name = item.name;
        item.explanation = GetMemberText(e, "explanation");
        // "explain" fills in the explanation only when "explanation" is empty. "explain" is also
        // kept in its own field below, so it can end up in both.
        if (item.explanation.empty()) item.explanation = GetMemberText(e, "explain");
        item.trade_date = GetMemberText(e, "trade_date");
        item.date = item.trade_date;
        item.close_price = GetMemberText(e, "close_price");
        item.change_rate = GetMemberText(e, "change_rate");
        item.billboard_net_amt = GetMemberText(e, "billboard_net_amt");
        item.billboard_buy_amt = GetMemberText(e, "billboard_buy_amt");
        item.billboard_sell_amt = GetMemberText(e, "billboard_sell_amt");
        item.billboard_deal_amt = GetMemberText(e, "billboard_deal_amt");
        item.turnover_rate = GetMemberText(e, "turnover_rate");
        item.explain = GetMemberText(e, "explain");
        if (!item.code.empty()) list.push_back(std::move(item));
    }
    callback(list, std::string());
}

// Reads the same record type as the details reply, but the trade date comes from
// "latest_trade_date" and the net amount from "billboard_net_buy". The explanation is a summary
// built here rather than read from the reply.
void ParseLhbStats(const ApiResponse& response, const std::string& cycle, const ApiClient::LhbCallback& callback) {
    const rapidjson::Value* items = LhbItems(response, callback);
    if (!items) return;
    std::vector<LhbItem> list;
    list.reserve(items->Size());
    for (const auto& e : items->GetArray()) {
        if (!e.IsObject()) continue;
        LhbItem item;
        item.code = GetMemberText(e, "code");
        item.security_code = item.code;
        item.name = GetMemberText(e, "name");
        item.security_name = item.name;
        item.trade_date = GetMemberText(e, "latest_trade_date");
        item.date = item.trade_date;
        item.close_price = GetMemberText(e, "close_price");
        item.change_rate = GetMemberText(e, "change_rate");
        item.billboard_net_amt = GetMemberText(e, "billboard_net_buy");
        item.billboard_buy_amt = GetMemberText(e, "billboard_buy_amt");
        item.billboard_sell_amt = GetMemberText(e, "billboard_sell_amt");
        item.billboard_deal_amt = GetMemberText(e, "billboard_deal_amt");
        item.turnover_rate = GetMemberText(e, "turnover_rate");

        // "上榜次数:3 净买额:1500 周期:04", each part only with its value.
        std::string summary;
        // Joins only the non-empty parts, with single spaces. For example, times "3", an empty net
        // amount and cycle "04" give "上榜次数:3 周期:04".
        auto add = [&summary](const char* label, const std::string& value) {
            if (value.empty()) return;
            if (!summary.empty()) summary += ' ';
            summary += label;
            summary += value;
        };
        add("上榜次数:", GetMemberText(e, "billboard_times"));
        add("净买额:", item.billboard_net_amt);
        // `cycle` is the value the caller passed. FetchLhbStats has already defaulted it, but a
        // direct call with an empty cycle leaves out the cycle part.
        add("周期:", cycle);
        item.explanation = std::move(summary);
        if (!item.code.empty()) list.push_back(std::move(item));
    }
    callback(list, std::string());
}

// A row is kept when it has either a branch code or a branch name; rows with neither are dropped.
// "cycle" is copied from "statistics_cycle".
void ParseLhbBranchRanks(const ApiResponse& response, const ApiClient::LhbBranchRankCallback& callback) {
    const rapidjson::Value* items = LhbItems(response, callback);
    if (!items) return;
    std::vector<LhbBranchRankItem> list;
    list.reserve(items->Size());
    for (const auto& e : items->GetArray()) {
        if (!e.IsObject()) continue;
        LhbBranchRankItem item;
        item.operate_dept_code = GetMemberText(e, "operate_dept_code");
        item.operate_dept_name = GetMemberText(e, "operate_dept_name");
        item.statistics_cycle = GetMemberText(e, "statistics_cycle");
        item.cycle = item.statistics_cycle;
        item.buy_times = GetMemberText(e, "buy_times");
        item.sell_times = GetMemberText(e, "sell_times");
        item.total_times = GetMemberText(e, "total_times");
        item.buy_amount = GetMemberText(e, "buy_amount");
        item.sell_amount = GetMemberText(e, "sell_amount");
        item.net_amount = GetMemberText(e, "net_amount");
        item.avg_rise_1d = GetMemberText(e, "avg_rise_1d");
        item.win_rate_1d = GetMemberText(e, "win_rate_1d");
        item.avg_rise_2d = GetMemberText(e, "avg_rise_2d");
        item.win_rate_2d = GetMemberText(e, "win_rate_2d");
        item.avg_rise_3d = GetMemberText(e, "avg_rise_3d");
        item.win_rate_3d = GetMemberText(e, "win_rate_3d");
        item.avg_rise_10d = GetMemberText(e, "avg_rise_10d");
        item.win_rate_10d = GetMemberText(e, "win_rate_10d");
        if (!item.operate_dept_code.empty() || !item.operate_dept_name.empty()) list.push_back(std::move(item));
    }
    callback(list, std::string());
}

// ---------------------------------------------------------------------------------------------
// Detail texts

std::string LhbBranchDetailPath(const std::string& branchCode) {
    // The branch code is percent-encoded so that it stays one path segment. The page size is fixed
    // at 20.
    return "/api/sina/eastmoney/lhb/departments/" + UrlEncode(branchCode) + "?page=1&size=20";
}

std::string LhbStockDetailPath(const std::string& code) {
    return "/api/sina/eastmoney/lhb/stock/" + UrlEncode(code) + "?page=1&size=10";
}

std::string LhbStockBranchesPath(const std::string& code, const std::string& cycle) {
    return "/api/sina/eastmoney/lhb/stock/" + UrlEncode(code) + "/departments?cycle=" +
           UrlEncode(LhbCycleOrDefault(cycle)) + "&page=1&size=20";
}

std::string LhbStockInstitutionsPath(const std::string& code) {
    return "/api/sina/eastmoney/lhb/stock/" + UrlEncode(code) + "/institutions?page=1&size=20";
}

// Writes nothing unless `branches` is a non-empty array. Otherwise it adds a blank separator line,
// the header, and at most five non-empty rows.
void FormatLhbBranchLines(std::vector<std::string>& lines, const rapidjson::Value& branches,
                          const std::string& header) {
    if (!branches.IsArray() || branches.Empty()) return;
    lines.emplace_back();
    lines.push_back(header);
    AddRows(lines, branches, 5, [](const rapidjson::Value& e) {
        std::string row = GetMemberText(e, "operate_dept_name");
        AppendPart(row, " 买:", GetMemberText(e, "buy"));
        AppendPart(row, " 卖:", GetMemberText(e, "sell"));
        AppendPart(row, " 净:", GetMemberText(e, "net"));
        return row;
    });
}

// The code line is always written, even with an empty code. The other sections appear only when
// their members exist with the right type.
void ParseLhbBranchDetail(const ApiResponse& response, const BoardLinesCallback& callback) {
    const rapidjson::Value* data = nullptr;
    if (!DetailObject(response, callback, data)) return;
    std::vector<std::string> lines;
    lines.push_back("营业部代码: " + GetMemberText(*data, "code"));
    const rapidjson::Value* profile = FindMemberValue(*data, "profile");
    if (profile && profile->IsObject()) {
        lines.emplace_back();
        lines.push_back("[营业部资料]");
        AddLabelled(lines, "名称: ", GetMemberText(*profile, "operate_dept_name"));
        std::string province = GetMemberText(*profile, "province");
        std::string city = GetMemberText(*profile, "city");
        // Written when either part is present, joined by one space. For example, a province with
        // an empty city leaves a trailing space.
        if (!province.empty() || !city.empty()) lines.push_back("地区: " + province + " " + city);
        AddLabelled(lines, "地址: ", GetMemberText(*profile, "address"));
        AddLabelled(lines, "简介: ", GetMemberText(*profile, "profile"));
    }
    if (const rapidjson::Value* items = ArrayMember(*data, "items")) {
        lines.emplace_back();
        lines.push_back("[历史成交明细]");
        // Every history row is listed, with no limit.
        AddRows(lines, *items, 0, [](const rapidjson::Value& e) {
            std::string row = GetMemberText(e, "trade_date");
            AppendPart(row, " ", GetMemberText(e, "name"));
            AppendPart(row, " ", GetMemberText(e, "code"));
            AppendPart(row, " 净额:", GetMemberText(e, "billboard_net_amt"));
            return row;
        });
    }
    callback(lines, std::string());
}

// The stock line is written only when a name or a code is present. Each later section starts with
// a blank line and a header and appears only when its object or array exists.
void ParseLhbStockDetail(const ApiResponse& response, const BoardLinesCallback& callback) {
    const rapidjson::Value* data = nullptr;
    if (!DetailObject(response, callback, data)) return;
    std::vector<std::string> lines;
    std::string name = GetMemberText(*data, "name");
    std::string code = GetMemberText(*data, "code");
    if (!name.empty() || !code.empty()) {
        std::string line = "股票: " + name;
        AppendPart(line, " ", code);
        lines.push_back(std::move(line));
    }
    AddLabelled(lines, "最近上榜: ", GetMemberText(*data, "latest_trade_date"));

    const rapidjson::Value* summary = FindMemberValue(*data, "summary");
    if (summary && summary->IsObject()) {
        lines.emplace_back();
        lines.push_back("[最近一次上榜]");
        AddLabelled(lines, "上榜原因: ", GetMemberText(*summary, "explanation"));
        AddLabelled(lines, "收盘价: ", GetMemberText(*summary, "close_price"));
        AddLabelled(lines, "涨跌幅: ", GetMemberText(*summary, "change_rate"));
        AddLabelled(lines, "成交额: ", GetMemberText(*summary, "accum_amount"));
    }
    const rapidjson::Value* stats = FindMemberValue(*data, "stats");
    if (stats && stats->IsObject()) {
        lines.emplace_back();
        lines.push_back("[近周期统计]");
        AddLabelled(lines, "近1月上榜: ", GetMemberText(*stats, "billboard_times_1m"));
        AddLabelled(lines, "近3月上榜: ", GetMemberText(*stats, "billboard_times_3m"));
        AddLabelled(lines, "近6月上榜: ", GetMemberText(*stats, "billboard_times_6m"));
        AddLabelled(lines, "近1月涨幅: ", GetMemberText(*stats, "rise_1m"));
        AddLabelled(lines, "近3月涨幅: ", GetMemberText(*stats, "rise_3m"));
        AddLabelled(lines, "近6月涨幅: ", GetMemberText(*stats, "rise_6m"));
    }
    // Looked up with FindMemberValue rather than ArrayMember because FormatLhbBranchLines does its
    // own array and empty checks.
    if (const rapidjson::Value* buy = FindMemberValue(*data, "top_buy_departments"))
        FormatLhbBranchLines(lines, *buy, "[买入前五营业部]");
    if (const rapidjson::Value* sell = FindMemberValue(*data, "top_sell_departments"))
        FormatLhbBranchLines(lines, *sell, "[卖出前五营业部]");

    const rapidjson::Value* institutions = ArrayMember(*data, "institution_summary");
    // Unlike the branch detail reply, an empty array here adds no header.
    if (institutions && !institutions->Empty()) {
        lines.emplace_back();
        lines.push_back("[机构席位统计]");
        AddRows(lines, *institutions, 0, InstitutionSummaryRow);
    }
    const rapidjson::Value* items = ArrayMember(*data, "items");
    if (items && !items->Empty()) {
        lines.emplace_back();
        lines.push_back("[历史上榜记录]");
        // At most ten history rows are kept, counted as non-empty rows.
        AddRows(lines, *items, 10, [](const rapidjson::Value& e) {
            std::string row = GetMemberText(e, "trade_date");
            AppendPart(row, " ", GetMemberText(e, "explanation"));
            AppendPart(row, " 涨跌:", GetMemberText(e, "change_rate"));
            return row;
        });
    }
    callback(lines, std::string());
}

// The code line is always written, and the cycle line only when the reply carries a cycle. The
// items section is added for any array, including an empty one.
void ParseLhbStockBranches(const ApiResponse& response, const BoardLinesCallback& callback) {
    const rapidjson::Value* data = nullptr;
    if (!DetailObject(response, callback, data)) return;
    std::vector<std::string> lines;
    lines.push_back("股票代码: " + GetMemberText(*data, "code"));
    AddLabelled(lines, "统计周期: ", GetMemberText(*data, "cycle"));
    if (const rapidjson::Value* buy = FindMemberValue(*data, "top_buy_departments"))
        FormatLhbBranchLines(lines, *buy, "[最新买入前五]");
    if (const rapidjson::Value* sell = FindMemberValue(*data, "top_sell_departments"))
        FormatLhbBranchLines(lines, *sell, "[最新卖出前五]");
    if (const rapidjson::Value* items = ArrayMember(*data, "items")) {
        lines.emplace_back();
        lines.push_back("[营业部统计]");
        AddRows(lines, *items, 0, [](const rapidjson::Value& e) {
            std::string row = GetMemberText(e, "operate_dept_name");
            AppendPart(row, " 上榜:", GetMemberText(e, "on_list_times"));
            AppendPart(row, " 净买:", GetMemberText(e, "net_buy_amount"));
            return row;
        });
    }
    callback(lines, std::string());
}

// The summary and history sections each appear whenever their member is an array, even an empty
// one.
void ParseLhbStockInstitutions(const ApiResponse& response, const BoardLinesCallback& callback) {
    const rapidjson::Value* data = nullptr;
    if (!DetailObject(response, callback, data)) return;
    std::vector<std::string> lines;
    lines.push_back("股票代码: " + GetMemberText(*data, "code"));
    if (const rapidjson::Value* summary = ArrayMember(*data, "summary")) {
        lines.emplace_back();
        lines.push_back("[机构统计]");
        AddRows(lines, *summary, 0, InstitutionSummaryRow);
    }
    if (const rapidjson::Value* items = ArrayMember(*data, "items")) {
        lines.emplace_back();
        lines.push_back("[机构历史明细]");
        AddRows(lines, *items, 0, [](const rapidjson::Value& e) {
            std::string row = GetMemberText(e, "trade_date");
            AppendPart(row, " 买:", GetMemberText(e, "buy_amount"));
            AppendPart(row, " 卖:", GetMemberText(e, "sell_amount"));
            AppendPart(row, " 净:", GetMemberText(e, "net_buy_amount"));
            return row;
        });
    }
    callback(lines, std::string());
}

// ---------------------------------------------------------------------------------------------
// ApiClient members

void ApiClient::FetchLhbDetails(int count, LhbCallback callback) {
    // The callback moves into the completion lambda. Parsing happens only when FetchJson delivers
    // the reply.
    FetchJson(ServiceUrl(service::kApi, LhbDetailsPath(count)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseLhbDetails(r, callback); });
}

void ApiClient::FetchLhbStats(const std::string& cycle, int count, LhbCallback callback) {
    FetchJson(ServiceUrl(service::kApi, LhbStatsPath(cycle, count)),
              [callback = std::move(callback), cycle = LhbCycleOrDefault(cycle)](const ApiResponse& r) {
                  ParseLhbStats(r, cycle, callback);
              });
}

void ApiClient::FetchLhbBranchRanks(const std::string& cycle, int count, LhbBranchRankCallback callback) {
    FetchJson(ServiceUrl(service::kApi, LhbBranchRanksPath(cycle, count)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseLhbBranchRanks(r, callback); });
}

namespace {
using LinesParser = void (*)(const ApiResponse&, const BoardLinesCallback&);

// The detail calls of one branch or one stock: an empty key is answered at once, else one GET whose
// reply becomes text lines.
void FetchLhbLines(ApiClient& client, const std::string& key, const char* missingKey, const std::string& path,
                   LinesParser parse, BoardLinesCallback callback) {
    // With an empty key no request is made: a callback that is set is called at once with
    // `missingKey` as its error text. The path has already been built by the caller, but it is not
    // used in this case.
    if (key.empty()) {
        if (callback) callback({}, missingKey);
        return;
    }
    // The parser is a plain function pointer captured by value next to the moved callback.
    client.FetchJson(ServiceUrl(service::kApi, path),
                     [parse, callback = std::move(callback)](const ApiResponse& r) { parse(r, callback); });
}
}  // namespace

void ApiClient::FetchLhbBranchDetail(const std::string& branchCode, BoardLinesCallback callback) {
    // Each public detail call only chooses the path builder, the parser and the error text for a
    // missing key. For example, a branch code gives ".../lhb/departments/<encoded
    // code>?page=1&size=20".
    FetchLhbLines(*this, branchCode, "missing_department_code", LhbBranchDetailPath(branchCode), ParseLhbBranchDetail,
                  std::move(callback));
}

void ApiClient::FetchLhbStockDetail(const std::string& code, BoardLinesCallback callback) {
    FetchLhbLines(*this, code, "missing_code", LhbStockDetailPath(code), ParseLhbStockDetail, std::move(callback));
}

void ApiClient::FetchLhbStockBranches(const std::string& code, const std::string& cycle,
                                      BoardLinesCallback callback) {
    // The cycle is defaulted to "04" inside LhbStockBranchesPath, not here.
    FetchLhbLines(*this, code, "missing_code", LhbStockBranchesPath(code, cycle), ParseLhbStockBranches,
                  std::move(callback));
}

void ApiClient::FetchLhbStockInstitutions(const std::string& code, BoardLinesCallback callback) {
    FetchLhbLines(*this, code, "missing_code", LhbStockInstitutionsPath(code), ParseLhbStockInstitutions,
                  std::move(callback));
}
