// The Stock Connect tables of the main list: the navigation's entries start a showapi call, whose answer
// is queued to the GUI thread with the frame's lifetime token and shown as text rows whenever it arrives.
#include <algorithm>
#include <iterator>
#include <utility>

#include "app/date_helpers.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/utf8_text.h"
#include "ui/research/stock_connect_rows.h"

namespace {

using ConnectFiller = void (MainFrame::*)(const ConnectResult&);

}  // namespace

// An unknown label returns before any status change or request.
void MainFrame::ShowStockConnectTable(const std::string& label) {
    static const char* const kTables[] = {"沪深通标的", "成交TOP10", "资金动向历史", "每日统计", "日持股变化"};
    if (std::find(std::begin(kTables), std::end(kTables), label) == std::end(kTables)) return;
    ShowStatusMessage(U("拉取中..."));
    const std::time_t now = CurrentWallTime();
    const std::string latest = LatestTradingDateYmd(now);
    // Taken once here and captured by every callback, so each queued step is tied to this frame's
    // lifetime.
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    // The call's callback copies the answer into the request's payload and queues its filler.
    auto deliver = [this, token](ConnectResult request, ConnectFiller filler) {
        return [this, token, request = std::move(request), filler](const std::vector<std::string>& lines,
                                                                   const std::string& error) {
            // The captured request is copied, not moved, because the lambda is not mutable and its
            // captures are const.
            ConnectResult result = request;
            result.lines = lines;
            result.error = error;
            // The filler runs only through QueueToFrame with the token. Until then the callback
            // touches no frame state.
            QueueToFrame(this, token, [this, filler, result = std::move(result)] { (this->*filler)(result); });
        };
    };

    // The tables that name stocks wait for the instrument lists, so that the names can be found.
    if (label == "沪深通标的") {
        // Shanghai is fetched first; OnShConnectConstituentsLoaded asks for Shenzhen only after
        // Shanghai succeeds.
        EnsureInstrumentLists([this, token] {
            apiClient.FetchConnectConstituents(
                "sh", [this, token](const std::vector<std::string>& lines, const std::string& error) {
                    OnShConnectConstituentsLoaded(token, lines, error);
                });
        });
    } else if (label == "成交TOP10") {
        EnsureInstrumentLists([this, latest, deliver] {
            // Begin and end are both the latest trading day, so this asks for a single day.
            apiClient.FetchConnectTopTrades(latest, latest,
                                            deliver({"", latest, latest, {}, ""}, &MainFrame::FillConnectTopTradesList));
        });
    } else if (label == "资金动向历史") {
        // A 7-day window ending at the latest trading day; daily statistics use 15 days and
        // holding changes use 30.
        const std::string begin = DaysAgoYmd(now, 7);
        apiClient.FetchNorthSouthFlow(begin, latest,
                                      deliver({"", begin, latest, {}, ""}, &MainFrame::FillNorthSouthFlowList));
    } else if (label == "每日统计") {
        const std::string begin = DaysAgoYmd(now, 15);
        apiClient.FetchConnectDailyDeals(begin, latest,
                                         deliver({"", begin, latest, {}, ""}, &MainFrame::FillConnectDailyDealsList));
    } else if (label == "日持股变化") {
        // The holding-change table is always requested for this one fixed code.
        const std::string code = "300628";
        const std::string begin = DaysAgoYmd(now, 30);
        EnsureInstrumentLists([this, code, begin, latest, deliver] {
            apiClient.FetchConnectHoldings(
                code, begin, latest, deliver({code, begin, latest, {}, ""}, &MainFrame::FillConnectHoldingChangeList));
        });
    }
}

namespace {

StockNameFinder NameFinder(const MainFrame* frame) {
    // Keeps a raw frame pointer; the views call it only inside the Make*View call made by a
    // filler.
    return [frame](const std::string& key) { return frame->FindStockNameInCache(key); };
}

// The status text, when the table has one, then the rows.
void ShowConnectListView(MainFrame* frame, const ConnectListView& view) {
    // An empty status leaves whatever the status line shows, such as the fetching notice, in
    // place.
    if (!view.status.empty()) frame->ShowStatusMessage(Utf8ToWx(view.status));
    frame->ShowTextRows(view.lines);
}

}  // namespace

void MainFrame::FillNorthSouthFlowList(const ConnectResult& result) {
    ShowConnectListView(this, MakeNorthSouthFlowView(result.lines, result.error));
}

void MainFrame::FillConnectTopTradesList(const ConnectResult& result) {
    ShowConnectListView(this, MakeConnectTopTradesView(result.lines, result.error,
                                                       NameFinder(this)));
}

void MainFrame::FillConnectDailyDealsList(const ConnectResult& result) {
    ShowConnectListView(this, MakeConnectDailyDealsView(result.beginDate, result.endDate, result.lines, result.error));
}

void MainFrame::FillConnectHoldingChangeList(const ConnectResult& result) {
    ShowConnectListView(this, MakeConnectHoldingChangeView(
                                  result.code, result.beginDate, result.endDate, result.lines, result.error,
                                  NameFinder(this)));
}

void MainFrame::OnShConnectConstituentsLoaded(const std::weak_ptr<int32_t>& token,
                                              const std::vector<std::string>& shanghaiLines, const std::string& error) {
    // A Shanghai failure ends the chain: the Shenzhen request is never made.
    if (!error.empty()) {
        QueueToFrame(this, token, [this, error] { OnConnectConstituentsFailed(error); });
        return;
    }
    apiClient.FetchConnectConstituents(
        "sz", [this, token, shanghaiLines](const std::vector<std::string>& shenzhenLines, const std::string& szError) {
            QueueToFrame(this, token, [this, shanghaiLines, shenzhenLines, szError] {
                // Only the Shenzhen error reaches the view, since a Shanghai error never gets this
                // far.
                ShowHsgtEligibleList(shanghaiLines, shenzhenLines, szError);
            });
        });
}

void MainFrame::ShowHsgtEligibleList(const std::vector<std::string>& shanghaiLines,
                                     const std::vector<std::string>& shenzhenLines, const std::string& error) {
    ShowConnectListView(this, MakeHsgtEligibleView(shanghaiLines, shenzhenLines, error,
                                                   NameFinder(this)));
}

void MainFrame::OnConnectConstituentsFailed(const std::string& error) {
    ShowConnectListView(this, MakeConnectFailureView(error));
}

std::string MainFrame::FindStockNameInCache(const std::string& key) const {
    if (key.empty()) return std::string();
    // The key is lower-cased before the catalogue lookup, so a code written in upper case finds
    // the same item.
    const StockItem* item = search.catalogue.Find(ToLowerAscii(key));
    return item ? item->name : std::string();
}
