// The watch view: categories and items of the cloud watchlist, their quotes every few seconds, the sort
// order, and the selection and focus of the content list.
#include <chrono>

#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "app/api_errors.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "platform/device_code.h"
#include "speech/utf8_text.h"
#include "ui/navigation/code_rules.h"
#include "watchlist/watch_list_control.h"
#include "watchlist/watch_sort_keys.h"

namespace {

// Reads the steady clock in nanoseconds, so changes to the wall clock do not affect the selection
// throttle in OnWatchListSelected.
int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Only HTTP 200 with a parsed JSON body counts. A 200 whose body was not JSON has json null and is
// handled as a failure, so the handlers below can dereference reply.json once this returns true.
bool IsSuccess(const ApiResponse& reply) { return reply.code == 200 && reply.json != nullptr; }

// Every check of whether the watch view is showing compares currentCategory with
// U(kWatchListName), so each branch that enters the view must set currentCategory from this
// constant.
const char* kWatchListName = "自选股";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Categories

void MainFrame::LoadWatchCategories() {
    // Without a login no request is sent. The view still switches to an empty watch view with the
    // stock list mode, so the rows of the previous list do not stay on screen behind the login
    // dialog.
    if (userId <= 0 || sessionToken.empty()) {
        // The view is the watch view now: it shows no rows of the list it replaced while the login is asked.
        overlayActive = false;
        listMode = kListModeStocks;
        currentCategory = U(kWatchListName);
        watchStocks.clear();
        nav.stockRows.clear();
        RefreshMainList();
        ShowLoginDialog();
        return;
    }
    // Only one category request runs at a time. A call during a load only marks a reload as
    // pending, and FinishWatchCategoriesLoad turns any number of such calls into one later load.
    if (categoriesLoading) {
        categoriesReloadPending = true;
        return;
    }
    categoriesLoading = true;
    categoriesReloadPending = false;
    categoriesLoaded = false;
    // The selection is remembered before nav.stockRows is cleared, because RememberWatchSelection
    // reads the selected row's code from it.
    RememberWatchSelection();
    overlayActive = false;
    listMode = 0;
    currentCategory = U(kWatchListName);
    nav.stockRows.clear();
    nav.quoteCache.clear();
    RefreshMainList();
    ShowStatusMessage(U("加载自选分类..."));
    MainFrame* self = this;
    std::weak_ptr<int32_t> token = lifetimeToken;
    // The reply is not handled on the client's callback thread. It is passed to QueueToFrame with
    // a weak copy of lifetimeToken, and the handler then runs as a queued frame task.
    apiClient.FetchWatchCategories(static_cast<int32_t>(userId), sessionToken,
                                   [self, token](const ApiResponse& reply) {
                                       QueueToFrame(self, token, [self, reply] { self->HandleWatchCategoriesResult(reply); });
                                   });
}

void MainFrame::HandleWatchCategoriesResult(const ApiResponse& reply) {
    if (closing.load()) return;
    if (!IsSuccess(reply)) {
        // When PromptLoginExpired takes the reply, no failure message is shown and the pending
        // focus is not applied. Only the loading flag is released.
        if (PromptLoginExpired(reply)) {
            FinishWatchCategoriesLoad();
            return;
        }
        ShowStatusMessage(U("获取自选分类失败"));
        // The pending focus is applied on failure too, so a focus request waiting for the
        // categories is not left set.
        ApplyPendingWatchFocus();
        FinishWatchCategoriesLoad();
        return;
    }
    // The old categories and choice entries are dropped and the selection goes back to 0, the
    // default entry, before the new ones are parsed.
    watchCategories.clear();
    defaultCategoryIds.clear();
    if (categoryChoice) categoryChoice->Clear();
    currentCategoryId = 0;
    watch::ParsedCategories parsed = watch::ParseWatchCategories(*reply.json);
    watchCategories = std::move(parsed.categories);
    defaultCategoryIds = std::move(parsed.defaultIds);
    // Choice index 0 is always the default entry and index i+1 is watchCategories[i].
    // OnWatchCategoryChoice relies on this offset of one. The choice gets no entries at all when
    // the reply has no categories.
    if (!watchCategories.empty() && categoryChoice) {
        categoryChoice->Append(U("默认分类"));
        for (const WatchCategory& category : watchCategories) categoryChoice->Append(Utf8ToWx(category.name));
        categoryChoice->SetSelection(0);
    }
    categoriesLoaded = true;
    UpdateQuoteHeaderVisibility();
    ApplyPendingWatchFocus();
    // A category load always leads to an items load. If items are already loading, only a reload
    // is marked, and FinishWatchItemsLoad runs it once the current load ends.
    if (!closing.load()) {
        if (itemsLoading) {
            itemsReloadPending = true;
        } else {
            ReloadWatchItems();
        }
    }
    FinishWatchCategoriesLoad();
}

// The flag is cleared before a pending reload is queued. Because the reload runs later through
// QueueOnGui, it starts after the current handler has returned, and LoadWatchCategories does not
// see categoriesLoading still set.
void MainFrame::FinishWatchCategoriesLoad() {
    categoriesLoading = false;
    if (!categoriesReloadPending) return;
    categoriesReloadPending = false;
    QueueOnGui([this] { LoadWatchCategories(); });
}

void MainFrame::OnWatchCategoryChoice(wxCommandEvent&) {
    if (!categoryChoice) return;
    // Example: selection 2 picks watchCategories[1].id. A selection past the end of the list keeps
    // the previous id, but the items are still reloaded.
    const int s = categoryChoice->GetSelection();
    if (s == wxNOT_FOUND) return;
    if (s == 0) {
        currentCategoryId = 0;
    } else if (static_cast<size_t>(s - 1) < watchCategories.size()) {
        currentCategoryId = watchCategories[static_cast<size_t>(s - 1)].id;
    }
    if (closing.load()) return;
    if (itemsLoading) {
        itemsReloadPending = true;
    } else {
        ReloadWatchItems();
    }
}

// ---------------------------------------------------------------------------------------------
// Items

void MainFrame::ReloadWatchItems() {
    // Without a login this does nothing, and unlike LoadWatchCategories it shows no login dialog.
    if (userId <= 0 || sessionToken.empty()) return;
    if (itemsLoading) {
        itemsReloadPending = true;
        return;
    }
    itemsLoading = true;
    itemsReloadPending = false;
    // Each started load gets a new number. HandleWatchItemsResult drops a reply whose number is no
    // longer the latest, but still finishes the load so that a pending reload can run.
    const uint64_t sequence = ++watchReloadSequence;
    RememberWatchSelection();
    overlayActive = false;
    listMode = 0;
    watchStocks.clear();
    nav.stockRows.clear();
    nav.quoteCache.clear();
    RefreshMainList();
    int32_t category = currentCategoryId;
    // Category 0 stands for the default entry. The request carries the first default category id
    // when the categories named one, and otherwise 0 itself.
    if (category == 0 && !defaultCategoryIds.empty()) category = defaultCategoryIds.front();
    MainFrame* self = this;
    std::weak_ptr<int32_t> token = lifetimeToken;
    apiClient.FetchWatchItems(static_cast<int32_t>(userId), sessionToken, category,
                              [self, token, sequence](const ApiResponse& reply) {
                                  QueueToFrame(self, token,
                                               [self, reply, sequence] { self->HandleWatchItemsResult(reply, sequence); });
                              });
}

void MainFrame::QueueWatchItemsReload() {
    if (closing.load()) return;
    if (itemsLoading) {
        itemsReloadPending = true;
        return;
    }
    ReloadWatchItems();
}

// itemsLoading is cleared before the pending reload starts, so that ReloadWatchItems does not
// defer that reload as well.
void MainFrame::FinishWatchItemsLoad() {
    itemsLoading = false;
    if (!itemsReloadPending) return;
    itemsReloadPending = false;
    ReloadWatchItems();
}

void MainFrame::HandleWatchItemsResult(const ApiResponse& reply, uint64_t sequence) {
    if (closing.load()) return;
    if (sequence != watchReloadSequence.load()) {
        FinishWatchItemsLoad();
        return;
    }
    if (!IsSuccess(reply)) {
        if (!PromptLoginExpired(reply)) ShowStatusMessage(U("获取自选失败"));
        FinishWatchItemsLoad();
        return;
    }
    watch::ParsedWatchItems parsed = watch::ParseWatchItems(*reply.json, [this](const std::string& code) {
        return search.catalogue.Find(code);
    });
    // This branch only applies when the reply has an array with no elements, the default category
    // is shown, and an item was just removed. The flag is cleared either way, so an empty list
    // accepted on the next reload replaces the rows.
    if (parsed.arrayFound && nav.watchItemJustRemoved && currentCategoryId == 0 && parsed.elementCount == 0) {
        // The service may answer the reload after a removal with an empty list once; keep what is shown.
        nav.watchItemJustRemoved = false;
        FinishWatchItemsLoad();
        return;
    }
    nav.watchItemJustRemoved = false;
    // Every parsed item is flagged as watched, including items that the category filter below
    // leaves out.
    for (const watch::ParsedWatchItem& item : parsed.items) SetStockWatchedFlag(item.stock.code, true);
    std::vector<StockItem> kept = watch::SelectCategoryItems(parsed.items, currentCategoryId, defaultCategoryIds);

    currentCategory = U(kWatchListName);
    watchStocks = kept;
    nav.stockRows = kept;
    nav.quoteCache.clear();
    RefreshMainList();

    // Codes that ClassifyWatchCode accepts share one batch request. Any other non-empty code gets
    // a request of its own, and stocks with an empty code get no quote request at all.
    std::vector<std::string> batchCodes;
    std::vector<StockItem> alone;
    for (const StockItem& stock : kept) {
        if (watch::ClassifyWatchCode(stock)) {
            batchCodes.push_back(stock.code);
        } else if (!stock.code.empty()) {
            alone.push_back(stock);
        }
    }
    auto pass = std::make_shared<WatchQuotePass>();
    // The batch counts as one reply however many codes it carries. Example: three single stocks
    // plus a batch give outstanding 4, and the list is redrawn once the fourth reply has arrived.
    pass->outstanding = static_cast<int32_t>(alone.size()) + (batchCodes.empty() ? 0 : 1);
    // With nothing to fetch no reply will ever come, so the load has to finish here or
    // itemsLoading would stay set.
    if (pass->outstanding == 0) {
        FinishWatchItemsLoad();
        return;
    }
    // A bound device id is preferred. The hardware code is used only when no device is bound.
    const std::string deviceId = !boundDeviceId.empty() ? boundDeviceId : GetHardwareCode();
    MainFrame* self = this;
    std::weak_ptr<int32_t> token = lifetimeToken;
    if (!batchCodes.empty()) {
        apiClient.FetchBatchQuotes(
            batchCodes, sessionToken, deviceId,
            [self, token, pass](const std::vector<RealtimeQuote>& quotes, const std::string& error) {
                QueueToFrame(self, token, [self, pass, quotes, error] {
                    if (error.empty()) {
                        // Batch quotes are stored under the code the service returns, while single
                        // quotes are stored under the row's own code. A failed batch stores
                        // nothing but still counts as a reply.
                        for (const RealtimeQuote& quote : quotes) self->nav.quoteCache[quote.code] = quote;
                    }
                    self->OnWatchQuotesBatchDone(pass);
                });
            });
    }
    for (const StockItem& stock : alone) {
        apiClient.FetchRealtimeQuote(stock, [self, token, pass, stock](const QuoteData& quote, const std::string& error) {
            QueueToFrame(self, token, [self, pass, stock, quote, error] {
                // A reply with status 0 is treated like an error: nothing is stored, but the reply
                // is still counted.
                if (error.empty() && quote.status != 0) {
                    self->nav.quoteCache[stock.code] = RealtimeQuote{stock.code, quote.p, quote.ud, quote.pc, quote.t};
                }
                self->OnWatchQuotesBatchDone(pass);
            });
        });
    }
}

void MainFrame::OnWatchQuotesBatchDone(const std::shared_ptr<WatchQuotePass>& pass) {
    if (closing.load()) return;
    // The list is redrawn once for the whole pass, after the last reply. The load ends only then,
    // so a pending reload cannot start while quotes of the old rows are still arriving.
    if (--pass->outstanding > 0) return;
    RefreshMainList();
    FinishWatchItemsLoad();
}

// ---------------------------------------------------------------------------------------------
// Quote refresh

void MainFrame::OnWatchRefreshTimer(wxTimerEvent&) {
    // The timer does nothing while the frame is inactive, hidden or minimized.
    if (closing.load() || !frameActive || !IsShown() || IsIconized()) return;
    RefreshWatchQuotes();
}

void MainFrame::RefreshWatchQuotes() {
    // At most one refresh pass runs at a time. The flag is set here and cleared only by the last
    // reply of the pass, or right away when there are no codes.
    if (closing.load() || watchQuoteRefreshInFlight || contextMenuOpen || !IsWatchListActive()) return;
    watchQuoteRefreshInFlight = true;
    std::vector<StockItem> stocks;
    for (const StockItem& stock : nav.stockRows) {
        if (!stock.code.empty()) stocks.push_back(stock);
    }
    if (stocks.empty()) {
        watchQuoteRefreshInFlight = false;
        return;
    }
    auto pass = std::make_shared<WatchQuotePass>();
    // Every code gets its own request, and outstanding counts one per stock.
    pass->outstanding = static_cast<int32_t>(stocks.size());
    pass->Expect(stocks.size());
    MainFrame* self = this;
    std::weak_ptr<int32_t> token = lifetimeToken;
    for (const StockItem& stock : stocks) {
        apiClient.FetchRealtimeQuote(stock, [self, token, pass, stock](const QuoteData& quote, const std::string& error) {
            // Arrive runs on the callback's thread. A frame task is queued only when it returns
            // true, and that task handles every reply that TakeArrived yields, so one task can
            // carry several replies.
            if (!pass->Arrive(WatchQuoteReply{stock, quote, error})) return;
            QueueToFrame(self, token, [self, pass] {
                for (const WatchQuoteReply& reply : pass->TakeArrived()) {
                    self->HandleWatchQuoteRefresh(pass, reply.stock, reply.quote, reply.error);
                }
            });
        });
    }
}

// The stock of the selected watch row. The rows are nav.stockRows, in the sort mode's order, so a sorted view
// names the stock the user hears, not the item at the same place in the server's order.
const StockItem* MainFrame::SelectedWatchStock() const {
    if (!watchList || !IsWatchCategoryActive()) return nullptr;
    const int selection = watchList->GetSelection();
    // The index is checked against nav.stockRows rather than the list control, because the rows
    // are what the returned pointer refers to.
    if (selection < 0 || static_cast<size_t>(selection) >= nav.stockRows.size()) return nullptr;
    return &nav.stockRows[static_cast<size_t>(selection)];
}

void MainFrame::HandleWatchQuoteRefresh(const std::shared_ptr<WatchQuotePass>& pass, const StockItem& stock,
                                        const QuoteData& quote, const std::string& error) {
    if (closing.load()) return;
    // Replies with an error or status 0 still count toward the pass. The list is redrawn only if
    // at least one quote was stored.
    if (error.empty() && quote.status != 0) {
        nav.quoteCache[stock.code] = RealtimeQuote{stock.code, quote.p, quote.ud, quote.pc, quote.t};
        pass->changed = true;
    }
    // Only the last reply of the pass clears the in-flight flag, which lets the next refresh
    // start.
    if (--pass->outstanding >= 1) return;
    watchQuoteRefreshInFlight = false;
    if (pass->changed) RefreshMainList();
}

// ---------------------------------------------------------------------------------------------
// Sorting

// The watch view's rows are its items in the sort mode's order. Other stock lists (rankings, market lists)
// keep the rows they were given.
void MainFrame::SortWatchRows() {
    // The rows are rebuilt from watchStocks on every sort, so the default mode gives back the
    // server's order. With fewer than two rows there is nothing to sort.
    if (currentCategory != U(kWatchListName) || overlayActive || listMode != kListModeStocks) return;
    nav.stockRows = watchStocks;
    if (nav.watchSortMode != watch::kSortDefault && nav.stockRows.size() >= 2) {
        // Each row's value is looked up once per sort; rows whose code is not a key of the cache are found
        // through the index kept beside the cache instead of a scan of the cache each.
        if (!watchSortIndex) watchSortIndex.emplace(nav.quoteCache);
        watch::QuoteCacheIndex& index = *watchSortIndex;
        index.BeginLookups();
        watch::SortWatchStocks(nav.stockRows, nav.watchSortMode,
                               [this, &index](const StockItem& stock, double* changePercent) {
                                   return LookupWatchSortValue(stock, changePercent, index);
                               });
    }
}

// The cached change percent of a stock, as FindCachedQuote finds its quote.
bool MainFrame::LookupWatchSortValue(const StockItem& stock, double* changePercent,
                                     watch::QuoteCacheIndex& index) const {
    // Returns false when the stock has no cached quote. changePercent may be null, in which case
    // the call only reports whether a quote exists.
    const RealtimeQuote* quote = index.Find(stock);
    if (!quote) return false;
    if (changePercent) *changePercent = quote->pc;
    return true;
}

wxString MainFrame::GetWatchSortModeName() const { return Utf8ToWx(WatchSortModeName(nav.watchSortMode)); }

// The US list of "美股自选" with its quotes; without quotes it still shows its stocks.
void MainFrame::HandleUsListQuotesResult(const std::vector<StockItem>& stocks, const std::vector<RealtimeQuote>& quotes,
                                         const std::string& error) {
    if (closing.load()) return;
    // An error, or a reply without quotes, still shows the plain list. The reason shown is
    // "no_quotes" when no error text came back.
    if (!error.empty() || quotes.empty()) {
        const std::string message = error.empty() ? std::string("no_quotes") : error;
        ShowStatusMessage(U("美股报价获取失败，已展示基础列表: ") + Utf8ToWx(FormatApiErrorMessage(message)));
        ShowStockRows(stocks);
        return;
    }
    QuotePriceMap prices;
    QuoteCodeMap codes;
    for (const RealtimeQuote& quote : quotes) {
        // Quotes are keyed by their bare code, and those without one are skipped. Each code is
        // joined again with the "us" market. When two quotes share a bare code, the later one
        // wins.
        const std::string bare = SplitStockCode(quote.code, nullptr);
        if (bare.empty()) continue;
        prices[bare] = {quote.p, quote.pc};
        codes[bare] = JoinCodeAndMarket(bare, "us");
    }
    ShowQuotedStockRows(stocks, prices, codes);
    ShowStatusMessage(U("美股自选报价已更新"));
}

// ---------------------------------------------------------------------------------------------
// Selection and focus

void MainFrame::RememberWatchSelection() {
    if (currentCategory != U(kWatchListName) || !watchList) return;
    // The index is stored even when it lies past the rows, but the code only when the row exists.
    // RestoreTarget receives both.
    const int s = watchList->GetSelection();
    if (s == wxNOT_FOUND) return;
    rememberedWatchIndex = s;
    if (static_cast<size_t>(s) < nav.stockRows.size()) rememberedWatchCode = nav.stockRows[static_cast<size_t>(s)].code;
}

void MainFrame::RestoreWatchSelection() {
    if (!watchList || watchList->GetRowCount() == 0) return;
    const int target =
        watch::RestoreTarget(nav.stockRows, watchList->GetRowCount(), rememberedWatchCode, rememberedWatchIndex);
    if (watchList->GetSelection() != target) watchList->SetSelection(target);
    // After a restore, both remembered values describe the row that is actually selected.
    rememberedWatchIndex = target;
    if (static_cast<size_t>(target) < nav.stockRows.size()) {
        rememberedWatchCode = nav.stockRows[static_cast<size_t>(target)].code;
    }
}

void MainFrame::OnWatchListSetFocus(wxFocusEvent& event) {
    // The list box itself still sees the focus (it redraws its selection then).
    event.Skip();
    // At list level 2 the focus switches the view instead, and nothing is restored or refreshed.
    if (listLevel == 2) {
        ShowWatchListView(false, false);
        return;
    }
    // A selection is restored only when the list has rows and none is selected, so an existing
    // selection is never moved.
    if (currentCategory == U(kWatchListName) && watchList && watchList->GetRowCount() > 0 &&
        watchList->GetSelection() == wxNOT_FOUND) {
        RestoreWatchSelection();
    }
    RefreshWatchQuotes();
}

void MainFrame::OnWatchListSelected(wxCommandEvent&) {
    if (!watchList || mainListRefreshing) return;
    const int s = watchList->GetSelection();
    if (s == wxNOT_FOUND) return;
    // The selection is remembered only in the watch view's stock mode, so rows of other lists do
    // not overwrite it.
    if (currentCategory == U(kWatchListName) && listMode == 0) RememberWatchSelection();
    AnnounceSelectedRow(s);
    // A click on an institutional rating opens it; the keyboard only moves through the ratings. The
    // detail opens once the mouse event has been handled.
    if (listMode == kListModeNews && nav.navCategory == "策略投研" && currentCategory == U("机构评级") &&
        wxGetMouseState().LeftIsDown() && static_cast<size_t>(s) < nav.newsRows.size()) {
        const NewsItem item = nav.newsRows[static_cast<size_t>(s)];
        QueueOnGui([this, item] { ShowInfoDetailDialog(item); });
        return;
    }
    // Refreshes are at least 120'000'000 ns (120 ms) apart. Example: selections at 0, 50 and 130
    // ms refresh at 0 and 130. The first selection always refreshes because the stored time is 0.
    // A negative difference is skipped too.
    const int64_t now = SteadyNowNs();
    if (lastSelectionRefreshNs != 0 && (now - lastSelectionRefreshNs < 0 || now - lastSelectionRefreshNs < 120'000'000)) {
        return;
    }
    lastSelectionRefreshNs = now;
    RefreshWatchQuotes();
}

void MainFrame::ApplyPendingWatchFocus() {
    // The focus request is used up once. The category choice gets the focus in the watch view when
    // it is shown and enabled, and the list gets it in every other case.
    if (!nav.pendingWatchFocus) return;
    nav.pendingWatchFocus = false;
    if (currentCategory == U(kWatchListName) && categoryChoice && categoryChoice->IsShown() &&
        categoryChoice->IsEnabled()) {
        categoryChoice->SetFocus();
    } else if (watchList) {
        watchList->SetFocus();
    }
}

wxString MainFrame::GetCurrentListTitle() const {
    // The watch view's title is the constant itself, so it does not depend on currentCategory.
    if (IsWatchCategoryActive()) return U(kWatchListName);
    if (!currentCategory.empty()) return currentCategory;
    if (nav.navCategory.empty()) return U("内容");
    return Utf8ToWx(nav.navCategory);
}
