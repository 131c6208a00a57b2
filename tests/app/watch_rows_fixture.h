#pragma once
// Puts the watch view on display with the given stocks and selects one row, as a loaded watchlist would:
// the items in server order, the rows in nav.stockRows, the control's rows and its selection.
#include <vector>

#include "app/main_frame.h"
#include "watchlist/watch_list_control.h"

inline void ShowWatchRowsForTest(MainFrame& frame, const std::vector<StockItem>& stocks, int selection = 0) {
    frame.currentCategory = wxString::FromUTF8("自选股");
    frame.overlayActive = false;
    frame.listMode = 0;
    frame.watchStocks = stocks;
    frame.nav.stockRows = stocks;
    std::vector<WatchListRow> rows;
    for (const StockItem& stock : stocks) {
        WatchListRow row;
        row.text = stock.name;
        rows.push_back(row);
    }
    frame.watchList->SetRows(rows);
    if (selection >= 0) frame.watchList->SetSelection(selection);
}
