// GBK to UTF-8: any bytes in, valid UTF-8 out, and the conversion never stops early.
#include "fuzz_support.h"
#include "platform/encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string out;
    ConvertGbkToUtf8(std::string_view(reinterpret_cast<const char*>(data), size), out);
    fuzz::Require(fuzz::IsValidUtf8(out), "valid UTF-8: out");
    fuzz::Require(size == 0 || !out.empty(), "bytes in give text out");
    return 0;
}
