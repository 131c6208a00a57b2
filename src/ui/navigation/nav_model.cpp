/*
 * Pure helpers behind the navigation list and the main list: fixed tables give the root labels,
 * each category's entries and the category a root label opens, and small functions turn records
 * into row texts and status-line announcements. The ranking path works on a whole-market snapshot
 * in three steps. CollectRankingStocks resolves names and markets and filters rows,
 * SortRankingStocks orders and truncates them, and RankingRowsOf splits the result into the stock
 * list and the price and code maps that StockRowText later reads by bare code. PreviousWeekdayText
 * gives the earlier date for the stock-pool retry, and RegionChildren picks which tree nodes the
 * region-sector list shows. No function keeps state beyond the read-only static tables.
 */
#include "ui/navigation/nav_model.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/text_util.h"
#include "ui/navigation/code_rules.h"

namespace {

// The table is built once on first use and is only read after that. Each key is the exact category
// name that NavCategoryEntries and the frame's category dispatch compare against. Entries labelled
// 返回 are handled by that dispatch as a way back, not as data.
const std::map<std::string, std::vector<std::string>>& CategoryTable() {
    static const std::map<std::string, std::vector<std::string>> table = {
        {"A股自选",
         {"地区板块", "指数行业概念", "热点公告", "市场热点", "24小时关注榜", "年报预约", "业绩预告", "业绩快报", "财报披露",
          "沪深涨幅排行", "沪深跌幅排行", "沪深成交量排行", "沪深成交额排行", "沪深换手率排行", "沪深振幅排行",
          "北交所", "涨停榜", "跌停榜", "强势榜", "次新榜", "新股日历", "炸板榜"}},
        {"港股自选", {"港股涨幅排行", "港股跌幅排行", "港股成交额排行", "港股振幅排行", "港股换手排行", "港股量比排行",
                      "板块股票", "港股与沪深通"}},
        {"港股与沪深通", {"沪深通标的", "成交TOP10", "资金动向历史", "每日统计", "日持股变化", "返回"}},
        {"美股自选", {"美股自选", "美股涨幅排行", "美股跌幅排行", "美股成交量排行", "美股成交额排行"}},
        {"全部基金",
         {"基金涨幅排行", "基金跌幅排行", "基金振幅排行", "基金换手排行", "基金量比排行", "基金成交额排行", "返回"}},
        {"外汇", {"外汇涨幅排行", "外汇跌幅排行"}},
        {"北交所自选", {"京市涨幅排行", "京市跌幅排行", "京市成交量排行", "京市成交额排行", "京市换手率排行"}},
        {"新闻",
         {"宏观观察", "财经新闻", "沪深A股资讯", "港股资讯", "期货资讯", "市场快讯", "财联社全球新闻", "财联社A股财经",
          "话题-最新", "返回"}},
        {"龙虎榜", {"最新上榜", "个股统计", "营业部排行", "返回"}},
        {"股票异动", {"全部异动", "上涨异动", "下跌异动", "火箭发射", "快速反弹", "大笔买入", "高台跳水", "返回"}},
        {"日内统计", {"板块资金流", "成交量分时", "涨停日K", "涨停分时", "返回"}},
        {"策略投研", {"股票池", "量化选股", "机构评级"}},
    };
    return table;
}

// Change percents use the same two-decimal format as prices, and the caller appends the % sign.
std::string PercentText(double value) { return FormatDecimal(value, 2); }

}  // namespace

// The order here is the row order of the root list, so nav.rootSelection indexes into it. vedu has
// no category in NavCategoryOfRootLabel; the frame starts it directly.
const std::vector<std::string>& NavRootLabels() {
    static const std::vector<std::string> labels = {"A股",    "基金",     "港股",     "美股",     "外汇",    "新闻",
                                                    "vedu",   "龙虎榜",   "股票异动", "日内统计", "策略投研"};
    return labels;
}

