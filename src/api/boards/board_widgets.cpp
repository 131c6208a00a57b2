// The attention board and the market-hotspot board of the public Sina finance API.
#include <string>
#include <utility>
#include <vector>

#include "api/boards/board_internal.h"
#include "api/boards/board_parsers.h"
#include "core/endpoints.h"
#include "core/json_readers.h"
#include "core/text_util.h"

namespace {

// A field as shown: the value read (JsonValueToText, "-" when missing), cleaned.
std::string FieldText(const rapidjson::Value& entry, const char* key) {
    // ReadHotStringField turns an absent key into "-", so the line builders below can concatenate
    // this result without their own missing-key check. A key that is present goes through
    // JsonValueToText instead, so a null or empty member gives whatever that function returns
    // rather than "-".
    return SanitizeText(ReadHotStringField(entry, key));
}

// A value counts as shown only when it is non-empty and is not the "-" that ReadHotStringField
// uses for a missing key. Callers use this to drop a label entirely rather than print something
// like " 涨幅:-".
bool Shown(const std::string& read) { return !read.empty() && read != "-"; }

// Envelope of the Sina widgets: "result" object, optional failing "status", "data" object.
const rapidjson::Value* WidgetData(const ApiResponse& response, const BoardLinesCallback& callback) {
    // With no parsed JSON, the transport's own message becomes the error. Every failure path
    // delivers exactly once and returns nullptr, so callers must return at once without calling
    // the callback again.
    if (!response.json) {
        callback({}, response.message);
        return nullptr;
    }
    const rapidjson::Document& root = *response.json;
    const rapidjson::Value* result = root.IsObject() ? FindMemberValue(root, "result") : nullptr;
    if (!result || !result->IsObject()) {
        callback({}, kInvalidResponse);
        return nullptr;
    }
    // The status block is optional. A missing status, a non-object status, or a code that is
    // absent, non-integer or zero all fall through to the data check. Only a nonzero integer code
    // fails: {"code":1,"msg":"x"} delivers "x", while {"code":1} with no msg delivers
    // kInvalidResponse.
    const rapidjson::Value* status = FindMemberValue(*result, "status");
    if (status && status->IsObject()) {
        const rapidjson::Value* code = FindMemberValue(*status, "code");
        if (code && code->IsInt() && code->GetInt() != 0) {
            const rapidjson::Value* msg = FindMemberValue(*status, "msg");
            callback({}, msg ? JsonValueToText(*msg) : std::string(kInvalidResponse));
            return nullptr;
        }
    }
    const rapidjson::Value* data = FindMemberValue(*result, "data");
    if (!data || !data->IsObject()) {
        callback({}, kInvalidResponse);
        return nullptr;
    }
    return data;
}

// "name(symbol)" of the attention board; the parentheses stand also around "-".
std::string NameAndSymbol(const rapidjson::Value& entry, const char* nameKey, const char* symbolKey) {
    // Example: {"name":"A","symbol":"sh600000"} gives "A(600000)" once NormalizeHotSymbol strips
    // the prefix. A missing symbol gives "A(-)".
    return FieldText(entry, nameKey) + "(" + NormalizeHotSymbol(FieldText(entry, symbolKey)) + ")";
}

// Builds one line for an entry, with a layout chosen by its section key. Unknown section keys fall
// back to the generic FormatHotListLine, and the whole assembled line is sanitized once more at
// the end.
std::string TopWidgetEntryLine(const std::string& section, const rapidjson::Value& e) {
    std::string line;
    if (section == "focus") {
        // Focus entries read "code" whenever that member exists at all, whatever its type, and
        // read "symbol" only when it is absent.
        line = NameAndSymbol(e, "name", FindMemberValue(e, "code") ? "code" : "symbol");
        line += " 当日关注:" + FieldText(e, "today_num");
        line += " 24小时关注:" + FieldText(e, "num");
        line += " 主营:" + TruncateText(FieldText(e, "desc"), 60);
    } else if (section == "hot_stock") {
        line = NameAndSymbol(e, "name", "symbol");
        line += " 排名:" + FieldText(e, "rank");
        line += " 讨论量:" + FieldText(e, "pnum");
        line += " 价格:" + FieldText(e, "price");
        std::string change = FieldText(e, "range");
        // The '%' is appended only to a shown value that lacks one: "1.5" becomes "1.5%", "1.5%"
        // is kept as it is, and "-" stays "-".
        if (Shown(change) && change.find('%') == std::string::npos) change += '%';
        line += " 涨跌幅:" + change;
        line += " 停牌:" + FieldText(e, "stop_deal");
    } else if (section == "search") {
        line = NameAndSymbol(e, "name", "symbol");
        line += " 热度:" + FieldText(e, "pv");
        line += " 更新时间:" + FieldText(e, "uptime");
        line += " 基金持仓:" + TruncateText(FieldText(e, "fund_txt"), 60);
        const rapidjson::Value* news = FindMemberValue(e, "news");
        // The news title is added only when "news" is an object, so a missing or differently typed
        // member adds no label at all.
        if (news && news->IsObject()) line += " 新闻:" + TruncateText(FieldText(*news, "title"), 40);
        const rapidjson::Value* graph = FindMemberValue(e, "graph");
        // Only the first trend point is printed, as "opendate/gzd". The guards skip an empty array
        // and a non-object first element, and either half shows "-" when its key is missing.
        if (graph && graph->IsArray() && !graph->Empty() && (*graph)[0].IsObject()) {
            const rapidjson::Value& first = (*graph)[0];
            line += " 趋势首点:" + FieldText(first, "opendate") + "/" + FieldText(first, "gzd");
        }
    } else if (section == "trans" || section == "hold") {
        // The "trans" and "hold" sections share one layout, which takes the name from
        // "symbol_name" rather than "name".
        line = NameAndSymbol(e, "symbol_name", "symbol");
        line += " 日期:" + FieldText(e, "day");
        line += " 热度:" + FieldText(e, "hot");
    } else if (section == "news") {
        line = FieldText(e, "title");
        line += " 来源:" + FieldText(e, "media");
        line += " 时间:" + FieldText(e, "ctime");
    } else {
        line = FormatHotListLine(e);
    }
    return SanitizeText(line);
}

// The last of the keys that the entry has wins; the default stands when it has none.
std::string LastPresent(const rapidjson::Value& e, std::initializer_list<const char*> keys, const char* fallback) {
    // Later keys overwrite earlier ones. Example: with keys {"name","stock_name"} on an entry that
    // has both, stock_name's text is returned; with neither present, the fallback is returned. The
    // result is not sanitized here.
    std::string value = fallback;
    for (const char* key : keys)
        if (const rapidjson::Value* v = FindMemberValue(e, key)) value = JsonValueToText(*v);
    return value;
}

}  // namespace

