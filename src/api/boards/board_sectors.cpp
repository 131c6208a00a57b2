// Sector tree, the sectors of a stock, the members of a sector, and sector money flow.
#include <cmath>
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

// Gives the member's string as it stands, or an empty string when the member is missing or is not
// a string. A number such as 12 is not turned into text. Building from the length keeps any
// embedded NUL bytes.
std::string StringMember(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* v = FindMemberValue(object, key);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

// Gives 0 when the member is missing or is not a JSON int. A double such as 2.0, or a numeric
// string such as "3", also reads as 0.
int32_t IntMember(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* v = FindMemberValue(object, key);
    return v && v->IsInt() ? v->GetInt() : 0;
}

// The item array of a sector reply: the root array, or the root's "data" array. Neither "list" nor
// "data.items" is looked at; the envelope code is asked only of an empty array.
template <class Callback>
const rapidjson::Value* SectorItems(const ApiResponse& response, const Callback& callback) {
    // With no parsed JSON, the transport message goes to the callback. A nullptr return means the
    // callback has already been called, so the caller must return without calling it again.
    if (!response.json) {
        callback({}, response.message);
        return nullptr;
    }
    const rapidjson::Document& doc = *response.json;
    const rapidjson::Value* data = FindMemberValue(doc, "data");
    const rapidjson::Value* items = doc.IsArray() ? &doc : (data && data->IsArray() ? data : nullptr);
    // An object root whose "data" is missing or is not an array ends here with kInvalidResponse.
    if (!items) {
        callback({}, kInvalidResponse);
        return nullptr;
    }
    // An error code with an empty array is the service's failure, not an empty list.
    if (std::string failure = EnvelopeFailureWithoutRecords(response, HoldsRecords(*items)); !failure.empty()) {
        callback({}, failure);
        return nullptr;
    }
    // The array may be empty here, and callers then report an empty success.
    return items;
}

}  // namespace

// The digits go into the path without encoding. FetchStockSectors only calls this with a non-empty
// ExtractDigits result.
std::string StockSectorsPath(const std::string& digits) { return "hszg/zg/" + digits; }

// The sector code comes from the caller as given, so it is URL-encoded before it joins the path.
std::string SectorMembersPath(const std::string& sectorCode) { return "hszg/gg/" + UrlEncode(sectorCode); }

// Each object becomes a node, with missing strings left empty and missing ints left 0. Nodes
// without a code are dropped, because the code is what the pcode of other nodes refers to.
void ParseSectorTree(const ApiResponse& response, const ApiClient::SectorNodeCallback& callback) {
    const rapidjson::Value* items = SectorItems(response, callback);
    if (!items) return;
    std::vector<HszgNode> nodes;
    // Reserves for every entry. Skipped non-objects only leave spare capacity.
    nodes.reserve(items->Size());
    for (const auto& e : items->GetArray()) {
        if (!e.IsObject()) continue;
        HszgNode node;
        node.name = StringMember(e, "name");
        node.code = StringMember(e, "code");
        node.pcode = StringMember(e, "pcode");
        node.pname = StringMember(e, "pname");
        node.level = IntMember(e, "level");
        node.isleaf = IntMember(e, "isleaf");
        node.type1 = IntMember(e, "type1");
        node.type2 = IntMember(e, "type2");
        if (!node.code.empty()) nodes.push_back(std::move(node));
    }
    // An empty vector with an empty error is a successful empty tree, not a failure.
    callback(nodes, std::string());
}

// Only code and name are read. Unlike the tree, an entry is kept when either one is non-empty, so
// a node here may have an empty code.
void ParseStockSectors(const ApiResponse& response, const ApiClient::SectorNodeCallback& callback) {
    const rapidjson::Value* items = SectorItems(response, callback);
    if (!items) return;
    std::vector<HszgNode> nodes;
    nodes.reserve(items->Size());
    for (const auto& e : items->GetArray()) {
        if (!e.IsObject()) continue;
        HszgNode node;
        node.code = StringMember(e, "code");
        node.name = StringMember(e, "name");
        if (!node.code.empty() || !node.name.empty()) nodes.push_back(std::move(node));
    }
    callback(nodes, std::string());
}

