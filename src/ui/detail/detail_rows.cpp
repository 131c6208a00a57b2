/*
 * Turns a quote's label/value rows into the lines of the detail list, the fixed summary slots and
 * the rows that loading adds. BuildDetailLines makes three passes over the rows, sharing one shown
 * set so that no label yields two lines. The first pass walks OrderedLabels in a fixed order and
 * merges aliases. The second handles leftover labels that begin with 买, 卖 or 成交. The last pass
 * prints whatever remains in input order, and the action rows from BuildDetailActionRows close the
 * list. The other helpers filter placeholder values, build rows from a realtime quote, splice rows
 * in ahead of "更新时间", fill the summary array in SummaryLabels order, and compose the sector text.
 */
#include "ui/detail/detail_rows.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <unordered_set>

#include "core/text_util.h"
#include "ui/research/sector_rows.h"

namespace {

std::string Lower(std::string_view text) { return AsciiLower(std::string(text)); }

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The part of text after the first occurrence of key up to the next ',' or ';'; npos-marked when the
// key does not occur.
bool SegmentAfterKey(std::string_view text, std::string_view key, std::string_view& segment) {
    // Example: for the text "外盘;1200,内盘;800", the key "外盘;" gives "1200" and the key "内盘;" gives
    // "800", since with no ',' or ';' after it the segment runs to the end. A key at the very end
    // gives an empty segment and still returns true.
    if (key.size() > text.size()) return false;
    const size_t at = text.find(key);
    if (at == std::string_view::npos) return false;
    std::string_view rest = text.substr(at + key.size());
    const size_t end = rest.find_first_of(",;");
    segment = end == std::string_view::npos ? rest : rest.substr(0, end);
    return true;
}

// The ordered label list of the quote list: line name and the group marked shown with the line.
struct OrderedLabel {
    // This is the key looked up in the value map; the entry produces a line only when that label
    // has a non-empty value.
    const char* label;
    const char* lineName;  // nullptr: the label itself
    std::vector<const char*> group;  // empty: the label alone
};

const std::vector<OrderedLabel>& OrderedLabels() {
    // The list is built once, on first use, and its order is the order of the ordered pass's
    // lines. Each alias repeats its whole group, so whichever alias with a value comes first makes
    // the line and marks its siblings.
    static const std::vector<OrderedLabel> labels = [] {
        std::vector<OrderedLabel> list = {
            {"股票", "股票", {}},
            {"最新", "最新价", {"最新", "最新价"}},
            {"最新价", "最新价", {"最新", "最新价"}},
            {"涨跌", "涨跌额", {"涨跌", "涨跌额"}},
            {"涨跌额", "涨跌额", {"涨跌", "涨跌额"}},
            {"涨跌幅", "涨幅", {"涨跌幅", "涨幅"}},
            {"开盘价", "今开", {"开盘价", "今日开盘"}},
            {"今日开盘", "今开", {"开盘价", "今日开盘"}},
            {"前收盘价", "昨收", {"前收盘价", "昨日收盘", "昨收价"}},
            {"昨日收盘", "昨收", {"前收盘价", "昨日收盘", "昨收价"}},
            {"昨收价", "昨收", {"前收盘价", "昨日收盘", "昨收价"}},
            {"最高价", "最高", {"最高价", "最高"}},
            {"最高", "最高", {"最高价", "最高"}},
            {"最低价", "最低", {"最低价", "最低"}},
            {"最低", "最低", {"最低价", "最低"}},
            {"成交总量", nullptr, {}},
            {"成交量(手)", nullptr, {}},
            {"成交量", nullptr, {}},
            {"成交总额", "成交额", {"成交总额", "成交额", "成交额(万)"}},
            {"成交额", "成交额", {"成交总额", "成交额", "成交额(万)"}},
            {"成交额(万)", "成交额", {"成交总额", "成交额", "成交额(万)"}},
            {"换手率", "换手率", {}},
            {"振幅", "振幅", {}},
            {"五分钟涨跌幅（%）", nullptr, {}},
            {"涨速（%）", nullptr, {}},
            {"60日涨跌幅（%）", nullptr, {}},
            {"年初至今涨跌幅（%）", nullptr, {}},
            {"外盘;", nullptr, {}},
            {"外盘", nullptr, {}},
        };
        // Order-book levels, limit prices, market values and ratios each print under their own
        // label. Because 买1 through 卖5 are in this list, the prefix pass of BuildDetailLines never
        // reaches them.
        for (const char* l : {"买1", "买2", "买3", "买4", "买5", "卖1", "卖2", "卖3", "卖4", "卖5", "涨停价", "跌停价",
                              "流通市值", "总市值", "市盈率", "市净率"}) {
            list.push_back({l, nullptr, {}});
        }
        // 交易阶段 prints as "交易时段", and FormatDetailValue translates its value.
        list.push_back({"交易阶段", "交易时段", {}});
        for (const char* l : {"更新时间", "所属行业", "所属概念", "5日均线", "10日均线", "20日均线", "60日均线", "MACD",
                              "RSI", "KDJ"}) {
            list.push_back({l, nullptr, {}});
        }
        return list;
    }();
    return labels;
}

bool IsVolumeLabel(std::string_view label) {
    return label == "成交总量" || label == "成交量(手)" || label == "成交量";
}

WatchListRow FieldLine(std::string text) {
    // The visible text and the spoken text are the same string.
    WatchListRow row;
    row.accessible_text = text;
    row.text = std::move(text);
    return row;
}

// The spoken text joins the button text and its first detail line, for example
// "加入自选，当前股票不在自选中，回车加入". line2, either "功能" or "自选", goes into detail_line2 only.
WatchListRow ActionRow(const char* text, const char* line1, const char* line2) {
    WatchListRow row;
    row.text = text;
    row.detail_line1 = line1;
    row.detail_line2 = line2;
    std::string spoken = text;
    // "检查自选状态..." is read without its dots.
    if (spoken.size() > 3 && spoken.compare(spoken.size() - 3, 3, "...") == 0) spoken.resize(spoken.size() - 3);
    row.accessible_text = spoken + "，" + line1;
    return row;
}

}  // namespace

