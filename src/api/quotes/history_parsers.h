#pragma once
// Request builders and reply readers of the quote client's histories, K-lines, trades, code lists,
// instrument data, search suggestions, chip distribution and capital flow. Pure functions apart from
// the callbacks they are handed: the builders turn arguments into URLs, the readers turn one reply into
// records and call their callback exactly once, on the thread that calls them. The ApiClient members in
// history_api_members.inc wire them to FetchJson.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/api_response.h"
#include "core/json_readers.h"
#include "core/records.h"

// Result callbacks of the readers; the same types as the ApiClient members' callbacks.
using TradeEntriesHandler = std::function<void(const std::vector<TradeEntry>& trades, const std::string& error)>;
using StockItemsHandler = std::function<void(const std::vector<StockItem>& items, const std::string& error)>;
using TickEntriesHandler = std::function<void(const std::vector<TickEntry>& bars, const std::string& error)>;
using MinuteKlinesHandler = std::function<void(const std::vector<MinuteKline>& bars, const std::string& error)>;
using MaHistoryHandler = std::function<void(const std::vector<HistoryMaEntry>& rows, const std::string& error)>;
using MacdHistoryHandler = std::function<void(const std::vector<HistoryMacdEntry>& rows, const std::string& error)>;
using KdjHistoryHandler = std::function<void(const std::vector<HistoryKdjEntry>& rows, const std::string& error)>;
using BollHistoryHandler = std::function<void(const std::vector<HistoryBollEntry>& rows, const std::string& error)>;
using CapitalFlowHandler =
    std::function<void(const std::vector<CapitalFlowRecord>& rows, const std::string& error)>;
using InstrumentInfoHandler = std::function<void(const StockInstrumentInfo& info, const std::string& error)>;
using ChipDistributionHandler =
    std::function<void(const ChipDistRange& range90, const ChipDistRange& range70, const std::string& error)>;

// Error texts of these calls. The views map them to Chinese messages; keep them as they are.
inline constexpr const char* kHistoryInvalidResponse = "Invalid response";
inline constexpr const char* kMarketEmpty = "market empty";
inline constexpr const char* kMissingParams = "missing_params";
inline constexpr const char* kKlineStatusError = "Status error";
inline constexpr const char* kKlineNoData = "No data";
inline constexpr const char* kKlineNoValidRow = "No valid kline row";
inline constexpr const char* kKlineNoDayData = "No day data";
inline constexpr const char* kChipRequestFailed = "request_failed";
inline constexpr const char* kChipEmptyData = "Empty data";
inline constexpr const char* kArgMissingCode = "missing_code";
inline constexpr const char* kArgInvalidCode = "invalid_code";
inline constexpr const char* kArgUnsupportedMarket = "unsupported_market";

// Longest body excerpt appended to a reply error.
inline constexpr size_t kReplyExcerptLimit = 160;

// ---------------------------------------------------------------------------------------------
// Tick trades

// The trades of a "hsrl/zbjy/" reply: the root array or the root's "data" array.
void ParseTickTrades(const ApiResponse& response, const TradeEntriesHandler& callback);

// ---------------------------------------------------------------------------------------------
// Service histories: instrument resolution and request paths

// The stock history code of an instrument of "sh", "sz" or "bj": digits "." exchange (600000.sh).
// False (outputs untouched) when the market cannot be settled or the code has no digit.
bool NormalizeHistoryCode(const StockItem& item, std::string& historyCode, std::string& exchange);
// Every ASCII letter after the first "." upper-cased (600000.sh -> 600000.SH).
std::string UpperCaseSuffix(const std::string& text);
// The index route's period: "1" becomes "5", other words outside the vocabulary become "d".
std::string NormalizeKlinePeriod(const std::string& period);
// The adjustment the service takes for a period: "n" for minute periods and unknown words.
std::string NormalizeHistoryOption(const std::string& period, const std::string& adjust);

enum class HistoryKind { Kline, Ma, Macd, Kdj, Boll };

// The full URLs of the history requests; empty when the instrument is refused ("market empty").
// `stockApiBase` is the service's stock API base ending in "/api/stock/".
std::string BuildHistoryUrl(const std::string& stockApiBase, HistoryKind kind, const StockItem& item,
                            const std::string& period, const std::string& adjust, const std::string& start,
                            const std::string& end, int32_t count);
