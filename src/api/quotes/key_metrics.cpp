// Key metrics of one instrument from the service's trading-figures path, as a record and as rows.
#include "api/quotes/quote_parsers.h"

#include "core/client_text.h"
#include "core/endpoints.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

std::string MessageOrInvalid(const ApiResponse& response) {
    return response.message.empty() ? std::string(kQuoteInvalidResponse) : response.message;
}

// A missing "t" gives "-". A present one of any type is turned into text.
std::string TimeText(const JsonValue& object) {
    auto it = object.FindMember("t");
    return it == object.MemberEnd() ? std::string("-") : JsonValueToText(it->value);
}

// The A-share code form of the path: no white space, nothing from the first ".", no exchange prefix
// (written exactly in lower or upper case), digits only.
std::string CleanAShareCode(std::string code) {
    RemoveWhitespace(code);
    size_t dot = code.find('.');
    if (dot != std::string::npos) code.resize(dot);
    for (const char* prefix : {"sh", "SH", "sz", "SZ", "bj", "BJ", "kc", "KC"}) {
        if (code.rfind(prefix, 0) == 0) {
            code.erase(0, 2);
            break;
        }
    }
    return ExtractDigits(code);
}

// "us" is prepended to the symbol before encoding, so the symbol passed in must not already carry
// it.
std::string UsQuoteUrl(const std::string& symbol) {
    return ServiceUrl(service::kApi, "/api/v3/quote/us?symbols=" + UrlEncode("us" + symbol));
}

// False when the reply has no JSON, no items array, or an empty one. Only this test chooses
// between the first reply and the fallback request.
bool HasUsQuoteItems(const ApiResponse& response) {
    if (!response.json) return false;
    const JsonValue* items = FindItemsArray(*response.json);
    return items && !items->Empty();
}

}  // namespace

// Envelope failure and a missing quote object each deliver an empty record. Once an object is
// found, ok is true even if every member formats to nothing.
void ParseRealtimeKeyMetrics(const ApiResponse& response, const KeyMetricsCallback& callback) {
    if (std::string failure = EnvelopeFailureWithoutData(response); !failure.empty()) {
        callback(RealtimeKeyMetrics{}, failure);
        return;
    }
    const JsonValue* object = FindQuoteObject(response);
    if (!object) {
        callback(RealtimeKeyMetrics{}, MessageOrInvalid(response));
        return;
    }
    RealtimeKeyMetrics metrics;
    metrics.ok = true;
    metrics.fm = FormatPercentMember(*object, "fm");
    metrics.zs = FormatPercentMember(*object, "zs");
    metrics.zdf60 = FormatPercentMember(*object, "zdf60");
    metrics.zdfnc = FormatPercentMember(*object, "zdfnc");
    metrics.t = TimeText(*object);
    callback(metrics, std::string());
}

// Name and code rows appear only when non-empty, so 21 to 23 rows are built, and 23 is the
// reserved maximum. RemoveJunkValues then filters the finished list before delivery.
void ParseKeyMetricRows(const ApiResponse& response, const StockItem& item, const QuoteRowsCallback& callback) {
    if (std::string failure = EnvelopeFailureWithoutData(response); !failure.empty()) {
        callback({}, failure);
        return;
    }
    const JsonValue* found = FindQuoteObject(response);
    if (!found) {
        callback({}, MessageOrInvalid(response));
        return;
    }
    const JsonValue& o = *found;
    std::vector<QuoteDetailRow> rows;
    rows.reserve(23);
    if (!item.name.empty()) rows.push_back({"名称", item.name});
    if (!item.code.empty()) rows.push_back({"代码", item.code});
    rows.push_back({"当前价格", FormatJsonNumberField(o, "p")});
    rows.push_back({"涨跌额", FormatJsonNumberField(o, "ud")});
    rows.push_back({"涨跌幅", FormatPercentField(o, "pc")});
    rows.push_back({"开盘价", FormatJsonNumberField(o, "o")});
    rows.push_back({"最高价", FormatJsonNumberField(o, "h")});
    rows.push_back({"最低价", FormatJsonNumberField(o, "l")});
    rows.push_back({"昨日收盘价", FormatJsonNumberField(o, "yc")});
    rows.push_back({"成交量(手)", FormatJsonNumberField(o, "v")});
    rows.push_back({"成交额", FormatAmountWithUnit(o, "cje")});
    rows.push_back({"振幅", FormatPercentField(o, "zf")});
    rows.push_back({"涨速", FormatPercentField(o, "zs")});
    rows.push_back({"五分钟涨跌幅", FormatPercentField(o, "fm")});
    rows.push_back({"换手", FormatPercentField(o, "hs")});
    rows.push_back({"量比", FormatPercentField(o, "lb")});
    rows.push_back({"流通市值", FormatAmountWithUnit(o, "lt")});
    rows.push_back({"总市值", FormatAmountWithUnit(o, "sz")});
    rows.push_back({"市盈率", FormatJsonNumberField(o, "pe")});
    rows.push_back({"市净率", FormatJsonNumberField(o, "sjl")});
    rows.push_back({"60日涨跌幅", FormatPercentField(o, "zdf60")});
    rows.push_back({"年初至今涨跌幅", FormatPercentField(o, "zdfnc")});
    rows.push_back({"更新时间", TimeText(o)});
    callback(RemoveJunkValues(rows), std::string());
}