bool IsPlaceholderValue(std::string_view value) {
    // The value is trimmed and then compared case-insensitively, so "  N/A " and "NULL" are
    // placeholders, and so is any blank value.
    const std::string trimmed = TrimWhitespace(std::string(value));
    if (trimmed.empty()) return true;
    const std::string lower = Lower(trimmed);
    return lower == "readdata" || lower == "querydataavailable" || lower == "null" || lower == "n/a";
}

std::string FormatDetailValue(std::string_view label, std::string_view value) {
    // Only 交易阶段 values are translated, and only the six listed phase codes. Any other value, under
    // any label, is returned unchanged.
    if (label == "交易阶段") {
        static const std::pair<const char*, const char*> phases[] = {
            {"continuous_trading_morning", "连续交易（上午）"},
            {"continuous_trading_afternoon", "连续交易（下午）"},
            {"pre_open", "盘前"},
            {"closing_auction", "收市竞价"},
            {"midday_break", "午间休市"},
            {"closed", "已收盘"},
        };
        for (const auto& [code, name] : phases) {
            if (value == code) return name;
        }
    }
    return std::string(value);
}

std::string DigitsAfterKey(std::string_view text, std::string_view key) {
    std::string_view segment;
    // This returns empty when the key is missing, which lets the caller try another spelling of
    // the key.
    if (!SegmentAfterKey(text, key, segment)) return std::string();
    return ExtractDigits(segment);
}

std::string NormalizeDetailMarket(std::string_view market) {
    // The market is lowercased, and "jj", "etf" and "lof" are folded into "fund". For example,
    // "ETF" gives "fund" and "SZ" gives "sz".
    std::string lower = Lower(market);
    if (lower == "jj" || lower == "etf" || lower == "lof") return "fund";
    return lower;
}