std::string BuildRecentHistoryUrl(const std::string& stockApiBase, const StockItem& item, const std::string& period,
                                  const std::string& adjust, int32_t count);

// ---------------------------------------------------------------------------------------------
// Service histories: readers

void ParseKlineHistory(const ApiResponse& response, const TickEntriesHandler& callback);
// As ParseKlineHistory, with the suspension flag read from "sf".
void ParseRecentHistory(const ApiResponse& response, const TickEntriesHandler& callback);
void ParseMaHistory(const ApiResponse& response, const MaHistoryHandler& callback);
void ParseMacdHistory(const ApiResponse& response, const MacdHistoryHandler& callback);
void ParseKdjHistory(const ApiResponse& response, const KdjHistoryHandler& callback);
void ParseBollHistory(const ApiResponse& response, const BollHistoryHandler& callback);

// ---------------------------------------------------------------------------------------------
// Outside K-lines (Sina and Tencent)

// The symbol of an instrument on the outside chart services, by the shared market resolution:
// "hk" + five (or more) digits, or "sh"/"sz" + digits. False with the argument error in `error`.
bool ResolveOutsideKlineSymbol(const StockItem& item, std::string& symbol, bool& hongKong, std::string& error);

// Paths and queries (below the service family's base) of the outside K-line requests.
std::string SinaKlinePath(const std::string& symbol, bool hongKong, int32_t scale, int32_t datalen);
// Count 0 or less becomes 500, more than 1000 becomes 1000; an empty adjustment becomes "qfq".
int32_t TencentKlineCount(int32_t count);
std::string TencentKlineAdjust(const std::string& adjust);
std::string TencentKlinePath(const std::string& symbol, const std::string& start, const std::string& end,
                             int32_t count, const std::string& adjust);

// A JSON number, or a non-empty text with a leading number; else 0 with `ok` false.
double TryParseDouble(const JsonValue& value, bool& ok);
// Calls back with no bars and the reason, plus ": " and a one-line excerpt of a non-empty body.
void FailKlineReply(const ApiResponse& response, const std::string& reason, const MinuteKlinesHandler& callback);

void ParseSinaCnKline(const ApiResponse& response, const MinuteKlinesHandler& callback);
void ParseSinaHkKline(const ApiResponse& response, const MinuteKlinesHandler& callback);
// `symbol` and `adjust` are what the request sent; they choose the entry and the bar array.
void ParseTencentKline(const ApiResponse& response, const std::string& symbol, const std::string& adjust,
                       const MinuteKlinesHandler& callback);

// ---------------------------------------------------------------------------------------------
// Code lists, instrument data and search suggestions

// `limit` above 0 keeps only the first `limit` items.
void ParseAShareList(const ApiResponse& response, int32_t limit, const StockItemsHandler& callback);
void ParseFundList(const ApiResponse& response, const StockItemsHandler& callback);
void ParseIndexList(const ApiResponse& response, const StockItemsHandler& callback);
void ParseBjStockList(const ApiResponse& response, const StockItemsHandler& callback);
void ParseHkStockList(const ApiResponse& response, const StockItemsHandler& callback);

// "600000.SH" for a Shanghai or Shenzhen instrument; empty with the argument error in `error` otherwise.
std::string InstrumentInfoSymbol(const StockItem& item, std::string& error);
void ParseInstrumentInfo(const ApiResponse& response, const InstrumentInfoHandler& callback);

void ParseSearchSuggestions(const ApiResponse& response, const StockItemsHandler& callback);

// ---------------------------------------------------------------------------------------------
// Chip distribution and capital flow

// The path and query of the chip-distribution request; the fixed client identifiers come from the
// settings "chip_dist_from" and "chip_dist_deviceid".
std::string ChipDistributionPath(const std::string& symbol, const std::string& market, const std::string& day);
// A number, or a numeric text read leniently (ParseJsonNumberText); false leaves `out` untouched.
bool ReadJsonDouble(const JsonValue& value, double& out);
ChipDistRange ParseChipRange(const JsonValue& data, const char* name);
void ParseChipDistribution(const ApiResponse& response, const ChipDistributionHandler& callback);

// "hsstock/history/transaction/" + the encoded code + the "st", "et", "lt" query.
std::string CapitalFlowPath(const std::string& code, const std::string& start, const std::string& end, int32_t count);
void ParseCapitalFlowHistory(const ApiResponse& response, const CapitalFlowHandler& callback);
