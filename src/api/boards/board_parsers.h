#pragma once
// Request builders and reply parsers of the market boards client. Pure functions: they build paths,
// queries and bodies, and turn one reply into records or display lines for a callback, so that tests
// can drive them without a network. The ApiClient members in boards_api_members.inc wire them to the
// request roads.
//
// Paths returned here start with "/" and carry their query; the members put the service family's base
// in front (ServiceUrl). Lines are UTF-8; their labels, order, blanks and ASCII colons are read back by
// the views and must not change.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/api_client.h"

using BoardLinesCallback = ApiClient::BoardLinesCallback;

inline constexpr const char* kNoData = "无数据";
inline constexpr const char* kFetchFailed = "获取失败";

// ---------------------------------------------------------------------------------------------
// Shared readers

// Reads a number written as text with units, signs or separators around it ("1,234.5亿" -> 1234.5,
// "-3.2%" -> -3.2). False, with `value` untouched, when no number can be read. Never throws.
bool ParseJsonNumberText(const char* text, double& value);

// The reply's payload object: "data" (or the first object of a "data" array), else "result" the same
// way, else the first object of a "list" array, else a root that carries quote members.
const rapidjson::Value* GetPayloadObject(const ApiResponse& response);

// ---------------------------------------------------------------------------------------------
// Rankings and stock changes

std::string RankingsPath(const std::string& market, const std::string& type, int size);
std::string HkRankingsPath(const std::string& type, int size);
std::string UsRankingsPath(const std::string& type, int size);
std::string FundRankingsPath(const std::string& type, int size);
std::string ForexRankingsPath(const std::string& type, int size);

void ParseRankings(const ApiResponse& response, const ApiClient::RankingCallback& callback);
void ParseHkRankings(const ApiResponse& response, const ApiClient::RankingCallback& callback);
void ParseUsRankings(const ApiResponse& response, const ApiClient::RankingCallback& callback);
void ParseFundRankings(const ApiResponse& response, const ApiClient::RankingCallback& callback);
void ParseForexRankings(const ApiResponse& response, const ApiClient::RankingCallback& callback);

std::string StockChangesPath(const std::string& side, const std::string& types, int pagesize);
void ParseStockChanges(const ApiResponse& response, const ApiClient::StockChangeCallback& callback);

// ---------------------------------------------------------------------------------------------
// Dragon-tiger list

std::string LhbDetailsPath(int count);
std::string LhbStatsPath(const std::string& cycle, int count);
std::string LhbBranchRanksPath(const std::string& cycle, int count);
// The cycle actually requested: an empty cycle means the last year ("04").
std::string LhbCycleOrDefault(const std::string& cycle);

void ParseLhbDetails(const ApiResponse& response, const ApiClient::LhbCallback& callback);
void ParseLhbStats(const ApiResponse& response, const std::string& cycle, const ApiClient::LhbCallback& callback);
void ParseLhbBranchRanks(const ApiResponse& response, const ApiClient::LhbBranchRankCallback& callback);

std::string LhbBranchDetailPath(const std::string& branchCode);
std::string LhbStockDetailPath(const std::string& code);
std::string LhbStockBranchesPath(const std::string& code, const std::string& cycle);
std::string LhbStockInstitutionsPath(const std::string& code);

