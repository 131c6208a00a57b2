/*
 * Turns stock items, cached quotes and basic data into the Chinese text that speech, the watch
 * list and the dialogs show. Numbers go through Fixed, which wraps FormatDecimal and clamps
 * negative decimal counts to zero, and Signed, which adds a plus sign; PriceDecimalsOf picks the
 * price decimals. BasicInfoLine builds the basic-data line behind both FormatBasicInfoText and the
 * non-index branch of FormatIndexQuoteText. FormatWatchRowQuote fills the row cells that
 * AppendQuotePhrase later joins, so the two must agree on which cells are set.
 */
#include "ui/navigation/quote_phrasing.h"

#include <algorithm>
#include <cmath>

#include "app/text_helpers.h"
#include "core/text_util.h"
#include "ui/navigation/code_rules.h"

namespace {

// "%.*f"
std::string Fixed(double value, int32_t decimals) { return FormatDecimal(value, std::max(decimals, 0)); }

// "%+.*f": an explicit plus for positive values and zero.
std::string Signed(double value, int32_t decimals) {
    std::string text = Fixed(value, decimals);
    // No plus when the text is empty or already starts with a minus, or when the value is NaN:
    // Signed(1.5, 2) gives "+1.50" and Signed(-1.5, 2) gives "-1.50".
    if (!text.empty() && text[0] != '-' && !std::isnan(value)) text.insert(0, "+");
    return text;
}

// Falls back to the code when the name is empty.
std::string LabelOf(const StockItem& item) { return item.name.empty() ? item.code : item.name; }

// Builds label, display code, market name and exchange tag. Index items, and items with null or
// invalid info, stop there with at most a loading note.
std::string BasicInfoLine(const StockItem& item, const StockInstrumentInfo* info, bool loading) {
    std::string line = LabelOf(item);
    std::string code = DisplayCodeOf(item);
    if (!code.empty()) line += " " + code;
    std::string market = MarketDisplayName(item.market).utf8_string();
    // MarketDisplayName returns an empty string only for an empty market word, so here a mainland
    // stock with no market word still reads as A股.
    if (market.empty() && IsMainlandStock(item)) market = "A股";
    if (!market.empty()) line += " " + market;
    std::string tag = ExchangeTagOf(item);
    if (!tag.empty()) line += " 市场" + tag;

    // Checked before info, so an index never shows basic-data fields, even when valid info is
    // passed.
    if (AsciiLower(item.market) == "index") {
        if (loading) line += " 指数报价加载中";
        return line;
    }
    if (!info || !info->valid) {
        if (loading) line += " 基础资料加载中";
        return line;
    }
    // A positive value is printed as a count followed by 天, and -1 gives 复牌. Zero and every other
    // negative value give 正常交易.
    if (info->is > 0) {
        line += " 停牌" + std::to_string(info->is) + "天";
    } else if (info->is == -1) {
        line += " 复牌";
    } else {
        line += " 正常交易";
    }
    if (info->has_pc) line += " 昨收" + Fixed(info->pc, 2);
    if (info->has_up) line += " 涨停" + Fixed(info->up, 2);
    if (info->has_dp) line += " 跌停" + Fixed(info->dp, 2);
    // Trimmed with zero decimals, both share counts read as whole numbers. The pk value below
    // keeps two decimals untrimmed, e.g. "0.01".
    if (info->has_fv) line += " 流通股本" + FormatFixedNumberText(info->fv, 0, true).utf8_string();
    if (info->has_tv) line += " 总股本" + FormatFixedNumberText(info->tv, 0, true).utf8_string();
    if (info->has_pk) line += " 最小变动" + FormatFixedNumberText(info->pk, 2, false).utf8_string();
    if (!info->od.empty()) line += " 上市" + FormatChineseDate(info->od).utf8_string();
    return line;
}

}  // namespace

