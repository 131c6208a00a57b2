// The plain-text quotes of the outside Tencent ("~" fields) and Sina Hong Kong ("," fields) services.
// Both answer one GBK line whose quoted value holds the fields; requests are one attempt each and
// report no server status, since these hosts are not the service's own.
#include "api/quotes/quote_parsers.h"

#include "core/client_text.h"
#include "core/endpoints.h"
#include "core/text_util.h"
#include "core/url_util.h"
#include "platform/http.h"

// The body is converted from GBK before searching, and the fields are the text between the first
// and last double quote: x="a~b~c"; gives a, b and c. Fewer than two quotes returns false and
// leaves `fields` empty.
bool SplitQuotedFields(const std::string& gbkBody, char delimiter, std::vector<std::string>& fields) {
    fields.clear();
    std::string text = GbkToUtf8(gbkBody);
    size_t first = text.find('"');
    size_t last = text.rfind('"');
    if (first == std::string::npos || last == std::string::npos || last <= first) return false;
    fields = SplitText(text.substr(first + 1, last - first - 1), delimiter);
    return true;
}

// Returns an empty string for a missing index, so the row builders can read any field without a
// bounds check.
std::string TextFieldAt(const std::vector<std::string>& fields, size_t index) {
    return index < fields.size() ? fields[index] : std::string();
}

// A missing index leaves `member` untouched, while a field that is present but unparsable sets it
// to 0.
void SetQuoteFieldFromText(const std::vector<std::string>& fields, size_t index, double& member) {
    if (index >= fields.size()) return;
    double value = 0;
    member = ParseLeadingDouble(fields[index], value) ? value : 0;
}

// Reads fixed field positions: price 3, previous close 4, open 5, volume 6, change 31 and 32, high
// 33, low 34. The time is formatted from field 30.
QuoteData TencentQuoteFromFields(const std::vector<std::string>& fields) {
    QuoteData quote;
    SetQuoteFieldFromText(fields, 3, quote.p);
    SetQuoteFieldFromText(fields, 31, quote.ud);
    SetQuoteFieldFromText(fields, 32, quote.pc);
    SetQuoteFieldFromText(fields, 5, quote.o);
    SetQuoteFieldFromText(fields, 33, quote.h);
    SetQuoteFieldFromText(fields, 34, quote.l);
    SetQuoteFieldFromText(fields, 4, quote.yc);
    SetQuoteFieldFromText(fields, 6, quote.v);
    // The amount (in units of 10 000) stands in field 37, which short records lack.
    if (fields.size() >= 38) SetQuoteFieldFromText(fields, 37, quote.cje);
    quote.t = FormatCompactDateTime(TextFieldAt(fields, 30));
    quote.status = 1;
    return quote;
}

// 17 single rows, ten order-book rows and four trailing rows make 31, the size reserved; missing
// fields give empty values, or a bare suffix such as "%".
std::vector<QuoteDetailRow> TencentQuoteRows(const std::vector<std::string>& fields) {
    auto f = [&](size_t i) { return TextFieldAt(fields, i); };
    std::vector<QuoteDetailRow> rows;
    rows.reserve(31);
    auto add = [&](const char* label, std::string value) { rows.push_back(QuoteDetailRow{label, std::move(value)}); };
    add("股票名称", f(1));
    add("股票代码", f(2));
    add("最新", f(3));
    add("涨跌", f(31));
    add("涨跌幅", f(32) + "%");
    add("昨日收盘", f(4));
    add("今日开盘", f(5));
    add("最高", f(33));
    add("最低", f(34));
    add("涨停价", f(47));
    add("跌停价", f(48));
    add("市净率", f(46));
    add("市盈率", f(39));
    add("振幅", f(43) + "%");
    add("换手率", f(38) + "%");
    add("成交量(手)", f(6));
    add("外盘;", f(7) + "手,内盘;" + f(8) + "手");
    for (int level = 1; level <= 5; ++level) {
        std::string n = std::to_string(level);
        // Bid prices sit at 9, 11, … 17, each followed by its volume: level 3 reads price 9+2·2 =
        // 13 and volume 14.
        size_t price = 9 + 2 * static_cast<size_t>(level - 1);
        add(("买" + n + ";").c_str(), f(price) + ",买" + n + "手;" + f(price + 1));
    }
    for (int level = 1; level <= 5; ++level) {
        std::string n = std::to_string(level);
        // Ask levels start at 19: level 1 reads 19 and 20, and level 5 reads 27 and 28.
        size_t price = 19 + 2 * static_cast<size_t>(level - 1);
        add(("卖" + n + ";").c_str(), f(price) + ",卖" + n + "手;" + f(price + 1));
    }
    add("流通市值", f(44) + "亿");
    add("总市值", f(45) + "亿");
    add("成交额(万)", f(37));
    add("时间", FormatCompactDateTime(f(30)));
    return rows;
}

// The Hong Kong record fills no volume, amount or time, so `v`, `cje` and `t` keep their QuoteData
// defaults.
QuoteData SinaHkQuoteFromFields(const std::vector<std::string>& fields) {
    QuoteData quote;
    SetQuoteFieldFromText(fields, 6, quote.p);
    SetQuoteFieldFromText(fields, 7, quote.ud);
    SetQuoteFieldFromText(fields, 8, quote.pc);
    SetQuoteFieldFromText(fields, 2, quote.o);
    SetQuoteFieldFromText(fields, 4, quote.h);
    SetQuoteFieldFromText(fields, 5, quote.l);
    SetQuoteFieldFromText(fields, 3, quote.yc);
    quote.status = 1;
    return quote;
}

