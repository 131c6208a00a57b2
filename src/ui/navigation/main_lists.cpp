// The views of the main list area: the setters that fill the active list for each kind of content, the
// watch view's refresh, summary and header, and what a selected row says.
#include <wx/choice.h>
#include <wx/stattext.h>

#include "app/api_errors.h"
#include "app/main_frame.h"
#include "app/panels.h"
#include "app/text_helpers.h"
#include "speech/speech_engines.h"
#include "speech/utf8_text.h"
#include "ui/navigation/code_rules.h"
#include "ui/navigation/quote_phrasing.h"
#include "watchlist/watch_list_control.h"
#include "watchlist/watch_logic.h"

namespace {

// Visible and spoken text are the same string, so a screen reader reads exactly what the row
// shows.
WatchListRow TextRow(const std::string& text) {
    WatchListRow row;
    row.text = text;
    row.accessible_text = text;
    return row;
}

// Pushes onto the existing rows and refreshes rather than calling SetRows, so earlier rows stay in
// place. Nothing happens when the list is null.
void AppendTextRow(WatchListControl* list, const std::string& text) {
    if (!list) return;
    list->rows.push_back(TextRow(text));
    list->RefreshRows();
}

}  // namespace

// While overlayActive is set, content goes into the navigation list in place of its entries;
// otherwise it goes into the watch list.
WatchListControl* MainFrame::ActiveContentList() const { return overlayActive ? navList : watchList; }

// Stricter checks such as IsWatchCategoryActive also require the stock list mode. This one only
// needs the watch category with no overlay.
bool MainFrame::WatchViewOnDisplay() const { return currentCategory == U("自选股") && !overlayActive; }

// Returns false when there is no list or the new rows are empty; in that case nothing is selected
// or focused. Callers use the result to play the enter cue only when rows actually appeared.
bool MainFrame::FillContentList(std::vector<WatchListRow> rows) {
    WatchListControl* list = ActiveContentList();
    if (!list) return false;
    list->SetRows(std::move(rows));
    if (list->rows.empty()) return false;
    list->SetSelection(0);
    list->SetFocus();
    return true;
}

// The navigation list's rows, level and selection are saved only while it still shows navigation.
// listLevel then becomes the content level, so a second call before RestoreNavList cannot
// overwrite the saved navigation with content rows. The watch list is simply cleared.
void MainFrame::SaveAndClearNavList() {
    WatchListControl* list = ActiveContentList();
    if (!list) return;
    if (list == navList && listLevel != kNavLevelContent) {
        nav.savedNavRows = navList->rows;
        nav.savedNavLevel = listLevel;
        nav.savedNavSelection = navList->GetSelection();
        nav.navSaved = true;
        listLevel = kNavLevelContent;
    }
    list->SetRows({});
}

// The overlay flag is cleared first, so the header reflects the navigation view. With nothing
// saved, the root is shown instead.
void MainFrame::RestoreNavList() {
    overlayActive = false;
    if (!navList) return;
    if (!nav.navSaved) {
        ShowNavRoot(true);
        return;
    }
    nav.navSaved = false;
    listLevel = nav.savedNavLevel;
    navList->SetRows(std::move(nav.savedNavRows));
    // After the move, clear leaves the saved vector empty and in a known state for the next save.
    nav.savedNavRows.clear();
    // A saved selection past the rows falls back to the first row.
    const int row = nav.savedNavSelection >= 0 && static_cast<size_t>(nav.savedNavSelection) < navList->rows.size()
                        ? nav.savedNavSelection
                        : 0;
    // Restored rows that are empty get no selection.
    if (!navList->rows.empty()) {
        navList->SetSelection(row);
        navList->Refresh();
    }
    UpdateListHeaderLabel();
}

// Silent while the watch view is on display, so switching within the watch list makes no sound.
void MainFrame::PlayEnterListCue() {
    if (WatchViewOnDisplay()) return;
    PlaySoundCue("enter_list");
}

// Shows a single line of text as the whole content. The line is not added to any row vector, so
// selecting it announces nothing.
void MainFrame::ShowListRows(const wxString& text) {
    UpdateListHeaderLabel();
    SaveAndClearNavList();
    WatchListControl* list = ActiveContentList();
    if (!list) return;
    AppendTextRow(list, text.utf8_string());
    list->SetSelection(0);
    list->SetFocus();
}