// Known words match case-insensitively. Any other word comes back upper-cased, e.g. "uk" gives
// "UK", and an empty word gives an empty string.
wxString MarketDisplayName(const std::string& market) {
    std::string word = AsciiLower(market);
    if (word == "sh" || word == "sz" || word == "bj") return wxString::FromUTF8("A股");
    if (word == "hk") return wxString::FromUTF8("港股");
    if (word == "us") return wxString::FromUTF8("美股");
    if (word == "fund") return wxString::FromUTF8("基金");
    if (word == "index") return wxString::FromUTF8("指数");
    std::string upper = market;
    for (char& c : upper) {
        // Only ASCII letters change, so multibyte UTF-8 bytes pass through untouched.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return Utf8ToWx(upper);
}

int32_t PriceDecimalsOf(const StockItem& item) { return IsFundItem(item) ? 3 : 2; }

wxString FormatQuoteSpeech(int32_t quoteMode, const StockItem& item, const QuoteData& quote) {
    const int32_t d = PriceDecimalsOf(item);
    std::string text = LabelOf(item) + "，最新 " + Fixed(quote.p, d);
    // Any mode other than kQuoteModeDetailed yields the price-only phrase.
    if (quoteMode == kQuoteModeDetailed) {
        text += "，涨跌 " + Signed(quote.ud, d);
        // Uses Fixed, not Signed, unlike the watch row, so a rise is spoken as "1.23%" with no
        // plus.
        text += "，涨幅 " + Fixed(quote.pc, 2) + "%";
        text += "，今开 " + Fixed(quote.o, d);
        text += "，最高 " + Fixed(quote.h, d);
        text += "，最低 " + Fixed(quote.l, d);
    }
    return Utf8ToWx(text);
}

wxString FormatQuoteWithPrecision(const StockItem& item, const RealtimeQuote* cachedQuote) {
    // Starts from item.name as it stands, without the code fallback of LabelOf.
    std::string text = item.name;
    if (!item.code.empty()) text += " " + item.code;
    if (cachedQuote) {
        const int32_t d = PriceDecimalsOf(item);
        text += " 最新" + Fixed(cachedQuote->p, d);
        text += ", 涨跌" + Signed(cachedQuote->ud, d);
        text += ", 涨幅" + Signed(cachedQuote->pc, 2) + "%";
    }
    return Utf8ToWx(text);
}

WatchListRow FormatWatchRowQuote(const StockItem& item, const RealtimeQuote* cachedQuote) {
    WatchListRow row;
    row.is_quote_row = 1;
    row.text = FormatQuoteWithPrecision(item, cachedQuote).utf8_string();
    row.name = LabelOf(item);
    row.code = item.code;
    if (cachedQuote) {
        const int32_t d = PriceDecimalsOf(item);
        row.price_text = Fixed(cachedQuote->p, d);
        row.change_text = Signed(cachedQuote->ud, d);
        row.change_percent_text = Signed(cachedQuote->pc, 2) + "%";
        // The sign of ud sets all three trends. A NaN fails both comparisons and becomes
        // kTrendFlat.
        const int32_t trend = cachedQuote->ud > 0 ? kTrendUp : cachedQuote->ud < 0 ? kTrendDown : kTrendFlat;
        row.price_trend = trend;
        row.change_trend = trend;
        row.change_percent_trend = trend;
    }
    return row;
}

wxString AppendQuotePhrase(const WatchListRow& row) {
    if (row.is_quote_row == 0) return Utf8ToWx(row.text);
    std::string phrase = row.name;
    if (!row.code.empty()) phrase += "，" + row.code;
    // Empty cells are skipped, so a row built without a cached quote reads as just name and code.
    if (!row.price_text.empty()) phrase += "，最新 " + row.price_text;
    if (!row.change_text.empty()) phrase += "，涨跌 " + row.change_text;
    if (!row.change_percent_text.empty()) phrase += "，涨幅 " + row.change_percent_text;
    return Utf8ToWx(phrase);
}

wxString FormatQuoteCsvLine(int32_t quoteMode, const std::string& name, double price, double change,
                            double changePercent) {
    // Always two decimals, fund or not, in every mode.
    std::string line = name + ",最新价," + Fixed(price, 2);
    if (quoteMode == kQuoteModeDetailed) {
        line += ",涨跌额," + Fixed(change, 2);
        line += ",涨跌幅," + Fixed(changePercent, 2) + "%";
    }
    return Utf8ToWx(line);
}

wxString FormatLargeNumberText(const std::string& text) {
    double x = 0;
    if (!TryParseNumber(text, &x)) return Utf8ToWxOrAscii(text);
    const double magnitude = std::fabs(x);
    // Chosen by magnitude, so negatives scale too: 123456789 gives "1.23亿", 56789 gives "5.68万"
    // and -20000 gives "-2.00万".
    if (magnitude >= 100000000.0) return Utf8ToWx(Fixed(x / 100000000.0, 2) + "亿");
    if (magnitude >= 10000.0) return Utf8ToWx(Fixed(x / 10000.0, 2) + "万");
    return Utf8ToWx(Fixed(x, 2));
}

wxString FormatPercentText(const std::string& text) {
    double x = 0;
    if (!TryParseNumber(text, &x)) return Utf8ToWxOrAscii(text);
    return Utf8ToWx(Fixed(x * 100.0, 2) + "%");
}

wxString FormatCurrentItemText(const StockItem& item) {
    std::string text = LabelOf(item);
    std::string code = DisplayCodeOf(item);
    if (!code.empty()) text += "  " + code;
    // The market name is added only when the item has a market word.
    if (!item.market.empty()) {
        std::string market = MarketDisplayName(item.market).utf8_string();
        if (!market.empty()) text += "  " + market;
    }
    std::string tag = ExchangeTagOf(item);
    if (!tag.empty()) text += "  " + tag;
    return Utf8ToWx(text);
}

WatchListRow FormatIndexQuoteText(const StockItem& item, const StockInstrumentInfo* info,
                                  const QuoteData* indexQuote, bool loading) {
    std::string line;
    // Non-index items get the basic-data line. The index branch ignores info entirely.
    if (AsciiLower(item.market) != "index") {
        line = BasicInfoLine(item, info, loading);
    } else {
        line = LabelOf(item);
        std::string code = DisplayCodeOf(item);
        if (!code.empty()) line += " " + code;
        line += " 指数";
        std::string tag = ExchangeTagOf(item);
        if (!tag.empty()) line += " 市场" + tag;
        // Without a quote whose status is set, the line ends with the loading note, or with
        // nothing when no request is in flight.
        if (indexQuote && indexQuote->status) {
            line += " 最新" + Fixed(indexQuote->p, 2);
            // The change uses Fixed, not Signed, so a rise has no plus here.
            line += " 涨跌" + Fixed(indexQuote->ud, 2);
            line += " 涨幅" + Fixed(indexQuote->pc, 2) + "%";
            if (!indexQuote->t.empty()) line += " 更新" + indexQuote->t;
        } else if (loading) {
            line += " 指数报价加载中";
        }
    }
    WatchListRow row;
    row.text = line;
    // Both texts carry the same line, and is_quote_row is not set here.
    row.accessible_text = line;
    return row;
}

wxString FormatBasicInfoText(const StockItem& item, const StockInstrumentInfo* info, bool loading) {
    return Utf8ToWx(BasicInfoLine(item, info, loading));
}

wxString FormatFixedNumberText(double value, int32_t decimals, bool trim) {
    std::string text = Fixed(value, decimals);
    // Trims only when a point exists, so "100" keeps its zeros; "1.500" becomes "1.5" and "2.00"
    // becomes "2".
    if (trim && text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return Utf8ToWx(text);
}

wxString FormatChineseDate(const std::string& text) {
    // Only exactly eight digits are split as year, month and day; any other text is returned
    // unchanged.
    if (text.size() == 8 && IsAllDigits(text)) {
        return Utf8ToWx(text.substr(0, 4) + "年" + text.substr(4, 2) + "月" + text.substr(6, 2) + "日");
    }
    return Utf8ToWx(text);
}
