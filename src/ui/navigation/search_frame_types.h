#pragma once
// Types that the main window's search and market list dialog members need; included by main_frame.h before the class.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/records.h"
#include "ui/navigation/search_logic.h"

// The state of the instrument catalogue, the search box and its candidates, and the snapshot refresh.
struct SearchState {
    // The catalogue: loaded once, in one load cycle of six code lists; actions wait for it in order.
    InstrumentCatalogue catalogue;
    bool instrumentsLoaded = false;
    bool instrumentsLoading = false;
    std::vector<std::function<void()>> pendingInstrumentActions;

    // The candidates shown under the search box, in row order.
    std::vector<StockItem> searchCandidates;
    // Number of the latest remote search; only its reply is applied.
    uint64_t searchSequence = 0;
    wxString currentSearchText;
    wxString pendingSearchQuery;
    bool focusCandidatesOnFill = false;

    // Row data of candidates by instrument key: asked once, kept for the window's life.
    std::unordered_map<std::string, StockInstrumentInfo> candidateInfoCache;
    std::unordered_set<std::string> candidateInfoPending;
    std::unordered_map<std::string, QuoteData> candidateQuoteCache;
    std::unordered_set<std::string> candidateQuotePending;

    // A whole-market snapshot download is under way.
    bool fullQuotesDownloading = false;
};
