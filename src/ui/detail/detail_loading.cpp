// Loading the quote detail dialog's rows: the quote, the fallback quote, sector membership, key
// metrics, the order book and the daily indicator summaries, and the watch state of its watch row.
// Worker callbacks only copy and queue; everything else runs on the GUI thread after the liveness,
// generation and (for quotes) applied-token tests.
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include "app/api_errors.h"
#include "app/text_helpers.h"
#include "speech/utf8_text.h"
#include "ui/detail/detail_rows.h"
#include "ui/detail/detail_session.h"
#include "ui/detail/indicator_summaries.h"
#include "ui/navigation/code_rules.h"
#include "watchlist/watch_list_control.h"

// A reply belongs to the shown load only while the session is alive, still has its working list
// and carries the generation that StartDetailQuoteLoad last issued. Each new load increments the
// generation, so every reply from an earlier load fails here and is dropped.
bool DetailSession::Current(int32_t gen) const {
    return alive.load() && workingList && requestGeneration.load() == gen;
}

// The first quote reply that passes for a load flips its token to true. Because exchange does the
// test and the set in one step, only the earlier of the detail reply and the fallback quote is
// applied for a token. A set token also makes OnDetailRefreshTimer skip its fetch.
bool DetailSession::AcceptQuote(int32_t gen, const std::shared_ptr<std::atomic<bool>>& token) const {
    return Current(gen) && token && !token->exchange(true);
}

void DetailSession::StartDetailQuoteLoad() {
    if (!alive.load() || !workingList) return;
    // The fallback timer is restarted below only for detail loads, so one left running from the
    // previous load is stopped first.
    if (fallbackTimer) fallbackTimer->Stop();
    workingList->DeleteAllItems();
    workingList->InsertItem(0, U("加载中..."));
    // The generation and the token are renewed before any fetch starts, so replies already queued
    // for the previous load fail Current or AcceptQuote.
    const int32_t gen = ++requestGeneration;
    auto token = std::make_shared<std::atomic<bool>>(false);
    appliedToken = token;
    if (quoteList) {
        WatchListRow loading;
        loading.text = loading.accessible_text = "加载中...";
        quoteList->SetRows({loading});
    }
    // The watch row shows the checking text until the lookup in RefreshDetailWatchState answers.
    watchState = DetailWatchActionState::Checking;
    RefreshDetailWatchState();
    if (periodChoice) LoadDetailChart(periodChoice->GetStringSelection(), frame->detailChartAdjustSelection);

    auto self = shared_from_this();
    // Only instruments that are neither funds nor US stocks use the detail endpoint, backed by a
    // 3500 ms one-shot fallback timer. Funds and US stocks go straight to the realtime quote with
    // fallback false, which decides their decimal places and their failure text.
    if (!fund && !us) {
        // The worker callback only copies the rows and the error into the queued task. gen and
        // token travel with it so that the apply on the GUI thread can reject a stale or
        // already-answered reply.
        frame->apiClient.FetchQuoteDetail(item, [self, gen, token](const std::vector<QuoteDetailRow>& rows,
                                                                   const std::string& error) {
            self->Queue([self, rows, error, gen, token] { self->ApplyQuoteDetailRows(rows, error, gen, token); });
        });
        if (fallbackTimer) fallbackTimer->StartOnce(3500);
    } else {
        frame->apiClient.FetchRealtimeQuote(item, [self, gen, token](const QuoteData& quote, const std::string& error) {
            self->Queue([self, quote, error, gen, token] { self->ApplyQuoteRecord(quote, error, gen, token, false); });
        });
    }
}

void DetailSession::OnDetailRefreshTimer() {
    // The token is copied locally. If it is already set, a quote for this load has been applied
    // and the fallback fetch is skipped; the fetch is also skipped once the frame is gone or
    // closing.
    const std::shared_ptr<std::atomic<bool>> token = appliedToken;
    if (!token || token->load() || frameToken.expired() || frame->IsClosing()) return;
    // The generation is read now, so any load started before the reply returns makes it stale. The
    // reply is applied with fallback true, which means three decimals, no name or code rows, and
    // "获取超时" when it has neither a status nor an error.
    const int32_t gen = requestGeneration.load();
    auto self = shared_from_this();
    frame->apiClient.FetchRealtimeQuote(item, [self, gen, token](const QuoteData& quote, const std::string& error) {
        self->Queue([self, quote, error, gen, token] { self->ApplyQuoteRecord(quote, error, gen, token, true); });
    });
}

