#pragma once
// How instrument code texts are split into a bare code and a market word, the canonical forms built
// from them and the classification predicates. Pure functions on strings: no state, no errors, any
// thread; every input (empty or malformed too) yields a string or a boolean. The market's display name is
// with the quote phrasing.
//
// Market words are compared folded to lower case; bare codes, instrument keys and watch keys are lower
// case. Trimming removes the six ASCII white-space characters.
#include <algorithm>
#include <string>
#include <vector>

#include "core/records.h"

// Bare code of a code text; the market word ("sh", "sz", "bj", "kc" prefix, or whatever follows the
// first point) goes to *market when given.
std::string SplitStockCode(const std::string& code, std::string* market = nullptr);
// 600000.SH for Shanghai and Shenzhen; the bare code for every other market word.
std::string NormalizeStockCode(const std::string& code);
// The key under which the catalogue and the quote caches store an instrument (600000.sh, 000001.sh.index).
std::string MakeInstrumentKey(const StockItem& item);
// Comparison code of an item, the input of its watch key.
std::string ComparableStockCode(const StockItem& item);
// The text by which a watch entry and a stock are recognised as the same instrument.
std::string WatchKeyOfCode(const std::string& code);
// True when the entry is the same instrument as the stock with that watch key.
bool MatchesWatchKey(const StockItem& item, const std::string& watchKey);
// Removes the items of the range whose watch key equals the given one, keeping the others in order.
template <class It>
It RemoveIfStockItems(It first, It last, const std::string& watchKey) {
    return std::remove_if(first, last, [&](const StockItem& item) { return MatchesWatchKey(item, watchKey); });
}
std::string DisplayCodeOf(const StockItem& item);
// SH, SZ, BJ, HK, US, or empty.
std::string ExchangeTagOf(const StockItem& item);
// sh600000, hk00700; a bare code guesses its exchange from its first digit.
std::string GuessMarketPrefix(const StockItem& item);
std::string PadHkCode(const StockItem& item);
// Symbol of the chip-distribution request; its market ("cn", "hk" or empty) goes to *symbolMarket.
std::string ToChipSymbol(const StockItem& item, std::string* symbolMarket);
// 600000.sh for the financial-statement requests.
std::string NormalizeSymbolLower(const StockItem& item);
std::string JoinCodeAndMarket(const std::string& code, const std::string& market);
std::string NormalizeCodeDigits(const std::string& text);

bool IsHkStock(const StockItem& item);
bool IsHuShenStock(const StockItem& item);
bool IsIndexItem(const StockItem& item);
bool IsFundItem(const StockItem& item);
bool IsUsStock(const StockItem& item);

// Keeps the bars whose time text, cut at its first space, equals the day; returns the new end.
template <class It>
It KeepBarsOfDay(It first, It last, const std::string& day) {
    return std::remove_if(first, last, [&](const TickEntry& bar) {
        size_t space = bar.t.find(' ');
        return (space == std::string::npos ? bar.t : bar.t.substr(0, space)) != day;
    });
}
