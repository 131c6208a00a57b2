// The outside services' plain-text quotes: GBK bodies split into fields, read as quotes and detail rows.
#include "api/quotes/quote_parsers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    // The same body is split once with '~' and once with ','; when the splitter rejects the body
    // for one delimiter, only that pass is skipped.
    for (char delimiter : {'~', ','}) {
        std::vector<std::string> fields;
        if (!SplitQuotedFields(body, delimiter, fields)) continue;
        for (const auto& field : fields) fuzz::Require(fuzz::IsValidUtf8(field), "valid UTF-8: field");
        // The Tencent readers get only field lists at least kTencentMinFields long, while the Sina
        // HK readers take any count.
        if (fields.size() >= kTencentMinFields) {
            TencentQuoteFromFields(fields);
            for (const auto& row : TencentQuoteRows(fields)) fuzz::Require(fuzz::IsValidUtf8(row.value), row.label.c_str());
        }
        SinaHkQuoteFromFields(fields);
        for (const auto& row : SinaHkQuoteRows(fields, "00700")) fuzz::Require(fuzz::IsValidUtf8(row.value), row.label.c_str());
    }
    // The global index records are read from the raw body, apart from either split.
    for (const auto& record : ReadGlobalIndexRecords(body))
        for (const auto& field : record) fuzz::Require(fuzz::IsValidUtf8(field), "valid UTF-8: field");
    return 0;
}