// Returns a copy, so appending the two ranking rows never changes the shared table. Only A股自选 gets
// them, and only when the caller asks; the frame asks when entering from the A股 root entry.
std::vector<std::string> NavCategoryEntries(const std::string& category, bool withRiseFallRows) {
    auto it = CategoryTable().find(category);
    if (it == CategoryTable().end()) return {};
    std::vector<std::string> entries = it->second;
    if (withRiseFallRows && category == "A股自选") {
        entries.push_back("上涨排行");
        entries.push_back("下跌排行");
    }
    return entries;
}

std::string NavCategoryOfRootLabel(const std::string& label) {
    static const std::map<std::string, std::string> categories = {
        {"A股", "A股自选"}, {"基金", "全部基金"}, {"港股", "港股自选"}, {"美股", "美股自选"},
        {"外汇", "外汇"},   {"新闻", "新闻"},     {"龙虎榜", "龙虎榜"}, {"股票异动", "股票异动"},
        {"日内统计", "日内统计"}, {"策略投研", "策略投研"}};
    // 策略投研 maps to itself, but the frame intercepts that root label first to show a risk
    // confirmation.
    auto it = categories.find(label);
    return it == categories.end() ? std::string() : it->second;
}

// Negative rows are rejected before the cast to size_t, so they cannot wrap to a huge value.
// Example: a remembered row 5 in a 3-row list gives 0, as does -1, while row 2 of 3 is kept.
int32_t ValidRowOr0(int32_t row, size_t rowCount) {
    return row < 0 || static_cast<size_t>(row) >= rowCount ? 0 : row;
}

bool PreviousWeekdayText(const std::string& date, std::string* out) {
    int year = 0, month = 0, day = 0;
    // Only the shape is checked. Out-of-range parts such as month 13 are not rejected here; timegm
    // normalises them into a later month.
    if (std::sscanf(date.c_str(), "%d-%d-%d", &year, &month, &day) != 3) return false;
    // Calendar arithmetic on a civil date: noon of the day, normalised by timegm, never the local zone.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    // Subtracting one before normalising lets timegm roll day 0 back to the last day of the
    // previous month, and of the previous year if needed.
    tm.tm_mday = day - 1;
    // Noon keeps the later subtraction of whole 86400-second days well inside the target day.
    tm.tm_hour = 12;
    time_t t = timegm(&tm);
    if (t == static_cast<time_t>(-1)) return false;
    std::tm back{};
    gmtime_r(&t, &back);
    // tm_wday 6 is Saturday and 0 is Sunday; both step back to Friday. Example: a Monday input
    // becomes Sunday after the first step, so extra is 2 and the result is the Friday before. A
    // Tuesday input simply gives Monday.
    int extra = back.tm_wday == 6 ? 1 : back.tm_wday == 0 ? 2 : 0;
    if (extra > 0) {
        t -= static_cast<time_t>(extra) * 86400;
        gmtime_r(&t, &back);
    }
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%04d-%02d-%02d", back.tm_year + 1900, back.tm_mon + 1, back.tm_mday);
    // A null out still reports success, so a caller can test a date's shape without taking the
    // result.
    if (out) *out = buffer;
    return true;
}

std::vector<RankedStock> CollectRankingStocks(const std::vector<FullQuote>& snapshot, const std::string& category,
                                              const std::function<const StockItem*(const std::string&)>& lookup) {
    std::vector<RankedStock> kept;
    kept.reserve(snapshot.size());
    const bool aShares = category == "A股自选";
    for (const FullQuote& row : snapshot) {
        std::string market;
        std::string bare = SplitStockCode(row.dm, &market);
        if (bare.empty()) continue;
        const StockItem* found = nullptr;
        // The catalogue is tried with three keys in turn: the bare code, then the whole snapshot
        // code in lower case, then the bare code joined to the parsed market with a dot. The first
        // hit wins, and its market replaces the parsed one.
        if (lookup) {
            found = lookup(bare);
            if (!found) found = lookup(AsciiLower(row.dm));
            if (!found && !market.empty()) found = lookup(bare + "." + market);
        }
        std::string name = found ? found->name : row.mc;
        if (found) market = found->market;
        // A six-digit code without a known market takes one from its first digit: 6 gives sh, 0 or
        // 3 gives sz, 4 or 8 gives bj. Any other code keeps an empty market and is dropped by the
        // filter below.
        if (market.empty() && bare.size() == 6) {
            if (bare[0] == '6') market = "sh";
            else if (bare[0] == '0' || bare[0] == '3') market = "sz";
            else if (bare[0] == '4' || bare[0] == '8') market = "bj";
        }
        if (aShares ? (market != "sh" && market != "sz" && market != "bj") : market != "bj") continue;
        double pc = row.pc;
        // A zero change percent is recomputed from price and previous close when both are
        // positive. Example: price 10.5 and close 10 give (10.5 - 10) / 10 * 100 = 5.0. A genuine
        // zero change also takes this path and recomputes to zero.
        if (pc == 0 && row.p > 0 && row.yc > 0) pc = (row.p - row.yc) / row.yc * 100.0;
        // Rows without a positive price are dropped even when the market filter has passed them.
        if (row.p <= 0) continue;
        RankedStock stock;
        // The name falls back from the catalogue to the snapshot's own name, and to the bare code
        // when that is empty too.
        stock.stock.name = name.empty() ? bare : name;
        stock.stock.code = bare;
        stock.stock.market = market;
        stock.changePercent = pc;
        stock.price = row.p;
        kept.push_back(std::move(stock));
    }
    return kept;
}

