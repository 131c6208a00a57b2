/*
 * Wraps the client's recent-history answer in a BarSeries; the lambda keeps its own copies of the
 * code, period and adjustment, so the series names its request whatever bars or error come back.
 */
#include "analysis/bar_series_source.h"

#include <utility>

#include "core/api_client.h"

void BarSeriesSource::FetchBarSeries(const StockItem& stock, const std::string& period, const std::string& adjust,
                                     int32_t count, BarSeriesCallback callback) const {
    // Without a client the callback runs at once, with an empty series.
    if (!client_) {
        callback(BarSeries{}, "api client is null");
        return;
    }
    client_->FetchRecentHistory(
        stock, period, adjust, count,
        [code = stock.code, period, adjust, callback = std::move(callback)](const std::vector<TickEntry>& bars,
                                                                            const std::string& error) {
            BarSeries series;
            series.code = code;
            series.period = period;
            series.adjust = adjust;
            series.bars = bars;
            callback(series, error);
        });
}
