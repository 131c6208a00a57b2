/*
 * Turns the text lines of Stock Connect results into what the screens show: ConnectListView values
 * for the main list, and TableRow cells handed to a TableDoneCallback for the structured tables,
 * along with the stock-name lookup and the request dates. Each result line is split into words.
 * The first word is read by position, and so is the second where a table has a code. Other fields
 * are found by their labels through ValueAfterPrefix. Throughout, an error text is checked before
 * any lines, so a view becomes a failure or no-data notice and a row maker passes the error on
 * with no rows. No state is kept between calls.
 */
#include "ui/research/stock_connect_rows.h"

#include <cstddef>
#include <utility>

#include "app/api_errors.h"
#include "app/date_helpers.h"
#include "app/text_helpers.h"
#include "ui/navigation/code_rules.h"

namespace {

// Replaces a whole table when no record was produced, and ends the eligible-stock list when
// neither exchange gave a record.
const char* const kNoRows = "暂无数据";

// The value of a labelled word, "-" when the line has none.
std::string ValueOrDash(const std::vector<std::string>& words, const char* label) {
    // Whatever ValueAfterPrefix returns empty becomes "-", so a main-list field is never blank.
    std::string value = ValueAfterPrefix(words, label);
    return value.empty() ? std::string("-") : value;
}

// The second word of a line, or `fallback` when the line has only its first.
std::string SecondWordOr(const std::vector<std::string>& words, const std::string& fallback) {
    return words.size() > 1 ? words[1] : fallback;
}

// Any error text containing either phrase, anywhere in it, counts as "no data" rather than a
// failure. The daily-deals and holding-change views then show a notice in place of the failure
// line.
bool MeansNoData(const std::string& error) {
    return error.find("无数据") != std::string::npos || error.find("没有数据") != std::string::npos;
}

std::string PeriodLine(const std::string& beginDate, const std::string& endDate) {
    return "区间: " + beginDate + "~" + endDate;
}

// One table of the main list: its fixed lines, then a record line per result line with words; only
// the fixed lines left means no record, shown as the single line "暂无数据".
template <class RecordLine>
ConnectListView TableView(std::vector<std::string> fixedLines, const std::vector<std::string>& lines,
                          RecordLine recordLine) {
    ConnectListView view;
    view.lines = std::move(fixedLines);
    // The fixed lines are the first fixedCount entries, so only growth past this count means a
    // record was added.
    const size_t fixedCount = view.lines.size();
    for (const std::string& line : lines) {
        const std::vector<std::string> words = SplitIntoWords(line);
        // Lines that split into no words make no record, so recordLine can read w[0] without a
        // size check.
        if (words.empty()) continue;
        view.lines.push_back(recordLine(words));
    }
    // The fixed lines are dropped, not kept above the notice. For example, two fixed lines and
    // three lines with no words leave size 2, equal to fixedCount, so the view becomes the single
    // line "暂无数据" with an empty status.
    if (view.lines.size() == fixedCount) view.lines = {kNoRows};
    return view;
}

// The rows of a structured table: one per result line with words, cells as `cells` makes them.
template <class Cells>
void DeliverRows(const TableDoneCallback& done, const std::vector<std::string>& lines, const std::string& error,
                 Cells cells) {
    // With no callback there is nothing to receive rows, so the lines are not even read.
    if (!done) return;
    if (!error.empty()) {
        // An error overrides any lines that came with it: the callback gets an empty row list and
        // the error text unchanged.
        done({}, error);
        return;
    }
    std::vector<TableRow> rows;
    for (const std::string& line : lines) {
        const std::vector<std::string> words = SplitIntoWords(line);
        if (words.empty()) continue;
        rows.push_back(cells(words));
    }
    // An empty error text marks success; rows can still be empty when every line had no words.
    done(rows, std::string());
}

// The row makers leave a missing second word as an empty cell, where the views write "-" or a
// fallback.
std::string SecondWordOrEmpty(const std::vector<std::string>& words) { return SecondWordOr(words, std::string()); }

}  // namespace

