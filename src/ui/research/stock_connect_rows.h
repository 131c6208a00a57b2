#pragma once
// The pure side of the Stock Connect views: the display lines of the main-list tables, the cells of
// the structured tables, the name lookup over the instrument index and the request dates. No window;
// the main window's members call these and show what they return.
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "ui/navigation/structured_table_dialog.h"

// What a main-list table shows: the lines for the main list, and the text for the status line (empty
// when the status line is left as it is).
struct ConnectListView {
    std::vector<std::string> lines;
    std::string status;
};

// The name stored in the instrument index under a lower-case key, or an empty text.
using StockNameFinder = std::function<std::string(const std::string& key)>;

// A stock's name for a code as the services write it (600000, 600000.sh, sh600000): by the bare code,
// then the code with its market, then the text as given; "-" when nothing is found or the code is empty.
std::string LookupStockNameForCode(const std::string& code, const StockNameFinder& findInCache);

// "获取失败: " and the user message of the error text.
std::string ConnectFailureLine(const std::string& error);

// The main-list tables. Each takes the result lines and the error text of its call.
ConnectListView MakeNorthSouthFlowView(const std::vector<std::string>& lines, const std::string& error);
ConnectListView MakeConnectTopTradesView(const std::vector<std::string>& lines, const std::string& error,
                                         const StockNameFinder& findInCache);
ConnectListView MakeConnectDailyDealsView(const std::string& beginDate, const std::string& endDate,
                                          const std::vector<std::string>& lines, const std::string& error);
ConnectListView MakeConnectHoldingChangeView(const std::string& code, const std::string& beginDate,
                                             const std::string& endDate, const std::vector<std::string>& lines,
                                             const std::string& error, const StockNameFinder& findInCache);
// Both exchanges' eligible stocks; the error is the second (Shenzhen) request's.
ConnectListView MakeHsgtEligibleView(const std::vector<std::string>& shanghaiLines,
                                     const std::vector<std::string>& shenzhenLines, const std::string& error,
                                     const StockNameFinder& findInCache);
// The failure alone (the first exchange's request failed).
ConnectListView MakeConnectFailureView(const std::string& error);

// Request dates, eight digits (yyyyMMdd), China calendar: the latest trading day, and the calendar day
// `days` before `now`.
std::string LatestTradingDateYmd(std::time_t now);
std::string DaysAgoYmd(std::time_t now, int days);

// The structured tables' row makers: each hands its rows, or no rows and the error unchanged, to `done`
// exactly once, on the thread it runs on.
void MakeShowapiCategoryRows(const TableDoneCallback& done, const std::vector<std::string>& lines,
                             const std::string& error);
void MakeConnectConstituentRows(const TableDoneCallback& done, const std::string& market,
                                const std::vector<std::string>& lines, const std::string& error);
void MakeConnectTopTradeRows(const TableDoneCallback& done, const std::vector<std::string>& lines,
                             const std::string& error);
void MakeNorthSouthFlowRows(const TableDoneCallback& done, const std::vector<std::string>& lines,
                            const std::string& error);
void MakeConnectDailyDealRows(const TableDoneCallback& done, const std::vector<std::string>& lines,
                              const std::string& error);
void MakeConnectHoldingRows(const TableDoneCallback& done, const std::vector<std::string>& lines,
                            const std::string& error);