void SortRankingStocks(std::vector<RankedStock>& stocks, bool ascending, size_t limit) {
    // Only the shown head is ordered: the rest of a 5,500-row snapshot is dropped anyway.
    const size_t head = std::min(limit, stocks.size());
    auto order = [ascending](const RankedStock& a, const RankedStock& b) {
        return ascending ? a.changePercent < b.changePercent : a.changePercent > b.changePercent;
    };
    // partial_sort is not stable, so rows with equal change percents can come out in any order.
    std::partial_sort(stocks.begin(), stocks.begin() + static_cast<std::ptrdiff_t>(head), stocks.end(), order);
    stocks.resize(head);
}

// All three outputs are dereferenced unchecked and must be non-null. Rows are appended to stocks,
// but the maps are keyed by bare code, so a code ranked twice keeps the later row's price and code
// in the maps.
void RankingRowsOf(const std::vector<RankedStock>& ranked, std::vector<StockItem>* stocks, QuotePriceMap* prices,
                   QuoteCodeMap* codes) {
    for (const RankedStock& row : ranked) {
        stocks->push_back(row.stock);
        (*prices)[row.stock.code] = {row.price, row.changePercent};
        (*codes)[row.stock.code] = JoinCodeAndMarket(row.stock.code, row.stock.market);
    }
}

std::string StockRowText(const StockItem& stock, bool withQuotes, const QuotePriceMap& prices,
                         const QuoteCodeMap& codes) {
    // Both maps are looked up by the bare code, matching the keys RankingRowsOf writes. With
    // quotes, the shown code is the joined code from the map if present. Otherwise it is the bare
    // code plus the lower-cased market after a dot, e.g. 123456 in market SH shows as 123456.sh.
    // Without quotes the stored code is shown unchanged.
    std::string bare = SplitStockCode(stock.code);
    std::string text = stock.name.empty() ? stock.code : stock.name;
    std::string code = stock.code;
    if (withQuotes) {
        auto found = codes.find(bare);
        if (found != codes.end()) code = found->second;
        else if (stock.market.empty()) code = bare;
        else code = bare + "." + AsciiLower(stock.market);
    }
    if (!code.empty()) text += " " + code;
    if (withQuotes) {
        auto price = prices.find(bare);
        // The price part appears only when the price map has the code; an unquoted stock shows
        // just name and code.
        if (price != prices.end()) {
            text += " 现价:" + FormatDecimal(price->second.first, 2) + " 涨幅:" + PercentText(price->second.second) + "%";
        }
    }
    return text;
}

std::string NewsRowText(const NewsItem& item) {
    // A row without a time is the bare title, with no trailing comma.
    return item.time.empty() ? item.title : item.title + "," + item.time;
}

std::string StockPoolRowText(const StockPoolItem& item) {
    std::string text = item.stock_name + " " + item.stock_code;
    if (!item.stock_title.empty()) text += "," + item.stock_title;
    if (!item.recommend_time.empty()) text += "," + item.recommend_time;
    return text;
}