void MainFrame::FillStockTextRows(const std::vector<StockItem>& stocks, bool withQuotes) {
    listMode = kListModeStocks;
    nav.stockRows = stocks;
    nav.newsRows.clear();
    nav.gubaRows.clear();
    UpdateListHeaderLabel();
    SaveAndClearNavList();
    std::vector<WatchListRow> rows;
    rows.reserve(stocks.size());
    for (const StockItem& stock : stocks) {
        rows.push_back(TextRow(StockRowText(stock, withQuotes, nav.quotedPrices, nav.quotedCodes)));
    }
    FillContentList(std::move(rows));
}

// Ignored while the watch view is on display, so a navigation result cannot replace the watch
// rows. The quote maps are cleared so prices from an earlier quoted list do not leak into this
// one.
void MainFrame::ShowStockRows(const std::vector<StockItem>& stocks) {
    if (WatchViewOnDisplay()) return;
    nav.quotedList = false;
    nav.quotedPrices.clear();
    nav.quotedCodes.clear();
    FillStockTextRows(stocks, false);
    PlayEnterListCue();
}

// Unlike ShowStockRows, this has no watch view guard and plays no enter cue. The maps are stored
// before the rows are built because the row text reads them.
void MainFrame::ShowQuotedStockRows(const std::vector<StockItem>& stocks, const QuotePriceMap& prices,
                                    const QuoteCodeMap& codes) {
    nav.quotedList = true;
    nav.quotedPrices = prices;
    nav.quotedCodes = codes;
    FillStockTextRows(stocks, true);
}

// An empty result still shows one "暂无数据" row, but newsRows stays empty. Selecting that row
// therefore announces nothing, and Enter finds no news item to open.
void MainFrame::ShowNewsRows(const std::vector<NewsItem>& items) {
    if (WatchViewOnDisplay()) return;
    listMode = kListModeNews;
    nav.newsRows = items;
    nav.stockRows.clear();
    nav.poolRows.clear();
    UpdateListHeaderLabel();
    SaveAndClearNavList();
    std::vector<WatchListRow> rows;
    for (const NewsItem& item : items) rows.push_back(TextRow(NewsRowText(item)));
    if (rows.empty()) rows.push_back(TextRow("暂无数据"));
    if (FillContentList(std::move(rows))) PlayEnterListCue();
}

// Keeps newsRows aligned with the list rows by index, so row i announces and opens newsRows[i].
// The line serves as both title and content.
void MainFrame::AppendReportTextRow(const std::string& line) {
    NewsItem item;
    item.title = line;
    item.content = line;
    nav.newsRows.push_back(std::move(item));
    AppendTextRow(ActiveContentList(), line);
}

// The "暂无数据" placeholder is added only to the list and not to newsRows, so it stays unselectable
// as news.
void MainFrame::ShowTextRows(const std::vector<std::string>& lines) {
    if (WatchViewOnDisplay()) return;
    listMode = kListModeNews;
    nav.newsRows.clear();
    nav.stockRows.clear();
    nav.gubaRows.clear();
    nav.poolRows.clear();
    UpdateListHeaderLabel();
    SaveAndClearNavList();
    WatchListControl* list = ActiveContentList();
    if (!list) return;
    size_t first = 0;
    // When IsRankingText accepts the lines, the second line goes to the status bar, the first is
    // not shown, and rows start at the third. Example: {a, b, c, d} shows status "b" with rows c
    // and d.
    if (IsRankingText(lines)) {
        ShowStatusMessage(Utf8ToWx(lines[1]));
        first = 2;
    }
    for (size_t i = first; i < lines.size(); ++i) AppendReportTextRow(lines[i]);
    if (list->rows.empty()) AppendTextRow(list, "暂无数据");
    list->SetSelection(0);
    list->SetFocus();
    PlayEnterListCue();
}

// Unlike news, an empty pool leaves the list empty. FillContentList then returns false and no cue
// plays.
void MainFrame::ShowStockPoolRows(const std::vector<StockPoolItem>& items) {
    if (WatchViewOnDisplay()) return;
    listMode = kListModeStockPool;
    nav.poolRows = items;
    nav.stockRows.clear();
    nav.newsRows.clear();
    nav.gubaRows.clear();
    UpdateListHeaderLabel();
    SaveAndClearNavList();
    std::vector<WatchListRow> rows;
    for (const StockPoolItem& item : items) rows.push_back(TextRow(StockPoolRowText(item)));
    if (FillContentList(std::move(rows))) PlayEnterListCue();
}

