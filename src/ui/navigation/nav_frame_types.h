#pragma once
// Types that the main window's navigation, main lists and search members need; included by main_frame.h before the class.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "core/records.h"
#include "ui/navigation/nav_model.h"
#include "ui/navigation/structured_table_dialog.h"

// The navigation list's state and the rows of the content lists. The view name, level, list mode
// and the results-in-navigation flag stay frame members of their own (listLevel, listMode,
// currentCategory, overlayActive), which the shell and the watch list read too.
struct NavState {
    std::string navCategory;  // the category whose entries the navigation list shows; empty at the root
    int32_t rootSelection = 0;
    std::map<std::string, int32_t> categorySelections;
    bool navBusy = false;
    bool pendingWatchFocus = false;
    int64_t lastWatchSwitchTime = 0;  // steady clock, nanoseconds

    // Rows of the content list by list mode.
    std::vector<StockItem> stockRows;
    std::vector<NewsItem> newsRows;
    std::vector<StockPoolItem> poolRows;
    std::vector<GubaPost> gubaRows;
    // Quotes of a quoted stock list, by bare code.
    bool quotedList = false;
    QuotePriceMap quotedPrices;
    QuoteCodeMap quotedCodes;

    // The navigation list's rows while content replaces them.
    bool navSaved = false;
    std::vector<WatchListRow> savedNavRows;
    int32_t savedNavLevel = 0;
    int32_t savedNavSelection = -1;

    // Forum paging.
    int32_t gubaPage = 1;
    int32_t gubaPageSize = 20;

    // Region sectors.
    std::vector<HszgNode> regionTree;
    std::string regionParentKey;
    std::string sectorReturnKey;
    std::vector<std::string> regionParentStack;

    // Spoken quotes and the watch row quote cache, by instrument key.
    int32_t quoteMode = 1;
    int32_t watchSortMode = 0;
    uint64_t spokenQuoteSequence = 0;
    std::map<std::string, uint64_t> spokenQuoteRequests;
    std::map<std::string, RealtimeQuote> quoteCache;

    // Watch list keys.
    bool watchMoveBusy = false;
    bool watchItemJustRemoved = false;
};

// The date state of one stock-pool request, shared by the request, its reply and the retry.
struct StockPoolAttempt {
    std::string date;
    bool retried = false;
    std::function<void(const std::string&, std::function<void(std::vector<std::string>, std::string)>)> fetcher;
};

