#pragma once
// Code rules of the navigation feature that the detail view uses; this file goes when they land on main.
#include <string>
#include <vector>

#include "core/records.h"

std::string SplitStockCode(const std::string& code, std::string* market = nullptr);
std::string ComparableStockCode(const StockItem& item);
bool IsIndexItem(const StockItem& item);
bool IsHkStock(const StockItem& item);
bool IsHuShenStock(const StockItem& item);
bool IsUsStock(const StockItem& item);
std::string ToChipSymbol(const StockItem& item, std::string* market);
void KeepBarsOfDay(std::vector<TickEntry>& bars, const std::string& day);