bool LooksLikeFundCode(std::string_view code) {
    // Spaces are removed, case is folded and everything from the first '.' is cut, so "
    // SZ159915.x" becomes "sz159915".
    std::string text;
    for (char c : code) {
        if (!IsAsciiSpace(c)) text += c;
    }
    text = Lower(text);
    if (const size_t dot = text.find('.'); dot != std::string::npos) text.resize(dot);
    // An "fd" prefix alone is enough. Otherwise one market prefix is removed, and the digits must
    // be exactly six long and start with '1' or '5'; "sz159915" is tested as "159915".
    if (StartsWith(text, "fd")) return true;
    if (StartsWith(text, "sh") || StartsWith(text, "sz") || StartsWith(text, "bj") || StartsWith(text, "kc")) {
        text.erase(0, 2);
    }
    const std::string digits = ExtractDigits(text);
    return digits.size() == 6 && (digits[0] == '1' || digits[0] == '5');
}

std::vector<QuoteDetailRow> FilterDetailRows(const std::vector<QuoteDetailRow>& rows, std::string& name,
                                             std::string& code) {
    std::vector<QuoteDetailRow> kept;
    // Name and code rows are never kept. The first non-placeholder value fills name or code, but
    // only when the caller passed it in empty, so a preset value wins. Every other row survives
    // unless its value is a placeholder.
    for (const QuoteDetailRow& row : rows) {
        if (row.label == "股票名称" || row.label == "名称") {
            if (name.empty() && !IsPlaceholderValue(row.value)) name = row.value;
        } else if (row.label == "股票代码" || row.label == "代码") {
            if (code.empty() && !IsPlaceholderValue(row.value)) code = row.value;
        } else if (!IsPlaceholderValue(row.value)) {
            kept.push_back(row);
        }
    }
    return kept;
}

void PrependStockRow(std::vector<QuoteDetailRow>& kept, const std::string& name, const std::string& code) {
    // Example: name "A" with code "123456" gives "A，代码123456", and code alone gives "123456". With
    // neither, no row is added; otherwise the row always goes first.
    if (name.empty() && code.empty()) return;
    std::string value = name;
    if (!code.empty()) value += name.empty() ? code : "，代码" + code;
    kept.insert(kept.begin(), QuoteDetailRow{"股票", value});
}

std::vector<WatchListRow> BuildDetailActionRows(const DetailActionFacts& facts) {
    std::vector<WatchListRow> rows;
    // A six-digit non-index stock gets five function rows; otherwise huShenOrIndex gets only the
    // indicator row. The 概念板块 row needs fiveOrSixDigit and a non-index instrument.
    if (facts.sixDigit && !facts.index) {
        rows.push_back(ActionRow("查看公告", "回车打开当前股票公告列表", "功能"));
        rows.push_back(ActionRow("查看新闻", "回车打开当前股票新闻列表", "功能"));
        rows.push_back(ActionRow("查看研报", "回车打开当前股票研报列表", "功能"));
        rows.push_back(ActionRow("查看资金流向", "回车打开当前股票资金流向列表", "功能"));
        rows.push_back(ActionRow("查看均线系统", "回车打开历史分时指标，支持MACD、MA、BOLL、KDJ", "功能"));
    } else if (facts.huShenOrIndex) {
        rows.push_back(ActionRow("查看均线系统", "回车打开历史分时指标，支持MACD、MA、BOLL、KDJ", "功能"));
    }
    if (facts.fiveOrSixDigit && !facts.index) rows.push_back(ActionRow("概念板块", "回车打开板块名称列表", "功能"));
    if (!facts.queryCode.empty()) {
        // Checking, and any other state not listed, shows the checking row. Without a query code
        // there is no watch row at all.
        switch (facts.watchState) {
            case DetailWatchActionState::Watched:
                rows.push_back(ActionRow("删除自选", "当前股票已在自选中，回车删除", "自选"));
                break;
            case DetailWatchActionState::NotWatched:
                rows.push_back(ActionRow("加入自选", "当前股票不在自选中，回车加入", "自选"));
                break;
            default:
                rows.push_back(ActionRow("检查自选状态...", "正在判断该股票是否已加入自选", "自选"));
                break;
        }
    }
    return rows;
}

