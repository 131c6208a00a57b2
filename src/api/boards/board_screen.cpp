// Second-generation stock API: screening (JSON POST, never retried), trade signals and hot stocks.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api/boards/board_internal.h"
#include "api/boards/board_parsers.h"
#include "core/endpoints.h"
#include "core/json_readers.h"
#include "core/text_util.h"
#include "core/url_util.h"
#include "platform/http.h"

namespace {

// Passes an explicit length rather than relying on c_str(), so the whole std::string is written.
void WriteString(JsonBodyWriter& writer, const std::string& text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// A text that strtod reads whole as a finite number is written as that number; anything else, also
// "inf" and "nan" (which have no JSON form), as the text itself.
void WriteNumberOrString(JsonBodyWriter& writer, const std::string& text) {
    // "12.5" is written as a number; "12.5x" stops before 'x' and "" stops at the start, so both
    // stay strings; "1e999" overflows to infinity and also stays a string.
    const char* begin = text.c_str();
    char* end = nullptr;
    double value = StrtodClassic(begin, &end);
    if (end != begin && end == begin + text.size() && std::isfinite(value)) {
        writer.Double(value);
        return;
    }
    WriteString(writer, text);
}

// The quote object of a screen item: its "base_quote" object, else the item itself.
const rapidjson::Value& QuoteObject(const rapidjson::Value& item) {
    // Screen items may nest their quote under "base_quote"; if it is absent or not an object, the
    // item's own members are read.
    const rapidjson::Value* quote = FindMemberValue(item, "base_quote");
    return quote && quote->IsObject() ? *quote : item;
}

// The item array of a list reply: "data"."list", else the root array, "data" array or "list" array.
const rapidjson::Value* ListItems(const ApiResponse& response) {
    // The nested "data"."list" array is tried first, so it wins over a top-level "list".
    if (const rapidjson::Value* list = GetDataListArray(response)) return list;
    return GetDataArray(response);
}

// The list replies' common start: a failed reply or one without an item list is answered here.
const rapidjson::Value* ListItemsOrReport(const ApiResponse& response, const BoardLinesCallback& callback) {
    // Every failure is reported here, so callers must just return on nullptr and never call the
    // callback a second time.
    std::string failure = BoardFailureText(response);
    if (!failure.empty()) {
        callback({}, failure);
        return nullptr;
    }
    const rapidjson::Value* items = ListItems(response);
    if (!items) callback({}, kInvalidResponse);
    return items;
}

// "name (code)", either alone, or nothing.
std::string NameAndCode(const std::string& name, const std::string& code) {
    // ("N", "C") gives "N (C)", ("", "C") gives "(C)", ("N", "") gives "N", and two empty inputs
    // give "".
    std::string line = name;
    if (!code.empty()) {
        if (!line.empty()) line += ' ';
        line += "(" + code + ")";
    }
    return line;
}

// A key that is present but whose text is empty is skipped in favour of the next one.
std::string FirstNonEmpty(const rapidjson::Value& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        std::string text = GetMemberText(object, key);
        if (!text.empty()) return text;
    }
    return std::string();
}

// The line is sanitized first; a line that is empty after cleaning is dropped rather than pushed.
void AppendCleanLine(std::vector<std::string>& lines, const std::string& line) {
    std::string clean = SanitizeText(line);
    if (!clean.empty()) lines.push_back(std::move(clean));
}

// The signal lines of one stock; the tag goes into the heading of a batch group only.
void AppendSignalLines(std::vector<std::string>& lines, const rapidjson::Value& signal, const std::string& symbol,
                       const char* tag) {
    // The heading holds name, symbol, market, the optional tag, the translated signal and the
    // strength.
    std::string name = GetMemberText(signal, "name");
    std::string heading;
    if (!name.empty()) heading = name + " ";
    heading += symbol;
    AppendPart(heading, " 市场:", GetMemberText(signal, "market"));
    // Only the batch path passes a tag; a single-signal reply passes nullptr and gets no tag.
    if (tag) {
        heading += ' ';
        heading += tag;
    }
    AppendPart(heading, " 信号:", FormatSignalLabel(GetMemberText(signal, "signal")));
    AppendPart(heading, " 强度:", GetMemberText(signal, "strength"));
    AppendCleanLine(lines, heading);

    std::string levels;
    // Empty levels are skipped and the rest are space-separated, so with all three missing the
    // levels line is empty and AppendCleanLine drops it.
    auto level = [&levels](const char* label, const std::string& value) {
        if (value.empty()) return;
        if (!levels.empty()) levels += ' ';
        levels += label;
        levels += value;
    };
    level("入场:", GetMemberText(signal, "entry_price"));
    level("止损:", GetMemberText(signal, "stop_loss"));
    level("止盈:", GetMemberText(signal, "take_profit"));
    AppendCleanLine(lines, levels);

    // Each reason is either a plain string or an object whose first non-empty "reason", "text" or
    // "name" is used.
    const rapidjson::Value* reasons = FindMemberValue(signal, "reasons");
    if (reasons && reasons->IsArray()) {
        for (const auto& r : reasons->GetArray()) {
            std::string text;
            if (r.IsString())
                text.assign(r.GetString(), r.GetStringLength());
            else if (r.IsObject())
                text = FirstNonEmpty(r, {"reason", "text", "name"});
            // The text is sanitized before the prefix is added; after prefixing, the line could no
            // longer come out empty and be dropped.
            text = SanitizeText(text);
            // Each reason becomes its own line.
            if (!text.empty()) lines.push_back("原因:" + text);
        }
    }

    // The timestamp is formatted before the emptiness check, so an empty formatted result adds no
    // line.
    std::string updated = FormatIsoTimestamp(GetMemberText(signal, "updated_at"));
    if (!updated.empty()) AppendCleanLine(lines, "更新时间:" + updated);
}

// Unknown signals get no tag (nullptr), so their heading carries only the translated signal.
const char* SignalTag(const std::string& signal) {
    if (signal == "buy") return "买点提示";
    if (signal == "sell") return "卖点提示";
    if (signal == "hold") return "持有提示";
    if (signal == "watch") return "观察提示";
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Screening

void WriteScreenConditionValue(JsonBodyWriter& writer, const std::string& value) {
    // An empty value is written as an empty JSON string.
    if (value.empty()) {
        WriteString(writer, value);
        return;
    }
    WriteNumberOrString(writer, value);
}

// Page and page size below 1 are raised to 1; nothing caps them from above.
std::string BuildScreenBody(const std::string& market, const std::string& sortBy, const std::string& sortOrder,
                            int page, int pageSize, const std::vector<ScreenCondition>& conditions) {
    rapidjson::StringBuffer buffer;
    JsonBodyWriter writer(buffer);
    writer.StartObject();
    writer.Key("market");
    WriteString(writer, market);
    writer.Key("sort_by");
    WriteString(writer, sortBy);
    writer.Key("sort_order");
    WriteString(writer, sortOrder);
    writer.Key("page");
    writer.Int(page < 1 ? 1 : page);
    writer.Key("page_size");
    writer.Int(pageSize < 1 ? 1 : pageSize);
    writer.Key("conditions");
    writer.StartArray();
    for (const ScreenCondition& c : conditions) {
        // A condition without a field or an operator is left out of the array entirely.
        if (c.field.empty() || c.op.empty()) continue;
        writer.StartObject();
        writer.Key("field");
        WriteString(writer, c.field);
        writer.Key("op");
        WriteString(writer, c.op);
        writer.Key("value");
        // No values give "", one value gives a scalar, and several give an array, e.g. {"10",
        // "abc"} gives [10.0, "abc"]-style mixed content.
        if (c.values.empty()) {
            writer.String("");
        } else if (c.values.size() == 1) {
            WriteScreenConditionValue(writer, c.values.front());
        } else {
            writer.StartArray();
            for (const std::string& v : c.values) WriteScreenConditionValue(writer, v);
            writer.EndArray();
        }
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    // Copies the serialized buffer into the body that the posted task carries.
    return std::string(buffer.GetString(), buffer.GetSize());
}

// One line per object item, with quote fields read through QuoteObject and indicators read from
// the outer item.
std::vector<std::string> BuildScreenResultLines(const rapidjson::Value& items) {
    std::vector<std::string> lines;
    if (!items.IsArray()) return lines;
    lines.reserve(items.Size());
    for (const auto& item : items.GetArray()) {
        if (!item.IsObject()) continue;
        const rapidjson::Value& quote = QuoteObject(item);
        std::string line = GetMemberText(quote, "name");
        std::string symbol = GetMemberText(quote, "symbol");
        if (!symbol.empty()) {
            if (!line.empty()) line += ' ';
            line += symbol;
        }
        AppendPart(line, " 市场:", GetMemberText(quote, "market"));
        AppendPart(line, " 价格:", GetMemberText(quote, "price"));
        AppendPart(line, " 涨跌幅:", GetMemberText(quote, "change_percent"));
        AppendPart(line, " 成交额:", GetMemberText(quote, "amount"));
        AppendPart(line, " 换手:", GetMemberText(quote, "turnover"));
        AppendPart(line, " 时间:", GetMemberText(quote, "time"));
        const rapidjson::Value* indicators = FindMemberValue(item, "indicators");
        // Only the number of indicators is spoken, e.g. an object with 3 members adds " 指标:3".
        if (indicators && indicators->IsObject()) line += " 指标:" + std::to_string(indicators->MemberCount());
        AppendCleanLine(lines, line);
    }
    return lines;
}

// Collects symbols without sanitizing; items without a symbol are skipped.
std::vector<std::string> BuildScreenSymbolList(const rapidjson::Value& items) {
    std::vector<std::string> symbols;
    if (!items.IsArray()) return symbols;
    symbols.reserve(items.Size());
    for (const auto& item : items.GetArray()) {
        if (!item.IsObject()) continue;
        std::string symbol = GetMemberText(QuoteObject(item), "symbol");
        if (!symbol.empty()) symbols.push_back(std::move(symbol));
    }
    return symbols;
}

// Options arrive either as a list or as an object of settings, and each shape is turned into lines
// differently.
void ParseScreenOptions(const ApiResponse& response, const BoardLinesCallback& callback) {
    std::string failure = BoardFailureText(response);
    if (!failure.empty()) {
        callback({}, failure);
        return;
    }
    std::vector<std::string> lines;
    // String elements are copied as-is, without SanitizeText; objects become "name (field)" plus
    // an operator count.
    if (const rapidjson::Value* items = ListItems(response)) {
        for (const auto& e : items->GetArray()) {
            if (e.IsString()) {
                lines.emplace_back(e.GetString(), e.GetStringLength());
            } else if (e.IsObject()) {
                std::string line = NameAndCode(FirstNonEmpty(e, {"name", "label"}), GetMemberText(e, "field"));
                const rapidjson::Value* ops = FindMemberValue(e, "ops");
                if (ops && ops->IsArray()) line += " 操作符:" + std::to_string(ops->Size());
                AppendCleanLine(lines, line);
            }
        }
    } else if (const rapidjson::Value* payload = GetPayloadObject(response)) {
        // The payload-object form gives one line per member: arrays by item count, strings
        // verbatim, numbers as member text, and anything else as "已返回".
        for (const auto& m : payload->GetObject()) {
            std::string key(m.name.GetString(), m.name.GetStringLength());
            std::string line = key + ":";
            if (m.value.IsArray())
                line += " " + std::to_string(m.value.Size()) + " 项";
            else if (m.value.IsString())
                line += " " + std::string(m.value.GetString(), m.value.GetStringLength());
            else if (m.value.IsNumber())
                line += " " + GetMemberText(*payload, key.c_str());
            else
                line += " 已返回";
            lines.push_back(std::move(line));
        }
    } else {
        callback({}, kInvalidResponse);
        return;
    }
    callback(lines, std::string());
}

// ---------------------------------------------------------------------------------------------
// Signals

std::string FormatSignalLabel(const std::string& signal) {
    // Unknown signal values are returned unchanged.
    if (signal == "buy") return "买入";
    if (signal == "sell") return "卖出";
    if (signal == "hold") return "持有";
    if (signal == "watch") return "观察";
    return signal;
}

std::string StockSignalPath(const std::string& market, const std::string& symbol, const std::string& risk,
                            const std::string& stopLossPct) {
    // Empty risk, market or stop-loss values are left out of the query.
    QueryBuilder query;
    query.url = "/api/v2/stock/signal";
    AppendQueryParam(query, "market", market);
    AppendQueryParam(query, "symbol", symbol);
    AppendQueryParam(query, "risk", risk);
    AppendQueryParam(query, "stop_loss_pct", stopLossPct);
    return query.url;
}

// Empty symbols are skipped, so a list of only empty strings still posts an empty "symbols" array;
// optional keys appear only when non-empty.
std::string BuildSignalBatchBody(const std::vector<std::string>& symbols, const std::string& market,
                                 const std::string& risk, const std::string& stopLossPct) {
    rapidjson::StringBuffer buffer;
    JsonBodyWriter writer(buffer);
    writer.StartObject();
    writer.Key("symbols");
    writer.StartArray();
    for (const std::string& s : symbols)
        if (!s.empty()) WriteString(writer, s);
    writer.EndArray();
    if (!market.empty()) {
        writer.Key("market");
        WriteString(writer, market);
    }
    if (!risk.empty()) {
        writer.Key("risk");
        WriteString(writer, risk);
    }
    if (!stopLossPct.empty()) {
        writer.Key("stop_loss_pct");
        // stop_loss_pct goes out as a JSON number when it parses whole, otherwise as text.
        WriteNumberOrString(writer, stopLossPct);
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Each item contributes its signal lines followed by a separator line.
std::vector<std::string> BuildSignalBatchLines(const rapidjson::Value& items) {
    std::vector<std::string> lines;
    if (!items.IsArray()) return lines;
    for (const auto& item : items.GetArray()) {
        if (!item.IsObject()) continue;
        const rapidjson::Value* result = FindMemberValue(item, "result");
        // A "result" object holds the signal when present; otherwise the item itself is read.
        const rapidjson::Value& signal = result && result->IsObject() ? *result : item;
        std::string symbol = GetMemberText(signal, "symbol");
        // The symbol falls back to the outer item when the signal has none, e.g. when an entry
        // reports an error without a result.
        if (symbol.empty()) symbol = GetMemberText(item, "symbol");
        AppendSignalLines(lines, signal, symbol, SignalTag(GetMemberText(signal, "signal")));
        lines.push_back("----------------");
    }
    return lines;
}

void ParseStockSignal(const ApiResponse& response, const BoardLinesCallback& callback) {
    std::string failure = BoardFailureText(response);
    if (!failure.empty()) {
        callback({}, failure);
        return;
    }
    // A single signal reply has the signal itself as its payload object.
    const rapidjson::Value* payload = GetPayloadObject(response);
    if (!payload || !payload->IsObject()) {
        callback({}, kInvalidResponse);
        return;
    }
    std::vector<std::string> lines;
    AppendSignalLines(lines, *payload, GetMemberText(*payload, "symbol"), nullptr);
    callback(lines, std::string());
}

void ParseSignalTemplates(const ApiResponse& response, const BoardLinesCallback& callback) {
    const rapidjson::Value* items = ListItemsOrReport(response, callback);
    if (!items) return;
    std::vector<std::string> lines;
    for (const auto& e : items->GetArray()) {
        if (e.IsString())
            lines.emplace_back(e.GetString(), e.GetStringLength());
        else if (e.IsObject())
            AppendCleanLine(lines, NameAndCode(FirstNonEmpty(e, {"name", "label"}), FirstNonEmpty(e, {"code", "id"})));
    }
    callback(lines, std::string());
}

// ---------------------------------------------------------------------------------------------
// Hot stocks

void AppendQueryParam(QueryBuilder& query, const char* key, const std::string& value) {
    // Empty values are omitted; noParameterYet chooses '?' for the first appended parameter and
    // '&' for later ones.
    if (value.empty()) return;
    query.url += query.noParameterYet ? '?' : '&';
    query.noParameterYet = false;
    query.url += key;
    query.url += '=';
    query.url += UrlEncode(value);
}

void AppendQueryParamInt(QueryBuilder& query, const char* key, int32_t value) {
    // Zero and negative values are omitted rather than sent.
    if (value <= 0) return;
    query.url += query.noParameterYet ? '?' : '&';
    query.noParameterYet = false;
    query.url += key;
    query.url += '=';
    query.url += std::to_string(value);
}

// With noParameterYet starting true, ("a", "", 2, 0) gives "/api/v2/stock/hot?market=a&page=2".
std::string HotStocksPath(const std::string& market, const std::string& type, int page, int pageSize) {
    QueryBuilder query;
    query.url = "/api/v2/stock/hot";
    AppendQueryParam(query, "market", market);
    AppendQueryParam(query, "type", type);
    AppendQueryParamInt(query, "page", page);
    AppendQueryParamInt(query, "page_size", pageSize);
    return query.url;
}

void ParseHotStocks(const ApiResponse& response, const BoardLinesCallback& callback) {
    const rapidjson::Value* items = ListItemsOrReport(response, callback);
    if (!items) return;
    std::vector<std::string> lines;
    // Non-object items are skipped, so the reservation may be larger than the number of lines.
    lines.reserve(items->Size());
    for (const auto& e : items->GetArray()) {
        if (!e.IsObject()) continue;
        std::string line = GetMemberText(e, "name");
        std::string symbol = GetMemberText(e, "symbol");
        if (!symbol.empty()) {
            if (!line.empty()) line += ' ';
            line += symbol;
        }
        AppendPart(line, " 市场:", GetMemberText(e, "market"));
        AppendPart(line, " 价格:", GetMemberText(e, "price"));
        AppendPart(line, " 涨跌幅:", GetMemberText(e, "change_percent"));
        AppendPart(line, " 成交额:", GetMemberText(e, "amount"));
        AppendPart(line, " 换手:", GetMemberText(e, "turnover"));
        AppendPart(line, " 时间:", GetMemberText(e, "time"));
        AppendPart(line, " 来源:", GetMemberText(e, "source"));
        AppendCleanLine(lines, line);
    }
    callback(lines, std::string());
}

// The code is the first of "type"/"key" and the name the first of "name"/"label"/"title"; with
// both present the entry is "name (code)". Entries are not sanitized.
void ParseHotStockTypes(const ApiResponse& response, const BoardLinesCallback& callback) {
    const rapidjson::Value* items = ListItemsOrReport(response, callback);
    if (!items) return;
    std::vector<std::string> entries;
    for (const auto& e : items->GetArray()) {
        if (e.IsString()) {
            entries.emplace_back(e.GetString(), e.GetStringLength());
        } else if (e.IsObject()) {
            std::string code = FirstNonEmpty(e, {"type", "key"});
            std::string name = FirstNonEmpty(e, {"name", "label", "title"});
            if (!name.empty() && !code.empty())
                entries.push_back(name + " (" + code + ")");
            else if (!name.empty())
                entries.push_back(std::move(name));
            else if (!code.empty())
                entries.push_back(std::move(code));
        }
    }
    callback(entries, std::string());
}

// ---------------------------------------------------------------------------------------------
// ApiClient members

void ApiClient::RunJsonPostTask(const std::string& url, const std::string& body, const std::string& headers,
                                const std::function<std::vector<std::string>(const rapidjson::Value&)>& readItems,
                                const BoardLinesCallback& callback) {
    // Runs synchronously inside a posted task; texts and error collect the outcome for a single
    // delivery at the end.
    std::vector<std::string> texts;
    std::string error;
    try {
        // One exchange: a screen or batch request is never repeated.
        HttpResult result = HttpRequest(url, "POST", &body, headers);
        ApiResponse response = ParseApiResponse(result);
        // The body's code is normalized against the HTTP status before any check, and server
        // health is reported for every reply that parsed.
        NormalizeResponseCode(response, result.status);
        if (IsServerFailure(response))
            ReportServerStatus(false, ErrorText(result, response));
        else
            ReportServerStatus(true, {});
        // Only code 200 counts as success; the message is preferred over kRequestFailed.
        if (response.code != 200) {
            error = response.message.empty() ? std::string(kRequestFailed) : response.message;
        } else if (const rapidjson::Value* items = ListItems(response)) {
            // readItems turns the item array into lines, e.g. screen results, symbols or batch
            // signal lines.
            texts = readItems(*items);
        } else {
            error = kInvalidResponse;
        }
    } catch (...) {
        ReportClientException();
        texts.clear();
        error = kClientException;
    }
    // Every path reaches this single delivery, so the callback receives either texts or an error.
    DeliverOnce(callback, texts, error);
}

void ApiClient::RequestScreenResults(const std::string& url, const std::string& body, const std::string& headers,
                                     const BoardLinesCallback& callback) {
    // The function passes as the readItems converter; only this converter differs between the
    // three request kinds.
    RunJsonPostTask(url, body, headers, BuildScreenResultLines, callback);
}

void ApiClient::RequestScreenSymbols(const std::string& url, const std::string& body, const std::string& headers,
                                     const BoardLinesCallback& callback) {
    RunJsonPostTask(url, body, headers, BuildScreenSymbolList, callback);
}

void ApiClient::RequestSignalBatch(const std::string& url, const std::string& body, const std::string& headers,
                                   const BoardLinesCallback& callback) {
    RunJsonPostTask(url, body, headers, BuildSignalBatchLines, callback);
}

void ApiClient::FetchScreenResults(const std::string& market, const std::string& sortBy,
                                   const std::string& sortOrder, int page, int pageSize,
                                   const std::vector<ScreenCondition>& conditions, BoardLinesCallback callback) {
    // URL, body and headers are built on the caller's thread; only the network exchange runs in
    // the posted task.
    std::string url = ServiceUrl(service::kApi, "/api/v2/stock/screen");
    std::string body = BuildScreenBody(market, sortBy, sortOrder, page, pageSize, conditions);
    // Screening is public: no Authorization header, signed in or not.
    PostTask([this, url = std::move(url), body = std::move(body), headers = JsonAuthHeaders(std::string()),
              callback = std::move(callback)] { RequestScreenResults(url, body, headers, callback); });
}

void ApiClient::FetchScreenSymbols(const std::string& market, const std::string& sortBy,
                                   const std::string& sortOrder, int page, int pageSize,
                                   const std::vector<ScreenCondition>& conditions, BoardLinesCallback callback) {
    std::string url = ServiceUrl(service::kApi, "/api/v2/stock/screen");
    std::string body = BuildScreenBody(market, sortBy, sortOrder, page, pageSize, conditions);
    // Same request as FetchScreenResults; only the reply is read as a bare symbol list.
    PostTask([this, url = std::move(url), body = std::move(body), headers = JsonAuthHeaders(std::string()),
              callback = std::move(callback)] { RequestScreenSymbols(url, body, headers, callback); });
}

void ApiClient::FetchScreenOptions(BoardLinesCallback callback) {
    FetchJson(ServiceUrl(service::kApi, "/api/v2/stock/screen/options"),
              [callback = std::move(callback)](const ApiResponse& r) { ParseScreenOptions(r, callback); });
}

void ApiClient::FetchStockSignal(const std::string& market, const std::string& symbol, const std::string& risk,
                                 const std::string& stopLossPct, BoardLinesCallback callback) {
    // An empty symbol is answered at once with "missing_symbol" and no request; an empty callback
    // is tolerated.
    if (symbol.empty()) {
        if (callback) callback({}, "missing_symbol");
        return;
    }
    FetchJson(ServiceUrl(service::kApi, StockSignalPath(market, symbol, risk, stopLossPct)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseStockSignal(r, callback); });
}

void ApiClient::FetchSignalBatch(const std::vector<std::string>& symbols, const std::string& market,
                                 const std::string& risk, const std::string& stopLossPct,
                                 BoardLinesCallback callback) {
    // An empty vector is answered with "missing_symbols" without posting anything.
    if (symbols.empty()) {
        if (callback) callback({}, "missing_symbols");
        return;
    }
    std::string url = ServiceUrl(service::kApi, "/api/v2/stock/signal/batch");
    std::string body = BuildSignalBatchBody(symbols, market, risk, stopLossPct);
    // The task captures this, so the ApiClient must outlive the posted task.
    PostTask([this, url = std::move(url), body = std::move(body), headers = JsonAuthHeaders(std::string()),
              callback = std::move(callback)] { RequestSignalBatch(url, body, headers, callback); });
}

void ApiClient::FetchSignalTemplates(BoardLinesCallback callback) {
    FetchJson(ServiceUrl(service::kApi, "/api/v2/stock/signal/templates"),
              [callback = std::move(callback)](const ApiResponse& r) { ParseSignalTemplates(r, callback); });
}

void ApiClient::FetchHotStocks(const std::string& market, const std::string& type, int page, int pageSize,
                               BoardLinesCallback callback) {
    // Empty market or type and non-positive page values are simply dropped from the query.
    FetchJson(ServiceUrl(service::kApi, HotStocksPath(market, type, page, pageSize)),
              [callback = std::move(callback)](const ApiResponse& r) { ParseHotStocks(r, callback); });
}

void ApiClient::FetchHotStockTypes(BoardLinesCallback callback) {
    FetchJson(ServiceUrl(service::kApi, "/api/v2/stock/hot/types"),
              [callback = std::move(callback)](const ApiResponse& r) { ParseHotStockTypes(r, callback); });
}
