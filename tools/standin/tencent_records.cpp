/*
 * Rewrites quote records by splitting them at every '~', changing the price, change and
 * change-percent fields with SetTencentPrice, and joining them again. Empty fields survive the
 * split, so joining an unedited split gives back the original text.
 */
#include "standin/tencent_records.h"

#include <cstdio>

namespace {

constexpr size_t kPriceField = 3;
constexpr size_t kChangeField = 31;
constexpr size_t kChangePercentField = 32;

std::string TwoDecimals(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

}  // namespace

std::vector<std::string> SplitTencentRecord(const std::string& record) {
    std::vector<std::string> fields;
    size_t start = 0;
    // n tildes give n+1 fields, so even an empty record yields one field.
    for (size_t tilde; (tilde = record.find('~', start)) != std::string::npos; start = tilde + 1) {
        fields.push_back(record.substr(start, tilde - start));
    }
    fields.push_back(record.substr(start));
    return fields;
}

std::string JoinTencentRecord(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += '~';
        out += fields[i];
    }
    return out;
}

// Needs more than kChangePercentField fields, so each index written below exists.
bool IsTencentQuoteRecord(const std::vector<std::string>& fields) { return fields.size() > kChangePercentField; }

void SetTencentPrice(std::vector<std::string>& fields, double price, double previousClose) {
    if (!IsTencentQuoteRecord(fields)) return;
    fields[kPriceField] = TwoDecimals(price);
    fields[kChangeField] = TwoDecimals(price - previousClose);
    // Price 10.5 against 10 gives change "0.50" and percent "5.00"; a previous close of zero or
    // less gives percent "0.00".
    fields[kChangePercentField] = TwoDecimals(previousClose > 0 ? (price - previousClose) / previousClose * 100 : 0.0);
}
