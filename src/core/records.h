#pragma once
// Shared records of market data, copied by value between the API client and the views.
//
// Plain aggregates: default-constructible, copyable and movable, no behaviour. Texts are UTF-8,
// numbers double unless stated. A default record has every text empty, every number 0 and every
// flag false unless a member says otherwise. Members carry the names of the JSON keys that fill
// them where a record has one source; presence flags are "has_" plus the member they qualify.
// Fill records member by member (or with designated initialisers): several records have long runs
// of members of one type, where a positional initialiser silently shifts values.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Instruments and quotes

// The identity of one instrument. Market: the lower-cased exchange word of the A-share list, or
// "hk", "bj", "fund", "index", "us" as set by the list that delivered the item; may be empty.
struct StockItem {
    std::string name;    // "mc", or "stock_name" in search replies
    std::string code;    // "dm", or "stock_code"
    std::string market;  // "jys" lower-cased, or the delivering list's word
};

// One real-time quote. A record delivered with an error text is always a default record; consumers
// test `status`, not the numbers, because a real quote may hold zeros.
struct QuoteData {
    double p = 0;    // latest price
    double ud = 0;   // change against the previous close
    double pc = 0;   // change in percent (5.1 means 5.1 %)
    double o = 0;    // open
    double h = 0;    // high
    double l = 0;    // low
    double yc = 0;   // previous close
    double v = 0;    // volume
    double cje = 0;  // turnover amount
    std::string t;   // time of the quote as the source writes it
    int32_t status = 0;  // 1 in every record a quote parser delivers with an empty error
};

// One label and value line of a detail list (quote details, order book, key metrics).
struct QuoteDetailRow {
    std::string label;
    std::string value;
};

// One row of a batch quote.
struct RealtimeQuote {
    std::string code;  // "dm" or "code"
    double p = 0;
    double ud = 0;
    double pc = 0;
    std::string t;
};

// Key figures of one code, already formatted: two decimals and "%", or "-" when the reply had no
// usable number.
struct RealtimeKeyMetrics {
    bool ok = false;  // filled from a reply
    std::string fm;     // change over the last five minutes
    std::string zs;     // rise speed
    std::string zdf60;  // change over 60 days
    std::string zdfnc;  // change since the start of the year
    std::string t;
};

// One row of the whole-market snapshot, also the row of its cache file.
struct FullQuote {
    std::string dm;  // code
    std::string mc;  // name
    double p = 0;
    double yc = 0;
    double pc = 0;
    double v = 0;
    double cje = 0;
};

// Static data of one instrument, named after the keys of its reply.
struct StockInstrumentInfo {
    std::string ei;
    std::string ii;
    std::string name;
    std::string od;   // listing date yyyyMMdd
    double pc = 0;    // previous close
    double up = 0;    // limit-up price
    double dp = 0;    // limit-down price
    double fv = 0;    // float shares
    double tv = 0;    // total share capital
    double pk = 0;    // minimum price step
    int32_t is = 0;   // trading status: >0 days suspended, -1 resumed, else normal
    bool has_pc = false;
    bool has_up = false;
    bool has_dp = false;
    bool has_fv = false;
    bool has_tv = false;
    bool has_pk = false;
    bool valid = false;  // the reply held an instrument object, even an empty one
};

// One entry of the global index strip, cut from the index quote text.
struct GlobalIndexItem {
    std::string name;
    std::string code;
    std::string price;
    std::string change;
    std::string change_percent;  // without the "%"
};

// ---------------------------------------------------------------------------------------------
// Bars, trades and indicator histories

// One bar of the service's own history.
struct TickEntry {
    std::string t;  // date or date-time as the service writes it
    double o = 0;
    double h = 0;
    double l = 0;
    double c = 0;
    double v = 0;
    double a = 0;   // turnover amount
    double pc = 0;  // change in percent
    int32_t sf = 0;  // suspension flag as sent; parsers write -1 when the reply had none
};

// One bar from an outside chart service (minute or day bars).
struct MinuteKline {
    std::string day;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    double amount = 0;
};

// The bar history handed to the analysis views, with what was asked for.
struct BarSeries {
    std::string code;
    std::string period;  // passed back unchanged
    std::string adjust;  // passed back unchanged; "n" is no adjustment
    std::vector<TickEntry> bars;  // in reply order
};

// Trade side codes of TradeEntry::ts.
inline constexpr int32_t kTradeSideNeutral = 0;
inline constexpr int32_t kTradeSideBuy = 1;
inline constexpr int32_t kTradeSideSell = 2;
inline constexpr int32_t kTradeSideAbsent = -1;

// One tick-by-tick trade.
struct TradeEntry {
    std::string t;  // time of the trade
    double p = 0;   // price
    double v = 0;   // volume
    int32_t ts = 0;  // side: 0 neutral, 1 buy, 2 sell; -1 (or anything else) a side that cannot be named
    std::string d;   // trade date
};

