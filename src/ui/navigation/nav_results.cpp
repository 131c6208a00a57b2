// What the navigation's requests bring back: the GUI-thread steps that show news rows, text lines,
// stock pools, the US list and the rise and fall rankings, and the stock-pool retry by date. The news
// feeds' and the forum page's results are the information views' (src/ui/info/info_nav_results.cpp).
#include "app/api_errors.h"
#include "app/date_helpers.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/utf8_text.h"
#include "ui/navigation/code_rules.h"

namespace {

// Joins the caller's prefix with the API error text as FormatApiErrorMessage words it, for the
// status line.
wxString Failure(const char* prefix, const std::string& error) {
    return U(prefix) + Utf8ToWx(FormatApiErrorMessage(error));
}

}  // namespace

void MainFrame::ApplyNewsRowsResult(const std::vector<NewsItem>& items, const std::string& error) {
    if (!error.empty()) {
        ShowStatusMessage(Failure("获取失败: ", error));
        return;
    }
    ShowNewsRows(items);
}

void MainFrame::ApplyTextRowsResult(const std::vector<std::string>& lines, const std::string& error,
                                    const char* failurePrefix) {
    if (!error.empty()) {
        ShowStatusMessage(Failure(failurePrefix, error));
        return;
    }
    ShowTextRows(lines);
}

void MainFrame::ApplyStockPoolRowsResult(const std::vector<StockPoolItem>& items, const std::string& error) {
    if (!error.empty()) {
        ShowStatusMessage(Failure("股票池获取失败: ", error));
        return;
    }
    ShowStockPoolRows(items);
}

// The fetcher is stored with the date, so a retry can call the same pool endpoint again with an
// earlier date.
void MainFrame::FetchStockPoolByDate(const std::string& date, decltype(StockPoolAttempt::fetcher) fetcher) {
    auto attempt = std::make_shared<StockPoolAttempt>();
    attempt->date = date;
    attempt->fetcher = std::move(fetcher);
    RunStockPoolAttempt(attempt);
}

void MainFrame::RunStockPoolAttempt(const std::shared_ptr<StockPoolAttempt>& attempt) {
    auto poster = NavResultPoster();
    // The reply holds the state until it has been shown; the state itself holds nothing that refers
    // back to it, so it is freed with the last reply.
    attempt->fetcher(attempt->date, [poster, attempt](std::vector<std::string> lines, std::string error) {
        // The API callback only posts. ApplyStockPoolResult then runs on the frame with the shared
        // attempt and the moved-in lines and error.
        poster([attempt, lines = std::move(lines), error = std::move(error)](MainFrame* frame) {
            frame->ApplyStockPoolResult(attempt, lines, error);
        });
    });
}

void MainFrame::ApplyStockPoolResult(const std::shared_ptr<StockPoolAttempt>& attempt,
                                     const std::vector<std::string>& lines, const std::string& error) {
    if (!error.empty()) {
        ShowStatusMessage(Failure("获取失败: ", error));
        return;
    }
    // An empty list is retried exactly once, because retried is set before the new request. The
    // date steps back one weekday, or becomes GetLatestTradingDate when the stored date does not
    // parse. A second empty answer is shown as an empty list.
    if (lines.empty() && !attempt->retried) {
        attempt->retried = true;
        std::string earlier;
        attempt->date = PreviousWeekdayText(attempt->date, &earlier) ? earlier : GetLatestTradingDate();
        RunStockPoolAttempt(attempt);
        return;
    }
    ShowTextRows(lines);
}

void MainFrame::ApplyUsWatchList(const std::vector<StockItem>& stocks, const std::string& error) {
    if (!error.empty()) {
        ShowStatusMessage(Failure("获取失败: ", error));
        return;
    }
    // An empty list still replaces the rows, so earlier stocks are not left in view.
    if (stocks.empty()) {
        ShowStatusMessage(U("美股列表为空"));
        ShowStockRows({});
        return;
    }
    // Codes that split to nothing are left out of the quote request, but every stock is still
    // handed to the result handler.
    std::vector<std::string> codes;
    for (const StockItem& stock : stocks) {
        std::string bare = SplitStockCode(stock.code);
        if (!bare.empty()) codes.push_back(bare);
    }
    auto poster = NavResultPoster();
    apiClient.FetchUsQuotes(codes, [poster, stocks](const std::vector<RealtimeQuote>& quotes, const std::string& error) {
        poster([stocks, quotes, error](MainFrame* frame) { frame->HandleUsListQuotesResult(stocks, quotes, error); });
    });
}

void MainFrame::StartGubaPageFetch() {
    // The other modes' row vectors are cleared before the request, so activating a row while it
    // runs finds no stale item to open.
    listMode = kListModeForum;
    nav.gubaRows.clear();
    nav.stockRows.clear();
    nav.newsRows.clear();
    UpdateListHeaderLabel();
    SaveAndClearNavList();
    ShowStatusMessage(U("vedu拉取中..."));
    auto poster = NavResultPoster();
    // The page fetched is nav.gubaPage, which the vedu root entry resets to 1.
    apiClient.FetchGubaHomeTitles(nav.gubaPage, nav.gubaPageSize,
                                  [poster](const std::vector<GubaPost>& posts, const std::string& error) {
                                      poster([posts, error](MainFrame* frame) {
                                          frame->OnNavGubaPostsLoaded(posts, error);
                                      });
                                  });
}

void MainFrame::RequestSnapshotRanking(bool falling) {
    auto poster = NavResultPoster();
    apiClient.FetchFullQuotes([poster, falling](const std::vector<FullQuote>& rows, const std::string& error) {
        poster([falling, rows, error](MainFrame* frame) { frame->HandleRankingQuotesResult(falling, rows, error); });
    });
}

void MainFrame::HandleRankingQuotesResult(bool ascending, const std::vector<FullQuote>& snapshot,
                                          const std::string& error) {
    // An empty snapshot without an error counts as a failure too, so an empty ranking is never
    // shown.
    if (!error.empty() || snapshot.empty()) {
        ShowStatusMessage(Failure("获取失败: ", error));
        return;
    }
    // The category filter reads nav.navCategory as it is when the snapshot arrives, not as it was
    // when the request was made.
    std::vector<RankedStock> ranked = CollectRankingStocks(
        snapshot, nav.navCategory, [this](const std::string& key) { return search.catalogue.Find(key); });
    // Only the top 200 rows are kept. ascending is the fall ranking, so the largest losses come
    // first.
    SortRankingStocks(ranked, ascending, 200);
    std::vector<StockItem> stocks;
    QuotePriceMap prices;
    QuoteCodeMap codes;
    RankingRowsOf(ranked, &stocks, &prices, &codes);
    ShowQuotedStockRows(stocks, prices, codes);
}
