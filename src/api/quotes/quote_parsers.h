#pragma once
// Code helpers, plain-text readers and reply parsers of the quote client. Pure functions apart from the
// callbacks they are handed: they turn one reply (or one text) into records or rows, so that tests can
// drive them without a network. The ApiClient members in quote_api_members.inc wire them to the
// request roads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/api_client.h"
#include "core/json_readers.h"

using QuoteCallback = ApiClient::QuoteCallback;
using QuoteRowsCallback = ApiClient::QuoteRowsCallback;
using KeyMetricsCallback = ApiClient::KeyMetricsCallback;
using RealtimeQuotesCallback = ApiClient::RealtimeQuotesCallback;

// Error texts of the quote client. The views map them to Chinese messages; keep them as they are.
inline constexpr const char* kQuoteInvalidResponse = "Invalid response";
inline constexpr const char* kQuoteEmpty = "empty quote";
inline constexpr const char* kQuoteEmptyResponse = "Empty response";
inline constexpr const char* kQuoteEmptyData = "Empty data";
inline constexpr const char* kCodeEmpty = "code empty";
inline constexpr const char* kMissingCode = "missing_code";
inline constexpr const char* kInvalidCode = "invalid_code";
inline constexpr const char* kUnsupportedMarketSpaced = "unsupported market";
inline constexpr const char* kUnsupportedMarket = "unsupported_market";
inline constexpr const char* kNotSupportedMarket = "not_supported_market";

// ---------------------------------------------------------------------------------------------
// Code helpers

// The bare digits of a code form: cut at the first ".", a two-letter market prefix (sh, sz, bj, kc, fd,
// hk in any case) dropped, then every non-digit removed. 600000.SH, sh600000 -> 600000; HK.00700 -> "".
std::string SplitCodeMarket(std::string code);
// True when the instrument is a Shanghai or Shenzhen index (market "index", "zs" or "idx" in any case);
// then `indexCode` is digits "." exchange (000300.sh) and `exchange` is "sh" or "sz". False leaves both.
bool NormalizeMarket(const StockItem& item, std::string& indexCode, std::string& exchange);
// The bare upper-case US ticker: white space and a leading "us"/"US" removed, a letters-only suffix of
// two or more after the first "." cut off. usaapl, AAPL.US -> AAPL; brk.b -> BRK.B.
std::string NormalizeUsSymbol(std::string symbol);
// The code the authorized batch service takes (600000, 00700.HK), or "" for a code it does not serve.
std::string MapBatchQuoteCode(const std::string& code);
// Text of "code", else "symbol", else "api_code" (with ".HK" when "market" says hk).
std::string ParseQuoteIdentity(const JsonValue& item);
// Whether the realtime quote of `item` asks the fund path of `digits`, as the fund detail does.
bool RealtimeQuoteAsksFundPath(const StockItem& item, const std::string& digits);

// ---------------------------------------------------------------------------------------------
// Readers of quote objects

// The service's long-key quote object ("latest", "change", "change_pct", ...) into `quote`; members
// that are missing or unreadable stay as they were. "trade_time" goes to `tradeTime` when given.
// Sets `status`; false (nothing written) when the value is not an object.
bool ReadQuoteFields(const JsonValue& value, QuoteData& quote, std::string* tradeTime = nullptr);
// One item of the authorized batch reply; true when it is an object with a code.
bool ParseBatchQuoteItem(const JsonValue& item, RealtimeQuote& quote);
// A numeric member with two decimals, "-" when missing or not a JSON number.
std::string FormatJsonNumberField(const JsonValue& object, const char* key);
// FormatJsonNumberField plus "%", unless it is "-".
std::string FormatPercentField(const JsonValue& object, const char* key);
// An amount with two decimals, scaled to 亿 from 100 000 000 and to 万 from 10 000; "-" when missing.
std::string FormatAmountWithUnit(const JsonValue& object, const char* key);

// ---------------------------------------------------------------------------------------------
// Plain-text quotes (GBK bodies of the outside Tencent and Sina services)

// The fields of the quoted value of a body (after GBK to UTF-8), split at `delimiter`; false when the
// body has no two quotation marks with the value between them.
bool SplitQuotedFields(const std::string& gbkBody, char delimiter, std::vector<std::string>& fields);
// Field `index`, or "" when the record is shorter.
std::string TextFieldAt(const std::vector<std::string>& fields, size_t index);
// The field as a decimal number (0 when it reads as none); a missing field leaves `member` unchanged.
void SetQuoteFieldFromText(const std::vector<std::string>& fields, size_t index, double& member);

inline constexpr size_t kTencentMinFields = 35;
inline constexpr size_t kSinaHkRowFields = 19;
inline constexpr size_t kSinaHkQuoteFields = 9;