// Indicator history rows: a value whose flag is false is missing, not zero.
struct HistoryMaEntry {
    std::string t;
    double ma3 = 0;
    double ma5 = 0;
    double ma10 = 0;
    double ma15 = 0;
    double ma20 = 0;
    double ma30 = 0;
    double ma60 = 0;
    double ma120 = 0;
    double ma200 = 0;
    double ma250 = 0;
    bool has_ma3 = false;
    bool has_ma5 = false;
    bool has_ma10 = false;
    bool has_ma15 = false;
    bool has_ma20 = false;
    bool has_ma30 = false;
    bool has_ma60 = false;
    bool has_ma120 = false;
    bool has_ma200 = false;
    bool has_ma250 = false;
};

struct HistoryMacdEntry {
    std::string t;
    double diff = 0;
    double dea = 0;
    double macd = 0;
    double ema12 = 0;
    double ema26 = 0;
    bool has_diff = false;
    bool has_dea = false;
    bool has_macd = false;
    bool has_ema12 = false;
    bool has_ema26 = false;
};

struct HistoryKdjEntry {
    std::string t;
    double k = 0;
    double d = 0;
    double j = 0;
    bool has_k = false;
    bool has_d = false;
    bool has_j = false;
};

struct HistoryBollEntry {
    std::string t;
    double u = 0;  // upper band
    double m = 0;  // middle band
    double d = 0;  // lower band
    bool has_u = false;
    bool has_m = false;
    bool has_d = false;
};

// One trading day of large-order statistics; display texts, "-" for what the reply did not carry.
struct CapitalFlowRecord {
    std::string t;         // trading day, YYYY-MM-DD when the service sent eight digits
    std::string dddx;      // 大单动向
    std::string zddy;      // 涨跌动因
    std::string ddcf;      // 大单差分
    std::string zmbtdcje;  // 主买特大单额
    std::string zmstdcje;  // 主卖特大单额
    std::string zmbddcje;  // 主买大单额
    std::string zmsddcje;  // 主卖大单额
};

// Chip-distribution summary for one share of the chips (a reply gives 90 % and 70 %).
struct ChipDistRange {
    double winner = 0;  // share of chips at a profit, a fraction
    double high = 0;    // upper end of the price range
    double low = 0;     // lower end of the price range
    double jzd = 0;     // concentration, a fraction
    double cost50 = 0;  // median cost
    bool valid = false;  // the range was found in the reply and read
};

// ---------------------------------------------------------------------------------------------
// Market boards (display texts unless stated)

// One ranking row of any market; a key the reply lacks leaves its member empty.
struct EmFundRankingItem {
    std::string symbol;
    std::string name;
    std::string trade;  // latest price
    std::string change_percent;
    std::string volume;
    std::string amount;
    std::string turnover_ratio;
    std::string amplitude;
    std::string open;
    std::string high;
    std::string low;
    std::string prev_close;
};

// One intraday stock-change event (股票异动).
struct EmStockChangeItem {
    std::string time;
    std::string symbol;
    std::string secid;  // code with its market prefix
    std::string market;
    std::string name;
    std::string type_code;
    std::string type_name;
    std::string direction;
    std::string price;
    std::string change_ratio;
    std::string trigger_value;
    std::string volume;
    std::string amount;
    std::string raw_info;
};

// One row of the dragon-tiger list. `date`, `security_code` and `security_name` are always copies of
// `trade_date`, `code` and `name`; views may read either member of each pair.
struct LhbItem {
    std::string code;
    std::string name;
    std::string explanation;  // listing reason, or the latest-listing summary line
    std::string date;
    std::string trade_date;
    std::string security_code;
    std::string security_name;
    std::string close_price;
    std::string change_rate;
    std::string billboard_net_amt;
    std::string billboard_buy_amt;
    std::string billboard_sell_amt;
    std::string billboard_deal_amt;
    std::string turnover_rate;
    std::string explain;
};

// One brokerage branch of the dragon-tiger branch ranking; `cycle` copies `statistics_cycle`.
struct LhbBranchRankItem {
    std::string operate_dept_code;
    std::string cycle;
    std::string operate_dept_name;
    std::string statistics_cycle;
    std::string buy_times;
    std::string sell_times;
    std::string total_times;
    std::string buy_amount;
    std::string sell_amount;
    std::string net_amount;
    std::string avg_rise_1d;
    std::string win_rate_1d;
    std::string avg_rise_2d;
    std::string win_rate_2d;
    std::string avg_rise_3d;
    std::string win_rate_3d;
    std::string avg_rise_10d;
    std::string win_rate_10d;
};

// One node of the sector tree; the four numbers come only from JSON integers.
struct HszgNode {
    std::string name;
    std::string code;
    std::string pcode;  // parent code
    std::string pname;  // parent name
    int32_t level = 0;
    int32_t isleaf = 0;
    int32_t type1 = 0;
    int32_t type2 = 0;
};

// One recommended stock of the institutional stock pool.
struct StockPoolItem {
    std::string id;
    std::string stock_code;
    std::string stock_name;
    std::string stock_title;
    std::string recommender;
    std::string recommend_reason;
    std::string recommend_time;
};