void MainFrame::ShowWatchListView(bool focusCategory, bool reload) {
    // Navigation is restored first, so leaving a content list brings the navigation entries back.
    if (listLevel == kNavLevelContent) RestoreNavList();
    overlayActive = false;
    nav.pendingWatchFocus = focusCategory;
    // Computed before currentCategory is overwritten on the next line, so it tells whether the
    // watch stock list was already up.
    const bool alreadyShown = currentCategory == U("自选股") && listMode == kListModeStocks;
    currentCategory = U("自选股");
    // Fast path without a reload: the rows are kept and the selection is restored. Focus goes to
    // the category choice only when it is shown and enabled; otherwise the pending focus is
    // dropped and the list takes the focus.
    if (!reload && alreadyShown && watchList) {
        RestoreWatchSelection();
        if (nav.pendingWatchFocus && categoryChoice && categoryChoice->IsShown() && categoryChoice->IsEnabled()) {
            ApplyPendingWatchFocus();
        } else {
            nav.pendingWatchFocus = false;
            watchList->SetFocus();
        }
        UpdateListHeaderLabel();
        return;
    }
    // The full path reloads the categories. The list is focused here only when no category focus
    // is still pending.
    LoadWatchCategories();
    if (!nav.pendingWatchFocus && watchList) watchList->SetFocus();
    UpdateListHeaderLabel();
}

// The cache holds codes as their requester had them; the lookup tolerates the other forms of a code.
bool MainFrame::FindCachedQuote(const StockItem& item, RealtimeQuote* quote) const {
    return watch::FindQuoteInCache(nav.quoteCache, item, quote);
}

void MainFrame::RefreshMainList() {
    // Sorting runs and the summary line updates even when the rows are not rebuilt. This covers an
    // overlay, a non-stock mode, or an open context menu.
    if (closing.load()) return;
    SortWatchRows();
    // An open context menu keeps the rows it was opened on.
    if (overlayActive || !watchList || listMode != kListModeStocks || contextMenuOpen) {
        FormatWatchSummaryLine();
        return;
    }
    watchList->detailsVisible = watchQuoteDetailsVisible;
    // The selection set back below is not a user's move: the selection handler ignores it.
    const bool wasRefreshing = mainListRefreshing;
    mainListRefreshing = true;
    const int selected = watchList->GetSelection();
    watchList->Freeze();
    // A cached quote is used only while quote details are visible; otherwise the row is formatted
    // without a quote.
    auto rowOf = [this](const StockItem& stock) {
        RealtimeQuote quote;
        const bool found = watchQuoteDetailsVisible && FindCachedQuote(stock, &quote);
        return FormatWatchRowQuote(stock, found ? &quote : nullptr);
    };
    // With an unchanged row count, rows are replaced in place. Each row keeps its earlier
    // accessible text when it had one, and only an empty one gets the quote phrase. A changed
    // count rebuilds every row with a fresh phrase.
    if (watchList->rows.size() == nav.stockRows.size()) {
        for (size_t i = 0; i < nav.stockRows.size(); ++i) {
            WatchListRow row = rowOf(nav.stockRows[i]);
            std::string kept = watchList->rows[i].accessible_text;
            row.accessible_text = kept.empty() ? AppendQuotePhrase(row).utf8_string() : kept;
            watchList->rows[i] = std::move(row);
        }
        watchList->RefreshRows();
    } else {
        std::vector<WatchListRow> rows;
        for (const StockItem& stock : nav.stockRows) {
            WatchListRow row = rowOf(stock);
            row.accessible_text = AppendQuotePhrase(row).utf8_string();
            rows.push_back(std::move(row));
        }
        watchList->SetRows(std::move(rows));
    }
    // The old index is reselected when it is still in range, and RestoreWatchSelection runs after
    // that. Freeze and Thaw bracket the rebuild, so the list is redrawn once.
    if (!watchList->rows.empty()) {
        if (selected >= 0 && static_cast<size_t>(selected) < watchList->rows.size()) watchList->SetSelection(selected);
        RestoreWatchSelection();
    }
    watchList->Thaw();
    mainListRefreshing = wasRefreshing;
    FormatWatchSummaryLine();
    UpdateListHeaderLabel();
}