std::string LookupStockNameForCode(const std::string& code, const StockNameFinder& findInCache) {
    // An empty code or an empty finder gives "-" without any lookup.
    if (code.empty() || !findInCache) return "-";
    std::string market;
    const std::string bare = SplitStockCode(code, &market);
    std::string name = findInCache(bare);
    // The market form is tried only when SplitStockCode set a market. Each step runs only while
    // nothing has been found, so there are at most three lookups and the first non-empty name
    // wins.
    if (name.empty() && !market.empty()) name = findInCache(bare + "." + market);
    if (name.empty()) name = findInCache(code);
    return name.empty() ? std::string("-") : name;
}

std::string ConnectFailureLine(const std::string& error) { return "获取失败: " + FormatApiErrorMessage(error); }

ConnectListView MakeConnectFailureView(const std::string& error) {
    const std::string failure = ConnectFailureLine(error);
    // The failure line is both the only list row and the status text, so the status line changes
    // too.
    return {{failure}, failure};
}

ConnectListView MakeNorthSouthFlowView(const std::vector<std::string>& lines, const std::string& error) {
    // The error is checked first, then an empty result. The empty-result view, unlike a failed
    // one, leaves the status line as it is.
    if (!error.empty()) return MakeConnectFailureView(error);
    if (lines.empty()) return {{kNoRows}, ""};
    return TableView({"字段说明: 日期=交易日，北向资金=北向净流入，南向资金=南向净流入，沪股通/深股通=分通道净流入",
                      "表头: 日期 | 北向资金 | 南向资金 | 沪股通 | 深股通"},
                     lines, [](const std::vector<std::string>& w) {
                         // w is never empty here because TableView skips lines with no words, so
                         // the date w[0] is always present.
                         return "日期:" + w[0] + "，北向资金:" + ValueOrDash(w, "北向:") + "，南向资金:" +
                                ValueOrDash(w, "南向:") + "，沪股通:" + ValueOrDash(w, "沪股通:") + "，深股通:" +
                                ValueOrDash(w, "深股通:");
                     });
}

ConnectListView MakeConnectTopTradesView(const std::vector<std::string>& lines, const std::string& error,
                                         const StockNameFinder& findInCache) {
    if (!error.empty()) return MakeConnectFailureView(error);
    if (lines.empty()) return {{kNoRows}, ""};
    return TableView(
        {"字段说明: 日期=交易日，代码=证券代码，名称=证券名称，市场=交易所，排名=当日排名，成交额=成交金额，净成交=净买入额",
         "表头: 日期 | 代码 | 名称 | 市场 | 排名 | 成交额 | 净成交"},
        lines, [&](const std::vector<std::string>& w) {
            // A line holding only its date gives the code "-".
            const std::string code = SecondWordOr(w, "-");
            // A code "-" finds no stock and gives the name "-".
            const std::string name = code == "-" ? std::string("-") : LookupStockNameForCode(code, findInCache);
            return "日期:" + w[0] + "，代码:" + code + "，名称:" + name + "，市场:" + ValueOrDash(w, "市场:") +
                   "，排名:" + ValueOrDash(w, "排名:") + "，成交额:" + ValueOrDash(w, "成交:") + "，净成交:" +
                   ValueOrDash(w, "净成交:");
        });
}

ConnectListView MakeConnectDailyDealsView(const std::string& beginDate, const std::string& endDate,
                                          const std::vector<std::string>& lines, const std::string& error) {
    if (!error.empty()) {
        // Only an error that reads as no data gets the delay notice; any other error is shown as a
        // failure.
        if (!MeansNoData(error)) return MakeConnectFailureView(error);
        return {{PeriodLine(beginDate, endDate),
                 "提示: 该接口按文档为交易日后延迟更新（通常T+3），当前区间暂无可用数据。"},
                "当前区间暂无数据"};
    }
    if (lines.empty()) return {{kNoRows}, ""};
    return TableView({"字段说明: 日期=交易日，买入额=买入金额，卖出额=卖出金额，买入笔数=买入成交笔数，卖出笔数=卖出成交笔数",
                      "表头: 日期 | 买入额 | 卖出额 | 买入笔数 | 卖出笔数"},
                     lines, [](const std::vector<std::string>& w) {
                         return "日期:" + w[0] + "，买入额:" + ValueOrDash(w, "买入额:") + "，卖出额:" +
                                ValueOrDash(w, "卖出额:") + "，买入笔数:" + ValueOrDash(w, "买入笔数:") +
                                "，卖出笔数:" + ValueOrDash(w, "卖出笔数:");
                     });
}