std::vector<WatchListRow> BuildDetailLines(const std::vector<QuoteDetailRow>& kept, const DetailActionFacts& facts) {
    std::vector<WatchListRow> lines;
    std::unordered_map<std::string, std::string> values;
    // A label repeated in the input keeps its last value in this map, but the prefix pass and the
    // last pass walk the input itself.
    for (const QuoteDetailRow& row : kept) values[row.label] = row.value;
    // shown is shared by all three passes: once a label has produced a line, every later pass
    // skips it.
    std::unordered_set<std::string> shown;
    const std::unordered_set<std::string> hidden = {"交易阶段推断", "抓取时间"};
    auto mapValue = [&](const char* label) -> std::string {
        auto it = values.find(label);
        return it == values.end() ? std::string() : it->second;
    };
    auto firstValue = [&](std::initializer_list<const char*> labels) -> std::string {
        for (const char* label : labels) {
            std::string v = mapValue(label);
            if (!v.empty()) return v;
        }
        return std::string();
    };

    // The known fields in a fixed order; aliases share one line.
    for (const OrderedLabel& entry : OrderedLabels()) {
        auto it = values.find(entry.label);
        // An alias with an empty value is skipped without marking its group, so a later alias that
        // has a value can still make the line.
        if (it == values.end() || it->second.empty() || shown.count(entry.label)) continue;
        const std::string& v = it->second;
        const std::string_view label = entry.label;
        if (IsVolumeLabel(label)) {
            // Volume and amount share one line. For example, 成交总量 "100" with 成交额 "2000" gives
            // "成交量：100，成交额：2000". The amount labels are marked as shown only when an amount was
            // used.
            const std::string amount = firstValue({"成交总额", "成交额", "成交额(万)"});
            std::string line = "成交量：" + v;
            if (!amount.empty()) line += "，成交额：" + amount;
            lines.push_back(FieldLine(line));
            shown.insert({"成交总量", "成交量(手)", "成交量"});
            if (!amount.empty()) shown.insert({"成交总额", "成交额", "成交额(万)"});
        } else if (label == "外盘;" || label == "外盘") {
            // The outer volume is taken after "外盘;" or "外盘:", or else from the digits before
            // ",内盘". For example, "外盘:1200,内盘:800" gives "外盘 1200手，内盘 800手". When neither part is
            // found, the raw value is shown.
            std::string outer = DigitsAfterKey(v, "外盘;");
            if (outer.empty()) outer = DigitsAfterKey(v, "外盘:");
            if (outer.empty()) {
                const size_t cut = v.find(",内盘");
                outer = ExtractDigits(cut == std::string::npos ? std::string_view(v) : std::string_view(v).substr(0, cut));
            }
            std::string inner = DigitsAfterKey(v, "内盘;");
            if (inner.empty()) inner = DigitsAfterKey(v, "内盘:");
            std::string text;
            if (!outer.empty()) text += "外盘 " + outer + "手";
            if (!inner.empty()) {
                if (!text.empty()) text += "，";
                text += "内盘 " + inner + "手";
            }
            lines.push_back(FieldLine(text.empty() ? v : text));
            shown.insert({"外盘;", "外盘"});
        } else {
            // Example: the entry "最新" makes the line "最新价：…" and marks both 最新 and 最新价, so the 最新价
            // entry that follows is skipped. An entry with an empty group marks only its own
            // label.
            const std::string name = entry.lineName ? entry.lineName : entry.label;
            lines.push_back(FieldLine(name + "：" + FormatDetailValue(label, v)));
            if (entry.group.empty()) {
                shown.insert(entry.label);
            } else {
                for (const char* g : entry.group) shown.insert(g);
            }
        }
    }

    // Order-book and trade lines found by their label's first characters. A label the ordered pass
    // already gave a line is not repeated.
    for (const QuoteDetailRow& row : kept) {
        // Hidden labels never get a line, either from this pass or from the last one.
        if (hidden.count(row.label) || shown.count(row.label)) continue;
        std::string line;
        if (StartsWith(row.label, "买") || StartsWith(row.label, "卖")) {
            // A 买/卖 value is split at the first '/', or else at the first ','. For example, label
            // 买6 with "10.5/300" gives "买6 10.5，300"; with no separator, only the price follows
            // the label.
            size_t sep = row.value.find('/');
            if (sep == std::string::npos) sep = row.value.find(',');
            const std::string price = TrimWhitespace(sep == std::string::npos ? row.value : row.value.substr(0, sep));
            line = row.label + " " + price;
            if (sep != std::string::npos && sep + 1 < row.value.size()) {
                line += "，" + TrimWhitespace(row.value.substr(sep + 1));
            }
        } else if (StartsWith(row.label, "成交")) {
            // Any remaining 成交 label reads as a recent trade; for example, 成交价 "9.8" gives
            // "最近成交价：9.8".
            line = "最近" + row.label + "：" + TrimWhitespace(FormatDetailValue(row.label, row.value));
        } else {
            continue;
        }
        lines.push_back(FieldLine(line));
        shown.insert(row.label);
    }

    // Every remaining field, in input order.
    for (const QuoteDetailRow& row : kept) {
        if (shown.count(row.label) || hidden.count(row.label)) continue;
        lines.push_back(FieldLine(row.label + "：" + FormatDetailValue(row.label, row.value)));
    }

    // The action rows come after every field line.
    for (WatchListRow& action : BuildDetailActionRows(facts)) lines.push_back(std::move(action));
    return lines;
}

