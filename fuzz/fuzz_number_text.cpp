// The number-text readers of the replies: a number or nothing, never a non-finite value.
#include <cmath>

#include "api/boards/board_parsers.h"
#include "core/text_util.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    double value = 0;
    if (ParseJsonNumberText(text.c_str(), value)) fuzz::Require(std::isfinite(value), "a number read is finite");
    // The leading-number readers of the quote texts take the same outside input.
    double leading = 0;
    if (ParseLeadingDouble(text, leading)) fuzz::Require(std::isfinite(leading), "a leading number read is finite");
    int64_t whole = 0;
    ParseLeadingInt64(text, whole);
    return 0;
}
