#pragma once
// The one way the indicator views get a stock's recent bars: the quote client's recent-history call,
// answered as a BarSeries that names the request it answers.
#include <cstdint>
#include <functional>
#include <string>

#include "core/records.h"

class ApiClient;

using BarSeriesCallback = std::function<void(const BarSeries& series, const std::string& error)>;

class BarSeriesSource {
public:
    explicit BarSeriesSource(ApiClient* client) : client_(client) {}

    // The callback runs exactly once: on a client worker, or at once on the calling thread when there is
    // no client ("api client is null") or the client refuses the arguments. It must not touch windows.
    // The series carries the code, period and adjustment as passed here, also on failure.
    void FetchBarSeries(const StockItem& stock, const std::string& period, const std::string& adjust, int32_t count,
                        BarSeriesCallback callback) const;

private:
    ApiClient* client_;
};
