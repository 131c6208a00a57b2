#pragma once
// Moving average of the close over a window, one value per bar, as the charts and the moving-average
// views draw it.
#include <cstdint>
#include <vector>

#include "core/records.h"

// Element i is the mean of the closes of bars i - n + 1 ... i, kept as a running sum; -1.0 for the first
// n - 1 bars, and for every bar when n is below 1.
std::vector<double> ComputeCloseMaSeries(const std::vector<MinuteKline>& bars, int32_t n);
