#pragma once
// Tencent quote records ("v_sz000001="51~平安银行~000001~price~previous close~...~change~percent~...") as the
// stand-in and the benchmarks rewrite them: split at '~', a few fields changed, joined again.
#include <string>
#include <vector>

// The fields of a record, split at every '~'.
std::vector<std::string> SplitTencentRecord(const std::string& record);
std::string JoinTencentRecord(const std::vector<std::string>& fields);
// Whether the split record has the fields of a quote (the change percent is the last one written here).
bool IsTencentQuoteRecord(const std::vector<std::string>& fields);
// Sets the price, the change and the change percent of a quote record from a price and its previous close.
void SetTencentPrice(std::vector<std::string>& fields, double price, double previousClose);