// One row of a smart-pick strategy; the numbers come only from JSON numbers.
struct ZnxgItem {
    std::string strategy_code;
    std::string strategy_name;
    std::string stock_code;
    std::string stock_name;
    double latest_price = 0;
    double change_pct = 0;
    double change_amount = 0;
    double open_price = 0;
    double prev_close = 0;
    double pre_high = 0;
    double continuous_days = 0;
    double continuous_change_pct = 0;
    std::string data_date;
    std::string pre_date;
};

// ---------------------------------------------------------------------------------------------
// News, information and account

// One article or feed item; a feed without a value for a member leaves it empty.
struct NewsItem {
    std::string id;
    std::string title;
    std::string url;  // link, scheme already repaired
    std::string time;
    std::string source;
    std::string author;
    std::string editor;
    std::string summary;
    std::string content;
    std::string scrape_time;  // when the item was collected
};

// One company announcement.
struct AnnouncementItem {
    std::string art_code;
    std::string market;
    std::string code;
    std::string name;
    std::string title;
    std::string notice_date;
    std::string display_time;
    std::string notice_type;
    std::string page_count_text;      // "页数 " + page count; empty for none, empty or "0"
    std::string content_source_text;  // "东财正文接口", "PDF正文提取" or the reply's own text
    std::string stock_code;           // same text as `code`
    std::string pdf_url;
    std::string detail_link;
    std::string content;
    bool is_hk = false;  // `market` is exactly "hk"
};

// One row of the periodic-report calendar.
struct EmFinancialReportItem {
    std::string kind;  // "forecast", "express", "disclosure" or "appointment"
    std::string code;
    std::string secu_code;
    std::string name;
    std::string trade_market;
    std::string security_type;
    std::string report_date;
    std::string report_type;
    std::string report_year;
    std::string data_type;
    std::string notice_date;
    std::string update_date;
    std::string appoint_publish_date;
    std::string actual_publish_date;
    int32_t residual_days = 0;
    bool has_residual_days = false;
    std::string basic_eps;
    std::string deduct_basic_eps;
    std::string revenue;
    std::string revenue_yoy;
    std::string net_profit;
    std::string net_profit_yoy;
    std::string roe;
    std::string bps;
    std::string assign_desc;
    std::string industry_name;
    std::string predict_finance;
    std::string predict_type;
    std::string predict_content;
    std::string predict_amt_lower;
    std::string predict_amt_upper;
    std::string predict_ratio_lower;
    std::string predict_ratio_upper;
    std::string change_reason;
    std::string forecast_state;
    bool is_published = false;
    bool has_is_published = false;
};

// One period of a financial statement or one row of a company-data page: field key to value text,
// iterated in byte-wise key order.
using FinancialRecord = std::map<std::string, std::string>;

// One post of a forum list; only posts with a title are delivered.
struct GubaPost {
    std::string code;
    std::string guba_code;
    std::string title;
    std::string link;
    std::string update_time;
    std::string reply_count;  // integer N as "N评", a text as it stands
};

// One forum post with one page of its replies.
struct GubaPostDetail {
    std::string title;
    std::string author;
    std::string publish_time;
    std::string last_time;
    std::string comment_count;
    std::string read_count;
    std::string from;
    std::string ip_address;
    std::string content;  // plain text
    std::vector<std::string> replies;  // one display line per reply, in reply order
    int32_t reply_page = 1;
    int32_t reply_page_size = 10;
    int32_t reply_total = 0;
    std::string replies_error;  // why the page of replies could not be read; empty when it was
};

// One category of the cloud watchlist.
struct WatchCategory {
    int32_t id = 0;
    std::string name;
    bool is_default = false;
};

// ---------------------------------------------------------------------------------------------
// Records of the user interface. Kept here so the views and the state files share them; texts are
// UTF-8 and the GUI converts them to display strings where it draws them.

// Trend codes of WatchListRow.
inline constexpr int32_t kTrendUp = 1;
inline constexpr int32_t kTrendDown = -1;
inline constexpr int32_t kTrendFlat = 0;

// One row of the keyboard-driven list control (navigation entries, data lists, the watchlist).
struct WatchListRow {
    std::string text;             // main line; a text row shows it
    std::string accessible_text;  // what the screen reader reads
    int32_t is_quote_row = 0;     // non-zero: drawn as a quote row
    std::string name;
    std::string code;
    std::string detail_line1;  // text row: second line
    std::string detail_line2;  // text row: third line
    std::string price_text;
    std::string change_text;
    std::string change_percent_text;
    int32_t price_trend = 0;  // 1 rising, -1 falling, 0 unchanged or unknown
    int32_t change_trend = 0;
    int32_t change_percent_trend = 0;
};

// One price alert.
struct AlertTask {
    int32_t id = 0;
    StockItem stock;
    double target = 0;
    bool is_up = true;  // waits for the price to rise to the target; false: to fall to it
    bool triggered = false;
    std::string trigger_time;
};

// One stock in the queue of the spoken broadcast.
struct BroadcastTask {
    StockItem stock;
    double last_price = 0;
    int64_t last_announced = 0;  // seconds since 1970, wall clock
};

// One condition of the stock screener request.
struct ScreenCondition {
    std::string field;  // "change_percent", "price", ...
    std::string op;     // "between" tests a closed range
    std::vector<std::string> values;
};
