#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>

namespace {

constexpr const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// One converter per thread: an iconv descriptor keeps shift state and must not be shared, and opening
// one for every reply line would load the conversion tables again each time.
class GbkConverter {
public:
    GbkConverter() {
        // CP936 is the Windows form of GBK (0x80 is the euro sign); plain GBK is the fallback name.
        cd_ = iconv_open("UTF-8", "CP936");
        if (cd_ == reinterpret_cast<iconv_t>(-1)) cd_ = iconv_open("UTF-8", "GBK");
    }
    ~GbkConverter() {
        if (valid()) iconv_close(cd_);
    }
    GbkConverter(const GbkConverter&) = delete;
    GbkConverter& operator=(const GbkConverter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    void Convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // fresh state for every text
        out.clear();
        out.reserve(in.size() * 3 / 2 + 4);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof(buffer);
            size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            int err = errno;
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (rc != static_cast<size_t>(-1)) continue;
            if (err == E2BIG) continue;  // buffer full: flush and go on
            // EILSEQ (no GBK character starts here) or EINVAL (a lead byte cut off at the end):
            // replace the one byte and move past it, so every round makes progress.
            out += kReplacement;
            ++src;
            --srcLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
    }

private:
    iconv_t cd_;
};

}  // namespace

bool ConvertGbkToUtf8(std::string_view gbk, std::string& out) {
    thread_local GbkConverter converter;
    if (!converter.valid()) return false;
    converter.Convert(gbk, out);
    return true;
}
