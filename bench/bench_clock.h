#pragma once
// Timing helpers of the benchmarks. This thread's CPU time rather than the wall clock: on a machine shared
// with other work a ratio of two CPU times moves much less than one of wall times.
#include <time.h>

#include <algorithm>
#include <vector>

inline double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The middle value (the upper middle of an even count); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<long>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}
