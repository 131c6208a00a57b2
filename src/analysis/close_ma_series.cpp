/*
 * Computes the average in one pass: each close enters a running sum and the close n bars back
 * leaves it; n 3 and closes 1, 2, 3, 4 give -1, -1, 2, 3.
 */
#include "analysis/close_ma_series.h"

std::vector<double> ComputeCloseMaSeries(const std::vector<MinuteKline>& bars, int32_t n) {
    std::vector<double> out(bars.size(), -1.0);
    if (n < 1) return out;
    const size_t window = static_cast<size_t>(n);
    double sum = 0.0;
    for (size_t i = 0; i < bars.size(); ++i) {
        sum += bars[i].close;
        if (i >= window) sum -= bars[i - window].close;
        if (i + 1 >= window) out[i] = sum / n;
    }
    return out;
}
