#pragma once
// Types that the main window's watch list, alerts and broadcast members need; included by main_frame.h before the class.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "watchlist/watch_logic.h"
#include "watchlist/watch_sort_keys.h"

class DetailSession;
class wxButton;
class wxListBox;

// One stock's quote reply of a refresh pass, as its request ended.
struct WatchQuoteReply {
    StockItem stock;
    QuoteData quote;
    std::string error;
};

// One pass of quote requests over the shown stocks (the 3-second refresh, or the quotes that follow a
// watchlist load). `outstanding` and `changed` are counted down and read on the GUI thread only.
// A refresh's replies gather in the pass as they end, and the last one hands them all to the GUI thread at
// once: the rows change only when the pass is complete, and one hand-off instead of one event per stock
// spares the event loop its per-event work (the idle handling of every window) two hundred times a pass.
struct WatchQuotePass {
    int32_t outstanding = 0;
    bool changed = false;

    // Before the requests go out: how many replies make the pass complete.
    void Expect(size_t count) { expected = count; }
    // From any thread: keeps the reply; true for the reply that completes the pass, whose caller hands over.
    bool Arrive(WatchQuoteReply reply) {
        std::lock_guard<std::mutex> lock(mutex);
        arrived.push_back(std::move(reply));
        return arrived.size() == expected;
    }
    // On the GUI thread, in the hand-off.
    std::vector<WatchQuoteReply> TakeArrived() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::move(arrived);
    }

private:
    std::mutex mutex;
    size_t expected = 0;
    std::vector<WatchQuoteReply> arrived;
};
