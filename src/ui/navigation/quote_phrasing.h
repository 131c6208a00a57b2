#pragma once
// The words and number formats of quotes as the user hears and reads them: the spoken quote, the
// cells and text of a watch row, the accessible phrase of a quote row, the main-indices line, large
// amounts and ratios, the current-instrument text, and the basic-data and index lines of instruments
// whose live quote is not known yet. Pure functions: the caller passes the quote mode, the cached
// quote and the loading state it holds.
//
// Prices, changes, open, high and low have three decimals for a fund and two otherwise; change
// percentages always two. Numbers never depend on the process locale.
#include <cstdint>
#include <string>

#include <wx/string.h>

#include "core/records.h"

// Quote modes of the main window.
inline constexpr int32_t kQuoteModeLatest = 0;
inline constexpr int32_t kQuoteModeDetailed = 1;

// "A股", "港股", "美股", "基金", "指数", or the market word in upper case.
wxString MarketDisplayName(const std::string& market);

// Decimals of prices and changes of the item: 3 for a fund, else 2.
int32_t PriceDecimalsOf(const StockItem& item);

// The one-line spoken quote: the price alone in mode 0, the full quote in mode 1.
wxString FormatQuoteSpeech(int32_t quoteMode, const StockItem& item, const QuoteData& quote);
// Display text of a watch row; cachedQuote is the quote to show, null when there is none or the
// watch-row quote setting is off.
wxString FormatQuoteWithPrecision(const StockItem& item, const RealtimeQuote* cachedQuote);
// A complete watch row (cachedQuote as above).
WatchListRow FormatWatchRowQuote(const StockItem& item, const RealtimeQuote* cachedQuote);
// The accessible phrase of a row: a text row's text, or the cells of a quote row.
wxString AppendQuotePhrase(const WatchListRow& row);
// One line of the main-indices dialog.
wxString FormatQuoteCsvLine(int32_t quoteMode, const std::string& name, double price, double change,
                            double changePercent);
// A numeric text with 万 or 亿 units; a text that is no number comes back as it stands.
wxString FormatLargeNumberText(const std::string& text);
// A ratio as a percentage (0.0123 -> 1.23%); a text that is no number comes back as it stands.
wxString FormatPercentText(const std::string& text);
// Name, code, market name and exchange tag of the instrument, two blanks apart.
wxString FormatCurrentItemText(const StockItem& item);

// The line of an instrument before its live quote is known: an index's latest index quote, else its
// basic data. info and indexQuote may be null; loading: a request for them is in flight.
WatchListRow FormatIndexQuoteText(const StockItem& item, const StockInstrumentInfo* info,
                                  const QuoteData* indexQuote, bool loading);
wxString FormatBasicInfoText(const StockItem& item, const StockInstrumentInfo* info, bool loading);
// Fixed notation with max(decimals, 0) decimals; trim drops trailing zeros and then a trailing point.
wxString FormatFixedNumberText(double value, int32_t decimals, bool trim);
// 20240105 -> 2024年01月05日; any other text unchanged.
wxString FormatChineseDate(const std::string& text);