std::string ReadHotStringField(const rapidjson::Value& entry, const char* key) {
    const rapidjson::Value* v = FindMemberValue(entry, key);
    // Any present member, including a JSON null, is converted by JsonValueToText. Only an absent
    // key yields "-".
    return v ? JsonValueToText(*v) : std::string("-");
}

std::string NormalizeHotSymbol(const std::string& symbol) {
    std::string clean = SanitizeText(symbol);
    // Strings of two characters or fewer are returned unchanged, so a bare "sh" is never emptied
    // to "".
    if (clean.size() <= 2) return clean;
    static const char* const kPrefixes[] = {"sh", "sz", "bj", "hk", "SH", "SZ", "BJ", "HK"};
    // At most one prefix is removed. The upper- and lower-case forms are listed explicitly, so a
    // mixed-case "Sh600000" keeps its prefix. Examples: "sz000001" gives "000001", and "AAPL"
    // passes through unchanged.
    for (const char* prefix : kPrefixes)
        if (clean.compare(0, 2, prefix) == 0) return clean.substr(2);
    return clean;
}

void FormatHotItemDesc(std::vector<std::string>& lines, const rapidjson::Value& section) {
    // Adds up to two header lines for a section: the name as 【name】 and the desc as a "说明:" line,
    // each only when it is shown.
    if (const rapidjson::Value* name = FindMemberValue(section, "name")) {
        std::string text = SanitizeText(JsonValueToText(*name));
        if (Shown(text)) lines.push_back("【" + text + "】");
    }
    if (const rapidjson::Value* desc = FindMemberValue(section, "desc")) {
        std::string text = SanitizeText(JsonValueToText(*desc));
        if (Shown(text)) lines.push_back("说明:" + text);
    }
}

