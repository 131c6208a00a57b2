#pragma once
// Texts of the realtime trades, big trades and chip distribution dialogs, as plain data.
#include <ctime>
#include <string>
#include <vector>

#include "core/records.h"

// "名称 000001", the name alone without a code, the code alone without a name.
std::string RealtimeTradesHeading(const StockItem& stock);
// The last "更新时间" value of the rows, "-" without one.
std::string LastUpdateTime(const std::vector<QuoteDetailRow>& rows);
// The five columns of one big trade: time, price, volume, side, date.
std::vector<std::string> BigTradeColumns(const TradeEntry& trade);
// The 60 weekdays offered by the chip dialog, newest first, from the given local day on.
std::vector<std::string> OfferedChipDates(int year, int month, int day, size_t count = 60);
// "股票: 名称 代码" (name or code alone when the other is empty); empty when both are.
std::string ChipStockRow(const std::string& name, const std::string& code);
