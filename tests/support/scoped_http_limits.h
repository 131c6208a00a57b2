#pragma once
// Sets the exchange deadline and body cap for one test and puts back the ones in force before.
#include <cstddef>

#include "platform/http.h"

class ScopedHttpLimits {
public:
    ScopedHttpLimits(long deadlineMs, size_t maxBody)
        : previousDeadline(GetHttpDeadlineMs()), previousMaxBody(GetHttpMaxBodyBytes()) {
        SetHttpLimits(deadlineMs, maxBody);
    }
    ~ScopedHttpLimits() { SetHttpLimits(previousDeadline, previousMaxBody); }
    ScopedHttpLimits(const ScopedHttpLimits&) = delete;
    ScopedHttpLimits& operator=(const ScopedHttpLimits&) = delete;

private:
    long previousDeadline;
    size_t previousMaxBody;
};
