#pragma once
// The rhythm of a repeating timer that is stopped for a while and started again later.
#include <algorithm>
#include <cstdint>

// Milliseconds from nowNs until the next tick of a timer repeating every intervalMs whose last tick (or
// start) was at lastTickNs, had it kept running all along: from 1 to intervalMs. Both times are of one
// steady clock, in nanoseconds.
inline int32_t NextTickDelayMs(int64_t lastTickNs, int64_t nowNs, int32_t intervalMs) {
    if (intervalMs <= 1) return 1;
    const int64_t interval = static_cast<int64_t>(intervalMs) * 1'000'000;
    const int64_t since = std::max<int64_t>(0, nowNs - lastTickNs);
    const int64_t left = interval - since % interval;  // (0, interval]
    return static_cast<int32_t>(std::max<int64_t>(1, (left + 999'999) / 1'000'000));
}
