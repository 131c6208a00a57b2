// The number-text reader of the boards' replies: a number or nothing, never a non-finite value.
#include <cmath>

#include "api/boards/board_parsers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    double value = 0;
    if (ParseJsonNumberText(text.c_str(), value)) fuzz::Require(std::isfinite(value), "a number read is finite");
    return 0;
}