// Quote record and detail rows of a Tencent "~" record of at least kTencentMinFields fields.
QuoteData TencentQuoteFromFields(const std::vector<std::string>& fields);
std::vector<QuoteDetailRow> TencentQuoteRows(const std::vector<std::string>& fields);
// Quote record (at least 9 fields) and detail rows (at least 19) of a Sina Hong Kong record.
QuoteData SinaHkQuoteFromFields(const std::vector<std::string>& fields);
std::vector<QuoteDetailRow> SinaHkQuoteRows(const std::vector<std::string>& fields, const std::string& code);

// The request paths of the text services, codes percent-encoded.
std::string TencentQuotePath(const std::string& prefixedCode);
std::string SinaHkQuotePath(const std::string& code);
std::string SinaHkRefererHeader();

// Synchronous text requests; they run on the worker of a quote task and call back there, once.
void RequestTencentQuote(const std::string& prefixedCode, const QuoteCallback& callback);
void RequestSinaHkQuote(const std::string& code, const QuoteCallback& callback);
void RequestTencentQuoteRows(const std::string& code, const QuoteRowsCallback& callback);
void RequestSinaHkQuoteRows(const std::string& code, const QuoteRowsCallback& callback);

// ---------------------------------------------------------------------------------------------
// Detail rows

void AddNameCodeRows(std::vector<QuoteDetailRow>& rows, const StockItem& item);
// Rows of the service's short-key quote object (p, ud, pc, ...): twelve fixed rows and four optional.
std::vector<QuoteDetailRow> FormatQuoteFieldRows(const JsonValue& object);
// Rows of a relayed detailed quote object (US and forex); empty when nothing usable is in it.
std::vector<QuoteDetailRow> FormatQuoteDetailRows(const JsonValue& object);
// Appends {label, trimmed value} when the trimmed value is not empty.
void AppendDetailRow(std::vector<QuoteDetailRow>& rows, const std::string& label, const std::string& value);
// Rows of a realtime quote record (the fund fallback), numbers with fixed decimals.
void FormatQuoteDataRows(const QuoteData& quote, const std::string& error, const StockItem& item,
                         const QuoteRowsCallback& callback);
// Every detail source ends in one of these two.
void DeliverQuoteRows(const std::vector<QuoteDetailRow>& rows, const QuoteRowsCallback& callback);
void DeliverQuoteError(const std::string& error, const QuoteRowsCallback& callback);

// ---------------------------------------------------------------------------------------------
// Reply handlers (each calls its callback exactly once)

void ParseRealtimeQuote(const ApiResponse& response, const QuoteCallback& callback);
void ParseQuoteFieldRows(const ApiResponse& response, const StockItem& item, const QuoteRowsCallback& callback);
// The fund, Beijing and STAR detail reply; for "fund" and "fd" a reply without a quote object asks the
// realtime quote of the item through `client` instead.
void ParseFundQuoteRows(const ApiResponse& response, ApiClient& client, const StockItem& item,
                        const std::string& market, const QuoteRowsCallback& callback);
void ParseQuoteDetailRows(const ApiResponse& response, const QuoteRowsCallback& callback);
void ParseFiveLevelQuote(const ApiResponse& response, const QuoteRowsCallback& callback);
void ParseRealtimeKeyMetrics(const ApiResponse& response, const KeyMetricsCallback& callback);
void ParseKeyMetricRows(const ApiResponse& response, const StockItem& item, const QuoteRowsCallback& callback);
// Key-metric rows of a US quote reply; `symbol` is the normalised symbol that was asked for.
void ParseUsQuoteRows(const ApiResponse& response, const StockItem& item, const std::string& symbol,
                      const QuoteRowsCallback& callback);
// The public batch endpoint's reply (a root array of short-key quotes).
void ParseBatchQuotes(const ApiResponse& response, const RealtimeQuotesCallback& callback);
// Appends the stocks of one US quote reply that are not in `rows` yet.
void ParseUsStockList(const JsonValue& root, std::vector<StockItem>& rows);

// ---------------------------------------------------------------------------------------------
// US quote endpoint

inline constexpr size_t kUsQuoteBatchSize = 40;
// "/api/v3/quote/us?symbols=" + the encoded list of "us" + symbol joined with ",".
std::string UsQuotePath(const std::vector<std::string>& normalisedSymbols);
// The built-in US ticker list, created once.
const std::vector<std::string>& BuiltInUsSymbols();

// ---------------------------------------------------------------------------------------------
// Global index strip

// "/qt?app=tengxuncaijing&q=" and the nine codes.
std::string GlobalIndexPath();
// The usable records of the strip's text: each at least 6 "~" fields, in reply order.
std::vector<std::vector<std::string>> ReadGlobalIndexRecords(const std::string& gbkBody);
std::vector<GlobalIndexItem> GlobalIndexItemsFromRecords(const std::vector<std::vector<std::string>>& records);
std::vector<std::string> GlobalIndexLinesFromRecords(const std::vector<std::vector<std::string>>& records);