void ParseLhbBranchDetail(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseLhbStockDetail(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseLhbStockBranches(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseLhbStockInstitutions(const ApiResponse& response, const BoardLinesCallback& callback);
// Appends one top-five branch block (empty line, header, at most five rows) for a non-empty array.
void FormatLhbBranchLines(std::vector<std::string>& lines, const rapidjson::Value& branches, const std::string& header);

// ---------------------------------------------------------------------------------------------
// Limit and strength pools, new-stock calendar (paths relative to the stock base)

std::string LimitUpPoolPath(const std::string& date);
std::string LimitDownPoolPath(const std::string& date);
std::string BrokenLimitPoolPath(const std::string& date);
std::string StrongStockPoolPath(const std::string& date);
std::string SubNewStockPoolPath(const std::string& date);

std::string FormatLimitUpPoolLine(const rapidjson::Value& item);
std::string FormatLimitDownPoolLine(const rapidjson::Value& item);
std::string FormatBrokenLimitPoolLine(const rapidjson::Value& item);
std::string FormatStrongStockPoolLine(const rapidjson::Value& item);
std::string FormatSubNewStockPoolLine(const rapidjson::Value& item);

void ParseLimitUpPool(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseLimitDownPool(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseBrokenLimitPool(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseStrongStockPool(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseSubNewStockPool(const ApiResponse& response, const BoardLinesCallback& callback);

std::string FormatNewStockLine(const rapidjson::Value& item);
void ParseNewStockList(const ApiResponse& response, int limit, const BoardLinesCallback& callback);

// ---------------------------------------------------------------------------------------------
// Sector tree and members (paths relative to the stock base)

// The digits of a code in their order ("sh600519" -> "600519").
std::string StockSectorsPath(const std::string& digits);
// The sector code comes from the server's tree; it is percent-encoded so that it stays one path segment.
std::string SectorMembersPath(const std::string& sectorCode);

void ParseSectorTree(const ApiResponse& response, const ApiClient::SectorNodeCallback& callback);
void ParseStockSectors(const ApiResponse& response, const ApiClient::SectorNodeCallback& callback);
void ParseSectorMembers(const ApiResponse& response, const ApiClient::SectorMembersCallback& callback);

// ---------------------------------------------------------------------------------------------
// Showapi road

// The single header line of a showapi form POST, with its CR LF.
inline constexpr const char* kShowapiFormHeaders = "Content-Type: application/x-www-form-urlencoded\r\n";
// key=value pairs in key order, both sides percent-encoded, joined by "&".
std::string BuildShowapiFormBody(const ApiClient::ShowapiForm& params);

const rapidjson::Value* FindShowapiBody(const ApiResponse& response);
bool GetShowapiRetCode(const rapidjson::Value& body, int32_t* code);
const rapidjson::Value* GetArrayMember(const rapidjson::Value& value, const char* name);
std::string ShowapiErrorText(const ApiResponse& reply);

// Stock Connect feeds.
std::string ConnectDateRangePath(const std::string& path, const std::string& beginDate, const std::string& endDate);
std::string ConnectHoldingsPath(const std::string& code, const std::string& beginDate, const std::string& endDate);
std::string ConnectConstituentsPath(const std::string& market);

void ParseConnectDailyDeals(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseNorthSouthFlow(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseConnectTopTrades(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseConnectHoldings(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseConnectConstituents(const ApiResponse& response, const BoardLinesCallback& callback);

// Market calendar, category tree, sector stocks.
std::string ShowapiMarketCalendarPath(const std::string& date);
std::string ShowapiSectorStocksPath(const std::string& sectorCode, int page);

// The category tree is walked no deeper than this; deeper nodes are left out, so a hostile reply
// cannot make the walk run away.
inline constexpr int kMaxCategoryDepth = 32;

void ParseShowapiMarketCalendar(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseShowapiCategoryTree(const ApiResponse& response, const BoardLinesCallback& callback);
// Appends the lines of one array of category nodes and their descendants, depth first.
void BuildShowapiCategoryLines(std::vector<std::string>& lines, const rapidjson::Value& nodes, int depth);
void ParseShowapiSectorStocks(const ApiResponse& response, const BoardLinesCallback& callback);

// ---------------------------------------------------------------------------------------------
// Screening, signals and hot stocks

using JsonBodyWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// One condition value: a JSON number when the whole text reads as a finite number, else a JSON string.
void WriteScreenConditionValue(JsonBodyWriter& writer, const std::string& value);
std::string BuildScreenBody(const std::string& market, const std::string& sortBy, const std::string& sortOrder,
                            int page, int pageSize, const std::vector<ScreenCondition>& conditions);
// Texts of the located item array of a screen reply.
std::vector<std::string> BuildScreenResultLines(const rapidjson::Value& items);
std::vector<std::string> BuildScreenSymbolList(const rapidjson::Value& items);
void ParseScreenOptions(const ApiResponse& response, const BoardLinesCallback& callback);

std::string FormatSignalLabel(const std::string& signal);
std::string StockSignalPath(const std::string& market, const std::string& symbol, const std::string& risk,
                            const std::string& stopLossPct);
std::string BuildSignalBatchBody(const std::vector<std::string>& symbols, const std::string& market,
                                 const std::string& risk, const std::string& stopLossPct);
std::vector<std::string> BuildSignalBatchLines(const rapidjson::Value& items);
void ParseStockSignal(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseSignalTemplates(const ApiResponse& response, const BoardLinesCallback& callback);

// A query under construction: the URL so far and whether no parameter has been written yet.
struct QueryBuilder {
    std::string url;
    bool noParameterYet = true;
};
// Appends "?"/"&", the key unchanged, "=" and the encoded value; nothing for an empty value.
void AppendQueryParam(QueryBuilder& query, const char* key, const std::string& value);
// Appends "?"/"&", the key, "=" and the decimal value; nothing for a value of 0 or less.
void AppendQueryParamInt(QueryBuilder& query, const char* key, int32_t value);

std::string HotStocksPath(const std::string& market, const std::string& type, int page, int pageSize);
void ParseHotStocks(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseHotStockTypes(const ApiResponse& response, const BoardLinesCallback& callback);

// ---------------------------------------------------------------------------------------------
// Sina widgets and sector money flow

std::string ReadHotStringField(const rapidjson::Value& entry, const char* key);
std::string NormalizeHotSymbol(const std::string& symbol);
void FormatHotItemDesc(std::vector<std::string>& lines, const rapidjson::Value& section);
std::string FormatHotListLine(const rapidjson::Value& entry);
void ParseSinaTopWidget(const ApiResponse& response, const BoardLinesCallback& callback);
void ParseSinaHotWidget(const ApiResponse& response, const BoardLinesCallback& callback);

std::string FormatFixedNumber(const rapidjson::Value& value);
std::string ReadMoneyFlowField(const rapidjson::Value& sector, const char* key);
std::string SectorMoneyFlowPath(int page, int num, const std::string& sort, bool asc, int fenlei);
void ParseSectorMoneyFlow(const ApiResponse& response, const BoardLinesCallback& callback);

// ---------------------------------------------------------------------------------------------
// Smart picks, institutional pool, limit-up digest, market charts

void ParseSmartPicks(const ApiResponse& response, const ApiClient::SmartPicksCallback& callback);
void ParseInstitutionalStockPool(const ApiResponse& response, const ApiClient::StockPoolCallback& callback);

std::string SplitReasonText(const std::string& text, const std::string& startMarker, const std::string& endMarker);
void ParseLimitUpDigest(const ApiResponse& response, const BoardLinesCallback& callback);

std::string JqkaChartPath(const std::string& chartKey);
// "%Y-%m-%d %H:%M" in China time, "-" for 0 or less.
std::string FormatMinuteTime(int64_t milliseconds);
std::string FormatChartValue(const rapidjson::Value& value);
void ParseJqkaChartData(const ApiResponse& response, int points, const BoardLinesCallback& callback);
