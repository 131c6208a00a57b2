/*
 * Builds the display strings of the trade and chip dialogs from plain records, with no window
 * code. The functions are independent of each other. OfferedChipDates is the only one that relies
 * on the C library, using its local-time normalisation to walk back over calendar days.
 */
#include "ui/detail/trade_texts.h"

#include <cstdio>

std::string RealtimeTradesHeading(const StockItem& stock) {
    std::string out = stock.name.empty() ? stock.code : stock.name;
    if (!stock.code.empty() && !stock.name.empty()) out += " " + stock.code;
    return out;
}

std::string LastUpdateTime(const std::vector<QuoteDetailRow>& rows) {
    std::string time = "-";
    for (const QuoteDetailRow& row : rows) {
        // Later matches overwrite earlier ones, so the last "更新时间" row wins.
        if (row.label == "更新时间") time = row.value;
    }
    return time;
}

std::vector<std::string> BigTradeColumns(const TradeEntry& trade) {
    char price[64], volume[64];
    std::snprintf(price, sizeof price, "%.2f", trade.p);
    std::snprintf(volume, sizeof volume, "%.0f", trade.v);
    // Any ts other than 0, 1 or 2 reads as "-".
    const char* side = trade.ts == 0 ? "中性盘" : trade.ts == 1 ? "买入" : trade.ts == 2 ? "卖出" : "-";
    return {trade.t, price, volume, side, trade.d};
}

std::vector<std::string> OfferedChipDates(int year, int month, int day, size_t count) {
    std::vector<std::string> dates;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;  // noon: no daylight-saving edge moves the day
    // A count of zero returns an empty list; Saturdays (6) and Sundays (0) are skipped without
    // counting.
    while (dates.size() < count) {
        std::tm probe = tm;
        // mktime normalises out-of-range days and fills tm_wday, e.g. March 0 becomes the last day
        // of February.
        std::mktime(&probe);
        if (probe.tm_wday != 0 && probe.tm_wday != 6) {
            char text[16];
            std::strftime(text, sizeof text, "%Y-%m-%d", &probe);
            dates.push_back(text);
        }
        // Continuing from the normalised probe keeps each decrement one real calendar day.
        tm = probe;
        tm.tm_mday -= 1;
    }
    return dates;
}

std::string ChipStockRow(const std::string& name, const std::string& code) {
    if (name.empty() && code.empty()) return std::string();
    std::string out = "股票: " + name;
    if (!name.empty() && !code.empty()) out += " ";
    return out + code;
}
