// Article and forum HTML cleaned to text, and the forum link reader.
#include "api/news/html_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string text = HtmlToText(input);
    // Cleaning never breaks a character that was whole.
    if (fuzz::IsValidUtf8(input)) fuzz::Require(fuzz::IsValidUtf8(text), "valid UTF-8: text");
    std::string forum;
    std::string post;
    if (ParseGubaPostUrl(input, &forum, &post)) {
        fuzz::Require(!forum.empty() && !post.empty(), "a link read gives both parts");
        for (char c : post) fuzz::Require(c >= '0' && c <= '9', "the post id is digits");
    }
    return 0;
}
