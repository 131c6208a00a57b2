// The stand-in quotes every instrument it lists, not only those it keeps quote fixtures for: each road
// the client asks about one instrument (real-time quote, detail rows, order book, key metrics, batch
// quotes) answers for that instrument, and they agree on its price with each other and with its last
// day bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/api_client.h"
#include "standin_calls.h"
#include "support/inbox.h"

namespace {

template <class T>
struct Answer {
    T value{};
    std::string error;
};

// The value of the row with the label, "" when there is none.
std::string RowValue(const std::vector<QuoteDetailRow>& rows, const std::string& label) {
    for (const QuoteDetailRow& row : rows) {
        if (row.label == label) return row.value;
    }
    return {};
}

double Number(const std::string& text) { return text.empty() ? -1.0 : std::atof(text.c_str()); }

// Rows show prices with two decimals (a fund's price has three).
constexpr double kShown = 0.0051;

class StandinQuoteRoads : public StandinFixture {
protected:
    template <class T, class Start>
    Answer<T> Ask(Start start) {
        Inbox<Answer<T>> inbox;
        start([&inbox](const T& value, const std::string& error) { inbox.Put({value, error}); });
        EXPECT_TRUE(inbox.WaitFor(1));
        return inbox.Count() ? inbox.At(0) : Answer<T>{T{}, "no answer"};
    }
    Answer<QuoteData> Quote(const StockItem& item) {
        return Ask<QuoteData>([&](auto done) { client.FetchRealtimeQuote(item, done); });
    }
    Answer<std::vector<QuoteDetailRow>> Detail(const StockItem& item) {
        return Ask<std::vector<QuoteDetailRow>>([&](auto done) { client.FetchQuoteDetail(item, done); });
    }
    Answer<std::vector<QuoteDetailRow>> OrderBook(const StockItem& item) {
        return Ask<std::vector<QuoteDetailRow>>([&](auto done) { client.FetchFiveLevelQuote(item, done); });
    }
    Answer<std::vector<QuoteDetailRow>> KeyMetricRows(const StockItem& item) {
        return Ask<std::vector<QuoteDetailRow>>([&](auto done) { client.FetchKeyMetricRows(item, done); });
    }
    Answer<RealtimeKeyMetrics> KeyMetrics(const StockItem& item) {
        return Ask<RealtimeKeyMetrics>([&](auto done) { client.FetchRealtimeKeyMetrics(item, done); });
    }
    // Public without a login, through the authorized batch service with one.
    Answer<std::vector<RealtimeQuote>> Batch(const std::vector<std::string>& codes, bool signedIn) {
        return Ask<std::vector<RealtimeQuote>>([&](auto done) {
            client.FetchBatchQuotes(codes, signedIn ? "login-token" : "", signedIn ? "device-1" : "", done);
        });
    }
    Answer<std::vector<StockItem>> Search(const std::string& query) {
        return Ask<std::vector<StockItem>>([&](auto done) { client.FetchSearchSuggestions(query, done); });
    }
    Answer<std::vector<TickEntry>> DayBars(const StockItem& item) {
        return Ask<std::vector<TickEntry>>(
            [&](auto done) { client.FetchKlineHistory(item, "d", "n", "", "", 60, done); });
    }

    ApiClient client;  // last: destroyed first, after its tasks have drained
};

// What the instrument's day bars say of its quote.
enum class Bars {
    None,       // no day bars are asked of it
    LastClose,  // its quote is a fixture's: the last bar closes at its price
    LastTwo,    // all its figures are generated: the last bar is its quote, the bar before its previous close
};

struct RoadCase {
    const char* what;
    StockItem item;       // no name: every name seen comes from the stand-in
    std::string name;     // the name the text quotes give ("" where no road of the kind carries one)
    std::string priceRow; // label of the price in the detail rows
    std::string closeRow; // label of the previous close in the detail rows
    bool aShare;          // order book and key metrics of a Shanghai or Shenzhen stock
    bool keyMetricRows;
    bool batch;
    Bars bars;
};

}  // namespace