void DetailSession::ShowQuoteFailure(const std::string& text) {
    if (!quoteShown) {
        // The first load: the failure is rendered, so the user hears it instead of "加载中...".
        RenderDetailRows({{"暂无行情", text}});
    } else {
        // A failed reload keeps what is shown (the watch refresh has rendered the last rows again).
        if (!lastRows.empty()) RenderDetailRows(lastRows);
        frame->ShowStatusMessage(Utf8ToWx(text));
    }
    // The working list keeps the failure row as the load's result.
    std::vector<QuoteDetailRow> rows = {{"暂无行情", text}};
    WriteWorkingRows(rows);
}

void DetailSession::ApplyQuoteDetailRows(const std::vector<QuoteDetailRow>& rows, const std::string& error,
                                         int32_t gen, const std::shared_ptr<std::atomic<bool>>& token) {
    // The working list still holds the "加载中..." row from the start of the load; it is cleared only
    // once this reply is accepted.
    if (!AcceptQuote(gen, token)) return;
    workingList->DeleteAllItems();
    // Success needs both an empty error and at least one row. The supplementary loads are chained
    // only here, after the base rows are shown, and they carry the same generation.
    if (error.empty() && !rows.empty()) {
        RenderDetailRows(rows);
        quoteShown = true;
        StartSupplementaryLoads(gen);
        return;
    }
    // An empty row list with no error also ends here, and FormatApiErrorMessage then receives the
    // empty error.
    ShowQuoteFailure(FormatApiErrorMessage(error));
}

void DetailSession::ApplyQuoteRecord(const QuoteData& quote, const std::string& error, int32_t gen,
                                     const std::shared_ptr<std::atomic<bool>>& token, bool fallback) {
    if (!AcceptQuote(gen, token)) return;
    workingList->DeleteAllItems();
    // A zero status counts as no quote even when the error is empty. The failure text is the
    // service error as given; without one it is "获取超时" for the fallback fetch or "基金行情获取失败" for
    // the fund/US fetch.
    if (error.empty() && quote.status != 0) {
        RenderDetailRows(BuildQuoteRecordRows(quote, item, us, fallback));
        quoteShown = true;
        StartSupplementaryLoads(gen);
        return;
    }
    ShowQuoteFailure(!error.empty() ? error : (fallback ? "获取超时" : "基金行情获取失败"));
}

// Each of these loads returns early when it does not apply to the instrument. Their replies arrive
// in any order, and each one writes the working list and then re-renders all of it, so the shown
// list grows one row group at a time.
void DetailSession::StartSupplementaryLoads(int32_t gen) {
    LoadDetailSectors(gen);
    LoadDailyIndicatorSummaries(gen);
    LoadDetailKeyMetrics(gen);
    LoadDetailFiveLevel(gen);
}

// The working list is the one store that the row groups accumulate in. Every arrival re-renders
// from it, so the shown rows are its whole content.
void DetailSession::CollectListRows(int32_t gen) {
    if (!Current(gen)) return;
    RenderDetailRows(ReadWorkingRows());
}

void DetailSession::LoadDetailSectors(int32_t gen) {
    // Sectors are looked up only for non-index instruments whose bare code is six characters long.
    if (index || bareCode.size() != 6) return;
    auto self = shared_from_this();
    frame->apiClient.FetchStockSectors(bareCode, [self, gen](const std::vector<HszgNode>& nodes, const std::string& error) {
        self->Queue([self, nodes, error, gen] { self->ShowDetailSectorRow(nodes, error, gen); });
    });
}

void DetailSession::ShowDetailSectorRow(const std::vector<HszgNode>& nodes, const std::string& error, int32_t gen) {
    // A failed or empty reply adds nothing and leaves the shown rows as they are.
    if (!Current(gen) || !error.empty() || nodes.empty()) return;
    std::vector<QuoteDetailRow> rows = ReadWorkingRows();
    // At most one sector row is kept: if one is already present, the update ends here.
    for (const QuoteDetailRow& row : rows) {
        if (row.label == "所属行业板块") return;
    }
    const std::string text = BuildSectorText(nodes);
    // BuildSectorText returns empty when every node name is empty, and no row is added then.
    if (text.empty()) return;
    rows.push_back({"所属行业板块", text});
    WriteWorkingRows(rows);
    CollectListRows(gen);
}

