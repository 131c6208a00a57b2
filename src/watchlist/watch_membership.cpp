// Whether a stock is in the cloud watchlist: the watched mark per stock, the local mirror of a change
// on screen, and the membership question of other views.
#include <algorithm>

#include "app/main_frame.h"
#include "speech/utf8_text.h"
#include "ui/navigation/code_rules.h"
#include "app/text_helpers.h"

void MainFrame::SetStockWatchedFlag(const std::string& code, bool watched) {
    // The answers belong to the user who was logged in when they came: another login starts afresh.
    if (watchMembershipUser != userId) {
        watchMembership.clear();
        watchMembershipUser = userId;
    }
    const std::string key = WatchKeyOfCode(code);
    if (!key.empty()) watchMembership[key] = watched;
}

void MainFrame::AddLocalWatchItem(const StockItem& stock) {
    SetStockWatchedFlag(ComparableStockCode(stock), true);
    if (GetCurrentListTitle() != U("自选股")) return;
    const std::string key = MakeInstrumentKey(stock);
    const bool present = std::any_of(watchStocks.begin(), watchStocks.end(),
                                     [&key](const StockItem& item) { return MakeInstrumentKey(item) == key; });
    if (present) return;
    watchStocks.insert(watchStocks.begin(), stock);
    RefreshMainList();
}

void MainFrame::RemoveLocalWatchItem(const std::string& code) {
    const std::string key = WatchKeyOfCode(code);
    SetStockWatchedFlag(code, false);
    if (GetCurrentListTitle() != U("自选股")) return;
    auto end = RemoveIfStockItems(watchStocks.begin(), watchStocks.end(), key);
    if (end == watchStocks.end()) return;
    watchStocks.erase(end, watchStocks.end());
    RefreshMainList();
}

void MainFrame::CheckWatchMembership(const std::string& code,
                                     std::function<void(bool inWatchlist, const std::string& error)> callback) {
    if (!callback) return;
    if (watchMembershipUser != userId) {
        watchMembership.clear();
        watchMembershipUser = userId;
    }
    const std::string key = WatchKeyOfCode(code);
    if (!key.empty()) {
        auto found = watchMembership.find(key);
        if (found != watchMembership.end()) {
            callback(found->second, std::string());
            return;
        }
    }
    std::string query = SplitStockCode(code, nullptr);
    if (query.empty()) query = TrimSpaces(code);
    if (query.empty() || userId <= 0 || sessionToken.empty()) {
        callback(false, std::string());
        return;
    }
    MainFrame* self = this;
    std::weak_ptr<int32_t> token = lifetimeToken;
    const int64_t askedFor = userId;
    apiClient.FetchWatchItemExists(
        static_cast<int32_t>(userId), sessionToken, query,
        [self, token, query, askedFor, callback](bool exists, const std::string& error) {
            QueueToFrame(self, token, [self, query, askedFor, exists, error, callback] {
                // An answer for a user who has logged out meanwhile is not kept.
                if (error.empty() && askedFor == self->userId) self->SetStockWatchedFlag(query, exists);
                callback(exists, error);
            });
        });
}