bool IsRankingText(const std::vector<std::string>& lines) {
    // Both lines are compared after trimming. 排行 may appear anywhere in the first line, but the
    // second must start with the explanation prefix.
    return lines.size() >= 2 && TrimCopy(lines[0]).find("排行") != std::string::npos &&
           TrimCopy(lines[1]).rfind("说明: 按 ", 0) == 0;
}

std::string StockRowAnnouncement(const StockItem& stock) { return stock.name + " " + stock.code; }

std::string NewsRowAnnouncement(const NewsItem& item) {
    // Each present part ends in a newline. The summary is preferred, and the full content is read
    // only when there is no summary.
    std::string text = item.title + "\n";
    if (!item.time.empty()) text += item.time + "\n";
    if (!item.source.empty()) text += item.source + "\n";
    if (!item.summary.empty()) text += item.summary + "\n";
    else if (!item.content.empty()) text += item.content + "\n";
    return text;
}

std::string GubaRowAnnouncement(const GubaPost& post) {
    return post.update_time.empty() ? post.title : post.title + "\n" + post.update_time;
}

std::string AlertRowAnnouncement(const AlertTask& task) {
    std::string text = task.stock.name + " " + task.stock.code + (task.is_up ? " 上涨预警 " : " 下跌预警 ") +
                       FormatDecimal(task.target, 2);
    if (!task.trigger_time.empty()) text += "\n" + task.trigger_time;
    return text;
}

std::string StockPoolRowAnnouncement(const StockPoolItem& item) {
    std::string text = item.stock_name + " " + item.stock_code;
    if (!item.stock_title.empty()) text += "\n" + item.stock_title;
    if (!item.recommend_time.empty()) text += "\n" + item.recommend_time;
    return text;
}

std::vector<size_t> RegionChildren(const std::vector<HszgNode>& tree, const std::string& parent) {
    std::vector<size_t> children;
    for (size_t i = 0; i < tree.size(); ++i) {
        const HszgNode& node = tree[i];
        // An empty parent selects top-level nodes by level; any other parent selects by an exact
        // pcode match.
        if (parent.empty() ? node.level != 0 : node.pcode != parent) continue;
        // Under hsgs a child is kept only if its code starts with diyu or its name contains both
        // 地域 and 板块.
        if (parent == "hsgs" && node.code.rfind("diyu", 0) != 0 &&
            !(node.name.find("地域") != std::string::npos && node.name.find("板块") != std::string::npos)) {
            continue;
        }
        children.push_back(i);
    }
    if (parent == "diyu") {
        // Codes compare as strings, so diyu10 sorts before diyu2, and stable_sort keeps tree order
        // among equal codes.
        std::stable_sort(children.begin(), children.end(), [&](size_t a, size_t b) { return tree[a].code < tree[b].code; });
    }
    return children;
}

std::string RegionRowText(const HszgNode& node) {
    static const std::string prefix = "A股-地域板块-";
    // A name without the prefix is shown whole.
    return node.name.rfind(prefix, 0) == 0 ? node.name.substr(prefix.size()) : node.name;
}

std::string WatchSortModeName(int32_t mode) {
    static const char* const names[] = {"默认", "涨幅↓", "涨幅↑", "代码↑", "名称↑"};
    // Any mode outside 0..4 reads as the default name instead of indexing past the array.
    return names[mode >= 0 && mode < 5 ? mode : 0];
}

std::string WatchSummaryText(size_t count, int32_t up, int32_t down, int32_t flat) {
    std::string text = std::to_string(count) + " 只";
    // The three counts are shown whenever any of them is positive; otherwise a non-zero count
    // means quotes have not arrived. Example: count 5 with all zeros gives 5 只，等待行情, and count 0
    // gives 0 只，暂无股票.
    if (up > 0 || down > 0 || flat > 0) {
        text += "，上涨 " + std::to_string(up) + "，下跌 " + std::to_string(down) + "，平盘 " + std::to_string(flat);
    } else if (count > 0) {
        text += "，等待行情";
    } else {
        text += "，暂无股票";
    }
    return text;
}
