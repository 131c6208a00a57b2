#pragma once
// Chinese labels of the short field keys of the company data pages and the financial statements.
// Built once on first use, never changed; a key without an entry is shown under its own name.
#include <map>
#include <string>
#include <unordered_map>

// The label map of one company data page by its path ("hscp/gsjj"); an empty map for other paths.
const std::map<std::string, std::string>& GetF10FieldLabels(const std::string& pagePath);
// One table for every financial statement.
const std::unordered_map<std::string, std::string>& FinancialFieldLabels();