const std::array<const char*, kSummaryFieldCount>& SummaryLabels() {
    // There are 29 labels, one for each slot that BuildSummaryValues fills, in the same order.
    // kSummaryFieldCount and both lists must change together.
    static const std::array<const char*, kSummaryFieldCount> labels = {
        "股票", "最新", "涨跌幅", "今日开盘", "昨日收盘", "最高", "最低", "成交量", "成交额", "换手率",
        "振幅", "外盘", "内盘", "买1", "买2", "买3", "买4", "买5", "卖1", "卖2",
        "卖3", "卖4", "卖5", "涨停价", "跌停价", "流通市值", "总市值", "市盈率", "市净率"};
    return labels;
}

std::string FirstRowValue(const std::vector<QuoteDetailRow>& rows, std::string_view label) {
    // This matches the first row with the label, even when its value is empty.
    for (const QuoteDetailRow& row : rows) {
        if (row.label == label) return row.value;
    }
    return std::string();
}

std::string FirstNonEmptyRowValue(const std::vector<QuoteDetailRow>& rows,
                                  std::initializer_list<std::string_view> labels) {
    // Labels are tried in the given priority rather than in row order, so a non-empty value under
    // a later label beats an empty one under an earlier label.
    for (std::string_view label : labels) {
        for (const QuoteDetailRow& row : rows) {
            if (row.label == label && !row.value.empty()) return row.value;
        }
    }
    return std::string();
}

std::string VolumeAfterKey(std::string_view text, std::string_view key, bool fallback) {
    std::string_view segment;
    // With fallback set and the key absent, the digits of the text before ",内盘" are used; for
    // example, "1200,内盘:800" gives the digits of "1200".
    if (SegmentAfterKey(text, key, segment)) return ExtractDigits(segment);
    if (!fallback) return std::string();
    const size_t cut = text.find(",内盘");
    return ExtractDigits(cut == std::string_view::npos ? text : text.substr(0, cut));
}

std::string FormatOrderLevel(const std::vector<QuoteDetailRow>& rows, std::string_view side, int level) {
    // The label is the side plus the level, so "买" and 1 give "买1"; only the first such row
    // counts.
    const std::string label = std::string(side) + std::to_string(level);
    bool found = false;
    std::string value;
    for (const QuoteDetailRow& row : rows) {
        if (row.label == label) {
            value = row.value;
            found = true;
            break;
        }
    }
    if (!found) return std::string();
    std::string price, volume;
    // The value is split at the first ',' only, so "10.50, 300" gives price "10.50" and volume
    // "300", written as "买1 10.50，300手". A row whose value trims to nothing gives an empty result.
    if (const size_t comma = value.find(','); comma != std::string::npos) {
        price = TrimWhitespace(value.substr(0, comma));
        volume = TrimWhitespace(value.substr(comma + 1));
    } else {
        price = TrimWhitespace(value);
    }
    if (price.empty() && volume.empty()) return std::string();
    if (!volume.empty()) {
        const std::string digits = ExtractDigits(volume);
        if (!digits.empty()) volume = digits + "手";
    }
    std::string out = label + " " + price;
    if (!volume.empty()) out += "，" + volume;
    return out;
}