std::string FormatHotListLine(const rapidjson::Value& entry) {
    const rapidjson::Value* given = FindMemberValue(entry, "line");
    // A string member "line" short-circuits all field assembly and is returned only sanitized.
    if (given && given->IsString()) return SanitizeText(std::string(given->GetString(), given->GetStringLength()));

    // Each slot takes the last alias present (see LastPresent), so "index_name" beats "name" when
    // an entry carries both.
    std::string name = SanitizeText(LastPresent(entry, {"name", "stock_name", "index_name"}, "-"));
    std::string code = SanitizeText(LastPresent(entry, {"symbol", "code", "index_code"}, "-"));
    std::string price = LastPresent(entry, {"price", "p"}, "-");
    std::string change = LastPresent(entry, {"percent", "chg", "zdf"}, "-");
    // Time and text default to "" rather than "-", so below they are tested with empty() rather
    // than Shown.
    std::string time = SanitizeText(LastPresent(entry, {"time", "tm"}, ""));
    std::string text = SanitizeText(LastPresent(entry, {"title", "reason", "desc"}, ""));

    std::string line;
    if (Shown(name)) line += name;
    // The code is bracketed only when it differs from the name, which avoids output like "X(X)".
    if (Shown(code) && code != name) line += "(" + code + ")";
    if (Shown(price)) line += " 价:" + price;
    if (Shown(change)) {
        line += " 涨跌幅:" + change;
        // Example: change "2.1" gives " 涨跌幅:2.1%". Price and change are not sanitized on their
        // own; the final SanitizeText covers the whole line.
        if (change.find('%') == std::string::npos) line += '%';
    }
    if (!time.empty()) line += " 时间:" + time;
    if (!text.empty()) line += " " + text;
    // When no known field produced any text, every member is dumped as "key:value " pairs, so an
    // unfamiliar entry still shows something. A non-object entry yields an empty line.
    if (line.empty() && entry.IsObject()) {
        for (const auto& m : entry.GetObject()) {
            line.append(m.name.GetString(), m.name.GetStringLength());
            line += ':';
            line += JsonValueToText(m.value);
            line += ' ';
        }
    }
    return SanitizeText(line);
}

void ParseSinaTopWidget(const ApiResponse& response, const BoardLinesCallback& callback) {
    const rapidjson::Value* data = WidgetData(response, callback);
    if (!data) return;
    std::vector<std::string> keys;
    // The section order comes from data.order. Non-string elements are skipped, and duplicate keys
    // make a section print twice.
    const rapidjson::Value* order = FindMemberValue(*data, "order");
    if (order && order->IsArray())
        for (const auto& k : order->GetArray())
            if (k.IsString()) keys.emplace_back(k.GetString(), k.GetStringLength());
    // This default order applies when "order" is missing, is not an array, or holds no strings.
    if (keys.empty()) keys = {"focus", "hot_stock", "search", "trans", "hold", "news"};

    std::vector<std::string> lines;
    for (const std::string& key : keys) {
        auto it = data->FindMember(rapidjson::StringRef(key.data(), static_cast<rapidjson::SizeType>(key.size())));
        // Sections that are missing or are not objects are skipped silently.
        if (it == data->MemberEnd() || !it->value.IsObject()) continue;
        const rapidjson::Value& section = it->value;
        // Header lines go in before the list is checked, so a section with a name but no usable
        // list still contributes its header.
        FormatHotItemDesc(lines, section);
        const rapidjson::Value* list = FindMemberValue(section, "list");
        if (!list || !list->IsArray()) continue;
        for (const auto& e : list->GetArray())
            if (e.IsObject()) lines.push_back(TopWidgetEntryLine(key, e));
    }
    // An empty result means nothing at all was shown and is reported as kInvalidResponse;
    // otherwise the lines are delivered with an empty error. Either way the callback runs once.
    if (lines.empty())
        callback({}, kInvalidResponse);
    else
        callback(lines, std::string());
}

