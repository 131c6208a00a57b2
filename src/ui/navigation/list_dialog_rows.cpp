/*
 * Shapes the rows and detail lines of the ranking, stock-change and index lists as wx strings.
 * Each field is added with its label only when it is non-empty, except the name and code lines of
 * the detail lists. Large volumes and amounts go through FormatLargeNumberText, and change ratios
 * through FormatPercentText. ParseListCount reads the count chosen in a choice control.
 */
#include "ui/navigation/list_dialog_rows.h"

#include <cstdio>
#include <cstdlib>

#include "app/text_helpers.h"
#include "speech/utf8_text.h"
#include "ui/navigation/quote_phrasing.h"

namespace {

// Appends prefix + value (+ suffix) when the field is filled.
void AddPart(wxString& out, const char* prefix, const std::string& field, const char* suffix = "") {
    if (field.empty()) return;
    out += U(prefix) + Utf8ToWxOrAscii(field) + U(suffix);
}

// The value is formatted by FormatLargeNumberText and gets no suffix.
void AddLargePart(wxString& out, const char* prefix, const std::string& field) {
    if (field.empty()) return;
    out += U(prefix) + FormatLargeNumberText(field);
}

// Adds the line even when the value is empty.
void AddLine(wxArrayString& lines, const char* label, const wxString& value) { lines.Add(U(label) + value); }

}  // namespace

wxString RankingRowText(RankingListKind kind, const EmFundRankingItem& item) {
    wxString out = Utf8ToWxOrAscii(item.name);
    AddPart(out, " ", item.symbol);
    AddPart(out, " | 价:", item.trade);
    AddPart(out, " | 涨跌幅:", item.change_percent, "%");
    // Each kind picks its own columns. For example, an AShare row with name "X", symbol "1", trade
    // "9.8" and change "1.2" starts "X 1 | 价:9.8 | 涨跌幅:1.2%".
    switch (kind) {
        case RankingListKind::HongKong:
        case RankingListKind::Fund:
            AddLargePart(out, " | 成交额:", item.amount);
            AddPart(out, " | 换手:", item.turnover_ratio, "%");
            AddPart(out, " | 振幅:", item.amplitude, "%");
            break;
        case RankingListKind::Us:
            AddPart(out, " | 成交量:", item.volume);
            AddLargePart(out, " | 成交额:", item.amount);
            break;
        case RankingListKind::Forex:
            AddPart(out, " | 振幅:", item.amplitude, "%");
            break;
        case RankingListKind::AShare:
            AddLargePart(out, " | 量:", item.volume);
            AddLargePart(out, " | 额:", item.amount);
            AddPart(out, " | 换手:", item.turnover_ratio, "%");
            AddPart(out, " | 振幅:", item.amplitude, "%");
            break;
    }
    return out;
}

wxString StockChangeRowText(const EmStockChangeItem& item) {
    wxString out = Utf8ToWxOrAscii(item.time);
    // The " | " separator is added only after existing text, so a row with an empty time does not
    // start with it.
    auto addSeparated = [&out](const std::string& field) {
        if (field.empty()) return;
        if (!out.empty()) out += U(" | ");
        out += Utf8ToWxOrAscii(field);
    };
    addSeparated(item.type_name);
    addSeparated(item.name);
    // The symbol follows the name after a plain space, not a separator.
    AddPart(out, " ", item.symbol);
    AddPart(out, " | 价:", item.price);
    if (!item.change_ratio.empty()) out += U(" | 变:") + FormatPercentText(item.change_ratio);
    // A record with every field empty still shows one readable line.
    if (out.empty()) out = U("异动记录");
    return out;
}

wxArrayString RankingItemDetailLines(const EmFundRankingItem& item) {
    wxArrayString lines;
    // The name and code lines are always present, even when those fields are empty.
    AddLine(lines, "基金: ", Utf8ToWxOrAscii(item.name));
    AddLine(lines, "代码: ", Utf8ToWxOrAscii(item.symbol));
    auto add = [&lines](const char* label, const std::string& field, const char* suffix = "") {
        if (!field.empty()) lines.Add(U(label) + Utf8ToWxOrAscii(field) + U(suffix));
    };
    add("最新价: ", item.trade);
    add("涨跌幅: ", item.change_percent, "%");
    add("振幅: ", item.amplitude, "%");
    add("换手率: ", item.turnover_ratio, "%");
    // Volume and amount are shown in their large-number form, without a unit suffix.
    if (!item.volume.empty()) AddLine(lines, "成交量: ", FormatLargeNumberText(item.volume));
    if (!item.amount.empty()) AddLine(lines, "成交额: ", FormatLargeNumberText(item.amount));
    add("开盘: ", item.open);
    add("最高: ", item.high);
    add("最低: ", item.low);
    add("昨收: ", item.prev_close);
    return lines;
}

wxArrayString StockChangeDetailLines(const EmStockChangeItem& item) {
    wxArrayString lines;
    // As with funds, the stock name and code lines are always listed.
    AddLine(lines, "股票: ", Utf8ToWxOrAscii(item.name));
    AddLine(lines, "代码: ", Utf8ToWxOrAscii(item.symbol));
    auto add = [&lines](const char* label, const std::string& field) {
        if (!field.empty()) lines.Add(U(label) + Utf8ToWxOrAscii(field));
    };
    add("异动时间: ", item.time);
    add("异动类型: ", item.type_name);
    add("方向: ", item.direction);
    add("触发价格: ", item.price);
    if (!item.change_ratio.empty()) AddLine(lines, "变化比例: ", FormatPercentText(item.change_ratio));
    add("触发值: ", item.trigger_value);
    add("成交量: ", item.volume);
    add("成交额: ", item.amount);
    add("原始信息: ", item.raw_info);
    return lines;
}

wxString GlobalIndexRowText(const GlobalIndexItem& item) {
    wxString out = Utf8ToWx(item.name);
    auto add = [&out](const char* prefix, const std::string& field, const char* suffix = "") {
        if (!field.empty()) out += U(prefix) + Utf8ToWx(field) + U(suffix);
    };
    add(" ", item.code);
    add(" 最新:", item.price);
    add(" 涨跌:", item.change);
    add(" 涨幅:", item.change_percent, "%");
    return out;
}

wxString MainIndexRowText(const StockItem& item) {
    wxString out = Utf8ToWx(item.name);
    // The code is appended only when present.
    if (!item.code.empty()) out += U(" ") + Utf8ToWx(item.code);
    return out;
}

wxString GlobalIndexSpeechText(const GlobalIndexItem& item, int quoteMode) {
    wxString out = Utf8ToWx(item.name) + U(",最新价,") + Utf8ToWx(item.price);
    // Only quoteMode 1 adds the change and percent; any other mode speaks just the name and price.
    if (quoteMode == 1) {
        out += U(",涨跌点数,") + Utf8ToWx(item.change) + U(",涨跌幅,") + Utf8ToWx(item.change_percent) + U("%");
    }
    return out;
}

int ParseListCount(const wxString& choiceText) {
    const std::string text = choiceText.utf8_string();
    // An empty string, text with no leading digits, or trailing characters falls back to 50. For
    // example "100" gives 100, while "100条" gives 50.
    if (text.empty()) return 50;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') return 50;
    return static_cast<int>(value);
}