// Refused markets are matched exactly after lower-casing. The code must clean to exactly six
// digits, otherwise kInvalidCode is delivered without a request.
void ApiClient::FetchRealtimeKeyMetrics(const StockItem& item, KeyMetricsCallback callback) {
    const std::string market = AsciiLower(item.market);
    for (const char* refused : {"hk", "us", "fund", "fd", "jj", "etf", "lof"}) {
        if (market == refused) {
            callback(RealtimeKeyMetrics{}, kNotSupportedMarket);
            return;
        }
    }
    const std::string digits = CleanAShareCode(item.code);
    if (digits.size() != 6) {
        callback(RealtimeKeyMetrics{}, kInvalidCode);
        return;
    }
    FetchJson(StockApiUrl("hsrl/ssjy/" + UrlEncode(digits)),
              [callback = std::move(callback)](const ApiResponse& response) {
                  ParseRealtimeKeyMetrics(response, callback);
              });
}

void ApiClient::FetchKeyMetricRows(const StockItem& item, QuoteRowsCallback callback) {
    if (item.code.empty()) {
        callback({}, kMissingCode);
        return;
    }
    std::string market = AsciiLower(item.market);
    // The "us" prefix counts only when the market is empty, and only in exact lower or upper case.
    if (market.empty() && (item.code.rfind("us", 0) == 0 || item.code.rfind("US", 0) == 0)) market = "us";
    if (market == "us") {
        const std::string symbol = NormalizeUsSymbol(item.code);
        if (symbol.empty()) {
            callback({}, kInvalidCode);
            return;
        }
        // Copies of item, symbol and callback are captured so that parse stays usable inside the
        // fallback handler after this call returns.
        auto parse = [item, symbol, callback](const ApiResponse& response) {
            ParseUsQuoteRows(response, item, symbol, callback);
        };
        // A symbol without a dot gets a single request. Otherwise the part before the first dot
        // becomes the base ticker.
        size_t dot = symbol.find('.');
        if (dot == std::string::npos) {
            FetchJson(UsQuoteUrl(symbol), parse);
            return;
        }
        // A share-class symbol the service does not know is asked again by its base ticker; only that
        // second reply decides the answer. The second request has a budget of its own: a first one that
        // dripped may have spent the call's.
        const std::string fallbackUrl = UsQuoteUrl(symbol.substr(0, dot));
        FetchJson(UsQuoteUrl(symbol), [this, fallbackUrl, parse](const ApiResponse& response) {
            if (HasUsQuoteItems(response)) {
                parse(response);
                return;
            }
            // Lives only until the end of this block, so it covers just the second FetchJson call.
            SeparateCallBudget ownBudget;
            FetchJson(fallbackUrl, parse);
        });
        return;
    }
    // Unlike the record fetch, any non-empty digit run is accepted here, and no market is refused.
    const std::string digits = CleanAShareCode(item.code);
    if (digits.empty()) {
        callback({}, kInvalidCode);
        return;
    }
    FetchJson(StockApiUrl("hsrl/ssjy/" + UrlEncode(digits)),
              [item, callback = std::move(callback)](const ApiResponse& response) {
                  ParseKeyMetricRows(response, item, callback);
              });
}
