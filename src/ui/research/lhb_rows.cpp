/*
 * Builds the texts of the dragon-tiger dialogs: one line per ranking or listing row, the detail
 * headers, the values behind the 周期 and 条数 choices, and the labelled lines of one listed row. A
 * field is shown only when its text is non-empty, and amount fields go through
 * FormatLargeNumberText. LhbCodeOf and LhbNameOf choose between the two code and name fields of an
 * LhbItem. The listing builders use them, and so does the dialog when it opens a stock.
 */
#include "ui/research/lhb_rows.h"

#include <string_view>

#include "app/text_helpers.h"
#include "core/text_util.h"
#include "speech/utf8_text.h"
#include "ui/navigation/list_dialog_rows.h"
#include "ui/navigation/quote_phrasing.h"

namespace {

// Appends label and value when the value is filled.
void AddPart(wxString& text, const char* label, const std::string& value) {
    if (!value.empty()) text += U(label) + Utf8ToWxOrAscii(value);
}
// Same rule as AddPart, with the value formatted as a large amount.
void AddAmountPart(wxString& text, const char* label, const std::string& value) {
    if (!value.empty()) text += U(label) + FormatLargeNumberText(value);
}

// With a name, the text is the named label, the name, then the code; without one, only the
// code-only label and the code. Example for a stock: name N and code C give 股票: N  代码: C.
wxString HeaderText(const char* codeOnly, const char* named, const std::string& code, const std::string& name) {
    if (name.empty()) return U(codeOnly) + Utf8ToWxOrAscii(code);
    return U(named) + Utf8ToWxOrAscii(name) + U("  代码: ") + Utf8ToWxOrAscii(code);
}

// Only ASCII separators and whitespace count; a full-width comma stays in the title.
bool IsTitleTail(char c) {
    return c == ',' || c == ';' || c == ':' || c == '|' || c == ' ' || c == '\t' || c == '\n' || c == '\v' ||
           c == '\f' || c == '\r';
}

}  // namespace

std::string LhbCycleOfChoice(const std::string& choiceText) {
    const size_t bar = choiceText.rfind('|');
    // The text after the last bar is the cycle. A text without a bar, including the empty text,
    // gives "04". Example: "A|B|07" gives "07".
    if (bar == std::string::npos) return "04";
    return choiceText.substr(bar + 1);
}

int LhbCountOfChoice(const std::string& choiceText) { return ParseListCount(wxString::FromUTF8(choiceText)); }

// A reference into `item` is returned, so the item must outlive its use.
const std::string& LhbCodeOf(const LhbItem& item) { return item.code.empty() ? item.security_code : item.code; }
const std::string& LhbNameOf(const LhbItem& item) { return item.name.empty() ? item.security_name : item.name; }

wxString LhbBranchRankRowText(const LhbBranchRankItem& item) {
    wxString text = Utf8ToWxOrAscii(item.operate_dept_name);
    AddPart(text, " | 上榜:", item.total_times);
    AddAmountPart(text, " | 买入:", item.buy_amount);
    AddAmountPart(text, " | 卖出:", item.sell_amount);
    AddAmountPart(text, " | 净额:", item.net_amount);
    AddPart(text, " | 代码:", item.operate_dept_code);
    return text;
}

wxString LhbLatestRowText(const LhbItem& item) {
    wxString text = Utf8ToWxOrAscii(LhbNameOf(item));
    AddPart(text, "  ", LhbCodeOf(item));
    AddPart(text, " | 日期:", item.trade_date);
    AddPart(text, " | 原因:", item.explanation);
    AddAmountPart(text, " | 净额:", item.billboard_net_amt);
    return text;
}

wxString LhbStockStatsRowText(const LhbItem& item) {
    wxString text = Utf8ToWxOrAscii(LhbNameOf(item));
    AddPart(text, "  ", LhbCodeOf(item));
    AddPart(text, " | 统计:", item.explanation);
    AddAmountPart(text, " | 净额:", item.billboard_net_amt);
    return text;
}

wxString LhbBranchHeaderText(const std::string& code, const std::string& name) {
    return HeaderText("营业部代码: ", "营业部: ", code, name);
}

wxString LhbStockHeaderText(const std::string& code, const std::string& name) {
    return HeaderText("股票代码: ", "股票: ", code, name);
}

std::pair<std::string, std::string> ExtractSuccessRate(const std::string& text) {
    static constexpr std::string_view kKeyword = "成功率";
    const std::string trimmed = TrimSpaces(text);
    // A blank text gives an empty title and rate; a text without 成功率 is all title.
    if (trimmed.empty()) return {};
    const size_t at = trimmed.find(kKeyword);
    if (at == std::string::npos) return {trimmed, ""};
    // Title: the text before 成功率, without trailing separators; rate: 成功率 and everything after it.
    // Example: "榜A, 成功率45%" gives "榜A" and "成功率45%".
    std::string title = TrimSpaces(std::string_view(trimmed).substr(0, at));
    while (!title.empty() && IsTitleTail(title.back())) title.pop_back();
    return {title, TrimSpaces(std::string_view(trimmed).substr(at))};
}

wxString FormatDecimalText(const std::string& text) {
    double value = 0;
    // A text that does not parse as a number is shown unchanged.
    if (!TryParseNumber(text, &value)) return Utf8ToWxOrAscii(text);
    return wxString::FromUTF8(FormatDecimal(value, 2));
}

wxArrayString LhbDetailLines(const LhbItem& item) {
    const std::string& name = LhbNameOf(item);
    const std::string& code = LhbCodeOf(item);
    // `date` takes precedence over `trade_date`.
    const std::string& date = item.date.empty() ? item.trade_date : item.date;
    // The explain text is split for 榜单标题 and 成功率, and it is also shown whole as 说明.
    const auto [title, rate] = ExtractSuccessRate(item.explain);

    wxArrayString lines;
    auto add = [&lines](const char* label, const wxString& value) { lines.Add(U(label) + value); };
    auto addText = [&add](const char* label, const std::string& value) {
        if (!value.empty()) add(label, Utf8ToWxOrAscii(value));
    };
    auto addAmount = [&add](const char* label, const std::string& value) {
        if (!value.empty()) add(label, FormatLargeNumberText(value));
    };
    if (!name.empty() || !code.empty()) {
        wxString stock = Utf8ToWxOrAscii(name);
        if (!code.empty()) stock += U(",") + Utf8ToWxOrAscii(code);
        add("股票,", stock);
    }
    addText("榜单标题,", title);
    addText("成功率,", rate);
    addText("上榜原因,", item.explanation);
    addText("涨跌幅,", item.change_rate);
    if (!item.close_price.empty()) add("收盘价,", FormatDecimalText(item.close_price));
    addAmount("买入额,", item.billboard_buy_amt);
    addAmount("卖出额,", item.billboard_sell_amt);
    addAmount("净买额,", item.billboard_net_amt);
    addAmount("成交额,", item.billboard_deal_amt);
    addText("换手率,", item.turnover_rate);
    addText("说明,", item.explain);
    addText("上榜日期,", date);
    return lines;
}