std::array<std::string, kSummaryFieldCount> BuildSummaryValues(const std::vector<QuoteDetailRow>& rows) {
    std::array<std::string, kSummaryFieldCount> out;
    auto firstOfRows = [&](std::initializer_list<std::string_view> labels) {
        // "first row X, else first row Y ...": a label decides as soon as it has a row at all.
        for (std::string_view label : labels) {
            for (const QuoteDetailRow& row : rows) {
                if (row.label == label) return row.value;
            }
        }
        return std::string();
    };
    std::string outer, inner;
    // The combined 外盘 value feeds both the outer and the inner slot. The outer lookup passes
    // fallback true, so a missing "外盘;" already falls back to the digits before ",内盘", and the
    // "外盘:" lookup runs only when that result is also empty. The inner lookups have no fallback.
    const std::string combined = FirstNonEmptyRowValue(rows, {"外盘;", "外盘"});
    if (!combined.empty()) {
        outer = VolumeAfterKey(combined, "外盘;", true);
        if (outer.empty()) outer = VolumeAfterKey(combined, "外盘:", true);
        inner = VolumeAfterKey(combined, "内盘;", false);
        if (inner.empty()) inner = VolumeAfterKey(combined, "内盘:", false);
    }
    // The lot suffix is added only to a non-empty count.
    auto lots = [](const std::string& t) { return t.empty() ? t : t + "手"; };
    // i walks the slots in SummaryLabels order, with 29 writes in all.
    size_t i = 0;
    out[i++] = FirstRowValue(rows, "股票");
    out[i++] = FirstNonEmptyRowValue(rows, {"最新", "最新价"});
    out[i++] = FirstNonEmptyRowValue(rows, {"涨跌幅", "涨幅"});
    out[i++] = FirstNonEmptyRowValue(rows, {"今日开盘", "开盘价"});
    out[i++] = FirstNonEmptyRowValue(rows, {"昨日收盘", "前收盘价", "昨收价"});
    out[i++] = FirstNonEmptyRowValue(rows, {"最高", "最高价"});
    out[i++] = FirstNonEmptyRowValue(rows, {"最低", "最低价"});
    // Volume and amount take the first label that has any row, even an empty one, whereas the
    // price fields above skip empty values.
    out[i++] = firstOfRows({"成交量(手)", "成交量", "成交总量"});
    out[i++] = firstOfRows({"成交额", "成交总额", "成交额(万)"});
    out[i++] = FirstRowValue(rows, "换手率");
    out[i++] = FirstRowValue(rows, "振幅");
    out[i++] = lots(outer);
    out[i++] = lots(inner);
    for (int level = 1; level <= 5; ++level) out[i++] = FormatOrderLevel(rows, "买", level);
    for (int level = 1; level <= 5; ++level) out[i++] = FormatOrderLevel(rows, "卖", level);
    for (const char* label : {"涨停价", "跌停价", "流通市值", "总市值", "市盈率", "市净率"}) {
        out[i++] = FirstRowValue(rows, label);
    }
    return out;
}

int SummaryDirection(const std::vector<QuoteDetailRow>& rows) {
    // Example: "-1.25%" loses its '%' and parses as -1.25, giving -1. A missing or unparsable
    // value gives 0.
    std::string percent = FirstNonEmptyRowValue(rows, {"涨跌幅", "涨幅"});
    if (percent.empty()) return 0;
    percent.erase(std::remove(percent.begin(), percent.end(), '%'), percent.end());
    double value = 0;
    if (!ParseLeadingDouble(percent, value)) return 0;
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

std::vector<QuoteDetailRow> BuildQuoteRecordRows(const QuoteData& quote, const StockItem& item, bool usStock,
                                                 bool fallback) {
    std::vector<QuoteDetailRow> rows;
    // The fallback quote and non-US quotes use 3 decimals and US quotes use 2. The percentage uses
    // 3 for the fallback and 2 otherwise; volume uses 0 and amount uses 2.
    const int d = fallback ? 3 : (usStock ? 2 : 3);
    // Name and code rows come only with the first quote, not with the fallback.
    if (!fallback) {
        if (!item.name.empty()) rows.push_back({"名称", item.name});
        if (!item.code.empty()) rows.push_back({"代码", item.code});
    }
    rows.push_back({"最新价", FormatDecimal(quote.p, d)});
    rows.push_back({"涨跌额", FormatDecimal(quote.ud, d)});
    rows.push_back({"涨跌幅", FormatDecimal(quote.pc, fallback ? 3 : 2) + "%"});
    rows.push_back({"开盘价", FormatDecimal(quote.o, d)});
    rows.push_back({"最高价", FormatDecimal(quote.h, d)});
    rows.push_back({"最低价", FormatDecimal(quote.l, d)});
    rows.push_back({"前收盘价", FormatDecimal(quote.yc, d)});
    rows.push_back({"成交总量", FormatDecimal(quote.v, 0)});
    rows.push_back({"成交总额", FormatDecimal(quote.cje, 2)});
    // 更新时间 is added last when it is known, so InsertRowsBeforeUpdateTime puts later rows ahead of
    // it.
    if (!quote.t.empty()) rows.push_back({"更新时间", quote.t});
    return rows;
}

void RemoveRowsByLabel(std::vector<QuoteDetailRow>& rows, std::string_view label) {
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const QuoteDetailRow& r) { return r.label == label; }),
               rows.end());
}

