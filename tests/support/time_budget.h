#pragma once
// Wall-clock limits in tests are set for an optimised build; sanitized builds run several times
// slower, so there every limit stretches by the same factor (KQ_TEST_SLOWDOWN, set by the build).
#include <algorithm>
#include <chrono>

#ifndef KQ_TEST_SLOWDOWN
#define KQ_TEST_SLOWDOWN 1
#endif

template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> TestBudget(std::chrono::duration<Rep, Period> limit) {
    return limit * KQ_TEST_SLOWDOWN;
}

// A loaded machine (test programs side by side and other work on every core) stretches what a test waits
// for a few times over again, on top of the build's slowdown.
inline constexpr int kLoadAllowance = 3;
// The longest a test waits for one thing: well within a test's time limit, so that a test that gives up
// still says what it waited for.
inline constexpr int kLongestWaitMs = 120000;

// A wait's ceiling for something that takes up to `ms` milliseconds in an optimised build on a quiet
// machine: longer where the build runs slower and for a loaded machine. It only bounds a wait for what a
// test expects to happen, so it may be generous: a passing test never waits it out.
inline int Ceiling(int ms) { return std::min(ms * KQ_TEST_SLOWDOWN * kLoadAllowance, kLongestWaitMs); }