// Only stocks with a cached quote are counted, so up plus down plus flat can be less than n.
// Example: five stocks, three cached with ud 1.2, -0.5 and 0, give up 1, down 1 and flat 1.
// lastTime is the t of the last cached quote in row order that has one.
void MainFrame::FormatWatchSummaryLine() {
    if (!watchSummaryLabel || !watchStatusLabel) return;
    const size_t n = nav.stockRows.size();
    int32_t up = 0, down = 0, flat = 0;
    std::string lastTime = "--:--:--";
    for (const StockItem& stock : nav.stockRows) {
        RealtimeQuote quote;
        if (!FindCachedQuote(stock, &quote)) continue;
        if (!quote.t.empty()) lastTime = quote.t;
        if (quote.ud > 0) ++up;
        else if (quote.ud < 0) ++down;
        else ++flat;
    }
    watchSummaryLabel->SetLabel(Utf8ToWx(WatchSummaryText(n, up, down, flat)));
    if (summaryCountLabel) summaryCountLabel->SetLabel(U("自选 ") + wxString::Format("%zu", n));
    if (summaryUpLabel) summaryUpLabel->SetLabel(U("上涨 ") + wxString::Format("%d", up));
    if (summaryDownLabel) summaryDownLabel->SetLabel(U("下跌 ") + wxString::Format("%d", down));
    if (summaryFlatLabel) summaryFlatLabel->SetLabel(U("平盘 ") + wxString::Format("%d", flat));
    std::string status = watchAutoRefresh ? "刷新: 开启" : "刷新: 关闭";
    status += " | " + WatchSortModeName(nav.watchSortMode);
    // With no rows, the update time shows "--:--:--" even if an older time was found.
    status += " | 更新: " + (n > 0 ? lastTime : std::string("--:--:--"));
    watchStatusLabel->SetLabel(Utf8ToWx(status));
    if (watchSummaryLabel->GetParent()) watchSummaryLabel->GetParent()->Layout();
}

// The title falls back to "自选股" when no category is set. The summary, status, sort label and sort
// choice are shown only in the active watch stock list.
void MainFrame::UpdateListHeaderLabel() {
    const bool watch = IsWatchCategoryActive();
    const wxString title = currentCategory.empty() ? U("自选股") : currentCategory;
    if (listTitleLabel) {
        listTitleLabel->SetLabel(title);
        listTitleLabel->SetName(title);
    }
    if (watchHeaderPanel) watchHeaderPanel->SetName(watch ? U("自选股头部") : title + U("头部"));
    for (wxWindow* w : {static_cast<wxWindow*>(watchSummaryLabel), static_cast<wxWindow*>(watchStatusLabel),
                        static_cast<wxWindow*>(sortLabel), static_cast<wxWindow*>(sortChoice)}) {
        if (w) w->Show(watch);
    }
    if (categoryLabel) {
        // The category label appears only together with a visible and enabled category choice. The
        // choice itself is hidden outside the watch view.
        categoryLabel->Show(watch && categoryChoice && categoryChoice->IsShown() && categoryChoice->IsEnabled());
    }
    if (categoryChoice && !watch) categoryChoice->Hide();
    if (quoteColumnsHeader) quoteColumnsHeader->Show(watch && watchQuoteDetailsVisible);
    // Detail columns follow the user's toggle in the watch view. Elsewhere they are hidden for the
    // six listed market categories and shown for any other navigation category.
    if (watchList) {
        static const char* const marketCategories[] = {"A股自选", "港股自选", "美股自选", "全部基金", "北交所自选", "外汇"};
        bool market = false;
        for (const char* name : marketCategories) market = market || nav.navCategory == name;
        watchList->detailsVisible = watch ? watchQuoteDetailsVisible : !market;
        watchList->RefreshRows();
    }
    if (watchHeaderPanel) watchHeaderPanel->Layout();
}

// The category caption and choice appear only in the watch view, and only when the choice has
// entries. The parent is laid out before the header refresh.
void MainFrame::UpdateQuoteHeaderVisibility() {
    if (!categoryChoice) return;
    const bool show = currentCategory == U("自选股") && categoryChoice->GetCount() > 0;
    if (categoryCaption) categoryCaption->Show(show);
    categoryChoice->Show(show);
    if (categoryChoice->GetParent()) categoryChoice->GetParent()->Layout();
    UpdateListHeaderLabel();
}

// Each mode reads from its own row vector. An index past that vector, such as a placeholder row,
// gives no message. Modes not listed, such as region sectors, say nothing.
void MainFrame::AnnounceSelectedRow(int row) {
    if (row < 0) return;
    const size_t n = static_cast<size_t>(row);
    std::string text;
    switch (listMode) {
        case kListModeStocks:
            if (n < nav.stockRows.size()) text = StockRowAnnouncement(nav.stockRows[n]);
            break;
        case kListModeNews:
            if (n < nav.newsRows.size()) text = NewsRowAnnouncement(nav.newsRows[n]);
            break;
        case kListModeForum:
            if (n < nav.gubaRows.size()) text = GubaRowAnnouncement(nav.gubaRows[n]);
            break;
        case kListModeAlerts:
            if (n < alerts.size()) text = AlertRowAnnouncement(alerts[n]);
            break;
        case kListModeStockPool:
            if (n < nav.poolRows.size()) text = StockPoolRowAnnouncement(nav.poolRows[n]);
            break;
        default:
            break;
    }
    if (!text.empty()) ShowStatusMessage(Utf8ToWx(text));
}

