#pragma once
// The state of one open quote detail dialog, shared by its handlers, its loaders and every request in
// flight: each holds the session by shared ownership, so a late reply finds valid objects and stops at
// the liveness flag. Windows are reached through weak references and only on the GUI thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/string.h>
#include <wx/weakref.h>

#include "app/main_frame.h"
#include "core/records.h"
#include "ui/detail/detail_frame_types.h"

class MarketChartPanel;
class WatchListControl;
class wxChoice;
class wxDialog;
class wxListCtrl;
class wxStaticText;
class wxTimer;

struct DetailMetricsState {
    std::mutex mutex;
    int32_t generation = 0;
    bool arrived = false;
    RealtimeKeyMetrics metrics;
};

struct DetailFiveLevelState {
    std::mutex mutex;
    int32_t generation = 0;
    bool arrived = false;
    std::vector<QuoteDetailRow> rows;
};

// The texts of one batch of daily indicator summaries, filled by five replies.
struct IndicatorBatchState {
    std::mutex mutex;
    int32_t remaining = 5;
    std::string macd, boll, kdj, ma5, ma10, ma20, ma60, minuteMa;
};

class DetailSession : public std::enable_shared_from_this<DetailSession> {
public:
    DetailSession(MainFrame* frame, const StockItem& item);

    // Facts of the instrument, fixed while the dialog is open.
    MainFrame* const frame;
    const std::weak_ptr<int32_t> frameToken;
    const StockItem item;
    bool fund = false;
    bool us = false;
    bool index = false;
    bool huShen = false;
    bool sixDigit = false;
    bool fiveOrSixDigit = false;
    std::string bareCode;
    std::string queryCode;

    // Shared state.
    std::atomic<bool> alive{true};
    std::atomic<bool> watchChanged{false};
    bool* watchChangedOut = nullptr;
    std::atomic<int32_t> requestGeneration{0};
    std::atomic<int32_t> chartGeneration{0};
    std::shared_ptr<std::atomic<bool>> appliedToken = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> shownOnce{false};
    DetailWatchActionState watchState = DetailWatchActionState::Checking;
    std::vector<QuoteDetailRow> lastRows;
    // Name and code found in earlier renderings, for instruments that came without them.
    std::string knownName, knownCode;
    // A quote has been shown: a failed reload then keeps the rows and reports on the status line.
    bool quoteShown = false;
    DetailMetricsState metrics;
    DetailFiveLevelState fiveLevel;

    // Windows of the dialog.
    wxWeakRef<wxDialog> dialog;
    wxWeakRef<wxListCtrl> summaryList;
    wxWeakRef<wxListCtrl> workingList;
    wxWeakRef<WatchListControl> quoteList;
    wxWeakRef<MarketChartPanel> chart;
    wxWeakRef<wxStaticText> chartStatus;
    wxWeakRef<wxChoice> periodChoice;
    wxTimer* fallbackTimer = nullptr;  // lives as long as the dialog

    // Loading and refresh.
    void StartDetailQuoteLoad();
    void OnDetailRefreshTimer();
    void RefreshDetailWatchState();
    void LoadDetailChart(const wxString& periodLabel, int32_t adjustSelection);

    // The row renderer and the summary filler.
    void RenderDetailRows(const std::vector<QuoteDetailRow>& rows);
    void FillSummaryList(const std::vector<QuoteDetailRow>& kept);

    // The quote list's activation.
    void OnDetailActionChosen();

    // Working list access (GUI thread).
    std::vector<QuoteDetailRow> ReadWorkingRows() const;
    void WriteWorkingRows(const std::vector<QuoteDetailRow>& rows);

    // Queues fn onto the GUI thread; it runs only while the main window lives and is not closing and
    // the dialog is still open. Callable from any thread.
    template <class Fn>
    void Queue(Fn fn) {
        MainFrame::QueueToFrame(frame, frameToken, [self = shared_from_this(), fn = std::move(fn)]() mutable {
            if (!self->alive.load()) return;
            fn();
        });
    }

private:
    // Common acceptance of a supplementary result on the GUI thread.
    bool Current(int32_t gen) const;
    bool AcceptQuote(int32_t gen, const std::shared_ptr<std::atomic<bool>>& token) const;
    void ApplyQuoteDetailRows(const std::vector<QuoteDetailRow>& rows, const std::string& error, int32_t gen,
                              const std::shared_ptr<std::atomic<bool>>& token);
    void ApplyQuoteRecord(const QuoteData& quote, const std::string& error, int32_t gen,
                          const std::shared_ptr<std::atomic<bool>>& token, bool fallback);
    void ShowQuoteFailure(const std::string& text);
    void StartSupplementaryLoads(int32_t gen);
    void LoadDetailSectors(int32_t gen);
    void ShowDetailSectorRow(const std::vector<HszgNode>& nodes, const std::string& error, int32_t gen);
    void LoadDetailKeyMetrics(int32_t gen);
    void ShowDetailKeyMetricRows(int32_t gen);
    void LoadDetailFiveLevel(int32_t gen);
    void ShowDetailFiveLevelRows(int32_t gen);
    void LoadDailyIndicatorSummaries(int32_t gen);
    void PostIndicatorSummary(const std::shared_ptr<IndicatorBatchState>& batch, int32_t gen);
    void ShowIndicatorSummaryRows(const std::shared_ptr<IndicatorBatchState>& batch, int32_t gen);
    void CollectListRows(int32_t gen);

    void ApplyChartAnswer(int32_t request, const wxString& periodLabel, bool index, bool minute,
                          std::vector<MinuteKline> bars, std::vector<TickEntry> rows, const std::string& error);
    void LoadBarsIntoChart(const wxString& title, bool minute, double previousClose,
                           const std::vector<MinuteKline>& bars, const wxString& status);
};

// The quote detail dialog's title, window names and the ids its tests look for.
inline constexpr int kDetailFallbackTimerId = 6300;