ConnectListView MakeConnectHoldingChangeView(const std::string& code, const std::string& beginDate,
                                             const std::string& endDate, const std::vector<std::string>& lines,
                                             const std::string& error, const StockNameFinder& findInCache) {
    // The code and period lines head every outcome of this view, including failure and no data.
    const std::string codeLine = "代码: " + code;
    const std::string period = PeriodLine(beginDate, endDate);
    if (!error.empty()) {
        if (MeansNoData(error)) {
            return {{codeLine, period, "提示: 该代码在当前区间没有沪深通持股变化数据。",
                     "说明: 可切换到“沪深通标的”先确认代码是否在标的池。"},
                    "当前代码暂无持股变化数据"};
        }
        const std::string failure = ConnectFailureLine(error);
        return {{codeLine, period, failure}, failure};
    }
    // With no result lines, the code and period stay above a notice instead of the bare "暂无数据" the
    // other views use.
    if (lines.empty()) return {{codeLine, period, "暂无数据（该区间可能无持股变动）"}, ""};
    // The header looks up the requested code's name once; each record line then looks up its own
    // code.
    return TableView({codeLine + "，名称: " + LookupStockNameForCode(code, findInCache), period,
                      "字段说明: 日期=交易日，市场=交易所，持股数量=当日持股，占比=持股占比",
                      "表头: 日期 | 代码 | 名称 | 市场 | 持股数量 | 占比"},
                     lines, [&](const std::vector<std::string>& w) {
                         // A record with only its date is taken to be for the requested code.
                         const std::string recordCode = SecondWordOr(w, code);
                         return "日期:" + w[0] + "，代码:" + recordCode + "，名称:" +
                                LookupStockNameForCode(recordCode, findInCache) + "，市场:" +
                                ValueOrDash(w, "市场:") + "，持股数量:" + ValueOrDash(w, "持股数量:") + "，占比:" +
                                ValueOrDash(w, "占比:");
                     });
}

ConnectListView MakeHsgtEligibleView(const std::vector<std::string>& shanghaiLines,
                                     const std::vector<std::string>& shenzhenLines, const std::string& error,
                                     const StockNameFinder& findInCache) {
    // This error is the Shenzhen request's. When it is set, the Shanghai lines are dropped and
    // only the failure is shown.
    if (!error.empty()) return MakeConnectFailureView(error);
    ConnectListView view;
    size_t records = 0;
    auto append = [&](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            const std::vector<std::string> words = SplitIntoWords(line);
            if (words.empty()) continue;
            view.lines.push_back("代码:" + words[0] + "，名称:" + LookupStockNameForCode(words[0], findInCache) +
                                 "，纳入日期:" + ValueOrDash(words, "纳入日期:"));
            // records counts both exchanges together, so the no-data line appears once, at the
            // end, only when neither exchange produced a record.
            ++records;
        }
    };
    view.lines.push_back("字段说明: 代码=证券代码，名称=证券名称，纳入日期=纳入沪深通日期");
    view.lines.push_back("市场: 沪股通");
    view.lines.push_back("表头: 代码 | 名称 | 纳入日期");
    append(shanghaiLines);
    // A blank line separates the two exchange sections. Both sections keep their explanation and
    // header lines even when they are empty.
    view.lines.push_back("");
    view.lines.push_back("市场: 深股通");
    view.lines.push_back("表头: 代码 | 名称 | 纳入日期");
    append(shenzhenLines);
    // Unlike TableView, the fixed lines stay, and the no-data line follows the Shenzhen header.
    if (records == 0) view.lines.push_back(kNoRows);
    return view;
}

// KeepDigits leaves only the digits of the date helpers' text, giving the eight-digit form the
// requests take.
std::string LatestTradingDateYmd(std::time_t now) { return KeepDigits(GetLatestTradingDate(now)); }