// Instruments the stand-in lists without quote fixtures of their own: 600123 (whole-market snapshot),
// 比亚迪 (code list; only its order book and key metrics are fixtures), 上证50 (an index not listed), 中证500ETF
// (fund ranking), 美团-W (Hong Kong list), 贝特瑞 (Beijing list) and 中芯国际 (asked as a STAR stock).
TEST_F(StandinQuoteRoads, EveryRoadAnswersForTheInstrumentWithOnePrice) {
    const std::vector<RoadCase> cases = {
        {"Shanghai 600123", Stock("sh", "600123"), "股票600123", "最新", "昨日收盘", true, true, true, Bars::LastTwo},
        {"Shenzhen 002594", Stock("sz", "002594"), "比亚迪", "最新", "昨日收盘", true, true, true, Bars::LastClose},
        {"index 000016", Stock("index", "000016.SH"), "", "最新价", "前收盘价", false, false, false, Bars::LastTwo},
        {"fund 510500", Stock("fund", "510500"), "", "最新价", "前收盘价", false, true, true, Bars::None},
        {"Hong Kong 03690", Stock("hk", "03690"), "美团-W", "最新", "昨日收盘", false, true, true, Bars::None},
        {"Beijing 835185", Stock("bj", "835185"), "", "最新价", "前收盘价", false, true, true, Bars::LastTwo},
        {"STAR 688981", Stock("kc", "688981"), "", "最新价", "前收盘价", false, true, true, Bars::None},
    };
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bare = c.item.code.substr(0, c.item.code.find('.'));

        const Answer<QuoteData> quote = Quote(c.item);
        ASSERT_EQ(quote.error, "");
        ASSERT_EQ(quote.value.status, 1);
        const double price = quote.value.p;
        const double close = quote.value.yc;
        ASSERT_GT(price, 0);
        ASSERT_GT(close, 0);
        // Not the template's nor the fixed fixtures' figures.
        EXPECT_NE(price, 7.12);
        EXPECT_NE(price, 3150.25);
        EXPECT_NEAR(quote.value.ud, price - close, 0.0011);

        const auto detail = Detail(c.item);
        ASSERT_EQ(detail.error, "");
        EXPECT_NEAR(Number(RowValue(detail.value, c.priceRow)), price, kShown);
        EXPECT_NEAR(Number(RowValue(detail.value, c.closeRow)), close, kShown);
        if (!c.name.empty()) {
            EXPECT_EQ(RowValue(detail.value, "股票名称"), c.name);
            EXPECT_EQ(RowValue(detail.value, "股票代码"), bare);
        }

        if (c.aShare) {
            const auto book = OrderBook(c.item);
            ASSERT_EQ(book.error, "");
            EXPECT_NEAR(Number(RowValue(book.value, "委买价")), price, kShown);
            EXPECT_GT(Number(RowValue(book.value, "委卖价")), price);
            const auto metrics = KeyMetrics(c.item);
            EXPECT_EQ(metrics.error, "");
            EXPECT_TRUE(metrics.value.ok);
        }
        if (c.keyMetricRows) {
            const auto rows = KeyMetricRows(c.item);
            ASSERT_EQ(rows.error, "");
            EXPECT_NEAR(Number(RowValue(rows.value, "当前价格")), price, kShown);
            EXPECT_NEAR(Number(RowValue(rows.value, "昨日收盘价")), close, kShown);
        }
        if (c.batch) {
            for (const bool signedIn : {false, true}) {
                SCOPED_TRACE(signedIn ? "signed-in batch" : "public batch");
                const auto rows = Batch({bare}, signedIn);
                ASSERT_EQ(rows.error, "");
                ASSERT_EQ(rows.value.size(), 1u);
                EXPECT_EQ(rows.value[0].code.substr(0, bare.size()), bare);
                EXPECT_NEAR(rows.value[0].p, price, 1e-6);
            }
        }
        if (c.bars != Bars::None) {
            const auto bars = DayBars(c.item);
            ASSERT_EQ(bars.error, "");
            ASSERT_GE(bars.value.size(), 2u);
            EXPECT_NEAR(bars.value.back().c, price, 1e-6);
            if (c.bars == Bars::LastTwo) EXPECT_NEAR(bars.value[bars.value.size() - 2].c, close, 1e-6);
        }
    }
}