void ParseSectorMembers(const ApiResponse& response, const ApiClient::SectorMembersCallback& callback) {
    const rapidjson::Value* items = SectorItems(response, callback);
    if (!items) return;
    std::vector<StockItem> stocks;
    stocks.reserve(items->Size());
    for (const auto& e : items->GetArray()) {
        if (!e.IsObject()) continue;
        StockItem stock;
        stock.code = StringMember(e, "dm");
        stock.name = StringMember(e, "mc");
        std::string market = StringMember(e, "jys");
        // ASCII upper case is lowered, so "SH" or "Sz" match the three accepted words below.
        for (char& c : market)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // Any other exchange word is cleared, which sends the member to the digit fallback.
        if (market != "sh" && market != "sz" && market != "bj") market.clear();
        if (market.empty()) {
            // No usable exchange word: a six-digit code tells its exchange by its first digit.
            std::string digits = ExtractDigits(stock.code);
            // For example, "600519" gives sh, "830799" and "430047" give bj, and "000001" or
            // "300750" give sz, since every other first digit falls to sz. Only in this case is
            // the code replaced by its bare digits. With a digit count other than six, the market
            // stays empty and the member is still kept.
            if (digits.size() == 6) {
                stock.code = digits;
                char first = digits[0];
                market = first == '6' ? "sh" : (first == '8' || first == '4') ? "bj" : "sz";
            }
        }
        stock.market = std::move(market);
        // A member without a code is dropped whatever its market.
        if (!stock.code.empty()) stocks.push_back(std::move(stock));
    }
    callback(stocks, std::string());
}

// ---------------------------------------------------------------------------------------------
// Sector money flow

std::string FormatFixedNumber(const rapidjson::Value& value) {
    // Strings pass through verbatim, so text with units survives. Numbers are formatted with
    // precision 4. Null, bool, object and array give "-".
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    if (value.IsNumber()) return FormatFixedPrecision(value, 4);
    return "-";
}

// Formats a change ratio as percent text. A missing member, or one that formats to empty or "-",
// gives "-".
std::string ReadMoneyFlowField(const rapidjson::Value& sector, const char* key) {
    const rapidjson::Value* v = FindMemberValue(sector, key);
    if (!v) return "-";
    std::string text = SanitizeText(FormatFixedNumber(*v));
    if (text.empty() || text == "-") return "-";
    // Text that already carries a percent sign is returned untouched.
    if (text.find('%') != std::string::npos) return text;
    double number = 0;
    if (v->IsNumber()) {
        number = v->GetDouble();
    } else if (!(v->IsString() && ParseJsonNumberText(v->GetString(), number))) {
        // A string that does not parse as a number is returned as its sanitized text.
        return text;
    }
    // A ratio strictly between -1 and 1 is a fraction.
    if (number > -1 && number < 1) number *= 100;
    // For example, 0.0123 becomes 1.23 and prints with a "%". Values of 1 or more, or -1 or less,
    // such as 2.5, are taken as percentages already and are not scaled.
    return FormatDecimal(number, 2) + "%";
}

// Clamps the arguments before building the query. For example, (0, 500, "", false, -1) gives
// page=1, num=200, sort=netamount, asc=0, fenlei=0. The path starts with a slash and goes to
// ServiceUrl, unlike the hszg paths.
std::string SectorMoneyFlowPath(int page, int num, const std::string& sort, bool asc, int fenlei) {
    if (page < 1) page = 1;
    if (num > 200) num = 200;
    if (num < 1) num = 1;
    if (fenlei < 0) fenlei = 0;
    return "/quotes_service/api/json_v2.php/MoneyFlow.ssl_bkzj_bk?page=" + std::to_string(page) +
           "&num=" + std::to_string(num) + "&sort=" + UrlEncode(sort.empty() ? std::string("netamount") : sort) +
           "&asc=" + (asc ? "1" : "0") + "&fenlei=" + std::to_string(fenlei);
}

