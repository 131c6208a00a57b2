// Five best bid and ask levels of a Shanghai or Shenzhen stock.
#include "api/quotes/quote_parsers.h"

#include "core/client_text.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// Null when the key is missing or its value is not an array, so an absent side and a malformed
// side look the same to the caller. `root` must be an object.
const JsonValue* RootArray(const JsonValue& root, const char* key) {
    auto it = root.FindMember(key);
    return (it != root.MemberEnd() && it->value.IsArray()) ? &it->value : nullptr;
}

// Element `index` of a level array as text: strings trimmed, integers in full, other numbers in the
// stream's default form; empty for anything else and past the end.
std::string LevelText(const JsonValue* array, size_t index) {
    if (!array || index >= array->Size()) return {};
    const JsonValue& v = (*array)[static_cast<rapidjson::SizeType>(index)];
    if (v.IsString()) return TrimCopy(std::string(v.GetString(), v.GetStringLength()));
    // Integers are tested before the general number case so large volumes keep every digit. Int64
    // is tried first, so only values above its range reach the Uint64 branch.
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    if (v.IsUint64()) return std::to_string(v.GetUint64());
    if (v.IsNumber()) return TrimCopy(FormatGeneral(v.GetDouble()));
    return {};
}

// Joins one level: ("10.5","300") -> "10.5,量:300"; ("10.5","") -> "10.5"; ("","300") -> "量:300";
// both empty -> "".
std::string LevelValue(const std::string& price, const std::string& volume) {
    std::string value = price;
    if (!volume.empty()) {
        if (!value.empty()) value += ",";
        value += "量:" + volume;
    }
    return value;
}

}  // namespace

void ParseFiveLevelQuote(const ApiResponse& response, const QuoteRowsCallback& callback) {
    // No parsed JSON at all reports the transport message or the invalid-response text. A
    // non-object root, or an object with none of the four arrays, is reported as an empty quote
    // instead.
    if (!response.json) {
        callback({}, response.message.empty() ? std::string(kQuoteInvalidResponse) : response.message);
        return;
    }
    const JsonValue& root = *response.json;
    if (!root.IsObject()) {
        callback({}, kQuoteEmpty);
        return;
    }
    const JsonValue* pb = RootArray(root, "pb");
    const JsonValue* vb = RootArray(root, "vb");
    const JsonValue* ps = RootArray(root, "ps");
    const JsonValue* vs = RootArray(root, "vs");
    if (!pb && !vb && !ps && !vs) {
        callback({}, kQuoteEmpty);
        return;
    }
    // Empty level arrays under an error code are the service's failure, not a book without orders.
    const bool levels = (pb && !pb->Empty()) || (vb && !vb->Empty()) || (ps && !ps->Empty()) || (vs && !vs->Empty());
    if (std::string failure = EnvelopeFailureWithoutRecords(response, levels); !failure.empty()) {
        callback({}, failure);
        return;
    }
    std::vector<QuoteDetailRow> rows;
    // Levels run from 1 to 5 against array index k-1, and an array shorter than five just gives
    // empty text for the missing levels. For example, pb[0]=10.5 and vb[0]=300 give 委买价 10.5, 委买量
    // 300 and 买1 "10.5,量:300".
    for (size_t k = 1; k <= 5; ++k) {
        const std::string bp = LevelText(pb, k - 1);
        const std::string bv = LevelText(vb, k - 1);
        const std::string sp = LevelText(ps, k - 1);
        const std::string sv = LevelText(vs, k - 1);
        // Only the best level also gets separate price and volume rows, ahead of its combined
        // 买1/卖1 rows.
        if (k == 1) {
            if (!bp.empty()) rows.push_back({"委买价", bp});
            if (!bv.empty()) rows.push_back({"委买量", bv});
            if (!sp.empty()) rows.push_back({"委卖价", sp});
            if (!sv.empty()) rows.push_back({"委卖量", sv});
        }
        if (!bp.empty() || !bv.empty()) rows.push_back({"买" + std::to_string(k), LevelValue(bp, bv)});
        if (!sp.empty() || !sv.empty()) rows.push_back({"卖" + std::to_string(k), LevelValue(sp, sv)});
    }
    // The rows are filtered by RemoveJunkValues before delivery, and an empty error means success.
    callback(RemoveJunkValues(rows), std::string());
}

void ApiClient::FetchFiveLevelQuote(const StockItem& item, QuoteRowsCallback callback) {
    if (item.code.empty()) {
        callback({}, kMissingCode);
        return;
    }
    // The code is cut at its first ".", loses one sh/sz prefix in either case, and then keeps
    // digits only: "sh600000.SH" -> "600000".
    const std::string market = AsciiLower(item.market);
    std::string code = item.code;
    size_t dot = code.find('.');
    if (dot != std::string::npos) code.resize(dot);
    for (const char* prefix : {"sh", "SH", "sz", "SZ"}) {
        if (code.rfind(prefix, 0) == 0) {
            code.erase(0, 2);
            break;
        }
    }
    code = ExtractDigits(code);
    // With an explicit sh or sz market any six digits pass. Without one, the code must also start
    // with 6, 0 or 3, so "830799" with no market is an unsupported market, not an invalid code.
    if (market == "sh" || market == "sz") {
        if (code.size() != 6) {
            callback({}, kInvalidCode);
            return;
        }
    } else if (code.size() != 6 || (code[0] != '6' && code[0] != '0' && code[0] != '3')) {
        callback({}, kUnsupportedMarket);
        return;
    }
    // The digits are path-encoded and the callback is moved into the reply handler, which calls it
    // once.
    FetchJson(StockApiUrl("hsstock/real/five/" + UrlEncode(code)),
              [callback = std::move(callback)](const ApiResponse& response) { ParseFiveLevelQuote(response, callback); });
}
