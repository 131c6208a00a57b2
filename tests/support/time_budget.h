#pragma once
// Wall-clock limits in tests are set for an optimised build; sanitized builds run several times
// slower, so there every limit stretches by the same factor (KQ_TEST_SLOWDOWN, set by the build).
#include <chrono>

#ifndef KQ_TEST_SLOWDOWN
#define KQ_TEST_SLOWDOWN 1
#endif

template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> TestBudget(std::chrono::duration<Rep, Period> limit) {
    return limit * KQ_TEST_SLOWDOWN;
}