// The array comes from GetDataArray, not SectorItems. A failure with an empty transport message
// falls back to kInvalidResponse.
void ParseSectorMoneyFlow(const ApiResponse& response, const BoardLinesCallback& callback) {
    const rapidjson::Value* items = GetDataArray(response);
    if (!items) {
        callback({}, response.message.empty() ? std::string(kInvalidResponse) : response.message);
        return;
    }
    // An error code with an empty array, under "data" or "list", is the service's failure.
    if (std::string failure = EnvelopeFailureWithoutRecords(response, HoldsRecords(*items)); !failure.empty()) {
        callback({}, failure);
        return;
    }
    // Unlike ts_changeratio, these fields are neither sanitized nor turned into percentages.
    auto field = [](const rapidjson::Value& sector, const char* key) {
        const rapidjson::Value* v = FindMemberValue(sector, key);
        return v ? FormatFixedNumber(*v) : std::string("-");
    };
    std::vector<std::string> lines;
    lines.reserve(items->Size());
    for (const auto& s : items->GetArray()) {
        if (!s.IsObject()) continue;
        // The labels always come in this fixed order, and a missing field shows as "-". This
        // includes a missing ts_symbol, which shows as "(-)".
        std::string line = "板块:" + field(s, "name");
        line += " 净流入:" + field(s, "netamount");
        line += " 净流入率:" + field(s, "ratioamount");
        line += " 成交额(亿):" + field(s, "turnover");
        line += " 代表股:" + field(s, "ts_name");
        line += '(';
        line += field(s, "ts_symbol");
        line += ')';
        line += " 代表股涨跌幅:" + ReadMoneyFlowField(s, "ts_changeratio");
        lines.push_back(std::move(line));
    }
    // Lines go out even when empty, with an empty error.
    callback(lines, std::string());
}

// ---------------------------------------------------------------------------------------------
// ApiClient members

void ApiClient::FetchSectorTree(SectorNodeCallback callback) {
    // The tree has a fixed path and needs no input check.
    FetchJson(StockApiUrl("hszg/list"),
              [callback = std::move(callback)](const ApiResponse& r) { ParseSectorTree(r, callback); });
}

void ApiClient::FetchStockSectors(const std::string& code, SectorNodeCallback callback) {
    // An empty code and a code with no digits are reported with two different error strings. The
    // callback is checked before each early call.
    if (code.empty()) {
        if (callback) callback({}, "code empty");
        return;
    }
    std::string digits = ExtractDigits(code);
    if (digits.empty()) {
        if (callback) callback({}, "invalid_code");
        return;
    }
    FetchJson(StockApiUrl(StockSectorsPath(digits)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseStockSectors(r, callback); });
}

// The sector code is checked only for emptiness, and it is encoded later by SectorMembersPath.
void ApiClient::FetchSectorMembers(const std::string& sectorCode, SectorMembersCallback callback) {
    if (sectorCode.empty()) {
        if (callback) callback({}, "code empty");
        return;
    }
    FetchJson(StockApiUrl(SectorMembersPath(sectorCode)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseSectorMembers(r, callback); });
}

void ApiClient::FetchSectorMoneyFlow(int page, int num, const std::string& sort, bool asc, int fenlei,
                                     BoardLinesCallback callback) {
    // Money flow goes to its own service through ServiceUrl rather than StockApiUrl.
    FetchJson(ServiceUrl(service::kSinaMoneyFlow, SectorMoneyFlowPath(page, num, sort, asc, fenlei)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseSectorMoneyFlow(r, callback); });
}