// Counts back calendar days from the China-time date of now, weekends and holidays included.
// DaysAgoYmd(now, 7) is the date one week earlier.
std::string DaysAgoYmd(std::time_t now, int days) { return KeepDigits(FormatDateYmd(AddDays(ChinaTime(now), -days))); }

void MakeShowapiCategoryRows(const TableDoneCallback& done, const std::vector<std::string>& lines,
                             const std::string& error) {
    // Follows the same callback rules as DeliverRows, but each line is parsed by its indentation
    // and brackets rather than split into words.
    if (!done) return;
    if (!error.empty()) {
        done({}, error);
        return;
    }
    std::vector<TableRow> rows;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        size_t blanks = 0;
        while (blanks < line.size() && line[blanks] == ' ') ++blanks;
        // Two leading spaces make one level, starting at 1. No indent is level 1 and four spaces
        // is level 3. An odd count rounds down, so three spaces is level 2. Only spaces are
        // counted.
        const std::string level = std::to_string(blanks / 2 + 1);
        const std::string text = TrimSpaces(std::string_view(line).substr(blanks));
        // Uses the first '[' and the first ']'. For example, "  Banks [B1]" gives level 2, "Banks"
        // and "B1". When either bracket is missing, or ']' comes first, the whole text is the
        // second cell and the third cell is empty.
        const size_t open = text.find('[');
        const size_t close = text.find(']');
        if (open != std::string::npos && close != std::string::npos && open < close) {
            rows.push_back({level, TrimSpaces(std::string_view(text).substr(0, open)),
                            text.substr(open + 1, close - open - 1)});
        } else {
            rows.push_back({level, text, std::string()});
        }
    }
    done(rows, std::string());
}

void MakeConnectConstituentRows(const TableDoneCallback& done, const std::string& market,
                                const std::vector<std::string>& lines, const std::string& error) {
    DeliverRows(done, lines, error, [&](const std::vector<std::string>& w) {
        // Every row carries the market passed by the caller; the code is the first word.
        return TableRow{market, w[0], ValueAfterPrefix(w, "纳入日期:")};
    });
}

void MakeConnectTopTradeRows(const TableDoneCallback& done, const std::vector<std::string>& lines,
                             const std::string& error) {
    DeliverRows(done, lines, error, [](const std::vector<std::string>& w) {
        // Cell order is date, code, market, rank, net, then turnover, so net comes before turnover
        // here, unlike the main-list line.
        return TableRow{w[0],
                        SecondWordOrEmpty(w),
                        ValueAfterPrefix(w, "市场:"),
                        ValueAfterPrefix(w, "排名:"),
                        ValueAfterPrefix(w, "净成交:"),
                        ValueAfterPrefix(w, "成交:")};
    });
}

void MakeNorthSouthFlowRows(const TableDoneCallback& done, const std::vector<std::string>& lines,
                            const std::string& error) {
    DeliverRows(done, lines, error, [](const std::vector<std::string>& w) {
        return TableRow{w[0], ValueAfterPrefix(w, "北向:"), ValueAfterPrefix(w, "南向:"), ValueAfterPrefix(w, "沪股通:"),
                        ValueAfterPrefix(w, "深股通:")};
    });
}

void MakeConnectDailyDealRows(const TableDoneCallback& done, const std::vector<std::string>& lines,
                              const std::string& error) {
    DeliverRows(done, lines, error, [](const std::vector<std::string>& w) {
        return TableRow{w[0], ValueAfterPrefix(w, "买入额:"), ValueAfterPrefix(w, "卖出额:"),
                        ValueAfterPrefix(w, "买入笔数:"), ValueAfterPrefix(w, "卖出笔数:")};
    });
}

void MakeConnectHoldingRows(const TableDoneCallback& done, const std::vector<std::string>& lines,
                            const std::string& error) {
    DeliverRows(done, lines, error, [](const std::vector<std::string>& w) {
        return TableRow{w[0], SecondWordOrEmpty(w), ValueAfterPrefix(w, "市场:"), ValueAfterPrefix(w, "持股数量:"),
                        ValueAfterPrefix(w, "占比:")};
    });
}
