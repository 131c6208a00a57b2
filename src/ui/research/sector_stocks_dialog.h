#pragma once
// The state of the sector stocks dialog: one page of a sector's stocks, its filter and sort, and the
// throttle of repeated requests; and what the page loader hands to the request it waits for.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "ui/research/sector_rows.h"

class MainFrame;

struct PageState {
    std::vector<SectorStockRow> rows;      // the loaded page, or one placeholder row
    std::vector<SectorStockRow> viewRows;  // rows after filter and sort: what the list shows
    int32_t page = 1;
    int32_t pageCount = 1;
    int32_t sortColumn = -1;  // -1: no sorting
    bool ascending = true;
    std::string filterText;  // lower-cased
    // The last request actually sent (a refused attempt does not restart the 2000 ms).
    std::string lastCode;
    int32_t lastPage = 0;
    int64_t lastRequestTime = 0;  // steady clock, nanoseconds
};

// One page request, shared between the waiting GUI thread and the request's callback.
struct FetchState {
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    std::vector<std::string> lines;
    std::string error;
};

// What the page loader and the dialog's handlers hold. GUI thread only.
struct SectorStocksPageContext {
    MainFrame* frame = nullptr;
    std::shared_ptr<PageState> state;
    wxWeakRef<wxTextCtrl> codeBox;
    wxWeakRef<wxTextCtrl> filterBox;
    wxWeakRef<wxChoice> sortChoice;
    wxWeakRef<wxChoice> directionChoice;
    wxWeakRef<wxDialog> dialog;
    wxWeakRef<wxListBox> list;
    wxWeakRef<wxStaticText> countLabel;
    wxWeakRef<wxStaticText> pageLabel;
    wxWeakRef<wxButton> previousButton;
    wxWeakRef<wxButton> nextButton;
};

// The longest the page loader waits for a page before it reports "请求超时".
inline constexpr int kSectorStocksWaitSeconds = 30;