void InsertRowsBeforeUpdateTime(std::vector<QuoteDetailRow>& rows, const std::vector<QuoteDetailRow>& inserted) {
    // Rows with the incoming labels are removed first, so inserting the same labels again replaces
    // them. The position of "更新时间" is found only after the removal, because erase invalidates
    // earlier iterators; without that row the new rows go at the end.
    for (const QuoteDetailRow& row : inserted) RemoveRowsByLabel(rows, row.label);
    auto at = std::find_if(rows.begin(), rows.end(), [](const QuoteDetailRow& r) { return r.label == "更新时间"; });
    std::vector<QuoteDetailRow> filled = inserted;
    for (QuoteDetailRow& row : filled) {
        if (row.value.empty()) row.value = "-";
    }
    rows.insert(at, filled.begin(), filled.end());
}

void AddFieldRow(std::vector<QuoteDetailRow>& rows, const std::string& label, const std::string& value) {
    // The row is appended without checking whether one with this label already exists.
    rows.push_back({label, value.empty() ? std::string("数据暂未返回") : value});
}

void SortUniqueNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

std::string BuildSectorText(const std::vector<HszgNode>& nodes) {
    // Names are sorted into four groups by prefix. Each group is sorted and deduplicated, then
    // printed in the order classification, region, constituent, other, joined by "；". Empty groups
    // are left out, and if all are empty the result is empty.
    std::vector<std::string> classification, region, constituent, other;
    for (const HszgNode& node : nodes) {
        const std::string& name = node.name;
        if (name.empty()) continue;
        if (StartsWith(name, "A股-分类-")) {
            classification.push_back(name.substr(std::string_view("A股-分类-").size()));
        } else if (StartsWith(name, "A股-地域板块-")) {
            region.push_back(name.substr(std::string_view("A股-地域板块-").size()));
        } else if (StartsWith(name, "A股-指数成分-")) {
            std::string rest = name.substr(std::string_view("A股-指数成分-").size());
            // Only the part after the last '-' remains, so "A股-指数成分-X-Y" gives "Y". With nothing
            // after the last '-', the remainder is kept whole.
            const size_t dash = rest.rfind('-');
            if (dash != std::string::npos && dash + 1 < rest.size()) rest = rest.substr(dash + 1);
            constituent.push_back(rest);
        } else {
            // Other names lose only a leading "A股-".
            other.push_back(StartsWith(name, "A股-") ? name.substr(std::string_view("A股-").size()) : name);
        }
    }
    std::string text;
    // Each heading's number is passed as the second argument of JoinNamesWithEtc.
    const std::pair<std::vector<std::string>*, std::pair<const char*, size_t>> parts[] = {
        {&classification, {"分类:", 2}},
        {&region, {"地域:", 1}},
        {&constituent, {"指数成分:", 3}},
        {&other, {"其他:", 2}},
    };
    for (const auto& [list, heading] : parts) {
        SortUniqueNames(*list);
        if (list->empty()) continue;
        if (!text.empty()) text += "；";
        text += heading.first + JoinNamesWithEtc(*list, heading.second);
    }
    return text;
}
