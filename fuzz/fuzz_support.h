#pragma once
// What every fuzz target checks beyond "no crash": a parser answers its callback exactly once, and text
// it hands to the screen is valid UTF-8. A broken rule stops the run at once, so libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/api_response.h"

namespace fuzz {

inline void Require(bool condition, const char* rule) {
    if (condition) return;
    std::fprintf(stderr, "broken rule: %s\n", rule);
    std::abort();
}

inline bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

// The reply as the exchange would hand it over with status 200.
inline ApiResponse Reply(const uint8_t* data, size_t size, int32_t status = 200) {
    HttpResult result;
    result.status = status;
    result.body.assign(reinterpret_cast<const char*>(data), size);
    return ParseApiResponse(result);
}

// Counts callback calls; Done() requires exactly one.
struct Calls {
    int count = 0;
    void Hit() { ++count; }
    void Done() const { Require(count == 1, "the callback is called exactly once"); }
};

// A callback of one result and an error text that only counts its calls.
inline auto Counting(Calls& calls) {
    return [&calls](const auto&, const std::string&) { calls.Hit(); };
}

// Runs `parse` with a fresh counter and requires that it answered exactly once.
template <class Parse>
void Once(Parse parse) {
    Calls calls;
    parse(calls);
    calls.Done();
}

}  // namespace fuzz