void DetailSession::LoadDetailKeyMetrics(int32_t gen) {
    // Key metrics, the order book and the indicator summaries are fetched only when huShen is set.
    if (!huShen) return;
    {
        // The shared slot is claimed for this generation under its mutex before the fetch starts.
        // A worker reply for an older generation then sees the mismatch and discards itself.
        std::lock_guard<std::mutex> lock(metrics.mutex);
        metrics.generation = gen;
        metrics.arrived = false;
        metrics.metrics = RealtimeKeyMetrics{};
    }
    auto self = shared_from_this();
    // The error argument is ignored here; success is judged later by the ok flag of the metrics.
    frame->apiClient.FetchRealtimeKeyMetrics(item, [self, gen](const RealtimeKeyMetrics& m, const std::string&) {
        {
            std::lock_guard<std::mutex> lock(self->metrics.mutex);
            if (self->metrics.generation != gen) return;
            self->metrics.arrived = true;
            self->metrics.metrics = m;
        }
        self->Queue([self, gen] { self->ShowDetailKeyMetricRows(gen); });
    });
}

void DetailSession::ShowDetailKeyMetricRows(int32_t gen) {
    if (!Current(gen)) return;
    RealtimeKeyMetrics m;
    {
        std::lock_guard<std::mutex> lock(metrics.mutex);
        // This is checked again on the GUI thread, because a newer load may have claimed the slot
        // between the worker's store and this task.
        if (metrics.generation != gen || !metrics.arrived || !metrics.metrics.ok) return;
        m = metrics.metrics;
    }
    std::vector<QuoteDetailRow> rows = ReadWorkingRows();
    // The four rows go just before "更新时间" and replace any earlier rows with the same labels. An
    // empty value shows as "-".
    InsertRowsBeforeUpdateTime(rows, {{"五分钟涨跌幅（%）", m.fm},
                                      {"涨速（%）", m.zs},
                                      {"60日涨跌幅（%）", m.zdf60},
                                      {"年初至今涨跌幅（%）", m.zdfnc}});
    WriteWorkingRows(rows);
    CollectListRows(gen);
}

void DetailSession::LoadDetailFiveLevel(int32_t gen) {
    // This follows the same slot pattern as the key metrics: the generation is claimed first, and
    // the worker stores its reply only when the generation still matches.
    if (!huShen) return;
    {
        std::lock_guard<std::mutex> lock(fiveLevel.mutex);
        fiveLevel.generation = gen;
        fiveLevel.arrived = false;
        fiveLevel.rows.clear();
    }
    auto self = shared_from_this();
    frame->apiClient.FetchFiveLevelQuote(item, [self, gen](const std::vector<QuoteDetailRow>& rows, const std::string&) {
        {
            std::lock_guard<std::mutex> lock(self->fiveLevel.mutex);
            if (self->fiveLevel.generation != gen) return;
            self->fiveLevel.arrived = true;
            self->fiveLevel.rows = rows;
        }
        self->Queue([self, gen] { self->ShowDetailFiveLevelRows(gen); });
    });
}

void DetailSession::ShowDetailFiveLevelRows(int32_t gen) {
    if (!Current(gen)) return;
    std::vector<QuoteDetailRow> kept;
    {
        std::lock_guard<std::mutex> lock(fiveLevel.mutex);
        if (fiveLevel.generation != gen || !fiveLevel.arrived || fiveLevel.rows.empty()) return;
        for (const QuoteDetailRow& row : fiveLevel.rows) {
            // Only the four aggregate bid/ask labels are kept, so a reply without them adds no
            // rows.
            if (row.label == "委买价" || row.label == "委买量" || row.label == "委卖价" || row.label == "委卖量") {
                kept.push_back(row);
            }
        }
    }
    if (kept.empty()) return;
    std::vector<QuoteDetailRow> rows = ReadWorkingRows();
    InsertRowsBeforeUpdateTime(rows, kept);
    WriteWorkingRows(rows);
    CollectListRows(gen);
}