// The watch view asks its codes in one batch: a row per code in the order asked, the fixture's row for a
// code that has one (600000 at 7.12) and a generated one for the others.
TEST_F(StandinQuoteRoads, BatchAnswersEachAskedCodeInOrder) {
    const std::vector<std::string> codes = {"600123", "600000", "03690", "002594"};
    const double generated600123 = Quote(Stock("sh", "600123")).value.p;
    const double generated03690 = Quote(Stock("hk", "03690")).value.p;
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed-in batch" : "public batch");
        const auto rows = Batch(codes, signedIn);
        ASSERT_EQ(rows.error, "");
        ASSERT_EQ(rows.value.size(), codes.size());
        for (size_t i = 0; i < codes.size(); ++i) {
            EXPECT_EQ(rows.value[i].code.substr(0, codes[i].size()), codes[i]);
        }
        EXPECT_DOUBLE_EQ(rows.value[0].p, generated600123);
        EXPECT_DOUBLE_EQ(rows.value[1].p, 7.12);
        EXPECT_DOUBLE_EQ(rows.value[2].p, generated03690);
        EXPECT_DOUBLE_EQ(rows.value[3].p, 215.6);
    }
}

// Codes with quote texts of their own keep them: 浦发银行's Tencent text and 腾讯控股's Sina text.
TEST_F(StandinQuoteRoads, FixtureTextsStandAsTheyAre) {
    const auto shanghai = Detail(Stock("sh", "600000"));
    ASSERT_EQ(shanghai.error, "");
    EXPECT_EQ(RowValue(shanghai.value, "股票名称"), "浦发银行");
    EXPECT_EQ(RowValue(shanghai.value, "最新"), "7.12");
    const auto hongKong = Detail(Stock("hk", "00700"));
    ASSERT_EQ(hongKong.error, "");
    EXPECT_EQ(RowValue(hongKong.value, "股票名称"), "腾讯控股");
    EXPECT_EQ(RowValue(hongKong.value, "最新"), "374.200");
}

// The search finds an instrument the stand-in lists by its code or its name, as the market its quote
// roads take; a query no code or name holds (a pinyin abbreviation) keeps the fixture's rows.
TEST_F(StandinQuoteRoads, SearchFindsAListedInstrumentByCodeOrName) {
    struct SearchCase {
        std::string query;
        std::string code;
        std::string name;
        std::string market;
    };
    const std::vector<SearchCase> cases = {
        {"002594", "002594", "比亚迪", "sz"},
        {"600123", "600123", "股票600123", "sh"},
        {"03690", "03690", "美团-W", "hk"},
        {"510500", "510500", "", "fund"},
        {"399001", "399001.SZ", "", "index"},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.query);
        const auto hits = Search(c.query);
        ASSERT_EQ(hits.error, "");
        ASSERT_FALSE(hits.value.empty());
        EXPECT_EQ(hits.value[0].code, c.code);
        if (!c.name.empty()) EXPECT_EQ(hits.value[0].name, c.name);
        EXPECT_EQ(hits.value[0].market, c.market);
        // The instrument found is the one its quote is asked for.
        if (c.market != "index") {
            const auto quote = Quote(hits.value[0]);
            EXPECT_EQ(quote.error, "");
            EXPECT_GT(quote.value.p, 0);
        }
    }
    const auto byName = Search("比亚迪");
    ASSERT_FALSE(byName.value.empty());
    EXPECT_EQ(byName.value[0].code, "002594");
    const auto pinyin = Search("pf");
    ASSERT_FALSE(pinyin.value.empty());
    EXPECT_EQ(pinyin.value[0].name, "浦发银行");
}
