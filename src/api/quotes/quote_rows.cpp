// The realtime quote parser of the service's own quote paths, and the detail rows built from the
// service's quote objects.
#include "api/quotes/quote_parsers.h"

#include "core/client_text.h"
#include "core/text_util.h"

namespace {

// Returns null for a non-object as well as for a missing key, so callers can pass any JSON value
// and test a single pointer; the pointer lives only as long as `object`.
const JsonValue* FindMemberOf(const JsonValue& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// The service's own message wins; the fallback text is used only when that message is empty.
std::string MessageOr(const ApiResponse& response, const char* fallback) {
    return response.message.empty() ? std::string(fallback) : response.message;
}

// The quote object of a realtime reply: the first element of a root array; for a root object its "data"
// object or the first object of its "data" array, else the root itself.
const JsonValue* RealtimeQuoteObject(const JsonValue& root) {
    // An empty array, or one whose first element is not an object, yields null instead of looking
    // further.
    if (root.IsArray()) return (!root.Empty() && root[0].IsObject()) ? &root[0] : nullptr;
    if (!root.IsObject()) return nullptr;
    if (const JsonValue* data = FindMemberOf(root, "data")) {
        if (data->IsObject()) return data;
        if (data->IsArray() && !data->Empty() && (*data)[0].IsObject()) return &(*data)[0];
    }
    // A root object whose "data" is missing, an empty array or a scalar is treated as the quote
    // itself: for {"data":[]} the root is returned, and the number check in ParseRealtimeQuote
    // then rejects it.
    return &root;
}

std::string PercentText(const std::string& text) { return text + "%"; }

}  // namespace

// Without parsed JSON, the response's message is passed through unchanged as the error.
void ParseRealtimeQuote(const ApiResponse& response, const QuoteCallback& callback) {
    if (!response.json) {
        callback(QuoteData{}, response.message);
        return;
    }
    const JsonValue* object = RealtimeQuoteObject(*response.json);
    // The reply code is checked before the null-object test, so a failing code reports the service
    // message even when no quote object was found.
    if (ReplyCodeFails(response, object)) {
        callback(QuoteData{}, MessageOr(response, kQuoteEmpty));
        return;
    }
    if (!object) {
        callback(QuoteData{}, kQuoteEmpty);
        return;
    }
    QuoteData quote;
    // Each key names the QuoteData member it fills; a key that is missing or unreadable leaves
    // that member at its default.
    const std::pair<const char*, double*> numbers[] = {
        {"p", &quote.p}, {"ud", &quote.ud}, {"pc", &quote.pc}, {"o", &quote.o},     {"h", &quote.h},
        {"l", &quote.l}, {"yc", &quote.yc}, {"v", &quote.v},   {"cje", &quote.cje},
    };
    bool anyNumber = false;
    // The call stands before `||` so that it runs for every key; written the other way round, the
    // first hit would short-circuit and leave all later members unread.
    for (const auto& [key, member] : numbers) anyNumber = TryGetDoubleMember(*object, key, member) || anyNumber;
    // An object without a single readable quote number (an envelope with nothing in it, members of the
    // wrong types) is no quote: a price of 0 would read as a real one.
    if (!anyNumber) {
        callback(QuoteData{}, kQuoteEmpty);
        return;
    }
    // Only a string "t" is taken; a numeric timestamp is ignored and `t` stays empty.
    if (const JsonValue* t = FindMemberOf(*object, "t"); t && t->IsString()) quote.t = JsonStringValue(*t);
    // Status 1 marks a filled quote; FormatQuoteDataRows rejects a QuoteData whose status is still
    // 0.
    quote.status = 1;
    callback(quote, std::string());
}

// Puts the name first and the code right after it. For rows [最新价, …] with both set, the result is
// [名称, 代码, 最新价, …]; with no name, 代码 goes to index 0.
void AddNameCodeRows(std::vector<QuoteDetailRow>& rows, const StockItem& item) {
    if (!item.name.empty()) rows.insert(rows.begin(), QuoteDetailRow{"名称", item.name});
    if (!item.code.empty()) {
        auto at = (!rows.empty() && rows.front().label == "名称") ? rows.begin() + 1 : rows.begin();
        rows.insert(at, QuoteDetailRow{"代码", item.code});
    }
}

// An empty error string signals success; rows pass through RemoveJunkValues before reaching the
// caller.
void DeliverQuoteRows(const std::vector<QuoteDetailRow>& rows, const QuoteRowsCallback& callback) {
    callback(RemoveJunkValues(rows), std::string());
}

void DeliverQuoteError(const std::string& error, const QuoteRowsCallback& callback) {
    callback(std::vector<QuoteDetailRow>{}, error);
}

// Eleven rows plus 更新时间 are always present and up to four optional ones follow, 16 at most, which
// is the size reserved.
std::vector<QuoteDetailRow> FormatQuoteFieldRows(const JsonValue& object) {
    auto number = [&](const char* key) { return FormatJsonNumberField(object, key); };
    std::vector<QuoteDetailRow> rows;
    rows.reserve(16);
    rows.push_back({"最新价", number("p")});
    rows.push_back({"涨跌额", number("ud")});
    rows.push_back({"涨跌幅", PercentText(number("pc"))});
    rows.push_back({"开盘价", number("o")});
    rows.push_back({"最高价", number("h")});
    rows.push_back({"最低价", number("l")});
    rows.push_back({"前收盘价", number("yc")});
    rows.push_back({"成交总额", number("cje")});
    rows.push_back({"成交总量", number("v")});
    rows.push_back({"原始成交总量", number("pv")});
    rows.push_back({"振幅", PercentText(number("zf"))});
    const JsonValue* t = FindMemberOf(object, "t");
    // The time member is converted whatever its JSON type; "-" is used only when the key is
    // absent.
    rows.push_back({"更新时间", t ? JsonValueToText(*t) : std::string("-")});
    // Each optional row is added when its key merely exists, even with a null value; only its
    // presence is tested.
    if (FindMemberOf(object, "pe")) rows.push_back({"市盈率", number("pe")});
    if (FindMemberOf(object, "tr")) rows.push_back({"换手率", PercentText(number("tr"))});
    if (FindMemberOf(object, "pb_ratio")) rows.push_back({"市净率", number("pb_ratio")});
    if (FindMemberOf(object, "tv")) rows.push_back({"成交量", number("tv")});
    return rows;
}

// A value that is empty or only whitespace adds no row; a kept value is stored trimmed.
void AppendDetailRow(std::vector<QuoteDetailRow>& rows, const std::string& label, const std::string& value) {
    std::string trimmed = TrimCopy(value);
    if (!trimmed.empty()) rows.push_back(QuoteDetailRow{label, std::move(trimmed)});
}

std::vector<QuoteDetailRow> FormatQuoteDetailRows(const JsonValue& object) {
    std::vector<QuoteDetailRow> rows;
    if (!object.IsObject()) return rows;
    auto plain = [&](const char* key, const char* label) { AppendDetailRow(rows, label, GetMemberText(object, key)); };
    // Emptiness is judged on a trimmed copy, but the row keeps the text as read, with "%"
    // appended.
    auto percent = [&](const char* key, const char* label) {
        std::string text = GetMemberText(object, key);
        if (!TrimCopy(text).empty()) rows.push_back(QuoteDetailRow{label, text + "%"});
    };
    plain("name", "名称");
    plain("code", "代码");
    plain("last_price", "最新价");
    plain("change_amount", "涨跌额");
    percent("change_percent", "涨跌幅");
    plain("open_price", "开盘价");
    plain("high_price", "最高价");
    plain("low_price", "最低价");
    plain("prev_close", "昨收价");
    percent("amplitude", "振幅");
    plain("volume", "成交量");
    plain("amount", "成交额");
    plain("session_phase", "交易阶段");
    // The row is added only for a JSON bool and is written as "true" or "false".
    if (const JsonValue* inferred = FindMemberOf(object, "session_inferred"); inferred && inferred->IsBool()) {
        rows.push_back(QuoteDetailRow{"交易阶段推断", inferred->GetBool() ? "true" : "false"});
    }
    plain("updated_at", "更新时间");
    plain("raw_quote_updated_at", "抓取时间");
    plain("total_market_cap", "总市值");
    plain("hk_market_cap", "流通市值");

    // Numbering counts only object entries, so for [obj, 5, obj] the rows are 买1 and 买2. A level
    // whose text trims to empty adds no row but still uses up its number.
    auto levels = [&](const char* key, const char* prefix) {
        const JsonValue* array = FindMemberOf(object, key);
        if (!array || !array->IsArray()) return;
        int n = 0;
        for (const auto& level : array->GetArray()) {
            if (!level.IsObject()) continue;
            ++n;
            std::string text = GetMemberText(level, "price");
            std::string volume = GetMemberText(level, "volume");
            if (!TrimCopy(volume).empty()) text += " / 量:" + volume;
            AppendDetailRow(rows, prefix + std::to_string(n), text);
        }
    };
    levels("bid_levels", "买");
    levels("ask_levels", "卖");

    if (const JsonValue* trades = FindMemberOf(object, "recent_trades"); trades && trades->IsArray()) {
        int n = 0;
        for (const auto& trade : trades->GetArray()) {
            if (!trade.IsObject()) continue;
            ++n;
            std::string line;
            // The time leads without a tag, and each tagged part is joined by " / ". For time
            // "09:30", price "10.2" and side "B", the line is "09:30 / 价:10.2 / 方向:B".
            if (std::string time = GetMemberText(trade, "time"); !TrimCopy(time).empty()) line += time;
            const std::pair<const char*, const char*> tagged[] = {{"price", "价:"}, {"volume", "量:"}, {"side", "方向:"}};
            for (const auto& [key, tag] : tagged) {
                std::string text = GetMemberText(trade, key);
                if (TrimCopy(text).empty()) continue;
                if (!line.empty()) line += " / ";
                line += tag;
                line += text;
            }
            AppendDetailRow(rows, "成交" + std::to_string(n), line);
            // The cap counts object entries, including trades whose line came out empty and was
            // dropped, so fewer than ten rows can show.
            if (n == 10) break;
        }
    }
    return rows;
}

// Adapts a QuoteCallback result to rows. A non-empty error wins; otherwise status 0, an unfilled
// QuoteData, reports an invalid response.
void FormatQuoteDataRows(const QuoteData& quote, const std::string& error, const StockItem& item,
                         const QuoteRowsCallback& callback) {
    if (!error.empty()) {
        callback(std::vector<QuoteDetailRow>{}, error);
        return;
    }
    if (quote.status == 0) {
        callback(std::vector<QuoteDetailRow>{}, kQuoteInvalidResponse);
        return;
    }
    std::vector<QuoteDetailRow> rows;
    // Prices and the percentage use 3 decimals, the volume 0 and the amount 2.
    rows.push_back({"最新价", FormatDecimal(quote.p, 3)});
    rows.push_back({"涨跌额", FormatDecimal(quote.ud, 3)});
    rows.push_back({"涨跌幅", FormatDecimal(quote.pc, 3) + "%"});
    rows.push_back({"开盘价", FormatDecimal(quote.o, 3)});
    rows.push_back({"最高价", FormatDecimal(quote.h, 3)});
    rows.push_back({"最低价", FormatDecimal(quote.l, 3)});
    rows.push_back({"前收盘价", FormatDecimal(quote.yc, 3)});
    rows.push_back({"成交总量", FormatDecimal(quote.v, 0)});
    rows.push_back({"成交总额", FormatDecimal(quote.cje, 2)});
    if (!quote.t.empty()) rows.push_back({"更新时间", quote.t});
    // Name and code are inserted before the junk filter, so they pass through it like the other
    // rows.
    AddNameCodeRows(rows, item);
    callback(RemoveJunkValues(rows), std::string());
}

// An envelope failure is checked first; a missing quote object then reports the service message,
// else the invalid-response text.
void ParseQuoteFieldRows(const ApiResponse& response, const StockItem& item, const QuoteRowsCallback& callback) {
    if (std::string failure = EnvelopeFailureWithoutData(response); !failure.empty()) {
        DeliverQuoteError(failure, callback);
        return;
    }
    const JsonValue* object = FindQuoteObject(response);
    if (!object) {
        DeliverQuoteError(MessageOr(response, kQuoteInvalidResponse), callback);
        return;
    }
    std::vector<QuoteDetailRow> rows = FormatQuoteFieldRows(*object);
    AddNameCodeRows(rows, item);
    DeliverQuoteRows(rows, callback);
}

// With a quote object present, this behaves exactly like ParseQuoteFieldRows. For fund markets
// without one, FetchRealtimeQuote supplies the quote, and its answer may come later from a posted
// task, so `item` and `callback` are captured by value.
void ParseFundQuoteRows(const ApiResponse& response, ApiClient& client, const StockItem& item,
                        const std::string& market, const QuoteRowsCallback& callback) {
    if (FindQuoteObject(response)) {
        ParseQuoteFieldRows(response, item, callback);
        return;
    }
    if (market == "fund" || market == "fd") {
        // Some funds are missing from the fund path; their quote still comes from the realtime route.
        client.FetchRealtimeQuote(item, [item, callback](const QuoteData& quote, const std::string& error) {
            FormatQuoteDataRows(quote, error, item, callback);
        });
        return;
    }
    DeliverQuoteError(MessageOr(response, kQuoteInvalidResponse), callback);
}

// The failure text is derived from the response and its code; an object that yields no rows
// reports kQuoteEmpty rather than an empty success.
void ParseQuoteDetailRows(const ApiResponse& response, const QuoteRowsCallback& callback) {
    std::string failure = FailureText(response, response.code);
    if (!failure.empty()) {
        DeliverQuoteError(failure, callback);
        return;
    }
    const JsonValue* object = FindQuoteObject(response);
    if (!object) {
        DeliverQuoteError(kQuoteInvalidResponse, callback);
        return;
    }
    std::vector<QuoteDetailRow> rows = FormatQuoteDetailRows(*object);
    if (rows.empty()) {
        DeliverQuoteError(kQuoteEmpty, callback);
        return;
    }
    DeliverQuoteRows(rows, callback);
}