void MainFrame::OnSortModeChoice(wxCommandEvent&) {
    const int selection = sortChoice ? sortChoice->GetSelection() : wxNOT_FOUND;
    // Selections 1 to 4 are kept. Anything else, including wxNOT_FOUND, becomes mode 0.
    nav.watchSortMode = selection >= 1 && selection <= 4 ? selection : 0;
    RefreshMainList();
    ShowStatusMessage(Utf8ToWx(WatchSortModeName(nav.watchSortMode)));
}

void MainFrame::ToggleQuoteMode(bool interrupt) {
    // Any mode other than latest becomes latest, and latest becomes detailed. The new mode is both
    // shown and spoken.
    nav.quoteMode = nav.quoteMode == kQuoteModeLatest ? kQuoteModeDetailed : kQuoteModeLatest;
    const wxString text = nav.quoteMode == kQuoteModeDetailed ? U("报价模式：详细行情") : U("报价模式：最新");
    ShowStatusMessage(text);
    SpeakText(text, interrupt);
}

// Acts only when the navigation list shows content that is not news, region sectors or sector
// constituents. A false result lets ActivateNavListByKey go on with the normal activation.
bool MainFrame::OpenCandidateIfListShown() {
    if (!navList || listLevel != kNavLevelContent || listMode == kListModeNews ||
        listMode == kListModeRegionSectors || showingSectorConstituents) {
        return false;
    }
    return OpenSelectedCandidateDetail(navList);
}

void MainFrame::SpeakSelectedWatchQuote(bool interrupt) {
    // The list the user is in: the content list while it has the focus, else a data list shown in the
    // navigation list; any instrument row is spoken, not only the watch view's.
    WatchListControl* source = watchList;
    const bool contentFocused = watchList && wxWindow::FindFocus() == watchList;
    if (!contentFocused && listLevel == kNavLevelContent && navList) source = navList;
    const int selection = source ? source->GetSelection() : wxNOT_FOUND;
    // The index is checked against nav.stockRows, so only a stock list row can be spoken; anything
    // else gives the prompt.
    if (listMode != kListModeStocks || selection < 0 || static_cast<size_t>(selection) >= nav.stockRows.size()) {
        const wxString text = U("请先选中自选股");
        ShowStatusMessage(text);
        SpeakText(text, interrupt);
        return;
    }
    const StockItem stock = nav.stockRows[static_cast<size_t>(selection)];
    const std::string key = MakeInstrumentKey(stock);
    // Each request takes a new number and records it under its instrument key. Example: two
    // presses on one stock register 5, then 6. When the reply to 5 arrives, the stored 6 does not
    // match and it is dropped. A reply arriving after its entry was erased is dropped too.
    const uint64_t number = ++nav.spokenQuoteSequence;
    nav.spokenQuoteRequests[key] = number;
    auto poster = NavResultPoster();
    apiClient.FetchRealtimeQuote(stock, [poster, stock, key, number, interrupt](const QuoteData& quote,
                                                                                const std::string& error) {
        poster([stock, key, number, interrupt, quote, error](MainFrame* frame) {
            auto pending = frame->nav.spokenQuoteRequests.find(key);
            // A newer request for the same instrument supersedes this answer.
            if (pending == frame->nav.spokenQuoteRequests.end() || pending->second != number) return;
            frame->nav.spokenQuoteRequests.erase(pending);
            // A transport error or a false status speaks the name, or the code when the name is
            // empty, followed by "暂无行情".
            if (!error.empty() || !quote.status) {
                const wxString text = Utf8ToWx(stock.name.empty() ? stock.code : stock.name) + U(" 暂无行情");
                frame->ShowStatusMessage(text);
                frame->SpeakText(text, interrupt);
                return;
            }
            // A good answer is also written to quoteCache under the stock's code, so the watch
            // rows and summary can show it.
            RealtimeQuote cached;
            cached.code = stock.code;
            cached.p = quote.p;
            cached.ud = quote.ud;
            cached.pc = quote.pc;
            cached.t = quote.t;
            frame->nav.quoteCache[stock.code] = cached;
            frame->SpeakText(FormatQuoteSpeech(frame->nav.quoteMode, stock, quote), interrupt);
        });
    });
}