void DetailSession::LoadDailyIndicatorSummaries(int32_t gen) {
    if (!huShen) return;
    // The five fetches share one batch. Each worker callback summarizes its own reply, stores its
    // field under the batch mutex and then counts down, and the last one to finish queues the GUI
    // update. The batch's starting count must equal the number of fetches started here.
    auto batch = std::make_shared<IndicatorBatchState>();
    auto self = shared_from_this();
    ApiClient& api = frame->apiClient;
    // The daily MACD, BOLL and KDJ fetches ask for 120 entries, the daily MA for 300, and the MA
    // with period "5" for 120. Any error is passed to the summarizer together with the rows.
    api.FetchMacdHistory(item, "d", "n", "", "", 120, [self, batch, gen](const auto& rows, const std::string& error) {
        const std::string text = SummarizeDailyMacd(rows, error);
        {
            std::lock_guard<std::mutex> lock(batch->mutex);
            batch->macd = text;
        }
        self->PostIndicatorSummary(batch, gen);
    });
    api.FetchMaHistory(item, "d", "n", "", "", 300, [self, batch, gen](const auto& rows, const std::string& error) {
        const DailyMaTexts texts = SummarizeDailyMa(rows, error);
        {
            std::lock_guard<std::mutex> lock(batch->mutex);
            batch->ma5 = texts.ma5;
            batch->ma10 = texts.ma10;
            batch->ma20 = texts.ma20;
            batch->ma60 = texts.ma60;
        }
        self->PostIndicatorSummary(batch, gen);
    });
    api.FetchMaHistory(item, "5", "n", "", "", 120, [self, batch, gen](const auto& rows, const std::string& error) {
        const std::string text = SummarizeMinuteMa(rows, error);
        {
            std::lock_guard<std::mutex> lock(batch->mutex);
            batch->minuteMa = text;
        }
        self->PostIndicatorSummary(batch, gen);
    });
    api.FetchBollHistory(item, "d", "n", "", "", 120, [self, batch, gen](const auto& rows, const std::string& error) {
        const std::string text = SummarizeDailyBoll(rows, error);
        {
            std::lock_guard<std::mutex> lock(batch->mutex);
            batch->boll = text;
        }
        self->PostIndicatorSummary(batch, gen);
    });
    api.FetchKdjHistory(item, "d", "n", "", "", 120, [self, batch, gen](const auto& rows, const std::string& error) {
        const std::string text = SummarizeDailyKdj(rows, error);
        {
            std::lock_guard<std::mutex> lock(batch->mutex);
            batch->kdj = text;
        }
        self->PostIndicatorSummary(batch, gen);
    });
}

void DetailSession::PostIndicatorSummary(const std::shared_ptr<IndicatorBatchState>& batch, int32_t gen) {
    int32_t remaining = 0;
    {
        std::lock_guard<std::mutex> lock(batch->mutex);
        // The decrement happens under the same mutex as the field stores, so by the time the count
        // reaches zero every earlier store is complete. Any result at or below zero queues the
        // display.
        remaining = --batch->remaining;
    }
    if (remaining > 0) return;
    auto self = shared_from_this();
    Queue([self, batch, gen] { self->ShowIndicatorSummaryRows(batch, gen); });
}

void DetailSession::ShowIndicatorSummaryRows(const std::shared_ptr<IndicatorBatchState>& batch, int32_t gen) {
    // The fields are read without the mutex because this task is queued only after the last
    // counted store. Each summary is appended at the end, after "更新时间", and an empty one shows as
    // "数据暂未返回".
    if (!Current(gen)) return;
    std::vector<QuoteDetailRow> rows = ReadWorkingRows();
    AddFieldRow(rows, "日线MACD参考", batch->macd);
    AddFieldRow(rows, "日线布林带参考", batch->boll);
    AddFieldRow(rows, "日线KDJ参考", batch->kdj);
    AddFieldRow(rows, "5日均线", batch->ma5);
    AddFieldRow(rows, "10日均线", batch->ma10);
    AddFieldRow(rows, "20日均线", batch->ma20);
    AddFieldRow(rows, "60日均线", batch->ma60);
    AddFieldRow(rows, "5分钟均线", batch->minuteMa);
    WriteWorkingRows(rows);
    CollectListRows(gen);
}

void DetailSession::RefreshDetailWatchState() {
    if (!alive.load()) return;
    // Without a query code there is nothing to look up. The state becomes NotWatched and nothing
    // is re-rendered; the action rows leave out the watch row in that case anyway.
    if (queryCode.empty()) {
        watchState = DetailWatchActionState::NotWatched;
        return;
    }
    watchState = DetailWatchActionState::Checking;
    // Re-rendering the last rows shows the checking text in the watch row while the lookup runs.
    if (!lastRows.empty()) RenderDetailRows(lastRows);
    // The watch list's membership cache answers at once for a stock it knows; otherwise the service.
    auto self = shared_from_this();
    frame->CheckWatchMembership(queryCode, [self](bool exists, const std::string& error) {
        // The callback tests only liveness, not the generation. A lookup error counts as not
        // watched, and the last rows are rendered again to show the result.
        if (!self->alive.load()) return;
        self->watchState =
            !error.empty() || !exists ? DetailWatchActionState::NotWatched : DetailWatchActionState::Watched;
        if (!self->lastRows.empty()) self->RenderDetailRows(self->lastRows);
    });
}