std::vector<QuoteDetailRow> SinaHkQuoteRows(const std::vector<std::string>& fields, const std::string& code) {
    auto f = [&](size_t i) { return TextFieldAt(fields, i); };
    std::vector<QuoteDetailRow> rows;
    rows.reserve(18);
    auto add = [&](const char* label, std::string value) { rows.push_back(QuoteDetailRow{label, std::move(value)}); };
    add("股票名称", f(1));
    // The code comes from the caller instead of from a field of the record.
    add("股票代码", code);
    add("最新", f(6));
    add("涨跌", f(7));
    add("涨跌幅", f(8) + "%");
    add("昨日收盘", f(3));
    add("今日开盘", f(2));
    add("最高", f(4));
    add("最低", f(5));
    add("买1", f(9));
    add("卖1", f(10));
    // The record carries the amount before the volume and no turnover rate; field 14 is the dividend yield.
    add("成交量", f(12));
    add("成交额", f(11));
    add("市盈率", f(13));
    add("52周最高", f(15));
    add("52周最低", f(16));
    const std::string date = f(17);
    const std::string time = f(18);
    // Both parts give "date time"; with only one present, the label says which one it is.
    if (!date.empty() && !time.empty()) {
        add("时间", date + " " + time);
    } else if (!date.empty()) {
        add("日期", date);
    } else if (!time.empty()) {
        add("时间", time);
    }
    return rows;
}

std::string TencentQuotePath(const std::string& prefixedCode) { return "/q=" + UrlEncode(prefixedCode); }

std::string SinaHkQuotePath(const std::string& code) { return "/?list=rt_hk" + UrlEncode(code); }

// The header line ends with CRLF, as HttpRequestWithHeaders receives it as raw header text.
std::string SinaHkRefererHeader() { return "Referer: " + ServiceBase(service::kSinaHome) + "\r\n"; }

namespace {

// Only "hk" or "HK" is stripped; a mixed-case "Hk" stays part of the code.
std::string WithoutHkPrefix(const std::string& code) {
    if (code.rfind("hk", 0) == 0 || code.rfind("HK", 0) == 0) return code.substr(2);
    return code;
}

HttpResult GetSinaHkText(const std::string& code) {
    return HttpRequestWithHeaders(ServiceUrl(service::kSinaQuote, SinaHkQuotePath(code)), nullptr,
                                  SinaHkRefererHeader());
}

}  // namespace

// Every path calls `callback` exactly once, synchronously; a transport error is passed through as
// is.
void RequestTencentQuote(const std::string& prefixedCode, const QuoteCallback& callback) {
    HttpResult result = HttpSimpleRequest(ServiceUrl(service::kTencentQuote, TencentQuotePath(prefixedCode)));
    if (!result.error.empty()) {
        callback(QuoteData{}, result.error);
        return;
    }
    std::vector<std::string> fields;
    if (!SplitQuotedFields(result.body, '~', fields) || fields.size() < kTencentMinFields) {
        callback(QuoteData{}, kQuoteInvalidResponse);
        return;
    }
    callback(TencentQuoteFromFields(fields), std::string());
}

void RequestSinaHkQuote(const std::string& code, const QuoteCallback& callback) {
    HttpResult result = GetSinaHkText(WithoutHkPrefix(code));
    if (!result.error.empty()) {
        callback(QuoteData{}, result.error);
        return;
    }
    std::vector<std::string> fields;
    // The quote and row paths each check against their own minimum field count, kSinaHkQuoteFields
    // here and kSinaHkRowFields below.
    if (!SplitQuotedFields(result.body, ',', fields) || fields.size() < kSinaHkQuoteFields) {
        callback(QuoteData{}, kQuoteInvalidResponse);
        return;
    }
    callback(SinaHkQuoteFromFields(fields), std::string());
}

void RequestTencentQuoteRows(const std::string& code, const QuoteRowsCallback& callback) {
    // The exchange follows the first digit alone, whatever market word the caller had.
    const std::string prefix = (!code.empty() && code[0] == '6') ? "sh" : "sz";
    // "600000" becomes "sh600000" and "000001" becomes "sz000001"; any other first digit, or an
    // empty code, also gets "sz".
    HttpResult result = HttpSimpleRequest(ServiceUrl(service::kTencentQuote, TencentQuotePath(prefix + code)));
    if (!result.error.empty()) {
        DeliverQuoteError(result.error, callback);
        return;
    }
    std::vector<std::string> fields;
    if (!SplitQuotedFields(result.body, '~', fields) || fields.size() < kTencentMinFields) {
        DeliverQuoteError(kQuoteInvalidResponse, callback);
        return;
    }
    DeliverQuoteRows(TencentQuoteRows(fields), callback);
}

void RequestSinaHkQuoteRows(const std::string& code, const QuoteRowsCallback& callback) {
    // The stripped code serves both for the request and for the code row.
    const std::string bare = WithoutHkPrefix(code);
    HttpResult result = GetSinaHkText(bare);
    if (!result.error.empty()) {
        DeliverQuoteError(result.error, callback);
        return;
    }
    std::vector<std::string> fields;
    if (!SplitQuotedFields(result.body, ',', fields) || fields.size() < kSinaHkRowFields) {
        DeliverQuoteError(kQuoteInvalidResponse, callback);
        return;
    }
    DeliverQuoteRows(SinaHkQuoteRows(fields, bare), callback);
}