void ParseSinaHotWidget(const ApiResponse& response, const BoardLinesCallback& callback) {
    const rapidjson::Value* data = WidgetData(response, callback);
    if (!data) return;
    // Returns the block's list only when the block is an object and its "list" is an array. Only
    // then is *block set, so the caller may read *block only inside a successful branch.
    auto blockList = [data](const char* name, const rapidjson::Value** block) -> const rapidjson::Value* {
        const rapidjson::Value* b = FindMemberValue(*data, name);
        if (!b || !b->IsObject()) return nullptr;
        const rapidjson::Value* list = FindMemberValue(*b, "list");
        if (!list || !list->IsArray()) return nullptr;
        *block = b;
        return list;
    };
    std::vector<std::string> lines;
    const rapidjson::Value* block = nullptr;

    // The header is pushed before the entries are looked at, so even an empty industry list makes
    // the final lines non-empty and counts as success.
    if (const rapidjson::Value* list = blockList("industry", &block)) {
        lines.push_back("【热门行业】");
        for (const auto& e : list->GetArray()) {
            if (!e.IsObject()) continue;
            // A missing index_name prints "-", while a missing code or percent is left out
            // entirely.
            std::string line = FieldText(e, "index_name");
            std::string code = ReadHotStringField(e, "index_code");
            if (Shown(code)) line += "(" + SanitizeText(code) + ")";
            std::string percent = ReadHotStringField(e, "percent");
            if (Shown(percent)) line += " 涨幅:" + SanitizeText(percent);
            lines.push_back(SanitizeText(line));
        }
    }

    // Each plate line lists at most three symbols, joined with " | ".
    if (const rapidjson::Value* list = blockList("price_change_plate", &block)) {
        lines.push_back("【市场热点】");
        for (const auto& e : list->GetArray()) {
            if (!e.IsObject()) continue;
            std::string line = FieldText(e, "index_name") + " 状态:" + FieldText(e, "status");
            const rapidjson::Value* symbols = FindMemberValue(e, "symbols");
            if (symbols && symbols->IsArray()) {
                int written = 0;
                for (const auto& s : symbols->GetArray()) {
                    // Only symbols that were actually appended count toward the limit of three;
                    // non-object symbols and those missing both name and symbol are passed over
                    // without counting.
                    if (written >= 3) break;
                    if (!s.IsObject()) continue;
                    std::string name = ReadHotStringField(s, "name");
                    std::string symbol = ReadHotStringField(s, "symbol");
                    // When only the symbol is present, the name still prints as "-", giving for
                    // example " | -(600000)".
                    if (name == "-" && symbol == "-") continue;
                    line += " | " + SanitizeText(name);
                    if (Shown(symbol)) line += "(" + SanitizeText(symbol) + ")";
                    std::string percent = ReadHotStringField(s, "percent");
                    if (Shown(percent)) line += " " + SanitizeText(percent);
                    ++written;
                }
            }
            lines.push_back(SanitizeText(line));
        }
    }

    if (const rapidjson::Value* list = blockList("ztjj", &block)) {
        std::string header = "【涨停聚焦】";
        // block points at the ztjj block here because the blockList call just above succeeded.
        const rapidjson::Value* desc = FindMemberValue(*block, "desc");
        std::string descText = desc ? JsonValueToText(*desc) : std::string();
        if (Shown(descText)) header += SanitizeText(descText);
        lines.push_back(std::move(header));
        int written = 0;
        for (const auto& e : list->GetArray()) {
            // Output is capped at 80 entries. Non-object entries are skipped before the count is
            // incremented, so they do not use up the cap.
            if (written >= 80) break;
            if (!e.IsObject()) continue;
            std::string line = FieldText(e, "name");
            std::string symbol = ReadHotStringField(e, "symbol");
            if (Shown(symbol)) line += "(" + SanitizeText(symbol) + ")";
            std::string percent = ReadHotStringField(e, "percent");
            if (Shown(percent)) {
                line += " 涨幅:" + SanitizeText(percent);
                // The '%' test looks at the raw percent string; the sanitized copy is the one
                // appended.
                if (percent.find('%') == std::string::npos) line += '%';
            }
            std::string run = ReadHotStringField(e, "lianBan");
            if (Shown(run)) line += " 连板:" + SanitizeText(run);
            std::string industry = ReadHotStringField(e, "sw2hy");
            if (Shown(industry)) line += " 行业:" + SanitizeText(industry);
            const rapidjson::Value* conceptObject = FindMemberValue(e, "gn");
            // A concept is printed only when "gn" is an object that has a "name" member whose text
            // is shown.
            if (conceptObject && conceptObject->IsObject() && FindMemberValue(*conceptObject, "name")) {
                std::string conceptName = ReadHotStringField(*conceptObject, "name");
                if (Shown(conceptName)) line += " 概念:" + SanitizeText(conceptName);
            }
            lines.push_back(SanitizeText(line));
            ++written;
        }
    }

    // Block headers count as lines, so any block that is present with an array list avoids the
    // kInvalidResponse branch, even when all its entries are skipped.
    if (lines.empty())
        callback({}, kInvalidResponse);
    else
        callback(lines, std::string());
}

// ---------------------------------------------------------------------------------------------
// ApiClient members

void ApiClient::FetchSinaTopWidget(BoardLinesCallback callback) {
    // The callback is moved into the completion lambda, and ParseSinaTopWidget delivers through it
    // when the response arrives.
    FetchJson(ServiceUrl(service::kSinaFinanceApi, "/widget/top"),
              [callback = std::move(callback)](const ApiResponse& r) { ParseSinaTopWidget(r, callback); });
}

// Same pattern as the top widget, with the hot-widget parser and path.
void ApiClient::FetchSinaHotWidget(BoardLinesCallback callback) {
    FetchJson(ServiceUrl(service::kSinaFinanceApi, "/widget/hot"),
              [callback = std::move(callback)](const ApiResponse& r) { ParseSinaHotWidget(r, callback); });
}
