// Line texts of the market list dialogs, built from the records as the service sent them.
#include <gtest/gtest.h>

#include "ui/navigation/list_dialog_rows.h"

namespace {

// UTF-8 conversion so rows compare as std::string.
std::string S(const wxString& text) { return text.utf8_string(); }

// Same conversion applied to each line of an array.
std::vector<std::string> S(const wxArrayString& lines) {
    std::vector<std::string> out;
    for (const wxString& line : lines) out.push_back(line.utf8_string());
    return out;
}

// Fills every field the rows use, so the cases below differ only by market kind.
EmFundRankingItem Tencent() {
    EmFundRankingItem item;
    item.name = "腾讯控股";
    item.symbol = "00700";
    item.trade = "320.2";
    item.change_percent = "1.5";
    item.volume = "123456789";
    item.amount = "1234567890";
    item.turnover_ratio = "0.15";
    item.amplitude = "2.1";
    return item;
}

// Hong Kong and Fund share one layout. A-share uses the short labels 量 and 额 and scales volume too
// (123456789 → 1.23亿). US prints volume unscaled and drops turnover and amplitude.
TEST(RankingRowText, EachMarketShowsItsOwnParts) {
    const EmFundRankingItem item = Tencent();
    struct Case {
        RankingListKind kind;
        const char* row;
    } cases[] = {
        {RankingListKind::HongKong, "腾讯控股 00700 | 价:320.2 | 涨跌幅:1.5% | 成交额:12.35亿 | 换手:0.15% | 振幅:2.1%"},
        {RankingListKind::Fund, "腾讯控股 00700 | 价:320.2 | 涨跌幅:1.5% | 成交额:12.35亿 | 换手:0.15% | 振幅:2.1%"},
        // US volume as delivered, no turnover or amplitude.
        {RankingListKind::Us, "腾讯控股 00700 | 价:320.2 | 涨跌幅:1.5% | 成交量:123456789 | 成交额:12.35亿"},
        {RankingListKind::Forex, "腾讯控股 00700 | 价:320.2 | 涨跌幅:1.5% | 振幅:2.1%"},
        {RankingListKind::AShare,
         "腾讯控股 00700 | 价:320.2 | 涨跌幅:1.5% | 量:1.23亿 | 额:12.35亿 | 换手:0.15% | 振幅:2.1%"},
    };
    for (const Case& c : cases) EXPECT_EQ(S(RankingRowText(c.kind, item)), c.row);
}

// Traced amounts: 9999 stays below the 万 step and gets two decimals, 56789 → 5.68万, and -250000000
// → -2.50亿 with its sign kept. Text that is not a number ("--") passes through. An empty name
// still leaves the space before the symbol, and an empty record gives "".
TEST(RankingRowText, EmptyFieldsDropTheirPartsAndAmountsKeepTheirSign) {
    struct Case {
        const char* name;
        const char* symbol;
        const char* trade;
        const char* amount;
        const char* row;
    } cases[] = {
        {"甲", "1", "", "56789", "甲 1 | 成交额:5.68万"},
        {"甲", "1", "2", "9999", "甲 1 | 价:2 | 成交额:9999.00"},
        {"甲", "1", "2", "-250000000", "甲 1 | 价:2 | 成交额:-2.50亿"},
        {"甲", "1", "2", "--", "甲 1 | 价:2 | 成交额:--"},
        {"", "00700", "", "", " 00700"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EmFundRankingItem item;
        item.name = c.name;
        item.symbol = c.symbol;
        item.trade = c.trade;
        item.amount = c.amount;
        EXPECT_EQ(S(RankingRowText(RankingListKind::HongKong, item)), c.row) << c.amount;
    }
}

// The ratio is a fraction times 100 with two decimals (-0.005 → -0.50%), and non-numeric text
// passes through. Separators appear only between filled parts, and a record with nothing filled
// gives "异动记录".
TEST(StockChangeRowText, SeparatorsFollowWhatIsFilled) {
    EmStockChangeItem full;
    full.time = "09:31:02";
    full.type_name = "火箭发射";
    full.name = "平安银行";
    full.symbol = "000001";
    full.price = "12.34";
    full.change_ratio = "0.0123";
    EXPECT_EQ(S(StockChangeRowText(full)), "09:31:02 | 火箭发射 | 平安银行 000001 | 价:12.34 | 变:1.23%");

    EmStockChangeItem nameOnly;
    nameOnly.name = "平安银行";
    EXPECT_EQ(S(StockChangeRowText(nameOnly)), "平安银行");
    EmStockChangeItem symbolOnly;
    symbolOnly.symbol = "000001";
    EXPECT_EQ(S(StockChangeRowText(symbolOnly)), " 000001");
    EmStockChangeItem falling;
    falling.name = "甲";
    falling.change_ratio = "-0.005";
    EXPECT_EQ(S(StockChangeRowText(falling)), "甲 | 变:-0.50%");
    falling.change_ratio = "n/a";
    EXPECT_EQ(S(StockChangeRowText(falling)), "甲 | 变:n/a");
    EXPECT_EQ(S(StockChangeRowText(EmStockChangeItem{})), "异动记录");
}

TEST(DetailLines, RankingAndChangeDetails) {
    // The "基金" and "代码" lines are always present, and other lines appear only when filled. Here
    // volume and amount are scaled (1.23亿, 12.35亿).
    EmFundRankingItem bare;
    bare.name = "甲";
    bare.symbol = "1";
    EXPECT_EQ(S(RankingItemDetailLines(bare)), (std::vector<std::string>{"基金: 甲", "代码: 1"}));
    EXPECT_EQ(S(RankingItemDetailLines(Tencent())),
              (std::vector<std::string>{"基金: 腾讯控股", "代码: 00700", "最新价: 320.2", "涨跌幅: 1.5%", "振幅: 2.1%",
                                        "换手率: 0.15%", "成交量: 1.23亿", "成交额: 12.35亿"}));
    // The "股票" line stays even with no name. Unlike the ranking detail, volume is shown unscaled,
    // and a non-numeric ratio is kept as is.
    EmStockChangeItem change;
    change.symbol = "1";
    change.change_ratio = "x";
    change.volume = "123456789";
    EXPECT_EQ(S(StockChangeDetailLines(change)),
              (std::vector<std::string>{"股票: ", "代码: 1", "变化比例: x", "成交量: 123456789"}));
}

TEST(IndexTexts, RowsAndTheSpokenGlobalIndex) {
    // The speech text takes a mode: 0 gives the price only, and 1 adds the points and percent. Row
    // parts that are empty are dropped.
    const GlobalIndexItem dow{"道琼斯", "DJI", "38000.5", "-120.3", "-0.32"};
    EXPECT_EQ(S(GlobalIndexRowText(dow)), "道琼斯 DJI 最新:38000.5 涨跌:-120.3 涨幅:-0.32%");
    EXPECT_EQ(S(GlobalIndexRowText(GlobalIndexItem{"道琼斯", "", "", "", ""})), "道琼斯");
    EXPECT_EQ(S(GlobalIndexSpeechText(dow, 0)), "道琼斯,最新价,38000.5");
    EXPECT_EQ(S(GlobalIndexSpeechText(dow, 1)), "道琼斯,最新价,38000.5,涨跌点数,-120.3,涨跌幅,-0.32%");
    EXPECT_EQ(S(MainIndexRowText(StockItem{"上证指数", "000001.SH", "index"})), "上证指数 000001.SH");
    EXPECT_EQ(S(MainIndexRowText(StockItem{"上证指数", "", "index"})), "上证指数");
}

// Numeric choice text is used as the count. Empty or non-numeric text falls back to 50.
TEST(ParseListCount, TheChoiceTextOrFifty) {
    EXPECT_EQ(ParseListCount("20"), 20);
    EXPECT_EQ(ParseListCount("100"), 100);
    EXPECT_EQ(ParseListCount(""), 50);
    EXPECT_EQ(ParseListCount("abc"), 50);
}

}  // namespace
