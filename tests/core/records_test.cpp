// Value semantics of the shared records: the defaults that views rely on to tell "no data" from
// "zero", and moves that leave nothing shared behind.
#include <gtest/gtest.h>

#include <utility>

#include "core/records.h"

TEST(Records, DefaultsThatMeanNoData) {
    QuoteData q;
    EXPECT_EQ(q.status, 0);
    EXPECT_EQ(q.p, 0);
    EXPECT_EQ(q.cje, 0);
    EXPECT_TRUE(q.t.empty());
    QuoteData copy = q;
    EXPECT_EQ(copy.status, 0);

    StockInstrumentInfo info;
    EXPECT_FALSE(info.valid);
    EXPECT_FALSE(info.has_pc || info.has_up || info.has_dp || info.has_fv || info.has_tv || info.has_pk);

    AlertTask alert;
    EXPECT_TRUE(alert.is_up);
    EXPECT_FALSE(alert.triggered);

    WatchListRow row;
    EXPECT_EQ(row.is_quote_row, 0);
    EXPECT_EQ(row.price_trend, 0);
    EXPECT_EQ(row.change_trend, 0);
    EXPECT_EQ(row.change_percent_trend, 0);

    GubaPostDetail detail;
    EXPECT_EQ(detail.reply_page, 1);
    EXPECT_EQ(detail.reply_page_size, 10);
    EXPECT_EQ(detail.reply_total, 0);

    ChipDistRange chip;
    EXPECT_FALSE(chip.valid);
    RealtimeKeyMetrics metrics;
    EXPECT_FALSE(metrics.ok);
}

TEST(Records, MoveLeavesSourceEmptyAndKeepsOrder) {
    StockItem source{"浦发银行", "600000", "sh"};
    StockItem moved = std::move(source);
    EXPECT_EQ(moved.name, "浦发银行");
    EXPECT_EQ(moved.code, "600000");
    EXPECT_EQ(moved.market, "sh");
    // Moved-from strings are valid but unspecified by the standard; the records promise empty texts,
    // which holds for every library this program is built with.
    EXPECT_TRUE(source.name.empty() && source.code.empty() && source.market.empty());

    BarSeries series{"600000", "d", "n", {TickEntry{}, TickEntry{}}};
    BarSeries takenOver = std::move(series);
    EXPECT_EQ(takenOver.bars.size(), 2u);
    EXPECT_TRUE(series.bars.empty());
}

TEST(Records, FinancialRecordIteratesInByteOrder) {
    FinancialRecord record;
    record["zeta"] = "1";
    record["Alpha"] = "2";
    record["beta"] = "3";
    std::string keys;
    for (const auto& [key, value] : record) keys += key + ",";
    EXPECT_EQ(keys, "Alpha,beta,zeta,");
}
