#pragma once
// Types that the main window's watch list, alerts and broadcast members need; included by main_frame.h before the class.
#include <cstdint>

#include "watchlist/watch_logic.h"

class DetailSession;
namespace watch {
class QuoteCacheIndex;
}
class wxButton;
class wxListBox;

// One pass of quote requests over the shown stocks (the 3-second refresh, or the quotes that follow a
// watchlist load). Created, counted down and read on the GUI thread only; the requests merely carry it.
struct WatchQuotePass {
    int32_t outstanding = 0;
    bool changed = false;
};
